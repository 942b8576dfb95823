// PLINE and DLINE (a double line about the path given); the polylines of a
// mathematical function (MATH_PLINE_*) are not available yet.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandPolyline = 21;
constexpr int32_t kCommandDoubleLine = 22;
constexpr int32_t kStepStartPoint = 115;
constexpr int32_t kStepLeftOffset = 136;

// A polyline starts with no points and no rubber band.
template <int32_t DoubleLineMode>
class PolylineCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Punti.RemoveAll();
        core.CurvaDin1.Clear(false, false);
        core.State().doubleLineMode = DoubleLineMode;
    }
};

class DoubleLineCommand : public PolylineCommand<1> {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.State().defaults.dlineLeftOffset}}),
                CommandStepKind::RealDefault};
    }
};

}  // namespace

void RegisterPolylineCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "PLINE",
                  .commandId = kCommandPolyline,
                  .firstStep = kStepStartPoint,
                  .prompt = "Specify start point of polyline: ",
                  .reset = true},
                 &MakeCommand<PolylineCommand<0>>);
    registry.Add({.keyword = "DLINE",
                  .commandId = kCommandDoubleLine,
                  .firstStep = kStepLeftOffset,
                  .prompt = "Specify offset of left line from mid line <%.4f>: ",
                  .reset = true},
                 &MakeCommand<DoubleLineCommand>);
    RegisterNotYetAvailable(registry, {{"MATH_PLINE_C"}, {"MATH_PLINE_CP"}, {"MATH_PLINE_P"}, {"MATH_PLINE_PP"}});
}
