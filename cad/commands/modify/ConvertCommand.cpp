// Conversions of the selection: to arcs (TO_ARCS), to segments by a tolerance
// or a count (TO_SEGMENTS, TO_N_SEGMENTS), the lines joined where they meet
// (CONNSEL); TO_SPLINE is not available yet.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandToArcs = 31;
constexpr int32_t kCommandConnect = 32;
constexpr int32_t kCommandToSegments = 129;
constexpr int32_t kCommandToSegmentCount = 130;
constexpr int32_t kStepOnlyPolylines = 173;
constexpr int32_t kStepConnectTolerance = 175;
constexpr int32_t kStepSegmentTolerance = 439;
constexpr int32_t kStepSegmentCount = 440;

constexpr const char* kSegments = "Conversion to segments";

class ToArcsCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {
            FormatText(row.prompt, {MessageArg{std::string(core.State().defaults.toArcsOnlyPolylines ? "Y" : "N")}}),
            CommandStepKind::TextDefault};
    }
};

class ConnectCommand : public StepCommand {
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
