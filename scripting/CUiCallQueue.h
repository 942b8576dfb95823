#pragma once
// Calls from a script's run thread to the user-interface thread. The view,
// the drawing and the dialogs belong to the user-interface thread; a script
// runs on a thread of its own so that the window stays live while the script
// loops or waits, and every call it makes on the view goes through here.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CUiCallQueue {
public:
    // Asks the user-interface thread, from any thread, to call
    // ProcessPending soon (the program posts an event; tests pump by hand).
    using Wake = std::function<void()>;

    // Made on the user-interface thread, which it takes as its own.
    CUiCallQueue();
    void SetWake(Wake wake);

    // Runs fn on the user-interface thread and returns when it has run; on
    // that thread itself fn runs at once. False, fn not run, once closed.
    bool Call(const std::function<void()>& fn);
    // Runs fn on the user-interface thread later, without waiting.
    void Post(std::function<void()> fn);
    // User-interface thread: runs every pending call.
    void ProcessPending();
    bool HasPending() const;
    // Pending and later calls are refused (the program is ending).
    void Close();
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

private:
    struct Task {
        std::function<void()> fn;
        std::shared_ptr<bool> done;  // null for posted tasks
    };
    void Notify();
    std::thread::id m_uiThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_doneCv;
    std::deque<Task> m_tasks;
    Wake m_wake;
    bool m_closed = false;
};
