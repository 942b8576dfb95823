// Hatching a large region: a 1,000 x 1,000 outline of 4,000 segments with 50
// islands, one line family at spacing 1 (about 1,400 lines), as the hatch
// cache is built on the first drawing; beside shapely clipping the same lines
// (timed inside Python and reported as manual time, so the interpreter's
// start-up is not counted).
#include <benchmark/benchmark.h>

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/RegionFill.h"
#include "core/model/styles/CHatchStyle.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times BuildHatchLines on a region with holes and, in a separate benchmark, shapely's
// intersections with the same rings. Both sides take their points from Outline and Islands and
// their angle from kHatchDegrees, so a change there reaches both. The line spacing is set twice,
// in OneFamily and in the Python text, and the two must stay equal for the times to compare.
constexpr int kOutlineSegments = 4000;
constexpr int kIslandRows = 5;
constexpr int kIslandColumns = 10;
constexpr double kHatchDegrees = 45.0;

using Ring = std::vector<std::pair<double, double>>;

// A wavy round outline inside (0, 0) - (1000, 1000).
Ring Outline()
{
    Ring r;
    for (int i = 0; i < kOutlineSegments; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kOutlineSegments;
        // The radius runs from 482 to 498 over 40 waves, 100 segments to a wave, so coordinates
        // stay between 2 and 998.
        const double radius = 490.0 + 8.0 * std::sin(40.0 * a);
        r.emplace_back(500.0 + radius * std::cos(a), 500.0 + radius * std::sin(a));
    }
    // The samples stop one step short of the full turn; repeating the first point exactly closes
    // the ring, giving 4,001 points for 4,000 segments.
    r.push_back(r.front());
    return r;
}

std::vector<Ring> Islands()
{
    std::vector<Ring> out;
    for (int row = 0; row < kIslandRows; ++row)
        for (int col = 0; col < kIslandColumns; ++col) {
            // The islands span x 230 to 755 and y 300 to 700, with gaps of 25 and 50. The farthest
            // corner, (230, 300), lies about 336 from the centre, inside the outline's smallest
            // radius of 482, so no island touches the outline or another island.
            const double x = 230.0 + col * 55.0, y = 300.0 + row * 90.0;
            out.push_back({{x, y}, {x + 30.0, y}, {x + 30.0, y + 40.0}, {x, y + 40.0}, {x, y}});
        }
    return out;
}

std::unique_ptr<CCurve> BigRegion()
{
    auto c = std::make_unique<CCurve>(1);
    CPointList outline;
    for (const auto& [x, y] : Outline())
        outline.AddPoint(x, y);
    MakeRegionFromPoints(*c, outline, false, false, false);
    for (const Ring& ring : Islands()) {
        CCurve island(2);
        island.BeginPolyline(ring[0].first, ring[0].second);
        // Starts at 1 because BeginPolyline took point 0; the ring's repeated last point brings
        // the polyline back to its start.
        for (std::size_t i = 1; i < ring.size(); ++i)
            island.AddPoint(ring[i].first, ring[i].second);
        AddIsland(*c, island, false, false, false);
    }
    return c;
}

CHatchStyle OneFamily()
{
    CHatchStyle style;
    CHatchLine family;
    family.angle = kHatchDegrees * std::numbers::pi / 180.0;
    family.deltaY = 1.0;
    style.lines.push_back(family);
    return style;
}

void BM_HatchLargeRegion(benchmark::State& state)
{
    auto region = BigRegion();
    const CHatchStyle style = OneFamily();
    CDrawContext dc;
    std::size_t primitives = 0;
    for (auto _ : state) {
        // A new list for each round keeps the count from adding up over rounds.
        CPrimitiveList list;
        BuildHatchLines(*region, dc, style, style.lines[0], list);
        primitives = static_cast<std::size_t>(list.GetCount());
        benchmark::DoNotOptimize(primitives);
    }
    state.counters["lines"] = static_cast<double>(primitives);
}
BENCHMARK(BM_HatchLargeRegion)->Unit(benchmark::kMillisecond);

// shapely: the polygon with its holes intersected with each line of the family.
void BM_ShapelyClipSameLines(benchmark::State& state)
{
    std::ostringstream s;
    // Seventeen significant digits let Python read back exactly the same doubles.
    s.precision(17);
    auto ring = [&s](const Ring& r) {
        s << "[";
        for (const auto& [x, y] : r)
            s << "(" << x << "," << y << "),";
        s << "]";
    };
    s << "import math, time\nfrom shapely.geometry import Polygon, LineString\n";
    s << "outline = ";
    ring(Outline());
    s << "\nholes = [";
    for (const Ring& r : Islands()) {
        ring(r);
        s << ",";
    }
    // The clock starts after the polygon is built, so only making the lines, clipping and summing
    // lengths are timed. With a unit normal, k is the distance from the origin: at 45 degrees the
    // 1,000 square reaches about 707 either side, within 800.
    s << "]\n"
         "p = Polygon(outline, holes)\n"
         "a = math.radians("
      << kHatchDegrees
      << ")\n"
         "u = (math.cos(a), math.sin(a)); n = (-u[1], u[0])\n"
         "t0 = time.perf_counter()\n"
         "total = 0.0\n"
         "for k in range(-800, 801):\n"
         "    c = (k*n[0], k*n[1])\n"
         "    l = LineString([(c[0]-3000*u[0], c[1]-3000*u[1]), (c[0]+3000*u[0], c[1]+3000*u[1])])\n"
         "    total += p.intersection(l).length\n"
         "print(time.perf_counter() - t0)\n";
    const std::string path = "/tmp/ombrix_bench_hatch.py";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(s.str().c_str(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        FILE* pipe = popen(("/usr/bin/python3 " + path + " 2>/dev/null").c_str(), "r");
        // Stays negative if the pipe fails to open or the script prints nothing, which ends the
        // benchmark with an error instead of a false time.
        double seconds = -1.0;
        if (pipe) {
            char buf[128] = {};
            if (std::fgets(buf, sizeof buf, pipe))
                seconds = std::atof(buf);
            pclose(pipe);
        }
        if (seconds < 0.0) {
            state.SkipWithError("shapely is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ShapelyClipSameLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
