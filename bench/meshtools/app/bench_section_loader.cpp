// The section loader on a 100,000-entity drawing file (lines, open polylines,
// arcs and circles), beside opening the same file as a drawing, in the same run.
// Counter: ratio (the loader's seconds over the plain open's).

#include <benchmark/benchmark.h>

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "meshtools/app/CSectionLoader.h"

#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Times loading one generated drawing file two ways: opened as a plain drawing and read through
// the section loader. Both benchmarks take the file from the same helper, which writes it on first
// use, so each calls that helper before its timed loop. The loader benchmark also runs the plain
// open itself, after its loop, so its ratio does not depend on the other benchmark having run.
constexpr int kEntityCount = 100000;
constexpr int kRowLength = 400;
constexpr double kPitch = 2.5;
constexpr double kStlTolerance = 0.1;

// Removes the drawing file when the program ends.
struct TempFile {
    std::string path;
    ~TempFile() { std::filesystem::remove(path); }
};

const std::string& DrawingFile()
{
    // The static is set up once by the lambda, and its destructor removes the file at program
    // exit.
    static const TempFile file{[] {
        const auto file =
            std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + "_sections.vk1");
        CCadDrawing drawing;
        drawing.Attach("", nullptr);
        CQVKCurves& c = *drawing.GetCurves();
        for (int i = 0; i < kEntityCount; ++i) {
            // Entity 401 lands in column 1 of row 1, at (2.5, 2.5). No shape reaches further than
            // x - 1 to x + 2, so neighbours stay apart.
            const double x = (i % kRowLength) * kPitch;
            const double y = (i / kRowLength) * kPitch;
            CCurve* e = c.AddNewCurve(nullptr);
            switch (i % 4) {
            case 0: e->MakeSegment(CPoint2D(x, y), CPoint2D(x + 2, y + 1), CurveKind::Line); break;
            case 1:
                e->BeginPolyline(x, y);
                e->AddPoint(x + 1, y);
                e->AddPoint(x + 1, y + 1);
                break;
            case 2: e->MakeArcStartCenterEnd(CPoint2D(x + 1, y), CPoint2D(x, y), CPoint2D(x, y + 1)); break;
            default: e->MakeCircleCenterRadius(CPoint2D(x, y), 1); break;
            }
        }
        drawing.SaveFile(file.string(), false);
        return file.string();
    }()};
    return file.path;
}

double OpenSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    CCadDrawing drawing;
    drawing.LoadFile(DrawingFile());
    benchmark::DoNotOptimize(drawing.GetCurves());
    // The value is computed before the drawing is destroyed, so teardown is left out, as in the
    // loader's own stopwatch.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DrawingOpen(benchmark::State& state)
{
    DrawingFile();  // written once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenSeconds());
}
BENCHMARK(BM_DrawingOpen)->Unit(benchmark::kMillisecond);

void BM_SectionLoader(benchmark::State& state)
{
    // The benchmark argument, 0 or 1, is cast straight to the section mode.
    const int mode = static_cast<int>(state.range(0));
    DrawingFile();
    double loaderSeconds = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CSectionLoader loader(static_cast<SectionMode>(mode));
        loader.LoadCadFile(DrawingFile(), kStlTolerance);
        benchmark::DoNotOptimize(loader.GetCount());
        loaderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    // After the timed loop: the plain open, best of three.
    double open = OpenSeconds();
    for (int i = 0; i < 2; ++i)
        open = std::min(open, OpenSeconds());
    // Mean loader time over the best open: 2 s in 4 rounds against 0.25 s gives 2.
    state.counters["ratio"] = rounds > 0 ? (loaderSeconds / rounds) / open : 0.0;
}
BENCHMARK(BM_SectionLoader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
