#pragma once
// The executors of MOVE, ROTATE, MIRROR, SCALE and NUSCALE, and the copies of
// the selection that follow the cursor while they wait for their last input.
// A move, rotation, mirror or scale is first a SelectionChange: the command
// stages it on copies of the selection as its rubber band (BuildEdit), and
// its executor applies the very same change to the selected entities under
// the drawing's reader gate in one transaction (ModifyCommit), closing one
// undo step with its caption.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <functional>
#include <optional>
#include <string>

class CadViewCore;
class CCurve;
class CQVKCurves;
class CTransform2D;
class StagedEdit;

// Factors at or below this (in absolute value) flatten the selection: refused.
inline constexpr double kSmallestScaleFactor = 1e-7;

// One change of the selection: each selected entity changed in place, or a
// changed copy of each added beside it (left unselected).
struct SelectionChange {
    bool copy = false;
    std::function<void(CCurve&)> apply;
};

SelectionChange Displacement(double dx, double dy);
// By angle (radians, counter-clockwise) about centre.
SelectionChange Rotation(const CPoint2D& centre, double angle, bool copy);
// About the line through a and b.
SelectionChange Reflection(const CPoint2D& a, const CPoint2D& b, bool copy);
// By factor about base; none when the factor would flatten the selection.
std::optional<SelectionChange> Scaling(const CPoint2D& base, double factor, bool copy);

// The change made on copies of the selected entities: the edit the rubber
// band shows (their changed records, or the changed copies).
void StageSelectionChange(CadViewCore& core, const SelectionChange& change, StagedEdit& edit);

// The selection mapped by transform on copies, as the executors of
// NUSCALE and SHEAR map the entities themselves (ApplyTransform): an
// entity the transform replaces by pieces is removed and its pieces added.
void StageSelectionTransform(CadViewCore& core, const CTransform2D& transform, StagedEdit& edit);
// The transform of NUSCALE: sx along x and sy along y about base.
CTransform2D ScalingXY(const CPoint2D& base, double sx, double sy);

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

// The extents of the selected entities.
CRect2D SelectionExtents(CadViewCore& core);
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
