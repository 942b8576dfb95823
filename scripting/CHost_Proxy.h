#pragma once
// The host of one script run on one CAD view, and the `Cad` object the script
// sees: it types command lines into the view, feeds it points and values and
// asks the user for them. The script runs on its own thread; every member
// that touches the view runs on the user-interface thread through the call
// queue, and a member that waits for the user sleeps until the view says the
// wait is over (answered, step changed, command ended, Escape, view closed).

#include "core/settings/CScriptFile.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CadViewCore;
class CUiCallQueue;

class CHost_Proxy {
public:
    // Made on the user-interface thread.
    CHost_Proxy(ScriptLanguage language, CadViewCore& view, CUiCallQueue& ui);
    ~CHost_Proxy();
    CHost_Proxy(const CHost_Proxy&) = delete;
    CHost_Proxy& operator=(const CHost_Proxy&) = delete;

    ScriptLanguage GetLanguage() const { return m_language; }

    // --- user-interface thread ----------------------------------------------------------------
    // The view still exists (a closed view reads as detached).
    bool IsAttached() const;
    // Counts the run on the view and its document; false (with 63137 when
    // another script runs there) refuses the run.
    bool BeginRun();
    // Ends the run: one undo step for the whole run when FULL_UNDO_SCRIPT is
    // on and the script was not stopped. Nothing when the view is gone.
    void EndRun();
    CadViewCore* View() const;

    // --- any thread ---------------------------------------------------------------------------
    // The user stopped the run (Escape) or the view is gone: engines ask this
    // before every statement.
    bool StopRequested() const { return m_stop.load(); }
    // Called on the user-interface thread when the user stops the run, so
    // that an engine busy in its own loop stops too.
    void SetInterrupter(std::function<void()> interrupt);
    bool QuitRequested() const { return m_quit.load(); }
    // The program stops the run (it is ending): as Escape, on the
    // user-interface thread.
    void RequestStop() { Stopped(); }

    // --- the Cad members (run thread) ---------------------------------------------------------
    bool SendCommand(const std::string& command);
    bool WaitUserAction();
    bool SendPoint(double x, double y);
    bool SendDouble(double value);
    bool SendLong(int32_t value);
    bool SendShort(int16_t value);
    bool GetPoint(const std::string& request);
    bool GetShort(const std::string& request);
    bool GetShortDef(const std::string& request, int16_t value);
    bool GetLong(const std::string& request);
    bool GetLongDef(const std::string& request, int32_t value);
    bool GetDouble(const std::string& request);
    bool GetDoubleDef(const std::string& request, double value);
    bool GetString(const std::string& request);
    bool GetStringDef(const std::string& request, const std::string& value);
    // A message box with an OK button; nothing once the run is stopped.
    void Display(const std::string& text);
    // The program closes normally (asking to save) once the run has ended.
    void QuitApp() { m_quit = true; }

    // The properties: plain values of this run, read and written by the script.
    int16_t Short = 0;
    double PointX = 0.0;
    double PointY = 0.0;
    int32_t Long = 0;
    double Double = 0.0;
    std::string String;

private:
    enum class Request { None, Point, Short, Long, Double, Text };
    // The view's request started on the user-interface thread, then the wait.
    bool Ask(const std::function<void(CadViewCore&)>& prompt, Request kind);
    bool TypeLine(const std::string& text);
    // Runs fn on the view (user-interface thread) while the run may go on.
    bool OnView(const std::function<void(CadViewCore&)>& fn);
    void WaitEnded();
    void Stopped();

    ScriptLanguage m_language;
    std::shared_ptr<CadViewCore* const> m_view;
    CUiCallQueue& m_ui;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_quit{false};
    bool m_begun = false;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCv;
    bool m_waitOver = false;
    std::mutex m_interruptMutex;
    std::function<void()> m_interrupt;
};
