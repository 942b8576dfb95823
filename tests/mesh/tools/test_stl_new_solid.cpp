// The regular-solid tool without its window: the kinds with their limits,
// the height axis and the position, the list's numbering and colours,
// regenerating in place, files read into the list, and refused shapes.

#include "mesh/tools/CStlNewSolid.h"

#include "tests/mesh/tools/ToolFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace tools_test;

class StlNewSolid : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteSetting("InputUnitType", "2");
        WriteSetting("OutputUnitType", "1");
        // Cleared last, so that the tests look at messages from their own calls alone.
        TestReporter().messages.clear();
    }
};

// The expected values go in pairs, as minX, maxX, minY, maxY, minZ, maxZ. WriteBoxes takes the
// three lower coordinates first and then the three upper ones, so the two lists cannot be
// exchanged.
void ExpectBox(const C3DBox& b, std::array<double, 6> want, double tolerance = 1e-9)
{
    const double got[6] = {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

}  // namespace

TEST_F(StlNewSolid, DefaultBoxTurnedOntoEachHeightAxis)
{
    // The default box is a 50 mm cube with one corner at the origin, so the turn shows in the side
    // of the origin on which each range lies. X and Y give the same box, so this check does not
    // tell those two apart.
    const struct {
        StlHeightAxis axis;
        std::array<double, 6> box;
    } cases[] = {
        {StlHeightAxis::Z, {0, 50, 0, 50, 0, 50}},          {StlHeightAxis::X, {0, 50, 0, 50, -50, 0}},
        {StlHeightAxis::Y, {0, 50, 0, 50, -50, 0}},         {StlHeightAxis::NegativeX, {-50, 0, 0, 50, 0, 50}},
        {StlHeightAxis::NegativeY, {0, 50, -50, 0, 0, 50}}, {StlHeightAxis::NegativeZ, {0, 50, -50, 0, -50, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(HeightAxisCaption(c.axis));
        CStlNewSolid tool;
        tool.values.heightAxis = c.axis;
        ASSERT_TRUE(tool.Create());
        ASSERT_EQ(tool.Count(), 1);
        CStlSolid& solid = *tool.Entry(0)->solids[0];
        ExpectBox(solid.GetExtents(), c.box, 1e-9);
        EXPECT_NEAR(mesh_test::Volume(solid), 125000.0, 1e-6);
        EXPECT_EQ(solid.name, "New Solid.stl");
        EXPECT_EQ(tool.Entry(0)->name, "New Solid.stl");
    }
    // The position is where the origin goes after the turn.
    CStlNewSolid tool;
    // The turn alone gives x from -50 to 0. The position is added afterwards, which makes it -40
    // to 10; y and z start at 20 and 30 in the same way.
    tool.values.position = {10, 20, 30};
    tool.values.heightAxis = StlHeightAxis::NegativeX;
    ASSERT_TRUE(tool.Create());
    ExpectBox(tool.Entry(0)->solids[0]->GetExtents(), {-40, 10, 20, 70, 30, 80});
}

TEST_F(StlNewSolid, ValuesAreRaisedToTheirLimits)
{
    CStlNewSolid tool;
    tool.values.kind = StlSolidKind::PyramidByEdge;
    tool.values.edgeNumber = 2;
    tool.values.edge = 0.0;
    ASSERT_TRUE(tool.Create());
    // Create writes the raised values back into the tool's own values, and the record kept for the
    // entry holds them as well, not the 2 that was asked for.
    EXPECT_EQ(tool.values.edgeNumber, 3);
    EXPECT_DOUBLE_EQ(tool.values.edge, 0.1);
    EXPECT_EQ(tool.Generation(0).edgeNumber, 3);

    tool.values.kind = StlSolidKind::Torus;
    tool.values.radius1 = 25;
    // The profile radius must stay below the ring radius, so 30 comes down to 25 - 0.001 = 24.999.
    tool.values.profile1 = 30;
    tool.values.Clamp();
    EXPECT_DOUBLE_EQ(tool.values.profile1, 24.999);

    // A frustum by external radius: the bottom corners 25 mm from the axis.
    tool.values = StlNewSolidValues();
    tool.values.kind = StlSolidKind::PyramidFrustumByRadius;
    tool.values.edgeNumber = 4;
    ASSERT_TRUE(tool.Create());
    // The frustum is entry 1, since Clamp alone added nothing after the pyramid. Among the corners
    // at z = 0 the largest distance from the axis is the external radius, wherever the polygon's
    // first corner lies.
    double farthest = 0;
    for (const auto& t : tool.Entry(1)->solids[0]->triangles)
        for (const C3DPoint& p : t->vertices)
            if (std::abs(p.z) < 1e-9)
                farthest = std::max(farthest, std::hypot(p.x, p.y));
    EXPECT_NEAR(farthest, 25.0, 1e-9);
}

TEST_F(StlNewSolid, NumbersAndColoursAreNotReused)
{
    CStlNewSolid tool;
    ASSERT_TRUE(tool.Create());
    ASSERT_TRUE(tool.Create());
    EXPECT_EQ(tool.ShownColour(0), 0x00FF00u);
    EXPECT_EQ(tool.ShownColour(1), 0xFFFF00u);
    tool.Select(1);
    // The selected entry is shown in the selection colour. Its own colour is kept underneath, and
    // entry 0 is not affected.
    EXPECT_EQ(tool.ShownColour(1), 0x0000FFu);
    EXPECT_EQ(tool.ShownColour(0), 0x00FF00u);
    ASSERT_TRUE(tool.Remove(1));
    EXPECT_EQ(tool.Selected(), -1);
    ASSERT_TRUE(tool.Create());
    // The new entry takes over index 1 but gets a third colour, not the 0xFFFF00 of the entry
    // removed there.
    EXPECT_EQ(tool.ShownColour(1), 0xFF0000u);
}

TEST_F(StlNewSolid, SelectingTakesBackTheValuesAndApplyRegeneratesInPlace)
{
    CStlNewSolid tool;
    tool.values.kind = StlSolidKind::Cylinder;
    tool.values.radius1 = 12;
    tool.values.height = 30;
    tool.values.name = "pin";
    ASSERT_TRUE(tool.Create());
    const fs::path cube = WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}});
    ASSERT_TRUE(tool.LoadFile(cube));
    ASSERT_EQ(tool.Count(), 2);

    // Back to the defaults, so the cylinder's values found after Select(0) can come from its entry
    // alone.
    tool.values = StlNewSolidValues();
    tool.Select(0);
    EXPECT_EQ(tool.values.kind, StlSolidKind::Cylinder);
    EXPECT_DOUBLE_EQ(tool.values.radius1, 12.0);
    EXPECT_DOUBLE_EQ(tool.values.height, 30.0);
    EXPECT_EQ(tool.values.name, "pin");
    // The rows of other kinds keep their values.
    EXPECT_DOUBLE_EQ(tool.values.length, 50.0);

    tool.Select(1);
    // An entry read from a file has no kind or name to take back. Its position is the centre of
    // its box, here (5, 5, 5) for the cube from 0 to 10.
    EXPECT_EQ(tool.values.kind, StlSolidKind::Undefined);
    EXPECT_EQ(tool.values.position, (std::array<double, 3>{5, 5, 5}));
    EXPECT_TRUE(tool.values.name.empty());
    // With the kind still Undefined there is no shape to generate, so Apply refuses.
    EXPECT_FALSE(tool.Apply(1));

    // A file read replaced by a generated box in its place (the height taken
    // back from the cylinder stays).
    tool.values.kind = StlSolidKind::Box;
    tool.values.name = "block";
    // Select(1) had put the file's centre here; without this line the box would start at (5, 5,
    // 5).
    tool.values.position = {0, 0, 0};
    ASSERT_TRUE(tool.Apply(1));
    ASSERT_EQ(tool.Entry(1)->solids.size(), 1u);
    // The entry's name gains the .stl ending, while the solid inside keeps the name as typed.
    EXPECT_EQ(tool.Entry(1)->name, "block.stl");
    EXPECT_EQ(tool.Entry(1)->solids[0]->name, "block");
    ExpectBox(tool.Entry(1)->solids[0]->GetExtents(), {0, 50, 0, 50, 0, 30});
    EXPECT_EQ(tool.Generation(1).kind, StlSolidKind::Box);
}

TEST_F(StlNewSolid, RefusedShapesAndFilesAddNothing)
{
    CStlNewSolid tool;
    tool.values.kind = StlSolidKind::EllipticalTorus;
    tool.values.radius1 = 25;
    tool.values.radius2 = 25;
    // The same excess that the plain torus has lowered to 24.999 is refused here with a message:
    // an elliptical torus is not adjusted to fit its radii.
    tool.values.profile1 = 30;
    EXPECT_FALSE(tool.Create());
    EXPECT_EQ(tool.Count(), 0);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 64715);

    tool.values.kind = StlSolidKind::Undefined;
    EXPECT_FALSE(tool.Create());

    WriteBytes(TestHome() / "empty.stl", "");
    EXPECT_FALSE(tool.LoadFile(TestHome() / "empty.stl"));
    EXPECT_EQ(tool.Count(), 0);
    EXPECT_EQ(TestReporter().messages.back().id, 64678);

    // The next file still takes the next number.
    tool.values.kind = StlSolidKind::Box;
    ASSERT_TRUE(tool.Create());
    // The number is not the place in the list: this entry has index 0 and number 3 after the
    // refusals above.
    EXPECT_EQ(tool.Entry(0)->fileNumber, 3);
}
