#pragma once
// A cancellation token: the user interface raises it (the cancel button of a
// progress window, the Escape key held down) and long core work polls it
// between steps. Tests raise it themselves to script a cancel.

#include <atomic>

class CancellationToken {
public:
    void Cancel() { m_flag.store(true, std::memory_order_relaxed); }
    void Reset() { m_flag.store(false, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_flag.load(std::memory_order_relaxed); }
    // For code that polls a plain flag.
    const std::atomic<bool>* Flag() const { return &m_flag; }

private:
    std::atomic<bool> m_flag{false};
};

// Raised while the user holds Escape down; the user interface keeps it.
CancellationToken& EscapeToken();
// Raised by the cancel button of the plain progress window of long
// collection work; the work resets it when it starts.
CancellationToken& ProgressCancelToken();
