// ROTATE: the selection (or a copy of it) turned about a point.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandRotate = 65;
constexpr int32_t kStepCenter = 250;

class RotateCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.State().defaults.copyOption = 0;
        HideGrips(core);
    }
};

}  // namespace

void RegisterRotateCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ROTATE",
                  .commandId = kCommandRotate,
                  .firstStep = kStepCenter,
                  .prompt = "Specify rotation center point: ",
                  .reset = true,
                  .selectionFirst = "rotating"},
                 &MakeCommand<RotateCommand>);
}
