// Polyline block scans on the outlines the region engine holds as polyline
// runs: two smooth lobed rings of 2,000, 20,000 and 200,000 vertices, each
// one closed block,
// - block against block (path_poly_intersect_blocks, the automatic scan),
//   the pair a Boolean of the two rings intersects;
// - 300 horizontal lines across one ring (path_poly_intersect_line_all), as
//   the ray casts of point-in-region tests make them;
// - the plain scans of both beside them on the smallest size, as the
//   reference the pruned forms must agree with record for record.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/intersect/PathHit.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/intersect/PathPolySplineIntersect.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A smooth lobed ring of n vertices about a centre, closed by a repeat of
// its first vertex (the ring of bench_region_shapes.cpp).
std::vector<PathVertex> Lobed(const PathPoint& centre, double r, double lobe, int lobes, int n, double phase)
{
    std::vector<PathVertex> ring;
    ring.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double rho = r + lobe * std::sin(lobes * a + phase);
        ring.push_back(PathVertex{centre.x + rho * std::cos(a), centre.y + rho * std::sin(a), 0.0});
    }
    ring.push_back(ring.front());
    return ring;
}

struct Rings {
    std::vector<PathVertex> a, b;
};

// The two rings of the lobed Booleans, by vertex count, made once.
const Rings& LobedRings(int n)
{
    static std::map<int, Rings> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache
                 .emplace(n, Rings{Lobed(PathPoint{0.0, 0.0}, 120.0, 6.0, 7, n, 0.0),
                                   Lobed(PathPoint{41.0, 13.0}, 120.0, 6.0, 7, n, 1.3)})
                 .first;
    return it->second;
}

PathVertexBlock BlockOf(const std::vector<PathVertex>& v)
{
    const int32_t n = static_cast<int32_t>(v.size());
    return PathVertexBlock{const_cast<PathVertex*>(v.data()), n, n};
}

void RunBlocks(benchmark::State& state, PathPairScan scan)
{
    const Rings& in = LobedRings(static_cast<int>(state.range(0)));
    const PathVertexBlock a = BlockOf(in.a);
    const PathVertexBlock b = BlockOf(in.b);
    int64_t hits = 0;
    for (auto _ : state) {
        PathHitListPtr list = path_hit_list_new();
        int32_t oa = 0, ob = 0;
        hits = path_poly_intersect_blocks(&a, &oa, &b, &ob, list.get(), scan);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_PolyLobedBlocks(benchmark::State& state)
{
    RunBlocks(state, PathPairScan::automatic);
}

void BM_PolyLobedBlocksAllPairs(benchmark::State& state)
{
    RunBlocks(state, PathPairScan::all);
}

// 300 horizontal lines spread over the ring's height, each a separate call.
void BM_PolyLobedLines(benchmark::State& state)
{
    const Rings& in = LobedRings(static_cast<int>(state.range(0)));
    PathPolyBody body{};
    static_cast<PathVertexBlock&>(body) = BlockOf(in.a);
    body.more = nullptr;
    constexpr int kLines = 300;
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int k = 0; k < kLines; ++k) {
            const double y = -130.0 + 260.0 * (k + 0.5) / kLines;
            const PathLineBody line{PathPoint{-200.0, y}, PathPoint{200.0, y}};
            PathHitListPtr list = path_hit_list_new();
            hits += path_poly_intersect_line_all(&body, line, list.get());
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_PolyLobedBlocks)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyLobedBlocksAllPairs)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PolyLobedLines)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
