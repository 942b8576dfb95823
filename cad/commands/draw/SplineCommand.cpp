// SPLINE: a curve through the points given.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

namespace {

constexpr int32_t kCommandSpline = 17;
constexpr int32_t kStepFirstPoint = 88;

class SplineCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.Punti.RemoveAll(); }
};

}  // namespace

void RegisterSplineCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "SPLINE",
                  .commandId = kCommandSpline,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point of spline: ",
                  .reset = true},
                 &MakeCommand<SplineCommand>);
}
