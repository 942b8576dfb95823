// The inline cutting path (mode 0): the next bubble found through the index
// kept between steps beside the plain scan of every candidate pair, on 100
// parts on a block, on 10 and 100 wavy contours of 200 to 2,000 segments and
// on 100, 200 and 400 airfoils of 200 points nested on a block (the growth
// from 100 to 400 shows the order of the search). Both must give the same
// path; the bench stops with an error when they do not. Modes 1 and 2 on the
// 100 parts, their route searches plain and indexed, compared likewise.
#include <benchmark/benchmark.h>

#include "cam/hotwire/CCuttingPath.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

enum Layout { kParts100 = 0, kContours10 = 1, kContours100 = 2, kAirfoils100 = 3, kAirfoils200 = 4, kAirfoils400 = 5 };

void AddOutline(CQVKCurves& parts, const CPointList& outline)
{
    CCurve& e = *parts.AddNewCurve(nullptr);
    MakeRegionFromPoints(e, outline, false, false, false);
}

// 100 parts on a block: rectangles and small polygons on a 10 x 10 grid.
// Wavy contours: n vertices (200 to 2,000) on a circle of radius 25 to 40
// with a random wave of 1.5 so that no arc fits them.
std::unique_ptr<CQVKCurves> MakeLayout(int layout)
{
    auto parts = std::make_unique<CQVKCurves>();
    if (layout >= kAirfoils100) {
        AddAirfoilLayout(*parts, layout == kAirfoils100 ? 100 : layout == kAirfoils200 ? 200 : 400);
        return parts;
    }
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (layout == kParts100) {
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                CPointList p;
                const double x = i * 30.0 + 4 * unit(rng), y = j * 30.0 + 4 * unit(rng);
                const double w = 12 + 10 * unit(rng), h = 12 + 10 * unit(rng);
                for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}})
                    p.AddPoint(px, py);
                AddOutline(*parts, p);
            }
        return parts;
    }
    const int count = layout == kContours10 ? 10 : 100;
    const int side = layout == kContours10 ? 4 : 10;
    for (int k = 0; k < count; ++k) {
        const int n = 200 + static_cast<int>(1800 * unit(rng));
        const double r = 25 + 15 * unit(rng);
        const double cx = (k % side) * 100.0, cy = (k / side) * 100.0;
        CPointList p;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * std::numbers::pi * (i % n) / n;
            const double rr = r + 1.5 * std::sin(a * 37.0) + 0.8 * std::sin(a * 91.0 + k);
            p.AddPoint(cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        AddOutline(*parts, p);
    }
    return parts;
}

std::unique_ptr<CCuttingPath> Prepared(CQVKCurves& parts, int mode, InlineSearch search)
{
    auto engine = std::make_unique<CCuttingPath>();
    engine->SetMode(mode);
    engine->SetSeed(11);
    engine->SetInlineSearch(search);
    engine->SetHomePoint(CPoint2D(-10, -10));
    engine->AddParts(parts, 1, 0);
    return engine;
}

bool SamePath(const CQVKCurves& a, const CQVKCurves& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        CPointList va, vb;
        a.GetAt(i)->GetVertices(va);
        b.GetAt(i)->GetVertices(vb);
        if (va.GetSize() != vb.GetSize())
            return false;
        for (int v = 0; v < va.GetSize(); ++v)
            if (va.GetAt(v)->x != vb.GetAt(v)->x || va.GetAt(v)->y != vb.GetAt(v)->y)
                return false;
    }
    return true;
}

void BM_InlinePath(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    const InlineSearch search = state.range(1) == 0 ? InlineSearch::Scan : InlineSearch::SpatialIndex;
    std::unique_ptr<CQVKCurves> parts = MakeLayout(layout);
    int elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CCuttingPath> engine = Prepared(*parts, 0, search);
        state.ResumeTiming();
        engine->CreatePath();
        elements = engine->GetPath().GetSize();
    }
    state.counters["elements"] = elements;
    // The index keeps the scan's choice: one path of each, compared once where
    // the scan takes seconds, not minutes.
    if (search == InlineSearch::SpatialIndex &&
        (layout == kParts100 || layout == kContours10 || layout == kAirfoils100)) {
        std::unique_ptr<CCuttingPath> scan = Prepared(*parts, 0, InlineSearch::Scan);
        std::unique_ptr<CCuttingPath> grid = Prepared(*parts, 0, InlineSearch::SpatialIndex);
        scan->CreatePath();
        grid->CreatePath();
        if (!SamePath(scan->GetPath(), grid->GetPath()))
            state.SkipWithError("the index and the scan chose different paths");
    }
}
BENCHMARK(BM_InlinePath)
    ->ArgNames({"layout", "index"})
    ->Args({kParts100, 0})
    ->Args({kParts100, 1})
    ->Args({kContours10, 0})
    ->Args({kContours10, 1})
    ->Args({kContours100, 1})
    ->Args({kContours100, 0})
    ->Args({kAirfoils100, 0})
    ->Args({kAirfoils100, 1})
    ->Args({kAirfoils200, 1})
    ->Args({kAirfoils400, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_TopDownModes(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const InlineSearch search = state.range(1) == 0 ? InlineSearch::Scan : InlineSearch::SpatialIndex;
    std::unique_ptr<CQVKCurves> parts = MakeLayout(kParts100);
    int elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CCuttingPath> engine = Prepared(*parts, mode, search);
        state.ResumeTiming();
        engine->CreatePath();
        elements = engine->GetPath().GetSize();
    }
    state.counters["elements"] = elements;
    if (search == InlineSearch::SpatialIndex) {
        std::unique_ptr<CCuttingPath> scan = Prepared(*parts, mode, InlineSearch::Scan);
        std::unique_ptr<CCuttingPath> index = Prepared(*parts, mode, InlineSearch::SpatialIndex);
        scan->CreatePath();
        index->CreatePath();
        if (!SamePath(scan->GetPath(), index->GetPath()))
            state.SkipWithError("the index and the scans chose different paths");
    }
}
BENCHMARK(BM_TopDownModes)
    ->ArgNames({"mode", "index"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
