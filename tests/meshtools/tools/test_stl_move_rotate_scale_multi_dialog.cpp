// The several-files placing tool on its real widgets, run as
// "TessaroTools 6" runs it: files added, placed one by one and all
// together, a hidden file left out, undo of every visible file, removal
// keeping the colours, the selected file saved placed, and files that
// cannot be used.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlMoveRotateScaleMulti.h"
#include "meshtools/tools/CStlPlacementPanel.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/EditControls.h"

namespace {

using namespace dialog_test;
using namespace tools_test;
using Panel = CStlPlacementPanel;
using Dialog = CDialStlMoveRotateScaleMulti;

class StlMoveRotateScaleMultiDialog : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        for (const char* name : {"a.stl", "b.stl", "c.stl"})
            cubes.push_back(WriteBoxes(name, {{0, 0, 0, 10, 10, 10}}));
        TestReporter().messages.clear();
        TestReporter().chosenFile = cubes[0].string();
    }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
    std::vector<fs::path> cubes;
};

const QString kSolids = QStringLiteral("Stl Solids");

CEditLength* PositionEdit(Dialog& d, int axis)
{
    return qobject_cast<CEditLength*>(d.Item(Panel::kPositionEditIds[static_cast<std::size_t>(axis)]));
}

double ShownX(Dialog& d, int object)
{
    return d.GetSolidObject(object)->transform.m[0][3];
}

void SetX(Dialog& d, const char* x)
{
    Retype(PositionEdit(d, 0), QString::fromLatin1(x));
    Click(d.Button(Panel::kPositionSetIds[0]));
}

void AddFile(Dialog& d, const fs::path& path)
{
    TestReporter().chosenFile = path.string();
    Click(d.Button(Dialog::kAddId));
}

}  // namespace

TEST_F(StlMoveRotateScaleMultiDialog, SelectedOrAllVisibleFilesPlacedUndoneAndSaved)
{
    RunTool<Dialog>(stl_tool::kMoveRotateScaleMulti, [&](Dialog& d) {
        AddFile(d, cubes[1]);
        AddFile(d, cubes[2]);
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 3u);
        EXPECT_NE(d.GetSolidObject(0)->color, d.GetSolidObject(1)->color);
        EXPECT_NE(d.GetSolidObject(1)->color, d.GetSolidObject(2)->color);
        EXPECT_TRUE(d.Radio(Dialog::kAllVisibleId)->isChecked());
        EXPECT_FALSE(d.Button(Dialog::kSaveId)->isEnabled());

        // One by one: X 0, 10 and 20.
        ClickRadio(d, Dialog::kSelectedOnlyId);
        for (int i : {1, 2}) {
            ClickTreeItem(d, TreeItem(d, kSolids, i));
            EXPECT_EQ(d.GetSolidObject(i)->color, 0x0000FFu);
            SetX(d, i == 1 ? "10" : "20");
        }
        EXPECT_DOUBLE_EQ(ShownX(d, 0), 0.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 1), 10.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 2), 20.0);
        // Selecting a file shows its own placement.
        ClickTreeItem(d, TreeItem(d, kSolids, 1));
        EXPECT_DOUBLE_EQ(PositionEdit(d, 0)->GetValue(), 10.0);

        // All visible together: each ends at the typed coordinate.
        ClickRadio(d, Dialog::kAllVisibleId);
        SetX(d, "50");
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(ShownX(d, i), 50.0) << i;

        // A hidden file is left out and keeps its placement.
        TreeItem(d, kSolids, 2)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(d.GetSolidObject(2)->visible, 0);
        Click(d.Button(CStlPlacementPanel::RowButtonId(Panel::kMoveRowIds[0], StlStep::Forward)));
        EXPECT_DOUBLE_EQ(ShownX(d, 0), 51.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 1), 51.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 2), 50.0);

        // Without a selection Undo steps back every visible file in its own history.
        ClickTreeItem(d, TreeItem(d, kSolids, -1));
        EXPECT_EQ(d.GetSelectedSolidIndex(), -1);
        EXPECT_FALSE(d.Button(Dialog::kRemoveId)->isEnabled());
        Click(d.Button(Panel::kUndoId));
        EXPECT_DOUBLE_EQ(ShownX(d, 0), 50.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 1), 50.0);
        Click(d.Button(Panel::kUndoId));
        EXPECT_DOUBLE_EQ(ShownX(d, 0), 0.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 1), 10.0);
        EXPECT_DOUBLE_EQ(ShownX(d, 2), 50.0);

        // The selected file saved over its source, placed.
        ClickTreeItem(d, TreeItem(d, kSolids, 1));
        Click(d.Button(Dialog::kSaveId));
        CStlFile back;
        ASSERT_TRUE(back.Read(cubes[1]));
        EXPECT_NEAR(back.solids[0]->GetExtents().minX, 10.0, 1e-4);

        // Removing it keeps the others' colours.
        const uint32_t third = d.GetSolidObject(2)->color;
        Click(d.Button(Dialog::kRemoveId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 2u);
        EXPECT_EQ(d.GetSolidObject(1)->color, third);
        EXPECT_EQ(d.Tool().FileCount(), 2);
    });
}

TEST_F(StlMoveRotateScaleMultiDialog, FilesThatCannotBeUsed)
{
    ExpectNoDialogForBadFiles(stl_tool::kMoveRotateScaleMulti);
    TestReporter().chosenFile = cubes[0].string();
    RunTool<Dialog>(stl_tool::kMoveRotateScaleMulti, [&](Dialog& d) {
        TestReporter().messages.clear();
        AddFile(d, TestHome() / "empty.stl");
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64678);
        EXPECT_EQ(d.Tool().FileCount(), 1);
        EXPECT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        // A cancelled choice adds nothing.
        TestReporter().chosenFile.clear();
        Click(d.Button(Dialog::kAddId));
        EXPECT_EQ(d.Tool().FileCount(), 1);
    });
}
