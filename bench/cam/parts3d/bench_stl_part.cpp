// STL parts on the rotary axis: the twenty horizontal sections of the quality
// test on a torus of 1,000,000 triangles, beside manifold-3d (npm, run by
// node) slicing the same torus at the same heights; and the 800-slice
// cut-part mesh of a smaller part. The peer times itself inside its process,
// so node's start and the loading of its module are not counted.

#include "BenchProcess.h"
#include "BenchTimes.h"
#include "cam/parts3d/CStlPart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// 2 x kSteps x kTubeSteps = 1,000,000 triangles.
constexpr int kSteps = 1000;
constexpr int kTubeSteps = 500;
constexpr double kMajor = 30.0;
constexpr double kMinor = 10.0;
constexpr int kPlanes = CStlPart::kQualityHeights;
constexpr int kPeerRounds = 3;

// A torus about Z lying on z = 0, its points as floats as the peer holds them.
void MakeTorus(CStlSolid& solid, int n, int m)
{
    solid.triangles.clear();
    auto point = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % n) / n;
        const double v = 2 * std::numbers::pi * (j % m) / m;
        return C3DPoint(static_cast<float>((kMajor + kMinor * std::cos(v)) * std::cos(u)),
                        static_cast<float>((kMajor + kMinor * std::cos(v)) * std::sin(u)),
                        static_cast<float>(kMinor + kMinor * std::sin(v)));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            solid.triangles.AddTriangle(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            solid.triangles.AddTriangle(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    solid.Reset();
}

struct PeerFigures {
    Times times;
    int contours = 0;
};

PeerFigures RunPeer()
{
    const std::filesystem::path script =
        std::filesystem::path(OMBRIX_SOURCE_DIR) / "bench" / "cam" / "parts3d" / "slice_peer.mjs";
    std::ostringstream command;
    command << "node '" << script.string() << "' " << kSteps << ' ' << kTubeSteps << ' ' << kMajor << ' ' << kMinor
            << ' ' << kPlanes << ' ' << kPeerRounds << " 2>/dev/null";
    std::istringstream out(RunForOutput(command.str()));
    PeerFigures f;
    double ms = 0.0, cpuMs = 0.0;
    out >> ms >> cpuMs >> f.contours;
    f.times = {ms / 1000.0, cpuMs / 1000.0};
    return f;
}

void BM_TwentySectionsOfAMillionTriangles(benchmark::State& state)
{
    CStlPart part;
    MakeTorus(part.solid, kSteps, kTubeSteps);
    const C3DBox box = part.solid.GetExtents();
    const double step = box.SizeZ() / (kPlanes + 1);
    int contours = 0;
    Times total;
    int rounds = 0;
    for (auto _ : state) {
        part.ClearSectionCache();
        const Stopwatch round;
        contours = 0;
        for (int i = 1; i <= kPlanes; ++i) {
            int count = 0, closed = 0;
            part.CountSectionContours(box.minZ + i * step, count, closed);
            contours += closed;
        }
        const Times took = round.Elapsed();
        total.wall += took.wall;
        total.cpu += took.cpu;
        ++rounds;
    }
    const PeerFigures peer = RunPeer();
    state.counters["contours"] = contours;
    state.counters["peer_contours"] = peer.contours;
    ReportAgainstPeer(state, total, rounds, peer.times);
}
BENCHMARK(BM_TwentySectionsOfAMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CutPartMesh800Slices(benchmark::State& state)
{
    CStlPart part;
    MakeTorus(part.solid, 200, 100);
    part.sectionAccuracy = 1;
    if (!part.Compute()) {
        state.SkipWithError("the part could not be computed");
        return;
    }
    for (auto _ : state)
        part.BuildFinalSolid();
    state.counters["slices"] = part.GetMeshSliceCount();
    state.counters["triangles"] = part.cutMesh.triangles.GetSize();
}
BENCHMARK(BM_CutPartMesh800Slices)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
