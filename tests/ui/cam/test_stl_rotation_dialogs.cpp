// The STL part dialog's rotation customisation, view buttons, safe points
// and part colour through the real widgets: "Customize Rotations" and
// "Customize Twisted Rotations" opened from the part dialog, values changed,
// OK and Cancel; the view buttons' states; a safe point dragged in the 2D
// preview; the colour chosen through the colour dialog's hook; the grid
// switches kept in the settings.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartPreview.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"

#include "tests/support/DialogControls.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/CDialStlPart.h"
#include "ui/cam/CDialStlRotations.h"
#include "ui/cam/StlViewButtons.h"
#include "ui/framework/EditControls.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>

namespace {

namespace fs = std::filesystem;

using dialog_test::Control;

void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    // Radio buttons and check boxes take clicks on their box and text only.
    const bool boxed = qobject_cast<QRadioButton*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, boxed ? QPoint(8, w->height() / 2) : w->rect().center());
}

void Command(QWidget& dialog, int id)
{
    auto* action = dialog.findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

void ClickWorld(CChildCadViewer& viewer, const CPoint2D& world, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = viewer.WorldToClient(world);
    MovePointer(viewer.viewport(), at);
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, modifiers, at);
    QApplication::processEvents();
}

// A double click at a distance (pixels) in a direction from the axis' pixel.
void DoubleClickAround(CChildCadViewer& viewer, double direction, int distance = 60)
{
    const QPoint centre = viewer.WorldToClient(CPoint2D(0, 0));
    const QPoint at(centre.x() + static_cast<int>(std::lround(distance * std::cos(direction))),
                    centre.y() - static_cast<int>(std::lround(distance * std::sin(direction))));
    MovePointer(viewer.viewport(), at);
    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

std::vector<std::string> Entries(QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

std::vector<double> Angles(const CStlPart& part)
{
    std::vector<double> out;
    for (int k = 0; k < part.rotations.GetSize(); ++k)
        out.push_back(part.rotations[k].angle);
    return out;
}

bool Told(int id)
{
    for (const ReportedMessage& m : TestReporter().messages)
        if (m.id == id && !m.question)
            return true;
    return false;
}

// Runs the customisation dialog that button id of the part dialog opens, with
// the answer given to it once it shows settled.
template <class Dialog>
void Customize(CDialStlPart& owner, int id, const std::function<void(Dialog&)>& answer)
{
    bool answered = false;
    AnswerDialog<Dialog>(
        &owner,
        [&](Dialog& d) {
            ASSERT_TRUE(WaitForStableSizes({d.Preview2D()}));
            answer(d);
            // Whatever the answer left open is closed without a change.
            if (d.isVisible()) {
                TestReporter().answer = true;
                Click(d, 2);
            }
        },
        answered);
    Click(owner, id);
    EXPECT_TRUE(answered);
}

class StlRotationDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = true;
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        dialog = std::make_unique<CDialStlPart>();
        ASSERT_TRUE(ShowSettled(*dialog, {1400, 900}, dialog->Preview2D()));
        TestReporter().chosenFile = (TestDataFolder() / "mesh" / "cube10.stl").string();
        Command(*dialog, 34385);
        // Three rotations: 0, 120 and 240 degrees.
        Retype(Control<CEditInt>(*dialog, 2380), "3");
        Click(*dialog, 1026);
        ASSERT_EQ(dialog->Part().rotations.GetSize(), 3);
    }
    void TearDown() override
    {
        TestReporter().answer = false;
        C3DPreviewWnd::Disable3DSwitch() = false;
    }
    std::unique_ptr<CDialStlPart> dialog;
};

}  // namespace

TEST_F(StlRotationDialogs, CustomizeRotationsAddsTypesAndKeepsAtLeastThree)
{
    CStlPart& part = dialog->Part();
    Customize<CDialStlRotations>(*dialog, 2503, [](CDialStlRotations& d) {
        // The middle of 21 sections.
        EXPECT_EQ(d.SectionList()->count(), 21);
        EXPECT_EQ(d.SectionList()->currentIndex(), 10);
        EXPECT_TRUE(d.SectionList()->currentText().startsWith("#11 - z: "));
        EXPECT_TRUE(d.InfoLabel()->text().startsWith("Cut Efficiency: actual section = "));
        // Add New rotation, then a double click straight up.
        Click(d, 1352);
        DoubleClickAround(*d.Preview2D(), std::numbers::pi / 2);
        EXPECT_EQ(Entries(d.RotationList()), (std::vector<std::string>{"#1 = 0.00\xC2\xB0", "#2 = 120.00\xC2\xB0",
                                                                       "#3 = 240.00\xC2\xB0", "#4 = 270.00\xC2\xB0"}));
        EXPECT_EQ(d.RotationList()->currentRow(), 3);
        // 370 typed for the selected rotation is 10 degrees.
        Retype(Control<QLineEdit>(d, 1755), "370");
        Click(d, 2507);
        EXPECT_EQ(d.RotationList()->item(1)->text().toStdString(), "#2 = 10.00\xC2\xB0");
        EXPECT_EQ(d.RotationList()->currentRow(), 1);
        // Too few rotations: OK says so and stays.
        Click(d, 1109);
        EXPECT_EQ(d.RotationList()->count(), 0);
        Click(d, 1);
        EXPECT_TRUE(Told(64929));
        EXPECT_TRUE(d.isVisible());
        for (int i = 0; i < 3; ++i)
            DoubleClickAround(*d.Preview2D(), i * 2.0);
        EXPECT_EQ(d.RotationList()->count(), 3);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(part.rotations.GetSize(), 3);
    EXPECT_EQ(part.rotations.custom, 1);
    EXPECT_EQ(part.rotations.twisted, 0);
    EXPECT_EQ(part.rotationsNumber, 3);
    EXPECT_EQ(Control<CEditInt>(*dialog, 2380)->text(), "3");
    EXPECT_EQ(dialog->RotationSlider()->maximum(), 2);
    EXPECT_TRUE(dialog->IsModified());
    // Every rotation has its cut path, so the preview draws it.
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(part.rotations[k].cutPath.GetSize(), 1) << k;
}

TEST_F(StlRotationDialogs, CancelLeavesTheRotationsAsTheyWere)
{
    CStlPart& part = dialog->Part();
    const std::vector<double> before = Angles(part);
    const int mainRotations = part.mainRotationsNumber;
    dialog->Build2DPreview(false);
    const bool modifiedBefore = dialog->IsModified();
    const struct {
        const char* name;
        int button;
    } cases[] = {{"plain", 2503}, {"twisted", 2504}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto change = [](auto& d) {
            // Deleting the selected rotation changes the part's list while the dialog runs.
            Click(d, 1580);
            EXPECT_EQ(d.RotationList()->count(), 2);
            // "Are you sure ?" answered No keeps the dialog; Yes leaves it.
            TestReporter().answer = false;
            Click(d, 2);
            EXPECT_TRUE(d.isVisible());
            TestReporter().answer = true;
            Click(d, 2);
            EXPECT_FALSE(d.isVisible());
        };
        if (c.button == 2503)
            Customize<CDialStlRotations>(*dialog, c.button, change);
        else
            Customize<CDialStlTwistedRotations>(*dialog, c.button, change);
        EXPECT_EQ(Angles(part), before);
        EXPECT_EQ(part.rotations.custom, 0);
        EXPECT_EQ(part.rotations.twisted, 0);
        // The twisted dialog counts the main rotations when there is no number yet.
        EXPECT_EQ(part.mainRotationsNumber, mainRotations);
        EXPECT_EQ(dialog->IsModified(), modifiedBefore);
    }
}

TEST_F(StlRotationDialogs, TwistedRotationsGraphPickAndOk)
{
    CStlPart& part = dialog->Part();
    Customize<CDialStlTwistedRotations>(*dialog, 2504, [](CDialStlTwistedRotations& d) {
        EXPECT_EQ(d.RotationList()->count(), 3);
        EXPECT_EQ(d.RotationList()->item(1)->text().toStdString(), "#2 = 120.00\xC2\xB0");
        // The graph of the angles: labelled from 0 to 360 degrees.
        Click(d, 2512);
        int texts = 0;
        const CQVKCurves& graph = *d.Preview2D()->drawing->GetCurves();
        for (int i = 0; i < graph.GetSize(); ++i)
            texts += graph.GetAt(i)->GetKind() == CurveKind::Text ? 1 : 0;
        EXPECT_EQ(texts, 5 + 21);
        Click(d, 2511);
        // "Do Nothing" first: a double click changes nothing.
        DoubleClickAround(*d.Preview2D(), -0.02, 200);
        EXPECT_EQ(d.RotationList()->count(), 3);
        // "Delete picked  rotation": the one at 0 degrees goes.
        Click(d, 1352);
        DoubleClickAround(*d.Preview2D(), -0.02, 200);
        EXPECT_EQ(d.RotationList()->count(), 2);
        Click(d, 1);
        EXPECT_TRUE(Told(64929));
        EXPECT_TRUE(d.isVisible());
    });
    // Left with Cancel: the three rotations are back.
    EXPECT_EQ(part.rotations.GetSize(), 3);
    EXPECT_EQ(part.rotations.twisted, 0);

    Customize<CDialStlTwistedRotations>(*dialog, 2504, [](CDialStlTwistedRotations& d) {
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(part.rotations.GetSize(), 3);
    EXPECT_EQ(part.rotations.custom, 1);
    EXPECT_EQ(part.rotations.twisted, 1);
    EXPECT_TRUE(dialog->IsModified());
    EXPECT_NE(dialog->Caption().find("Rotation #1, Angle at z=0: "), std::string::npos) << dialog->Caption();
}

TEST_F(StlRotationDialogs, ViewButtonsKeepOnePresetAndTheTwoSwitches)
{
    CStlViewButtons& buttons = dialog->ViewButtons();
    EXPECT_TRUE(Control<QPushButton>(*dialog, 1310)->isChecked());
    for (int id : {1307, 1308, 1309, 1310}) {
        Click(*dialog, id);
        for (int other : {1307, 1308, 1309, 1310})
            EXPECT_EQ(Control<QPushButton>(*dialog, other)->isChecked(), other == id) << id << " " << other;
    }
    EXPECT_FALSE(Control<QPushButton>(*dialog, 1307)->toolTip().isEmpty());
    Click(*dialog, 2527);
    EXPECT_TRUE(buttons.IsOrthogonal());
    EXPECT_TRUE(dialog->IsOrthogonal());
    dialog->ToggleOrthogonal();
    EXPECT_FALSE(Control<QPushButton>(*dialog, 2527)->isChecked());
    Click(*dialog, 2528);
    EXPECT_TRUE(buttons.IsWireframe());
    Click(*dialog, 2528);
    EXPECT_FALSE(buttons.IsWireframe());
}

TEST_F(StlRotationDialogs, SafePointDraggedStraightUp)
{
    CStlPart& part = dialog->Part();
    // The start safe point straight above the cut path's start first.
    Retype(Control<QLineEdit>(*dialog, 2384), "90");
    Retype(Control<QLineEdit>(*dialog, 2382), "5");
    Click(*dialog, 1026);
    EXPECT_EQ(dialog->SafePointIds()[0], -1);
    Click(*dialog, 2532);
    CChildCadViewer2* preview = dialog->Preview2D();
    ASSERT_EQ(preview->pointMoveMode, 1);
    ASSERT_NE(dialog->SafePointIds()[0], -1);
    ASSERT_NE(dialog->SafePointIds()[1], -1);
    const CStlRotation& r = part.rotations[0];
    const CPoint2D start = r.GetCutPathEnd(0);
    const CPoint2D safe = r.GetSafePoint(0, part);
    ASSERT_NEAR(safe.y - start.y, 5.0, 1e-9);
    const double pixel = preview->GetViewMapping().LengthToWorld(1);
    ClickWorld(*preview, safe);
    ASSERT_EQ(preview->pickedId, dialog->SafePointIds()[0]);
    ClickWorld(*preview, CPoint2D(start.x, start.y + 8));
    EXPECT_NEAR(part.safeOffset[0], 8.0, 2 * pixel);
    EXPECT_NEAR(part.safeAngle[0], std::numbers::pi / 2, 2 * pixel / 8.0);
    EXPECT_NEAR(Control<QLineEdit>(*dialog, 2382)->text().toDouble(), 8.0, 2 * pixel + 0.005);
    EXPECT_NEAR(Control<QLineEdit>(*dialog, 2384)->text().toDouble(), 90.0, 0.5);
    EXPECT_TRUE(dialog->IsModified());
    // The grips are drawn again where the part now puts them.
    ASSERT_NE(dialog->SafePointIds()[0], -1);
    // Dropped with Shift a little off the vertical: it moves straight up from
    // where it was picked.
    const CPoint2D moved = r.GetSafePoint(0, part);
    ClickWorld(*preview, moved);
    ASSERT_EQ(preview->pickedId, dialog->SafePointIds()[0]);
    ClickWorld(*preview, CPoint2D(moved.x + 1.5, moved.y + 4), Qt::ShiftModifier);
    EXPECT_NEAR(part.safeOffset[0], 12.0, 3 * pixel);
    EXPECT_NEAR(part.safeAngle[0], std::numbers::pi / 2, 3 * pixel / 12.0);
}

TEST_F(StlRotationDialogs, PartColourThroughTheColourDialog)
{
    const auto previous =
        CDialGridBackground::SetColourChooser([](QWidget*, uint32_t) { return std::optional<uint32_t>(0x0000FF); });
    Command(*dialog, 34294);
    EXPECT_EQ(dialog->Part().colour, 0x0000FF);
    ASSERT_NE(StlPartMeshObject(dialog->Scene()), nullptr);
    EXPECT_EQ(StlPartMeshObject(dialog->Scene())->color, 0x0000FFu);
    EXPECT_TRUE(dialog->IsModified());
    // A cancelled colour dialog changes nothing.
    CDialGridBackground::SetColourChooser([](QWidget*, uint32_t) { return std::optional<uint32_t>(); });
    Command(*dialog, 34294);
    EXPECT_EQ(dialog->Part().colour, 0x0000FF);
    CDialGridBackground::SetColourChooser(previous);
}

TEST(StlPartDialogGrids, TheStoredGridSwitchesGoIntoTheSceneAndBack)
{
    C3DPreviewWnd::Disable3DSwitch() = true;
    const IniFilePath ini;
    fs::create_directories(ini.GetPath().parent_path());
    ini.IniWriteInt(CDialStlPart::kSection, "SHOW_XY_GRID", 0);
    ini.IniWriteInt(CDialStlPart::kSection, "SHOW_XZ_GRID", 1);
    ini.IniWriteInt(CDialStlPart::kSection, "SHOW_YZ_GRID", 0);
    {
        CDialStlPart dialog;
        EXPECT_EQ(dialog.Scene().showGridXY, 0);
        EXPECT_EQ(dialog.Scene().showGridXZ, 1);
        EXPECT_EQ(dialog.Scene().showGridYZ, 0);
        // As the grid dialog leaves them.
        dialog.Scene().showGridYZ = 1;
    }
    EXPECT_EQ(ini.IniReadInt(CDialStlPart::kSection, "SHOW_XY_GRID", -1), 0);
    EXPECT_EQ(ini.IniReadInt(CDialStlPart::kSection, "SHOW_XZ_GRID", -1), 1);
    EXPECT_EQ(ini.IniReadInt(CDialStlPart::kSection, "SHOW_YZ_GRID", -1), 1);
    ini.IniWriteInt(CDialStlPart::kSection, "SHOW_XY_GRID", 1);
    ini.IniWriteInt(CDialStlPart::kSection, "SHOW_XZ_GRID", 0);
    ini.IniWriteInt(CDialStlPart::kSection, "SHOW_YZ_GRID", 0);
    C3DPreviewWnd::Disable3DSwitch() = false;
}
