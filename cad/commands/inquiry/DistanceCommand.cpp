// ID (a point's coordinates) and DIST (the distance and angle between two points).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/inquiry/InquiryCommands.h"

namespace {

constexpr int32_t kCommandId = 81;
constexpr int32_t kCommandDistance = 82;
constexpr int32_t kStepPoint = 318;
constexpr int32_t kStepFirstPoint = 319;

class PointInquiryCommand : public StepCommand {};

}  // namespace

void RegisterPointInquiryCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ID", .commandId = kCommandId, .firstStep = kStepPoint, .prompt = "Specify point"},
                 &MakeCommand<PointInquiryCommand>);
    registry.Add({.keyword = "DIST",
                  .commandId = kCommandDistance,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point: "},
                 &MakeCommand<PointInquiryCommand>);
}
