// LENGTHEN: an object made longer or shorter at the end picked, by a delta,
// a percentage, a total or dynamically to a point; its Undo takes back this
// run's changes one by one. The dynamic change follows the cursor as the
// staged edit that the click at the final point commits.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <optional>

namespace {

constexpr int32_t kCommandLengthen = 68;
constexpr int32_t kStepSelect = 265;
constexpr int32_t kStepDeltaLength = 266;
constexpr int32_t kStepDeltaAngle = 267;
constexpr int32_t kStepPercent = 268;
constexpr int32_t kStepTotalLength = 269;
constexpr int32_t kStepTotalAngle = 270;
constexpr int32_t kStepFinalPoint = 271;
constexpr int32_t kStepPickDynamic = 272;
constexpr int32_t kStepPickToLengthen = 273;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int kDistance = 0;
constexpr int kAngle = 1;

std::string WithValue(const char* format, double value)
{
    return FormatText(format, {MessageArg{value}});
}

// The end the pick designates: 1 the end point, 0 the start (the nearer one).
int PickedEnd(CCurve& c, const CPoint2D& pick)
{
    CPoint2D s, e;
    double t = 0.0;
    if (c.GetEndPoint(0, s) && c.GetEndPoint(1, e))
        t = std::hypot(pick.x - e.x, pick.y - e.y) < std::hypot(pick.x - s.x, pick.y - s.y) ? 1.0 : 0.0;
    return c.PickEnd(t, pick.x, pick.y);
}

class LengthenCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        switch (core.GetStep()) {
        case kStepSelect: return token == "DE" || token == "P" || token == "T" || token == "DY";
        case kStepDeltaLength:
        case kStepTotalLength: return token == "A";
        case kStepPickToLengthen:
        case kStepPickDynamic: return token == "U";
        default: return false;
        }
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        const TransformDefaults& t = core.Transforms();
        switch (core.GetStep()) {
        case kStepSelect:
            if (option == "DE")
                core.SetStepPromptText(kStepDeltaLength,
                                       WithValue("Specify delta length or [Angle] <%.3f>: ", t.deltaLength), 0);
            else if (option == "P")
                core.SetStepPromptText(kStepPercent, WithValue("Enter percentage length <%.2f%%>: ", t.percentage), 0);
            else if (option == "T")
                core.SetStepPromptText(kStepTotalLength,
                                       WithValue("Specify total length or [Angle] <%.2f>: ", t.totalLength), 0);
            else
                core.SetStepPromptText(kStepPickDynamic, "Select the object to lengthen or [Undo]: ", 0);
            return true;
        case kStepDeltaLength:
            core.SetStepPromptText(kStepDeltaAngle,
                                   WithValue("Specify delta angle <%.2f°>: ", t.deltaAngle * kRadiansToDegrees), 0);
            return true;
        case kStepTotalLength:
            core.SetStepPromptText(kStepTotalAngle,
                                   WithValue("Specify total angle <%.2f°>: ", t.totalAngle * kRadiansToDegrees), 0);
            return true;
        default: UndoOne(core); return true;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        TransformDefaults& t = core.Transforms();
        const int32_t step = core.GetStep();
        if (step < kStepDeltaLength || step > kStepTotalAngle)
            return false;
        // A point is the first of two that give the value.
        if (IsPointEntry(text) && step != kStepPercent)
            return false;
        switch (step) {
        case kStepDeltaLength: core.GetValue(text, t.deltaLength, 1.0); break;
        case kStepDeltaAngle: core.GetAngleValue(text, t.deltaAngle); break;
        case kStepPercent: core.GetValue(text, t.percentage, 1.0); break;
        case kStepTotalLength: core.GetValue(text, t.totalLength, 1.0); break;
        default: core.GetAngleValue(text, t.totalAngle); break;
        }
        t.lengthenMode = step;
        core.SetStepPromptText(kStepPickToLengthen, "Select the object to lengthen or [Undo]: ", 0);
        return true;
    }

    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        if (step == kStepPickToLengthen || step == kStepPickDynamic) {
            core.ResetCommand(1, 1, 0, 1);
            return true;
        }
        return step >= kStepDeltaLength && step <= kStepTotalAngle && OnValue(core, std::string());
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepSelect: {
            CCurve* c = Pick(core, point);
            if (c) {
                core.Print(FormatText("Length = %.3f", {MessageArg{GetMeasure(*c)}}));
                core.UnselectAll(0);
                core.ParseCommand("LENGTHEN", 0);
            }
            return true;
        }
        case kStepDeltaLength:
        case kStepTotalLength: core.StartPickValue(kDistance, point); return true;
        case kStepDeltaAngle:
        case kStepTotalAngle: core.StartPickValue(kAngle, point); return true;
        case kStepPickToLengthen:
            if (CCurve* c = Pick(core, point); c && core.CheckLayerStates("LENGTHEN")) {
                if (!LengthenPicked(core, c->id, point))
                    PrintRefusal(core);
                core.RefreshView(false);
                // The step goes on: its prompt again under the messages.
                core.ReprintPrompt();
            }
            return true;
        case kStepPickDynamic:
            if (CCurve* c = Pick(core, point); c && core.CheckLayerStates("LENGTHEN")) {
                m_pickPoint = point;
                m_pickedId = c->id;
                core.RefreshView(false);
                core.SetStepPromptText(kStepFinalPoint, "Specify new final point: ", 0);
            }
            return true;
        case kStepFinalPoint:
            core.ClearDynamicElements();
            if (CCurve* c = Pick(core, m_pickPoint); c && core.CheckLayerStates("LENGTHEN")) {
                m_pickedId = c->id;
                if (!CommitToPoint(core, point))
                    PrintRefusal(core);
                core.RefreshView(false);
            }
            core.SetStepPromptText(kStepPickDynamic, "Select the object to lengthen or [Undo]: ", 0);
            return true;
        default: return false;
        }
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.UnselectAll(0);
        m_changes = 0;
    }
    // At the final point: the picked entity lengthened to the cursor, with
    // the line from its old end to the cursor as the guide.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        if (core.GetStep() != kStepFinalPoint)
            return false;
        if (const std::optional<CPoint2D> before = StageToPoint(core, point, edit))
            edit.Guide().MakeSegment(*before, point, CurveKind::Line);
        return true;
    }

private:
    // The entity under the point, or null.
    static CCurve* Pick(CadViewCore& core, const CPoint2D& point)
    {
        int32_t id = 0;
        if (core.SelezionaEx(point, false, 1, &id) != 1)
            return nullptr;
        CQVKCurves* curves = core.GetCurves();
        return curves ? curves->FindCurveById(id) : nullptr;
    }

    // The picked entity lengthened at the end nearer the pick to point, as
    // a modification in edit: the end as it was, or none (nothing staged)
    // where the entity cannot be lengthened so.
    std::optional<CPoint2D> StageToPoint(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) const
    {
        CQVKCurves* curves = core.GetCurves();
        CCurve* c = curves ? curves->FindCurveById(m_pickedId) : nullptr;
        if (!c || !CanLengthen(*c))
            return std::nullopt;
        CCurve changed;
        changed.Copy(*c);
        const int end = PickedEnd(changed, m_pickPoint) == 1 ? 1 : 0;
        CPoint2D before;
        changed.GetEndPoint(end, before);
        if (!changed.LengthenToPoint(point.x, point.y, end))
            return std::nullopt;
        edit.Modify(*c).Copy(changed);
        return before;
    }
    // The dynamic change: the edit at point as one undo step with its caption.
    bool CommitToPoint(CadViewCore& core, const CPoint2D& point)
    {
        StagedEdit edit;
        const bool done = StageToPoint(core, point, edit) &&
                          core.CommitEdit(edit, "Object length modified", "Modifying object length", false);
        if (done)
            ++m_changes;
        core.UnselectAll(0);
        return done;
    }

    // Lengthens the entity at the end nearer the pick by the mode in use;
    // one undo step with its caption on success.
    bool LengthenPicked(CadViewCore& core, int32_t id, const CPoint2D& pick)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        CCurve* c = curves ? curves->FindCurveById(id) : nullptr;
        if (!d || !c || !CanLengthen(*c)) {
            core.UnselectAll(0);
            return false;
        }
        const TransformDefaults& t = core.Transforms();
        curves->SetAllGeometryChanged(false);
        bool done = true;
        ModifyCommit commit(*d);
        {
            CCadDrawing::ReadScope reading(*d);
            d->SetUndoAction(UndoAction::Modify)->RecordCurve(c, 1);
            const bool atEnd = PickedEnd(*c, pick) == 1;
            const double measure = GetMeasure(*c);
            // A change by nothing still counts as done.
            auto lengthen = [&](double by) { return by == 0.0 || c->Lengthen(by, atEnd); };
            switch (t.lengthenMode) {
            case kStepDeltaLength: done = lengthen(t.deltaLength); break;
            case kStepDeltaAngle: done = c->LengthenByAngle(t.deltaAngle, atEnd); break;
            case kStepPercent: done = lengthen(measure * (t.percentage - 100.0) * 0.01); break;
            case kStepTotalLength: done = lengthen(t.totalLength - measure); break;
            case kStepTotalAngle: done = c->SetEndSweep(t.totalAngle, atEnd); break;
            default: break;
            }
        }
        if (done) {
            commit.Close(core, "Object length modified", "Modifying object length", true);
            ++m_changes;
        } else {
            // A refused change gives the entity its record back.
            commit.Revert();
        }
        core.UnselectAll(0);
        return done;
    }

    // Takes back the newest change of this run.
    void UndoOne(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        if (m_changes > 0 && d && d->GetUndoHistory().CanUndo()) {
            --m_changes;
            d->Undo();
            core.Host().SetModified();
            core.RefreshView(false);
        }
        core.ReprintPrompt();
    }

    int m_changes = 0;  // changes of this run that Undo may take back
    int32_t m_pickedId = 0;
    CPoint2D m_pickPoint;
};

}  // namespace

void RegisterLengthenCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "LENGTHEN",
                  .commandId = kCommandLengthen,
                  .firstStep = kStepSelect,
                  .prompt = "Select objects or [DElta/Percent/Total/DYnamic]: ",
                  .reset = true,
                  .menu = {.id = 33866, .text = "Lengthen", .send = MenuSend::Run}},
                 &MakeCommand<LengthenCommand>);
}
