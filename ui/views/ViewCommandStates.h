#pragma once
// Enable, check and text rules of the CAD window's commands that read the
// drawing and the view's snap switches. Each rule says only what it decides:
// an unset field leaves the item as it is. The window's command table calls
// them by command id.

#include <cstdint>
#include <optional>
#include <string>

class CDrawingUndoHistory;
class CQVKCurves;

struct CommandUiState {
    std::optional<bool> enabled{};
    std::optional<bool> checked{};
    std::optional<std::string> text{};
};

// "Undo\tCtrl+Z": enabled past the base record, text with the caption of the
// step undo would restore.
CommandUiState UndoCommandState(const CDrawingUndoHistory& history);
CommandUiState RedoCommandState(const CDrawingUndoHistory& history);
// "Fast Create Region" wants more than one entity record (erased ones count);
// the other fast region commands more than two.
CommandUiState FastCreateRegionState(const CQVKCurves* curves);
CommandUiState FastRegionBooleanState(const CQVKCurves* curves);

struct SnapSwitches {
    uint32_t objectSnapMask = 0;
    bool rasterSnap = false;
    bool gridSnap = false;
    bool polarSnap = false;
    bool orthoSnap = false;
    bool smartPolarSnap = false;
};
// "None" of the object snaps: checked only with no snap of any kind on.
CommandUiState NoSnapState(const SnapSwitches& snaps);
