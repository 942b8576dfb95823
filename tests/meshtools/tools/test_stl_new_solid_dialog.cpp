// The new regular solid tool on its real widgets, run as "TessaroTools 10"
// runs it: the default box created and saved, the height turned onto X, the
// rows of another kind, selection giving the values back, removal, and a
// shape the generators refuse.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlNewSolid.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using namespace dialog_test;
using namespace tools_test;
using Dialog = CDialStlNewSolid;

// Runs the new solid tool through its widgets and compares three views of the same list: the
// tool's entries, the tree items and the preview meshes. Creating adds an entry and selects it;
// clicking a tree item loads that entry's values back into the fields, so later steps depend on
// the selection left by earlier ones. File choices are answered through the test reporter, whose
// path has to be set before the button is clicked. Refused input is checked by the message
// reported and by the entry count staying at zero.
class StlNewSolidDialog : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        // Cleared last, so that the tests see only messages reported after the setup.
        TestReporter().messages.clear();
    }
    // A member rather than a local of SetUp: the variant is in force before SetUp runs and lasts
    // until the fixture is destroyed.
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
};

// Selects an entry by a real click on its row under the first top-level item. The row is scrolled
// into view first, since a click outside the viewport's visible part would miss it. A failed
// assertion here leaves only this helper, and the calling test goes on.
void ClickTreeItem(Dialog& d, int index)
{
    CCheckTreeCtrl* tree = d.Tree();
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(index);
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    ASSERT_EQ(d.GetSelectedSolidIndex(), index);
}

// Measures the triangles held by the tool's entry, not the preview mesh, so a turn must have
// reached the geometry itself to show here.
C3DBox EntryBox(Dialog& d, int index)
{
    return d.Tool().Entry(index)->solids[0]->GetExtents();
}

// The limits go in min, max pairs for X, Y and Z; a failure prints the index, so 4 means minZ.
void ExpectBox(const C3DBox& b, std::array<double, 6> want)
{
    const double got[6] = {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

}  // namespace

TEST_F(StlNewSolidDialog, CreateTurnSelectRemoveAndSave)
{
    RunTool<Dialog>(stl_tool::kNewSolid, [&](Dialog& d) {
        EXPECT_EQ(d.Kind()->currentText(), QStringLiteral("Box"));
        EXPECT_EQ(d.HeightAxis()->currentText(), QStringLiteral("Z axe"));
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("New Solid"));
        EXPECT_EQ(d.RowLabel(0)->text(), QStringLiteral("Length:"));
        EXPECT_EQ(d.RowEdit(2)->text(), QStringLiteral("50.00"));
        EXPECT_FALSE(d.RowEdit(3)->isVisible());
        EXPECT_FALSE(d.EdgeNumberEdit()->isVisible());
        EXPECT_FALSE(d.Button(Dialog::kApplyId)->isEnabled());

        Click(d.Button(Dialog::kCreateId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        ExpectBox(EntryBox(d, 0), {0, 50, 0, 50, 0, 50});
        EXPECT_EQ(d.Tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("New Solid.stl"));
        // The new solid is selected: red.
        EXPECT_EQ(d.GetSelectedSolidIndex(), 0);
        EXPECT_EQ(d.GetSolidObject(0)->color, 0x0000FFu);

        ChooseByKeys(d.HeightAxis(), 0);
        Retype(d.NameEdit(), QStringLiteral("turned"));
        Click(d.Button(Dialog::kCreateId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 2u);
        // With the height on X, a point (x, y, z) of the upright box lands at (z, y, -x): the
        // height 0..50 now runs along X and the length 0..50 becomes Z -50..0.
        ExpectBox(EntryBox(d, 1), {0, 50, 0, 50, -50, 0});
        // Creating the second solid moved the selection to it, so the first drops the red and
        // shows its own colour.
        EXPECT_EQ(d.GetSolidObject(0)->color, 0x00FF00u);
        EXPECT_EQ(d.GetSolidObject(1)->color, 0x0000FFu);

        // Another kind shows its own rows; the box's values stay for later.
        ChooseByKeys(d.Kind(), static_cast<int>(StlSolidKind::PyramidFrustumByEdge));
        EXPECT_TRUE(d.EdgeNumberEdit()->isVisible());
        EXPECT_EQ(d.RowLabel(0)->text(), QStringLiteral("Bottom Edge Length:"));
        EXPECT_EQ(d.RowLabel(1)->text(), QStringLiteral("Top Edge Length:"));
        // The box had 50 in this row, so 25.00 shows that the edits were refilled for the new
        // kind.
        EXPECT_EQ(d.RowEdit(1)->text(), QStringLiteral("25.00"));
        EXPECT_FALSE(d.RowEdit(3)->isVisible());
        Retype(d.EdgeNumberEdit(), QStringLiteral("2"));
        Click(d.Button(Dialog::kCreateId));
        // A base polygon needs at least three edges: the 2 typed is raised to 3 and shown, and the
        // solid is still created, as the count below confirms.
        EXPECT_EQ(d.EdgeNumberEdit()->text(), QStringLiteral("3"));
        ASSERT_EQ(d.Tool().Count(), 3);

        // Selecting the first gives its values back.
        ClickTreeItem(d, 0);
        EXPECT_EQ(d.Kind()->currentText(), QStringLiteral("Box"));
        EXPECT_EQ(d.HeightAxis()->currentText(), QStringLiteral("Z axe"));
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("New Solid"));
        EXPECT_EQ(d.GetSolidObject(0)->color, 0x0000FFu);
        EXPECT_EQ(d.GetSolidObject(1)->color, 0xFFFF00u);
        EXPECT_EQ(d.GetSolidObject(2)->color, 0xFF0000u);

        const fs::path out = TestHome() / "box.stl";
        TestReporter().chosenSaveFile = out.string();
        Click(d.Button(Dialog::kSaveId));
        CStlFile back;
        ASSERT_TRUE(back.Read(out));
        // 0 and 50 are exact in single precision, so the tight tolerance of ExpectBox also holds
        // for coordinates read back from the file.
        ExpectBox(back.solids[0]->GetExtents(), {0, 50, 0, 50, 0, 50});
        if (HavePythonStl()) {
            EXPECT_NEAR(PythonStlVolume(out), 125000.0, 1e-3);
        }

        // Removing keeps the list and the tree aligned.
        Click(d.Button(Dialog::kRemoveId));
        ASSERT_EQ(d.Tool().Count(), 2);
        ASSERT_EQ(d.Tree()->topLevelItem(0)->childCount(), 2);
        // The former second entry has moved up to index 0; its name and axis coming back show that
        // the tree row and the entry behind it shifted together.
        ClickTreeItem(d, 0);
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("turned"));
        EXPECT_EQ(d.HeightAxis()->currentText(), QStringLiteral("X axe"));
    });
}

TEST_F(StlNewSolidDialog, RefusedShapeAddsNothing)
{
    RunTool<Dialog>(stl_tool::kNewSolid, [&](Dialog& d) {
        ChooseByKeys(d.Kind(), static_cast<int>(StlSolidKind::EllipticalTorus));
        EXPECT_TRUE(d.AngleEdit()->isVisible());
        EXPECT_EQ(d.RowLabel(3)->text(), QStringLiteral("Radius Profile #2 (z):"));
        Retype(d.RowEdit(2), QStringLiteral("30"));
        Click(d.Button(Dialog::kCreateId));
        // Asserted before back() is called, which is undefined on an empty list.
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64715);
        EXPECT_EQ(d.Tool().Count(), 0);
        EXPECT_TRUE(d.GetSolidsGroup()->meshes.empty());
        // "(Undefined)" makes nothing and leaves the placing alone.
        ChooseByKeys(d.Kind(), 0);
        EXPECT_FALSE(d.Button(Dialog::kCreateId)->isEnabled());
        EXPECT_FALSE(d.PositionEdit(0)->isEnabled());
        // A file that cannot be read adds no entry.
        WriteBytes(TestHome() / "empty.stl", "");
        TestReporter().chosenFile = (TestHome() / "empty.stl").string();
        Click(d.Button(Dialog::kLoadId));
        // The message of the refused torus is still in the list, so it is the different id at the
        // end that proves the load reported its own failure.
        EXPECT_EQ(TestReporter().messages.back().id, 64678);
        EXPECT_EQ(d.Tool().Count(), 0);
    });
}
