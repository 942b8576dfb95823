// PROPERTY (the properties of the selection) and PURGE (unused styles and
// blocks removed). Not available yet.

#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"

void RegisterPropertyCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry, {{"PROPERTY"}, {"PURGE"}});
}
