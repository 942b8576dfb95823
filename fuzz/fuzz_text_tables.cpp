// The program's small text tables on arbitrary file text: units, shortcuts,
// aliases, the command catalogue, the font size factors and the filling of a
// page template (whose values hold markers of their own, never filled again). A table that has
// a writer writes what it read back to a file that reads again to the same
// table and writes the same text; the alias table's two maps stay each
// other's inverse through reading and editing.

#include "ArchiveFuzzCheck.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/CHotKeyTable.h"
#include "core/settings/CHtmlTemplateFiller.h"
#include "core/settings/CScriptCommandTable.h"
#include "core/settings/CUnitsTable.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

archive_fuzz::SilentReporter g_reporter;

const fs::path& Folder()
{
    return archive_fuzz::RunFolder("fuzz_text_tables.");
}

void Put(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every alias names a command whose alias it is, and the other way round.
void CheckInverse(const CAliasTable& table)
{
    for (const auto& [alias, command] : table.Aliases())
        if (table.AliasOf(command) != alias)
            __builtin_trap();
}

void CheckShortcuts(const fs::path& file)
{
    const CScriptCommandTable commands;
    CHotKeyTable keys;
    keys.SetFilePath(file);
    if (!keys.Load(commands))
        return;
    keys.SetFilePath(Folder() / "keys1.acc");
    if (!keys.Save())
        return;
    CHotKeyTable again;
    again.SetFilePath(Folder() / "keys1.acc");
    if (!again.Load(commands) || again.GetCount() != keys.GetCount())
        __builtin_trap();
    again.SetFilePath(Folder() / "keys2.acc");
    if (!again.Save() || Bytes(Folder() / "keys1.acc") != Bytes(Folder() / "keys2.acc"))
        __builtin_trap();
}

void CheckAliases(const fs::path& file, const CCommandCatalogue& catalogue)
{
    const CScriptCommandTable commands;
    CAliasTable aliases;
    aliases.SetFilePath(file);
    if (!aliases.Load(commands))
        return;
    CheckInverse(aliases);
    aliases.SetFilePath(Folder() / "aliases1.als");
    if (!aliases.Save())
        return;
    CAliasTable again;
    again.SetFilePath(Folder() / "aliases1.als");
    if (!again.Load(commands) || again.Aliases() != aliases.Aliases())
        __builtin_trap();
    again.SetFilePath(Folder() / "aliases2.als");
    if (!again.Save() || Bytes(Folder() / "aliases1.als") != Bytes(Folder() / "aliases2.als"))
        __builtin_trap();
    // Edits from the list: each command takes the alias of the next row.
    const std::vector<AliasRow> rows = aliases.Rows(CAliasTable::kAllCategories, catalogue, commands);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        aliases.EditAlias(rows[i].command, rows[(i + 1) % rows.size()].alias, catalogue);
        CheckInverse(aliases);
    }
}

void CheckFontFactors(const fs::path& file)
{
    const fs::path copy = Folder() / "fonts1.txt";
    std::error_code ec;
    fs::remove(copy, ec);
    std::map<std::string, std::string> read;
    {
        CFontSizeFactors factors;
        factors.Load(file);
        read = factors.GetMap();
        // Nothing there to read: the table is written to the copy when it goes.
        factors.Load(copy);
    }
    CFontSizeFactors again;
    again.Load(copy);
    if (again.GetMap() != read)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_reporter);
    const fs::path file = Folder() / "input.txt";
    Put(file, data, size);

    const CUnitsTable units(file);
    for (int i = 0; i < units.GetCount(); ++i) {
        std::string name, symbol;
        if (std::isfinite(units.GetFactor(i)) && !units.FindByFactor(units.GetFactor(i), name, symbol))
            __builtin_trap();
    }
    (void)units.GetListItems(true);

    Put(Folder() / CCommandCatalogue::kFileName, data, size);
    CCommandCatalogue catalogue;
    catalogue.Load(Folder(), [](int32_t n) { return "Command " + std::to_string(n) + "\nTip"; });
    for (int32_t i = 0; i < catalogue.GetCount(); ++i) {
        (void)catalogue.GetCategoryName(catalogue.GetCategory(i));
        if (catalogue.FindName(catalogue.GetName(i)) < 0)
            __builtin_trap();
    }

    CHtmlTemplateFiller page(file, Folder() / "page.htm");
    page.SetValue("name", "@~@ name @~@");
    page.SetIntValue("n", 7);
    std::string line(reinterpret_cast<const char*>(data), size);
    (void)page.FillLine(line);

    CheckShortcuts(file);
    CheckAliases(file, catalogue);
    CheckFontFactors(file);
    SetReporter(nullptr);
    return 0;
}
