// The layers manager's refresh of 1,000 layers (working table and list filled
// again, selection kept), beside the static redraw of a 100,000-entity drawing in
// a 1920 x 1080 view in the same run: the refresh should stay a small part of the
// 100 ms a static redraw may take. Counter: ratio (refresh over redraw, in the
// best times of the two).

#include <benchmark/benchmark.h>

// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "cad/views/CDocCad.h"
#include "cad/views/CViewCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "ui/dialogs/CDialLayersManager.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kEntityCount = 100000;
constexpr int kLayerCount = 1000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Scene {
    CDocCad doc;
    std::unique_ptr<CViewCad> view;
    std::unique_ptr<CDialLayersManager> manager;
    double bestRedrawMs = 1e300;
    double bestRefreshMs = 1e300;

    Scene()
    {
        auto curves = std::make_unique<CQVKCurves>();
        CLayerTable& layers = *curves->GetLayerTable();
        for (int i = 1; i < kLayerCount; ++i) {
            CLayer layer("Layer" + std::to_string(i));
            layer.colour = i % 255 + 1;
            layers.AddLayer(layer, false);
        }
        for (int i = 0; i < kEntityCount; ++i) {
            const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
            CCurve* c = curves->AddNewCurve(nullptr);
            if (i % 2 == 0)
                c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line);
            else
                c->MakeCircle(x + 5, y + 5, 3);
            c->layer = static_cast<int16_t>(i % kLayerCount);
        }
        doc.GetDrawing()->Attach("", std::move(curves));
        view = std::make_unique<CViewCad>(&doc);
        view->m_fastPaint = false;
        view->m_fastPan = false;
        view->shiftHeld = [] { return false; };
        view->resize(kWidth, kHeight);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        view->PaintFrame();
        manager = std::make_unique<CDialLayersManager>(doc.GetDrawing());
        manager->Prepare();
    }
};

Scene& TheScene()
{
    static int argc = 1;
    static char name[] = "bench_ui_dialogs";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    (void)platform;
    // Never destroyed: torn down by the exit handlers they went after Qt's own statics.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static Scene* scene = new Scene;
    return *scene;
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void BM_StaticRedraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.view->ZoomExtents();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.view->RefreshView(true);
        scene.view->PaintFrame();
        scene.bestRedrawMs = std::min(scene.bestRedrawMs, Milliseconds(start));
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_StaticRedraw)->Unit(benchmark::kMillisecond);

void BM_LayersRefresh(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.manager->RefreshList();
        scene.bestRefreshMs = std::min(scene.bestRefreshMs, Milliseconds(start));
    }
    state.counters["layers"] = kLayerCount;
    state.counters["ratio"] = scene.bestRefreshMs / scene.bestRedrawMs;
}
BENCHMARK(BM_LayersRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
