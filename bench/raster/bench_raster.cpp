// Tracing a scanned page: preprocessing and Trace all of a 5,000 x 5,000
// pixel page beside potrace on the same PBM file, and the K3M skeleton beside
// skimage's skeletonize. Counters: our time and the peer's, on the wall clock
// and in processor time (the fairer figure on a loaded machine), and the
// ratios ours / peer of both. Beside the trace, the time of loading the page
// into the drawing and into the tracer's result drawing, which should cost
// no more than tracing it, and of the first paint of the loaded page (where
// a palette page's screen form gets its RGBA).

#include "BenchProcess.h"
#include "BenchTimes.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/CAutotracer.h"
#include "raster/trace/CPixelMapThinner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kPage = 5000;
constexpr int32_t kSkeletonPage = 2000;

fs::path Scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("ombrix_raster_bench_" + std::to_string(getpid()) + "_" + name);
}

// A page of discs, rings, bars and frames on a grid of 250-pixel cells.
CTraceImage Page(int32_t side)
{
    CTraceImage image;
    image.width = image.height = side;
    image.image.palette = {0xffffff, 0x000000};
    image.image.indexes.assign(static_cast<std::size_t>(side) * side, 0);
    const int32_t cell = 250;
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            const int32_t i = c / cell + (r / cell) * (side / cell);
            const double x = c % cell - cell / 2 + 0.5, y = r % cell - cell / 2 + 0.5;
            const double d = std::hypot(x, y);
            bool on = false;
            switch (i % 4) {
            case 0: on = d < 90; break;
            case 1: on = d > 60 && d < 95; break;
            case 2: on = std::fabs(y) < 12 && std::fabs(x) < 100; break;
            default: on = std::max(std::fabs(x), std::fabs(y)) < 100 && std::max(std::fabs(x), std::fabs(y)) > 85;
            }
            image.image.indexes[static_cast<std::size_t>(r) * side + c] = on ? 1 : 0;
        }
    return image;
}

void WritePbm(const CTraceImage& image, const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << image.width << ' ' << image.height << '\n';
    std::string row(static_cast<std::size_t>((image.width + 7) / 8), '\0');
    for (int32_t r = 0; r < image.height; ++r) {
        std::fill(row.begin(), row.end(), '\0');
        for (int32_t c = 0; c < image.width; ++c)
            if (image.At(c, r))
                row[static_cast<std::size_t>(c / 8)] |= static_cast<char>(0x80 >> (c % 8));
        out << row;
    }
}

void BM_PreprocessAndTraceAllPage(benchmark::State& state)
{
    const CTraceImage page = Page(kPage);
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    drawing.rasterFile = "page.tif";
    drawing.rasterBytes = EncodePaletteTiff(page.image.indexes, page.width, page.height, page.image.palette, 254.0);
    const Stopwatch load;
    if (!drawing.LoadRaster(true)) {
        state.SkipWithError("the page did not load");
        return;
    }
    const Times loaded = load.Elapsed();
    CAutotracer engine(Scratch("settings.ini"));
    engine.SetSource(&drawing);
    engine.enhanceMode = EnhanceMode::Borders;
    const Stopwatch reset;
    if (!engine.ResetResultDrawing()) {
        state.SkipWithError("the result drawing was not made");
        return;
    }
    const Times resetTimes = reset.Elapsed();
    CRecordingDevice device;
    const Stopwatch paint;
    drawing.DrawRaster(device, DeviceRect{0, 0, 1000, 1000}, 0);
    const Times painted = paint.Elapsed();
    state.counters["load_cpu_ms"] = loaded.cpu * 1000.0;
    state.counters["reset_cpu_ms"] = resetTimes.cpu * 1000.0;
    state.counters["first_paint_cpu_ms"] = painted.cpu * 1000.0;
    int traced = 0;
    Times total, preprocess;
    int rounds = 0;
    for (auto _ : state) {
        const Stopwatch round;
        engine.Result()->GetCurves()->RemoveAllCurves();
        if (!engine.PreprocessAll()) {
            state.SkipWithError("the page was not preprocessed");
            return;
        }
        const Times p = round.Elapsed();
        traced = engine.TraceAll();
        const Times t = round.Elapsed();
        total.wall += t.wall;
        total.cpu += t.cpu;
        preprocess.wall += p.wall;
        preprocess.cpu += p.cpu;
        ++rounds;
    }
    state.counters["elements"] = traced;
    if (rounds > 0) {
        state.counters["preprocess_cpu_ms"] = preprocess.cpu / rounds * 1000.0;
        state.counters["trace_cpu_ms"] = (total.cpu - preprocess.cpu) / rounds * 1000.0;
    }
    const fs::path pbm = Scratch("page.pbm"), out = Scratch("page.geojson");
    WritePbm(page, pbm);
    const Times peer = CommandTimes("potrace -b geojson '" + pbm.string() + "' -o '" + out.string() + "'");
    ReportAgainstPeer(state, total, rounds, peer);
    std::error_code ec;
    fs::remove(pbm, ec);
    fs::remove(out, ec);
}
BENCHMARK(BM_PreprocessAndTraceAllPage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_K3MSkeleton(benchmark::State& state)
{
    const CTraceImage page = Page(kSkeletonPage);
    Times total;
    int rounds = 0;
    for (auto _ : state) {
        CTraceImage image = page;
        CPixelMapThinner thinner;
        bool aborted = false;
        const Stopwatch round;
        thinner.Skeletonize(image, PixelZone{0, 0, image.width, image.height}, false, aborted);
        const Times t = round.Elapsed();
        total.wall += t.wall;
        total.cpu += t.cpu;
        ++rounds;
    }
    const fs::path pbm = Scratch("skeleton.pbm");
    WritePbm(page, pbm);
    // The peer's own times around skeletonize, without Python's start-up.
    const std::string out =
        RunForOutput("/usr/bin/python3 -c \"import time,sys,numpy as np; from skimage.io import imread; "
                     "from skimage.morphology import skeletonize; a=imread(sys.argv[1]).astype(bool); "
                     "a = a if a.mean() < 0.5 else ~a; t=time.perf_counter(); c=time.process_time(); skeletonize(a); "
                     "print(time.perf_counter()-t, time.process_time()-c)\" '" +
                     pbm.string() + "' 2>/dev/null");
    Times peer;
    if (std::sscanf(out.c_str(), "%lf %lf", &peer.wall, &peer.cpu) != 2)
        peer = {};
    ReportAgainstPeer(state, total, rounds, peer);
    std::error_code ec;
    fs::remove(pbm, ec);
}
BENCHMARK(BM_K3MSkeleton)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
