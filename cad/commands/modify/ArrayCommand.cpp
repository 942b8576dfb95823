// ARRAY and POLAR_ARRAY: copies of the selection in rows and columns or about
// a centre. Not available yet.

#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"

void RegisterArrayCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry, {{"ARRAY"}, {"POLAR_ARRAY"}});
}
