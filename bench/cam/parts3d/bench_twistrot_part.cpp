// The default TwistRot part (400 levels of a 16-gon prism, radius 100, 200
// high) generated and written as binary STL, straight and twisted by a
// quarter turn, beside openscad exporting the same 16-gon linear_extrude
// (399 slices, the same twist) in the same run.

#include "BenchProcess.h"
#include "BenchTimes.h"

#include "cam/parts3d/CTwistRotPart.h"
#include "core/model/drawing/CCadDrawing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / ("ombrix_bench_twistrot_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// openscad's export of the same prism, timed as one command.
Times PeerTimes(double twistDegrees, const std::filesystem::path& folder)
{
    const std::filesystem::path scad = folder / "part.scad";
    {
        std::ofstream out(scad);
        // The circumscribed 16-gon, its first corner at 360 / 32 degrees as ours;
        // openscad twists clockwise for a positive angle, so ours is negated.
        out << "rotate([0, 0, 11.25]) linear_extrude(height = 200, slices = 399, twist = " << -twistDegrees
            << ") circle(r = " << 100 / std::cos(std::numbers::pi / 16) << ", $fn = 16);\n";
    }
    return CommandTimes("openscad -o '" + (folder / "peer.stl").string() + "' '" + scad.string() + "' >/dev/null 2>&1");
}

void BM_TwistRotGenerateAndWrite(benchmark::State& state)
{
    const double twist = static_cast<double>(state.range(0));  // degrees at the top
    const auto folder = BenchFolder();
    SetTempFolder(folder);
    const std::filesystem::path stl = folder / "Part.stl";
    Times total;
    int rounds = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const Stopwatch round;
        CTwistRotPart part;
        part.params.twistAngle = {0.0, twist * std::numbers::pi / 180};
        const bool ok = part.Generate() && part.m_mesh.WriteBinary(stl);
        const Times took = round.Elapsed();
        if (!ok) {
            state.SkipWithError("generation or writing failed");
            return;
        }
        total.wall += took.wall;
        total.cpu += took.cpu;
        ++rounds;
        triangles = part.m_mesh.solids[0]->triangles.size();
    }
    const Times peer = PeerTimes(twist, folder);
    state.counters["triangles"] = static_cast<double>(triangles);
    ReportAgainstPeer(state, total, rounds, peer);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_TwistRotGenerateAndWrite)->Arg(0)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
