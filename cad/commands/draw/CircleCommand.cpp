// CIRCLE and its variants: centre and radius or diameter, two or three
// points, two tangents and a radius, three tangents.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

namespace {

constexpr int32_t kCommandCircle = 16;
constexpr int32_t kStepCenter = 67;
constexpr int32_t kStepThreePoints = 70;
constexpr int32_t kStepTwoPoints = 73;
constexpr int32_t kStepTangentTangentRadius = 75;
constexpr int32_t kStepCenterDiameter = 78;
constexpr int32_t kStepThreeTangents = 80;

constexpr const char* kCircle = "Specify center point of circle or [3P/2P/Ttr (tang tang radius)]: ";
constexpr const char* kFirstTangent = "Specify a point on object for the first tangent of circle: ";

class CircleCommand : public StepCommand {};

// Three tangents: picked objects are shown selected, so none is at the start.
class ThreeTangentCircleCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterCircleCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "CIRCLE",
                  .commandId = kCommandCircle,
                  .firstStep = kStepCenter,
                  .prompt = kCircle,
                  .reset = true,
                  .family = "CIRCLE"},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_CD",
                  .commandId = kCommandCircle,
                  .firstStep = kStepCenterDiameter,
                  .prompt = kCircle,
                  .reset = true,
                  .family = "CIRCLE"},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_2P",
                  .commandId = kCommandCircle,
                  .firstStep = kStepTwoPoints,
                  .prompt = "Specify start point of circle or [3P/Ttr (tang tang raggio)]: ",
                  .reset = true,
                  .family = "CIRCLE"},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_3P",
                  .commandId = kCommandCircle,
                  .firstStep = kStepThreePoints,
                  .prompt = "Specify center point of circle or [2P/Ttr (tang tang raggio)]: ",
                  .reset = true,
                  .family = "CIRCLE"},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_TTR",
                  .commandId = kCommandCircle,
                  .firstStep = kStepTangentTangentRadius,
                  .prompt = kFirstTangent,
                  .selecting = 1,
                  .reset = true,
                  .family = "CIRCLE"},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_TTT",
                  .commandId = kCommandCircle,
                  .firstStep = kStepThreeTangents,
                  .prompt = kFirstTangent,
                  .selecting = 1,
                  .reset = true,
                  .family = "CIRCLE"},
                 &MakeCommand<ThreeTangentCircleCommand>);
}
