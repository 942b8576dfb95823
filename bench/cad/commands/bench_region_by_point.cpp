// Region by inner point, headless: a click inside a wavy outline of 10,000
// lines, and inside one cell of a grid of about 100,000 lines (each cell side
// its own line). Beside them the peer: shapely polygonizing the same lines
// and finding the face that holds the same point, timed inside its own
// process (ms, the best of three).
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "BenchProcess.h"
#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Line {
    double x1, y1, x2, y2;
};

constexpr int kWavyLines = 10000;
// 224 x 224 cells: 2 x 224 x 225 = 100,800 lines.
constexpr int kGridCells = 224;
constexpr double kCell = 10.0;

// A closed ring about the origin whose radius swings twelve times between 95 and 105.
std::vector<Line> WavyOutline()
{
    std::vector<Line> out;
    const auto at = [](int i) {
        const double a = 2 * std::numbers::pi * i / kWavyLines;
        const double r = 100.0 + 5.0 * std::sin(12.0 * a);
        return std::pair{r * std::cos(a), r * std::sin(a)};
    };
    for (int i = 0; i < kWavyLines; ++i) {
        const auto [x1, y1] = at(i);
        const auto [x2, y2] = at((i + 1) % kWavyLines);
        out.push_back({x1, y1, x2, y2});
    }
    return out;
}

// Each pass adds one horizontal and one vertical side; j = 0, i = 0 gives (0,0)-(10,0) and
// (0,0)-(0,10). Neighbouring cells share the side between them, so no line is doubled.
std::vector<Line> Grid()
{
    std::vector<Line> out;
    for (int j = 0; j <= kGridCells; ++j)
        for (int i = 0; i < kGridCells; ++i) {
            out.push_back({i * kCell, j * kCell, (i + 1) * kCell, j * kCell});
            out.push_back({j * kCell, i * kCell, j * kCell, (i + 1) * kCell});
        }
    return out;
}

// The lines in a drawing shown whole, REGION_BY_IP waiting for its click.
struct Scene : BenchEngine {
    // The order matters: the extents need the lines, the window needs the extents, and the engine
    // starts on a host that already has its window.
    explicit Scene(const std::vector<Line>& lines)
    {
        drawing.Attach("", nullptr);
        CQVKCurves& curves = *drawing.curves;
        for (const Line& l : lines)
            curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(l.x1, l.y1), CPoint2D(l.x2, l.y2), CurveKind::Line);
        curves.RecalcExtents(false);
        CRect2D r = curves.GetExtentsRect();
        r.InflatePercent(10);
        // Without this RefreshView returns at once and marks no line as drawn, and picks look only
        // at drawn entities.
        host.markDrawn = true;
        host.window = r;
        Start();
        host.RefreshView(true);
        drawing.ResetUndoStep();
    }
};

// Times the command together with its click. Cancelling and undoing run with the clock stopped and
// put the drawing back, so that a later round does not start with the region of an earlier one.
void ClickRegion(benchmark::State& state, const std::vector<Line>& lines, const CPoint2D& inside)
{
    Scene scene(lines);
    for (auto _ : state) {
        scene.core->RunCommandString("REGION_BY_IP");
        scene.core->DispatchClick(inside);
        state.PauseTiming();
        scene.core->CancelCommand(1);
        scene.drawing.Undo();
        state.ResumeTiming();
    }
}

void BM_RegionByPointWavy10000(benchmark::State& state)
{
    // The point lies about 2.2 units from the centre, far inside the smallest radius of 95.
    ClickRegion(state, WavyOutline(), CPoint2D(1, 2));
}
BENCHMARK(BM_RegionByPointWavy10000)->Unit(benchmark::kMillisecond);

void BM_RegionByPointGridCell(benchmark::State& state)
{
    // This is (1005, 1005), the middle of the cell from 1000 to 1010 both ways, so the click
    // touches no line.
    ClickRegion(state, Grid(), CPoint2D(kCell * 100.5, kCell * 100.5));
}
BENCHMARK(BM_RegionByPointGridCell)->Unit(benchmark::kMillisecond);

// The peer on the same lines: polygonize, then the face that holds the point.
void BM_ShapelyPeer(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_region_by_point";
    std::filesystem::create_directories(dir);
    const auto write = [&dir](const char* name, const std::vector<Line>& lines) {
        std::ofstream out(dir / name);
        // Seventeen digits bring every double back unchanged, so the peer works on the same
        // coordinates; the default of six would round them.
        out.precision(17);
        for (const Line& l : lines)
            out << l.x1 << ' ' << l.y1 << ' ' << l.x2 << ' ' << l.y2 << '\n';
        return (dir / name).string();
    };
    const std::string wavy = write("wavy.txt", WavyOutline()), grid = write("grid.txt", Grid());
    const std::filesystem::path script = dir / "peer.py";
    {
        // The enclosing block closes the stream, so the whole script is on disk before Python
        // opens it.
        std::ofstream out(script);
        // Reading the file and building the LineStrings stay outside the script's timer; the
        // union, the polygonizing and the search for the face are inside it.
        out << "import sys, time\n"
               "from shapely.geometry import LineString, Point\n"
               "from shapely.ops import polygonize, unary_union\n"
               "def face(path, x, y):\n"
               "    lines = [LineString([(a, b), (c, d)]) for a, b, c, d in\n"
               "             (map(float, l.split()) for l in open(path) if l.strip())]\n"
               "    p = Point(x, y)\n"
               "    t = []\n"
               "    for _ in range(3):\n"
               "        s = time.perf_counter()\n"
               "        found = [f for f in polygonize(unary_union(lines)) if f.contains(p)]\n"
               "        t.append(time.perf_counter() - s)\n"
               "    return min(t) * 1000\n"
               "print(face(sys.argv[1], 1, 2), face(sys.argv[2], "
            << kCell * 100.5 << ", " << kCell * 100.5 << "))\n";
    }
    double wavyMs = 0.0, gridMs = 0.0;
    // The benchmark's own time also covers starting Python and loading the files, so the figures
    // to compare are the two counters.
    for (auto _ : state) {
        const std::string out =
            RunForOutput("/usr/bin/python3 '" + script.string() + "' '" + wavy + "' '" + grid + "' 2>/dev/null");
        // With the error output discarded, a failed import shows up only as empty output.
        if (out.empty()) {
            state.SkipWithError("/usr/bin/python3 with shapely is not installed");
            return;
        }
        // The script prints the wavy time first and the grid time second, both already in
        // milliseconds.
        std::sscanf(out.c_str(), "%lf %lf", &wavyMs, &gridMs);
    }
    state.counters["wavy_10000_ms"] = wavyMs;
    state.counters["grid_cell_ms"] = gridMs;
}
// One iteration is enough, since the script repeats each measurement three times and keeps the
// best.
BENCHMARK(BM_ShapelyPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
