// Fillet of lines and arcs: centre, tangent points, corner and kept ends.

#include "core/model/entities/CCurve.h"
#include "tests/core/model/EntityShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Tight tolerance for results with a closed form. Where a curve goes through a polyline or
// offsets, the tests below use 1e-6 or 1e-3 instead.
constexpr double kEps = 1e-9;

void ExpectPoint(const CPoint2D& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
}

// Gathers what ComputeFillet writes through its reference parameters. The integers start at -1, so
// a value that was never written cannot pass for a valid 0 or 1.
struct FilletOut {
    bool ok = false;
    int tangentA = -1, tangentB = -1, keepA = -1, keepB = -1;
    CPoint2D centre, pointA, pointB, corner;
};

// Pick points pa and pb choose which part of each curve the fillet belongs to. When ok is false
// the other fields mean nothing, so callers check it first.
FilletOut DoFillet(CCurve& a, CCurve& b, CPoint2D pa, CPoint2D pb, double r)
{
    FilletOut o;
    o.ok =
        a.ComputeFillet(b, pa, pb, r, o.tangentA, o.tangentB, o.centre, o.pointA, o.pointB, o.keepA, o.keepB, o.corner);
    return o;
}

// In the first case the centre has to be 2 away from both y = 0 and x = 10, which gives (8,2) with
// tangent points (8,0) and (10,2). The second case has the same answer although the lines stop
// short: the corner is where their extensions meet, and a tangent point may lie beyond the drawn
// end.
TEST(CurveFillet, TwoLinesTable)
{
    struct Case {
        const char* name;
        CPoint2D s1, e1, s2, e2, pick1, pick2;
        double r;
        CPoint2D centre, pointA, pointB, corner;
        // The keep values name the end that faces the corner, 0 for the start and 1 for the end.
        // For the line from (-10,0) to (10,0) picked at (5,0), the right part is wanted, so its
        // start faces the crossing and keepA is 0. The tangent value is shared by both curves and
        // is 0 for radius zero, where the points collapse into the corner.
        int keepA, keepB, tangent;
    } cases[] = {
        {"meeting corner",
         {0, 0},
         {10, 0},
         {10, 0},
         {10, 10},
         {5, 0},
         {10, 5},
         2,
         {8, 2},
         {8, 0},
         {10, 2},
         {10, 0},
         1,
         0,
         1},
        {"lines that do not meet",
         {0, 0},
         {5, 0},
         {10, 2},
         {10, 10},
         {2, 0},
         {10, 5},
         2,
         {8, 2},
         {8, 0},
         {10, 2},
         {10, 0},
         1,
         0,
         1},
        {"crossing lines, lower right quadrant",
         {-10, 0},
         {10, 0},
         {0, -10},
         {0, 10},
         {5, 0},
         {0, -5},
         1,
         {1, -1},
         {1, 0},
         {0, -1},
         {0, 0},
         0,
         1,
         1},
        {"crossing lines, other part of the second",
         {-10, 0},
         {10, 0},
         {0, -10},
         {0, 10},
         {5, 0},
         {0, 5},
         1,
         {1, 1},
         {1, 0},
         {0, 1},
         {0, 0},
         0,
         0,
         1},
        {"radius zero is the corner",
         {0, 0},
         {10, 0},
         {10, 0},
         {10, 10},
         {5, 0},
         {10, 5},
         0,
         {10, 0},
         {10, 0},
         {10, 0},
         {10, 0},
         1,
         0,
         0},
    };
    for (const Case& k : cases) {
        CCurve a(1), b(2);
        a.MakeSegment(k.s1, k.e1, CurveKind::Line);
        b.MakeSegment(k.s2, k.e2, CurveKind::Line);
        const FilletOut o = DoFillet(a, b, k.pick1, k.pick2, k.r);
        // Stops the test at the first refused fillet, since comparing unset points would only add
        // noise.
        ASSERT_TRUE(o.ok) << k.name;
        ExpectPoint(o.centre, k.centre.x, k.centre.y, k.name);
        ExpectPoint(o.pointA, k.pointA.x, k.pointA.y, k.name);
        ExpectPoint(o.pointB, k.pointB.x, k.pointB.y, k.name);
        ExpectPoint(o.corner, k.corner.x, k.corner.y, k.name);
        EXPECT_EQ(o.keepA, k.keepA) << k.name;
        EXPECT_EQ(o.keepB, k.keepB) << k.name;
        EXPECT_EQ(o.tangentA, k.tangent) << k.name;
        EXPECT_EQ(o.tangentB, k.tangent) << k.name;
    }
}

// The fillet sits inside the circle of radius 5, so its centre is 5 - 1 = 4 from the origin and 1
// above the line: x = sqrt(16 - 1) = sqrt(15), about 3.873. The line is touched straight below the
// centre. The arc is touched on the ray from the origin through the centre, which scales it by 5/4
// and gives y = 1.25.
TEST(CurveFillet, LineAndArcHaveExactTangentPoints)
{
    CCurve line(1), arc(2);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    ASSERT_TRUE(arc.MakeArcCenterRadiusAngles(CPoint2D(0, 0), 5, 0, std::numbers::pi / 2));
    const double s15 = std::sqrt(15.0);
    const FilletOut o = DoFillet(line, arc, CPoint2D(2, 0), CPoint2D(2.5, 5 * std::sqrt(3.0) / 2), 1);
    ASSERT_TRUE(o.ok);
    ExpectPoint(o.corner, 5, 0, "corner");
    ExpectPoint(o.centre, s15, 1, "centre");
    ExpectPoint(o.pointA, s15, 0, "on the line");
    ExpectPoint(o.pointB, 5 * s15 / 4, 1.25, "on the arc");
    // The corner (5,0) is reached toward the line's end but lies at the arc's own start, hence 1
    // and 0.
    EXPECT_EQ(o.keepA, 1);
    EXPECT_EQ(o.keepB, 0);
}

TEST(CurveFillet, RefusedPieces)
{
    CCurve a(1), b(2), circle(3);
    a.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    b.MakeSegment(CPoint2D(0, 5), CPoint2D(10, 5), CurveKind::Line);
    // Parallel lines have no corner, so the fillet is refused whatever the radius.
    EXPECT_FALSE(DoFillet(a, b, CPoint2D(5, 0), CPoint2D(5, 5), 1).ok);
    circle.MakeCircle(0, 0, 1);
    EXPECT_FALSE(circle.CanFillet());
    // The circle does cross the line at (1,0), so the refusal comes from the kind and not from a
    // missing corner.
    EXPECT_FALSE(DoFillet(circle, a, CPoint2D(1, 0), CPoint2D(5, 0), 1).ok);
}

// MakeFilletPiece prepares a source for ComputeFillet. Lines and arcs pass as they are, a straight
// polyline segment is taken out as a line, and elliptical arcs and splines are replaced by
// polylines.
TEST(CurveFillet, PiecesOfEachKind)
{
    using entity_test::kPi;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        int segment;
        bool made;
        // Read for made pieces alone; the 0 in the refused cases is a filler.
        int16_t kind;
    } cases[] = {
        {"line as it is", [] { return entity_test::Line(0, 0, 4, 0); }, 0, true, CurveKind::Line},
        {"arc as it is", [] { return entity_test::Arc(0, 0, 2, 0, 1); }, 0, true, CurveKind::Arc},
        {"straight polyline segment as a line",
         [] {
             auto p = entity_test::Polyline({{0, 0}, {4, 0}});
             // Half a turn about (4,2) with radius 2 from -pi/2, so the arc begins at the last
             // vertex (4,0) and ends at (4,4).
             p->AddArc(4, 2, 2, -kPi / 2, kPi, 1, false);
             return p;
         },
         0, true, CurveKind::Line},
        {"arc segment of a polyline gives nothing",
         [] {
             auto p = entity_test::Polyline({{0, 0}, {4, 0}});
             p->AddArc(4, 2, 2, -kPi / 2, kPi, 1, false);
             return p;
         },
         1, false, 0},
        {"elliptical arc as a polyline",
         [] {
             auto e = std::make_unique<CCurve>(1);
             e->MakeEllipticalArc(0, 0, 10, 5, 0, 0, kPi / 2, true, true);
             return e;
         },
         0, true, CurveKind::Polyline},
        {"spline as a polyline",
         [] {
             auto e = std::make_unique<CCurve>(1);
             CPointList pts;
             pts.AddPoint(0, 0);
             pts.AddPoint(3, 2);
             pts.AddPoint(6, 0);
             e->MakeSplineThroughPoints(&pts);
             return e;
         },
         0, true, CurveKind::Polyline},
        {"circle gives nothing", [] { return entity_test::Circle(0, 0, 1); }, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = c.make();
        CCurve piece;
        EXPECT_EQ(piece.MakeFilletPiece(*source, c.segment), c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(piece.GetKind(), c.kind);
        CPoint2D s0, s1, p0, p1;
        ASSERT_TRUE(piece.GetEndPoint(0, p0));
        ASSERT_TRUE(piece.GetEndPoint(1, p1));
        // A piece taken from a polyline ends where its segment does, at (4,0), while the whole
        // polyline ends at (4,4). Cases giving a line are therefore left out of the comparison
        // with the source's ends.
        if (c.segment == 0 && c.kind != CurveKind::Line) {
            ASSERT_TRUE(source->GetEndPoint(0, s0));
            ASSERT_TRUE(source->GetEndPoint(1, s1));
            ExpectPoint(p0, s0.x, s0.y, "start");
            ExpectPoint(p1, s1.x, s1.y, "end");
        }
    }
}

// A fillet through offsets meets the exact one where both apply.
TEST(CurveFillet, PolylinePieceAgreesWithTheLineCase)
{
    // The middle vertex (5,0) lies on a straight run. The pick at (3,0) is on the first segment,
    // but the tangent point (8,0) falls on the second, so the fillet has to carry on past the
    // picked segment.
    auto polyline = entity_test::Polyline({{0, 0}, {5, 0}, {10, 0}});
    CCurve line(2);
    line.MakeSegment(CPoint2D(10, 0), CPoint2D(10, 10), CurveKind::Line);
    const FilletOut o = DoFillet(*polyline, line, CPoint2D(3, 0), CPoint2D(10, 5), 2);
    ASSERT_TRUE(o.ok);
    ExpectPoint(o.corner, 10, 0, "corner");
    // The same numbers as the meeting corner of two lines, but compared to 1e-6 because they are
    // reached through offsets.
    EXPECT_NEAR(o.centre.x, 8, 1e-6);
    EXPECT_NEAR(o.centre.y, 2, 1e-6);
    EXPECT_NEAR(o.pointA.x, 8, 1e-6);
    EXPECT_NEAR(o.pointA.y, 0, 1e-6);
    EXPECT_NEAR(o.pointB.x, 10, 1e-6);
    EXPECT_NEAR(o.pointB.y, 2, 1e-6);
    EXPECT_EQ(o.keepA, 1);
    EXPECT_EQ(o.keepB, 0);
    EXPECT_EQ(o.tangentA, 1);
    EXPECT_EQ(o.tangentB, 1);
}

// Curved pieces: the arc of radius r touches both pieces at its tangent points.
TEST(CurveFillet, CurvedPiecesTouchTheArc)
{
    using entity_test::kPi;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        CPoint2D pick;
        // For the ellipse this is 0 on the curve and a plain ratio elsewhere, not a length. The
        // spline has no such simple formula, so its entry is null.
        std::function<double(const CPoint2D&)> offCurve;  // distance-like measure from the source curve
    } cases[] = {
        {"elliptical arc",
         [] {
             auto e = std::make_unique<CCurve>(1);
             e->MakeEllipticalArc(0, 0, 10, 5, 0, 0, kPi / 2, true, true);
             return e;
         },
         {7.07, 3.54},
         [](const CPoint2D& p) { return std::fabs(std::hypot(p.x / 10, p.y / 5) - 1.0); }},
        {"spline",
         [] {
             auto e = std::make_unique<CCurve>(1);
             CPointList pts;
             // The spline starts at (10,0), as does the elliptical arc, and so does the line added
             // below. That makes (10,0) the corner in both cases.
             pts.AddPoint(10, 0);
             pts.AddPoint(7, 3);
             pts.AddPoint(0, 5);
             e->MakeSplineThroughPoints(&pts);
             return e;
         },
         {7, 3},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = c.make();
        CCurve piece(1);
        ASSERT_TRUE(piece.MakeFilletPiece(*source, 0));
        CCurve line(2);
        line.MakeSegment(CPoint2D(10, 0), CPoint2D(20, 0), CurveKind::Line);
        const double r = 1.0;
        const FilletOut o = DoFillet(piece, line, c.pick, CPoint2D(15, 0), r);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.tangentA, 1);
        EXPECT_EQ(o.tangentB, 1);
        EXPECT_NEAR(o.corner.x, 10, 1e-6);
        EXPECT_NEAR(o.corner.y, 0, 1e-6);
        // The curved piece is a polyline close to the real curve, so distances to the centre are
        // held to 1e-3. The tangent point on the straight line can be held to 1e-9.
        EXPECT_NEAR(std::hypot(o.pointA.x - o.centre.x, o.pointA.y - o.centre.y), r, 1e-3);
        EXPECT_NEAR(std::hypot(o.pointB.x - o.centre.x, o.pointB.y - o.centre.y), r, 1e-3);
        EXPECT_NEAR(o.pointB.y, 0, 1e-9);
        EXPECT_NEAR(o.centre.y, r, 1e-3);
        // The radius to a tangent point is perpendicular to the line, and this line is horizontal,
        // so the centre must stand right above pointB.
        EXPECT_NEAR(o.pointB.x, o.centre.x, 1e-3);
        // The arc lies in the corner between the curve and the line.
        EXPECT_GT(o.centre.x, 10);
        // Calling an empty std::function throws, so the spline case has to skip this check.
        if (c.offCurve) {
            EXPECT_LT(c.offCurve(o.pointA), 1e-3);
        }
    }
}

// Corner i joins segment i to the next one. Corner 0 of the square is (10,0), and its arc goes in
// between as index 1. Corner 3 joins the last segment to the first at (0,0), and there the arc
// becomes index 0.
TEST(CurveFillet, PolylineCorners)
{
    struct Case {
        const char* name;
        int corner;
        double r;
        bool rounded;
        int arcIndex;
        CPoint2D arcStart, arcEnd;
    } cases[] = {
        {"inner corner", 0, 1, true, 1, {9, 0}, {10, 1}},
        {"wrapped corner", 3, 1, true, 0, {0, 1}, {1, 0}},
        {"radius too small for the corner", 0, 1e-9, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto square = entity_test::Square(0, 0, 10);
        CSegmentList list;
        std::vector<CSegment> segs;
        // The fillet edits a separate list of segment copies, so the corner and arc indices refer
        // to that list.
        ASSERT_TRUE(square->GetSegments(segs, true));
        for (const CSegment& s : segs)
            list.AddCopy(s);
        EXPECT_EQ(square->FilletPolylineVertex(list, c.corner, c.r), c.rounded);
        // A rounded corner adds one arc to the four sides; a refused one must leave the list at
        // its old length.
        ASSERT_EQ(list.GetSize(), c.rounded ? 5 : 4);
        if (!c.rounded)
            continue;
        const CSegment& arc = *list.GetAt(c.arcIndex);
        EXPECT_NE(arc.arc, 0);
        EXPECT_NEAR(arc.sx, c.arcStart.x, 1e-9);
        EXPECT_NEAR(arc.sy, c.arcStart.y, 1e-9);
        EXPECT_NEAR(arc.ex, c.arcEnd.x, 1e-9);
        EXPECT_NEAR(arc.ey, c.arcEnd.y, 1e-9);
        // At a right angle each side is shortened by exactly the radius, 10 - 1 = 9, and the arc
        // turns a quarter circle. The sign is dropped because only the size is tested.
        EXPECT_NEAR(std::fabs(arc.sweep), std::numbers::pi / 2, 1e-9);
    }
    // Arc segments are refused.
    auto p = entity_test::Polyline({{0, 0}, {4, 0}});
    p->AddArc(4, 2, 2, -std::numbers::pi / 2, std::numbers::pi, 1, false);
    CSegmentList list;
    std::vector<CSegment> segs;
    ASSERT_TRUE(p->GetSegments(segs, true));
    for (const CSegment& s : segs)
        list.AddCopy(s);
    // Corner 0 lies between the straight segment and the arc, and one arc neighbour is enough for
    // a refusal. The list must still hold its two segments.
    EXPECT_FALSE(p->FilletPolylineVertex(list, 0, 0.5));
    EXPECT_EQ(list.GetSize(), 2);
}

}  // namespace
