// A VBScript macro made the user command M_SQUARE, bound to Ctrl+Q in the hot
// keys manager and given the alias SQ in the aliases manager, all through the
// real menus and dialogs; both draw the square in the drawing window, one
// Undo takes a run back, and Escape ends a script that loops for ever while
// the window stays live.

#include "cad/commands/CadViewCore.h"
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CHotKeyTable.h"
#include "core/settings/CScriptCommandTable.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"
#include "scripting/CScriptRunner.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "app/ScriptPorts.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/WidgetInput.h"
#include "tests/support/TestSupport.h"
#include "ui/scripting/CDialAliases.h"
#include "ui/scripting/CDialHotKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

namespace fs = std::filesystem;

// Clicks the row whose column holds the text.
void ClickRow(QTreeWidget* list, int column, const QString& text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == text) {
            // Scrolling comes first because visualItemRect gives viewport coordinates: a row
            // further down the list would have its centre outside the visible part and the click
            // would miss it.
            list->scrollToItem(list->topLevelItem(i));
            const QRect r = list->visualItemRect(list->topLevelItem(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            return;
        }
    // ADD_FAILURE marks the test as failed but doesn't stop it, so the caller goes on with nothing
    // selected.
    ADD_FAILURE() << "no row " << text.toStdString();
}

// Searches all descendants and gives null when no control carries the id. Callers static_cast the
// result, so both the id and the widget type they name must match the dialog.
QWidget* ByControlId(QDialog& dialog, int id)
{
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (CContextDialog::ControlId(w) == id)
            return w;
    return nullptr;
}

// The command, hot key and alias tables are global, so SetUp points them at the test home and
// TearDown empties the last two. A fatal failure in SetUp skips the test body, but TearDown still
// runs.
class ScriptCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path macros = TestHome() / "Macro";
        // Four points give three sides and "C" closes the figure, so each finished run of Square
        // adds 4 lines, the number the waits below count on. Forever has no exit of its own and
        // ends only when stopped from outside.
        WriteBytes(macros / "square.vbs", "' Draws a square of side 10 at the origin\n"
                                          "Sub Square\n"
                                          "  SendCommand \"LINE\"\n"
                                          "  SendPoint 0, 0\n"
                                          "  SendPoint 10, 0\n"
                                          "  SendPoint 10, 10\n"
                                          "  SendPoint 0, 10\n"
                                          "  SendCommand \"C\"\n"
                                          "End Sub\n"
                                          "Sub Forever\n"
                                          "  Do: Loop\n"
                                          "End Sub\n");
        GetScriptCommandTable().SetMacroFolder(macros);
        fs::create_directories(TestHome() / "UserCommands");
        GetScriptCommandTable().Load(TestHome() / "UserCommands");
        // A negative result means that the command was not added, and then the tests would have
        // nothing to run.
        ASSERT_GE(
            GetScriptCommandTable().AddCommand("M_SQUARE", (macros / "square.vbs").string(), "Square", 0, "Square"), 0);
        ASSERT_GE(
            GetScriptCommandTable().AddCommand("M_FOREVER", (macros / "square.vbs").string(), "Forever", 0, "Forever"),
            0);
        // The path is set before anything is bound, so that OK in the hot keys manager writes to
        // the test home, where the test then looks for the file.
        GetHotKeyTable().SetFilePath(TestHome() / "CadKeys.acc");
        GetHotKeyTable().Clear();
        GetAliasTable().SetFilePath(TestHome() / CAliasTable::kFileName);
        GetAliasTable().RemoveAll();
        // The file must be on disk before Load, which is given the folder and not the file.
        WriteBytes(TestHome() / CCommandCatalogue::kFileName, "\"LINE\",\"Line\",33832,6\n");
        GetCommandCatalogue().Load(TestHome());
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        m_child = m_frame.FileNew();
        ASSERT_NE(m_child, nullptr);
        m_scripts = std::make_unique<CScriptPorts>(m_frame);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The ports were built on m_frame, so they go while it still exists. Resetting an empty
        // pointer does nothing, which covers a SetUp that stopped early.
        m_scripts.reset();
        // A process-wide setting that the first test turns on; left at 1 it would carry over into
        // the next test.
        FullUndoScript() = 0;
        GetHotKeyTable().Clear();
        GetAliasTable().RemoveAll();
    }
    CViewCad* View() const { return m_child->GetView(); }
    // Skips null entries and erased curves, which can still sit in the list, so the list's size
    // can't stand in for this count after an Undo.
    int LiveLines() const
    {
        CQVKCurves& curves = *m_child->GetDocument()->GetDrawing()->GetCurves();
        int n = 0;
        for (int i = 0; i < curves.GetSize(); ++i)
            if (CCurve* c = curves.GetAt(i); c && !c->IsErased() && c->GetKind() == CurveKind::Line)
                ++n;
        return n;
    }
    void Choose(const char* menuName, int id) { shell_test::ChooseCommand(m_frame, {menuName}, id); }
    void Type(const QString& line)
    {
        CViewCad_EditPanel* pane = m_child->GetEditPanel();
        pane->setFocus();
        QTest::keyClicks(pane, line);
        QTest::keyClick(pane, Qt::Key_Return);
    }
    // qWaitFor handles events while it polls, so the script can go on and finish; the result is
    // false if one is still running after 10 seconds.
    bool RunsEnded()
    {
        return QTest::qWaitFor([&] { return m_scripts->Runner().RunningCount() == 0; }, 10000);
    }

    // Members are destroyed in reverse order, so with the frame declared first the ports can't
    // outlive it.
    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
    std::unique_ptr<CScriptPorts> m_scripts;
};

TEST_F(ScriptCommands, CtrlQAndTheAliasSqRunTheMacroAndOneUndoTakesItBack)
{
    // With this at 1 a whole run counts as one undo step: the single Ctrl+Z at the end must remove
    // four lines, not one.
    FullUndoScript() = 1;
    // Hot keys manager: filter "Macro", M_SQUARE, Ctrl+Q, Associate, OK.
    bool answered = false;
    // The answer is set up before the menu command, because Choose doesn't return until the modal
    // dialog is closed. The flag then tells whether the dialog appeared at all.
    AnswerDialog<CDialHotKeys>(
        &m_frame,
        [](CDialHotKeys& dialog) {
            auto* filter = static_cast<QComboBox*>(ByControlId(dialog, CDialHotKeys::kFilter));
            filter->setCurrentIndex(filter->findText("Macro"));
            auto* commands = static_cast<QTreeWidget*>(ByControlId(dialog, CDialHotKeys::kCommands));
            // Only the user commands under "Macro".
            EXPECT_EQ(commands->topLevelItemCount(), 2);
            ClickRow(commands, 0, "M_SQUARE");
            ClickRow(static_cast<QTreeWidget*>(ByControlId(dialog, CDialHotKeys::kShortcuts)), 0, "Ctrl+Q");
            // Associate joins the command and the shortcut selected at that moment, so both rows
            // must be clicked first.
            QTest::mouseClick(static_cast<QPushButton*>(ByControlId(dialog, CDialHotKeys::kAssociate)), Qt::LeftButton);
            ClickButtonBox(dialog, QDialogButtonBox::Ok);
        },
        answered);
    Choose("CadMenu_Tools", 33559);
    ASSERT_TRUE(answered);
    // This goes from the command to its shortcut and back, which proves that a binding exists but
    // not which keys it has; the Ctrl+Q press further down proves that.
    EXPECT_EQ(GetHotKeyTable().GetCommand(GetHotKeyTable().FindShortcut("M_SQUARE")), "M_SQUARE");
    EXPECT_TRUE(fs::exists(TestHome() / "CadKeys.acc"));

    // Aliases manager: "sq" typed into M_SQUARE's alias cell is stored "SQ".
    answered = false;
    AnswerDialog<CDialAliases>(
        &m_frame,
        [](CDialAliases& dialog) {
            CAliasListCtrl* list = dialog.List();
            // The row is looked up by name, so the test doesn't depend on the order of the list;
            // -1 stays when the command isn't listed.
            int row = -1;
            for (int i = 0; i < list->RowCount(); ++i)
                if (list->CellText(i, 0) == "M_SQUARE")
                    row = i;
            ASSERT_GE(row, 0);
            ASSERT_TRUE(list->BeginCellEdit(row, CAliasListCtrl::kAlias));
            QTest::keyClicks(list->GetEditControl(), "sq");
            QTest::keyClick(list->GetEditControl(), Qt::Key_Return);
            EXPECT_EQ(list->CellText(row, CAliasListCtrl::kAlias), "SQ");
            ClickButtonBox(dialog, QDialogButtonBox::Ok);
        },
        answered);
    Choose("CadMenu_Tools", 33793);
    ASSERT_TRUE(answered);
    EXPECT_EQ(GetAliasTable().CommandOf("SQ"), "M_SQUARE");
    EXPECT_NE(ReadBytes(TestHome() / CAliasTable::kFileName).find("\"M_SQUARE\",\"SQ\""), std::string::npos);

    // Ctrl+Q in the drawing window.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Q, Qt::ControlModifier);
    // The script goes on after the key press has returned, so the lines are waited for and not
    // counted at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LiveLines() == 4; }, 10000)) << LiveLines();
    // The fourth line can appear before the run is over. Waiting for the end keeps "SQ" from being
    // typed while the first script is still active.
    ASSERT_TRUE(RunsEnded());
    // The alias typed on the command line.
    Type("SQ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return LiveLines() == 8; }, 10000)) << LiveLines();
    ASSERT_TRUE(RunsEnded());
    // One Undo per run.
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(LiveLines(), 4);
}

TEST_F(ScriptCommands, EscapeEndsAnEndlessLoopWhileTimersKeepTicking)
{
    Type("M_FOREVER");
    int ticks = 0;
    // The ticks need the event loop: five at 10 ms can arrive only if the endless script leaves
    // the window's thread free.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    EXPECT_EQ(m_scripts->Runner().RunningCount(), 1);
    // The document refuses to close while the script runs.
    EXPECT_FALSE(m_child->GetDocument()->OnCloseDocument());
    // Type left the focus in the edit panel, so it is moved back to the drawing window before
    // Escape.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_TRUE(RunsEnded());
    // The view's core keeps a count of its own, which must return to 0 along with the runner's.
    EXPECT_EQ(View()->GetCore().Script().running, 0);
}

// A JScript macro that fills an array of two thousand million elements, run
// from the command line: Escape in the drawing window stops it.
TEST_F(ScriptCommands, EscapeStopsAJScriptFillingAHugeArray)
{
    const fs::path file = TestHome() / "Macro" / "fill.js";
    // The fill is one built-in call, so no script statement ends while it works, unlike the Do
    // loop above, which keeps passing from one round to the next.
    WriteBytes(file, "function Fill() {\n  new Array(2000000000).fill(0);\n  Display(\"filled\");\n}\n");
    ASSERT_GE(GetScriptCommandTable().AddCommand("M_FILL", file.string(), "Fill", 1, "Fill"), 0);
    Type("M_FILL");
    // Gives the script time to get into the fill; the check after it shows that it has neither
    // failed nor finished already.
    QTest::qWait(300);
    ASSERT_EQ(m_scripts->Runner().RunningCount(), 1);
    View()->setFocus();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(View(), Qt::Key_Escape);
    // EXPECT and not ASSERT, so the time is printed even when the script failed to stop.
    EXPECT_TRUE(RunsEnded());
    std::printf("the fill stopped %lld ms after Escape\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(View()->GetCore().Script().running, 0);
}

}  // namespace
