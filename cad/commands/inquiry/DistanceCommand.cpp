// ID (a point's coordinates) and DIST (the distance and angle between two points).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/inquiry/InquiryCommands.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

constexpr int32_t kCommandId = 81;
constexpr int32_t kCommandDistance = 82;
constexpr int32_t kStepPoint = 318;
constexpr int32_t kStepFirstPoint = 319;
constexpr int32_t kStepSecondPoint = 320;
// 180 divided by pi, for showing the radians of atan2 as degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;

// Serves both ID and DIST. The first step of the registration tells them apart: ID starts at
// kStepPoint and ends with one pick, while DIST goes from kStepFirstPoint to kStepSecondPoint.
class PointInquiryCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepPoint:
            core.Print(FormatText("X = %.3lf    Y = %.3lf", {MessageArg{point.x}, MessageArg{point.y}}));
            core.ResetCommand(0, 1, 0, 1);
            return true;
        case kStepFirstPoint:
            m_first = point;
            core.SetStepPromptText(kStepSecondPoint, "Specify second point: ", 0);
            return true;
        case kStepSecondPoint: {
            // The differences run from the first point to the second, so they and the angle have a
            // sign. From (1, 1) to (4, 5) they are 3 and 4, which gives a distance of 5.000 and an
            // angle of 53.13°. The angle lies between -180 and 180 degrees, and a vertical line
            // needs no special case because atan2 does not divide dy by dx itself.
            const double dx = point.x - m_first.x, dy = point.y - m_first.y;
            core.Print(FormatText("Distance = %.3lf    Angle = %.2lf°    Delta X = %.3lf    Delta Y = %.3lf",
                                  {MessageArg{std::hypot(dx, dy)}, MessageArg{std::atan2(dy, dx) * kRadiansToDegrees},
                                   MessageArg{dx}, MessageArg{dy}}));
            core.ResetCommand(0, 1, 0, 1);
            return true;
        }
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        // Only DIST reaches this step, and m_first is set by then.
        if (core.GetStep() != kStepSecondPoint)
            return false;
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }

private:
    // The first point of DIST, valid from the second step on; ID does not use it.
    CPoint2D m_first;
};

}  // namespace

void RegisterPointInquiryCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ID",
                  .commandId = kCommandId,
                  .firstStep = kStepPoint,
                  .prompt = "Specify point",
                  .menu = {.id = 33895, .text = "ID Point", .send = MenuSend::Run}},
                 &MakeCommand<PointInquiryCommand>);
    registry.Add({.keyword = "DIST",
                  .commandId = kCommandDistance,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point: ",
                  .menu = {.id = 33894, .text = "Distance", .send = MenuSend::Run}},
                 &MakeCommand<PointInquiryCommand>);
}
