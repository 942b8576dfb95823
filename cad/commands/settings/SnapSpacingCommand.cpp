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

constexpr const char* kSpacingPrompt = "Specify snap spacing or [ON/OFF/Aspect/Rotate/Origin] <%.4lf,%.4lf>: ";
constexpr const char* kRadialPrompt = "Specify Radial snap spacing or  [ON/OFF] <%.4lf>: ";

// Grid snap does not work with polar snap, ortho or radial snap.
class SnapCommand : public StepCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        core.SaveInterruptedCommand();
        core.SetCommandId(kCommandSnap);
        core.SetStepPromptText(kStepSnapSpacing, SpacingPrompt(core), 0);
        return true;
    }

protected:
    static std::string SpacingPrompt(CadViewCore& core)
    {
        return FormatText(kSpacingPrompt, {MessageArg{core.Options().GridSizeX}, MessageArg{core.Options().GridSizeY}});
    }

    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        ViewSwitches& s = core.Switches();
        s.polarSnap = 0;
        s.ortho = 0;
        s.radialSnap = 0;
    }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        (void)row;
        return {SpacingPrompt(core), CommandStepKind::RealDefault};
    }
};

class RadialCommand : public StepCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        ViewSwitches& s = core.Switches();
        core.SaveInterruptedCommand();
        s.rasterSnap = 0;
        s.gridSnap = 0;
        core.SetCommandId(kCommandRadial);
        core.SetStepPromptText(kStepRadialSpacing,
                               FormatText(kRadialPrompt, {MessageArg{core.Defaults().radialSpacing}}), 0);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.Switches().gridSnap = 0; }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        (void)row;
        return {FormatText(kRadialPrompt, {MessageArg{core.Defaults().radialSpacing}}), CommandStepKind::RealDefault};
    }
};

}  // namespace

void RegisterSnapSpacingCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "SNAP",
                  .commandId = kCommandSnap,
                  .firstStep = kStepSnapSpacing,
                  .prompt = kSpacingPrompt,
                  .storesRunningKeyword = false},
                 &MakeCommand<SnapCommand>);
    registry.Add({.keyword = "RADIAL",
                  .commandId = kCommandRadial,
                  .firstStep = kStepRadialSpacing,
                  .prompt = kRadialPrompt,
                  .storesRunningKeyword = false},
                 &MakeCommand<RadialCommand>);
}
