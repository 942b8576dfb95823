// The Boolean tool on its real widgets, run as "TessaroTools 2" runs it: the
// base from the open hook, the tool loaded by "<- Browse" and moved by the
// step buttons, the three operations saved (python3-stl reads the volumes),
// results reused until the placing or the operation changes, several results
// refused as the next base, and files that cannot be used.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlBoolean.h"
#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CStlPlacementPanel.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QLineEdit>

namespace {

using namespace dialog_test;
using namespace tools_test;
using Panel = CStlPlacementPanel;

class StlBooleanDialog : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        cube = WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}});
        TestReporter().messages.clear();
    }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
    fs::path cube;
};

QPushButton* RowButton(CDialStlBoolean& d, int row, StlStep step)
{
    return d.Button(Panel::RowButtonId(row, step));
}

// "<- Browse" with the open hook answering path.
void BrowseTool(CDialStlBoolean& d, const fs::path& path)
{
    TestReporter().chosenFile = path.string();
    Click(d.Button(CDialStlBoolean::kBrowseId));
}

}  // namespace

TEST_F(StlBooleanDialog, MovedToolUnionDifferenceIntersectionSaved)
{
    TestReporter().chosenFile = cube.string();
    RunTool<CDialStlBoolean>(stl_tool::kBoolean, [&](CDialStlBoolean& d) {
        EXPECT_EQ(d.Edit(CDialStlBoolean::kBaseNameId)->text().toStdString(), cube.string());
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        EXPECT_EQ(d.GetSolidObject(0)->color, 0xFFFF00u);
        EXPECT_FALSE(d.Button(CDialStlBoolean::kSaveId)->isEnabled());
        EXPECT_TRUE(d.Button(CDialStlBoolean::kPreviewOriginalId)->isEnabled());

        BrowseTool(d, cube);
        EXPECT_EQ(d.Edit(CDialStlBoolean::kToolPathId)->text().toStdString(), cube.string());
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 2u);
        EXPECT_EQ(d.GetSolidObject(1)->color, 0x00FF00u);
        Click(RowButton(d, Panel::kMoveRowIds[0], StlStep::Forward), 5);
        auto* x = qobject_cast<CEditLength*>(d.Item(Panel::kPositionEditIds[0]));
        ASSERT_NE(x, nullptr);
        EXPECT_DOUBLE_EQ(x->GetValue(), 5.0);
        // The preview shows the tool placed; its triangles stay where they were read.
        EXPECT_DOUBLE_EQ(d.GetSolidObject(1)->transform.m[0][3], 5.0);
        EXPECT_DOUBLE_EQ(d.Boolean().tool.solids[0]->GetExtents().minX, 0.0);

        const struct {
            int operation;
            double volume;
        } cases[] = {{0, 1500}, {1, 500}, {2, 500}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.operation);
            ChooseByKeys(d.Operation(), c.operation);
            const fs::path out = TestHome() / ("result" + std::to_string(c.operation) + ".stl");
            TestReporter().chosenSaveFile = out.string();
            Click(d.Button(CDialStlBoolean::kSaveId));
            ASSERT_TRUE(fs::exists(out));
            // Saving previews the results alone.
            ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 3u);
            EXPECT_EQ(d.GetSolidObject(0)->visible, 0);
            EXPECT_EQ(d.GetSolidObject(1)->visible, 0);
            EXPECT_EQ(d.GetSolidObject(2)->visible, 1);
            EXPECT_EQ(d.GetSolidObject(2)->color, 0x0000FFu);
            EXPECT_EQ(d.GetSolidObject(2)->name, "Result");
            if (HavePythonStl())
                EXPECT_NEAR(PythonStlVolume(out), c.volume, 1e-3);
            else
                EXPECT_NEAR(mesh_test::Volume(*d.Boolean().result.solids[0]), c.volume, 1e-6);
        }

        // The result is reused while the placing and the operation stay; a
        // move undone and one more move make it anew.
        const int computed = d.Boolean().ComputeCount();
        Click(d.Button(CDialStlBoolean::kPreviewResultId), 2);
        EXPECT_EQ(d.Boolean().ComputeCount(), computed);
        Click(d.Button(CDialStlBoolean::kPreviewOriginalId));
        EXPECT_EQ(d.GetSolidObject(0)->visible, 1);
        EXPECT_EQ(d.GetSolidObject(2)->visible, 0);
        Click(d.Button(Panel::kUndoId));
        EXPECT_DOUBLE_EQ(x->GetValue(), 4.0);
        Click(RowButton(d, Panel::kMoveRowIds[1], StlStep::Forward));
        Click(d.Button(CDialStlBoolean::kPreviewResultId));
        EXPECT_EQ(d.Boolean().ComputeCount(), computed + 1);
        // Intersection of the cube with the tool at (4, 1, 0): 6 x 9 x 10.
        EXPECT_NEAR(mesh_test::Volume(*d.Boolean().result.solids[0]), 540.0, 1e-6);

        // The information of the selected tool is of the tool as placed.
        CCheckTreeCtrl* tree = d.Tree();
        QTreeWidgetItem* toolItem = tree->topLevelItem(0)->child(1);
        tree->scrollToItem(toolItem);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(toolItem).center());
        ASSERT_EQ(d.GetSelectedSolidIndex(), 1);
        bool seen = false;
        OnNextModal<CDialStlInfo>(seen, [](CDialStlInfo& info) {
            EXPECT_EQ(info.Field(2444)->text(), QStringLiteral("4.00 mm"));
            EXPECT_EQ(info.Field(2447)->text(), QStringLiteral("1.00 mm"));
        });
        Click(d.Button(CDialStlBoolean::kInfoId));
        EXPECT_TRUE(seen);
    });
}

TEST_F(StlBooleanDialog, SeveralResultsAreNumberedAndCannotBecomeTheBase)
{
    TestReporter().chosenFile = cube.string();
    RunTool<CDialStlBoolean>(stl_tool::kBoolean, [&](CDialStlBoolean& d) {
        BrowseTool(d, cube);
        Click(RowButton(d, Panel::kMoveRowIds[0], StlStep::ForwardLarge));
        Click(d.Button(CDialStlBoolean::kPreviewResultId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 4u);
        EXPECT_EQ(d.GetSolidObject(2)->name, "Result_1");
        EXPECT_EQ(d.GetSolidObject(3)->name, "Result_2");
        TestReporter().messages.clear();
        Click(d.Button(CDialStlBoolean::kUseAsBaseId));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 64675);
        EXPECT_NE(TestReporter().messages[0].text.find("produced 2 solids"), std::string::npos);

        // Overlapping again, the single union becomes the next base and the tool goes.
        Click(RowButton(d, Panel::kMoveRowIds[0], StlStep::BackMedium), 4);
        Click(d.Button(CDialStlBoolean::kUseAsBaseId));
        EXPECT_EQ(d.Edit(CDialStlBoolean::kBaseNameId)->text(), QStringLiteral("previous result..."));
        EXPECT_TRUE(d.Edit(CDialStlBoolean::kToolPathId)->text().isEmpty());
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        EXPECT_NEAR(mesh_test::Volume(*d.Boolean().base.solids[0]), 1500.0, 1e-6);
        EXPECT_FALSE(d.Button(CDialStlBoolean::kSaveId)->isEnabled());
        EXPECT_FALSE(d.Button(Panel::kUndoId)->isEnabled());
    });
}

TEST_F(StlBooleanDialog, FilesThatCannotBeUsed)
{
    ExpectNoDialogForBadFiles(stl_tool::kBoolean);
    // A tool that cannot be read leaves the placing as it was and disables the results.
    TestReporter().chosenFile = cube.string();
    RunTool<CDialStlBoolean>(stl_tool::kBoolean, [&](CDialStlBoolean& d) {
        BrowseTool(d, cube);
        Click(RowButton(d, Panel::kMoveRowIds[2], StlStep::ForwardMedium));
        BrowseTool(d, TestHome() / "empty.stl");
        EXPECT_EQ(TestReporter().messages.back().id, 64678);
        EXPECT_FALSE(d.Button(CDialStlBoolean::kSaveId)->isEnabled());
        EXPECT_FALSE(d.Button(CDialStlBoolean::kPreviewResultId)->isEnabled());
        EXPECT_DOUBLE_EQ(d.Boolean().controls.position[2], 5.0);
        EXPECT_EQ(d.GetSolidsGroup()->meshes.size(), 2u);
    });
}
