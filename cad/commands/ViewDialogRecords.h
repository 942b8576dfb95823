#pragma once
// The records the view's dialogs keep between their openings (see
// CadViewCore::BlockInsertionSettings and its neighbours).

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"

struct ViewDialogRecords {
    BlockInsertion block;
    XrefInsertion xref;
    BlockDefinitionJob definition;
    MultilineTextJob multilineText;
};
