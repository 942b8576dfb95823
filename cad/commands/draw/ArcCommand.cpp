// ARC and its variants by the three values given: start, centre, end, angle,
// chord length, direction or radius; ARC_CON continues the last line, arc or
// open path tangentially.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/PointDistance.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// ARC and all its variants run under this one id; the step number tells the entry orders apart.
constexpr int32_t kCommandArc = 12;

// The steps of each entry order: the start, centre and end points, then the
// angle, chord length, direction or radius that completes the arc.
enum class ArcStep : int32_t {
    StartOrCenter = 24,
    SecondPoint = 25,
    ThirdPoint = 26,
    CenterAfterStart = 27,
    EndAfterCenter = 28,
    AngleAfterCenter = 29,
    ChordAfterCenter = 30,
    EndAfterStart = 31,
    CenterAfterEnd = 32,
    AngleAfterEnd = 33,
    DirectionAfterEnd = 34,
    RadiusAfterEnd = 35,
    CenterFirst = 36,
    StartAfterCenterFirst = 37,
    // From here to CslChord each entry order takes three consecutive numbers, first point to last
    // step. After relies on this, so do not reorder them or insert a step in between.
    SceStart = 38,
    SceCenter = 39,
    SceEnd = 40,
    ScaStart = 41,
    ScaCenter = 42,
    ScaAngle = 43,
    SclStart = 44,
    SclCenter = 45,
    SclChord = 46,
    SeaStart = 47,
    SeaEnd = 48,
    SeaAngle = 49,
    SedStart = 50,
    SedEnd = 51,
    SedDirection = 52,
    SerStart = 53,
    SerEnd = 54,
    SerRadius = 55,
    CseCenter = 56,
    CseStart = 57,
    CseEnd = 58,
    CsaCenter = 59,
    CsaStart = 60,
    CsaAngle = 61,
    CslCenter = 62,
    CslStart = 63,
    CslChord = 64,
    Continued = 373,
};

constexpr const char* kArcStart = "Specify start point of arc: ";
constexpr const char* kArcCenter = "Specify center point of arc: ";
constexpr const char* kArcEnd = "Specify end point of arc: ";
constexpr const char* kEndAngleLength = "Specify end point of arc or [Angle/chord Length]: ";
constexpr const char* kTangentDirection = "Specify tangent direction for the start point of arc: ";
constexpr EditCaption kNewArc{"New arc inserted", "Inserting a new arc"};

// The step that follows step in its entry order.
constexpr ArcStep After(ArcStep step)
{
    // Holds only where the following number is the next step of the same order, as SclStart 44
    // leads to SclCenter 45. The steps before SceStart branch and name their successor outright.
    return static_cast<ArcStep>(static_cast<int32_t>(step) + 1);
}

// The arc being entered, as a chain of steps. OnPoint stores each picked point and moves on,
// OnValue takes the option letters and the typed angle, length or radius, and BuildEdit makes the
// curve for a given cursor position. The current step lives in the core and the points live here.
// Every order fills the members its last step needs before reaching that step, so a new order must
// do the same.
class ArcCommand : public StepCommand {
public:
    // Intermediate steps store the point and ask for the next one; final steps hand it to
    // CommitAt. False means that the step is not one of the arc's.
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        using S = ArcStep;
        const ArcStep step = CurrentStep<ArcStep>(core);
        switch (step) {
        case S::StartOrCenter:
            m_start = point;
            return Next(core, S::SecondPoint, "Specify second point of arc or [Center/End]: ");
        case S::SecondPoint: m_second = point; return Next(core, S::ThirdPoint, kArcEnd);
        // This step is also reached from the centre-first order. Both have start and centre by
        // then, so they share everything that follows.
        case S::CenterAfterStart: m_centre = point; return Next(core, S::EndAfterCenter, kEndAngleLength);
        // The point is swallowed: the step stays and waits for a typed value. The angle and chord
        // steps of the three-letter variants differ, as a point there completes the arc.
        case S::AngleAfterCenter:
        case S::ChordAfterCenter: return true;  // a value is asked
        case S::EndAfterStart:
            m_end = point;
            return Next(core, S::CenterAfterEnd, "Specify center point of arc or [Angle/Direction/Radius]: ");
        case S::CenterFirst: m_centre = point; return Next(core, S::StartAfterCenterFirst, kArcStart);
        case S::StartAfterCenterFirst:
            // The start was picked after the centre, so the centre is made the last point again;
            // the end, angle or chord that follows belongs to the centre.
            core.SetLastPoint(m_centre);
            m_start = point;
            return Next(core, S::EndAfterCenter, kEndAngleLength);
        // The other entry orders: two points given, then the last step.
        case S::SceStart:
        case S::ScaStart:
        case S::SclStart: m_start = point; return Next(core, After(step), kArcCenter);
        case S::SceCenter: m_centre = point; return Next(core, S::SceEnd, kArcEnd);
        case S::ScaCenter: m_centre = point; return AngleStep(core, S::ScaAngle);
        case S::SclCenter: m_centre = point; return ChordStep(core, S::SclChord);
        case S::SeaStart:
        case S::SedStart:
        case S::SerStart: m_start = point; return Next(core, After(step), kArcEnd);
        case S::SeaEnd: m_end = point; return AngleStep(core, S::SeaAngle);
        case S::SedEnd: m_end = point; return Next(core, S::SedDirection, kTangentDirection);
        case S::SerEnd: m_end = point; return RadiusStep(core, S::SerRadius);
        case S::CseCenter:
        case S::CsaCenter:
        case S::CslCenter: m_centre = point; return Next(core, After(step), kArcStart);
        case S::CseStart:
        case S::CsaStart:
        case S::CslStart:
            core.SetLastPoint(m_centre);
            m_start = point;
            // The three centre-first variants part only here, once centre and start are known.
            if (step == S::CseStart)
                return Next(core, S::CseEnd, kArcEnd);
            return step == S::CsaStart ? AngleStep(core, S::CsaAngle) : ChordStep(core, S::CslChord);
        // At these steps a point completes the arc, even where the prompt asks for an angle, chord
        // or radius: BuildEdit derives the arc from the position. The point is not stored here,
        // since BuildEdit sets m_end or m_centre itself where it needs them.
        case S::ThirdPoint:
        case S::EndAfterCenter:
        case S::CenterAfterEnd:
        case S::AngleAfterEnd:
        case S::DirectionAfterEnd:
        case S::RadiusAfterEnd:
        case S::SceEnd:
        case S::ScaAngle:
        case S::SclChord:
        case S::SeaAngle:
        case S::SedDirection:
        case S::SerRadius:
        case S::CseEnd:
        case S::CsaAngle:
        case S::CslChord:
        case S::Continued:
            CommitAt(core, point, kNewArc);
            draw::EndAndRepeat(core);
            return true;
        default: return false;
        }
    }

    // Option letters must match exactly, in capitals. False means the text is not taken at this
    // step.
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        using S = ArcStep;
        // A reference, so a typed value stays in the core's defaults and is offered by the next
        // prompt of its kind.
        CommandDefaults& d = core.Defaults();
        StagedEdit edit;
        switch (CurrentStep<ArcStep>(core)) {
        case S::StartOrCenter:
            if (text != "C")
                return false;
            return Next(core, S::CenterFirst, kArcCenter);
        // C and E turn the three-point order into start-centre or start-end; the start already
        // picked is kept.
        case S::SecondPoint:
            if (text == "C")
                return Next(core, S::CenterAfterStart, kArcCenter);
            if (text == "E")
                return Next(core, S::EndAfterStart, kArcEnd);
            return false;
        case S::EndAfterCenter:
            if (text == "A")
                return AngleStep(core, S::AngleAfterCenter);
            if (text == "L")
                return ChordStep(core, S::ChordAfterCenter);
            return false;
        case S::CenterAfterEnd:
            if (text == "A")
                return AngleStep(core, S::AngleAfterEnd);
            if (text == "D")
                return Next(core, S::DirectionAfterEnd, kTangentDirection);
            if (text == "R")
                return RadiusStep(core, S::RadiusAfterEnd);
            return false;
        case S::AngleAfterCenter:
        case S::ScaAngle:
        case S::CsaAngle:
            draw::ReadAngle(core, text, d.constructionAngle);
            // The arguments are evaluated before CommitBuilt runs and edit is passed by reference,
            // so the new arc is already in it when CommitBuilt looks.
            CommitBuilt(core, edit, edit.Add().MakeArcStartCenterAngle(m_start, m_centre, d.constructionAngle));
            return true;
        case S::ChordAfterCenter:
        case S::SclChord:
        case S::CslChord:
            draw::ReadLength(core, text, d.chordLength);
            CommitBuilt(core, edit, edit.Add().MakeArcStartCenterChord(m_start, m_centre, d.chordLength));
            return true;
        case S::AngleAfterEnd:
        case S::SeaAngle:
            draw::ReadAngle(core, text, d.constructionAngle);
            CommitBuilt(core, edit, edit.Add().MakeArcStartEndAngle(m_start, m_end, d.constructionAngle));
            return true;
        case S::DirectionAfterEnd:
        case S::SedDirection:
            // The direction prompt shows no default, so an empty answer is not accepted, unlike at
            // the angle, chord and radius steps.
            if (text.empty())
                return false;
            // The direction shares constructionAngle with the included angle, so a direction typed
            // here is what the next angle prompt offers.
            draw::ReadAngle(core, text, d.constructionAngle);
            CommitBuilt(core, edit, edit.Add().MakeArcStartEndTangent(m_start, m_end, d.constructionAngle));
            return true;
        case S::RadiusAfterEnd:
        case S::SerRadius:
            draw::ReadLength(core, text, d.radius);
            CommitBuilt(core, edit, edit.Add().MakeArcStartEndRadius(m_start, m_end, d.radius));
            return true;
        default: return false;
        }
    }

protected:
    // The arc with the cursor at cursor (or the line to the next point of
    // its entry order), and the line that shows how it is made.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        using S = ArcStep;
        // True means that the step belongs to the arc, not that an arc came out: three points on
        // one line still return true.
        switch (CurrentStep<ArcStep>(core)) {
        case S::SecondPoint:
        case S::CenterAfterStart:
        case S::EndAfterStart:
        case S::StartAfterCenterFirst:
        case S::SceCenter:
        case S::ScaCenter:
        case S::SclCenter:
        case S::SeaEnd:
        case S::SedEnd:
        case S::SerEnd:
        case S::CseStart:
        case S::CsaStart:
        // No arc is determined yet, so only a line from the last picked point to the cursor is
        // shown.
        case S::CslStart: edit.Add().MakeSegment(core.PickedPoint(), cursor, CurveKind::Line); return true;
        case S::ThirdPoint: {
            m_end = cursor;
            double chord = 0.0, radius = 0.0, sweep = 0.0;
            CCurve& arc = edit.Add();
            // Three points on one line have no circle. The centre, guide and status are therefore
            // set only when the arc was made.
            if (arc.MakeArc3Points(m_start, m_second, m_end, &chord, &radius, &sweep)) {
                const CPoint2D centre = ArcCentre(arc);
                edit.Guide().MakeSegment(centre, cursor, CurveKind::Line);
                core.SetPickedPoint(centre);
                draw::SetArcStatus(core, radius, sweep, chord);
            }
            return true;
        }
        // Start and centre already fix the radius, so the cursor only gives the direction of the
        // end. With centre (0,0), start (10,0) and cursor (0,25) the arc ends at (0,10). The guide
        // is therefore a ray from the centre and not a line to the end.
        case S::EndAfterCenter:
        case S::AngleAfterCenter:
        case S::ChordAfterCenter:
        case S::SceEnd:
        case S::ScaAngle:
        case S::SclChord:
        case S::CseEnd:
        case S::CsaAngle:
        case S::CslChord: {
            core.SetPickedPoint(m_centre);
            m_end = cursor;
            double radius = 0.0, sweep = 0.0, chord = 0.0;
            if (edit.Add().MakeArcStartCenterEnd(m_start, m_centre, m_end, &radius, &sweep, &chord))
                draw::SetArcStatus(core, radius, sweep, chord);
            edit.Guide().MakeSegment(m_centre, cursor, CurveKind::Ray);
            return true;
        }
        // Here the cursor is the centre, and m_end is the point picked earlier, which must not be
        // overwritten.
        case S::CenterAfterEnd: {
            m_centre = cursor;
            core.SetPickedPoint(m_start);
            // The reference is used again after Guide has added a curve, so adding a guide must
            // not move the curves already staged.
            CCurve& arc = edit.Add();
            edit.Guide().MakeSegment(m_start, cursor, CurveKind::Line);
            arc.MakeArcStartCenterEnd(m_start, m_centre, m_end);
            draw::SetArcStatusOf(core, arc);
            return true;
        }
        case S::AngleAfterEnd:
        case S::SeaAngle: {
            // The included angle is taken from the direction start to cursor, brought into the
            // range 0 to 2 pi: a cursor straight below the start gives -pi/2, which becomes 3
            // pi/2, or 270 degrees.
            double a = draw::Direction(m_start, cursor);
            if (a < 0.0)
                a += 2.0 * std::numbers::pi;
            CCurve& arc = edit.Add();
            arc.MakeArcStartEndAngle(m_start, m_end, a);
            edit.Guide().MakeSegment(m_start, cursor, CurveKind::Line);
            draw::SetArcStatusOf(core, arc);
            core.SetPickedPoint(m_start);
            return true;
        }
        case S::DirectionAfterEnd:
        case S::SedDirection: {
            CCurve& arc = edit.Add();
            edit.Guide().MakeSegment(m_start, cursor, CurveKind::Line);
            // The cursor gives the tangent as a point, whereas OnValue gives it as an angle and so
            // uses another builder.
            arc.MakeArcStartEndDirection(m_start, m_end, cursor);
            draw::SetArcStatusOf(core, arc);
            core.SetPickedPoint(m_start);
            return true;
        }
        case S::RadiusAfterEnd:
        case S::SerRadius: {
            CCurve& arc = edit.Add();
            // The radius is the distance from the end point to the cursor: with the end at (10,0)
            // and the cursor at (10,7) it is 7. The guide line shows that same distance.
            arc.MakeArcStartEndRadius(m_start, m_end, PointDistance(m_end, cursor));
            edit.Guide().MakeSegment(m_end, cursor, CurveKind::Line);
            draw::SetArcStatusOf(core, arc);
            core.SetPickedPoint(m_end);
            return true;
        }
        case S::Continued: ContinuedArc(core, cursor, edit); return true;
        default: return false;
        }
    }

    // Returns true in every case, so that OnPoint and OnValue can return the call itself as
    // "handled". The same goes for AngleStep, ChordStep and RadiusStep.
    bool Next(CadViewCore& core, ArcStep step, const char* prompt)
    {
        EnterStep(core, step, prompt);
        return true;
    }
    bool AngleStep(CadViewCore& core, ArcStep step)
    {
        // The default is kept in radians and shown in degrees, so pi/2 reads 90.00. The two
        // escaped bytes are the degree sign in UTF-8.
        EnterStep(core, step,
                  FormatText("Specify included angle <%.2f\xC2\xB0>: ",
                             {MessageArg{core.Defaults().constructionAngle * draw::kDegrees}}));
        return true;
    }
    bool ChordStep(CadViewCore& core, ArcStep step)
    {
        EnterStep(core, step,
                  FormatText("Specify arc chord length <%.4f>: ", {MessageArg{core.Defaults().chordLength}}));
        return true;
    }
    bool RadiusStep(CadViewCore& core, ArcStep step)
    {
        EnterStep(core, step, FormatText("Specify radius of arc <%.4f>: ", {MessageArg{core.Defaults().radius}}));
        return true;
    }
    // A typed value built the arc: inserted and done, or the step stays.
    static void CommitBuilt(CadViewCore& core, const StagedEdit& edit, bool built)
    {
        // Values that give no arc leave the step as it is: CurvaDin1 is emptied and the prompt is
        // shown again, so another value can be typed.
        if (!built) {
            core.CurvaDin1.Clear(false, false);
            core.ReprintPrompt();
            return;
        }
        // Needs at least one added curve; each caller has just added the arc. The status is read
        // from the curve, as the typed builders are called without their output values.
        draw::SetArcStatusOf(core, *edit.Added().front());
        // The command ends only when the commit succeeded; otherwise it stays at its step with the
        // points kept.
        if (core.CommitEdit(edit, kNewArc.message, kNewArc.caption))
            draw::EndAndRepeat(core);
    }
    // The centre is read from the curve's first segment. A curve that does not start with an arc
    // gives a default point, so call it only after the arc was made.
    static CPoint2D ArcCentre(CCurve& arc)
    {
        CSegment s;
        if (arc.GetSegment(s, 0, true) && s.arc)
            return CPoint2D(s.cx, s.cy);
        return CPoint2D();
    }
    // The arc that leaves the continued entity's end along its direction.
    void ContinuedArc(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit)
    {
        // The entity is looked up by id at each call and not held by pointer, since it may be gone
        // by now. If it is missing or can no longer be continued, nothing is staged.
        CQVKCurves* curves = core.GetCurves();
        CCurve* from = curves ? curves->FindCurveById(m_continuedId) : nullptr;
        if (!from || !from->CanContinueFrom())
            return;
        CPoint2D start;
        double direction = 0.0;
        // Both calls ask for end 1, so the point and the direction belong to the same end of the
        // entity.
        if (!from->GetEndPoint(1, start) || !from->GetEndAngle(1, direction))
            return;
        double radius = 0.0, sweep = 0.0, chord = 0.0;
        CCurve& arc = edit.Add();
        // The direction at the start is fixed by the entity, so the cursor alone decides radius
        // and sweep.
        if (!arc.MakeArcStartEndTangent(start, cursor, direction, &radius, &sweep, &chord))
            return;
        draw::SetArcStatus(core, radius, sweep, chord);
        const CPoint2D centre = ArcCentre(arc);
        edit.Guide().MakeSegment(centre, cursor, CurveKind::Line);
        core.SetPickedPoint(centre);
    }

    CPoint2D m_start;
    CPoint2D m_second;
    // Follows the cursor while the end is being asked, and is the fixed picked point in the
    // start-end orders.
    CPoint2D m_end;
    CPoint2D m_centre;
    // Set by ContinuedArcCommand::Start; the other orders do not use it.
    int32_t m_continuedId = -1;
};

// ARC_CON: the arc starts where the chosen entity ends, along its direction.
class ContinuedArcCommand : public ArcCommand {
public:
    // Has its own start because the entity must be found before anything is asked. After that the
    // inherited OnPoint and BuildEdit do the work at the Continued step.
    int Start(CadViewCore& core, const std::string&, const KeywordStarter&) override
    {
        core.ResetCommand(0, 1, 1, 0);
        CQVKCurves* curves = core.GetCurves();
        CCurve* chosen = nullptr;
        if (curves) {
            // A selected entity wins, the first in list order. Without one, the second loop runs
            // backwards and takes the last that can be continued. Of A, B and C with none selected
            // it is C; with A and B selected it is A.
            for (int i = 0; i < curves->GetSize() && !chosen; ++i) {
                CCurve* c = curves->GetAt(i);
                if (c && !c->IsErased() && c->IsSelected() && c->CanContinueFrom())
                    chosen = c;
            }
            for (int i = curves->GetSize() - 1; i >= 0 && !chosen; --i) {
                CCurve* c = curves->GetAt(i);
                if (c && !c->IsErased() && c->CanContinueFrom())
                    chosen = c;
            }
        }
        if (!chosen) {
            // With nothing to continue, the command is reset and -1 returned, before any step is
            // entered.
            core.Print(draw::kImpossibleToGenerate);
            core.ResetCommand(0, 1, 0, 1);
            return -1;
        }
        m_continuedId = chosen->id;
        // From here the command runs under ARC's keyword and id, so the step is all that sets it
        // apart.
        core.SetRunningKeyword("ARC");
        core.SetCommandId(kCommandArc);
        EnterStep(core, ArcStep::Continued, kArcEnd);
        return 1;
    }
};

}  // namespace

// The variants differ in keyword, first step, prompt and menu entry, and share the class
// ArcCommand: the first step alone selects the entry order. A new variant needs its steps in
// ArcStep and in the switches of OnPoint and BuildEdit, and in OnValue if it takes a typed value.
void RegisterArcCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ARC",
                  .commandId = kCommandArc,
                  .firstStep = StepNumber(ArcStep::StartOrCenter),
                  .prompt = "Specify start point of arc or [Center]: ",
                  .reset = true,
                  .family = "ARC",
                  .menu = {.id = 33177, .text = "3 Points"}},
                 &MakeCommand<ArcCommand>);
    struct ArcVariant {
        const char* keyword;
        int32_t step;
        CommandMenuEntry menu;
    };
    // The first element names its type so that the list's type can be deduced; the others can then
    // be plain braces.
    for (const ArcVariant& v :
         {ArcVariant{"ARC_SCE", StepNumber(ArcStep::SceStart), {.id = 33182, .text = "Start, Center, End"}},
          {"ARC_SCA", StepNumber(ArcStep::ScaStart), {.id = 33183, .text = "Start, Center, Angle"}},
          {"ARC_SCL", StepNumber(ArcStep::SclStart), {.id = 33184, .text = "Start, Center, Length"}},
          {"ARC_SEA", StepNumber(ArcStep::SeaStart), {.id = 33186, .text = "Start, End, Angle"}},
          {"ARC_SED", StepNumber(ArcStep::SedStart), {.id = 33187, .text = "Start, End, Direction"}},
          {"ARC_SER", StepNumber(ArcStep::SerStart), {.id = 33188, .text = "Start, End, Radius"}}})
        registry.Add({.keyword = v.keyword,
                      .commandId = kCommandArc,
                      .firstStep = v.step,
                      .prompt = kArcStart,
                      .reset = true,
                      .family = "ARC",
                      .menu = v.menu},
                     &MakeCommand<ArcCommand>);
    // A separate loop, because these orders begin by asking for the centre.
    for (const ArcVariant& v :
         {ArcVariant{"ARC_CSE", StepNumber(ArcStep::CseCenter), {.id = 33189, .text = "Center, Start, End"}},
          {"ARC_CSA", StepNumber(ArcStep::CsaCenter), {.id = 33190, .text = "Center, Start, Angle"}},
          {"ARC_CSL", StepNumber(ArcStep::CslCenter), {.id = 33191, .text = "Center, Start, Length"}}})
        registry.Add({.keyword = v.keyword,
                      .commandId = kCommandArc,
                      .firstStep = v.step,
                      .prompt = kArcCenter,
                      .reset = true,
                      .family = "ARC",
                      .menu = v.menu},
                     &MakeCommand<ArcCommand>);
    // Neither reset nor family is given here; ContinuedArcCommand::Start resets the command itself
    // and enters the step.
    registry.Add({.keyword = "ARC_CON",
                  .commandId = kCommandArc,
                  .firstStep = StepNumber(ArcStep::Continued),
                  .prompt = kArcEnd,
                  .menu = {.id = 33990, .text = "Continue"}},
                 &MakeCommand<ContinuedArcCommand>);
}
