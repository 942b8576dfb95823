// 3D boxes, polylines and polyline lists: normal, area and centroid in every
// plane and orientation, closing, sorting, and the split into convex pieces.

#include "MeshFixtures.h"

#include "mesh/PolylineCurves.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using mesh_test::AddPolylinePoints;

namespace {

constexpr double kEps = 1e-9;

// Half the length of the cross product of two edges, so the result has no sign and a triangle
// turned the wrong way still counts in full.
double TriangleArea(const C3DTriangle& t)
{
    C3DPoint c;
    CrossProduct3D(c, t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[0]);
    return 0.5 * Length3D(c);
}

// Adds unsigned areas, so pieces of opposite turn cannot cancel: an overlap or a piece outside the
// outline pushes the total above the polygon's area. The turn of the triangles has to be checked
// separately.
double TotalArea(const C3DTriangleArray& triangles)
{
    double sum = 0.0;
    for (const auto& t : triangles)
        sum += TriangleArea(*t);
    return sum;
}

// The closed unit square, counter-clockwise seen from +Z, mapped by a transform.
void UnitSquare(C3DPolyline& p, const CTransform3D& t)
{
    AddPolylinePoints(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    p.TransformPoints(t);
}

// The closed L of 6 corners with arms 10 long and 1 wide: its centroid lies
// outside the unit square from which all of it is seen.
void LShape(C3DPolyline& p)
{
    AddPolylinePoints(p, {{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {1, 1, 0}, {1, 10, 0}, {0, 10, 0}, {0, 0, 0}});
}
// The lower arm gives 10 x 1 = 10 and the upright above it 1 x 9 = 9, with the shared corner
// square counted once.
constexpr double kLArea = 19.0;

}  // namespace

TEST(Box3D, SizesUnionInflateAndCentre)
{
    // The six values are a minimum and a maximum for each axis in turn, so this box is 10 x 20 x
    // 30.
    C3DBox a{0, 10, 0, 20, 0, 30};
    const C3DBox b{-5, 5, 10, 40, 5, 6};
    EXPECT_DOUBLE_EQ(a.SizeY(), 20);
    EXPECT_DOUBLE_EQ(a.MaxSize(), 30);
    C3DBox u;
    u.Union(a, b);
    // The union takes the smaller minimum and the larger maximum on each axis: min(0, -5) in x,
    // max(20, 40) in y, max(30, 6) in z.
    EXPECT_DOUBLE_EQ(u.minX, -5);
    EXPECT_DOUBLE_EQ(u.maxY, 40);
    EXPECT_DOUBLE_EQ(u.maxZ, 30);
    // The argument is a percentage of each side, applied at both ends: x is 10 long and moves out
    // by 1, z is 30 long and moves out by 3. The centre therefore stays where it was.
    a.Inflate(10);
    EXPECT_DOUBLE_EQ(a.minX, -1);
    EXPECT_DOUBLE_EQ(a.maxZ, 33);
    const C3DPoint c = a.GetCenter();
    EXPECT_DOUBLE_EQ(c.y, 10);
    EXPECT_TRUE(C3DBox().IsZero());
    EXPECT_FALSE(a.IsZero());
}

TEST(Polyline3D, UnitSquareInEveryPlaneAndOrientation)
{
    // The area's sign is the turn seen along the dominant axis of the normal.
    struct Case {
        const char* name;
        std::vector<C3DPoint> points;
        C3DPoint normal;
        double area;
        C3DPoint centroid;
    };
    // The sign of the area is not the sign of the normal's component. In the XZ case the normal
    // points to -Y, yet the area is +1, because the corners turn counter-clockwise when x and z
    // are read as plane coordinates.
    const Case cases[] = {
        {"counter-clockwise in XY",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {0, 0, 1},
         1.0,
         {0.5, 0.5, 0}},
        {"clockwise in XY", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}, -1.0, {0.5, 0.5, 0}},
        {"in XZ", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}, {0, -1, 0}, 1.0, {0.5, 0, 0.5}},
        {"in YZ", {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}, {1, 0, 0}, 1.0, {0, 0.5, 0.5}},
        {"moved", {{3, 4, 5}, {4, 4, 5}, {4, 5, 5}, {3, 5, 5}, {3, 4, 5}}, {0, 0, 1}, 1.0, {3.5, 4.5, 5}},
        {"started elsewhere", {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1}, 1.0, {0.5, 0.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DPolyline p;
        for (const C3DPoint& q : c.points)
            p.AddPointCopy(q);
        const std::optional<C3DPoint> n = p.GetNormal();
        ASSERT_TRUE(n);
        EXPECT_NEAR(n->x, c.normal.x, kEps);
        EXPECT_NEAR(n->y, c.normal.y, kEps);
        EXPECT_NEAR(n->z, c.normal.z, kEps);
        EXPECT_NEAR(p.GetArea(), c.area, kEps);
        EXPECT_NEAR(p.GetAbsArea(), 1.0, kEps);
        const C3DPoint centroid = p.GetCentroid();
        EXPECT_NEAR(centroid.x, c.centroid.x, kEps);
        EXPECT_NEAR(centroid.y, c.centroid.y, kEps);
        EXPECT_NEAR(centroid.z, c.centroid.z, kEps);
    }
}

TEST(Polyline3D, TiltedSquareKeepsAreaAndCentroidInItsPlane)
{
    C3DPolyline p;
    CTransform3D tilt;
    tilt.RotateX(0.5, 0);
    tilt.RotateY(0.25, 0);
    tilt.Translate(1, 2, 3, 0);
    UnitSquare(p, tilt);
    EXPECT_NEAR(p.GetAbsArea(), 1.0, kEps);
    // The expected centre is the flat square's centre carried through the same transform.
    // Rotations and a shift keep areas, so the absolute area must still be 1.
    C3DPoint expected(0.5, 0.5, 0);
    expected.Transform(tilt);
    const C3DPoint c = p.GetCentroid();
    EXPECT_NEAR(c.x, expected.x, kEps);
    EXPECT_NEAR(c.y, expected.y, kEps);
    EXPECT_NEAR(c.z, expected.z, kEps);
}

TEST(Polyline3D, ProjectedAreasAndCentroids)
{
    C3DPolyline p;
    // A 2 x 3 rectangle standing in the plane y = 0. Seen along z it collapses to a segment, hence
    // no XY area, while XZ shows the full 6.
    AddPolylinePoints(p, {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}, {0, 0, 0}});
    EXPECT_NEAR(p.GetAreaXY(), 0.0, kEps);
    EXPECT_NEAR(p.GetAreaXZ(), 6.0, kEps);
    const C3DPoint c = p.GetCentroidXZ();
    EXPECT_NEAR(c.x, 1.0, kEps);
    // The projected centroid is a plane point: its y holds the z coordinate, the middle of 0 to 3,
    // and its own z stays 0.
    EXPECT_NEAR(c.y, 1.5, kEps);
    EXPECT_EQ(c.z, 0.0);
}

TEST(Polyline3D, TooFewPointsHaveNoNormal)
{
    C3DPolyline p;
    // Three points with the last repeating the first are only two distinct corners, so there is no
    // plane; area and centroid fall back to zero.
    AddPolylinePoints(p, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    EXPECT_FALSE(p.GetNormal());
    EXPECT_EQ(p.GetArea(), 0.0);
    EXPECT_EQ(p.GetCentroid().x, 0.0);
    C3DPolyline straight;
    // Five points are enough by count, but all lie on one line, so no cross product of their edges
    // gives a direction.
    AddPolylinePoints(straight, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}});
    EXPECT_FALSE(straight.GetNormal());
}

TEST(Polyline3D, ClosedTriangleTakesOneCrossProductAndOneTriangle)
{
    C3DPolyline p;
    // Four stored points are three corners plus the closing one. A fan about the centroid would
    // make three triangles, one for each edge; a triangle is returned as it is, with area 4 x 3 /
    // 2.
    AddPolylinePoints(p, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 0}});
    const std::optional<C3DPoint> n = p.GetNormal();
    ASSERT_TRUE(n);
    EXPECT_NEAR(n->z, 1.0, kEps);
    C3DTriangleArray triangles;
    ASSERT_TRUE(p.Triangulate(triangles));
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_NEAR(TotalArea(triangles), 6.0, kEps);
}

TEST(Polyline3D, CloseReverseAndCollinear)
{
    C3DPolyline p;
    // The point (1, 0, 0) lies straight between its neighbours, which is what makes a vertex
    // collinear.
    AddPolylinePoints(p, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    EXPECT_TRUE(p.HasCollinearVertex());
    p.Close();
    EXPECT_EQ(p.GetSize(), 5);
    p.Close();
    EXPECT_EQ(p.GetSize(), 5);  // already closed: nothing added
    p.Reverse();
    // Reversing the closed loop gives (0,0), (2,1), (2,0), (1,0), (0,0): the ends coincide, so
    // only the inner points show the change.
    EXPECT_EQ(p[1]->y, 1.0);
    EXPECT_EQ(p[3]->x, 1.0);
    C3DPolyline square;
    UnitSquare(square, CTransform3D());
    EXPECT_FALSE(square.HasCollinearVertex());
}

TEST(Polyline3D, LShapeFailsTheCheckedFanAndSplitsAtItsReflexCorner)
{
    C3DPolyline l;
    LShape(l);
    C3DTriangleArray fan;
    // The centroid is at about (2.87, 2.87), outside the L. Seen from there the edge from (10, 1)
    // to (1, 1) turns clockwise while the outline turns the other way, so the checked fan refuses
    // and leaves its output empty.
    EXPECT_FALSE(l.FanTriangulate(fan, true));
    EXPECT_TRUE(fan.empty());

    C3DPolylineList list;
    // The list gets its own copy because the split empties the list, and the original is
    // triangulated again below.
    list.AddCopy(l);
    C3DTriangleArray triangles;
    ASSERT_TRUE(list.SplitConvex(triangles));
    // Every piece fanned: nothing left, and the pieces cover the L exactly.
    EXPECT_TRUE(list.empty());
    EXPECT_NEAR(TotalArea(triangles), kLArea, kEps);
    // Every triangle turns the L's way round.
    for (const auto& t : triangles) {
        C3DPoint n;
        t->GetNormal(n);
        EXPECT_GT(n.z, 0.99);
    }
    C3DTriangleArray direct;
    ASSERT_TRUE(l.Triangulate(direct));
    EXPECT_NEAR(TotalArea(direct), kLArea, kEps);
}

TEST(Polyline3D, ConvexSplitOfRotatedAndReversedShapes)
{
    // The same L-shape tilted out of the coordinate planes, both ways round.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as drawn");
        C3DPolyline l;
        LShape(l);
        // Area does not depend on the direction or on the rotation, so both runs expect the same
        // total; the tolerance is wider than kEps for the rounding the rotations bring in.
        if (reversed)
            l.Reverse();
        CTransform3D tilt;
        tilt.RotateX(0.4, 0);
        tilt.RotateY(0.3, 0);
        l.TransformPoints(tilt);
        C3DTriangleArray triangles;
        ASSERT_TRUE(l.Triangulate(triangles));
        EXPECT_NEAR(TotalArea(triangles), kLArea, 1e-7);
    }
}

TEST(PolylineList3D, SortByAreaAndRemove)
{
    C3DPolylineList list;
    // The sides come unsorted on purpose, and a square scaled by its side has the area side x
    // side.
    for (double side : {3.0, 1.0, 2.0, 5.0, 4.0}) {
        CTransform3D scale;
        scale.Scale(side, side, 1, 0);
        UnitSquare(*list.AddNewPolyline(), scale);
    }
    list.SortByArea(true);
    for (int i = 0; i < list.GetSize(); ++i)
        EXPECT_NEAR(list[static_cast<std::size_t>(i)]->GetAbsArea(), (i + 1) * (i + 1), kEps);
    list.SortByArea(false);
    EXPECT_NEAR(list[0]->GetAbsArea(), 25, kEps);
    // In descending order the areas are 25, 16, 9, 4, 1. Dropping the first and the last leaves
    // 16, 9, 4.
    list.RemoveAt(0);
    list.RemoveLast();
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_NEAR(list[0]->GetAbsArea(), 16, kEps);
}

TEST(PolylineList3D, ExportToCurvesSkipsSinglePoints)
{
    C3DPolylineList list;
    AddPolylinePoints(*list.AddNewPolyline(), {{0, 0, 7}, {10, 0, 7}, {10, 5, 7}});
    // A single point has no segment, so it yields no curve and the result holds one curve for two
    // polylines.
    AddPolylinePoints(*list.AddNewPolyline(), {{1, 1, 1}});
    CQVKCurves curves;
    ExportPolylinesToCurves(list, curves);
    ASSERT_EQ(curves.GetSize(), 1);
    CCurve* c = curves.GetAt(0);
    EXPECT_EQ(c->GetKind(), CurveKind::Polyline);
    EXPECT_EQ(c->get_num_tratti_curve(), 2);
    C3DPolyline empty;
    // An empty polyline is reported by the return value 0, and the target curve must not have
    // become a polyline on the way.
    CCurve untouched(-1);
    EXPECT_EQ(PolylineToCurve(empty, untouched), 0);
    EXPECT_NE(untouched.GetKind(), CurveKind::Polyline);
}
