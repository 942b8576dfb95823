// The tapered parts cutting project with 100 parts: the single path's lists
// built with the vertex tree beside the plain scan of every vertex (both in
// the same run; equal is 1 when both gave the same lists, ratio is tree /
// scan), and the four-axis G-code of the project written to disk beside the
// time gcode-parser (node) takes to read the same file (peer_ms; ratio ours /
// peer).
#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "cam/parts3d/CParts3D.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/CMioMemFile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kParts = 100;
constexpr double kStep = 2.0;

std::filesystem::path DataFolder()
{
    if (const char* dir = std::getenv("OMBRIX_TEST_DATA"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::current_path() / "tests" / "data";
}

void RectFace(CCurve& face, double w, double h)
{
    CCurve outline(1);
    outline.BeginPolyline(0, 0);
    outline.AddPoint(w, 0);
    outline.AddPoint(w, h);
    outline.AddPoint(0, h);
    outline.AddPoint(0, 0);
    MakeRegion(face, outline, true, false, false);
}

// 100 parts of four sizes in one row, left face larger than the right one.
std::unique_ptr<CParts3D> HundredPartProject()
{
    auto project = std::make_unique<CParts3D>();
    for (int i = 0; i < kParts; ++i) {
        auto part = std::make_unique<CTaperedPart>();
        const double w = 16.0 + 4.0 * (i % 4);
        RectFace(part->GetStoredSide(0), w, 8.0);
        RectFace(part->GetStoredSide(1), w - 2.0, 6.0);
        part->ConvertToMillimetres();
        project->AddPart(std::move(part));
    }
    project->m_kerf.type = 2;  // no kerf: the faces as they are
    project->m_pathStep = kStep;
    project->m_pathType = 0;
    project->m_home = CPoint2D(0, 0, 1);
    project->PlaceParts(false);
    project->PrepareWorkingSides();
    return project;
}

// The project's single path built with one search; its file block.
std::string BuildPath(CParts3D& project, VertexSearch search, double& seconds)
{
    CTaperedPath path;
    for (int i = 0; i < project.GetSize(); ++i) {
        CTaperedPart& part = *project.GetAt(i);
        path.AddSideRegion(part.m_workingSides[part.GetReferenceIndex()], 0);
        path.AddSideRegion(part.m_workingSides[part.GetOtherIndex()], 1);
    }
    path.PairRegions(kStep);
    path.SetStartPoint(project.m_home);
    path.SetVertexSearch(search);
    const auto t0 = std::chrono::steady_clock::now();
    path.BuildPoints();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    CMioMemFile file;
    path.Write(file);
    const std::vector<uint8_t> bytes = file.Detach();
    return std::string(bytes.begin(), bytes.end());
}

void BM_BuildPointsOf100Parts(benchmark::State& state)
{
    const std::unique_ptr<CParts3D> project = HundredPartProject();
    double scan = 0.0, tree = 0.0;
    bool equal = true;
    std::size_t points = 0;
    for (auto _ : state) {
        double s = 0.0, t = 0.0;
        const std::string byScan = BuildPath(*project, VertexSearch::Scan, s);
        const std::string byTree = BuildPath(*project, VertexSearch::Tree, t);
        equal = equal && byScan == byTree;
        points = byTree.size();
        scan += s;
        tree += t;
    }
    state.counters["scan_ms"] = 1000.0 * scan / static_cast<double>(state.iterations());
    state.counters["tree_ms"] = 1000.0 * tree / static_cast<double>(state.iterations());
    state.counters["ratio"] = scan > 0.0 ? tree / scan : 0.0;
    state.counters["equal"] = equal ? 1 : 0;
    state.counters["bytes"] = static_cast<double>(points);
}
BENCHMARK(BM_BuildPointsOf100Parts)->Unit(benchmark::kMillisecond)->Iterations(3);

double ParserSeconds(const std::filesystem::path& file, double& lines)
{
    const std::filesystem::path script = DataFolder() / "gcode" / "parse_time.js";
    const std::string out = RunForOutput("node '" + script.string() + "' '" + file.string() + "' 2>/dev/null");
    char* end = nullptr;
    const double seconds = std::strtod(out.c_str(), &end);
    lines = std::strtod(end, nullptr);
    return seconds;
}

void BM_GCodeOf100Parts(benchmark::State& state)
{
    const std::unique_ptr<CParts3D> project = HundredPartProject();
    project->CreateCuttingPath();
    project->FitBlockBetweenTowers();
    project->m_carriageRunX = 5000.0;
    project->BuildMachinePaths();
    project->ProjectToCarriages();
    project->PrepareOutputs();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ombrix-bench-p3d-" + std::to_string(::getpid()) + ".nc");
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(project->WriteGCodeForSimulator(file));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
    }
    double lines = 0;
    const double peer = ParserSeconds(file, lines);
    state.counters["pairs"] = project->m_output[0].GetSize();
    state.counters["lines"] = lines;
    state.counters["peer_ms"] = peer * 1000.0;
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / static_cast<double>(rounds)) / peer;
    std::filesystem::remove(file);
}
BENCHMARK(BM_GCodeOf100Parts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
