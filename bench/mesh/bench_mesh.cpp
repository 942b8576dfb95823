// Reading a closed binary STL of 1,000,000 triangles and computing its edge
// statistics (edges, open, flipped, overused), beside admesh --exact reading
// and checking the same file; and the check-and-repair run (read, edge check,
// hole closing, volume) beside admesh --exact --fill-holes, which reads,
// checks, fills and reports the volume. Counters: our time and admesh's, on
// the wall clock and in processor time (the fairer figure on a loaded
// machine), and the ratios ours / admesh of both.

#include "BenchTimes.h"
#include "mesh/CStlFile.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A torus of kRing x kTube quads, two triangles each: closed, one part.
constexpr int kRing = 1000;
constexpr int kTube = 500;

fs::path Scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("ombrix_mesh_bench_" + std::to_string(getpid()) + "_" + name);
}

void AppendFloat(std::string& out, float v)
{
    const uint32_t u = std::bit_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8 & 0xff), static_cast<char>(u >> 16 & 0xff),
                       static_cast<char>(u >> 24 & 0xff)};
    out.append(b, 4);
}

// Corners are computed once each, so that neighbours share them bit for bit.
void WriteTorus(const fs::path& path)
{
    std::vector<std::array<float, 3>> grid(static_cast<std::size_t>(kRing) * kTube);
    for (int i = 0; i < kRing; ++i)
        for (int j = 0; j < kTube; ++j) {
            const double u = 2 * M_PI * i / kRing, v = 2 * M_PI * j / kTube;
            const double r = 100 + 30 * std::cos(v);
            grid[static_cast<std::size_t>(i) * kTube + j] = {static_cast<float>(r * std::cos(u)),
                                                             static_cast<float>(r * std::sin(u)),
                                                             static_cast<float>(30 * std::sin(v))};
        }
    const auto at = [&grid](int i, int j) { return grid[static_cast<std::size_t>(i % kRing) * kTube + j % kTube]; };
    std::string out(80, ' ');
    const uint32_t count = 2u * kRing * kTube;
    out.append(reinterpret_cast<const char*>(&count), 4);
    out.reserve(84 + std::size_t{count} * 50);
    const auto facet = [&out](const std::array<float, 3>& a, const std::array<float, 3>& b,
                              const std::array<float, 3>& c) {
        for (int k = 0; k < 3; ++k)
            AppendFloat(out, 0.0f);
        for (const auto* p : {&a, &b, &c})
            for (float f : *p)
                AppendFloat(out, f);
        out.append(2, '\0');
    };
    for (int i = 0; i < kRing; ++i)
        for (int j = 0; j < kTube; ++j) {
            facet(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            facet(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

void BM_ReadStlAndStatistics(benchmark::State& state)
{
    const fs::path file = Scratch("torus.stl");
    WriteTorus(file);
    Times ours;
    int rounds = 0;
    CStlEdgeStatistics stats;
    for (auto _ : state) {
        const Stopwatch round;
        CStlFile stl;
        if (!stl.Read(file) || stl.solids.size() != 1) {
            state.SkipWithError("the file was not read");
            return;
        }
        stats = stl.solids[0]->GetStatistics();
        benchmark::DoNotOptimize(stats);
        const Times took = round.Elapsed();
        ours.wall += took.wall;
        ours.cpu += took.cpu;
        ++rounds;
    }
    if (stats.open != 0 || stats.flipped != 0 || stats.overused != 0 || stats.edges != 3 * kRing * kTube) {
        state.SkipWithError("the torus did not come out closed");
        return;
    }
    const Times peer = CommandTimes("admesh --exact '" + file.string() + "' >/dev/null 2>&1");
    std::error_code ec;
    fs::remove(file, ec);
    if (rounds == 0)
        return;
    state.counters["triangles"] = 2.0 * kRing * kTube;
    state.counters["edges"] = stats.edges;
    // The peer is admesh --exact.
    ReportAgainstPeer(state, ours, rounds, peer);
}
BENCHMARK(BM_ReadStlAndStatistics)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCheckCloseHolesVolume(benchmark::State& state)
{
    const fs::path file = Scratch("torus_repair.stl");
    WriteTorus(file);
    Times ours;
    int rounds = 0;
    CStlEdgeStatistics stats;
    bool closed = false;
    double volume = 0.0;
    for (auto _ : state) {
        const Stopwatch round;
        CStlFile stl;
        if (!stl.Read(file) || stl.solids.size() != 1) {
            state.SkipWithError("the file was not read");
            return;
        }
        CStlSolid& solid = *stl.solids[0];
        stats = solid.GetStatistics();
        closed = solid.CloseHoles();
        volume = solid.GetVolume(false);
        benchmark::DoNotOptimize(volume);
        const Times took = round.Elapsed();
        ours.wall += took.wall;
        ours.cpu += took.cpu;
        ++rounds;
    }
    // The torus of radii 100 and 30 holds 2 pi^2 100 30^2, less what its flat facets cut off.
    const double expected = 2 * M_PI * M_PI * 100 * 30 * 30;
    if (!closed || stats.open != 0 || std::fabs(std::fabs(volume) - expected) > expected * 1e-3) {
        state.SkipWithError("the torus did not come out closed");
        return;
    }
    const Times peer = CommandTimes("admesh --exact --fill-holes '" + file.string() + "' >/dev/null 2>&1");
    std::error_code ec;
    fs::remove(file, ec);
    if (rounds == 0)
        return;
    state.counters["triangles"] = 2.0 * kRing * kTube;
    state.counters["volume"] = volume;
    // The peer is admesh --exact --fill-holes.
    ReportAgainstPeer(state, ours, rounds, peer);
}
BENCHMARK(BM_ReadCheckCloseHolesVolume)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
