// ARC and its variants by the three values given: start, centre, end, angle,
// chord length, direction or radius; ARC_CON continues the last line, arc or
// open path tangentially.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/PointDistance.h"

#include <cmath>
#include <numbers>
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
constexpr int32_t kStepContinued = 373;

constexpr const char* kArcStart = "Specify start point of arc: ";
constexpr const char* kArcCenter = "Specify center point of arc: ";
constexpr const char* kArcEnd = "Specify end point of arc: ";

class ArcCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        switch (step) {
        case 24: m_start = point; return Next(core, 25, "Specify second point of arc or [Center/End]: ");
        case 25: m_second = point; return Next(core, 26, kArcEnd);
        case 27: m_centre = point; return Next(core, 28, "Specify end point of arc or [Angle/chord Length]: ");
        case 29:
        case 30: return true;  // a value is asked
        case 31: m_end = point; return Next(core, 32, "Specify center point of arc or [Angle/Direction/Radius]: ");
        case 36: m_centre = point; return Next(core, 37, kArcStart);
        case 37:
            core.SetLastPoint(m_centre);
            m_start = point;
            return Next(core, 28, "Specify end point of arc or [Angle/chord Length]: ");
        // The other entry orders: two points given, then the last step.
        case 38:
        case 41:
        case 44: m_start = point; return Next(core, step + 1, kArcCenter);
        case 39: m_centre = point; return Next(core, 40, kArcEnd);
        case 42: m_centre = point; return AngleStep(core, 43);
        case 45: m_centre = point; return ChordStep(core, 46);
        case 47:
        case 50:
        case 53: m_start = point; return Next(core, step + 1, kArcEnd);
        case 48: m_end = point; return AngleStep(core, 49);
        case 51: m_end = point; return Next(core, 52, "Specify tangent direction for the start point of arc: ");
        case 54: m_end = point; return RadiusStep(core, 55);
        case 56:
        case 59:
        case 62: m_centre = point; return Next(core, step + 1, kArcStart);
        case 57:
        case 60:
        case 63:
            core.SetLastPoint(m_centre);
            m_start = point;
            if (step == 57)
                return Next(core, 58, kArcEnd);
            return step == 60 ? AngleStep(core, 61) : ChordStep(core, 64);
        case 26:
        case 28:
        case 32:
        case 33:
        case 34:
        case 35:
        case 40:
        case 43:
        case 46:
        case 49:
        case 52:
        case 55:
        case 58:
        case 61:
        case 64:
        case kStepContinued:
            Insert(core);
            draw::EndAndRepeat(core);
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        CadCommandState& s = core.State();
        const int32_t step = core.GetStep();
        switch (step) {
        case 25:
        case 27:
        case 31:
        case 37:
        case 39:
        case 42:
        case 45:
        case 48:
        case 51:
        case 54:
        case 57:
        case 60:
        case 63: core.CurvaDin1.MakeSegment(s.pickedPoint, cursor, CurveKind::Line); return true;
        case 26: {
            m_end = cursor;
            double chord = 0.0, radius = 0.0, sweep = 0.0;
            if (core.CurvaDin1.MakeArc3Points(m_start, m_second, m_end, &chord, &radius, &sweep)) {
                const CPoint2D centre = ArcCentre(core.CurvaDin1);
                core.CurvaDin2.MakeSegment(centre, cursor, CurveKind::Line);
                core.SetPickedPoint(centre);
                draw::SetArcStatus(core, radius, sweep, chord);
            }
            return true;
        }
        case 28:
        case 29:
        case 30:
        case 40:
        case 43:
        case 46:
        case 58:
        case 61:
        case 64: {
            core.SetPickedPoint(m_centre);
            m_end = cursor;
            double radius = 0.0, sweep = 0.0, chord = 0.0;
            if (core.CurvaDin1.MakeArcStartCenterEnd(m_start, m_centre, m_end, &radius, &sweep, &chord))
                draw::SetArcStatus(core, radius, sweep, chord);
            core.CurvaDin2.MakeSegment(m_centre, cursor, CurveKind::Ray);
            return true;
        }
        case 32:
            m_centre = cursor;
            core.SetPickedPoint(m_start);
            core.CurvaDin2.MakeSegment(m_start, cursor, CurveKind::Line);
            core.CurvaDin1.MakeArcStartCenterEnd(m_start, m_centre, m_end);
            draw::SetArcStatusFromPreview(core);
            return true;
        case 33:
        case 49: {
            double a = draw::Direction(m_start, cursor);
            if (a < 0.0)
                a += 2.0 * std::numbers::pi;
            core.CurvaDin1.MakeArcStartEndAngle(m_start, m_end, a);
            core.CurvaDin2.MakeSegment(m_start, cursor, CurveKind::Line);
            draw::SetArcStatusFromPreview(core);
            core.SetPickedPoint(m_start);
            return true;
        }
        case 34:
        case 52:
            core.CurvaDin2.MakeSegment(m_start, cursor, CurveKind::Line);
            core.CurvaDin1.MakeArcStartEndDirection(m_start, m_end, cursor);
            draw::SetArcStatusFromPreview(core);
            core.SetPickedPoint(m_start);
            return true;
        case 35:
        case 55:
            core.CurvaDin1.MakeArcStartEndRadius(m_start, m_end, PointDistance(m_end, cursor));
            core.CurvaDin2.MakeSegment(m_end, cursor, CurveKind::Line);
            draw::SetArcStatusFromPreview(core);
            core.SetPickedPoint(m_end);
            return true;
        case kStepContinued: ContinuedPreview(core, cursor); return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.State().defaults;
        switch (core.GetStep()) {
        case 24:
            if (text != "C")
                return false;
            return Next(core, 36, kArcCenter);
        case 25:
            if (text == "C")
                return Next(core, 27, kArcCenter);
            if (text == "E")
                return Next(core, 31, kArcEnd);
            return false;
        case 28:
            if (text == "A")
                return AngleStep(core, 29);
            if (text == "L")
                return ChordStep(core, 30);
            return false;
        case 32:
            if (text == "A")
                return AngleStep(core, 33);
            if (text == "D")
                return Next(core, 34, "Specify tangent direction for the start point of arc: ");
            if (text == "R")
                return RadiusStep(core, 35);
            return false;
        case 29:
        case 43:
        case 61:
            draw::ReadAngle(core, text, d.constructionAngle);
            BuildAndInsert(core, core.CurvaDin1.MakeArcStartCenterAngle(m_start, m_centre, d.constructionAngle));
            return true;
        case 30:
        case 46:
        case 64:
            draw::ReadLength(core, text, d.chordLength);
            BuildAndInsert(core, core.CurvaDin1.MakeArcStartCenterChord(m_start, m_centre, d.chordLength));
            return true;
        case 33:
        case 49:
            draw::ReadAngle(core, text, d.constructionAngle);
            BuildAndInsert(core, core.CurvaDin1.MakeArcStartEndAngle(m_start, m_end, d.constructionAngle));
            return true;
        case 34:
        case 52:
            if (text.empty())
                return false;
            draw::ReadAngle(core, text, d.constructionAngle);
            BuildAndInsert(core, core.CurvaDin1.MakeArcStartEndTangent(m_start, m_end, d.constructionAngle));
            return true;
        case 35:
        case 55:
            draw::ReadLength(core, text, d.radius);
            BuildAndInsert(core, core.CurvaDin1.MakeArcStartEndRadius(m_start, m_end, d.radius));
            return true;
        default: return false;
        }
    }

protected:
    bool Next(CadViewCore& core, int32_t step, const char* prompt)
    {
        core.SetStepPromptText(step, prompt, 0);
        return true;
    }
    bool AngleStep(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(step,
                               FormatText("Specify included angle <%.2f\xC2\xB0>: ",
                                          {MessageArg{core.State().defaults.constructionAngle * draw::kDegrees}}),
                               0);
        return true;
    }
    bool ChordStep(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(
            step, FormatText("Specify arc chord length <%.4f>: ", {MessageArg{core.State().defaults.chordLength}}), 0);
        return true;
    }
    bool RadiusStep(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(
            step, FormatText("Specify radius of arc <%.4f>: ", {MessageArg{core.State().defaults.radius}}), 0);
        return true;
    }
    static void Insert(CadViewCore& core) { core.InsertPreviewCurve("New arc inserted", "Inserting a new arc", 1, 1); }
    // A typed value built the arc: inserted and done, or the step stays.
    static void BuildAndInsert(CadViewCore& core, bool built)
    {
        if (!built) {
            core.CurvaDin1.Clear(false, false);
            core.ReprintPrompt();
            return;
        }
        draw::SetArcStatusFromPreview(core);
        if (core.InsertPreviewCurve("New arc inserted", "Inserting a new arc", 1, 1))
            draw::EndAndRepeat(core);
    }
    static CPoint2D ArcCentre(CCurve& arc)
    {
        CSegment s;
        if (arc.GetSegment(s, 0, true) && s.arc)
            return CPoint2D(s.cx, s.cy);
        return CPoint2D();
    }
    // The arc that leaves the continued entity's end along its direction.
    void ContinuedPreview(CadViewCore& core, const CPoint2D& cursor)
    {
        CQVKCurves* curves = core.GetCurves();
        CCurve* from = curves ? curves->FindCurveById(m_continuedId) : nullptr;
        if (!from || !from->CanContinueFrom())
            return;
        CPoint2D start;
        double direction = 0.0;
        if (!from->GetEndPoint(1, start) || !from->GetEndAngle(1, direction))
            return;
        double radius = 0.0, sweep = 0.0, chord = 0.0;
        if (!core.CurvaDin1.MakeArcStartEndTangent(start, cursor, direction, &radius, &sweep, &chord))
            return;
        draw::SetArcStatus(core, radius, sweep, chord);
        const CPoint2D centre = ArcCentre(core.CurvaDin1);
        core.CurvaDin2.MakeSegment(centre, cursor, CurveKind::Line);
        core.SetPickedPoint(centre);
    }

    CPoint2D m_start;
    CPoint2D m_second;
    CPoint2D m_end;
    CPoint2D m_centre;
    int32_t m_continuedId = -1;
};

// ARC_CON: the arc starts where the chosen entity ends, along its direction.
class ContinuedArcCommand : public ArcCommand {
public:
    int Start(CadViewCore& core, const std::string&, const KeywordStarter&) override
    {
        core.ResetCommand(0, 1, 1, 0);
        CQVKCurves* curves = core.GetCurves();
        CCurve* chosen = nullptr;
        if (curves) {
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
            core.Print(draw::kImpossibleToGenerate);
            core.ResetCommand(0, 1, 0, 1);
            return -1;
        }
        m_continuedId = chosen->id;
        core.State().runningKeyword = "ARC";
        core.State().commandId = kCommandArc;
        core.SetStepPromptText(kStepContinued, kArcEnd, 0);
        return 1;
    }
};

}  // namespace

void RegisterArcCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ARC",
                  .commandId = kCommandArc,
                  .firstStep = kStepStartOrCenter,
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
    for (const ArcVariant& v : {ArcVariant{"ARC_SCE", kStepStartCenterEnd, {.id = 33182, .text = "Start, Center, End"}},
                                {"ARC_SCA", kStepStartCenterAngle, {.id = 33183, .text = "Start, Center, Angle"}},
                                {"ARC_SCL", kStepStartCenterLength, {.id = 33184, .text = "Start, Center, Length"}},
                                {"ARC_SEA", kStepStartEndAngle, {.id = 33186, .text = "Start, End, Angle"}},
                                {"ARC_SED", kStepStartEndDirection, {.id = 33187, .text = "Start, End, Direction"}},
                                {"ARC_SER", kStepStartEndRadius, {.id = 33188, .text = "Start, End, Radius"}}})
        registry.Add({.keyword = v.keyword,
                      .commandId = kCommandArc,
                      .firstStep = v.step,
                      .prompt = kArcStart,
                      .reset = true,
                      .family = "ARC",
                      .menu = v.menu},
                     &MakeCommand<ArcCommand>);
    for (const ArcVariant& v : {ArcVariant{"ARC_CSE", kStepCenterStartEnd, {.id = 33189, .text = "Center, Start, End"}},
                                {"ARC_CSA", kStepCenterStartAngle, {.id = 33190, .text = "Center, Start, Angle"}},
                                {"ARC_CSL", kStepCenterStartLength, {.id = 33191, .text = "Center, Start, Length"}}})
        registry.Add({.keyword = v.keyword,
                      .commandId = kCommandArc,
                      .firstStep = v.step,
                      .prompt = kArcCenter,
                      .reset = true,
                      .family = "ARC",
                      .menu = v.menu},
                     &MakeCommand<ArcCommand>);
    registry.Add({.keyword = "ARC_CON",
                  .commandId = kCommandArc,
                  .firstStep = kStepContinued,
                  .prompt = kArcEnd,
                  .menu = {.id = 33990, .text = "Continue"}},
                 &MakeCommand<ContinuedArcCommand>);
}
