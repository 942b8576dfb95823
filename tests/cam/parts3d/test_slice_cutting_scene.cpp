#include "cam/parts3d/SliceCuttingScene.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceCutting.h"
#include "mesh/CDati3DView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    ASSERT_TRUE(RebuildUntaperedSliceScene(untapered, part, {}, [](int s) { return s != 1; }));
    EXPECT_EQ(GroupNames(untapered), (std::vector<std::string>{"Stl", "Asse", "Part#0", "Part#1", "Part#2"}));
    EXPECT_EQ(untapered.groups.FindOrAdd("Part#0", false)->visible, 1);
    EXPECT_EQ(untapered.groups.FindOrAdd("Part#1", false)->visible, 0);
    EXPECT_FALSE(untapered.groups.FindOrAdd("Part#2", false)->IsEmpty());
    // The section lines of every slice but the last, on the solid's group.
    const C3DObjectGroup& stl = *untapered.groups.FindOrAdd("Stl", false);
    ASSERT_EQ(stl.meshes.size(), 2u);
    EXPECT_EQ(stl.meshes[1]->name, "Linee");
    EXPECT_GT(stl.meshes[1]->lineStarts.size(), 0u);

    CDati3DView tapered;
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
    options.showStl = false;
    EXPECT_FALSE(RebuildUntaperedSliceScene(scene, part, options, [](int) { return true; }));
    ASSERT_EQ(scene.groups.GetSize(), 1);
    EXPECT_EQ(scene.groups.GetAt(0)->visible, 0);
}
