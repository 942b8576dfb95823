// SCALE and NUSCALE: the selection scaled about a base point, by one factor or by one per axis.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/geometry/CTransform2D.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <optional>

namespace {

constexpr int32_t kCommandScale = 66;
constexpr int32_t kCommandScaleXY = 100;
constexpr int32_t kStepBasePoint = 255;
constexpr int32_t kStepFactor = 256;
constexpr int32_t kStepReferenceLength = 257;
constexpr int32_t kStepReferenceSecond = 258;
constexpr int32_t kStepNewLength = 259;
constexpr int32_t kStepNewFirst = 260;
constexpr int32_t kStepNewSecond = 261;
constexpr int32_t kStepScaleXYBasePoint = 378;
constexpr int32_t kStepScaleX = 379;
constexpr int32_t kStepScaleY = 380;
// A click takes the preview factor only above this.
constexpr double kSmallestClickFactor = 1e-6;

double Distance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

std::string WithValue(const char* format, double value)
{
    return FormatText(format, {MessageArg{value}});
}

class ScaleCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        const int32_t step = core.GetStep();
        return (step == kStepFactor && (token == "C" || token == "R")) || (step == kStepNewLength && token == "P");
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        TransformDefaults& t = core.Transforms();
        if (core.GetStep() == kStepNewLength) {
            core.SetStepPromptText(kStepNewFirst, "Specify first point: ", 0);
        } else if (option == "C") {
            m_copy = true;
            core.Print("Scaling a copy of selected objects");
            core.SetStepPromptText(kStepFactor,
                                   WithValue("Specify scale factor or [Reference] <%.2f>: ", t.lastScaleFactor), 0);
        } else {
            core.movePreview1.RemoveAllCurves();
            core.SetStepPromptText(kStepReferenceLength,
                                   WithValue("Specify reference length <%.3f>: ", t.referenceLength), 0);
        }
        return true;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (IsPointEntry(text))
            return false;
        TransformDefaults& t = core.Transforms();
        double value = 0.0;
        switch (core.GetStep()) {
        case kStepFactor: {
            double factor = t.lastScaleFactor;
            if (core.GetValue(text, value, 1.0))
                factor = std::fabs(value);
            Scale(core, factor);
            return true;
        }
        case kStepReferenceLength:
            if (core.GetValue(text, value, 1.0))
                t.referenceLength = std::fabs(value);
            if (t.referenceLength > geometry_tol::kLength) {
                AskNewLength(core);
                return true;
            }
            t.referenceLength = 1.0;
            return false;  // taken as a point
        case kStepNewLength:
            if (core.GetValue(text, value, 1.0))
                t.lastNewLength = std::fabs(value);
            if (t.lastNewLength > geometry_tol::kLength) {
                Scale(core, t.lastNewLength / t.referenceLength);
                return true;
            }
            t.lastNewLength = 1.0;
            return false;
        default: return false;
        }
    }

    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepFactor && step != kStepReferenceLength && step != kStepNewLength)
            return false;
        OnValue(core, std::string());
        return true;
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepBasePoint:
            m_base = point;
            m_shownFactor = 1.0;
            m_size = SelectionSize(core);
            core.SetStepPromptText(
                kStepFactor, WithValue("Specify scale factor or [Copy/Reference] <%.2f>: ", t.lastScaleFactor), 0);
            ShowFactor(core, 1.0);
            return true;
        case kStepFactor: {
            // The factor the rubber band shows there (the last one shown
            // where the point gives none); only a finite factor that does
            // not flatten the selection.
            const double factor = FactorAt(core, point).value_or(m_shownFactor);
            if (factor > kSmallestClickFactor && std::isfinite(factor))
                Scale(core, factor);
            return true;
        }
        case kStepReferenceLength:
            m_first = point;
            core.SetStepPromptText(kStepReferenceSecond, "Specify second point: ", 0);
            return true;
        case kStepReferenceSecond:
            if (Distance(m_first, point) > geometry_tol::kLength) {
                t.referenceLength = Distance(m_first, point);
                AskNewLength(core);
            }
            return true;
        case kStepNewFirst:
            m_first = point;
            m_shownFactor = 1.0;
            core.SetStepPromptText(kStepNewSecond, "Specify second point: ", 0);
            ShowFactor(core, 1.0);
            return true;
        case kStepNewSecond:
            if (Distance(m_first, point) > geometry_tol::kLength) {
                t.lastNewLength = Distance(m_first, point);
                Scale(core, t.lastNewLength / t.referenceLength);
            }
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepFactor && step != kStepNewSecond)
            return false;
        if (const std::optional<double> factor = FactorAt(core, point); factor && CadCommand::OnMove(core, point))
            m_shownFactor = *factor;
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Defaults().copyOption = 0;
        HideGrips(core);
    }

    // The selection (or its copy) scaled by the factor the cursor gives.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        const std::optional<double> factor = FactorAt(core, point);
        return factor && StageFactor(core, *factor, edit);
    }

private:
    // The factor at the cursor: the selection's width plus height made four
    // times the cursor's distance from the base point, or the new length by
    // two points over the reference length. None on that point, for a
    // selection without extent, or at another step.
    std::optional<double> FactorAt(CadViewCore& core, const CPoint2D& point) const
    {
        std::optional<double> factor;
        switch (core.GetStep()) {
        case kStepFactor:
            if (const double d = Distance(m_base, point); d > core.UnitTolerance() && m_size > ModelLengthTolerance())
                factor = 4.0 * d / m_size;
            break;
        case kStepNewSecond:
            if (const double d = Distance(m_first, point); d > core.UnitTolerance())
                factor = d / core.Transforms().referenceLength;
            break;
        default: break;
        }
        if (factor && !(std::isfinite(*factor) && *factor > 0.0))
            factor.reset();
        return factor;
    }

    // Scaling returns none for a factor that flattens the selection.
    bool StageFactor(CadViewCore& core, double factor, StagedEdit& edit) const
    {
        const std::optional<SelectionChange> scaling = Scaling(m_base, factor, m_copy);
        if (!scaling)
            return false;
        StageSelectionChange(core, *scaling, edit);
        return true;
    }

    void ShowFactor(CadViewCore& core, double factor) const
    {
        StagedEdit edit;
        if (StageFactor(core, factor, edit))
            core.ShowEdit(edit);
    }

    // The width plus height of the selection's extents.
    static double SelectionSize(CadViewCore& core)
    {
        const CRect2D box = SelectionExtents(core);
        return std::fabs(box.Width()) + std::fabs(box.Height());
    }

    void AskNewLength(CadViewCore& core)
    {
        core.SetStepPromptText(
            kStepNewLength, WithValue("Specify new length or [Points] <%.3f>: ", core.Transforms().lastNewLength), 0);
    }

    // A refused factor is not kept as the next default.
    void Scale(CadViewCore& core, double factor)
    {
        if (ScaleSelected(core, m_base, factor, m_copy))
            core.Transforms().lastScaleFactor = factor;
        core.ResetCommand(1, 1, 0, 1);
    }

    bool m_copy = false;
    double m_shownFactor = 1.0;  // of the rubber band last shown
    double m_size = 0.0;         // of the selection, at the base point
    CPoint2D m_base;
    CPoint2D m_first;
};

// Scaling by different factors in x and y. Each factor reaches the selection
// once: a clicked x factor is applied at the click (its own undo step), a
// typed one together with y.
class ScaleXYCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (IsPointEntry(text))
            return false;
        TransformDefaults& t = core.Transforms();
        double value = 0.0;
        switch (core.GetStep()) {
        case kStepScaleX:
            core.ClearRubberBands();
            if (core.GetValue(text, value, 1.0)) {
                if (!(std::fabs(value) > kSmallestScaleFactor)) {
                    PrintRefusal(core);
                    core.ResetCommand(1, 1, 0, 1);
                    return true;
                }
                t.lastScaleX = value;
            }
            m_xApplied = false;
            AskY(core);
            return true;
        case kStepScaleY: {
            core.ClearRubberBands();
            double y = t.lastScaleY;
            if (core.GetValue(text, value, 1.0))
                y = value;
            Finish(core, y);
            return true;
        }
        default: return false;
        }
    }

    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        return (step == kStepScaleX || step == kStepScaleY) && OnValue(core, std::string());
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepScaleXYBasePoint: {
            m_base = point;
            m_shownX = m_shownY = 1.0;
            const CRect2D box = SelectionExtents(core);
            m_width = std::fabs(box.Width());
            m_height = std::fabs(box.Height());
            core.SetStepPromptText(kStepScaleX, WithValue("Specify X scale factor <%.2f>: ", t.lastScaleX), 0);
            StagedEdit edit;
            StageSelectionTransform(core, ScalingXY(m_base, 1.0, 1.0), edit);
            core.ShowEdit(edit);
            return true;
        }
        case kStepScaleX: {
            // The factor the rubber band shows there (the last one shown
            // where the point gives none).
            const double x = FactorAt(core, point).value_or(m_shownX);
            if (Distance(m_base, point) > geometry_tol::kLength && std::isfinite(x)) {
                if (!ScaleSelectedXY(core, m_base, x, 1.0)) {
                    core.ResetCommand(1, 1, 0, 1);
                    return true;
                }
                t.lastScaleX = x;
                m_xApplied = true;
                core.ClearRubberBands();
                AskY(core);
            }
            return true;
        }
        case kStepScaleY: {
            const double y = FactorAt(core, point).value_or(m_shownY);
            if (Distance(m_base, point) > geometry_tol::kLength && std::isfinite(y))
                Finish(core, y);
            return true;
        }
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepScaleX && step != kStepScaleY)
            return false;
        if (const std::optional<double> f = FactorAt(core, point); f && CadCommand::OnMove(core, point))
            (step == kStepScaleX ? m_shownX : m_shownY) = *f;
        core.CurvaDin1.MakeSegment(m_base, point, CurveKind::Line);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }

    // The selection scaled by the factor the cursor gives at the X step, or
    // at the Y step by the x factor still to come and the cursor's y factor.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        const std::optional<double> f = FactorAt(core, point);
        if (!f)
            return false;
        const double pendingX = m_xApplied ? 1.0 : core.Transforms().lastScaleX;
        const bool alongX = core.GetStep() == kStepScaleX;
        StageSelectionTransform(core, ScalingXY(m_base, alongX ? *f : pendingX, alongX ? 1.0 : *f), edit);
        return true;
    }

private:
    // The factor at the cursor: the selection's width made twice the
    // cursor's distance along x from the base point at the X step, its
    // height twice the distance along y at the Y step. None near the axis
    // through the base point, for a selection without that extent, or at
    // another step.
    std::optional<double> FactorAt(CadViewCore& core, const CPoint2D& point) const
    {
        const int32_t step = core.GetStep();
        if (step != kStepScaleX && step != kStepScaleY)
            return std::nullopt;
        const double tol = ModelLengthTolerance();
        const double dx = point.x - m_base.x, dy = point.y - m_base.y;
        const bool alongX = step == kStepScaleX;
        const double extent = alongX ? m_width : m_height;
        if (!(std::fabs(dy) > tol && (!alongX || std::fabs(dx) > tol)) || !(extent > tol))
            return std::nullopt;
        const double f = 2.0 * std::fabs(alongX ? dx : dy) / extent;
        if (!std::isfinite(f))
            return std::nullopt;
        return f;
    }

    void AskY(CadViewCore& core)
    {
        core.SetPickedPoint(m_base);
        core.SetStepPromptText(kStepScaleY, WithValue("Specify Y scale factor <%.2f>: ", core.Transforms().lastScaleY),
                               0);
    }

    void Finish(CadViewCore& core, double y)
    {
        TransformDefaults& t = core.Transforms();
        if (ScaleSelectedXY(core, m_base, m_xApplied ? 1.0 : t.lastScaleX, y))
            t.lastScaleY = y;
        core.ResetCommand(1, 1, 0, 1);
    }

    bool m_xApplied = false;
    double m_shownX = 1.0;  // factors of the rubber band last shown
    double m_shownY = 1.0;
    double m_width = 0.0;  // of the selection, at the base point
    double m_height = 0.0;
    CPoint2D m_base;
};

}  // namespace

void RegisterScaleCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "SCALE",
                  .commandId = kCommandScale,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point: ",
                  .reset = true,
                  .selectionFirst = "scaling",
                  .menu = {.id = 33862, .text = "Scale", .send = MenuSend::Run}},
                 &MakeCommand<ScaleCommand>);
    registry.Add({.keyword = "NUSCALE",
                  .commandId = kCommandScaleXY,
                  .firstStep = kStepScaleXYBasePoint,
                  .prompt = "Specify base point: ",
                  .reset = true,
                  .selectionFirst = "scaling",
                  .menu = {.id = 33996, .text = "Anisotropic Scale", .send = MenuSend::Run}},
                 &MakeCommand<ScaleXYCommand>);
}
