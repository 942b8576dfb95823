// XLINE and RAY: lines without end, or with one.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// The two ids separate XLINE and RAY, and the step numbers of the two commands do not overlap
// either.
constexpr int32_t kCommandXline = 10;
constexpr int32_t kCommandRay = 11;
constexpr int32_t kStepXlinePoint = 6;
constexpr int32_t kStepRayStart = 21;
constexpr int32_t kStepRayThrough = 22;

// Half the length of the two defining points of a construction line.
constexpr double kHalfLength = 100.0;
// The last point of the direction steps lies this far along the line, so
// that a relative entry runs along it.
constexpr double kFar = 1e10;

constexpr const char* kThrough = "Specify through point: ";
constexpr const char* kSelectLine = "Select a line object: ";
constexpr const char* kSideOfLine = "Pick a point on the selected side: ";

// The angle is in radians, and a negative length goes the opposite way. From (0,0) at pi/2, a
// length of 100 gives (0,100) and -100 gives (0,-100).
CPoint2D Along(const CPoint2D& p, double angle, double length)
{
    return CPoint2D(p.x + length * std::cos(angle), p.y + length * std::sin(angle));
}

// The first step takes a point or an option, and the option picks a chain of steps: 7 through a
// second point, 8 horizontal, 9 vertical, 10 to 12 bisector, 13 to 18 offset, 19 and 20 parallel
// through a point, 83 to 87 at an angle, 190 and 191 middle line, 192 perpendicular, 193 tangent.
// OnPoint and OnValue move along the chain and BuildEdit makes the line for the current step. The
// picks stay in m_first, m_second and the two ids, which later steps read.
class XlineCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepXlinePoint:
            m_first = point;
            BeginThrough(core, point);
            return true;
        case 7:
            Insert(core, point);
            // Restarted from m_first and not from the click, so further clicks fan out more lines
            // through the same point.
            BeginThrough(core, m_first);
            core.SetLastPoint(m_first);
            return true;
        case 8:
        case 9:
            Insert(core, point);
            // The same step is entered again at the click, so horizontal or vertical lines can be
            // placed one after another until Enter.
            if (core.GetStep() == 8)
                BeginHorizontal(core, point);
            else
                BeginVertical(core, point);
            core.RefreshView(false);
            return true;
        case 10:
            // The vertex of the angle; it stays fixed for the bisectors that follow.
            m_first = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(11, "Specify angle start point: ", 0);
            return true;
        case 11:
            m_second = point;
            BeginBisect(core);
            return true;
        case 12:
            Insert(core, point);
            // Vertex and first leg are kept, so a further click bisects another angle measured
            // from the same leg.
            BeginBisect(core);
            core.RefreshView(false);
            return true;
        case 13:
            // A click in place of a typed distance: it is the first of two points whose separation
            // becomes the offset.
            m_first = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(16, "Specify the second point to generate the offset distance: ", 0);
            return true;
        case 14:
        case 17:
        case 19:
            // Step 14 follows a typed distance, 17 a distance given by two points, 19 the Through
            // option. The pick point is kept because Project later needs it to find the place and
            // direction on the object.
            m_first = point;
            if (core.SelezionaEx(point, false, 1, &m_firstId) != 1)
                return true;
            core.RefreshView(false);
            // In effect the next number in all three cases: 14 to 15, 17 to 18, 19 to 20. Only the
            // last asks for a through point instead of a side.
            core.SetStepPromptText(core.GetStep() == 19 ? 20 : core.GetStep() + 1,
                                   core.GetStep() == 19 ? kThrough : kSideOfLine, 0);
            return true;
        case 15:
        case 18: {
            CCurve line;
            // A trial build that tests whether the offset is possible; the line itself is built
            // again by Insert through BuildEdit. A click on the pick point itself fails here and
            // cancels the command.
            if (!MakeOffset(core, point, line)) {
                Fail(core);
                return true;
            }
            Insert(core, point);
            core.Print(kSelectLine);
            // Goes back to 14 even when the distance came from two points, so the next object is
            // offset by the same distance without asking again.
            core.SetStepPromptText(14, kSelectLine, 1);
            return true;
        }
        case 16:
            core.ClearDynamicElements();
            core.SetLastPoint(m_first);
            // Clicks at (0,0) and (3,4) store 5, which is also the default offered next time.
            core.Defaults().offsetDistance = PointDistance(m_first, point);
            core.SetStepPromptText(17, kSelectLine, 1);
            return true;
        case 20: {
            CCurve line;
            // Tested first, so an impossible line ends the command instead of reaching Insert.
            // After a success the step stays, and more parallels to the same object can be placed.
            if (!MakeThroughParallel(core, point, line)) {
                Fail(core);
                return true;
            }
            m_second = point;
            Insert(core, point);
            core.RefreshView(false);
            return true;
        }
        case 84:
            Insert(core, point);
            // The step does not change; the line is shown again at the click, ready for the next
            // one.
            SetAtAngle(core, point, core.Defaults().constructionAngle);
            core.RefreshView(false);
            return true;
        case 85:
            m_first = point;
            // Without a hit there is no direction to measure from, so the step waits for another
            // pick.
            if (core.SelezionaEx(point, false, 1, &m_firstId) != 1)
                return true;
            core.RefreshView(false);
            // Angles are held in radians and shown in degrees: a default of pi/4 reads 45.00.
            core.SetStepPromptText(86,
                                   FormatText("Specify angle <%.2f\xC2\xB0>: ",
                                              {MessageArg{core.Defaults().constructionAngle * draw::kDegrees}}),
                                   0);
            return true;
        case 87:
            Insert(core, point);
            SetReferenceAngle(core, point);
            core.RefreshView(false);
            return true;
        case 190:
            m_first = point;
            if (core.SelezionaEx(point, false, 1, &m_firstId) == 1) {
                core.RefreshView(false);
                core.SetStepPromptText(191, "Specify a point on the second object for Middle line: ", 1);
            }
            return true;
        case 191:
            // Replaced on each click. The command ends only if an object was hit and the line
            // could be inserted, so a failed second pick can be repeated.
            m_second = point;
            if (core.SelezionaEx(point, false, 1, &m_secondId) == 1 && Insert(core, point))
                core.ResetCommand(1, 1, 0, 1);
            return true;
        case 192:
        case 193: {
            m_first = point;
            // The projection is tried before inserting, so an object that yields no direction
            // leaves the step open for another pick.
            if (core.SelezionaEx(point, false, 1, &m_firstId) != 1 || !Project(core, m_firstId, point))
                return true;
            Insert(core, point);
            core.ResetCommand(1, 1, 0, 1);
            return true;
        }
        default: return false;
        }
    }

    // The steps that place a line where the cursor is show it; the others
    // wait for a pick.
    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        // The side and through steps 15, 18 and 20 also have a line in BuildEdit, but they fall to
        // the default here, so it is made on the click and not while moving.
        switch (core.GetStep()) {
        case 7:
        case 8:
        case 9:
        case 84:
        case 87: return CadCommand::OnMove(core, cursor);
        case 12:
            // A bisector of no angle keeps the last one shown.
            CadCommand::OnMove(core, cursor);
            return true;
        case 16:
            // The offset distance's rubber band.
            core.CurvaDin1.MakeSegment(core.PickedPoint(), cursor, CurveKind::ConstructionLine);
            return true;
        default: return false;
        }
    }

    // The bisector's end runs from its vertex; a line through a point at the
    // reference angle runs along that angle.
    std::optional<CPoint2D> StepBasePoint(const CadViewCore& core, const CPoint2D& cursor) const override
    {
        if (core.GetStep() == 12)
            return m_first;
        // The base is 1e10 units from the cursor along the reference angle, so the direction
        // between the two is that angle wherever the cursor is.
        if (core.GetStep() == 87)
            return Along(cursor, m_referenceAngle, kFar);
        return std::nullopt;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        switch (core.GetStep()) {
        case kStepXlinePoint:
            // Options are whole words: "HOR" is no "H".
            if (text == "H") {
                // Given the cursor point, so a line shows at once without waiting for the next
                // mouse move.
                BeginHorizontal(core, core.CursorPoint());
            } else if (text == "V") {
                BeginVertical(core, core.CursorPoint());
            } else if (text == "A") {
                core.SetStepPromptText(83,
                                       FormatText("Specify angle <%.2f\xC2\xB0> or [Reference]: ",
                                                  {MessageArg{core.Defaults().constructionAngle * draw::kDegrees}}),
                                       0);
            } else if (text == "B") {
                core.SetStepPromptText(10, "Specify angle vertex point: ", 0);
            } else if (text == "O") {
                core.SetStepPromptText(13,
                                       FormatText("Specify offset distance <%.4f> or [Through]: ",
                                                  {MessageArg{core.Defaults().offsetDistance}}),
                                       0);
            } else if (text == "M" || text == "P" || text == "T") {
                // These three options continue with picks on objects, so the old selection is
                // cleared first.
                core.UnselectAll(0);
                if (text == "M")
                    core.SetStepPromptText(190, "Specify a point on the first object for Middle line: ", 1);
                else if (text == "P")
                    core.SetStepPromptText(
                        192, "Specify a point on the object to draw a Perpendicular construction line: ", 1);
                else
                    core.SetStepPromptText(193,
                                           "Specify a point on the object to draw a Tangent construction line: ", 1);
            } else {
                return false;
            }
            return true;
        case 13:
            if (text == "T") {
                core.UnselectAll(0);
                core.SetStepPromptText(19, kSelectLine, 1);
                return true;
            }
            // A comma marks a point, so 2,5 is read as coordinates and not as the distance 2.5.
            // Empty text passes on to ReadLength.
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;  // a point: the distance by two points
            draw::ReadLength(core, text, core.Defaults().offsetDistance);
            core.UnselectAll(0);
            core.SetStepPromptText(14, kSelectLine, 1);
            return true;
        case 83:
            if (text == "R") {
                core.UnselectAll(0);
                core.SetStepPromptText(85, "Select an object to define the reference angle: ", 1);
                return true;
            }
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            // Writes into the shared default, which step 84 then reads both when showing and when
            // inserting the line.
            draw::ReadAngle(core, text, core.Defaults().constructionAngle);
            SetAtAngle(core, core.CursorPoint(), core.Defaults().constructionAngle);
            core.SetStepPromptText(84, kThrough, 0);
            core.RefreshView(false);
            return true;
        case 86:
            draw::ReadAngle(core, text, core.Defaults().constructionAngle);
            // The typed value is relative to the picked object, so it is combined with the
            // object's direction before the line is shown.
            SetReferenceAngle(core, core.CursorPoint());
            core.SetStepPromptText(87, kThrough, 0);
            core.RefreshView(false);
            return true;
        default: return false;
        }
    }

    // Enter ends it: each construction line was kept when it was placed.
    bool OnEnter(CadViewCore& core) override
    {
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    // The construction line of the current step with the cursor or the
    // click at point: what the step shows and what its click inserts.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        switch (core.GetStep()) {
        // Starts at the picked point, which BeginThrough has set to the fixed first point.
        case 7: edit.Add().MakeSegment(core.PickedPoint(), point, CurveKind::ConstructionLine); return true;
        case 8:
            // The length only gives the line a direction, as it has no ends: a click at (10,5)
            // makes it from (-90,5) and (110,5).
            edit.Add().MakeSegment(CPoint2D(point.x - kHalfLength, point.y), CPoint2D(point.x + kHalfLength, point.y),
                                   CurveKind::ConstructionLine);
            return true;
        case 9:
            edit.Add().MakeSegment(CPoint2D(point.x, point.y - kHalfLength), CPoint2D(point.x, point.y + kHalfLength),
                                   CurveKind::ConstructionLine);
            return true;
        case 12: {
            const CPoint2D& v = m_first;
            // A leg of no length has no direction, so there is nothing to bisect.
            if (PointDistance(m_second, v) <= draw::kSamePoint || PointDistance(point, v) <= draw::kSamePoint)
                return false;
            const double a1 = draw::Direction(v, m_second);
            const double a2 = draw::Direction(v, point);
            // The mean of the two directions: 0 and 90 degrees give 45. For 10 and 350 degrees it
            // gives 180 where the narrow angle's bisector is at 0, but on a line without ends both
            // are the same line, so no wrap-around is needed.
            const double a = a1 + (a2 - a1) * 0.5;
            edit.Add().MakeSegment(v, Along(v, a, PointDistance(m_second, v)), CurveKind::ConstructionLine);
            // The leg to the cursor is only a guide, shown beside the bisector.
            edit.Guide().MakeSegment(v, point, CurveKind::Line);
            return true;
        }
        case 15:
        case 18: return MakeOffset(core, point, edit.Add());
        case 20: return MakeThroughParallel(core, point, edit.Add());
        case 84: SetAtAngle(edit.Add(), point, core.Defaults().constructionAngle); return true;
        case 87: {
            // Worked out afresh from the picked object, so the line is refused if the object can
            // no longer be found.
            const std::optional<double> angle = ReferenceAngle(core);
            if (!angle)
                return false;
            SetAtAngle(edit.Add(), point, *angle);
            return true;
        }
        case 191: return MakeMiddleLine(core, edit.Add());
        case 192:
        case 193: {
            const std::optional<PathPointAngle> hit = Project(core, m_firstId, m_first);
            if (!hit)
                return false;
            // The projection gives the tangent direction; the perpendicular adds a quarter turn,
            // so a tangent at 30 degrees becomes a line at 120.
            const double a = hit->angle + (core.GetStep() == 192 ? std::numbers::pi / 2.0 : 0.0);
            // The line starts from the projected point on the object, since the click may lie
            // slightly beside it.
            const CPoint2D p(hit->x, hit->y);
            edit.Add().MakeSegment(p, Along(p, a, kHalfLength), CurveKind::ConstructionLine);
            return true;
        }
        default: return false;
        }
    }

private:
    // The result tells whether the line went in; step 191 uses it to decide whether to end the
    // command.
    bool Insert(CadViewCore& core, const CPoint2D& point)
    {
        return CommitAt(core, point, {"New construction line inserted", "Inserting new construction lines"});
    }
    static void Fail(CadViewCore& core)
    {
        core.Print(draw::kImpossibleToGenerate);
        core.CancelCommand(0);
    }
    void BeginThrough(CadViewCore& core, const CPoint2D& point)
    {
        core.SetLastPoint(point);
        // Step 7 builds its line from the picked point, so it is set here along with the step.
        core.SetPickedPoint(point);
        core.SetStepPromptText(7, kThrough, 0);
    }
    void BeginHorizontal(CadViewCore& core, const CPoint2D& p)
    {
        // The step is set before OnMove, because the line shown is built for the current step.
        core.SetStepPromptText(8, kThrough, 0);
        CadCommand::OnMove(core, p);
    }
    void BeginVertical(CadViewCore& core, const CPoint2D& p)
    {
        core.SetStepPromptText(9, kThrough, 0);
        CadCommand::OnMove(core, p);
    }
    void BeginBisect(CadViewCore& core)
    {
        // Until the cursor moves there is one leg only, so the bisector is first shown lying on
        // it.
        core.CurvaDin1.MakeSegment(m_first, m_second, CurveKind::ConstructionLine);
        core.CurvaDin2.MakeSegment(m_first, m_second, CurveKind::Line);
        core.SetStepPromptText(12, "Specify angle end point: ", 0);
    }
    static void SetAtAngle(CCurve& line, const CPoint2D& p, double a)
    {
        // Centred on p, reaching 100 units to both sides of it.
        line.MakeSegment(Along(p, a, -kHalfLength), Along(p, a, kHalfLength), CurveKind::ConstructionLine);
    }
    // The line through a point at the typed angle, shown at p.
    static void SetAtAngle(CadViewCore& core, const CPoint2D& p, double a) { SetAtAngle(core.CurvaDin1, p, a); }
    static std::optional<PathPointAngle> Project(const CadViewCore& core, int32_t id, const CPoint2D& p)
    {
        // Empty when the curves or the entity are missing. Otherwise the result holds the
        // projected point and the direction of the entity there; the offset, parallel, middle,
        // perpendicular and tangent lines all rest on it.
        CQVKCurves* curves = core.GetCurves();
        CCurve* c = curves ? curves->FindCurveById(id) : nullptr;
        if (!c)
            return std::nullopt;
        return ProjectPointWithTangent(*c, p.x, p.y);
    }
    // The typed angle counted from the direction of the picked object.
    std::optional<double> ReferenceAngle(CadViewCore& core) const
    {
        const std::optional<PathPointAngle> hit = Project(core, m_firstId, m_first);
        if (!hit)
            return std::nullopt;
        // An object running at 30 degrees with a typed 15 gives a line at 45.
        return hit->angle + core.Defaults().constructionAngle;
    }
    bool SetReferenceAngle(CadViewCore& core, const CPoint2D& point)
    {
        const std::optional<double> angle = ReferenceAngle(core);
        if (!angle)
            return false;
        // Kept for StepBasePoint, which needs the full angle without looking up the object again.
        // If the object is gone, the earlier angle stays.
        m_referenceAngle = *angle;
        SetAtAngle(core, point, m_referenceAngle);
        return true;
    }
    // The construction line at the offset distance from the picked line, on
    // the side of the click.
    bool MakeOffset(CadViewCore& core, const CPoint2D& side, CCurve& line) const
    {
        const std::optional<PathPointAngle> hit = Project(core, m_firstId, m_first);
        if (!hit)
            return false;
        // Used as the length of the new line and as a guard: a click on the pick point would give
        // a line of no length.
        const double m = PointDistance(side, m_first);
        if (m < draw::kSamePoint)
            return false;
        const double d = core.Defaults().offsetDistance;
        const double n = hit->angle + std::numbers::pi / 2.0;
        const CPoint2D p(hit->x, hit->y);
        // The offset is possible on both sides, and the candidate nearer the click wins. For a
        // horizontal object picked at (0,0), distance 5 and a click at (2,3), the candidates are
        // (0,5) and (0,-5), about 2.8 and 8.2 away, so the line runs at y = 5. The click's own
        // distance from the object does not matter.
        const CPoint2D c1 = Along(p, n, d);
        const CPoint2D c2 = Along(p, n, -d);
        const CPoint2D c = PointDistance(c1, side) < PointDistance(c2, side) ? c1 : c2;
        line.MakeSegment(c, Along(c, hit->angle, m), CurveKind::ConstructionLine);
        return true;
    }
    // The line through point parallel to the picked one.
    bool MakeThroughParallel(CadViewCore& core, const CPoint2D& point, CCurve& line) const
    {
        const std::optional<PathPointAngle> hit = Project(core, m_firstId, m_first);
        // As in MakeOffset, this serves as a length and refuses a point that coincides with the
        // pick.
        const double o = PointDistance(point, m_first);
        if (!hit || o < draw::kSamePoint)
            return false;
        line.MakeSegment(point, Along(point, hit->angle, o), CurveKind::ConstructionLine);
        return true;
    }
    // The line midway between two picked lines: through the middle of the
    // two picks, along them when parallel, else through their crossing.
    bool MakeMiddleLine(CadViewCore& core, CCurve& line)
    {
        std::optional<PathPointAngle> h1 = Project(core, m_firstId, m_first);
        std::optional<PathPointAngle> h2 = Project(core, m_secondId, m_second);
        if (!h1 || !h2)
            return false;
        const CPoint2D p1(h1->x, h1->y);
        const CPoint2D p2(h2->x, h2->y);
        // The clicks are replaced by their projections, so the members change during a build. A
        // repeated build starts from points that already lie on the objects.
        m_first = p1;
        m_second = p2;
        double a1 = h1->angle;
        double a2 = h2->angle;
        // Brought into half a turn because a line has no sense of direction: 190 degrees becomes
        // 10, and two parallel objects drawn in opposite directions still compare as parallel.
        NormalizeAngleInRange(a1, 0.0, std::numbers::pi);
        NormalizeAngleInRange(a2, 0.0, std::numbers::pi);
        const CPoint2D mid((p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5);
        if (std::fabs(a1 - a2) < draw::kSamePoint) {
            line.MakeSegment(mid, Along(mid, a1, kHalfLength), CurveKind::ConstructionLine);
            return true;
        }
        CCurve l1, l2;
        // Made as construction lines so that they meet even where the picked objects stop short of
        // each other.
        l1.MakeSegment(p1, Along(p1, a1, kHalfLength), CurveKind::ConstructionLine);
        l2.MakeSegment(p2, Along(p2, a2, kHalfLength), CurveKind::ConstructionLine);
        CPointList crossings;
        GetIntersections(l1, l2, crossings, IntersectMode::General);
        // With no crossing there is no line, and step 191 keeps waiting for another second object.
        if (crossings.IsEmpty())
            return false;
        // Objects along the two axes picked at (10,0) and (0,10) cross at (0,0) with the middle at
        // (5,5), giving a line at 45 degrees. Picks at (10,0) and (0,20) move the middle to
        // (5,10), so the line halves the angle only when both picks are equally far from the
        // crossing.
        line.MakeSegment(*crossings.GetAt(0), mid, CurveKind::ConstructionLine);
        return true;
    }

    // Its meaning follows the option: the fixed point, the angle's vertex, the start of the offset
    // distance, or the point where the first object was picked.
    CPoint2D m_first;
    CPoint2D m_second;
    // Belongs to m_first: Project takes the two together.
    int32_t m_firstId = -1;
    int32_t m_secondId = -1;
    // The object's direction plus the typed angle, in radians, not the typed angle alone.
    double m_referenceAngle = 0.0;
};

// The first click fixes the start. After that each click or typed angle inserts one ray from it
// and BeginRay prompts again, so rays fan out from one point until E is typed.
class RayCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() == kStepRayStart) {
            m_start = point;
            BeginRay(core);
            return true;
        }
        if (core.GetStep() != kStepRayThrough)
            return false;
        // The last point is put back to the start before inserting, so the ray is taken from there
        // and not from some earlier point.
        core.SetLastPoint(m_start);
        Insert(core, point);
        BeginRay(core);
        core.RefreshView(false);
        return true;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepRayThrough)
            return false;
        if (text == "E") {
            core.ResetCommand(1, 1, 0, 1);
            return true;
        }
        if (text.find(',') != std::string::npos)
            return true;  // no point is taken here: only an angle
        // The same default that XLINE uses, so an angle typed here is also offered there, and the
        // other way round.
        double& a = core.Defaults().constructionAngle;
        draw::ReadAngle(core, text, a);
        // A typed angle has no second point, so one is placed a tenth of the window's width away:
        // 50 units for a width of 500. If the width is zero, 1.0 is used, as the second point must
        // differ from the start. The distance does not alter the ray, which is endless on that
        // side.
        const double reach = 0.1 * core.Host().GetVisibleWindow().Width();
        Insert(core, Along(m_start, a, reach > 0.0 ? reach : 1.0));
        BeginRay(core);
        core.RefreshView(false);
        return true;
    }

protected:
    // The ray from its start through point.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        // At the start step there is no ray to show yet.
        if (core.GetStep() != kStepRayThrough)
            return false;
        edit.Add().MakeSegment(m_start, point, CurveKind::Ray);
        return true;
    }

private:
    void Insert(CadViewCore& core, const CPoint2D& through)
    {
        CommitAt(core, through, {"New ray inserted", "Inserting new ray"});
    }
    void BeginRay(CadViewCore& core)
    {
        // Called after each ray too, so that the next one is again measured from the start and not
        // from the last through point.
        core.SetPickedPoint(m_start);
        core.SetLastPoint(m_start);
        core.SetStepPromptText(kStepRayThrough, "Specify through point or the angle [0.0\xC2\xB0] or [End]: ", 0);
    }

    CPoint2D m_start;
};

}  // namespace

void RegisterConstructionLineCommands(CommandRegistry& registry)
{
    // The options in the prompt are typed as the single letters that OnValue compares, so Median
    // is M and Bisect is B.
    registry.Add({.keyword = "XLINE",
                  .commandId = kCommandXline,
                  .firstStep = kStepXlinePoint,
                  .prompt = "Specify a point or [Hor/Ver/Ang/Bisect/Offset/Median/Perpendicular/Tangent]: ",
                  .reset = true,
                  .menu = {.id = 33172, .text = "Construction line"}},
                 &MakeCommand<XlineCommand>);
    registry.Add({.keyword = "RAY",
                  .commandId = kCommandRay,
                  .firstStep = kStepRayStart,
                  .prompt = "Specify start point: ",
                  .reset = true,
                  .menu = {.id = 33173, .text = "Ray"}},
                 &MakeCommand<RayCommand>);
}
