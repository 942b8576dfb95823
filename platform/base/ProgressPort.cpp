/*
 * Sends each progress request to the installed port, or else to a view that forwards to the
 * reporter. That view begins progress when built and ends it when destroyed, so its lifetime is
 * the span of the work. It looks the reporter up again at each call and ignores the request's kind
 * and stop token.
 */
#include "platform/base/ProgressPort.h"

#include "platform/base/Reporter.h"

#include <atomic>

namespace {

std::atomic<IProgressPort*> g_port{nullptr};

class ReporterProgressView final : public IProgressView {
public:
    explicit ReporterProgressView(const ProgressRequest& request)
    {
        std::string text = request.caption;
        // The line break goes in only between two non-empty parts, so a caption alone gets no
        // trailing one.
        if (!text.empty() && !request.text.empty())
            text += '\n';
        text += request.text;
        GetReporter().BeginProgress(text);
    }
    ~ReporterProgressView() override { GetReporter().EndProgress(); }
    ReporterProgressView(const ReporterProgressView&) = delete;
    ReporterProgressView& operator=(const ReporterProgressView&) = delete;
    void SetProgress(long long done, long long total) override { GetReporter().SetProgress(done, total); }
    bool Pump() override { return GetReporter().PumpMessages(); }
};

}  // namespace

IProgressPort* GetProgressPort()
{
    return g_port.load();
}

IProgressPort* SetProgressPort(IProgressPort* port)
{
    return g_port.exchange(port);
}

std::unique_ptr<IProgressView> OpenProgress(const ProgressRequest& request)
{
    if (IProgressPort* port = GetProgressPort())
        return port->Open(request);
    return std::make_unique<ReporterProgressView>(request);
}
