#pragma once
// What the editing commands that work on a picked entity share: the pick with
// its place on the entity's path, and the undo record of one changed entity.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CadViewCore;
class CCadDrawing;
class CCurve;
class ModifyCommit;

// An entity hit by a click: its id, the segment hit, and where on its path
// the click projects.
struct EditPick {
    int32_t id = 0;
    int32_t segment = 0;
    PathParam param{};
    CPoint2D point;
};

// The entity under the click (selected by the pick) with its place; none when
// nothing was hit or the chooser was cancelled.
std::optional<EditPick> PickForEdit(CadViewCore& core, const CPoint2D& point);

// Where the point projects on the entity's path; none when it does not.
std::optional<PathParam> ParamOnCurve(CCurve& entity, const CPoint2D& point);

// Orders positions along one path.
bool ParamBefore(const PathParam& a, const PathParam& b);

// The change of one entity as a transaction, its record kept whole before the
// change: Close records the undo step, Revert (or a fault) gives the entity
// back as it was. Null without a drawing or when the entity is gone.
std::unique_ptr<ModifyCommit> BeginEntityChange(CadViewCore& core, CCurve& entity);
