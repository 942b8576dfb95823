// Text: single-line, multi-line and curved text, and the regeneration of
// texts. Not available yet; TEXTM checks the layers first.

#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

void RegisterTextCommands(CommandRegistry& registry)
{
    RegisterNotYetAvailable(registry, {{"REGEN_TEXT"}, {"TEXTM", true}, {"TEXT"}, {"TEXTC"}});
}
