// The two cutting dialogs of a sliced part through their widgets: the
// untapered one with its size limits, hole list, slider and the foam wizard;
// the tapered one with its angle limit, part files, cutting project and
// drawing; both without a 3D device.

// The model's headers first: one of their members is named like a Qt keyword
// macro.
#include "cam/hotwire/FoamWizard.h"
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"

#include "tests/support/PartDialogFixture.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDialStlPartSlice.h"
#include "ui/cam/CDialStlPartSliceTapered.h"
#include "ui/cam/CDialStlPartSliceUntapered.h"
#include "ui/cam/CWizardFoamCutting.h"
#include "ui/cam/SliceCutDialogPorts.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/views/previews/CChildCadViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace part_dialog_test;

// A 40 x 40 box of the given height centred on the Z axis, in 10 mm slices.
void MakeBoxPart(CPartStlSlice& part, double height)
{
    part.solid.MakeBox(40.0, 40.0, height);
    part.solid.Reset();
    part.PlaceSolid();
    part.SlicesThicknessMM = 10.0;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.ComputeAllSections();
}

void Show(QDialog& dialog)
{
    dialog.resize(1200, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

using SliceCutDialogs = PartDialogTest;

}  // namespace

TEST_F(SliceCutDialogs, UntaperedDialogKeepsSizesHolesSliderAndCutsThroughTheWizard)
{
    CPartStlSlice part;
    MakeBoxPart(part, 50.0);
    ASSERT_EQ(part.slices.GetSize(), 5);
    int told = 0;
    CDialStlPartSliceUntapered dialog(part);
    dialog.markCallerModified = [&] { ++told; };
    Show(dialog);
    // No 3D device: the list, the controls and the 2D preview are there all the
    // same.
    EXPECT_FALSE(dialog.Has3D());
    ASSERT_EQ(dialog.ItemCount(), 5);
    EXPECT_GT(dialog.Preview2D().GetSize(), 0);
    EXPECT_EQ(dialog.Slider()->minimum(), 0);
    EXPECT_EQ(dialog.Slider()->maximum(), 3);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(part.slices[s].Outlines().untaperedOutline.GetSize(), 1) << s;

    // Marker size, hole width and height typed below 2 are stored and shown as 2.
    Click(dialog, CDialStlPartSliceUntapered::kMarkers);
    Click(dialog, CDialStlPartSliceUntapered::kHoleApply);
    Retype(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kMarkerSize), "1");
    Retype(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleWidth), "1");
    Retype(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleHeight), "1");
    Retype(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleX), "-3");
    Click(dialog, CDialStlPartSliceUntapered::kApply);
    EXPECT_EQ(told, 1);
    EXPECT_DOUBLE_EQ(part.MarkersUntaperedMM, 2.0);
    EXPECT_DOUBLE_EQ(part.WidthRefHoleUntaperedMM[0], 2.0);
    EXPECT_DOUBLE_EQ(part.HeightRefHoleUntaperedMM[0], 2.0);
    EXPECT_DOUBLE_EQ(part.PosRefHoleUntaperedMM[0].x, -3.0);
    EXPECT_EQ(part.ApplyRefHoleUntapered[0], 1);
    EXPECT_EQ(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kMarkerSize)->text(), "2.00");
    EXPECT_EQ(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleWidth)->text(), "2.00");
    EXPECT_EQ(part.referenceHoles.GetSize(), 1);
    EXPECT_EQ(IniFilePath().IniReadInt("CPartStlSlice", "ApplyRefHoleUntapered#0", 0), 1);

    // Hole 2 and back: hole 1 shows what was typed for it.
    QComboBox* holes = Control<QComboBox>(dialog, CDialStlPartSliceUntapered::kHoleList);
    Retype(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleY), "7");
    holes->setCurrentIndex(1);
    EXPECT_FALSE(Control<QCheckBox>(dialog, CDialStlPartSliceUntapered::kHoleApply)->isChecked());
    EXPECT_FALSE(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleY)->isEnabled());
    holes->setCurrentIndex(0);
    EXPECT_EQ(Control<QLineEdit>(dialog, CDialStlPartSliceUntapered::kHoleY)->text(), "7.00");
    EXPECT_DOUBLE_EQ(part.PosRefHoleUntaperedMM[0].y, 7.0);

    // The fifth slice through the list: the slider goes to its end.
    ClickTreeRow(dialog.Tree(), 4);
    EXPECT_EQ(dialog.Slider()->value(), 3);
    dialog.Slider()->setValue(1);
    EXPECT_EQ(dialog.Tree()->indexOfTopLevelItem(dialog.SelectedItem()), 1);

    // Unchecking a slice hides its group; "Cut" hands the checked slices to the
    // wizard.
    dialog.Tree()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dialog.GetCheckedSlices(), (std::vector<int>{0, 1, 3, 4}));
    int wizardParts = -1;
    dialog.runWizard = [&](CWizardFoamCuttingSheet& wizard) { wizardParts = wizard.Data().parts.GetSize(); };
    Click(dialog, CDialStlPartSliceUntapered::kCut);
    EXPECT_EQ(wizardParts, 4);

    // "Uncheck all Parts" turns the exports off.
    Click(dialog, CDialStlPartSliceUntapered::kUncheckAll);
    EXPECT_FALSE(Control<QWidget>(dialog, CDialStlPartSliceUntapered::kCut)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(dialog, CDialStlPartSliceUntapered::kSaveDrawing)->isEnabled());
    dialog.reject();
}

TEST_F(SliceCutDialogs, TaperedDialogLimitsTheAngleAndExportsTheCheckedParts)
{
    CPartStlSlice part;
    MakeBoxPart(part, 30.0);
    ASSERT_EQ(part.slices.GetSize(), 3);
    CDialStlPartSliceTapered dialog(part);
    dialog.partFilePath = TestHome() / "block.pstls";
    Show(dialog);
    EXPECT_FALSE(dialog.Has3D());
    ASSERT_EQ(dialog.ItemCount(), 3);
    EXPECT_TRUE(dialog.Tree()->topLevelItem(0)->text(0).startsWith("#1-1 - dz: 10.00"));
    EXPECT_GT(dialog.Preview2D().GetSize(), 2);

    // A tapering limit typed below 10 degrees is stored and shown as 10.
    Retype(Control<QLineEdit>(dialog, CDialStlPartSliceTapered::kMaxAngle), "5");
    Click(dialog, CDialStlPartSliceTapered::kReset);
    EXPECT_DOUBLE_EQ(part.MaxTaperingAngle, 0.17453292519943295);
    EXPECT_EQ(Control<QLineEdit>(dialog, CDialStlPartSliceTapered::kMaxAngle)->text(), "10.00");

    // Part files through the folder and prefix hooks.
    const fs::path folder = TestHome() / "parts";
    fs::create_directories(folder);
    dialog.chooseFolder = [&](const std::string& prompt, const std::string&) {
        EXPECT_EQ(prompt, "Select a folder for Tapered Parts:");
        return folder.string();
    };
    dialog.askPrefix = [](const std::string&, const std::string& proposal) -> std::optional<std::string> {
        EXPECT_EQ(proposal, "block");
        return std::string("pre");
    };
    dialog.Tree()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    Click(dialog, CDialStlPartSliceTapered::kSaveParts);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"pre#1.p3d", "pre#3.p3d"}));
    CTaperedPart read;
    ASSERT_TRUE(read.ReadFile(folder / "pre#3.p3d"));
    EXPECT_EQ(read.GetStoredSide(0).GetSyncPoints().size(),
              part.slices[2].Outlines().taperedParts.GetAt(0)->GetStoredSide(0).GetSyncPoints().size());

    // The cutting project gets copies named after the part file.
    std::vector<std::string> projectNames;
    dialog.runProject = [&](CCutParts3DSheet& sheet) {
        for (int i = 0; i < sheet.GetProject().GetSize(); ++i)
            projectNames.push_back(sheet.GetProject().GetAt(i)->m_sourcePath);
    };
    Click(dialog, CDialStlPartSliceTapered::kCut);
    EXPECT_EQ(projectNames, (std::vector<std::string>{"block#1", "block#3"}));

    // The drawing: both outlines of each checked part, reopened as written.
    const std::string drawing = (TestHome() / "slices.vk1").string();
    dialog.askDrawingPath = [&] { return drawing; };
    Click(dialog, CDialStlPartSliceTapered::kSaveDrawing);
    CCadDrawing reopened;
    ASSERT_EQ(reopened.LoadFile(drawing), 1);
    EXPECT_EQ(reopened.GetCurves()->GetSize(), 4);

    // "Check all Parts with the same dz of the selected one": every 10 mm slice.
    ClickTreeRow(dialog.Tree(), 0);
    Click(dialog, CDialStlPartSliceTapered::kCheckSameDz);
    EXPECT_EQ(dialog.GetCheckedKeys().size(), 3u);

    // Forced untapered: no synchro editing for that slice.
    Click(dialog, CDialStlPartSliceTapered::kForceUntapered);
    EXPECT_EQ(part.slices[0].ForceToUntapered, 1);
    EXPECT_FALSE(Control<QWidget>(dialog, CDialStlPartSliceTapered::kEditSynchro)->isEnabled());
    dialog.reject();
}

// The 2D display switches through their check boxes: the preview of the
// selected part draws the labels of both sides' synchro points ("M" at each
// start, then the points) and the arrows along both sides only while their
// switch is on, and neither for a slice forced to untapered.
TEST_F(SliceCutDialogs, TaperedPreviewDrawsTheLabelsAndArrowsItsSwitchesAskFor)
{
    CPartStlSlice part;
    MakeBoxPart(part, 30.0);
    CDialStlPartSliceTapered dialog(part);
    Show(dialog);
    ClickTreeRow(dialog.Tree(), 0);
    ASSERT_TRUE(dialog.SelectedKey().has_value());
    ASSERT_EQ(dialog.SelectedKey()->slice, 0);
    CChildCadViewer2& viewer = *dialog.Viewer();
    viewer.setFixedSize(400, 300);
    ASSERT_TRUE(WaitForStableSizes({&dialog, &viewer}));

    CTaperedPart& piece = *part.slices[0].Outlines().taperedParts.GetAt(0);
    const int synchroPoints =
        static_cast<int>(piece.GetStoredSide(0).GetSyncPoints().size() + piece.GetStoredSide(1).GetSyncPoints().size());
    ASSERT_EQ(synchroPoints, 6);
    const int labels = 2 + synchroPoints;
    // Arrows go on each segment of a side of fewer than six segments, else at
    // every eighth of its length.
    int arrows = 0;
    for (int side = 0; side < 2; ++side) {
        const int segments = path_vertex_count(piece.GetStoredSide(side).GetPath(1)) - 1;
        ASSERT_GE(segments, 4);
        arrows += segments < 6 ? segments : 7;
    }

    const auto setSwitch = [&](int id, bool on) {
        QCheckBox* box = Control<QCheckBox>(dialog, id);
        ASSERT_NE(box, nullptr) << id;
        if (box->isChecked() != on)
            Click(dialog, id);
        ASSERT_EQ(box->isChecked(), on) << id;
    };
    struct Case {
        bool labelsOn;
        bool arrowsOn;
    };
    std::map<std::pair<bool, bool>, QImage> pictures;
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "labels " << c.labelsOn << ", arrows " << c.arrowsOn);
        setSwitch(CDialStlPartSliceTapered::kShowLabels, c.labelsOn);
        setSwitch(CDialStlPartSliceTapered::kShowArrows, c.arrowsOn);
        const QImage picture = viewer.PaintNow();
        EXPECT_EQ(viewer.LastOverlayCount().labels, c.labelsOn ? labels : 0);
        EXPECT_EQ(viewer.LastOverlayCount().arrows, c.arrowsOn ? arrows : 0);
        pictures[{c.labelsOn, c.arrowsOn}] = picture;
    }
    // Each switch changes the picture by itself.
    const QImage& plain = pictures[std::make_pair(false, false)];
    EXPECT_NE(pictures[std::make_pair(true, false)], plain);
    EXPECT_NE(pictures[std::make_pair(false, true)], plain);

    Click(dialog, CDialStlPartSliceTapered::kForceUntapered);
    ASSERT_EQ(part.slices[0].ForceToUntapered, 1);
    viewer.PaintNow();
    EXPECT_EQ(viewer.LastOverlayCount().labels, 0);
    EXPECT_EQ(viewer.LastOverlayCount().arrows, 0);
    dialog.reject();
}

TEST_F(SliceCutDialogs, SlicedPartDialogOpensBothCuttingDialogsOnItsPart)
{
    CPartStlSlice part;
    MakeBoxPart(part, 30.0);
    InstallSliceCutDialogs();
    CDialStlPartSlice caller(&part);
    Show(caller);
    caller.SliceList()->setCurrentRow(0);
    // Each cutting dialog, once it runs: what it lists, then its rebuild
    // button (which marks the caller's part unsaved), then Close.
    struct Case {
        int button;
        int rebuild;
        const char* title;
    };
    const Case cases[] = {
        {2485, CDialStlPartSliceUntapered::kApply, "Untapered cutting of Sliced Stl"},
        {2486, CDialStlPartSliceTapered::kReset, "Tapered cutting of Sliced Stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int items = -1;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSliceCutDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            items = dialog->ItemCount();
            Click(*dialog, c.rebuild);
            dialog->reject();
        });
        Click(caller, c.button);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(items, 3);
        EXPECT_TRUE(caller.IsModified());
    }
    CDialStlPartSlice::SetCutPort({});
    caller.reject();
}
