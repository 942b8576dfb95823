// MOVE_START_POINT (a curve starts again at a picked point) and INVERT_ROT
// (a curve's direction reversed). Both take one curve after another until Esc;
// each click is its own undo step.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/EditPicks.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityDirection.h"

namespace {

// These two ids are what separates the commands at registration; inside the class only the step
// number is looked at, so the two steps must stay distinct.
constexpr int32_t kCommandMoveStartPoint = 117;
constexpr int32_t kCommandInvertDirection = 118;
constexpr int32_t kStepNewStartPoint = 429;
constexpr int32_t kStepPickCurve = 430;

constexpr const char* kStartPointPrompt = "Specify a new starting point on a curve clicking it : ";
constexpr const char* kInvertPrompt = "Click a curve to invert its sense of rotation....";

// Serves both keywords with no data of its own. The step says which change to make, and since each
// click ends by setting the same step again, the command loops until it is ended from outside.
class CurveDirectionCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const bool startPoint = core.GetStep() == kStepNewStartPoint;
        if (!startPoint && core.GetStep() != kStepPickCurve)
            return false;
        int32_t id = 0;
        CQVKCurves* curves = core.GetCurves();
        // The id is looked up only when the pick returns 1. A missed pick, a missing collection
        // and an entity that is gone all give null here.
        CCurve* e = core.SelezionaEx(point, false, 0, &id) == 1 && curves ? curves->FindCurveById(id) : nullptr;
        // The record must be opened while the entity is still whole, so this comes before any
        // change to it. A refusal leaves change null.
        const std::unique_ptr<ModifyCommit> change = e ? BeginEntityChange(core, *e) : nullptr;
        // Testing d alone covers the whole chain: it is null if the pick, the lookup, the record
        // or the drawing failed.
        CCadDrawing* d = change ? core.Host().GetDrawing() : nullptr;
        if (!d) {
            core.Print("Impossible to apply the command");
        } else {
            bool done = false;
            {
                // A backup written meanwhile must never see a half-changed entity.
                CCadDrawing::ReadScope gate(*d);
                // Only the change and the deselection run under the scope; the inner block ends it
                // before Revert or Close is called.
                done = startPoint ? SetStartPoint(*e, point.x, point.y) : ReverseAt(*e, point.x, point.y);
                e->SetSelected(false, 0);
            }
            if (!done) {
                // The record is already open at this point, so a refused change has to be taken
                // back explicitly.
                change->Revert();
                core.Print("Impossible to apply the command");
            } else if (startPoint) {
                change->Close(core, "Starting point moved", "Moving starting point", true);
            } else {
                change->Close(core, "Sense of rotation of curve inverted", "Inverting sense of rotation of curve",
                              true);
            }
        }
        core.RefreshView(false);
        // Reached after failures too, so guide curves do not survive into the next pick.
        core.guideCollection.RemoveAllCurves();
        // The start-point prompt passes 0 as its last argument and then sets the selecting state
        // itself; the invert prompt passes 1 instead.
        if (startPoint) {
            core.SetStepPromptText(kStepNewStartPoint, kStartPointPrompt, 0);
            core.SetSelectionState(SelectionState::Selecting);
        } else {
            core.SetStepPromptText(kStepPickCurve, kInvertPrompt, 1);
        }
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
    // The curve is picked with the point: the view keeps selecting.
    void AfterFirstStep(CadViewCore& core) override { core.SetSelectionState(SelectionState::Selecting); }
};

}  // namespace

void RegisterCurveDirectionCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "MOVE_START_POINT",
                  .commandId = kCommandMoveStartPoint,
                  .firstStep = kStepNewStartPoint,
                  .prompt = kStartPointPrompt,
                  .menu = {.id = 34092, .text = "Move starting point", .send = MenuSend::Run}},
                 &MakeCommand<CurveDirectionCommand>);
    registry.Add({.keyword = "INVERT_ROT",
                  .commandId = kCommandInvertDirection,
                  .firstStep = kStepPickCurve,
                  .prompt = kInvertPrompt,
                  .selecting = 1,
                  .menu = {.id = 34093, .text = "Invert sense of rotation", .send = MenuSend::Run}},
                 &MakeCommand<CurveDirectionCommand>);
}
