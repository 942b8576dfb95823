/*
 * Turns a progress request into one of three views, each a thin adapter that owns its window and
 * lives as long as the caller keeps the view. The caller feeds a view through SetProgress and
 * calls Pump to keep the window going. Beside that, an event filter on the whole application turns
 * the Escape key into a raised or lowered Escape token.
 */
#include "ui/framework/ProgressPortQt.h"

#include "ui/framework/CProgressWindow.h"
#include "ui/framework/CWorkingDialog.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

class WorkingView final : public IProgressView {
public:
    explicit WorkingView(const ProgressRequest& r)
        : m_dialog(r.stop, QString::fromStdString(r.caption), QString::fromStdString(r.text))
    {
    }
    void SetProgress(long long done, long long total) override { m_dialog.SetProgress(done, total); }
    bool Pump() override { return m_dialog.PumpMessages(); }

private:
    CWorkingDialog m_dialog;
};

class WorkingBarView final : public IProgressView {
public:
    // This view has room for one text, so the caption stands in when the request has no text.
    explicit WorkingBarView(const ProgressRequest& r)
        : m_dialog(QString::fromStdString(r.text.empty() ? r.caption : r.text))
    {
    }
    void SetProgress(long long done, long long total) override { m_dialog.SetProgress(done, total); }
    bool Pump() override { return m_dialog.RefreshNow(); }

private:
    CWorkingBarDialog m_dialog;
};

class WindowView final : public IProgressView {
public:
    // A request without a stop token gets a window created with false as its second argument.
    explicit WindowView(const ProgressRequest& r) : m_window(QString::fromStdString(r.caption), r.stop != nullptr)
    {
        m_window.SetCancelToken(r.stop);
        m_window.Create(nullptr);
        m_window.SetRange(0, 100);
    }
    ~WindowView() override { m_window.DestroyWindow(); }
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;
    void SetProgress(long long done, long long total) override
    {
        // The bar shows whole percents: a range of any count fits it.
        const long long percent = total > 0 ? std::clamp(done * 100 / total, 0LL, 100LL) : 0;
        // 50 of 200 gives 25; counts past the total stay at 100, and a total of zero or less shows
        // 0 instead of dividing by it.
        m_window.SetPos(static_cast<int>(percent));
    }
    bool Pump() override
    {
        // The answer is not used: a cancel does not make Pump return false, only the closing down
        // of the application does.
        m_window.IsCancelled();
        return !QCoreApplication::closingDown();
    }

private:
    CProgressWindow m_window;
};

}  // namespace

std::unique_ptr<IProgressView> QtProgressPort::Open(const ProgressRequest& request)
{
    switch (request.kind) {
    case ProgressKind::Working: return std::make_unique<WorkingView>(request);
    case ProgressKind::WorkingBar: return std::make_unique<WorkingBarView>(request);
    case ProgressKind::Window: break;
    }
    return std::make_unique<WindowView>(request);
}

bool EscapeKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat events are skipped, so a held key neither raises the token again nor lowers
        // it before the real release.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                EscapeToken().Cancel();
            else
                EscapeToken().Reset();
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        // A release that goes to another program is never heard.
        EscapeToken().Reset();
        break;
    default: break;
    }
    // The filter only listens: Escape still travels on to the widget it was meant for.
    return QObject::eventFilter(watched, event);
}

void InstallProgressPort(QApplication& app)
{
    static QtProgressPort port;
    // The port is handed over as a bare pointer, so it is a static object that outlives this call;
    // the filter belongs to the application and is deleted with it.
    SetProgressPort(&port);
    app.installEventFilter(new EscapeKeyFilter(&app));
}
