// SNAP (the grid snap: its spacing, aspect, rotation, origin, on or off) and
// RADIAL (the radial snap spacing, on or off).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/settings/COpzioni.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandSnap = 49;
constexpr int32_t kCommandRadial = 52;
constexpr int32_t kStepSnapSpacing = 199;
constexpr int32_t kStepRadialSpacing = 206;

// Grid snap does not work with polar snap, ortho or radial snap.
class SnapCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        CadCommandState& s = core.State();
        s.polarSnap = 0;
        s.ortho = 0;
        s.radialSnap = 0;
    }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.Options().GridSizeX}, MessageArg{core.Options().GridSizeY}}),
                CommandStepKind::RealDefault};
    }
};

class RadialCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.State().gridSnap = 0; }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.State().defaults.radialSpacing}}),
                CommandStepKind::RealDefault};
    }
};

}  // namespace

void RegisterSnapSpacingCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "SNAP",
                  .commandId = kCommandSnap,
                  .firstStep = kStepSnapSpacing,
                  .prompt = "Specify snap spacing or [ON/OFF/Aspect/Rotate/Origin] <%.4lf,%.4lf>: ",
                  .storesRunningKeyword = false},
                 &MakeCommand<SnapCommand>);
    registry.Add({.keyword = "RADIAL",
                  .commandId = kCommandRadial,
                  .firstStep = kStepRadialSpacing,
                  .prompt = "Specify Radial snap spacing or  [ON/OFF] <%.4lf>: ",
                  .storesRunningKeyword = false},
                 &MakeCommand<RadialCommand>);
}
