// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "cad/views/CDocCad.h"
#include "cad/views/CViewCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"

#include "DialogBenchScene.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>

namespace {

constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;

std::unique_ptr<CQVKCurves> MakeCurves()
{
    auto curves = std::make_unique<CQVKCurves>();
    CLayerTable& layers = *curves->GetLayerTable();
    for (int i = 1; i < DialogBenchScene::kLayerCount; ++i) {
        CLayer layer("Layer" + std::to_string(i));
        layer.colour = i % 255 + 1;
        layers.AddLayer(layer, false);
    }
    for (int i = 0; i < DialogBenchScene::kEntityCount; ++i) {
        const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
        CCurve* c = curves->AddNewCurve(nullptr);
        switch (i % 8) {
        case 0:
        case 4: c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line); break;
        case 1: c->MakeArcCenterRadiusAngles(CPoint2D(x + 4, y + 4), 3.5, 0.3, std::numbers::pi); break;
        case 2: c->MakeCircle(x + 5, y + 5, 3); break;
        case 7: {
            TextParams p;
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
            break;
        }
        c->linePattern = -3;
        c->SetColor(1 + i % 7);
        c->lineweight = 0;
        c->layer = static_cast<int16_t>(i % DialogBenchScene::kLayerCount);
    }
    curves->RecalcExtents(false);
    return curves;
}

DialogBenchScene* MakeScene()
{
    auto* scene = new DialogBenchScene;
    scene->doc = std::make_unique<CDocCad>();
    scene->doc->GetDrawing()->Attach("", MakeCurves());
    scene->view = std::make_unique<CViewCad>(scene->doc.get());
    CViewCad& view = *scene->view;
    // Full redraws only: the previews of slow redraws would hide them.
    view.m_fastPaint = false;
    view.m_fastPan = false;
    view.shiftHeld = [] { return false; };
    view.resize(DialogBenchScene::kWidth, DialogBenchScene::kHeight);
    view.show();
    QApplication::processEvents();
    const QSize bars = view.size() - view.viewport()->size();
    view.resize(DialogBenchScene::kWidth + bars.width(), DialogBenchScene::kHeight + bars.height());
    QApplication::processEvents();
    view.OnInitialUpdate();
    view.PaintFrame();
    return scene;
}

}  // namespace

DialogBenchScene& TheDialogScene()
{
    static int argc = 1;
    static char name[] = "bench_ui_dialogs";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    (void)platform;
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static DialogBenchScene* scene = MakeScene();
    return *scene;
}

double StaticRedrawMs()
{
    CViewCad& view = *TheDialogScene().view;
    view.ZoomExtents();
    std::array<double, 3> times{};
    for (double& t : times) {
        const auto start = std::chrono::steady_clock::now();
        view.RefreshView(true);
        view.PaintFrame();
        t = MillisecondsSince(start);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

void ReportAgainstRedraw(benchmark::State& state, double redrawMs, double perIterationMs)
{
    state.counters["static_redraw_ms"] = redrawMs;
    state.counters["vs_static_redraw"] = redrawMs > 0.0 ? perIterationMs / redrawMs : 0.0;
    state.counters["vs_100ms"] = perIterationMs / CViewCad::kSlowRedrawMs;
}
