// Loading a 100,000-entity release-2000 DXF file that ezdxf writes (lines,
// circles, arcs, light polylines with bulges, texts) into the drawing
// database, beside ezdxf.readfile on the same file timed in Python in the
// same run. Counters: ezdxf_seconds (best of three), ratio (our time over
// ezdxf's: the goal is at most 0.02) and the peak resident size of this
// process in MB while the benchmark ran.
//
// The second benchmark is the whole import of the same file: reading, the
// tables and blocks, and the conversion into a new curve collection. The
// third writes that collection as a DXF file beside ezdxf writing the file's
// document.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchProcess.h"
#include "core/model/collection/CQVKCurves.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/dxf/DxfFile.h"
#include "exchange/dxf/DxfImport.h"

namespace {

const std::string& Script()
{
    static const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/exchange/dxf/bench_dxf_load.py";
    return script;
}

const std::filesystem::path& DrawingFile()
{
    static const std::filesystem::path file = [] {
        auto f = std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + ".dxf");
        RunForOutput("/usr/bin/python3 '" + Script() + "' write '" + f.string() + "'");
        return f;
    }();
    return file;
}

double EzdxfSeconds()
{
    static const double seconds =
        std::atof(RunForOutput("/usr/bin/python3 '" + Script() + "' time '" + DrawingFile().string() + "' 3").c_str());
    return seconds;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DxfLoad100k(benchmark::State& state)
{
    const auto& file = DrawingFile();
    const double peer = EzdxfSeconds();
    ResetPeakResident();
    std::size_t entities = 0;
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DxfDatabase db;
        if (!DxfLoadFile(db, 0, file)) {
            state.SkipWithError("load failed");
            break;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
        entities = db.model_space.entities.size();
        benchmark::DoNotOptimize(db);
    }
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["ezdxf_seconds"] = peer;
    state.counters["ratio"] = rounds > 0 && peer > 0.0 ? (total / static_cast<double>(rounds)) / peer : 0.0;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DxfLoad100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DxfImport100k(benchmark::State& state)
{
    const auto& file = DrawingFile();
    ResetPeakResident();
    int entities = 0;
    for (auto _ : state) {
        std::unique_ptr<CQVKCurves> curves = DxfImportDrawing(file, nullptr, false);
        if (!curves) {
            state.SkipWithError("import failed");
            break;
        }
        entities = curves->GetSize();
        benchmark::DoNotOptimize(curves);
    }
    state.counters["entities"] = entities;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DxfImport100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The export of the imported drawing to a DXF file, beside ezdxf writing the
// same file's document (doc.saveas) in the same run.
void BM_DxfExport100k(benchmark::State& state)
{
    const auto& file = DrawingFile();
    const double peer =
        std::atof(RunForOutput("/usr/bin/python3 '" + Script() + "' savetime '" + file.string() + "' 3").c_str());
    std::unique_ptr<CQVKCurves> curves = DxfImportDrawing(file, nullptr, false);
    if (!curves) {
        state.SkipWithError("import failed");
        return;
    }
    const auto out = std::filesystem::temp_directory_path() / ("ombrix_bench_out_" + std::to_string(getpid()) + ".dxf");
    DxfExportOptions options;
    options.arrows_file = std::filesystem::path(OMBRIX_SOURCE_DIR) / "exchange" / "dxf" / "data" / "DimArrows.dxf";
    ResetPeakResident();
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!DxfExportCurves(*curves, out, options)) {
            state.SkipWithError("export failed");
            break;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
    state.counters["entities"] = curves->GetSize();
    state.counters["ezdxf_seconds"] = peer;
    state.counters["ratio"] = rounds > 0 && peer > 0.0 ? (total / static_cast<double>(rounds)) / peer : 0.0;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DxfExport100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        std::filesystem::remove(
            std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + ".dxf"), ec);
    }
} g_cleanup;

}  // namespace
