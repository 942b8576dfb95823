// Closed planar loops in 3D: points on and inside them, loops inside loops,
// loops facing away from a direction, and the loops that stand alone.

#include "MeshFixtures.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <gtest/gtest.h>

using mesh_test::AddPolylinePoints;

namespace {

// A closed square [x0, x0 + side] x [y0, y0 + side] at height z, counter-clockwise seen from +z
// (clockwise with reversed).
C3DPolyline* AddSquare(C3DPolylineList& list, double x0, double y0, double side, double z = 0, bool reversed = false)
{
    C3DPolyline* p = list.AddNewPolyline();
    AddPolylinePoints(*p,
                      {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}, {x0, y0, z}});
    if (reversed) {
        p->Reverse();
        p->InvalidateCache();
    }
    return p;
}

}  // namespace

TEST(PolylineContainment, PointsInsideOnAndOutside)
{
    C3DPolylineList list;
    C3DPolyline& square = *AddSquare(list, 0, 0, 10);
    const std::optional<C3DPoint> n = square.GetNormal();
    ASSERT_TRUE(n);
    EXPECT_NEAR(n->z, 1.0, 1e-12);
    struct Case {
        const char* name;
        C3DPoint p;
        bool onBoundary;
        bool inside;
    } cases[] = {
        {"centre", {5, 5, 0}, false, true},
        {"near a corner", {0.1, 9.9, 0}, false, true},
        {"outside", {11, 5, 0}, true, false},
        {"on an edge, answer true", {5, 0, 0}, true, true},
        {"on an edge, answer false", {5, 0, 0}, false, false},
        {"on a corner", {10, 10, 0}, true, true},
        {"above the centre", {5, 5, 3}, false, true},  // the angle sum sees the projection's turn
    };
    for (const auto& c : cases)
        EXPECT_EQ(square.ContainsPoint(c.p, c.onBoundary), c.inside) << c.name;
    EXPECT_TRUE(square.IsPointOnBoundary({10, 5, 0}));
    EXPECT_FALSE(square.IsPointOnBoundary({9.9, 5, 0}));

    // Clockwise: the sum is negative, its size the same.
    C3DPolyline& clockwise = *AddSquare(list, 0, 0, 10, 0, true);
    EXPECT_TRUE(clockwise.ContainsPoint({5, 5, 0}, false));
    // A closed triangle of 4 points holds; 3 points are too few.
    C3DPolyline& triangle = *list.AddNewPolyline();
    AddPolylinePoints(triangle, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 0}});
    EXPECT_TRUE(triangle.ContainsPoint({1, 1, 0}, false));
    EXPECT_FALSE(triangle.ContainsPoint({3, 3, 0}, false));
    C3DPolyline& open = *list.AddNewPolyline();
    AddPolylinePoints(open, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}});
    EXPECT_FALSE(open.ContainsPoint({1, 1, 0}, true));
    // No normal: nothing inside.
    C3DPolyline& line = *list.AddNewPolyline();
    AddPolylinePoints(line, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 0, 0}});
    EXPECT_FALSE(line.ContainsPoint({1, 1, 0}, false));
}

TEST(PolylineContainment, LoopsInsideLoops)
{
    C3DPolylineList list;
    C3DPolyline& outer = *AddSquare(list, 0, 0, 10);
    C3DPolyline& inner = *AddSquare(list, 2, 2, 3);
    C3DPolyline& crossing = *AddSquare(list, 8, 8, 5);
    C3DPolyline& touching = *AddSquare(list, 0, 0, 5);
    EXPECT_TRUE(outer.ContainsPolyline(inner));
    EXPECT_FALSE(inner.ContainsPolyline(outer));
    EXPECT_FALSE(outer.ContainsPolyline(crossing));
    // Points on the boundary do not count as inside.
    EXPECT_FALSE(outer.ContainsPolyline(touching));
}

TEST(PolylineContainment, RemoveFacingAway)
{
    C3DPolylineList list;
    AddSquare(list, 0, 0, 10);
    AddSquare(list, 20, 0, 10, 0, true);
    C3DPolyline* line = list.AddNewPolyline();
    AddPolylinePoints(*line, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 0, 0}});
    list.RemoveFacingAway(C3DPoint(0, 0, 0));
    EXPECT_EQ(list.size(), 3u);
    list.RemoveFacingAway(C3DPoint(0, 0, 1));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0]->GetNormal()->z, 1.0, 1e-12);
    EXPECT_FALSE(list[1]->GetNormal());  // no normal: kept
    // Perpendicular to the direction: removed as facing away.
    list.RemoveFacingAway(C3DPoint(1, 0, 0));
    EXPECT_EQ(list.size(), 1u);
}

TEST(PolylineContainment, ExtractLoneContours)
{
    C3DPolylineList list;
    AddSquare(list, 0, 0, 10);          // ring: outer
    AddSquare(list, 30, 0, 2);          // alone
    AddSquare(list, 3, 3, 4, 0, true);  // ring: hole
    AddSquare(list, 50, 0, 20);         // alone, largest
    C3DPolylineList lone;
    list.ExtractLoneContours(lone);
    ASSERT_EQ(lone.size(), 2u);
    EXPECT_NEAR(lone[0]->GetAbsArea(), 400.0, 1e-9);
    EXPECT_NEAR(lone[1]->GetAbsArea(), 4.0, 1e-9);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0]->GetAbsArea(), 100.0, 1e-9);
    EXPECT_NEAR(list[1]->GetAbsArea(), 16.0, 1e-9);

    // A single loop moves whatever it is.
    C3DPolylineList one;
    AddSquare(one, 0, 0, 1);
    C3DPolylineList target;
    one.ExtractLoneContours(target);
    EXPECT_TRUE(one.empty());
    EXPECT_EQ(target.size(), 1u);
}

TEST(PolylineContainment, ConvexPentagonFans)
{
    C3DPolylineList list;
    C3DPolyline& pentagon = *list.AddNewPolyline();
    AddPolylinePoints(pentagon, {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}, {0, 0, 0}});
    C3DTriangleArray triangles;
    ASSERT_TRUE(pentagon.FanTriangulate(triangles, true));
    ASSERT_EQ(triangles.size(), 5u);
    const C3DPoint c = pentagon.GetCentroid();
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(triangles[i]->vertices[0].IsEqual(*pentagon[i]));
        EXPECT_TRUE(triangles[i]->vertices[1].IsEqual(*pentagon[i + 1]));
        EXPECT_TRUE(triangles[i]->vertices[2].IsEqual(c));
        EXPECT_GT(triangles[i]->GetNormal().z, 0.99);
    }
}
