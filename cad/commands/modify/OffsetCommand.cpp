// OFFSET: a parallel copy of one object at a distance or through a point.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandOffset = 30;
constexpr int32_t kStepPickObject = 168;
constexpr int32_t kStepDistance = 169;

class OffsetCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        if (CQVKCurves* curves = core.GetCurves())
            curves->SetAllGeometryChanged(false);
    }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.State().defaults.offsetDistance}}),
                CommandStepKind::RealDefault};
    }
    // One selected object is the one to offset; otherwise one is picked first.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string& keyword, int selected) override
    {
        if (selected == 1 && core.CheckLayerStates(keyword))
            return std::nullopt;
        if (core.GetCommandId() == 0)
            return -1;  // refused by the layer check: its message was shown
        core.UnselectAll(0);
        core.SetStepPromptText(kStepPickObject, "Select object to offset: ", 1);
        return 1;
    }
};

}  // namespace

void RegisterOffsetCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "OFFSET",
                  .commandId = kCommandOffset,
                  .firstStep = kStepDistance,
                  .prompt = "Specify offset distance or [Through/break at Intersection] <%.4f>: ",
                  .reset = true},
                 &MakeCommand<OffsetCommand>);
}
