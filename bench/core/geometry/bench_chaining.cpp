// Chaining of loose lines into regions: the n segments of a smooth lobed
// ring about 250 units across (n = 20,000 and 200,000), handed over in ring
// order or shuffled, as the Boolean and offset stages hand over their kept
// pieces. Raced against GEOSPolygonize_r on the same segments.
// Beside them, the cost of the result's form alone: a region of the ring's n
// line edges (a path, an edge and a list node each) made and freed, against a
// GEOS polygon of the same n coordinates made and destroyed; every Boolean
// or offset whose result is such a ring pays at least the first.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Segment {
    PathPoint a;
    PathPoint b;
};

// The ring's segments, in order or shuffled (fixed seed), made once.
const std::vector<Segment>& Segments(int n, bool shuffled)
{
    static std::map<std::pair<int, bool>, std::vector<Segment>> cache;
    auto it = cache.find({n, shuffled});
    if (it != cache.end())
        return it->second;
    std::vector<PathPoint> pts;
    pts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = 120.0 + 6.0 * std::sin(7.0 * a);
        pts.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    std::vector<Segment> segs;
    segs.reserve(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        segs.push_back(Segment{pts[i], pts[(i + 1) % pts.size()]});
    if (shuffled) {
        std::mt19937 rng(7);
        std::shuffle(segs.begin(), segs.end(), rng);
    }
    return cache.emplace(std::make_pair(n, shuffled), std::move(segs)).first->second;
}

// Arguments: segments, shuffled (0/1).
void BM_ChainLines(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const auto& segs = Segments(static_cast<int>(state.range(0)), state.range(1) != 0);
    int64_t regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PathList* lines = path_list_new();
        for (const Segment& s : segs)
            path_list_append(lines, path_line_new(s.a, s.b));
        state.ResumeTiming();
        PathList* out = path_list_chain(lines, nullptr, 10.0 * path_tol_base(), nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        regions = out ? out->count : 0;
        path_list_free(out, path_region_free);
        path_list_free(lines, path_free);
        state.ResumeTiming();
    }
    state.counters["regions"] = static_cast<double>(regions);
}

void BM_GeosPolygonizeLines(benchmark::State& state)
{
    GEOSContextHandle_t ctx = GEOS_init_r();
    const auto& segs = Segments(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<GEOSGeometry*> lines;
    lines.reserve(segs.size());
    for (const Segment& s : segs) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
        GEOSCoordSeq_setXY_r(ctx, seq, 0, s.a.x, s.a.y);
        GEOSCoordSeq_setXY_r(ctx, seq, 1, s.b.x, s.b.y);
        lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    int64_t polygons = 0;
    for (auto _ : state) {
        GEOSGeometry* out = GEOSPolygonize_r(ctx, lines.data(), static_cast<unsigned>(lines.size()));
        benchmark::DoNotOptimize(out);
        polygons = out ? GEOSGetNumGeometries_r(ctx, out) : 0;
        GEOSGeom_destroy_r(ctx, out);
    }
    state.counters["regions"] = static_cast<double>(polygons);
    for (GEOSGeometry* g : lines)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
}

// Arguments: segments.
void BM_BuildRegion(benchmark::State& state)
{
    const auto& segs = Segments(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        PathList* edges = path_list_new();
        for (const Segment& s : segs)
            path_list_append(edges, path_edge_new(nullptr, path_line_new(s.a, s.b), 1));
        PathRegion* region = path_region_of_chain(path_chain_new(nullptr, edges));
        benchmark::DoNotOptimize(region);
        path_region_free(region);
    }
}

void BM_GeosBuildPolygon(benchmark::State& state)
{
    GEOSContextHandle_t ctx = GEOS_init_r();
    const auto& segs = Segments(static_cast<int>(state.range(0)), false);
    const auto n = static_cast<unsigned>(segs.size());
    for (auto _ : state) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, n + 1, 2);
        for (unsigned i = 0; i < n; ++i)
            GEOSCoordSeq_setXY_r(ctx, seq, i, segs[i].a.x, segs[i].a.y);
        GEOSCoordSeq_setXY_r(ctx, seq, n, segs[0].a.x, segs[0].a.y);
        GEOSGeometry* polygon = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0);
        benchmark::DoNotOptimize(polygon);
        GEOSGeom_destroy_r(ctx, polygon);
    }
    GEOS_finish_r(ctx);
}

void ChainArgs(benchmark::internal::Benchmark* b)
{
    for (int n : {20000, 200000})
        for (int shuffled : {0, 1})
            b->Args({n, shuffled});
}

}  // namespace

BENCHMARK(BM_ChainLines)->Apply(ChainArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPolygonizeLines)->Apply(ChainArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRegion)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosBuildPolygon)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
