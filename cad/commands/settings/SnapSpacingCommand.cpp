// SNAP (the grid snap: its spacing, aspect, rotation, origin, on or off) and
// RADIAL (the radial snap spacing, on or off).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/settings/COpzioni.h"
#include "platform/base/StringTable.h"

namespace {

// Sets up the grid snap and the radial snap, and keeps snap modes that exclude each other from
// being on together. SNAP is a small state machine in OnValue: the spacing step takes a number or
// a word, and the words for aspect, rotation and origin lead to further steps. The grid's spacing,
// angle and offset live in the options, the radial spacing in the defaults, and the on or off
// states in the view switches. Values are written as soon as they are entered, so leaving halfway
// keeps what was already given.
constexpr int32_t kCommandSnap = 49;
constexpr int32_t kCommandRadial = 52;
constexpr int32_t kStepSnapSpacing = 199;
constexpr int32_t kStepSnapX = 200;
constexpr int32_t kStepSnapY = 201;
constexpr int32_t kStepSnapRotation = 202;
constexpr int32_t kStepSnapOrigin = 203;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int32_t kStepRadialSpacing = 206;

constexpr const char* kSpacingPrompt = "Specify snap spacing or [ON/OFF/Aspect/Rotate/Origin] <%.4lf,%.4lf>: ";
constexpr const char* kRadialPrompt = "Specify Radial snap spacing or  [ON/OFF] <%.4lf>: ";

// Grid snap does not work with polar snap, ortho or radial snap.
class SnapCommand : public StepCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        // The running command must be saved before SetCommandId replaces its id with this one.
        core.SaveInterruptedCommand();
        core.SetCommandId(kCommandSnap);
        core.SetStepPromptText(kStepSnapSpacing, SpacingPrompt(core), 0);
        return true;
    }
    // Every entry of the grid's steps: a spacing, one of the words, an
    // aspect's spacings, the rotation, and at the origin step anything typed
    // leaves the origin as it is.
    bool OnValue(CadViewCore& core, const std::string& token) override
    {
        COpzioni& o = core.Options();
        switch (core.GetStep()) {
        case kStepSnapSpacing:
            if (token == "ON" || token == "OFF") {
                const int32_t want = token == "ON" ? 1 : 0;
                // The status bar is refreshed only when the state really changes. Asking for the
                // state that is already set just ends the command.
                if (core.Switches().gridSnap != want) {
                    core.Switches().gridSnap = want;
                    // Switching the grid snap on takes the competing snaps off; switching it off
                    // does not bring them back.
                    if (want) {
                        core.Switches().polarSnap = 0;
                        core.Switches().radialSnap = 0;
                        core.Switches().rasterSnap = 0;
                    }
                    core.Host().RefreshStatusBar();
                    core.ResetCommand(0, 1, 0, 1);
                } else {
                    core.ResetCommand(0, 0, 1, 1);
                }
            } else if (token == "O") {
                // The origin step ends in one of two places: a clicked point is stored by OnPoint,
                // while typed input reaches the last case below and changes nothing.
                core.SetStepPromptText(kStepSnapOrigin,
                                       FormatText("Specify grid base point <%.4lf,%.4lf>: ",
                                                  {MessageArg{o.GridOffsetX}, MessageArg{o.GridOffsetY}}),
                                       0);
            } else if (token == "A") {
                // The aspect takes two steps, X here and then Y, and is the way to get different
                // spacings for the two axes.
                core.SetStepPromptText(kStepSnapX, FormatText("Specify X spacing <%.4lf>: ", {MessageArg{o.GridSizeX}}),
                                       0);
            } else if (token == "R") {
                // The bytes C2 B0 are the degree sign in UTF-8. The stored angle is converted for
                // display only.
                core.SetStepPromptText(
                    kStepSnapRotation,
                    FormatText("Specify grid rotation angle from 0\xC2\xB0 to 90\xC2\xB0 <%.2lf\xC2\xB0>: ",
                               {MessageArg{o.GridAngle * kRadiansToDegrees}}),
                    0);
            } else {
                // The value starts as the present spacing and is stored only when the token can be
                // read, so an empty or unreadable entry keeps X.
                double v = o.GridSizeX;
                if (!token.empty() && core.GetValue(token, v, 1.0))
                    o.GridSizeX = v;
                // A single spacing applies to both axes, even when X was kept: with X 10 and Y 5,
                // pressing Enter makes Y 10 as well.
                o.GridSizeY = o.GridSizeX;
                core.ResetCommand(0, 1, 0, 1);
            }
            return true;
        case kStepSnapX: {
            // Whether or not a new X was read, the command goes on to Y, so Enter skips X and
            // changes Y alone.
            double v = o.GridSizeX;
            if (!token.empty() && core.GetValue(token, v, 1.0))
                o.GridSizeX = v;
            core.SetStepPromptText(kStepSnapY, FormatText("Specify Y spacing <%.4lf>: ", {MessageArg{o.GridSizeY}}), 0);
            return true;
        }
        case kStepSnapY: {
            double v = o.GridSizeY;
            if (!token.empty() && core.GetValue(token, v, 1.0))
                o.GridSizeY = v;
            core.ResetCommand(0, 1, 0, 1);
            return true;
        }
        case kStepSnapRotation: {
            // The angle is stored as GetAngleValue delivers it. It has to be in radians, because
            // the prompt multiplies the stored value by the degree factor.
            double v = o.GridAngle;
            if (!token.empty() && core.GetAngleValue(token, v))
                o.GridAngle = v;
            core.ResetCommand(0, 1, 0, 1);
            return true;
        }
        case kStepSnapOrigin: core.ResetCommand(0, 0, 1, 1); return true;
        default: return false;
        }
    }
    // The grid's base point clicked.
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        // Clicks count only at the origin step. At the other steps false is returned and the point
        // is not used here.
        if (core.GetStep() != kStepSnapOrigin)
            return false;
        core.Options().GridOffsetX = point.x;
        core.Options().GridOffsetY = point.y;
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }

protected:
    static std::string SpacingPrompt(CadViewCore& core)
    {
        // Both ways of starting use this text, so the prompt shows the spacing in force at that
        // moment.
        return FormatText(kSpacingPrompt, {MessageArg{core.Options().GridSizeX}, MessageArg{core.Options().GridSizeY}});
    }

    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        // These switches go off as soon as SNAP starts, so they stay off even if no value is
        // entered afterwards.
        ViewSwitches& s = core.Switches();
        s.polarSnap = 0;
        s.ortho = 0;
        s.radialSnap = 0;
    }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        (void)row;
        // The text is built from the same constant that the registration row holds, so the row
        // itself is not needed.
        return {SpacingPrompt(core), CommandStepKind::RealDefault};
    }
};

class RadialCommand : public StepCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        ViewSwitches& s = core.Switches();
        core.SaveInterruptedCommand();
        // The raster and grid snaps are switched off at the start, before a spacing has been
        // given.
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
        // The prompt offers the stored radial spacing, and the step kind marks it as a number with
        // a default.
        return {FormatText(kRadialPrompt, {MessageArg{core.Defaults().radialSpacing}}), CommandStepKind::RealDefault};
    }
};

}  // namespace

void RegisterSnapSpacingCommands(CommandRegistry& registry)
{
    // The prompts registered here are unfilled templates; the commands put in the current spacings
    // when they start.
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
