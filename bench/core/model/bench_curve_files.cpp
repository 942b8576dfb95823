// Saving and opening drawings of curves: 10,000 ellipses (every third an
// elliptical arc), 10,000 splines through five points, and a 100,000-entity
// mixed drawing (lines, arcs, circles, polylines, ellipses, splines, texts),
// beside ezdxf saving and reading the same entities as a DXF file
// (bench_curve_files.py), in the same run.
//
// Every step runs in a fresh process of its own, ours and the peer's, so that
// its memory is its own: the figure is the peak resident size after the step
// minus the resident size before it (the drawing to save, or nothing, already
// there). Before an open, a drawing of 70 entities of the same kinds is read
// and dropped, so that the figure holds the drawing and not the pages of
// program code the first read brings in (the peer has its module imported
// before its figure starts as well). Counters: seconds of each side, our time over ezdxf's (goal below
// 0.1), the memory growth in MB and over the drawing file's size (goal below 3),
// and the file sizes.

#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "core/geometry/CPointList.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/TextLayout.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {

enum class CurveCase { Ellipses, Splines, Mixed };

constexpr const char* kCaseNames[] = {"ellipses", "splines", "mixed"};
constexpr int kRow = 100;
constexpr double kPitch = 10.0;
constexpr double kMB = 1024.0 * 1024.0;
// Set in the environment of the process this benchmark starts for one step.
constexpr const char* kStepVar = "OMBRIX_BENCH_CURVE_STEP";  // "save CASE" or "open"
constexpr const char* kFileVar = "OMBRIX_BENCH_CURVE_FILE";
constexpr const char* kResultVar = "OMBRIX_BENCH_CURVE_RESULT";

std::filesystem::path TempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + "_" + name);
}

double PeakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// The same entities as the Python script, placed on a grid of kRow columns.
void AddEllipse(CCurve& e, int i, double x, double y)
{
    const double rot = 10.0 * (i % 36) * std::numbers::pi / 180.0;
    if (i % 3 == 2)
        e.MakeEllipticalArc(x, y, 4.0, 2.0, rot, 0.2, 4.0, true, true);
    else
        e.MakeEllipse(x, y, 4.0, 2.0, rot);
}

void AddSpline(CCurve& e, double x, double y)
{
    CPointList pts;
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {2.0, 3.0}, {4.0, -1.0}, {6.0, 2.0}, {8.0, 0.0}})
        pts.AddPoint(x + dx, y + dy);
    e.MakeSplineThroughPoints(&pts);
}

void AddMixed(CCurve& e, int i, double x, double y)
{
    switch (i % 7) {
    case 0: e.MakeSegment(CPoint2D(x, y), CPoint2D(x + 2, y + 1), CurveKind::Line); break;
    case 1: {
        const double a = 10.0 * std::numbers::pi / 180.0;
        e.MakeArcStartCenterAngle(CPoint2D(x + std::cos(a), y + std::sin(a)), CPoint2D(x, y),
                                  190.0 * std::numbers::pi / 180.0);
        break;
    }
    case 2: e.MakeCircle(x, y, 1.0); break;
    case 3:
        e.BeginPolyline(x, y);
        e.AddPoint(x + 1, y);
        e.AddPoint(x + 1, y + 1);
        e.AddPoint(x, y + 1);
        break;
    case 4: AddEllipse(e, i, x, y); break;
    case 5: AddSpline(e, x, y); break;
    default: {
        e.BeginPolyline(x, y);
        e.AddPoint(x + 1, y);
        e.kind = CurveKind::Text;
        auto text = std::make_unique<CTextData>();
        text->content = "T" + std::to_string(i);
        text->insertPoint = CPoint2D(x, y);
        text->alignPoint = CPoint2D(x, y);
        text->style.height = 0.5f;
        e.record = std::move(text);
        UpdateTextGeometry(e);
        break;
    }
    }
}

void Fill(CCadDrawing& d, CurveCase which, int count)
{
    d.Attach("", nullptr);
    for (int i = 0; i < count; ++i) {
        CCurve& e = *d.curves->AddNewCurve(nullptr);
        const double x = (i % kRow) * kPitch, y = (i / kRow) * kPitch;
        switch (which) {
        case CurveCase::Ellipses: AddEllipse(e, i, x, y); break;
        case CurveCase::Splines: AddSpline(e, x, y); break;
        case CurveCase::Mixed: AddMixed(e, i, x, y); break;
        }
    }
    d.ApplyLengthTolerance();
    d.PushUndo();
}

constexpr int kWarmUpCount = 70;

std::string WarmUpFile(const std::string& file)
{
    return file + ".warm.vk1";
}

// One step in this process, started by BM_CurveFile: writes its seconds, its
// memory growth and the entity count to the result file.
void CurveStepInThisProcess(benchmark::State& state)
{
    const std::string step = std::getenv(kStepVar);
    const std::string file = std::getenv(kFileVar);
    const char* result = std::getenv(kResultVar);
    for (auto _ : state) {
        double seconds = 0.0, grown = 0.0;
        int count = 0;
        if (step.rfind("save ", 0) == 0) {
            const std::string name = step.substr(5);
            CurveCase which = CurveCase::Mixed;
            for (int k = 0; k < 3; ++k)
                if (name == kCaseNames[k])
                    which = static_cast<CurveCase>(k);
            {
                // The small drawing the open step reads first, so that the
                // reader's code is paged in before its memory is measured.
                CCadDrawing warm;
                Fill(warm, which, kWarmUpCount);
                warm.SaveFile(WarmUpFile(file), false);
            }
            CCadDrawing d;
            Fill(d, which, which == CurveCase::Mixed ? 100000 : 10000);
            const double before = ResidentBytes();
            const auto t0 = std::chrono::steady_clock::now();
            const bool saved = d.SaveFile(file, false);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            grown = PeakBytes() - before;
            count = saved ? d.curves->GetSize() : 0;
        } else {
            {
                CCadDrawing warm;
                warm.ReadFile(WarmUpFile(file), false);
            }
            std::filesystem::remove(WarmUpFile(file));
            const double before = ResidentBytes();
            const auto t0 = std::chrono::steady_clock::now();
            CCadDrawing r;
            const int opened = r.ReadFile(file, false);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            grown = PeakBytes() - before;
            count = opened && r.curves ? r.curves->GetSize() : 0;
        }
        std::ofstream(result) << seconds << ' ' << grown << ' ' << count << '\n';
    }
}
const bool kStepRegistered =
    std::getenv(kStepVar) && std::getenv(kFileVar) && std::getenv(kResultVar) &&
    benchmark::RegisterBenchmark("CurveStepInThisProcess", CurveStepInThisProcess)->Iterations(1);

struct StepFigures {
    double seconds = 0.0;
    double grownBytes = 0.0;
    int count = 0;
};

StepFigures OurStep(const std::string& step, const std::filesystem::path& file)
{
    const auto result = TempPath("curve_step.txt");
    std::filesystem::remove(result);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    RunForOutput(std::string(kStepVar) + "='" + step + "' " + kFileVar + "='" + file.string() + "' " + kResultVar +
                 "='" + result.string() + "' '" + self.string() +
                 "' --benchmark_filter=CurveStepInThisProcess > /dev/null 2>&1");
    StepFigures f;
    std::ifstream(result) >> f.seconds >> f.grownBytes >> f.count;
    std::filesystem::remove(result);
    return f;
}

StepFigures PeerStep(const std::string& arguments)
{
    static const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/core/model/bench_curve_files.py";
    StepFigures f;
    const std::string out = RunForOutput("/usr/bin/python3 '" + script + "' " + arguments);
    if (std::sscanf(out.c_str(), "%lf %lf", &f.seconds, &f.grownBytes) != 2)
        f.seconds = 0.0;
    return f;
}

void BM_CurveFile(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::string name = kCaseNames[which];
    const auto ours = TempPath(name + ".vk1");
    const auto dxf = TempPath(name + ".dxf");
    const int expected = which == static_cast<int>(CurveCase::Mixed) ? 100000 : 10000;
    StepFigures save, open, peerSave, peerRead;
    for (auto _ : state) {
        save = OurStep("save " + name, ours);
        open = OurStep("open", ours);
        if (save.count != expected || open.count != expected) {
            state.SkipWithError("save or open failed");
            break;
        }
        peerSave = PeerStep("write " + name + " '" + dxf.string() + "'");
        peerRead = PeerStep("read '" + dxf.string() + "'");
        state.SetIterationTime(save.seconds + open.seconds);
    }
    const double fileBytes = std::filesystem::exists(ours) ? static_cast<double>(std::filesystem::file_size(ours)) : 0;
    const double dxfBytes = std::filesystem::exists(dxf) ? static_cast<double>(std::filesystem::file_size(dxf)) : 0;
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    state.counters["save_s"] = save.seconds;
    state.counters["ezdxf_save_s"] = peerSave.seconds;
    state.counters["save_ratio"] = ratio(save.seconds, peerSave.seconds);
    state.counters["open_s"] = open.seconds;
    state.counters["ezdxf_read_s"] = peerRead.seconds;
    state.counters["open_ratio"] = ratio(open.seconds, peerRead.seconds);
    state.counters["save_MB"] = save.grownBytes / kMB;
    state.counters["open_MB"] = open.grownBytes / kMB;
    state.counters["ezdxf_save_MB"] = peerSave.grownBytes / kMB;
    state.counters["ezdxf_read_MB"] = peerRead.grownBytes / kMB;
    state.counters["save_per_file"] = ratio(save.grownBytes, fileBytes);
    state.counters["open_per_file"] = ratio(open.grownBytes, fileBytes);
    state.counters["file_MB"] = fileBytes / kMB;
    state.counters["dxf_MB"] = dxfBytes / kMB;
    std::filesystem::remove(ours);
    std::filesystem::remove(dxf);
}
BENCHMARK(BM_CurveFile)
    ->ArgName("case")
    ->Arg(static_cast<int>(CurveCase::Ellipses))
    ->Arg(static_cast<int>(CurveCase::Splines))
    ->Arg(static_cast<int>(CurveCase::Mixed))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
