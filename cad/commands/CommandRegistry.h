#pragma once
// The commands by keyword: each command family registers its keywords, with
// the starter row and the factory of the command object, from one list per
// family (RegisterDrawCommands, RegisterModifyCommands, ...), called in one
// place when the registry is first asked for. The engine consults it for every
// keyword that no view registered an action for.

#include "cad/commands/CommandKeywords.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CadCommand;

using CommandFactory = std::unique_ptr<CadCommand> (*)();

struct CommandEntry {
    KeywordStarter row;  // row.keyword is the keyword
    CommandFactory make = nullptr;
};

class CommandRegistry {
public:
    // Registers a keyword with its starter row; a keyword registered again
    // keeps its first entry.
    void Add(const KeywordStarter& row, CommandFactory make);
    // An immediate command: a keyword with no starter row of its own.
    void Add(const char* keyword, CommandFactory make);

    // The entry of keyword (exact, case-sensitive); null when none.
    const CommandEntry* Find(const std::string& keyword) const;
    const std::vector<CommandEntry>& Entries() const { return m_entries; }

    // The string id of an entry's first prompt, and the prompt of such an id
    // (null when the id is no entry's).
    int StarterPromptId(const CommandEntry& entry) const;
    const char* StarterPromptText(int id) const;

private:
    std::vector<CommandEntry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

// The program's commands, every family registered.
const CommandRegistry& Commands();
const CommandEntry* FindCommand(const std::string& keyword);
// The keywords in the order of registration.
std::vector<std::string> RegisteredKeywords();

// The factory of a command class.
template <class Command>
std::unique_ptr<CadCommand> MakeCommand()
{
    return std::make_unique<Command>();
}
