// POINT and MPOINT (one point, or points until Enter), and DIVIDE and MEASURE,
// which put points along an object.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

namespace {

constexpr int32_t kCommandPoint = 20;
constexpr int32_t kStepPoint = 109;
constexpr int32_t kStepPoints = 110;
constexpr int32_t kStepDivideObject = 111;
constexpr int32_t kStepMeasureObject = 113;

constexpr const char* kDivide = "Select object to divide/measure: ";

class PointCommand : public StepCommand {};

// The object to divide is picked: nothing is selected at the start.
class DivideCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterPointCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "POINT",
                  .commandId = kCommandPoint,
                  .firstStep = kStepPoint,
                  .prompt = "Specify point",
                  .reset = true},
                 &MakeCommand<PointCommand>);
    registry.Add({.keyword = "MPOINT",
                  .commandId = kCommandPoint,
                  .firstStep = kStepPoints,
                  .prompt = "Specify point",
                  .reset = true},
                 &MakeCommand<PointCommand>);
    registry.Add({.keyword = "DIVIDE",
                  .commandId = kCommandPoint,
                  .firstStep = kStepDivideObject,
                  .prompt = kDivide,
                  .selecting = 1,
                  .reset = true},
                 &MakeCommand<DivideCommand>);
    registry.Add({.keyword = "MEASURE",
                  .commandId = kCommandPoint,
                  .firstStep = kStepMeasureObject,
                  .prompt = kDivide,
                  .selecting = 1,
                  .reset = true},
                 &MakeCommand<DivideCommand>);
}
