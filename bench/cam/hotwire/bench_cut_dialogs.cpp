// The cut dialogs' own work beside the engine's path creation, in one run:
// the Simple cut's rebuild with its start-point markers and the preview pass
// of its drawing, for 100 parts on a block (peer: the engine creating the
// path of those parts), and a 10 x 10 grid of a part whose path has 10,000
// segments (peer: the engine creating that part's path). Goal: 100 ms each.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr int kPreviewWidth = 1600;
constexpr int kPreviewHeight = 900;
constexpr int kPartSegments = 10000;

void AddOutline(CQVKCurves& parts, const CPointList& outline)
{
    CCurve& e = *parts.AddNewCurve(nullptr);
    MakeRegionFromPoints(e, outline, false, false, false);
}

// 100 rectangles of 12 to 22 on a 10 x 10 grid of 30.
void AddHundredParts(CQVKCurves& parts)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            CPointList p;
            const double x = i * 30.0 + 4 * unit(rng), y = j * 30.0 + 4 * unit(rng);
            const double w = 12 + 10 * unit(rng), h = 12 + 10 * unit(rng);
            for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}})
                p.AddPoint(px, py);
            AddOutline(parts, p);
        }
}

// A wavy outline of 10,000 segments on a circle of radius 30.
void AddWavyPart(CQVKCurves& parts)
{
    CPointList p;
    for (int i = 0; i <= kPartSegments; ++i) {
        const double a = 2 * std::numbers::pi * (i % kPartSegments) / kPartSegments;
        const double r = 30 + 1.5 * std::sin(a * 37.0) + 0.8 * std::sin(a * 91.0);
        p.AddPoint(r * std::cos(a), r * std::sin(a));
    }
    AddOutline(parts, p);
}

// Settings go to a scratch file of the bench's own.
const IniFilePath& Store()
{
    static const IniFilePath store(std::filesystem::temp_directory_path() / "bench_cut_dialogs.ini");
    return store;
}

struct SimpleCutScene {
    CCadDrawing source;
    CSimpleCutLogic logic;
    SimpleCutScene()
    {
        source.Attach("", std::make_unique<CQVKCurves>());
        AddHundredParts(*source.GetCurves());
        logic.SetSource(&source);
        logic.values.applyKerf = 1;
        logic.values.editMode = 1;
        logic.CreateCutPath(Store());
    }
};

SimpleCutScene& TheSimpleCut()
{
    static SimpleCutScene* scene = new SimpleCutScene;
    return *scene;
}

struct GridScene {
    CCuttingPath part;
    CQVKCurves parts;
    CGridCutLogic grid;
    GridScene()
    {
        AddWavyPart(parts);
        part.SetHomePoint(CPoint2D(-10, -10));
        part.AddParts(parts, 0, 0);
        part.CreatePath();
        grid.FillFromCut(parts, part, 0.0);
        grid.values.columns = 10;
        grid.values.rows = 10;
        grid.NormalizeParts();
    }
};

GridScene& TheGrid()
{
    static GridScene* scene = new GridScene;
    return *scene;
}

void StartQt()
{
    static int argc = 1;
    static char name[] = "bench_hotwire";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    (void)platform;
    // Never destroyed: torn down by the exit handlers it went after Qt's own statics.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Peer of the Simple cut: the engine's path of the 100 parts, mode 0.
void BM_EnginePathOf100Parts(benchmark::State& state)
{
    CQVKCurves& parts = TheSimpleCut().logic.Parts();
    for (auto _ : state) {
        CCuttingPath engine;
        engine.SetHomePoint(CPoint2D(0, 0));
        engine.SetKerf(TheSimpleCut().logic.values.kerf);
        engine.AddParts(parts, 1, 0);
        engine.CreatePath();
        benchmark::DoNotOptimize(engine.GetPath().GetSize());
    }
    state.counters["parts"] = parts.GetSize();
}
BENCHMARK(BM_EnginePathOf100Parts)->Unit(benchmark::kMillisecond);

// Block, parts, axes, path and the start-point markers of edit mode.
void BM_SimpleCutRebuildWithMarkers(benchmark::State& state)
{
    CSimpleCutLogic& logic = TheSimpleCut().logic;
    for (auto _ : state) {
        logic.RefreshPreview();
        benchmark::DoNotOptimize(logic.Preview().GetCurves()->GetSize());
    }
    state.counters["entities"] = logic.Preview().GetCurves()->GetSize();
}
BENCHMARK(BM_SimpleCutRebuildWithMarkers)->Unit(benchmark::kMillisecond);

// The dialog's preview drawn at fit, 1600 x 900.
void BM_SimpleCutPreviewPass(benchmark::State& state)
{
    StartQt();
    CSimpleCutLogic& logic = TheSimpleCut().logic;
    logic.RefreshPreview();
    static CChildCadViewer2* preview = [&] {
        auto* p = new CChildCadViewer2;
        p->drawing = &logic.Preview();
        p->showHelpLine = 0;
        p->StopTips();
        p->resize(kPreviewWidth, kPreviewHeight);
        p->show();
        QApplication::processEvents();
        p->ZoomExtents();
        return p;
    }();
    for (auto _ : state) {
        preview->GetPaintCache().Invalidate();
        preview->PaintNow();
    }
}
BENCHMARK(BM_SimpleCutPreviewPass)->Unit(benchmark::kMillisecond);

// Peer of the grid: the engine's path of the one 10,000-segment part.
void BM_EnginePathOfTheGridsPart(benchmark::State& state)
{
    CQVKCurves& parts = TheGrid().parts;
    for (auto _ : state) {
        CCuttingPath engine;
        engine.SetHomePoint(CPoint2D(-10, -10));
        engine.AddParts(parts, 0, 0);
        engine.CreatePath();
        benchmark::DoNotOptimize(engine.GetPath().GetSize());
    }
}
BENCHMARK(BM_EnginePathOfTheGridsPart)->Unit(benchmark::kMillisecond);

// "Create cutting Path" of the Grid cut: 100 copies of the part's path joined
// in serpentine order, and the preview drawing rebuilt.
void BM_GridOf10x10(benchmark::State& state)
{
    CGridCutLogic& grid = TheGrid().grid;
    for (auto _ : state) {
        grid.CreateGridPath(GridBlockSizing::Grow, Store());
        benchmark::DoNotOptimize(grid.Engine().GetPath().GetSize());
    }
    state.counters["elements"] = grid.Engine().GetPath().GetSize();
}
BENCHMARK(BM_GridOf10x10)->Unit(benchmark::kMillisecond);

}  // namespace
