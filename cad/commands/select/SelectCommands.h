#pragma once
// The selection commands: select all, none, the last changed objects, the
// inverse, the current layer's objects, the selection mode, and the polygon
// selections. One registration per file of this folder; RegisterSelectCommands
// calls them all.

class CommandRegistry;

void RegisterSelectCommands(CommandRegistry& registry);

void RegisterSelectionCommands(CommandRegistry& registry);
void RegisterPolygonSelectionCommands(CommandRegistry& registry);
