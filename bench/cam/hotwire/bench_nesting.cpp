// Raster nesting of 100 copies (20 shapes of squares, L shapes and rings,
// 5 copies each, every quarter turn allowed) into 600 x 300 blocks at
// precisions 1 and 3: the plain fit test, which reads a copy's occupied cells
// one by one, beside the run tables, which read one free-run length per
// occupied run. Both must place every copy alike; the bench stops with an
// error when they do not.
// Then many distinct parts, one copy each (the foam wizard's case of a whole
// kit of ribs): the seconds and the peak memory of the process for 1,000 and
// 10,000 parts, with the grids made on one worker per hardware thread
// (threads 0) and, for 10,000, on the placing's own thread (threads 1);
// beside them, for 1,000, the plain scan that tries every place in turn and
// the grids made on one thread (placements compared as above). grid_s is the
// time spent making the parts' grids (grown outlines turned into cells),
// outline_s the part of that spent growing the outlines and reading their
// points, both summed over the threads; rect_refusals the copies the
// free-rectangle table refused without a scan. The peak memory is the
// process's: run one case per process to read it for that case alone.
// Last, the grids alone: the grown outlines of 300 distinct parts made into
// grids of the four turns by the nesting's scanline fill, beside the grid as
// first written (the tests' reference) on the same outlines; the bench stops
// with an error when a cell differs.
#include <benchmark/benchmark.h>

#include "cam/hotwire/CNesting.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "tests/cam/hotwire/NestingGridReference.h"

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

CPointList Rectangle(double x, double y, double w, double h)
{
    CPointList p;
    for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}})
        p.AddPoint(px, py);
    return p;
}

std::vector<std::unique_ptr<CQVKCurves>> MakeShapes(int count = 20, double smallest = 20, double largest = 110)
{
    std::vector<std::unique_ptr<CQVKCurves>> shapes;
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> size(smallest, largest);
    for (int i = 0; i < count; ++i) {
        auto part = std::make_unique<CQVKCurves>();
        const double a = size(rng), b = size(rng);
        CCurve& e = *part->AddNewCurve(nullptr);
        switch (i % 3) {
        case 0: MakeRegionFromPoints(e, Rectangle(0, 0, a, b), false, false, false); break;
        case 1: {
            CPointList l;
            for (auto [x, y] :
                 {std::pair{0.0, 0.0}, {a, 0.0}, {a, b / 3}, {a / 3, b / 3}, {a / 3, b}, {0.0, b}, {0.0, 0.0}})
                l.AddPoint(x, y);
            MakeRegionFromPoints(e, l, false, false, false);
            break;
        }
        default: {
            MakeRegionFromPoints(e, Rectangle(0, 0, a, b), false, false, false);
            const CPointList h = Rectangle(a / 4, b / 4, a / 2, b / 2);
            CCurve island(-1);
            island.BeginPolyline(h.GetAt(0)->x, h.GetAt(0)->y);
            for (int k = 1; k < h.GetSize(); ++k)
                island.AddPoint(h.GetAt(k)->x, h.GetAt(k)->y);
            AddIsland(e, island, false, false, false);
        }
        }
        shapes.push_back(std::move(part));
    }
    return shapes;
}

struct Outcome {
    double seconds = 0.0;
    NestingCounters counters;
    std::vector<double> placements;
    int blocks = 0;
};

Outcome Nest(const std::vector<std::unique_ptr<CQVKCurves>>& shapes, int precision, CNesting::FitMethod method,
             int copies = 5, int threads = 0)
{
    CNesting n(10, 600, 300);
    n.precision = precision;
    n.rotation90 = n.rotation180 = n.rotation270 = true;
    n.fitMethod = method;
    n.threads = threads;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        n.AddPart(*shapes[i], 0, 1, copies, "S" + std::to_string(i));
    const auto t0 = std::chrono::steady_clock::now();
    n.Run();
    Outcome o;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    o.counters = n.counters;
    o.blocks = n.BlockCount();
    for (const auto& p : n.Parts())
        o.placements.insert(o.placements.end(),
                            {static_cast<double>(p->blockNumber), p->rotationAngle, p->position.x, p->position.y});
    return o;
}

void BM_NestingFitTests(benchmark::State& state)
{
    const int precision = static_cast<int>(state.range(0));
    const auto shapes = MakeShapes();
    Outcome cells, runs;
    for (auto _ : state) {
        cells = Nest(shapes, precision, CNesting::FitMethod::Cells);
        runs = Nest(shapes, precision, CNesting::FitMethod::Runs);
        if (cells.placements != runs.placements) {
            state.SkipWithError("the two fit tests placed the copies differently");
            return;
        }
        state.SetIterationTime(runs.seconds);
    }
    state.counters["blocks"] = runs.blocks;
    state.counters["runs_s"] = runs.seconds;
    state.counters["cells_s"] = cells.seconds;
    state.counters["ratio"] = cells.seconds > 0 ? runs.seconds / cells.seconds : 0;
    state.counters["runs_reads"] = static_cast<double>(runs.counters.cellReads);
    state.counters["cells_reads"] = static_cast<double>(cells.counters.cellReads);
    state.counters["fit_tests"] = static_cast<double>(runs.counters.fitTests);
}
BENCHMARK(BM_NestingFitTests)
    ->ArgName("precision")
    ->Arg(1)
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_NestingDistinctParts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool compare = state.range(1) != 0;
    const int threads = static_cast<int>(state.range(2));
    const auto shapes = MakeShapes(count, 8, 60);
    Outcome runs, cells, one;
    for (auto _ : state) {
        runs = Nest(shapes, 1, CNesting::FitMethod::Runs, 1, threads);
        if (compare) {
            cells = Nest(shapes, 1, CNesting::FitMethod::Cells, 1, threads);
            if (cells.placements != runs.placements) {
                state.SkipWithError("the two scans placed the parts differently");
                return;
            }
            one = Nest(shapes, 1, CNesting::FitMethod::Runs, 1, 1);
            if (one.placements != runs.placements) {
                state.SkipWithError("the grids made on worker threads placed the parts differently");
                return;
            }
        }
        state.SetIterationTime(runs.seconds);
    }
    state.counters["blocks"] = runs.blocks;
    state.counters["runs_s"] = runs.seconds;
    if (compare) {
        state.counters["every_place_s"] = cells.seconds;
        state.counters["one_thread_s"] = one.seconds;
    }
    state.counters["fit_tests"] = static_cast<double>(runs.counters.fitTests);
    state.counters["grid_s"] = runs.counters.gridSeconds;
    state.counters["outline_s"] = runs.counters.outlineSeconds;
    state.counters["rect_refusals"] = static_cast<double>(runs.counters.rectangleRefusals);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_NestingDistinctParts)
    ->ArgNames({"parts", "compare", "threads"})
    ->Args({1000, 1, 0})
    ->Args({10000, 0, 1})
    ->Args({10000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_NestingPartGrids(benchmark::State& state)
{
    const auto shapes = MakeShapes(300, 8, 60);
    constexpr double kCell = 1.0;
    constexpr double kGrowth = 5.0;
    constexpr double kAngles[4] = {0.0, kNestAngle90, kNestAngle180, kNestAngle270};
    std::vector<NestingPolygons> outlines;
    std::vector<CPoint2D> centres;
    std::size_t points = 0;
    const auto o0 = std::chrono::steady_clock::now();
    for (const auto& shape : shapes) {
        outlines.push_back(nesting_reference::GrownOutlines(*shape, kGrowth));
        shape->RecalcExtents(false);
        const CRect2D box = shape->GetExtentsRect();
        centres.push_back(box.Center());
        for (const auto& polygon : outlines.back())
            for (const auto& ring : polygon)
                points += ring.size();
    }
    const double outlineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - o0).count();
    double scanline = 0.0, first = 0.0;
    for (auto _ : state) {
        std::vector<CNestingRaster> made;
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < outlines.size(); ++i)
            for (double angle : kAngles)
                made.push_back(RasteriseRings(outlines[i], kCell, centres[i], angle));
        const auto t1 = std::chrono::steady_clock::now();
        std::size_t differing = 0;
        for (std::size_t i = 0; i < outlines.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                const CNestingRaster& r = made[i * 4 + k];
                const std::vector<uint8_t> cells =
                    nesting_reference::ReferenceCells(outlines[i], kCell, centres[i], kAngles[k], r);
                for (std::size_t c = 0; c < cells.size(); ++c)
                    differing += (cells[c] != 0) != (r.cells[c] != 0) ? 1 : 0;
            }
        const auto t2 = std::chrono::steady_clock::now();
        if (differing != 0) {
            state.SkipWithError("the scanline grids differ from the first grids");
            return;
        }
        scanline = std::chrono::duration<double>(t1 - t0).count();
        // The reference's time includes the comparison, a small part of it.
        first = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(scanline);
    }
    const double parts = static_cast<double>(outlines.size());
    state.counters["points_per_part"] = static_cast<double>(points) / parts;
    state.counters["outline_us_per_part"] = outlineSeconds * 1e6 / parts;
    state.counters["grids_us_per_part"] = scanline * 1e6 / parts;
    state.counters["first_grids_us_per_part"] = first * 1e6 / parts;
}
BENCHMARK(BM_NestingPartGrids)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
