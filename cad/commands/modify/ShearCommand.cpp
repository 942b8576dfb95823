// SHEAR, SHEAR_X, SHEAR_Y and their axonometric variants (_A): the selection
// slanted along an axis, keeping its areas or, axonometric, the lengths along
// the slanted axis.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/geometry/CTransform2D.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <numbers>

namespace {

// Axis() turns these ids into the direction of movement. A plain keyword and its _A variant share
// one id, so Prepare tells them apart by the keyword.
constexpr int32_t kCommandShearY = 101;
constexpr int32_t kCommandShearX = 102;
constexpr int32_t kCommandShear = 103;
// OnPoint goes from a reference step to its angle step by adding 1 (381 to 382, 383 to 384), so
// each of these two pairs must stay consecutive.
constexpr int32_t kStepVerticalReference = 381;
constexpr int32_t kStepVerticalAngle = 382;
constexpr int32_t kStepHorizontalReference = 383;
constexpr int32_t kStepHorizontalAngle = 384;
constexpr int32_t kStepReferenceLine = 385;
constexpr int32_t kStepLineAngle = 386;
constexpr int32_t kStepLineShearAngle = 387;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr int kGripLimit = 10;

// The angle brought into [-pi/2, pi/2] by steps of pi.
double IntoHalfTurn(double a)
{
    // std::remainder gives NaN for an infinite or NaN angle, so such input becomes 0 before it can
    // reach a transform.
    if (!std::isfinite(a))
        return 0.0;
    // The nearest whole multiple of pi is taken off, which leaves the tangent, and so the slant,
    // unchanged: 135° is 0.75 of pi, rounds to one step and becomes -45°, while 60° rounds to none
    // and stays.
    a = std::remainder(a, std::numbers::pi);
    return a;
}

enum class ShearAxis {
    Vertical,    // points move up and down (SHEAR_Y)
    Horizontal,  // points move sideways (SHEAR_X)
    Line,        // points move along a reference line (SHEAR)
};

// The transform of one shear; the angle is limited in place to the one used.
CTransform2D BuildShear(ShearAxis axis, bool axonometric, const CPoint2D& p, double lineAngle, double& angle)
{
    CTransform2D t;
    // Folding comes first, since the transform is built from the folded angle. The builder then
    // returns the angle it used, and that value replaces the caller's through the reference.
    angle = IntoHalfTurn(angle);
    switch (axis) {
    // A sideways shear takes just the y of the reference point and a vertical one just its x; the
    // line shear needs the whole point and the line's angle.
    case ShearAxis::Horizontal: angle = axonometric ? t.Tilt(p.y, angle) : t.Shear(p.y, angle); break;
    case ShearAxis::Vertical: angle = axonometric ? t.TiltVertical(p.x, angle) : t.ShearVertical(p.x, angle); break;
    case ShearAxis::Line:
        angle = axonometric ? t.TiltAbout(p, lineAngle, angle) : t.ShearAbout(p, lineAngle, angle);
        break;
    }
    return t;
}

std::string Counted(const char* format, int n)
{
    return FormatText(format, {MessageArg{static_cast<long long>(n)}});
}

// The shear executor: every selected entity mapped under the reader gate,
// one undo step of whole records.
void ShearSelected(CadViewCore& core, const CTransform2D& transform)
{
    // One entity on a locked layer stops the whole shear, before anything is printed or an undo
    // step is opened.
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves || SelectionOnLockedLayer(core))
        return;
    curves->SetAllGeometryChanged(false);
    // The selection is listed before any entity changes, because ApplyTransform gets the
    // collection itself and may add pieces to it; looping over the live collection could then
    // shear a piece a second time.
    std::vector<CCurve*> selected;
    for (int i = 0; i < curves->GetSize(); ++i)
        if (CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelected())
            selected.push_back(c);
    const int n = static_cast<int>(selected.size());
    core.Print(Counted("Sheared %i objects", n));
    ModifyCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::EraseModify);
    {
        // The inner block ends the read scope before commit.Close runs.
        CCadDrawing::ReadScope reading(*d);
        for (CCurve* c : selected)
            c->ApplyTransform(transform, curves, step, n);
    }
    commit.Close(core, std::string(), Counted("Shearing %i objects", n), false);
    curves->RegenAssociatedDimensions(1, nullptr);
    curves->LimitGrips(kGripLimit);
}

class ShearCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // Text such as 10,5 or @20<30 is a point, so it is declined here and the angle cases below
        // see plain values.
        if (IsPointEntry(text))
            return false;
        TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepVerticalAngle:
        case kStepHorizontalAngle:
        case kStepLineShearAngle:
            core.GetAngleValue(text, t.shearAngle);
            Apply(core);
            return true;
        case kStepLineAngle:
            core.GetAngleValue(text, t.shearLineAngle);
            FillRubberBand(core);
            AskAngle(core, kStepLineShearAngle);
            return true;
        default: return false;
        }
    }

    bool OnEnter(CadViewCore& core) override
    {
        switch (core.GetStep()) {
        case kStepVerticalAngle:
        case kStepHorizontalAngle:
        case kStepLineShearAngle:
        // Enter takes the route of a typed value, with empty text; that holds none of the point
        // characters, so OnValue goes on to its angle cases.
        case kStepLineAngle: return OnValue(core, std::string());
        default: return false;
        }
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepVerticalReference:
        case kStepHorizontalReference:
            m_reference = point;
            FillRubberBand(core);
            AskAngle(core, core.GetStep() + 1);
            return true;
        case kStepReferenceLine:
            m_reference = point;
            core.SetStepPromptText(kStepLineAngle,
                                   FormatText("Specify second point for reference line or line angle <%.2lf°>: ",
                                              {MessageArg{t.shearLineAngle * kRadiansToDegrees}}),
                                   0);
            return true;
        case kStepLineAngle:
            // Two points that nearly coincide give no usable direction, so the click is consumed
            // and the step stays. The test adds the x and y distances: offsets of 3 and 4 count as
            // 7, not 5.
            if (std::fabs(point.x - m_reference.x) + std::fabs(point.y - m_reference.y) > ModelLengthTolerance()) {
                t.shearLineAngle = std::atan2(point.y - m_reference.y, point.x - m_reference.x);
                core.SetLastPoint(m_reference);
                FillRubberBand(core);
                AskAngle(core, kStepLineShearAngle);
            }
            return true;
        case kStepVerticalAngle:
        case kStepHorizontalAngle:
        case kStepLineShearAngle:
            t.shearAngle = AngleAt(core, point);
            Apply(core);
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepVerticalAngle && step != kStepHorizontalAngle && step != kStepLineShearAngle)
            return false;
        // When the base class returns false, the preview copies are cleared; the line from the
        // reference to the cursor is drawn in both cases.
        if (!CadCommand::OnMove(core, point))
            core.movePreview1.RemoveAllCurves();
        core.CurvaDin1.MakeSegment(m_reference, point, CurveKind::Line);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int) override
    {
        // The last two characters decide: SHEAR_X_A is axonometric, SHEAR_X ends in _X and is not.
        // The size test comes first because compare would throw for a keyword under two
        // characters.
        m_axonometric = keyword.size() > 2 && keyword.compare(keyword.size() - 2, 2, "_A") == 0;
        core.Defaults().shearMode = m_axonometric ? 2 : 1;
        HideGrips(core);
    }

    // The selection sheared by the angle the cursor gives; none while the
    // cursor is on the reference point.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepVerticalAngle && step != kStepHorizontalAngle && step != kStepLineShearAngle)
            return false;
        // Written as a negated comparison, so a NaN distance also stages nothing.
        if (!(std::fabs(point.x - m_reference.x) + std::fabs(point.y - m_reference.y) > ModelLengthTolerance()))
            return false;
        // A local angle is limited here, so moving the cursor leaves the remembered default alone;
        // the click is what stores it.
        double angle = AngleAt(core, point);
        StageSelectionTransform(core, ShearBy(core, angle), edit);
        return true;
    }

private:
    static ShearAxis Axis(const CadViewCore& core)
    {
        switch (core.GetCommandId()) {
        case kCommandShearY: return ShearAxis::Vertical;
        case kCommandShearX: return ShearAxis::Horizontal;
        default: return ShearAxis::Line;
        }
    }

    // The shear angle that the cursor at point gives.
    double AngleAt(CadViewCore& core, const CPoint2D& point) const
    {
        // atan2 measures from the positive x axis, so each direction has its own zero: a vertical
        // shear has it with the cursor right of the reference, a sideways one with the cursor
        // straight above. For a line at 30° and a cursor at 150° the angle is 150 - 30 - 90 = 30°.
        // A result such as -225° is folded later by BuildShear, here to -45°.
        const double direction = std::atan2(point.y - m_reference.y, point.x - m_reference.x);
        switch (Axis(core)) {
        case ShearAxis::Vertical: return direction;
        case ShearAxis::Horizontal: return direction - kHalfPi;
        default: return direction - core.Transforms().shearLineAngle - kHalfPi;
        }
    }

    void AskAngle(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(step,
                               FormatText("Specify shear angle <%.2lf°>: ",
                                          {MessageArg{core.Transforms().shearAngle * kRadiansToDegrees}}),
                               0);
    }

    // The shear by angle about the reference; angle becomes the one
    // actually used (limited).
    CTransform2D ShearBy(CadViewCore& core, double& angle) const
    {
        return BuildShear(Axis(core), m_axonometric, m_reference, core.Transforms().shearLineAngle, angle);
    }

    // The angle actually used (limited) becomes the next default.
    void Apply(CadViewCore& core)
    {
        // ShearBy runs while the argument is evaluated, so the limited angle is stored even when
        // ShearSelected returns early for a locked layer. The command is reset either way.
        ShearSelected(core, ShearBy(core, core.Transforms().shearAngle));
        core.ResetCommand(1, 1, 0, 1);
    }

    bool m_axonometric = false;
    CPoint2D m_reference;
};

}  // namespace

void RegisterShearCommands(CommandRegistry& registry)
{
    // Keyword and menu text name different things: SHEAR_Y gives the direction in which points
    // move, the menu the axis that slants, so vertical movement carries the X axis text.
    for (auto [keyword, menu] :
         {std::pair{"SHEAR_Y",
                    CommandMenuEntry{.id = 34001, .text = "Shear X axis (constant area)", .send = MenuSend::Run}},
          {"SHEAR_Y_A", CommandMenuEntry{.id = 34003, .text = "Shear X axis (assonometric)", .send = MenuSend::Run}}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandShearY,
                      .firstStep = kStepVerticalReference,
                      .prompt = "Specify a point for vertical reference line: ",
                      .reset = true,
                      .selectionFirst = "scaling",
                      .menu = menu},
                     &MakeCommand<ShearCommand>);
    for (auto [keyword, menu] :
         {std::pair{"SHEAR_X",
                    CommandMenuEntry{.id = 33998, .text = "Shear Y axis (constant area)", .send = MenuSend::Run}},
          {"SHEAR_X_A", CommandMenuEntry{.id = 34004, .text = "Shear Y axis (assonometric)", .send = MenuSend::Run}}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandShearX,
                      .firstStep = kStepHorizontalReference,
                      .prompt = "Specify a point for horizontal reference line: ",
                      .reset = true,
                      .selectionFirst = "scaling",
                      .menu = menu},
                     &MakeCommand<ShearCommand>);
    // This pair has one step more than the others: first point, then second point or typed line
    // angle, then shear angle.
    for (auto [keyword, menu] :
         {std::pair{
              "SHEAR",
              CommandMenuEntry{.id = 34009, .text = "Shear a specified axis (constant area)", .send = MenuSend::Run}},
          {"SHEAR_A",
           CommandMenuEntry{.id = 34010, .text = "Shear a specified axis (assonometric)", .send = MenuSend::Run}}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandShear,
                      .firstStep = kStepReferenceLine,
                      .prompt = "Specify first point for reference line (perpendicular to shear axis): ",
                      .reset = true,
                      .selectionFirst = "scaling",
                      .menu = menu},
                     &MakeCommand<ShearCommand>);
}
