// ELLIPSE by its axes or its centre, and the elliptical arc.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

namespace {

constexpr int32_t kCommandEllipse = 18;
constexpr int32_t kCommandEllipticalArc = 19;
constexpr int32_t kStepCenter = 91;
constexpr int32_t kStepAxisEndpoint = 95;
constexpr int32_t kStepArcAxisEndpoint = 99;

class EllipseCommand : public StepCommand {};

}  // namespace

void RegisterEllipseCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ELLIPSE_C",
                  .commandId = kCommandEllipse,
                  .firstStep = kStepCenter,
                  .prompt = "Specify center point of ellipse: ",
                  .reset = true,
                  .family = "ELLIPSE"},
                 &MakeCommand<EllipseCommand>);
    registry.Add({.keyword = "ELLIPSE",
                  .commandId = kCommandEllipse,
                  .firstStep = kStepAxisEndpoint,
                  .prompt = "Specify axis endpoint of ellipse or [Arc/Center]: ",
                  .reset = true},
                 &MakeCommand<EllipseCommand>);
    registry.Add({.keyword = "ELLIPSE_A",
                  .commandId = kCommandEllipticalArc,
                  .firstStep = kStepArcAxisEndpoint,
                  .prompt = "Specify axis endpoint of elliptical arc or [Center]: ",
                  .reset = true,
                  .family = "ELLIPSE"},
                 &MakeCommand<EllipseCommand>);
}
