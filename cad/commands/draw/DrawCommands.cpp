/*
 * Fills the caller's command registry by passing the same reference through one registration
 * function per family of drawing commands, in a fixed order; it keeps no state and returns no
 * result.
 */
#include "cad/commands/draw/DrawCommands.h"

void RegisterDrawCommands(CommandRegistry& registry)
{
    RegisterLineCommands(registry);
    RegisterConstructionLineCommands(registry);
    RegisterArcCommands(registry);
    RegisterCircleCommands(registry);
    RegisterSplineCommands(registry);
    RegisterEllipseCommands(registry);
    RegisterPointCommands(registry);
    RegisterPolylineCommands(registry);
    RegisterPolygonCommands(registry);
    RegisterRectangleCommands(registry);
    RegisterTextCommands(registry);
    RegisterBlockCommands(registry);
    RegisterMultilineTextCommands(registry);
}
