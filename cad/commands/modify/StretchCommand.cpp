// STRETCH: the selected vertices moved, the rest of each object following.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandStretch = 67;
constexpr int32_t kStepBasePoint = 262;

class StretchCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }
};

}  // namespace

void RegisterStretchCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "STRETCH",
                  .commandId = kCommandStretch,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point or [Displacement] <Displacement>: ",
                  .selectionFirst = "stretching "},
                 &MakeCommand<StretchCommand>);
}
