#pragma once
// The edit commands: undo and redo, the clipboard, repeating a command,
// properties and purging. One registration per file of this folder;
// RegisterEditCommands calls them all.

class CommandRegistry;

void RegisterEditCommands(CommandRegistry& registry);

void RegisterUndoCommands(CommandRegistry& registry);
void RegisterClipboardCommands(CommandRegistry& registry);
void RegisterRepeatCommands(CommandRegistry& registry);
void RegisterPropertyCommands(CommandRegistry& registry);
void RegisterDialogCommands(CommandRegistry& registry);
void RegisterNamedItemCommands(CommandRegistry& registry);
