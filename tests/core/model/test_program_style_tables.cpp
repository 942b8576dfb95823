// The program's own style tables and their folders: each table takes the files of
// its own folder only, and a table whose folder is missing keeps what it had.

#include "core/model/styles/ProgramStyleTables.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Names come back in table order, unsorted, so the comparisons below check the order of a loaded
// table as well as its contents.
template <class Table>
std::vector<std::string> Names(const Table& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetSize(); ++i)
        names.push_back(table.GetAt(i)->name);
    return names;
}

template <class Table, class Record>
void SaveNamed(const fs::path& folder, const std::vector<std::string>& names)
{
    Table table;
    // Starts from an empty table, so that the folder gets the given names and nothing the table
    // may hold from its construction.
    table.RemoveAll();
    for (const std::string& name : names) {
        Record record;
        record.name = name;
        table.Add(record);
    }
    // ASSERT needs a function returning void. A failed save ends this helper, not the test that
    // called it.
    ASSERT_TRUE(table.SaveFolder(folder));
}

ProgramStyleFolders FoldersUnder(const fs::path& root)
{
    // The folders are matched to the members by position. They all have the same type, so two of
    // them swapped would still compile and send a table to another table's folder.
    return {root / "LinePatterns", root / "HatchStyles", root / "TextStyles", root / "DimensionStyles"};
}

}  // namespace

TEST(ProgramStyleTables, EachTableLoadsItsOwnFolder)
{
    const fs::path root = TestHome() / "documents";
    const ProgramStyleFolders folders = FoldersUnder(root);
    SaveNamed<CLinePatternTable, CLinePattern>(folders.linePatterns, {"Dash", "Border"});
    SaveNamed<CHatchStyleTable, CHatchStyle>(folders.hatchStyles, {"Brick"});
    SaveNamed<CTextStyleTable, CTextStyle>(folders.textStyles, {"Notes"});
    SaveNamed<CDimensionStyleTable, CDimensionStyle>(folders.dimensionStyles, {"Metric", "Inch"});
    // A file of another table's kind in a folder is not taken.
    SaveNamed<CTextStyleTable, CTextStyle>(folders.linePatterns, {"Stray"});

    ProgramStyleTables tables;
    const ProgramStyleLoad loaded = LoadProgramStyleTables(tables, folders);
    EXPECT_TRUE(loaded.linePatterns && loaded.hatchStyles && loaded.textStyles && loaded.dimensionStyles);
    // Saved as Dash, Border and expected as Border, Dash: the order is by name, not by saving.
    // "Stray", a text style in the same folder, must not appear.
    EXPECT_EQ(Names(tables.linePatterns), (std::vector<std::string>{"Border", "Dash"}));
    EXPECT_EQ(Names(tables.hatchStyles), std::vector<std::string>{"Brick"});
    // "Standard" was never saved here, yet the text and dimension tables must hold it beside the
    // saved names. The line pattern and hatch tables must hold the saved names alone.
    EXPECT_EQ(Names(tables.textStyles), (std::vector<std::string>{"Notes", "Standard"}));
    EXPECT_EQ(Names(tables.dimensionStyles), (std::vector<std::string>{"Inch", "Metric", "Standard"}));
}

TEST(ProgramStyleTables, AMissingFolderKeepsThatTableAsItWas)
{
    const fs::path root = TestHome() / "documents";
    ProgramStyleFolders folders = FoldersUnder(root);
    SaveNamed<CLinePatternTable, CLinePattern>(folders.linePatterns, {"Dash"});
    ProgramStyleTables tables;
    CHatchStyle kept;
    kept.name = "Kept";
    // Added before the load, so that a table emptied or refilled by the load can be told from one
    // left as it was.
    tables.hatchStyles.Add(kept);
    folders.hatchStyles = root / "missing";

    const ProgramStyleLoad loaded = LoadProgramStyleTables(tables, folders);
    EXPECT_TRUE(loaded.linePatterns);
    EXPECT_FALSE(loaded.hatchStyles);
    EXPECT_EQ(Names(tables.linePatterns), std::vector<std::string>{"Dash"});
    EXPECT_EQ(Names(tables.hatchStyles), std::vector<std::string>{"Kept"});
}
