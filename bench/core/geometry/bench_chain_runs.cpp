// Joints and area of one long closed outline held as one polyline edge (a
// run; its first segment an edge of its own) against the same outline as
// one line edge per segment. Both give the same bits; the run reads flat
// vertices where the exploded chain reads one object per segment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"

namespace {

constexpr double kJoin = 1e-4;

std::vector<PathPoint> wavy_ring(int32_t n)
{
    std::vector<PathPoint> out(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = 10.0 + 0.5 * std::sin(37.0 * a);
        out[i] = PathPoint{r * std::cos(a) + 0.3, r * std::sin(a) - 0.2};
    }
    out[n] = out[0];
    return out;
}

PathChain* ring_chain(int32_t n, bool run)
{
    const std::vector<PathPoint> pts = wavy_ring(n);
    PathList* edges = path_list_new();
    if (run) {
        PathObj* poly = path_poly_from_points(pts.data(), static_cast<int32_t>(pts.size()));
        path_list_append(edges, path_edge_new(nullptr, poly, 1));
    } else {
        for (int32_t i = 0; i < n; ++i)
            path_list_append(edges, path_edge_new(nullptr, path_line_new(pts[i], pts[i + 1]), 1));
    }
    PathChain* chain = path_chain_new(nullptr, edges);
    path_chain_update_box(chain);
    return chain;
}

void BM_ChainJointsAndArea(benchmark::State& state)
{
    const bool run = state.range(1) != 0;
    PathChain* chain = ring_chain(static_cast<int32_t>(state.range(0)), run);
    for (auto _ : state) {
        chain->flags &= ~PATH_CHAIN_JOINTS_DONE;
        benchmark::DoNotOptimize(path_chain_measure_joints(chain, kJoin));
        benchmark::DoNotOptimize(path_chain_signed_area(chain));
    }
    state.SetLabel(run ? "run" : "exploded");
    path_chain_free(chain);
}

}  // namespace

BENCHMARK(BM_ChainJointsAndArea)
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->Unit(benchmark::kMillisecond);
