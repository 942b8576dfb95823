// MULTIPLE: the next command is started again each time it ends, until Escape.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"

namespace {

class RepeatCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.SetRepeating();
        core.Print("Select the command to repeat...");
        core.ResetCommand(0, 0, 1, 1);
        core.SetRepeating();
        return 1;
    }
};

}  // namespace

void RegisterRepeatCommands(CommandRegistry& registry)
{
    registry.Add("MULTIPLE", &MakeCommand<RepeatCommand>);
}
