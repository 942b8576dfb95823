/*
 * Passes one registry to the registration function of each group of view commands.
 */
#include "cad/commands/view/ViewCommands.h"

void RegisterViewCommands(CommandRegistry& registry)
{
    RegisterZoomCommands(registry);
    RegisterRegenCommands(registry);
    RegisterHelpCommands(registry);
    RegisterLayoutCommands(registry);
    RegisterPointHelperCommands(registry);
}
