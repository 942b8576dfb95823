// DEL_VERTEX and ADD_VERTEX: a polyline vertex removed or added. Not available yet.

#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"

void RegisterVertexCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry, {{"DEL_VERTEX"}, {"ADD_VERTEX"}});
}
