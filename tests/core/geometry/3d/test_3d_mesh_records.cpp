// The file forms of points, point lists and triangles; the triangle's
// predicates (barycentric, ray, plane, cover, sameness, rounding); the
// triangle-triangle segment; the box tests of the mesh operations.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DTriangle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Compares within an absolute 1e-12, which at a coordinate such as 3e10 amounts to exact equality,
// because neighbouring doubles there lie further apart. The members w, mark and state are not
// looked at.
void ExpectXYZ(const C3DPoint& p, double x, double y, double z, const std::string& name = "")
{
    EXPECT_NEAR(p.x, x, 1e-12) << name;
    EXPECT_NEAR(p.y, y, 1e-12) << name;
    EXPECT_NEAR(p.z, z, 1e-12) << name;
}

// A memory file over bytes written earlier, positioned at its start.
CMioMemFile Reopen(CMioMemFile& written)
{
    return CMioMemFile(written.Detach(), 0);
}

}  // namespace

TEST(PointRecord, WriteSizesAndRoundTrip)
{
    for (bool withMark : {false, true}) {
        C3DPoint p(1.5, -2.25, 3e10);
        // A mark other than the default shows which form was written: it comes back as 1 with the
        // mark byte and stays 0 in the fresh point without it.
        p.mark = 1;
        CMioMemFile file;
        ASSERT_TRUE(p.Write(&file, withMark));
        // Three doubles of 8 bytes make 24, and the mark adds one byte, which leaves no room for w
        // or state.
        EXPECT_EQ(file.GetLength(), withMark ? 25u : 24u);
        CMioMemFile in = Reopen(file);
        C3DPoint q;
        ASSERT_TRUE(q.Read(&in, withMark));
        ExpectXYZ(q, 1.5, -2.25, 3e10);
        EXPECT_EQ(q.mark, withMark ? 1 : 0);
    }
    C3DPoint p;
    EXPECT_FALSE(p.Write(nullptr, false));
    EXPECT_FALSE(p.Read(nullptr, false));
    // A short record leaves the point as it was.
    CMioMemFile shortFile(std::vector<uint8_t>(20, 0), 0);
    // Twenty bytes hold x, y and half of z. Storing x and y as they arrive would leave 0, 0, 9
    // here, so the record has to be read whole before the point changes.
    p = C3DPoint(7, 8, 9);
    EXPECT_FALSE(p.Read(&shortFile, false));
    ExpectXYZ(p, 7, 8, 9);
}

TEST(PointListRecord, LayoutRoundTripAndMarks)
{
    for (bool withMarks : {false, true}) {
        C3DPointArray list;
        list.AddPoint(1, 2, 3);
        list.AddPointXYZWMark(4, 5, 6, 0, 1);
        CMioMemFile file;
        ASSERT_TRUE(list.Write(&file, withMarks));
        // Counted "v1.00" (4 + 5), the count, then 24 or 25 bytes a point.
        EXPECT_EQ(file.GetLength(), 9u + 4u + 2u * (withMarks ? 25u : 24u));
        CMioMemFile in = Reopen(file);
        C3DPointArray read;
        // The point already in the list has to go: a Read that appended would give three points
        // instead of two.
        read.AddPoint(9, 9, 9);
        ASSERT_TRUE(read.Read(&in, withMarks));
        ASSERT_EQ(read.GetSize(), 2);
        ExpectXYZ(*read[1], 4, 5, 6);
        EXPECT_EQ(read[1]->mark, withMarks ? 1 : 0);
    }
    C3DPointArray empty;
    CMioMemFile file;
    ASSERT_TRUE(empty.Write(&file, false));
    EXPECT_EQ(file.GetLength(), 13u);
    CMioMemFile in = Reopen(file);
    C3DPointArray read;
    read.AddPoint(1, 1, 1);
    EXPECT_TRUE(read.Read(&in, false));
    EXPECT_TRUE(read.empty());
}

TEST(PointListRecord, RefusedRecordsKeepThePoints)
{
    // Builds a record whose count need not match the points that follow, so that a case can claim
    // three points and supply two.
    const auto record = [](const std::string& version, int32_t count, int points) {
        CMioMemFile file;
        WriteStringToMemFile(file, version);
        file.WriteInt32(count);
        for (int i = 0; i < points; ++i)
            C3DPoint(i, i, i).Write(&file, false);
        return file.Detach();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int message;  // 0: none
    } cases[] = {
        {"newer version", record("v1.01", 1, 1), IDS_INVALID_FORMAT_VERSION},
        {"negative count", record("v1.00", -1, 0), 0},
        {"count beyond the bytes", record("v1.00", 3, 2), 0},
        {"huge count", record("v1.00", 0x7FFFFFFF, 1), 0},
        {"cut inside the count", record("v1.00", 1, 0), 0},
    };
    // This record is 13 bytes, 9 for the version and 4 for the count, so dropping 2 leaves half a
    // count. The index follows the order of the table and has to change with it.
    cases[4].bytes.resize(cases[4].bytes.size() - 2);
    for (auto& c : cases) {
        // The reporter keeps its messages from one case to the next, so without clearing them the
        // count of 1 expected below would depend on earlier cases.
        TestReporter().messages.clear();
        C3DPointArray list;
        list.AddPoint(1, 2, 3);
        CMioMemFile in(c.bytes, 0);
        EXPECT_FALSE(list.Read(&in, false)) << c.name;
        ASSERT_EQ(list.GetSize(), 1) << c.name;
        ExpectXYZ(*list[0], 1, 2, 3, c.name);
        if (c.message) {
            ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
            EXPECT_EQ(TestReporter().messages[0].id, c.message) << c.name;
        } else {
            EXPECT_TRUE(TestReporter().messages.empty()) << c.name;
        }
    }
}

TEST(TriangleRecord, NineDoublesWithoutMark)
{
    C3DTriangle t({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    // The mark is set so that reading 0 back shows it was left out; nine doubles of 8 bytes fill
    // the 72 bytes.
    t.mark = 4;
    CMioMemFile file;
    ASSERT_TRUE(t.Write(&file));
    EXPECT_EQ(file.GetLength(), 72u);
    CMioMemFile in = Reopen(file);
    C3DTriangle r;
    ASSERT_TRUE(r.Read(&in));
    ExpectXYZ(r.vertices[2], 7, 8, 9);
    EXPECT_EQ(r.mark, 0);
    EXPECT_FALSE(t.Write(nullptr));
    EXPECT_FALSE(r.Read(nullptr));
    // The record stays small: the corners and the mark.
    EXPECT_LE(sizeof(C3DTriangle), 3 * sizeof(C3DPoint) + 16);
}

TEST(TriangleGeometry, SizeAreaAndPlane)
{
    // A right triangle with legs 3 and 4: the area is 3 * 4 / 2 = 6, and the size 5 is the length
    // of its longest side.
    const C3DTriangle t({0, 0, 0}, {3, 0, 0}, {0, 4, 0});
    EXPECT_DOUBLE_EQ(t.GetArea(), 6.0);
    EXPECT_DOUBLE_EQ(t.GetSize(), 5.0);
    EXPECT_TRUE(t.IsPointInPlane({10, 10, 0.5e-7}));
    EXPECT_FALSE(t.IsPointInPlane({10, 10, 2e-7}));
    // Within 1e-7 of P0 counts even for a triangle without a plane.
    const C3DTriangle flat({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_TRUE(flat.IsPointInPlane({0, 0, 0.5e-7}));
}

TEST(TriangleGeometry, ContainsPointEdgesAndCorners)
{
    // Corners and edges belong to the triangle, yet a point 1e-8 below the edge V0-V1 is already
    // outside. The long edge is x + y = 2, so (1, 1) lies on it and (1.01, 1.0) beyond it.
    const C3DTriangle t({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    struct Case {
        C3DPoint p;
        bool inside;
    } cases[] = {
        {{0.5, 0.5, 0}, true},  {{1, 0, 0}, true},       {{0, 0, 0}, true},       {{1, 1, 0}, true},
        {{1, -1e-8, 0}, false}, {{1.01, 1.0, 0}, false}, {{0.5, 0.5, 100}, true},  // the plane is not looked at
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ContainsPoint(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    // With all corners on one line the area is zero, and even a point equal to a corner is not
    // contained.
    const C3DTriangle flat({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_FALSE(flat.ContainsPoint({1, 0, 0}));
}

TEST(TriangleGeometry, FindEdgeThroughCoversAndSameness)
{
    const C3DTriangle t({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    // Edge 0 runs from V0 to V1, edge 1 from V1 to V2 and edge 2 from V2 to V0.
    EXPECT_EQ(t.FindEdgeThrough({1, 0, 0}, {3, 0, 0}), 0);
    EXPECT_EQ(t.FindEdgeThrough({3, 1, 0}, {1, 3, 0}), 1);
    // The corner (0, 0, 0) lies on edges 0 and 2. The other point settles it, as both have to be
    // on the same edge.
    EXPECT_EQ(t.FindEdgeThrough({0, 1, 0}, {0, 0, 0}), 2);
    EXPECT_FALSE(t.FindEdgeThrough({1, 0, 0}, {0, 1, 0}).has_value());

    const C3DTriangle inner({1, 1, 0}, {2, 1, 0}, {1, 2, 0});
    const C3DTriangle touching({0, 0, 0}, {2, 0, 0}, {1, 1, 0});
    const C3DTriangle outside({1, 1, 0}, {5, 1, 0}, {1, 2, 0});
    // The second argument asks for a cover without contact. The corners of inner stay clear of the
    // edges, with x + y at most 3 against 4, while two corners of touching lie on edge 0.
    EXPECT_TRUE(t.Covers(inner, true));
    EXPECT_TRUE(t.Covers(touching, false));
    EXPECT_FALSE(t.Covers(touching, true));
    EXPECT_FALSE(t.Covers(outside, false));

    // The same corners make the same triangle from another starting corner and, in the next line,
    // in the opposite direction.
    EXPECT_TRUE(t.IsSameAs(C3DTriangle({0, 4, 0}, {0, 0, 0}, {4, 0, 0})));
    EXPECT_TRUE(t.IsSameAs(C3DTriangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0})));
    EXPECT_FALSE(t.IsSameAs(C3DTriangle({0, 0, 0}, {4, 1e-6, 0}, {0, 4, 0})));
}

// IntersectRay finds the hit point of the plane and judges it; MeetRay, the
// test of the point-in-solid rays, also tells a hit on an edge or a corner
// (where the neighbour is met too) from a hit through the inside.
TEST(TriangleGeometry, RayHits)
{
    using enum C3DRayMeeting;
    const C3DTriangle t({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    struct Case {
        const char* name;
        C3DPoint origin, direction;
        bool hit;
        // Kept apart from hit because IntersectRay stores the point on the plane even when that
        // point falls outside the triangle. A plane behind the origin or parallel to the ray
        // writes nothing.
        bool written;
        C3DPoint where;
        // Grazing covers a narrow margin around the edges: 5e-10 outside still grazes, 1e-8
        // outside is a miss. Miss goes with every row where hit is false.
        C3DRayMeeting meeting;
    } cases[] = {
        {"straight down", {0.5, 0.5, 5}, {0, 0, -1}, true, true, {0.5, 0.5, 0}, Through},
        {"from below", {0.5, 0.5, -5}, {0, 0, 1}, true, true, {0.5, 0.5, 0}, Through},
        {"slanted", {0, 0, 1}, {0.5, 0.5, -1}, true, true, {0.5, 0.5, 0}, Through},
        {"origin in the plane", {0.5, 0.5, 0}, {0, 0, 1}, true, true, {0.5, 0.5, 0}, Through},
        {"on edge V0-V1", {1, 0, 1}, {0, 0, -1}, true, true, {1, 0, 0}, Grazing},
        {"on the long edge", {1, 1, 1}, {0, 0, -1}, true, true, {1, 1, 0}, Grazing},
        {"on a corner", {2, 0, 1}, {0, 0, -1}, true, true, {2, 0, 0}, Grazing},
        {"within the margin outside", {1, -5e-10, 1}, {0, 0, -1}, true, true, {1, -5e-10, 0}, Grazing},
        {"beyond the margin", {1, -1e-8, 1}, {0, 0, -1}, false, true, {1, -1e-8, 0}, Miss},
        {"pointing away", {0.5, 0.5, 1}, {0, 0, 1}, false, false, {}, Miss},
        {"plane outside the triangle", {1.5, 1.5, 1}, {0, 0, -1}, false, true, {1.5, 1.5, 0}, Miss},
        {"parallel", {0.5, 0.5, 1}, {1, 0, 0}, false, false, {}, Miss},
        {"far and passing by", {100, 100, 100}, {0, 0, 1}, false, false, {}, Miss},
    };
    for (const auto& c : cases) {
        C3DPoint hit(-7, -7, -7);
        EXPECT_EQ(t.IntersectRay({c.origin, c.direction, &hit}), c.hit) << c.name;
        if (c.written)
            ExpectXYZ(hit, c.where.x, c.where.y, c.where.z, c.name);
        else
            ExpectXYZ(hit, -7, -7, -7, c.name);
        EXPECT_EQ(t.MeetRay(c.origin, c.direction), c.meeting) << c.name;
    }
    // The first two corners are 1e-8 apart, which leaves no usable plane, so both ray tests report
    // no hit.
    const C3DTriangle degenerate({0, 0, 0}, {0, 0, 1e-8}, {1, 0, 0});
    EXPECT_TRUE(degenerate.IsDegenerate());
    EXPECT_FALSE(degenerate.IntersectRay({{0.2, 0, 1}, {0, 0, -1}, nullptr}));
    EXPECT_EQ(degenerate.MeetRay({0.2, 0, 1}, {0, 0, -1}), Miss);
}

TEST(TriangleGeometry, RoundCoordinates)
{
    // Rounds to the nearest multiple of the step, alike on both sides of zero: 1.236 becomes 1.24
    // and -1.236 becomes -1.24. The value 5.555 is 555.5 steps, and the half goes up.
    C3DTriangle t({1.234, 1.236, -1.236}, {0, 0, 0}, {5.555, 0, 0});
    t.RoundCoordinates(0.01);
    ExpectXYZ(t.vertices[0], 1.23, 1.24, -1.24);
    EXPECT_NEAR(t.vertices[2].x, 5.56, 1e-12);
}

TEST(TriangleGeometry, ThinDuplicatePoints)
{
    C3DPointArray points;
    // The repeats are not neighbours: the third point matches the first within 0.5e-7 and the
    // fourth equals the second. Comparing neighbours alone would keep all four.
    for (const C3DPoint& p : {C3DPoint(0, 0, 0), C3DPoint(1, 0, 0), C3DPoint(0, 0, 0.5e-7), C3DPoint(1, 0, 0)})
        points.AddPointCopy(p);
    ThinDuplicatePoints3D(points);
    ASSERT_EQ(points.GetSize(), 2);
    ExpectXYZ(*points[1], 1, 0, 0);
    // Two points are left alone even when equal.
    C3DPointArray two;
    two.AddPoint(0, 0, 0);
    two.AddPoint(0, 0, 0);
    ThinDuplicatePoints3D(two);
    EXPECT_EQ(two.GetSize(), 2);
}

TEST(TriangleGeometry, TriangleTriangleSegment)
{
    // In the last row, b cuts the plane z = 0 from x = 3.5 to 5.5, while a reaches from 0 to 3 at
    // the same y = 1. The larger start is 3.5 and the smaller end 3, so the common part is empty.
    // The result is false, yet both points have been written.
    struct Case {
        const char* name;
        C3DTriangle a, b;
        bool result;
        C3DPoint start, end;
    } cases[] = {
        {"crossing",
         C3DTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}),
         C3DTriangle({1, 1, -1}, {1, 1, 1}, {3, 1, 0}),
         true,
         {1, 1, 0},
         {3, 1, 0}},
        {"swapped",
         C3DTriangle({1, 1, -1}, {1, 1, 1}, {3, 1, 0}),
         C3DTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}),
         true,
         {1, 1, 0},
         {3, 1, 0}},
        {"apart along the line",
         C3DTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}),
         C3DTriangle({3.5, 1, -1}, {3.5, 1, 1}, {5.5, 1, 0}),
         false,
         {3.5, 1, 0},
         {3, 1, 0}},
    };
    for (const auto& c : cases) {
        C3DPoint start(-9, -9, -9), end(-9, -9, -9);
        EXPECT_EQ(TriangleTriangleIntersection3D(c.a, c.b, start, end), c.result) << c.name;
        ExpectXYZ(start, c.start.x, c.start.y, c.start.z, c.name);
        ExpectXYZ(end, c.end.x, c.end.y, c.end.z, c.name);
    }
    // Boxes apart: nothing computed.
    C3DPoint start(-9, -9, -9), end(-9, -9, -9);
    EXPECT_FALSE(TriangleTriangleIntersection3D(C3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                                C3DTriangle({5, 5, 5}, {6, 5, 5}, {5, 6, 5}), start, end));
    ExpectXYZ(start, -9, -9, -9);
}

TEST(BoxTests, OverlapSlack)
{
    const C3DBox a{0, 10, 0, 10, 0, 10};
    struct Case {
        const char* name;
        // Distance from the face of a at 10 to the near face of b, negative when they overlap.
        // Overlaps allows 0.0001, the limit included.
        double gap;
        bool overlaps;
    } cases[] = {
        {"inside", -5, true}, {"touching", 0, true}, {"0.0001 apart", 0.0001, true}, {"0.00011 apart", 0.00011, false},
        {"far", 3, false},
    };
    for (const auto& c : cases)
        for (int axis = 0; axis < 3; ++axis) {
            // The other two axes keep the full extent of a, so the moved axis alone decides the
            // answer.
            C3DBox b = a;
            double* lo = axis == 0 ? &b.minX : axis == 1 ? &b.minY : &b.minZ;
            double* hi = axis == 0 ? &b.maxX : axis == 1 ? &b.maxY : &b.maxZ;
            *lo = 10 + c.gap;
            *hi = 20 + c.gap;
            EXPECT_EQ(a.Overlaps(b), c.overlaps) << c.name << " axis " << axis;
            EXPECT_EQ(b.Overlaps(a), c.overlaps) << c.name << " axis " << axis;
        }
}

TEST(BoxTests, ContainmentIsStrictOnTheGrownBox)
{
    const C3DBox box{0, 1, 0, 1, 0, 1};
    // The box is grown by 0.001 on each side and the grown faces are excluded: 1.0009 is within
    // the face at 1.001, and 1.001 itself is not.
    EXPECT_TRUE(box.ContainsPoint(1.0009, 0.5, 0.5));
    EXPECT_FALSE(box.ContainsPoint(1.001, 0.5, 0.5));
    EXPECT_FALSE(box.ContainsPoint(0.5, -0.0011, 0.5));
    EXPECT_TRUE(box.ContainsPoint(C3DPoint(0.5, 0.5, -0.0005)));
    // Both ends are corners of the box and pass the strict test because of the margin.
    EXPECT_TRUE(box.ContainsSegment({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(box.ContainsSegment({0, 0, 0}, {1, 1, 1.1}));
    EXPECT_TRUE(C3DBox().IsEmpty());
    EXPECT_TRUE((C3DBox{0, 0.000009, 0, 0, 0, 0}).IsEmpty());
    EXPECT_FALSE(box.IsEmpty());
    ExpectXYZ(box.GetCenter(), 0.5, 0.5, 0.5);
}
