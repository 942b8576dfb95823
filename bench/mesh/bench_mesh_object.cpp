// Showing a solid of 1,000,000 triangles in TessaroTools' 3D preview: the
// mesh object takes the solid's triangles (SetMesh, with its sharp edges) and
// builds its face and edge vertex data, beside admesh --exact reading and
// checking the same solid from its STL file. Counters: our time and
// admesh's, wall clock and processor time, the ratios ours / admesh, and the
// processor time of SetMesh alone.

#include "TorusSolid.h"
#include "BenchTimes.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CStlFile.h"

#include "core/model/base/ProgramVariant.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A torus of kRing x kTube quads, two triangles each: closed, one part.
constexpr int kRing = 1000;
constexpr int kTube = 500;

void BM_MeshObjectVertexData(benchmark::State& state)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    CStlFile file;
    BuildTorus(*file.solids.AddNewSolid(), kRing, kTube, 100.0, 30.0);
    const fs::path path = fs::temp_directory_path() / ("ombrix_mesh_object_bench_" + std::to_string(getpid()) + ".stl");
    if (!file.WriteBinary(path)) {
        state.SkipWithError("the STL file was not written");
        return;
    }
    C3DTriangleArray& triangles = file.solids[0]->triangles;
    Times ours;
    int rounds = 0;
    std::size_t vertices = 0;
    // The processor time of SetMesh (the sharp edges) alone.
    double setMeshCpu = 0.0;
    for (auto _ : state) {
        const Stopwatch round;
        C3DMeshObject mesh;
        mesh.SetMesh(triangles, true, true);
        setMeshCpu += round.Elapsed().cpu;
        mesh.BuildBlocks(255);
        vertices = mesh.faceVertices.size();
        benchmark::DoNotOptimize(mesh.faceVertices.data());
        const Times took = round.Elapsed();
        ours.wall += took.wall;
        ours.cpu += took.cpu;
        ++rounds;
    }
    const Times peer = CommandTimes("admesh --exact '" + path.string() + "' >/dev/null 2>&1");
    std::error_code ec;
    fs::remove(path, ec);
    if (rounds == 0)
        return;
    if (vertices != 3u * 2 * kRing * kTube) {
        state.SkipWithError("the vertex data is not complete");
        return;
    }
    state.counters["triangles"] = 2.0 * kRing * kTube;
    state.counters["set_mesh_cpu_ms"] = setMeshCpu * 1000.0 / rounds;
    // The peer is admesh --exact.
    ReportAgainstPeer(state, ours, rounds, peer);
}
BENCHMARK(BM_MeshObjectVertexData)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
