// Arc and circle constructions from points, angles, radii and tangent objects.

#include "core/model/entities/CCurve.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// GoogleTest's ASSERT macros need a function returning void, so this one uses EXPECT: after a
// failure the caller still receives a segment and goes on with it.
CSegment FirstSegment(CCurve& c)
{
    CSegment s;
    EXPECT_TRUE(c.GetSegment(s, 0, true));
    return s;
}

// Geometry of an arc entity: centre, radius, start point, end point, signed sweep.
struct ArcGeometry {
    double cx, cy, r, sx, sy, ex, ey, sweep;
};

// The kind and the arc flag are asserted before the numbers, because centre, radius and sweep mean
// nothing on a straight segment. A failed ASSERT leaves this helper but not the calling test,
// which carries on.
void ExpectArc(CCurve& c, const ArcGeometry& g)
{
    ASSERT_EQ(c.kind, CurveKind::Arc);
    const CSegment s = FirstSegment(c);
    ASSERT_TRUE(s.arc);
    EXPECT_NEAR(s.cx, g.cx, 1e-7);
    EXPECT_NEAR(s.cy, g.cy, 1e-7);
    EXPECT_NEAR(s.radius, g.r, 1e-7);
    EXPECT_NEAR(s.sx, g.sx, 1e-7);
    EXPECT_NEAR(s.sy, g.sy, 1e-7);
    EXPECT_NEAR(s.ex, g.ex, 1e-7);
    EXPECT_NEAR(s.ey, g.ey, 1e-7);
    EXPECT_NEAR(s.sweep, g.sweep, 1e-7);
}

TEST(ArcConstructions, ThreePoints)
{
    CCurve c(5);
    double chord = 0, r = 0, sweep = 0;
    ASSERT_TRUE(c.MakeArc3Points({1, 0}, {0, 1}, {-1, 0}, &chord, &r, &sweep));
    EXPECT_EQ(c.id, 5);
    EXPECT_NEAR(chord, 2.0, kEps);
    EXPECT_NEAR(r, 1.0, kEps);
    EXPECT_NEAR(sweep, kPi, 1e-9);
    ExpectArc(c, {0, 0, 1, 1, 0, -1, 0, kPi});
    // Collinear points give no arc and leave an empty entity.
    EXPECT_FALSE(c.MakeArc3Points({0, 0}, {1, 0}, {2, 0}));
    // The same object held a valid arc a moment ago, so this shows that a refused call drops the
    // old geometry and path.
    EXPECT_EQ(c.kind, CurveKind::Empty);
    EXPECT_EQ(c.GetPath(1), nullptr);
}

// The start point fixes the radius and the end point just a direction: (-3, 0) lies 3 from the
// centre, yet the arc ends at (-1, 0). The reported chord runs to the given point, 1 - (-3) = 4,
// not to the end of the arc, where it would be 2.
TEST(ArcConstructions, StartCenterEndOppositeGivesHalfCircles)
{
    CCurve c(-1);
    double r = 0, sweep = 0, chord = 0;
    ASSERT_TRUE(c.MakeArcStartCenterEnd({1, 0}, {0, 0}, {-3, 0}, &r, &sweep, &chord));
    EXPECT_NEAR(sweep, kPi, kEps);
    EXPECT_NEAR(chord, 4.0, kEps);
    ExpectArc(c, {0, 0, 1, 1, 0, -1, 0, kPi});
    ASSERT_TRUE(c.MakeMinorArcStartCenterEnd({1, 0}, {0, 0}, {-3, 0}));
    // At exactly half a turn both ways are equally long; the minor-arc form settles the tie
    // clockwise, while MakeArcStartCenterEnd gave +pi for the same points.
    EXPECT_LT(FirstSegment(c).sweep, 0.0);
    EXPECT_NEAR(FirstSegment(c).sweep, -kPi, kEps);
    // A quarter stays counter-clockwise.
    ASSERT_TRUE(c.MakeMinorArcStartCenterEnd({1, 0}, {0, 0}, {0, 2}));
    EXPECT_NEAR(FirstSegment(c).sweep, kPi / 2, kEps);
    // A last argument of 0 takes the clockwise way, so the quarter turn to (0, 2) becomes pi/2 - 2
    // pi = -3 pi/2.
    ASSERT_TRUE(c.MakeArcStartCenterEndDirected({1, 0}, {0, 0}, {0, 2}, 0));
    EXPECT_NEAR(FirstSegment(c).sweep, -3 * kPi / 2, kEps);
}

// Runs the builders on a curve that already holds a selected circle, so that anything a refusal
// leaves behind shows up. Geometry, path and selection flags must go; colour and id belong to the
// entity and not to its shape, so they must stay.
TEST(ArcConstructions, Refusals)
{
    struct Case {
        const char* name;
        bool (*make)(CCurve&);
    };
    const Case cases[] = {
        {"start on centre",
         [](CCurve& c) {
             return c.MakeArcStartCenterEnd({0, 0}, {0, 0}, {1, 0});
         }},
        {"end on start ray",
         [](CCurve& c) {
             return c.MakeArcStartCenterEnd({1, 0}, {0, 0}, {2, 0});
         }},
        {"zero angle",
         [](CCurve& c) {
             return c.MakeArcStartCenterAngle({1, 0}, {0, 0}, 0.5e-7);
         }},
        {"chord over diameter",
         [](CCurve& c) {
             return c.MakeArcStartCenterChord({1, 0}, {0, 0}, 2.5);
         }},
        {"chord below tolerance",
         [](CCurve& c) {
             return c.MakeArcStartCenterChord({1, 0}, {0, 0}, 1e-8);
         }},
        {"start end coincide",
         [](CCurve& c) {
             return c.MakeArcStartEndAngle({1, 1}, {1, 1}, 1.0);
         }},
        {"radius half the chord",
         [](CCurve& c) {
             // Radius 2 on a chord of 4 would be an exact half circle, and this builder refuses it
             // too; MakeArcStartEndAngle does accept a sweep of pi.
             return c.MakeArcStartEndRadius({0, 0}, {4, 0}, 2.0);
         }},
        {"radius below half the chord",
         [](CCurve& c) {
             return c.MakeArcStartEndRadius({0, 0}, {4, 0}, 1.9);
         }},
        {"tangent through end",
         [](CCurve& c) {
             // The heading 0 at the start points straight at (4, 0), so the data describe a line
             // and there is no finite radius.
             return c.MakeArcStartEndTangent({0, 0}, {4, 0}, 0.0);
         }},
        {"circle zero radius",
         [](CCurve& c) {
             return c.MakeCircleCenterRadius({0, 0}, 0.5e-7);
         }},
        {"circle collinear",
         [](CCurve& c) {
             return c.MakeCircle3Points({0, 0}, {1, 1}, {2, 2});
         }},
        {"circle coincident",
         [](CCurve& c) {
             return c.MakeCircle3Points({0, 0}, {0, 0}, {2, 2});
         }},
    };
    for (const Case& k : cases) {
        CCurve c(3);
        c.color = 4;
        c.MakeCircle(0, 0, 1);
        c.SetSelected(true, 0);
        EXPECT_FALSE(k.make(c)) << k.name;
        EXPECT_EQ(c.kind, CurveKind::Empty) << k.name;
        EXPECT_EQ(c.GetPath(1), nullptr) << k.name;
        EXPECT_EQ(c.flags, 0) << k.name;
        EXPECT_EQ(c.color, 4) << k.name;
        EXPECT_EQ(c.id, 3) << k.name;
    }
}

TEST(ArcConstructions, StartCenterAngleAndChord)
{
    CCurve c(-1);
    double r = 0, a = 0, len = 0;
    ASSERT_TRUE(c.MakeArcStartCenterAngle({2, 0}, {0, 0}, -kPi / 2, &r, &a, &len));
    ExpectArc(c, {0, 0, 2, 2, 0, 0, -2, -kPi / 2});
    EXPECT_NEAR(a, -kPi / 2, kEps);
    // The angle follows from the chord as 2 asin(chord / 2r): 2 asin(2 sqrt(2) / 4) = pi/2.
    ASSERT_TRUE(c.MakeArcStartCenterChord({2, 0}, {0, 0}, 2.0 * std::sqrt(2.0), &r, &a, &len));
    EXPECT_NEAR(a, kPi / 2, 1e-9);
    ExpectArc(c, {0, 0, 2, 2, 0, 0, 2, kPi / 2});
}

// The radius is half the chord over the sine of half the angle: 1 / sin(pi/4) = sqrt(2). The
// centre lies r cos(pi/4) = 1 below the chord, since a counter-clockwise quarter from (1, 0) to
// (-1, 0) bulges upward. A negative angle is turned into a positive sweep here, unlike in
// MakeArcStartCenterAngle, which stores it negative.
TEST(ArcConstructions, StartEndAngleNegativeIsTheSameArcReversed)
{
    CCurve pos(-1);
    CCurve neg(-1);
    double r = 0, a = 0, chord = 0;
    ASSERT_TRUE(pos.MakeArcStartEndAngle({1, 0}, {-1, 0}, kPi / 2, &r, &a, &chord));
    EXPECT_NEAR(r, std::sqrt(2.0), kEps);
    EXPECT_NEAR(chord, 2.0, kEps);
    ASSERT_TRUE(neg.MakeArcStartEndAngle({-1, 0}, {1, 0}, -kPi / 2));
    const CSegment p = FirstSegment(pos);
    const CSegment n = FirstSegment(neg);
    EXPECT_NEAR(p.cx, n.cx, 1e-9);
    EXPECT_NEAR(p.cy, n.cy, 1e-9);
    EXPECT_NEAR(p.cy, -1.0, 1e-9);
    EXPECT_NEAR(p.sweep, kPi / 2, 1e-9);
    EXPECT_NEAR(n.sweep, kPi / 2, 1e-9);
    // Stored counter-clockwise: the negative case starts at the given end.
    EXPECT_NEAR(n.sx, 1.0, 1e-9);
    EXPECT_NEAR(n.ex, -1.0, 1e-9);
    // A half turn: the circles touch once, the centre is the midpoint.
    ASSERT_TRUE(pos.MakeArcStartEndAngle({1, 0}, {-1, 0}, kPi));
    ExpectArc(pos, {0, 0, 1, 1, 0, -1, 0, kPi});
    // Given by a length along a direction: end = start + 2 r cos(a/2) (cos d, sin d).
    ASSERT_TRUE(pos.MakeArcStartEndAngleLength({0, 0}, kPi / 2, 1.0, 0.0));
    EXPECT_NEAR(FirstSegment(pos).ex, std::sqrt(2.0), 1e-9);
}

// Two circles of a given radius pass through both points. The centre is taken on the left of the
// line from start to end, sqrt(2 - 1) = 1 away from it, so swapping the points moves it from (1,
// 1) to (1, -1) and selects the other arc.
TEST(ArcConstructions, StartEndRadiusTakesTheMinorCounterClockwiseArc)
{
    CCurve c(-1);
    double r = 0, sweep = 0;
    ASSERT_TRUE(c.MakeArcStartEndRadius({0, 0}, {2, 0}, std::sqrt(2.0), &r, &sweep));
    EXPECT_NEAR(sweep, kPi / 2, 1e-9);
    ExpectArc(c, {1, 1, std::sqrt(2.0), 0, 0, 2, 0, kPi / 2});
    ASSERT_TRUE(c.MakeArcStartEndRadius({2, 0}, {0, 0}, std::sqrt(2.0)));
    ExpectArc(c, {1, -1, std::sqrt(2.0), 2, 0, 0, 0, kPi / 2});
}

// The centre lies on the perpendicular to the heading at the start, here (0, r). Equal distance to
// (2, 2) gives 4 + (2 - r)^2 = r^2, so r = 2.
TEST(ArcConstructions, TangentArcContinuesTheDirection)
{
    CCurve c(-1);
    double r = 0, sweep = 0, chord = 0;
    ASSERT_TRUE(c.MakeArcStartEndTangent({0, 0}, {2, 2}, 0.0, &r, &sweep, &chord));
    ExpectArc(c, {0, 2, 2, 0, 0, 2, 2, kPi / 2});
    // The heading now comes from the point (5, 0). The end lies to the right of it, so the arc
    // turns clockwise and keeps its negative sweep.
    ASSERT_TRUE(c.MakeArcStartEndDirection({0, 0}, {2, -2}, {5, 0}));
    ExpectArc(c, {0, -2, 2, 0, 0, 2, -2, -kPi / 2});
}

// A very short arc still counts as success but is stored as a polyline: 0.05 rad on radius 10 is
// 0.5 long, while 0.1 rad, 1.0 long, stays an arc. Callers must look at kind and not just at the
// return value.
TEST(ArcConstructions, CentreRadiusAnglesShortArcBecomesChord)
{
    CCurve c(-1);
    EXPECT_TRUE(c.MakeArcCenterRadiusAngles({0, 0}, 10.0, 0.0, 0.05));
    EXPECT_EQ(c.kind, CurveKind::Polyline);
    EXPECT_TRUE(c.MakeArcCenterRadiusAngles({0, 0}, 10.0, 0.0, 0.1));
    EXPECT_EQ(c.kind, CurveKind::Arc);
    EXPECT_TRUE(IsOpenPathKind(c));
    c.MakeCircle(0, 0, 1);
    EXPECT_FALSE(IsOpenPathKind(c));
    ASSERT_TRUE(c.MakeRectangle({0, 0}, 2, 1, 0, 0));
    EXPECT_FALSE(IsOpenPathKind(c));
    c.MakeTwoPointPolyline({0, 0}, {1, 0});
    EXPECT_TRUE(IsOpenPathKind(c));
}

TEST(ArcConstructions, CircleThroughThreePoints)
{
    CCurve c(-1);
    double r = 0;
    ASSERT_TRUE(c.MakeCircle3Points({3, 0}, {0, 3}, {-3, 0}, &r));
    EXPECT_EQ(c.kind, CurveKind::Circle);
    EXPECT_NEAR(r, 3.0, kEps);
    CPoint2D centre;
    ASSERT_TRUE(GetCentroid(c, centre));
    EXPECT_NEAR(centre.x, 0.0, 1e-9);
    EXPECT_NEAR(centre.y, 0.0, 1e-9);
}

double CircleRadius(CCurve& c)
{
    double r = 0;
    EXPECT_TRUE(path_arc_radius(c.GetPath(1), &r));
    return r;
}

// Relies on the centroid of a full circle being its centre.
CPoint2D CircleCentre(CCurve& c)
{
    CPoint2D p;
    EXPECT_TRUE(GetCentroid(c, p));
    return p;
}

// Several circles of radius 2 touch both lines once these are extended; the picked parameters
// choose among them. PathParam holds a fraction and a segment index, so 0.4 on a line of length 10
// is 4 along it.
TEST(ArcConstructions, TangentTangentRadiusInTheCornerOfTwoLines)
{
    CCurve a(1);
    CCurve b(2);
    a.MakeSegment({0, 0}, {10, 0}, CurveKind::Line);
    b.MakeSegment({0, 0}, {0, 10}, CurveKind::Line);
    CCurve c(-1);
    // Picked near (4, 0) and (0, 4): the circle sits in the corner.
    ASSERT_TRUE(c.MakeCircleTangentTangentRadius(&a, 0, PathParam{0.4, 0}, &b, 0, PathParam{0.4, 0}, 2.0));
    EXPECT_EQ(c.kind, CurveKind::Circle);
    const CPoint2D k = CircleCentre(c);
    EXPECT_NEAR(k.x, 2.0, 1e-7);
    EXPECT_NEAR(k.y, 2.0, 1e-7);
    EXPECT_NEAR(CircleRadius(c), 2.0, 1e-9);

    CCurve p(3);
    p.MakeSegment({0, 5}, {10, 5}, CurveKind::Line);
    EXPECT_FALSE(c.MakeCircleTangentTangentRadius(&a, 0, PathParam{0.4, 0}, &p, 0, PathParam{0.4, 0}, 2.0));
    EXPECT_EQ(c.kind, CurveKind::Empty);
    EXPECT_FALSE(c.MakeCircleTangentTangentRadius(&a, 0, PathParam{0.4, 0}, &a, 0, PathParam{0.6, 0}, 2.0));
    EXPECT_FALSE(c.MakeCircleTangentTangentRadius(nullptr, 0, PathParam{}, &a, 0, PathParam{0.6, 0}, 2.0));
}

// Three lines have four touching circles once they are extended; picks at the middle of the sides
// lead to the inner one, of radius (3 + 4 - 5) / 2 = 1.
TEST(ArcConstructions, TangentToThreeLinesIsTheIncircle)
{
    // Triangle (0,0), (4,0), (0,3): incircle centre (1, 1), radius 1; the
    // iteration stops once the points move less than ten length tolerances.
    CCurve a(1), b(2), d(3);
    a.MakeSegment({0, 0}, {4, 0}, CurveKind::Line);
    b.MakeSegment({4, 0}, {0, 3}, CurveKind::Line);
    d.MakeSegment({0, 3}, {0, 0}, CurveKind::Line);
    CCurve c(-1);
    ASSERT_TRUE(c.MakeCircleTangentTangentTangent(&a, 0, PathParam{0.5, 0}, &b, 0, PathParam{0.5, 0}, &d, 0,
                                                  PathParam{0.5, 0}));
    const CPoint2D k = CircleCentre(c);
    EXPECT_NEAR(k.x, 1.0, 1e-3);
    EXPECT_NEAR(k.y, 1.0, 1e-3);
    EXPECT_NEAR(CircleRadius(c), 1.0, 1e-3);
}

// With a text among the three, the result is simply the circle through the picked points: the
// middles of the two lines, (2, 0) and (2, 1.5), and the middle (0, 1.5) of the text's path from
// (0, 3) to (0, 0).
TEST(ArcConstructions, TangentToThreeWithATextUsesThePickedPoints)
{
    CCurve a(1), b(2);
    a.MakeSegment({0, 0}, {4, 0}, CurveKind::Line);
    b.MakeSegment({4, 0}, {0, 3}, CurveKind::Line);
    CCurve text(3);
    text.BeginPolyline(0, 3);
    text.AddPoint(0, 0);
    text.kind = CurveKind::Text;
    CCurve c(-1);
    ASSERT_TRUE(c.MakeCircleTangentTangentTangent(&a, 0, PathParam{0.5, 0}, &b, 0, PathParam{0.5, 0}, &text, 0,
                                                  PathParam{0.5, 0}));
    CCurve through(-1);
    ASSERT_TRUE(through.MakeCircle3Points({2, 0}, {2, 1.5}, {0, 1.5}));
    EXPECT_NEAR(CircleRadius(c), CircleRadius(through), 1e-9);
}
TEST(ArcConstructions, TangentToThreeTouchingCircles)
{
    // Unit circles about the corners of a triangle of side 2 touch each other;
    // the small circle between them has radius 2 / sqrt(3) - 1 about the centroid.
    const double h = std::sqrt(3.0);
    CCurve a(1), b(2), d(3);
    a.MakeCircle(0, 0, 1);
    b.MakeCircle(2, 0, 1);
    d.MakeCircle(1, h, 1);
    const CPoint2D centroid(1, h / 3);
    // Picked where each circle faces the centroid, a little off.
    const auto paramToward = [&](CCurve& c, double angle) {
        // The target lies 1 from the centre, on the unit circle itself, so the projection just
        // turns an angle into a segment index and a parameter.
        int seg = 0;
        double t = 0;
        CPoint2D k = CircleCentre(c);
        EXPECT_TRUE(c.ProjectPoint(seg, t, k.x + std::cos(angle), k.y + std::sin(angle)));
        return PathParam{t, seg};
    };
    // Circle a faces the centroid at 30 degrees; the extra 0.2 rad keeps the start away from the
    // answer, so the iteration has work to do.
    const PathParam pa = paramToward(a, std::atan2(centroid.y, centroid.x) + 0.2);
    const PathParam pb = paramToward(b, std::atan2(centroid.y, centroid.x - 2) - 0.2);
    const PathParam pd = paramToward(d, -kPi / 2 + 0.2);
    CCurve c(-1);
    ASSERT_TRUE(c.MakeCircleTangentTangentTangent(&a, 0, pa, &b, 0, pb, &d, 0, pd));
    EXPECT_NEAR(CircleRadius(c), 2 / h - 1, 1e-3);
    const CPoint2D k = CircleCentre(c);
    EXPECT_NEAR(k.x, centroid.x, 1e-3);
    EXPECT_NEAR(k.y, centroid.y, 1e-3);
}
}  // namespace

namespace {

// An arc continues from the end of open lines, arcs, elliptical arcs,
// polylines and splines; never from closed shapes, points or nothing.
TEST(ArcConstructions, CanContinueFromOpenEndsOnly)
{
    // The kind alone can't decide: both polylines have the same one, and the closed one differs by
    // returning to its first point.
    struct Case {
        const char* name;
        void (*make)(CCurve&);
        bool can;
    };
    const Case cases[] = {
        {"line", [](CCurve& c) { c.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line); }, true},
        {"arc", [](CCurve& c) { c.MakeArcCenterRadiusAngles(CPoint2D(0, 0), 5, 0, 1); }, true},
        {"elliptical arc", [](CCurve& c) { c.MakeEllipticalArc(0, 0, 10, 5, 0, 0, 1, false, false); }, true},
        {"open polyline",
         [](CCurve& c) {
             c.BeginPolyline(0, 0);
             c.AddPoint(10, 0);
             c.AddPoint(10, 10);
         },
         true},
        {"closed polyline",
         [](CCurve& c) {
             c.BeginPolyline(0, 0);
             c.AddPoint(10, 0);
             c.AddPoint(10, 10);
             c.AddPoint(0, 0);
         },
         false},
        {"circle", [](CCurve& c) { c.MakeCircle(0, 0, 5); }, false},
        {"ellipse", [](CCurve& c) { c.MakeEllipse(0, 0, 10, 5, 0); }, false},
        {"point", [](CCurve& c) { c.SetAsPoint(1, 2, 0, 0, 1.0, std::string(), 0.0); }, false},
        {"empty", [](CCurve&) {}, false},
    };
    for (const Case& k : cases) {
        CCurve c;
        k.make(c);
        EXPECT_EQ(c.CanContinueFrom(), k.can) << k.name;
    }
}

}  // namespace
