// REGEN: the objects that depend on others made again, and the view repainted.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"

namespace {

class RegenCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        if (CQVKCurves* c = core.GetCurves())
            c->RegenDependentCurves();
        core.Host().ShowSelectionFormat();
        return core.ResetCommand(0, 1, 0, 1);
    }
};

}  // namespace

void RegisterRegenCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "REGEN", .menu = {.id = 33688, .text = "Regenerate"}}, &MakeCommand<RegenCommand>);
}
