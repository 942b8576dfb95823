// Painting a 100,000-entity drawing in a 1920 x 1080 CAD view offscreen: a
// full redraw of the static layer at extents, after a zoom by 1.5 and after a
// pan by a third of the width (the picture leaves the cached bitmap), and the
// paint of a mouse move, which only copies the cached picture and draws the
// dynamic layer. The embedded preview of dialogs (1600 x 900) on the same
// drawing: its full pass at fit and zoomed by 1.5 and its mouse-move paint,
// with the same goals; and the splitting dialog's child view moving the
// pointer over a region of 10,000 segments (goal 10 ms). Goals: 100 ms for a static redraw (beyond it pans and zooms
// show previews first) and 10 ms for a mouse-move paint. Beside them, the same
// drawing drawn alone onto a window-sized image: what a redraw costs less the
// view's own work.
#include <benchmark/benchmark.h>

#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/previews/CChildCadViewer.h"
#include "ui/views/previews/CChildViewSplitLines.h"
#include "core/model/entities/CRegion.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadFormatCombos.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
#include "platform/qt/QPainterDevice.h"

#include "MixedDrawing.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <chrono>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Builds one scene on first use and lets the benchmarks of the main view drive that same view, so
// each sets its own zoom at the start and puts back the selection, combos or paint flag it
// changed. Paint functions are called directly where a paint belongs to the measured step, instead
// of waiting for the event loop. The dialog preview is a second widget on the scene's drawing,
// while the splitting child view has a drawing of its own. Counters taken before and after a loop
// show whether the cached picture was really used or redrawn.
constexpr int kEntityCount = 100000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::unique_ptr<CQVKCurves> MakeCurves()
{
    auto curves = std::make_unique<CQVKCurves>();
    for (int i = 0; i < kEntityCount; ++i)
        AddMixedEntity(*curves, i, kRowLength, kPitch);
    // The benchmarks zoom to these extents, so they are computed once all entities are in.
    curves->RecalcExtents(false);
    return curves;
}

// The view keeps a pointer to the document, so the document is declared first: it is built before
// the view and destroyed after it. The curves are attached before the view exists, so the view
// starts on the full drawing.
struct Scene {
    CDocCad doc;
    std::unique_ptr<CViewCad> view;

    Scene()
    {
        doc.GetDrawing()->Attach("", MakeCurves());
        view = std::make_unique<CViewCad>(&doc);
        ShowForFullRedraws(*view, kWidth, kHeight);
    }
};

Scene& TheScene()
{
    // Qt needs its application object before the first widget, so this comes ahead of the scene.
    // The scene is made once and kept to the end of the process, which also keeps its drawing
    // alive for the preview.
    StartOffscreenApplication("bench_views");
    static Scene* scene = new Scene;
    return *scene;
}

void Report(benchmark::State& state, CViewCad& view)
{
    state.counters["entities"] = kEntityCount;
    // The view's own figure for its last redraw, not an average over the iterations.
    state.counters["redraw_ms"] = view.LastRedrawMs();
}

// The drawing alone at extents, as the view maps it, with no cache, snap
// collection or dynamic layer.
void BM_EntityDrawingAlone(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    view.ZoomExtents();
    CCadDrawing& drawing = *view.GetDrawing();
    CQImageDevice device(kWidth, kHeight);
    CViewMapping mapping;
    // The mapping and the box both come from the window the view shows, so this draws the same
    // part at the same scale and the two timings can be compared.
    const CRect2D visible = view.GetVisibleWindow();
    mapping.FitRect(CDeviceRect{0, 0, kWidth, kHeight}, visible, true);
    CRect2D box;
    box.SetFromCorners(visible.left, visible.top, visible.right, visible.bottom);
    for (auto _ : state) {
        // Clearing belongs to the measured work: each iteration starts from an empty background,
        // and nothing of the previous picture remains.
        device.FillSolidRect(DeviceRect{0, 0, kWidth, kHeight}, view.BackgroundColour());
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.visibleBox = &box;
        dc.backgroundColor = view.BackgroundColour();
        dc.UpdateContrastColors();
        dc.lineweightOverride = -1;
        dc.Begin();
        drawing.Draw(dc);
        dc.End();
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_EntityDrawingAlone)->Unit(benchmark::kMillisecond);

void BM_StaticRedrawAtExtents(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    view.ZoomExtents();
    for (auto _ : state) {
        // Without this refresh the paint could copy the cached picture, and the loop would measure
        // a copy instead of a redraw.
        view.RefreshView(true);
        view.PaintFrame();
    }
    Report(state, view);
}
BENCHMARK(BM_StaticRedrawAtExtents)->Unit(benchmark::kMillisecond);

void BM_StaticRedrawAfterZoom(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to extents outside the timing, because the zoom factors would otherwise multiply:
        // ten iterations would end at 1.5 to the tenth, about 58 times. The paint that follows
        // settles this view, so that its redraw is not charged to the measured zoom.
        view.ZoomToRect(view.GetDrawing()->GetCurves()->GetExtents(false));
        view.PaintFrame();
        state.ResumeTiming();
        view.ZoomByFactor(1.5);
        view.PaintFrame();
    }
    Report(state, view);
}
BENCHMARK(BM_StaticRedrawAfterZoom)->Unit(benchmark::kMillisecond);

void BM_StaticRedrawAfterPan(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    const CRect2D extents = view.GetDrawing()->GetCurves()->GetExtents(false);
    int redraws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.ZoomToRect(extents);
        view.ZoomByFactor(1.5);
        view.PaintFrame();
        // Read after the paint of the starting view, so that only redraws caused by the pan are
        // counted.
        const int before = view.StaticRedrawCount();
        state.ResumeTiming();
        // A third of 1920 is 640 pixels, so a strip of that width comes into view that was not
        // shown before.
        view.PanByPixels(kWidth / 3, 0);
        view.PaintFrame();
        redraws += view.StaticRedrawCount() - before;
    }
    Report(state, view);
    // A value of 1 means one static redraw per pan on average; 0 would mean that the pans were
    // painted without any.
    state.counters["redraws_per_pan"] = static_cast<double>(redraws) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StaticRedrawAfterPan)->Unit(benchmark::kMillisecond);

// What a zoom shows first when full redraws are slow: the cached picture stretched.
void BM_ZoomPreviewPaint(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    const CRect2D extents = view.GetDrawing()->GetCurves()->GetExtents(false);
    // Turns on the path that shows a stretched picture first. The view is shared, so the flag is
    // cleared after the loop and a full refresh is asked for, lest later benchmarks start from an
    // approximate picture.
    view.m_fastPaint = true;
    int previews = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.ZoomToRect(extents);
        view.PaintFrame();
        state.ResumeTiming();
        view.ZoomByFactor(1.5);
        view.PaintFrame();
        // Counts the iterations that really ended with the stretched picture. If it is below the
        // iteration count, some of the time belongs to full redraws.
        previews += view.ApproximateImageShown() ? 1 : 0;
    }
    view.m_fastPaint = false;
    view.RefreshView(true);
    state.counters["previews"] = previews;
}
BENCHMARK(BM_ZoomPreviewPaint)->Unit(benchmark::kMillisecond);

void BM_MouseMovePaint(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    view.ZoomExtents();
    view.PaintFrame();
    // Taken after a first paint has filled the cache. The difference at the end should be 0: any
    // static redraw would mean that the loop measured more than a mouse move.
    const int redraws = view.StaticRedrawCount();
    int i = 0;
    for (auto _ : state) {
        // The pointer stays within x 200 to 699 and y 300 to 599, inside the view. The two periods
        // differ, so a position comes back only after 1500 moves; i = 500 gives (200, 500).
        view.OnMouseMove(QPoint(200 + (i % 500), 300 + (i % 300)));
        view.PaintFrame();
        ++i;
    }
    state.counters["entities"] = kEntityCount;
    state.counters["static_redraws"] = view.StaticRedrawCount() - redraws;
}
BENCHMARK(BM_MouseMovePaint)->Unit(benchmark::kMillisecond);

constexpr int kPreviewWidth = 1600;
constexpr int kPreviewHeight = 900;
constexpr int kRegionSegments = 10000;

CChildCadViewer& ThePreview()
{
    // Runs on the first call only, so the three preview benchmarks share one widget and each sets
    // its zoom itself.
    static CChildCadViewer* preview = [] {
        auto* p = new CChildCadViewer;
        p->drawing = TheScene().doc.GetDrawing();
        p->showHelpLine = 0;
        p->StopTips();
        p->resize(kPreviewWidth, kPreviewHeight);
        p->show();
        // Lets Qt handle the show and the resize first, so that the zoom to extents works with the
        // final size of the widget.
        QApplication::processEvents();
        p->ZoomExtents();
        return p;
    }();
    return *preview;
}

void BM_PreviewPassAtFit(benchmark::State& state)
{
    CChildCadViewer& p = ThePreview();
    p.ZoomExtents();
    for (auto _ : state) {
        // Dropping the cached picture forces the full pass; PaintNow alone could reuse it.
        p.GetPaintCache().Invalidate();
        p.PaintNow();
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_PreviewPassAtFit)->Unit(benchmark::kMillisecond);

void BM_PreviewPassZoomed(benchmark::State& state)
{
    CChildCadViewer& p = ThePreview();
    p.ZoomExtents();
    // Zoomed once before the loop, so the factor does not build up and every pass draws the same
    // picture.
    p.ZoomByFactor(1.5, false);
    for (auto _ : state) {
        p.GetPaintCache().Invalidate();
        p.PaintNow();
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_PreviewPassZoomed)->Unit(benchmark::kMillisecond);

void BM_PreviewMouseMovePaint(benchmark::State& state)
{
    CChildCadViewer& p = ThePreview();
    p.ZoomExtents();
    p.showCoordinates = 1;
    // Fills the cache before the count is read; otherwise the first move could add a static draw
    // that belongs to the zoom.
    p.PaintNow();
    const int draws = p.GetPaintCache().StaticDraws();
    int i = 0;
    for (auto _ : state) {
        const QPointF at(200 + (i % 500), 300 + (i % 300));
        QMouseEvent move(QEvent::MouseMove, at, p.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move at once, without the queue, so its handling is finished
        // before the paint and falls inside the iteration.
        QApplication::sendEvent(p.viewport(), &move);
        p.PaintNow();
        ++i;
    }
    // The preview is shared, so the coordinate display is switched off again for the benchmarks
    // that use it later.
    p.showCoordinates = 0;
    state.counters["static_draws"] = p.GetPaintCache().StaticDraws() - draws;
}
BENCHMARK(BM_PreviewMouseMovePaint)->Unit(benchmark::kMillisecond);

void BM_ChildViewMouseMove(benchmark::State& state)
{
    // The library may call this function several times while it looks for an iteration count; the
    // statics keep the region and the widget from being built again each time.
    static CCadDrawing* drawing = [] {
        auto* d = new CCadDrawing;
        auto curves = std::make_unique<CQVKCurves>();
        CCurve outline(-1);
        for (int i = 0; i <= kRegionSegments; ++i) {
            const double a = 2.0 * std::numbers::pi * i / kRegionSegments;
            // A circle of radius 100 with 40 waves, so the radius runs between 95 and 105. At i =
            // 2500 the angle is a quarter turn and the sine is 0, which gives the point (0, 100).
            const double r = 100.0 + 5.0 * std::sin(40.0 * a);
            // The loop sets 10,001 points for 10,000 segments. First and last point get y = 0.0
            // directly, so rounding in the sine of a full turn cannot lift the end off the axis
            // where the outline began.
            if (i == 0)
                outline.BeginPolyline(r, 0.0);
            else if (i == kRegionSegments)
                outline.AddPoint(r, 0.0);
            else
                outline.AddPoint(r * std::cos(a), r * std::sin(a));
        }
        MakeRegion(*curves->AddNewCurve(nullptr), outline, false, false, false);
        curves->RecalcExtents(false);
        // Ownership passes to the drawing here, so the region and the extents must be complete
        // before this line; the local pointer is empty afterwards.
        d->Attach("", std::move(curves));
        return d;
    }();
    static CChildViewSplitLines* view = [] {
        auto* v = new CChildViewSplitLines;
        v->drawing = drawing;
        v->showCoordinates = 1;
        v->resize(kPreviewWidth, kPreviewHeight);
        v->show();
        QApplication::processEvents();
        v->ZoomExtents();
        return v;
    }();
    int i = 0;
    // The loop asks for no paint itself, so the difference tells how many paints the moves caused
    // on their own.
    const int paints = view->PaintCount();
    for (auto _ : state) {
        const QPointF at(300 + (i % 700), 200 + (i % 400));
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        ++i;
    }
    state.counters["segments"] = kRegionSegments;
    state.counters["paints"] = view->PaintCount() - paints;
}
BENCHMARK(BM_ChildViewMouseMove)->Unit(benchmark::kMillisecond);
// The format combos and the navigation commands on the whole drawing, each
// beside the static redraw of the same run (the 100 ms goal of a redraw).
// The combos stand in without widgets: their filling is not what is timed.
class BenchFormatCombos : public ICadFormatCombos {
public:
    // Yes for every id, so a caller that asks first finds each combo present. The selections are
    // fixed answers too: 0 and an empty text, whatever was selected before.
    bool Has(int) const override { return true; }
    void SetItems(int, const std::vector<FormatComboItem>&) override {}
    void FillColours(int, const CColorPalette&, int) override {}
    void FillLineweights(const CLineweightTable&, int, int, int) override {}
    void SelectValue(int, int) override {}
    void SelectText(int, const std::string&) override {}
    int SelectedValue(int) const override { return 0; }
    std::string SelectedText(int) const override { return std::string(); }
};

// One static redraw at extents, in milliseconds, measured now.
double StaticRedrawMs(CViewCad& view)
{
    // Measured at extents so that the whole drawing is in the picture. It also leaves the view
    // there, painted, which is the state the callers start their loops from.
    view.OnCommand(cad_cmd::kExtents);
    view.RefreshView(true);
    view.PaintFrame();
    return view.LastRedrawMs();
}

void ReportAgainstRedraw(benchmark::State& state, double redrawMs, double totalMs)
{
    // Call this after the loop, when the iteration count is final, with the sum of all iterations.
    // A total of 200 ms over 10 iterations is 20 ms each; beside a redraw of 80 ms that gives
    // 0.25.
    const double perIteration = totalMs / static_cast<double>(state.iterations());
    state.counters["entities"] = kEntityCount;
    state.counters["static_redraw_ms"] = redrawMs;
    state.counters["vs_static_redraw"] = perIteration / redrawMs;
    state.counters["vs_100ms_goal"] = perIteration / CViewCad::kSlowRedrawMs;
}

double ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void BM_ColourAppliedToAll(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    BenchFormatCombos combos;
    // The view holds a pointer to this local object, so it is set back to null before the function
    // returns; otherwise the shared view would keep a dangling pointer.
    view.SetFormatCombos(&combos);
    // Taken before everything is selected, so the yardstick is a redraw of the plain drawing
    // without selection marks.
    const double redraw = StaticRedrawMs(view);
    view.GetDrawing()->GetCurves()->SelectAll(true, 1);
    double total = 0.0;
    int colour = 2;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.OnFormatComboPicked(format_combo::kColour, colour, std::string());
        total += ElapsedMs(start);
        // Switches between 2 and 3, so each pick after the first brings a colour the objects do
        // not have yet and none of them repeats the one before.
        colour = colour == 2 ? 3 : 2;
    }
    view.GetDrawing()->GetCurves()->SelectAll(false, 0);
    view.SetFormatCombos(nullptr);
    ReportAgainstRedraw(state, redraw, total);
}
BENCHMARK(BM_ColourAppliedToAll)->Unit(benchmark::kMillisecond);

void BM_ShowSelectionFormatOfAll(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    BenchFormatCombos combos;
    view.SetFormatCombos(&combos);
    const double redraw = StaticRedrawMs(view);
    view.GetDrawing()->GetCurves()->SelectAll(true, 1);
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Only the gathering of the selection's format is timed: the combos drop what they are
        // given, and no paint follows.
        view.ShowSelectionFormat(0);
        total += ElapsedMs(start);
    }
    view.GetDrawing()->GetCurves()->SelectAll(false, 0);
    view.SetFormatCombos(nullptr);
    ReportAgainstRedraw(state, redraw, total);
}
BENCHMARK(BM_ShowSelectionFormatOfAll)->Unit(benchmark::kMillisecond);

// Extents from a zoomed view, with the paint that shows it.
void BM_ExtentsCommand(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    const double redraw = StaticRedrawMs(view);
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Leaves the extents outside the timing, so that the command has a view to change and the
        // paint a new picture to show.
        view.ZoomByFactor(4.0);
        view.PaintFrame();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.OnCommand(cad_cmd::kExtents);
        view.PaintFrame();
        total += ElapsedMs(start);
    }
    ReportAgainstRedraw(state, redraw, total);
}
BENCHMARK(BM_ExtentsCommand)->Unit(benchmark::kMillisecond);

// Previous back to the recorded extents from a zoomed view, with its paint.
void BM_PreviousCommand(benchmark::State& state)
{
    CViewCad& view = *TheScene().view;
    const double redraw = StaticRedrawMs(view);
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        view.OnCommand(cad_cmd::kExtents);
        // The timer's handler is called by hand, since no event loop runs here to fire it. It
        // comes while the extents are showing and before the zoom, so that the extents are the
        // view that Previous goes back to.
        view.OnTimer(1);
        view.ZoomByFactor(4.0);
        view.PaintFrame();
        state.ResumeTiming();
        // A clock of its own beside the library's timing, because the comparison with the redraw
        // needs the sum inside this function.
        const auto start = std::chrono::steady_clock::now();
        view.OnCommand(cad_cmd::kPrevious);
        view.PaintFrame();
        total += ElapsedMs(start);
    }
    ReportAgainstRedraw(state, redraw, total);
}
BENCHMARK(BM_PreviousCommand)->Unit(benchmark::kMillisecond);

}  // namespace
