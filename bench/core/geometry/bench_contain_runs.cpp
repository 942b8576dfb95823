// Point location against a lobed ring of n vertices with 25 lobed holes
// (n = 2,000, 20,000, 200,000) through one PathPointLocator: the rings held
// as runs (one polyline path a ring), as the runs cut into five pieces that
// each copy the whole ring with a range of their own (as a Boolean's
// fragments do), and exploded into one line path a segment. Each iteration
// makes the locator and asks it about 1,000 points spread over the ring's
// box, so that the cost of what the locator makes on first use is counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/region/PathRegion.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kProbes = 1000;

using Ring = std::vector<PathPoint>;

Ring Lobed(const PathPoint& c, double r, double lobe, int lobes, int n, bool ccw, double phase)
{
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = r + lobe * std::sin(lobes * a + phase);
        ring.push_back(PathPoint{c.x + rho * std::cos(a), c.y + rho * std::sin(a)});
    }
    ring.push_back(ring.front());
    return ring;
}

std::vector<Ring> LobedWithHoles(int n)
{
    const int per_hole = n / 125;
    std::vector<Ring> rings{Lobed({0.0, 0.0}, 120.0, 6.0, 7, n - 25 * per_hole, true, 0.0)};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            rings.push_back(Lobed({(i - 2) * 36.0, (j - 2) * 36.0}, 9.0, 1.5, 4, per_hole, false, 0.3 * i + 0.7 * j));
    return rings;
}

enum class Held { Runs, Cut, Exploded };

std::vector<PathObjPtr> PathsOf(const std::vector<Ring>& rings, Held held)
{
    std::vector<PathObjPtr> out;
    for (const Ring& r : rings) {
        if (held == Held::Exploded) {
            for (std::size_t i = 0; i + 1 < r.size(); ++i)
                out.emplace_back(path_line_new(r[i], r[i + 1]));
            continue;
        }
        PathObjPtr run(path_poly_from_points(r.data(), static_cast<int32_t>(r.size())));
        if (held == Held::Runs) {
            out.push_back(std::move(run));
            continue;
        }
        const double end = run->end.t;
        double from = 0.0;
        for (double f : {0.2, 0.4, 0.6, 0.8, 1.0}) {
            PathObj* piece = path_clone(run.get());
            PathParam a{from, 0};
            PathParam b{end * f, 0};
            path_param_normalise_span(run.get(), &a);
            path_param_normalise_span(run.get(), &b);
            path_set_range(piece, &a, &b);
            out.emplace_back(piece);
            from = end * f;
        }
    }
    return out;
}

// Points over the ring's box on a skewed lattice (no two at one height).
std::vector<PathPoint> Probes()
{
    std::vector<PathPoint> out;
    for (int i = 0; i < kProbes; ++i) {
        const double u = std::fmod(i * 0.6180339887498949, 1.0);
        const double v = (i + 0.5) / kProbes;
        out.push_back(PathPoint{-130.0 + 260.0 * u, -130.0 + 260.0 * v});
    }
    return out;
}

void BM_LocateLobedWithHoles(benchmark::State& state, Held held)
{
    const std::vector<PathObjPtr> owned = PathsOf(LobedWithHoles(static_cast<int>(state.range(0))), held);
    std::vector<const PathObj*> paths;
    for (const PathObjPtr& p : owned)
        paths.push_back(p.get());
    const std::vector<PathPoint> points = Probes();
    int64_t inside = 0;
    for (auto _ : state) {
        PathPointLocator locator(paths);
        inside = 0;
        for (const PathPoint& p : points)
            inside += locator.locate(p) == PATH_INSIDE ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}

}  // namespace

BENCHMARK_CAPTURE(BM_LocateLobedWithHoles, runs, Held::Runs)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocateLobedWithHoles, cut, Held::Cut)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocateLobedWithHoles, exploded, Held::Exploded)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
