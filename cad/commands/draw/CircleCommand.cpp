// CIRCLE and its variants: centre and radius or diameter, two or three
// points, two tangents and a radius, three tangents.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"

namespace {

constexpr int32_t kCommandCircle = 16;
constexpr int32_t kStepCenter = 67;
constexpr int32_t kStepRadius = 68;
constexpr int32_t kStepDiameter = 69;
constexpr int32_t kStepThreePoints = 70;
constexpr int32_t kStepSecondPoint = 71;
constexpr int32_t kStepThirdPoint = 72;
constexpr int32_t kStepTwoPoints = 73;
constexpr int32_t kStepSecondEnd = 74;
constexpr int32_t kStepTangentTangentRadius = 75;
constexpr int32_t kStepSecondTangent = 76;
constexpr int32_t kStepTangentRadius = 77;
constexpr int32_t kStepCenterDiameter = 78;
constexpr int32_t kStepDiameterOnly = 79;
constexpr int32_t kStepThreeTangents = 80;
constexpr int32_t kStepSecondOfThree = 81;
constexpr int32_t kStepThirdOfThree = 82;

constexpr const char* kCircle = "Specify center point of circle or [3P/2P/Ttr (tang tang radius)]: ";
constexpr const char* kFirstTangent = "Specify a point on object for the first tangent of circle: ";
constexpr const char* kSecondTangent = "Specify a point on object for the second tangent of circle: ";

// An entity picked for a tangent: its id, the piece hit and the pick point.
struct TangentPick {
    int32_t id = -1;
    int32_t part = -1;
    CPoint2D point;
    bool SameAs(const TangentPick& other) const { return id == other.id && part == other.part; }
};

class CircleCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CommandDefaults& d = core.State().defaults;
        switch (core.GetStep()) {
        case kStepCenter:
            m_centre = point;
            core.SetStepPromptText(
                kStepRadius, FormatText("Specify radius of circle <%.4f> or [Diameter]: ", {MessageArg{d.radius}}), 0);
            return true;
        case kStepCenterDiameter:
            m_centre = point;
            DiameterPrompt(core, kStepDiameterOnly);
            return true;
        case kStepThreePoints:
            m_first = point;
            core.SetStepPromptText(kStepSecondPoint, "Specify second point of circle: ", 0);
            return true;
        case kStepSecondPoint:
            m_second = point;
            core.SetStepPromptText(kStepThirdPoint, "Specify third point of circle: ", 0);
            return true;
        case kStepTwoPoints:
            m_first = point;
            core.SetStepPromptText(kStepSecondEnd, "Specify second end point of circle's diameter: ", 0);
            return true;
        case kStepTangentTangentRadius:
        case kStepThreeTangents:
            if (!Pick(core, point, m_tangents[0]))
                return true;
            core.RefreshView(false);
            core.SetStepPromptText(core.GetStep() + 1, kSecondTangent, core.GetStep() == kStepTangentTangentRadius);
            return true;
        case kStepSecondTangent:
        case kStepSecondOfThree: {
            TangentPick second;
            if (!Pick(core, point, second) || second.SameAs(m_tangents[0]))
                return true;
            m_tangents[1] = second;
            core.RefreshView(false);
            core.SetPickedPoint(point);
            if (core.GetStep() == kStepSecondTangent)
                core.SetStepPromptText(kStepTangentRadius,
                                       FormatText("Specify radius of circle <%.4f>: ", {MessageArg{d.radius}}), 0);
            else
                core.SetStepPromptText(kStepThirdOfThree,
                                       "Specify a point on object for the third tangent of circle: ", 0);
            return true;
        }
        case kStepThirdOfThree: {
            TangentPick third;
            if (!Pick(core, point, third) || third.SameAs(m_tangents[0]) || third.SameAs(m_tangents[1]))
                return true;
            m_tangents[2] = third;
            core.UnselectAll(0);
            CCurve* a = Entity(core, m_tangents[0]);
            CCurve* b = Entity(core, m_tangents[1]);
            CCurve* c = Entity(core, m_tangents[2]);
            if (a && b && c &&
                core.CurvaDin1.MakeCircleTangentTangentTangent(a, m_tangents[0].part, Param(*a, m_tangents[0]), b,
                                                               m_tangents[1].part, Param(*b, m_tangents[1]), c,
                                                               m_tangents[2].part, Param(*c, m_tangents[2])))
                Insert(core);
            else
                core.Print(draw::kImpossibleToGenerate);
            draw::EndAndRepeat(core);
            return true;
        }
        case kStepRadius:
        case kStepDiameter:
        case kStepThirdPoint:
        case kStepSecondEnd:
        case kStepTangentRadius:
        case kStepDiameterOnly:
            Insert(core);
            draw::EndAndRepeat(core);
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        CadCommandState& s = core.State();
        switch (core.GetStep()) {
        case kStepRadius:
        case kStepDiameter:
        case kStepDiameterOnly: {
            const double r = PointDistance(m_centre, cursor) * (core.GetStep() == kStepRadius ? 1.0 : 0.5);
            core.CurvaDin1.MakeCircleCenterRadius(m_centre, r);
            core.CurvaDin2.MakeSegment(m_centre, cursor, CurveKind::Line);
            draw::SetCircleStatus(core, r);
            return true;
        }
        case kStepThirdPoint: {
            double r = 0.0;
            if (core.CurvaDin1.MakeCircle3Points(m_first, m_second, cursor, &r))
                draw::SetCircleStatus(core, r);
            core.CurvaDin3.BeginPolyline(m_first.x, m_first.y);
            core.CurvaDin3.AddPoint(m_second.x, m_second.y);
            core.CurvaDin3.AddPoint(cursor.x, cursor.y);
            core.CurvaDin3.AddPoint(m_first.x, m_first.y);
            return true;
        }
        case kStepSecondEnd: {
            m_centre = CPoint2D((m_first.x + cursor.x) * 0.5, (m_first.y + cursor.y) * 0.5);
            s.defaults.radius = PointDistance(m_centre, cursor);
            core.CurvaDin1.MakeCircleCenterRadius(m_centre, s.defaults.radius);
            core.CurvaDin2.MakeSegment(m_first, cursor, CurveKind::Line);
            draw::SetCircleStatus(core, s.defaults.radius);
            return true;
        }
        case kStepTangentRadius:
            s.defaults.radius = PointDistance(m_tangents[1].point, cursor);
            core.CurvaDin2.MakeSegment(s.pickedPoint, cursor, CurveKind::Line);
            if (MakeTanTanRadiusCircle(core, s.defaults.radius))
                draw::SetCircleStatus(core, s.defaults.radius);
            return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.State().defaults;
        const int32_t step = core.GetStep();
        if (step == kStepCenter || step == kStepThreePoints || step == kStepTwoPoints || step == kStepCenterDiameter ||
            step == kStepThreeTangents) {
            if (text == "3P") {
                core.SetStepPromptText(kStepThreePoints, "Specify start point of circle: ", 0);
                return true;
            }
            if (text == "2P") {
                core.SetStepPromptText(kStepTwoPoints, "Specify first end point of circle's diameter: ", 0);
                return true;
            }
            if (text == "T") {
                core.UnselectAll(0);
                core.SetStepPromptText(kStepTangentTangentRadius, kFirstTangent, 1);
                return true;
            }
            return false;
        }
        switch (step) {
        case kStepRadius:
            if (text == "D") {
                DiameterPrompt(core, kStepDiameter);
                return true;
            }
            draw::ReadLength(core, text, d.radius);
            BuildAndInsert(core, core.CurvaDin1.MakeCircleCenterRadius(m_centre, d.radius));
            return true;
        case kStepDiameter:
        case kStepDiameterOnly: {
            double diameter = 2.0 * d.radius;
            if (draw::ReadLength(core, text, diameter))
                d.radius = diameter * 0.5;
            BuildAndInsert(core, core.CurvaDin1.MakeCircleCenterRadius(m_centre, d.radius));
            return true;
        }
        case kStepTangentRadius:
            core.UnselectAll(0);
            draw::ReadLength(core, text, d.radius);
            BuildAndInsert(core, MakeTanTanRadiusCircle(core, d.radius));
            return true;
        default: return false;
        }
    }

protected:
    static void Insert(CadViewCore& core)
    {
        core.InsertPreviewCurve("New circle inserted", "Inserting a new circle", 1, 1);
    }
    static void BuildAndInsert(CadViewCore& core, bool built)
    {
        if (!built) {
            core.CurvaDin1.Clear(false, false);
            core.ReprintPrompt();
            return;
        }
        if (core.InsertPreviewCurve("New circle inserted", "Inserting a new circle", 1, 1))
            draw::EndAndRepeat(core);
    }
    static void DiameterPrompt(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(
            step, FormatText("Specify diameter of circle <%.4f>: ", {MessageArg{2.0 * core.State().defaults.radius}}),
            0);
    }
    static bool Pick(CadViewCore& core, const CPoint2D& point, TangentPick& pick)
    {
        pick.point = point;
        return core.SelezionaEx(point, false, 1, &pick.id, &pick.part) == 1;
    }
    static CCurve* Entity(CadViewCore& core, const TangentPick& pick)
    {
        CQVKCurves* curves = core.GetCurves();
        return curves ? curves->FindCurveById(pick.id) : nullptr;
    }
    // Where the pick lies on its entity.
    static PathParam Param(CCurve& c, const TangentPick& pick)
    {
        int segment = pick.part;
        double t = 0.0;
        c.ProjectPoint(segment, t, pick.point.x, pick.point.y);
        return PathParam{t, segment};
    }
    // The circle of radius r tangent to both picked entities near their picks.
    bool MakeTanTanRadiusCircle(CadViewCore& core, double r)
    {
        CCurve* a = Entity(core, m_tangents[0]);
        CCurve* b = Entity(core, m_tangents[1]);
        if (!a || !b)
            return false;
        return core.CurvaDin1.MakeCircleTangentTangentRadius(a, m_tangents[0].part, Param(*a, m_tangents[0]), b,
                                                             m_tangents[1].part, Param(*b, m_tangents[1]), r);
    }

    CPoint2D m_centre;
    CPoint2D m_first;
    CPoint2D m_second;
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
                  .firstStep = kStepCenter,
                  .prompt = kCircle,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33212, .text = "Center, Radius"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_CD",
                  .commandId = kCommandCircle,
                  .firstStep = kStepCenterDiameter,
                  .prompt = kCircle,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33213, .text = "Center, Diameter"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_2P",
                  .commandId = kCommandCircle,
                  .firstStep = kStepTwoPoints,
                  .prompt = "Specify start point of circle or [3P/Ttr (tang tang raggio)]: ",
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33214, .text = "2 Points"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_3P",
                  .commandId = kCommandCircle,
                  .firstStep = kStepThreePoints,
                  .prompt = "Specify center point of circle or [2P/Ttr (tang tang raggio)]: ",
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33215, .text = "3 Points"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_TTR",
                  .commandId = kCommandCircle,
                  .firstStep = kStepTangentTangentRadius,
                  .prompt = kFirstTangent,
                  .selecting = 1,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33216, .text = "Tangent, Tangent , Radius"}},
                 &MakeCommand<CircleCommand>);
    registry.Add({.keyword = "CIRCLE_TTT",
                  .commandId = kCommandCircle,
                  .firstStep = kStepThreeTangents,
                  .prompt = kFirstTangent,
                  .selecting = 1,
                  .reset = true,
                  .family = "CIRCLE",
                  .menu = {.id = 33217, .text = "Tangent, Tangent, Tangent"}},
                 &MakeCommand<ThreeTangentCircleCommand>);
}
