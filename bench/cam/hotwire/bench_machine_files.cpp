// The four-axis G-code file of a cutting path of 100 parts, written through the
// dialect to disk, beside the time gcode-parser (node) takes to read the same
// file in the same run: its time is the counter peer_ms, the ratio ours / peer is
// ratio (goal below 1).
#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CutProgram.h"
#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "core/geometry/CPointList.h"
#include "core/model/entities/CRegion.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Ten parts to a row and, as HundredPartPath uses the same constant for its rows, ten rows, so
// changing it changes the part count by its square.
constexpr int kPartsPerRow = 10;
constexpr double kSide = 20.0;
// Start to start, so neighbouring squares stand 10 apart (30 less the side of 20).
constexpr double kPitch = 30.0;

// OMBRIX_TEST_DATA wins when it is set and not empty. Otherwise the folder is taken from the
// working directory, so the bench must then be started where tests/data can be found.
std::filesystem::path DataFolder()
{
    if (const char* dir = std::getenv("OMBRIX_TEST_DATA"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::current_path() / "tests" / "data";
}

// 100 squares, each with one corner rounded by a run of short segments.
std::unique_ptr<CCuttingPath> HundredPartPath()
{
    constexpr int kCornerSteps = 8;
    constexpr double kRadius = 4.0;
    CQVKCurves parts;
    for (int row = 0; row < kPartsPerRow; ++row) {
        for (int col = 0; col < kPartsPerRow; ++col) {
            const double x = 10 + col * kPitch;
            const double y = 10 + row * kPitch;
            CPointList outline;
            outline.AddPoint(x, y);
            outline.AddPoint(x + kSide, y);
            outline.AddPoint(x + kSide, y + kSide - kRadius);
            // Only the points inside the quarter circle: its two ends are added exactly, before
            // and after the loop. At i = 4 the angle is 45 degrees and the point lies about 18.83
            // from x and from y.
            for (int i = 1; i < kCornerSteps; ++i) {
                const double a = 1.5707963267948966 * i / kCornerSteps;
                outline.AddPoint(x + kSide - kRadius + kRadius * std::cos(a),
                                 y + kSide - kRadius + kRadius * std::sin(a));
            }
            outline.AddPoint(x + kSide - kRadius, y + kSide);
            outline.AddPoint(x, y + kSide);
            // The first point again, which closes the outline.
            outline.AddPoint(x, y);
            MakeRegionFromPoints(*parts.AddNewCurve(nullptr), outline, false, false, false);
        }
    }
    auto path = std::make_unique<CCuttingPath>();
    path->SetHomePoint(CPoint2D(0, 0));
    path->AddParts(parts, 1, 0);
    path->CreatePath();
    return path;
}

// Returns the seconds and sets lines from the two numbers the script prints, in that order. With
// empty output both come out as 0, which the caller must take as no measurement.
double ParserSeconds(const std::filesystem::path& file, double& lines)
{
    const std::filesystem::path script = DataFolder() / "gcode" / "parse_time.js";
    const std::string out = RunForOutput("node '" + script.string() + "' '" + file.string() + "' 2>/dev/null");
    char* end = nullptr;
    const double seconds = std::strtod(out.c_str(), &end);
    // Goes on where the first number ended; if none was read, end is still the start of the text.
    lines = std::strtod(end, nullptr);
    return seconds;
}

void BM_FourAxisFileOf100Parts(benchmark::State& state)
{
    const std::unique_ptr<CCuttingPath> path = HundredPartPath();
    // The process id keeps two benches running at once from writing the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ombrix-bench-" + std::to_string(::getpid()) + ".nc");
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // FromStore is called inside the timed span, so each round also pays for building its
        // settings.
        benchmark::DoNotOptimize(path->WriteGCodeFile(file, CDialGCode4Assi::FromStore()));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
    }
    double lines = 0;
    // Runs after the loop, on the file the last round left, so the parser's time stays out of
    // ours.
    const double peer = ParserSeconds(file, lines);
    state.counters["elements"] = path->GetPath().GetSize();
    state.counters["lines"] = lines;
    state.counters["peer_ms"] = peer * 1000.0;
    // Mean seconds a round over the peer's seconds: 0.5 s in 5 rounds against 0.2 s gives 0.5.
    // Without a peer time the counter is left out.
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / rounds) / peer;
    std::filesystem::remove(file);
}
BENCHMARK(BM_FourAxisFileOf100Parts)->Unit(benchmark::kMillisecond)->Iterations(5);

// The text alone: the program built once, written through each dialect of the table
// that writes both towers.
void BM_WriteCutProgramOf100Parts(benchmark::State& state)
{
    const std::unique_ptr<CCuttingPath> path = HundredPartPath();
    const CutSettings settings = CutSettings::FromStore();
    const CutProgram program = path->BuildCutProgram(settings);
    std::vector<std::unique_ptr<CGCodeDialect>> dialects;
    for (const GCodeDialectRow& row : GCodeDialectTable())
        if (row.arity != AxisArity::Tangential)
            dialects.push_back(row.make());
    std::size_t bytes = 0;
    // One iteration writes the program through all the chosen dialects, so the reported time is
    // their sum, not the time of one.
    for (auto _ : state)
        for (const auto& dialect : dialects)
            bytes += WriteCutProgram(program, settings, *dialect).text.size();
    state.counters["steps"] = static_cast<double>(program.blocks.size());
    state.counters["dialects"] = static_cast<double>(dialects.size());
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_WriteCutProgramOf100Parts)->Unit(benchmark::kMillisecond);

}  // namespace
