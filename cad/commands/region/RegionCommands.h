#pragma once
// The region commands: regions made from boundaries or around a picked point,
// and their Boolean operations. One registration per file of this folder;
// RegisterRegionCommands calls them all.

class CommandRegistry;

void RegisterRegionCommands(CommandRegistry& registry);

void RegisterRegionMakingCommands(CommandRegistry& registry);
void RegisterRegionBooleanCommands(CommandRegistry& registry);
void RegisterRegionEditCommands(CommandRegistry& registry);
void RegisterRegionByPointCommands(CommandRegistry& registry);
void RegisterRegionFastCommands(CommandRegistry& registry);
