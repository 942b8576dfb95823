#include "exchange/dxf/DxfProgress.h"

#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"

DxfWindowProgress::DxfWindowProgress(const std::string& caption)
{
    ProgressCancelToken().Reset();
    m_view = OpenProgress({ProgressKind::Window, caption, {}, &ProgressCancelToken()});
    // The window shows at once, not one pump interval into the work.
    m_view->SetProgress(0, 100);
    m_lastPump = std::chrono::steady_clock::now();
}

DxfWindowProgress::~DxfWindowProgress() = default;

void DxfWindowProgress::Progress(int percent)
{
    m_percent = percent;
    PumpWhenDue();
}

bool DxfWindowProgress::Cancelled()
{
    if (--m_untilClock <= 0) {
        m_untilClock = kClockStride;
        PumpWhenDue();
    }
    return ProgressCancelToken().IsCancelled() || EscapeToken().IsCancelled();
}

void DxfWindowProgress::KeepAlive()
{
    PumpWhenDue();
}

void DxfWindowProgress::PumpWhenDue()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval)
        return;
    // Moving the bar handles the pending events as well.
    m_view->SetProgress(m_percent, 100);
    m_lastPump = std::chrono::steady_clock::now();
}
