// SPLINE: a curve through the points given, open with optional end tangents
// or closed.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"

#include <cmath>

namespace {

constexpr int32_t kCommandSpline = 17;
constexpr int32_t kStepFirstPoint = 88;
constexpr int32_t kStepStartTangent = 89;
constexpr int32_t kStepEndTangent = 90;

class SplineCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepFirstPoint:
            core.Punti.AddPoint(point.x, point.y);
            core.Punti.RemoveClosePoints(draw::UnitTolerance(core));
            core.SetPickedPoint(point);
            core.SetStepPromptText(
                kStepFirstPoint,
                core.Punti.GetSize() < 2 ? "Specify next points: " : "Specify next point or [Close]: ", 0);
            return true;
        case kStepStartTangent:
            core.SetPickedPoint(*core.Punti.GetLast());
            core.SetLastPoint(*core.Punti.GetLast());
            core.SetStepPromptText(kStepEndTangent, "Specify end tangent: ", 0);
            return true;
        case kStepEndTangent: Insert(core); return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        CPointList& points = core.Punti;
        switch (core.GetStep()) {
        case kStepFirstPoint: {
            if (points.IsEmpty())
                return false;
            core.CurvaDin2.MakeSegment(*points.GetLast(), cursor, CurveKind::Line);
            if (points.GetSize() >= 2) {
                CPointList withCursor(points);
                withCursor.AddPoint(cursor.x, cursor.y);
                core.CurvaDin1.MakeSplineThroughPoints(&withCursor);
            }
            return true;
        }
        case kStepStartTangent:
        case kStepEndTangent: {
            double angle = 0.0;
            if (core.GetStep() == kStepStartTangent) {
                const CPoint2D& first = *points.GetAt(0);
                m_startX = first.x - cursor.x;
                m_startY = first.y - cursor.y;
                angle = draw::Direction(first, cursor);
            } else {
                const CPoint2D& last = *points.GetLast();
                m_endX = cursor.x - last.x;
                m_endY = cursor.y - last.y;
                angle = draw::Direction(last, cursor);
            }
            core.CurvaDin2.MakeSegment(core.State().pickedPoint, cursor, CurveKind::Line);
            Build(core);
            core.State().previewStatus =
                FormatText(" - Spline: tangent angle  = %.2f\xC2\xB0", {MessageArg{angle * draw::kDegrees}});
            return true;
        }
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CPointList& points = core.Punti;
        switch (core.GetStep()) {
        case kStepFirstPoint:
            if (text == "C") {
                if (core.CurvaDin1.MakeClosedSpline(&points)) {
                    core.InsertPreviewCurve("New spline inserted", "Inserting a new spline", 1, 1);
                    draw::EndAndRepeat(core);
                } else {
                    core.ReprintPrompt();
                }
                return true;
            }
            if (points.GetSize() < 2 || (!text.empty() && text.find(',') != std::string::npos))
                return false;  // taken as a point
            m_startX = m_startY = m_endX = m_endY = 0.0;
            core.SetPickedPoint(*points.GetAt(0));
            core.SetLastPoint(*points.GetAt(0));
            core.SetStepPromptText(kStepStartTangent, "Specify start tangent: ", 0);
            return true;
        case kStepStartTangent:
            if (!text.empty())
                return false;
            m_startX = m_startY = 0.0;
            core.SetPickedPoint(*points.GetLast());
            core.SetStepPromptText(kStepEndTangent, "Specify end tangent: ", 0);
            return true;
        case kStepEndTangent:
            if (!text.empty())
                return false;
            m_endX = m_endY = 0.0;
            Build(core);
            Insert(core);
            return true;
        default: return false;
        }
    }

private:
    void Build(CadViewCore& core)
    {
        if (std::fabs(m_startX) + std::fabs(m_startY) + std::fabs(m_endX) + std::fabs(m_endY) <= draw::kSamePoint)
            core.CurvaDin1.MakeSplineThroughPoints(&core.Punti);
        else
            core.CurvaDin1.MakeSplineWithTangents(&core.Punti, m_startX, m_startY, m_endX, m_endY);
    }
    static void Insert(CadViewCore& core)
    {
        if (core.InsertPreviewCurve("New spline inserted", "Inserting a new spline", 1, 1))
            draw::EndAndRepeat(core);
    }

    double m_startX = 0.0;
    double m_startY = 0.0;
    double m_endX = 0.0;
    double m_endY = 0.0;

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
                  .reset = true,
                  .menu = {.id = 33219, .text = "Spline"}},
                 &MakeCommand<SplineCommand>);
}
