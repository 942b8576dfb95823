/*
 * Makes the modify commands known to the registry it is given by handing that same registry to one
 * registration function per command group, and keeps nothing itself. A group left out of this list
 * is not registered by this call.
 */
#include "cad/commands/modify/ModifyCommands.h"

void RegisterModifyCommands(CommandRegistry& registry)
{
    RegisterCopyCommands(registry);
    RegisterMirrorCommands(registry);
    RegisterOffsetCommands(registry);
    RegisterConvertCommands(registry);
    RegisterMoveCommands(registry);
    RegisterRotateCommands(registry);
    RegisterScaleCommands(registry);
    RegisterShearCommands(registry);
    RegisterStretchCommands(registry);
    RegisterLengthenCommands(registry);
    RegisterTrimCommands(registry);
    RegisterBreakCommands(registry);
    RegisterFilletCommands(registry);
    RegisterAlignCommands(registry);
    RegisterCurveDirectionCommands(registry);
    RegisterEraseCommands(registry);
    RegisterVertexCommands(registry);
    RegisterArrayCommands(registry);
}
