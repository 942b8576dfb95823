// STL parts on the rotary axis: the twenty horizontal sections of the quality
// test on a torus of 1,000,000 triangles, beside manifold-3d (npm, run by
// node) slicing the same torus at the same heights; and the 800-slice
// cut-part mesh of a smaller part. The peer times itself inside its process,
// so node's start and the loading of its module are not counted.

#include "BenchProcess.h"
#include "BenchTimes.h"
#include "cam/parts3d/CStlPart.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/CPointList.h"
#include "mesh/CMeshPlaneSection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The same twenty cuts of the torus through the mesh plane section alone:
// every triangle walked per plane beside the height index (built once,
// counted in its time), their segments compared one by one; the cut
// segments only (seg) and the cuts chained into polylines (all).
void BM_TwentyCutsWalkAgainstIndex(benchmark::State& state)
{
    CStlSolid solid;
    MakeTorus(solid, kSteps, kTubeSteps);
    const C3DBox box = solid.GetExtents();
    const double step = box.SizeZ() / (kPlanes + 1);
    const auto cuts = [&](const CMeshHeightIndex* index, bool chain, std::vector<std::pair<C3DPoint, C3DPoint>>* keep) {
        CMeshPlaneSection cut(index);
        for (int i = 1; i <= kPlanes; ++i) {
            const C3DPoint at(0.0, 0.0, box.minZ + i * step);
            if (chain) {
                C3DPolylineList polylines;
                cut.SectionToPolylines(solid, at, polylines, false, SectionChaining::General);
            } else {
                CPointList points;
                cut.SectionToPoints(solid, at, points);
                if (keep)
                    keep->insert(keep->end(), cut.Segments().begin(), cut.Segments().end());
            }
        }
    };
    double walkSeg = 0, indexSeg = 0, walkAll = 0, indexAll = 0;
    bool equal = true;
    int rounds = 0;
    for (auto _ : state) {
        std::vector<std::pair<C3DPoint, C3DPoint>> walked, indexed;
        Stopwatch t0;
        cuts(nullptr, false, &walked);
        walkSeg += t0.Elapsed().cpu;
        Stopwatch t1;
        {
            const CMeshHeightIndex index(solid);
            cuts(&index, false, &indexed);
        }
        indexSeg += t1.Elapsed().cpu;
        equal = equal && walked.size() == indexed.size() &&
                std::equal(walked.begin(), walked.end(), indexed.begin(), [](const auto& a, const auto& b) {
                    return a.first.x == b.first.x && a.first.y == b.first.y && a.first.z == b.first.z &&
                           a.second.x == b.second.x && a.second.y == b.second.y && a.second.z == b.second.z;
                });
        Stopwatch t2;
        cuts(nullptr, true, nullptr);
        walkAll += t2.Elapsed().cpu;
        Stopwatch t3;
        {
            const CMeshHeightIndex index(solid);
            cuts(&index, true, nullptr);
        }
        indexAll += t3.Elapsed().cpu;
        ++rounds;
    }
    state.counters["walk_seg_cpu_ms"] = 1000.0 * walkSeg / rounds;
    state.counters["index_seg_cpu_ms"] = 1000.0 * indexSeg / rounds;
    state.counters["walk_all_cpu_ms"] = 1000.0 * walkAll / rounds;
    state.counters["index_all_cpu_ms"] = 1000.0 * indexAll / rounds;
    state.counters["equal"] = equal ? 1 : 0;
}
BENCHMARK(BM_TwentyCutsWalkAgainstIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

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
