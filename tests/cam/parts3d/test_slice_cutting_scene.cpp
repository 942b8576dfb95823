/*
 * Checks the view groups built from a sliced box: which exist and in what order, which are
 * visible, and what geometry they hold. A part is cut into slices, its untapered or tapered
 * outlines are built and stored in those slices, and a scene is then rebuilt from the part with a
 * callback telling which pieces are checked. The outlines must therefore be built before the
 * scene. The tests read the result back by group name, and one of them adds up triangle areas to
 * prove that holes stay open.
 */
#include "cam/parts3d/SliceCuttingScene.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceCutting.h"
#include "core/geometry/3d/C3DPolylineObject.h"
#include "mesh/CDati3DView.h"
#include "tests/cam/parts3d/SliceShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Cuts a box 30 high into slices of 10, which gives three. The thickness has to be set before the
// slices are created, and the sections come last because they are taken at the slices' levels. No
// outlines are built yet; each test does that after choosing its settings.
void MakeBoxPart(CPartStlSlice& part)
{
    part.solid.MakeBox(40.0, 40.0, 30.0);
    part.solid.Reset();
    part.PlaceSolid();
    part.SlicesThicknessMM = 10.0;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.ComputeAllSections();
}

// Keeps the order in which the scene stores its groups, so comparing the result checks order as
// well as presence.
std::vector<std::string> GroupNames(const CDati3DView& scene)
{
    std::vector<std::string> names;
    for (int i = 0; i < scene.groups.GetSize(); ++i)
        names.push_back(scene.groups.GetAt(i)->name);
    return names;
}

}  // namespace

TEST(SliceCuttingScene, OneGroupPerPieceShownWhileChecked)
{
    CPartStlSlice part;
    MakeBoxPart(part);
    ASSERT_EQ(part.slices.GetSize(), 3);
    BuildUntaperedSlices(part);
    BuildTaperedSlices(part);

    CDati3DView untapered;
    // The callback leaves slice 1 unchecked. Its group must still be built and listed, just with
    // its visible flag at 0.
    ASSERT_TRUE(RebuildUntaperedSliceScene(untapered, part, {}, [](int s) { return s != 1; }));
    EXPECT_EQ(GroupNames(untapered), (std::vector<std::string>{"Stl", "Asse", "Part#0", "Part#1", "Part#2"}));
    EXPECT_EQ(untapered.groups.FindOrAdd("Part#0", false)->visible, 1);
    EXPECT_EQ(untapered.groups.FindOrAdd("Part#1", false)->visible, 0);
    EXPECT_FALSE(untapered.groups.FindOrAdd("Part#2", false)->IsEmpty());
    // The section lines of every slice but the last, on the solid's group.
    const C3DObjectGroup& stl = *untapered.groups.FindOrAdd("Stl", false);
    // Stops the test here if the second mesh is absent, because the next lines index it.
    ASSERT_EQ(stl.meshes.size(), 2u);
    EXPECT_EQ(stl.meshes[1]->name, "Linee");
    EXPECT_GT(stl.meshes[1]->lineStarts.size(), 0u);

    CDati3DView tapered;
    // The tapered callback gets a key of slice and part instead of a bare slice index. The box
    // yields one part per slice, so the part number is 0 in all three names.
    ASSERT_TRUE(RebuildTaperedSliceScene(tapered, part, {}, [](SliceItemKey k) { return k.slice == 2; }));
    EXPECT_EQ(GroupNames(tapered), (std::vector<std::string>{"Stl", "Asse", "iSlice#0-iParteSlice#0",
                                                             "iSlice#1-iParteSlice#0", "iSlice#2-iParteSlice#0"}));
    EXPECT_EQ(tapered.groups.FindOrAdd("iSlice#0-iParteSlice#0", false)->visible, 0);
    EXPECT_EQ(tapered.groups.FindOrAdd("iSlice#2-iParteSlice#0", false)->visible, 1);
    // The parts are built as drawn and left so.
    EXPECT_EQ(part.slices[0].Outlines().taperedParts.GetAt(0)->m_displayFlag, 0);
}

TEST(SliceCuttingScene, NoTrianglesLeaveOnlyTheSolidGroup)
{
    CPartStlSlice part;
    CDati3DView scene;
    SliceSceneOptions options;
    // Hiding the solid does not drop its group: it stays in the scene with its visible flag at 0.
    // With no triangles the rebuild returns false and adds neither the assembly group nor any
    // pieces.
    options.showStl = false;
    EXPECT_FALSE(RebuildUntaperedSliceScene(scene, part, options, [](int) { return true; }));
    ASSERT_EQ(scene.groups.GetSize(), 1);
    EXPECT_EQ(scene.groups.GetAt(0)->visible, 0);
}

// The untapered pieces are solid: each slice's outline, the 40 x 40 square
// pierced by a 10 x 10 reference hole, is filled at both of the slice's levels
// with the hole left open, and walled between them with the outline's edges
// drawn at both levels.
TEST(SliceCuttingScene, UntaperedPiecesAreFilledAtBothLevelsAroundTheirHoles)
{
    CPartStlSlice part;
    MakeBoxPart(part);
    // Markers and offset would change the outline's area. With both off and just one hole set, it
    // is 40 * 40 - 10 * 10 = 1500.
    part.ApplyMarkersUntapered = 0;
    part.OffsetMoreUntaperedMM = 0.0;
    part.ApplyRefHoleUntapered.fill(0);
    part.ApplyRefHoleUntapered[0] = 1;
    part.PosRefHoleUntaperedMM[0] = CPoint2D(0.0, 0.0);
    part.WidthRefHoleUntaperedMM[0] = 10.0;
    part.HeightRefHoleUntaperedMM[0] = 10.0;
    BuildUntaperedSlices(part);
    CDati3DView scene;
    ASSERT_TRUE(RebuildUntaperedSliceScene(scene, part, {}, [](int) { return true; }));

    for (int s = 0; s < part.slices.GetSize(); ++s) {
        SCOPED_TRACE(s);
        CSliceStl& slice = part.slices[s];
        CQVKCurves& outline = slice.Outlines().untaperedOutline;
        ASSERT_EQ(outline.GetSize(), 1);
        const double area = slice_test::TotalArea(outline);
        ASSERT_NEAR(area, 1500.0, 0.01);
        // Both levels are compared with == below, so the scene has to produce exactly these
        // doubles, the top one as height plus thickness.
        const double bottomZ = slice.height;
        const double topZ = slice.height + slice.ThicknessMM;
        const uint32_t colour = s % 2 != 0 ? slice_scene::kOddSliceColour : slice_scene::kEvenSliceColour;

        const C3DObjectGroup& group = *scene.groups.FindOrAdd(UntaperedSliceGroupName(s), false);
        double bottomArea = 0.0, topArea = 0.0;
        int walls = 0;
        for (int k = 0; k < group.polylines.GetSize(); ++k) {
            const C3DPolylineObject& object = *group.polylines.GetAt(k);
            EXPECT_EQ(object.color, colour);
            // Flat shaded objects are the filled faces; the others are counted as walls.
            if (object.flatShaded != 0) {
                for (const auto& t : object.Triangles()) {
                    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
                    const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
                    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
                    // Half the length of the cross product is the triangle's area. Adding these up
                    // per level gives 1500 only if the hole is left open; a face filled across it
                    // would give 1600, and overlapping triangles would also give too much.
                    const double a = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
                    if (t[0].z == bottomZ && t[1].z == bottomZ && t[2].z == bottomZ)
                        bottomArea += a;
                    else if (t[0].z == topZ && t[1].z == topZ && t[2].z == topZ)
                        topArea += a;
                    else
                        ADD_FAILURE() << "a face triangle off both levels";
                }
                continue;
            }
            // A wall: the outline's or the hole's, with its edges at both levels.
            ++walls;
            ASSERT_EQ(object.lineStarts.size(), object.lineEnds.size());
            int bottomEdges = 0, topEdges = 0;
            for (std::size_t e = 0; e < object.lineStarts.size(); ++e) {
                const C3DPoint& a = *object.lineStarts[e];
                const C3DPoint& b = *object.lineEnds[e];
                EXPECT_EQ(a.z, b.z);
                // Looking at one end is enough, as both ends of an edge were just checked to have
                // the same height.
                bottomEdges += a.z == bottomZ ? 1 : 0;
                topEdges += a.z == topZ ? 1 : 0;
            }
            // A square has at least four edges, and more are allowed in case a side is split. The
            // two checks after this demand equal numbers at both levels and no edge anywhere else.
            EXPECT_GE(bottomEdges, 4);
            EXPECT_EQ(bottomEdges, topEdges);
            EXPECT_EQ(bottomEdges + topEdges, static_cast<int>(object.lineStarts.size()));
        }
        EXPECT_NEAR(bottomArea, area, 1e-6);
        EXPECT_NEAR(topArea, area, 1e-6);
        // One wall runs around the outer square and one around the hole.
        EXPECT_EQ(walls, 2);
    }
}
