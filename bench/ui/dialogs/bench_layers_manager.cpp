// The layers manager's refresh of 1,000 layers (working table and list filled
// again, selection kept) on the 100,000-entity drawing of the dialog benches,
// beside the static redraw of the same drawing in the same run: the refresh
// should stay a small part of the 100 ms a static redraw may take.

#include <benchmark/benchmark.h>

// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "ui/views/CDocCad.h"
#include "core/model/drawing/CCadDrawing.h"
#include "ui/dialogs/CDialLayersManager.h"

#include "DialogBenchScene.h"

#include <memory>

namespace {

void BM_LayersRefresh(benchmark::State& state)
{
    DialogBenchScene& scene = TheDialogScene();
    const double redraw = StaticRedrawMs();
    CDialLayersManager manager(scene.doc->GetDrawing());
    if (!manager.Prepare()) {
        state.SkipWithError("the layers manager did not open");
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        manager.RefreshList();
        total += MillisecondsSince(start);
    }
    state.counters["layers"] = DialogBenchScene::kLayerCount;
    ReportAgainstRedraw(state, redraw, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LayersRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
