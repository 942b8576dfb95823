// Blocks: making one, the block list, inserting a block or a part. Not
// available yet.

#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

void RegisterBlockCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry, {{"BLOCK"}, {"BLOCKS"}, {"INSERT"}, {"INSERT_PART"}});
}
