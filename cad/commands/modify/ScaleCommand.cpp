// SCALE and NUSCALE: the selection scaled about a base point, by one factor or by one per axis.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/StringTable.h"

#include <cmath>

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
            m_previewFactor = 1.0;
            FillRubberBand(core);
            core.SetStepPromptText(
                kStepFactor, WithValue("Specify scale factor or [Copy/Reference] <%.2f>: ", t.lastScaleFactor), 0);
            return true;
        case kStepFactor:
            // Only a finite factor that has not flattened the copies.
            if (m_previewFactor > kSmallestClickFactor && std::isfinite(m_previewFactor))
                Scale(core, m_previewFactor);
            return true;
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
            m_previewFactor = 1.0;
            FillRubberBand(core);
            core.SetStepPromptText(kStepNewSecond, "Specify second point: ", 0);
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
        if (step == kStepFactor) {
            const double d = Distance(m_base, point);
            if (d <= core.UnitTolerance())
                return true;
            CQVKCurves& band = core.movePreview1;
            band.RecalcExtents(false);
            const CRect2D box = band.GetExtentsRect();
            const double size = std::fabs(box.Width()) + std::fabs(box.Height());
            // Copies of a point (no extent) have no size to rescale by.
            if (!(size > ModelLengthTolerance()))
                return true;
            const double f = 4.0 * d / size;
            if (std::isfinite(f) && f > 0.0 && band.ScaleAll(m_base, f))
                m_previewFactor *= f;
            return true;
        }
        if (step == kStepNewSecond) {
            const double d = Distance(m_first, point);
            const double reference = core.Transforms().referenceLength;
            if (d <= core.UnitTolerance())
                return true;
            const double f = d / reference / m_previewFactor;
            if (std::isfinite(f) && f > 0.0 && core.movePreview1.ScaleAll(m_base, f))
                m_previewFactor = d / reference;
            return true;
        }
        return false;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Defaults().copyOption = 0;
        HideGrips(core);
    }

private:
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
    double m_previewFactor = 1.0;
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
        case kStepScaleXYBasePoint:
            m_base = point;
            m_previewX = m_previewY = 1.0;
            FillRubberBand(core);
            core.SetStepPromptText(kStepScaleX, WithValue("Specify X scale factor <%.2f>: ", t.lastScaleX), 0);
            return true;
        case kStepScaleX:
            if (Distance(m_base, point) > geometry_tol::kLength && std::isfinite(m_previewX)) {
                if (!ScaleSelectedXY(core, m_base, m_previewX, 1.0)) {
                    core.ResetCommand(1, 1, 0, 1);
                    return true;
                }
                t.lastScaleX = m_previewX;
                m_xApplied = true;
                core.ClearRubberBands();
                AskY(core);
            }
            return true;
        case kStepScaleY:
            if (Distance(m_base, point) > geometry_tol::kLength && std::isfinite(m_previewY))
                Finish(core, m_previewY);
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepScaleX && step != kStepScaleY)
            return false;
        const double tol = ModelLengthTolerance();
        const double dx = point.x - m_base.x, dy = point.y - m_base.y;
        const bool alongX = step == kStepScaleX;
        if (std::fabs(dy) > tol && (!alongX || std::fabs(dx) > tol)) {
            CQVKCurves& band = core.movePreview1;
            band.RecalcExtents(false);
            const CRect2D box = band.GetExtentsRect();
            const double extent = std::fabs(alongX ? box.Width() : box.Height());
            // A selection without width (or height) has none to rescale.
            if (extent > tol) {
                const double f = 2.0 * std::fabs(alongX ? dx : dy) / extent;
                if (std::isfinite(f) && band.ScaleXYAll(m_base, alongX ? f : 1.0, alongX ? 1.0 : f, nullptr))
                    (alongX ? m_previewX : m_previewY) *= f;
            }
        }
        core.CurvaDin1.MakeSegment(m_base, point, CurveKind::Line);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }

private:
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
    double m_previewX = 1.0;
    double m_previewY = 1.0;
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
