// The options, snaps and multi-line text sheets chosen from the drawing
// window's menus and filled in with the mouse and keyboard as a user does.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "cad/commands/CommandDialogs.h"
#include "ui/views/CadMenuCommands.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "ui/framework/CContextDialog.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"
#include "ui/styles/COpzioniSheet.h"
#include "ui/styles/CSnapsSheet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <numbers>

using namespace shell_test;

namespace {

// Two drawings are open so that a test can tell a change made to every drawing from one made only
// to the active one. Menu commands act on the one opened last, m_children.back().
class SettingsSheetsMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options are global: they are kept for TearDown and reset to defaults, so the
        // expected values don't depend on tests run earlier.
        m_saved = GetOptions();
        GetOptions() = COpzioni();
        m_frame.show();
        for (int i = 0; i < 2; ++i) {
            CChildFrameCad* child = m_frame.FileNew();
            ASSERT_NE(child, nullptr);
            m_children.push_back(child);
        }
        QApplication::processEvents();
    }
    void TearDown() override { GetOptions() = m_saved; }

    void ChooseTools(int id) { Choose({"CadMenu_Tools"}, id); }
    // Opens the menu bar's menu, then the submenus, and clicks the item, all with the mouse.
    void Choose(std::vector<const char*> menus, int id) { shell_test::ChooseCommand(m_frame, menus, id); }

    COpzioni m_saved;
    // Declared before the frame, so it is in place before the frame and its drawings are made.
    DefaultSheet m_sheet;
    CMainFrame m_frame{"Ombrix"};
    std::vector<CChildFrameCad*> m_children;
};

// The click can be refused by the page being left, and the last check then fails. A test that
// expects a refusal has to click the tab bar itself.
void ShowTab(QWidget* sheet, int index)
{
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

// The search stays within one page because ids repeat across pages: 2125 is one field on page 1 of
// the options and another on page 3.
QWidget* ControlOf(QWidget* page, int id)
{
    for (QWidget* w : page->findChildren<QWidget*>())
        if (CContextDialog::ControlId(w) == id)
            return w;
    return nullptr;
}

void TypeInto(QWidget* page, int id, const QString& text)
{
    // The cast gives null both for a missing control and for one that isn't a line edit, so one
    // check covers both.
    auto* edit = qobject_cast<QLineEdit*>(ControlOf(page, id));
    ASSERT_NE(edit, nullptr) << id;
    QTest::mouseDClick(edit, Qt::LeftButton);
    // A double click may select only a part of the text, so the rest is selected too before it is
    // deleted.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void ClickControl(QWidget* page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(ControlOf(page, id));
    ASSERT_NE(button, nullptr) << id;
    // A box takes a click on its box or label, not on the empty rest of its row.
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      box ? QPoint(6, button->height() / 2) : button->rect().center());
}

// In the tests below 1 is OK and 2 is Cancel; Apply has its own constant.
void PressSheetButton(QWidget* window, int id)
{
    auto* sheet = qobject_cast<CContextPropertySheet*>(window);
    ASSERT_NE(sheet, nullptr);
    QPushButton* b = sheet->Button(id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

QWidget* TabPage(QWidget* sheet, int index)
{
    return sheet->findChild<QTabWidget*>()->widget(index);
}

}  // namespace

TEST_F(SettingsSheetsMenus, OptionsHalveSizesFloorTheBackupAndTrimEveryOpenDrawingsUndo)
{
    for (CChildFrameCad* child : m_children) {
        CCadDrawing* d = child->GetDocument()->GetDrawing();
        // The depth is raised first, so that none of the eight steps is dropped while they are
        // pushed.
        d->SetUndoDepth(50);
        for (int i = 0; i < 8; ++i) {
            d->SetUndoAction(UndoAction::Modify);
            d->PushUndo();
        }
        // Eight pushes give nine entries, because the history holds one state more than it has
        // steps.
        ASSERT_EQ(d->GetUndoHistory().UndoCount(), 9u);
    }
    WhenModal("COpzioniSheet", [](QWidget* sheet) {
        ShowTab(sheet, 1);
        QWidget* grips = TabPage(sheet, 1);
        // The page shows the stored half sizes doubled.
        EXPECT_EQ(qobject_cast<QLineEdit*>(ControlOf(grips, 2120))->text(), "12");
        // Sizes are halved on the way back with the fraction dropped, so 7 is stored as 3. The
        // half of 1 would be 0, and the lowest value allowed, 2, is stored instead.
        TypeInto(grips, 2120, "1");
        TypeInto(grips, 2125, "7");
        ShowTab(sheet, 3);
        QWidget* more = TabPage(sheet, 3);
        // Both fields get 5: the backup interval is raised to its minimum of 10 seconds, while the
        // undo depth is taken as typed.
        TypeInto(more, 2125, "5");
        TypeInto(more, 2126, "5");
        PressSheetButton(sheet, 1);
    });
    ChooseTools(34061);
    const COpzioni& o = GetOptions();
    EXPECT_EQ(o.GripSizePixel, 2);
    EXPECT_EQ(o.GripSizePixelT4, 3);
    EXPECT_EQ(o.SecondsBetweenBackupsCad, 10);
    EXPECT_EQ(o.MaxNumUndo, 5);
    for (CChildFrameCad* child : m_children) {
        // The sheet was opened from one drawing, yet both histories must shrink at once from nine
        // entries to six, without waiting for the next push.
        CDrawingUndoHistory& h = child->GetDocument()->GetDrawing()->GetUndoHistory();
        EXPECT_EQ(h.GetDepth(), 5);
        EXPECT_EQ(h.UndoCount(), 6u);  // five steps and the state they undo to
    }
}

TEST_F(SettingsSheetsMenus, OptionsCancelRestoresButKeepsWhatWasApplied)
{
    // Stands in for the colour dialog with a fixed answer, so no second modal window opens over
    // the sheet. The chooser is static and has to be removed again at the end of the test.
    COpzioniSheet::SetColourChooser([](QWidget*, uint32_t) { return std::optional<uint32_t>(0x123456u); });
    const uint32_t before = GetOptions().CadBGColor;
    // A changed colour and size, cancelled: both as they were.
    WhenModal("COpzioniSheet", [](QWidget* sheet) {
        QTest::mouseClick(ControlOf(TabPage(sheet, 0), 2112), Qt::LeftButton);
        EXPECT_EQ(GetOptions().CadBGColor, 0x123456u);  // live while the sheet is open
        ShowTab(sheet, 1);
        TypeInto(TabPage(sheet, 1), 2118, "20");
        PressSheetButton(sheet, 2);
    });
    ChooseTools(34061);
    // The colour had already reached the options while the sheet was open, so Cancel has to put
    // the old one back.
    EXPECT_EQ(GetOptions().CadBGColor, before);
    EXPECT_EQ(GetOptions().PickBoxSizePixel, COpzioni().PickBoxSizePixel);
    // Applied first, then cancelled: the applied values stay.
    WhenModal("COpzioniSheet", [](QWidget* sheet) {
        QTest::mouseClick(ControlOf(TabPage(sheet, 0), 2112), Qt::LeftButton);
        ShowTab(sheet, 1);
        TypeInto(TabPage(sheet, 1), 2118, "20");
        // Apply moves the point that Cancel goes back to: what was entered before it stays, and
        // only the later 40 is dropped.
        PressSheetButton(sheet, CContextPropertySheet::kApplyId);
        TypeInto(TabPage(sheet, 1), 2118, "40");
        PressSheetButton(sheet, 2);
    });
    ChooseTools(34061);
    EXPECT_EQ(GetOptions().CadBGColor, 0x123456u);
    // Half of the applied 20; had the 40 been kept, this would be 20.
    EXPECT_EQ(GetOptions().PickBoxSizePixel, 10);
    COpzioniSheet::SetColourChooser({});
}

TEST_F(SettingsSheetsMenus, SnapsOkWritesGridAngleCursorDirectionAndKindsToTheSettings)
{
    WhenModal("CSnapsSheet", [](QWidget* sheet) {
        QWidget* grid = TabPage(sheet, 0);
        ClickControl(grid, 1859);
        TypeInto(grid, 1005, "120");
        ShowTab(sheet, 3);
        QWidget* object = TabPage(sheet, 3);
        ClickControl(object, 1156);
        ClickControl(object, 1158);
        ShowTab(sheet, 2);
        QWidget* polar = TabPage(sheet, 2);
        // Four angles typed into the list, one of them twice within the tolerance.
        auto* list = qobject_cast<QListWidget*>(ControlOf(polar, 1000));
        for (const char* angle : {"30", "10", "30.00000001", "20"}) {
            ClickControl(polar, 1579);
            // The new item's label is open for typing.
            QLineEdit* editor = nullptr;
            // The editor may open a moment after the click. Looking for a visible one that reads
            // "0.0" tells the new item's editor from any left by an earlier angle. A missing list
            // gives no candidates, and the wait runs out.
            const bool opened = QTest::qWaitFor([&] {
                for (QLineEdit* e : list ? list->viewport()->findChildren<QLineEdit*>() : QList<QLineEdit*>())
                    if (e->isVisible() && e->text() == "0.0")
                        editor = e;
                return editor != nullptr;
            });
            EXPECT_TRUE(opened) << angle;
            // Leaves only the loop, so OK below is still pressed and the modal sheet doesn't stay
            // open.
            if (!opened)
                break;
            editor->selectAll();
            QTest::keyClicks(editor, angle);
            // The list may delete the editor once the edit ends; QPointer turns null then, where a
            // plain pointer would be left dangling.
            const QPointer<QLineEdit> closing(editor);
            QTest::keyClick(editor, Qt::Key_Return);
            // Return ends the edit and closes the editor.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); })) << angle;
        }
        PressSheetButton(sheet, 1);
    });
    ChooseTools(cad_cmd::kSnapsManager);
    const std::string settings = IniFilePath().GetPath().string();
    // Reads the file with an outside tool, so the values are known to be on disk and not just in
    // memory. The tool ends its output with a newline, hence the "\n" in each expected value.
    const auto read = [&](const char* key) { return CommandOutput("crudini --get '" + settings + "' Options " + key); };
    // A grid turned by 120 degrees looks the same as one turned by 120 - 180 = -60, which is
    // stored in radians as -1.04719755. The cursor's cosine follows that angle: cos(-60) is 0.5,
    // where cos(120) would be -0.5.
    EXPECT_EQ(read("GridAngle"), "-1.04719755\n");
    EXPECT_EQ(read("CosCursor"), "0.50000000\n");
    // End point (bit 1) toggled off the kinds a new home starts with, parallel (bit 16384) on.
    const int kinds = (CSnapSwitches::kDefaultObjectSnapKinds & ~0x1) | 0x4000;
    EXPECT_EQ(read("TipoObjectSnap"), std::to_string(kinds) + "\n");
    EXPECT_EQ(read("AbilitaGridSnap"), "1\n");
    const CPointList& angles = GetOptions().PolarSnapAltriAngoli;
    // Typed as 30, 10, 30.00000001 and 20; the near double is dropped and the rest sorted, which
    // leaves 10, 20 and 30 degrees, held in radians in each point's x.
    ASSERT_EQ(angles.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(angles.GetAt(i)->x, (i + 1) * 10.0 * std::numbers::pi / 180.0, 1e-9) << i;
    EXPECT_EQ(GetOptions().PolarSnapUsaAltriAngoli, 1);
    // The open view must follow as well, not only the settings file.
    ViewSwitches& s = m_children.back()->GetView()->GetCore().Switches();
    EXPECT_EQ(s.gridSnap, 1);
    EXPECT_EQ(s.userSnapMask, kinds);
}

TEST_F(SettingsSheetsMenus, SnapsYSpacingZeroKeepsTheGridPageAndCancelChangesNothing)
{
    const std::string settings = IniFilePath().GetPath().string();
    // A missing file is read as empty text here and after the sheet, so a settings file written by
    // a cancelled sheet would show up as a difference.
    const std::string before = std::filesystem::exists(settings) ? ReadBytes(settings) : std::string();
    WhenModal("CSnapsSheet", [](QWidget* sheet) {
        QWidget* grid = TabPage(sheet, 0);
        ClickControl(grid, 1868);  // rectangular: Y may differ
        TypeInto(grid, 1867, "0");
        ShowTab(sheet, 0);
        QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
        // Clicked directly, because ShowTab would report the expected refusal as a failure.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(3).center());
        EXPECT_EQ(sheet->findChild<QTabWidget*>()->currentIndex(), 0);
        PressSheetButton(sheet, 1);  // OK is refused as well
        EXPECT_TRUE(sheet->isVisible());
        // Cancel must close the sheet even with the bad value still in the field, or the menu
        // command would never return.
        PressSheetButton(sheet, 2);
    });
    ChooseTools(cad_cmd::kSnapsManager);
    int refusals = 0;
    // The comparison counts as 1 for each match. Two are expected, one for the refused tab change
    // and one for the refused OK.
    for (const ReportedMessage& m : TestReporter().messages)
        refusals += m.id == 63317 && m.text == "X e Y spacing cannot be null";
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(GetOptions().GridSizeY, COpzioni().GridSizeY);
    EXPECT_EQ(std::filesystem::exists(settings) ? ReadBytes(settings) : std::string(), before);
}

TEST_F(SettingsSheetsMenus, MultilineTextFromTheDrawMenuDropsEmptyEdgeRowsAndAsksForALength)
{
    WhenModal("CDialTestoMultilineaSheet", [](QWidget* window) {
        auto* sheet = qobject_cast<CDialTestoMultilineaSheet*>(window);
        ASSERT_NE(sheet, nullptr);
        ShowTab(sheet, CDialTestoMultilineaSheet::TextPage);
        QPlainTextEdit* text = sheet->TextEdit();
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        // Each row is followed by Return, so the text also ends in an empty row. The empty rows at
        // both ends are dropped, while the blank one between "A\tB" and "C" is kept.
        for (const char* row : {"", "", "A\tB", "  ", "C", "", ""}) {
            QTest::keyClicks(text, row);
            QTest::keyClick(text, Qt::Key_Return);
        }
        ShowTab(sheet, CDialTestoMultilineaSheet::AlignmentPage);
        ClickControl(sheet->PageWidget(CDialTestoMultilineaSheet::AlignmentPage), 1906);  // Fit
        ShowTab(sheet, CDialTestoMultilineaSheet::PlacementPage);
        QWidget* placement = sheet->PageWidget(CDialTestoMultilineaSheet::PlacementPage);
        // A click toggles the box, so it is clicked only when it is off.
        if (!sheet->ForceHorizontal()->isChecked())
            ClickControl(placement, 1141);
        PressSheetButton(sheet, 1);
    });
    Choose({"CadMenu_Draw", "CadMenu_Draw_Text"}, 33841);
    CadViewCore& core = m_children.back()->GetView()->GetCore();
    const MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
    EXPECT_EQ(job.insertionKind, 3);  // Fit, forced horizontal: a point, then a length
    // The first row left after the trimming is already taken out as the current one, with its tab
    // turned into spaces; the others wait in rows, the blank one reduced to an empty string.
    EXPECT_EQ(job.currentRow, "A     B");
    EXPECT_EQ(job.rows, (std::vector<std::string>{"", "C"}));
    EXPECT_NE(core.GetCurrentPrompt().find("Specify text insertion point"), std::string::npos)
        << core.GetCurrentPrompt();
}
