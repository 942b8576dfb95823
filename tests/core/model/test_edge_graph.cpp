// The planar edge graph: loops around an inner point against the faces that
// shapely's polygonize finds in the same line work.

#include "core/model/parts/EdgeGraph.h"
#include "tests/support/TestSupport.h"

#include "core/geometry/path/base/PathTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One straight line of the drawing. Its direction carries no meaning for the faces; it only sets
// the order in which the two ends are added to a graph.
struct Seg {
    double x0, y0, x1, y1;
};

// Four separate sides, counter-clockwise from the lower left corner (x, y). Sides that meet
// compute their common corner with the same expression, so the coordinates agree to the last bit.
std::vector<Seg> Square(double x, double y, double s)
{
    return {{x, y, x + s, y}, {x + s, y, x + s, y + s}, {x + s, y + s, x, y + s}, {x, y + s, x, y}};
}

// Duplicates are kept: two squares with a common side hand that side over twice, once in each
// direction, and the graph has to cope with it.
std::vector<Seg> Join(std::initializer_list<std::vector<Seg>> parts)
{
    std::vector<Seg> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A slot: two straight sides and two half circles of 16 chords each.
std::vector<Seg> Slot(double x, double y, double length, double r)
{
    std::vector<Seg> out{{x, y - r, x + length, y - r}, {x + length, y + r, x, y + r}};
    constexpr int kChords = 16;
    // End 0 is the right half circle, from -90 to 90 degrees; end 1 is the left one, from 90 to
    // 270. Both run counter-clockwise, in line with the two sides.
    for (int end = 0; end < 2; ++end) {
        const double cx = end == 0 ? x + length : x;
        const double a0 = end == 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
        // Exact zeros at the quadrant points, so that the half circles meet the sides exactly.
        const auto c = [](double a) { return std::fabs(std::cos(a)) < 1e-12 ? 0.0 : std::cos(a); };
        for (int i = 0; i < kChords; ++i) {
            // Each chord spans 180 / 16 = 11.25 degrees. The end angle of chord i and the start
            // angle of chord i + 1 come from the same formula, so neighbouring chords share an
            // exact point.
            const double a = a0 + std::numbers::pi * i / kChords;
            const double b = a0 + std::numbers::pi * (i + 1) / kChords;
            out.push_back({cx + r * c(a), y + r * std::sin(a), cx + r * c(b), y + r * std::sin(b)});
        }
    }
    return out;
}

// A comb: a bar with teeth hanging down, drawn as one closed outline.
std::vector<Seg> Comb(double x, double y, int teeth)
{
    std::vector<std::pair<double, double>> p{{x, y + 10}, {x, y + 14}, {x + 4.0 * teeth, y + 14}};
    // Teeth are taken from right to left because the outline has just reached the bar's top right
    // corner. Each is 2 wide with a gap of 2 to its left: with x = y = 0 and six teeth, i = 5
    // gives tx = 20 and a tooth from 22 to 24, reaching down from 10 to 0.
    for (int i = teeth - 1; i >= 0; --i) {
        const double tx = x + 4.0 * i;
        p.push_back({tx + 4.0, y + 10});
        p.push_back({tx + 4.0, y});
        p.push_back({tx + 2.0, y});
        p.push_back({tx + 2.0, y + 10});
    }
    std::vector<Seg> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        // The index wraps round, so the last point is joined to the first and the outline closes.
        const auto& b = p[(i + 1) % p.size()];
        if (a != b)
            out.push_back({a.first, a.second, b.first, b.second});
    }
    return out;
}

std::string RunPython(const std::string& script)
{
    const std::string cmd = "/usr/bin/python3 -c '" + script + "'";
    return CommandOutput(cmd);
}

// Area of the face of shapely's polygonize around the point; -1 when none holds it.
double ShapelyFaceArea(const std::vector<Seg>& segs, double px, double py)
{
    std::ostringstream wkt;
    // Seventeen significant digits carry a double through text unchanged, so shapely works on the
    // same coordinates as the graph.
    wkt.precision(17);
    wkt << "MULTILINESTRING(";
    for (std::size_t i = 0; i < segs.size(); ++i)
        wkt << (i ? "," : "") << "(" << segs[i].x0 << " " << segs[i].y0 << "," << segs[i].x1 << " " << segs[i].y1
            << ")";
    wkt << ")";
    std::ostringstream s;
    s.precision(17);
    // polygonize needs lines that meet only at their ends, so unary_union first splits them at
    // crossings and drops doubled stretches.
    s << "from shapely import wkt\nfrom shapely.ops import polygonize, unary_union\nfrom shapely.geometry import "
         "Point\n"
      << "g = wkt.loads(\"" << wkt.str() << "\")\n"
      << "p = Point(" << px << ", " << py << ")\n"
      << "a = [f.area for f in polygonize(unary_union(g)) if f.contains(p)]\n"
      << "print(repr(a[0]) if a else -1)\n";
    const std::string out = RunPython(s.str());
    // No output at all, as when Python or shapely fails to run, gives -2. Like -1 it is not a
    // possible area, so the caller's check for a positive value stops the test.
    return out.empty() ? -2.0 : std::stod(out);
}

// Totals over the loops found around one point. Areas are signed, so holes subtract: a square of
// side 10 with a hole of side 4 sums to 100 - 16 = 84, the area of the face itself.
struct LoopsSummary {
    int loops = 0;
    int counterClockwise = 0;
    int clockwise = 0;
    double areaSum = 0.0;
};

// Shoelace sum over the half edges, positive for a counter-clockwise loop. It relies on each half
// edge starting at the node where the one before it ended.
double SignedArea(const CEdgeGraphLoop& loop)
{
    double a = 0.0;
    for (const CEdgeGraphHalfEdge& h : loop) {
        const CEdgeGraphNode* f = h.FromNode();
        const CEdgeGraphNode* t = h.ToNode();
        a += f->x * t->y - t->x * f->y;
    }
    return a / 2.0;
}

// With reversed set, the same lines go in last to first with their ends swapped. The faces are
// unchanged, so a different result means that the graph depends on drawing order.
LoopsSummary Loops(const std::vector<Seg>& segs, double px, double py, bool reversed)
{
    LoopsSummary s;
    auto g = CreateEdgeGraph();
    for (std::size_t k = 0; k < segs.size(); ++k) {
        const Seg& seg = segs[reversed ? segs.size() - 1 - k : k];
        const CEdgeGraphVertex* a = reversed ? g->AddVertex(seg.x1, seg.y1, 0) : g->AddVertex(seg.x0, seg.y0, 0);
        const CEdgeGraphVertex* b = reversed ? g->AddVertex(seg.x0, seg.y0, 0) : g->AddVertex(seg.x1, seg.y1, 0);
        // The id of a is read after b was added, so AddVertex must leave earlier vertices where
        // they are in memory.
        g->AddEdge(a->id, b->id);
    }
    EXPECT_EQ(g->Build(1e-6), EdgeGraphStatus::Built);
    const auto loops = g->ExtractLoops(px, py);
    EXPECT_TRUE(loops.has_value());
    // EXPECT does not end the function, so this return keeps an empty result from being
    // dereferenced; the zero summary then fails the caller's comparisons.
    if (!loops)
        return s;
    for (const CEdgeGraphLoop& loop : loops->loops) {
        const double a = SignedArea(loop);
        ++s.loops;
        (a > 0 ? s.counterClockwise : s.clockwise) += 1;
        s.areaSum += a;
    }
    return s;
}

// Line work, a point inside the face to look for, and the expected counts. The holes are included
// in loops, so 2 and 1 mean one outer boundary with one hole.
struct GraphCase {
    const char* name;
    std::vector<Seg> segs;
    double px, py;
    int loops;
    int holes;
};

class EdgeGraphFaces : public ::testing::TestWithParam<GraphCase> {};

TEST_P(EdgeGraphFaces, LoopAreasMatchThePolygonizedFace)
{
    const GraphCase& c = GetParam();
    const double expected = ShapelyFaceArea(c.segs, c.px, c.py);
    ASSERT_GT(expected, 0.0) << "shapely finds no face around the point";
    for (bool reversed : {false, true}) {
        const LoopsSummary s = Loops(c.segs, c.px, c.py, reversed);
        // The margin grows with the face: 1e-6 for areas up to 1, 1e-4 for an area of 100.
        EXPECT_NEAR(s.areaSum, expected, 1e-6 * std::max(1.0, expected)) << (reversed ? "reversed" : "as drawn");
        EXPECT_EQ(s.loops, c.loops);
        // The outer boundary runs counter-clockwise, every hole clockwise.
        EXPECT_EQ(s.counterClockwise, c.loops - c.holes);
        EXPECT_EQ(s.clockwise, c.holes);
    }
}

// The point picks the face. In OverlappingRectangles (7, 7) lies in the common 5 by 5 corner, so
// the area is 25; in UserScaleRectangles the hole leaves 62500 - 2500 = 60000. Stubs and dangling
// lines must not add to a loop. The names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, EdgeGraphFaces,
    ::testing::Values(
        GraphCase{"SharedSide", Join({Square(0, 0, 10), Square(10, 0, 10)}), 5, 5, 1, 0},
        GraphCase{"SharedSideRightSquare", Join({Square(0, 0, 10), Square(10, 0, 10)}), 15, 3, 1, 0},
        GraphCase{"TJunction", Join({Square(0, 0, 10), {{5, 10, 5, 0}}}), 2, 5, 1, 0},
        GraphCase{"TJunctionStub", Join({Square(0, 0, 10), {{5, 0, 5, 6}}}), 2, 5, 1, 0},
        GraphCase{"Crossing", Join({Square(0, 0, 10), {{0, 0, 10, 10}, {10, 0, 0, 10}}}), 5, 2, 1, 0},
        GraphCase{"DanglingLine", Join({Square(0, 0, 10), {{10, 10, 15, 15}}}), 5, 5, 1, 0},
        GraphCase{"NestedSquares", Join({Square(0, 0, 10), Square(3, 3, 4)}), 1, 1, 2, 1},
        GraphCase{"NestedSquaresCrossedInside", Join({Square(0, 0, 10), Square(3, 3, 4), {{3, 3, 7, 7}}}), 1, 1, 2, 1},
        GraphCase{"TouchingCorners", Join({Square(0, 0, 10), Square(10, 10, 10)}), 5, 5, 1, 0},
        GraphCase{"Slot", Slot(0, 0, 40, 5), 20, 0, 1, 0}, GraphCase{"Comb", Comb(0, 0, 6), 3, 12, 1, 0},
        GraphCase{"UserScaleRectangles",
                  Join({Square(1250, 2400, 250), Square(1500, 2400, 250), Square(1300, 2450, 50)}), 1280, 2420, 2, 1},
        GraphCase{"OverlappingRectangles", Join({Square(0, 0, 10), Square(5, 5, 10)}), 7, 7, 1, 0}),
    [](const ::testing::TestParamInfo<GraphCase>& info) { return std::string(info.param.name); });

// A graph changes the program-wide path tolerances while it lives: creating it moves the base from
// 1e-8 to 1e-6, and freeing it must bring back the earlier base and point values. The outer scope
// keeps this test's own setting from reaching other tests.
TEST(EdgeGraph, FreeingTheGraphGivesBackTheTolerances)
{
    PathToleranceScope outer;
    path_tol_set(1e-8);
    const double point = path_tol_point();
    auto g = CreateEdgeGraph();
    EXPECT_DOUBLE_EQ(path_tol_base(), 1e-6);
    EXPECT_DOUBLE_EQ(path_tol_fine(), 1e-8);
    FreeEdgeGraph(g);
    EXPECT_EQ(g, nullptr);
    EXPECT_DOUBLE_EQ(path_tol_base(), 1e-8);
    EXPECT_DOUBLE_EQ(path_tol_point(), point);
}

// Returns the graph unbuilt, with two vertices of its own for each line: a square has eight until
// Build merges those that coincide.
std::unique_ptr<CEdgeGraph> GraphOf(const std::vector<Seg>& segs)
{
    auto g = CreateEdgeGraph();
    for (const Seg& s : segs) {
        const int32_t a = g->AddVertex(s.x0, s.y0, 0)->id;
        g->AddEdge(a, g->AddVertex(s.x1, s.y1, 0)->id);
    }
    return g;
}

TEST(EdgeGraph, CancelledBuildAndExtractionReportIt)
{
    // Declared before the graphs, which are given its address, so that it outlives them.
    std::atomic<bool> cancel{true};
    auto g = GraphOf(Square(0, 0, 10));
    g->SetCancelFlag(&cancel);
    EXPECT_EQ(g->Build(1e-6), EdgeGraphStatus::Cancelled);

    // This graph is built before it gets the flag, which is already set; otherwise Build would
    // stop and there would be nothing to extract from.
    auto built = GraphOf(Square(0, 0, 10));
    ASSERT_EQ(built->Build(1e-6), EdgeGraphStatus::Built);
    built->SetCancelFlag(&cancel);
    EXPECT_FALSE(built->ExtractLoops(5, 5).has_value());
    // The marks of the abandoned walk are gone: the graph answers again.
    cancel = false;
    const auto loops = built->ExtractLoops(5, 5);
    ASSERT_TRUE(loops.has_value());
    ASSERT_EQ(loops->loops.size(), 1u);
    EXPECT_EQ(loops->loops[0].size(), 4u);
}

TEST(EdgeGraph, SharedSideBecomesOneEdgeAndVerticesMergeAtTheirMean)
{
    auto g = GraphOf(Join({Square(0, 0, 10), Square(10, 0, 10)}));
    ASSERT_EQ(g->Build(1e-6), EdgeGraphStatus::Built);
    // Eight corners less the two shared ones make 6 nodes; eight sides less the doubled one make 7
    // edges.
    EXPECT_EQ(g->Nodes().size(), 6u);
    EXPECT_EQ(g->Edges().size(), 7u);

    auto m = CreateEdgeGraph();
    m->AddVertex(0, 0, 0);
    // Within the tolerance of the first on both axes, so the two become one node at their mean,
    // 0.25e-3. The third vertex is just as near to this one, yet it stays apart: nearness does not
    // chain.
    m->AddVertex(0.5e-3, 0.5e-3, 0);
    m->AddVertex(1e-3, 0, 0);  // tol apart in x from the first: a node of its own
    m->MergeVertices(1e-3);
    ASSERT_EQ(m->Nodes().size(), 2u);
    EXPECT_DOUBLE_EQ(m->Nodes()[0]->x, 0.25e-3);
    EXPECT_DOUBLE_EQ(m->Nodes()[0]->y, 0.25e-3);
    EXPECT_EQ(m->Nodes()[0]->vertices.size(), 2u);
}

TEST(EdgeGraph, CrossingMakesANodeAtTheCrossingPoint)
{
    auto g = GraphOf({{0, 0, 10, 10}, {10, 0, 0, 10}});
    ASSERT_EQ(g->Build(1e-6), EdgeGraphStatus::Built);
    ASSERT_EQ(g->Nodes().size(), 5u);
    // The four line ends take the first nodes, and the crossing found by Build comes after them at
    // index 4.
    EXPECT_DOUBLE_EQ(g->Nodes()[4]->x, 5.0);
    EXPECT_DOUBLE_EQ(g->Nodes()[4]->y, 5.0);
    EXPECT_EQ(g->Nodes()[4]->z, 0.0);
    // Four dangling arms: all pruned, no loops.
    const auto loops = g->ExtractLoops(1, 5);
    ASSERT_TRUE(loops.has_value());
    EXPECT_TRUE(loops->loops.empty());
}

TEST(EdgeGraph, ZeroLengthEdgeIsNeverWalked)
{
    // The extra line is 1e-9 long, far below the 1e-6 given to Build, so both its ends fall on the
    // corner (10, 10). The loop must still have just the four sides.
    auto g = GraphOf(Join({Square(0, 0, 10), {{10, 10, 10, 10 + 1e-9}}}));
    ASSERT_EQ(g->Build(1e-6), EdgeGraphStatus::Built);
    const auto loops = g->ExtractLoops(5, 5);
    ASSERT_TRUE(loops.has_value());
    ASSERT_EQ(loops->loops.size(), 1u);
    EXPECT_EQ(loops->loops[0].size(), 4u);
}

// Nothing to walk is a valid answer: the result is present but holds no loops, unlike the missing
// result of a cancelled extraction.
TEST(EdgeGraph, EmptyGraphGivesNoLoops)
{
    auto g = CreateEdgeGraph();
    ASSERT_EQ(g->Build(1e-7), EdgeGraphStatus::Built);
    const auto loops = g->ExtractLoops(0, 0);
    ASSERT_TRUE(loops.has_value());
    EXPECT_TRUE(loops->loops.empty());
}

}  // namespace
