/*
 * Adds the six edit command groups to one registry; a new group needs its own call here.
 */
#include "cad/commands/edit/EditCommands.h"

void RegisterEditCommands(CommandRegistry& registry)
{
    RegisterUndoCommands(registry);
    RegisterClipboardCommands(registry);
    RegisterRepeatCommands(registry);
    RegisterPropertyCommands(registry);
    RegisterDialogCommands(registry);
    RegisterNamedItemCommands(registry);
}
