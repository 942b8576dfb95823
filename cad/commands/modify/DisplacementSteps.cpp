/*
 * Turns clicks, typed text and Enter into one displacement and hands it to the derived command.
 * The base-point step leads either to m_first + 1, where a vector is read from the origin, or to
 * m_first + 2, where the second point is measured from m_base. Both routes end in Finish, which
 * remembers the displacement, applies it and resets the command. While the second point is
 * awaited, BuildEdit stages the same difference for the cursor.
 */
#include "cad/commands/modify/DisplacementSteps.h"

#include "cad/commands/CadViewCore.h"
#include "platform/base/StringTable.h"

bool DisplacementSteps::IsOption(const CadViewCore& core, const std::string& token) const
{
    return core.GetStep() == m_first && token == "D";
}

bool DisplacementSteps::OnOption(CadViewCore& core, const std::string&)
{
    AskDisplacement(core);
    return true;
}

void DisplacementSteps::AskDisplacement(CadViewCore& core)
{
    const CPoint2D& last = core.Transforms().lastDisplacement;
    // The displacement is read as a point from the origin.
    core.SetPickedPoint(CPoint2D(0, 0));
    core.SetLastPoint(CPoint2D(0, 0));
    core.SetStepPromptText(
        m_first + 1, FormatText("Specify displacement <%.3f,%.3f>: ", {MessageArg{last.x}, MessageArg{last.y}}), 0);
}

bool DisplacementSteps::OnValue(CadViewCore& core, const std::string& text)
{
    if (core.GetStep() != m_first + 1 || text.empty())
        return false;
    double x = core.CursorPoint().x;
    double y = core.CursorPoint().y;
    // A relative or partial entry starts from the cursor position loaded above. RefuseBeyondRange
    // runs only on text that did parse as a point.
    if (core.ParseCoordinate(text, x, y) != TypedPoint::Point || core.RefuseBeyondRange(CPoint2D(x, y), text)) {
        // An unreadable displacement ends the command without change.
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }
    Finish(core, x, y);
    return true;
}

bool DisplacementSteps::OnEnter(CadViewCore& core)
{
    const int32_t step = core.GetStep();
    if (step == m_first) {
        AskDisplacement(core);
    } else if (step == m_first + 1) {
        // Enter accepts the displacement shown in the prompt, so a stored (10, 5) is applied again
        // as (10, 5).
        const CPoint2D last = core.Transforms().lastDisplacement;
        Finish(core, last.x, last.y);
    } else if (step == m_first + 2) {
        // The base point taken as the displacement.
        Finish(core, m_base.x, m_base.y);
    } else {
        return false;
    }
    return true;
}

bool DisplacementSteps::OnPoint(CadViewCore& core, const CPoint2D& point)
{
    const int32_t step = core.GetStep();
    if (step == m_first) {
        m_base = point;
        core.SetPickedPoint(point);
        core.SetStepPromptText(m_first + 2, "Specify second point or <use first point as displacement>: ", 0);
        // The rubber band starts where the selection is.
        CadCommand::OnMove(core, point);
    } else if (step == m_first + 1) {
        Finish(core, point.x, point.y);
    } else if (step == m_first + 2) {
        // Base (10, 20) and second point (15, 18) give the displacement (5, -2).
        Finish(core, point.x - m_base.x, point.y - m_base.y);
    } else {
        return false;
    }
    return true;
}

bool DisplacementSteps::OnMove(CadViewCore& core, const CPoint2D& point)
{
    const int32_t step = core.GetStep();
    if (step == m_first + 1) {
        core.CurvaDin1.MakeSegment(CPoint2D(0, 0), point, CurveKind::Line);
        return true;
    }
    if (step != m_first + 2)
        return false;
    CadCommand::OnMove(core, point);
    if (ShowsDisplacementLine())
        core.CurvaDin1.MakeSegment(m_base, point, CurveKind::Line);
    return true;
}

bool DisplacementSteps::BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit)
{
    // At the typed-displacement step nothing is staged; OnMove draws just the line from the
    // origin.
    if (core.GetStep() != m_first + 2)
        return false;
    StageDisplacement(core, point.x - m_base.x, point.y - m_base.y, edit);
    return true;
}

void DisplacementSteps::Finish(CadViewCore& core, double dx, double dy)
{
    // Stored before Apply, so it becomes the next default whatever Apply does with it.
    core.Transforms().lastDisplacement = CPoint2D(dx, dy);
    Apply(core, dx, dy);
    core.ResetCommand(1, 1, 0, 1);
}
