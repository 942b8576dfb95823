// Region Booleans and offsets on two long contours (20,000 straight segments
// each, crossing each other a few hundred times), each raced against GEOS on
// the same straight-edge input: GEOSUnion_r, GEOSDifference_r and
// GEOSBuffer_r (round joins, 8 segments a quarter circle). The offsets are
// also run on a third outline of 20,000 segments whose ripples are finer than
// the offset distance.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Builds wavy and rippled closed outlines once, then times the path library and GEOS on the same
// points. The point lists sit in one shared object made on first use, and a second shared object
// turns them into GEOS polygons. The path benchmarks build fresh regions from the points in every
// iteration with the clock paused, while the GEOS ones reuse their polygons throughout. Small
// templates hold the timing loops, and thin named functions choose the operation or shape and are
// registered at the end.
constexpr int32_t kSegments = 20000;
constexpr double kPi = 3.14159265358979323846;

// A wavy closed outline about a centre, counter-clockwise: radius 100 with
// 150 waves of amplitude 4 and some jitter, as a traced or digitised outline.
std::vector<PathPoint> Outline(const PathPoint& centre, double phase, uint32_t seed)
{
    // A fixed seed repeats the same jitter on each run, so timings of different runs are on the
    // same outline.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    std::vector<PathPoint> pts;
    pts.reserve(kSegments);
    for (int32_t i = 0; i < kSegments; ++i) {
        const double a = 2.0 * kPi * i / kSegments;
        // The radius stays between about 95.95 and 104.05, and one wave spans 20000 / 150, about
        // 133 segments.
        const double r = 100.0 + 4.0 * std::sin(150.0 * a + phase) + jitter(rng);
        pts.push_back(PathPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return pts;
}

// A round outline with 5,000 ripples of amplitude 0.3, finer than the offset
// distance: a digitised outline whose noise lies below the kerf, where the
// offset pieces of neighbouring ripples cross each other many times.
std::vector<PathPoint> Ripples()
{
    std::vector<PathPoint> pts;
    pts.reserve(kSegments);
    for (int32_t i = 0; i < kSegments; ++i) {
        const double a = 2.0 * kPi * i / kSegments;
        // The angle times 5000 is i quarter turns, so each ripple has just four vertices, at radii
        // 100, 100.3, 100 and 99.7. Changing kSegments changes the number of ripples, not their
        // sampling.
        const double r = 100.0 + 0.3 * std::sin(kSegments / 4.0 * a);
        pts.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

// Nests the points as one line edge per segment, one chain of those edges and one region of that
// chain. The caller frees the region with path_region_free.
PathRegion* RegionOf(const std::vector<PathPoint>& pts)
{
    PathList* edges = path_list_new();
    const std::size_t n = pts.size();
    // The modulo closes the outline: with 20,000 points, edge 19999 runs from the last point back
    // to point 0.
    for (std::size_t i = 0; i < n; ++i)
        path_list_append(edges, path_edge_new(nullptr, path_line_new(pts[i], pts[(i + 1) % n]), 1));
    PathList* chains = path_list_new();
    path_list_append(chains, path_chain_new(nullptr, edges));
    return path_region_new(chains);
}

struct Inputs {
    std::vector<PathPoint> a = Outline(PathPoint{0.0, 0.0}, 0.0, 1);
    // The centre lies about 38.6 from the first outline's, far less than the radii, so the two
    // cross; another phase and seed keep their waves from matching.
    std::vector<PathPoint> b = Outline(PathPoint{37.0, 11.0}, 1.3, 2);
    std::vector<PathPoint> ripples = Ripples();
};

const Inputs& TheInputs()
{
    // Made on the first call and then shared, so both engines read identical coordinates.
    static const Inputs inputs;
    return inputs;
}

void FreeRegions(PathList* list)
{
    path_list_free(list, path_region_free);
}

// --- ours -----------------------------------------------------------------------------

template <PathList* (*Op)(PathRegion*, PathRegion*, PathList*)>
void BM_RegionBoolean(benchmark::State& state)
{
    // Must stay in scope for the whole loop, since building the regions and the operation both run
    // inside it.
    PathToleranceScope tolerances(1000.0, 1e-8);
    // Fetched before the loop, so generating the points never falls within the time.
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        state.PauseTiming();
        PathRegion* a = RegionOf(in.a);
        PathRegion* b = RegionOf(in.b);
        state.ResumeTiming();
        PathList* out = Op(a, b, nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        // The result and both inputs are released with the clock stopped, leaving only the
        // operation itself in the time.
        FreeRegions(out);
        path_region_free(a);
        path_region_free(b);
        state.ResumeTiming();
    }
}

// A plain function gives the benchmark a short name in the report, as BENCHMARK takes the name
// from its argument.
void BM_RegionUnion(benchmark::State& state)
{
    BM_RegionBoolean<path_regions_union>(state);
}

void BM_RegionDifference(benchmark::State& state)
{
    BM_RegionBoolean<path_regions_subtract>(state);
}

// The member pointer picks the outline at compile time, so one loop serves both offset benchmarks.
template <std::vector<PathPoint> Inputs::*Shape>
void BM_RegionOffsetOf(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const Inputs& in = TheInputs();
    // Benchmark arguments are integers, so the distance comes in tenths: 10 gives 1.0 and -10
    // gives -1.0.
    const double d = static_cast<double>(state.range(0)) / 10.0;
    for (auto _ : state) {
        state.PauseTiming();
        PathRegion* a = RegionOf(in.*Shape);
        state.ResumeTiming();
        PathList* out = path_region_offset(a, d, nullptr, nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        FreeRegions(out);
        path_region_free(a);
        state.ResumeTiming();
    }
}

void BM_RegionOffset(benchmark::State& state)
{
    BM_RegionOffsetOf<&Inputs::a>(state);
}

void BM_RegionOffsetRipples(benchmark::State& state)
{
    BM_RegionOffsetOf<&Inputs::ripples>(state);
}

// --- GEOS -----------------------------------------------------------------------------

class GeosInputs {
public:
    // The context has to exist before Polygon is called, as each GEOS call there uses it.
    GeosInputs() : ctx_(GEOS_init_r())
    {
        a_ = Polygon(TheInputs().a);
        b_ = Polygon(TheInputs().b);
        ripples_ = Polygon(TheInputs().ripples);
    }
    ~GeosInputs()
    {
        GEOSGeom_destroy_r(ctx_, a_);
        GEOSGeom_destroy_r(ctx_, b_);
        GEOSGeom_destroy_r(ctx_, ripples_);
        // The context goes last, because destroying the geometries still needs it.
        GEOS_finish_r(ctx_);
    }
    // A copy would hold the same handles and destroy them a second time.
    GeosInputs(const GeosInputs&) = delete;
    GeosInputs& operator=(const GeosInputs&) = delete;

    GEOSContextHandle_t ctx() const { return ctx_; }
    const GEOSGeometry* a() const { return a_; }
    const GEOSGeometry* b() const { return b_; }
    const GEOSGeometry* ripples() const { return ripples_; }

private:
    GEOSGeometry* Polygon(const std::vector<PathPoint>& pts)
    {
        const auto n = static_cast<unsigned>(pts.size());
        // GEOS wants a ring's first point repeated at its end: 20,000 points take 20,001 entries,
        // and index 20000 wraps to point 0.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, n + 1, 2);
        for (unsigned i = 0; i <= n; ++i)
            GEOSCoordSeq_setXY_r(ctx_, seq, i, pts[i % n].x, pts[i % n].y);
        // The ring takes over the sequence and the polygon takes over the ring, so only the
        // polygon is destroyed later.
        return GEOSGeom_createPolygon_r(ctx_, GEOSGeom_createLinearRing_r(ctx_, seq), nullptr, 0);
    }

    GEOSContextHandle_t ctx_;
    GEOSGeometry* a_ = nullptr;
    GEOSGeometry* b_ = nullptr;
    GEOSGeometry* ripples_ = nullptr;
};

const GeosInputs& TheGeos()
{
    static const GeosInputs inputs;
    return inputs;
}

void BM_GeosUnion(benchmark::State& state)
{
    // The first call also builds the polygons, which is why it stands before the loop.
    const GeosInputs& g = TheGeos();
    for (auto _ : state) {
        GEOSGeometry* out = GEOSUnion_r(g.ctx(), g.a(), g.b());
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(g.ctx(), out);
    }
}

void BM_GeosDifference(benchmark::State& state)
{
    const GeosInputs& g = TheGeos();
    for (auto _ : state) {
        GEOSGeometry* out = GEOSDifference_r(g.ctx(), g.a(), g.b());
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(g.ctx(), out);
    }
}

template <const GEOSGeometry* (GeosInputs::*Shape)() const>
void BM_GeosBufferOf(benchmark::State& state)
{
    const GeosInputs& g = TheGeos();
    const double d = static_cast<double>(state.range(0)) / 10.0;
    for (auto _ : state) {
        GEOSGeometry* out = GEOSBuffer_r(g.ctx(), (g.*Shape)(), d, 8);
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(g.ctx(), out);
    }
}

void BM_GeosBuffer(benchmark::State& state)
{
    BM_GeosBufferOf<&GeosInputs::a>(state);
}

void BM_GeosBufferRipples(benchmark::State& state)
{
    BM_GeosBufferOf<&GeosInputs::ripples>(state);
}

}  // namespace

// Benchmarks run in order of registration, so each of ours is reported next to its GEOS
// counterpart.
BENCHMARK(BM_RegionUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionDifference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosDifference)->Unit(benchmark::kMillisecond);
// Offsets by +1 and -1, outwards and inwards; the GEOS line must keep the same arguments for the
// pair to compare.
BENCHMARK(BM_RegionOffset)->Arg(10)->Arg(-10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosBuffer)->Arg(10)->Arg(-10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionOffsetRipples)->Arg(10)->Arg(-10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosBufferRipples)->Arg(10)->Arg(-10)->Unit(benchmark::kMillisecond);
