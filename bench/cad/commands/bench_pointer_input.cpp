// Pointer input on a 100,000-entity drawing in a headless view of 1920 x 1080
// pixels, 20,000 of the entities in the snap collection: a mouse move during a
// selection window (snapping pipeline, hover pick, window preview), a mouse
// move while LINE asks for its next point with the snap aids on, one timer
// tick of the object snap search, a pick at a point and a crossing window.
// Goal: 10 ms per move and per tick. Beside them, the bare hit test of every
// entity at one point: what a pick costs less the engine's own work.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "cad/commands/CadViewCore.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/ObjectSnap.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"

#include <memory>

namespace {

constexpr int kEntityCount = 100000;
constexpr int kSnapCount = 20000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A paint stand-in: the snap collection takes the drawn entities again.
class BenchHost : public BenchViewHost {
public:
    BenchHost()
    {
        drawing = &own;
        // A quarter of the drawing's width, showing about a tenth of it.
        window = CRect2D(0, 540, 1280, -180);
        width = kWidth;
        height = kHeight;
    }
    void RefreshView(bool) override
    {
        snap->RemoveAllCurves();
        if (CQVKCurves* all = own.GetCurves())
            for (int i = 0; i < kSnapCount && i < all->GetSize(); ++i)
                snap->AddCurveLimited(all->GetAt(i), false);
    }
    CQVKCurves* GetSnapCollection() override { return snap.get(); }
    int ChooseSingleObject(const std::vector<int32_t>&) override { return 0; }

    CCadDrawing own;
    std::unique_ptr<CQVKCurves> snap = CQVKCurves::CreateLimited(kSnapCount);
};

struct PointerBench {
    BenchHost host;
    COpzioni options;
    std::unique_ptr<CadViewCore> core;

    PointerBench()
    {
        auto curves = std::make_unique<CQVKCurves>();
        AddMixedEntities(*curves, 0, kEntityCount, kRowLength, kPitch);
        for (int i = 0; i < curves->GetSize(); ++i)
            curves->GetAt(i)->SetDrawnInView(true);
        curves->RecalcExtents(false);
        host.own.Attach("", std::move(curves));
        host.RefreshView(false);
        core = std::make_unique<CadViewCore>(host);
        core->SetOptions(&options);
        core->Pane().OnInitialUpdate();
        ResetObjectSnapMemory();
    }
    ViewPixel Px(double x, double y) const { return host.WorldToDevice(CPoint2D(x, y)); }
};

PointerBench& Bench()
{
    static PointerBench bench;
    return bench;
}

// Idle, with a selection window open: the pipeline, the hover pick and the window preview.
void BM_MouseMoveSelectionWindow(benchmark::State& state)
{
    PointerBench& b = Bench();
    b.core->ResetCommand(0, 0, 0, 0);
    const ViewPixel first = b.Px(101, 103);
    b.core->PointerControl().OnMouseMove(0, first.x, first.y);
    b.core->PointerControl().OnLButtonDown(MouseFlag::Left, first.x, first.y);
    b.core->PointerControl().OnLButtonUp(0, first.x, first.y);
    int i = 0;
    for (auto _ : state) {
        const ViewPixel at{first.x + 200 + (i++ % 2), first.y - 150};
        b.core->PointerControl().OnMouseMove(0, at.x, at.y);
        benchmark::DoNotOptimize(b.core->windowRegion.GetKind());
    }
    b.core->OnChar(27, true);
}
BENCHMARK(BM_MouseMoveSelectionWindow)->Unit(benchmark::kMillisecond);

// LINE's next point with grid, ortho, smart polar and object snap on.
void BM_MouseMoveLineWithSnaps(benchmark::State& state)
{
    PointerBench& b = Bench();
    b.core->RunCommandString("ENDP");
    b.core->RunCommandString("LINE");
    CadCommandState& s = b.core->State();
    b.core->Switches().smartPolar = 1;
    b.core->Switches().ortho = 1;
    const ViewPixel first = b.Px(300, 200);
    b.core->PointerControl().OnMouseMove(0, first.x, first.y);
    b.core->PointerControl().OnLButtonDown(MouseFlag::Left, first.x, first.y);
    b.core->PointerControl().OnLButtonUp(0, first.x, first.y);
    s.selectionState = SelectionState::NextPoint;
    if (b.core->GetCommandId() != 9)
        state.SkipWithError("LINE did not start");
    int i = 0;
    for (auto _ : state) {
        const ViewPixel at{first.x + 120 + (i++ % 2), first.y - 40};
        b.core->PointerControl().OnMouseMove(0, at.x, at.y);
        benchmark::DoNotOptimize(b.core->State().cursorPoint.x);
    }
    b.core->OnChar(27, true);
    b.core->RunCommandString("ENDP");
}
BENCHMARK(BM_MouseMoveLineWithSnaps)->Unit(benchmark::kMillisecond);

// One timer tick of the object snap search with every common kind on.
void BM_SnapSearchTick(benchmark::State& state)
{
    PointerBench& b = Bench();
    for (const char* kind : {"ENDP", "MID", "CEN", "INT", "NEA"})
        b.core->RunCommandString(kind);
    b.core->RunCommandString("LINE");
    if (b.core->GetCommandId() != 9 || b.core->Switches().snapMask == 0 || b.host.snap->GetSize() != kSnapCount)
        state.SkipWithError("LINE did not start with object snaps on");
    const ViewPixel at = b.Px(407, 204);
    b.core->PointerControl().OnMouseMove(0, at.x, at.y);
    for (auto _ : state) {
        b.core->SearchForOSnap();
        benchmark::DoNotOptimize(b.host.snap->GetSnapCandidates().GetSize());
    }
    b.core->OnChar(27, true);
    b.core->RunCommandString("NON");
}
BENCHMARK(BM_SnapSearchTick)->Unit(benchmark::kMillisecond);

// A pick where one entity lies.
void BM_Pick(benchmark::State& state)
{
    PointerBench& b = Bench();
    b.core->ResetCommand(0, 0, 0, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.core->SelezionaEx(CPoint2D(53.5, 52), true, 1));
    }
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond);

// The peer of the pick: every entity's own hit test at the point.
void BM_HitTestEveryEntity(benchmark::State& state)
{
    PointerBench& b = Bench();
    CQVKCurves& curves = *b.host.own.GetCurves();
    const double tol = b.core->PickDistance();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < curves.GetSize(); ++i)
            hits += curves.GetAt(i)->IsPointOnCurve(53.5, 52, tol) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_HitTestEveryEntity)->Unit(benchmark::kMillisecond);

// A crossing window over about 2,000 entities.
void BM_CrossingWindow(benchmark::State& state)
{
    PointerBench& b = Bench();
    for (auto _ : state) {
        b.core->Seleziona(CPoint2D(505, 505), CPoint2D(100, 100), false, 1);
        benchmark::DoNotOptimize(b.host.own.GetCurves()->CountSelected());
        b.host.own.GetCurves()->SelectAll(false, 0);
    }
}
BENCHMARK(BM_CrossingWindow)->Unit(benchmark::kMillisecond);

}  // namespace
