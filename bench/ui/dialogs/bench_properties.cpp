// The object properties of a 100,000-entity selection: sorting it into
// groups with every object compared, and recolouring every object through
// the apply of the all-objects group. Beside them, in the same run, the
// drawing of the same collection onto a 1920 x 1080 image (the static
// redraw, whose goal is 100 ms) and ezdxf recolouring 100,000 entities.
#include <benchmark/benchmark.h>

#include "bench/support/BenchProcess.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "platform/qt/QPainterDevice.h"
#include "ui/dialogs/ObjectPropertyGroups.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kEntityCount = 100000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

CCadDrawing& Drawing()
{
    static CCadDrawing* drawing = [] {
        auto* d = new CCadDrawing;
        auto curves = std::make_unique<CQVKCurves>();
        for (int i = 0; i < kEntityCount; ++i) {
            const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
            CCurve* c = curves->AddNewCurve(nullptr);
            if (i % 3 == 0)
                c->MakeCircle(x + 5, y + 5, 3 + i % 2);
            else
                c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line);
            c->linePattern = -3;
            c->SetColor(1 + i % 7);
            c->lineweight = 0;
            c->SetSelected(true, 0);
        }
        curves->RecalcExtents(false);
        d->Attach("", std::move(curves));
        return d;
    }();
    return *drawing;
}

void BM_StaticRedrawPeer(benchmark::State& state)
{
    CCadDrawing& drawing = Drawing();
    CQImageDevice device(kWidth, kHeight);
    CViewMapping mapping;
    const CRect2D extents = drawing.GetCurves()->GetExtents(false);
    mapping.FitRect(CDeviceRect{0, 0, kWidth, kHeight}, extents, true);
    for (auto _ : state) {
        device.FillSolidRect(DeviceRect{0, 0, kWidth, kHeight}, DeviceRgb(255, 255, 255));
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.lineweightOverride = -1;
        dc.Begin();
        drawing.Draw(dc);
        dc.End();
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_StaticRedrawPeer)->Unit(benchmark::kMillisecond);

void BM_GroupSelection(benchmark::State& state)
{
    CQVKCurves& curves = *Drawing().GetCurves();
    std::size_t groups = 0;
    for (auto _ : state) {
        PropertyGroupList list = BuildPropertyGroups(curves);
        groups = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_GroupSelection)->Unit(benchmark::kMillisecond);

void BM_RecolourSelection(benchmark::State& state)
{
    CQVKCurves& curves = *Drawing().GetCurves();
    PropertyEditContext context;
    context.curves = &curves;
    context.ask = [](int, const std::string&) { return true; };
    int colour = 1;
    for (auto _ : state) {
        state.PauseTiming();
        PropertyGroupList groups = BuildPropertyGroups(curves);
        CPropertyGroup& all = *groups.back();
        PropertyRows rows;
        colour = colour % 7 + 1;
        rows[PropertyIndex::Color] = PropertyRow{false, colour, {}};
        state.ResumeTiming();
        ApplyPropertiesToSelection(groups, all, rows, context);
    }
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_RecolourSelection)->Unit(benchmark::kMillisecond);

// ezdxf setting the colour of 100,000 entities of a document in memory; the
// milliseconds of the recolouring alone, as the script measures them.
void BM_EzdxfRecolourPeer(benchmark::State& state)
{
    const std::string script = "import time, ezdxf\n"
                               "doc = ezdxf.new(); msp = doc.modelspace()\n"
                               "es = [msp.add_circle((i % 400 * 10, i // 400 * 10), 3) if i % 3 == 0 else "
                               "msp.add_line((i % 400 * 10, i // 400 * 10), (i % 400 * 10 + 7, i // 400 * 10 + 4)) "
                               "for i in range(100000)]\n"
                               "t = time.perf_counter()\n"
                               "for e in es: e.dxf.color = 1\n"
                               "print((time.perf_counter() - t) * 1000)\n";
    double ms = 0;
    for (auto _ : state) {
        const std::string out = RunForOutput("/usr/bin/python3 -c '" + script + "' 2>/dev/null");
        ms = std::atof(out.c_str());
    }
    state.counters["peer_recolour_ms"] = ms;
}
BENCHMARK(BM_EzdxfRecolourPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
