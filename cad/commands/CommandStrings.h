#pragma once
// The texts of the command engine's prompts and messages by id.

#include <string>

enum CommandStringId : int {
    IDS_ACTION_CANCELLED = 62932,
    IDS_NEW_LINE_INSERTED = 62948,
    IDS_INSERTING_NEW_LINES = 62949,
    IDS_NEW_POLYLINE_INSERTED = 63041,
    IDS_INSERTING_NEW_POLYLINE = 63042,
    IDS_ACTION_NOT_COMPLETED = 63095,
    IDS_NAMED_SELECTION_PROMPT = 63170,
    IDS_NAMED_CLIPBOARD_PROMPT = 63174,
    IDS_ONLY_ONE_CLIPBOARD = 63175,
    IDS_ONLY_ONE_NAMED_SELECTION = 63176,
    IDS_NAMED_VIEW_PROMPT = 63224,
    IDS_ONLY_ONE_NAMED_VIEW = 63225,
    IDS_LAYER_ADD_OFF = 63301,
    IDS_LAYER_LOCKED = 63302,
    IDS_LAYER_EDIT_OFF = 63599,
};

// What the command line says of a command or entry that cannot run here (a
// dialog or port the program did not install, a command refused in its state).
inline constexpr const char* kCannotApplyCommand = "Impossible to apply the command";

// The text of id from the command table, else from the program's table;
// empty when neither has it.
std::string LoadCommandString(int id);
