// Union and difference of two overlapping spheres of 100,000 triangles each,
// beside manifold-3d (npm, run by node) doing the same on the same spheres.
// The peer times itself inside its process, so node's start and the loading
// of its module are not counted; both sides run one untimed round first. Counters: our time per operation, the
// peer's, and the ratio ours / peer's.

#include "BenchProcess.h"
#include "BenchTimes.h"
#include "mesh/CStlSolid.h"
#include "mesh/ops/CStlMeshOperation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// 2 x kSegments x (kRings - 1) = 100,000 triangles a sphere.
constexpr int kSegments = 250;
constexpr int kRings = 201;
constexpr double kRadius = 50.0;
// The second sphere's centre: off every axis, so no face of one lies in a face of the other.
constexpr double kDx = 20.0, kDy = 13.0, kDz = 9.0;
constexpr int kPeerRounds = 3;

// Poles on z, rings of latitude, segments of longitude; the peer builds the same.
std::unique_ptr<CStlSolid> Sphere(double cx, double cy, double cz)
{
    auto solid = std::make_unique<CStlSolid>();
    std::vector<C3DPoint> v;
    v.emplace_back(cx, cy, cz + kRadius);
    for (int i = 1; i < kRings; ++i) {
        const double phi = M_PI * i / kRings;
        for (int j = 0; j < kSegments; ++j) {
            const double theta = 2 * M_PI * j / kSegments;
            // The peer holds its points as floats: so do we, for the same input.
            v.emplace_back(static_cast<float>(cx + kRadius * std::sin(phi) * std::cos(theta)),
                           static_cast<float>(cy + kRadius * std::sin(phi) * std::sin(theta)),
                           static_cast<float>(cz + kRadius * std::cos(phi)));
        }
    }
    v.emplace_back(cx, cy, cz - kRadius);
    for (C3DPoint& p : v)
        p = C3DPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    const auto ring = [](int i, int j) { return static_cast<std::size_t>(1 + (i - 1) * kSegments + j % kSegments); };
    const std::size_t south = 1 + static_cast<std::size_t>(kRings - 1) * kSegments;
    C3DTriangleArray& t = solid->triangles;
    t.reserve(2u * kSegments * (kRings - 1));
    for (int j = 0; j < kSegments; ++j)
        t.AddTriangle(v[0], v[ring(1, j)], v[ring(1, j + 1)]);
    for (int i = 1; i < kRings - 1; ++i)
        for (int j = 0; j < kSegments; ++j) {
            t.AddTriangle(v[ring(i, j)], v[ring(i + 1, j)], v[ring(i + 1, j + 1)]);
            t.AddTriangle(v[ring(i, j)], v[ring(i + 1, j + 1)], v[ring(i, j + 1)]);
        }
    for (int j = 0; j < kSegments; ++j)
        t.AddTriangle(v[south], v[ring(kRings - 1, j + 1)], v[ring(kRings - 1, j)]);
    t.extents.Reset();
    solid->Reset();
    return solid;
}

struct PeerFigures {
    double unionMs = 0.0;
    double differenceMs = 0.0;
    double unionCpuMs = 0.0;
    double differenceCpuMs = 0.0;
};

PeerFigures RunPeer()
{
    const std::filesystem::path script =
        std::filesystem::path(OMBRIX_SOURCE_DIR) / "bench" / "mesh" / "peer" / "boolean_peer.mjs";
    std::ostringstream command;
    command << "node '" << script.string() << "' " << kSegments << ' ' << kRings << ' ' << kRadius << ' ' << kDx << ' '
            << kDy << ' ' << kDz << ' ' << kPeerRounds << " 2>/dev/null";
    std::istringstream out(RunForOutput(command.str()));
    PeerFigures f;
    out >> f.unionMs >> f.differenceMs >> f.unionCpuMs >> f.differenceCpuMs;
    return f;
}

// Wall clock and processor time (the fairer figure on a loaded machine) of both.
void Report(benchmark::State& state, Times ours, Times peer)
{
    state.counters["ms"] = ours.wall;
    state.counters["cpu_ms"] = ours.cpu;
    state.counters["peer_ms"] = peer.wall;
    state.counters["peer_cpu_ms"] = peer.cpu;
    state.counters["ratio"] = peer.wall > 0.0 ? ours.wall / peer.wall : 0.0;
    state.counters["cpu_ratio"] = peer.cpu > 0.0 ? ours.cpu / peer.cpu : 0.0;
}

template <bool kUnion>
void BM_SphereBoolean(benchmark::State& state)
{
    Times total;
    int rounds = 0;
    std::size_t triangles = 0;
    {
        // A first round, untimed, as the peer has: the process's first large
        // allocations fault their pages in once.
        auto a = Sphere(0, 0, 0);
        auto b = Sphere(kDx, kDy, kDz);
        CStlSolidArray out;
        CStlMeshOperation engine;
        benchmark::DoNotOptimize(kUnion ? engine.Union(*a, *b, out, false) : engine.Difference(*a, *b, out, false));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto a = Sphere(0, 0, 0);
        auto b = Sphere(kDx, kDy, kDz);
        CStlSolidArray out;
        state.ResumeTiming();
        const Stopwatch round;
        CStlMeshOperation engine;
        const bool ok = kUnion ? engine.Union(*a, *b, out, false) : engine.Difference(*a, *b, out, false);
        const Times took = round.Elapsed();
        total.wall += took.wall;
        total.cpu += took.cpu;
        ++rounds;
        if (!ok || out.size() != 1) {
            state.SkipWithError("the operation gave no single solid");
            return;
        }
        triangles = out[0]->triangles.size();
    }
    const PeerFigures peer = RunPeer();
    state.counters["triangles"] = static_cast<double>(triangles);
    const Times ours{total.wall / rounds * 1000.0, total.cpu / rounds * 1000.0};
    const Times theirs = kUnion ? Times{peer.unionMs, peer.unionCpuMs} : Times{peer.differenceMs, peer.differenceCpuMs};
    Report(state, ours, theirs);
}

void BM_SphereUnion(benchmark::State& state)
{
    BM_SphereBoolean<true>(state);
}
void BM_SphereDifference(benchmark::State& state)
{
    BM_SphereBoolean<false>(state);
}
BENCHMARK(BM_SphereUnion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SphereDifference)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
