/*
 * Checks how settings tables are read, searched and written back: comma-separated records first,
 * then units, shortcuts and script commands. Where a test needs a file, it writes the bytes itself
 * below TestHome(), loads a table and compares the entries, the messages gathered by
 * TestReporter() and, after a change, what is on disk. The parser takes fields off the front of a
 * string, so each call works on what the one before left. Shortcuts are loaded against a script
 * command table, which has to be filled beforehand. Tests that count messages rely on the reporter
 * being empty when they start.
 */
#include "core/settings/CHotKeyTable.h"
#include "core/settings/CScriptCommandTable.h"
#include "core/settings/CUnitsTable.h"
#include "core/settings/CsvRecordParser.h"
#include "core/settings/IniFilePath.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Keeps the texts in the order they were reported, so one comparison checks wording, number and
// order together.
std::vector<std::string> Texts()
{
    std::vector<std::string> t;
    for (const auto& m : TestReporter().messages)
        t.push_back(m.text);
    return t;
}

}  // namespace

// --- records ---------------------------------------------------------------------------

TEST(CsvRecordParser, FieldCases)
{
    const CsvRecordParser p;
    std::string rec = "\"abc\",12\n", text;
    // Parse takes the field and its separator off the record: "abc" and the comma go, and 12 with
    // its line break stays for ParseLong, which then leaves nothing.
    ASSERT_TRUE(p.Parse(rec, text));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(rec, "12\n");
    int32_t n = 0;
    ASSERT_TRUE(p.ParseLong(rec, n));
    EXPECT_EQ(n, 12);
    EXPECT_EQ(rec, "");

    // With a quoting parser, bare text is not an error: the call succeeds with an empty text and
    // moves on past the comma.
    rec = "x,1";
    ASSERT_TRUE(p.Parse(rec, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(rec, "1");

    rec = "\"never closed";
    EXPECT_FALSE(p.Parse(rec, text));
    rec = "";
    EXPECT_FALSE(p.Parse(rec, text));
    double d = 0;
    EXPECT_FALSE(p.ParseDouble(rec, d));
    // A failed number sets the output to -1 and does not leave the 0 it held before.
    EXPECT_EQ(d, -1.0);
    // A number has to be followed by a comma or a line break. The 12 above had its line break;
    // this one ends with the string and is refused.
    rec = "2.5";
    EXPECT_FALSE(p.ParseDouble(rec, d));
    // Four calls above returned false but there are three messages, one of them owed to the bare
    // text that was accepted. A false result therefore does not always come with a message.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Alphanumeric field without delimiter", "Record empty",
                                                 "Record without field separator"}));

    // The last field takes the line break with it, so an empty record tells the caller that the
    // line is used up.
    rec = "\"a\",\"b\"\n";
    ASSERT_TRUE(p.Parse(rec, text));
    ASSERT_TRUE(p.Parse(rec, text));
    EXPECT_EQ(text, "b");
    EXPECT_EQ(rec, "");

    // With 0 as the quote character, text is read as it stands up to the comma. The last field may
    // then end with the string, without a line break.
    const CsvRecordParser plain(',', 0);
    rec = "a b,c";
    ASSERT_TRUE(plain.Parse(rec, text));
    EXPECT_EQ(text, "a b");
    ASSERT_TRUE(plain.Parse(rec, text));
    EXPECT_EQ(text, "c");
    EXPECT_EQ(rec, "");
}

// A double quote inside the text would end the field when read back, so it is written as a single
// quote. The finished record has no comma before its line break, whether it was built with
// AppendText or by hand.
TEST(CsvRecordParser, WritingReplacesQuotesAndEndsTheRecord)
{
    const CsvRecordParser p;
    std::string rec;
    p.AppendText(rec, "say \"hi\"");
    p.AppendText(rec, "x");
    p.EndRecord(rec);
    EXPECT_EQ(rec, "\"say 'hi'\",\"x\"\n");
    std::string rec2 = "1";
    p.EndRecord(rec2);
    EXPECT_EQ(rec2, "1\n");
}

// --- units -----------------------------------------------------------------------------

TEST(CUnitsTable, ReadsUnitsListsAndFinds)
{
    const fs::path f = TestHome() / "Ombrix.uni";
    // The third record has a name and nothing else. It still takes its place in the table, with an
    // empty symbol and -1 as factor, and the incomplete line is reported.
    WriteBytes(f, "\"Millimeters\",\"mm\",1.0,1\r\n\"Meters\",\"m\",1000,0\r\n\"Short\"\r\n");
    const CUnitsTable t(f);
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetName(1), "Meters");
    EXPECT_EQ(t.GetFactor(1), 1000.0);
    EXPECT_EQ(t.GetSymbol(2), "");
    EXPECT_EQ(t.GetFactor(2), -1.0);
    EXPECT_EQ(t.GetSelectionValue(2), -1.0);
    EXPECT_FALSE(TestReporter().messages.empty());
    // The restricted list keeps just the unit whose fourth field is 1: Millimeters has 1, Meters
    // has 0.
    const auto restricted = t.GetListItems(true);
    ASSERT_EQ(restricted.size(), 1u);
    EXPECT_EQ(restricted[0].first, "Millimeters");
    EXPECT_EQ(t.GetListItems(false).size(), 3u);
    std::string name = "keep", symbol = "keep";
    // Factors are compared with a tolerance: 1000.00000001 is 1e-8 off the stored 1000 and still
    // finds Meters.
    EXPECT_TRUE(t.FindByFactor(1000.00000001, name, symbol));
    EXPECT_EQ(symbol, "m");
    // The search that succeeded has overwritten both strings, so they are set again to show that a
    // failed search leaves them alone.
    name = symbol = "keep";
    EXPECT_FALSE(t.FindByFactor(25.4, name, symbol));
    EXPECT_EQ(name, "keep");
}

// A missing file does not make the constructor fail; it leaves a table of no units and one message
// with the full path.
TEST(CUnitsTable, MissingFileIsReportedAndEmpty)
{
    const CUnitsTable t(TestHome() / "none.uni");
    EXPECT_EQ(t.GetCount(), 0);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "Failure on " + (TestHome() / "none.uni").string() + "\nFile not found");
}

// Case is ignored, so "inch" finds Inches. Without a match the result is 0, the first item, which
// a caller can't tell from a real match there; -1 is kept for an empty list.
TEST(FindItemBeginningWith, SelectsByPrefixOrFirst)
{
    const std::vector<std::string> items{"Millimeters", "Meters", "Inches"};
    EXPECT_EQ(FindItemBeginningWith(items, "inch"), 2);
    EXPECT_EQ(FindItemBeginningWith(items, "Feet"), 0);
    EXPECT_EQ(FindItemBeginningWith({}, "x"), -1);
}

// --- shortcuts -------------------------------------------------------------------------

TEST(CHotKeyTable, KeyTextsAndAllowedCombinations)
{
    // Key numbers run without gaps: 1 is the digit 0, letters start at 11 and function keys at 37.
    // So S is 11+18 = 29 and F12 is 37+11 = 48. The flags are passed as alt, shift, ctrl but
    // written as Ctrl, Alt, Shift.
    EXPECT_EQ(CHotKeyTable::GetKeyTextParts(11, false, true, true), "Ctrl+Shift+A");
    EXPECT_EQ(CHotKeyTable::GetKeyText(CHotKeyTable::PackShortcut(11, true, true, true)), "Ctrl+Alt+Shift+A");
    EXPECT_EQ(CHotKeyTable::GetKeyText(37), "F1");
    EXPECT_EQ(CHotKeyTable::GetKeyText(51), "Canc");
    EXPECT_EQ(CHotKeyTable::GetKeyText(1), "0");
    EXPECT_EQ(CHotKeyTable::GetKeyText(48), "F12");
    int key = 0;
    bool alt = false, shift = false, ctrl = false;
    CHotKeyTable::UnpackShortcut(CHotKeyTable::PackShortcut(29, false, false, true), key, alt, shift, ctrl);
    EXPECT_EQ(key, 29);
    EXPECT_TRUE(ctrl);
    EXPECT_FALSE(alt || shift);

    struct Case {
        int key;
        bool alt, shift, ctrl, allowed;
    };
    // Modifiers can change the answer: Ctrl+S is refused but Ctrl+Alt+S allowed, and F1 is refused
    // alone but allowed with Shift. Tab passes without a modifier. Keys 0 and 52 lie just outside
    // the range 1 to 51 and fail whatever is held down.
    const Case cases[] = {
        {29, false, false, true, false},   // Ctrl+S
        {40, true, false, false, false},   // Alt+F4
        {37, false, false, false, false},  // F1
        {29, true, false, true, true},     // Ctrl+Alt+S
        {37, false, true, false, true},    // Shift+F1
        {42, false, false, false, false},  // F6
        {49, false, false, false, true},   // Tab
        {5, false, true, true, false},     // Ctrl+Shift+4
        {52, true, false, true, false},    // beyond the keys
        {0, true, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHotKeyTable::IsAllowedShortcut(c.key, c.alt, c.shift, c.ctrl), c.allowed) << c.key;
}

TEST(CHotKeyTable, LoadDropsUnknownUserCommandsAndSavesCrLf)
{
    const fs::path macros = TestHome() / "Macro", commands = TestHome() / "UserCommands";
    WriteBytes(macros / "a.vbs", "Sub DoIt()\nEnd Sub\n");
    WriteBytes(commands / "M_DRAW.ucm", "[Settings]\nScriptFileName=a.vbs\nFunction=DoIt\n");
    // Loaded before the shortcuts because their M_ names are checked against this table; M_DRAW is
    // the one user command it knows.
    CScriptCommandTable scripts;
    scripts.SetMacroFolder(macros);
    scripts.Load(commands);
    ASSERT_EQ(scripts.GetCount(), 1);

    const fs::path f = TestHome() / "CadKeys.acc";
    // Each line tests one rule: M_X is unknown and dropped, m_draw matches M_DRAW in spite of its
    // case, the broken line is skipped without failing the load, and the second entry for 1053
    // replaces the first.
    WriteBytes(f, "\"1053\",\"LINE\"\n\"1054\",\"M_X\"\n\"1055\",\"m_draw\"\nbroken\n\"1053\",\"CIRCLE\"\n");
    CHotKeyTable t;
    t.SetFilePath(f);
    ASSERT_TRUE(t.Load(scripts));
    EXPECT_EQ(t.GetCommand(1053), "CIRCLE");
    EXPECT_EQ(t.GetCommand(1054), "");
    // Ctrl adds 1024 to the key number, so key 31 with Ctrl is looked up as 1024+31 = 1055.
    EXPECT_EQ(t.GetCommandForKeys(31, false, false, true), "m_draw");
    EXPECT_TRUE(t.Save());
    // Saving writes what the table holds now, so the dropped, broken and doubled lines are gone
    // from the file and line ends have become CR LF.
    EXPECT_EQ(ReadBytes(f), "\"1053\",\"CIRCLE\"\r\n\"1055\",\"m_draw\"\r\n");

    // Setting an empty command removes the entry, which leaves just 1055.
    t.SetCommand(1053, "");
    EXPECT_EQ(t.GetCount(), 1);
    t.SetCommand(20, "ZOOM");
    t.SetCommand(1100, "ZOOM");
    // The shortcut 20 is lower and was set earlier, yet 1100 is found, so callers can't count on
    // getting the lowest number. Unlike the check of user commands at loading, this search minds
    // case.
    EXPECT_EQ(t.FindShortcut("ZOOM"), 1100);  // first in the table's order
    EXPECT_EQ(t.FindShortcut("zoom"), -1);
}

// Loading a missing file returns false without a message, while a save that fails, here into a
// folder that was not made, returns false and reports it.
TEST(CHotKeyTable, MissingAndUnwritableFiles)
{
    CHotKeyTable t;
    t.SetFilePath(TestHome() / "none.acc");
    EXPECT_FALSE(t.Load(CScriptCommandTable()));
    EXPECT_TRUE(TestReporter().messages.empty());
    t.SetFilePath(TestHome() / "no" / "CadKeys.acc");
    t.SetCommand(20, "X");
    EXPECT_FALSE(t.Save());
    EXPECT_EQ(TestReporter().messages.size(), 1u);
}

// --- user commands ---------------------------------------------------------------------

namespace {

// Sets up the folders and the table for the tests below. The macro folder is given to the table
// here, before a Load has to find the scripts named in the command files.
struct Commands {
    Commands()
    {
        macros = TestHome() / "Macro";
        folder = TestHome() / "UserCommands";
        fs::create_directories(folder);
        table.SetMacroFolder(macros);
    }
    // Writes the file and leaves the table alone, so a command shows up at the next Load. An empty
    // menu or a negative pos leaves its entry out of the file, so a command without a menu place
    // can be tested.
    void Command(const std::string& file, const std::string& script, const std::string& function, int pos = -1,
                 const std::string& menu = "", int language = 0)
    {
        std::string text = "[Settings]\r\nScriptFileName=" + script + "\r\nFunction=" + function +
                           "\r\nScriptLanguage=" + std::to_string(language) + "\r\n";
        if (!menu.empty())
            text += "MenuName=" + menu + "\r\n";
        if (pos >= 0)
            text += "MenuNamePos=" + std::to_string(pos) + "\r\n";
        WriteBytes(folder / file, text);
    }
    fs::path macros, folder;
    CScriptCommandTable table;
};

}  // namespace

TEST(CScriptCommandTable, LoadsNamesMenuPlacesAndKeys)
{
    Commands c;
    WriteBytes(c.macros / "a.vbs", "Sub DoIt()\nEnd Sub\nSub Other()\nEnd Sub\n");
    WriteBytes(c.macros / "b.js", "function Go() {}\n");
    // The name comes from the file name in capitals, M_DRAW. Both this command and M_OTHER ask for
    // place 3; the second moves on to 4. M_GO asks for none, so the highest place stays 4.
    c.Command("m_Draw.ucm", "a.vbs", "doit", 3, "Draw it");
    c.Command("M_OTHER.ucm", "a.vbs", "Other", 3, "Other");
    c.Command("M_GO.ucm", "b.js", "Go", -1, "Go", 1);
    c.table.Load(c.folder);
    ASSERT_EQ(c.table.GetCount(), 3);
    EXPECT_EQ(c.table.Find("m_draw"), c.table.Find("M_DRAW"));
    std::string menu, script;
    ASSERT_GE(c.table.Find("m_draw", &script, nullptr, nullptr, &menu), 0);
    EXPECT_EQ(menu, "Draw it");
    EXPECT_EQ(script, (c.macros / "a.vbs").generic_string());
    std::string name;
    ASSERT_TRUE(c.table.GetMenuSlot(3, &name, &menu));
    EXPECT_EQ(name, "M_DRAW");
    ASSERT_TRUE(c.table.GetMenuSlot(4, &name, &menu));
    EXPECT_EQ(name, "M_OTHER");
    EXPECT_EQ(c.table.GetHighestMenuPosition(), 4);
    EXPECT_FALSE(c.table.GetMenuSlot(40, &name, nullptr));
    EXPECT_EQ(c.table.LookupText("Go"), "M_GO");
    // For language 0 the function name is compared without case, so DOIT finds DoIt. For language
    // 1 case counts: "go" gives an empty name and "Go" finds M_GO. The case of the script's path
    // is ignored here too.
    EXPECT_EQ(c.table.FindByFunction((c.macros / "A.VBS").generic_string(), "DOIT", 0), "M_DRAW");
    EXPECT_EQ(c.table.FindByFunction((c.macros / "b.js").generic_string(), "go", 1), "");
    EXPECT_EQ(c.table.FindByFunction((c.macros / "b.js").generic_string(), "Go", 1), "M_GO");
    EXPECT_EQ(c.table.GetName(7), "");
}

// The key is the path in small letters, a # and the function, which is put in small letters for
// language 0 but kept for language 1. A doubled backslash becomes one, so both spellings of a path
// give the same key.
TEST(CScriptCommandTable, MakeKey)
{
    EXPECT_EQ(CScriptCommandTable::MakeKey("C:\\Macro\\A.vbs", "DoIt", 0), "c:\\macro\\a.vbs#doit");
    EXPECT_EQ(CScriptCommandTable::MakeKey("C:\\Macro\\A.vbs", "DoIt", 1), "c:\\macro\\a.vbs#DoIt");
    EXPECT_EQ(CScriptCommandTable::MakeKey("C:\\\\Macro\\A.vbs", "f", 1), "c:\\macro\\a.vbs#f");
}

TEST(CScriptCommandTable, MissingScriptOrFunctionLeavesTheCommandOutButKeepsItsFile)
{
    Commands c;
    WriteBytes(c.macros / "a.vbs", "Sub DoIt()\nEnd Sub\n");
    c.Command("M_GONE.ucm", "gone.vbs", "DoIt");
    c.Command("M_NOFUNC.ucm", "a.vbs", "Missing");
    c.Command("M_OK.ucm", "a.vbs", "DoIt");
    c.table.Load(c.folder);
    ASSERT_EQ(c.table.GetCount(), 1);
    EXPECT_EQ(c.table.GetName(0), "M_OK");
    // Leaving a command out of the table must not delete its file, or it could not return once its
    // script is back, as the second Load shows.
    EXPECT_TRUE(fs::exists(c.folder / "M_GONE.ucm"));
    EXPECT_TRUE(fs::exists(c.folder / "M_NOFUNC.ucm"));
    // The script comes back: so does its command.
    WriteBytes(c.macros / "gone.vbs", "Sub DoIt()\nEnd Sub\n");
    c.table.Load(c.folder);
    EXPECT_GE(c.table.Find("M_GONE"), 0);
}

TEST(CScriptCommandTable, AddReplacesTheCommandOfTheSameFunctionAndRemoveDeletes)
{
    Commands c;
    WriteBytes(c.macros / "a.vbs", "Sub DoIt()\nEnd Sub\n");
    const std::string script = (c.macros / "a.vbs").generic_string();
    // Load also tells the table which folder its command files belong in, so it comes before
    // AddCommand even though there is nothing to read yet.
    c.table.Load(c.folder);
    EXPECT_EQ(c.table.AddCommand("M_ONE", script, "DoIt", 0, "One"), 0);
    IniFilePath ini(c.folder / "M_ONE.ucm");
    // A script in the macro folder is stored by its bare name, without the folder.
    EXPECT_EQ(ini.IniReadString("Settings", "ScriptFileName", ""), "a.vbs");
    EXPECT_EQ(ini.IniReadInt("Settings", "MenuNamePos", 999), 0);
    // In language 0 "doit" and "DoIt" are the same function, so M_TWO takes the place of M_ONE:
    // the count stays 1 and the old file is deleted.
    EXPECT_EQ(c.table.AddCommand("M_TWO", script, "doit", 0, "Two"), 0);
    EXPECT_EQ(c.table.GetCount(), 1);
    EXPECT_FALSE(fs::exists(c.folder / "M_ONE.ucm"));
    EXPECT_TRUE(c.table.RemoveCommand("m_two"));
    EXPECT_EQ(c.table.GetCount(), 0);
    EXPECT_FALSE(fs::exists(c.folder / "M_TWO.ucm"));
    EXPECT_FALSE(c.table.RemoveAt(0));

    CScriptCommandTable other;
    other.SetMacroFolder(c.macros);
    other.Load(TestHome() / "missing");
    // With a folder that does not exist the command file can't be written, so adding returns -1
    // and reports once.
    EXPECT_EQ(other.AddCommand("M_X", script, "DoIt", 0, ""), -1);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
}

TEST(CScriptCommandTable, MoveMenuSlotClampsAndRewritesPlaces)
{
    Commands c;
    std::string vbs;
    for (int i = 0; i <= 8; ++i)
        vbs += "Sub F" + std::to_string(i) + "()\nEnd Sub\n";
    WriteBytes(c.macros / "a.vbs", vbs);
    for (int i = 0; i <= 8; ++i)
        c.Command("M_C" + std::to_string(i) + ".ucm", "a.vbs", "F" + std::to_string(i), i, "C" + std::to_string(i));
    c.table.Load(c.folder);
    ASSERT_EQ(c.table.GetHighestMenuPosition(), 8);
    // Places run from 0 to 8, so the target 10 is cut to 8. C5 goes there and C6, C7 and C8 each
    // move down one, which puts C8 at 7.
    c.table.MoveMenuSlot(5, 10);
    std::string name;
    c.table.GetMenuSlot(8, &name, nullptr);
    EXPECT_EQ(name, "M_C5");
    EXPECT_EQ(IniFilePath(c.folder / "M_C5.ucm").IniReadInt("Settings", "MenuNamePos", 0), 8);
    EXPECT_EQ(IniFilePath(c.folder / "M_C8.ucm").IniReadInt("Settings", "MenuNamePos", 0), 7);
    // Loading again shows that the order comes back from the rewritten files and was not just held
    // in memory.
    c.table.Load(c.folder);
    c.table.GetMenuSlot(8, &name, nullptr);
    EXPECT_EQ(name, "M_C5");
    c.table.MoveMenuSlot(9, 1);  // beyond the highest place: nothing
    c.table.GetMenuSlot(8, &name, nullptr);
    EXPECT_EQ(name, "M_C5");
}
