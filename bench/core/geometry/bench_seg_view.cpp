// Per-segment reading of long polylines: the area term of a short cut piece
// of bodies of growing length (bounded to the piece's segments, so its time
// stays flat), and a polyline's ray count through segment views.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/region/PathContain.h"
#include "tests/core/geometry/path/PolyAreaReference.h"

namespace {

// A closed wavy ring of n segments, every third an arc.
PathObjPtr ring(int32_t n)
{
    constexpr double kTwoPi = 6.283185307179586;
    PathObjPtr p(path_poly_start(PathPoint{100.0, 0.0}, n + 1));
    for (int32_t i = 1; i <= n; ++i) {
        const double a = kTwoPi * i / n;
        const double r = 100.0 + 3.0 * std::sin(50.0 * a);
        path_poly_add_vertex(p.get(), i == n ? PathPoint{100.0, 0.0} : PathPoint{r * std::cos(a), r * std::sin(a)});
        if (i % 3 == 0)
            path_poly_body_of(p.get())->vertices[i - 1].bulge = 0.05;
    }
    path_update_box(p.get());
    return p;
}

// A piece of three and a half segments in the middle of a ring of n
// segments.
PathObjPtr middle_piece(int32_t n)
{
    PathObjPtr p = ring(n);
    const double mid = n / 2;
    p->start = PathParam{mid + 0.25, static_cast<int32_t>(mid)};
    p->end = PathParam{mid + 3.75, static_cast<int32_t>(mid) + 3};
    return p;
}

// Area term of a piece of three and a half segments in the middle of a body
// of state.range(0) segments.
void BM_PolylinePieceAreaTerm(benchmark::State& state)
{
    PathObjPtr p = middle_piece(static_cast<int32_t>(state.range(0)));
    const PathPoint r{1.0, 2.0};
    for (auto _ : state)
        benchmark::DoNotOptimize(path_area_term(p.get(), &r));
}
BENCHMARK(BM_PolylinePieceAreaTerm)->Arg(2000)->Arg(20000)->Arg(200000);

// The same piece summed over the whole body, as before the bound (the
// race's other runner).
void BM_PolylinePieceAreaTermWholeBodyLoop(benchmark::State& state)
{
    PathObjPtr p = middle_piece(static_cast<int32_t>(state.range(0)));
    const PathPoint r{1.0, 2.0};
    for (auto _ : state)
        benchmark::DoNotOptimize(poly_area_reference::whole_body_area_term(p.get(), r));
}
BENCHMARK(BM_PolylinePieceAreaTermWholeBodyLoop)->Arg(2000)->Arg(20000)->Arg(200000);

// Ray count of a whole ring (one segment view per segment).
void BM_PolylineRayCount(benchmark::State& state)
{
    PathObjPtr p = ring(static_cast<int32_t>(state.range(0)));
    const PathPoint q{0.5, 0.25};
    for (auto _ : state)
        benchmark::DoNotOptimize(path_path_ray_count(p.get(), q, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolylineRayCount)->Arg(2000)->Arg(20000);

// The same count with one allocated piece per segment, as it was taken
// before views (the race's other runner).
void BM_PolylineRayCountAllocatedPieces(benchmark::State& state)
{
    PathObjPtr p = ring(static_cast<int32_t>(state.range(0)));
    const PathPoint q{0.5, 0.25};
    const int32_t segments = path_vertex_count(p.get()) - 1;
    for (auto _ : state) {
        int32_t count = 0;
        for (int32_t i = 0; i < segments; ++i) {
            PathObjPtr seg(path_poly_segment_path(p.get(), i));
            const int32_t k = path_path_ray_count(seg.get(), q, true);
            if (k < 0) {
                count = k;
                break;
            }
            count += k;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolylineRayCountAllocatedPieces)->Arg(2000)->Arg(20000);

}  // namespace
