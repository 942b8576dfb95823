// Arc fitting of a traced contour: 10,000 vertices on the pixel grid of a
// raster along a rounded plate outline with a wavy side, as tracing hands
// them over, fitted by the plain fitting and by the tracing variant.
#include <benchmark/benchmark.h>

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityProjection.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kVertices = 10000;
// Pixel size of the traced raster, and the fitting tolerance (two pixels).
constexpr double kPixel = 0.05;
constexpr double kTolerance = 0.1;

double Snap(double v)
{
    return std::round(v / kPixel) * kPixel;
}

// The outline: a 400 x 300 plate with corners of radius 60 whose top side
// is a wave, sampled at equal steps and snapped to the pixel grid.
std::unique_ptr<CCurve> TracedContour()
{
    CCurve plate(1);
    plate.MakeRoundedRectangle(CPoint2D(0, 0), 400, 300, 60);
    const double length = GetMeasure(plate);
    auto traced = std::make_unique<CCurve>(2);
    for (int i = 0; i < kVertices; ++i) {
        const auto p = PointAtDistance(plate, length * i / kVertices);
        if (!p)
            continue;
        double y = p->y;
        if (y > 299.0 && p->x > 60.0 && p->x < 340.0)
            y += 4.0 * std::sin((p->x - 60.0) / 280.0 * 6.0 * 3.14159265358979);
        if (i == 0)
            traced->BeginPolyline(Snap(p->x), Snap(y));
        else
            traced->AddPoint(Snap(p->x), Snap(y));
    }
    CPoint2D start;
    traced->GetEndPoint(0, start);
    traced->AddPoint(start.x, start.y);
    return traced;
}

void BM_FitArcsTracedContour(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    const std::unique_ptr<CCurve> source = TracedContour();
    int segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CCurve work(3);
        work.Copy(*source);
        state.ResumeTiming();
        FitArcs(work, kTolerance);
        segments = work.get_num_tratti_curve();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["vertices_in"] = source->get_num_tratti_curve() + 1;
    state.counters["segments_out"] = segments;
}
BENCHMARK(BM_FitArcsTracedContour)->Unit(benchmark::kMillisecond);

void BM_FitArcsInRadiusRangeTracedContour(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    const std::unique_ptr<CCurve> source = TracedContour();
    int segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CCurve work(3);
        work.Copy(*source);
        state.ResumeTiming();
        FitArcsInRadiusRange(work, kTolerance, 1.0, 1000.0);
        segments = work.get_num_tratti_curve();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["segments_out"] = segments;
}
BENCHMARK(BM_FitArcsInRadiusRangeTracedContour)->Unit(benchmark::kMillisecond);

// A rounded slot whose ends are sampled ever more densely, as the part
// extraction hands its contours to the fitting: each end is one long run.
// The time grows with the vertex count, not with its square.
void BM_FitArcsDenseSlotEnds(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    const int perEnd = static_cast<int>(state.range(0));
    CCurve source(1);
    source.BeginPolyline(0, 0);
    source.AddPoint(8, 0);
    for (int i = 1; i <= perEnd; ++i) {
        const double a = -std::numbers::pi / 2 + std::numbers::pi * i / perEnd;
        source.AddPoint(8 + 2 * std::cos(a), 2 + 2 * std::sin(a));
    }
    source.AddPoint(0, 4);
    for (int i = 1; i <= perEnd; ++i) {
        const double a = std::numbers::pi / 2 + std::numbers::pi * i / perEnd;
        source.AddPoint(2 * std::cos(a), 2 + 2 * std::sin(a));
    }
    int segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CCurve work(3);
        work.Copy(source);
        state.ResumeTiming();
        FitArcs(work, 5e-7, nullptr, true);
        segments = work.get_num_tratti_curve();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["segments_out"] = segments;
    state.SetComplexityN(2 * perEnd);
}
BENCHMARK(BM_FitArcsDenseSlotEnds)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
