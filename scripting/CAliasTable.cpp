/*
 * Keeps the aliases of commands in two maps that mirror each other, so that lookups work in both
 * directions. Loading and editing change both maps together, and a pair removed from one must
 * leave the other too. Load resolves conflicts by letting the later line win, while EditAlias
 * refuses them and leaves the maps untouched. Saving and the list rows read the keyword-to-alias
 * map, so an entry found only in the other map would be lost on the next save.
 */
#include "scripting/CAliasTable.h"

#include "core/settings/CScriptCommandTable.h"
#include "core/settings/CsvRecordParser.h"
#include "core/settings/FileException.h"
#include "core/settings/TextFile.h"
#include "scripting/CCommandCatalogue.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsUserCommand(const std::string& keyword)
{
    return keyword.size() >= 2 && keyword.compare(0, 2, "M_") == 0;
}

}  // namespace

CAliasTable& GetAliasTable()
{
    static CAliasTable table;
    return table;
}

bool CAliasTable::Load(const CScriptCommandTable& commands)
{
    // Cleared before the file is looked at, so a missing or unreadable file leaves an empty table,
    // not the previous one.
    RemoveAll();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_path, ec))
        return false;
    std::vector<std::string> lines;
    if (!ReadTextFileLines(m_path, lines, nullptr))
        return false;
    const CsvRecordParser parser;
    for (std::string record : lines) {
        record.push_back('\n');
        std::string command, alias;
        // The two Parse calls take successive fields from the same record, the command first and
        // then the alias. A line lacking either is skipped without ending the load.
        if (!parser.Parse(record, command) || !parser.Parse(record, alias) || command.empty() || alias.empty())
            continue;
        if (IsUserCommand(command) && commands.Find(command) < 0)
            continue;
        // A hand-edited file may give a command two aliases or an alias two
        // commands: the later line wins in both maps, so that the alias typed
        // runs the command the list shows it for, and saving keeps them all.
        if (const auto had = m_commandToAlias.find(command); had != m_commandToAlias.end())
            m_aliasToCommand.erase(had->second);
        // With "LINE","L" followed by "CIRCLE","L", the owner found here is LINE. Its entry goes,
        // L then runs CIRCLE, and LINE is left without an alias.
        if (const auto owner = m_aliasToCommand.find(alias); owner != m_aliasToCommand.end())
            m_commandToAlias.erase(owner->second);
        m_aliasToCommand[alias] = command;
        m_commandToAlias[command] = alias;
    }
    return true;
}

bool CAliasTable::Save() const
{
    std::string text;
    // The map is ordered by keyword, so the file comes out sorted whatever order it was read in.
    for (const auto& [command, alias] : m_commandToAlias)
        if (!command.empty() && !alias.empty())
            text += "\"" + command + "\",\"" + alias + "\"\r\n";
    FileErrorCause cause = FileErrorCause::none;
    if (!WriteTextFile(m_path, text, &cause)) {
        ReportFileException(m_path.string(), cause);
        return false;
    }
    return true;
}

void CAliasTable::RemoveAll()
{
    m_aliasToCommand.clear();
    m_commandToAlias.clear();
}

std::string CAliasTable::AliasOf(const std::string& command) const
{
    const auto it = m_commandToAlias.find(command);
    return it == m_commandToAlias.end() ? std::string() : it->second;
}

std::string CAliasTable::CommandOf(const std::string& alias) const
{
    const auto it = m_aliasToCommand.find(alias);
    return it == m_aliasToCommand.end() ? std::string() : it->second;
}

// Normalises the text first, then checks it against the command's present alias, the catalogue's
// keywords and the other aliases, and changes the maps only after all checks have passed. Typing "
// li " for a command gives LI.
AliasEdit CAliasTable::EditAlias(const std::string& command, const std::string& typed,
                                 const CCommandCatalogue& catalogue, std::string* other)
{
    std::string text = typed;
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front())))
        text.erase(text.begin());
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string old = AliasOf(command);
    // Also covers an empty text for a command that has no alias, so nothing counts as changed.
    if (text == old)
        return AliasEdit::Unchanged;
    if (!text.empty()) {
        if (catalogue.FindName(text) >= 0)
            return AliasEdit::IsCommandName;
        const std::string owner = CommandOf(text);
        if (!owner.empty() && owner != command) {
            if (other)
                *other = owner;
            return AliasEdit::UsedByOther;
        }
    }
    // The old pair leaves both maps before the new one goes in; otherwise the former alias would
    // still run the command. With an empty text the edit ends here as a removal.
    m_commandToAlias.erase(command);
    if (!old.empty())
        m_aliasToCommand.erase(old);
    if (!text.empty()) {
        m_aliasToCommand[text] = command;
        m_commandToAlias[command] = text;
    }
    return AliasEdit::Accepted;
}

std::vector<AliasRow> CAliasTable::Rows(int32_t category, const CCommandCatalogue& catalogue,
                                        const CScriptCommandTable& commands) const
{
    std::vector<AliasRow> rows;
    for (int32_t i = 0; i < catalogue.GetCount(); ++i) {
        const std::string name = catalogue.GetName(i);
        if (name.find(' ') != std::string::npos)
            continue;
        // Category 0 fails the second test, so the user commands' rows come from the command table
        // below and not from catalogue records numbered 0. Under kAllCategories, both sources
        // contribute.
        if (category == kAllCategories || (category > 0 && catalogue.GetCategory(i) == category))
            rows.push_back({name, AliasOf(name), catalogue.GetDescription(i)});
    }
    if (category == kAllCategories || category == CCommandCatalogue::kMacroCategory) {
        for (int i = 0; i < commands.GetCount(); ++i) {
            std::string name, menuName;
            if (commands.GetCommandInfo(i, &name, nullptr, nullptr, nullptr, &menuName))
                rows.push_back({name, AliasOf(name), menuName});
        }
    }
    // Stable, so if a catalogue keyword and a user command share a name, the catalogue row stays
    // first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AliasRow& a, const AliasRow& b) { return a.command < b.command; });
    return rows;
}
