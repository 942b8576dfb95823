// Mesh edge and vertex maps: the text keys, the solid check on a closed cube
// and its faults, the neighbour across an edge, and the flip of needles.

#include "MeshFixtures.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/C3DVertexMap.h"

#include <gtest/gtest.h>

using mesh_test::AddBox;
using mesh_test::AddTriangle;

TEST(MeshPointKeys, DigitsFollowTheMeshSize)
{
    struct Case {
        C3DBox box;
        int32_t digits;
    };
    const Case cases[] = {
        {{0, 100, 0, 50, 0, 10}, 10}, {{0, 1, 0, 1, 0, 1}, 12},
        {{0, 0.5, 0, 0, 0, 0}, 12},  // 12.30..., toward zero
        {{0, 2000, 0, 1, 0, 1}, 8},   {{}, CMeshPointKeys::kDigitsWithoutSize},
        {{0, 1e20, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMeshPointKeys::DigitsForBox(c.box), c.digits);
}

TEST(EdgeMap, KeysDropTheSignOfARoundedZero)
{
    C3DTriangleArray box;
    AddBox(box, 0, 0, 0, 100, 50, 10);
    C3DEdgeMap map;
    map.Build(box, 0);
    EXPECT_EQ(map.PointKey(C3DPoint(1, -0.0000000000001, 2)), "1.0000000000,0.0000000000,2.0000000000");
    EXPECT_EQ(map.PointKey(C3DPoint(-0.0, -1e-11, -1e-10)), "0.0000000000,0.0000000000,-0.0000000001");
    C3DVertexMap vertices;
    vertices.Build(box);
    EXPECT_EQ(vertices.PointKey(C3DPoint(1, -0.0000000000001, 2)), "1.0000000000,0.0000000000,2.0000000000");
}

TEST(EdgeMap, EdgeKeysDoNotDependOnDirection)
{
    C3DTriangleArray box;
    AddBox(box, 0, 0, 0, 1, 1, 1);
    for (int32_t mode : {0, 1}) {
        C3DEdgeMap map;
        map.Build(box, mode);
        const C3DPoint a(0, 0, 0), b(1, 0.005, 0), c(0.001, 0.002, 0.003);
        EXPECT_EQ(map.EdgeKey(a, b), map.EdgeKey(b, a));
        EXPECT_EQ(map.EdgeKey(a, c), map.EdgeKey(c, a));  // ends within the order tolerance
    }
    C3DEdgeMap ordinary;
    ordinary.Build(box, 0);
    EXPECT_EQ(ordinary.EdgeKey(C3DPoint(0, 0, 0), C3DPoint(1, 0, 0)),
              "1.000000000000,0.000000000000,0.000000000000:0.000000000000,0.000000000000,0.000000000000");
    C3DEdgeMap midpoint;
    midpoint.Build(box, 1);
    EXPECT_EQ(midpoint.EdgeKey(C3DPoint(0, 0, 0), C3DPoint(1, 0, 0)), "1.000000000000,0.000000000000,0.000000000000");
}

TEST(EdgeMap, ClosedCubeAndItsFaults)
{
    struct Case {
        const char* name;
        int reversed;  // index of a triangle turned round, or -1
        int removed;   // index of a triangle taken out, or -1
        bool extra;    // a third triangle on one edge
        int32_t edges, open, flipped, crowded;
    };
    const Case cases[] = {
        {"closed", -1, -1, false, 18, 0, 0, 0},
        {"one triangle reversed", 5, -1, false, 18, 0, 3, 0},
        {"one triangle missing", -1, 7, false, 18, 3, 0, 0},
        {"a fin on one edge", -1, -1, true, 20, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DTriangleArray cube;
        AddBox(cube, 0, 0, 0, 10, 10, 10);
        if (c.reversed >= 0)
            std::swap(cube[c.reversed]->vertices[1], cube[c.reversed]->vertices[2]);
        if (c.removed >= 0)
            cube.erase(cube.begin() + c.removed);
        if (c.extra)
            AddTriangle(cube, {0, 0, 0}, {10, 0, 0}, {5, -5, 5});
        C3DEdgeMap map;
        map.Build(cube, 0);
        int32_t open = -1, flipped = -1, crowded = -1;
        const bool closed = map.CheckClosed(open, flipped, crowded) != 0;
        EXPECT_EQ(map.GetEdgeCount(), c.edges);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(flipped, c.flipped);
        EXPECT_EQ(crowded, c.crowded);
        EXPECT_EQ(closed, c.open == 0 && c.flipped == 0 && c.crowded == 0);
        // The triangle array asks the same through its own check.
        int32_t a = -1, b = -1, d = -1;
        EXPECT_EQ(cube.CountEdgeDefects(map, a, b, d), closed);
        EXPECT_EQ(a, c.open);
    }
}

TEST(EdgeMap, OtherTriangleAcrossAnEdge)
{
    C3DTriangleArray cube;
    AddBox(cube, 0, 0, 0, 10, 10, 10);
    C3DEdgeMap map;
    map.Build(cube, 0);
    // Triangles 0 and 1 share the bottom face's diagonal.
    const C3DPoint a = cube[0]->vertices[0], b = cube[0]->vertices[2];
    int32_t edge = -5;
    EXPECT_EQ(map.OtherTriangle(a, b, cube[0].get(), edge), cube[1].get());
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(map.OtherTriangle(b, a, cube[1].get(), edge), cube[0].get());
    EXPECT_EQ(edge, 2);
    EXPECT_EQ(map.OtherTriangle(C3DPoint(3, 3, 3), C3DPoint(4, 4, 4), cube[0].get(), edge), nullptr);
    EXPECT_EQ(map.FindEdge(C3DPoint(3, 3, 3), C3DPoint(4, 4, 4)), -1);

    AddTriangle(cube, a, b, C3DPoint(5, 5, -5));
    map.Build(cube, 0);
    EXPECT_EQ(map.OtherTriangle(a, b, cube[0].get(), edge), nullptr);
    EXPECT_EQ(edge, -1);  // three triangles on the edge: no single neighbour
}

TEST(EdgeMap, NeedlesAreFlippedAway)
{
    // A square split into a needle (0,0)-(2,0) with (1,0) on it, its neighbour
    // across the long side, and the rest of the square.
    C3DTriangleArray t;
    AddTriangle(t, {1, 0, 0}, {2, 0, 0}, {0, 0, 0});  // needle, middle corner (1, 0)
    AddTriangle(t, {0, 0, 0}, {2, 0, 0}, {1, 2, 0});  // neighbour across (0,0)-(2,0)
    AddTriangle(t, {1, 0, 0}, {0, 0, 0}, {0, -1, 0});
    AddTriangle(t, {2, 0, 0}, {1, 0, 0}, {2, -1, 0});
    ASSERT_EQ(t.CountNeedles(), 1);
    EXPECT_TRUE(t.RepairNeedles());
    EXPECT_EQ(t.CountNeedles(), 0);
    double area = 0.0;
    for (const auto& tri : t) {
        C3DPoint c;
        CrossProduct3D(c, tri->vertices[1] - tri->vertices[0], tri->vertices[2] - tri->vertices[0]);
        EXPECT_GT(c.z, 0.0);  // every triangle still turns the same way
        area += 0.5 * Length3D(c);
    }
    EXPECT_NEAR(area, 2.0 + 0.5 + 0.5, 1e-12);
}

TEST(EdgeMap, NeedleOnAnOpenEdgeIsLeft)
{
    C3DTriangleArray t;
    AddTriangle(t, {1, 0, 0}, {2, 0, 0}, {0, 0, 0});
    AddTriangle(t, {1, 0, 0}, {0, 0, 0}, {0, -1, 0});
    C3DEdgeMap map;
    EXPECT_EQ(map.RepairNeedles(t, -1), 0);
    EXPECT_EQ(t.CountNeedles(), 1);
    C3DEdgeMap none;
    EXPECT_EQ(none.RepairNeedles(t, 0), 1);  // no pass asked for
}

TEST(VertexMap, CornersOfEachPosition)
{
    C3DTriangleArray cube;
    AddBox(cube, 0, 0, 0, 10, 10, 10);
    C3DVertexMap map;
    map.Build(cube);
    EXPECT_EQ(map.GetSize(), 8);
    const std::span<const uint32_t> corners = map.Find(C3DPoint(0, 0, 0));
    ASSERT_FALSE(corners.empty());
    for (uint32_t code : corners) {
        const C3DPoint& v = cube[C3DVertexMap::TriangleOf(code)]->vertices[C3DVertexMap::CornerOf(code)];
        EXPECT_EQ(v.ManhattanDistance(C3DPoint(0, 0, 0)), 0.0);
    }
    // Found through the rounding, not the exact bits.
    EXPECT_EQ(map.Find(C3DPoint(1e-14, -1e-14, 0)).data(), corners.data());
    EXPECT_EQ(map.Find(C3DPoint(1e-14, -1e-14, 0)).size(), corners.size());
    EXPECT_TRUE(map.Find(C3DPoint(5, 5, 5)).empty());
}
