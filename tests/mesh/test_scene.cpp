// The 3D scene without a device: extents, centre and mirror, the grid planes,
// the axes, the settings, the object tree, the drawing order of the passes,
// and the vertex blocks of surfaces and meshes (colours, sharp edges).

#include "mesh/CDati3DView.h"

#include "core/settings/IniFilePath.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

namespace {

// Each call names the same ini file in the test's home folder. A scene built from it reads its
// settings there and writes them back when it goes, so two scenes in one test can pass values on
// through this file.
IniFilePath Store()
{
    return IniFilePath(TestHome() / "scene.ini");
}

// The constant coordinate of the grid lines of a plane that run along one axis.
std::set<double> LinePositions(const C3DPolylineObject& grid, double C3DPoint::*fixed, double C3DPoint::*along)
{
    // The set drops repeated positions and sorts the rest, so a caller can compare it with a plain
    // list whatever order the lines were added in.
    std::set<double> out;
    for (int32_t i = 0; i < grid.lineStarts.GetSize(); ++i) {
        const C3DPoint& a = *grid.lineStarts[static_cast<std::size_t>(i)];
        const C3DPoint& b = *grid.lineEnds[static_cast<std::size_t>(i)];
        // A line counts only if both ends agree exactly in the fixed coordinate and differ in the
        // other, which leaves out the lines that cross it. With x fixed and y along, a line from
        // (50, -50) to (50, 150) gives 50 and one from (-50, 0) to (150, 0) gives nothing.
        if (a.*fixed == b.*fixed && a.*along != b.*along)
            out.insert(a.*fixed);
    }
    return out;
}

uint8_t Channel(uint32_t argb, int shift)
{
    // The shift binds tighter than the mask, so the wanted byte moves down first and the rest is
    // cut off: 0x80B200B2 with a shift of 16 gives 0xB2, which is 178.
    return static_cast<uint8_t>(argb >> shift & 0xff);
}

}  // namespace

TEST(Scene3D, EmptySceneKeepsItsExtentsAndIsNotFitted)
{
    CDati3DView scene(Store());
    scene.ComputeExtents();
    EXPECT_EQ(scene.extents.minX, 0.0f);
    EXPECT_EQ(scene.extents.maxZ, 1000.0f);
    scene.Refresh();
    EXPECT_FALSE(scene.fitted);
    // The second argument decides whether a missing group is created. With false the lookup must
    // return null and leave the list empty.
    EXPECT_EQ(scene.groups.FindOrAdd("Parts", false), nullptr);
    EXPECT_EQ(scene.groups.GetSize(), 0);
}

TEST(Scene3D, MirrorShowsBothSidesAndShiftsTheCentre)
{
    CDati3DView scene(Store());
    scene.SetMirror(1);
    scene.SetExtents(10, 200, 0, 50, 0, 20);
    // The mirror repeats the X range about zero: 10 to 200 shows again as -200 to -10, so the
    // displayed range runs from -200 to 200.
    EXPECT_EQ(scene.displayExtents.minX, -200.0f);
    EXPECT_EQ(scene.displayExtents.maxX, 200.0f);
    // SetExtents leaves the centre 8 to the left of the middle of -200 to 200, while Y gets the
    // plain middle of 0 to 50. UpdateCenter(false) then drops the shift and gives 0 in X.
    EXPECT_FLOAT_EQ(scene.center[0], -8.0f);
    EXPECT_FLOAT_EQ(scene.center[1], 25.0f);
    scene.UpdateCenter(false);
    EXPECT_FLOAT_EQ(scene.center[0], 0.0f);
    EXPECT_EQ(scene.Grid(GridPlane::XY).drawMirrored, 1);
}

TEST(Scene3D, GridLinesSnapToTheSteps)
{
    CDati3DView scene(Store());
    scene.SetExtents(0, 100, 0, 100, 0, 20);
    scene.Refresh();
    // With the default step of 50, X from 0 to 100 gets one more step at both ends, so the lines
    // run from -50 to 150.
    EXPECT_EQ(LinePositions(scene.Grid(GridPlane::XY), &C3DPoint::x, &C3DPoint::y),
              (std::set<double>{-50, 0, 50, 100, 150}));
    // The X lines of the XZ plane run over the snapped Z range.
    const C3DPolylineObject& xz = scene.Grid(GridPlane::XZ);
    // These start values lie beyond the coordinates used here, so the first line sets both limits.
    // A grid without lines would leave them as they are and fail the checks.
    double lowZ = 1e9, highZ = -1e9;
    for (int32_t i = 0; i < xz.lineStarts.GetSize(); ++i) {
        lowZ = std::min(
            {lowZ, xz.lineStarts[static_cast<std::size_t>(i)]->z, xz.lineEnds[static_cast<std::size_t>(i)]->z});
        highZ = std::max(
            {highZ, xz.lineStarts[static_cast<std::size_t>(i)]->z, xz.lineEnds[static_cast<std::size_t>(i)]->z});
    }
    // Z from 0 to 20 widened by a step would reach 70. The last multiple of 50 within that is 50,
    // so the grid ends there and not at 100.
    EXPECT_EQ(lowZ, -50.0);
    EXPECT_EQ(highZ, 50.0);
    EXPECT_EQ(LinePositions(xz, &C3DPoint::z, &C3DPoint::x), (std::set<double>{-50, 0, 50}));
    // An offset beyond the margin widens the grid to its line.
    scene.gridOffset[0] = 400;
    // The offset is a plain field, so the grids are built again to take it up. 400 lies far past
    // the former end at 150.
    scene.RebuildGrids();
    EXPECT_TRUE(LinePositions(scene.Grid(GridPlane::XY), &C3DPoint::x, &C3DPoint::y).count(400));
}

TEST(Scene3D, AStepOfZeroOrBelowKeepsTheDefault)
{
    // The values have to be in the file before the scene is built, because its constructor reads
    // them. A negative step and a zero must both come out as 50.
    Store().IniWriteDouble(CDati3DView::kSection, "yGridStep", -5.0);
    Store().IniWriteDouble(CDati3DView::kSection, "zGridStep", 0.0);
    CDati3DView scene(Store());
    EXPECT_EQ(scene.gridStep[1], 50.0);
    EXPECT_EQ(scene.gridStep[2], 50.0);
    scene.SetExtents(0, 100, 0, 100, 0, 20);
    // This goes past the check made on loading, so Refresh has to put the default back itself
    // before it lays out the lines. The five lines from -50 to 150 show that a step of 50 was
    // used.
    scene.gridStep[0] = 0.0;
    scene.Refresh();  // would never end with a zero step
    EXPECT_EQ(scene.gridStep[0], 50.0);
    EXPECT_EQ(LinePositions(scene.Grid(GridPlane::XY), &C3DPoint::x, &C3DPoint::y).size(), 5u);
}

TEST(Scene3D, SettingsAreWrittenWhenTheSceneGoes)
{
    {
        // The inner block matters: the destructor of this scene writes the settings, so it must
        // have run before the second scene is built from the same file.
        CDati3DView scene(Store());
        EXPECT_EQ(scene.showGridXZ, 1);
        EXPECT_EQ(scene.gridColor[0], 0xC0C0C0u);
        scene.showGridXZ = 0;
        scene.gridStep = {20, 30, 40};
        scene.gridColor[2] = 0x123456;
    }
    CDati3DView again(Store());
    EXPECT_EQ(again.showGridXZ, 0);
    EXPECT_EQ(again.gridStep[1], 30.0);
    EXPECT_EQ(again.gridColor[2], 0x123456u);
}

TEST(Scene3D, AxesAreAFifteenthOfTheLargestSizeAtLeastTwenty)
{
    struct Case {
        double size;
        double length;
    };
    // The largest of the three sizes counts: 900 / 15 gives 60, while 150 / 15 gives 10 and is
    // raised to 20. For size 0 the Z size of 1 is the largest, which ends at 20 too.
    for (const Case& c : {Case{150, 20}, Case{900, 60}, Case{0, 20}}) {
        CDati3DView scene(Store());
        scene.SetExtents(0, c.size, 0, c.size / 3, 0, 1);
        EXPECT_DOUBLE_EQ(scene.ComputeAxisLength(), c.length) << c.size;
        const std::vector<C3DLineVertex> axes = scene.AxesVertices();
        // ASSERT ends the test here if the count is off, since the lines below index into the
        // vector.
        ASSERT_EQ(axes.size(), 18u);
        EXPECT_FLOAT_EQ(axes[1].x, static_cast<float>(c.length));
        // The barbs start at nine tenths of the axis, a tenth off it.
        EXPECT_FLOAT_EQ(axes[7].x, static_cast<float>(0.9 * c.length));
        EXPECT_FLOAT_EQ(axes[7].y, static_cast<float>(-0.1 * c.length));
        // The letter stands a tenth of the length beyond the tip: at 66 for an axis of 60.
        EXPECT_DOUBLE_EQ(scene.AxisLetterPoint(2).z, 1.1 * c.length);
    }
}

TEST(Scene3D, ExtentsComeFromEveryKindButPictures)
{
    CDati3DView scene(Store());
    C3DObjectGroup& g = *scene.groups.FindOrAdd("Parts", true);
    C3DMeshObject& mesh = *g.AddMesh();
    CStlSolid solid;
    mesh_test::MakeBoxSolid(solid, 20, 30, 40);
    // The first flag makes the mesh share the solid's triangles, the second has its sharp edges
    // found at once.
    mesh.SetMesh(solid.triangles, true, true);
    mesh.pass = 2;
    C3DPolylineObject& path = *g.polylines.AddNew();
    path.points.AddPoint(-5, 0, 0);
    // A hidden object still counts: the lower X limit of -5 expected below comes from this path
    // alone.
    path.visible = 0;
    C3DPicture& picture = *g.AddPictureSet()->AddNew();
    // Placed far outside the box: if pictures counted, the upper X limit would be 1001 and not 20.
    picture.halves[0] = C3DTriangle({1000, 0, 0}, {1001, 0, 0}, {1000, 1, 0});
    scene.ComputeExtents();
    EXPECT_EQ(scene.extents.minX, -5.0f);
    EXPECT_EQ(scene.extents.maxX, 20.0f);
    EXPECT_EQ(scene.extents.maxZ, 40.0f);
    EXPECT_EQ(scene.maxPass, 2);
    // A picture set in the first group puts the Z grid below the parts.
    EXPECT_EQ(scene.gridOffset[2], -2.0);
    scene.Refresh();
    EXPECT_TRUE(scene.fitted);
    // Refresh puts the picture at -1, between the grid at -2 and the box that starts at 0, so the
    // three lie at different heights.
    EXPECT_EQ(picture.halves[0].vertices[1].z, -1.0);
}

TEST(Scene3D, SharedMeshFallsBackWhenItsSourceChanges)
{
    CStlSolid solid;
    mesh_test::MakeBoxSolid(solid, 1, 1, 1);
    C3DMeshObject mesh;
    mesh.SetMesh(solid.triangles, true, false);
    EXPECT_TRUE(mesh.ValidateSource());
    EXPECT_TRUE(mesh.IsShared());
    // The mesh shares this very array, so a second box changes its source: 12 triangles become 24.
    // ValidateSource notices that and ends the sharing.
    mesh_test::AddBox(solid.triangles, 5, 5, 5, 6, 6, 6);
    EXPECT_FALSE(mesh.ValidateSource());
    EXPECT_FALSE(mesh.IsShared());
}

TEST(Scene3D, SharpEdgesWhereFacesTurnByMoreThanAboutEightyThreeDegrees)
{
    struct Case {
        double degrees;
        int edges;
    };
    for (const Case& c : {Case{90, 1}, Case{60, 0}, Case{0, 0}}) {
        const double a = c.degrees * std::numbers::pi / 180.0;
        C3DTriangleArray triangles;
        mesh_test::AddTriangle(triangles, {0, 0, 0}, {1, 0, 0}, {0.5, 1, 0});
        // Both triangles hold the edge between (0, 0, 0) and (1, 0, 0) but run along it in
        // opposite directions, so their windings agree. The first normal is (0, 0, 1) and this one
        // is (0, sin a, cos a), so the faces turn by exactly c.degrees.
        mesh_test::AddTriangle(triangles, {1, 0, 0}, {0, 0, 0}, {0.5, -std::cos(a), std::sin(a)});
        C3DMeshObject mesh;
        mesh.SetMesh(triangles, false, true);
        EXPECT_EQ(mesh.lineStarts.GetSize(), c.edges) << c.degrees;
        mesh.BuildBlocks(255);
        EXPECT_EQ(mesh.edgeVertices.size(), 2u * static_cast<std::size_t>(c.edges));
        EXPECT_EQ(mesh.faceVertices.size(), 6u);
        mesh.sharpEdges = 0;
        mesh.BuildSharpEdges();
        EXPECT_EQ(mesh.lineStarts.GetSize(), c.edges) << "kept while the switch is off";
    }
}

TEST(Scene3D, SharpEdgesThatOnlyShareAMidpointAreDrawnApart)
{
    // Two folds of 90 degrees, apart but for one edge of a wing: the fold
    // lines (-1,0,0)-(1,0,0) and (0,0,-1)-(0,0,1) have the same midpoint.
    C3DTriangleArray triangles;
    // This pair has the normals (0, 0, 1) and (0, 1, 0), the next pair (1, 0, 0) and (0, 1, 0), so
    // each fold is a right angle and gets a line. A search that told edges apart by their midpoint
    // alone would take the two folds for one.
    mesh_test::AddTriangle(triangles, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0});
    mesh_test::AddTriangle(triangles, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1});
    mesh_test::AddTriangle(triangles, {0, 0, -1}, {0, 0, 1}, {0, -1, 0});
    // This wing shares the edge from (-1, 0, 0) to (0, 0, 1) with the second triangle. Both face
    // along +Y, so there is no turn there and no third line.
    mesh_test::AddTriangle(triangles, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0});
    C3DMeshObject mesh;
    mesh.SetMesh(triangles, false, true);
    const auto xyz = [](const auto& p) { return std::array<double, 3>{p->x, p->y, p->z}; };
    using Xyz = std::array<double, 3>;
    ASSERT_EQ(mesh.lineStarts.GetSize(), 2);
    ASSERT_EQ(mesh.lineEnds.GetSize(), 2);
    EXPECT_EQ(xyz(mesh.lineStarts[0]), (Xyz{-1, 0, 0}));
    EXPECT_EQ(xyz(mesh.lineEnds[0]), (Xyz{1, 0, 0}));
    EXPECT_EQ(xyz(mesh.lineStarts[1]), (Xyz{0, 0, -1}));
    EXPECT_EQ(xyz(mesh.lineEnds[1]), (Xyz{0, 0, 1}));
}

TEST(Scene3D, VertexDataFindsSharpEdgesOnlyWhenNotLookedForYet)
{
    const auto fold = [](C3DTriangleArray& triangles, double z) {
        triangles.clear();
        mesh_test::AddTriangle(triangles, {0, 0, 0}, {1, 0, 0}, {0.5, 1, 0});
        // With z at 0 the last corner goes to y = -1 and the two faces lie flat. With z at 1 it is
        // (0.5, 0, 1), which makes a right angle.
        mesh_test::AddTriangle(triangles, {1, 0, 0}, {0, 0, 0}, {0.5, z == 0 ? -1.0 : 0.0, z});
    };
    C3DTriangleArray triangles;
    fold(triangles, 0);
    C3DMeshObject mesh;
    mesh.SetMesh(triangles, true, true);
    EXPECT_EQ(mesh.lineStarts.GetSize(), 0) << "flat";
    fold(triangles, 1);  // a right angle now, with the same count
    mesh.BuildBlocks(255);
    EXPECT_EQ(mesh.segmentCount, 0) << "the edges of this mesh were looked for by SetMesh";
    // Releasing also forgets that the edges were looked for, so the next build searches the
    // triangles anew and finds the fold made in the meantime.
    mesh.ReleaseBlocks();
    mesh.BuildBlocks(255);
    EXPECT_EQ(mesh.segmentCount, 1) << "looked for again after a release";

    C3DMeshObject later;
    later.SetMesh(triangles, true, false);
    later.BuildBlocks(255);
    EXPECT_EQ(later.segmentCount, 1) << "looked for by the first vertex data";
    EXPECT_EQ(later.edgeVertices.size(), 2u);
}

TEST(Scene3D, MeshNormalsSmoothOnlyBetweenNearFaces)
{
    // Two faces 20 degrees apart smooth into their mean; the box's faces stay
    // flat (axis-aligned and 90 degrees apart).
    const double a = 20.0 * std::numbers::pi / 180.0;
    C3DTriangleArray triangles;
    mesh_test::AddTriangle(triangles, {0, 0, 0}, {1, 0, 0}, {0.5, 1, 0});
    mesh_test::AddTriangle(triangles, {1, 0, 0}, {0, 0, 0}, {0.5, -std::cos(a), std::sin(a)});
    C3DMeshObject mesh;
    mesh.SetMesh(triangles, false, false);
    mesh.BuildBlocks(255);
    // The first face is axis-aligned: its corners keep (0, 0, 1).
    EXPECT_FLOAT_EQ(mesh.faceVertices[0].nz, 1.0f);
    // The second face's shared corners lean halfway towards the first.
    EXPECT_NEAR(mesh.faceVertices[3].nz, std::cos(a / 2), 1e-6);
    // Vertices come three to a triangle, so 3 is a corner on the shared edge and 5 the free one.
    // The mean of normals at 0 and 20 degrees leans by 10, an nz of about 0.985; the free corner
    // keeps its face's own 20 degrees, about 0.940.
    EXPECT_NEAR(mesh.faceVertices[5].nz, std::cos(a), 1e-6);
}

TEST(Scene3D, VertexColoursOfSurfacesAndMeshes)
{
    C3DSurfaceObject surface;
    mesh_test::AddTriangle(surface.triangles, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    surface.color = 0xFF00FF;  // red 255, blue 255
    surface.BuildBlocks(128);
    ASSERT_EQ(surface.faceVertices.size(), 3u);
    const uint32_t argb = surface.faceVertices[0].diffuse;
    EXPECT_EQ(Channel(argb, 24), 128);
    // 0.7 times 255 is 178.5, cut to 178. The alpha given to BuildBlocks goes unchanged into the
    // top byte.
    EXPECT_EQ(Channel(argb, 16), 178);
    EXPECT_EQ(Channel(argb, 8), 0);
    EXPECT_EQ(Channel(argb, 0), 178);
    surface.selected = 1;
    // UpdateColors recolours the vertices already built. A selected surface turns red whatever its
    // own colour: 0xB2 is 178 again, and the blue is gone.
    surface.UpdateColors(255);
    EXPECT_EQ(surface.faceVertices[2].diffuse, 0xFFB20000u);
    // The surface's normals: the sum of its corners' face normals.
    EXPECT_FLOAT_EQ(std::fabs(surface.faceVertices[0].nz), 1.0f);
    // An empty surface builds nothing, its lines included.
    C3DSurfaceObject empty;
    empty.lineStarts.AddPoint(0, 0, 0);
    empty.lineEnds.AddPoint(1, 0, 0);
    empty.BuildBlocks(255);
    EXPECT_FALSE(empty.HasBlocks());

    C3DMeshObject mesh;
    CStlSolid solid;
    mesh_test::MakeBoxSolid(solid, 1, 1, 1);
    mesh.SetMesh(solid.triangles, false, false);
    mesh.color = 0xFF00FF;
    mesh.BuildBlocks(255);
    // A mesh halves its colour, so 255 becomes 127 or 0x7F, and its specular 0x33 is 51, a fifth
    // of 255. SetAlpha below changes only the top byte of both.
    EXPECT_EQ(mesh.faceVertices[0].diffuse, 0xFF7F007Fu);
    EXPECT_EQ(mesh.faceVertices[0].specular, 0xFF333333u);
    mesh.SetAlpha(100);
    EXPECT_EQ(mesh.faceVertices[0].diffuse, 0x647F007Fu);
    EXPECT_EQ(mesh.faceVertices[0].specular, 0x64333333u);
}

TEST(Scene3D, PassesDrawGroupsInOrderOrReversedForPictures)
{
    CDati3DView scene(Store());
    C3DObjectGroup& first = *scene.groups.AddNew();
    // The reference to the first group is used again after this call, so adding a group must not
    // move those already in the list.
    C3DObjectGroup& second = *scene.groups.AddNew();
    C3DSurfaceObject* s = first.AddSurface();
    C3DMeshObject* m = first.AddMesh();
    C3DPictureSet* p = first.AddPictureSet();
    C3DPolylineObject* l = second.polylines.AddNew();
    C3DPolylineObject* later = second.polylines.AddNew();
    later->renderPass = 1;
    scene.alpha = 200;
    std::vector<C3DDrawItem> pass0 = scene.CollectPass(0);
    ASSERT_EQ(pass0.size(), 4u);
    EXPECT_EQ(pass0[0].object, s);
    EXPECT_EQ(pass0[1].object, m);
    EXPECT_EQ(pass0[2].object, p);
    EXPECT_EQ(pass0[3].object, l);
    EXPECT_EQ(pass0[0].alpha, 200);
    EXPECT_EQ(pass0[2].alpha, 255);
    // The switch turns two things round. The picture set now takes the alpha of 200 and the mesh
    // gets 255; and the second group comes before the first, where the mesh precedes the surface
    // and the picture set comes last.
    scene.alphaOnPictures = 1;
    pass0 = scene.CollectPass(0);
    ASSERT_EQ(pass0.size(), 4u);
    EXPECT_EQ(pass0[0].object, l);
    EXPECT_EQ(pass0[1].object, m);
    EXPECT_EQ(pass0[2].object, s);
    EXPECT_EQ(pass0[3].object, p);
    EXPECT_EQ(pass0[1].alpha, 255);
    EXPECT_EQ(pass0[3].alpha, 200);
    ASSERT_EQ(scene.CollectPass(1).size(), 1u);
    // Hiding the group takes its three objects out of the pass. Only l is left, since the other
    // polyline belongs to pass 1.
    first.visible = 0;
    EXPECT_EQ(scene.CollectPass(0).size(), 1u);
}

TEST(Scene3D, ObjectTreeMergesNamesAndAppliesChecks)
{
    CDati3DView scene(Store());
    // This group gets no item but keeps index 0, so the first tree item below carries group index
    // 1: a place in the tree is not a group index.
    scene.groups.FindOrAdd("Empty", true);
    C3DObjectGroup& g = *scene.groups.FindOrAdd("Paths", true);
    C3DPolylineObject* a = g.polylines.AddNew();
    C3DPolylineObject* b = g.polylines.AddNew();
    a->name = b->name = "Cut";
    C3DMeshObject* mesh = g.AddMesh();
    mesh->name = "Solid";
    std::vector<C3DObjectTreeItem> tree = scene.FillObjectTree();
    ASSERT_EQ(tree.size(), 1u) << "an empty group gets no item";
    EXPECT_EQ(tree[0].text, "Paths");
    EXPECT_EQ(tree[0].data, 1);
    ASSERT_EQ(tree[0].children.size(), 2u);
    // A child's data packs two numbers: the kind times kKindUnit, plus an index. The two polylines
    // named "Cut" share one item.
    EXPECT_EQ(tree[0].children[0].data, 2 * Scene3DTree::kKindUnit + 0);
    EXPECT_EQ(tree[0].children[1].data, 4 * Scene3DTree::kKindUnit + 0);
    tree[0].children[0].checked = false;
    // Unchecking the merged item must reach both polylines of that name, while the mesh has an
    // item of its own and stays visible.
    scene.ApplyObjectTree(tree);
    EXPECT_EQ(a->visible, 0);
    EXPECT_EQ(b->visible, 0);
    EXPECT_EQ(mesh->visible, 1);
    scene.SetSelectedByName(1, "Cut", 1);
    EXPECT_EQ(a->highlighted, 1);
    scene.SetSelectedByName(7, "", 0);  // outside the groups: nothing
    EXPECT_EQ(b->highlighted, 1);
}

TEST(Scene3D, DeviceLossForgetsFittingAndTheText)
{
    CDati3DView scene(Store());
    C3DObjectGroup& g = *scene.groups.AddNew();
    C3DMeshObject& mesh = *g.AddMesh();
    CStlSolid solid;
    mesh_test::MakeBoxSolid(solid, 10, 10, 10);
    mesh.SetMesh(solid.triangles, false, true);
    scene.ComputeExtents();
    scene.Refresh();
    scene.InitDeviceObjects();
    scene.RestoreDeviceObjects();
    // A box has 12 triangles and so 36 face vertices. The diagonals that split its six sides lie
    // in flat faces and add no lines.
    EXPECT_EQ(mesh.faceVertices.size(), 36u);
    EXPECT_EQ(mesh.edgeVertices.size(), 24u) << "the box's 12 edges";
    EXPECT_FALSE(scene.Grid(GridPlane::XY).lineVertexData.empty());
    scene.topLeftText = "x: 1";
    scene.InvalidateDeviceObjects();
    EXPECT_TRUE(scene.topLeftText.empty());
    EXPECT_FALSE(scene.fitted);
    EXPECT_TRUE(mesh.faceVertices.empty());
}
