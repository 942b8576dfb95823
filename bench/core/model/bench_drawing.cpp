// Drawing 100,000 entities (lines, arcs, dashed polylines, texts) onto a 1920 x 1080
// image through the painter device, the whole drawing in view: the first pass
// builds the dashed entities' primitive lists and the device outlines of arcs
// and small texts, the repeat pass replays them.
#include <benchmark/benchmark.h>

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/CColorPalette.h"
#include "platform/qt/QPainterDevice.h"

#include <QGuiApplication>

#include <memory>
#include <string>
#include <numbers>

namespace {

constexpr int kEntityCount = 100000;
// 100,000 entities in rows of 400 make 250 rows, about 4000 x 2500 units at this pitch.
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// One scene serves all the benchmarks here, so what the curves cache in one pass is still there in
// the next; a benchmark has to set up the cache state and mapping it needs.
struct Scene {
    CQVKCurves curves;
    CColorPalette palette;
    CViewMapping mapping;
    CRect2D box;
    int16_t dashes = -3;

    Scene()
    {
        CLinePattern dash;
        dash.solid = 0;
        dash.penSteps.RemoveAll();
        dash.penSteps.AddPoint(1.0, 0.0, 1);
        dash.penSteps.AddPoint(0.5, 0.0, 0);
        // Called once the steps are in place and before the pattern goes into the table, whose
        // index the polylines then use.
        dash.UpdateDerived();
        dashes = static_cast<int16_t>(curves.GetLinePatternTable()->Add(dash));
        for (int i = 0; i < kEntityCount; ++i) {
            const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
            CCurve* c = curves.AddNewCurve(nullptr);
            // 400 is a multiple of 4, so each grid column holds one kind: entity 401 is in column
            // 1 and is an arc, as entity 1 is.
            switch (i % 4) {
            case 0: c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line); break;
            case 1: c->MakeArcCenterRadiusAngles(CPoint2D(x + 4, y + 4), 3.5, 0.3, std::numbers::pi); break;
            case 3: {
                TextParams p;
                // Texts have i = 3, 7, 11 and so on, so i % 100 gives just 25 different strings;
                // entity 103 repeats "T3".
                p.content = "T" + std::to_string(i % 100);
                p.insertPoint = CPoint2D(x, y);
                p.height = 5.0;
                MakeText(*c, p);
                break;
            }
            default:
                c->BeginPolyline(x, y);
                c->AddPoint(x + 4, y + 6);
                c->AddPoint(x + 8, y);
                c->linePattern = dashes;
                break;
            }
            // Set after the shape is made, so it replaces whatever pattern the shape calls left;
            // only the polylines keep the dashes.
            if (i % 4 != 2)
                c->linePattern = -3;
            c->color = static_cast<int16_t>(1 + i % 7);
            c->lineweight = 0;
        }
        // The extents must be up to date before they are read, as the box sets both the mapping
        // and the visible area.
        curves.RecalcExtents(false);
        box = curves.GetExtents(false);
        mapping.FitRect(CDeviceRect{0, 0, kWidth, kHeight}, box, true);
    }

    void Draw(CQImageDevice& device)
    {
        // The context is new for each pass and only borrows the scene's members, so anything kept
        // between passes lives in the curves.
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
        dc.linePatterns = curves.GetLinePatternTable();
        dc.visibleBox = &box;
        dc.Begin();
        curves.DrawAll(dc);
        dc.End();
    }
};

Scene& TheScene()
{
    // Texts need the fonts of a GUI application; no window is opened.
    static int argc = 1;
    // QGuiApplication keeps references to argc and argv, so they must live as long as the
    // application does.
    static char name[] = "bench_model";
    static char* argv[] = {name, nullptr};
    // The platform is chosen when the application is constructed, so the variable must be set
    // first. The scene comes last because making its texts needs the application's fonts.
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)platform;
    static Scene scene;
    return scene;
}

void BM_DrawFirstPass(benchmark::State& state)
{
    Scene& scene = TheScene();
    CQImageDevice device(kWidth, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the caches is left out of the timing, but every pass then has to build them
        // again.
        for (int i = 0; i < scene.curves.GetSize(); ++i)
            scene.curves.GetAt(i)->FreeCache();
        state.ResumeTiming();
        scene.Draw(device);
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_DrawFirstPass)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrawRepeatPass(benchmark::State& state)
{
    Scene& scene = TheScene();
    CQImageDevice device(kWidth, kHeight);
    // This untimed pass fills the caches, whichever benchmark ran before.
    scene.Draw(device);
    for (auto _ : state)
        scene.Draw(device);
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_DrawRepeatPass)->Unit(benchmark::kMillisecond);

// A view that pans by a pixel between passes: every cached outline is made
// again for the new mapping.
void BM_DrawPannedPass(benchmark::State& state)
{
    Scene& scene = TheScene();
    CQImageDevice device(kWidth, kHeight);
    scene.Draw(device);
    const CViewMapping home = scene.mapping;
    double shift = 1.0;
    for (auto _ : state) {
        // Dividing by scaleX turns one pixel into drawing units. The shift is taken from home and
        // changes sign each pass, so the view swings between +1 and -1 pixel without drifting.
        scene.mapping.originX = home.originX + shift / home.scaleX;
        shift = -shift;
        scene.Draw(device);
    }
    // The scene is shared, so the mapping is put back for later benchmarks.
    scene.mapping = home;
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_DrawPannedPass)->Unit(benchmark::kMillisecond);

}  // namespace
