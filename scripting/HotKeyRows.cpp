/*
 * Builds the rows of two tables from the command catalogue, the user commands and the key
 * bindings, all of which it only reads. One table starts from the commands and looks up the
 * shortcut of each; the other starts from the keys and looks up the command bound to each. The
 * rows are copies, so a later change of binding shows only after a new call.
 */
#include "scripting/HotKeyRows.h"

#include "core/settings/CHotKeyTable.h"
#include "core/settings/CScriptCommandTable.h"
#include "scripting/CCommandCatalogue.h"

#include <algorithm>

namespace {
HotKeyCommandRow CommandRow(const std::string& name, const std::string& description, const CHotKeyTable& keys)
{
    HotKeyCommandRow row{name, description, {}, keys.FindShortcut(name)};
    // An unbound command has a negative code, which must not reach GetKeyText.
    if (row.code >= 0)
        row.keyText = CHotKeyTable::GetKeyText(row.code);
    return row;
}
}  // namespace

std::vector<HotKeyCommandRow> HotKeyCommandRows(int32_t category, const CCommandCatalogue& catalogue,
                                                const CScriptCommandTable& commands, const CHotKeyTable& keys)
{
    std::vector<HotKeyCommandRow> rows;
    // The test for a positive category keeps catalogue entries out when 0 asks for the user
    // commands alone.
    for (int32_t i = 0; i < catalogue.GetCount(); ++i)
        if (category == -1 || (category > 0 && catalogue.GetCategory(i) == category))
            rows.push_back(CommandRow(catalogue.GetName(i), catalogue.GetDescription(i), keys));
    if (category == -1 || category == CCommandCatalogue::kMacroCategory)
        for (int i = 0; i < commands.GetCount(); ++i) {
            std::string name, menuName;
            if (commands.GetCommandInfo(i, &name, nullptr, nullptr, nullptr, &menuName))
                rows.push_back(CommandRow(name, menuName, keys));
        }
    // Names compare by character code, capitals before small letters; of equal names the
    // catalogue's row stays ahead of the user's.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HotKeyCommandRow& a, const HotKeyCommandRow& b) { return a.command < b.command; });
    return rows;
}

std::vector<HotKeyShortcutRow> HotKeyShortcutRows(bool alt, bool shift, bool ctrl, const CCommandCatalogue& catalogue,
                                                  const CScriptCommandTable& commands, const CHotKeyTable& keys)
{
    std::vector<HotKeyShortcutRow> rows;
    for (int key = CHotKeyTable::kFirstKey; key <= CHotKeyTable::kLastKey; ++key) {
        if (!CHotKeyTable::IsAllowedShortcut(key, alt, shift, ctrl))
            continue;
        HotKeyShortcutRow row;
        row.code = CHotKeyTable::PackShortcut(key, alt, shift, ctrl);
        row.keyText = CHotKeyTable::GetKeyTextParts(key, alt, shift, ctrl);
        row.command = keys.GetCommand(row.code);
        if (!row.command.empty()) {
            // The catalogue is asked first, so its description wins over that of a user command
            // with the same name; a name known to neither keeps an empty description.
            const int32_t at = catalogue.FindName(row.command);
            if (at >= 0) {
                row.description = catalogue.GetDescription(at);
            } else {
                std::string menuName;
                if (commands.Find(row.command, nullptr, nullptr, nullptr, &menuName) >= 0)
                    row.description = menuName;
            }
        }
        rows.push_back(row);
    }
    return rows;
}
