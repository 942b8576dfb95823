// ROTATE: the selection (or a copy of it) turned about a point.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

constexpr int32_t kCommandRotate = 65;
constexpr int32_t kStepCenter = 250;
constexpr int32_t kStepAngle = 251;
constexpr int32_t kStepReference = 252;
constexpr int32_t kStepFirstPoint = 253;
constexpr int32_t kStepSecondPoint = 254;
// 180/π: the stored angles are in radians, as std::atan2 gives them, and the prompts show degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;

// After the centre, the direction is typed, clicked from the centre or taken between two points,
// optionally after a reference angle. These routes all end in Rotate, which subtracts the
// reference: with a reference of 30° and a direction of 75° the selection turns by 45°.
class RotateCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        return core.GetStep() == kStepAngle && (token == "C" || token == "R" || token == "P");
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        TransformDefaults& t = core.Transforms();
        if (option == "C") {
            m_copy = true;
            core.Print("Rotate a copy of selected objects");
            // Stays at the angle step; with m_copy now set, the prompt no longer offers Copy.
            AskAngle(core);
        } else if (option == "R") {
            core.movePreview1.RemoveAllCurves();
            // Choosing the reference again has to start with its first point, because both
            // reference points are picked at the same step and this flag alone tells them apart.
            m_firstReferenceGiven = false;
            core.SetStepPromptText(
                kStepReference,
                FormatText("Specify reference angle <%.2f°>: ", {MessageArg{t.referenceAngle * kRadiansToDegrees}}), 0);
        } else {
            core.movePreview1.RemoveAllCurves();
            core.SetStepPromptText(kStepFirstPoint, "Specify first point: ", 0);
        }
        return true;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // Coordinates are not an angle, so they are turned down here before any stored default is
        // touched.
        if (IsPointEntry(text))
            return false;
        TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepAngle:
            // The stored default is passed in to be updated, so the result is also what the next
            // angle prompt shows. After a reference it holds the new direction, not the turn that
            // was made.
            core.GetAngleValue(text, t.lastRotationAngle);
            Rotate(core, t.lastRotationAngle);
            return true;
        case kStepReference:
            core.GetAngleValue(text, t.referenceAngle);
            ReferenceGiven(core);
            return true;
        default: return false;
        }
    }

    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        // Enter counts as an empty value at the two steps whose input is an angle; elsewhere it is
        // not handled.
        return (step == kStepAngle || step == kStepReference) && OnValue(core, std::string());
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepCenter:
            m_centre = point;
            AskAngle(core);
            // Passing the reference offset as the direction cancels it out, so the selection first
            // shows unturned, with a turn of 0, until the cursor gives a direction.
            ShowTurn(core, ReferenceOffset(core));
            return true;
        case kStepAngle:
            // A point on the centre has no direction; the click is swallowed and the step stays
            // open.
            if (Distance(m_centre, point) > geometry_tol::kLength) {
                t.lastRotationAngle = Direction(m_centre, point);
                Rotate(core, t.lastRotationAngle);
            }
            return true;
        case kStepReference:
            if (!m_firstReferenceGiven) {
                m_firstReferenceGiven = true;
                m_firstReference = point;
                // The second reference point is picked relative to the first, so the last point
                // moves there for now and goes back to the centre once the reference is known.
                core.SetLastPoint(point);
                core.SetStepPromptText(kStepReference, "Specify second point: ", 0);
            } else if (Distance(m_firstReference, point) > core.UnitTolerance()) {
                t.referenceAngle = Direction(m_firstReference, point);
                ReferenceGiven(core);
                core.SetLastPoint(m_centre);
            }
            return true;
        case kStepFirstPoint:
            m_first = point;
            core.SetStepPromptText(kStepSecondPoint, "Specify second point: ", 0);
            ShowTurn(core, ReferenceOffset(core));
            return true;
        case kStepSecondPoint:
            // The two points give only the direction; the turn is still about m_centre. Unlike the
            // angle step, this leaves lastRotationAngle as it was.
            if (Distance(m_first, point) > geometry_tol::kLength)
                Rotate(core, Direction(m_first, point));
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepAngle:
        case kStepSecondPoint: CadCommand::OnMove(core, point); return true;
        case kStepReference:
            // While the reference is picked there is no turn to stage, so just a line from the
            // first reference point to the cursor is drawn.
            if (m_firstReferenceGiven)
                core.CurvaDin1.MakeSegment(m_firstReference, point, CurveKind::Line);
            return true;
        default: return false;
        }
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Defaults().copyOption = 0;
        HideGrips(core);
    }

    // The turn to the cursor's direction from the centre (or from the first
    // point); none while the cursor is on that point.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepAngle && step != kStepSecondPoint)
            return false;
        // Same choice of origin and same tolerance as the clicks in OnPoint, so a turn is staged
        // exactly where a click would make one.
        const CPoint2D& from = step == kStepAngle ? m_centre : m_first;
        if (Distance(from, point) <= geometry_tol::kLength)
            return false;
        StageSelectionChange(core, Turn(core, Direction(from, point)), edit);
        return true;
    }

private:
    static double Distance(const CPoint2D& a, const CPoint2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }
    static double Direction(const CPoint2D& from, const CPoint2D& to)
    {
        return std::atan2(to.y - from.y, to.x - from.x);
    }

    // Zero until a reference has been given in this command, even though referenceAngle may hold a
    // value from earlier use.
    double ReferenceOffset(CadViewCore& core) const { return m_reference ? core.Transforms().referenceAngle : 0.0; }

    void AskAngle(CadViewCore& core)
    {
        const double degrees = core.Transforms().lastRotationAngle * kRadiansToDegrees;
        const char* format = m_copy ? "Specify rotation angle or [Reference/Points] <%.2f°>: "
                                    : "Specify rotation angle or [Copy/Reference/Points] <%.2f°>: ";
        core.SetStepPromptText(kStepAngle, FormatText(format, {MessageArg{degrees}}), 0);
    }

    void ReferenceGiven(CadViewCore& core)
    {
        // Set before ShowTurn, so that the offset it subtracts is the new reference angle; from
        // here on each direction is measured against it.
        m_reference = true;
        core.ClearRubberBands();
        core.SetStepPromptText(kStepAngle, "Specify new angle or [Points]: ", 0);
        ShowTurn(core, ReferenceOffset(core));
    }

    // The selection (or its copy) turned about the centre so that the
    // reference direction points along direction.
    SelectionChange Turn(CadViewCore& core, double direction) const
    {
        // The difference is not brought back into one turn: a direction of -170° with a reference
        // of 170° gives -340°, which leaves the selection where +20° would.
        return Rotation(m_centre, direction - ReferenceOffset(core), m_copy);
    }

    // The rubber band turned to direction before the cursor gives one.
    void ShowTurn(CadViewCore& core, double direction)
    {
        StagedEdit edit;
        StageSelectionChange(core, Turn(core, direction), edit);
        core.ShowEdit(edit);
    }

    // Takes a direction, not a turn, and must use the same arithmetic as Turn, or the result would
    // differ from the preview. The command is reset afterwards, whichever step led here.
    void Rotate(CadViewCore& core, double direction)
    {
        // The change Turn stages, applied to the selection.
        RotateSelected(core, m_centre, direction - ReferenceOffset(core), m_copy);
        core.ResetCommand(1, 1, 0, 1);
    }

    bool m_copy = false;
    // Nothing sets this back, so once a reference is given it also counts for the Points route.
    bool m_reference = false;
    bool m_firstReferenceGiven = false;
    CPoint2D m_centre;
    // Origin of the direction on the Points route; valid only from kStepSecondPoint on.
    CPoint2D m_first;
    CPoint2D m_firstReference;
};

}  // namespace

void RegisterRotateCommands(CommandRegistry& registry)
{
    // The command opens at kStepCenter, since all later steps turn about the centre stored there.
    registry.Add({.keyword = "ROTATE",
                  .commandId = kCommandRotate,
                  .firstStep = kStepCenter,
                  .prompt = "Specify rotation center point: ",
                  .reset = true,
                  .selectionFirst = "rotating",
                  .menu = {.id = 33857, .text = "Rotate", .send = MenuSend::Run}},
                 &MakeCommand<RotateCommand>);
}
