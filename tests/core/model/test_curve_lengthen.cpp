// Lengthening and shortening entities: by a distance, by an angle, to a sweep
// and to a picked point.

#include "core/model/entities/CCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {
constexpr double kPi = std::numbers::pi;

void MakeLine(CCurve& c)
{
    c.MakeSegment({0, 0}, {10, 0}, CurveKind::Line);
}

// Quarter arc of radius 10 about the origin from (10, 0) to (0, 10).
void MakeQuarterArc(CCurve& c)
{
    ASSERT_TRUE(c.MakeArcStartCenterAngle({10, 0}, {0, 0}, kPi / 2));
}

// The negative sweep turns the other way from the same start, so this quarter ends at (0, -10). It
// shows that a positive lengthening follows the arc's own direction.
void MakeClockwiseArc(CCurve& c)
{
    ASSERT_TRUE(c.MakeArcStartCenterAngle({10, 0}, {0, 0}, -kPi / 2));
}

// An L: (0, 0) -> (10, 0) -> (10, 5).
void MakeOpenPolyline(CCurve& c)
{
    c.BeginPolyline(0, 0);
    c.AddPoint(10, 0);
    c.AddPoint(10, 5);
}

// A straight piece followed by a counter-clockwise quarter arc of radius 5.
void MakePolylineEndingInArc(CCurve& c)
{
    c.BeginPolyline(0, 0);
    c.AddPoint(10, 0);
    // The arc's centre (10, 5), radius 5 and start angle -pi/2 put its start at (10, 0), the last
    // point added, so the pieces join. The quarter turn ends at (15, 5).
    c.AddArc(10, 5, 5, -kPi / 2, kPi / 2, 1, false);
}

void MakeEllipticalArc(CCurve& c)
{
    c.MakeEllipticalArc(0, 0, 10, 5, 0, 0, kPi / 2, true, true);
}

// The field order is relied on twice: by the brace initialisers in the case table, and by the loop
// in ChangesTheChosenEnd that walks the four values from sx onwards.
struct EndPoints {
    double sx, sy, ex, ey;
};

EndPoints Ends(CCurve& c)
{
    EndPoints e{};
    EXPECT_TRUE(c.GetEndPointXY(0, e.sx, e.sy));
    EXPECT_TRUE(c.GetEndPointXY(1, e.ex, e.ey));
    return e;
}

// Marks an expectation as not checked. Zero could not do this, since it is a real expected
// coordinate in many rows, and readers must test with std::isnan because NaN compares unequal even
// to itself.
const double kNaN = std::nan("");

// One row of the table. A positive d lengthens and a negative one shortens; for rows with ok
// false, the length and the end points are not read, hence their 0 and {}.
struct LengthenCase {
    const char* name;
    void (*make)(CCurve&);
    double d;
    bool atEnd;
    bool ok;
    double length;    // expected measure after (when ok; NaN: checked elsewhere)
    EndPoints fixed;  // the end points expected after (NaN: not checked)
};

class Lengthen : public testing::TestWithParam<LengthenCase> {};

TEST_P(Lengthen, ChangesTheChosenEnd)
{
    const LengthenCase& k = GetParam();
    CCurve c(7);
    k.make(c);
    const double before = GetMeasure(c);
    const EndPoints was = Ends(c);
    // Cleared after the shape is built, so that the flag checked below can only have been raised
    // by Lengthen itself.
    c.SetGeometryChanged(false);
    EXPECT_EQ(c.Lengthen(k.d, k.atEnd), k.ok);
    // A refused change must leave the curve as it was: the measure stays, and so does one
    // coordinate from either end.
    if (!k.ok) {
        EXPECT_NEAR(GetMeasure(c), before, 1e-9);
        const EndPoints now = Ends(c);
        EXPECT_NEAR(now.sx, was.sx, 1e-12);
        EXPECT_NEAR(now.ey, was.ey, 1e-12);
        return;
    }
    // The id given to the constructor must survive, because Lengthen changes the entity in place.
    EXPECT_EQ(c.id, 7);
    EXPECT_EQ(c.IsGeometryChanged(), 1);
    if (!std::isnan(k.length)) {
        EXPECT_NEAR(GetMeasure(c), k.length, 1e-5);
    }
    const EndPoints now = Ends(c);
    const double* expected = &k.fixed.sx;
    const double* actual = &now.sx;
    for (int i = 0; i < 4; ++i) {
        if (!std::isnan(expected[i])) {
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
        }
    }
}

// On radius 10, a length of 5 pi is a quarter turn, so the quarter arc becomes a half circle
// ending at (-10, 0). Adding 20 pi is refused, since that alone is the whole circumference.
// Shortening the L by 7 at its end uses up the leg of 5 and takes 2 off the first, leaving (8, 0);
// shortening by 12 at the start removes the first leg and 2 of the second.
INSTANTIATE_TEST_SUITE_P(
    Table, Lengthen,
    testing::Values(
        LengthenCase{"LineAtEnd", MakeLine, 5, true, true, 15, {0, 0, 15, 0}},
        LengthenCase{"LineAtStart", MakeLine, 5, false, true, 15, {-5, 0, 10, 0}},
        LengthenCase{"LineShortened", MakeLine, -4, true, true, 6, {0, 0, 6, 0}},
        LengthenCase{"LineToNothingRefused", MakeLine, -10, true, false, 0, {}},
        LengthenCase{"ArcAtEnd", MakeQuarterArc, 5 * kPi, true, true, 10 * kPi, {10, 0, -10, 0}},
        LengthenCase{"ArcAtStart", MakeQuarterArc, 5 * kPi, false, true, 10 * kPi, {0, -10, 0, 10}},
        LengthenCase{"ClockwiseArcAtEnd", MakeClockwiseArc, 5 * kPi, true, true, 10 * kPi, {10, 0, -10, 0}},
        LengthenCase{"ArcBeyondItsCircleRefused", MakeQuarterArc, 20 * kPi, true, false, 0, {}},
        LengthenCase{"PolylineAtEnd", MakeOpenPolyline, 3, true, true, 18, {0, 0, 10, 8}},
        LengthenCase{"PolylineAtStart", MakeOpenPolyline, 3, false, true, 18, {-3, 0, 10, 5}},
        LengthenCase{"PolylineShortenedAtEnd", MakeOpenPolyline, -7, true, true, 8, {0, 0, 8, 0}},
        LengthenCase{"PolylineShortenedAtStart", MakeOpenPolyline, -12, false, true, 3, {10, 2, 10, 5}},
        LengthenCase{
            "PolylineArcEndGrows", MakePolylineEndingInArc, 2.5 * kPi, true, true, 10 + 5 * kPi, {0, 0, 10, 10}},
        LengthenCase{"EllipticalArcAtEnd", MakeEllipticalArc, 2.0, true, true, kNaN, {10, 0, kNaN, kNaN}},
        LengthenCase{"EllipticalArcBeyondPerimeterRefused", MakeEllipticalArc, 100.0, true, false, 0, {}}),
    [](const testing::TestParamInfo<LengthenCase>& info) { return std::string(info.param.name); });

// The expected lengths are relative to the measured start length, with a looser tolerance than for
// lines: 2 added at the end, then 1 removed at the start, leaves 1 more than before.
TEST(LengthenEllipticalArc, ReachesTheTargetLength)
{
    CCurve c(-1);
    MakeEllipticalArc(c);
    const double before = GetMeasure(c);
    ASSERT_TRUE(c.Lengthen(2.0, true));
    EXPECT_NEAR(GetMeasure(c), before + 2.0, 1e-4);
    ASSERT_TRUE(c.Lengthen(-1.0, false));
    EXPECT_NEAR(GetMeasure(c), before + 1.0, 1e-4);
}

// Closed shapes and rays are refused, and a ray measures exactly 0. The same curve object is
// rebuilt for each kind, so a Make call has to replace the former geometry.
TEST(LengthenKinds, WhatCanBeLengthened)
{
    CCurve c(-1);
    c.MakeCircle(0, 0, 1);
    EXPECT_FALSE(CanLengthen(c));
    EXPECT_FALSE(c.Lengthen(1, true));
    ASSERT_TRUE(c.MakeRectangle({0, 0}, 2, 1, 0, 0));
    EXPECT_FALSE(CanLengthen(c));
    MakeOpenPolyline(c);
    EXPECT_TRUE(CanLengthen(c));
    c.MakeSegment({0, 0}, {1, 0}, CurveKind::Ray);
    EXPECT_FALSE(CanLengthen(c));
    EXPECT_EQ(GetMeasure(c), 0.0);
}

TEST(LengthenByAngle, ArcsAndPolylineEnds)
{
    CCurve c(-1);
    MakeQuarterArc(c);
    ASSERT_TRUE(c.LengthenByAngle(kPi / 2, true));
    EndPoints e = Ends(c);
    EXPECT_NEAR(e.ex, -10, 1e-9);
    EXPECT_NEAR(e.ey, 0, 1e-9);
    ASSERT_TRUE(c.LengthenByAngle(kPi / 2, false));
    e = Ends(c);
    EXPECT_NEAR(e.sx, 0, 1e-9);
    EXPECT_NEAR(e.sy, -10, 1e-9);
    // 3/2 pi now: another full half turn would pass 2 pi; shortening by more than the sweep too.
    EXPECT_FALSE(c.LengthenByAngle(kPi, true));
    EXPECT_FALSE(c.LengthenByAngle(-2 * kPi, true));

    // The angle is added in the arc's own direction: a sweep of -pi/2 becomes -pi, moving the end
    // from (0, -10) to (-10, 0).
    MakeClockwiseArc(c);
    ASSERT_TRUE(c.LengthenByAngle(kPi / 2, true));
    e = Ends(c);
    EXPECT_NEAR(e.ex, -10, 1e-9);
    EXPECT_NEAR(e.ey, 0, 1e-9);

    MakeOpenPolyline(c);
    EXPECT_FALSE(c.LengthenByAngle(0.1, true));  // a straight end
    MakePolylineEndingInArc(c);
    ASSERT_TRUE(c.LengthenByAngle(kPi / 2, true));
    e = Ends(c);
    EXPECT_NEAR(e.ex, 10, 1e-9);
    EXPECT_NEAR(e.ey, 10, 1e-9);
    EXPECT_NEAR(e.sx, 0, 1e-12);
}

TEST(SetEndSweep, KeepsTheOtherEnd)
{
    CCurve c(-1);
    MakeQuarterArc(c);
    ASSERT_TRUE(c.SetEndSweep(kPi, true));
    EndPoints e = Ends(c);
    EXPECT_NEAR(e.sx, 10, 1e-9);
    EXPECT_NEAR(e.ex, -10, 1e-9);
    ASSERT_TRUE(c.SetEndSweep(kPi / 2, false));
    e = Ends(c);
    EXPECT_NEAR(e.ex, -10, 1e-9);
    EXPECT_NEAR(e.ey, 0, 1e-9);
    EXPECT_NEAR(e.sx, 0, 1e-9);
    EXPECT_NEAR(e.sy, 10, 1e-9);
    EXPECT_FALSE(c.SetEndSweep(7.0, true));

    MakeEllipticalArc(c);
    ASSERT_TRUE(c.SetEndSweep(kPi, true));
    e = Ends(c);
    EXPECT_NEAR(e.ex, -10, 1e-6);
    EXPECT_NEAR(e.ey, 0, 1e-6);
}

// For the polyline the nearer end wins and the parameter is ignored: (9, 4) is about 1.4 from the
// end, so 1 is picked despite parameter 0. For the line the parameter decides, even with the point
// on the other end, and exactly 0.5 goes to the start.
TEST(PickEnd, ByDistanceOrParameter)
{
    CCurve c(-1);
    MakeOpenPolyline(c);
    EXPECT_EQ(c.PickEnd(0.0, 9, 4), 1);
    EXPECT_EQ(c.PickEnd(1.0, 1, 0), 0);
    MakeLine(c);
    EXPECT_EQ(c.PickEnd(0.6, 0, 0), 1);
    EXPECT_EQ(c.PickEnd(0.5, 10, 0), 0);
}

TEST(LengthenToPoint, FollowsTheCarrier)
{
    CCurve c(-1);
    CPoint2D moved;
    MakeLine(c);
    // The picked point is projected onto the line, so (14, 3) moves the end to (14, 0). The later
    // pick at (2, -1) moves the start to (2, 0), leaving 14 - 2 = 12.
    ASSERT_TRUE(c.LengthenToPoint(14, 3, 1, &moved));
    EXPECT_NEAR(moved.x, 14, 1e-9);
    EXPECT_NEAR(moved.y, 0, 1e-9);
    EXPECT_NEAR(GetMeasure(c), 14, 1e-9);
    ASSERT_TRUE(c.LengthenToPoint(2, -1, 0, &moved));
    EXPECT_NEAR(GetMeasure(c), 12, 1e-9);

    MakeQuarterArc(c);
    // On an arc the point is projected along the radius: the end keeps radius 10 and takes the
    // point's angle, pi - atan2(0.5, 5), which is also the new sweep because the arc starts at
    // angle 0.
    ASSERT_TRUE(c.LengthenToPoint(-5, 0.5, 1, &moved));
    EXPECT_NEAR(moved.x, -10 * std::cos(std::atan2(0.5, 5)), 1e-9);
    EXPECT_NEAR(GetMeasure(c), 10 * (kPi - std::atan2(0.5, 5)), 1e-6);

    MakeOpenPolyline(c);
    // The last leg runs up x = 10, so (12, 9) lands on (10, 9).
    ASSERT_TRUE(c.LengthenToPoint(12, 9, 1, &moved));
    EndPoints e = Ends(c);
    EXPECT_NEAR(e.ex, 10, 1e-9);
    EXPECT_NEAR(e.ey, 9, 1e-9);
    // A point behind the end cuts the polyline there.
    ASSERT_TRUE(c.LengthenToPoint(11, 2, 1, &moved));
    e = Ends(c);
    EXPECT_NEAR(e.ey, 2, 1e-9);
    EXPECT_NEAR(GetMeasure(c), 12, 1e-9);

    MakeEllipticalArc(c);
    // The point lies almost on the negative x axis, so the end comes close to (-10, 0) without
    // reaching it exactly, hence the wide tolerances.
    ASSERT_TRUE(c.LengthenToPoint(-20, 0.001, 1, &moved));
    e = Ends(c);
    EXPECT_NEAR(e.ex, -10, 1e-3);
    EXPECT_NEAR(e.ey, 0, 1e-2);
}
}  // namespace
