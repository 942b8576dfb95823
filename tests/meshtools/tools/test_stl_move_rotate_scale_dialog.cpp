// The move, rotate and scale tool on its real widgets, run as
// "TessaroTools 4" runs it: moves and turns by the step buttons, an
// absolute position after Undo, uniform scaling, the placed solid saved,
// and files that cannot be used or written.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlMoveRotateScale.h"
#include "meshtools/tools/CStlPlacementPanel.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/EditControls.h"

#include <sys/stat.h>

namespace {

using namespace dialog_test;
using namespace tools_test;
using Panel = CStlPlacementPanel;
using Dialog = CDialStlMoveRotateScale;

class StlMoveRotateScaleDialog : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        cube = WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}});
        TestReporter().messages.clear();
        TestReporter().chosenFile = cube.string();
    }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
    fs::path cube;
};

QPushButton* RowButton(Dialog& d, int row, StlStep step)
{
    return d.Button(Panel::RowButtonId(row, step));
}

template <class Edit>
Edit* EditAt(Dialog& d, int id)
{
    return qobject_cast<Edit*>(d.Item(id));
}

C3DBox SavedExtents(const fs::path& path)
{
    CStlFile back;
    EXPECT_TRUE(back.Read(path));
    return back.solids.empty() ? C3DBox() : back.solids[0]->GetExtents();
}

}  // namespace

TEST_F(StlMoveRotateScaleDialog, StepsUndoAbsolutePositionAndSave)
{
    RunTool<Dialog>(stl_tool::kMoveRotateScale, [&](Dialog& d) {
        EXPECT_EQ(d.PathEdit()->text().toStdString(), cube.string());
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        EXPECT_EQ(d.GetSolidObject(0)->color, 0x00FF00u);
        EXPECT_FALSE(d.Button(Panel::kUndoId)->isEnabled());
        auto* x = EditAt<CEditLength>(d, Panel::kPositionEditIds[0]);
        auto* angleX = EditAt<CEditReal>(d, Panel::kAngleEditIds[0]);
        EXPECT_EQ(EditAt<CEditReal>(d, Panel::RowEditId(Panel::kTurnRowIds[0]))->text(), QStringLiteral("2.50"));

        Click(RowButton(d, Panel::kMoveRowIds[0], StlStep::ForwardLarge));
        EXPECT_DOUBLE_EQ(x->GetValue(), 25.0);
        EXPECT_DOUBLE_EQ(d.GetSolidObject(0)->transform.m[0][3], 25.0);
        // "<<<" turns by 36 steps of 2.5 degrees about the axis through the position.
        Click(RowButton(d, Panel::kTurnRowIds[0], StlStep::BackLarge));
        EXPECT_EQ(angleX->text(), QStringLiteral("-90.00"));
        EXPECT_DOUBLE_EQ(x->GetValue(), 25.0);
        // Undo shows where the solid stands again: the next absolute setting starts there.
        Click(d.Button(Panel::kUndoId));
        EXPECT_EQ(angleX->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(d.Button(Panel::kRedoId)->isEnabled());
        Retype(x, QStringLiteral("10"));
        Click(d.Button(Panel::kPositionSetIds[0]));
        EXPECT_DOUBLE_EQ(d.Placing().transform.m[0][3], 10.0);
        EXPECT_FALSE(d.Button(Panel::kRedoId)->isEnabled());

        // Uniform scaling: the X factor typed shows in Y and Z, and the Z
        // button scales all three by it.
        auto* scaleX = EditAt<CEditReal>(d, Panel::kScaleEditIds[0]);
        Retype(scaleX, QStringLiteral("2"));
        EXPECT_EQ(EditAt<CEditReal>(d, Panel::kScaleEditIds[1])->text(), QStringLiteral("2.00"));
        EXPECT_EQ(EditAt<CEditReal>(d, Panel::kScaleEditIds[2])->text(), QStringLiteral("2.00"));
        EXPECT_FALSE(EditAt<CEditReal>(d, Panel::kScaleEditIds[2])->isEnabled());
        Click(d.Button(Panel::kScaleSetIds[2]));

        const fs::path out = TestHome() / "placed.stl";
        TestReporter().chosenSaveFile = out.string();
        Click(d.Button(Dialog::kSaveAsId));
        const C3DBox placed = SavedExtents(out);
        EXPECT_NEAR(placed.minX, 10.0, 1e-4);
        EXPECT_NEAR(placed.SizeX(), 20.0, 1e-4);
        EXPECT_NEAR(placed.SizeY(), 20.0, 1e-4);
        EXPECT_NEAR(placed.SizeZ(), 20.0, 1e-4);
        // The file read is never changed by placing, only by "Save ".
        EXPECT_NEAR(SavedExtents(cube).SizeX(), 10.0, 1e-9);
        Click(d.Button(Dialog::kSaveId));
        EXPECT_NEAR(SavedExtents(cube).minX, 10.0, 1e-4);

        // "Reset all to origin" shows the solid as read, one more undo step.
        Click(d.Button(Panel::kResetId));
        EXPECT_DOUBLE_EQ(x->GetValue(), 0.0);
        Click(d.Button(Panel::kUndoId));
        EXPECT_DOUBLE_EQ(x->GetValue(), 10.0);
    });
}

TEST_F(StlMoveRotateScaleDialog, InchStepsAreHundredthsOfAnInch)
{
    UnitScope inches(1);
    RunTool<Dialog>(stl_tool::kMoveRotateScale, [&](Dialog& d) {
        EXPECT_EQ(EditAt<CEditLength>(d, Panel::RowEditId(Panel::kMoveRowIds[0]))->text(), QStringLiteral("0.010"));
        Click(RowButton(d, Panel::kMoveRowIds[0], StlStep::ForwardMedium));
        EXPECT_NEAR(d.Placing().transform.m[0][3], 1.27, 1e-12);
        Click(RowButton(d, Panel::kMoveRowIds[2], StlStep::ForwardLarge));
        EXPECT_NEAR(d.Placing().transform.m[2][3], 6.35, 1e-12);
        EXPECT_EQ(EditAt<CEditLength>(d, Panel::kPositionEditIds[2])->text(), QStringLiteral("0.250"));
    });
}

TEST_F(StlMoveRotateScaleDialog, FilesThatCannotBeUsedOrWritten)
{
    ExpectNoDialogForBadFiles(stl_tool::kMoveRotateScale);
    TestReporter().chosenFile = cube.string();
    const std::string before = ReadBytes(cube);
    RunTool<Dialog>(stl_tool::kMoveRotateScale, [&](Dialog& d) {
        Click(RowButton(d, Panel::kMoveRowIds[1], StlStep::Forward));
        ASSERT_EQ(::chmod(cube.c_str(), 0444), 0);
        TestReporter().messages.clear();
        Click(d.Button(Dialog::kSaveId));
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_NE(TestReporter().messages.back().text.find(cube.string()), std::string::npos);
        EXPECT_EQ(ReadBytes(cube), before);
        ::chmod(cube.c_str(), 0644);
        // Another file that cannot be read: the placing and the preview stay,
        // the saving buttons go.
        TestReporter().chosenFile = (TestHome() / "empty.stl").string();
        Click(d.Button(Dialog::kBrowseId));
        EXPECT_EQ(d.PathEdit()->text().toStdString(), TestReporter().chosenFile);
        EXPECT_FALSE(d.Button(Dialog::kSaveId)->isEnabled());
        EXPECT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        EXPECT_DOUBLE_EQ(d.Placing().transform.m[1][3], 1.0);
    });
}
