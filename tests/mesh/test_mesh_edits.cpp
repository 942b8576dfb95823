// Whole-solid edits (mirrored copies, box solid, simple offset, shell split),
// the closed sections by an axis plane and the automatic cut height, and the
// cut recording and re-triangulation of single working triangles.

#include "MeshFixtures.h"

#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlFile.h"
#include "mesh/CStlSolid.h"
#include "mesh/CTriangleBoxTree.h"
#include "mesh/CMeshNeighbours.h"
#include "mesh/SolidEdits.h"
#include "mesh/ops/CStlCutTriangle.h"
#include "mesh/ops/CStlMeshOperation.h"
#include "mesh/ops/CutHeight.h"

#include "core/geometry/3d/C3DPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

std::unique_ptr<CStlSolid> Cube(double x0, double y0, double z0, double side)
{
    auto solid = std::make_unique<CStlSolid>();
    mesh_test::AddBox(solid->triangles, x0, y0, z0, x0 + side, y0 + side, z0 + side);
    solid->Reset();
    return solid;
}

bool Closed(CStlSolid& solid)
{
    solid.Reset();
    const CStlEdgeStatistics e = solid.GetStatistics();
    return e.open == 0 && e.flipped == 0 && e.overused == 0;
}

}  // namespace

TEST(MeshEdits, MakeBoxSolidOrdersCorners)
{
    CStlSolid box;
    ASSERT_TRUE(MakeBoxSolid(box, 5, -5, 0, 2, 3, 1));
    ASSERT_EQ(box.triangles.size(), 12u);
    const C3DBox e = box.GetExtents();
    EXPECT_NEAR(e.minX, -5, kTol);
    EXPECT_NEAR(e.maxX, 5, kTol);
    EXPECT_NEAR(e.minZ, 1, kTol);
    EXPECT_NEAR(e.maxZ, 3, kTol);
    EXPECT_NEAR(mesh_test::Volume(box), 10 * 2 * 2, kTol);
    EXPECT_TRUE(Closed(box));
}

// A half box standing on a coordinate plane, doubled by its mirror image:
// twice the triangles and twice the volume, still facing outward.
TEST(MeshEdits, MirroredCopies)
{
    using Mirror = void (CStlSolid::*)(bool);
    const struct {
        const char* name;
        Mirror mirror;
    } cases[] = {
        {"x", &CStlSolid::AddMirroredCopyX}, {"y", &CStlSolid::AddMirroredCopyY}, {"z", &CStlSolid::AddMirroredCopyZ}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStlSolid half;
        MakeBoxSolid(half, 0, 4, 0, 3, 0, 2);
        const double v = mesh_test::Volume(half);
        (half.*c.mirror)(true);
        EXPECT_EQ(half.triangles.size(), 24u);
        EXPECT_NEAR(mesh_test::Volume(half), 2 * v, kTol);
    }
    // Without keeping the orientation the copy faces inward and cancels.
    CStlSolid half;
    MakeBoxSolid(half, 0, 4, 0, 3, 0, 2);
    half.AddMirroredCopyZ(false);
    EXPECT_NEAR(mesh_test::Volume(half), 0, kTol);
}

// Each vertex moves by the distance along its averaged normal; a cube's
// corner normal weighs each face by its triangles at that corner.
TEST(MeshEdits, SimpleOffsetMovesEveryVertexByTheDistance)
{
    auto cube = Cube(0, 0, 0, 10);
    CStlSolid before;
    before.triangles.CopyFrom(cube->triangles);
    CStlVertexOffsetter offsetter;
    ASSERT_TRUE(offsetter.Apply(*cube, 0.5));
    for (std::size_t i = 0; i < cube->triangles.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const C3DPoint& a = before.triangles[i]->vertices[c];
            const C3DPoint& b = cube->triangles[i]->vertices[c];
            EXPECT_NEAR(a.Distance(b), 0.5, 1e-12);
            // Outward: away from the centre.
            EXPECT_GT(b.Distance(C3DPoint(5, 5, 5)), a.Distance(C3DPoint(5, 5, 5)));
        }
    cube->Reset();
    EXPECT_GT(mesh_test::Volume(*cube), 1000);
    EXPECT_TRUE(Closed(*cube));
}

// Two cubes in one solid: one file per shell, numbered in the tool's file list.
TEST(MeshEdits, SplitIntoShells)
{
    auto two = Cube(0, 0, 0, 10);
    mesh_test::AddBox(two->triangles, 20, 0, 0, 30, 10, 10);
    two->Reset();
    CStlFileArray files;
    ASSERT_TRUE(two->SplitIntoShells(files, std::filesystem::path("/tmp/out") / "parts.stl"));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.RunningNumber(), 2);
    EXPECT_TRUE(two->triangles.empty());
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string name = "parts#" + std::to_string(k + 1) + ".stl";
        EXPECT_EQ(files[k]->name, (std::filesystem::path("/tmp/out") / name).string());
        ASSERT_EQ(files[k]->solids.size(), 1u);
        EXPECT_EQ(files[k]->solids[0]->name, name);
        EXPECT_EQ(files[k]->solids[0]->triangles.size(), 12u);
        EXPECT_TRUE(Closed(*files[k]->solids[0]));
    }
    // One shell keeps the path as given.
    auto one = Cube(0, 0, 0, 1);
    CStlFileArray single;
    ASSERT_TRUE(one->SplitIntoShells(single, "/tmp/out/one.stl"));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]->name, "/tmp/out/one.stl");
    EXPECT_EQ(single[0]->solids[0]->name, "one.stl");
}

TEST(MeshSections, CubeThroughItsCentre)
{
    auto cube = Cube(0, 0, 0, 10);
    struct Case {
        const char* name;
        bool (CMeshPlaneSection::*section)(const CStlSolid&, C3DPoint, C3DPolylineList&);
        double (*coordinate)(const C3DPoint&);
    };
    const Case cases[] = {
        {"z", &CMeshPlaneSection::SectionAtZ, [](const C3DPoint& p) { return p.z; }},
        {"y", &CMeshPlaneSection::SectionAtY, [](const C3DPoint& p) { return p.y; }},
        {"x", &CMeshPlaneSection::SectionAtX, [](const C3DPoint& p) { return p.x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshPlaneSection sectioner;
        C3DPolylineList loops;
        ASSERT_TRUE((sectioner.*c.section)(*cube, C3DPoint(5, 5, 5), loops));
        ASSERT_EQ(loops.size(), 1u);
        const C3DPolyline& loop = *loops[0];
        EXPECT_TRUE(loop.front()->ManhattanDistance(*loop.back()) < 1e-7);
        for (const auto& p : loop)
            EXPECT_NEAR(c.coordinate(*p), 5, kTol);
        EXPECT_NEAR(loops[0]->GetAbsArea(), 100, 1e-9);
    }
}

TEST(MeshSections, TwoSolidsAndAMiss)
{
    auto two = Cube(0, 0, 0, 10);
    mesh_test::AddBox(two->triangles, 20, 0, 0, 30, 10, 10);
    two->Reset();
    CMeshPlaneSection sectioner;
    C3DPolylineList loops;
    ASSERT_TRUE(sectioner.SectionAtZ(*two, C3DPoint(0, 0, 3), loops));
    EXPECT_EQ(loops.size(), 2u);
    // Above the solid: nothing, and the list emptied.
    EXPECT_FALSE(sectioner.SectionAtZ(*two, C3DPoint(0, 0, 11), loops));
    EXPECT_TRUE(loops.empty());
}

TEST(MeshCutHeight, CubeAndMissingFace)
{
    auto cube = Cube(0, 0, 0, 10);
    ASSERT_TRUE(FindCutHeightZ(*cube).has_value());
    EXPECT_NEAR(*FindCutHeightZ(*cube), 5, kTol);
    EXPECT_NEAR(*FindCutHeightY(*cube), 5, kTol);
    EXPECT_NEAR(*FindCutHeightX(*cube), 5, kTol);
    CStlSolid empty;
    EXPECT_FALSE(FindCutHeightZ(empty).has_value());
    // A single triangle leaning over its box: the face y = max holds one vertex at z = 10 only,
    // the face y = min one at z = 0; no middle lies in both.
    CStlSolid lean;
    lean.triangles.AddTriangle(C3DPoint(0, 0, 0), C3DPoint(10, 0, 0), C3DPoint(5, 10, 10));
    lean.Reset();
    EXPECT_FALSE(FindCutHeightZ(lean).has_value());
}

TEST(MeshCutHeight, PickCommonMidValue)
{
    EXPECT_NEAR(*PickCommonMidValue({0, 0, 0, 0}, {10, 10, 10, 10}), 5, kTol);
    EXPECT_NEAR(*PickCommonMidValue({0, 1, 0, 0}, {4, 3, 10, 10}), 2, kTol);
    EXPECT_NEAR(*PickCommonMidValue({0, 2, 0, 0}, {10, 4, 10, 10}), 3, kTol) << "5 lies outside [2, 4]";
    EXPECT_FALSE(PickCommonMidValue({0, 5, 0, 0}, {1, 6, 10, 10}).has_value());
    EXPECT_FALSE(PickCommonMidValue({kEmptyRangeMin, 0, 0, 0}, {kEmptyRangeMax, 10, 10, 10}).has_value());
}

// Cut recording on one triangle.
TEST(MeshCutTriangle, AcceptsAndRefuses)
{
    CStlCutTriangle t(C3DPoint(0, 0, 0), C3DPoint(10, 0, 0), C3DPoint(0, 10, 0));
    t.AddCutSegment(C3DPoint(1, 1, 0), C3DPoint(2, 2, 0), true);
    EXPECT_EQ(t.GetCutSegmentCount(), 2);  // both directions
    t.AddCutSegment(C3DPoint(1, 1, 0), C3DPoint(2, 2, 0), false);
    EXPECT_EQ(t.GetCutSegmentCount(), 2);  // the same way again: refused
    t.AddCutSegment(C3DPoint(0, 0, 0), C3DPoint(10, 0, 0), false);
    EXPECT_EQ(t.GetCutSegmentCount(), 2);  // vertex to vertex
    t.AddCutSegment(C3DPoint(2, 0, 0), C3DPoint(4, 0, 0), false);
    EXPECT_EQ(t.GetCutSegmentCount(), 2);  // along an edge
    t.AddCutPoint(C3DPoint(3, 0, 0));
    EXPECT_EQ(t.GetCutSegmentCount(), 3);
    t.AddCutPoint(C3DPoint(2, 2, 0));   // the end of a segment
    t.AddCutPoint(C3DPoint(0, 10, 0));  // a vertex
    EXPECT_EQ(t.GetCutSegmentCount(), 3);
}

// Re-triangulation of one triangle: pieces cover the triangle's area, face
// its way, and never leave the cut triangle in the list.
TEST(MeshCutTriangle, RetriangulationCases)
{
    struct Case {
        const char* name;
        std::vector<std::pair<C3DPoint, C3DPoint>> cuts;  // both directions each
        std::size_t pieces;
    };
    const Case cases[] = {
        {"edge to edge", {{C3DPoint(5, 0, 0), C3DPoint(0, 5, 0)}}, 3},
        {"vertex to edge", {{C3DPoint(0, 0, 0), C3DPoint(5, 5, 0)}}, 2},
        {"hole",
         {{C3DPoint(1, 1, 0), C3DPoint(3, 1, 0)},
          {C3DPoint(3, 1, 0), C3DPoint(1, 3, 0)},
          {C3DPoint(1, 3, 0), C3DPoint(1, 1, 0)}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutTriangleList list;
        list.push_back(std::make_unique<CStlCutTriangle>(C3DPoint(0, 0, 0), C3DPoint(10, 0, 0), C3DPoint(0, 10, 0)));
        for (const auto& s : c.cuts)
            list[0]->AddCutSegment(s.first, s.second, true);
        ASSERT_TRUE(CStlMeshOperation::Retriangulate(list));
        if (c.pieces > 0) {
            EXPECT_EQ(list.size(), c.pieces);
        }
        double area = 0.0;
        for (const auto& p : list) {
            const C3DPoint n = p->GetNormal();
            EXPECT_NEAR(n.z, 1.0, 1e-12);
            EXPECT_TRUE(p->touched);
            const C3DPoint e1 = p->vertices[1] - p->vertices[0];
            const C3DPoint e2 = p->vertices[2] - p->vertices[0];
            area += (e1.x * e2.y - e1.y * e2.x) / 2;
        }
        EXPECT_NEAR(area, 50, 1e-9);
    }
}

// The box tree built from the triangles' boxes alone answers what the plain
// loop over every box answers, in index order, and so does the point-in-solid
// test that walks it.
TEST(MeshBoxTree, QueriesMatchThePlainLoop)
{
    CStlSolid solid;
    for (int i = 0; i < 7; ++i)
        mesh_test::AddBox(solid.triangles, i * 3.0, (i % 3) * 2.5, i * 0.5, i * 3.0 + 4, (i % 3) * 2.5 + 4,
                          i * 0.5 + 4);
    solid.Reset();
    ASSERT_GT(solid.triangles.size(), CStlSolid::kBoxTreeFrom);
    std::vector<C3DBox> boxes;
    for (const C3DTriangle& t : solid.triangles.Triangles())
        boxes.push_back(t.GetExtents());
    CTriangleBoxTree tree;
    tree.Build(boxes);
    EXPECT_EQ(tree.TriangleCount(), boxes.size());
    std::vector<uint32_t> found;
    for (int q = 0; q < 40; ++q) {
        C3DBox probe;
        probe.minX = q * 0.7 - 1;
        probe.maxX = probe.minX + 1.5;
        probe.minY = (q % 5) * 1.3;
        probe.maxY = probe.minY + 0.5;
        probe.minZ = (q % 7) * 0.9;
        probe.maxZ = probe.minZ + 0.2;
        std::vector<uint32_t> plain;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (probe.Overlaps(boxes[i]))
                plain.push_back(static_cast<uint32_t>(i));
        tree.FindOverlapping(probe, found);
        EXPECT_EQ(found, plain) << "probe " << q;
        // Point in solid, with and without the tree.
        const C3DPoint p(probe.minX, probe.minY + 0.1, probe.minZ + 0.1);
        EXPECT_EQ(solid.IsPointInside(p), solid.IsPointInside(p, false)) << "probe " << q;
    }
}

// Two edges that cross at their middles are different edges: neighbours are
// found by the edges' end points, never by their midpoints.
TEST(MeshNeighbours, CrossingEdgesDoNotJoin)
{
    C3DTriangleArray t;
    t.AddTriangle(C3DPoint(0, 0, 0), C3DPoint(2, 2, 0), C3DPoint(0, 2, 1));
    t.AddTriangle(C3DPoint(0, 2, 0), C3DPoint(2, 0, 0), C3DPoint(2, 2, 1));
    // A true neighbour of the first across (0,0,0)-(2,2,0).
    t.AddTriangle(C3DPoint(2, 2, 0), C3DPoint(0, 0, 0), C3DPoint(2, 0, -1));
    t.extents.Reset();
    CMeshNeighbours map;
    map.Build(t);
    EXPECT_EQ(map.Across(0, 0), 2);
    EXPECT_EQ(map.Across(1, 0), -1);
    EXPECT_EQ(map.Across(2, 0), 0);
}

// The closed sections bridge a gap of any size: a cube missing a side
// triangle still gives one closed outline (the gap closed straight).
TEST(MeshSections, GapIsBridged)
{
    auto cube = Cube(0, 0, 0, 10);
    // The fourth face of the fixture box is x = 10; drop its first triangle.
    cube->triangles.erase(cube->triangles.begin() + 6);
    cube->Reset();
    CMeshPlaneSection sectioner;
    C3DPolylineList loops;
    ASSERT_TRUE(sectioner.SectionAtZ(*cube, C3DPoint(0, 0, 5), loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0]->front()->ManhattanDistance(*loops[0]->back()) < 1e-7);
    EXPECT_NEAR(loops[0]->GetAbsArea(), 100, 1e-9);
}
