#pragma once
// Command aliases: short words typed in place of a command keyword, kept in
// two maps (alias to keyword, keyword to alias) and in the alias file
// "Ombrix.als" of the data folder as lines "\"KEYWORD\",\"ALIAS\"".

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CCommandCatalogue;
class CScriptCommandTable;

// The outcome of editing the alias of one command.
enum class AliasEdit {
    Unchanged,
    Accepted,
    IsCommandName,  // 63324: the text is a command's keyword
    UsedByOther,    // 63325: another command has this alias
};

struct AliasRow {
    std::string command;
    std::string alias;
    std::string description;
};

class CAliasTable {
public:
    static constexpr const char* kFileName = "Ombrix.als";
    // The category filter's "All".
    static constexpr int32_t kAllCategories = -1;

    void SetFilePath(const std::filesystem::path& path) { m_path = path; }
    const std::filesystem::path& GetFilePath() const { return m_path; }

    // Empties both maps and reads the file; false when it cannot be opened
    // (no message). Lines of user commands ("M_...") the command table does
    // not hold are dropped.
    bool Load(const CScriptCommandTable& commands);
    // Writes the file; an unwritable one is reported and left as it was.
    bool Save() const;

    void RemoveAll();
    std::string AliasOf(const std::string& command) const;
    std::string CommandOf(const std::string& alias) const;
    const std::map<std::string, std::string>& Aliases() const { return m_aliasToCommand; }

    // The alias edit of a command's row: the text is trimmed and put in
    // capitals; an empty text removes the command's alias. `other` receives
    // the command that already has the alias (UsedByOther).
    AliasEdit EditAlias(const std::string& command, const std::string& typed, const CCommandCatalogue& catalogue,
                        std::string* other = nullptr);

    // The rows of the list for a category (kAllCategories, 0 for the user
    // commands, or a catalogue category), sorted by command.
    std::vector<AliasRow> Rows(int32_t category, const CCommandCatalogue& catalogue,
                               const CScriptCommandTable& commands) const;

private:
    std::filesystem::path m_path;
    std::map<std::string, std::string> m_aliasToCommand;
    std::map<std::string, std::string> m_commandToAlias;
};

// The program-wide table.
CAliasTable& GetAliasTable();
