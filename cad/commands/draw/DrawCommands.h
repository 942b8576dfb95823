#pragma once
// The drawing commands: lines, arcs, circles, curves, points, polylines,
// shapes, text and block insertion. One registration per file of this folder;
// RegisterDrawCommands calls them all.

class CommandRegistry;

void RegisterDrawCommands(CommandRegistry& registry);

void RegisterLineCommands(CommandRegistry& registry);
void RegisterConstructionLineCommands(CommandRegistry& registry);
void RegisterArcCommands(CommandRegistry& registry);
void RegisterCircleCommands(CommandRegistry& registry);
void RegisterSplineCommands(CommandRegistry& registry);
void RegisterEllipseCommands(CommandRegistry& registry);
void RegisterPointCommands(CommandRegistry& registry);
void RegisterPolylineCommands(CommandRegistry& registry);
void RegisterPolygonCommands(CommandRegistry& registry);
void RegisterRectangleCommands(CommandRegistry& registry);
void RegisterTextCommands(CommandRegistry& registry);
void RegisterBlockCommands(CommandRegistry& registry);
void RegisterMultilineTextCommands(CommandRegistry& registry);
