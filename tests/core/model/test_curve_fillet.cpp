// Fillet of lines and arcs: centre, tangent points, corner and kept ends.

#include "core/model/CCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kEps = 1e-9;

void ExpectPoint(const CPoint2D& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
}

struct FilletOut {
    bool ok = false;
    int tangentA = -1, tangentB = -1, keepA = -1, keepB = -1;
    CPoint2D centre, pointA, pointB, corner;
};

FilletOut DoFillet(CCurve& a, CCurve& b, CPoint2D pa, CPoint2D pb, double r)
{
    FilletOut o;
    o.ok =
        a.ComputeFillet(b, pa, pb, r, o.tangentA, o.tangentB, o.centre, o.pointA, o.pointB, o.keepA, o.keepB, o.corner);
    return o;
}

TEST(CurveFillet, TwoLinesTable)
{
    struct Case {
        const char* name;
        CPoint2D s1, e1, s2, e2, pick1, pick2;
        double r;
        CPoint2D centre, pointA, pointB, corner;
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
    EXPECT_EQ(o.keepA, 1);
    EXPECT_EQ(o.keepB, 0);
}

TEST(CurveFillet, RefusedPieces)
{
    CCurve a(1), b(2), circle(3);
    a.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    b.MakeSegment(CPoint2D(0, 5), CPoint2D(10, 5), CurveKind::Line);
    EXPECT_FALSE(DoFillet(a, b, CPoint2D(5, 0), CPoint2D(5, 5), 1).ok);
    circle.MakeCircle(0, 0, 1);
    EXPECT_FALSE(circle.CanFillet());
    EXPECT_FALSE(DoFillet(circle, a, CPoint2D(1, 0), CPoint2D(5, 0), 1).ok);
}

}  // namespace
