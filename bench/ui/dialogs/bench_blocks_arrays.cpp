// Blocks and arrays at the sizes users reach, each beside the static redraw
// of the dialog benches' 100,000-entity drawing in the same run:
// - the thumbnails of a part library of 100 parts, drawn alone at 72 and at
//   200 pixels, and through the part library dialog switching "Show big
//   icons" on and off (the library read again and every thumbnail redrawn);
// - the reference counts of the blocks manager over a drawing of 100,000
//   entities of which 25,000 are inserts of 100 blocks (20 of them nested in
//   others), alone and as the dialog's opening fills its list;
// - ARRAY with 100 rows and 100 columns of 10 selected entities (100,000
//   entities after it), the command run as the dialog's OK leaves it, with
//   its undo step.

#include <benchmark/benchmark.h>

// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "cad/commands/modify/ArrayJobs.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CBlockTable.h"
#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/BlockPreview.h"
#include "ui/dialogs/CDialBlocksManager.h"
#include "ui/dialogs/CDialInsertPartBlock.h"

#include "DialogBenchScene.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kPartCount = 100;
constexpr int kBlockCount = 100;
constexpr int kNestedBlocks = 20;  // blocks 10 .. 29 are inserted inside blocks 0 .. 9
constexpr int kInsertEvery = 4;
constexpr int kGridSide = 100;
constexpr int kGridSource = 10;

// A plate of a part: its outline, a slot of two arcs and two lines, and
// holes on a circle; every part differs in size and hole count.
void AddPart(CQVKCurves& into, int n)
{
    const double w = 60.0 + n % 7 * 10.0, h = 40.0 + n % 5 * 8.0;
    CCurve* outline = into.AddNewCurve(nullptr);
    outline->BeginPolyline(0, 0);
    outline->AddPoint(w, 0);
    outline->AddPoint(w, h);
    outline->AddPoint(0, h);
    outline->AddPoint(0, 0);
    const double sx = w * 0.2, sy = h * 0.5, sl = w * 0.25, sr = 4.0;
    into.AddNewCurve(nullptr)->MakeSegment(CPoint2D(sx, sy - sr), CPoint2D(sx + sl, sy - sr), CurveKind::Line);
    into.AddNewCurve(nullptr)->MakeSegment(CPoint2D(sx, sy + sr), CPoint2D(sx + sl, sy + sr), CurveKind::Line);
    into.AddNewCurve(nullptr)->MakeArcCenterRadiusAngles(CPoint2D(sx, sy), sr, std::numbers::pi / 2,
                                                         3 * std::numbers::pi / 2);
    into.AddNewCurve(nullptr)->MakeArcCenterRadiusAngles(CPoint2D(sx + sl, sy), sr, -std::numbers::pi / 2,
                                                         std::numbers::pi / 2);
    const int holes = 6 + n % 11;
    const double cx = w * 0.72, cy = h * 0.5, r = std::min(w, h) * 0.3;
    for (int k = 0; k < holes; ++k) {
        const double a = 2 * std::numbers::pi * k / holes;
        into.AddNewCurve(nullptr)->MakeCircle(cx + r * std::cos(a), cy + r * std::sin(a), 2.0);
    }
}

// A library drawing of kPartCount parts (block definitions "Part000" ..).
std::unique_ptr<CCadDrawing> MakeLibrary()
{
    auto library = std::make_unique<CCadDrawing>();
    library->Attach("", nullptr);
    CQVKCurves& curves = *library->GetCurves();
    for (int n = 0; n < kPartCount; ++n) {
        std::string name = std::to_string(n);
        name = "Part" + std::string(3 - name.size(), '0') + name;
        CBlockDef* def = curves.GetBlockTable()->Add(&curves, name);
        def->name = name;
        AddPart(*def->entities, n);
        def->entities->RecalcExtents(false);
    }
    return library;
}

fs::path ScratchFolder()
{
    const fs::path folder = fs::temp_directory_path() / ("ombrix_parts_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder;
}

void BM_PartThumbnails(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const double redraw = StaticRedrawMs();
    std::unique_ptr<CCadDrawing> library = MakeLibrary();
    CBlockTable& table = *library->GetCurves()->GetBlockTable();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < table.GetSize(); ++n) {
            const QImage picture = DrawBlockPicture(table.GetAt(n)->entities.get(), size, size, 5);
            benchmark::DoNotOptimize(picture.constBits());
        }
        total += MillisecondsSince(start);
    }
    state.counters["parts"] = table.GetSize();
    ReportAgainstRedraw(state, redraw, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PartThumbnails)
    ->Arg(CDialInsertPartBlock::kSmallThumbnail)
    ->Arg(CDialInsertPartBlock::kBigThumbnail)
    ->Unit(benchmark::kMillisecond);

// "Show big icons" clicked on and off in the part library dialog, the
// library of 100 parts a file of the part-library folder. Counters: each
// click's time; the ratios are those of the click to 200 pixels.
void BM_PartLibraryBigIcons(benchmark::State& state)
{
    DialogBenchScene& scene = TheDialogScene();
    const double redraw = StaticRedrawMs();
    const fs::path folder = ScratchFolder();
    if (!MakeLibrary()->SaveFile((folder / "plates.vk1").string(), false)) {
        state.SkipWithError("the library was not written");
        return;
    }
    BlockInsertion record;
    record.libraryItem = PartLibraryItem::kFirstFile;
    CDialInsertPartBlock dialog(folder);
    dialog.SetSettings(*scene.doc->GetDrawing(), record, 1.0);
    if (dialog.PartList()->count() != kPartCount) {
        state.SkipWithError("the dialog did not list the library's parts");
        return;
    }
    double big = 0.0, small = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        dialog.BigIconsCheck()->click();
        big += MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        dialog.BigIconsCheck()->click();
        small += MillisecondsSince(start);
    }
    const bool listed = dialog.PartList()->count() == kPartCount &&
                        dialog.PartList()->iconSize() ==
                            QSize(CDialInsertPartBlock::kSmallThumbnail, CDialInsertPartBlock::kSmallThumbnail);
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!listed) {
        state.SkipWithError("the parts were not listed again");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["parts"] = kPartCount;
    state.counters["to_200px_ms"] = big / n;
    state.counters["to_72px_ms"] = small / n;
    ReportAgainstRedraw(state, redraw, big / n);
}
BENCHMARK(BM_PartLibraryBigIcons)->Unit(benchmark::kMillisecond);

// 100 blocks "B000" .. of ten entities; blocks 0 .. 9 insert two of blocks
// 10 .. 29 each. The drawing: 100,000 entities, every fourth an insert.
std::unique_ptr<CDocCad> MakeBlockDrawing()
{
    InstallBlockInsertKind();
    auto doc = std::make_unique<CDocCad>();
    doc->GetDrawing()->Attach("", std::make_unique<CQVKCurves>());
    CQVKCurves& curves = *doc->GetDrawing()->GetCurves();
    std::vector<CBlockDef*> blocks;
    for (int b = 0; b < kBlockCount; ++b) {
        std::string name = std::to_string(b);
        name = "B" + std::string(3 - name.size(), '0') + name;
        CBlockDef* def = curves.GetBlockTable()->Add(&curves, name);
        def->name = name;
        for (int k = 0; k < 10; ++k)
            def->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(k, 0), CPoint2D(k + 0.5, 1 + b % 3),
                                                             CurveKind::Line);
        blocks.push_back(def);
    }
    for (int b = 10 + kNestedBlocks - 1; b >= 10; --b) {
        CBlockDef& host = *blocks[static_cast<std::size_t>((b - 10) % 10)];
        MakeInsert(*host.entities->AddNewCurve(nullptr), *blocks[static_cast<std::size_t>(b)], false, *host.entities,
                   CPoint2D(b, 5), 0, 0, 1, 1, 0, false);
    }
    for (CBlockDef* def : blocks)
        def->entities->RecalcExtents(false);
    for (int i = 0; i < DialogBenchScene::kEntityCount; ++i) {
        const double x = (i % 400) * 20.0, y = (i / 400) * 20.0;
        CCurve* c = curves.AddNewCurve(nullptr);
        if (i % kInsertEvery == 0)
            MakeInsert(*c, *blocks[static_cast<std::size_t>(i / kInsertEvery % kBlockCount)], false, curves,
                       CPoint2D(x, y), 0, 0, 1, 1, 0, false);
        else if (i % 2 == 1)
            c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line);
        else
            c->MakeCircle(x + 5, y + 5, 3);
    }
    curves.RecalcExtents(false);
    return doc;
}

void BM_BlockReferenceCounts(benchmark::State& state)
{
    const double redraw = StaticRedrawMs();
    std::unique_ptr<CDocCad> doc = MakeBlockDrawing();
    const CQVKCurves& curves = *doc->GetDrawing()->GetCurves();
    double total = 0.0;
    std::vector<BlockRow> rows;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows = BlockRows(curves);
        total += MillisecondsSince(start);
    }
    // Block 10 is inserted once in block 0, whose inserts are every 100th.
    const uint32_t expected = DialogBenchScene::kEntityCount / kInsertEvery / kBlockCount;
    if (rows.size() != kBlockCount || rows[10].inBlocks != 1 || rows[10].inInserts != 2 * expected) {
        state.SkipWithError("the counts are wrong");
        return;
    }
    state.counters["entities"] = curves.GetSize();
    state.counters["blocks"] = static_cast<double>(rows.size());
    ReportAgainstRedraw(state, redraw, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BlockReferenceCounts)->Unit(benchmark::kMillisecond);

// The blocks manager opened on that drawing: its list filled with the counts.
void BM_BlocksManagerOpening(benchmark::State& state)
{
    TheDialogScene();
    const double redraw = StaticRedrawMs();
    std::unique_ptr<CDocCad> doc = MakeBlockDrawing();
    CViewCad view(doc.get());
    double total = 0.0;
    int listed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CDialBlocksManager dialog(view.GetCore());
        listed = dialog.DrawingList()->topLevelItemCount();
        total += MillisecondsSince(start);
    }
    if (listed != kBlockCount) {
        state.SkipWithError("the dialog did not list every block");
        return;
    }
    state.counters["entities"] = doc->GetDrawing()->GetCurves()->GetSize();
    state.counters["blocks"] = listed;
    ReportAgainstRedraw(state, redraw, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BlocksManagerOpening)->Unit(benchmark::kMillisecond);

// Ten entities selected on an empty drawing; no undo steps before.
void ResetArraySource(CCadDrawing& drawing)
{
    CQVKCurves& curves = *drawing.GetCurves();
    curves.RemoveAllCurves();
    drawing.GetUndoHistory().Clear();
    for (int k = 0; k < kGridSource; ++k) {
        CCurve* c = curves.AddNewCurve(nullptr);
        switch (k % 3) {
        case 0: c->MakeSegment(CPoint2D(k, 0), CPoint2D(k + 3, 4), CurveKind::Line); break;
        case 1: c->MakeCircle(k, 5, 1.5); break;
        default: c->MakeArcCenterRadiusAngles(CPoint2D(k, 9), 2.0, 0.0, std::numbers::pi); break;
        }
        c->SetSelected(true, 1);
    }
    curves.RecalcExtents(false);
}

void BM_GridArray(benchmark::State& state)
{
    TheDialogScene();
    const double redraw = StaticRedrawMs();
    CDocCad doc;
    doc.GetDrawing()->Attach("", std::make_unique<CQVKCurves>());
    CViewCad view(&doc);
    CadViewCore& core = view.GetCore();
    GetCommandDialogs().gridArray = [](CadViewCore&, GridArrayJob& job) {
        job.rows = kGridSide;
        job.columns = kGridSide;
        job.rowOffset = 20.0;
        job.columnOffset = 20.0;
        job.rowAngle = job.columnAngle = 0.0;
        return ArrayDialogAnswer::Ok;
    };
    CCadDrawing& drawing = *doc.GetDrawing();
    double total = 0.0;
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetArraySource(drawing);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        core.ParseCommand("ARRAY", 0);
        total += MillisecondsSince(start);
        made = drawing.GetCurves()->GetSize();
    }
    GetCommandDialogs().gridArray = nullptr;
    if (made != kGridSide * kGridSide * kGridSource) {
        state.SkipWithError("the array did not make 100 x 100 copies");
        return;
    }
    state.counters["entities"] = made;
    ReportAgainstRedraw(state, redraw, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GridArray)->Unit(benchmark::kMillisecond);

}  // namespace
