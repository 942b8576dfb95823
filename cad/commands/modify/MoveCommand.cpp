// MOVE: the selection moved by a displacement.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/modify/DisplacementSteps.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"

namespace {

constexpr int32_t kCommandMove = 64;
constexpr int32_t kStepBasePoint = 247;

// The base class runs the steps from the base point on; this class says how a displacement is
// staged and how it is applied. StageDisplacement and Apply get the same kind of dx, dy and have
// to describe the same move, or the staged picture would differ from what the command does.
class MoveCommand : public DisplacementSteps {
public:
    MoveCommand() : DisplacementSteps(kStepBasePoint) {}

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.SetSelectionState(SelectionState::PressRelative);
        HideGrips(core);
    }
    void StageDisplacement(CadViewCore& core, double dx, double dy, StagedEdit& edit) override
    {
        StageSelectionChange(core, Displacement(dx, dy), edit);
    }
    void Apply(CadViewCore& core, double dx, double dy) override { MoveSelected(core, dx, dy); }
};

}  // namespace

void RegisterMoveCommands(CommandRegistry& registry)
{
    // firstStep has to be the step the constructor gives DisplacementSteps, so both use
    // kStepBasePoint.
    registry.Add({.keyword = "MOVE",
                  .commandId = kCommandMove,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point or [Displacement] <Displacement>: ",
                  .reset = true,
                  .selectionFirst = "moving",
                  .menu = {.id = 33848, .text = "Move", .send = MenuSend::Run}},
                 &MakeCommand<MoveCommand>);
}
