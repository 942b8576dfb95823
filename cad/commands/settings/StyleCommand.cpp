// Curve styles, colour, layers, line types, text styles, line
// weights, the snap settings dialog and making an object's layer current.
// Not available yet.

#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"

void RegisterStyleCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(
        registry, {{"COLOR"}, {"LAYER"}, {"LINETYPE"}, {"STYLE"}, {"LWEIGHT"}, {"LWEIGHT_T"}, {"SNAPS"}, {"AI_MOLC"}});
}
