// The box tree answers as the plain loop over the triangles: the same
// overlapping triangles in the same order, every triangle a ray hits, and
// the same point-in-solid answers.

#include "MeshFixtures.h"

#include "mesh/CStlFile.h"
#include "mesh/CTriangleBoxTree.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A soup of small and large triangles in [0, 100]^3, the large ones crossing many others.
void AddSoup(C3DTriangleArray& triangles, int count, unsigned seed)
{
    // The seed fixes the generator's sequence, but the distributions and the order in which the
    // arguments below are evaluated may differ between compilers. The tests therefore compare with
    // a loop over the same triangles and not with stored figures.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, 100), step(-3, 3), far(-40, 40);
    for (int i = 0; i < count; ++i) {
        const C3DPoint a(at(random), at(random), at(random));
        // Index 0, 10, 20 and so on take the wide offsets, so a soup of 3000 holds 300 large
        // triangles. Offsets are added to a corner already in the cube, so the other two corners
        // can lie outside it.
        auto& d = i % 10 == 0 ? far : step;
        triangles.AddTriangle(a, a + C3DPoint(d(random), d(random), d(random)),
                              a + C3DPoint(d(random), d(random), d(random)));
    }
}

// Walks the indices upwards, so the result is ascending with no index twice. The test compares
// whole vectors, which holds the tree to that order too, not just to the same set.
std::vector<uint32_t> PlainOverlapping(const C3DTriangleArray& triangles, const C3DBox& box)
{
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i]->GetExtents().Overlaps(box))
            out.push_back(static_cast<uint32_t>(i));
    return out;
}

}  // namespace

TEST(TriangleBoxTree, OverlapsAsThePlainLoop)
{
    C3DTriangleArray triangles;
    AddSoup(triangles, 3000, 7);
    CTriangleBoxTree tree;
    tree.Build(triangles.Triangles());
    EXPECT_EQ(tree.TriangleCount(), 3000u);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-10, 110), size(0, 15);
    // One vector serves all the queries, so a search has to replace what the previous one left
    // there; leftovers would break the comparison.
    std::vector<uint32_t> found;
    for (int q = 0; q < 300; ++q) {
        C3DBox box;
        // Corners from -10 to 110 put some boxes partly or wholly outside the cube the soup starts
        // from.
        box.minX = at(random), box.minY = at(random), box.minZ = at(random);
        box.maxX = box.minX + size(random), box.maxY = box.minY + size(random), box.maxZ = box.minZ + size(random);
        tree.FindOverlapping(box, found);
        EXPECT_EQ(found, PlainOverlapping(triangles, box)) << "query " << q;
    }
    // Boxes 0.0001 apart overlap, 0.00011 apart do not, through the tree as well.
    C3DTriangleArray one;
    one.AddTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 10});
    tree.Build(one.Triangles());
    // The braces give minimum and maximum axis by axis. The triangle's extents end at x = 10 and
    // this box begins at 10.0001, so only the tolerance makes them overlap.
    tree.FindOverlapping(C3DBox{10.0001, 20, 0, 1, 0, 1}, found);
    EXPECT_EQ(found.size(), 1u);
    tree.FindOverlapping(C3DBox{10.00011, 20, 0, 1, 0, 1}, found);
    EXPECT_TRUE(found.empty());
    // Rebuilding from an empty array must drop the earlier triangle: its extents run from 0 to 10
    // on each axis and would overlap the box asked about next.
    tree.Build(C3DTriangleArray().Triangles());
    tree.FindOverlapping(C3DBox{0, 1, 0, 1, 0, 1}, found);
    EXPECT_TRUE(found.empty());
}

// The check goes one way: each triangle that is really hit must be among the candidates, while
// candidates that the ray misses are allowed.
TEST(TriangleBoxTree, RaysFindEveryHit)
{
    C3DTriangleArray triangles;
    AddSoup(triangles, 3000, 5);
    CTriangleBoxTree tree;
    tree.Build(triangles.Triangles());
    std::mt19937 random(3);
    std::uniform_real_distribution<double> at(-10, 110), turn(-1, 1);
    std::vector<uint32_t> along;
    int hitsSeen = 0;
    for (int q = 0; q < 200; ++q) {
        const C3DPoint origin(at(random), at(random), at(random));
        C3DPoint d(turn(random), turn(random), turn(random));
        if (q % 4 == 0)
            d = C3DPoint(0, 0, q % 8 == 0 ? 1 : -1);  // along an axis: zero components
        Normalize3D(d);
        tree.FindAlongRay(origin, d, along);
        // The binary search below is only valid on an ascending list, so the order is checked
        // first.
        EXPECT_TRUE(std::is_sorted(along.begin(), along.end()));
        for (std::size_t i = 0; i < triangles.size(); ++i)
            if (triangles[i]->IntersectRay({origin, d, nullptr})) {
                ++hitsSeen;
                EXPECT_TRUE(std::binary_search(along.begin(), along.end(), static_cast<uint32_t>(i)))
                    << "query " << q << " triangle " << i;
            }
    }
    // Without enough real hits the loop above would pass having compared nothing.
    EXPECT_GT(hitsSeen, 100);
}

TEST(TriangleBoxTree, PointInsideAsThePlainLoop)
{
    struct Case {
        const char* file;
        double from, to;
        bool tree;
    } cases[] = {{"openscad_sphere.stl", -5.5, 5.5, true}, {"openscad_drilled.stl", -0.5, 10.5, false}};
    for (const auto& c : cases) {
        CStlFile file;
        ASSERT_TRUE(file.Read(TestDataFolder() / "mesh" / c.file)) << c.file;
        CStlSolid& solid = *file.solids[0];
        // The two files lie on either side of the size limit: the sphere has more triangles than
        // kBoxTreeFrom, the drilled cube does not.
        EXPECT_EQ(solid.triangles.size() > CStlSolid::kBoxTreeFrom, c.tree) << c.file;
        int inside = 0;
        // The steps differ by axis. For the sphere the span is 11, giving about 0.73 in x, 0.85 in
        // y and 2.2 in z.
        const double span = c.to - c.from;
        for (double x = c.from; x <= c.to; x += span / 15)
            for (double y = c.from; y <= c.to; y += span / 13)
                for (double z = c.from; z <= c.to; z += span / 5) {
                    const C3DPoint p(x, y, z);
                    const bool expected = solid.IsPointInside(p, false);
                    EXPECT_EQ(solid.IsPointInside(p), expected) << c.file << " " << x << " " << y << " " << z;
                    inside += expected ? 1 : 0;
                }
        // Guards against two ways that agree only because both answer "outside" everywhere.
        EXPECT_GT(inside, 50) << c.file;
    }
    CStlFile file;
    ASSERT_TRUE(file.Read(TestDataFolder() / "mesh" / "openscad_sphere.stl"));
    EXPECT_TRUE(file.solids[0]->IsPointInside({0.1, 0.2, 0.3}));
    // Each coordinate is within the sampled range, yet the point is about 6.4 from the origin, so
    // a test of the extents alone would not settle it.
    EXPECT_FALSE(file.solids[0]->IsPointInside({4.5, 4.5, 0.3}));
    // The hole through the middle of the drilled cube is outside, the solid beside it inside.
    ASSERT_TRUE(file.Read(TestDataFolder() / "mesh" / "openscad_drilled.stl"));
    EXPECT_FALSE(file.solids[0]->IsPointInside({5.1, 5.2, 5.3}));
    EXPECT_TRUE(file.solids[0]->IsPointInside({1.1, 1.2, 5.3}));
}
