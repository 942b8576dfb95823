// BREAK_P (one object broken at a point), BREAK (broken between two points)
// and FULLBREAK (not available yet).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"

namespace {

constexpr int32_t kCommandBreakAtPoint = 71;
constexpr int32_t kCommandBreak = 72;
constexpr int32_t kStepPickObjectToBreakAt = 284;
constexpr int32_t kStepBreakPoint = 285;
constexpr int32_t kStepPickObject = 287;

class BreakAtPointCommand : public StepCommand {
protected:
    // One selected object is the one to break; otherwise one is picked first.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string&, int selected) override
    {
        if (selected == 1)
            return std::nullopt;
        if (core.GetCommandId() == 0)
            return -1;
        core.UnselectAll(0);
        core.SetStepPromptText(kStepPickObjectToBreakAt, "Select object to break: ", 1);
        return 1;
    }
};

class BreakCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterBreakCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "BREAK_P",
                  .commandId = kCommandBreakAtPoint,
                  .firstStep = kStepBreakPoint,
                  .prompt = "Specify break point: "},
                 &MakeCommand<BreakAtPointCommand>);
    registry.Add({.keyword = "BREAK",
                  .commandId = kCommandBreak,
                  .firstStep = kStepPickObject,
                  .prompt = "Select object to break: ",
                  .selecting = 1},
                 &MakeCommand<BreakCommand>);
    RegisterNotYetAvailable(registry, {{"FULLBREAK", true, "breaking"}});
}
