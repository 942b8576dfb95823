// XLINE and RAY: lines without end, or with one.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

namespace {

constexpr int32_t kCommandXline = 10;
constexpr int32_t kCommandRay = 11;
constexpr int32_t kStepXlinePoint = 6;
constexpr int32_t kStepRayStart = 21;

class XlineCommand : public StepCommand {
public:
    // Enter ends it: each construction line was kept when it was placed.
    bool OnEnter(CadViewCore& core) override
    {
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }
};

class RayCommand : public StepCommand {};

}  // namespace

void RegisterConstructionLineCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "XLINE",
                  .commandId = kCommandXline,
                  .firstStep = kStepXlinePoint,
                  .prompt = "Specify a point or [Hor/Ver/Ang/Bisect/Offset/Median/Perpendicular/Tangent]: ",
                  .reset = true},
                 &MakeCommand<XlineCommand>);
    registry.Add({.keyword = "RAY",
                  .commandId = kCommandRay,
                  .firstStep = kStepRayStart,
                  .prompt = "Specify start point: ",
                  .reset = true},
                 &MakeCommand<RayCommand>);
}
