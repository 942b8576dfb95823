// The molds built around a 100 x 50 x 40 box: the box outline and where the
// halves end up, their volumes (ours and numpy-stl's on the written file),
// the cavity an extrusion deepens, the plain split, and both molds left empty
// whenever a build fails.

#include "mesh/tools/MoldBuilder.h"

#include "tests/mesh/tools/ToolFixtures.h"

#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace tools_test;

namespace {

// Relative to the expected volume: for 118,400 the result may be off by 118.4.
constexpr double kVolumeShare = 0.001;  // 0.1 %

// The framework makes a new fixture for each test, so each begins with its own 100 x 50 x 40 part
// with one corner at the origin.
class MoldBuilderTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        CStlSolid* solid = part.solids.AddNewSolid();
        mesh_test::AddBox(solid->triangles, 0, 0, 0, 100, 50, 40);
        solid->Reset();
    }
    // The common starting point, of which each test changes a few fields. The plane at 20 halves
    // the 40 high part, and blocks 21 high leave 1 of material beyond each 20 deep half. Borders
    // of 15 turn the 100 x 50 plan into 130 x 80.
    static MoldSettings BoxMold()
    {
        MoldSettings s;
        s.plane = MoldPlane::XY;
        s.distance = 20.0;
        s.type = MoldType::Negative;
        s.shape = MoldShape::Box;
        s.heightA = s.heightB = 21.0;
        s.borderLeft = s.borderRight = s.borderBottom = s.borderTop = 15.0;
        return s;
    }
    CStlFile part;
};

// A mold with no solid counts as 0, so a missing result shows up as a wrong volume and not as a
// read past the end of the list.
double Volume(CStlFile& mold)
{
    return mold.solids.empty() ? 0.0 : mesh_test::Volume(*mold.solids[0]);
}

// Measures the volume in memory first, then, where numpy-stl is found, again from the written
// file, and looks for gaps in the surface. The tag names both the trace and the file.
void ExpectVolume(CStlFile& mold, double expected, const std::string& tag)
{
    SCOPED_TRACE(tag);
    EXPECT_NEAR(Volume(mold), expected, expected * kVolumeShare);
    if (!HavePythonStl())
        return;
    const fs::path path = TestHome() / (tag + ".stl");
    ASSERT_TRUE(mold.WriteBinary(path));
    EXPECT_NEAR(PythonStlVolume(path), expected, expected * kVolumeShare);
    if (HaveAdmesh()) {
        const std::string report = Admesh(path, "-e");
        // The figure is looked up only when the report carries that line.
        if (report.find("disconnected facets") != std::string::npos) {
            EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0);
        }
    }
    CStlSolid& solid = *mold.solids[0];
    solid.InvalidateCache();
    const CStlEdgeStatistics stats = solid.GetStatistics();
    // A volume summed over triangles means something only for a closed surface, so no edge may be
    // left open.
    EXPECT_EQ(stats.open, 0);
}

void ExpectBox(CStlFile& mold, double x0, double y0, double z0, double x1, double y1, double z1)
{
    // ASSERT_EQ ends only this helper, not the calling test; it keeps the lines below from reading
    // a solid that is not there.
    ASSERT_EQ(mold.solids.size(), 1u);
    mold.solids[0]->InvalidateCache();
    const C3DBox box = mold.solids[0]->GetExtents();
    EXPECT_NEAR(box.minX, x0, 1e-6);
    EXPECT_NEAR(box.minY, y0, 1e-6);
    EXPECT_NEAR(box.minZ, z0, 1e-6);
    EXPECT_NEAR(box.maxX, x1, 1e-6);
    EXPECT_NEAR(box.maxY, y1, 1e-6);
    EXPECT_NEAR(box.maxZ, z1, 1e-6);
}

}  // namespace

TEST_F(MoldBuilderTest, NegativeBoxMoldAroundTheBox)
{
    CMoldBuilder builder;
    ASSERT_TRUE(builder.Build(part, {}, BoxMold()));
    // The outline started at (-15, -15) with 130 x 80; mold A's corner (and
    // the bottom of its 21 high block) was moved to the origin.
    EXPECT_NEAR(builder.shift.x, 15.0, 1e-9);
    EXPECT_NEAR(builder.shift.y, 15.0, 1e-9);
    // Block A reaches 21 down from the plane at 20, to z = -1, so it is lifted by 1.
    EXPECT_NEAR(builder.shift.z, 1.0, 1e-9);
    const CRect2D plan = builder.outline->GetExtents();
    // Minimum and maximum are taken so that the check does not depend on which way round the
    // rectangle stores its sides.
    EXPECT_NEAR(std::min(plan.left, plan.right), 0.0, 1e-9);
    EXPECT_NEAR(std::max(plan.left, plan.right), 130.0, 1e-9);
    EXPECT_NEAR(std::min(plan.top, plan.bottom), 0.0, 1e-9);
    EXPECT_NEAR(std::max(plan.top, plan.bottom), 80.0, 1e-9);
    EXPECT_EQ(GetIslandCount(*builder.outline), 0);
    EXPECT_EQ(GetFillColor(*builder.outline), CMoldBuilder::kOutlineColour);
    // The plane at 20 moves up with the shift of 1, which puts it at the height of block A.
    EXPECT_NEAR(builder.planeHeight, 21.0, 1e-9);
    ExpectBox(builder.moldA, 0, 0, 0, 130, 80, 21);
    // Mold B gets the same shift and stays on top of A, from 21 to 42; the halves are not laid
    // side by side.
    ExpectBox(builder.moldB, 0, 0, 21, 130, 80, 42);
    // 130 * 80 * 21 - 100 * 50 * 20
    ExpectVolume(builder.moldA, 118400.0, "moldA");
    ExpectVolume(builder.moldB, 118400.0, "moldB");
}

TEST_F(MoldBuilderTest, ExtrusionDeepensTheCavity)
{
    MoldSettings s = BoxMold();
    s.extrusionA = 2.0;
    // Raised together with the extrusion: the cavity is now 20 + 2 deep, and a block of 23 keeps
    // the same 1 of material under it.
    s.heightA = 23.0;
    CMoldBuilder builder;
    ASSERT_TRUE(builder.Build(part, {}, s));
    EXPECT_NEAR(builder.planeHeight, 23.0, 1e-9);
    // 130 * 80 * 23 - 100 * 50 * 22: the cavity 10,000 larger.
    ExpectVolume(builder.moldA, 129200.0, "moldA_e2");
    // Only side A was extruded, so B keeps the volume of the plain box mold.
    ExpectVolume(builder.moldB, 118400.0, "moldB_e2");
}

TEST_F(MoldBuilderTest, JustSplitGivesTheTwoHalves)
{
    MoldSettings s = BoxMold();
    s.type = MoldType::JustSplit;
    CMoldBuilder builder;
    ASSERT_TRUE(builder.Build(part, {}, s));
    // No blocks are built here, so borders and block heights leave no trace: each half is 100 x 50
    // x 20, and the part, already at the origin, stays in place.
    ExpectBox(builder.moldA, 0, 0, 0, 100, 50, 20);
    ExpectBox(builder.moldB, 0, 0, 20, 100, 50, 40);
    EXPECT_NEAR(Volume(builder.moldA), 100000.0, 1e-3);
    EXPECT_NEAR(Volume(builder.moldB), 100000.0, 1e-3);
}

TEST_F(MoldBuilderTest, FailedBuildsLeaveBothMoldsEmpty)
{
    struct Case {
        const char* what;
        bool emptyPart;
        MoldShape shape;
        double border;
        double height;
    };
    // The last case works out as follows: a border of -10 shrinks the plan to 80 x 30, from (10,
    // 10) to (90, 40), and heights of 20 span z from 0 to 40, all of it within the part.
    const Case cases[] = {
        {"no solid", true, MoldShape::Box, 15.0, 21.0},
        {"shaped without a section", false, MoldShape::AroundSection, 15.0, 21.0},
        {"blocks of no height", false, MoldShape::Box, 15.0, 0.0},
        // Blocks inside the part: nothing is left of them.
        {"the part takes the whole blocks", false, MoldShape::Box, -10.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMoldBuilder builder;
        // The same builder is used twice, so the empty lists below show that a failed build clears
        // the earlier molds and does not merely add none.
        ASSERT_TRUE(builder.Build(part, {}, BoxMold()));  // molds from an earlier build
        MoldSettings s = BoxMold();
        s.shape = c.shape;
        s.borderLeft = s.borderRight = s.borderBottom = s.borderTop = c.border;
        s.heightA = s.heightB = c.height;
        CStlFile empty;
        EXPECT_FALSE(builder.Build(c.emptyPart ? empty : part, {}, s));
        EXPECT_TRUE(builder.moldA.solids.empty());
        EXPECT_TRUE(builder.moldB.solids.empty());
    }
}

TEST_F(MoldBuilderTest, TypesAndPlanesGiveTheirVolumes)
{
    struct Case {
        const char* what;
        MoldType type;
        MoldPlane plane;
        double distance, heightA, heightB;
        double volumeA, volumeB;
    };
    // In both cases the plane halves the part, so 100,000 is added or taken away. Positive:
    // 218,400 + 100,000 = 318,400 on each side. Negative XZ: the plan is 130 x 70, so A is 236,600
    // - 100,000 = 136,600 and B is 273,000 - 100,000 = 173,000.
    const Case cases[] = {
        // The part stands out of each block: block plus the half outside it.
        {"positive XY", MoldType::Positive, MoldPlane::XY, 20, 21, 21, 130 * 80 * 21 + 100000.0,
         130 * 80 * 21 + 100000.0},
        // The frame is turned: 100 x 40 in plan, 50 high, the plane at 25; the
        // block on mold A's side is height B high, and the other way round.
        {"negative XZ swaps the heights", MoldType::Negative, MoldPlane::XZ, 25, 30, 26, 130 * 70 * 26 - 100000.0,
         130 * 70 * 30 - 100000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting afresh from the common settings keeps the borders at 15 and carries nothing
        // over from the case before.
        MoldSettings s = BoxMold();
        s.type = c.type;
        s.plane = c.plane;
        s.distance = c.distance;
        s.heightA = c.heightA;
        s.heightB = c.heightB;
        CMoldBuilder builder;
        ASSERT_TRUE(builder.Build(part, {}, s));
        EXPECT_NEAR(Volume(builder.moldA), c.volumeA, c.volumeA * kVolumeShare);
        EXPECT_NEAR(Volume(builder.moldB), c.volumeB, c.volumeB * kVolumeShare);
    }
}
