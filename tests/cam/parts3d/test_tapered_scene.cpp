// Tapered parts and cutting paths as 3D scene objects, built headless.

#include "ProjectShapes.h"

#include "cam/parts3d/TaperedScene.h"
#include "core/model/entities/CRegion.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace parts3d_test;

namespace {

// Returns the nth polyline of that name in the group, or null when the group or the match is
// absent. The count drops only on a name match, because && skips nth-- for other names, so nth 0
// is the first match and nth 1 the second.
C3DPolylineObject* Find(CDati3DView& scene, const char* group, const char* name, int nth = 0)
{
    C3DObjectGroup* g = scene.groups.FindOrAdd(group, false);
    if (!g)
        return nullptr;
    for (int i = 0; i < g->polylines.GetSize(); ++i)
        if (g->polylines.GetAt(i)->name == name && nth-- == 0)
            return g->polylines.GetAt(i);
    return nullptr;
}

bool HasLineStart(const C3DPolylineObject& o, double x, double y, double z)
{
    for (int i = 0; i < o.lineStarts.GetSize(); ++i) {
        const C3DPoint& p = *o.lineStarts[static_cast<std::size_t>(i)];
        // The tolerance is absolute, so one start point within 1e-9 on all three axes is enough,
        // wherever it stands in the list.
        if (std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9 && std::fabs(p.z - z) < 1e-9)
            return true;
    }
    return false;
}

}  // namespace

TEST(TaperedScene, FacesAtTheirDepthsMirroredAboutX)
{
    // Left face 10..30 x 20..40, right face smaller; width 80.
    CTaperedPart part;
    MakeRectFace(part.GetStoredSide(0), 10, 20, 20, 20);
    MakeRectFace(part.GetStoredSide(1), 12, 22, 16, 16);
    part.m_width = 80;
    CDati3DView scene;
    // A negative depth makes the part's own m_width count: the right face is expected at z = 80.
    // The second call passes 50.0, and its right face lies at 50 although m_width is still 80.
    ASSERT_TRUE(AddTaperedPartToScene(scene, part, -1.0));
    C3DPolylineObject* left = Find(scene, "Tapered part", "Left Side");
    C3DPolylineObject* right = Find(scene, "Tapered part", "Right Side");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->color, 65280u);
    EXPECT_EQ(right->color, 0xFFFF00u);
    // The corner drawn at (10, 20) is found at (10, -20), since y changes sign while x stays.
    EXPECT_TRUE(HasLineStart(*left, 10, -20, 0));
    EXPECT_TRUE(HasLineStart(*right, 12, -22, 80));
    // Shown as drawn: no mirroring.
    part.m_displayFlag = 1;
    // A second, empty scene keeps Find from returning the mirrored polylines of the first build.
    CDati3DView plain;
    ASSERT_TRUE(AddTaperedPartToScene(plain, part, 50.0));
    EXPECT_TRUE(HasLineStart(*Find(plain, "Tapered part", "Left Side"), 10, 20, 0));
    EXPECT_TRUE(HasLineStart(*Find(plain, "Tapered part", "Right Side"), 12, 22, 50));
}

TEST(TaperedScene, SideSurfaceOfContoursWithoutSynchroPointsHasAThousandPointsPerFace)
{
    CTaperedPart part;
    MakeSquareFace(part.GetStoredSide(0), 0, 0, 20);
    MakeSquareFace(part.GetStoredSide(1), 5, 5, 10);
    CDati3DView scene;
    ASSERT_TRUE(AddTaperedPartToScene(scene, part, 30.0));
    C3DPolylineObject* borders = Find(scene, "Tapered part", "Borders");
    ASSERT_NE(borders, nullptr);
    EXPECT_EQ(borders->color, 0xFF0000u);
    // Two triangles between divisions k and k+1 of 1000.
    EXPECT_EQ(borders->points.GetSize(), 2 * 999 * 3);
    // The surface is ruled straight from one face to the other, so its vertices lie on z = 0 or z
    // = 30 with nothing in between. The comparison is exact, and the first vertex off both planes
    // ends the test with its index.
    for (int i = 0; i < borders->points.GetSize(); ++i) {
        const double z = borders->points[static_cast<std::size_t>(i)]->z;
        ASSERT_TRUE(z == 0.0 || z == 30.0) << i;
    }
}

TEST(TaperedScene, FacesThatCannotBeMatchedGiveFalseAndKeepWhatWasAdded)
{
    // Two islands against one.
    CTaperedPart part;
    MakeSquareFace(part.GetStoredSide(0), 0, 0, 40);
    AddSquareIsland(part.GetStoredSide(0), 5, 5, 5);
    AddSquareIsland(part.GetStoredSide(0), 20, 20, 5);
    MakeSquareFace(part.GetStoredSide(1), 0, 0, 40);
    AddSquareIsland(part.GetStoredSide(1), 5, 5, 5);
    CDati3DView scene;
    // The left face goes into the scene before the island counts make the call fail, so a caller
    // that gets false still holds a partly filled scene.
    EXPECT_FALSE(AddTaperedPartToScene(scene, part, 10.0));
    EXPECT_NE(Find(scene, "Tapered part", "Left Side"), nullptr);
}

TEST(TaperedScene, ProjectPreviewUsesTheBlockWidthAndZigZagsThePath)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.GetAt(0)->m_width = 80;
    // The block depth of 120 differs from the first part's width of 80, so the z values below show
    // which of the two the preview takes.
    project.m_blockZ = 120;
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    CDati3DView scene;
    ASSERT_TRUE(project.BuildPreviewScene(scene, true));
    C3DPolylineObject* right = Find(scene, "Tapered part", "Right Side", 0);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->lineStarts[0]->z, 120.0);
    C3DPolylineObject* path = Find(scene, "Cutting Path", "Path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->color, 255u);
    const CTaperedPath& p = *project.GetPaths().GetAt(0);
    // With n points per side there are n lines across the block and n - 1 lines leading on to the
    // next pair, hence 2n - 1; 5 points would give 9 lines.
    ASSERT_EQ(path->lineStarts.GetSize(), 2 * p.GetSidePoints(0).GetSize() - 1);
    // The right point at the block width, then the left one at 0.
    EXPECT_EQ(path->lineStarts[0]->z, 120.0);
    EXPECT_EQ(path->lineEnds[0]->z, 0.0);
    // The path is mirrored in y like the faces, so that both fit together in the scene.
    EXPECT_DOUBLE_EQ(path->lineEnds[0]->y, -p.GetSidePoints(0).GetAt(0)->y);
    EXPECT_GT(scene.extents.SizeX(), 200.0f);
}
