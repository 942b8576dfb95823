// The STL tools without their windows, each beside a peer in the same run:
//  - the check-and-repair tool loading a closed binary STL of 1,000,000
//    triangles, breaking it into parts and checking the part, beside
//    admesh -e (read and check with exact matching) on the same file;
//  - the automatic split of a 200,000-triangle solid into a 3 x 3 x 1 grid,
//    beside manifold-3d (npm, run by node) intersecting the same solid with
//    the same nine cells;
//  - a negative box mold of a 200,000-triangle part with 8 reference holes
//    (both halves built and drilled), beside manifold-3d taking the part from
//    the same two blocks and then the same 8 cylinders from each half.
// The node peer times itself inside its process (node's start, loading the
// module and reading the files are not counted; turning the meshes into its
// solids is given apart as peer_load_ms); both sides run one untimed round
// first. Counters: our time and the peer's per round, on the wall clock and
// in processor time (the fairer figure on a loaded machine), and the ratios
// ours / peer's.

#include "BenchProcess.h"
#include "BenchTimes.h"
#include "TorusSolid.h"
#include "mesh/CStlFile.h"
#include "mesh/tools/CReferenceHoleList.h"
#include "mesh/tools/CStlDoctor.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/CStlSplit.h"
#include "mesh/tools/MoldBuilder.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/IniFilePath.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kMajorRadius = 100.0;
constexpr double kMinorRadius = 30.0;
// 2 x 1000 x 500 = 1,000,000 triangles for the check.
constexpr int kLargeRing = 1000;
constexpr int kLargeTube = 500;
// 2 x 400 x 250 = 200,000 triangles for the split and the mold.
constexpr int kRing = 400;
constexpr int kTube = 250;
constexpr int kPeerRounds = 3;

// The mold: parting plane just off the torus's middle, so that no corner of
// the part lies in it; the holes sit in the border, clear of the part.
constexpr double kPartingPlane = 0.37;
constexpr double kBlockHeight = 50.0;
constexpr double kBorder = 30.0;
constexpr int kHoleCount = 8;
constexpr double kHoleInset = 15.0;

// A folder of this run's own: its files and the settings (OMBRIX_HOME), so
// that the user's settings are neither read nor changed.
fs::path Scratch()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("ombrix_mesh_tools_bench_" + std::to_string(getpid()));
        fs::create_directories(d);
        setenv("OMBRIX_HOME", (d / "home").c_str(), 1);
        fs::create_directories(IniFilePath().GetPath().parent_path());
        // Files are read as millimetres, never asking.
        IniFilePath().IniWriteString(CStlSettings::kSection, "InputUnitType",
                                     std::to_string(static_cast<int>(StlInputUnit::Millimetres)));
        return d;
    }();
    return dir;
}

struct ScratchCleaner {
    ~ScratchCleaner()
    {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("ombrix_mesh_tools_bench_" + std::to_string(getpid())), ec);
    }
} cleaner;

bool WriteSolid(const CStlSolid& solid, const fs::path& path)
{
    CStlFile file;
    file.solids.AddSolidCopy(solid);
    return file.WriteBinary(path);
}

void Move(CStlSolid& solid, double dx, double dy, double dz)
{
    CTransform3D t;
    t.Translate(dx, dy, dz, 0);
    solid.Transform(t);
    solid.InvalidateCache();
}

struct PeerFigures {
    Times times;  // milliseconds
    double loadMs = 0.0;
    double pieces = 0.0;
    double triangles = 0.0;
};

// The node peer prints "ms cpu_ms load_ms pieces triangles".
PeerFigures RunPeer(const std::string& arguments)
{
    const fs::path script = fs::path(OMBRIX_SOURCE_DIR) / "bench" / "mesh" / "peer" / "tools_peer.mjs";
    std::istringstream out(RunForOutput("node '" + script.string() + "' " + arguments + " 2>/dev/null"));
    PeerFigures f;
    out >> f.times.wall >> f.times.cpu >> f.loadMs >> f.pieces >> f.triangles;
    return f;
}

// Ours (seconds over rounds) beside the peer's per round (milliseconds).
void ReportAgainstNodePeer(benchmark::State& state, Times ours, int rounds, const PeerFigures& peer)
{
    ReportAgainstPeer(state, ours, rounds, Times{peer.times.wall / 1000.0, peer.times.cpu / 1000.0});
    state.counters["peer_load_ms"] = peer.loadMs;
    state.counters["peer_pieces"] = peer.pieces;
    state.counters["peer_triangles"] = peer.triangles;
}

void Add(Times& total, const Times& took)
{
    total.wall += took.wall;
    total.cpu += took.cpu;
}

// --- the check ------------------------------------------------------------------------------------------

// Load, break into parts, select the part and compute the figures the window shows.
std::optional<StlSolidInfo> CheckFile(const fs::path& file, int32_t& parts)
{
    CStlDoctor doctor;
    if (!doctor.AddFile(file))
        return std::nullopt;
    parts = doctor.PartCount();
    doctor.Select(0);
    return doctor.SelectedInfo();
}

void BM_DoctorCheck(benchmark::State& state)
{
    const fs::path file = Scratch() / "torus_1m.stl";
    {
        CStlSolid torus;
        BuildTorus(torus, kLargeRing, kLargeTube, kMajorRadius, kMinorRadius);
        if (!WriteSolid(torus, file)) {
            state.SkipWithError("the torus was not written");
            return;
        }
    }
    int32_t parts = 0;
    std::optional<StlSolidInfo> info = CheckFile(file, parts);
    benchmark::DoNotOptimize(info);
    Times ours;
    int rounds = 0;
    for (auto _ : state) {
        const Stopwatch round;
        info = CheckFile(file, parts);
        benchmark::DoNotOptimize(info);
        Add(ours, round.Elapsed());
        ++rounds;
    }
    if (!info || parts != 1 || info->verdict != StlVerdict::Good) {
        state.SkipWithError("the torus was not checked as one good part");
        return;
    }
    CommandTimes("admesh -e '" + file.string() + "' >/dev/null 2>&1");
    Times peer;
    for (int i = 0; i < kPeerRounds; ++i)
        Add(peer, CommandTimes("admesh -e '" + file.string() + "' >/dev/null 2>&1"));
    peer.wall /= kPeerRounds;
    peer.cpu /= kPeerRounds;
    fs::remove(file);
    state.counters["triangles"] = 2.0 * kLargeRing * kLargeTube;
    // The peer is admesh -e, a process of its own (its start counted), one untimed round first.
    ReportAgainstPeer(state, ours, rounds, peer);
}
BENCHMARK(BM_DoctorCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the automatic split ----------------------------------------------------------------------------------

void BM_SplitAutoGrid(benchmark::State& state)
{
    CStlSolid torus;
    BuildTorus(torus, kRing, kTube, kMajorRadius, kMinorRadius);
    const fs::path file = Scratch() / "torus_split.stl";
    if (!WriteSolid(torus, file)) {
        state.SkipWithError("the torus was not written");
        return;
    }
    CStlSplitAuto split;
    split.path = file.string();
    split.mode = StlSplitMode::PartCount;
    split.count = {3, 3, 1};
    // Each round cuts a fresh copy of the solid, as read from its file.
    const auto divide = [&](Times* total) {
        split.source.solids.clear();
        split.source.solids.AddSolidCopy(torus);
        const Stopwatch round;
        const bool ok = split.Divide();
        if (total != nullptr)
            Add(*total, round.Elapsed());
        return ok;
    };
    divide(nullptr);
    Times ours;
    int rounds = 0;
    for (auto _ : state) {
        if (!divide(&ours)) {
            state.SkipWithError("the solid was not divided");
            return;
        }
        ++rounds;
    }
    double triangles = 0.0;
    for (const auto& piece : split.pieces)
        for (const auto& solid : piece->solids)
            triangles += static_cast<double>(solid->triangles.size());
    std::ostringstream args;
    args << "split '" << file.string() << "' 3 3 1 " << CStlSplitAuto::kCellMargin << ' ' << kPeerRounds;
    const PeerFigures peer = RunPeer(args.str());
    fs::remove(file);
    state.counters["triangles"] = 2.0 * kRing * kTube;
    state.counters["pieces"] = static_cast<double>(split.pieces.size());
    state.counters["piece_triangles"] = triangles;
    ReportAgainstNodePeer(state, ours, rounds, peer);
}
BENCHMARK(BM_SplitAutoGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the negative box mold with reference holes ----------------------------------------------------------

struct MoldRun {
    CMoldBuilder builder;
    CReferenceHoleList holes;
    std::vector<int> missed;
    bool built = false;
};

MoldSettings BoxMold()
{
    MoldSettings s;
    s.plane = MoldPlane::XY;
    s.distance = kPartingPlane;
    s.type = MoldType::Negative;
    s.shape = MoldShape::Box;
    s.heightA = s.heightB = kBlockHeight;
    s.borderLeft = s.borderRight = s.borderBottom = s.borderTop = kBorder;
    return s;
}

// Both halves, the 8 holes placed along the box outline, and all of them drilled.
void MakeMold(const CStlFile& part, MoldRun& run)
{
    run.built = run.builder.Build(part, {}, BoxMold());
    if (!run.built)
        return;
    CReferenceHole model;  // 6 mm across, 6 mm into each half
    if (!run.holes.PlaceAutomatically(*run.builder.outline, MoldShape::Box, kHoleCount, kHoleInset, model)) {
        run.built = false;
        return;
    }
    run.missed = run.holes.DrillAll(run.builder.moldA, run.builder.moldB, run.builder.planeHeight);
}

void BM_NegativeBoxMoldWithHoles(benchmark::State& state)
{
    CStlFile part;
    BuildTorus(*part.solids.AddNewSolid(), kRing, kTube, kMajorRadius, kMinorRadius);
    // The peer's inputs, from an untimed first round: the part in the molds'
    // final place, the blocks' sizes and the holes' cylinders as drilled.
    const fs::path dir = Scratch() / "mold";
    fs::create_directories(dir);
    double width = 0.0, depth = 0.0;
    {
        MoldRun first;
        MakeMold(part, first);
        if (!first.built || first.holes.holes.size() != kHoleCount) {
            state.SkipWithError("the first mold was not built");
            return;
        }
        CStlSolidArray copy;
        CStlSolid& placed = *copy.AddSolidCopy(*part.solids[0]);
        placed.InvalidateCache();
        const C3DBox box = placed.GetExtents();
        const C3DPoint& shift = first.builder.shift;
        Move(placed, shift.x - box.minX, shift.y - box.minY, shift.z - box.minZ);
        width = box.SizeX() + 2 * kBorder;
        depth = box.SizeY() + 2 * kBorder;
        bool written = WriteSolid(placed, dir / "part.stl");
        // The cylinders are built against the undrilled halves' boxes: a new build.
        MoldRun fresh;
        fresh.built = fresh.builder.Build(part, {}, BoxMold());
        const C3DBox boxA = fresh.builder.moldA.solids.GetExtents();
        const C3DBox boxB = fresh.builder.moldB.solids.GetExtents();
        const double tolerance = CStlSettings().tolerance;
        for (std::size_t i = 0; i < first.holes.holes.size(); ++i) {
            CStlSolidArray cylinder;
            written = fresh.built &&
                      first.holes.holes[i].AddCylinderTo(cylinder, boxA, boxB, fresh.builder.planeHeight, tolerance) &&
                      cylinder.size() == 1 && WriteSolid(*cylinder[0], dir / ("hole" + std::to_string(i) + ".stl")) &&
                      written;
        }
        if (!written) {
            state.SkipWithError("the peer's inputs were not written");
            return;
        }
    }
    Times ours;
    int rounds = 0;
    double triangles = 0.0;
    for (auto _ : state) {
        MoldRun run;
        const Stopwatch round;
        MakeMold(part, run);
        Add(ours, round.Elapsed());
        ++rounds;
        if (!run.built || !run.missed.empty() || run.builder.moldA.solids.size() != 1 ||
            run.builder.moldB.solids.size() != 1) {
            state.SkipWithError("the mold was not built with all its holes");
            return;
        }
        triangles = static_cast<double>(run.builder.moldA.solids[0]->triangles.size() +
                                        run.builder.moldB.solids[0]->triangles.size());
    }
    std::ostringstream args;
    args << "mold '" << dir.string() << "' " << kHoleCount << ' ' << width << ' ' << depth << ' ' << kBlockHeight << ' '
         << kBlockHeight << ' ' << kPeerRounds;
    const PeerFigures peer = RunPeer(args.str());
    fs::remove_all(dir);
    state.counters["triangles"] = 2.0 * kRing * kTube;
    state.counters["mold_triangles"] = triangles;
    ReportAgainstNodePeer(state, ours, rounds, peer);
}
BENCHMARK(BM_NegativeBoxMoldWithHoles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
