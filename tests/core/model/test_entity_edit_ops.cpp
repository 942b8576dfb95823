// Divide and measure, polyline clean-up, conversions, trims and vertex grips.

#include "core/model/entities/EntityContain.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Each test builds one or more CCurve entities, runs an editing function on them, then checks its
// return value and the geometry left behind. Small builders make the input, and VerticesOf,
// PointsOf or GetSegments read the result back for comparison. Many tests run a table of named
// cases, with a fresh entity for each so that no case sees the edits of another. Most edits change
// the entity in place, so a case for a refused edit also checks that kind and vertices are
// unchanged. Where arcs matter the tests read segments, because plain vertices do not show a
// sweep.
constexpr double kPi = std::numbers::pi;
using XY = std::pair<double, double>;

// Reads pts[0] without a check, so the list must hold at least one point. Nothing closes the path
// here: a closed ring has to repeat its first point at the end of the list.
void Polyline(CCurve& c, const std::vector<XY>& pts)
{
    c.BeginPolyline(pts[0].first, pts[0].second);
    for (std::size_t i = 1; i < pts.size(); ++i)
        c.AddPoint(pts[i].first, pts[i].second);
}

// Keeps only x and y of each vertex, so an arc and its chord give the same list. Tests on paths
// with arcs compare segments instead.
std::vector<XY> VerticesOf(CCurve& c)
{
    CPointList v;
    c.GetVertices(v);
    std::vector<XY> out;
    for (const auto& p : v)
        out.emplace_back(p->x, p->y);
    return out;
}

void ExpectPoints(const std::vector<XY>& got, const std::vector<XY>& want, const char* name)
{
    // A size mismatch ends this helper before the loop can index past the shorter list. It leaves
    // only the helper: the calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << name << " point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << name << " point " << i;
    }
}

std::vector<XY> PointsOf(const CQVKCurves& c)
{
    std::vector<XY> out;
    for (int i = 0; i < c.GetSize(); ++i) {
        PathPoint p{};
        // A point entity has its position read as the arc centre of its path.
        path_arc_centre(c.GetAt(i)->GetPath(1), &p);
        // EXPECT is needed here: an ASSERT macro returns without a value, which does not compile
        // in a function that returns a vector.
        EXPECT_EQ(c.GetAt(i)->GetKind(), CurveKind::Point);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

void Circle(CCurve& c, double r)
{
    c.MakeCircle(0, 0, r);
    // The kind is set by hand after the path is built, because later checks go by GetKind as well
    // as by the path.
    c.kind = CurveKind::Circle;
}

// --- divide and measure --------------------------------------------------------------------------

TEST(DivideMeasure, PlacesPointsAlongEntities)
{
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. One that captured a local would no longer compile in the table.
    const auto line = [](CCurve& c) { c.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line); };
    const auto square = [](CCurve& c) { Polyline(c, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}); };
    const auto open = [](CCurve& c) { Polyline(c, {{0, 0}, {10, 0}}); };
    const auto unit = [](CCurve& c) { Circle(c, 1); };
    // Coordinate of the unit circle at 45 degrees, for the case that divides it by 8.
    const double r = std::sqrt(0.5);
    struct Case {
        const char* name;
        void (*make)(CCurve&);
        bool measure;
        // A step length when measure is true, otherwise a number of parts that is cast to int
        // before the call.
        double value;
        // Number of points made. Dividing an open curve marks only the inner divisions, so 4 parts
        // give 3 points and 1 part gives none. On a closed curve the start counts too, so 4 parts
        // give 4 points.
        int result;
        // Listed in the order they are added. Dividing the circle by 4 starts one step on, at (0,
        // 1), and ends at (1, 0). Measuring it starts at angle 0 itself: the circumference is
        // about 6.28, so a step of 1 fits the angles 0 to 6, which makes 7 points.
        std::vector<XY> points;
    } cases[] = {
        {"line divided by 4", line, false, 4, 3, {{2.5, 0}, {5, 0}, {7.5, 0}}},
        {"line divided by 1", line, false, 1, 0, {}},
        {"closed square divided by 4", square, false, 4, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"circle divided by 4", unit, false, 4, 4, {{0, 1}, {-1, 0}, {0, -1}, {1, 0}}},
        {"line measured at 2.5 reaches its end", line, true, 2.5, 4, {{2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}},
        {"polyline measured at 2.5 stops short of its end", open, true, 2.5, 3, {{2.5, 0}, {5, 0}, {7.5, 0}}},
        {"circle of radius 1 measured at 1",
         unit,
         true,
         1,
         7,
         {{1, 0},
          {std::cos(1.0), std::sin(1.0)},
          {std::cos(2.0), std::sin(2.0)},
          {std::cos(3.0), std::sin(3.0)},
          {std::cos(4.0), std::sin(4.0)},
          {std::cos(5.0), std::sin(5.0)},
          {std::cos(6.0), std::sin(6.0)}}},
        {"circle divided by 8 (check of the angle step)",
         unit,
         false,
         8,
         8,
         {{r, r}, {0, 1}, {-r, r}, {-1, 0}, {-r, -r}, {0, -1}, {r, -r}, {1, 0}}},
    };
    for (const Case& c : cases) {
        CCurve e(1);
        c.make(e);
        // A new collection for each case, since the points are added to it and would otherwise
        // pile up from case to case.
        CQVKCurves target;
        const int got = c.measure ? MeasureWithPoints(e, &target, c.value, {})
                                  : DivideWithPoints(e, &target, static_cast<int>(c.value), {});
        EXPECT_EQ(got, c.result) << c.name;
        ExpectPoints(PointsOf(target), c.points, c.name);
    }
}

TEST(DivideMeasure, AlignedPointsTakeTheDirectionOfTheEntity)
{
    CCurve e(1);
    e.MakeSegment(CPoint2D(0, 0), CPoint2D(0, 10), CurveKind::Line);
    CQVKCurves target;
    CPointEntityParams params;
    params.align = true;
    params.baseAngle = 0.5;
    // Two parts of an open line give a single point. The check is an ASSERT because the next line
    // reads element 0.
    ASSERT_EQ(DivideWithPoints(e, &target, 2, params), 1);
    // With align set, the direction of the entity is added to the base angle: the line runs
    // straight up, so 0.5 + pi/2, about 2.07, is expected.
    EXPECT_NEAR(target.GetAt(0)->GetPointData()->value4, 0.5 + kPi / 2, 1e-12);
}

TEST(DivideMeasure, PointListsIncludeBothEnds)
{
    const auto ell = [](CCurve& c) { Polyline(c, {{0, 0}, {4, 0}, {4, 4}}); };
    const auto shortLine = [](CCurve& c) { c.MakeSegment(CPoint2D(0, 0), CPoint2D(0.5, 0), CurveKind::Line); };
    struct Case {
        const char* name;
        void (*make)(CCurve&);
        // Chooses between the two functions under test: the one that spaces points evenly, and the
        // one that keeps the corners of the path.
        bool keepVertices;
        // Counts points, not parts, with both ends included, so the spacing is the length divided
        // by n - 1. The L is 8 long, and n = 5 gives steps of 8 / 4 = 2.
        int n;
        // Checked apart from the length of the list. Keeping vertices with n = 5 returns 5, while
        // the list holds the 3 corners.
        int result;
        std::vector<XY> points;
    } cases[] = {
        {"open polyline of length 8 into 5", ell, false, 5, 5, {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}}},
        {"L keeping vertices into 3", ell, true, 3, 3, {{0, 0}, {4, 0}, {4, 4}}},
        {"L keeping vertices into 5", ell, true, 5, 5, {{0, 0}, {4, 0}, {4, 4}}},
        {"measure below 1: on the straight line", shortLine, false, 3, 3, {{0, 0}, {0.25, 0}, {0.5, 0}}},
        // One point cannot hold both ends: nothing, where dividing by n - 1 = 0 gave garbage.
        {"one point", ell, false, 1, 0, {}},
        {"no points", ell, false, 0, 0, {}},
        {"one point keeping vertices", ell, true, 1, 0, {}},
        {"one point on a short line", shortLine, false, 1, 0, {}},
    };
    for (const Case& c : cases) {
        CCurve e(1);
        c.make(e);
        CPointList out;
        const int got = c.keepVertices ? DivideIntoPointsKeepVertices(e, out, c.n) : DivideIntoPoints(e, out, c.n);
        EXPECT_EQ(got, c.result) << c.name;
        std::vector<XY> pts;
        for (const auto& p : out)
            pts.emplace_back(p->x, p->y);
        ExpectPoints(pts, c.points, c.name);
    }
}

// --- clean-up -------------------------------------------------------------------------------------

TEST(PolylineCleanup, CollinearVerticesGo)
{
    struct Case {
        const char* name;
        std::vector<XY> in;
        // Tells whether anything changed, not how many vertices went: the square loses four of
        // them and still returns 1.
        int result;
        // For a closed path the start may move. The second case begins at (5, 0), inside a side,
        // and comes back beginning at the corner (0, 0), so callers cannot rely on the first
        // vertex staying first.
        std::vector<XY> out;
    } cases[] = {
        {"square with three vertices a side",
         {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}},
         1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"start in the middle of a side moves to the corner before it",
         {{5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}, {5, 0}},
         1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"three segments are too few", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"bend beyond the tolerance stays",
         {{0, 0}, {5, 0.5}, {10, 0}, {15, 0.5}, {20, 0}},
         0,
         {{0, 0}, {5, 0.5}, {10, 0}, {15, 0.5}, {20, 0}}},
        {"bend within the tolerance goes", {{0, 0}, {5, 0.005}, {10, 0}, {15, 0.005}, {20, 0}}, 1, {{0, 0}, {20, 0}}},
    };
    for (const Case& c : cases) {
        CCurve e(1);
        Polyline(e, c.in);
        // The tolerance of 0.01 is a distance from the straight run: a vertex 0.5 off the line
        // stays, and one 0.005 off goes.
        EXPECT_EQ(RemoveCollinearVertices(e, 0.01), c.result) << c.name;
        ExpectPoints(VerticesOf(e), c.out, c.name);
        EXPECT_EQ(e.GetKind(), CurveKind::Polyline) << c.name;
    }
}

TEST(PolylineCleanup, ArcBetweenRunsStays)
{
    CCurve e(1);
    Polyline(e, {{0, 0}, {1, 0}, {2, 0}});
    // A half circle about (2, 1) from (2, 0) through (3, 1) to (2, 2). It leaves the lower run and
    // enters the upper one tangentially, so direction alone does not mark it as a corner.
    e.AddArc(2, 1, 1, -kPi / 2, kPi, 1, false);
    e.AddPoint(1, 2);
    e.AddPoint(0, 2);
    e.AddPoint(-1, 2);
    // Six segments go in: two straight, the arc and three straight. Each straight run should
    // shrink to one segment, and the arc between them must keep its full sweep.
    ASSERT_EQ(RemoveCollinearVertices(e, 0.01), 1);
    std::vector<CSegment> segs;
    e.GetSegments(segs, false);
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_FALSE(segs[0].arc);
    EXPECT_TRUE(segs[1].arc);
    EXPECT_NEAR(segs[1].sweep, kPi, 1e-9);
    EXPECT_FALSE(segs[2].arc);
}

TEST(PolylineCleanup, DuplicateVertices)
{
    CCurve e(1);
    Polyline(e, {{0, 0}, {1, 0}, {2, 0}});
    // Three identical vertices in a row, written directly (the builders skip repeats).
    PathVertex v[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    PathObj* p = path_poly_alloc(6, 5);
    std::copy(std::begin(v), std::end(v), path_poly_body_of(p)->vertices);
    // The end parameter has to match the vertices written by hand: five vertices make four
    // segments, hence 4.0, and the last segment has index 3.
    p->end = {4.0, 3};
    e.SetPath(p, false, -1);
    // The two extra copies of (1, 0) should both go in one call, which leaves three vertices and
    // two segments.
    EXPECT_EQ(RemoveDuplicateVertices(e, 1e-7), 1);
    ExpectPoints(VerticesOf(e), {{0, 0}, {1, 0}, {2, 0}}, "three in a row");
    EXPECT_EQ(e.get_num_tratti_curve(), 2);

    // Here the whole path is one place, so removing the duplicate leaves no segment at all.
    PathVertex same[] = {{3, 3, 0}, {3, 3, 0}};
    PathObj* q = path_poly_alloc(3, 2);
    std::copy(std::begin(same), std::end(same), path_poly_body_of(q)->vertices);
    q->end = {1.0, 0};
    e.SetPath(q, false, CurveKind::Polyline);
    EXPECT_EQ(RemoveDuplicateVertices(e, 1e-7), 1);
    // The entity is expected to turn into a point rather than stay a polyline of no length. Code
    // that calls this clean-up must look at the kind again before it uses the path.
    EXPECT_EQ(e.GetKind(), CurveKind::Point);
    EXPECT_EQ(e.GetPointData()->size, 5.0);
}

TEST(PolylineCleanup, Backtracks)
{
    struct Case {
        const char* name;
        std::vector<XY> in;
        // Is 1 when a spike was removed and 0 when the path was left alone.
        int result;
        // A removed spike takes its tip and one copy of its base with it. In the closed case the
        // path runs from (0, 0) to (-5, 0) and back, and 8 vertices become 6.
        std::vector<XY> out;
    } cases[] = {
        {"spike in the middle",
         {{0, 0}, {10, 0}, {10, 5}, {10, 0}, {20, 0}, {20, 1}},
         1,
         {{0, 0}, {10, 0}, {20, 0}, {20, 1}}},
        {"spike whose return misses its start",
         {{0, 0}, {10, 0}, {10, 5}, {10.5, 0}, {20, 0}, {20, 1}},
         0,
         {{0, 0}, {10, 0}, {10, 5}, {10.5, 0}, {20, 0}, {20, 1}}},
        // The last segment starts where the first ends: an open path has no pair
        // across its start, so both of its ends stay.
        {"open path whose ends look like a spike",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}, {20, 5}},
         0,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}, {20, 5}}},
        {"closed path with a spike across its start",
         {{10, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {-5, 0}, {0, 0}, {10, 0}},
         1,
         {{10, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        CCurve e(1);
        Polyline(e, c.in);
        // The tolerance is compared with the gap between the start of the spike and the end of its
        // return. A return to (10.5, 0) misses (10, 0) by 0.5, far more than 0.01, so that path
        // stays as it is.
        EXPECT_EQ(RemoveBacktracks(e, 0.01), c.result) << c.name;
        ExpectPoints(VerticesOf(e), c.out, c.name);
    }
}

TEST(PolylineCleanup, TangentFilletArcIsDetunedSlightly)
{
    // A closed rounded rectangle: straight sides meeting quarter arcs tangentially.
    CCurve e(1);
    e.BeginPolyline(0, 0);
    e.AddPoint(10, 0);
    // A quarter arc about (10, 2) from (10, 0) to (12, 2), tangent to the sides before and after
    // it. It is the only rounded corner; the others are square.
    e.AddArc(10, 2, 2, -kPi / 2, kPi / 2, 1, false);
    e.AddPoint(12, 10);
    e.AddPoint(0, 10);
    e.AddPoint(0, 0);
    std::vector<CSegment> before;
    e.GetSegments(before, false);
    ASSERT_TRUE(before[1].arc);
    // The tangent of a quarter of the sweep is the usual bulge of a polyline arc. A quarter circle
    // has tan(pi / 8), about 0.414.
    const double b = std::tan(before[1].sweep / 4.0);
    // Joint 1 is at an end of the arc, where the directions agree. Joint 3 is at a square corner,
    // so it must not count as smooth.
    EXPECT_EQ(IsSmoothJoint(e.GetPath(1), 1, 0.01), 1);
    EXPECT_EQ(IsSmoothJoint(e.GetPath(1), 3, 0.01), 0);
    ASSERT_EQ(DetuneTangentArcs(e, 0.01), 1);
    std::vector<CSegment> after;
    e.GetSegments(after, false);
    // The bulge shrinks by a factor just below 1: the length tolerance is divided by 10 * 0.414,
    // about 4.14, and taken from 1. The lower bound of 0.99 keeps the change within one percent,
    // however large the tolerance is.
    const double expected = b * std::max(1.0 - ModelLengthTolerance() / std::fabs(10.0 * b), 0.99);
    EXPECT_NEAR(std::tan(after[1].sweep / 4.0), expected, 1e-12);
    EXPECT_LT(std::fabs(after[1].sweep), std::fabs(before[1].sweep));
}

TEST(PolylineCleanup, FigureEightLosesALoop)
{
    CCurve e(1);
    Polyline(e, {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    // The two diagonals cross at (5, 5) and leave two triangles of area 25 each. Neither is
    // larger, so the test asks only for a simple closed ring and not for a particular loop.
    RemoveSelfLoops(e);
    EXPECT_TRUE(IsSimpleClosed(e));
    const std::vector<XY> v = VerticesOf(e);
    ASSERT_GE(v.size(), 3u);

    CCurve keep(2);
    keep.SetColor(3);
    // With (0, 12) as a corner the crossing moves to about (5.45, 5.45). The left loop then has an
    // area of about 32.7 and the right one about 22.7, so the choice is clear.
    Polyline(keep, {{0, 0}, {10, 10}, {10, 0}, {0, 12}, {0, 0}});
    keep.SetColor(3);
    KeepLargestSimpleLoop(keep);
    EXPECT_TRUE(IsSimpleClosed(keep));
    // Only the geometry is replaced: colour and id must survive, since the entity stays the same
    // one.
    EXPECT_EQ(keep.color, 3);
    EXPECT_EQ(keep.id, 2);
    // The loop on the left (x below the crossing) is the larger one.
    EXPECT_LT(keep.GetExtents().left, 1e-9);
    EXPECT_LT(keep.GetExtents().right, 10.0);
}

TEST(PolylineCleanup, SortAndSplitClosedContours)
{
    CQVKCurves c;
    for (double s : {2.0, 5.0, 3.0})
        Polyline(*c.AddNewCurve(nullptr), {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}});
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    // The squares go in with areas 4, 25 and 9 and should come out largest first. The open line
    // goes behind all the closed contours.
    SortClosedByArea(c, 0);
    // Each square has a corner at the origin, so the right edge of its extents equals its side and
    // tells which square it is.
    EXPECT_EQ(c.GetAt(0)->GetExtents().right, 5.0);
    EXPECT_EQ(c.GetAt(1)->GetExtents().right, 3.0);
    EXPECT_EQ(c.GetAt(2)->GetExtents().right, 2.0);
    EXPECT_EQ(c.GetAt(3)->GetKind(), CurveKind::Line);

    Polyline(*c.AddNewCurve(nullptr), {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    CQVKCurves simple;
    // Results go to a second collection. The open line in the source adds nothing to it, as it
    // bounds no area.
    SplitIntoSimpleContours(c, simple);
    // Three squares, and the figure-eight in its two loops.
    ASSERT_EQ(simple.GetSize(), 5);
    for (int i = 0; i < simple.GetSize(); ++i)
        EXPECT_TRUE(IsSimpleClosed(*simple.GetAt(i))) << i;
}

// --- conversions ----------------------------------------------------------------------------------

TEST(PolylineConvert, EntitiesBecomePolylines)
{
    CCurve circle(1);
    Circle(circle, 2);
    // A circle is refused: the call returns 0 and the kind must not change.
    EXPECT_EQ(ConvertToPolyline(circle), 0);
    EXPECT_EQ(circle.GetKind(), CurveKind::Circle);

    CCurve line(2);
    line.SetColor(4);
    line.MakeSegment(CPoint2D(1, 1), CPoint2D(4, 5), CurveKind::Line);
    ASSERT_EQ(ConvertToPolyline(line), 1);
    EXPECT_EQ(line.GetKind(), CurveKind::Polyline);
    EXPECT_EQ(line.color, 4);
    ExpectPoints(VerticesOf(line), {{1, 1}, {4, 5}}, "line");

    CCurve arc(3);
    arc.SetArcPathFwd(0, 0, 5, 0, kPi / 2, 1);
    arc.kind = CurveKind::Arc;
    ASSERT_EQ(ConvertToPolyline(arc), 1);
    std::vector<CSegment> segs;
    arc.GetSegments(segs, false);
    // The arc stays one true arc segment inside the polyline. Replacing arcs by chords is a
    // separate step, ArcsToSegments.
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_TRUE(segs[0].arc);
    EXPECT_NEAR(segs[0].sweep, kPi / 2, 1e-9);

    CCurve region(4);
    CCurve outline(-1);
    Polyline(outline, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(MakeRegion(region, outline, true, false, false), 1);
    CCurve island(-1);
    Polyline(island, {{2, 2}, {4, 2}, {4, 4}, {2, 2}});
    ASSERT_EQ(AddIsland(region, island, true, false, false), 1);
    // Converting a region keeps only its outline. The island is dropped, so the count falls to 0
    // and the four sides of the square are left.
    ASSERT_EQ(ConvertToPolyline(region), 1);
    EXPECT_EQ(region.GetKind(), CurveKind::Polyline);
    EXPECT_EQ(GetIslandCount(region), 0);
    EXPECT_EQ(region.get_num_tratti_curve(), 4);
}

TEST(PolylineConvert, ArcsBecomeChordsWithinTheTolerance)
{
    CCurve e(1);
    e.BeginPolyline(-20, 0);
    e.AddPoint(-10, 0);
    // A clockwise half circle of radius 10 from (-10, 0) over (0, 10) to (10, 0), with a straight
    // piece on either side.
    e.AddArc(0, 0, 10, kPi, -kPi, -1, false);
    e.AddPoint(20, 0);
    // A chord over an angle a of this arc has a sagitta of 10 * (1 - cos(a / 2)). Keeping that
    // within 0.01 allows about 0.089 radians for each chord, so the half circle needs about 36 of
    // them.
    ASSERT_EQ(ArcsToSegments(e, 0.01), 1);
    std::vector<CSegment> segs;
    e.GetSegments(segs, true);
    ASSERT_GT(segs.size(), 4u);
    EXPECT_NEAR(segs.front().sx, -20.0, 1e-12);
    EXPECT_NEAR(segs.back().ex, 20.0, 1e-9);
    for (const CSegment& s : segs) {
        EXPECT_FALSE(s.arc);
        // Chord ends on the circle (or the straight ends); the sagitta within 0.01.
        const double mid = std::hypot(s.mx, s.my);
        // Skips the two straight pieces, whose ends both lie on the x axis. The first and last
        // chords touch the axis at one end only, so the test needs "or" to include them.
        if (std::fabs(s.sy) > 1e-9 || std::fabs(s.ey) > 1e-9) {
            EXPECT_NEAR(std::hypot(s.sx, s.sy), 10.0, 1e-6);
            EXPECT_LE(10.0 - mid, 0.01 + 1e-9);
            EXPECT_GE(s.my, -1e-9);  // the half circle bulged upwards
        }
    }
}

TEST(PolylineConvert, ResampleJoinAndHull)
{
    CCurve ell(1);
    Polyline(ell, {{0, 0}, {4, 0}, {4, 4}});
    // The count here is in segments: a length of 8 in 4 parts gives steps of 2 and five vertices.
    // DivideIntoPoints takes 5 for the same result.
    ASSERT_EQ(ResamplePolyline(ell, 4), 1);
    ExpectPoints(VerticesOf(ell), {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}}, "resample");

    CCurve target(2);
    Polyline(target, {{0, 0}, {10, 0}});
    CCurve near(3);
    Polyline(near, {{10.5, 0}, {20, 0}});
    // The second curve is the one that grows. A gap of 0.5 is closed by moving both ends to its
    // middle, 10.25, while the later gap of 3 is kept and bridged by a new segment from 20 to 23.
    ASSERT_EQ(JoinAtEnds(near, target), 1);
    ExpectPoints(VerticesOf(target), {{0, 0}, {10.25, 0}, {20, 0}}, "join across a small gap");
    CCurve far(4);
    Polyline(far, {{23, 0}, {30, 0}});
    ASSERT_EQ(JoinAtEnds(far, target), 1);
    ExpectPoints(VerticesOf(target), {{0, 0}, {10.25, 0}, {20, 0}, {23, 0}, {30, 0}}, "bridge a large gap");

    CCurve star(5);
    std::vector<XY> pts;
    for (int i = 0; i < 10; ++i) {
        const double a = kPi / 2 + i * kPi / 5;
        // Odd corners lie at radius 2. The chord between neighbouring tips passes the centre at 5
        // * cos(36 degrees), about 4.05, so these corners are well inside the hull and must go.
        const double r = i % 2 ? 2.0 : 5.0;
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    // Closes the star with an exact copy of its first point; computing it again from the angle
    // could differ by rounding.
    pts.push_back(pts.front());
    Polyline(star, pts);
    ASSERT_EQ(MakeConvexHull(star), 1);
    const std::vector<XY> hull = VerticesOf(star);
    // Five tips and the repeated first point.
    ASSERT_EQ(hull.size(), 6u);
    for (const XY& p : hull)
        EXPECT_NEAR(std::hypot(p.first, p.second), 5.0, 1e-9);
    EXPECT_FALSE(CCurve::IsPathClockwise(star.GetPath(1)));
}

TEST(PolylineConvert, ExtendOpenEnds)
{
    const auto line = [](CCurve& c) { c.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line); };
    const auto open = [](CCurve& c) { Polyline(c, {{0, 0}, {10, 0}, {10, 5}}); };
    const auto closed = [](CCurve& c) { Polyline(c, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}); };
    struct Case {
        const char* name;
        void (*make)(CCurve&);
        // When not 0, entities other than polylines are extended too, and a line becomes a
        // polyline on the way. When 0, a line is left alone.
        int anyKind;
        int16_t kind;
        std::vector<XY> out;
    } cases[] = {
        {"line with any kind", line, 1, CurveKind::Polyline, {{-2, 0}, {12, 0}}},
        {"line without", line, 0, CurveKind::Line, {{0, 0}, {10, 0}}},
        {"open polyline", open, 0, CurveKind::Polyline, {{-2, 0}, {10, 0}, {10, 7}}},
        {"closed polyline", closed, 1, CurveKind::Polyline, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        CCurve e(1);
        c.make(e);
        // Each open end moves 2 along its own segment: the start of the open path goes from 0 to
        // -2 in x, and its end from 5 to 7 in y. A closed path has no open end and stays the same.
        ExtendOpenEnds(e, 2.0, c.anyKind);
        EXPECT_EQ(e.GetKind(), c.kind) << c.name;
        ExpectPoints(VerticesOf(e), c.out, c.name);
    }
    CCurve arc(2);
    arc.BeginPolyline(10, 0);
    arc.AddArc(0, 0, 10, 0, kPi / 2, 1, false);
    ExtendOpenEnds(arc, 1.0, 0);
    std::vector<CSegment> segs;
    arc.GetSegments(segs, false);
    ASSERT_EQ(segs.size(), 1u);
    // The arc grows along its own circle, by 1 at each end: from about 15.71 to 17.71 in length.
    // It must remain one segment, with no straight pieces added.
    EXPECT_NEAR(std::fabs(segs[0].sweep) * 10.0, 10.0 * kPi / 2 + 2.0, 1e-9);
}

// --- trims ----------------------------------------------------------------------------------------

TEST(EntityTrim, TrimsByKind)
{
    CCurve circle(1);
    Circle(circle, 5);
    // The circle's point at 90 degrees.
    ASSERT_EQ(TrimStartTo(circle, PathParam{0.5, 0}), 1);
    EXPECT_EQ(circle.GetKind(), CurveKind::Arc);
    PathPoint c{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    ASSERT_TRUE(path_arc_data(circle.GetPath(1), &c, &r, &start, &sweep, &dir));
    // The remainder folds the difference into -pi to pi, so a start angle given a full turn higher
    // or lower still passes.
    EXPECT_NEAR(std::remainder(start - kPi / 2, 2 * kPi), 0.0, 1e-9);
    // Cutting a closed circle at one point here removes the quarter before that point and leaves
    // three quarters of a turn.
    EXPECT_NEAR(sweep, 1.5 * kPi, 1e-9);
    EXPECT_EQ(dir, 1);

    CCurve line(2);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    ASSERT_EQ(TrimEndTo(line, PathParam{0.3, 1}), 1);
    ExpectPoints(VerticesOf(line), {{0, 0}, {3, 0}}, "line end");

    CCurve poly(3);
    Polyline(poly, {{0, 0}, {10, 0}, {10, 10}, {20, 10}});
    // The whole part of the parameter picks the segment and the fraction the place on it. Both 1.2
    // and 1.7 fall on the side from (10, 0) to (10, 10), giving (10, 2) and (10, 7) with no other
    // vertex left.
    ASSERT_EQ(TrimToRange(poly, PathParam{1.2, 1}, PathParam{1.7, 1}), 1);
    ExpectPoints(VerticesOf(poly), {{10, 2}, {10, 7}}, "range inside one segment");

    CCurve picked(4);
    Polyline(picked, {{0, 0}, {10, 0}, {10, 10}});
    // The last argument chooses the end: false cuts away what follows the point, true what comes
    // before it. The pick is 0.05 from the corner, and the result must end exactly there with no
    // tiny segment behind it.
    ASSERT_EQ(TrimAtPoint(picked, CPoint2D(10.05, 0.0), false), 1);
    ExpectPoints(VerticesOf(picked), {{0, 0}, {10, 0}}, "point near a vertex");

    CCurve ellipse(6);
    ellipse.MakeEllipse(0, 0, 4, 2, 0);
    ASSERT_EQ(TrimAtPoint(ellipse, CPoint2D(0, 2), true), 1);
    ASSERT_EQ(ellipse.GetKind(), CurveKind::EllipticalArc);
    EXPECT_NEAR(ellipse.GetEllipticalArcData()->startAngle, kPi / 2, 1e-6);
    EXPECT_NEAR(ellipse.GetEllipticalArcData()->endAngle, 2 * kPi, 1e-9);
    // The entity is by now an elliptical arc, and (4, 0) is its end at 2 * pi. Only acceptance of
    // the trim is checked here.
    ASSERT_EQ(TrimAtPoint(ellipse, CPoint2D(4, 0), true), 1);

    CCurve text(5);
    text.SetAsPoint(0, 0, 0, 0, 1, "", 0);
    // A point entity has no length to trim, so the call returns 0.
    EXPECT_EQ(TrimStartTo(text, PathParam{0, 0}), 0);
}

TEST(EntityTrim, BoundariesForTheExtendMode)
{
    const double t = ModelLengthTolerance();
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CQVKCurves boundaries;
    ASSERT_EQ(AddTrimBoundary(line, boundaries, true, 100), 1);
    ASSERT_EQ(boundaries.GetSize(), 1);
    // The requested 100 is scaled by length / (length + tolerance), so the line of length 10 grows
    // by slightly less than 100 at each end.
    const double reach = 100.0 * 10.0 / (10.0 + t);
    ExpectPoints(VerticesOf(*boundaries.GetAt(0)), {{-reach, 0}, {10 + reach, 0}}, "extended line");

    CCurve arc(2);
    arc.SetArcPathFwd(1, 2, 3, 0, 1, 1);
    arc.kind = CurveKind::Arc;
    CCurve circle(3);
    Circle(circle, 4);
    CCurve point(4);
    point.SetAsPoint(0, 0, 0, 0, 1, "", 0);
    CQVKCurves more;
    EXPECT_EQ(AddTrimBoundary(arc, more, true, 100), 1);
    EXPECT_EQ(AddTrimBoundary(circle, more, true, 100), 1);
    EXPECT_EQ(AddTrimBoundary(point, more, true, 100), 0);
    ASSERT_EQ(more.GetSize(), 2);
    // An arc is extended to its full circle, hence a closed path; a circle needs no extension and
    // stays a circle. The refused point adds nothing, so these two are all the collection holds.
    EXPECT_TRUE(path_is_closed(more.GetAt(0)->GetPath(1)));
    EXPECT_EQ(more.GetAt(1)->GetKind(), CurveKind::Circle);

    CCurve poly(5);
    Polyline(poly, {{0, 0}, {10, 0}, {10, 10}});
    CQVKCurves fromPoly;
    // Returns 1 for success although three boundaries are added. The last two are the end
    // segments, each extended only away from the rest of the path; both are 10 long, so the same
    // reach applies.
    ASSERT_EQ(AddTrimBoundary(poly, fromPoly, true, 100), 1);
    ASSERT_EQ(fromPoly.GetSize(), 3);
    ExpectPoints(VerticesOf(*fromPoly.GetAt(1)), {{-reach, 0}, {10, 0}}, "first segment backwards");
    ExpectPoints(VerticesOf(*fromPoly.GetAt(2)), {{10, 0}, {10, 10 + reach}}, "last segment forwards");
}

// --- grips ----------------------------------------------------------------------------------------

TEST(PolylineGrips, ArcNeighboursKeepTheirMidpointsThroughADrag)
{
    CCurve e(1);
    e.BeginPolyline(-10, 0);
    e.AddArc(0, 0, 10, kPi, -kPi, -1, false);
    e.AddPoint(20, 0);
    std::vector<CSegment> before;
    e.GetSegments(before, true);
    ASSERT_TRUE(before[0].arc);
    CVisitTracker store;
    // The store gets a slot before the first move and is passed to both moves, so that they act as
    // one drag.
    store.AddSlot();
    e.MoveGripPoint(12, 3, 1, &store);
    // The vertex goes out to (12, 3) and back to where it began. The arc must return to its first
    // midpoint and sweep, so no error may build up over the steps of a drag.
    e.MoveGripPoint(10, 0, 1, &store);
    std::vector<CSegment> after;
    e.GetSegments(after, true);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[0].mx, before[0].mx, 1e-9);
    EXPECT_NEAR(after[0].my, before[0].my, 1e-9);
    EXPECT_NEAR(after[0].sweep, before[0].sweep, 1e-9);
    EXPECT_NEAR(after[0].ex, 10.0, 1e-12);

    CCurve straight(2);
    Polyline(straight, {{0, 0}, {5, 0}, {10, 0}});
    straight.MoveGripPoint(5, 3, 1);
    ExpectPoints(VerticesOf(straight), {{0, 0}, {5, 3}, {10, 0}}, "straight neighbours");
    // A negative index names no vertex, and the call must leave the path alone.
    straight.MoveGripPoint(1, 1, -1);
    ExpectPoints(VerticesOf(straight), {{0, 0}, {5, 3}, {10, 0}}, "negative index");
}

}  // namespace
