// MOVE: the selection moved by a displacement.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandMove = 64;
constexpr int32_t kStepBasePoint = 247;

class MoveCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }
};

}  // namespace

void RegisterMoveCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "MOVE",
                  .commandId = kCommandMove,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point or [Displacement] <Displacement>: ",
                  .reset = true,
                  .selectionFirst = "moving"},
                 &MakeCommand<MoveCommand>);
}
