// COPY: copies of the selection, once or many times.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandCopy = 28;
constexpr int32_t kStepBasePoint = 163;

class CopyCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.State().defaults.copyOption = 0;
        HideGrips(core);
    }
};

}  // namespace

void RegisterCopyCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "COPY",
                  .commandId = kCommandCopy,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point or displacement or [Multiple]: ",
                  .reset = true,
                  .selectionFirst = "copy"},
                 &MakeCommand<CopyCommand>);
}
