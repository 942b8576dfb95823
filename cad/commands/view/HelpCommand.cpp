// HELP: the help of the running command (or the main page). It is not a
// command of its own: the keyword is not kept for Enter to repeat.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"

namespace {

class HelpCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.Host().OpenHelp(core.RunningKeyword());
        return 0;
    }
};

}  // namespace

void RegisterHelpCommands(CommandRegistry& registry)
{
    registry.Add("HELP", &MakeCommand<HelpCommand>);
}
