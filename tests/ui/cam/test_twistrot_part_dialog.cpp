// The TwistRot part dialog through its widgets: values corrected by Apply,
// the question before unsaved work is left (Escape never closes), Save as and
// Open of ".ptw" through the file choosers (a damaged file changes nothing),
// "Part.stl" read by admesh, the slider's watermark level, a safe point
// dragged in the 2D preview, the polygon prompt's corrected answers, the cut
// menu's port; the sum window's too small range, its question on Cancel, and
// a polyline drawn by clicks in the drawing window and summed; the section
// shape from a file and from a quarter, the height of a custom profile, the
// corner and smoothing commands with undo, and the view buttons.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "cam/hotwire/FileImporters.h"
#include "cam/parts3d/PolylineSum.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "cam/parts3d/TwistRotMessages.h"
#include "cam/parts3d/TwistRotPartEditor.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/IniFilePath.h"

#include "tests/support/DialogControls.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialSumPolylines.h"
#include "ui/cam/CDialTwistRotDrawCurve.h"
#include "ui/cam/CDialTwistRotPart.h"
#include "ui/framework/CDialInputValue.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>

namespace {

namespace fs = std::filesystem;

using dialog_test::Control;

// The ASSERT lines leave this helper alone, not the test that called it, so a caller that cannot
// go on after a failed click has to check for that itself. The visible and enabled test comes
// first because Qt drops a mouse click on a disabled widget without a word, and the test would
// then fail later at a less telling place.
void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// A missing control gives an empty text instead of a crash, so a comparison with an expected value
// fails and the test runs on.
QString TextOf(QWidget& dialog, int id)
{
    auto* edit = Control<QLineEdit>(dialog, id);
    return edit ? edit->text() : QString();
}

// Opens the dialog's menu of that name from its bar and clicks the command.
void ChooseCommand(QWidget& dialog, const char* menuName, int id)
{
    // The command is reached as a user reaches it: the bar entry is clicked, the popup awaited,
    // then the row clicked. A missing or disabled command therefore fails here and is not
    // triggered behind the menu's back.
    auto* bar = dialog.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    auto* menu = dialog.findChild<QMenu*>(menuName);
    ASSERT_NE(menu, nullptr) << menuName;
    // A menu's title has no widget of its own; its place is the geometry the bar gives to the
    // menu's action.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << menuName;
    // Commands are found by object name, "Cmd" followed by the id: 57604 is looked up as
    // "Cmd57604".
    QAction* item = menu->findChild<QAction*>(QStringLiteral("Cmd%1").arg(id));
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    const QPoint at = menu->actionGeometry(item).center();
    // The pointer moves onto the row before the press, so that the menu is already tracking that
    // row when the click comes.
    MovePointer(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    // Lets events the command has queued run before the caller looks at the dialog. A command that
    // opens a prompt still needs a wait on the prompt's own flag.
    QApplication::processEvents();
}

// Whether the menu's command shows as checked.
void ExpectChecked(QWidget& dialog, const char* menuName, int id, bool on)
{
    // The menu stays closed here: the check mark is read from the action itself, so the state must
    // already be up to date without opening the menu.
    auto* menu = dialog.findChild<QMenu*>(menuName);
    ASSERT_NE(menu, nullptr) << menuName;
    QAction* item = menu->findChild<QAction*>(QStringLiteral("Cmd%1").arg(id));
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->isChecked(), on) << id;
}

// Clicks a world point of a preview.
void ClickWorld(CChildCadViewer& viewer, const CPoint2D& world, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // The world point is rounded to a whole pixel, so what the viewer receives can differ slightly
    // from the point asked for. Tests that compare the outcome of such a click allow a tolerance
    // for it.
    const QPoint at = viewer.WorldToClient(world);
    MovePointer(viewer.viewport(), at);
    // The viewport gets the events, not the viewer around it, because the coordinates from
    // WorldToClient are used as viewport positions.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, keys, at);
    QApplication::processEvents();
}

// Relies on the shell's "command -v", which exits with 0 when the program is found. The name is
// put into the command as it stands, so pass a plain program name.
bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The number admesh reports after a label.
int AdmeshFigure(const std::string& report, const std::string& label)
{
    // The result is -1 when the label or a number after it is missing, which cannot be mistaken
    // for a reported 0.
    const std::size_t at = report.find(label);
    if (at == std::string::npos)
        return -1;
    // The search starts at the first colon after the label, so digits inside the label are
    // skipped. From "Number of facets : 12800" the colon is found, then the 1, and stoi reads on
    // to 12800. Without a colon both searches end at npos and the result is -1.
    const std::size_t digit = report.find_first_of("0123456789", report.find(':', at));
    return digit == std::string::npos ? -1 : std::stoi(report.substr(digit));
}

// Counts since the messages were last cleared, so the figure adds up within a test: a question
// asked twice gives 2 at the second check.
int Count(int id)
{
    int n = 0;
    for (const ReportedMessage& m : TestReporter().messages)
        n += m.id == id ? 1 : 0;
    return n;
}

// Base of the fixtures below. The reporter, the temporary folder and the cut menu's port are
// global to the process, so they are put into a known state before a test and the port is released
// after it.
class TwistRotPartDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // The 3D pane has tests of its own on a real context.
        C3DPreviewWnd::Disable3DSwitch() = true;
        SetTempFolder(TestHome() / "Temp");
        // The reporter outlives a test. Without this reset, messages would be counted twice and a
        // file chosen by an earlier test could answer a chooser here.
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        TestReporter().chosenFile.clear();
        TestReporter().chosenSaveFile.clear();
        CDialTwistRotPart::SetCutMenuPort({});
    }
    // A port set by a test may hold references to that test's local variables, which are gone once
    // its body ends, so it must not stay installed for the next test.
    void TearDown() override { CDialTwistRotPart::SetCutMenuPort({}); }

    // Call this through ASSERT_NO_FATAL_FAILURE: a failed wait returns from Show alone, and the
    // test would go on clicking in a window that is not ready.
    void Show(QWidget& dialog)
    {
        // A fixed size gives the controls and previews room. The later wait for stable sizes
        // matters because click positions are taken from the current geometry and would miss if
        // the layout still moved.
        dialog.resize(1200, 800);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(WaitForStableSizes({&dialog}));
    }
};

// Follows one change through the whole dialog: typed, corrected, stored in the part, undone, and
// then asked about on closing.
TEST_F(TwistRotPartDialog, ApplyCorrectsTheValuesAndCloseAsksAfterAChange)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    EXPECT_EQ(dialog.windowTitle(), "TwistRot Part management");
    EXPECT_EQ(TextOf(dialog, 2380), "16");
    EXPECT_FALSE(Control(dialog, 57643)->isEnabled());
    // Both values lie below their lower limits. Typing alone leaves them as they are; the click on
    // 1026 raises 2 to 3 and 0 to 0.01.
    Retype(Control<QLineEdit>(dialog, 2380), "2");
    Retype(Control<QLineEdit>(dialog, 2393), "0");
    Click(dialog, 1026);
    EXPECT_EQ(TextOf(dialog, 2380), "3");
    EXPECT_EQ(TextOf(dialog, 2393), "0.01");
    // The corrected values must reach the part as well as the fields, or the panel would show
    // something other than what is generated.
    EXPECT_EQ(dialog.Editor().Part().params.rotationsNumber, 3);
    EXPECT_DOUBLE_EQ(dialog.Editor().Part().params.kxyAxes, 0.01);
    EXPECT_TRUE(Control(dialog, 57643)->isEnabled());

    // Undo brings back the part before the apply.
    Click(dialog, 57643);
    // Undo has to refresh the panel too, and the step taken back becomes available the other way
    // through 57644.
    EXPECT_EQ(TextOf(dialog, 2380), "16");
    EXPECT_TRUE(Control(dialog, 57644)->isEnabled());

    // Escape never closes; Close asks, No keeps the dialog, Yes closes it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // The answer is set before the click because the question is asked while the click is being
    // handled. The undone part still counts as changed: the question comes although the fields
    // show their first values again.
    TestReporter().answers = {false};
    Click(dialog, 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count(twistrot_msg::kExitUnsaved), 1);
    TestReporter().answers = {true};
    Click(dialog, 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Count(twistrot_msg::kExitUnsaved), 2);
}

TEST_F(TwistRotPartDialog, SaveAsAndOpenThroughTheFileChoosers)
{
    const fs::path file = TestHome() / "dialog_part.ptw";
    // A file left by an earlier run would satisfy the existence check below even if nothing were
    // saved.
    fs::remove(file);
    {
        // The first dialog lives in its own block, so it is gone before the second one opens and
        // the values read there must come from the file.
        CDialTwistRotPart dialog;
        ASSERT_NO_FATAL_FAILURE(Show(dialog));
        Retype(Control<QLineEdit>(dialog, 2380), "9");
        Retype(Control<QLineEdit>(dialog, 2386), "45");
        // The typed values are applied before saving, so that the part which goes into the file
        // holds them.
        Click(dialog, 1026);
        TestReporter().chosenSaveFile = file.string();
        ChooseCommand(dialog, "MenuFile", 57604);
        ASSERT_TRUE(fs::exists(file));
        // Saved: Close asks nothing.
        Click(dialog, 2);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Count(twistrot_msg::kExitUnsaved), 0);
    }
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    TestReporter().chosenFile = file.string();
    ChooseCommand(dialog, "MenuFile", 57601);
    // The fields have their own formats: 9 is shown as a whole number, while 45 comes back with
    // two decimals. The count of 9 cuts shows that the part was generated from the loaded values
    // too.
    EXPECT_EQ(TextOf(dialog, 2380), "9");
    EXPECT_EQ(TextOf(dialog, 2386), "45.00");
    EXPECT_EQ(dialog.Editor().Part().GetRealCutCount(), 9);

    // A damaged file: its message, and the part and panel as they were.
    const fs::path damaged = TestHome() / "dialog_damaged.ptw";
    // The first 60 bytes of the good file make the damaged one, so it starts correctly and then
    // breaks off. A loader that filled the part while still reading would leave it half changed.
    WriteBytes(damaged, ReadBytes(file).substr(0, 60));
    // A copy, not a reference, since it is compared with the same part after the failed load.
    const TwistRotParameters before = dialog.Editor().Part().params;
    TestReporter().messages.clear();
    TestReporter().chosenFile = damaged.string();
    ChooseCommand(dialog, "MenuFile", 57601);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_TRUE(dialog.Editor().Part().params == before);
    EXPECT_EQ(TextOf(dialog, 2380), "9");
    // Clears the flag that the closing question depends on, so the test leaves no unsaved work
    // behind.
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotPartDialog, ExportWritesAPartThatAdmeshReads)
{
    if (!HaveTool("admesh"))
        GTEST_SKIP() << "admesh missing";
    const fs::path stl = TestHome() / "export" / "Part.stl";
    fs::create_directories(stl.parent_path());
    // Removed first, so the file that admesh reads is sure to be the one written by this export.
    fs::remove(stl);
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    TestReporter().chosenSaveFile = stl.string();
    ChooseCommand(dialog, "MenuFile", 34381);
    ASSERT_TRUE(fs::exists(stl));
    const std::string report = CommandOutput("admesh '" + stl.string() + "' 2>&1");
    EXPECT_EQ(AdmeshFigure(report, "Number of facets"), 12800) << report;
    // Zero here means that admesh had no edges to mend. If the line were absent from the report,
    // AdmeshFigure would give -1 and the check would fail.
    EXPECT_EQ(AdmeshFigure(report, "Edges fixed"), 0) << report;
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotPartDialog, SliderPicksTheWatermarkLevel)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    // A step of 18.18 on 200 mm: 11 levels.
    bool answered = false;
    // The handler is registered before the command is chosen, because the prompt holds up the
    // caller while it is open and has to be answered from within.
    AnswerDialog<CDialInputLength>(
        &dialog,
        [](CDialInputLength& prompt) {
            Retype(prompt.ValueEdit(), "18.18");
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        answered);
    ChooseCommand(dialog, "MenuRevolution", 34311);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
    // 200 / 18.18 is about 11.001, which gives 11 levels, numbered 0 to 10. The ASSERT guards the
    // level checks below, which rest on that count.
    ASSERT_EQ(dialog.Editor().Part().m_sections.GetSize(), 11);
    QSlider* slider = dialog.Slider();
    EXPECT_EQ(slider->value(), 500);
    // The slider at 500 shows level 5, the middle one of 0 to 10.
    EXPECT_EQ(dialog.WatermarkLevelShown(), 5);
    slider->setFocus();
    // End takes a QSlider to its maximum and Home to its minimum, so the scale runs backwards: the
    // maximum shows level 0 and the minimum level 10.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(dialog.WatermarkLevelShown(), 0);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(dialog.WatermarkLevelShown(), 10);
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotPartDialog, SafePointDraggedStraightUp)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    // The bottom safe point straight above the profile's start first.
    Retype(Control<QLineEdit>(dialog, 2384), "90");
    Click(dialog, 1026);
    // This button puts the preview into its point moving mode, checked below; the clicks on the
    // safe point depend on it.
    Click(dialog, 2532);
    CChildCadViewer2* preview = dialog.Preview2D();
    ASSERT_EQ(preview->pointMoveMode, 1);
    const CTwistRotPart& part = dialog.Editor().Part();
    // Both points are copied before the drag, since the drop is measured from where they were at
    // the start.
    const CPoint2D start = part.GetWorkingEndPoint(0, 0);
    const CPoint2D safe = part.GetSafePoint(0, 0);
    ASSERT_NE(dialog.SafePointIds()[0], -1);
    // The flag is cleared after the Apply above, so that finding it set at the end proves that the
    // drag itself marks the part as changed.
    dialog.Editor().SetModified(false);
    // A drag here is two clicks, not a held button: the first picks up the point, the second puts
    // it down.
    ClickWorld(*preview, safe);
    ASSERT_EQ(preview->pickedId, dialog.SafePointIds()[0]);
    // Dropped with Shift: straight above where it was.
    ClickWorld(*preview, CPoint2D(start.x, start.y + 30), Qt::ShiftModifier);
    const double pixel = preview->GetViewMapping().LengthToWorld(1);
    // The drop is 30 above the start, so the offset becomes 30, give or take the one pixel lost
    // when the world point was rounded for the click.
    EXPECT_NEAR(part.params.safeOffset[0], 30, pixel);
    // The field shows two decimals, which adds up to half of the last digit, 0.005, to the pixel's
    // tolerance.
    EXPECT_NEAR(Control<QLineEdit>(dialog, 2382)->text().toDouble(), 30, pixel + 0.005);
    // With Shift the direction is held, so the angle stays at exactly 90.00 even though the click
    // may land a pixel to the side.
    EXPECT_EQ(TextOf(dialog, 2384), "90.00");
    EXPECT_TRUE(dialog.Editor().Modified());
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotPartDialog, PolygonPromptStoresItsCorrectedAnswers)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    bool edges = false, length = false;
    // Two prompts follow one another from a single command. They are of different types, so each
    // handler answers its own, and both are in place before the command starts.
    AnswerDialog<CDialInputInt>(
        &dialog,
        [](CDialInputInt& prompt) {
            Retype(prompt.ValueEdit(), "2");
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        edges);
    AnswerDialog<CDialInputLength>(
        &dialog,
        [](CDialInputLength& prompt) {
            Retype(prompt.ValueEdit(), "-5");
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        length);
    const IniFilePath ini;
    // The folder of the settings file has to exist before the command can store its answers there.
    fs::create_directories(ini.GetPath().parent_path());
    // Answers the question about the polygon's lower edge, whose count is checked below.
    TestReporter().answers = {true};
    ChooseCommand(dialog, "MenuRevolution", 34327);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edges && length; }));
    QApplication::processEvents();
    // The corrected answers are what gets stored: 2 sides become 3 and a length of -5 becomes 5.
    // The default of 0 in these reads differs from both, so a key that was not written fails the
    // check.
    EXPECT_EQ(ini.IniReadInt(CTwistRotPrompts::kSection, "NumLatiPoligonoRiv", 0), 3);
    EXPECT_DOUBLE_EQ(ini.IniReadDouble(CTwistRotPrompts::kSection, "LenLatoRiv", 0), 5.0);
    EXPECT_EQ(Count(twistrot_msg::kPolygonLowerEdge), 1);
    EXPECT_EQ(dialog.Editor().Part().params.revolutionKind[0], 1);
    // With a polygon as its profile the part no longer takes this control's value, so it is
    // locked.
    EXPECT_FALSE(Control(dialog, 2376)->isEnabled());
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotPartDialog, CutMenuWaitsForItsPort)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    QMenu* menu = dialog.CutMenu();
    // Without a caller's part, button 1 opens the cut menu; with one, as in the test further down,
    // it is the OK button.
    Click(dialog, 1);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    for (QAction* a : menu->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    menu->close();

    int calls = 0;
    // Starts at a kind other than the expected one, so Lathe can come only from the port's call.
    TwistRotCutKind kind = TwistRotCutKind::Stacked;
    int rotations = 0;
    CDialTwistRotPart::SetCutMenuPort(
        [&](QWidget*, TwistRotCutKind k, const CTwistRotPart& part, const std::filesystem::path& file) {
            // The locals are captured by reference, so the port is valid just for this test;
            // TearDown removes it. The file is empty because this part was neither opened from a
            // file nor saved to one.
            ++calls;
            kind = k;
            rotations = part.params.rotationsNumber;
            EXPECT_TRUE(file.empty());
        });
    // There is no click on 1026 after typing. The port still receives 12, so opening or choosing
    // the cut takes over the panel's values first.
    Retype(Control<QLineEdit>(dialog, 2380), "12");
    Click(dialog, 1);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QAction* lathe = menu->findChild<QAction*>("Cmd34404");
    ASSERT_NE(lathe, nullptr);
    ASSERT_TRUE(lathe->isEnabled());
    const QPoint at = menu->actionGeometry(lathe).center();
    MovePointer(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }));
    EXPECT_EQ(kind, TwistRotCutKind::Lathe);
    EXPECT_EQ(rotations, 12);
    // The cut starts from the open dialog and does not close it, unlike OK with a caller's part.
    EXPECT_TRUE(dialog.isVisible());
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotPartDialog, CallersPartReadsCancelAndOk)
{
    CTwistRotPart part;
    part.params.height = 150;
    // The part is generated before it is handed over, so the dialog starts from a complete one of
    // height 150.
    ASSERT_TRUE(part.Generate());
    CDialTwistRotPart dialog(&part);
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    EXPECT_EQ(Control<QPushButton>(dialog, 2)->text(), "Cancel");
    EXPECT_EQ(Control<QPushButton>(dialog, 1)->text(), "OK");
    Retype(Control<QLineEdit>(dialog, 2363), "120");
    Click(dialog, 1026);
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count(twistrot_msg::kExitUnsaved), 0);
    // The caller's own object holds the new height once the dialog was accepted. OK asks nothing,
    // as the change is handed over and not lost.
    EXPECT_EQ(part.params.height, 120);
}

// --- the sum window ----------------------------------------------------------------------------

class SumPolylinesDialog : public TwistRotPartDialog {
protected:
    // A straight upright line at x = 100 and 200 high is the starting curve. Its extents end at
    // exactly 100 on the right, so whatever a sum adds on that side shows up as a larger value.
    void Open(CDialSumPolylines& dialog)
    {
        CCurve line;
        twistrot::SetPolyline(line, {CPoint2D(100, 0), CPoint2D(100, 200)});
        dialog.SetCurve(line);
        ASSERT_NO_FATAL_FAILURE(Show(dialog));
    }
};

TEST_F(SumPolylinesDialog, TooSmallARangeIsRefusedAndCancelAsksAfterASum)
{
    // With 401 sample points the line of 200 mm has 400 steps of 0.5 mm, which makes the range
    // from 10 to 10.5 a single step.
    CDialSumPolylines dialog(401);
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    EXPECT_EQ(TextOf(dialog, 2398), "200.00");
    EXPECT_FALSE(Control(dialog, 2405)->isVisible());
    // Half a millimetre holds one sample step of 401.
    Retype(Control<QLineEdit>(dialog, 2397), "10");
    Retype(Control<QLineEdit>(dialog, 2398), "10.5");
    Click(dialog, 2404);
    EXPECT_EQ(Count(twistrot_msg::kRangeTooSmall), 1);
    // The refusal leaves the curve untouched and adds no undo step; a step that changed nothing
    // would make the undo button misleading.
    EXPECT_DOUBLE_EQ(dialog.Curve().GetExtents().right, 100.0);
    EXPECT_FALSE(Control(dialog, 1449)->isEnabled());
    // Cancel right away would close; after a sum it asks.
    Click(dialog, 2402);
    EXPECT_EQ(TextOf(dialog, 2397), "0.00");
    // Both values are below their limits and are raised when the sum starts: 0 to 1 and 0.001 to
    // 0.01. The sum is then made with the raised values, not refused.
    Retype(Control<QLineEdit>(dialog, 2400), "0");
    Retype(Control<QLineEdit>(dialog, 2401), "0.001");
    Click(dialog, 2404);
    EXPECT_EQ(TextOf(dialog, 2400), "1");
    EXPECT_EQ(TextOf(dialog, 2401), "0.01");
    EXPECT_GT(dialog.Curve().GetExtents().right, 100.0);
    EXPECT_TRUE(Control(dialog, 1449)->isEnabled());
    TestReporter().answers = {false};
    Click(dialog, 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count(twistrot_msg::kCancelSure), 1);
    // Undoing the single sum leaves nothing to lose, so Cancel closes at once and the count of
    // questions stays at 1.
    Click(dialog, 1449);
    Click(dialog, 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Count(twistrot_msg::kCancelSure), 1);
}

TEST_F(SumPolylinesDialog, APolylineDrawnByClicksIsSummed)
{
    CDialSumPolylines dialog(401);
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    bool drawn = false;
    std::size_t points = 0;
    // The point count is taken inside the handler, while the drawing window is still there to be
    // asked.
    AnswerDialog<CDialTwistRotDrawCurve>(
        &dialog,
        [&](CDialTwistRotDrawCurve& draw) {
            // The three clicks are mapped through the viewer's current size, so it must have
            // settled first.
            ASSERT_TRUE(WaitForStableSizes({&draw}));
            CChildCadViewer4& viewer = *draw.Viewer();
            // A bump to the right of the line, bottom to top.
            for (const CPoint2D& p : {CPoint2D(100, 0), CPoint2D(130, 100), CPoint2D(100, 200)})
                ClickWorld(viewer, p);
            points = draw.Points().size();
            Click(draw, 1);
        },
        drawn);
    Click(dialog, 2399);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn; }));
    QApplication::processEvents();
    EXPECT_EQ(points, 3u);
    const CRect2D box = dialog.Curve().GetExtents();
    // The bump stands out 30 from the line at x = 100, and the sum reaches 100 + 30 = 130; adding
    // the full drawn x would give 230. The tolerance of 2 covers clicks rounded to pixels.
    EXPECT_NEAR(box.right, 130.0, 2.0);
    // The height stays exact although the end clicks are rounded too, so the range of the original
    // line decides it, not the drawn points.
    EXPECT_NEAR(box.Height(), 200.0, 1e-9);
    EXPECT_TRUE(Control(dialog, 1449)->isEnabled());
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace

namespace {

TEST_F(TwistRotPartDialog, RotatePromptShowsDegreesAndKeepsRadians)
{
    const IniFilePath ini;
    fs::create_directories(ini.GetPath().parent_path());
    // The stored angle is overwritten first, because the value the prompt opens with is checked
    // below and must not be one kept by another test.
    ini.IniWriteString(CTwistRotPrompts::kSection, "RotateRot", "");
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    // A square section first, then turned by 90 degrees: a new square.
    bool sides = false, side = false, turned = false;
    AnswerDialog<CDialInputInt>(
        &dialog,
        [](CDialInputInt& prompt) {
            Retype(prompt.ValueEdit(), "4");
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        sides);
    AnswerDialog<CDialInputLength>(
        &dialog,
        [](CDialInputLength& prompt) {
            Retype(prompt.ValueEdit(), "80");
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        side);
    // Set before the command, for the question it asks besides its two prompts.
    TestReporter().answers = {true};
    ChooseCommand(dialog, "MenuRotations", 2394);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sides && side; }));
    QApplication::processEvents();
    CTwistRotPart& part = dialog.Editor().Part();
    EXPECT_EQ(part.params.rotationKind, 1);
    // A closed square has five vertices: its four corners and the first one again at the end.
    EXPECT_EQ(twistrot::FlatVertices(part.rotationCurve).size(), 5u);
    const CRect2D square = part.rotationCurve.GetExtents();
    EXPECT_NEAR(square.Width(), square.Height(), 1e-9);
    // The custom section turns the twist mode off and the simple rotation's controls.
    EXPECT_FALSE(Control(dialog, 2380)->isEnabled());

    QString shown;
    AnswerDialog<CDialInputReal>(
        &dialog,
        [&shown](CDialInputReal& prompt) {
            shown = prompt.ValueEdit()->text();
            Retype(prompt.ValueEdit(), "90");
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        turned);
    ChooseCommand(dialog, "MenuRotations", 34322);
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }));
    QApplication::processEvents();
    EXPECT_EQ(shown, "45.00");
    // The prompt shows and takes degrees, but the file keeps radians: 90 is stored as about
    // 1.5708. The small tolerance allows for the value passing through text.
    EXPECT_NEAR(ini.IniReadDouble(CTwistRotPrompts::kSection, "RotateRot", 0), std::numbers::pi / 2, 1e-8);
    // A quarter turn brings a square onto itself, so its width and vertex count must both stay as
    // they were.
    EXPECT_NEAR(part.rotationCurve.GetExtents().Width(), square.Width(), 1e-9);
    EXPECT_EQ(twistrot::FlatVertices(part.rotationCurve).size(), 5u);

    // Back to the simple rotation.
    ChooseCommand(dialog, "MenuRotations", 34297);
    // The simple rotation gives its own controls back, here the number of rotations that the
    // custom section had locked.
    EXPECT_EQ(part.params.rotationKind, 0);
    EXPECT_TRUE(Control(dialog, 2380)->isEnabled());
    dialog.Editor().SetModified(false);
}

// --- generator-curve commands ------------------------------------------------------------------

// A drawing file holding one polyline through the points.
fs::path DrawingWith(const std::string& name, const twistrot::Points& points)
{
    CCadDrawing d;
    // The drawing takes ownership of a curve collection, which has to be attached before GetCurves
    // can be used to add the polyline.
    d.Attach("", std::make_unique<CQVKCurves>());
    twistrot::SetPolyline(*d.GetCurves()->AddNewCurve(nullptr), points);
    const fs::path file = TestHome() / name;
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(d.SaveFile(file.string(), false));
    return file;
}

// The importers' file chooser answers with the file.
void ChooseImportFile(const fs::path& file)
{
    // The path is captured by value because the port is called long after this function has
    // returned. It stays installed until another file is set or TearDown restores the default.
    GetImportPorts().chooseFile = [file](const std::string&, const std::string&, int) {
        return std::optional<ImportFileChoice>(ImportFileChoice{file, 0});
    };
}

double TopOfSections(const CTwistRotPart& part)
{
    // Starts far below any real height, so a part without section points gives -1e30 and fails a
    // comparison instead of passing as 0.
    double top = -1e30;
    for (const auto& s : part.m_sections)
        for (const auto& p : *s)
            top = std::max(top, p->z);
    return top;
}

// Answers the next length prompt with a text.
void AnswerLength(QWidget* owner, const QString& text, bool& answered)
{
    // The text is copied into the handler, which runs after this function has returned. The flag
    // is passed by reference and must outlive the prompt, so it belongs to the calling test.
    AnswerDialog<CDialInputLength>(
        owner,
        [text](CDialInputLength& prompt) {
            Retype(prompt.ValueEdit(), text);
            QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
        },
        answered);
}

class TwistRotCurveCommands : public TwistRotPartDialog {
protected:
    void TearDown() override
    {
        // The import and drawing ports are global, and a test's handler may refer to its locals.
        // Both return to their defaults before the base class releases its own port.
        GetImportPorts() = ImportPorts();
        DrawGeneratorCurvePort() = DrawGeneratorCurve();
        TwistRotPartDialog::TearDown();
    }
};

TEST_F(TwistRotCurveCommands, ClosedPolylineFromAFileBecomesTheSection)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    // A reference to the editor's part, so the checks below see its state after each command
    // without fetching it again.
    CTwistRotPart& part = dialog.Editor().Part();
    ChooseImportFile(DrawingWith(
        "section.vk1", {CPoint2D(10, 10), CPoint2D(110, 10), CPoint2D(110, 70), CPoint2D(10, 70), CPoint2D(10, 10)}));
    ChooseCommand(dialog, "MenuRotations", 34300);
    EXPECT_EQ(part.params.rotationKind, 1);
    // Its own width is kept; the generation sizes it to the part's diameter.
    EXPECT_NEAR(part.params.originalCustomWidth, 100, 1e-9);
    // The rectangle is 100 by 60 and the part's diameter 200, so the generation scales by 200 /
    // 100 = 2 and gets 200 by 120. It is also moved from its centre at x = 60 to 0.
    const CRect2D box = part.rotationCurve.GetExtents();
    EXPECT_NEAR(box.Width(), 200, 1e-9);
    EXPECT_NEAR(box.Height(), 120, 1e-9);
    EXPECT_NEAR(box.Center().x, 0, 1e-9);
    // One cut for each of the four sides.
    EXPECT_EQ(part.GetCutCount(), 4);
    EXPECT_TRUE(dialog.Editor().Generated());
    EXPECT_TRUE(Control(dialog, 57643)->isEnabled());

    // A file that holds no drawing: its message, the part as it was.
    const fs::path bad = TestHome() / "bad.vk1";
    WriteBytes(bad, "this is no drawing");
    // Parameters and shape are kept apart because the section's curve is compared vertex by vertex
    // as well; equal parameters alone would not show a changed curve.
    const TwistRotParameters before = part.params;
    const auto shape = twistrot::FlatVertices(part.rotationCurve);
    TestReporter().messages.clear();
    ChooseImportFile(bad);
    ChooseCommand(dialog, "MenuRotations", 34300);
    EXPECT_FALSE(TestReporter().messages.empty());
    EXPECT_TRUE(part.params == before);
    const auto after = twistrot::FlatVertices(part.rotationCurve);
    // Stops here when the sizes differ, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(after.size(), shape.size());
    for (std::size_t i = 0; i < shape.size(); ++i)
        EXPECT_EQ(after[i].x, shape[i].x) << i;
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotCurveCommands, QuarterFromAFileAndRedrawn)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    CTwistRotPart& part = dialog.Editor().Part();

    // A quarter diamond 50 by 30, sized by the generation to the part's diameter.
    ChooseImportFile(DrawingWith("quarter.vk1", {CPoint2D(150, 20), CPoint2D(100, 50)}));
    ChooseCommand(dialog, "MenuRotations", 34356);
    EXPECT_EQ(part.params.rotationKind, 1);
    // The quarter is 50 wide and is mirrored into a full section 100 wide, the width that is kept.
    // Scaling by 200 / 100 = 2 then puts the right edge at 100 and the top at 30 * 2 = 60.
    EXPECT_NEAR(part.params.originalCustomWidth, 100, 1e-9);
    CRect2D box = part.rotationCurve.GetExtents();
    EXPECT_NEAR(box.right, 100, 1e-9);
    EXPECT_NEAR(box.top, 60, 1e-9);
    EXPECT_EQ(part.GetCutCount(), 4);

    // A quarter too flat to make a section: 64768, the part as it was.
    const TwistRotParameters before = part.params;
    // This quarter is 50 wide but just 0.5 high. It is refused before the part is touched, so the
    // earlier section keeps its top at 60.
    ChooseImportFile(DrawingWith("flat.vk1", {CPoint2D(150, 20), CPoint2D(100, 20.5)}));
    ChooseCommand(dialog, "MenuRotations", 34356);
    EXPECT_EQ(Count(twistrot_msg::kQuarterNotUsable), 1);
    EXPECT_TRUE(part.params == before);
    EXPECT_NEAR(part.rotationCurve.GetExtents().top, 60, 1e-9);

    // Redrawn: the drawing window gets the quarter and hands back a flatter one.
    twistrot::Points shown;
    // Stands in for the drawing window: it notes the curve it is given and hands back another. The
    // quarter is an open curve, so closed must be false.
    DrawGeneratorCurvePort() = [&shown](QWidget*, const CCurve& start, bool closed, CCurve& out) {
        EXPECT_FALSE(closed);
        shown = twistrot::FlatVertices(start);
        twistrot::SetPolyline(out, {CPoint2D(80, 0), CPoint2D(0, 40)});
        return true;
    };
    ChooseCommand(dialog, "MenuRotations", 34357);
    // Guards front and back below. The window gets the quarter at its generated size, from (100,
    // 0) to (0, 60), not the 50 by 30 of the file.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown.front().x, 100, 1e-9);
    EXPECT_NEAR(shown.front().y, 0, 1e-9);
    EXPECT_NEAR(shown.back().x, 0, 1e-9);
    EXPECT_NEAR(shown.back().y, 60, 1e-9);
    // The new quarter of 80 by 40 makes a section 160 wide. The scale is 200 / 160 = 1.25, so the
    // right edge is at 100 again and the top at 40 * 1.25 = 50.
    EXPECT_NEAR(part.params.originalCustomWidth, 160, 1e-9);
    box = part.rotationCurve.GetExtents();
    EXPECT_NEAR(box.right, 100, 1e-9);
    EXPECT_NEAR(box.top, 50, 1e-9);

    // Nothing drawn: 64765.
    DrawGeneratorCurvePort() = [](QWidget*, const CCurve&, bool, CCurve&) { return false; };
    ChooseCommand(dialog, "MenuRotations", 34357);
    EXPECT_EQ(Count(twistrot_msg::kNoValidElement), 1);
    EXPECT_NEAR(part.rotationCurve.GetExtents().top, 50, 1e-9);
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotCurveCommands, HeightOfTheCustomProfileFollowsTheDialog)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    CTwistRotPart& part = dialog.Editor().Part();
    CCurve profile;
    twistrot::SetPolyline(profile, {CPoint2D(50, 0), CPoint2D(70, 50), CPoint2D(50, 100)});
    // The profile is set directly on the part, past the menu, so its kind has to be set as well
    // and the click on 1026 is needed to generate the sections from it.
    ASSERT_EQ(part.SetRevolutionCurve(profile), 1);
    part.params.revolutionKind[0] = 1;
    Click(dialog, 1026);
    // The profile runs from 0 to 100, and in this mode its own height counts, which is why the
    // height field is locked.
    EXPECT_NEAR(TopOfSections(part), 100, 1e-6);
    EXPECT_FALSE(Control(dialog, 2363)->isEnabled());

    // Scaled to the dialog's height: the field opens and its value is the height.
    ChooseCommand(dialog, "MenuRevolution", 34313);
    EXPECT_EQ(part.params.revolutionHeightMode, 1);
    ASSERT_TRUE(Control(dialog, 2363)->isEnabled());
    Retype(Control<QLineEdit>(dialog, 2363), "150");
    Click(dialog, 1026);
    // The same profile is stretched by 150 / 100 = 1.5, so the highest section point must follow
    // the typed value.
    EXPECT_NEAR(TopOfSections(part), 150, 1e-6);
    ExpectChecked(dialog, "MenuRevolution", 34313, true);

    // Off again: the profile's own height.
    ChooseCommand(dialog, "MenuRevolution", 34313);
    EXPECT_EQ(part.params.revolutionHeightMode, 0);
    EXPECT_NEAR(TopOfSections(part), 100, 1e-6);
    // The stored height returns to the profile's 100 as well. If the typed 150 stayed there, the
    // locked field and the sections would disagree.
    EXPECT_NEAR(part.params.height, 100, 1e-6);
    EXPECT_FALSE(Control(dialog, 2363)->isEnabled());
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotCurveCommands, SmoothFilletAndChamferUndoable)
{
    const IniFilePath ini;
    fs::create_directories(ini.GetPath().parent_path());
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    CTwistRotPart& part = dialog.Editor().Part();
    CCurve profile;
    // One corner at (90, 50) between two straight segments, so each command has a single place to
    // act on.
    twistrot::SetPolyline(profile, {CPoint2D(50, 0), CPoint2D(90, 50), CPoint2D(50, 100)});
    ASSERT_EQ(part.SetRevolutionCurve(profile), 1);
    part.params.revolutionKind[0] = 1;
    Click(dialog, 1026);
    // Reads the curve anew at each call, because the commands and undo change it in between.
    const auto segments = [&part] {
        std::vector<CSegment> s;
        part.revolutionCurves[0].GetSegments(s, true);
        return s;
    };
    ASSERT_EQ(segments().size(), 2u);

    // One row per command, with the text typed into its prompt, the settings key that keeps it and
    // the shape expected afterwards.
    struct Case {
        const char* name;
        int id;
        const char* answer;  // nullptr: no prompt
        const char* key;
        std::size_t segments;  // 0: many
        int arcs;
    };
    // Cutting the corner puts a third segment between the two; it is straight for the chamfer and
    // an arc for the fillet. The fillet's -10 must be stored as 10, like the chamfer's. Smoothing
    // has no prompt and breaks the line into many straight pieces.
    const Case cases[] = {
        {"chamfer", 34303, "10", "ChamferMMRiv", 3, 0},
        {"fillet", 34281, "-10", "FilletRMMRiv", 3, 1},
        {"smooth", 34280, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a prompt the flag starts as true, so the wait below ends at once instead of
        // running into its time limit.
        bool answered = c.answer == nullptr;
        if (c.answer)
            AnswerLength(&dialog, c.answer, answered);
        ChooseCommand(dialog, "MenuRevolution", c.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
        QApplication::processEvents();
        const auto s = segments();
        if (c.segments)
            EXPECT_EQ(s.size(), c.segments);
        else
            EXPECT_GT(s.size(), 10u);
        // Tells the fillet from the chamfer, as both leave three segments.
        EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const CSegment& x) { return x.arc != 0; }), c.arcs);
        if (c.key) {
            EXPECT_DOUBLE_EQ(ini.IniReadDouble(CTwistRotPrompts::kSection, c.key, 0), 10.0);
        }
        EXPECT_TRUE(dialog.Editor().Generated());
        // Undo brings back the corner.
        Click(dialog, 57643);
        EXPECT_EQ(segments().size(), 2u);
        // The corner at x = 90 is the rightmost point of the profile and is lost when it is cut or
        // rounded, so a right edge at 90 shows that it is back.
        EXPECT_NEAR(part.revolutionCurves[0].GetExtents().right, 90, 1e-9);
    }
    dialog.Editor().SetModified(false);
}

TEST_F(TwistRotCurveCommands, ViewButtonsKeepOnePresetAndTheirSwitches)
{
    CDialTwistRotPart dialog;
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    // Gathers the ids of all pressed presets, so one comparison shows both that the expected one
    // is down and that no other is.
    const auto checked = [&dialog] {
        std::vector<int> on;
        for (const int id : {1310, 1307, 1308, 1309})
            if (Control<QPushButton>(dialog, id)->isChecked())
                on.push_back(id);
        return on;
    };
    EXPECT_EQ(checked(), std::vector<int>{1310});
    // 1307 comes twice on purpose: a second click on a pressed preset must leave it pressed. The
    // round ends at 1310, which the check after the switches relies on.
    for (const int id : {1307, 1307, 1308, 1309, 1310}) {
        Click(dialog, id);
        EXPECT_EQ(checked(), std::vector<int>{id});
    }
    // The two switches stand apart from the presets and keep their state.
    Click(dialog, 2527);
    EXPECT_TRUE(dialog.Orthogonal());
    Click(dialog, 2528);
    EXPECT_TRUE(dialog.Wireframe());
    EXPECT_EQ(checked(), std::vector<int>{1310});
    // Changing the preset must not reset the switches, and turning one switch off below must leave
    // the other on.
    Click(dialog, 1308);
    EXPECT_TRUE(dialog.Orthogonal());
    Click(dialog, 2527);
    EXPECT_FALSE(dialog.Orthogonal());
    EXPECT_TRUE(dialog.Wireframe());
}

}  // namespace
