#pragma once
// The executors of MOVE, ROTATE, SCALE and NUSCALE, and the copies of the
// selection that follow the cursor while they wait for their last input.
// Each executor changes the selected entities under the drawing's reader gate
// in one transaction (ModifyCommit) and closes one undo step with its caption.

#include "core/geometry/CPoint2D.h"

#include <string>

class CadViewCore;
class CQVKCurves;

// Factors at or below this (in absolute value) flatten the selection: refused.
inline constexpr double kSmallestScaleFactor = 1e-7;

// Moves every selected entity by (dx, dy).
void MoveSelected(CadViewCore& core, double dx, double dy);
// Turns the selection (or, with copy, new copies of it) about centre by angle
// (radians, counter-clockwise).
void RotateSelected(CadViewCore& core, const CPoint2D& centre, double angle, bool copy);
// Scales the selection (or copies) about base. A factor that flattens it is
// refused with "Impossible to apply the command": false, nothing changed.
bool ScaleSelected(CadViewCore& core, const CPoint2D& base, double factor, bool copy);
// Mirrors the selection (or, with copy, new unselected copies of it) about
// the line through a and b.
void MirrorSelected(CadViewCore& core, const CPoint2D& a, const CPoint2D& b, bool copy);
// Scales the selection about base by sx along x and sy along y; refused as above.
bool ScaleSelectedXY(CadViewCore& core, const CPoint2D& base, double sx, double sy);

// The rubber-band collection (copies that follow the cursor) filled again
// with copies of the selection; it is returned.
CQVKCurves& FillRubberBand(CadViewCore& core);
// Whether a typed entry has the form of a point (x,y, @dx,dy, d<angle):
// at a value step it acts as a click, not as a value.
bool IsPointEntry(const std::string& text);
// Whether a selected entity lies on a locked layer (the message is shown):
// the change is then refused whole.
bool SelectionOnLockedLayer(CadViewCore& core);
// Prints the refusal of a command that cannot be applied.
void PrintRefusal(CadViewCore& core);
