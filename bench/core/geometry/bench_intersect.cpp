// All-pairs intersection of two long polylines: the plain scan of every
// segment pair against the scan pruned by a grid over the segment boxes (same
// records, same order), and the whole path intersection on top of it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/intersect/PathPolySplineIntersect.h"

namespace {

// A wavy polyline along x of `n` segments with a few bulged segments, in the
// manner of a traced outline: two of them with different periods cross each
// other about a hundred times over 10,000 segments.
std::vector<PathVertex> Wave(int32_t n, double phase, double period, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PathVertex> v;
    v.reserve(static_cast<std::size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const double x = i * 0.5;
        const double y = 20.0 * std::sin(x / period + phase) + jitter(rng);
        const double bulge = unit(rng) < 0.2 ? 0.3 * (unit(rng) - 0.5) : 0.0;
        v.push_back(PathVertex{x, y, bulge});
    }
    return v;
}

struct Pair {
    std::vector<PathVertex> a, b;
};

const Pair& Inputs(int32_t n)
{
    static Pair cached;
    static int32_t cached_n = -1;
    if (cached_n != n) {
        cached.a = Wave(n, 0.0, 30.0, 1);
        cached.b = Wave(n, 1.0, 23.0, 2);
        cached_n = n;
    }
    return cached;
}

void RunBlocks(benchmark::State& state, PathPairScan scan)
{
    PathToleranceScope tol(1000.0, 1e-8);
    const int32_t n = static_cast<int32_t>(state.range(0));
    Pair in = Inputs(n);
    const PathVertexBlock a{in.a.data(), n + 1, n + 1};
    const PathVertexBlock b{in.b.data(), n + 1, n + 1};
    int64_t hits = 0;
    for (auto _ : state) {
        PathList* list = path_list_new();
        int32_t oa = 0, ob = 0;
        hits = path_poly_intersect_blocks(&a, &oa, &b, &ob, list, scan);
        path_list_free(list, path_hit_free);
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["pairs"] = static_cast<double>(n) * n;
}

void BM_BlocksAllPairs(benchmark::State& state)
{
    RunBlocks(state, PathPairScan::all);
}

void BM_BlocksPruned(benchmark::State& state)
{
    RunBlocks(state, PathPairScan::pruned);
}

// path_intersect of the two polyline paths (the automatic scan, dispatcher
// and range clean-up).
void BM_PathIntersect(benchmark::State& state)
{
    PathToleranceScope tol(1000.0, 1e-8);
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Pair& in = Inputs(n);
    auto make = [n](const std::vector<PathVertex>& v) {
        PathObj* p = path_poly_alloc(n + 1, n + 1);
        PathPolyBody* body = path_poly_body_of(p);
        for (int32_t i = 0; i <= n; ++i)
            body->vertices[i] = v[static_cast<std::size_t>(i)];
        p->start = PathParam{0.0, 0};
        p->end = PathParam{static_cast<double>(n), n - 1};
        return PathObjPtr(p);
    };
    PathObjPtr a = make(in.a);
    PathObjPtr b = make(in.b);
    // Boxes by hand: the constructor leaves them to the caller here.
    a->box = PathBox{0, -25, n * 0.5, 25};
    b->box = a->box;
    int64_t hits = 0;
    for (auto _ : state) {
        PathList* list = path_list_new();
        hits = path_intersect(a.get(), b.get(), list);
        path_list_free(list, path_hit_free);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

// Self-intersections of one long wave folded back over itself.
void BM_SelfPruned(benchmark::State& state)
{
    PathToleranceScope tol(1000.0, 1e-8);
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Pair& in = Inputs(n);
    std::vector<PathVertex> v = in.a;
    for (int32_t i = n; i >= 0; --i) {
        PathVertex back = in.b[static_cast<std::size_t>(i)];
        back.bulge = 0.0;
        v.push_back(back);
    }
    const PathVertexBlock block{v.data(), static_cast<int32_t>(v.size()), static_cast<int32_t>(v.size())};
    int64_t hits = 0;
    for (auto _ : state) {
        PathList* list = path_list_new();
        int32_t o = 0;
        hits = path_poly_self_intersect_block(&block, &o, list, PathPairScan::pruned);
        path_list_free(list, path_hit_free);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_BlocksAllPairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BlocksPruned)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathIntersect)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelfPruned)->Arg(10000)->Unit(benchmark::kMillisecond);
