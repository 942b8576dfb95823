#pragma once
// The view commands: zoom, regeneration, help, the clean screen and the
// layouts. One registration per file of this folder; RegisterViewCommands
// calls them all.

class CommandRegistry;

void RegisterViewCommands(CommandRegistry& registry);

void RegisterZoomCommands(CommandRegistry& registry);
void RegisterRegenCommands(CommandRegistry& registry);
void RegisterHelpCommands(CommandRegistry& registry);
void RegisterLayoutCommands(CommandRegistry& registry);
void RegisterPointHelperCommands(CommandRegistry& registry);
