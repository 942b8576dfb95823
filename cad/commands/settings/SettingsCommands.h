#pragma once
// The settings commands: object snaps and tracking, the drafting switches
// (grid, ortho, polar, raster snap, ...), the snap and radial spacing, the
// limits, the coordinate origin, and the style and layer settings. One
// registration per file of this folder; RegisterSettingsCommands calls them all.

class CommandRegistry;

void RegisterSettingsCommands(CommandRegistry& registry);

void RegisterObjectSnapCommands(CommandRegistry& registry);
void RegisterSwitchCommands(CommandRegistry& registry);
void RegisterSnapSpacingCommands(CommandRegistry& registry);
void RegisterLimitsCommands(CommandRegistry& registry);
void RegisterOriginCommands(CommandRegistry& registry);
void RegisterStyleCommands(CommandRegistry& registry);
