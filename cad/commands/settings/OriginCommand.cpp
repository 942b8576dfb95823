// MOVE_UCS_ORIGIN: the origin of the user coordinates moved to a point.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"

namespace {

constexpr int32_t kCommandMoveOrigin = 93;
constexpr int32_t kStepNewOrigin = 351;

class MoveOriginCommand : public StepCommand {};

}  // namespace

void RegisterOriginCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "MOVE_UCS_ORIGIN",
                  .commandId = kCommandMoveOrigin,
                  .firstStep = kStepNewOrigin,
                  .prompt = "Specify new origin point: "},
                 &MakeCommand<MoveOriginCommand>);
}
