// Solids made from tapered part files: the body between the two faces with
// its islands, thinned or not, turned and placed; the part's title naming
// it; the dialog of "TessaroTools 11" on its real widgets; a part whose faces cannot be paired or that cannot be read refused
// with its message, the list left as it was.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "meshtools/tools/CStlSolidFromP3d.h"
#include "tests/cam/parts3d/PartShapes.h"

#include "meshtools/tools/CDialStlSolidFromP3d.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "tests/mesh/tools/ToolFixtures.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

using namespace tools_test;
using namespace parts3d_test;

class StlSolidFromP3d : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteSetting("InputUnitType", "2");
        WriteSetting("OutputUnitType", "1");
    }
};

// A part 40 x 30 on both faces, width 100, with a 10 x 10 island at (10, 10)
// on the faces asked.
fs::path WritePart(const std::string& name, bool leftIsland, bool rightIsland)
{
    CTaperedPart part;
    part.m_width = 100.0;
    for (int s = 0; s < 2; ++s) {
        MakeRectFace(part.GetStoredSide(s), 0, 0, 40, 30);
        if (s == 0 ? leftIsland : rightIsland)
            AddSquareIsland(part.GetStoredSide(s), 10, 10, 10);
    }
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(part.WriteFile(path));
    return path;
}

}  // namespace

TEST_F(StlSolidFromP3d, BodyBetweenTheFacesWithItsIsland)
{
    const fs::path path = WritePart("wing.p3d", true, true);
    CStlSolidFromP3d tool;
    TestReporter().chosenFile = path.string();
    ASSERT_TRUE(tool.Browse());
    EXPECT_EQ(tool.name, "wing");
    EXPECT_EQ(tool.path, path.string());
    std::size_t triangles[2] = {};
    double thinned = 0;
    for (bool reduce : {true, false}) {
        tool.reduce = reduce;
        ASSERT_TRUE(tool.Create()) << TestReporter().messages.size();
        CStlSolid& solid = *tool.Entry(tool.Count() - 1)->solids[0];
        // The wire's samples may cut a corner by a little.
        const double volume = mesh_test::Volume(solid);
        EXPECT_NEAR(volume, (40 * 30 - 10 * 10) * 100.0, 110000 * 1e-3);
        if (reduce)
            thinned = volume;
        else
            EXPECT_NEAR(volume, thinned, 1e-6);
        const C3DBox box = solid.GetExtents();
        EXPECT_NEAR(box.minX, 0, 1e-9);
        EXPECT_NEAR(box.SizeX(), 40, 1e-9);
        EXPECT_NEAR(box.SizeY(), 30, 1e-9);
        EXPECT_NEAR(box.SizeZ(), 100, 1e-9);
        EXPECT_EQ(solid.name, "wing");
        EXPECT_EQ(tool.Entry(tool.Count() - 1)->name, path.string());
        triangles[reduce ? 0 : 1] = solid.triangles.size();
    }
    // Thinned, the straight sides keep their corners only.
    EXPECT_LT(triangles[0], triangles[1]);

    // On the X axis with the lowest corner at the position; taken back on selection.
    tool.heightAxis = StlHeightAxis::X;
    tool.position = {5, 6, 7};
    tool.interpolation = 0.1;
    ASSERT_TRUE(tool.Apply(0));
    const C3DBox turned = tool.Entry(0)->solids[0]->GetExtents();
    EXPECT_NEAR(turned.minX, 5, 1e-9);
    EXPECT_NEAR(turned.minY, 6, 1e-9);
    EXPECT_NEAR(turned.minZ, 7, 1e-9);
    EXPECT_NEAR(turned.SizeX(), 100, 1e-9);
    tool.Select(1);
    EXPECT_EQ(tool.heightAxis, StlHeightAxis::Z);
    tool.Select(0);
    EXPECT_EQ(tool.heightAxis, StlHeightAxis::X);
    EXPECT_DOUBLE_EQ(tool.interpolation, CStlSolidFromP3d::kMinInterpolation);

    // Saving offers the part's own path.
    TestReporter().chosenSaveFile = (TestHome() / "wing.stl").string();
    ASSERT_TRUE(tool.Save(0));
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), path.string());
}

TEST_F(StlSolidFromP3d, PartsThatCannotBeMadeLeaveTheListAsItWas)
{
    CStlSolidFromP3d tool;
    ASSERT_FALSE(tool.Create());  // no part chosen yet
    const fs::path good = WritePart("good.p3d", true, true);
    tool.SetPath(good);
    ASSERT_TRUE(tool.Create());
    const std::size_t before = tool.Entry(0)->solids[0]->triangles.size();

    // An island on one face only: said like any other shape that cannot be made.
    tool.SetPath(WritePart("odd.p3d", true, false));
    TestReporter().messages.clear();
    EXPECT_FALSE(tool.Create());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages.back().id, 64715);
    EXPECT_FALSE(tool.Apply(0));
    EXPECT_EQ(tool.Count(), 1);
    EXPECT_EQ(tool.Entry(0)->solids.size(), 1u);
    EXPECT_EQ(tool.Entry(0)->solids[0]->triangles.size(), before);

    // A file that cannot be read names its path.
    const fs::path garbage = TestHome() / "garbage.p3d";
    WriteBytes(garbage, "not a part");
    tool.SetPath(garbage);
    TestReporter().messages.clear();
    EXPECT_FALSE(tool.Create());
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 63908);
    EXPECT_NE(TestReporter().messages.back().text.find("'" + garbage.string() + "'"), std::string::npos);
    EXPECT_EQ(tool.Count(), 1);
}

TEST_F(StlSolidFromP3d, DialogBrowsesCreatesAndRefuses)
{
    using Dialog = CDialStlSolidFromP3d;
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
    const fs::path wing = WritePart("wing.p3d", true, true);
    const fs::path odd = WritePart("odd.p3d", false, true);
    dialog_test::RunTool<Dialog>(stl_tool::kSolidFromP3d, [&](Dialog& d) {
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("New Solid"));
        EXPECT_EQ(d.InterpolationEdit()->GetValue(), 2.0);
        EXPECT_TRUE(d.Check(Dialog::kReduceId)->isChecked());
        EXPECT_FALSE(d.Button(Dialog::kCreateId)->isEnabled());

        TestReporter().chosenFile = wing.string();
        dialog_test::Click(d.Button(Dialog::kBrowseId));
        EXPECT_EQ(d.FileNameEdit()->text().toStdString(), wing.string());
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("wing"));
        dialog_test::Click(d.Button(Dialog::kCreateId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        QTreeWidgetItem* item = dialog_test::TreeItem(d, QStringLiteral("Stl Solids"), 0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QStringLiteral("wing"));
        EXPECT_EQ(d.GetSelectedSolidIndex(), 0);
        const std::size_t thinned = d.GetSolidObject(0)->Triangles().size();

        // Made again without thinning, in its place.
        d.Check(Dialog::kReduceId)->setChecked(false);
        dialog_test::Click(d.Button(Dialog::kApplyId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        EXPECT_GT(d.GetSolidObject(0)->Triangles().size(), thinned);

        // Faces with different island counts: said, nothing added.
        TestReporter().chosenFile = odd.string();
        dialog_test::Click(d.Button(Dialog::kBrowseId));
        TestReporter().messages.clear();
        dialog_test::Click(d.Button(Dialog::kCreateId));
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64715);
        EXPECT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);

        // Selecting the listed solid again takes its part back.
        dialog_test::ClickTreeItem(d, dialog_test::TreeItem(d, QStringLiteral("Stl Solids"), -1));
        dialog_test::ClickTreeItem(d, dialog_test::TreeItem(d, QStringLiteral("Stl Solids"), 0));
        EXPECT_EQ(d.FileNameEdit()->text().toStdString(), wing.string());
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("wing"));
    });
}
