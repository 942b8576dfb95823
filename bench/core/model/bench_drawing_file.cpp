// Saving and opening a 100,000-entity drawing file, plain and compressed,
// beside ezdxf reading the same entities (lines, circles, arcs, polylines,
// single-line texts)
// from a DXF file that it wrote itself, timed in Python in the same run.
// Counters: ezdxf_seconds (best of three), ratio (our open over ezdxf's; the
// goal is at most 0.02) and the peak resident size of this process in MB.
// The open is timed twice: in this process, warm (the heap and the caches
// already filled by the benchmarks before it), and as a user meets it, the
// first open in a fresh process of this program, beside ezdxf's first read in
// a fresh Python process.
// Also the undo step of a modification of 100,000 entities and a snapshot
// step of the same drawing, and the save of 100,000 entities of 17 kinds
// (smart shapes of every symmetry among them) in a fresh process of its own:
// its seconds and the memory it adds over the file's size (goals: under 2 s,
// under 3 times the file).

#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "core/geometry/CPointList.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {
constexpr int kEntityCount = 100000;
constexpr int kRowLength = 400;
constexpr double kPitch = 2.5;
// Fresh processes timed for a first open, ours and the peer's.
constexpr int kFreshRounds = 3;
// Set in the environment of the process that this benchmark starts to time a
// first open: the file to open, and the file that takes the seconds.
constexpr const char* kFirstOpenFile = "OMBRIX_BENCH_FIRST_OPEN";
constexpr const char* kFirstOpenResult = "OMBRIX_BENCH_FIRST_OPEN_RESULT";
// Likewise for the save of the drawing of every kind: plain or compressed,
// the file to write and the file that takes the figures.
constexpr const char* kKindsSaveForm = "OMBRIX_BENCH_KINDS_SAVE";
constexpr const char* kKindsSaveFile = "OMBRIX_BENCH_KINDS_FILE";
constexpr const char* kKindsSaveResult = "OMBRIX_BENCH_KINDS_RESULT";
constexpr double kMB = 1024.0 * 1024.0;

const std::string& Script()
{
    static const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/core/model/bench_drawing_file.py";
    return script;
}

std::filesystem::path TempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + "_" + name);
}

// The best of the rounds of ezdxf reading the file in one process; with
// fresh, the best of that many processes that each read it once.
double EzdxfSeconds(bool fresh = false)
{
    static const double fresher = [] {
        const auto dxf = TempPath("fresh.dxf");
        RunForOutput("/usr/bin/python3 '" + Script() + "' write '" + dxf.string() + "'");
        double best = 0.0;
        for (int round = 0; round < kFreshRounds; ++round) {
            const double s =
                std::atof(RunForOutput("/usr/bin/python3 '" + Script() + "' time '" + dxf.string() + "' 1").c_str());
            best = round == 0 ? s : std::min(best, s);
        }
        std::filesystem::remove(dxf);
        return best;
    }();
    if (fresh)
        return fresher;
    static const double seconds = [] {
        const auto dxf = TempPath("drawing.dxf");
        RunForOutput("/usr/bin/python3 '" + Script() + "' write '" + dxf.string() + "'");
        const double s =
            std::atof(RunForOutput("/usr/bin/python3 '" + Script() + "' time '" + dxf.string() + "' 3").c_str());
        std::filesystem::remove(dxf);
        return s;
    }();
    return seconds;
}

constexpr float kTextHeight = 0.5f;

// The same entities as the Python script: a line, a circle, an arc from 10 to
// 200 degrees, a four-vertex polyline and a text of the entity's number, by
// i mod 5.
void Fill(CCadDrawing& d)
{
    d.Attach("", nullptr);
    CQVKCurves& c = *d.curves;
    for (int i = 0; i < kEntityCount; ++i) {
        CCurve& e = *c.AddNewCurve(nullptr);
        const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
        switch (i % 5) {
        case 0: e.MakeSegment(CPoint2D(x, y), CPoint2D(x + 2, y + 1), CurveKind::Line); break;
        case 1: e.MakeCircle(x, y, 1.0); break;
        case 2: {
            const double a = 10.0 * std::numbers::pi / 180.0;
            e.MakeArcStartCenterAngle(CPoint2D(x + std::cos(a), y + std::sin(a)), CPoint2D(x, y),
                                      190.0 * std::numbers::pi / 180.0);
            break;
        }
        case 3:
            e.BeginPolyline(x, y);
            e.AddPoint(x + 1, y);
            e.AddPoint(x + 1, y + 1);
            e.AddPoint(x, y + 1);
            break;
        default: {
            e.BeginPolyline(x, y);
            e.AddPoint(x + 1, y);
            e.kind = CurveKind::Text;
            auto text = std::make_unique<CTextData>();
            text->content = "T" + std::to_string(i);
            text->insertPoint = CPoint2D(x, y);
            text->alignPoint = CPoint2D(x, y);
            text->style.height = kTextHeight;
            e.record = std::move(text);
            UpdateTextGeometry(e);
            break;
        }
        }
    }
    d.PushUndo();
}

CCadDrawing& Drawing()
{
    static CCadDrawing d;
    static const bool filled = (Fill(d), true);
    (void)filled;
    return d;
}

void Counters(benchmark::State& state, double ours, long long rounds, bool withPeer)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (withPeer && rounds > 0) {
        const double peer = EzdxfSeconds();
        state.counters["ezdxf_seconds"] = peer;
        state.counters["ratio"] = peer > 0 ? ours / rounds / peer : 0.0;
    }
}

void BM_Save(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    CCadDrawing& d = Drawing();
    const auto path = TempPath(compressed ? "z.vk1" : "p.vk1");
    for (auto _ : state)
        if (!d.SaveFile(path.string(), compressed))
            state.SkipWithError("save failed");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    Counters(state, 0, 0, false);
    std::filesystem::remove(path);
}
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const auto path = TempPath(compressed ? "oz.vk1" : "op.vk1");
    Drawing().SaveFile(path.string(), compressed);
    double total = 0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CCadDrawing r;
        if (!r.LoadFile(path.string()) || r.curves->GetSize() != kEntityCount)
            state.SkipWithError("open failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
    }
    Counters(state, total, rounds, true);
    std::filesystem::remove(path);
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first open of the program's process: started by BM_FirstOpen, in a
// process of its own that runs only this.
void FirstOpenInThisProcess(benchmark::State& state)
{
    const char* file = std::getenv(kFirstOpenFile);
    const char* result = std::getenv(kFirstOpenResult);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CCadDrawing r;
        const int opened = r.LoadFile(file);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::ofstream(result) << seconds << ' ' << (opened && r.curves ? r.curves->GetSize() : 0) << '\n';
    }
}
const bool kFirstOpenRegistered =
    std::getenv(kFirstOpenFile) && std::getenv(kFirstOpenResult) &&
    benchmark::RegisterBenchmark("FirstOpenInThisProcess", FirstOpenInThisProcess)->Iterations(1);

void BM_FirstOpen(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const auto path = TempPath(compressed ? "fz.vk1" : "fp.vk1");
    const auto result = TempPath("first_open.txt");
    Drawing().SaveFile(path.string(), compressed);
    // This program, run again (in the shell, /proc/self/exe is the shell).
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    double best = 0.0;
    for (auto _ : state) {
        for (int round = 0; round < kFreshRounds; ++round) {
            std::filesystem::remove(result);
            RunForOutput(std::string(kFirstOpenFile) + "='" + path.string() + "' " + kFirstOpenResult + "='" +
                         result.string() + "' '" + self.string() +
                         "' --benchmark_filter=FirstOpenInThisProcess > /dev/null");
            double seconds = 0.0;
            int count = 0;
            std::ifstream(result) >> seconds >> count;
            if (count != kEntityCount) {
                state.SkipWithError("first open failed");
                break;
            }
            best = round == 0 ? seconds : std::min(best, seconds);
        }
        state.SetIterationTime(best);
    }
    const double peer = EzdxfSeconds(true);
    state.counters["first_open_seconds"] = best;
    state.counters["ezdxf_first_seconds"] = peer;
    state.counters["ratio"] = peer > 0 ? best / peer : 0.0;
    std::filesystem::remove(path);
    std::filesystem::remove(result);
}
BENCHMARK(BM_FirstOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// --- saving every kind -------------------------------------------------------------------------

// The kinds of the drawing of every kind, in the order they repeat.
enum class SavedKind {
    Line,
    ConstructionLine,
    Ray,
    Arc,
    Circle,
    Polyline,
    Spline,
    Ellipse,
    EllipticalArc,
    Point,
    SmartShape,
    Region,
    Text,
    MultilineText,
    LinearDimension,
    Insert,
    Attribute,
    Count
};
constexpr int kSavedKindCount = static_cast<int>(SavedKind::Count);

// A smart shape of the symmetry i mod 4, every other one skewed, the size
// of a lightening hole in a part (some centimetres, corners of some
// millimetres), its corners differing by shape.
void AddSmartShape(CCurve& e, int i, double x, double y)
{
    CSmartShapeData shape;
    const double w = 12.0 + i % 9, h = 8.0 + i % 7;
    const double skew = (i / 4) % 2 == 0 ? 0.0 : 1.5;
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {w, skew}, {w + skew, h}, {-skew, h}})
        shape.corners.AddPoint(x + dx, y + dy);
    shape.shapeWord = i % 4;
    const double r = 1.0 + 0.5 * (i % 7);
    shape.cornerDx = {r, r, 0.5 * r, r};
    shape.cornerDy = {r, 0.5 * r, r, r};
    e.SetSmartShape(shape);
}

void AddTextLike(CCurve& e, int16_t kind, int i, double x, double y, const CTextStyle& style)
{
    e.BeginPolyline(x, y);
    e.AddPoint(x + 1, y);
    e.kind = kind;
    auto text = std::make_unique<CTextData>();
    text->content = kind == CurveKind::MultilineText ? "M" + std::to_string(i) + "\\Pline" : "T" + std::to_string(i);
    text->insertPoint = CPoint2D(x, y);
    text->alignPoint = CPoint2D(x, y);
    text->width = kind == CurveKind::MultilineText ? 2.0 : 0.0;
    text->style = style;
    e.record = std::move(text);
    UpdateTextGeometry(e);
}

void FillEveryKind(CCadDrawing& d)
{
    d.Attach("", nullptr);
    CQVKCurves& c = *d.curves;
    CTextStyle style;
    style.height = kTextHeight;
    CBlockDef* block = c.GetBlockTable()->Add(&c, "Bolt");
    block->name = "Bolt";
    block->entities->AddNewCurve(nullptr)->MakeCircle(0, 0, 0.4);
    block->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(-0.5, 0), CPoint2D(0.5, 0), CurveKind::Line);
    block->entities->RecalcExtents(false);
    for (int i = 0; i < kEntityCount; ++i) {
        CCurve& e = *c.AddNewCurve(nullptr);
        const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
        switch (static_cast<SavedKind>(i % kSavedKindCount)) {
        case SavedKind::Line: e.MakeSegment(CPoint2D(x, y), CPoint2D(x + 2, y + 1), CurveKind::Line); break;
        case SavedKind::ConstructionLine:
            e.MakeSegment(CPoint2D(x, y), CPoint2D(x + 1, y + 1), CurveKind::ConstructionLine);
            break;
        case SavedKind::Ray: e.MakeSegment(CPoint2D(x, y), CPoint2D(x, y + 1), CurveKind::Ray); break;
        case SavedKind::Arc: e.MakeArcCenterRadiusAngles(CPoint2D(x, y), 1.0, 0.2, 2.5); break;
        case SavedKind::Circle: e.MakeCircle(x, y, 1.0); break;
        case SavedKind::Polyline:
            e.BeginPolyline(x, y);
            e.AddPoint(x + 1, y);
            e.AddPoint(x + 1, y + 1);
            e.AddPoint(x, y + 1);
            break;
        case SavedKind::Spline: {
            CPointList pts;
            for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {0.5, 0.8}, {1.0, -0.3}, {1.5, 0.5}, {2.0, 0.0}})
                pts.AddPoint(x + dx, y + dy);
            e.MakeSplineThroughPoints(&pts);
            break;
        }
        case SavedKind::Ellipse: e.MakeEllipse(x, y, 1.0, 0.5, 0.1 * (i % 30)); break;
        case SavedKind::EllipticalArc: e.MakeEllipticalArc(x, y, 1.0, 0.5, 0.3, 0.2, 4.0, true, true); break;
        case SavedKind::Point: e.SetAsPoint(x, y, 0, 0, 0.2, "", 0.0); break;
        case SavedKind::SmartShape: AddSmartShape(e, i / kSavedKindCount, x, y); break;
        case SavedKind::Region: {
            CPointList pts;
            for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}, {0.0, 0.0}})
                pts.AddPoint(x + dx, y + dy);
            MakeRegionFromPoints(e, pts, false, false, false);
            break;
        }
        case SavedKind::Text: AddTextLike(e, CurveKind::Text, i, x, y, style); break;
        case SavedKind::MultilineText: AddTextLike(e, CurveKind::MultilineText, i, x, y, style); break;
        case SavedKind::LinearDimension: {
            LinearDimParams params;
            params.DefPoint1 = CPoint2D(x, y);
            params.DefPoint2 = CPoint2D(x + 2, y);
            params.LinePoint = CPoint2D(x + 1, y + 0.5);
            params.Orientation = LinearOrientation::Horizontal;
            MakeLinearDimensionFull(e, params);
            break;
        }
        case SavedKind::Insert: MakeInsert(e, *block, false, c, CPoint2D(x, y), 0, 0, 1, 1, 0, false); break;
        case SavedKind::Attribute:
            e.MakeAttribute("TAG", "Value?", std::to_string(i), 0, 0, 0, 0, 0, CPoint2D(x, y), 0.0, 0.0, 0, style,
                            kTextHeight);
            break;
        case SavedKind::Count: break;
        }
    }
    // No step is pushed: the save is the first to ask for the extents of
    // the entities, as for entities a script or an import made in one step.
}

// The save of the drawing of every kind, started by BM_SaveEveryKind in a
// process of its own that runs only this: its seconds, the memory it adds to
// the drawing's, and the entities written.
void KindsSaveInThisProcess(benchmark::State& state)
{
    const bool compressed = std::strcmp(std::getenv(kKindsSaveForm), "compressed") == 0;
    const char* file = std::getenv(kKindsSaveFile);
    const char* result = std::getenv(kKindsSaveResult);
    for (auto _ : state) {
        CCadDrawing d;
        FillEveryKind(d);
        const bool peakReset = ResetPeakResident();
        const double before = ResidentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        const bool saved = d.SaveFile(file, compressed);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double grown = static_cast<double>(usage.ru_maxrss) * 1024.0 - before;
        std::ofstream(result) << seconds << ' ' << grown << ' ' << (saved ? d.curves->GetSize() : 0) << ' '
                              << (peakReset ? 1 : 0) << '\n';
    }
}
const bool kKindsSaveRegistered =
    std::getenv(kKindsSaveForm) && std::getenv(kKindsSaveFile) && std::getenv(kKindsSaveResult) &&
    benchmark::RegisterBenchmark("KindsSaveInThisProcess", KindsSaveInThisProcess)->Iterations(1);

void BM_SaveEveryKind(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const auto path = TempPath(compressed ? "kz.vk1" : "kp.vk1");
    const auto result = TempPath("kinds_save.txt");
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    double seconds = 0.0, grown = 0.0;
    int count = 0, peakReset = 0;
    for (auto _ : state) {
        std::filesystem::remove(result);
        RunForOutput(std::string(kKindsSaveForm) + "='" + (compressed ? "compressed" : "plain") + "' " +
                     kKindsSaveFile + "='" + path.string() + "' " + kKindsSaveResult + "='" + result.string() + "' '" +
                     self.string() + "' --benchmark_filter=KindsSaveInThisProcess > /dev/null 2>&1");
        std::ifstream(result) >> seconds >> grown >> count >> peakReset;
        if (count != kEntityCount) {
            state.SkipWithError("save failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    const double fileBytes =
        std::filesystem::exists(path) ? static_cast<double>(std::filesystem::file_size(path)) : 0.0;
    state.counters["save_s"] = seconds;
    state.counters["save_MB"] = grown / kMB;
    state.counters["file_MB"] = fileBytes / kMB;
    state.counters["save_per_file"] = fileBytes > 0 ? grown / fileBytes : 0.0;
    // 0 when the peak could not be started afresh: the figure then holds the
    // filling of the drawing too, and only bounds the save's from above.
    state.counters["peak_reset"] = peakReset;
    std::filesystem::remove(path);
    std::filesystem::remove(result);
}
BENCHMARK(BM_SaveEveryKind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Recording 100,000 entities before a change and pushing the step.
void BM_PushModifyStep(benchmark::State& state)
{
    CCadDrawing& d = Drawing();
    for (auto _ : state) {
        CUndoStep* s = d.SetUndoAction(UndoAction::Modify);
        for (int i = 0; i < d.curves->GetSize(); ++i)
            s->RecordCurve(d.curves->GetAt(i), kEntityCount);
        d.PushUndo();
    }
    Counters(state, 0, 0, false);
}
BENCHMARK(BM_PushModifyStep)->Unit(benchmark::kMillisecond);

void BM_PushSnapshotStep(benchmark::State& state)
{
    CCadDrawing& d = Drawing();
    for (auto _ : state) {
        d.SetUndoAction(UndoAction::Snapshot);
        d.PushUndo();
    }
    Counters(state, 0, 0, false);
}
BENCHMARK(BM_PushSnapshotStep)->Unit(benchmark::kMillisecond);

}  // namespace
