// The transform commands on large selections, headless: the mouse moves of
// ROTATE and SCALE while 10,000 selected entities follow the cursor as copies
// (goal 10 ms a move), and a MOVE of 100,000 entities with its undo. Beside
// them: the model's own turn of the same copies (what a move costs less the
// command's work) and shapely turning and translating as many line strings
// (the peer, timed inside its own process).
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "BenchProcess.h"
#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPreviewCount = 10000;
constexpr int kMoveCount = 100000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;

// A drawing of count lines, arcs, circles and polylines, all selected.
struct Scene : BenchEngine {
    explicit Scene(int count)
    {
        drawing.Attach("", nullptr);
        CQVKCurves& curves = *drawing.curves;
        AddMixedEntities(curves, 0, count, kRowLength, kPitch);
        for (int i = 0; i < curves.GetSize(); ++i)
            curves.GetAt(i)->SetSelected(true, 0);
        drawing.PushUndo();
        host.window = CRect2D(0, 3000, 4000, 0);
        Start();
    }
};

// Mouse moves at the angle step (ROTATE) or factor step (SCALE): every move
// turns or rescales the 10,000 copies.
void PreviewMoves(benchmark::State& state, const char* keyword)
{
    Scene scene(kPreviewCount);
    scene.core->RunCommandString(keyword);
    scene.core->RunCommandString("2000,1250");
    int i = 0;
    for (auto _ : state) {
        const double a = 0.01 * (i++ % 600);
        scene.core->MouseMove(CPoint2D(2000 + (300 + i % 7) * std::cos(a), 1250 + (300 + i % 7) * std::sin(a)));
    }
    benchmark::DoNotOptimize(scene.core->movePreview1.GetSize());
}

void BM_RotatePreviewMove(benchmark::State& state)
{
    PreviewMoves(state, "ROTATE");
}
BENCHMARK(BM_RotatePreviewMove)->Unit(benchmark::kMillisecond);

void BM_ScalePreviewMove(benchmark::State& state)
{
    PreviewMoves(state, "SCALE");
}
BENCHMARK(BM_ScalePreviewMove)->Unit(benchmark::kMillisecond);

// The model's turn of the same 10,000 copies, without the command.
void BM_RotateCopiesAloneModel(benchmark::State& state)
{
    Scene scene(kPreviewCount);
    CQVKCurves copies;
    copies.AppendCurves(*scene.drawing.curves, true, nullptr, false);
    for (auto _ : state)
        copies.RotateAll(CPoint2D(2000, 1250), 0.01);
}
BENCHMARK(BM_RotateCopiesAloneModel)->Unit(benchmark::kMillisecond);

void BM_Move100000(benchmark::State& state)
{
    Scene scene(kMoveCount);
    for (auto _ : state)
        scene.core->RunCommandString("MOVE D 1,1");
}
BENCHMARK(BM_Move100000)->Unit(benchmark::kMillisecond);

void BM_Move100000Undo(benchmark::State& state)
{
    Scene scene(kMoveCount);
    for (auto _ : state) {
        state.PauseTiming();
        scene.core->RunCommandString("MOVE D 1,1");
        state.ResumeTiming();
        scene.core->RunCommandString("U");
    }
}
BENCHMARK(BM_Move100000Undo)->Unit(benchmark::kMillisecond);

// The peer: shapely turning 10,000 line strings about a point and translating
// 100,000, timed inside python (ms per call, the best of three).
void BM_ShapelyPeer(benchmark::State& state)
{
    const std::string script =
        "import time\n"
        "from shapely import affinity\n"
        "from shapely.geometry import LineString\n"
        "def best(f):\n"
        "    t = []\n"
        "    for _ in range(3):\n"
        "        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)\n"
        "    return min(t) * 1000\n"
        "small = [LineString([(i % 400 * 10, i // 400 * 10), (i % 400 * 10 + 7, i // 400 * 10 + 4)]) "
        "for i in range(10000)]\n"
        "large = [LineString([(i % 400 * 10, i // 400 * 10), (i % 400 * 10 + 7, i // 400 * 10 + 4)]) "
        "for i in range(100000)]\n"
        "print(best(lambda: [affinity.rotate(g, 0.01, (2000, 1250), use_radians=True) for g in small]), "
        "best(lambda: [affinity.translate(g, 1, 1) for g in large]))\n";
    double rotate = 0.0, translate = 0.0;
    for (auto _ : state) {
        const std::string out = RunForOutput("/usr/bin/python3 -c '" + script + "' 2>/dev/null");
        if (out.empty()) {
            state.SkipWithError("/usr/bin/python3 with shapely is not installed");
            return;
        }
        std::sscanf(out.c_str(), "%lf %lf", &rotate, &translate);
    }
    state.counters["rotate_10000_ms"] = rotate;
    state.counters["translate_100000_ms"] = translate;
}
BENCHMARK(BM_ShapelyPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
