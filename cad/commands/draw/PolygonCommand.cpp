// POLYGON: a regular polygon of the number of sides asked first.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandPolygon = 23;
constexpr int32_t kStepSides = 141;

class PolygonCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{static_cast<long long>(core.State().defaults.polygonSides)}}),
                CommandStepKind::IntDefault};
    }
};

}  // namespace

void RegisterPolygonCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "POLYGON",
                  .commandId = kCommandPolygon,
                  .firstStep = kStepSides,
                  .prompt = "Enter number of sides <%i>: ",
                  .reset = true},
                 &MakeCommand<PolygonCommand>);
}
