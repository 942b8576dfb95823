// "Mill Stl Part" through its widgets: a ".pstl" opened, the tool diameter kept
// at its smallest, the paths computed, the G-code written through the save
// hook, an X offset applied without a new computation, a ".spt" reduced to its
// first STL part, the path group of the 3D scene; and the milling G-code format
// dialog storing what is typed.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/MillingGCode.h"
#include "cam/parts3d/MillingPaths.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/ProgressPort.h"

#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/PartDialogFixture.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialCutLathe.h"
#include "ui/cam/CDialGCodeMillSettings.h"
#include "ui/cam/CDialMillFinishing.h"
#include "ui/cam/CDialMillSectionPreview.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CStacked3DPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace stacked_test;
using namespace part_dialog_test;

// Counts the progress windows the computation opens.
class CountingPort final : public IProgressPort {
public:
    std::unique_ptr<IProgressView> Open(const ProgressRequest&) override
    {
        struct View final : IProgressView {
            void SetProgress(long long, long long) override {}
            bool Pump() override { return true; }
        };
        ++opened;
        return std::make_unique<View>();
    }
    int opened = 0;
};

// The X word of the first feed move of a G-code text.
double FirstFeedX(const std::string& text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("G1X", 0) == 0)
            return std::stod(line.substr(3));
    return -1e9;
}

class MillStlPartDialog : public PartDialogTest {
protected:
    void SetUp() override
    {
        PartDialogTest::SetUp();
        previous = SetProgressPort(&port);
        stl = TestHome() / "box.pstl";
        ASSERT_TRUE(MakeStlPart(4)->SaveFile(stl));
    }
    void TearDown() override
    {
        SetProgressPort(previous);
        PartDialogTest::TearDown();
    }

    fs::path stl;
    CountingPort port;
    IProgressPort* previous = nullptr;
};

}  // namespace

TEST_F(MillStlPartDialog, OpensComputesAndWritesThroughItsWidgets)
{
    CDialMillStlPart dialog;
    dialog.resize(1100, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(WaitForStableSizes({&dialog}));
    EXPECT_EQ(dialog.windowTitle(), "Mill Stl Part");
    EXPECT_FALSE(Control(dialog, 2434)->isEnabled()) << "no part yet";
    EXPECT_FALSE(Control(dialog, 2443)->isEnabled());
    // Without 3D the controls are filled all the same.
    EXPECT_FALSE(Control<QLineEdit>(dialog, 2430)->text().isEmpty());

    TestReporter().chosenFile = stl.string();
    Click(dialog, 2462);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(Control<QLineEdit>(dialog, 2461)->text(), "box");
    EXPECT_TRUE(Control(dialog, 2434)->isEnabled());

    // A tool below the smallest is kept at the smallest.
    Control<QComboBox>(dialog, 2437)->setCurrentIndex(0);
    Retype(Control<QLineEdit>(dialog, 2430), "0.1");
    Click(dialog, 2434);
    EXPECT_DOUBLE_EQ(dialog.Stack().milling.ToolDiameterMM, 0.2);
    EXPECT_EQ(Control<QLineEdit>(dialog, 2430)->text().toDouble(), 0.2);
    EXPECT_EQ(IniFilePath().IniReadDouble("MillingLathe", "ToolDiameterMM", 0.0), 0.2);

    Retype(Control<QLineEdit>(dialog, 2430), "4");
    Click(dialog, 2434);
    EXPECT_EQ(dialog.Stack().pathsValid, 1);
    ASSERT_TRUE(Control(dialog, 2443)->isEnabled());
    const int computations = port.opened;

    // The scene's path group, drawn through the part with "Full Path".
    C3DObjectGroup* paths = dialog.Scene().groups.FindOrAdd(CDialMillStlPart::kPathsGroup, false);
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->meshes.size(), 1u);
    EXPECT_GT(paths->meshes[0]->lineStarts.GetSize(), 10);
    EXPECT_EQ(paths->meshes[0]->lineStarts.GetSize(), paths->meshes[0]->lineEnds.GetSize());
    EXPECT_EQ(paths->meshes[0]->edgesOnTop, 0);
    Click(dialog, 1147);
    EXPECT_EQ(paths->meshes[0]->edgesOnTop, 1);
    Click(dialog, 1146);
    EXPECT_EQ(paths->visible, 0);

    // The single-section preview names the first section of the part's slices.
    bool previewed = false;
    AnswerDialog<CDialMillSectionPreview>(
        &dialog,
        [&](CDialMillSectionPreview& preview) {
            const std::size_t slices = dialog.Job().GetEntryPaths(0)->paths.size();
            EXPECT_EQ(preview.Drawing().caption, "Section N.1 of " + std::to_string(slices));
            EXPECT_FALSE(preview.Drawing().path.empty());
            EXPECT_FALSE(preview.Drawing().tool.empty());
            Click(preview, 2);
        },
        previewed);
    Click(dialog, 2435);
    EXPECT_TRUE(previewed);

    const fs::path nc = TestHome() / "mill.nc";
    TestReporter().chosenSaveFile = nc.string();
    Click(dialog, 2443);
    ASSERT_TRUE(fs::exists(nc));
    const double x0 = FirstFeedX(ReadBytes(nc));

    // Only the X offset changes: no new computation, the new offset in the file.
    Retype(Control<QLineEdit>(dialog, 2246), QString::number(dialog.Stack().milling.XOffsetMM + 7.0));
    Click(dialog, 2434);
    EXPECT_EQ(port.opened, computations);
    Click(dialog, 2443);
    EXPECT_NEAR(FirstFeedX(ReadBytes(nc)), x0 + 7.0, 1e-4);
}

TEST_F(MillStlPartDialog, ThePartLiesInTheMachineFrameSeenFromTheSide)
{
    // The box (40 x 30, 20 long on the axis) milled from the top or from below,
    // with working offsets X 30 and Z 5.
    struct Case {
        const char* name;
        bool fromTop;
        double side;  // where the part's +x side ends up across the machine's Z
    };
    // A right-handed quarter turn about Y takes the part's +x side below the
    // axis; milled from the top, the half turn about X brings it above.
    for (const Case c : {Case{"from the top", true, 1.0}, Case{"from below", false, -1.0}}) {
        SCOPED_TRACE(c.name);
        CDialMillStlPart dialog;
        dialog.resize(1100, 800);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TestReporter().chosenFile = stl.string();
        Click(dialog, 2462);
        ASSERT_EQ(dialog.Stack().GetSize(), 1);
        Control<QCheckBox>(dialog, 1141)->setChecked(c.fromTop);
        Retype(Control<QLineEdit>(dialog, 2246), "30");
        Retype(Control<QLineEdit>(dialog, 2441), "5");
        Control<QComboBox>(dialog, 2437)->setCurrentIndex(0);
        Retype(Control<QLineEdit>(dialog, 2430), "4");
        // The computation takes the offsets into the working settings; placing turns the view to XZ.
        dialog.Panel()->Button(1310)->click();
        ASSERT_TRUE(dialog.Panel()->Button(1310)->isChecked());
        Click(dialog, 2434);
        ASSERT_EQ(dialog.Stack().pathsValid, 1);
        EXPECT_TRUE(dialog.Panel()->Button(1308)->isChecked());
        for (int view : {1307, 1309, 1310})
            EXPECT_FALSE(dialog.Panel()->Button(view)->isChecked()) << view;

        const CStackedPartEntry& e = *dialog.Stack().GetAt(0);
        C3DObjectGroup* group = dialog.Scene().groups.FindOrAdd("PartId" + std::to_string(e.partId), false);
        ASSERT_NE(group, nullptr);
        ASSERT_FALSE(group->meshes.empty());
        const CTransform3D& t = group->meshes.front()->transform;
        const double length = e.GetExtents().SizeZ();
        // The axis runs along X, moved by the X offset, at the height of the Z offset.
        for (const double z : {0.0, length}) {
            C3DPoint p(0.0, 0.0, z);
            t.TransformPoint(p);
            EXPECT_NEAR(p.x, z + 30.0, 1e-9);
            EXPECT_NEAR(p.y, 0.0, 1e-9);
            EXPECT_NEAR(p.z, 5.0, 1e-9);
        }
        // Across the axis.
        C3DPoint q(10.0, 0.0, 0.0);
        t.TransformPoint(q);
        EXPECT_NEAR(q.x, 30.0, 1e-9);
        EXPECT_NEAR(q.z - 5.0, 10.0 * c.side, 1e-9);
        const C3DSceneExtents& x = dialog.Scene().extents;
        EXPECT_NEAR(x.minX, 30.0, 1e-4);
        EXPECT_NEAR(x.maxX, 30.0 + length, 1e-4);
        EXPECT_NEAR(x.minY, -20.0, 1e-4);
        EXPECT_NEAR(x.maxY, 20.0, 1e-4);
        EXPECT_NEAR(x.minZ, 5.0 - 15.0, 1e-4);
        EXPECT_NEAR(x.maxZ, 5.0 + 15.0, 1e-4);
        // The tool path is drawn in the same frame: along the part, never inside its box.
        C3DObjectGroup* paths = dialog.Scene().groups.FindOrAdd(CDialMillStlPart::kPathsGroup, false);
        ASSERT_NE(paths, nullptr);
        ASSERT_FALSE(paths->meshes.empty());
        const C3DPointArray& starts = paths->meshes.front()->lineStarts;
        double lo = 1e20, hi = -1e20;
        for (const auto& p : starts) {
            lo = std::min(lo, p->x);
            hi = std::max(hi, p->x);
        }
        EXPECT_GE(lo, 30.0 - 1e-6);
        EXPECT_LE(hi, 30.0 + length + 1e-6);
        dialog.reject();
    }
}

TEST_F(MillStlPartDialog, AStackFileKeepsItsFirstStlPart)
{
    const fs::path spt = TestHome() / "three.spt";
    {
        CStackedParts stack;
        stack.AddTwistRotPart(-1, MakeTwistRot(), "Twist");
        stack.AddStlPart(-1, MakeStlPart(4), "First");
        stack.AddStlPart(-1, MakeStlPart(5), "Second");
        stack.UpdateLayout();
        ASSERT_TRUE(stack.SaveArchive(spt));
    }
    CDialMillStlPart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TestReporter().chosenFile = spt.string();
    Click(dialog, 2462);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(dialog.Stack().GetAt(0)->name, "First");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64810);

    // A ".pstl" that does not load leaves the stack as it was.
    const fs::path broken = TestHome() / "broken.pstl";
    WriteBytes(broken, "not a part");
    TestReporter().chosenFile = broken.string();
    Click(dialog, 2462);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(dialog.Stack().GetAt(0)->name, "First");
}

TEST_F(MillStlPartDialog, TheFormatDialogStoresWhatIsTyped)
{
    CDialGCodeMillSettings dialog(StackedMachine::Lathe);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "G-code file creation settings for Stacked Parts foam Milling Lathe type");
    EXPECT_FALSE(Control(dialog, 1636)->isEnabled());
    Click(dialog, 1635);
    EXPECT_TRUE(Control(dialog, 1636)->isEnabled());
    Click(dialog, 1649);
    Click(dialog, 1650);
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1649)->isChecked()) << "one blank option at a time";
    Retype(Control<QLineEdit>(dialog, 2458), "250");
    Control<QComboBox>(dialog, 1032)->setCurrentText("B");
    Click(dialog, 1);
    CDialGCodeMill stored(StackedMachine::Lathe);
    stored.LoadSettings();
    EXPECT_EQ(stored.AbilitaNumBlocchi, 1);
    EXPECT_EQ(stored.AddSpazio, 0);
    EXPECT_EQ(stored.AddSpazioDopoG, 1);
    EXPECT_DOUBLE_EQ(stored.VelocitaMillMM_Min, 250.0);
    EXPECT_EQ(stored.NomeAsseRot, "B");
}

TEST_F(MillStlPartDialog, TheStackDialogsMillingFinishingEditsItsStack)
{
    CDialStackedParts stackDialog;
    stackDialog.Stack().AddTwistRotPart(-1, MakeTwistRot(36), "Twist");
    stackDialog.Stack().AddStlPart(-1, MakeStlPart(4), "Middle");
    stackDialog.Stack().AddStlPart(-1, MakeStlPart(5), "Top");
    stackDialog.Stack().UpdateLayout();
    stackDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stackDialog));
    stackDialog.FillPartList();
    stackDialog.UpdateControlStates();
    const int sections = stackDialog.Stack().GetAt(0)->GetSectionCount();
    ASSERT_GT(sections, 10);
    bool answered = false;
    AnswerDialog<CDialMillFinishing>(
        &stackDialog,
        [&](CDialMillFinishing& d) {
            EXPECT_EQ(d.windowTitle(), "Lathe type Milling finishing");
            QTreeWidget* list = d.List();
            ASSERT_EQ(list->topLevelItemCount(), 3);
            // Bottom-up: the top of the stack in the first row.
            EXPECT_EQ(list->topLevelItem(0)->text(0), "Top");
            EXPECT_EQ(list->topLevelItem(2)->text(0), "Twist");
            list->setCurrentItem(list->topLevelItem(2));
            EXPECT_EQ(d.GetSelectedPart(), 0);
            EXPECT_TRUE(Control(d, 2432)->isVisible()) << "virtual rotations of a TwistRot part";
            EXPECT_FALSE(Control(d, 1149)->isVisible()) << "no Y axis for a TwistRot part";
            Retype(Control<QLineEdit>(d, 2432), "10");
            Click(d, 2426);
            EXPECT_EQ(d.Stack().GetAt(0)->millingRotationsNumberTwistRot, sections);
            list->setCurrentItem(list->topLevelItem(0));
            EXPECT_FALSE(Control(d, 2432)->isVisible());
            EXPECT_TRUE(Control(d, 1149)->isVisible());
            // Without "Apply Milling" the options are off, Apply stays on.
            QCheckBox* apply = Control<QCheckBox>(d, 1142);
            ASSERT_TRUE(apply->isChecked());
            // On the box itself: the check box spans the row.
            QTest::mouseClick(apply, Qt::LeftButton, Qt::NoModifier, QPoint(6, apply->height() / 2));
            EXPECT_FALSE(apply->isChecked());
            EXPECT_FALSE(Control(d, 2455)->isEnabled());
            EXPECT_TRUE(Control(d, 2426)->isEnabled());
            Click(d, 2);
        },
        answered);
    Click(stackDialog, 2423);
    EXPECT_TRUE(answered);
    EXPECT_EQ(stackDialog.Stack().GetAt(0)->millingRotationsNumberTwistRot, sections);
}

TEST_F(MillStlPartDialog, NewAndModifiedPartsGoThroughThePartDialog)
{
    auto& edit = CDialMillStlPart::EditStlPort();
    const auto saved = edit;
    bool accept = true;
    edit = [&](CStlPart& part, QWidget*) {
        part.CopyFrom(*MakeStlPart(6));
        part.ComputeCuts();
        return accept;
    };
    CDialMillStlPart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, 2463);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(dialog.Stack().GetAt(0)->name, "New Stl Part");
    EXPECT_EQ(dialog.Stack().GetAt(0)->GetStlPart()->rotationsNumber, 6);
    // Cancel in the part dialog restores the part.
    edit = [&](CStlPart& part, QWidget*) {
        part.rotationsNumber = 9;
        return false;
    };
    Click(dialog, 2464);
    EXPECT_EQ(dialog.Stack().GetAt(0)->GetStlPart()->rotationsNumber, 6);
    bool answered = false;
    AnswerDialog<CDialCutLathe>(
        &dialog,
        [&](CDialCutLathe& cut) {
            EXPECT_EQ(cut.windowTitle(), "Cut by Lathe");
            Click(cut, 1);
        },
        answered);
    Click(dialog, 2421);
    EXPECT_TRUE(answered);
    edit = saved;
}
