/*
 * Registers the selection commands by calling each file's own registration function.
 */
#include "cad/commands/select/SelectCommands.h"

void RegisterSelectCommands(CommandRegistry& registry)
{
    RegisterSelectionCommands(registry);
    RegisterPolygonSelectionCommands(registry);
}
