// SPLINE: a curve through the points given, open with optional end tangents
// or closed.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"

#include <cmath>

namespace {

constexpr int32_t kCommandSpline = 17;
constexpr int32_t kStepFirstPoint = 88;
constexpr int32_t kStepStartTangent = 89;
constexpr int32_t kStepEndTangent = 90;

constexpr EditCaption kNewSpline{"New spline inserted", "Inserting a new spline"};

// Points collect in m_points during the first step. An entry that is not a point then leads on to
// the start tangent and the end tangent, while C closes the curve at once. The preview and the
// Enter that ends the command both go through Build, so they choose between the two kinds of open
// spline in the same way.
class SplineCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepFirstPoint:
            m_points.AddPoint(point.x, point.y);
            m_points.RemoveClosePoints(draw::UnitTolerance(core));
            core.SetPickedPoint(point);
            // The size is read after RemoveClosePoints, so the prompt follows the points kept and
            // not the number of clicks. Close is offered from two points on.
            core.SetStepPromptText(
                kStepFirstPoint,
                m_points.GetSize() < 2 ? "Specify next points: " : "Specify next point or [Close]: ", 0);
            return true;
        // The clicked point is not read here: m_startX and m_startY already hold what BuildEdit
        // stored from the cursor during this step. The picked point moves to the last point
        // because the guide line of the end tangent starts there.
        case kStepStartTangent:
            core.SetPickedPoint(*m_points.GetLast());
            core.SetLastPoint(*m_points.GetLast());
            core.SetStepPromptText(kStepEndTangent, "Specify end tangent: ", 0);
            return true;
        case kStepEndTangent:
            // The command ends only when the commit succeeds; otherwise the step is left as it is
            // and another point can be given.
            if (CommitAt(core, point, kNewSpline))
                draw::EndAndRepeat(core);
            return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        switch (core.GetStep()) {
        case kStepFirstPoint:
            if (text == "C") {
                StagedEdit edit;
                // No minimum number of points is tested here, the result of MakeClosedSpline
                // decides. When it is false nothing is committed, the points stay and the prompt
                // is shown again.
                if (edit.Add().MakeClosedSpline(&m_points)) {
                    core.CommitEdit(edit, kNewSpline.message, kNewSpline.caption);
                    draw::EndAndRepeat(core);
                } else {
                    core.ReprintPrompt();
                }
                return true;
            }
            // With three points, "10,5" is handed back to be read as coordinates, while an empty
            // entry goes on to the start tangent. With fewer than two points no entry but C gets
            // further.
            if (m_points.GetSize() < 2 || (!text.empty() && text.find(',') != std::string::npos))
                return false;  // taken as a point
            // All four at zero is how Build recognises that no tangent was given, so they must be
            // cleared before the preview starts to fill them.
            m_startX = m_startY = m_endX = m_endY = 0.0;
            core.SetPickedPoint(*m_points.GetAt(0));
            core.SetLastPoint(*m_points.GetAt(0));
            core.SetStepPromptText(kStepStartTangent, "Specify start tangent: ", 0);
            return true;
        case kStepStartTangent:
            if (!text.empty())
                return false;
            // While the cursor moved, BuildEdit stored a tangent for each preview. Enter means
            // none is wanted, so the stored one has to be wiped.
            m_startX = m_startY = 0.0;
            core.SetPickedPoint(*m_points.GetLast());
            core.SetStepPromptText(kStepEndTangent, "Specify end tangent: ", 0);
            return true;
        case kStepEndTangent: {
            if (!text.empty())
                return false;
            m_endX = m_endY = 0.0;
            StagedEdit edit;
            // There is no cursor position to take a tangent from, so the curve comes from Build
            // directly and not from BuildEdit. A start tangent given earlier still counts.
            Build(edit.Add());
            if (core.CommitEdit(edit, kNewSpline.message, kNewSpline.caption))
                draw::EndAndRepeat(core);
            return true;
        }
        default: return false;
        }
    }

protected:
    // The tangents need no reset here, as OnValue zeroes them on the way to the start tangent
    // step.
    void Prepare(CadViewCore&, const std::string&, int) override { m_points.RemoveAll(); }
    // The spline through the points and the cursor, or with the end tangent
    // the cursor gives, and the line from the last point.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        switch (core.GetStep()) {
        case kStepFirstPoint: {
            if (m_points.IsEmpty())
                return false;
            edit.Guide().MakeSegment(*m_points.GetLast(), cursor, CurveKind::Line);
            if (m_points.GetSize() >= 2) {
                // The cursor is added to a copy, so that moving the mouse never puts points into
                // m_points. With a single point only the guide line is shown.
                CPointList withCursor(m_points);
                withCursor.AddPoint(cursor.x, cursor.y);
                edit.Add().MakeSplineThroughPoints(&withCursor);
            }
            return true;
        }
        case kStepStartTangent:
        case kStepEndTangent: {
            double angle = 0.0;
            if (core.GetStep() == kStepStartTangent) {
                const CPoint2D& first = *m_points.GetAt(0);
                // The start tangent runs from the cursor to the first point, the end tangent from
                // the last point to the cursor. With the first point at (10, 0) and the cursor at
                // (7, 0) the start tangent is (3, 0); with the last point at (20, 0) and the
                // cursor at (25, 0) the end tangent is (5, 0).
                m_startX = first.x - cursor.x;
                m_startY = first.y - cursor.y;
                angle = draw::Direction(first, cursor);
            } else {
                const CPoint2D& last = *m_points.GetLast();
                m_endX = cursor.x - last.x;
                m_endY = cursor.y - last.y;
                angle = draw::Direction(last, cursor);
            }
            // The spline first: the rubber band shows it in CurvaDin1.
            Build(edit.Add());
            // The picked point is the first point in the start tangent step and the last point in
            // the end tangent step, as set when each step was entered.
            edit.Guide().MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
            core.SetPreviewStatus(
                FormatText(" - Spline: tangent angle  = %.2f\xC2\xB0", {MessageArg{angle * draw::kDegrees}}));
            return true;
        }
        default: return false;
        }
    }

private:
    void Build(CCurve& spline)
    {
        // One component above the tolerance is enough for the tangent form: a start of (3, 0) with
        // an end of (0, 0) sums to 3 and passes both on.
        if (std::fabs(m_startX) + std::fabs(m_startY) + std::fabs(m_endX) + std::fabs(m_endY) <= draw::kSamePoint)
            spline.MakeSplineThroughPoints(&m_points);
        else
            spline.MakeSplineWithTangents(&m_points, m_startX, m_startY, m_endX, m_endY);
    }

    CPointList m_points;
    // Tangents are plain cursor offsets in drawing units, not normalised.
    double m_startX = 0.0;
    double m_startY = 0.0;
    double m_endX = 0.0;
    double m_endY = 0.0;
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
