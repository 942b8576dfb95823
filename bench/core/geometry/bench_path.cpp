// Flattening and evaluation of the long paths that drawing and cutting code
// walk: a 10,000-vertex polyline with arcs and a 1,000-span spline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// A zig-zag of 10,000 vertices whose every third segment is an arc.
PathObjPtr long_polyline()
{
    PathObjPtr p(path_poly_start(PathPoint{0, 0}, 10000));
    for (int i = 1; i < 10000; ++i) {
        // Heights alternate between 0 and 1 with the parity of i, so no two neighbouring segments
        // lie on one line.
        const PathPoint v{static_cast<double>(i), (i % 2) ? 1.0 : 0.0};
        if (i % 3 == 0) {
            // The middle point lies beyond the lower or upper edge of the zig-zag, never on the
            // chord, whose midpoint is at height 0.5. For i = 3 the arc runs from (2, 0) through
            // (2.5, -0.3) to (3, 1).
            const PathPoint through{i - 0.5, (i % 2) ? -0.3 : 1.3};
            // If the arc is refused, a straight segment to the same v takes its place, so the next
            // segment still starts where the loop expects.
            if (!path_poly_add_arc_3pt(p.get(), through, v))
                path_poly_add_vertex(p.get(), v);
        } else {
            path_poly_add_vertex(p.get(), v);
        }
    }
    return p;
}

// A cubic through 1,001 points of a wave: 1,000 spans of interpolation.
PathObjPtr long_spline()
{
    std::vector<PathPoint> pts(1001);
    for (int i = 0; i <= 1000; ++i)
        pts[i] = PathPoint{i * 0.5, 3.0 * std::sin(i * 0.37)};
    return PathObjPtr(path_spline_through(pts.data(), static_cast<int32_t>(pts.size())));
}

// Flattens the whole path in batches as the drawing code does.
int64_t flatten_whole(const PathObj* path, double tol, std::vector<PathPoint>& pts)
{
    // The same cursor goes by address into each call of the loop, which lets a batch take up where
    // the one before it stopped.
    PathParam cursor{};
    path_get_end_param(path, nullptr, &cursor, true);
    int64_t total = 0;
    for (;;) {
        int32_t n = 0;
        const bool done =
            path_flatten(path, nullptr, &cursor, tol, true, pts.data(), nullptr, static_cast<int32_t>(pts.size()), &n);
        // Added before the test of done, since the last batch may carry points too. Each batch
        // overwrites pts, so only the count outlives the loop.
        total += n;
        if (done)
            break;
    }
    return total;
}

void BM_FlattenPolyline(benchmark::State& state)
{
    // Declared ahead of the path, so the tolerances are in force while it is built and until after
    // it is freed.
    PathToleranceScope tol(1000.0, 1e-8);
    PathObjPtr p = long_polyline();
    // The argument is the batch size: 10,000 points would need at least 40 batches of 256 but fit
    // in one of 65,536.
    std::vector<PathPoint> pts(static_cast<std::size_t>(state.range(0)));
    int64_t points = 0;
    for (auto _ : state) {
        points = flatten_whole(p.get(), 0.01, pts);
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_FlattenPolyline)->Arg(256)->Arg(65536);

void BM_FlattenSpline(benchmark::State& state)
{
    PathToleranceScope tol(1000.0, 1e-8);
    PathObjPtr s = long_spline();
    std::vector<PathPoint> pts(static_cast<std::size_t>(state.range(0)));
    int64_t points = 0;
    for (auto _ : state) {
        // Assigned, not summed, so the counter shows the points of one flattening however many
        // iterations run.
        points = flatten_whole(s.get(), 0.01, pts);
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_FlattenSpline)->Arg(256)->Arg(65536);

// Points at 10,000 parameters spread over the whole range.
void evaluate_along(benchmark::State& state, const PathObj* path)
{
    const int n = 10000;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            // The product is formed in double before the division, so i / n is not cut to zero.
            // The last i gives 0.9999 of the range, so the end itself is not evaluated. Span 0 is
            // a placeholder that the next call settles from t.
            PathParam t{path->start.t + (path->end.t - path->start.t) * i / n, 0};
            path_param_normalise_span(path, &t);
            PathPoint q{};
            path_point_at_param(path, t, &q);
            // Both coordinates feed the sum handed to DoNotOptimize, which keeps the evaluations
            // from being dropped as unused.
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts points, not passes, so the reported rate is evaluations per second.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_EvaluatePolyline(benchmark::State& state)
{
    PathToleranceScope tol(1000.0, 1e-8);
    PathObjPtr p = long_polyline();
    evaluate_along(state, p.get());
}
BENCHMARK(BM_EvaluatePolyline);

void BM_EvaluateSpline(benchmark::State& state)
{
    PathToleranceScope tol(1000.0, 1e-8);
    PathObjPtr s = long_spline();
    evaluate_along(state, s.get());
}
BENCHMARK(BM_EvaluateSpline);

void BM_LengthOfPolylineAndSpline(benchmark::State& state)
{
    PathToleranceScope tol(1000.0, 1e-8);
    PathObjPtr p = long_polyline();
    PathObjPtr s = long_spline();
    for (auto _ : state) {
        // One time covers both lengths; the split between polyline and spline does not show in the
        // result.
        double len = path_length(p.get()) + path_length(s.get());
        benchmark::DoNotOptimize(len);
    }
}
BENCHMARK(BM_LengthOfPolylineAndSpline);

}  // namespace
