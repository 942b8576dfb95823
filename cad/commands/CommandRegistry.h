#pragma once
// The commands by keyword: each command family registers its keywords, with
// the descriptor row (starter and menu entry) and the factory of the command
// object, from one list per family (RegisterDrawCommands,
// RegisterModifyCommands, ...), called in one place when the registry is first
// asked for. The engine starts every keyword through it; the drawing window's
// menus and the tool bars find a command by its menu id in it.

#include "cad/commands/CommandKeywords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CadCommand;

// Makes a new object of a command each time the keyword starts.
using CommandFactory = std::function<std::unique_ptr<CadCommand>()>;

struct CommandEntry {
    KeywordStarter row;  // row.keyword is the keyword
    CommandFactory make;
};

class CommandRegistry {
public:
    // Registers a keyword with its descriptor row; a keyword registered again
    // keeps its first entry.
    void Add(const KeywordStarter& row, CommandFactory make);
    // An immediate command: a keyword with no starter row of its own.
    void Add(const char* keyword, CommandFactory make);

    // The entry of keyword (exact, case-sensitive); null when none.
    const CommandEntry* Find(const std::string& keyword) const;
    // The entry whose menu entry has id (not 0); null when none.
    const CommandEntry* FindMenu(int32_t id) const;
    const std::vector<CommandEntry>& Entries() const { return m_entries; }

    // The string id of an entry's first prompt, and the prompt of such an id
    // (null when the id is no entry's).
    int StarterPromptId(const CommandEntry& entry) const;
    const char* StarterPromptText(int id) const;

private:
    std::vector<CommandEntry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
    std::unordered_map<int32_t, std::size_t> m_menuIndex;
};

// The program's commands, every family registered.
const CommandRegistry& Commands();
const CommandEntry* FindCommand(const std::string& keyword);
// What a menu entry sends: its words, or the keyword.
const char* MenuWords(const CommandEntry& entry);
// The keywords in the order of registration.
std::vector<std::string> RegisteredKeywords();

// The factory of a command class.
template <class Command>
std::unique_ptr<CadCommand> MakeCommand()
{
    return std::make_unique<Command>();
}
