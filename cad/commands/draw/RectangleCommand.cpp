// RECTANG (with normal, chamfered or filleted corners) and SHAPE1 (a shape
// symmetric about the axes asked first).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandRectangle = 24;
constexpr int32_t kStepFirstCorner = 147;
constexpr int32_t kStepSymmetry = 154;

class RectangleCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        static const char letters[] = {'N', 'C', 'F'};
        const int32_t mode = core.State().defaults.rectangleCornerMode;
        const int m = mode >= 0 && mode <= 2 ? mode : 0;
        return {FormatText(row.prompt, {MessageArg{static_cast<long long>(letters[m])}}), CommandStepKind::IntDefault};
    }
};

class ShapeCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        static const char* const letters[] = {"N", "H", "V", "B"};
        const int32_t symmetry = core.State().defaults.shapeSymmetry;
        const int m = symmetry >= 0 && symmetry <= 3 ? symmetry : 0;
        return {FormatText(row.prompt, {MessageArg{std::string(letters[m])}}), CommandStepKind::TextDefault};
    }
};

}  // namespace

void RegisterRectangleCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "RECTANG",
                  .commandId = kCommandRectangle,
                  .firstStep = kStepFirstCorner,
                  .prompt = "Specify first corner point or [Chamfer/Fillet/Normal] <%c>: ",
                  .reset = true},
                 &MakeCommand<RectangleCommand>);
    registry.Add({.keyword = "SHAPE1",
                  .commandId = kCommandRectangle,
                  .firstStep = kStepSymmetry,
                  .prompt = "Enter symmetric axis option [Horizontal/Vertical/None/Both] <%s>: ",
                  .reset = true},
                 &MakeCommand<ShapeCommand>);
}
