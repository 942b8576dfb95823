#pragma once

// The commands of the CAD window's menus and tool bars, by command id: the
// menu text, the keyword sent to the command engine and how it is sent. The
// menus of the drawing window and the main frame's tool bars are both built
// from this one table.

#include <span>
#include <string_view>

enum class CadCommandKind {
    Parse,    // the keyword is always a command (ParseCommand with echo)
    Run,      // the keyword is typed after the prompt (RunCommandString)
    Handler,  // the view runs its own handler for the id
};

struct CadCommandEntry {
    int id = 0;
    std::string_view text;     // menu text
    std::string_view keyword;  // empty for handler entries
    CadCommandKind kind = CadCommandKind::Handler;
};

std::span<const CadCommandEntry> CadCommandTable();
// Null when the id has no entry.
const CadCommandEntry* FindCadCommand(int id);
