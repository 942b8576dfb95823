// The untapered outlines of a sliced part: a solid of revolution of about
// 1,000,000 triangles, 500 mm high, cut into 100 slices of 5 mm whose
// sections are taken and whose outlines are united with the slice above and
// grown by 1 mm; beside manifold-3d (npm, node) slicing the same solid at the
// same levels plus shapely uniting the same pairs of sections and buffering
// them by 1 mm (both timed inside their processes). One run.

#include "bench/cam/parts3d/ColumnSolid.h"
#include "BenchProcess.h"
#include "BenchTimes.h"
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/SliceCutting.h"
#include "cam/parts3d/StlPartSections.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// 2 x kAround x (kRings - 1) side triangles and two fans: about 1,000,000.
constexpr int kAround = 1000;
constexpr int kRings = 500;
constexpr double kHeight = 500.0;
constexpr double kSliceThickness = 5.0;
constexpr double kOffset = 1.0;

void BM_UntaperedSlicesOf1MTriangles(benchmark::State& state)
{
    CPartStlSlice part;
    bench_column::MakeSolid(part.solid, kAround, kRings, kHeight);
    part.PlaceSolid();
    part.SlicesThicknessMM = kSliceThickness;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.TipoInterpUntapered = 2;  // no inner section in a 5 mm slice
    part.ApplyMarkersUntapered = 0;
    part.OffsetMoreUntaperedMM = kOffset;
    part.ApplyRefHoleUntapered.fill(0);
    Times total;
    int rounds = 0;
    for (auto _ : state) {
        const Stopwatch round;
        part.ComputeAllSections();
        BuildUntaperedSlices(part);
        const Times took = round.Elapsed();
        total.wall += took.wall;
        total.cpu += took.cpu;
        ++rounds;
    }
    double area = 0.0;
    for (int i = 0; i < part.slices.GetSize(); ++i) {
        CQVKCurves& outline = part.slices[i].Outlines().untaperedOutline;
        for (int k = 0; k < outline.GetSize(); ++k)
            area += GetArea(*outline.GetAt(k));
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ombrix-bench-sliced-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "levels.txt");
        out.precision(12);
        for (int i = 0; i < part.slices.GetSize(); ++i)
            out << part.slices[i].height << '\n';
    }
    const std::filesystem::path rings = folder / "rings.txt";
    std::istringstream slice(RunForOutput("node '" + (bench_column::PeerFolder() / "column_slice_peer.mjs").string() +
                                          "' " + std::to_string(kAround) + ' ' + std::to_string(kRings) + ' ' +
                                          std::to_string(kHeight) + " '" + (folder / "levels.txt").string() + "' '" +
                                          rings.string() + "' 2>/dev/null"));
    double sliceMs = 0.0, sliceCpu = 0.0, contours = 0.0;
    slice >> sliceMs >> sliceCpu >> contours;
    std::istringstream unite(RunForOutput("/usr/bin/python3 '" +
                                          (bench_column::PeerFolder() / "sliced_part_union_peer.py").string() + "' '" +
                                          rings.string() + "' " + std::to_string(kOffset) + " 2>/dev/null"));
    double uniteMs = 0.0, uniteCpu = 0.0, peerArea = 0.0;
    unite >> uniteMs >> uniteCpu >> peerArea;
    state.counters["triangles"] = static_cast<double>(part.solid.triangles.size());
    state.counters["slices"] = part.slices.GetSize();
    state.counters["area"] = area;
    state.counters["peer_area"] = peerArea;
    state.counters["peer_contours"] = contours;
    state.counters["slice_ms"] = sliceMs;
    state.counters["union_ms"] = uniteMs;
    ReportAgainstPeer(state, total, rounds, {(sliceMs + uniteMs) / 1000.0, (sliceCpu + uniteCpu) / 1000.0});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UntaperedSlicesOf1MTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
