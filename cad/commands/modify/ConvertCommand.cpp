// Conversions of the selection: to arcs (TO_ARCS), to segments by a tolerance
// or a count (TO_SEGMENTS, TO_N_SEGMENTS), the lines joined where they meet
// (CONNSEL); TO_SPLINE is not available yet.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/ConnectLines.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

constexpr int32_t kCommandToArcs = 31;
constexpr int32_t kCommandConnect = 32;
constexpr int32_t kCommandToSegments = 129;
constexpr int32_t kCommandToSegmentCount = 130;
constexpr int32_t kStepOnlyPolylines = 173;
constexpr int32_t kStepArcsTolerance = 174;
constexpr int32_t kStepConnectTolerance = 175;
constexpr int32_t kStepSegmentTolerance = 439;
constexpr int32_t kStepSegmentCount = 440;

constexpr const char* kSegments = "Conversion to segments";

class ToArcsCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.State().defaults;
        if (core.GetStep() == kStepArcsTolerance) {
            double t = d.toArcsTolerance;
            if (!text.empty() && core.ParseLength(text, t))
                d.toArcsTolerance = std::fabs(t);
            core.SetStepPromptText(kStepOnlyPolylines,
                                   FormatText("Apply only to polyline [Yes/No] <%s> or [Tolerance]: ",
                                              {MessageArg{std::string(d.toArcsOnlyPolylines ? "Y" : "N")}}),
                                   0);
            return true;
        }
        if (core.GetStep() != kStepOnlyPolylines)
            return false;
        if (text == "T") {
            core.SetStepPromptText(kStepArcsTolerance,
                                   FormatText("Specify tolerance <%.8f>: ", {MessageArg{d.toArcsTolerance}}), 0);
            return true;
        }
        if (!text.empty() && text[0] != 'N' && text[0] != 'Y')
            return false;
        if (!text.empty())
            d.toArcsOnlyPolylines = text[0] == 'Y' ? 1 : 0;
        ConvertSelectedToArcs(core, d.toArcsTolerance, d.toArcsOnlyPolylines != 0);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {
            FormatText(row.prompt, {MessageArg{std::string(core.State().defaults.toArcsOnlyPolylines ? "Y" : "N")}}),
            CommandStepKind::TextDefault};
    }
};

class ConnectCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepConnectTolerance)
            return false;
        double& t = core.State().defaults.connectTolerance;
        double typed = t;
        if (!text.empty() && core.ParseLength(text, typed))
            t = std::fabs(typed);
        ConnectSelectedLines(core, t);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.State().defaults.connectTolerance}}),
                CommandStepKind::RealDefault};
    }
};

class ToSegmentsCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.State().defaults.toSegmentsTolerance}}),
                CommandStepKind::RealDefault};
    }
};

class ToSegmentCountCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{static_cast<long long>(core.State().defaults.toSegmentsCount)}}),
                CommandStepKind::IntDefault};
    }
};

}  // namespace

void RegisterConvertCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "TO_ARCS",
                  .commandId = kCommandToArcs,
                  .firstStep = kStepOnlyPolylines,
                  .prompt = "Apply only to polyline [Yes/No] <%s> or [Tolerance]: ",
                  .reset = true,
                  .selectionFirst = "conversion to arcs"},
                 &MakeCommand<ToArcsCommand>);
    registry.Add({.keyword = "CONNSEL",
                  .commandId = kCommandConnect,
                  .firstStep = kStepConnectTolerance,
                  .prompt = "Specify tolerance <%.8f>: ",
                  .reset = true,
                  .selectionFirst = "lines connecting",
                  .checkLayersFirst = true},
                 &MakeCommand<ConnectCommand>);
    registry.Add({.keyword = "TO_SEGMENTS",
                  .commandId = kCommandToSegments,
                  .firstStep = kStepSegmentTolerance,
                  .prompt = "Specify tolerance <%.8f>: ",
                  .reset = true,
                  .selectionFirst = kSegments,
                  .selectionPromptWhole = true,
                  .needsPolyline = true},
                 &MakeCommand<ToSegmentsCommand>);
    registry.Add({.keyword = "TO_N_SEGMENTS",
                  .commandId = kCommandToSegmentCount,
                  .firstStep = kStepSegmentCount,
                  .prompt = "Specify the number of segments <%i>: ",
                  .reset = true,
                  .selectionFirst = kSegments,
                  .selectionPromptWhole = true,
                  .needsPolyline = true},
                 &MakeCommand<ToSegmentCountCommand>);
    RegisterNotYetAvailable(
        registry,
        {{"TO_SPLINE", false,
          "Select Polylines to convert to Splines, then press 'Enter' or 'Esc' to cancel the action....", true}});
}
