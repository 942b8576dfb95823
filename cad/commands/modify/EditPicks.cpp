/*
 * Finds the entity under a click together with its place on the path, and opens the undo record
 * for changing one entity. Callers pick first, then begin the change, then alter the entity.
 */
#include "cad/commands/modify/EditPicks.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/collection/UndoHistory.h"

std::optional<EditPick> PickForEdit(CadViewCore& core, const CPoint2D& point)
{
    EditPick pick;
    if (core.SelezionaEx(point, false, 0, &pick.id, &pick.segment, &pick.point) != 1)
        return std::nullopt;
    CQVKCurves* curves = core.GetCurves();
    CCurve* entity = curves ? curves->FindCurveById(pick.id) : nullptr;
    if (!entity)
        return std::nullopt;
    // If the click does not project, param keeps its zero default and segment stays as the pick
    // gave it.
    if (const std::optional<PathParam> at = ParamOnCurve(*entity, point)) {
        pick.param = *at;
        pick.segment = at->span;
    }
    return pick;
}

std::optional<PathParam> ParamOnCurve(CCurve& entity, const CPoint2D& point)
{
    int segment = 0;
    double t = 0.0;
    if (!entity.ProjectPoint(segment, t, point.x, point.y))
        return std::nullopt;
    return PathParam{t, segment};
}

bool ParamBefore(const PathParam& a, const PathParam& b)
{
    // The span decides first: (span 1, t 0.9) comes before (span 2, t 0.1).
    return a.span != b.span ? a.span < b.span : a.t < b.t;
}

std::unique_ptr<ModifyCommit> BeginEntityChange(CadViewCore& core, CCurve& entity)
{
    CCadDrawing* d = core.Host().GetDrawing();
    if (!d)
        return nullptr;
    auto change = std::make_unique<ModifyCommit>(*d);
    if (!change->Commit().Modify(entity.id))
        return nullptr;
    return change;
}
