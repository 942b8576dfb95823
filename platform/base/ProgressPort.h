#pragma once
// Long work on the user-interface thread opens one of three progress windows
// through this port and calls it between steps, so that the screen stays alive
// and a stop request is noticed. The application installs the port that shows
// real windows; without one, progress goes to the reporter as before.

#include "platform/base/Cancellation.h"

#include <memory>
#include <string>

enum class ProgressKind {
    Working,     // STOP raises the caller's token; pumps every event
    WorkingBar,  // no stop; repaints itself between phases only
    Window,      // Cancel raises the caller's token; a percentage bar 0..100
};

struct ProgressRequest {
    ProgressKind kind = ProgressKind::Window;
    std::string caption;
    std::string text;
    // Raised by STOP or Cancel; null offers no way to stop.
    CancellationToken* stop = nullptr;
};

class IProgressView {
public:
    virtual ~IProgressView() = default;
    // done of total steps (a Window shows the percentage).
    virtual void SetProgress(long long done, long long total) = 0;
    // Handles pending events; false when the application is quitting.
    virtual bool Pump() = 0;
};

class IProgressPort {
public:
    virtual ~IProgressPort() = default;
    // Shows the window at once; it goes when the view is destroyed.
    virtual std::unique_ptr<IProgressView> Open(const ProgressRequest& request) = 0;
};

// The installed port, or null.
IProgressPort* GetProgressPort();
// Installs a port (null removes it) and returns the previous one.
IProgressPort* SetProgressPort(IProgressPort* port);

// A view of the installed port, or, without one, a view that passes the
// caption and text (joined by a line break when both are given) and the steps
// to the reporter.
std::unique_ptr<IProgressView> OpenProgress(const ProgressRequest& request);
