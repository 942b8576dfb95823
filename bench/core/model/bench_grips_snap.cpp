// What the view does on every mouse move of a grip drag and on every snap
// timer call: one grip step on a 10,000-vertex polyline (a vertex between two
// arcs and a straight segment between two arcs, both with a drag store), and
// one object-snap search over a drawing of 10,000 drawn lines and arcs with
// the intersection, extended intersection and self-intersection modes on.
#include <benchmark/benchmark.h>

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/ObjectSnap.h"

#include "core/geometry/path/base/PathTolerance.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kVertices = 10000;
constexpr int kEntities = 10000;

// A zigzag of straight segments with every third segment a half circle.
std::unique_ptr<CCurve> LongPolyline()
{
    auto c = std::make_unique<CCurve>(1);
    c->BeginPolyline(0, 0);
    for (int i = 1; i < kVertices; ++i) {
        if (i % 3 == 0)
            c->AddArc(i - 0.5, 0, 0.5, std::numbers::pi, -std::numbers::pi, -1, false);
        else
            c->AddPoint(i, (i % 2) * 0.25);
    }
    return c;
}

void BM_GripStepVertexBetweenArcs(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto c = LongPolyline();
    CVisitTracker store;
    store.AddSlot();
    const int vertex = kVertices / 2 - (kVertices / 2) % 3;  // ends an arc segment
    double dy = 0.0;
    for (auto _ : state) {
        dy += 1e-4;
        c->MoveGrip(vertex, dy, vertex, -1, nullptr, GripMoveOutputs{}, &store);
        benchmark::DoNotOptimize(c->GetPath(1));
    }
}
BENCHMARK(BM_GripStepVertexBetweenArcs)->Unit(benchmark::kMicrosecond);

void BM_GripStepSegmentMidpoint(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto c = LongPolyline();
    PolylineMidpointLimit() = 2 * kVertices;
    CVisitTracker store;
    store.AddSlot();
    const int segment = kVertices / 2 - (kVertices / 2) % 3 + 1;  // straight, after an arc
    double dy = 0.0;
    for (auto _ : state) {
        dy += 1e-4;
        c->MoveGrip(segment + 0.5, dy, -1, segment, nullptr, GripMoveOutputs{}, &store);
        benchmark::DoNotOptimize(c->GetPath(1));
    }
    PolylineMidpointLimit() = 100;
}
BENCHMARK(BM_GripStepSegmentMidpoint)->Unit(benchmark::kMicrosecond);

// Lines and arcs in a grid, all drawn; the cursor rests on a crossing.
void BM_SearchForOSnap(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    CQVKCurves curves;
    const int side = static_cast<int>(std::sqrt(kEntities));
    for (int i = 0; i < kEntities; ++i) {
        CCurve* c = curves.GetAt(curves.AppendEmptyCurve());
        const double x = (i % side) * 10.0, y = (i / side) * 10.0;
        if (i % 2 == 0)
            c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 12.0, y + 3.0), CurveKind::Line);
        else
            c->MakeArcCenterRadiusAngles(CPoint2D(x + 5.0, y), 4.0, 0.0, 2.0);
        c->flags |= CurveFlag::Drawn;
    }
    curves.RecalcExtents(false);
    SnapSearchContext context;
    context.ready = true;
    ResetObjectSnapMemory();
    const int32_t modes = SNAP_INTERSECTION | SNAP_EXT_INTERSECTION | SNAP_EXT_SELF_INTERSECTION;
    for (auto _ : state) {
        const bool found = curves.SearchForOSnap(500.5, 500.5, 0.5, modes, 0, 0, nullptr, 0, &context);
        benchmark::DoNotOptimize(found);
    }
    ResetObjectSnapMemory();
}
BENCHMARK(BM_SearchForOSnap)->Unit(benchmark::kMicrosecond);

}  // namespace
