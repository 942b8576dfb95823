// ARC and its variants by the three values given: start, centre, end, angle,
// chord length, direction or radius. ARC_CON (continuing the last line or
// arc) is not available yet.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

#include <utility>

namespace {

constexpr int32_t kCommandArc = 12;
constexpr int32_t kStepStartOrCenter = 24;
constexpr int32_t kStepStartCenterEnd = 38;
constexpr int32_t kStepStartCenterAngle = 41;
constexpr int32_t kStepStartCenterLength = 44;
constexpr int32_t kStepStartEndAngle = 47;
constexpr int32_t kStepStartEndDirection = 50;
constexpr int32_t kStepStartEndRadius = 53;
constexpr int32_t kStepCenterStartEnd = 56;
constexpr int32_t kStepCenterStartAngle = 59;
constexpr int32_t kStepCenterStartLength = 62;

constexpr const char* kArcStart = "Specify start point of arc: ";
constexpr const char* kArcCenter = "Specify center point of arc: ";

class ArcCommand : public StepCommand {};

}  // namespace

void RegisterArcCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ARC",
                  .commandId = kCommandArc,
                  .firstStep = kStepStartOrCenter,
                  .prompt = "Specify start point of arc or [Center]: ",
                  .reset = true,
                  .family = "ARC"},
                 &MakeCommand<ArcCommand>);
    for (auto [keyword, step] : {std::pair{"ARC_SCE", kStepStartCenterEnd},
                                 {"ARC_SCA", kStepStartCenterAngle},
                                 {"ARC_SCL", kStepStartCenterLength},
                                 {"ARC_SEA", kStepStartEndAngle},
                                 {"ARC_SED", kStepStartEndDirection},
                                 {"ARC_SER", kStepStartEndRadius}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandArc,
                      .firstStep = step,
                      .prompt = kArcStart,
                      .reset = true,
                      .family = "ARC"},
                     &MakeCommand<ArcCommand>);
    for (auto [keyword, step] : {std::pair{"ARC_CSE", kStepCenterStartEnd},
                                 {"ARC_CSA", kStepCenterStartAngle},
                                 {"ARC_CSL", kStepCenterStartLength}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandArc,
                      .firstStep = step,
                      .prompt = kArcCenter,
                      .reset = true,
                      .family = "ARC"},
                     &MakeCommand<ArcCommand>);
    RegisterNotYetAvailable(registry, {{"ARC_CON"}});
}
