// The contour clean-up each program runs on a 10,000-segment closed contour:
// merging collinear vertices and fitting arcs, under Ombrix's and under
// TessaroTools' rules, beside shapely's simplify of the same vertices (timed
// in Python in the same run, best of three). Counters: shapely_seconds,
// ratio (ours over shapely's) and the segments left.
//
// The contour: a 400 x 300 plate with rounded corners of radius 60 (so that
// both programs fit arcs), each straight side cut into many collinear pieces
// and a slow wave on the top side, sampled at equal steps.

#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityProjection.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr int kSegments = 10000;
constexpr double kTolerance = 0.01;

std::unique_ptr<CCurve> MakeContour()
{
    CCurve plate(1);
    plate.MakeRoundedRectangle(CPoint2D(0, 0), 400, 300, 60);
    const double length = GetMeasure(plate);
    auto contour = std::make_unique<CCurve>(2);
    for (int i = 0; i < kSegments; ++i) {
        const auto p = PointAtDistance(plate, length * i / kSegments);
        if (!p)
            continue;
        double y = p->y;
        if (y > 299.0 && p->x > 60.0 && p->x < 340.0)
            y += 4.0 * std::sin((p->x - 60.0) / 280.0 * 2.0 * std::numbers::pi);
        if (i == 0)
            contour->BeginPolyline(p->x, y);
        else
            contour->AddPoint(p->x, y);
    }
    CPoint2D start;
    contour->GetEndPoint(0, start);
    contour->AddPoint(start.x, start.y);
    return contour;
}

const CCurve& Contour()
{
    static const std::unique_ptr<CCurve> contour = MakeContour();
    return *contour;
}

double ShapelySeconds()
{
    static const double seconds = [] {
        const auto file =
            std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + "_contour.txt");
        {
            std::ofstream out(file);
            out.precision(17);
            CPointList v;
            const_cast<CCurve&>(Contour()).GetVertices(v);
            for (const auto& p : v)
                out << p->x << ' ' << p->y << '\n';
        }
        const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/core/model/bench_program_variant.py";
        const double s = std::atof(RunForOutput("/usr/bin/python3 '" + script + "' '" + file.string() + "' " +
                                                std::to_string(kTolerance) + " 3")
                                       .c_str());
        std::filesystem::remove(file);
        return s;
    }();
    return seconds;
}

template <class Fn>
void Measure(benchmark::State& state, Fn&& edit)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const bool tessaroTools = state.range(0) != 0;
    ProgramVariantScope variant(tessaroTools ? ProgramVariant::TessaroTools : ProgramVariant::Ombrix);
    state.SetLabel(tessaroTools ? "TessaroTools" : "Ombrix");
    int segments = 0;
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CCurve work(3);
        work.Copy(Contour());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        edit(work);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
        segments = work.get_num_tratti_curve();
        benchmark::DoNotOptimize(segments);
    }
    const double peer = ShapelySeconds();
    state.counters["segments_in"] = kSegments;
    state.counters["segments_out"] = segments;
    state.counters["shapely_seconds"] = peer;
    state.counters["ratio"] = peer > 0 && rounds > 0 ? total / rounds / peer : 0.0;
}

void BM_RemoveCollinearVertices(benchmark::State& state)
{
    Measure(state, [](CCurve& c) { RemoveCollinearVertices(c, kTolerance); });
}
BENCHMARK(BM_RemoveCollinearVertices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FitArcs(benchmark::State& state)
{
    Measure(state, [](CCurve& c) { FitArcs(c, kTolerance); });
}
BENCHMARK(BM_FitArcs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
