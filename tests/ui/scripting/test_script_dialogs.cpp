// The Qt side of scripts: the JScript engine run as the program runs it (own
// thread, calls on the view through the queue), and the parameters, hot keys
// and aliases dialogs through their real widgets.

#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"
#include "scripting/CHost_Proxy.h"
#include "scripting/CScriptRunner.h"
#include "scripting/CUiCallQueue.h"
#include "core/settings/CHotKeyTable.h"
#include "core/settings/CScriptCommandTable.h"

#include "tests/scripting/ScriptRunFixture.h"
#include "ui/scripting/CDialAliases.h"
#include "ui/scripting/CDialHotKeys.h"
#include "ui/scripting/CDialInsertParams.h"
#include "ui/scripting/JsScriptEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Binds the general script fixture to the JScript engine. A test calls Start with the script text,
// then PumpToEnd, which serves the calls queued by the script's thread until the run is over. What
// the script displayed is then read through Boxes.
struct JsFixture : ScriptRunFixture {
    JsFixture() : ScriptRunFixture(ScriptLanguage::JScript, &MakeJsScriptEngine) {}

    // Gives the message texts in the order they were reported. They come from the shared test
    // reporter, not from this fixture, so messages reported by other code would appear here too.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const ReportedMessage& m : TestReporter().messages)
            out.push_back(m.text);
        return out;
    }
};

// A member of Cad can be written bare or through Cad, and both reach the same value: Short = 4 is
// read back as Cad.Short. String is the exception, since the bare name has to stay the language's
// own constructor, which is why typeof String(1) gives "string".
TEST(JScriptRuns, CadMembersAreGlobalsAndStringIsReachedThroughCad)
{
    JsFixture f;
    ASSERT_TRUE(f.Start("function Main() {\n"
                        "  SendCommand(\"LINE\");\n"
                        "  SendPoint(0, 0);\n"
                        "  Cad.SendPoint(10, 0);\n"
                        "  SendCommand(\"\");\n"
                        "  SendDouble(1.5);\n"
                        "  Cad.String = \"abc\";\n"
                        "  Short = 4;\n"
                        "  Display(Cad.String + \" \" + Cad.Short + \" \" + typeof String(1));\n"
                        "  Display(true);\n"
                        "  Display(CreateActiveX(\"Any.Thing\") === null);\n"
                        "}\n"));
    ASSERT_TRUE(f.PumpToEnd());
    EXPECT_EQ(f.Curves().CountLive(), 1);
    // The number sent as 1.5 is echoed in the pane with six decimals.
    EXPECT_TRUE(f.PaneHas("1.500000")) << f.Text();
    // A boolean handed to Display reads "True" with a capital. The last box shows that
    // CreateActiveX answers null for an unknown class instead of throwing.
    EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"abc 4 string", "True", "True"}));
}

// Errors carry description and number as the run text's handler reads them;
// a syntax error gives one box with the line in the user's file.
TEST(JScriptRuns, ErrorsCarryDescriptionAndNumber)
{
    {
        JsFixture f;
        // The mask keeps the low 16 bits of the error number, where the code proper stands: 5009
        // for an undefined name. The upper bits are dropped so that the comparison does not depend
        // on them.
        ASSERT_TRUE(f.Start("function Main() {\n"
                            "  try { missing(); } catch (e) { Display(e.description + \"|\" + (e.number & 0xFFFF)); }\n"
                            "  var fso = new ActiveXObject(\"Scripting.FileSystemObject\");\n"
                            "  Display(fso.OpenTextFile(\"inc.txt\", 1).ReadAll());\n"
                            "}\n"));
        // The script opens the file by its bare name, so it is written to the Macro folder, where
        // such a name is looked up.
        WriteBytes(TestHome() / "Macro" / "inc.txt", "included");
        ASSERT_TRUE(f.PumpToEnd());
        const std::vector<std::string> boxes = f.Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].find("missing"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("|5009"), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[1], "included");
    }
    {
        JsFixture f;
        ASSERT_TRUE(f.Start("function Main() {\n  var x = ;\n}\n"));
        ASSERT_TRUE(f.PumpToEnd());
        const std::vector<std::string> boxes = f.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The faulty statement stands on the second line of the script as the user wrote it, so
        // text added in front by the program must not be counted. The space after the 2 keeps
        // "Line:20" from matching.
        EXPECT_NE(boxes[0].find("\nSrc: JScript\nLine:2 "), std::string::npos) << boxes[0];
    }
}

// The loop body is empty and calls nothing in the program, so the stop cannot wait for the
// script's next call. It has to reach the engine while it is running.
TEST(JScriptRuns, EscapeInterruptsAnEndlessLoop)
{
    JsFixture f;
    ASSERT_TRUE(f.Start("function Main() {\n  while (true) {}\n}\n"));
    // Gives the script's thread time to get into the loop, so that Escape meets a run in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(f.runner.RunningCount(), 1);
    // 27 is the character code of Escape, sent in through the core as a typed key.
    f.core->OnChar(27, true);
    EXPECT_TRUE(f.PumpToEnd());
    EXPECT_TRUE(f.Boxes().empty());  // a stopped run shows no error
}

// Built-ins of arrays that loop over a huge length without running script
// code between elements: Escape stops each (new Array(2000000000).fill(0) ran
// on for minutes, its memory growing). A stopped run shows no error.
TEST(JScriptRuns, EscapeStopsBuiltInsOverHugeArrays)
{
    // The arrays have a length but no elements. NaN never equals a hole, so includes has to search
    // to the end, and forEach skips holes, so its function is not called and offers no point at
    // which to stop.
    const char* const loops[] = {
        "new Array(2000000000).fill(0);",
        "new Array(2000000000).includes(NaN);",
        "new Array(2000000000).forEach(function () {});",
        "new Array(2000000000).concat([1]);",
    };
    for (const char* loop : loops) {
        JsFixture f;
        ASSERT_TRUE(f.Start(std::string("function Main() {\n  ") + loop + "\n  Display(\"ended\");\n}\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Serves calls already waiting in the queue, such as the Display of a loop that ended too
        // soon, before the run is checked to be still going.
        f.ui.ProcessPending();
        ASSERT_EQ(f.runner.RunningCount(), 1) << loop;
        const auto escape = std::chrono::steady_clock::now();
        f.core->OnChar(27, true);
        EXPECT_TRUE(f.PumpToEnd()) << loop;
        // The time is printed for information and not compared with a limit, as it depends on the
        // machine.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - escape).count();
        std::printf("%s stopped %lld ms after Escape\n", loop, static_cast<long long>(ms));
        // No box also means that "ended" was not displayed: the script stopped inside the built-in
        // and did not go on to the next statement.
        EXPECT_TRUE(f.Boxes().empty()) << loop;
    }
}

// The interruptible forms of the built-ins give the built-ins' results, on
// short arrays (the built-ins themselves) and past the length where the
// script's own loops take over.
TEST(JScriptRuns, ArrayBuiltInsKeepTheirResults)
{
    JsFixture f;
    // The long array has 4194305 elements, one more than 2 to the power of 22. fill(1, 10, 20)
    // sets indexes 10 to 19, and fill(2, -3) starts at 4194305 - 3 = 4194302. Chaining the two
    // works just if fill returns the array.
    ASSERT_TRUE(f.Start(
        "function Main() {\n"
        "  Display([1, 2, 3].fill(7, 1).join() + \" \" + [1, NaN].includes(NaN) + \" \" + [].concat([1], 2, "
        "[[3]]).length);\n"
        "  Display([1, 2, 3].map(function (x) { return x * 2; }).join() + \" \" + [4, 5].reduceRight(function (a, b) { "
        "return a + \"-\" + b; }));\n"
        "  var a = new Array(4194305);\n"
        "  a.fill(1, 10, 20).fill(2, -3);\n"
        "  Display([a[9], a[10], a[19], a[20], a[4194301], a[4194302], a[4194304], a.length].join());\n"
        "  Display(a.includes(2) + \" \" + a.includes(3) + \" \" + a.includes(undefined) + \" \" + a.includes(1, "
        "20));\n"
        "  Display(a.some(function (x) { return x === 2; }) + \" \" + Array.prototype.fill.length + \" \" + "
        "Array.prototype.fill.name);\n"
        "  try { Array.prototype.fill.call(null, 1); } catch (e) { Display(e instanceof TypeError); }\n"
        "}\n"));
    ASSERT_TRUE(f.PumpToEnd());
    // Holes join as empty text, so a[9], a[20] and a[4194301] leave gaps between the commas.
    // concat flattens one level, so [1], 2 and [[3]] give length 3. includes(undefined) finds a
    // hole, while includes(1, 20) starts past the last 1. The last box pins length, name and the
    // TypeError on null, so that scripts cannot tell the replacement from the built-in.
    EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"1,7,7 true 3", "2,4,6 5-4", ",1,1,,,2,2,4194305",
                                                   "true false true false", "true 1 fill", "True"}));
}

// Three parameters, values for the first and the third: "1, , 3"; Next on the
// last row acts as OK; Cancel gives nothing.
TEST(ScriptDialogs, ParametersAreJoinedInOrderEmptyOnesIncluded)
{
    CDialInsertParams dialog("Sub F (a, b, c)", {"a", "b", "c"});
    dialog.show();
    // One edit serves the parameters in turn: after each Next it stands for the following row,
    // starting empty here, so the same pointer is typed into again for the third value.
    auto* value = dialog.findChild<QLineEdit*>();
    QPushButton* next = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Next....")
            next = b;
    ASSERT_TRUE(value && next);
    QTest::keyClicks(value, "1");
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::keyClicks(value, "3");
    // Two clicks on Next in a list of three rows have just moved on, and the dialog must still be
    // open.
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(next, Qt::LeftButton);  // past the last row: OK
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The skipped second parameter keeps its place between the commas. Left out, the 3 would be
    // passed as b.
    EXPECT_EQ(dialog.GetResult(), "1, , 3");

    CDialInsertParams cancelled("Sub F (a)", {"a"});
    cancelled.show();
    QTest::keyClicks(cancelled.findChild<QLineEdit*>(), "9");
    cancelled.reject();
    EXPECT_EQ(cancelled.GetResult(), "");
}

// Points the program-wide tables at files in the test home and fills them with two catalogue
// commands, LINE and MOVE, and two macros, M_A and M_B. A failed ASSERT in SetUp keeps the test
// body from running on half-filled tables.
struct TablesFixture : ::testing::Test {
    void SetUp() override
    {
        const fs::path macros = TestHome() / "Macro";
        // One file holds both subs, so the two commands share a path and differ by the name of the
        // sub.
        WriteBytes(macros / "a.vbs", "Sub A\nEnd Sub\nSub B\nEnd Sub\n");
        GetScriptCommandTable().SetMacroFolder(macros);
        fs::create_directories(TestHome() / "UserCommands");
        GetScriptCommandTable().Load(TestHome() / "UserCommands");
        // AddCommand answers with a negative number when it refuses, hence the check for 0 or
        // more.
        ASSERT_GE(GetScriptCommandTable().AddCommand("M_A", (macros / "a.vbs").string(), "A", 0, "Macro A"), 0);
        ASSERT_GE(GetScriptCommandTable().AddCommand("M_B", (macros / "a.vbs").string(), "B", 0, "Macro B"), 0);
        WriteBytes(TestHome() / CCommandCatalogue::kFileName, "\"LINE\",\"Line\",33832,6\n\"MOVE\",\"Move\",33848,8\n");
        GetCommandCatalogue().Load(TestHome());
        GetHotKeyTable().SetFilePath(TestHome() / "CadKeys.acc");
        GetHotKeyTable().Clear();
        GetAliasTable().SetFilePath(TestHome() / CAliasTable::kFileName);
        GetAliasTable().RemoveAll();
    }
    // The tables outlive the test, so bindings left in them would show up in the next one.
    void TearDown() override
    {
        GetHotKeyTable().Clear();
        GetAliasTable().RemoveAll();
    }
};

// Looks a command up by the text of column 0 and gives -1 if it has no row, so callers need not
// know the order of the list.
int RowOf(CAliasListCtrl* list, const char* command)
{
    for (int i = 0; i < list->RowCount(); ++i)
        if (list->CellText(i, 0) == command)
            return i;
    return -1;
}

// Edits the cell as a user would: the old alias is selected so that typing replaces it, and Return
// hands the text over. A failed ASSERT leaves this helper but not the test that called it.
void EditAlias(CAliasListCtrl* list, const char* command, const char* typed)
{
    const int row = RowOf(list, command);
    ASSERT_GE(row, 0) << command;
    ASSERT_TRUE(list->BeginCellEdit(row, CAliasListCtrl::kAlias));
    list->GetEditControl()->selectAll();
    QTest::keyClicks(list->GetEditControl(), typed);
    QTest::keyClick(list->GetEditControl(), Qt::Key_Return);
}

TEST_F(TablesFixture, AliasesAreStoredInCapitalsAndRefusedForKeywordsAndTakenOnes)
{
    CDialAliases dialog;
    dialog.show();
    CAliasListCtrl* list = dialog.List();
    EXPECT_FALSE(list->BeginCellEdit(0, 0));  // only the alias column is edited
    EditAlias(list, "M_A", "sq");
    EXPECT_EQ(list->CellText(RowOf(list, "M_A"), 1), "SQ");
    EXPECT_EQ(GetAliasTable().CommandOf("SQ"), "M_A");
    // Cleared so that the two refusals below are messages 0 and 1: "SQ" is taken, and its message
    // names the owner M_A, while "move" is a command keyword even when typed in small letters.
    TestReporter().messages.clear();
    EditAlias(list, "M_B", "SQ");
    EditAlias(list, "M_B", "move");
    ASSERT_EQ(TestReporter().messages.size(), 2u);
    EXPECT_EQ(TestReporter().messages[0].id, 63325);
    EXPECT_NE(TestReporter().messages[0].text.find("M_A"), std::string::npos);
    EXPECT_EQ(TestReporter().messages[1].id, 63324);
    EXPECT_EQ(list->CellText(RowOf(list, "M_B"), 1), "");
    EXPECT_EQ(GetAliasTable().AliasOf("M_B"), "");
    // Cancel reads the file again: nothing was saved, so the alias is gone.
    dialog.reject();
    // The alias had reached the shared table as soon as it was typed, so Cancel has to undo it
    // there and not just in the list.
    EXPECT_EQ(GetAliasTable().CommandOf("SQ"), "");
}

TEST_F(TablesFixture, HotKeysManagerFiltersMacrosAndCancelReloadsTheFile)
{
    // 27 is the table's own number for the Q key, not the character code of Escape. W further down
    // is 33, six higher, as it is six letters on.
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(27, false, false, true), "LINE");  // Ctrl+Q
    // The binding is saved before the dialog opens, because this file is what Cancel reads back.
    ASSERT_TRUE(GetHotKeyTable().Save());
    CDialHotKeys dialog;
    dialog.show();
    QTreeWidget* commands = nullptr;
    QTreeWidget* shortcuts = nullptr;
    QComboBox* filter = dialog.findChild<QComboBox*>();
    // The two trees are told apart by control id: the one that is not the command list is taken
    // for the shortcuts.
    for (QTreeWidget* t : dialog.findChildren<QTreeWidget*>())
        (CContextDialog::ControlId(t) == CDialHotKeys::kCommands ? commands : shortcuts) = t;
    ASSERT_TRUE(commands && shortcuts && filter);
    EXPECT_EQ(commands->topLevelItemCount(), 4);  // catalogue and user commands
    filter->setCurrentIndex(filter->findText("Macro"));
    ASSERT_EQ(commands->topLevelItemCount(), 2);
    EXPECT_EQ(commands->topLevelItem(0)->text(0), "M_A");
    // Bind Ctrl+W to M_A in the dialog, then Cancel: the file's table is back.
    commands->setCurrentItem(commands->topLevelItem(0));
    for (int i = 0; i < shortcuts->topLevelItemCount(); ++i)
        if (shortcuts->topLevelItem(i)->text(0) == "Ctrl+W")
            shortcuts->setCurrentItem(shortcuts->topLevelItem(i));
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (CContextDialog::ControlId(b) == CDialHotKeys::kAssociate) {
            ASSERT_TRUE(b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
    // Associate writes straight into the shared table, before the dialog is answered.
    EXPECT_EQ(GetHotKeyTable().FindShortcut("M_A"), CHotKeyTable::PackShortcut(33, false, false, true));
    dialog.reject();
    EXPECT_EQ(GetHotKeyTable().FindShortcut("M_A"), -1);
    // LINE still having its key shows that the table was read again from the file. Emptying it
    // would have passed the check on M_A as well.
    EXPECT_EQ(GetHotKeyTable().GetCommandForKeys(27, false, false, true), "LINE");
}

}  // namespace
