#pragma once
// The records the view's dialogs keep between their openings (see
// CadViewCore::BlockInsertionSettings and its neighbours).

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "cad/commands/modify/ArrayJobs.h"

#include <memory>

class CadCommand;

struct ViewDialogRecords {
    BlockInsertion block;
    XrefInsertion xref;
    BlockDefinitionJob definition;
    MultilineTextJob multilineText;
    GridArrayJob gridArray;
    PolarArrayJob polarArray;
    // A command's start handed its steps to another object (a pick for its
    // dialog, CadViewCore::RunCommandObject): the starting object is kept
    // here until the next such start, as its start may still be on the stack.
    bool objectInstalled = false;
    std::unique_ptr<CadCommand> retiredStarter;
};
