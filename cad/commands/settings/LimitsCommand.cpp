// LIMITS: the drawing limits' corners, and whether points outside are refused.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandLimits = 109;
constexpr int32_t kStepLowerLeft = 412;

class LimitsCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        CCadDrawing* drawing = core.Host().GetDrawing();
        const double x = drawing ? drawing->limits.left : 0.0;
        const double y = drawing ? drawing->limits.bottom : 0.0;
        const bool on = drawing && drawing->limitsOn;
        return {FormatText(row.prompt, {MessageArg{x}, MessageArg{y}, MessageArg{std::string(on ? "ON" : "OFF")}}),
                CommandStepKind::TextDefault};
    }
};

}  // namespace

void RegisterLimitsCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "LIMITS",
                  .commandId = kCommandLimits,
                  .firstStep = kStepLowerLeft,
                  .prompt = "Specify left-buttom vertex <%.2lf,%.2lf> or [ON/OFF] <%s>: "},
                 &MakeCommand<LimitsCommand>);
}
