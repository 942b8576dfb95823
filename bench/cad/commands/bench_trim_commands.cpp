// TRIM with a fence over 1,000 lines of a 100,000-entity drawing: one edge
// crosses the 1,000 lines, the fence crosses them beyond it, and every line
// loses its end past the edge (1,000 undo steps). Beside it, the same 1,000
// trims picked one click at a time, and the fence's crossing search alone
// (the part of the fence run that visits every entity of the drawing).
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "cad/commands/CadViewCore.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/collection/CQVKCurves.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEntityCount = 100000;
constexpr int kTrimmed = 1000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
// The lines to trim run from x = 0 to 10 at y = 0, 1, 2, ...; the edge at x = 5.
constexpr double kEdgeX = 5.0;
constexpr double kFenceX = 8.0;

std::unique_ptr<CQVKCurves> MakeCurves()
{
    auto curves = std::make_unique<CQVKCurves>();
    for (int i = 0; i < kTrimmed; ++i)
        curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, i), CPoint2D(10, i), CurveKind::Line);
    CCurve* edge = curves->AddNewCurve(nullptr);
    edge->MakeSegment(CPoint2D(kEdgeX, -1), CPoint2D(kEdgeX, kTrimmed + 1), CurveKind::Line);
    edge->SetSelected(true, 1);
    // The rest of the drawing lies beside them.
    AddMixedEntities(*curves, kTrimmed + 1, kEntityCount - kTrimmed - 1, kRowLength, kPitch, 100);
    curves->RecalcExtents(false);
    return curves;
}

struct Scene {
    CCadDrawing drawing;
    BenchViewHost host;
    std::unique_ptr<CadViewCore> core;

    Scene()
    {
        drawing.Attach("", MakeCurves());
        host.drawing = &drawing;
        // 40 units over 1,920 pixels: a click picks one of the lines 1 apart.
        host.window = CRect2D(-10, 1010, 30, -10);
        host.markDrawn = true;
        core = std::make_unique<CadViewCore>(host);
        core->Pane().OnInitialUpdate();
        drawing.ResetUndoStep();
        host.RefreshView(false);
    }
};

bool AllTrimmed(Scene& s)
{
    int trimmed = 0;
    CQVKCurves* c = s.drawing.GetCurves();
    for (int i = 0; i < kTrimmed; ++i) {
        CPoint2D end;
        if (c->GetAt(i)->GetEndPoint(1, end) && end.x == kEdgeX)
            ++trimmed;
    }
    return trimmed == kTrimmed;
}

void BM_FenceTrim(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        scene->core->RunCommandString("TRIM F");
        scene->core->RunCommandString(std::to_string(kFenceX) + ",-0.5");
        scene->core->RunCommandString(std::to_string(kFenceX) + "," + std::to_string(kTrimmed));
        state.ResumeTiming();
        scene->core->RunCommandString(std::string());
        state.PauseTiming();
        const bool trimmed = AllTrimmed(*scene);
        scene.reset();
        state.ResumeTiming();
        if (!trimmed) {
            state.SkipWithError("the fence did not trim every line");
            break;
        }
    }
    state.counters["entities"] = kEntityCount;
    state.counters["trimmed"] = kTrimmed;
}
BENCHMARK(BM_FenceTrim)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClickTrims(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        scene->core->RunCommandString("TRIM");
        state.ResumeTiming();
        for (int i = 0; i < kTrimmed; ++i)
            scene->core->DispatchClick(CPoint2D(kFenceX, i));
        state.PauseTiming();
        const bool trimmed = AllTrimmed(*scene);
        scene.reset();
        state.ResumeTiming();
        if (!trimmed) {
            state.SkipWithError("the clicks did not trim every line");
            break;
        }
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_ClickTrims)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every entity of the drawing tested against the fence, as the fence run does.
void BM_FenceCrossingSearch(benchmark::State& state)
{
    Scene scene;
    CCurve fence(-1);
    fence.BeginPolyline(kFenceX, -0.5);
    fence.AddPoint(kFenceX, kTrimmed);
    const CRect2D box = fence.GetExtents();
    CQVKCurves* c = scene.drawing.GetCurves();
    for (auto _ : state) {
        int crossed = 0;
        for (int i = 0; i < c->GetSize(); ++i) {
            CCurve* e = c->GetAt(i);
            if (!e->GetExtents().Overlaps(box))
                continue;
            std::vector<PathParam> hits;
            std::vector<PathParam> unused;
            IntersectPathsWithMargins(e->GetPath(), fence.GetPath(), hits, unused, -1e-7, -1e-7, true, false, false);
            crossed += hits.empty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(crossed);
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_FenceCrossingSearch)->Unit(benchmark::kMillisecond);

}  // namespace
