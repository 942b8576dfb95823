// Progress of long DXF work (loads and saves): the work sends whole percents
// 0 to 100 as it goes and asks, between entities, whether the user wants to
// stop (Escape). A stopped load or save fails and changes nothing.
#pragma once

#include <chrono>
#include <memory>
#include <string>

class IProgressView;

class DxfProgressSink {
public:
    virtual ~DxfProgressSink() = default;
    virtual void Progress(int percent) = 0;
    // True once the user asked to stop.
    virtual bool Cancelled() { return false; }
    // Between steps that have no percentage of their own: a window handles its
    // events when they are due.
    virtual void KeepAlive() {}
};

// Sends a percentage only when it exceeds the last one sent.
class DxfProgressState {
public:
    explicit DxfProgressState(DxfProgressSink* sink) : m_sink(sink) {}
    void Start()
    {
        m_last = 0;
        if (m_sink)
            m_sink->Progress(0);
    }
    void Report(long long done, long long total)
    {
        if (!m_sink || total <= 0)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent > m_last) {
            m_last = percent;
            m_sink->Progress(percent);
        }
    }
    void Finish()
    {
        m_last = 100;
        if (m_sink)
            m_sink->Progress(100);
    }
    bool Cancelled() const { return m_sink && m_sink->Cancelled(); }

private:
    DxfProgressSink* m_sink;
    int m_last = 0;
};

// The progress window of a DXF load or save opened in the user's view (through
// the progress port): percentages move its bar; its Cancel, or Escape held
// down, stops the work. Events are handled at most once per pump interval,
// however often the work asks, so that a responsive window costs it little.
// The work asks once per entity, and reading the clock costs more than a small
// entity's work: a question looks at the clock only once in kClockStride.
class DxfWindowProgress final : public DxfProgressSink {
public:
    static constexpr std::chrono::milliseconds kPumpInterval{40};
    static constexpr int kClockStride = 16;

    explicit DxfWindowProgress(const std::string& caption);
    ~DxfWindowProgress() override;
    DxfWindowProgress(const DxfWindowProgress&) = delete;
    DxfWindowProgress& operator=(const DxfWindowProgress&) = delete;

    void Progress(int percent) override;
    bool Cancelled() override;
    void KeepAlive() override;

private:
    void PumpWhenDue();

    std::unique_ptr<IProgressView> m_view;
    std::chrono::steady_clock::time_point m_lastPump;
    int m_percent = 0;
    int m_untilClock = kClockStride;
};
