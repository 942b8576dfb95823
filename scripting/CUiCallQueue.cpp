/*
 * Hands functions from other threads to the thread that made the queue, first in, first out. Call
 * queues a task with a shared flag and sleeps until ProcessPending has run it or Close gives it
 * up; Post queues without a flag. One mutex guards the tasks, the flags and the wake.
 */
#include "scripting/CUiCallQueue.h"

#include <utility>

CUiCallQueue::CUiCallQueue() : m_uiThread(std::this_thread::get_id()) {}

void CUiCallQueue::SetWake(Wake wake)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(wake);
}

void CUiCallQueue::Notify()
{
    Wake wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that the wake is called unlocked and may use the queue itself.
        wake = m_wake;
    }
    if (wake)
        wake();
}

bool CUiCallQueue::Call(const std::function<void()>& fn)
{
    if (OnUiThread()) {
        fn();
        return true;
    }
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        m_tasks.push_back({fn, done});
    }
    Notify();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_doneCv.wait(lock, [&] { return *done || m_closed; });
    return *done;
}

void CUiCallQueue::Post(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return;
        m_tasks.push_back({std::move(fn), nullptr});
    }
    Notify();
}

void CUiCallQueue::ProcessPending()
{
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_tasks.empty() || m_closed)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Run unlocked, so a task may post or process further calls; holding the mutex here would
        // deadlock.
        task.fn();
        if (task.done) {
            std::lock_guard<std::mutex> lock(m_mutex);
            *task.done = true;
            m_doneCv.notify_all();
        }
    }
}

bool CUiCallQueue::HasPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_tasks.empty();
}

void CUiCallQueue::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_tasks.clear();
    m_doneCv.notify_all();
}
