// MOVE_UCS_ORIGIN: the whole drawing moved so that a point becomes the origin.

#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"

#include <cmath>

namespace {

constexpr int32_t kCommandMoveOrigin = 93;
constexpr int32_t kStepNewOrigin = 351;

// Moves the drawing by minus the point; the view keeps showing the same picture.
void MoveCoordinateOrigin(CadViewCore& core, const CPoint2D& origin)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves || std::fabs(origin.x) + std::fabs(origin.y) < geometry_tol::kLength)
        return;
    const double dx = -origin.x, dy = -origin.y;
    ModifyCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::MoveAll);
    bool moved = false;
    {
        CCadDrawing::ReadScope reading(*d);
        moved = curves->MoveAll(dx, dy);
    }
    if (!moved) {
        // Beyond the stored range: refused whole, the drawing as it was.
        commit.Revert();
        return;
    }
    // The whole-drawing move that undo takes back by the opposite offset,
    // frames included; the frames follow once the step is closed, since a
    // revert of the commit takes back the entities only.
    step->value1 = dx;
    step->value2 = dy;
    commit.Close(core, "New origin point", "New origin point", false);
    {
        CCadDrawing::ReadScope reading(*d);
        d->OffsetDrawingFrames(dx, dy);
    }
    curves->RecalcExtents(false);
    const CRect2D visible = core.Host().GetVisibleWindow();
    if (visible.Width() != 0.0 || visible.Height() != 0.0) {
        CRect2D shifted = visible;
        shifted.Offset(dx, dy);
        core.Host().ZoomToRect(shifted);
    }
    const CPoint2D cursor = core.CursorPoint();
    core.SetCursorPoint(CPoint2D(cursor.x + dx, cursor.y + dy));
}

class MoveOriginCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepNewOrigin)
            return false;
        MoveCoordinateOrigin(core, point);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }
};

}  // namespace

void RegisterOriginCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "MOVE_UCS_ORIGIN",
                  .commandId = kCommandMoveOrigin,
                  .firstStep = kStepNewOrigin,
                  .prompt = "Specify new origin point: ",
                  .menu = {.id = 33976, .text = "Move Coordinate Origin", .send = MenuSend::Run}},
                 &MakeCommand<MoveOriginCommand>);
}
