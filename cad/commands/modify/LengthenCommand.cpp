// LENGTHEN: an object made longer or shorter by a delta, a percentage or a total.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandLengthen = 68;
constexpr int32_t kStepSelect = 265;

// The object to lengthen is picked: nothing is selected at the start.
class LengthenCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterLengthenCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "LENGTHEN",
                  .commandId = kCommandLengthen,
                  .firstStep = kStepSelect,
                  .prompt = "Select objects or [DElta/Percent/Total/DYnamic]: ",
                  .reset = true},
                 &MakeCommand<LengthenCommand>);
}
