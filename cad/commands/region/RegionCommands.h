#pragma once
// The region commands: regions made from boundaries or around a picked point,
// and their Boolean operations. One registration per file of this folder;
// RegisterRegionCommands calls them all.

class CadViewCore;
class CCurve;
class CommandRegistry;
struct CPoint2D;

void RegisterRegionCommands(CommandRegistry& registry);

void RegisterRegionMakingCommands(CommandRegistry& registry);
void RegisterRegionBooleanCommands(CommandRegistry& registry);
void RegisterRegionEditCommands(CommandRegistry& registry);
void RegisterRegionByPointCommands(CommandRegistry& registry);

// The region under a click, selected; null when the click hits no region
// (anything else it hit is deselected again).
CCurve* PickRegionAt(CadViewCore& core, const CPoint2D& point);
