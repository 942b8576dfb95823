// The clean screen and the layouts. Not available yet.

#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"

void RegisterLayoutCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry, {{"LAYOUTS"}, {"NEW_LAYOUT"}, {"LAYOUT"}, {"CLEANSCREENON"}, {"CLEANSCREENOFF"}});
}
