/*
 * Turns a message id into its text. A fixed table, built on the first call, answers for the
 * command engine's own ids, and other ids go on to the program's string table.
 */
#include "cad/commands/CommandStrings.h"

#include "platform/base/StringTable.h"

#include <map>

std::string LoadCommandString(int id)
{
    // The prompts that ask for a name already end in ": ", so CCommandPane::Print adds no second
    // colon to them.
    static const std::map<int, std::string> table = {
        {IDS_ACTION_CANCELLED, "Action cancelled"},
        {IDS_NEW_LINE_INSERTED, "New line inserted"},
        {IDS_INSERTING_NEW_LINES, "Inserting new lines"},
        {IDS_NEW_POLYLINE_INSERTED, "New polyline inserted"},
        {IDS_INSERTING_NEW_POLYLINE, "Inserting a new polyline"},
        {IDS_ACTION_NOT_COMPLETED, "Action cannot be completed"},
        {IDS_NAMED_SELECTION_PROMPT, "Enter the name of the selection to restore or [?] for the list: "},
        {IDS_NAMED_CLIPBOARD_PROMPT, "Enter the name of the clipboard to paste or [?] for the list: "},
        {IDS_ONLY_ONE_CLIPBOARD, "Only one clipboard exists, I automatically select it"},
        {IDS_ONLY_ONE_NAMED_SELECTION, "Only one named selection exists, I automatically select it"},
        {IDS_NAMED_VIEW_PROMPT, "Enter the name of the View to restore or [?] for the list: "},
        {IDS_ONLY_ONE_NAMED_VIEW, "Only one named View exists, I automatically select it"},
        {IDS_LAYER_ADD_OFF, "Action cancelled, you cannot add new objects to current Layer (Add=off)"},
        {IDS_LAYER_LOCKED, "Action cancelled, some Object's Layers are in  'Lock=on' state"},
        {IDS_LAYER_EDIT_OFF, "Impossible to complete this action, cause Layer status (Edit=off)"},
    };
    // This table is asked first, so its wording wins if both know an id.
    auto it = table.find(id);
    if (it != table.end())
        return it->second;
    return GetStringText(id);
}
