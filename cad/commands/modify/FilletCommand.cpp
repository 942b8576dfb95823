// CHAMFER and FILLET: the corner of two lines cut straight or rounded.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"

namespace {

constexpr int32_t kCommandChamfer = 73;
constexpr int32_t kCommandFillet = 74;
constexpr int32_t kStepChamferFirstLine = 290;
constexpr int32_t kStepFilletFirstLine = 299;
// Lines and polylines only.
constexpr int32_t kChamferSelectionFilter = 0x21;

// The lines are picked: nothing is selected at the start.
class FilletCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterFilletCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "CHAMFER",
                  .commandId = kCommandChamfer,
                  .firstStep = kStepChamferFirstLine,
                  .prompt = "Select first line or [Undo/Polyline/Distance/Angle/Trim/mEthod/Multiple]: ",
                  .selecting = 1,
                  .selectionFilter = kChamferSelectionFilter},
                 &MakeCommand<FilletCommand>);
    registry.Add({.keyword = "FILLET",
                  .commandId = kCommandFillet,
                  .firstStep = kStepFilletFirstLine,
                  .prompt = "Select first line or [Undo/Polyline/Radius/Trim/Multiple]: ",
                  .selecting = 1},
                 &MakeCommand<FilletCommand>);
}
