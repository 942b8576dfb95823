// Lathe-type milling of an STL solid of revolution of 200,000 triangles, 500 mm
// long, with a 4 mm tool, 0.5 mm steps (about 1,000 slices) and three tool
// samples a slice: the path computation beside manifold-3d (npm, node) slicing
// the same solid at the same heights plus shapely buffering the same sections
// (both timed inside their processes); and the G-code file beside the time
// gcode-parser (node) takes to read it. One run of each.

#include "bench/cam/parts3d/ColumnSolid.h"
#include "BenchProcess.h"
#include "BenchTimes.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/MillingOutput.h"
#include "cam/parts3d/MillingPaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// 2 x kAround x (kRings - 1) side triangles and two fans: about 200,000.
constexpr int kAround = 200;
// With 200 points a ring, 2 x 200 x 499 gives 199,600 side triangles and the fans add 400, so
// 200,000 in all. The peer script gets the same numbers on its command line, so both sides cut the
// same solid.
constexpr int kRings = 500;
constexpr double kLength = 500.0;
constexpr double kTool = 4.0;
// A code for millingStepType, not a length.
constexpr int kHalfMillimetreSteps = 4;

std::filesystem::path DataFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("OMBRIX_TEST_DATA"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests" / "data";
}

// The job is built from the stack, and members are initialised in the order declared, so stack has
// to stay above job.
struct Milled {
    CStackedParts stack;
    CMillingJob job{stack};
};

// Shared by both benches, so that they mill the same part with the same tool. The layout is
// updated last, once the entry and the milling settings are in place.
void PrepareStack(Milled& m)
{
    auto part = std::make_unique<CStlPart>();
    bench_column::MakeSolid(part->solid, kAround, kRings, kLength);
    // The part is moved into the stack here, so later settings go through the returned entry.
    CStackedPartEntry* e = m.stack.AddStlPart(-1, std::move(part), "Bench");
    e->millingStepType = kHalfMillimetreSteps;
    e->millingEnableYAxis = 0;
    m.stack.milling.ToolDiameterMM = kTool;
    m.stack.milling.Accuracy = 1;
    m.stack.UpdateLayout();
}

void BM_MillingPathsOf200kTriangles(benchmark::State& state)
{
    Milled m;
    PrepareStack(m);
    Times total;
    int rounds = 0;
    for (auto _ : state) {
        // Drops the sections kept from an earlier round, so that each round cuts the mesh again;
        // done before the stopwatch starts.
        m.stack.GetAt(0)->GetStlPart()->ClearSectionCache();
        const Stopwatch round;
        benchmark::DoNotOptimize(m.job.ComputeMillingPaths());
        const Times took = round.Elapsed();
        total.wall += took.wall;
        total.cpu += took.cpu;
        ++rounds;
    }
    // The heights and sample radii the computation cut and grew.
    const auto samples = MillingToolSamples(kTool);
    // The 1 matches milling.Accuracy in PrepareStack; change both together, or the peers get other
    // sections than the job cut.
    const int passes = MillingPassCount(1);
    // A set, so a height shared by several passes is sliced once by the peer, while sections.txt
    // keeps one line per slice and pass.
    std::set<double> heights;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ombrix-bench-mill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream sections(folder / "sections.txt");
    int slices = 0;
    // Empty paths are skipped because front() needs a point; they don't count as slices either.
    for (const MillingPath& p : m.job.GetEntryPaths(0)->paths) {
        if (p.empty())
            continue;
        ++slices;
        for (int k = 0; k < passes; ++k) {
            const double h = p.front().x + samples[static_cast<std::size_t>(k)].offset;
            heights.insert(h);
            sections << h << ' ' << samples[static_cast<std::size_t>(k)].radius << '\n';
        }
    }
    // Closed here so that the buffered lines are on disk before the peer process opens the file.
    sections.close();
    {
        std::ofstream out(folder / "heights.txt");
        // The default six digits would turn 123.4567 into 123.457.
        out.precision(12);
        for (double h : heights)
            out << h << '\n';
    }
    std::istringstream slice(RunForOutput("node '" + (bench_column::PeerFolder() / "column_slice_peer.mjs").string() +
                                          "' " + std::to_string(kAround) + ' ' + std::to_string(kRings) + ' ' +
                                          std::to_string(kLength) + " '" + (folder / "heights.txt").string() +
                                          "' 2>/dev/null"));
    // These stay zero when the script prints nothing, for instance when node is absent.
    double sliceMs = 0.0, sliceCpu = 0.0, contours = 0.0;
    slice >> sliceMs >> sliceCpu >> contours;
    std::istringstream buffer(
        RunForOutput("/usr/bin/python3 '" + (bench_column::PeerFolder() / "milling_buffer_peer.py").string() + "' " +
                     std::to_string(kAround) + " '" + (folder / "sections.txt").string() + "' 2>/dev/null"));
    double bufferMs = 0.0, bufferCpu = 0.0;
    buffer >> bufferMs >> bufferCpu;
    state.counters["slices"] = slices;
    state.counters["heights"] = static_cast<double>(heights.size());
    state.counters["peer_contours"] = contours;
    state.counters["slice_ms"] = sliceMs;
    state.counters["buffer_ms"] = bufferMs;
    // The peer's two stages run one after the other, so their milliseconds are added and turned
    // into seconds.
    ReportAgainstPeer(state, total, rounds, {(sliceMs + bufferMs) / 1000.0, (sliceCpu + bufferCpu) / 1000.0});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MillingPathsOf200kTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MillingGCodeOf200kTriangles(benchmark::State& state)
{
    Milled m;
    PrepareStack(m);
    // Computed once outside the loop, so the stopwatch covers only the writing of the file.
    m.job.ComputeMillingPaths();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ombrix-bench-millnc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "mill.nc";
    CDialGCodeMill formatter(StackedMachine::Lathe);
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        const Stopwatch round;
        benchmark::DoNotOptimize(WriteMillingGCode(m.job, file, formatter));
        total += round.Elapsed().wall;
        ++rounds;
    }
    const std::string out = RunForOutput("node '" + (DataFolder() / "gcode" / "parse_time.js").string() + "' '" +
                                         file.string() + "' 2>/dev/null");
    char* end = nullptr;
    // The script prints two numbers: from "0.25 1200" this reads 0.25 and leaves end before "
    // 1200", which the next call reads as the line count. Since end points into out, out must live
    // until then.
    const double peer = std::strtod(out.c_str(), &end);
    state.counters["lines"] = std::strtod(end, nullptr);
    state.counters["peer_ms"] = peer * 1000.0;
    // Without a peer time there is no ratio counter, which also avoids a division by zero.
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / rounds) / peer;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MillingGCodeOf200kTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
