// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"

#include "DialogBenchScene.h"
#include "MixedDrawing.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>

namespace {

// Entity i sits in column i % 400 of row i / 400, so 100,000 entities fill 250 rows, about 4,000
// by 2,500 units.
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;

std::unique_ptr<CQVKCurves> MakeCurves()
{
    auto curves = std::make_unique<CQVKCurves>();
    CLayerTable& layers = *curves->GetLayerTable();
    // Adds 999 layers, while the entities below use indexes 0 to 999, so index 0 must already be
    // in the table.
    for (int i = 1; i < DialogBenchScene::kLayerCount; ++i) {
        CLayer layer("Layer" + std::to_string(i));
        layer.colour = i % 255 + 1;
        layers.AddLayer(layer, false);
    }
    // Each layer gets 100 entities of one kind, since 1,000 is a multiple of the 8-step cycle of
    // kinds: layer 7 holds only texts.
    for (int i = 0; i < DialogBenchScene::kEntityCount; ++i)
        AddMixedEntity(*curves, i, kRowLength, kPitch)->layer = static_cast<int16_t>(i % DialogBenchScene::kLayerCount);
    curves->RecalcExtents(false);
    return curves;
}

DialogBenchScene* MakeScene()
{
    auto* scene = new DialogBenchScene;
    scene->doc = std::make_unique<CDocCad>();
    scene->doc->GetDrawing()->Attach("", MakeCurves());
    scene->view = std::make_unique<CViewCad>(scene->doc.get());
    ShowForFullRedraws(*scene->view, DialogBenchScene::kWidth, DialogBenchScene::kHeight);
    return scene;
}

}  // namespace

DialogBenchScene& TheDialogScene()
{
    // Must come before MakeScene, as Qt widgets need an application object; the static below
    // builds the scene on the first call only.
    StartOffscreenApplication("bench_ui_dialogs");
    static DialogBenchScene* scene = MakeScene();
    return *scene;
}

double StaticRedrawMs()
{
    CViewCad& view = *TheDialogScene().view;
    // Fits the whole drawing again, so a view left panned or zoomed doesn't change the figure.
    view.ZoomExtents();
    std::array<double, 3> times{};
    for (double& t : times) {
        const auto start = std::chrono::steady_clock::now();
        view.RefreshView(true);
        view.PaintFrame();
        t = MillisecondsSince(start);
    }
    std::sort(times.begin(), times.end());
    // The middle of three sorted times drops one outlier: 90, 85 and 140 give 90.
    return times[1];
}

void ReportAgainstRedraw(benchmark::State& state, double redrawMs, double perIterationMs)
{
    state.counters["static_redraw_ms"] = redrawMs;
    // A zero redraw time reports 0 instead of dividing by it; 40 ms against 80 gives 0.5.
    state.counters["vs_static_redraw"] = redrawMs > 0.0 ? perIterationMs / redrawMs : 0.0;
    state.counters["vs_100ms"] = perIterationMs / CViewCad::kSlowRedrawMs;
}
