// Region engine on the shapes CAD users draw and trace, each raced against
// GEOS on the same straight-edge input:
// - smooth lobed rings of 2,000, 20,000 and 200,000 vertices, alone and
//   with 25 holes: union, difference, intersection and symmetric
//   difference of two of them (GEOSUnion_r, GEOSDifference_r,
//   GEOSIntersection_r, GEOSSymDifference_r), offsets by +1 and -1
//   (GEOSBuffer_r, 8 segments a quarter circle); the same unions and
//   offsets through the one-call forms, the copies of their inputs
//   included, and through the forms taking inputs the caller gives away
//   (all four Booleans there);
//   and the chaining of the union's kept paths alone, the step every
//   Boolean ends with;
// - the union of two combs of n axis-aligned teeth crossing at right angles,
//   n = 25, 50, 100, 400, and their intersection (n * n squares) at 25, 50
//   and 100;
// - the merge of n nested squares into regions, n = 1,000 and 4,000, as
//   plain squares and as frames that never meet (GEOSUnaryUnion_r of them);
// - offsets by +1 and -1 of a lobed, toothed ring with a hole and of a
//   toothed outline with 25 holes, about 30 units across and sampled at
//   2,000 to 200,000 vertices (segments of 0.05 to 0.0005 against the
//   offset), beside GEOSBuffer_r (64 segments a quarter circle): each
//   reports its area, GEOS's and their relative difference as counters, as
//   the property test does on coarser samplings;
// - the peak memory of the five operations (the four Booleans of two lobed
//   rings, offsets by +1 and -1 of one) at 20,000 and 200,000 vertices,
//   each run in a fresh process of this program, its inputs made first and
//   left out: ours on rings held as runs and as edges, beside GEOS's.

#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchProcess.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/region/PathRegionOps.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Ring = std::vector<PathPoint>;
using Shape = std::vector<Ring>;  // outer boundary (counter-clockwise), then holes (clockwise)

// A smooth lobed outline of n vertices about a centre.
Ring Lobed(const PathPoint& centre, double r, double lobe, int lobes, int n, bool ccw, double phase)
{
    Ring ring;
    ring.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = r + lobe * std::sin(lobes * a + phase);
        ring.push_back(PathPoint{centre.x + rho * std::cos(a), centre.y + rho * std::sin(a)});
    }
    return ring;
}

// A lobed ring about 250 units across of n vertices, optionally with 25
// lobed holes (a fifth of the vertices).
Shape LobedShape(int n, bool holes, const PathPoint& centre, double phase)
{
    Shape s;
    if (!holes) {
        s.push_back(Lobed(centre, 120.0, 6.0, 7, n, true, phase));
        return s;
    }
    const int per_hole = n / 125;
    s.push_back(Lobed(centre, 120.0, 6.0, 7, n - 25 * per_hole, true, phase));
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const PathPoint c{centre.x + (i - 2) * 36.0, centre.y + (j - 2) * 36.0};
            s.push_back(Lobed(c, 9.0, 1.5, 4, per_hole, false, phase + 0.3 * i + 0.7 * j));
        }
    }
    return s;
}

// A comb of n axis-aligned teeth: a bar along x with teeth standing up, or
// (across) a bar along y with teeth reaching left across the first comb's.
Ring Comb(int n, bool across)
{
    Ring c;
    if (!across) {
        c.push_back({0.0, 0.0});
        c.push_back({2.0 * n, 0.0});
        c.push_back({2.0 * n, 1.0});
        for (int i = n - 1; i >= 0; --i) {
            c.push_back({2.0 * i + 1.5, 1.0});
            c.push_back({2.0 * i + 1.5, 2.0 * n + 1.0});
            c.push_back({2.0 * i + 0.5, 2.0 * n + 1.0});
            c.push_back({2.0 * i + 0.5, 1.0});
        }
        c.push_back({0.0, 1.0});
        return c;
    }
    const double x0 = 2.0 * n + 0.5;
    const double x1 = 2.0 * n + 1.5;
    c.push_back({x1, 0.5});
    c.push_back({x1, 2.0 * n + 1.5});
    c.push_back({x0, 2.0 * n + 1.5});
    for (int j = n - 1; j >= 0; --j) {
        c.push_back({x0, 2.0 * j + 2.0});
        c.push_back({-0.5, 2.0 * j + 2.0});
        c.push_back({-0.5, 2.0 * j + 1.0});
        c.push_back({x0, 2.0 * j + 1.0});
    }
    c.push_back({x0, 0.5});
    return c;
}

// Square k of n nested squares (half-width k + 1, counter-clockwise); as a
// frame, square 2k + 2 with square 2k + 1 as its hole, so that no two meet.
Shape Square(int k, bool frame)
{
    auto square = [](double h, bool ccw) {
        Ring r{{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        if (!ccw)
            std::reverse(r.begin(), r.end());
        return r;
    };
    if (!frame)
        return Shape{square(k + 1.0, true)};
    return Shape{square(2.0 * k + 2.0, true), square(2.0 * k + 1.0, false)};
}

PathChain* ChainOf(const Ring& pts)
{
    PathList* edges = path_list_new();
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i)
        path_list_append(edges, path_edge_new(nullptr, path_line_new(pts[i], pts[(i + 1) % n]), 1));
    return path_chain_new(nullptr, edges);
}

// The same ring as one polyline edge: its vertices in one flat run.
PathChain* RunChainOf(const Ring& pts)
{
    Ring closed = pts;
    closed.push_back(pts.front());
    PathList* edges = path_list_new();
    path_list_append(
        edges, path_edge_new(nullptr, path_poly_from_points(closed.data(), static_cast<int32_t>(closed.size())), 1));
    return path_chain_new(nullptr, edges);
}

PathRegion* RunRegionOf(const Shape& shape)
{
    PathList* chains = path_list_new();
    for (const Ring& r : shape)
        path_list_append(chains, RunChainOf(r));
    return path_region_new(chains);
}

PathRegion* RegionOf(const Shape& shape)
{
    PathList* chains = path_list_new();
    for (const Ring& r : shape)
        path_list_append(chains, ChainOf(r));
    return path_region_new(chains);
}

void FreeRegions(PathList* list)
{
    for (PathNode* n = path_list_first(list); n; n = n->next)
        path_region_free(static_cast<PathRegion*>(n->data));
    path_list_delete(list);
}

// Inputs by (vertices, with holes), made once.
const std::pair<Shape, Shape>& LobedPair(int n, bool holes)
{
    static std::map<std::pair<int, bool>, std::pair<Shape, Shape>> cache;
    auto it = cache.find({n, holes});
    if (it == cache.end()) {
        it = cache
                 .emplace(std::make_pair(n, holes), std::make_pair(LobedShape(n, holes, PathPoint{0.0, 0.0}, 0.0),
                                                                   LobedShape(n, holes, PathPoint{41.0, 13.0}, 1.3)))
                 .first;
    }
    return it->second;
}

// A lobed outline with rounded teeth of n vertices about a centre.
Ring Toothed(const PathPoint& centre, double r, double lobe, int lobes, double tooth, int teeth, int n, bool ccw,
             double phase = 0.0)
{
    Ring ring;
    ring.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n + phase;
        const double rho = r + lobe * std::sin(lobes * a) + tooth * std::tanh(3.0 * std::sin(teeth * a));
        ring.push_back(PathPoint{centre.x + rho * std::cos(a), centre.y + rho * std::sin(a)});
    }
    return ring;
}

// The toothed ring (shape 0) and the toothed outline with 25 holes (shape 1)
// of n vertices.
Shape ToothedShape(int shape, int n)
{
    Shape s;
    if (shape == 0) {
        s.push_back(Toothed(PathPoint{0.0, 0.0}, 12.0, 1.5, 5, 2.5, 8, n * 4 / 5, true));
        s.push_back(Toothed(PathPoint{0.0, 0.0}, 6.0, 0.8, 3, 0.0, 1, n / 5, false));
        return s;
    }
    const int per_hole = n / 50;
    s.push_back(Toothed(PathPoint{0.0, 0.0}, 16.0, 1.5, 7, 1.5, 10, n - 25 * per_hole, true));
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j)
            s.push_back(Toothed(PathPoint{(i - 2) * 3.8, (j - 2) * 3.8}, 1.4, 0.3, 4, 0.0, 1, per_hole, false,
                                0.3 * i + 0.7 * j));
    }
    return s;
}

// --- GEOS ------------------------------------------------------------------------------

GEOSContextHandle_t Geos()
{
    static GEOSContextHandle_t ctx = GEOS_init_r();
    return ctx;
}

GEOSGeometry* GeosRing(const Ring& pts)
{
    const auto n = static_cast<unsigned>(pts.size());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(Geos(), n + 1, 2);
    for (unsigned i = 0; i <= n; ++i)
        GEOSCoordSeq_setXY_r(Geos(), seq, i, pts[i % n].x, pts[i % n].y);
    return GEOSGeom_createLinearRing_r(Geos(), seq);
}

GEOSGeometry* GeosPolygon(const Shape& shape)
{
    std::vector<GEOSGeometry*> holes;
    for (std::size_t i = 1; i < shape.size(); ++i)
        holes.push_back(GeosRing(shape[i]));
    return GEOSGeom_createPolygon_r(Geos(), GeosRing(shape[0]), holes.empty() ? nullptr : holes.data(),
                                    static_cast<unsigned>(holes.size()));
}

struct GeosDeleter {
    void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(Geos(), g); }
};
using GeosPtr = std::unique_ptr<GEOSGeometry, GeosDeleter>;

// GEOS's buffer of the shape by d, timed, with that many segments to a
// quarter circle.
void GeosBufferOf(benchmark::State& state, const Shape& s, double d, int quadrant_segments)
{
    GeosPtr g(GeosPolygon(s));
    for (auto _ : state) {
        GEOSGeometry* out = GEOSBuffer_r(Geos(), g.get(), d, quadrant_segments);
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(Geos(), out);
    }
}

// --- lobed rings: Booleans ---------------------------------------------------------------

using Op = path_ops::BooleanOp;

PathList* EngineBoolean(Op op, PathRegion* a, PathRegion* b)
{
    switch (op) {
    case Op::Union: return path_regions_union(a, b, nullptr);
    case Op::Intersection: return path_regions_intersect(a, b, nullptr);
    case Op::Difference: return path_regions_subtract(a, b, nullptr);
    case Op::Xor: break;
    }
    return path_regions_xor(a, b, nullptr);
}

GEOSGeometry* GeosBoolean(Op op, const GEOSGeometry* a, const GEOSGeometry* b)
{
    switch (op) {
    case Op::Union: return GEOSUnion_r(Geos(), a, b);
    case Op::Intersection: return GEOSIntersection_r(Geos(), a, b);
    case Op::Difference: return GEOSDifference_r(Geos(), a, b);
    case Op::Xor: break;
    }
    return GEOSSymDifference_r(Geos(), a, b);
}

// The Boolean of two shapes, timed, on regions of one record per edge.
void BooleanOf(benchmark::State& state, const Shape& sa, const Shape& sb, Op op)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    for (auto _ : state) {
        state.PauseTiming();
        PathRegion* a = RegionOf(sa);
        PathRegion* b = RegionOf(sb);
        state.ResumeTiming();
        PathList* out = EngineBoolean(op, a, b);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        FreeRegions(out);
        path_region_free(a);
        path_region_free(b);
        state.ResumeTiming();
    }
}

// GEOS's Boolean of the same.
void GeosBooleanOf(benchmark::State& state, const Shape& sa, const Shape& sb, Op op)
{
    GeosPtr a(GeosPolygon(sa));
    GeosPtr b(GeosPolygon(sb));
    for (auto _ : state) {
        GEOSGeometry* out = GeosBoolean(op, a.get(), b.get());
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(Geos(), out);
    }
}

void BM_LobedBoolean(benchmark::State& state, Op op)
{
    const auto& [sa, sb] = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0);
    BooleanOf(state, sa, sb, op);
}

void BM_GeosLobedBoolean(benchmark::State& state, Op op)
{
    const auto& [sa, sb] = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0);
    GeosBooleanOf(state, sa, sb, op);
}

// The last step of the union alone: chaining the paths it keeps (those of
// its result, copied) into chains and regions, joints made exact. Every
// Boolean ends with it, so it bounds the union's time from below.
void BM_FloorChainUnionResult(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const auto& [sa, sb] = LobedPair(static_cast<int>(state.range(0)), false);
    PathRegion* a = RegionOf(sa);
    PathRegion* b = RegionOf(sb);
    PathList* out = path_regions_union(a, b, nullptr);
    std::vector<PathObj*> kept;
    for (PathNode* rn = path_list_first(out); rn; rn = rn->next)
        for (PathNode* cn = path_list_first(static_cast<PathRegion*>(rn->data)->chains); cn; cn = cn->next)
            for (PathNode* en = path_list_first(static_cast<PathChain*>(cn->data)->edges); en; en = en->next)
                kept.push_back(static_cast<PathEdge*>(en->data)->path);
    state.counters["edges"] = static_cast<double>(kept.size());
    for (auto _ : state) {
        state.PauseTiming();
        PathList* paths = path_list_new();
        for (PathObj* p : kept)
            path_list_append(paths, path_clone(p));
        PathList* res = path_list_new();
        state.ResumeTiming();
        path_list_chain(paths, nullptr, 10.0 * path_tol_base(), res);
        state.PauseTiming();
        path_list_free(paths, path_free);
        FreeRegions(res);
        state.ResumeTiming();
    }
    FreeRegions(out);
    path_region_free(a);
    path_region_free(b);
}

// --- lobed rings: offsets ----------------------------------------------------------------

// Arguments: vertices, holes (0/1), distance in tenths.
void BM_LobedOffset(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const Shape& s = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0).first;
    const double d = static_cast<double>(state.range(2)) / 10.0;
    for (auto _ : state) {
        state.PauseTiming();
        PathRegion* r = RegionOf(s);
        state.ResumeTiming();
        PathList* out = path_region_offset(r, d, nullptr, nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        FreeRegions(out);
        path_region_free(r);
        state.ResumeTiming();
    }
}

void BM_GeosLobedBuffer(benchmark::State& state)
{
    GeosBufferOf(state, LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0).first,
                 static_cast<double>(state.range(2)) / 10.0, 8);
}

// --- lobed rings through the one-call forms ---------------------------------------------

// The same Booleans and offsets through the one-call forms, whose copies of
// their inputs are part of the time.
void BM_OpsLobedBoolean(benchmark::State& state, Op op)
{
    const auto& [sa, sb] = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0);
    PathRegion* a = RegionOf(sa);
    PathRegion* b = RegionOf(sb);
    for (auto _ : state) {
        path_ops::Regions out = path_ops::boolean(op, *a, *b);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
    path_region_free(a);
    path_region_free(b);
}

void BM_OpsLobedOffset(benchmark::State& state)
{
    const Shape& s = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0).first;
    const double d = static_cast<double>(state.range(2)) / 10.0;
    PathRegion* r = RegionOf(s);
    for (auto _ : state) {
        path_ops::OffsetResult out = path_ops::offset(*r, d);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        out.regions.clear();
        state.ResumeTiming();
    }
    path_region_free(r);
}

// The Boolean of two shapes through the forms that take regions the caller
// gives away: the regions, made by `make`, are built outside the time, as
// for the engine called directly. The last result's area and count of
// regions where asked.
void OpsBooleanGiven(benchmark::State& state, Op op, const Shape& sa, const Shape& sb,
                     PathRegion* (*make)(const Shape&), double* area = nullptr, std::size_t* regions = nullptr)
{
    for (auto _ : state) {
        state.PauseTiming();
        path_ops::Region a(make(sa));
        path_ops::Region b(make(sb));
        state.ResumeTiming();
        path_ops::Regions out = path_ops::boolean(op, std::move(a), std::move(b));
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        if (area) {
            *area = 0.0;
            for (const path_ops::Region& r : out)
                *area += path_chains_total_area(r->chains);
        }
        if (regions)
            *regions = out.size();
        out.clear();
        state.ResumeTiming();
    }
}

// The same for the lobed rings.
void OpsLobedGiven(benchmark::State& state, Op op, PathRegion* (*make)(const Shape&))
{
    const auto& [sa, sb] = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0);
    OpsBooleanGiven(state, op, sa, sb, make);
}

void BM_OpsLobedBooleanGiven(benchmark::State& state, Op op)
{
    OpsLobedGiven(state, op, RegionOf);
}

// On rings held as polyline runs (one edge per ring).
void BM_OpsLobedRunsBoolean(benchmark::State& state, Op op)
{
    OpsLobedGiven(state, op, RunRegionOf);
}

void OpsLobedOffsetGiven(benchmark::State& state, PathRegion* (*make)(const Shape&))
{
    const Shape& s = LobedPair(static_cast<int>(state.range(0)), state.range(1) != 0).first;
    const double d = static_cast<double>(state.range(2)) / 10.0;
    for (auto _ : state) {
        state.PauseTiming();
        path_ops::Region r(make(s));
        state.ResumeTiming();
        path_ops::OffsetResult out = path_ops::offset(std::move(r), d);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        out.regions.clear();
        state.ResumeTiming();
    }
}

void BM_OpsLobedOffsetGiven(benchmark::State& state)
{
    OpsLobedOffsetGiven(state, RegionOf);
}

// On rings held as polyline runs (one edge per ring).
void BM_OpsLobedRunsOffset(benchmark::State& state)
{
    OpsLobedOffsetGiven(state, RunRegionOf);
}

// --- toothed outlines: offsets checked against GEOS --------------------------------------

// Our result's area and count of regions beside GEOS's result, as counters.
void SetAgreement(benchmark::State& state, double area, std::size_t regions, const GEOSGeometry* ref)
{
    double geos_area = 0.0;
    GEOSArea_r(Geos(), ref, &geos_area);
    state.counters["area"] = area;
    state.counters["geos_area"] = geos_area;
    state.counters["rel_diff"] = std::fabs(area - geos_area) / geos_area;
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["geos_regions"] = GEOSGetNumGeometries_r(Geos(), ref);
}

double RegionsArea(const PathList* list)
{
    double area = 0.0;
    for (PathNode* n = path_list_first(list); n; n = n->next)
        area += path_chains_total_area(static_cast<const PathRegion*>(n->data)->chains);
    return area;
}

// The offset of the shape by d, timed, with its area and regions beside
// GEOS's buffer of it.
void OffsetOf(benchmark::State& state, const Shape& s, double d, PathRegion* (*make)(const Shape&))
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    double area = 0.0;
    int64_t regions = 0;
    PathOffsetStatus status = PathOffsetStatus::Done;
    for (auto _ : state) {
        state.PauseTiming();
        PathRegion* r = make(s);
        state.ResumeTiming();
        PathList* out = path_region_offset(r, d, nullptr, nullptr, &status);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        area = RegionsArea(out);
        regions = out->count;
        FreeRegions(out);
        path_region_free(r);
        state.ResumeTiming();
    }
    GeosPtr g(GeosPolygon(s));
    GeosPtr ref(GEOSBuffer_r(Geos(), g.get(), d, 64));
    SetAgreement(state, area, regions, ref.get());
    state.counters["done"] = status == PathOffsetStatus::Done ? 1.0 : 0.0;
}

// Arguments: shape, vertices, distance in tenths.
void ToothedOffsetOf(benchmark::State& state, PathRegion* (*make)(const Shape&))
{
    OffsetOf(state, ToothedShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
             static_cast<double>(state.range(2)) / 10.0, make);
}

// On outlines of line edges.
void BM_ToothedOffset(benchmark::State& state)
{
    ToothedOffsetOf(state, RegionOf);
}

// On outlines held as polyline runs, as the drawing's polyline and region
// offsets hand long outlines.
void BM_ToothedRunsOffset(benchmark::State& state)
{
    ToothedOffsetOf(state, RunRegionOf);
}

void BM_GeosToothedBuffer(benchmark::State& state)
{
    GeosBufferOf(state, ToothedShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
                 static_cast<double>(state.range(2)) / 10.0, 64);
}

// --- toothed outlines: Booleans ---------------------------------------------------------

// The toothed shape and the same turned by a tenth of a radian about a point
// off its centre, so that the teeth of the two cross all round.
const std::pair<Shape, Shape>& ToothedPair(int shape, int n)
{
    static std::map<std::pair<int, int>, std::pair<Shape, Shape>> cache;
    auto it = cache.find({shape, n});
    if (it == cache.end()) {
        Shape a = ToothedShape(shape, n);
        Shape b = a;
        const double c = std::cos(0.1);
        const double s = std::sin(0.1);
        for (Ring& ring : b) {
            for (PathPoint& p : ring)
                p = PathPoint{1.3 + c * p.x - s * p.y, 0.7 + s * p.x + c * p.y};
        }
        it = cache.emplace(std::make_pair(shape, n), std::make_pair(std::move(a), std::move(b))).first;
    }
    return it->second;
}

// Arguments: shape, vertices. The Boolean of the pair through the one-call
// form, on outlines held as polyline runs; its area and regions beside
// GEOS's.
void BM_OpsToothedRunsBoolean(benchmark::State& state, Op op)
{
    const auto& [sa, sb] = ToothedPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double area = 0.0;
    std::size_t regions = 0;
    OpsBooleanGiven(state, op, sa, sb, RunRegionOf, &area, &regions);
    GeosPtr ga(GeosPolygon(sa));
    GeosPtr gb(GeosPolygon(sb));
    GeosPtr ref(GeosBoolean(op, ga.get(), gb.get()));
    SetAgreement(state, area, regions, ref.get());
}

void BM_GeosToothedBoolean(benchmark::State& state, Op op)
{
    const auto& [sa, sb] = ToothedPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    GeosBooleanOf(state, sa, sb, op);
}

// --- combs -------------------------------------------------------------------------------

void BM_CombUnion(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const int n = static_cast<int>(state.range(0));
    const Shape a{Comb(n, false)};
    const Shape b{Comb(n, true)};
    for (auto _ : state) {
        state.PauseTiming();
        PathRegion* ra = RegionOf(a);
        PathRegion* rb = RegionOf(b);
        state.ResumeTiming();
        PathList* out = path_regions_union(ra, rb, nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        FreeRegions(out);
        path_region_free(ra);
        path_region_free(rb);
        state.ResumeTiming();
    }
}

// GEOS's operation on the two combs.
void GeosCombsOf(benchmark::State& state,
                 GEOSGeometry* (*operation)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*))
{
    const int n = static_cast<int>(state.range(0));
    GeosPtr a(GeosPolygon(Shape{Comb(n, false)}));
    GeosPtr b(GeosPolygon(Shape{Comb(n, true)}));
    for (auto _ : state) {
        GEOSGeometry* out = operation(Geos(), a.get(), b.get());
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(Geos(), out);
    }
}

void BM_GeosCombUnion(benchmark::State& state)
{
    GeosCombsOf(state, GEOSUnion_r);
}

// The two combs intersected: n * n squares where the teeth cross the bars,
// each a region of its own (the nesting of many outer chains), the combs
// handed as runs.
void BM_CombIntersection(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const int n = static_cast<int>(state.range(0));
    const Shape a{Comb(n, false)};
    const Shape b{Comb(n, true)};
    for (auto _ : state) {
        state.PauseTiming();
        path_ops::Region ra(RunRegionOf(a));
        path_ops::Region rb(RunRegionOf(b));
        state.ResumeTiming();
        path_ops::Regions out = path_ops::intersect(std::move(ra), std::move(rb));
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
}

void BM_GeosCombIntersection(benchmark::State& state)
{
    GeosCombsOf(state, GEOSIntersection_r);
}

// --- nested squares ----------------------------------------------------------------------

void BM_NestedSquaresMerge(benchmark::State& state)
{
    PathToleranceScope tolerances(1000.0, 1e-8);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PathList* in = path_list_new();
        for (int k = 0; k < n; ++k)
            path_list_append(in, RegionOf(Square(k, state.range(1) != 0)));
        state.ResumeTiming();
        PathList* out = path_regions_merge_list(in, nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        FreeRegions(out);
        FreeRegions(in);
        state.ResumeTiming();
    }
}

void BM_GeosNestedSquaresUnion(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<GEOSGeometry*> squares;
    for (int k = 0; k < n; ++k)
        squares.push_back(GeosPolygon(Square(k, state.range(1) != 0)));
    GeosPtr all(GEOSGeom_createCollection_r(Geos(), GEOS_MULTIPOLYGON, squares.data(), static_cast<unsigned>(n)));
    for (auto _ : state) {
        GEOSGeometry* out = GEOSUnaryUnion_r(Geos(), all.get());
        benchmark::DoNotOptimize(out);
        GEOSGeom_destroy_r(Geos(), out);
    }
}

// --- plates of holes -------------------------------------------------------------------

// A plate of k by k square holes of side 3, 2 apart, 3 from its outline.
Shape PlateOfHoles(int k)
{
    const double side = 3.0;
    const double pitch = 5.0;
    const double margin = 3.0;
    const double size = 2.0 * margin + k * pitch - (pitch - side);
    Shape s{Ring{{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}};
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const double x = margin + i * pitch;
            const double y = margin + j * pitch;
            s.push_back(Ring{{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}});
        }
    }
    return s;
}

// Arguments: holes to a side, distance in tenths (-12: the holes grown past
// meeting, islands left between each four).
void BM_PlateOffset(benchmark::State& state)
{
    OffsetOf(state, PlateOfHoles(static_cast<int>(state.range(0))), static_cast<double>(state.range(1)) / 10.0,
             RegionOf);
}

void BM_GeosPlateBuffer(benchmark::State& state)
{
    GeosBufferOf(state, PlateOfHoles(static_cast<int>(state.range(0))), static_cast<double>(state.range(1)) / 10.0, 64);
}

// The plate less a band across its middle that cuts through a row of its
// holes, and united with the plate moved by half a pitch (its holes overlap
// the other's webs).
std::pair<Shape, Shape> PlatePair(int k, Op op)
{
    const Shape plate = PlateOfHoles(k);
    const double size = plate[0][2].x;
    if (op == Op::Difference) {
        const double y0 = 3.0 + (k / 2) * 5.0 + 1.0;
        return {plate, Shape{Ring{{-1.0, y0}, {size + 1.0, y0}, {size + 1.0, y0 + 1.0}, {-1.0, y0 + 1.0}}}};
    }
    Shape moved = plate;
    for (Ring& r : moved)
        for (PathPoint& p : r)
            p = PathPoint{p.x + 2.5, p.y + 2.5};
    return {plate, moved};
}

void BM_PlateBoolean(benchmark::State& state, Op op)
{
    const auto [sa, sb] = PlatePair(static_cast<int>(state.range(0)), op);
    BooleanOf(state, sa, sb, op);
}

void BM_GeosPlateBoolean(benchmark::State& state, Op op)
{
    const auto [sa, sb] = PlatePair(static_cast<int>(state.range(0)), op);
    GeosBooleanOf(state, sa, sb, op);
}

void PlateArgs(benchmark::internal::Benchmark* b)
{
    for (int k : {10, 40})
        for (int d : {5, -5, -12})
            b->Args({k, d});
}

// --- peak memory ---------------------------------------------------------------------------

// Each figure is taken in a fresh run of this program, running this
// benchmark alone and told by kPeakRunVariable what to measure: the
// allocators of a process that ran other benchmarks keep pages that a later
// operation reuses unseen. The run makes its inputs, sets its peak of
// resident memory back to what is resident then, runs the operation once
// keeping its result, prints the peak's growth and the peak itself in KiB
// after kPeakRunMark, and ends.
constexpr const char* kPeakRunVariable = "OMBRIX_BENCH_PEAK_RUN";
constexpr const char* kPeakRunMark = "peak-run:";

enum class PeakEngine : int { Runs = 0, Edges = 1, Geos = 2 };
// Operations 0 to 3 are the Booleans in the order of Op, 4 and 5 the offsets
// by +1 and -1.
constexpr int kPeakOperations = 6;

Op PeakBoolean(int operation)
{
    constexpr Op ops[] = {Op::Union, Op::Intersection, Op::Difference, Op::Xor};
    return ops[operation];
}

std::size_t ShapeVertices(const Shape& s)
{
    std::size_t n = 0;
    for (const Ring& r : s)
        n += r.size();
    return n;
}

// The measuring run of one engine.
void PeakRun(PeakEngine engine, int operation, int n, bool holes)
{
    const auto& [sa, sb] = LobedPair(n, holes);
    const bool offset = operation >= 4;
    const double d = operation == 4 ? 1.0 : -1.0;
    double start = 0.0;
    auto begin = [&] {
        if (!ResetPeakResident()) {
            std::printf("%s -1 -1\n", kPeakRunMark);
            std::fflush(stdout);
            std::_Exit(0);
        }
        start = ResidentBytes();
    };
    if (engine == PeakEngine::Geos) {
        GeosPtr a(GeosPolygon(sa));
        GeosPtr b(offset ? nullptr : GeosPolygon(sb));
        begin();
        GeosPtr out(offset ? GEOSBuffer_r(Geos(), a.get(), d, 8)
                           : GeosBoolean(PeakBoolean(operation), a.get(), b.get()));
        benchmark::DoNotOptimize(out);
    } else {
        PathRegion* (*make)(const Shape&) = engine == PeakEngine::Runs ? RunRegionOf : RegionOf;
        path_ops::Region a(make(sa));
        path_ops::Region b(offset ? nullptr : make(sb));
        begin();
        if (offset) {
            path_ops::OffsetResult out = path_ops::offset(std::move(a), d);
            benchmark::DoNotOptimize(out);
        } else {
            path_ops::Regions out = path_ops::boolean(PeakBoolean(operation), std::move(a), std::move(b));
            benchmark::DoNotOptimize(out);
        }
    }
    const double peak = PeakResidentBytes();
    std::printf("%s %.0f %.0f\n", kPeakRunMark, (peak - start) / 1024.0, peak / 1024.0);
}

struct PeakFigures {
    double growth_kib = -1.0;
    double peak_kib = -1.0;
};

PeakFigures MeasurePeak(PeakEngine engine, int operation, int n, bool holes)
{
    std::ostringstream command;
    command << kPeakRunVariable << '=' << static_cast<int>(engine) << " /proc/" << getpid()
            << "/exe --benchmark_filter='^BM_RegionPeakMemory/" << operation << '/' << n << '/' << (holes ? 1 : 0)
            << "/' 2>/dev/null";
    const std::string out = RunForOutput(command.str());
    PeakFigures f;
    const std::size_t at = out.find(kPeakRunMark);
    if (at != std::string::npos) {
        std::istringstream figures(out.substr(at + std::char_traits<char>::length(kPeakRunMark)));
        figures >> f.growth_kib >> f.peak_kib;
    }
    return f;
}

// Arguments: operation (0 union, 1 intersection, 2 difference, 3 symmetric
// difference, 4 offset by +1, 5 by -1), vertices per ring, holes. Counters in
// MB: the growth of the peak during the operation for ours on runs and on
// edges and for GEOS, the ratios of ours to GEOS's, the growth in bytes per
// input vertex, and the whole processes' peaks.
void BM_RegionPeakMemory(benchmark::State& state)
{
    const int operation = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const bool holes = state.range(2) != 0;
    if (const char* what = std::getenv(kPeakRunVariable)) {
        int engine = 0;
        if (std::sscanf(what, "%d", &engine) != 1 || engine < 0 || engine > 2)
            std::_Exit(2);
        PeakRun(static_cast<PeakEngine>(engine), operation, n, holes);
        std::fflush(stdout);
        std::_Exit(0);
    }
    PeakFigures runs, edges, geos;
    for (auto _ : state) {
        runs = MeasurePeak(PeakEngine::Runs, operation, n, holes);
        edges = MeasurePeak(PeakEngine::Edges, operation, n, holes);
        geos = MeasurePeak(PeakEngine::Geos, operation, n, holes);
    }
    if (runs.growth_kib < 0.0 || edges.growth_kib < 0.0 || geos.growth_kib < 0.0) {
        state.SkipWithError("the peak of resident memory cannot be measured here");
        return;
    }
    const auto& [sa, sb] = LobedPair(n, holes);
    const double vertices = static_cast<double>(ShapeVertices(sa) + (operation >= 4 ? 0 : ShapeVertices(sb)));
    state.counters["runs_MB"] = runs.growth_kib / 1024.0;
    state.counters["edges_MB"] = edges.growth_kib / 1024.0;
    state.counters["geos_MB"] = geos.growth_kib / 1024.0;
    state.counters["runs_ratio"] = geos.growth_kib > 0.0 ? runs.growth_kib / geos.growth_kib : 0.0;
    state.counters["edges_ratio"] = geos.growth_kib > 0.0 ? edges.growth_kib / geos.growth_kib : 0.0;
    state.counters["runs_B_per_vertex"] = runs.growth_kib * 1024.0 / vertices;
    state.counters["geos_B_per_vertex"] = geos.growth_kib * 1024.0 / vertices;
    state.counters["runs_peak_MB"] = runs.peak_kib / 1024.0;
    state.counters["geos_peak_MB"] = geos.peak_kib / 1024.0;
}

void PeakArgs(benchmark::internal::Benchmark* b)
{
    for (int operation = 0; operation < kPeakOperations; ++operation)
        for (int n : {20000, 200000})
            for (int holes : {0, 1})
                b->Args({operation, n, holes});
}

void LobedArgs(benchmark::internal::Benchmark* b)
{
    for (int n : {2000, 20000, 200000})
        for (int holes : {0, 1})
            b->Args({n, holes});
}

void LobedOffsetArgs(benchmark::internal::Benchmark* b)
{
    for (int n : {2000, 20000, 200000})
        for (int holes : {0, 1})
            for (int d : {10, -10})
                b->Args({n, holes, d});
}

void ToothedBooleanArgs(benchmark::internal::Benchmark* b)
{
    for (int shape : {0, 1})
        for (int n : {2000, 20000, 200000})
            b->Args({shape, n});
}

void ToothedArgs(benchmark::internal::Benchmark* b)
{
    for (int shape : {0, 1})
        for (int n : {2000, 20000, 200000})
            for (int d : {10, -10})
                b->Args({shape, n, d});
    // Grown past the radius of the teeth's bends, where most raw pieces lie
    // wholly nearer than the distance.
    for (int n : {20000, 200000})
        b->Args({0, n, 30});
}

}  // namespace

BENCHMARK_CAPTURE(BM_LobedBoolean, union, Op::Union)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosLobedBoolean, union, Op::Union)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LobedBoolean, difference, Op::Difference)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosLobedBoolean, difference, Op::Difference)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LobedBoolean, intersection, Op::Intersection)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosLobedBoolean, intersection, Op::Intersection)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LobedBoolean, xor, Op::Xor)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosLobedBoolean, xor, Op::Xor)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorChainUnionResult)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobedOffset)->Apply(LobedOffsetArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedBoolean, union, Op::Union)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpsLobedOffset)->Apply(LobedOffsetArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedBooleanGiven, union, Op::Union)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedBooleanGiven, difference, Op::Difference)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedBooleanGiven, intersection, Op::Intersection)
    ->Apply(LobedArgs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedBooleanGiven, xor, Op::Xor)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedRunsBoolean, union, Op::Union)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedRunsBoolean, difference, Op::Difference)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedRunsBoolean, intersection, Op::Intersection)
    ->Apply(LobedArgs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsLobedRunsBoolean, xor, Op::Xor)->Apply(LobedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpsLobedOffsetGiven)->Apply(LobedOffsetArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpsLobedRunsOffset)->Apply(LobedOffsetArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosLobedBuffer)->Apply(LobedOffsetArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToothedOffset)->Apply(ToothedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToothedRunsOffset)->Apply(ToothedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosToothedBuffer)->Apply(ToothedArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsToothedRunsBoolean, union, Op::Union)->Apply(ToothedBooleanArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosToothedBoolean, union, Op::Union)->Apply(ToothedBooleanArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsToothedRunsBoolean, difference, Op::Difference)
    ->Apply(ToothedBooleanArgs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosToothedBoolean, difference, Op::Difference)
    ->Apply(ToothedBooleanArgs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsToothedRunsBoolean, intersection, Op::Intersection)
    ->Apply(ToothedBooleanArgs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosToothedBoolean, intersection, Op::Intersection)
    ->Apply(ToothedBooleanArgs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpsToothedRunsBoolean, xor, Op::Xor)->Apply(ToothedBooleanArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosToothedBoolean, xor, Op::Xor)->Apply(ToothedBooleanArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateOffset)->Apply(PlateArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPlateBuffer)->Apply(PlateArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlateBoolean, difference, Op::Difference)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosPlateBoolean, difference, Op::Difference)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlateBoolean, union, Op::Union)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeosPlateBoolean, union, Op::Union)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombUnion)->Arg(25)->Arg(50)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosCombUnion)->Arg(25)->Arg(50)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombIntersection)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosCombIntersection)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
// Second argument: 0 squares, 1 frames.
BENCHMARK(BM_NestedSquaresMerge)->ArgsProduct({{1000, 4000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosNestedSquaresUnion)->ArgsProduct({{1000, 4000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionPeakMemory)->Apply(PeakArgs)->Iterations(1)->Unit(benchmark::kMillisecond);
