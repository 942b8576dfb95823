/*
 * Registers all settings commands by calling the registration function of each group in turn.
 */
#include "cad/commands/settings/SettingsCommands.h"

void RegisterSettingsCommands(CommandRegistry& registry)
{
    RegisterObjectSnapCommands(registry);
    RegisterSwitchCommands(registry);
    RegisterSnapSpacingCommands(registry);
    RegisterLimitsCommands(registry);
    RegisterOriginCommands(registry);
    RegisterStyleCommands(registry);
}
