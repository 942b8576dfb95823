// The STL part dialog through its widgets: a new dialog with nothing to cut,
// an STL imported through the open hook, the rotations number applied, the
// part file saved and opened again, refused files that change nothing, the
// question before unsaved work is left, the track bar and the cut menu.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CStlPart.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include "tests/support/DialogControls.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPart.h"
#include "ui/framework/EditControls.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

using dialog_test::Control;

// The asserts return from this helper, not from the test that called it: a hidden or disabled
// widget is recorded as a failure and the caller goes on with its next line. The widget must
// really be on screen, so the dialog has to be shown and laid out first.
void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// A menu command of the dialog's menu bar, as a click on its item does.
void Command(QWidget& dialog, int id)
{
    // Actions are looked up by object name, "cmd" plus the command id, so 57603 becomes
    // "cmd57603". The enabled state is asserted before the call because triggering a disabled
    // QAction does nothing, and the test would then fail later for an unclear reason.
    auto* action = dialog.findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

fs::path Cube()
{
    return TestDataFolder() / "mesh" / "cube10.stl";
}

// The preview switch and the reporter are global and outlive each test, so the fixture sets them
// before it builds the dialog. A leftover message or file name would otherwise leak into the next
// test.
class StlPartDialog : public testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = true;
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        // With false the dialog takes a question as answered No, so a test that wants to leave
        // unsaved work has to set true itself.
        TestReporter().answer = false;
        TestReporter().chosenFile.clear();
        TestReporter().chosenSaveFile.clear();
        dialog = std::make_unique<CDialStlPart>();
        ASSERT_TRUE(ShowSettled(*dialog, {1400, 900}, dialog->Preview2D()));
    }
    void TearDown() override { C3DPreviewWnd::Disable3DSwitch() = false; }
    void Import(const fs::path& file)
    {
        // The file name has to be in place before the command runs, because the open hook is asked
        // for it while the trigger is still executing.
        TestReporter().chosenFile = file.string();
        Command(*dialog, 34385);
    }
    bool Asked(int id) const
    {
        // Searches all messages since the last clear, so a negative result also covers the earlier
        // steps of the test, not just the last click.
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id && m.question)
                return true;
        return false;
    }
    bool Told(int id) const
    {
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id && !m.question)
                return true;
        return false;
    }
    std::unique_ptr<CDialStlPart> dialog;
};

}  // namespace

TEST_F(StlPartDialog, NewDialogHasNothingToCut)
{
    EXPECT_EQ(Control<QPushButton>(*dialog, 1)->text(), "Cut/Mill");
    // Button 1 is disabled too: without a solid there is nothing to open the cut menu for.
    for (int id : {1, 1026, 2407, 2408, 2409, 2410, 2411, 2502})
        EXPECT_FALSE(Control(*dialog, id)->isEnabled()) << id;
    EXPECT_FALSE(dialog->findChild<QAction*>("cmd57603")->isEnabled());
    // Only the dotted axis.
    EXPECT_EQ(dialog->Preview2D()->drawing->GetCurves()->GetSize(), 1);
    EXPECT_EQ(dialog->Preview3D(), nullptr);
    // Nothing changed: Cancel closes without asking.
    Click(*dialog, 2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(Asked(64773));
}

TEST_F(StlPartDialog, ImportApplySaveAndOpen)
{
    Import(Cube());
    CStlPart& part = dialog->Part();
    // Six square faces of two triangles each give 12. This is an assert because the later steps
    // make no sense without the solid.
    ASSERT_EQ(part.solid.triangles.GetSize(), 12);
    // The import already computes the rotations, one for each counted by the part, before Apply is
    // pressed for the first time.
    EXPECT_EQ(part.rotations.GetSize(), part.rotationsNumber);
    EXPECT_TRUE(Control(*dialog, 1026)->isEnabled());
    EXPECT_TRUE(dialog->IsModified());
    EXPECT_FALSE(dialog->Caption().empty());

    // Two rotations are raised to three.
    Retype(Control<CEditInt>(*dialog, 2380), "2");
    // Typing alone leaves the part as it was; this button takes the number over, and also writes
    // the corrected 3 back into the field.
    Click(*dialog, 1026);
    EXPECT_EQ(Control<CEditInt>(*dialog, 2380)->text(), "3");
    EXPECT_EQ(part.rotations.GetSize(), 3);
    // The track bar counts from zero, so three rotations give the positions 0 to 2.
    EXPECT_EQ(dialog->RotationSlider()->maximum(), 2);

    // The track bar picks the rotation the caption names.
    QSlider* slider = dialog->RotationSlider();
    slider->setFocus();
    // One key press moves the bar from 0 to 1. With three rotations the step is 360 / 3 = 120
    // degrees, which the caption must then show for the second one.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 1);
    const std::string second = dialog->Caption();
    EXPECT_NE(second.find("Actual rotation = 120.00"), std::string::npos) << second;

    // Saved: the modified flag goes and Cancel no longer asks.
    const fs::path file = TestHome() / "cube.pstl";
    TestReporter().chosenSaveFile = file.string();
    Command(*dialog, 57603);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(dialog->IsModified());

    // A second dialog reads the file while the first stays open, so the values below can come from
    // the file alone and the first is still there for the Cancel check at the end.
    CDialStlPart reopened;
    ASSERT_TRUE(ShowSettled(reopened, {1400, 900}, reopened.Preview2D()));
    TestReporter().chosenFile = file.string();
    Command(reopened, 57601);
    EXPECT_EQ(reopened.Part().solid.triangles.GetSize(), 12);
    EXPECT_EQ(reopened.Part().rotationsNumber, 3);
    EXPECT_EQ(reopened.Part().rotations.GetSize(), 3);
    EXPECT_EQ(Control<CEditInt>(reopened, 2380)->text(), "3");
    EXPECT_TRUE(Control(reopened, 1026)->isEnabled());
    // Opening a part file here counts as unchanged work, unlike the STL import, which sets the
    // flag.
    EXPECT_FALSE(reopened.IsModified());

    Click(*dialog, 2);
    EXPECT_FALSE(Asked(64773));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(StlPartDialog, RefusedFilesLeaveThePartAsItWas)
{
    Import(Cube());
    // A reference to the dialog's own part, so a file taken over halfway would show up in the
    // checks below.
    CStlPart& part = dialog->Part();
    ASSERT_EQ(part.rotations.GetSize(), part.rotationsNumber);
    const int rotations = part.rotations.GetSize();
    // Index 1 is used because the angle of a later rotation depends on how many there are.
    const double first = part.rotations[1].angle;

    const fs::path badPart = TestHome() / "damaged.pstl";
    // The text starts with a zip signature but has no archive behind it. The space after \x04 also
    // ends the hex escape in the literal.
    WriteBytes(badPart, "PK\x03\x04 not an archive at all");
    const fs::path badStl = TestHome() / "damaged.stl";
    // A text STL that breaks off inside its first facet: the vertex has two coordinates instead of
    // three and the loop is never closed.
    WriteBytes(badStl, "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n");
    struct Case {
        const char* name;
        int command;
        fs::path file;
    };
    // Both cases run on the same part, one after the other. Clearing the messages in each round
    // makes the refusal message provably its own.
    for (const Case& c : {Case{"part file", 57601, badPart}, Case{"stl", 34385, badStl}}) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        TestReporter().chosenFile = c.file.string();
        Command(*dialog, c.command);
        EXPECT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(part.solid.triangles.GetSize(), 12);
        EXPECT_EQ(part.rotations.GetSize(), rotations);
        EXPECT_DOUBLE_EQ(part.rotations[1].angle, first);
    }
}

TEST_F(StlPartDialog, CancelAfterAnEditAsks)
{
    Import(Cube());
    // No comes first, since the dialog must survive it for the second click, where Yes closes it.
    TestReporter().answer = false;
    Click(*dialog, 2);
    EXPECT_TRUE(Asked(64773));
    EXPECT_TRUE(dialog->isVisible());
    TestReporter().answer = true;
    Click(*dialog, 2);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(StlPartDialog, CutMenuItemsWaitForTheirDialogs)
{
    Import(Cube());
    QMenu* menu = dialog->CutMenu();
    int milled = 0;
    // The port is static and shared by the dialogs of this class, so it is emptied here in case
    // something set it before. With no hooks the four items must be disabled.
    CDialStlPart::SetCutMenuPort({});
    Click(*dialog, 1);
    // The click returns while the menu is open, so the test waits for it to show before looking at
    // its items.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    for (int id : {34403, 34404, 34405, 34406})
        EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("cmd%1").arg(id))->isEnabled()) << id;
    // Hidden so that the next wait sees the menu opened anew and not still showing from the first
    // click.
    menu->hide();

    StlCutMenuPort port;
    // Just one hook is filled: 34406 must become enabled while 34403 stays disabled. The same menu
    // object has to follow a port set after it was built.
    port.mill = [&milled](QWidget*, const CStlPart& part, const fs::path&) { milled = part.solid.triangles.GetSize(); };
    CDialStlPart::SetCutMenuPort(port);
    Click(*dialog, 1);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QAction* mill = menu->findChild<QAction*>("cmd34406");
    EXPECT_TRUE(mill->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>("cmd34403")->isEnabled());
    // The item's rectangle is in menu coordinates, hence the click goes to the menu itself. The
    // hook turns milled from 0 into the 12 triangles.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(mill).center());
    EXPECT_EQ(milled, 12);
    // The hook holds a reference to the local counter, so it must be gone before the test returns.
    CDialStlPart::SetCutMenuPort({});
}

// The dialog works directly on a part handed in by a caller. Such a dialog shows "OK" in place of
// "Cut/Mill" and leaves the question of saving to that caller.
TEST(StlPartDialogCallerPart, OkEndsAtOnceAndCancelNeverAsks)
{
    C3DPreviewWnd::Disable3DSwitch() = true;
    TestReporter().messages.clear();
    CStlPart part;
    part.solid.MakeBox(20, 20, 30);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
    part.rotationsNumber = 4;
    // The rotation number must be set before this call, which builds the rotations the dialog's
    // track bar is sized from.
    ASSERT_TRUE(part.Compute());
    for (int button : {1, 2}) {
        CDialStlPart dialog(&part);
        ASSERT_TRUE(ShowSettled(dialog, {1400, 900}, dialog.Preview2D()));
        EXPECT_EQ(Control<QPushButton>(dialog, 1)->text(), "OK");
        // The second round starts with the 5 rotations applied in the first, so its maximum is 4.
        EXPECT_EQ(dialog.RotationSlider()->maximum(), part.rotations.GetSize() - 1);
        Retype(Control<CEditInt>(dialog, 2380), "5");
        Click(dialog, 1026);
        Click(dialog, button);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), button == 1 ? QDialog::Accepted : QDialog::Rejected);
        // OK must end the dialog and not open the cut menu, as the same button does in a dialog
        // with its own part.
        EXPECT_FALSE(dialog.CutMenu()->isVisible());
    }
    for (const ReportedMessage& m : TestReporter().messages)
        EXPECT_FALSE(m.question) << m.id << " " << m.text;
    // Applied changes stay on the caller's part even though the last round ended with Cancel.
    EXPECT_EQ(part.rotations.GetSize(), 5);
    C3DPreviewWnd::Disable3DSwitch() = false;
}
