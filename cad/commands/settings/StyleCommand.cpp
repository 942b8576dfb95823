// Curve styles, colour, layers, line types, text styles, line weights, the
// snap settings dialog and making an object's layer current. Their dialogs
// and the layer combo belong to the drawing window, which registers these
// keywords as its own actions over the rows left here; a core without a
// window answers that they are not available.

#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"

void RegisterStyleCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry,
                            {{"COLOR"}, {"LAYER"}, {"LINETYPE"}, {"STYLE"}, {"LWEIGHT"}, {"LWEIGHT_T"}, {"SNAPS"}});
    registry.Add({.keyword = "AI_MOLC", .menu = {.id = 33751, .text = "Make Object's layer current"}},
                 &MakeCommand<NotYetAvailableCommand>);
}
