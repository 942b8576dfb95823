// Window selection and rotation of a drawing of 100,000 entities (lines,
// circles, arcs and small closed polylines on a grid). Selection: an inside
// window, a crossing window, and the crossing window without the box
// pre-filter, which asks every entity for intersections with the window's
// frame. Rotation: the rotate of every entity against the general affine
// transform of every entity by the same turn, and against the turn of each
// entity without the stored-range check.
#include <benchmark/benchmark.h>

#include "core/model/collection/CQVKCurves.h"

#include "core/geometry/CTransform2D.h"
#include "core/model/entities/EntityIntersect.h"

#include "core/geometry/path/base/PathTolerance.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kSide = 317;  // 317 x 317 cells: 100,489 entities
constexpr double kCell = 10.0;

std::unique_ptr<CQVKCurves> Drawing()
{
    auto c = std::make_unique<CQVKCurves>();
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const double x = i * kCell;
            const double y = j * kCell;
            CCurve* e = c->AddNewCurve(nullptr);
            switch ((i + j) % 4) {
            case 0: e->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 3), CurveKind::Line); break;
            case 1: e->MakeCircle(x + 4, y + 4, 3); break;
            case 2: e->MakeArcCenterRadiusAngles(CPoint2D(x + 4, y + 4), 3, 0.3, 2.0); break;
            default:
                e->BeginPolyline(x, y);
                e->AddPoint(x + 6, y);
                e->AddPoint(x + 6, y + 6);
                e->AddPoint(x, y + 6);
                e->AddPoint(x, y);
                break;
            }
        }
    }
    c->RecalcExtents(false);
    return c;
}

// A window over a quarter of the drawing whose border cuts through cells.
CSelectionWindow Window(bool inside)
{
    return CSelectionWindow{CRect2D(801.5, 2401.5, 2401.5, 801.5), inside, false, 1};
}

void RunSelection(benchmark::State& state, bool inside)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto drawing = Drawing();
    for (auto _ : state) {
        drawing->SelectInWindow(Window(inside));
        state.PauseTiming();
        drawing->SelectAll(false, 0);
        state.ResumeTiming();
    }
    drawing->SelectInWindow(Window(inside));
    state.counters["selected"] = drawing->CountSelected();
    state.counters["entities"] = drawing->GetSize();
}

void BM_SelectInsideWindow(benchmark::State& state)
{
    RunSelection(state, true);
}
BENCHMARK(BM_SelectInsideWindow)->Unit(benchmark::kMillisecond);

void BM_SelectCrossingWindow(benchmark::State& state)
{
    RunSelection(state, false);
}
BENCHMARK(BM_SelectCrossingWindow)->Unit(benchmark::kMillisecond);

// The crossing window with the intersection test for every entity whose box
// the window does not hold.
void BM_SelectCrossingWindowNoBoxFilter(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto drawing = Drawing();
    const CSelectionWindow w = Window(false);
    CCurve frame(-1);
    frame.MakeRectangle(CPoint2D(w.rect.left, w.rect.bottom), w.rect.Width(), w.rect.Height(), 0.0, 0.0);
    int selected = 0;
    for (auto _ : state) {
        selected = 0;
        for (int i = 0; i < drawing->GetSize(); ++i) {
            CCurve* c = drawing->GetAt(i);
            bool hit = w.rect.ContainsRect(c->GetExtents());
            if (!hit) {
                CPointList meets;
                GetIntersections(*c, frame, meets, IntersectMode::Plain);
                hit = meets.GetSize() > 0;
            }
            selected += hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(selected);
    }
    state.counters["selected"] = selected;
}
BENCHMARK(BM_SelectCrossingWindowNoBoxFilter)->Unit(benchmark::kMillisecond);

void BM_RotateAll(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto drawing = Drawing();
    for (auto _ : state)
        drawing->RotateAll(CPoint2D(1585, 1585), std::numbers::pi / 7);
}
BENCHMARK(BM_RotateAll)->Unit(benchmark::kMillisecond);

// The turn of every entity without the collection's check that the result
// stays within the stored range: the peer of BM_RotateAll.
void BM_RotateEachEntityUnchecked(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto drawing = Drawing();
    for (auto _ : state)
        for (int i = 0; i < drawing->GetSize(); ++i)
            drawing->GetAt(i)->Rotate(CPoint2D(1585, 1585), std::numbers::pi / 7);
}
BENCHMARK(BM_RotateEachEntityUnchecked)->Unit(benchmark::kMillisecond);

void BM_TransformAllByTheSameTurn(benchmark::State& state)
{
    PathToleranceScope scope(1000.0, 1e-8);
    auto drawing = Drawing();
    CTransform2D turn;
    turn.RotateAbout(CPoint2D(1585, 1585), std::numbers::pi / 7);
    for (auto _ : state)
        drawing->TransformAll(turn);
}
BENCHMARK(BM_TransformAllByTheSameTurn)->Unit(benchmark::kMillisecond);

}  // namespace
