// Paths, measures, queries and builders of single entities.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Passes the points on exactly as given and adds no closing point, which the open square case
// relies on. The PathObjPtr owns the new path.
PathObjPtr Polygon(std::initializer_list<PathPoint> pts)
{
    std::vector<PathPoint> v(pts);
    return PathObjPtr(path_poly_from_points(v.data(), static_cast<int32_t>(v.size())));
}

// Counts on GetPath(1), the path the builders store. GetPath() without the argument can be a
// different object, as the spline test below shows for its drawn polyline.
int VertexCount(CCurve& c)
{
    return path_vertex_count(c.GetPath(1));
}

// --- measures --------------------------------------------------------------------------------

TEST(CurveMeasures, SignedAreaFollowsOrientation)
{
    // Counter-clockwise paths have a negative signed area, clockwise ones a positive one. Four
    // points without a closing one must measure the same as five. The far square has coordinate
    // products near 4e8 for an area of 1, so distance from the origin may not matter.
    struct {
        const char* name;
        PathObjPtr path;
        double signedArea;
    } cases[] = {
        {"ccw unit square", Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), -1.0},
        {"cw unit square", Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}), 1.0},
        {"open ccw square closes itself", Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), -1.0},
        {"far ccw square", Polygon({{20000, 20000}, {20001, 20000}, {20001, 20001}, {20000, 20001}, {20000, 20000}}),
         -1.0},
        {"ccw slot 4 x 2", Polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}}), -8.0},
    };
    for (auto& c : cases) {
        EXPECT_NEAR(CCurve::GetPathArea(c.path.get(), false), c.signedArea, 1e-9) << c.name;
        EXPECT_NEAR(CCurve::GetPathArea(c.path.get(), true), std::fabs(c.signedArea), 1e-9) << c.name;
        EXPECT_EQ(CCurve::IsPathClockwise(c.path.get()), c.signedArea > 0) << c.name;
    }
}

// The vertices (1, 0), (-1, 0), (1, 0) span no area between them, so both the size pi and the sign
// come from the bulges. Measuring the chords alone would give 0.
TEST(CurveMeasures, TwoSemicirclesTakeTheirOrientationFromTheArcs)
{
    CCurve ccw(1);
    ccw.BeginPolyline(1, 0);
    ccw.AddArc3(CPoint2D(1, 0), CPoint2D(0, 1), CPoint2D(-1, 0));
    ccw.AddArc3(CPoint2D(-1, 0), CPoint2D(0, -1), CPoint2D(1, 0));
    ASSERT_EQ(VertexCount(ccw), 3);
    EXPECT_NEAR(CCurve::GetPathArea(ccw.GetPath(), false), -kPi, 1e-9);
    EXPECT_NEAR(GetArea(ccw), kPi, 1e-9);

    CCurve cw(2);
    cw.BeginPolyline(1, 0);
    cw.AddArc3(CPoint2D(1, 0), CPoint2D(0, -1), CPoint2D(-1, 0));
    cw.AddArc3(CPoint2D(-1, 0), CPoint2D(0, 1), CPoint2D(1, 0));
    EXPECT_NEAR(CCurve::GetPathArea(cw.GetPath(), false), kPi, 1e-9);
}

TEST(CurveMeasures, SquareWithRoundedSideAddsTheCap)
{
    // Unit square whose top edge bulges out as a half circle of radius 0.5.
    CCurve c(1);
    c.BeginPolyline(0, 0);
    c.AddPoint(1, 0);
    c.AddPoint(1, 1);
    // The arc passes through (0.5, 1.5), outside the square, so its half disc is added: pi * 0.5 *
    // 0.5 / 2 = pi / 8, about 1.393 in total.
    c.AddArc3(CPoint2D(1, 1), CPoint2D(0.5, 1.5), CPoint2D(0, 1));
    c.AddPoint(0, 0);
    EXPECT_NEAR(GetArea(c), 1.0 + kPi / 8.0, 1e-9);
}

TEST(CurveMeasures, MeasureByKind)
{
    CCurve ray(1);
    ray.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Ray);
    EXPECT_EQ(GetMeasure(ray), 0.0);
    CCurve point(2);
    point.SetAsPoint(3, 3, 0, 0, 1, "", 0);
    EXPECT_EQ(GetMeasure(point), 0.0);
    CCurve circle(3);
    circle.MakeCircle(0, 0, 2);
    EXPECT_NEAR(GetMeasure(circle), 4 * kPi, 1e-9);
    EXPECT_NEAR(GetArea(circle), 4 * kPi, 1e-9);
    CCurve line(4);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(3, 4), CurveKind::Line);
    EXPECT_NEAR(GetMeasure(line), 5.0, 1e-12);
}

TEST(CurveMeasures, CentroidOfARectangle)
{
    CCurve c(1);
    ASSERT_TRUE(c.MakeRectangle(CPoint2D(2, 2), 4, 2, 0, 0));
    CPoint2D centre;
    ASSERT_TRUE(GetCentroid(c, centre));
    EXPECT_NEAR(centre.x, 4.0, 1e-12);
    EXPECT_NEAR(centre.y, 3.0, 1e-12);
}

TEST(CurveMeasures, WeightedCentroidsWithAHole)
{
    CPoint2D out;
    EXPECT_FALSE(CCurve::CombineWeightedCentroids({}, {}, out));
    // A hole enters with a negative area and pushes the result away from itself: (5 * 100 - 1 * 4)
    // / (100 - 4) = 496 / 96, about 5.17 in both coordinates.
    ASSERT_TRUE(CCurve::CombineWeightedCentroids({CPoint2D(5, 5), CPoint2D(1, 1)}, {100.0, -4.0}, out));
    EXPECT_GT(out.x, 5.0);
    EXPECT_GT(out.y, 5.0);
}

// --- paths -----------------------------------------------------------------------------------

TEST(CurvePaths, ShortArcsBecomeTheirChord)
{
    // Sweeps below 0.1 rad are stored as a straight segment, while 0.1 itself still gives an arc.
    // Both have two vertices, so only the bulge tells them apart: 0, or the tangent of a quarter
    // of the sweep.
    struct {
        double sweep;
        int vertices;
    } cases[] = {{0.05, 2}, {0.1, 2}};
    for (const auto& c : cases) {
        CCurve curve(1);
        curve.BeginPolyline(10, 0);
        curve.AddArc(0, 0, 10, 0, c.sweep, 1, false);
        EXPECT_EQ(VertexCount(curve), c.vertices) << c.sweep;
        double bulge = path_poly_body_of(curve.GetPath(1))->vertices[0].bulge;
        if (c.sweep < 0.1)
            EXPECT_EQ(bulge, 0.0);
        else
            EXPECT_NEAR(bulge, std::tan(c.sweep / 4.0), 1e-9);
    }
}

TEST(CurvePaths, AddingTheLastPointAgainStillMarksTheChange)
{
    CCurve curve(1);
    curve.BeginPolyline(0, 0);
    curve.AddPoint(1, 0);
    // Cleared so that the mark read at the end can only stem from the repeated point, which adds
    // no vertex.
    curve.SetGeometryChanged(false);
    curve.AddPoint(1, 0);
    EXPECT_EQ(VertexCount(curve), 2);
    EXPECT_EQ(curve.IsGeometryChanged(), 1);
}

TEST(CurvePaths, InsertingAtTheMiddleOfAnArcSplitsItsBulge)
{
    // A bulge of 0.5 means a sweep of 4 * atan(0.5), about 1.855 rad. Each half sweeps 0.927 rad
    // and needs the bulge tan(0.927 / 4), about 0.236. Simply halving the bulge to 0.25 would give
    // a different curve.
    const double b = 0.5;
    CCurve curve(1);
    curve.BeginPolyline(0, 0);
    // The bulge given with a vertex describes the segment leading to it, so it is stored on the
    // vertex before, here vertex 0.
    curve.AddVertexReservedBulge(2, 0, b);
    curve.AddPoint(2, -1);
    ASSERT_EQ(VertexCount(curve), 3);
    // The arc's midpoint.
    PathPoint mid{};
    ASSERT_TRUE(path_point_at_param(curve.GetPath(), {0.5, 0}, &mid));
    curve.InsertVertex(CPoint2D(mid.x, mid.y), 0, 0);
    ASSERT_EQ(VertexCount(curve), 4);
    const PathVertex* v = path_poly_body_of(curve.GetPath(1))->vertices;
    const double half = std::tan(4.0 * std::atan(b) / 8.0);
    EXPECT_NEAR(v[0].bulge, half, 1e-6);
    EXPECT_NEAR(v[1].bulge, half, 1e-6);
    EXPECT_NEAR(v[1].x, mid.x, 1e-12);
    EXPECT_NEAR(v[3].y, -1.0, 1e-12);
}

TEST(CurvePaths, InsertingAtTheStartMakesAStraightFirstSegment)
{
    CCurve curve(1);
    curve.BeginPolyline(0, 0);
    curve.AddVertexReservedBulge(2, 0, 0.5);
    // The last argument -1 puts the point in front of vertex 0. The old bulge has to move to index
    // 1 with its vertex; left at index 0 it would bend the new segment.
    curve.InsertVertex(CPoint2D(-1, 0), 0, -1);
    const PathVertex* v = path_poly_body_of(curve.GetPath(1))->vertices;
    ASSERT_EQ(VertexCount(curve), 3);
    EXPECT_EQ(v[0].x, -1.0);
    EXPECT_EQ(v[0].bulge, 0.0);
    EXPECT_EQ(v[1].bulge, 0.5);
}

TEST(CurvePaths, EllipticalArcAcrossZeroEndsAboveTwoPi)
{
    CCurve c(1);
    // The end angle is smaller than the start angle, so the arc runs through zero. Storing the end
    // as 370 degrees keeps it above the start and the sweep at 20 degrees instead of -340.
    c.MakeEllipticalArc(0, 0, 2, 2, 0, 350.0 * kPi / 180.0, 10.0 * kPi / 180.0, true, true);
    ASSERT_NE(c.GetEllipticalArcData(), nullptr);
    EXPECT_NEAR(c.GetEllipticalArcData()->startAngle, 350.0 * kPi / 180.0, 1e-12);
    EXPECT_NEAR(c.GetEllipticalArcData()->endAngle, 10.0 * kPi / 180.0 + 2 * kPi, 1e-12);
    ASSERT_NE(c.GetPath(), nullptr);
    EXPECT_GT(path_vertex_count(c.GetPath()), 2);
}

TEST(CurvePaths, SplineOfCoincidentPointsFailsAndKeepsTheKind)
{
    CCurve c(1);
    c.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(1e-9, 0);
    // Points 1e-9 apart count as one, which leaves too few for a spline. The line built before is
    // there to show that the failure does not spoil an existing entity.
    EXPECT_FALSE(c.MakeSplineThroughPoints(&pts));
    EXPECT_EQ(c.kind, CurveKind::Line);
    EXPECT_EQ(c.GetSplineData(), nullptr);
    EXPECT_EQ(pts.GetSize(), 1);  // the caller's list is thinned
}

TEST(CurvePaths, SplineThroughPointsPassesThroughThem)
{
    CCurve c(1);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(1, 1);
    pts.AddPoint(2, 0);
    ASSERT_TRUE(c.MakeSplineThroughPoints(&pts));
    EXPECT_EQ(c.kind, CurveKind::Spline);
    PathPoint s{}, e{};
    ASSERT_TRUE(path_start_point(c.GetPath(1), &s));
    ASSERT_TRUE(path_end_point(c.GetPath(1), &e));
    EXPECT_NEAR(s.x, 0.0, 1e-9);
    EXPECT_NEAR(e.x, 2.0, 1e-9);
    EXPECT_NE(c.GetPath(), c.GetPath(1));  // drawn through its polyline
}

TEST(CurvePaths, ConstructionLineIsSymmetricAndRayStartsAtItsStart)
{
    CCurve line(1);
    // Both kinds take a base point and a second point for the direction. The construction line
    // reaches equally far to either side, so the middle of its path ends is the base at x = 1; the
    // ray begins exactly there.
    line.MakeSegment(CPoint2D(1, 1), CPoint2D(2, 1), CurveKind::ConstructionLine);
    CCurve ray(2);
    ray.MakeSegment(CPoint2D(1, 1), CPoint2D(2, 1), CurveKind::Ray);
    PathPoint a{}, b{};
    ASSERT_TRUE(path_first_point(line.GetPath(), &a));
    ASSERT_TRUE(path_last_point(line.GetPath(), &b));
    EXPECT_NEAR((a.x + b.x) / 2.0, 1.0, 1e-6);
    ASSERT_TRUE(path_first_point(ray.GetPath(), &a));
    EXPECT_EQ(a.x, 1.0);
    EXPECT_TRUE(line.GetExtents().IsNull());
}

TEST(CurvePaths, SmartShapeWithoutRoundingIsItsRectangle)
{
    CCurve c(1);
    ASSERT_TRUE(c.MakeSmartShapeRect(CPoint2D(0, 0), 10, 5, 0, 0, 0));
    EXPECT_NEAR(GetArea(c), 50.0, 1e-9);
    CCurve flat(2);
    EXPECT_FALSE(flat.MakeSmartShapeRect(CPoint2D(0, 0), 10, 0, 0, 1, 1));
    EXPECT_EQ(flat.kind, 0);
}

TEST(CurvePaths, SmartShapeWithRoundedCornersLosesCornerArea)
{
    CCurve c(1);
    ASSERT_TRUE(c.MakeSmartShapeRect(CPoint2D(0, 0), 10, 6, 0, 2, 2));
    // Cutting a 2 x 2 corner off straight removes 2, so four such cuts would leave exactly 52. A
    // rounding that bulges outward removes less, about 0.86 for a quarter circle, hence the strict
    // bounds 52 and 60.
    const double area = GetArea(c);
    EXPECT_LT(area, 60.0);
    EXPECT_GT(area, 60.0 - 4 * 2.0);
    EXPECT_TRUE(c.IsClosed());
}

// --- queries ---------------------------------------------------------------------------------

TEST(CurveQueries, ClosureOfPolylinesWithinTheTolerance)
{
    CCurve near(1);
    near.BeginPolyline(0, 0);
    near.AddPoint(10, 0);
    near.AddPoint(10, 10);
    // The gap is 0.5e-6 in each direction, about 0.71e-6 in length, and still counts as closed.
    // The gap of 1e-6 in the second curve does not.
    near.AddPoint(0.5e-6, 0.5e-6);
    EXPECT_TRUE(near.IsClosed());
    CCurve open(2);
    open.BeginPolyline(0, 0);
    open.AddPoint(10, 0);
    open.AddPoint(10, 10);
    open.AddPoint(1e-6, 0);
    EXPECT_FALSE(open.IsClosed());
}

TEST(CurveQueries, SegmentsVerticesAndNearestVertex)
{
    CCurve c(1);
    ASSERT_TRUE(c.MakeRectangle(CPoint2D(0, 0), 2, 1, 0, 0));
    CSegment seg;
    EXPECT_TRUE(c.GetSegment(seg, 3, true));
    EXPECT_FALSE(c.GetSegment(seg, 4, true));
    CPointList vertices;
    ASSERT_TRUE(c.GetVertices(vertices));
    EXPECT_EQ(vertices.GetSize(), 5);
    CPoint2D nearest;
    int index = -1;
    // (0, 0) and (2, 0) are equally far from (1, 0): the earlier one stays.
    ASSERT_TRUE(c.FindNearestVertex(1, 0, nearest, index));
    // The closing vertex 4 lies at (0, 0) as well and may not replace index 0 either.
    EXPECT_EQ(index, 0);
}

TEST(CurveQueries, NodePointsOfAnArcAreItsEndsAndReplaceTheList)
{
    CCurve arc(1);
    arc.BeginPolyline(1, 0);
    arc.AddArc3(CPoint2D(1, 0), CPoint2D(0, 1), CPoint2D(-1, 0));
    // The calls above build a polyline; setting the kind by hand is what makes GetNodePoints treat
    // it as an arc.
    arc.kind = CurveKind::Arc;
    CPointList out;
    out.AddPoint(9, 9);
    ASSERT_TRUE(GetNodePoints(arc, out));
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_NEAR(out.GetAt(1)->x, -1.0, 1e-12);
}

// --- builders --------------------------------------------------------------------------------

TEST(CurveBuilders, RoundedRectangleRadiusIsLimitedToLeaveStraightEdges)
{
    // A plain rectangle has four corners and a closing vertex, a rounded one two vertices per
    // corner and the closing one. A radius of 5 has no room on a height of 4; with 1 the short
    // sides keep 4 - 2 * 1 = 2 of straight edge. Falling back to the plain form still counts as
    // success.
    struct {
        const char* name;
        double w, h, r;
        int vertices;
        double radius;  // of the corner arcs; 0 for none
    } cases[] = {
        {"10x4 r5 uses r1", 10, 4, 5, 9, 1.0},
        {"3x2 falls back to plain", 3, 2, 5, 5, 0.0},
        {"20x20 r2 as given", 20, 20, 2, 9, 2.0},
        {"mirrored 10x4 r5", -10, -4, 5, 9, 1.0},
    };
    for (const auto& c : cases) {
        CCurve curve(1);
        ASSERT_TRUE(curve.MakeRoundedRectangle(CPoint2D(0, 0), c.w, c.h, c.r)) << c.name;
        EXPECT_EQ(VertexCount(curve), c.vertices) << c.name;
        CSegment seg;
        ASSERT_TRUE(curve.GetSegment(seg, 1, true)) << c.name;
        if (c.radius > 0) {
            EXPECT_TRUE(seg.arc) << c.name;
            EXPECT_NEAR(seg.radius, c.radius, 1e-9) << c.name;
        } else {
            EXPECT_FALSE(seg.arc) << c.name;
        }
        EXPECT_TRUE(curve.IsClosed()) << c.name;
    }
}

TEST(CurveBuilders, RectangleCornersAndChamfers)
{
    // Chamfers double the corners: 4 * 2 + 1 = 9. Where two vertex pairs coincide, one of each
    // pair is dropped, giving 7. A chamfer needs both lengths, so a single zero gives the plain
    // form.
    struct {
        const char* name;
        double w, h, c1, c2;
        int vertices;
    } cases[] = {
        {"plain", 4, 2, 0, 0, 5},
        {"chamfered", 4, 2, 0.5, 0.5, 9},
        {"one chamfer length zero is plain", 4, 2, 0, 0.5, 5},
        // Both vertical sides shrink to nothing: two vertex pairs coincide.
        {"chamfers meet along the short sides", 4, 2, 1, 1, 7},
        {"negative size", -4, -2, 0, 0, 5},
    };
    for (const auto& c : cases) {
        CCurve curve(1);
        ASSERT_TRUE(curve.MakeRectangle(CPoint2D(0, 0), c.w, c.h, c.c1, c.c2)) << c.name;
        EXPECT_EQ(VertexCount(curve), c.vertices) << c.name;
    }
    CCurve flat(1);
    EXPECT_FALSE(flat.MakeRectangle(CPoint2D(0, 0), 4, 0, 0, 0));
    EXPECT_EQ(flat.kind, 0);
}

TEST(CurveBuilders, SegmentBelowTheGeometryToleranceIsAPoint)
{
    CCurve a(1);
    a.layer = 3;
    // A length of 0.5e-7 is too short for a line and gives a point of size 5 that keeps the layer
    // set before. The 2e-7 below is long enough.
    a.MakeSegment(CPoint2D(0, 0), CPoint2D(0.5e-7, 0), CurveKind::Line);
    EXPECT_EQ(a.kind, CurveKind::Point);
    EXPECT_DOUBLE_EQ(a.GetPointSize(), 5.0);
    EXPECT_EQ(a.layer, 3);
    CCurve b(1);
    b.MakeSegment(CPoint2D(0, 0), CPoint2D(2e-7, 0), CurveKind::Line);
    EXPECT_EQ(b.kind, CurveKind::Line);
}

TEST(CurveBuilders, RegularPolygons)
{
    CCurve square(1);
    // The flag makes the radius the distance to the sides, so the square has an area of 4.
    // Measured to the corners, radius 1 would give 2.
    ASSERT_TRUE(square.MakeRegularPolygon(4, CPoint2D(0, 0), 1, true, 0));
    const CRect2D box = square.GetExtents();
    EXPECT_NEAR(box.left, -1.0, 1e-9);
    EXPECT_NEAR(box.top, 1.0, 1e-9);
    EXPECT_NEAR(GetArea(square), 4.0, 1e-9);

    CCurve above(2);
    // The polygon lies to the left of the edge's direction: above it from (0, 0) to (1, 0), with
    // height sqrt(3) / 2, and below it once the ends are swapped.
    ASSERT_TRUE(above.MakeRegularPolygonFromEdge(3, CPoint2D(0, 0), CPoint2D(1, 0)));
    EXPECT_NEAR(above.GetExtents().top, std::sqrt(3.0) / 2.0, 1e-9);
    CCurve below(3);
    ASSERT_TRUE(below.MakeRegularPolygonFromEdge(3, CPoint2D(1, 0), CPoint2D(0, 0)));
    EXPECT_NEAR(below.GetExtents().bottom, -std::sqrt(3.0) / 2.0, 1e-9);
    CCurve none(4);
    EXPECT_FALSE(none.MakeRegularPolygon(2, CPoint2D(0, 0), 1, false, 0));
}

TEST(CurveBuilders, SplineCornerOfParallelLegsFails)
{
    CCurve c(1);
    // Legs along y = 0 and y = 1 do not meet, so there is no corner. The same object then takes
    // legs meeting at (0, 0), which shows that a failed call leaves it usable.
    EXPECT_FALSE(c.MakeSplineCorner(CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(0, 1), CPoint2D(1, 1), 0.5, 0.5));
    EXPECT_EQ(c.kind, 0);
    EXPECT_TRUE(c.MakeSplineCorner(CPoint2D(-2, 0), CPoint2D(0, 0), CPoint2D(0, 2), CPoint2D(0, 0), 1, 1));
    EXPECT_EQ(c.kind, CurveKind::Spline);
}

TEST(CurveBuilders, TakingBackTheLastVertex)
{
    CCurve c(1);
    c.BeginPolyline(0, 0);
    c.AddPoint(1, 0);
    c.AddPoint(1, 1);
    // What was derived from the vertex has to go back too: the path's end parameter, which is 1
    // for the one remaining segment, and the extents, whose top was 1 because of (1, 1).
    c.RemoveLastVertex();
    EXPECT_EQ(VertexCount(c), 2);
    EXPECT_EQ(c.GetPath(1)->end.t, 1.0);
    EXPECT_EQ(c.GetExtents().top, 0.0);
}

TEST(EntityGeometryOps, AngleNormalisers)
{
    double a = 7.0;
    NormalizeAngleInRange(a, 0.0, 2 * kPi);
    EXPECT_NEAR(a, 7.0 - 2 * kPi, 1e-12);
    // About 23.9 turns out, the result is the lower bound 0 and not the remainder of about 5.49.
    a = 150.0;
    NormalizeAngleInRange(a, 0.0, 2 * kPi);
    EXPECT_EQ(a, 0.0);
    a = -0.5;
    NormalizeAngleFrom(a, 0.0);
    EXPECT_NEAR(a, 2 * kPi - 0.5, 1e-12);
    a = 3.0;
    // In a double, 3.0 - 1e-300 is still 3.0, so repeated subtraction would not end. Only a finite
    // result is asked for.
    NormalizeAngleInRange(a, 0.0, 1e-300);  // a range that would spin a stepping loop
    EXPECT_TRUE(std::isfinite(a));
}

}  // namespace

TEST(CurvePaths, AppendingToAPolylineOfOneVertexKeepsTheJoiningVertex)
{
    struct Case {
        const char* name;
        PathPoint start;  // the one vertex of the target
        bool lineSource;  // a line, else a polyline (0,0)-(0,5)-(5,5)
        int vertices;     // of the target afterwards
    };
    // A target vertex apart from the source is followed by all source vertices: 1 + 3 = 4 for the
    // polyline, 1 + 2 = 3 for the line. One that lies on the source's start is not doubled, so the
    // count is one less.
    const Case cases[] = {
        {"apart, polyline", {-5, 0}, false, 4},
        {"apart, line", {-5, 0}, true, 3},
        {"on the source's start, polyline", {0, 0}, false, 3},
        {"on the source's start, line", {0, 0}, true, 2},
    };
    for (const Case& c : cases) {
        CCurve source(1);
        if (c.lineSource) {
            source.MakeSegment(CPoint2D(0, 0), CPoint2D(0, 5), CurveKind::Line);
        } else {
            source.BeginPolyline(0, 0);
            source.AddPoint(0, 5);
            source.AddPoint(5, 5);
        }
        PathObj* target = path_poly_new(c.start);
        CCurve::AppendPathToPath(source.GetPath(1), target);
        CCurve joined(2);
        joined.SetPath(target, false, CurveKind::Polyline);
        CPointList v;
        joined.GetVertices(v);
        ASSERT_EQ(v.GetSize(), c.vertices) << c.name;
        EXPECT_EQ(v.GetAt(0)->x, c.start.x) << c.name;
        // The source's start is kept: the first step goes to (0, 0).
        EXPECT_EQ(v.GetAt(c.start.x == 0 ? 0 : 1)->x, 0.0) << c.name;
        EXPECT_EQ(v.GetAt(c.start.x == 0 ? 0 : 1)->y, 0.0) << c.name;
        EXPECT_EQ(v.GetAt(-1)->y, 5.0) << c.name;
    }
}
