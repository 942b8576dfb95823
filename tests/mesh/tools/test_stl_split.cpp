// The splitting tools without windows: a thick plane cut with its part
// names, and the automatic grid split whose pieces, written and measured by
// python3-stl, add up to the source.

#include "ToolFixtures.h"

#include "mesh/tools/CStlSplit.h"

using namespace tools_test;

namespace {

// Both units are fixed to millimetres, so loading and saving raise no unit question and the
// coordinates in the files equal those in the tests.
class StlSplit : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteSetting("InputUnitType", "2");
        WriteSetting("OutputUnitType", "1");
    }
};

}  // namespace

TEST_F(StlSplit, ThickPlaneReplacesTheSourceByItsParts)
{
    CStlSplit split;
    ASSERT_TRUE(split.LoadFile(WriteBoxes("part.stl", {{0, 0, 0, 30, 20, 20}})));
    ASSERT_TRUE(split.LoadFile(WriteBoxes("other.stl", {{100, 0, 0, 110, 10, 30}})));
    split.SetVisible(1, false);
    split.ChoosePlane(StlSplitPlane::XY);
    // The common box runs from z = 0 to 30 because the hidden file still counts; the visible one
    // alone, 20 high, would give 10.
    EXPECT_DOUBLE_EQ(split.distance, 15.0);  // the centre of both files' box
    split.distance = 10;
    split.thickness = 4;
    CStlSolid plate;
    split.MakeCuttingPlate(plate);
    const C3DBox shown = plate.GetExtents();
    // The thickness is centred on the distance: 10 - 2 = 8 and 10 + 2 = 12.
    EXPECT_NEAR(shown.minZ, 8, 1e-9);
    EXPECT_NEAR(shown.maxZ, 12, 1e-9);
    // The plate reaches 10 beyond the common box, which runs from x = 0 to 110, so the hidden file
    // widens it too.
    EXPECT_NEAR(shown.minX, -10, 1e-9);
    EXPECT_NEAR(shown.maxX, 120, 1e-9);

    split.SplitSolids();
    // The source leaves the list and its two parts are added at the end, so the hidden file moves
    // from index 1 to 0. Indices held from before a split are no longer valid.
    ASSERT_EQ(split.FileCount(), 3);
    EXPECT_EQ(fs::path(split.File(0).name).filename(), "other.stl");  // hidden: not cut
    CStlFile& a = split.File(1);
    CStlFile& b = split.File(2);
    EXPECT_EQ(a.solids[0]->name, "part_A");
    EXPECT_EQ(a.name, (TestHome() / "part_A.stl").string());
    EXPECT_EQ(b.solids[0]->name, "part_B");
    EXPECT_NEAR(a.solids.GetExtents().maxZ, 8, 1e-6);
    EXPECT_NEAR(a.solids.GetExtents().minZ, 0, 1e-6);
    EXPECT_NEAR(b.solids.GetExtents().minZ, 12, 1e-6);
    // The slab's own material is lost: of 12000 cubic mm each part keeps 30 x 20 x 8 = 4800, and
    // 2400 vanish with the 4 mm cut.
    EXPECT_NEAR(mesh_test::Volume(*a.solids[0]), 30 * 20 * 8, 1e-6);
    EXPECT_NEAR(mesh_test::Volume(*b.solids[0]), 30 * 20 * 8, 1e-6);
    EXPECT_NE(split.FileColour(1), split.FileColour(2));

    // Saving proposes the part's own path.
    split.Select(2);
    TestReporter().chosenSaveFile = (TestHome() / "saved.stl").string();
    ASSERT_TRUE(split.SaveSelected());
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), b.name);
}

TEST_F(StlSplit, SolidInsideTheSlabStaysAsItIs)
{
    CStlSplit split;
    // The box spans z = 9 to 11, inside the slab from 8 to 12, so neither side would hold a part.
    // The source is then kept whole rather than removed.
    ASSERT_TRUE(split.LoadFile(WriteBoxes("thin.stl", {{0, 0, 9, 10, 10, 11}})));
    split.distance = 10;
    split.thickness = 4;
    split.SplitSolids();
    ASSERT_EQ(split.FileCount(), 1);
    EXPECT_EQ(split.File(0).solids[0]->triangles.size(), 12u);
    // A failed load adds no entry to the list.
    EXPECT_FALSE(split.LoadFile(TestHome() / "missing.stl"));
    EXPECT_EQ(split.FileCount(), 1);
}

TEST_F(StlSplit, AutomaticGridPiecesAddUpToTheSource)
{
    const fs::path wing = WriteBoxes("wing.stl", {{0, 0, 0, 1200, 300, 80}});
    CStlSplitAuto split;
    ASSERT_TRUE(split.LoadFile(wing));
    EXPECT_EQ(split.SizeText(), "Original solid size:\ndx = 1200.00 mm\ndy = 300.00 mm\ndz = 80.00 mm");
    // With a largest size of 500 along x, 1200 / 500 = 2.4 is rounded up to three pieces. The
    // other two sides fit in one.
    EXPECT_EQ(split.Counts(), (std::array<int, 3>{3, 1, 1}));
    ASSERT_TRUE(split.Divide());
    ASSERT_EQ(split.pieces.size(), 3u);
    // Just the divided axis adds a suffix to the name; y and z, with one piece each, add none.
    const char* names[] = {"wing_x1", "wing_x2", "wing_x3"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(split.pieces[i]->solids[0]->name, names[i]);
        EXPECT_EQ(split.pieces[i]->name, (TestHome() / (std::string(names[i]) + ".stl")).string());
    }
    TestReporter().answer = false;  // no name to confirm: each goes to its own path
    ASSERT_TRUE(split.SaveAllPieces());
    if (HavePythonStl()) {
        const double whole = PythonStlVolume(wing);
        double sum = 0;
        for (const char* name : names)
            sum += PythonStlVolume(TestHome() / (std::string(name) + ".stl"));
        // Unlike the thick plane, the grid removes no material, so the pieces must sum to the
        // source within a thousandth.
        EXPECT_NEAR(sum, whole, whole * 0.001);
    }
}

TEST_F(StlSplit, AutomaticCountsAndSettings)
{
    CStlSplitAuto split;
    ASSERT_TRUE(split.LoadFile(WriteBoxes("bar.stl", {{0, 0, 0, 1000, 10, 10}})));
    EXPECT_EQ(split.Counts()[0], 2);  // exactly twice the largest size
    // The length is now 2.002 times the largest size, so even this small excess needs a third
    // piece.
    split.maxSize[0] = 1000.0 / 2.002;
    EXPECT_EQ(split.Counts()[0], 3);
    split.maxSize = {0, 0, 0};
    split.count = {0, -2, 3};
    // Sizes and counts below 1 are raised to 1, and the valid count of 3 stays.
    split.Normalise();
    EXPECT_EQ(split.maxSize, (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(split.count, (std::array<int, 3>{1, 1, 3}));

    // One piece would do: said, nothing made.
    split.mode = StlSplitMode::PartCount;
    split.count = {1, 1, 1};
    EXPECT_FALSE(split.Divide());
    EXPECT_EQ(TestReporter().messages.back().id, 64707);
    EXPECT_TRUE(split.pieces.empty());

    split.count = {2, 1, 1};
    split.maxSize = {250, 300, 40};
    ASSERT_TRUE(split.StoreSettings());
    // Nothing is set on this object, so its values can come just from what was stored.
    const CStlSplitAuto again;
    EXPECT_EQ(again.mode, StlSplitMode::PartCount);
    EXPECT_EQ(again.count, (std::array<int, 3>{2, 1, 1}));
    EXPECT_DOUBLE_EQ(again.maxSize[2], 40.0);
}
