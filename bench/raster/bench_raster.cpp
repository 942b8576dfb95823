// Tracing a scanned page: preprocessing and Trace all of a 5,000 x 5,000
// pixel page beside potrace on the same PBM file, and the K3M skeleton beside
// skimage's skeletonize. Counters: the peer's time and the ratio ours / peer.

#include "BenchProcess.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/CAutotracer.h"
#include "raster/trace/CPixelMapThinner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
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

double Seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PreprocessAndTraceAllPage(benchmark::State& state)
{
    const CTraceImage page = Page(kPage);
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    drawing.rasterFile = "page.tif";
    drawing.rasterBytes = EncodePaletteTiff(page.image.indexes, page.width, page.height, page.image.palette, 254.0);
    if (!drawing.LoadRaster(true)) {
        state.SkipWithError("the page did not load");
        return;
    }
    CAutotracer engine(Scratch("settings.ini"));
    engine.SetSource(&drawing);
    engine.enhanceMode = EnhanceMode::Borders;
    engine.ResetResultDrawing();
    int traced = 0;
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Result()->GetCurves()->RemoveAllCurves();
        engine.PreprocessAll();
        traced = engine.TraceAll();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    state.counters["elements"] = traced;
    const fs::path pbm = Scratch("page.pbm"), out = Scratch("page.geojson");
    WritePbm(page, pbm);
    const double peer = Seconds("potrace -b geojson '" + pbm.string() + "' -o '" + out.string() + "'");
    state.counters["peer_ms"] = peer * 1000.0;
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / rounds) / peer;
    std::error_code ec;
    fs::remove(pbm, ec);
    fs::remove(out, ec);
}
BENCHMARK(BM_PreprocessAndTraceAllPage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_K3MSkeleton(benchmark::State& state)
{
    const CTraceImage page = Page(kSkeletonPage);
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        CTraceImage image = page;
        CPixelMapThinner thinner;
        bool aborted = false;
        const auto start = std::chrono::steady_clock::now();
        thinner.Skeletonize(image, PixelZone{0, 0, image.width, image.height}, false, aborted);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    const fs::path pbm = Scratch("skeleton.pbm");
    WritePbm(page, pbm);
    // The peer's own time around skeletonize, without Python's start-up.
    const std::string out = RunForOutput(
        "/usr/bin/python3 -c \"import time,sys,numpy as np; from skimage.io import imread; "
        "from skimage.morphology import skeletonize; a=imread(sys.argv[1]).astype(bool); "
        "a = a if a.mean() < 0.5 else ~a; t=time.perf_counter(); skeletonize(a); print(time.perf_counter()-t)\" '" +
        pbm.string() + "' 2>/dev/null");
    const double peer = out.empty() ? 0.0 : std::stod(out);
    state.counters["peer_ms"] = peer * 1000.0;
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / rounds) / peer;
    std::error_code ec;
    fs::remove(pbm, ec);
}
BENCHMARK(BM_K3MSkeleton)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
