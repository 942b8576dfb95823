// ELLIPSE by its axes or its centre, and the elliptical arc.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"

#include <cmath>

namespace {

constexpr int32_t kCommandEllipse = 18;
constexpr int32_t kCommandEllipticalArc = 19;
// First steps of ELLIPSE_C, ELLIPSE and ELLIPSE_A. The later steps stand as literals in the
// switches below, so a renumbering has to reach OnPoint, OnValue and BuildEdit together.
constexpr int32_t kStepCenter = 91;
constexpr int32_t kStepAxisEndpoint = 95;
constexpr int32_t kStepArcAxisEndpoint = 99;

constexpr const char* kSecondAxis = "Specify length of second axis or [Rotation]: ";
constexpr const char* kAxisEnd = "Specify axis endpoint of ellipse: ";
constexpr const char* kOtherEnd = "Specify other endpoint of axis: ";
constexpr EditCaption kNewEllipse{"New ellipse inserted", "Inserting a new ellipse"};
constexpr EditCaption kNewEllipticalArc{"New elliptical arc inserted", "Inserting a new elliptical arc"};

// One class serves the three keywords and tells them apart by the step number alone. The ellipse
// runs 91, 92, 93 from the centre or 95, 96, 97 from an axis end; the arc runs 106, 107, 108 or
// 99, 100, 101 and goes on to 103 and 104 for its angles. Steps 94 and 102 take a rotation instead
// of a second axis, 105 an included angle.
class EllipseCommand : public StepCommand {
public:
    // The axis steps move on as step + 1, which keeps ellipse and arc on their own numbers: 91
    // leads to 92, 106 to 107. True can also mean that the click was used up without moving on, as
    // with an axis that is too short; the same step then waits for another point. Steps 102 and
    // 105 take no click here and give false.
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        switch (step) {
        case 91:
        case 106:
            m_centre = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(step + 1, kAxisEnd, 0);
            return true;
        case 92:
        case 107:
            m_a = PointDistance(m_centre, point);
            if (m_a <= draw::UnitTolerance(core))
                return true;
            m_angle = draw::Direction(m_centre, point);
            core.SetPickedPoint(m_centre);
            core.SetStepPromptText(step + 1, kSecondAxis, 0);
            return true;
        case 95:
        case 99:
            m_firstEnd = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(step + 1, kOtherEnd, 0);
            return true;
        case 96:
        case 100:
            // Half the distance between the ends is the length that counts: ends (0,0) and (10,0)
            // give the centre (5,0) and m_a = 5.
            m_centre = CPoint2D((m_firstEnd.x + point.x) * 0.5, (m_firstEnd.y + point.y) * 0.5);
            m_a = PointDistance(m_firstEnd, point) * 0.5;
            if (m_a <= draw::UnitTolerance(core))
                return true;
            m_angle = draw::Direction(m_firstEnd, point);
            core.SetPickedPoint(m_centre);
            core.SetStepPromptText(step + 1, kSecondAxis, 0);
            return true;
        case 93:
        case 94:
        // BuildEdit takes the second half axis from the click's distance to the centre, in step 94
        // too, where only a typed entry is read as a rotation.
        case 97: InsertAt(core, point, kNewEllipse); return true;
        case 101:
        case 108:
            m_b = PointDistance(m_centre, point);
            core.SetLastPoint(m_centre);
            if (m_b <= draw::UnitTolerance(core))
                return true;
            m_startParametric = m_endParametric = false;
            core.SetPickedPoint(m_centre);
            StartAnglePrompt(core);
            return true;
        case 103:
            core.SetLastPoint(m_centre);
            // Angles are kept relative to the first axis: with the axis at 30° a click at 75°
            // gives 45°. The difference is not brought into one half turn here, so an axis at 170°
            // and a click at -170° give -340°, the same direction as 20°.
            m_start = draw::Direction(m_centre, point) - m_angle;
            core.SetPickedPoint(m_centre);
            EndAnglePrompt(core);
            return true;
        case 104: InsertAt(core, point, kNewEllipticalArc); return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        const bool point = !text.empty() && text.find(',') != std::string::npos;
        switch (core.GetStep()) {
        case 95:
            if (text == "A") {
                // The elliptical arc is a command of its own from here.
                core.ParseCommand("ELLIPSE_A", 0);
                return true;
            }
            if (text == "C") {
                core.SetStepPromptText(91, "Specify center point of ellipse: ", 0);
                return true;
            }
            return false;
        case 99:
            if (text != "C")
                return false;
            core.SetStepPromptText(106, "Specify center point of elliptical arc", 0);
            return true;
        case 93:
        case 97:
        case 101:
        case 108:
            if (text == "R") {
                // Steps 93 and 97 go to 94, steps 101 and 108 to 102; the arc is recognised by a
                // step of 101 or higher.
                core.SetStepPromptText(
                    core.GetStep() >= 101 ? 102 : 94,
                    FormatText("Specify rotation around major axis <%.2f>: ", {MessageArg{d.ellipseRotation}}), 0);
                return true;
            }
            if (point || core.GetStep() >= 101 || text.empty())
                return false;
            if (!draw::ReadLength(core, text, m_b) || m_b <= draw::UnitTolerance(core))
                return true;
            InsertEllipse(core);
            return true;
        case 94:
        case 102: {
            // The default is kept in degrees, the calculation runs in radians. An empty entry uses
            // the default, a readable one replaces it for the next rotation as well.
            double rotation = d.ellipseRotation * draw::kRadians;
            if (draw::ReadAngle(core, text, rotation))
                d.ellipseRotation = rotation * draw::kDegrees;
            // The second half axis is that of a circle tilted about the first: m_a = 10 and 60°
            // give 5, 0° gives a circle, and 90° or 120° gives nothing above the tolerance, so the
            // step stays.
            m_b = m_a * std::cos(rotation);
            if (m_b <= draw::UnitTolerance(core))
                return true;
            if (core.GetStep() == 94) {
                InsertEllipse(core);
            } else {
                core.CurvaDin1.MakeEllipse(m_centre.x, m_centre.y, m_a, m_b, m_angle);
                m_startParametric = m_endParametric = false;
                core.SetPickedPoint(m_centre);
                StartAnglePrompt(core);
            }
            return true;
        }
        case 103:
            if (text == "P") {
                m_startParametric = m_endParametric = true;
                core.SetStepPromptText(103,
                                       FormatText("Specify start angle of elliptical arc <%.2f\xC2\xB0>: ",
                                                  {MessageArg{m_start * draw::kDegrees}}),
                                       0);
                return true;
            }
            if (point)
                return false;
            draw::ReadAngle(core, text, m_start);
            BuildArc(core.CurvaDin1);
            core.SetPickedPoint(m_centre);
            EndAnglePrompt(core);
            return true;
        case 104:
            if (text == "P" || text == "A") {
                // m_startParametric is left alone, so an arc may start at a parametric angle and
                // end at one that is not.
                m_endParametric = text == "P";
                core.SetStepPromptText(
                    104,
                    FormatText(
                        m_endParametric
                            ? "Specify end angle of elliptical arc <%.2f\xC2\xB0> or [Angle/Included angle]: "
                            : "Specify end angle of elliptical arc <%.2f\xC2\xB0> or [Parameter/Included angle]: ",
                        {MessageArg{m_end * draw::kDegrees}}),
                    0);
                return true;
            }
            if (text == "I") {
                core.SetStepPromptText(
                    105,
                    FormatText("Specify included angle <%.2f\xC2\xB0>: ", {MessageArg{m_included * draw::kDegrees}}),
                    0);
                return true;
            }
            if (point)
                return false;
            draw::ReadAngle(core, text, m_end);
            InsertArc(core);
            return true;
        case 105:
            if (point)
                return false;
            draw::ReadAngle(core, text, m_included);
            // A start of 30° and an included angle of 90° end the arc at 120°. This replaces the
            // end that the preview stored from the cursor while step 105 waited.
            m_end = m_start + m_included;
            InsertArc(core);
            return true;
        default: return false;
        }
    }

protected:
    // The ellipse or elliptical arc with the cursor at cursor (or the line to
    // the next point of an axis), and the line from the centre.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        // The preview and InsertAt both come through here, and the step selects what is built.
        // m_b, m_start and m_end are written as well, so the step must not change between a click
        // and its InsertAt.
        const int32_t step = core.GetStep();
        switch (step) {
        case 92:
        case 96:
        case 100:
        case 107: edit.Add().MakeSegment(core.PickedPoint(), cursor, CurveKind::Line); return true;
        case 93:
        case 94:
        case 97:
        case 101:
        case 102:
        case 108:
            edit.Guide().MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
            // The straight distance to the centre counts, whatever its direction: a cursor 3 to
            // the right and 4 up gives m_b = 5, even if m_a is shorter. On the centre itself only
            // the guide is drawn.
            m_b = PointDistance(m_centre, cursor);
            if (m_b > draw::UnitTolerance(core))
                edit.Add().MakeEllipse(m_centre.x, m_centre.y, m_a, m_b, m_angle);
            core.SetPreviewStatus(FormatText(" - Ellipse: Axis1 = %.2f,  Axis2 = %.2f, rotation = %.2f\xC2\xB0",
                                             {MessageArg{m_a}, MessageArg{m_b}, MessageArg{m_angle * draw::kDegrees}}));
            return true;
        case 103:
        case 104:
        case 105:
            if (step == 103)
                m_start = draw::Direction(m_centre, cursor) - m_angle;
            else
                m_end = draw::Direction(m_centre, cursor) - m_angle;
            edit.Guide().MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
            BuildArc(edit.Add());
            core.SetPreviewStatus(FormatText(
                " - Elliptical arc: Axis1 = %.2f,  Axis2 = %.2f, rotation = %.2f\xC2\xB0, from %.2f\xC2\xB0 to "
                "%.2f\xC2\xB0",
                {MessageArg{m_a}, MessageArg{m_b}, MessageArg{m_angle * draw::kDegrees},
                 MessageArg{m_start * draw::kDegrees}, MessageArg{m_end * draw::kDegrees}}));
            return true;
        default: return false;
        }
    }

private:
    void StartAnglePrompt(CadViewCore& core)
    {
        core.SetStepPromptText(103,
                               FormatText("Specify start angle of elliptical arc <%.2f\xC2\xB0> or [Parametric]: ",
                                          {MessageArg{m_start * draw::kDegrees}}),
                               0);
    }
    // Offers the kind of angle that the end does not have yet. Testing the start is enough,
    // because both flags are set together in the steps before 104.
    void EndAnglePrompt(CadViewCore& core)
    {
        core.SetStepPromptText(
            104,
            FormatText(m_startParametric
                           ? "Specify end angle of elliptical arc <%.2f\xC2\xB0> or [Angle/Included angle]: "
                           : "Specify end angle of elliptical arc <%.2f\xC2\xB0> or [Parameter/Included angle]: ",
                       {MessageArg{m_end * draw::kDegrees}}),
            0);
    }
    // Preview, click and typed entry all build the arc here, so they agree on the order and
    // meaning of the values.
    void BuildArc(CCurve& arc) const
    {
        arc.MakeEllipticalArc(m_centre.x, m_centre.y, m_a, m_b, m_angle, m_start, m_end, m_startParametric,
                              m_endParametric);
    }
    // The click's edit as built at point, when it makes the entity.
    bool InsertAt(CadViewCore& core, const CPoint2D& point, const EditCaption& caption)
    {
        // The edit is built anew at the click and not taken from the last preview. When nothing
        // was built or the commit fails, the command stays in its step.
        StagedEdit edit;
        if (!BuildEdit(core, point, edit) || !edit.HasChanges() ||
            !core.CommitEdit(edit, caption.message, caption.caption))
            return false;
        draw::EndAndRepeat(core);
        return true;
    }
    // The ellipse and the arc of the values typed.
    void InsertEllipse(CadViewCore& core)
    {
        // BuildEdit would take m_b from a cursor position and lose the typed length or the one
        // found from the rotation, so the members are used as they are. InsertArc does the same
        // for its angles.
        StagedEdit edit;
        edit.Add().MakeEllipse(m_centre.x, m_centre.y, m_a, m_b, m_angle);
        if (core.CommitEdit(edit, kNewEllipse.message, kNewEllipse.caption))
            draw::EndAndRepeat(core);
    }
    void InsertArc(CadViewCore& core)
    {
        StagedEdit edit;
        BuildArc(edit.Add());
        if (core.CommitEdit(edit, kNewEllipticalArc.message, kNewEllipticalArc.caption))
            draw::EndAndRepeat(core);
    }

    CPoint2D m_centre;
    CPoint2D m_firstEnd;
    // Half lengths of the first and the second axis; m_a is not necessarily the longer one.
    double m_a = 0.0;
    double m_b = 0.0;
    // Direction of the first axis in radians; m_start and m_end count from it.
    double m_angle = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
    double m_included = 0.0;
    bool m_startParametric = false;
    bool m_endParametric = false;
};

}  // namespace

void RegisterEllipseCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ELLIPSE_C",
                  .commandId = kCommandEllipse,
                  .firstStep = kStepCenter,
                  .prompt = "Specify center point of ellipse: ",
                  .reset = true,
                  .family = "ELLIPSE",
                  .menu = {.id = 33220, .text = "Center"}},
                 &MakeCommand<EllipseCommand>);
    registry.Add({.keyword = "ELLIPSE",
                  .commandId = kCommandEllipse,
                  .firstStep = kStepAxisEndpoint,
                  .prompt = "Specify axis endpoint of ellipse or [Arc/Center]: ",
                  .reset = true,
                  .menu = {.id = 33221, .text = "Axis, Ends"}},
                 &MakeCommand<EllipseCommand>);
    // Also reached by typing A at the first prompt of ELLIPSE, which passes this keyword to
    // ParseCommand, so the two strings must match.
    registry.Add({.keyword = "ELLIPSE_A",
                  .commandId = kCommandEllipticalArc,
                  .firstStep = kStepArcAxisEndpoint,
                  .prompt = "Specify axis endpoint of elliptical arc or [Center]: ",
                  .reset = true,
                  .family = "ELLIPSE",
                  .menu = {.id = 33222, .text = "Arc"}},
                 &MakeCommand<EllipseCommand>);
}
