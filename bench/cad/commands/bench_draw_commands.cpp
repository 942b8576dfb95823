// The drawing commands at size: a mouse move of PLINE and of DLINE with 1,000
// vertices drawn (the double line offsets the whole centre line on every
// move), goal 10 ms each; and CONNSEL joining 20,000 shuffled pieces of one
// chain, beside shapely's linemerge of the same pieces in the same run (its
// time is the counter peer_ms, the ratio ours / peer is ratio).
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "BenchProcess.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/draw/DoubleLine.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr int kVertices = 1000;
constexpr int kPieces = 20000;

struct Engine : BenchEngine {
    Engine()
    {
        drawing.Attach("", nullptr);
        host.window = CRect2D(0, 0, 1000, 500);
        host.width = 1000;
        host.height = 500;
        Start();
    }
};

// The vertices of a zigzag: no two segments cross, none is parallel to its neighbour.
std::string ZigzagPoint(int i)
{
    return std::to_string(i * 10) + "," + std::to_string((i % 2) * 7);
}

void DrawVertices(CadViewCore& core, const char* keyword)
{
    core.RunCommandString(keyword);
    for (int i = 0; i < kVertices; ++i)
        core.RunCommandString(ZigzagPoint(i));
}

void MoveWithVertices(benchmark::State& state, const char* keyword)
{
    Engine e;
    DrawVertices(*e.core, keyword);
    if (e.core->Punti.GetSize() != kVertices) {
        state.SkipWithError("the vertices were not all taken");
        return;
    }
    double y = 0.0;
    for (auto _ : state) {
        y = y > 50.0 ? 0.0 : y + 1.0;
        e.core->MouseMove(CPoint2D(kVertices * 10.0, y));
        benchmark::DoNotOptimize(e.core->CurvaDin1.path);
    }
    state.counters["vertices"] = kVertices;
}

void BM_PlineMouseMove1000(benchmark::State& state)
{
    MoveWithVertices(state, "PLINE");
}
BENCHMARK(BM_PlineMouseMove1000)->Unit(benchmark::kMillisecond);

void BM_DlineMouseMove1000(benchmark::State& state)
{
    MoveWithVertices(state, "DLINE 5 5 Y B A");
}
BENCHMARK(BM_DlineMouseMove1000)->Unit(benchmark::kMillisecond);

// Sides not broken where they cross: the plain offset of the whole centre
// line on every move (the kept offsets hold only for broken sides).
void BM_DlineUnbrokenMouseMove1000(benchmark::State& state)
{
    MoveWithVertices(state, "DLINE 5 5 N B A");
}
BENCHMARK(BM_DlineUnbrokenMouseMove1000)->Unit(benchmark::kMillisecond);

// The same move offsetting the whole centre line, as the rubber band did
// before it kept the offsets of the drawn part: PLINE's rubber band and the
// double line about it, the peer of the one above.
void BM_DlineWholeOffset1000(benchmark::State& state)
{
    Engine e;
    DrawVertices(*e.core, "PLINE");
    double y = 0.0;
    CQVKCurves sides;
    for (auto _ : state) {
        y = y > 50.0 ? 0.0 : y + 1.0;
        e.core->MouseMove(CPoint2D(kVertices * 10.0, y));
        BuildDoubleLine(e.core->CurvaDin1, {5, 5, 3, 1}, sides);
        benchmark::DoNotOptimize(sides.GetSize());
    }
}
BENCHMARK(BM_DlineWholeOffset1000)->Unit(benchmark::kMillisecond);

// The chain's pieces, shuffled, every third one reversed, as "x1 y1 x2 y2" lines.
std::vector<std::array<double, 4>> ShuffledPieces()
{
    std::vector<std::array<double, 4>> pieces;
    for (int i = 0; i < kPieces; ++i) {
        const double x1 = i * 10.0, y1 = (i % 2) * 7.0, x2 = (i + 1) * 10.0, y2 = ((i + 1) % 2) * 7.0;
        if (i % 3 == 0)
            pieces.push_back({x2, y2, x1, y1});
        else
            pieces.push_back({x1, y1, x2, y2});
    }
    std::mt19937 random(42);
    std::shuffle(pieces.begin(), pieces.end(), random);
    return pieces;
}

// shapely's linemerge of the same pieces: seconds per run, the best of three.
double ShapelySeconds(const std::vector<std::array<double, 4>>& pieces)
{
    const auto folder = std::filesystem::temp_directory_path();
    const auto data = folder / ("ombrix_connsel_" + std::to_string(getpid()) + ".txt");
    const auto script = folder / ("ombrix_connsel_" + std::to_string(getpid()) + ".py");
    {
        std::ofstream out(data);
        for (const auto& p : pieces)
            out << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3] << '\n';
        std::ofstream py(script);
        py << "import sys, time\n"
              "from shapely.geometry import LineString\n"
              "from shapely.ops import linemerge\n"
              "lines = []\n"
              "for row in open(sys.argv[1]):\n"
              "    a = [float(v) for v in row.split()]\n"
              "    lines.append(LineString([(a[0], a[1]), (a[2], a[3])]))\n"
              "best = None\n"
              "for _ in range(3):\n"
              "    t = time.perf_counter()\n"
              "    merged = linemerge(lines)\n"
              "    d = time.perf_counter() - t\n"
              "    best = d if best is None else min(best, d)\n"
              "print(best, len(getattr(merged, 'geoms', [merged])))\n";
    }
    const std::string out = RunForOutput("/usr/bin/python3 '" + script.string() + "' '" + data.string() + "'");
    std::filesystem::remove(data);
    std::filesystem::remove(script);
    return std::atof(out.c_str());
}

void BM_ConnselShuffled20k(benchmark::State& state)
{
    const std::vector<std::array<double, 4>> pieces = ShuffledPieces();
    const double peer = ShapelySeconds(pieces);
    double total = 0.0;
    long long rounds = 0;
    int remaining = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        for (const auto& p : pieces) {
            CCurve* c = e->drawing.curves->AddNewCurve(nullptr);
            c->MakeSegment(CPoint2D(p[0], p[1]), CPoint2D(p[2], p[3]), CurveKind::Line);
            c->SetSelected(true, 1);
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        e->core->RunCommandString("CONNSEL 0.001");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
        state.PauseTiming();
        remaining = 0;
        for (int i = 0; i < e->drawing.curves->GetSize(); ++i)
            if (!e->drawing.curves->GetAt(i)->IsErased())
                ++remaining;
        e.reset();
        state.ResumeTiming();
    }
    state.counters["pieces_after"] = remaining;
    state.counters["peer_ms"] = peer * 1000.0;
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / rounds) / peer;
}
BENCHMARK(BM_ConnselShuffled20k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
