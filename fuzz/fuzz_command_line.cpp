// Arbitrary bytes as lines typed on a CAD view's command line, with a few
// entities in its drawing: keywords, options, values and points in any order.

#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Stands in for the window around the command core: redraw, zoom and pane notices do nothing, the
// visible window is a default rectangle and the client area is fixed at 640 by 480. Only the
// drawing is real, so commands change entities without a screen.
class Host final : public ICadViewHost {
public:
    CCadDrawing* GetDrawing() override { return &drawing; }
    void RefreshView(bool) override {}
    void RedrawNow() override {}
    void OnPaneTextChanged(const std::string&) override {}
    void SetModified() override {}
    void ZoomToRect(const CRect2D&) override {}
    void ZoomByFactor(double) override {}
    CRect2D GetVisibleWindow() const override { return {}; }
    void GetClientSize(int& w, int& h) const override
    {
        w = 640;
        h = 480;
    }
    CCadDrawing drawing;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentReporter reporter;
    SetReporter(&reporter);
    Host host;
    host.drawing.Attach("", nullptr);
    for (int i = 0; i < 3; ++i) {
        CCurve* c = host.drawing.curves->AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(i, 0), CPoint2D(i + 10.0, 5.0), CurveKind::Line);
        // Only the first of the three lines starts selected, so commands meet both selected and
        // unselected entities.
        c->SetSelected(i == 0, 1);
    }
    COpzioni options;
    CadViewCore core(host);
    core.SetOptions(&options);
    core.Pane().OnInitialUpdate();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    int lines = 0;
    // Because start may equal the size, empty input or a trailing newline still yields one last
    // empty line; "a\n" gives "a" and then "". The counter stops a run after 64 lines.
    while (start <= input.size() && ++lines <= 64) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string line(input.substr(start, end - start));
        start = end + 1;
        // These three markers must match the whole line; they raise events that typed text cannot,
        // and anything else goes to the command line.
        if (line == "#CLICK")
            core.DispatchClick(CPoint2D(1.5, 2.5));
        else if (line == "#ESC")
            core.CancelCommand(1);
        else if (line == "#SCRIPT")
            core.Script().running = 1 - core.Script().running;
        else
            core.RunCommandString(line);
        // Checked after each line, so a failure points at the line that caused it.
        Check(core.Pane().GetText().size() <= CadViewCore::kLineLimit + 2);
        Check(core.GetStep() >= 0 && core.GetStep() <= 440);
    }
    core.CancelCommand(1);
    SetReporter(nullptr);
    return 0;
}
