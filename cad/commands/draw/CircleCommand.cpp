// CIRCLE and its variants: centre and radius or diameter, two or three
// points, two tangents and a radius, three tangents.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"

namespace {

// The six registrations below share this id; what tells the variants apart is the first step they
// start at.
constexpr int32_t kCommandCircle = 16;

// The step decides how OnPoint, OnValue and BuildEdit read the next input. CIRCLE goes Center,
// Radius, and on to Diameter if D is typed; CIRCLE_CD goes CenterDiameter, DiameterOnly. Diameter
// and DiameterOnly are handled alike wherever a circle is built, so a change to one of them
// belongs in the other too.
enum class CircleStep : int32_t {
    Center = 67,
    Radius = 68,
    Diameter = 69,
    ThreePoints = 70,
    SecondPoint = 71,
    ThirdPoint = 72,
    TwoPoints = 73,
    SecondEnd = 74,
    TangentTangentRadius = 75,
    SecondTangent = 76,
    TangentRadius = 77,
    CenterDiameter = 78,
    DiameterOnly = 79,
    ThreeTangents = 80,
    SecondOfThree = 81,
    ThirdOfThree = 82,
};

constexpr const char* kCircle = "Specify center point of circle or [3P/2P/Ttr (tang tang radius)]: ";
constexpr const char* kFirstTangent = "Specify a point on object for the first tangent of circle: ";
constexpr const char* kSecondTangent = "Specify a point on object for the second tangent of circle: ";
// Used by both the clicked and the typed route, so a circle gets the same message and caption
// whichever way its size was given.
constexpr EditCaption kNewCircle{"New circle inserted", "Inserting a new circle"};

// An entity picked for a tangent: its id, the piece hit and the pick point.
struct TangentPick {
    // An id of -1 means nothing picked yet; BuildEdit tests the third tangent for it before
    // building.
    int32_t id = -1;
    int32_t part = -1;
    CPoint2D point;
    // The pick point is left out of the comparison. Two clicks on part 0 of entity 7 are the same
    // tangent, while part 0 and part 2 of entity 7 count as two, so a circle can touch two sides
    // of one polyline.
    bool SameAs(const TangentPick& other) const { return id == other.id && part == other.part; }
};

// A click goes to OnPoint, which stores it in a member and enters the next step, or at a last step
// commits through CommitAt with the curve that BuildEdit makes for that step. Typed text goes to
// OnValue, which switches variant or builds the circle itself and passes it to CommitBuilt. The
// members carry the points and picks from step to step, so a step relies on the earlier ones
// having filled them.
class CircleCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const CommandDefaults& d = core.Defaults();
        const CircleStep step = CurrentStep<CircleStep>(core);
        switch (step) {
        case CircleStep::Center:
            m_centre = point;
            // The prompt offers the current default radius with four decimals, so 2.5 appears as
            // <2.5000>.
            EnterStep(core, CircleStep::Radius,
                      FormatText("Specify radius of circle <%.4f> or [Diameter]: ", {MessageArg{d.radius}}));
            return true;
        case CircleStep::CenterDiameter:
            m_centre = point;
            DiameterPrompt(core, CircleStep::DiameterOnly);
            return true;
        case CircleStep::ThreePoints:
            m_first = point;
            EnterStep(core, CircleStep::SecondPoint, "Specify second point of circle: ");
            return true;
        case CircleStep::SecondPoint:
            m_second = point;
            EnterStep(core, CircleStep::ThirdPoint, "Specify third point of circle: ");
            return true;
        case CircleStep::TwoPoints:
            m_first = point;
            EnterStep(core, CircleStep::SecondEnd, "Specify second end point of circle's diameter: ");
            return true;
        case CircleStep::TangentTangentRadius:
        case CircleStep::ThreeTangents:
            // The first pick is written straight into m_tangents[0]. A miss keeps the step, and
            // the next click overwrites what was stored. Returning true marks the click as handled
            // either way.
            if (!Pick(core, point, m_tangents[0]))
                return true;
            core.RefreshView(false);
            EnterStep(core,
                      step == CircleStep::TangentTangentRadius ? CircleStep::SecondTangent : CircleStep::SecondOfThree,
                      kSecondTangent, step == CircleStep::TangentTangentRadius);
            return true;
        case CircleStep::SecondTangent:
        case CircleStep::SecondOfThree: {
            // Picked into a local, so a miss or a repeat of the first piece leaves m_tangents[1]
            // as it was and the step waits for another click.
            TangentPick second;
            if (!Pick(core, point, second) || second.SameAs(m_tangents[0]))
                return true;
            m_tangents[1] = second;
            core.RefreshView(false);
            core.SetPickedPoint(point);
            if (step == CircleStep::SecondTangent)
                EnterStep(core, CircleStep::TangentRadius,
                          FormatText("Specify radius of circle <%.4f>: ", {MessageArg{d.radius}}));
            else
                EnterStep(core, CircleStep::ThirdOfThree,
                          "Specify a point on object for the third tangent of circle: ");
            return true;
        }
        case CircleStep::ThirdOfThree: {
            TangentPick third;
            // Compared with both earlier picks, because the three tangents must lie on three
            // different pieces.
            if (!Pick(core, point, third) || third.SameAs(m_tangents[0]) || third.SameAs(m_tangents[1]))
                return true;
            // Stored before CommitAt: BuildEdit gives no circle at this step while the third id is
            // still negative.
            m_tangents[2] = third;
            core.UnselectAll(0);
            CommitAt(core, point, kNewCircle);
            draw::EndAndRepeat(core);
            return true;
        }
        // The last steps share one route because BuildEdit tells them apart by the step. The
        // clicked point is its cursor, so the circle inserted is the one shown with the cursor at
        // that point.
        case CircleStep::Radius:
        case CircleStep::Diameter:
        case CircleStep::ThirdPoint:
        case CircleStep::SecondEnd:
        case CircleStep::TangentRadius:
        case CircleStep::DiameterOnly:
            CommitAt(core, point, kNewCircle);
            draw::EndAndRepeat(core);
            return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        const CircleStep step = CurrentStep<CircleStep>(core);
        // The steps that wait for a first point also take the variant letters, so CIRCLE_3P can
        // still be turned into a two point circle by typing 2P. The whole text has to match.
        if (step == CircleStep::Center || step == CircleStep::ThreePoints || step == CircleStep::TwoPoints ||
            step == CircleStep::CenterDiameter || step == CircleStep::ThreeTangents) {
            if (text == "3P") {
                EnterStep(core, CircleStep::ThreePoints, "Specify start point of circle: ");
                return true;
            }
            if (text == "2P") {
                EnterStep(core, CircleStep::TwoPoints, "Specify first end point of circle's diameter: ");
                return true;
            }
            if (text == "T") {
                // The two tangent picks are shown as selected, so an older selection is cleared
                // before they begin.
                core.UnselectAll(0);
                EnterStep(core, CircleStep::TangentTangentRadius, kFirstTangent, 1);
                return true;
            }
            // Other text, such as a coordinate pair, is reported as not handled here.
            return false;
        }
        StagedEdit edit;
        switch (step) {
        case CircleStep::Radius:
            if (text == "D") {
                DiameterPrompt(core, CircleStep::Diameter);
                return true;
            }
            // d refers to the shared defaults, so a typed 3 is also the radius offered by the next
            // prompt.
            draw::ReadLength(core, text, d.radius);
            // edit is passed by reference, so CommitBuilt sees the curve added by its third
            // argument in whatever order the arguments are evaluated.
            CommitBuilt(core, edit, edit.Add().MakeCircleCenterRadius(m_centre, d.radius));
            return true;
        case CircleStep::Diameter:
        case CircleStep::DiameterOnly: {
            // Starts from twice the default, the number shown in the prompt, and is halved again
            // when stored: with a default radius of 2.5 it begins at 5, and typing 8 makes the
            // radius 4. If nothing could be read, the default radius stays and is used for the
            // circle.
            double diameter = 2.0 * d.radius;
            if (draw::ReadLength(core, text, diameter))
                d.radius = diameter * 0.5;
            CommitBuilt(core, edit, edit.Add().MakeCircleCenterRadius(m_centre, d.radius));
            return true;
        }
        case CircleStep::TangentRadius:
            // Clearing the selection does not lose the tangents: their ids and points are in
            // m_tangents. If no circle fits the radius, another value can be typed at the same
            // step.
            core.UnselectAll(0);
            draw::ReadLength(core, text, d.radius);
            CommitBuilt(core, edit, MakeTanTanRadiusCircle(core, edit.Add(), d.radius));
            return true;
        default: return false;
        }
    }

protected:
    // The circle with the cursor at cursor, and the lines that show how it is made.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        CommandDefaults& d = core.Defaults();
        const CircleStep step = CurrentStep<CircleStep>(core);
        switch (step) {
        case CircleStep::Radius:
        case CircleStep::Diameter:
        case CircleStep::DiameterOnly: {
            // A cursor 10 units from the centre gives radius 10 at the Radius step and 5 at the
            // diameter steps. r is local, so moving the cursor here does not change the default
            // radius.
            const double r = PointDistance(m_centre, cursor) * (step == CircleStep::Radius ? 1.0 : 0.5);
            edit.Add().MakeCircleCenterRadius(m_centre, r);
            edit.Guide().MakeSegment(m_centre, cursor, CurveKind::Line);
            draw::SetCircleStatus(core, r);
            return true;
        }
        case CircleStep::ThirdPoint: {
            double r = 0.0;
            // Three points on one line have no circle. The status is then left alone, but the
            // triangle below is still drawn and the step still counts as built.
            if (edit.Add().MakeCircle3Points(m_first, m_second, cursor, &r))
                draw::SetCircleStatus(core, r);
            CCurve& triangle = edit.Guide();
            triangle.BeginPolyline(m_first.x, m_first.y);
            triangle.AddPoint(m_second.x, m_second.y);
            triangle.AddPoint(cursor.x, cursor.y);
            // The first point is added again to close the outline.
            triangle.AddPoint(m_first.x, m_first.y);
            return true;
        }
        case CircleStep::SecondEnd:
            // The two clicks are opposite ends of a diameter: (0,0) and (6,8) give the centre
            // (3,4) and radius 5. Unlike the radius steps, this one writes the result into the
            // defaults, so the radius last built here becomes the next one offered.
            m_centre = CPoint2D((m_first.x + cursor.x) * 0.5, (m_first.y + cursor.y) * 0.5);
            d.radius = PointDistance(m_centre, cursor);
            edit.Add().MakeCircleCenterRadius(m_centre, d.radius);
            edit.Guide().MakeSegment(m_first, cursor, CurveKind::Line);
            draw::SetCircleStatus(core, d.radius);
            return true;
        case CircleStep::TangentRadius:
            // The radius is measured from the second pick, not from a centre, since the centre is
            // unknown until the circle is solved. The line to the cursor is shown even where no
            // circle of that radius fits.
            d.radius = PointDistance(m_tangents[1].point, cursor);
            if (MakeTanTanRadiusCircle(core, edit.Add(), d.radius))
                draw::SetCircleStatus(core, d.radius);
            edit.Guide().MakeSegment(m_tangents[1].point, cursor, CurveKind::Line);
            return true;
        case CircleStep::ThirdOfThree: {
            // The entities are looked up by id for each build instead of keeping pointers between
            // clicks.
            CCurve* a = Entity(core, m_tangents[0]);
            CCurve* b = Entity(core, m_tangents[1]);
            CCurve* c = Entity(core, m_tangents[2]);
            // Built only once the third tangent is picked.
            if (a && b && c && m_tangents[2].id >= 0)
                edit.Add().MakeCircleTangentTangentTangent(a, m_tangents[0].part, Param(*a, m_tangents[0]), b,
                                                           m_tangents[1].part, Param(*b, m_tangents[1]), c,
                                                           m_tangents[2].part, Param(*c, m_tangents[2]));
            return m_tangents[2].id >= 0;
        }
        default: return false;
        }
    }

    // A typed value built the circle: inserted and done, or the step stays.
    static void CommitBuilt(CadViewCore& core, const StagedEdit& edit, bool built)
    {
        // On failure the preview is cleared and the prompt repeated; step and stored picks are
        // kept, so the user can try another value.
        if (!built) {
            core.CurvaDin1.Clear(false, false);
            core.ReprintPrompt();
            return;
        }
        // The command ends only after a successful commit; otherwise the step stays open.
        if (core.CommitEdit(edit, kNewCircle.message, kNewCircle.caption))
            draw::EndAndRepeat(core);
    }
    static void DiameterPrompt(CadViewCore& core, CircleStep step)
    {
        // The defaults hold a radius, so it is doubled for display: 2.5 is offered as <5.0000>.
        EnterStep(core, step,
                  FormatText("Specify diameter of circle <%.4f>: ", {MessageArg{2.0 * core.Defaults().radius}}));
    }
    static bool Pick(CadViewCore& core, const CPoint2D& point, TangentPick& pick)
    {
        // The point is set before the hit test, so it changes even when nothing is hit. Callers
        // must look at the result before using the pick.
        pick.point = point;
        return core.SelezionaEx(point, false, 1, &pick.id, &pick.part) == 1;
    }
    static CCurve* Entity(CadViewCore& core, const TangentPick& pick)
    {
        // Null when the view has no curves; callers check the pointer before they use it.
        CQVKCurves* curves = core.GetCurves();
        return curves ? curves->FindCurveById(pick.id) : nullptr;
    }
    // Where the pick lies on its entity.
    static PathParam Param(CCurve& c, const TangentPick& pick)
    {
        // The picked part is copied to a local, so the projection works on that copy and the pick
        // itself stays unchanged.
        int segment = pick.part;
        double t = 0.0;
        c.ProjectPoint(segment, t, pick.point.x, pick.point.y);
        return PathParam{t, segment};
    }
    // The circle of radius r tangent to both picked entities near their picks.
    bool MakeTanTanRadiusCircle(CadViewCore& core, CCurve& circle, double r)
    {
        CCurve* a = Entity(core, m_tangents[0]);
        CCurve* b = Entity(core, m_tangents[1]);
        // Fails if either entity is no longer found, and the callers treat that like a radius that
        // fits nowhere.
        if (!a || !b)
            return false;
        return circle.MakeCircleTangentTangentRadius(a, m_tangents[0].part, Param(*a, m_tangents[0]), b,
                                                     m_tangents[1].part, Param(*b, m_tangents[1]), r);
    }

    // Set by a click for the centre variants, but computed in BuildEdit for the two point circle.
    CPoint2D m_centre;
    // First of three points, or the first end of the diameter.
    CPoint2D m_first;
    CPoint2D m_second;
    // In the order picked; the variant with a radius uses the first two.
    TangentPick m_tangents[3];
};

// Three tangents: picked objects are shown selected, so none is at the start.
class ThreeTangentCircleCommand : public CircleCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }
};

}  // namespace

void RegisterCircleCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "CIRCLE",
                  .commandId = kCommandCircle,
                  .firstStep = StepNumber(CircleStep::Center),
                  .prompt = kCircle,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33212, .text = "Center, Radius"}},
                 &MakeCommand<CircleCommand>);
    // Starts at CenterDiameter, so the click on the centre leads straight to the diameter prompt
    // and skips the radius one.
    registry.Add({.keyword = "CIRCLE_CD",
                  .commandId = kCommandCircle,
                  .firstStep = StepNumber(CircleStep::CenterDiameter),
                  .prompt = kCircle,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33213, .text = "Center, Diameter"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_2P",
                  .commandId = kCommandCircle,
                  .firstStep = StepNumber(CircleStep::TwoPoints),
                  .prompt = "Specify start point of circle or [3P/Ttr (tang tang raggio)]: ",
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33214, .text = "2 Points"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_3P",
                  .commandId = kCommandCircle,
                  .firstStep = StepNumber(CircleStep::ThreePoints),
                  .prompt = "Specify center point of circle or [2P/Ttr (tang tang raggio)]: ",
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33215, .text = "3 Points"}},
                 &MakeCommand<CircleCommand>);
    // The first click already picks an object, hence the selecting flag here and in the three
    // tangent entry.
    registry.Add({.keyword = "CIRCLE_TTR",
                  .commandId = kCommandCircle,
                  .firstStep = StepNumber(CircleStep::TangentTangentRadius),
                  .prompt = kFirstTangent,
                  .selecting = 1,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33216, .text = "Tangent, Tangent , Radius"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_TTT",
                  .commandId = kCommandCircle,
                  .firstStep = StepNumber(CircleStep::ThreeTangents),
                  .prompt = kFirstTangent,
                  .selecting = 1,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33217, .text = "Tangent, Tangent, Tangent"}},
                 &MakeCommand<ThreeTangentCircleCommand>);
}
