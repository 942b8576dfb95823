#pragma once
// The two lists of the hot keys manager: commands (catalogue and user
// commands, by category) with their shortcut, and the shortcuts of one set of
// modifier keys with the command bound to each.

#include <cstdint>
#include <string>
#include <vector>

class CCommandCatalogue;
class CHotKeyTable;
class CScriptCommandTable;

struct HotKeyCommandRow {
    std::string command;
    std::string description;
    std::string keyText;  // empty without a shortcut
    int32_t code = -1;    // the shortcut, -1 without one
};

struct HotKeyShortcutRow {
    std::string keyText;
    std::string command;  // empty when the shortcut is free
    std::string description;
    int32_t code = 0;
};

// category: -1 all, 0 the user commands only, else a catalogue category.
// Rows sorted by command.
std::vector<HotKeyCommandRow> HotKeyCommandRows(int32_t category, const CCommandCatalogue& catalogue,
                                                const CScriptCommandTable& commands, const CHotKeyTable& keys);
std::vector<HotKeyShortcutRow> HotKeyShortcutRows(bool alt, bool shift, bool ctrl, const CCommandCatalogue& catalogue,
                                                  const CScriptCommandTable& commands, const CHotKeyTable& keys);
