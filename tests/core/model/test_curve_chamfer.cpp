// Chamfer of two lines and of polyline corners.

#include "core/model/entities/CCurve.h"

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

// The corner is where the two lines meet when extended, and the cut is measured from there towards
// the picks. Lines ending at (5, 0) and starting at (10, 2) have their corner at (10, 0), so
// distances 2 and 1 give (8, 0) and (10, 1). A pick must lie on the segment itself: (15, 0) is
// only on the extension of a line from 0 to 10 and is refused.
TEST(CurveChamfer, LinesTable)
{
    struct Case {
        const char* name;
        CPoint2D s1, e1, s2, e2, pick1, pick2;
        // The signs of the distances do not matter. With d1 zero both points fall on the corner,
        // even though d2 is 3.
        double d1, d2, angle;
        // Mode 0 takes d1 and d2. Mode 1 takes d1 and the angle: 2 along the first line at 45
        // degrees gives 2 x tan 45 = 2 along the second, although d2 is 0.
        int mode;
        bool ok;
        CPoint2D point, otherPoint;
        // A keep flag is 1 when the part towards the pick holds the line's start. In the crossing
        // row the first line runs from -10 to 10 and is picked at 5, so its end side stays and the
        // flag is 0. The passes flags are 1 in accepted rows with a real cut and 0 where it
        // shrinks to the corner.
        int passes, otherPasses, keepStart, otherKeepStart;
    } cases[] = {
        {"meeting corner, two distances",
         {0, 0},
         {10, 0},
         {10, 0},
         {10, 10},
         {5, 0},
         {10, 5},
         2,
         3,
         0,
         0,
         true,
         {8, 0},
         {10, 3},
         1,
         1,
         1,
         0},
        {"lines that do not meet",
         {0, 0},
         {5, 0},
         {10, 2},
         {10, 10},
         {2, 0},
         {10, 5},
         2,
         1,
         0,
         0,
         true,
         {8, 0},
         {10, 1},
         1,
         1,
         1,
         0},
        {"distances taken as sizes",
         {0, 0},
         {10, 0},
         {10, 0},
         {10, 10},
         {5, 0},
         {10, 5},
         -2,
         -3,
         0,
         0,
         true,
         {8, 0},
         {10, 3},
         1,
         1,
         1,
         0},
        {"zero distance is the plain corner",
         {0, 0},
         {5, 0},
         {10, 2},
         {10, 10},
         {2, 0},
         {10, 5},
         0,
         3,
         0,
         0,
         true,
         {10, 0},
         {10, 0},
         0,
         0,
         1,
         0},
        {"distance and angle",
         {0, 0},
         {10, 0},
         {10, 0},
         {10, 10},
         {5, 0},
         {10, 5},
         2,
         0,
         std::numbers::pi / 4,
         1,
         true,
         {8, 0},
         {10, 2},
         1,
         1,
         1,
         0},
        {"crossing lines, picks choose the quadrant",
         {-10, 0},
         {10, 0},
         {0, -10},
         {0, 10},
         {5, 0},
         {0, -5},
         1,
         1,
         0,
         0,
         true,
         {1, 0},
         {0, -1},
         1,
         1,
         0,
         1},
        {"parallel lines", {0, 0}, {10, 0}, {0, 5}, {10, 5}, {5, 0}, {5, 5}, 1, 1, 0, 0, false, {}, {}, 0, 0, 0, 0},
        {"pick off its line",
         {0, 0},
         {10, 0},
         {10, 0},
         {10, 10},
         {15, 0},
         {10, 5},
         1,
         1,
         0,
         0,
         false,
         {},
         {},
         0,
         0,
         0,
         0},
    };
    for (const Case& k : cases) {
        CCurve a(1), b(2);
        a.MakeSegment(k.s1, k.e1, CurveKind::Line);
        b.MakeSegment(k.s2, k.e2, CurveKind::Line);
        ChamferRequest r;
        // The request points to the second line and also receives the results, so b has to stay
        // alive through the call.
        r.other = &b;
        r.pick = k.pick1;
        r.otherPick = k.pick2;
        r.d1 = k.d1;
        r.d2 = k.d2;
        r.angle = k.angle;
        r.mode = k.mode;
        ASSERT_EQ(a.ChamferLines(r), k.ok) << k.name;
        // In refused rows the empty points and zero flags only fill the table and are not
        // compared.
        if (!k.ok)
            continue;
        ExpectPoint(r.point, k.point.x, k.point.y, k.name);
        ExpectPoint(r.otherPoint, k.otherPoint.x, k.otherPoint.y, k.name);
        EXPECT_EQ(r.passesBeyond, k.passes) << k.name;
        EXPECT_EQ(r.otherPassesBeyond, k.otherPasses) << k.name;
        EXPECT_EQ(r.keepStart, k.keepStart) << k.name;
        EXPECT_EQ(r.otherKeepStart, k.otherKeepStart) << k.name;
    }
}

CSegment Straight(double sx, double sy, double ex, double ey)
{
    CSegment s;
    s.sx = sx;
    s.sy = sy;
    s.ex = ex;
    s.ey = ey;
    // The midpoint depends on the ends, so they must be set first.
    s.UpdateMidPoint();
    return s;
}

TEST(CurveChamfer, PolylineCornerInsertsTheCut)
{
    CCurve poly(1);
    poly.BeginPolyline(0, 0);
    poly.AddPoint(10, 0);
    poly.AddPoint(10, 10);
    poly.kind = CurveKind::Polyline;
    CSegmentList list;
    list.AddCopy(Straight(0, 0, 10, 0));
    list.AddCopy(Straight(10, 0, 10, 10));
    // Corner 0 joins segments 0 and 1. They are pulled back to (8, 0) and (10, 2), and the cut
    // goes in between them as segment 1.
    ASSERT_TRUE(poly.ChamferPolylineCorner(list, 0, 2, 2, 0, 0));
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_NEAR(list.GetAt(0)->ex, 8, kEps);
    EXPECT_NEAR(list.GetAt(1)->sx, 8, kEps);
    EXPECT_NEAR(list.GetAt(1)->ey, 2, kEps);
    EXPECT_NEAR(list.GetAt(2)->sy, 2, kEps);

    // A zero distance leaves the corner points together: nothing inserted.
    CSegmentList same;
    same.AddCopy(Straight(0, 0, 10, 0));
    same.AddCopy(Straight(10, 0, 10, 10));
    // ChamferLines accepts a zero distance, but here it returns false and the list keeps its two
    // segments.
    EXPECT_FALSE(poly.ChamferPolylineCorner(same, 0, 0, 2, 0, 0));
    EXPECT_EQ(same.GetSize(), 2);
}

TEST(CurveChamfer, LastCornerOfClosedPolylineWraps)
{
    CCurve poly(1);
    poly.BeginPolyline(0, 0);
    poly.AddPoint(10, 0);
    poly.kind = CurveKind::Polyline;
    CSegmentList list;
    list.AddCopy(Straight(0, 0, 10, 0));
    list.AddCopy(Straight(10, 0, 10, 10));
    list.AddCopy(Straight(10, 10, 0, 10));
    list.AddCopy(Straight(0, 10, 0, 0));
    // Corner 3 joins the last segment to the first at (0, 0). The last now ends at (0, 2), the
    // first starts at (2, 0), and the cut is added at the end as segment 4, so the four sides keep
    // their indices.
    ASSERT_TRUE(poly.ChamferPolylineCorner(list, 3, 2, 2, 0, 0));
    ASSERT_EQ(list.GetSize(), 5);
    EXPECT_NEAR(list.GetAt(3)->ey, 2, kEps);
    EXPECT_NEAR(list.GetAt(0)->sx, 2, kEps);
    EXPECT_NEAR(list.GetAt(4)->sy, 2, kEps);
    EXPECT_NEAR(list.GetAt(4)->ex, 2, kEps);
}

TEST(CurveChamfer, ArcSegmentsAndOtherKindsAreRefused)
{
    CCurve poly(1);
    poly.BeginPolyline(0, 0);
    poly.AddPoint(10, 0);
    poly.kind = CurveKind::Polyline;
    CSegmentList list;
    list.AddCopy(Straight(0, 0, 10, 0));
    CSegment arc = Straight(10, 0, 10, 10);
    // The coordinates stay those of a straight side; the flag alone makes the corner refused.
    arc.arc = 1;
    list.AddCopy(arc);
    EXPECT_FALSE(poly.ChamferPolylineCorner(list, 0, 2, 2, 0, 0));
    EXPECT_EQ(list.GetSize(), 2);

    CCurve line(2);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    EXPECT_FALSE(line.ChamferPolylineCorner(list, 0, 2, 2, 0, 0));

    CCurve piece(3);
    EXPECT_TRUE(piece.LineFromSegment(poly, 0));
    EXPECT_EQ(piece.kind, CurveKind::Line);
    // The polyline has a single segment, so index 5 is out of range; a circle is refused even at
    // index 0.
    EXPECT_FALSE(piece.LineFromSegment(poly, 5));
    CCurve circle(4);
    circle.MakeCircle(0, 0, 1);
    EXPECT_FALSE(piece.LineFromSegment(circle, 0));
}

}  // namespace
