#pragma once
// The state every command of a CAD view shares: the running command and its
// step, the interrupted and resumed commands, and the points of the steps.
// The engine keeps it; the pointer's gestures run as commands of their own
// over it, and the snapping and the tooltip read the step from it.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <string>

// Selection states of a step.
enum class SelectionState : int32_t {
    Selecting = 0,     // objects are being selected
    FirstPoint = 1,    // the first point of a step is awaited
    NextPoint = 2,     // a further point: a rubber band runs from the previous one
    PressRelative = 3  // points relative to a press (drags, two-point entry)
};

// The command that a transparent command interrupted.
struct CSavedCommand {
    int32_t commandId = 0;
    int32_t step = 0;
    SelectionState selectionState = SelectionState::Selecting;
    CPoint2D clickPoint;
    CPoint2D lastPoint;
    CPoint2D pressPoint;
    int32_t pointGiven = 0;
    int32_t pointExpected = 0;
    int32_t dragKind = 0;
    std::string lastKeyword;
    std::string prompt;
};

// The state every command shares: the running command and its step, the
// interrupted and resumed commands, and the points of the steps. A new view
// starts idle: zero or empty, but with the selection-filter masks -1 (every
// kind). What one command keeps is its own; the switches, the pointer, the
// snapping, the layer rules, the prompts and scripts have classes of their own.
struct CadCommandState {
    int32_t commandId = 0;
    int32_t step = 0;
    std::string currentPrompt;
    std::string runningKeyword;
    std::string lastKeyword;
    std::string pendingKeyword;
    int32_t pendingCommandId = 0;
    int32_t resumeCommandId = 0;
    int32_t resumeStep = 0;
    SelectionState selectionState = SelectionState::Selecting;
    int32_t pointExpected = 0;
    int32_t pointGiven = 0;
    bool interrupted = false;
    CSavedCommand saved;
    int32_t selectionFilter = -1;
    int32_t savedSelectionFilter = -1;
    int32_t repeat = 0;
    int32_t atExtents = 0;

    // Points, in drawing units.
    CPoint2D cursorPoint;
    CPoint2D clickPoint;
    CPoint2D lastPoint;
    CPoint2D pickedPoint;
};
