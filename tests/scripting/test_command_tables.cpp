/*
 * Writes small command and alias files into the test home, loads them through the catalogue and
 * the alias table, and compares what comes back. Messages kept by the test reporter are the second
 * result: some tests expect exact texts, others expect silence. The alias tests go on to edit and
 * save, so the same path is used for writing, loading and reading back. Editing and listing
 * aliases also need a loaded catalogue, and loading them needs the script command table.
 */
#include "core/settings/CScriptCommandTable.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Messages()
{
    std::vector<std::string> out;
    for (const auto& m : TestReporter().messages)
        out.push_back(m.text);
    return out;
}

// Prompts of menu commands as the command table gives them.
std::string PromptOf(int32_t number)
{
    // The catalogue test expects only the part before the line break, "Draws lines", as the
    // description of a record that brings none.
    if (number == 100)
        return "Draws lines\nLine";
    if (number == 101)
        return "Moves objects";
    return {};
}

// Load gets the folder, not the file, so the text must be stored under kFileName there. A second
// call overwrites the first file.
CCommandCatalogue LoadedCatalogue(const std::string& text)
{
    WriteBytes(TestHome() / CCommandCatalogue::kFileName, text);
    CCommandCatalogue c;
    c.Load(TestHome(), PromptOf);
    return c;
}

}  // namespace

TEST(CCommandCatalogue, ReadsRecordsByTheFileRules)
{
    const CCommandCatalogue c =
        LoadedCatalogue("\"LINE\",\"\",100,1\n"                // description from the prompt's status text
                        "\"MOVE\",\"Move it\",101,2\n"         // its own description stays
                        "ERASE,\"Erase\",0,2\n"                // an unquoted keyword reads empty
                        "\"THREE\",\"fields\",5\n"             // "Record empty" once, dropped
                        "\n"                                   // skipped silently
                        "\"ONLY\"\n"                           // skipped silently
                        "\"OPEN,1,1\n"                         // no closing quote: reported, dropped
                        "\"ZOOM\"xx,\"Zoom\",7abc,4 tail\n");  // characters after the quote ignored, digits read
    // Eight lines give four records. Dropped lines take no index, so ZOOM on the eighth line is
    // record 3.
    ASSERT_EQ(c.GetCount(), 4);
    EXPECT_EQ(c.GetName(0), "LINE");
    EXPECT_EQ(c.GetDescription(0), "Draws lines");
    EXPECT_EQ(c.GetDescription(1), "Move it");
    EXPECT_EQ(c.GetName(2), "");
    EXPECT_EQ(c.GetName(3), "ZOOM");
    EXPECT_EQ(c.GetCategory(3), 4);
    // The order follows the file: THREE causes the first message and OPEN the second. The blank
    // line and ONLY would show up here if they were reported.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Record empty", "Alphanumeric field without delimiter"}));

    // Lookup by name is case-sensitive and answers -1 when nothing matches, so index 0 is a valid
    // hit.
    EXPECT_EQ(c.FindName("MOVE"), 1);
    EXPECT_EQ(c.FindName("move"), -1);
    EXPECT_EQ(c.NameFromDescription("Draws lines"), "LINE");
    EXPECT_EQ(c.NameFromDescription("Nothing like it"), "");
    // The categories do not come from the file, whose records use only 1, 2 and 4. A number
    // outside the list gives an empty name.
    ASSERT_EQ(c.GetCategoryCount(), 15);
    EXPECT_EQ(c.GetCategoryName(0), "Macro");
    EXPECT_EQ(c.GetCategoryName(14), "More...");
    EXPECT_EQ(c.GetCategoryName(99), "");
}

TEST(CCommandCatalogue, MissingFileIsReportedAndLeavesItEmpty)
{
    CCommandCatalogue c;
    c.Load(TestHome() / "nowhere");
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetCategoryCount(), 15);
    EXPECT_FALSE(Messages().empty());
}

TEST(CCommandCatalogue, TheShippedFileNamesKnownCommands)
{
    const fs::path shipped = TestDataFolder().parent_path().parent_path() / "app" / "programs" / "data";
    CCommandCatalogue c;
    c.Load(shipped);
    EXPECT_TRUE(Messages().empty());
    EXPECT_GT(c.GetCount(), 50);
    for (const char* keyword : {"LINE", "CIRCLE", "MOVE", "COPY", "ERASE", "ZOOM", "REDO"})
        EXPECT_GE(c.FindName(keyword), 0) << keyword;
    for (int32_t i = 0; i < c.GetCount(); ++i) {
        EXPECT_FALSE(c.GetName(i).empty());
        // Category 0 is "Macro", which no shipped command may use, and the upper bound is
        // exclusive.
        EXPECT_GT(c.GetCategory(i), 0);
        EXPECT_LT(c.GetCategory(i), c.GetCategoryCount());
    }
}

TEST(CAliasTable, LoadingKeepsTheMapsEachOthersInverse)
{
    // Hand-edited files that bind one name twice: the later line wins, and the
    // file saved from what was read reads back to the same table.
    struct Case {
        const char* name;
        const char* file;
        std::map<std::string, std::string> aliases;
    } cases[] = {
        {"a command given two aliases", "\"LINE\",\"L\"\n\"LINE\",\"LI\"\n", {{"LI", "LINE"}}},
        {"an alias given two commands", "\"LINE\",\"L\"\n\"LOAD\",\"L\"\n", {{"L", "LOAD"}}},
        {"both, and one untouched",
         "\"MOVE\",\"M\"\n\"LINE\",\"L\"\n\"LOAD\",\"L\"\n\"LOAD\",\"LD\"\n",
         {{"LD", "LOAD"}, {"M", "MOVE"}}},
    };
    // Left empty: none of the cases names a user command that loading would have to look up.
    const CScriptCommandTable scripts;
    for (const Case& c : cases) {
        CAliasTable t;
        t.SetFilePath(TestHome() / CAliasTable::kFileName);
        WriteBytes(t.GetFilePath(), c.file);
        ASSERT_TRUE(t.Load(scripts)) << c.name;
        EXPECT_EQ(t.Aliases(), c.aliases) << c.name;
        // Checks the way back from command to alias. It visits only commands that still have an
        // alias, so a stale entry for another command would go unseen.
        for (const auto& [alias, command] : t.Aliases())
            EXPECT_EQ(t.AliasOf(command), alias) << c.name;
        // Closes that gap for LINE, which keeps an alias only in the first case. In the third, L
        // moves from LINE to LOAD and LD then replaces L, so LINE must end with none.
        EXPECT_EQ(t.AliasOf("LINE").empty(), c.aliases.count("LI") == 0) << c.name;
        ASSERT_TRUE(t.Save()) << c.name;
        // A fresh table shows that the result comes from the saved file and not from what the
        // first table still holds.
        CAliasTable again;
        again.SetFilePath(t.GetFilePath());
        ASSERT_TRUE(again.Load(scripts)) << c.name;
        EXPECT_EQ(again.Aliases(), c.aliases) << c.name;
    }
}

TEST(CAliasTable, EditsLoadsAndSaves)
{
    const CCommandCatalogue catalogue = LoadedCatalogue("\"LINE\",\"Line\",0,1\n\"MOVE\",\"Move\",0,2\n");
    CScriptCommandTable scripts;
    CAliasTable t;
    t.SetFilePath(TestHome() / CAliasTable::kFileName);

    // The typed alias is trimmed and put in upper case before it is stored, so " li " becomes
    // "LI".
    EXPECT_EQ(t.EditAlias("LINE", " li ", catalogue), AliasEdit::Accepted);
    EXPECT_EQ(t.AliasOf("LINE"), "LI");
    EXPECT_EQ(t.CommandOf("LI"), "LINE");
    EXPECT_EQ(t.EditAlias("LINE", "LI", catalogue), AliasEdit::Unchanged);
    std::string other;
    // A refused edit names the command that holds the alias through the last argument, and MOVE
    // stays without one.
    EXPECT_EQ(t.EditAlias("MOVE", "li", catalogue, &other), AliasEdit::UsedByOther);
    EXPECT_EQ(other, "LINE");
    EXPECT_EQ(t.EditAlias("MOVE", "line", catalogue), AliasEdit::IsCommandName);
    EXPECT_EQ(t.AliasOf("MOVE"), "");
    EXPECT_EQ(t.EditAlias("MOVE", "m", catalogue), AliasEdit::Accepted);

    const std::vector<AliasRow> rows = t.Rows(CAliasTable::kAllCategories, catalogue, scripts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].command, "MOVE");
    EXPECT_EQ(rows[1].alias, "M");
    // Category 1 holds LINE alone. No record has category 0 and the script table is empty, so that
    // list has no rows.
    EXPECT_EQ(t.Rows(1, catalogue, scripts).size(), 1u);
    EXPECT_TRUE(t.Rows(0, catalogue, scripts).empty());

    // Cleared: gone from both maps and from the saved file.
    EXPECT_EQ(t.EditAlias("LINE", "", catalogue), AliasEdit::Accepted);
    EXPECT_EQ(t.CommandOf("LI"), "");
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(ReadBytes(t.GetFilePath()), "\"MOVE\",\"M\"\r\n");

    // Lines of user commands the table does not hold are dropped at loading.
    WriteBytes(t.GetFilePath(), "\"MOVE\",\"M\"\n\"M_GONE\",\"G\"\n\"LINE\"\n\n\"ZOOM\",\"Z\"\n");
    // ZOOM stays although the catalogue lacks it, since Load never sees the catalogue. The line
    // with LINE alone has no alias and adds nothing.
    ASSERT_TRUE(t.Load(scripts));
    EXPECT_EQ(t.Aliases(), (std::map<std::string, std::string>{{"M", "MOVE"}, {"Z", "ZOOM"}}));

    CAliasTable missing;
    missing.SetFilePath(TestHome() / "none.als");
    // A missing alias file is told by the return value alone, unlike a missing catalogue file,
    // which also gives a message.
    EXPECT_FALSE(missing.Load(scripts));
    EXPECT_TRUE(Messages().empty());
}
