// The lathe cut of a stack of 10 default TwistRot parts (16 rotations x 400
// levels each) written to disk, beside the time gcode-parser (node) takes to
// read the same file (peer_ms; ratio ours / peer). One run of each.
#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/LatheCut.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kStackedParts = 10;

std::filesystem::path StackDataFolder()
{
    if (const char* dir = std::getenv("OMBRIX_TEST_DATA"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::current_path() / "tests" / "data";
}

void BM_LatheCutOf10TwistRotParts(benchmark::State& state)
{
    CStackedParts stack;
    for (int i = 0; i < kStackedParts; ++i) {
        auto part = std::make_unique<CTwistRotPart>();
        part->Generate();
        stack.AddTwistRotPart(-1, std::move(part), "Part " + std::to_string(i + 1));
    }
    // Ten parts of 200 mm lie along the axis: a lathe long enough for them
    // (given to the writer, the stored settings stay as they are).
    CDial3DPreviewSettingValues machine(static_cast<int>(StackedMachine::Lathe));
    machine.MaxXCarrelloMM = 5000.0;
    const CDialGCodeStacked formatter(StackedMachine::Lathe);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ombrix-bench-spt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "stack.nc";
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WriteStackedCutFile(stack, StackedMachine::Lathe, file, formatter, machine));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
    }
    const std::filesystem::path script = StackDataFolder() / "gcode" / "parse_time.js";
    const std::string out = RunForOutput("node '" + script.string() + "' '" + file.string() + "' 2>/dev/null");
    char* end = nullptr;
    const double peer = std::strtod(out.c_str(), &end);
    state.counters["lines"] = std::strtod(end, nullptr);
    state.counters["sections"] = stack.GetAt(0)->GetSectionCount();
    state.counters["peer_ms"] = peer * 1000.0;
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / static_cast<double>(rounds)) / peer;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LatheCutOf10TwistRotParts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
