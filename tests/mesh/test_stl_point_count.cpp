// The distinct points of a solid, whether its coordinates are floats (read
// from a binary file as they are) or not (scaled from inches, typed).

#include "mesh/CStlSolid.h"

#include "tests/mesh/MeshFixtures.h"

#include <gtest/gtest.h>

TEST(StlPointCount, BoxesOfAnySize)
{
    const struct {
        double edge;
        int32_t trianglesRemoved;
    } cases[] = {{10.0, 0}, {25.4, 0}, {0.1, 0}, {1000.0 / 3.0, 0}, {25.4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        CStlSolid solid;
        mesh_test::AddBox(solid.triangles, 0, 0, 0, c.edge, c.edge, c.edge);
        for (int32_t i = 0; i < c.trianglesRemoved; ++i)
            solid.triangles.pop_back();
        solid.Reset();
        EXPECT_EQ(solid.GetPointCount(), 8);
        // Within the rounding the same point is one point.
        mesh_test::AddBox(solid.triangles, 0, 0, 0, c.edge * (1 + 1e-15), c.edge, c.edge);
        solid.triangles.extents.Reset();
        solid.Reset();
        EXPECT_EQ(solid.GetPointCount(), 8);
    }
}
