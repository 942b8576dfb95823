// The two splitting tools on their real widgets, run as "TessaroTools 7"
// and "TessaroTools 8" run them: a thick plane cut into named parts with
// its plate shown, and a grid split whose pieces, saved and measured by
// python3-stl, add up to the source; the grid's settings kept on Exit; and
// files that cannot be used.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/settings/IniFilePath.h"

#include "meshtools/tools/CDialStlSplit.h"
#include "meshtools/tools/CDialStlSplitAuto.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/EditControls.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

using namespace dialog_test;
using namespace tools_test;

class StlSplitDialogs : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        TestReporter().messages.clear();
    }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
};

const QString kSolids = QStringLiteral("Stl Solids");
const QString kPlate = QStringLiteral("Cutting plan");

// The shown object's extent along Z.
std::pair<double, double> ZRange(C3DMeshObject& mesh)
{
    double lo = 1e300, hi = -1e300;
    for (const auto& t : mesh.Triangles())
        for (const C3DPoint& p : t->vertices) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
    return {lo, hi};
}

template <class Edit>
Edit* EditAt(CDialStlPreview& d, int id)
{
    return qobject_cast<Edit*>(d.Item(id));
}

}  // namespace

TEST_F(StlSplitDialogs, ThickPlaneCutsIntoNamedParts)
{
    using Dialog = CDialStlSplit;
    const fs::path part = WriteBoxes("part.stl", {{0, 0, 0, 30, 20, 20}});
    TestReporter().chosenFile = part.string();
    RunTool<Dialog>(stl_tool::kSplit, [&](Dialog& d) {
        // The XY plane starts through the middle of the solid, shown as a thin plate.
        EXPECT_TRUE(d.Radio(Dialog::kPlaneXYId)->isChecked());
        EXPECT_DOUBLE_EQ(EditAt<CEditLength>(d, Dialog::kDistanceId)->GetValue(), 10.0);
        ASSERT_NE(TreeItem(d, kPlate, 0), nullptr);
        auto [plateLo, plateHi] = ZRange(*d.GetPlateGroup()->meshes[0]);
        EXPECT_NEAR(plateLo, 9.99, 1e-9);
        EXPECT_NEAR(plateHi, 10.01, 1e-9);

        // A plane thickness of 4: the plate shows the slab the cut removes.
        Retype(EditAt<CEditLengthPositive>(d, Dialog::kThicknessId), QStringLiteral("4"));
        std::tie(plateLo, plateHi) = ZRange(*d.GetPlateGroup()->meshes[0]);
        EXPECT_NEAR(plateLo, 8.0, 1e-9);
        EXPECT_NEAR(plateHi, 12.0, 1e-9);
        // The plate is no solid: nothing to save or remove.
        ClickTreeItem(d, TreeItem(d, kPlate, 0));
        EXPECT_EQ(d.GetSelectedSolidIndex(), -1);
        EXPECT_FALSE(d.Button(Dialog::kSaveId)->isEnabled());
        EXPECT_FALSE(d.Button(Dialog::kRemoveId)->isEnabled());

        Click(d.Button(Dialog::kApplyId));
        QTreeWidgetItem* solids = TreeItem(d, kSolids, -1);
        ASSERT_NE(solids, nullptr);
        ASSERT_EQ(solids->childCount(), 2);
        EXPECT_EQ(solids->child(0)->text(0), QStringLiteral("part_A"));
        EXPECT_EQ(solids->child(1)->text(0), QStringLiteral("part_B"));
        EXPECT_NEAR(ZRange(*d.GetSolidObject(0)).first, 0.0, 1e-6);
        EXPECT_NEAR(ZRange(*d.GetSolidObject(0)).second, 8.0, 1e-6);
        EXPECT_NEAR(ZRange(*d.GetSolidObject(1)).first, 12.0, 1e-6);
        EXPECT_NEAR(ZRange(*d.GetSolidObject(1)).second, 20.0, 1e-6);

        // Saving proposes the part's own path; the source stays as it was.
        ClickTreeItem(d, TreeItem(d, kSolids, 1));
        EXPECT_EQ(d.GetSolidObject(1)->color, 0x0000FFu);
        const fs::path saved = TestHome() / "upper.stl";
        TestReporter().chosenSaveFile = saved.string();
        Click(d.Button(Dialog::kSaveId));
        EXPECT_EQ(TestReporter().proposedSaveFiles.back(), (TestHome() / "part_B.stl").string());
        CStlFile back;
        ASSERT_TRUE(back.Read(saved));
        EXPECT_NEAR(back.solids[0]->GetExtents().minZ, 12.0, 1e-4);
        ASSERT_TRUE(back.Read(part));
        EXPECT_EQ(back.solids[0]->triangles.size(), 12u);

        // Another plane: the distance moves to the centre along its normal.
        ClickRadio(d, Dialog::kPlaneYZId);
        EXPECT_DOUBLE_EQ(EditAt<CEditLength>(d, Dialog::kDistanceId)->GetValue(), 15.0);

        // Only the selected solid, none selected: nothing to apply.
        ClickRadio(d, Dialog::kSelectedOnlyId);
        ClickTreeItem(d, TreeItem(d, kSolids, -1));
        EXPECT_FALSE(d.Button(Dialog::kApplyId)->isEnabled());
    });
}

TEST_F(StlSplitDialogs, PlaneSplitFilesThatCannotBeUsed)
{
    ExpectNoDialogForBadFiles(stl_tool::kSplit);
    TestReporter().chosenFile = WriteBoxes("part.stl", {{0, 0, 0, 10, 10, 10}}).string();
    RunTool<CDialStlSplit>(stl_tool::kSplit, [&](CDialStlSplit& d) {
        TestReporter().chosenFile = (TestHome() / "empty.stl").string();
        Click(d.Button(CDialStlSplit::kAddId));
        EXPECT_EQ(d.Tool().FileCount(), 1);
        EXPECT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
    });
}

TEST_F(StlSplitDialogs, GridSplitPiecesAddUpToTheSource)
{
    using Dialog = CDialStlSplitAuto;
    const fs::path wing = WriteBoxes("wing.stl", {{0, 0, 0, 1200, 300, 80}});
    TestReporter().chosenFile = wing.string();
    RunTool<Dialog>(stl_tool::kSplitAuto, [&](Dialog& d) {
        EXPECT_EQ(d.PathEdit()->text().toStdString(), wing.string());
        EXPECT_EQ(d.SizeLabel()->text(),
                  QStringLiteral("Original solid size:\ndx = 1200.00 mm\ndy = 300.00 mm\ndz = 80.00 mm"));
        EXPECT_TRUE(d.Radio(Dialog::kMaxSizeModeId)->isChecked());
        EXPECT_EQ(d.GetSolidObject(0)->color, 0x00FF00u);
        EXPECT_FALSE(d.Button(Dialog::kSaveAllId)->isEnabled());

        Click(d.Button(Dialog::kDivideId));
        QTreeWidgetItem* solids = TreeItem(d, kSolids, -1);
        ASSERT_NE(solids, nullptr);
        ASSERT_EQ(solids->childCount(), 3);
        const char* names[] = {"wing_x1", "wing_x2", "wing_x3"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(solids->child(i)->text(0).toStdString(), names[i]);

        // No name to confirm: each piece goes to its own path beside the source.
        TestReporter().answer = false;
        Click(d.Button(Dialog::kSaveAllId));
        if (HavePythonStl()) {
            const double whole = PythonStlVolume(wing);
            double sum = 0;
            for (const char* name : names)
                sum += PythonStlVolume(TestHome() / (std::string(name) + ".stl"));
            EXPECT_NEAR(sum, whole, whole * 0.001);
        }

        // One piece selected, saved through the chooser under its own name.
        ClickTreeItem(d, TreeItem(d, kSolids, 2));
        EXPECT_EQ(d.GetSolidObject(2)->color, 0x0000FFu);
        TestReporter().chosenSaveFile = (TestHome() / "third.stl").string();
        Click(d.Button(Dialog::kSaveId));
        EXPECT_EQ(TestReporter().proposedSaveFiles.back(), (TestHome() / "wing_x3.stl").string());

        // Counts of one on every axis: said, nothing changes.
        ClickRadio(d, Dialog::kCountModeId);
        for (int id : Dialog::kCountIds)
            Retype(EditAt<CEditInt>(d, id), QStringLiteral("0"));
        TestReporter().messages.clear();
        Click(d.Button(Dialog::kDivideId));
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64707);
        EXPECT_EQ(d.Tool().pieces.size(), 3u);
        Retype(EditAt<CEditInt>(d, Dialog::kCountIds[1]), QStringLiteral("2"));

        // Reloading shows the source again, without pieces.
        Click(d.Button(Dialog::kReloadId));
        EXPECT_TRUE(d.Tool().pieces.empty());
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        EXPECT_FALSE(d.Button(Dialog::kSaveAllId)->isEnabled());
    });
    // Exit kept the settings for the next time: the counts as typed, raised to 1.
    const IniFilePath ini;
    EXPECT_EQ(ini.IniReadInt(CStlSplitAuto::kSection, "ModoSplit", -1), 1);
    EXPECT_EQ(ini.IniReadInt(CStlSplitAuto::kSection, "NumX", -1), 1);
    EXPECT_EQ(ini.IniReadInt(CStlSplitAuto::kSection, "NumY", -1), 2);
    RunTool<Dialog>(stl_tool::kSplitAuto, [&](Dialog& d) {
        EXPECT_TRUE(d.Radio(Dialog::kCountModeId)->isChecked());
        EXPECT_EQ(EditAt<CEditInt>(d, Dialog::kCountIds[1])->GetValue(), 2);
    });
}

TEST_F(StlSplitDialogs, GridSplitFilesThatCannotBeUsed)
{
    ExpectNoDialogForBadFiles(stl_tool::kSplitAuto);
    TestReporter().chosenFile = WriteBoxes("part.stl", {{0, 0, 0, 10, 10, 10}}).string();
    RunTool<CDialStlSplitAuto>(stl_tool::kSplitAuto, [&](CDialStlSplitAuto& d) {
        // Browsing to a file that cannot be read leaves no solid shown.
        TestReporter().chosenFile = (TestHome() / "empty.stl").string();
        Click(d.Button(CDialStlSplitAuto::kBrowseId));
        EXPECT_EQ(d.PathEdit()->text().toStdString(), TestReporter().chosenFile);
        EXPECT_TRUE(d.GetSolidsGroup()->meshes.empty());
        EXPECT_FALSE(d.Button(CDialStlSplitAuto::kSaveAllId)->isEnabled());
    });
}
