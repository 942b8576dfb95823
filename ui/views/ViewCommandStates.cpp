/*
 * Maps an undo history, a curve collection or a set of snap switches to the state of one command
 * item; each function reads its argument alone and leaves the fields it does not decide unset.
 */
#include "ui/views/ViewCommandStates.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"

CommandUiState UndoCommandState(const CDrawingUndoHistory& history)
{
    CommandUiState s;
    s.enabled = history.CanUndo();
    s.text = history.CanUndo() ? "Undo: " + history.GetUndoCaption() + "\tCtrl+Z" : std::string("Undo\tCtrl+Z");
    return s;
}

CommandUiState RedoCommandState(const CDrawingUndoHistory& history)
{
    CommandUiState s;
    s.enabled = history.CanRedo();
    s.text = history.CanRedo() ? "Redo: " + history.GetRedoCaption() + "\tCtrl+Y" : std::string("Redo\tCtrl+Y");
    return s;
}

CommandUiState FastCreateRegionState(const CQVKCurves* curves)
{
    // A null collection gives enabled = false, not an unset field, so the item is turned off; two
    // records are the first count that passes.
    return CommandUiState{.enabled = curves && curves->GetSize() > 1};
}

CommandUiState FastRegionBooleanState(const CQVKCurves* curves)
{
    return CommandUiState{.enabled = curves && curves->GetSize() > 2};
}

CommandUiState NoSnapState(const SnapSwitches& s)
{
    return CommandUiState{.checked = s.objectSnapMask == 0 && !s.rasterSnap && !s.gridSnap && !s.polarSnap &&
                                     !s.orthoSnap && !s.smartPolarSnap};
}
