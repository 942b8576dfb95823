// The planar edge graph on user-size line work, raced against GEOS noding and
// polygonizing the same segments (GEOSUnaryUnion_r, then GEOSPolygonize_r):
// - a grid of n x n squares, each drawn as four separate segments, so that
//   every inner side is entered twice (n = 71: 20,164 segments);
// - the same grid crossed by n diagonal strokes, which split edges at
//   thousands of crossings (n = 50: 10,000 squares' sides and 100 strokes).
// - a traced outline of 10,000 segments around 1,000 small squares, the point
//   between them: one loop of the outline and one per square.
// Each run builds the graph and extracts the loops around one inner point.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "core/model/parts/EdgeGraph.h"

namespace {

struct Seg {
    double x0, y0, x1, y1;
};

std::vector<Seg> SquareGrid(int n, int strokes)
{
    std::vector<Seg> out;
    const double s = 10.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = i * s, y = j * s;
            out.push_back({x, y, x + s, y});
            out.push_back({x + s, y, x + s, y + s});
            out.push_back({x + s, y + s, x, y + s});
            out.push_back({x, y + s, x, y});
        }
    const double size = n * s;
    for (int k = 0; k < strokes; ++k) {
        const double off = size * (k + 0.37) / strokes;
        out.push_back({off, -1.0, -1.0, off});
        out.push_back({size - off, -1.0, size + 1.0, off});
    }
    return out;
}

// A 10,000-gon of radius 1,000 and a 40 x 25 array of squares of side 4 inside it.
std::vector<Seg> TracedOutlineWithSquares()
{
    std::vector<Seg> out;
    constexpr int kSides = 10000;
    constexpr double kRadius = 1000.0;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / kSides;
        const double b = 2.0 * 3.14159265358979323846 * (i + 1) / kSides;
        out.push_back({kRadius * std::cos(a), kRadius * std::sin(a), kRadius * std::cos(b), kRadius * std::sin(b)});
    }
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 40; ++i) {
            const double x = -400.0 + i * 20.0, y = -250.0 + j * 20.0, s = 4.0;
            out.push_back({x, y, x + s, y});
            out.push_back({x + s, y, x + s, y + s});
            out.push_back({x + s, y + s, x, y + s});
            out.push_back({x, y + s, x, y});
        }
    return out;
}

std::vector<Seg> Input(const benchmark::State& state)
{
    if (state.range(0) == 0)
        return TracedOutlineWithSquares();
    return SquareGrid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_EdgeGraph(benchmark::State& state)
{
    const std::vector<Seg> segs = Input(state);
    const double centre = state.range(0) == 0 ? 11.0 : state.range(0) * 5.0 + 2.5;
    std::size_t loops = 0;
    for (auto _ : state) {
        auto g = CreateEdgeGraph();
        for (const Seg& s : segs) {
            const int32_t a = g->AddVertex(s.x0, s.y0, 0.0)->id;
            g->AddEdge(a, g->AddVertex(s.x1, s.y1, 0.0)->id);
        }
        g->Build(1e-6);
        const auto result = g->ExtractLoops(centre + 0.1, centre - 0.3);
        loops = result ? result->loops.size() : 0;
        FreeEdgeGraph(g);
    }
    state.counters["segments"] = static_cast<double>(segs.size());
    state.counters["loops"] = static_cast<double>(loops);
}
BENCHMARK(BM_EdgeGraph)->Args({71, 0})->Args({50, 50})->Args({0, 0})->Unit(benchmark::kMillisecond);

GEOSContextHandle_t Geos()
{
    static GEOSContextHandle_t ctx = GEOS_init_r();
    return ctx;
}

void BM_GeosPolygonize(benchmark::State& state)
{
    const std::vector<Seg> segs = Input(state);
    GEOSContextHandle_t h = Geos();
    std::size_t faces = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(segs.size());
        for (const Seg& s : segs) {
            GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, 2, 2);
            GEOSCoordSeq_setXY_r(h, cs, 0, s.x0, s.y0);
            GEOSCoordSeq_setXY_r(h, cs, 1, s.x1, s.y1);
            lines.push_back(GEOSGeom_createLineString_r(h, cs));
        }
        GEOSGeometry* all =
            GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
        const GEOSGeometry* parts[] = {noded};
        GEOSGeometry* polys = GEOSPolygonize_r(h, parts, 1);
        faces = static_cast<std::size_t>(GEOSGetNumGeometries_r(h, polys));
        GEOSGeom_destroy_r(h, polys);
        GEOSGeom_destroy_r(h, noded);
        GEOSGeom_destroy_r(h, all);
    }
    state.counters["segments"] = static_cast<double>(segs.size());
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_GeosPolygonize)->Args({71, 0})->Args({50, 50})->Args({0, 0})->Unit(benchmark::kMillisecond);

}  // namespace
