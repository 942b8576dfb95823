/*
 * Passes one registry through five registration functions, so that a single call makes the region
 * commands available.
 */
#include "cad/commands/region/RegionCommands.h"

void RegisterRegionCommands(CommandRegistry& registry)
{
    RegisterRegionMakingCommands(registry);
    RegisterRegionBooleanCommands(registry);
    RegisterRegionEditCommands(registry);
    RegisterRegionByPointCommands(registry);
    RegisterRegionFastCommands(registry);
}
