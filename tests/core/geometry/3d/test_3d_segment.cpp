/*
 * Tests the segment functions of 3D geometry from the simplest up: whether a point lies on a
 * segment, how two segments meet, and where an edge or a triangle cuts a plane. The cases stand in
 * tables, and the row name goes into the failure messages. Some outputs start at -9, which no row
 * expects as a result, to show whether a function wrote them. Several tables are run again with
 * the arguments reversed or moved by a rigid motion, because the answer must not hinge on
 * direction or on alignment with the axes.
 */
#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/3d/Segment3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

void ExpectXYZ(const C3DPoint& p, double x, double y, double z, const std::string& name = "")
{
    EXPECT_NEAR(p.x, x, 1e-12) << name;
    EXPECT_NEAR(p.y, y, 1e-12) << name;
    EXPECT_NEAR(p.z, z, 1e-12) << name;
}

// A rigid motion that keeps every tested relation but none of the axis alignment.
CTransform3D Tumble()
{
    CTransform3D t;
    t.RotateX(0.7, 0);
    t.RotateY(-0.4, 0);
    t.RotateZ(1.1, 0);
    t.Translate(3, -2, 5, 0);
    return t;
}

// Takes the point by value, since TransformPoint changes its argument and the table rows are
// needed unmoved.
C3DPoint Moved(C3DPoint p, const CTransform3D& t)
{
    t.TransformPoint(p);
    return p;
}

}  // namespace

TEST(Segment3D, PointOnSegment)
{
    const C3DPoint a(0, 0, 0), b(2, 2, 2);
    struct Case {
        const char* name;
        C3DPoint p;
        bool on;
    } cases[] = {
        {"start", a, true},
        {"end", b, true},
        {"middle", {1, 1, 1}, true},
        {"1e-3 beyond the end", {2.001, 2.001, 2.001}, false},
        {"1e-3 before the start", {-0.001, -0.001, -0.001}, false},
        {"off the line", {1, 1, 1.001}, false},
    };
    const CTransform3D t = Tumble();
    for (const auto& c : cases) {
        EXPECT_EQ(IsPointOnSegment3D(c.p, a, b), c.on) << c.name;
        EXPECT_EQ(IsPointOnSegment3D(c.p, b, a), c.on) << c.name << " (reversed)";
        // The motion rounds the coordinates, so this check passes a tolerance of its own. The
        // rejected rows miss by about 1e-3 and stay far outside 1e-9.
        EXPECT_EQ(IsPointOnSegment3DTol(Moved(c.p, t), Moved(a, t), Moved(b, t), 1e-9), c.on) << c.name << " (moved)";
    }
    // The tolerance applies to length times distance.
    EXPECT_TRUE(IsPointOnSegment3DTol(C3DPoint(1, 1e-4, 0), C3DPoint(0, 0, 0), C3DPoint(2, 0, 0), 2.1e-4));
    // The length 2 times the distance 1e-4 is 2e-4, which lies between the two tolerances. A
    // longer segment is therefore held to a smaller distance.
    EXPECT_FALSE(IsPointOnSegment3DTol(C3DPoint(1, 1e-4, 0), C3DPoint(0, 0, 0), C3DPoint(2, 0, 0), 1.9e-4));
}

TEST(Segment3D, SlabAndStraightMiddlePoint)
{
    double cross = -1;
    // The slab limits the position along the segment and not the distance from it: (1, 3, 0) is
    // accepted, and cross comes back as length 2 times distance 3 = 6 for the caller to judge.
    EXPECT_TRUE(PointInSegmentSlab3D(C3DPoint(1, 3, 0), C3DPoint(0, 0, 0), C3DPoint(2, 0, 0), cross));
    EXPECT_DOUBLE_EQ(cross, 6.0);
    cross = -1;
    EXPECT_FALSE(PointInSegmentSlab3D(C3DPoint(3, 0, 0), C3DPoint(0, 0, 0), C3DPoint(2, 0, 0), cross));
    EXPECT_EQ(cross, 0.0);  // written also when false

    // A middle point is redundant when it lies between its neighbours on their line and is not too
    // near to them. In the last row it is on the line but about 0.052 from the first point, so it
    // does not count as redundant.
    struct Case {
        const char* name;
        C3DPoint a, b, c;
        bool redundant;
    } cases[] = {
        {"straight run", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, true},
        {"bent run", {0, 0, 0}, {1, 1, 1.001}, {2, 2, 2}, false},
        {"middle point beyond the end", {0, 0, 0}, {3, 3, 3}, {2, 2, 2}, false},
        {"points too close", {0, 0, 0}, {0.03, 0.03, 0.03}, {2, 2, 2}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStraightMiddlePoint3D(c.a, c.b, c.c), c.redundant) << c.name;
        EXPECT_EQ(IsStraightMiddlePoint3D(c.c, c.b, c.a), c.redundant) << c.name << " (reversed)";
    }
}

TEST(Segment3D, IntersectSegmentsCaseTable)
{
    struct Case {
        const char* name;
        C3DPoint p1, p2, q1, q2;
        // Zero means that the segments do not meet, but 2 does not always mean two points: a q
        // that ends on p gives 2 with one point to compare, and a q that starts there gives 1.
        int result;
        // The points of an overlap are not sorted: with q running from 3 to 1 inside p, first is
        // (3, 0, 0) and second (1, 0, 0).
        C3DPoint first, second;
    } cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, {1, 0, 0}, {}},
        {"crossing at q2", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 0, 0}, 2, {1, 0, 0}, {}},
        {"crossing at q1", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1, {1, 0, 0}, {}},
        {"crossing at p2", {0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, {1, 0, 0}, {}},
        {"lines cross outside q", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}, 0, {}, {}},
        {"lines cross outside p", {0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0, {}, {}},
        {"skew: z of q not compared", {0, 0, 0}, {2, 0, 0}, {1, -1, 5}, {1, 1, 5}, 1, {1, 0, 0}, {}},
        {"crossing in the yz plane", {0, 0, 0}, {0, 2, 2}, {0, 0, 2}, {0, 2, 0}, 1, {0, 1, 1}, {}},
        {"crossing in the xz plane", {0, 0, 0}, {4, 0, 0}, {1, 0, -1}, {1, 0, 1}, 1, {1, 0, 0}, {}},
        {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, 2, {1, 0, 0}, {2, 0, 0}},
        {"collinear touching", {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, 1, {2, 0, 0}, {}},
        {"collinear apart", {0, 0, 0}, {2, 0, 0}, {2.5, 0, 0}, {3, 0, 0}, 0, {}, {}},
        {"collinear, q inside p", {0, 0, 0}, {4, 0, 0}, {3, 0, 0}, {1, 0, 0}, 2, {3, 0, 0}, {1, 0, 0}},
        {"collinear along y", {0, 0, 0}, {0, 2, 0}, {0, 1, 0}, {0, 3, 0}, 2, {0, 1, 0}, {0, 2, 0}},
        {"collinear along z", {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 3}, 2, {0, 0, 1}, {0, 0, 2}},
        {"collinear along z, apart", {0, 0, 0}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, 0, {}, {}},
        {"parallel, offset along z", {0, 1, 0}, {0, 2, 0}, {0, 1, 1}, {0, 2, 1}, 0, {}, {}},
        {"parallel along y, offset along x", {0, 1, 0}, {0, 2, 0}, {1, 1, 0}, {1, 2, 0}, 0, {}, {}},
        {"parallel along x, offset along y", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, {}, {}},
        {"two equal single points", {1, 1, 1}, {1, 1, 1}, {1, 1, 1.00000005}, {1, 1, 1.00000005}, 1, {1, 1, 1}, {}},
        {"two distinct single points", {1, 1, 1}, {1, 1, 1}, {1, 1, 2}, {1, 1, 2}, 0, {}, {}},
        {"p a point on q", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 1, {1, 0, 0}, {}},
        {"p a point beyond q", {3, 0, 0}, {3, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0, {}, {}},
        {"p a point off q's line", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0, {}, {}},
        {"q a point on p", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 0}, 2, {1, 0, 0}, {}},
        {"q a point on p along z", {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 1}, 2, {0, 0, 1}, {}},
        {"q a point beyond p along z", {0, 0, 0}, {0, 0, 2}, {0, 0, 3}, {0, 0, 3}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        C3DPoint first(-9, -9, -9), second(-9, -9, -9);
        const int result = IntersectSegments3D(c.p1, c.p2, c.q1, c.q2, first, second);
        ASSERT_EQ(result, c.result) << c.name;
        if (result >= 1)
            ExpectXYZ(first, c.first.x, c.first.y, c.first.z, c.name);
        // An empty second point in the table means that it is not compared, so a row with a real
        // second point has to keep it away from the origin.
        if (result == 2 && (c.second.x != 0 || c.second.y != 0 || c.second.z != 0))
            ExpectXYZ(second, c.second.x, c.second.y, c.second.z, c.name);
        if (result == 0) {
            ExpectXYZ(first, -9, -9, -9, c.name);
            ExpectXYZ(second, -9, -9, -9, c.name);
        }
        // The question the polygon code asks, whether they meet, does not depend on
        // which segment comes first or which way the segments run.
        C3DPoint f, s;
        // Compared with zero because the value itself can change with direction, as between a q
        // that ends on p and one that starts there.
        EXPECT_EQ(IntersectSegments3D(c.q1, c.q2, c.p1, c.p2, f, s) != 0, c.result != 0) << c.name << " (swapped)";
        EXPECT_EQ(IntersectSegments3D(c.p2, c.p1, c.q2, c.q1, f, s) != 0, c.result != 0) << c.name << " (reversed)";
    }
}

TEST(Segment3D, IntersectSegmentsAfterARigidMotion)
{
    // Planar cases moved off the axes still meet (or not) in the same place.
    struct Case {
        const char* name;
        C3DPoint p1, p2, q1, q2;
        int result;
        C3DPoint first;
    } cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, {1, 0, 0}},
        {"disjoint", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}, 0, {}},
        {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, 2, {1, 0, 0}},
        {"parallel apart", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, {}},
    };
    const CTransform3D t = Tumble();
    for (const auto& c : cases) {
        C3DPoint first, second;
        const int result =
            IntersectSegments3D(Moved(c.p1, t), Moved(c.p2, t), Moved(c.q1, t), Moved(c.q2, t), first, second);
        EXPECT_EQ(result != 0, c.result != 0) << c.name;
        if (result != 0) {
            const C3DPoint expected = Moved(c.first, t);
            // The expected point went through the same motion, and 1e-9 leaves room for the
            // rounding of both the motion and the intersection.
            EXPECT_NEAR(first.x, expected.x, 1e-9) << c.name;
            EXPECT_NEAR(first.y, expected.y, 1e-9) << c.name;
            EXPECT_NEAR(first.z, expected.z, 1e-9) << c.name;
        }
    }
}

TEST(Segment3D, IntersectSegmentsOutputMembers)
{
    // A reported end point itself arrives with all its members; a computed one
    // writes x, y and z only.
    C3DPoint p1(1, 0, 0, 7);
    p1.mark = 3;
    p1.state = 9;
    C3DPoint first(0, 0, 0, 5);
    first.mark = 4;
    C3DPoint second;
    // p has no length and lies in the middle of q, so the answer is p1 itself: its w 7, mark 3 and
    // state 9 replace what first held.
    ASSERT_EQ(IntersectSegments3D(p1, p1, C3DPoint(0, 0, 0), C3DPoint(2, 0, 0), first, second), 1);
    EXPECT_EQ(first.w, 7.0);
    EXPECT_EQ(first.mark, 3);
    EXPECT_EQ(first.state, 9);

    C3DPoint computed(0, 0, 0, 5);
    computed.mark = 4;
    // This crossing is worked out from the two lines and is no end point, so the w 5 and mark 4
    // set beforehand survive.
    ASSERT_EQ(IntersectSegments3D(C3DPoint(0, 0, 0), C3DPoint(2, 0, 0), C3DPoint(1, -1, 0), C3DPoint(1, 1, 0), computed,
                                  second),
              1);
    EXPECT_EQ(computed.w, 5.0);
    EXPECT_EQ(computed.mark, 4);
}

TEST(Segment3D, IntersectEdgePlane)
{
    const C3DPoint c(0, 0, 1);
    const C3DPoint n(0, 0, 1);
    // The plane goes through c with normal n, here z = 1, and the edge meets it at a fraction s of
    // the way from a to b. From z = 0 to 2, s is 0.5 and the point (1, 1, 1); s = 0 and s = 1
    // still count. An edge that ends at 0.999 would need s = 1.001, past its end.
    struct Case {
        const char* name;
        C3DPoint a, b;
        bool added;
        C3DPoint point;
    } cases[] = {
        {"crossing", {0, 0, 0}, {2, 2, 2}, true, {1, 1, 1}},
        {"touching at b", {0, 0, 0}, {1, 0, 1}, true, {1, 0, 1}},
        {"touching at a", {0, 0, 1}, {1, 0, 3}, true, {0, 0, 1}},
        {"just short of the plane", {0, 0, 0}, {0, 0, 0.999}, false, {}},
        {"parallel, off the plane", {0, 0, 0}, {5, 0, 0}, false, {}},
        {"lying in the plane", {0, 0, 1}, {5, 0, 1}, false, {}},
    };
    for (const auto& cs : cases) {
        C3DPointArray points;
        IntersectEdgePlane3D(cs.a, cs.b, c, n, points);
        ASSERT_EQ(points.GetSize(), cs.added ? 1 : 0) << cs.name;
        if (cs.added) {
            ExpectXYZ(*points[0], cs.point.x, cs.point.y, cs.point.z, cs.name);
            EXPECT_EQ(points[0]->w, 0.0);
            EXPECT_EQ(points[0]->state, 1);
        }
    }
    // s = 1.0000000005 still counts as touching b.
    C3DPointArray points;
    IntersectEdgePlane3D(C3DPoint(0, 0, 0), C3DPoint(0, 0, 1), C3DPoint(0, 0, 1.0000000005), n, points);
    EXPECT_EQ(points.GetSize(), 1);
    // The function appends to the list, so the point from the previous call has to go before the
    // next count.
    points.RemoveAllPoints();
    IntersectEdgePlane3D(C3DPoint(0, 0, 0), C3DPoint(0, 0, 1), C3DPoint(0, 0, 1.00001), n, points);
    EXPECT_EQ(points.GetSize(), 0);
}

TEST(Segment3D, RemoveDuplicatePoints)
{
    C3DPointArray points;
    points.AddPoint(0, 0, 0);       // A
    points.AddPoint(1, 0, 0);       // B
    points.AddPoint(0, 0, 0.5e-7);  // A'
    points.AddPoint(1, 0.5e-7, 0);  // B'
    points.AddPoint(1, 0, 0);       // B again
    // The first point of each group stays, in the original order. B' differs from B by 0.5e-7 in
    // y, so a y of exactly 0 shows that B survived and not B'.
    RemoveDuplicatePoints3D(points);
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points[0]->x, 0.0);
    EXPECT_EQ(points[1]->x, 1.0);
    EXPECT_EQ(points[1]->y, 0.0);

    C3DPointArray empty;
    RemoveDuplicatePoints3D(empty);
    EXPECT_EQ(empty.GetSize(), 0);
}

TEST(Segment3D, IntersectTrianglePlane)
{
    // The triangle lies in z = x + y, so the plane z = 1 cuts V0-V1 at (1, 0, 1) and V0-V2 at (0,
    // 1, 1).
    const C3DTriangle triangle(C3DPoint(0, 0, 0), C3DPoint(2, 0, 2), C3DPoint(0, 2, 2));
    const C3DPoint up(0, 0, 1);
    // A cut needs two distinct points. The plane z = 0 meets two edges at V0, which is one point
    // and no cut. At z = 2 the edge V1-V2 lies in the plane, and its ends are where the other two
    // edges touch it. The plane x = y passes through V0 and the middle of V1-V2, (1, 1, 2).
    struct Case {
        const char* name;
        C3DPoint c, n;
        bool cut;
        C3DPoint first, second;
    } cases[] = {
        {"across two edges", {0, 0, 1}, up, true, {1, 0, 1}, {0, 1, 1}},
        {"through one vertex only", {0, 0, 0}, up, false, {}, {}},
        {"through the opposite edge", {0, 0, 2}, up, true, {2, 0, 2}, {0, 2, 2}},
        {"through a vertex and across the opposite edge", {0, 0, 0}, {1, -1, 0}, true, {0, 0, 0}, {1, 1, 2}},
        {"missing the triangle", {0, 0, 3}, up, false, {}, {}},
        {"triangle lying in the plane", {0, 0, 0}, {1, 1, -1}, false, {}, {}},
    };
    for (const auto& c : cases) {
        C3DPoint first(-9, -9, -9), second(-9, -9, -9);
        ASSERT_EQ(IntersectTrianglePlane3D(triangle, c.c, c.n, first, second), c.cut) << c.name;
        if (c.cut) {
            ExpectXYZ(first, c.first.x, c.first.y, c.first.z, c.name);
            ExpectXYZ(second, c.second.x, c.second.y, c.second.z, c.name);
        } else {
            // Without a cut first stays as it was, even in the row where the plane touches a
            // vertex.
            ExpectXYZ(first, -9, -9, -9, c.name);
        }
    }
}
