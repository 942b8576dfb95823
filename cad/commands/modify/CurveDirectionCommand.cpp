// MOVE_START_POINT (a closed curve starts again at a picked point) and
// INVERT_ROT (a curve's direction reversed).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"

namespace {

constexpr int32_t kCommandMoveStartPoint = 117;
constexpr int32_t kCommandInvertDirection = 118;
constexpr int32_t kStepNewStartPoint = 429;
constexpr int32_t kStepPickCurve = 430;

// The curve is picked with the point: after the first step the view selects again.
class MoveStartPointCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
    void AfterFirstStep(CadViewCore& core) override { core.State().selectionState = SelectionState::Selecting; }
};

class InvertDirectionCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterCurveDirectionCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "MOVE_START_POINT",
                  .commandId = kCommandMoveStartPoint,
                  .firstStep = kStepNewStartPoint,
                  .prompt = "Specify a new starting point on a curve clicking it : "},
                 &MakeCommand<MoveStartPointCommand>);
    registry.Add({.keyword = "INVERT_ROT",
                  .commandId = kCommandInvertDirection,
                  .firstStep = kStepPickCurve,
                  .prompt = "Click a curve to invert its sense of rotation....",
                  .selecting = 1},
                 &MakeCommand<InvertDirectionCommand>);
}
