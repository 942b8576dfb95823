// LINE: segments from point to point, kept as one undo step when the command
// ends; the tangent and perpendicular variants start with their object snap
// forced on.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"

namespace {

constexpr int32_t kCommandLine = 9;
constexpr int32_t kCommandTangentTangent = 111;
constexpr int32_t kCommandTangentPerpendicular = 112;
constexpr int32_t kCommandPerpendicularTangent = 113;
constexpr int32_t kCommandPerpendicularPerpendicular = 114;

constexpr int32_t kStepFirstPoint = 4;
constexpr int32_t kStepTangentTangentVertex = 417;
constexpr int32_t kStepTangentPerpendicularVertex = 419;
constexpr int32_t kStepPerpendicularTangentVertex = 421;
constexpr int32_t kStepPerpendicularPerpendicularVertex = 423;

constexpr int kCurrentLayer = -998;  // the copy goes onto the current layer
constexpr int32_t kSnapTangent = 0x40;
constexpr int32_t kSnapPerpendicular = 0x20;

constexpr const char* kTangentVertex = "Specify the first line vertex on object, near the tangent point: ";
constexpr const char* kPerpendicularVertex = "Specify the first line vertex on object, near the perpendicular point:";

constexpr int32_t kStepNextPoint = 5;

class LineCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() == kStepFirstPoint) {
            core.State().linesInserted = 0;
            core.Punti.AddPoint(point.x, point.y);
            BeginLineSegment(core, point);
            return true;
        }
        if (core.GetStep() != kStepNextPoint || core.Punti.IsEmpty())
            return false;
        const CPoint2D last = *core.Punti.GetLast();
        if (PointDistance(last, point) <= draw::kSamePoint)
            return true;  // a click on the last vertex adds nothing
        core.CurvaDin1.MakeSegment(last, point, CurveKind::Line);
        AppendUnderGate(core);
        ++core.State().linesInserted;
        core.Punti.AddPoint(point.x, point.y, 1);
        BeginLineSegment(core, point);
        core.State().selectionState = SelectionState::NextPoint;
        core.ClearDynamicElements();
        core.RefreshView(false);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepNextPoint)
            return false;
        if (text == "U") {
            Undo(core);
            return true;
        }
        if (text == "C") {
            Close(core);
            return true;
        }
        return false;
    }
    bool OnEnter(CadViewCore& core) override
    {
        SaveInsertedLines(core);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }
    bool OnEscape(CadViewCore& core) override
    {
        SaveInsertedLines(core);
        return false;  // the engine's cancel goes on
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.State().linesInserted = 0;
        core.Punti.RemoveAll();
    }

private:
    static void BeginLineSegment(CadViewCore& core, const CPoint2D& point)
    {
        core.SetPickedPoint(point);
        core.SetLastPoint(point);
        core.SetStepPromptText(
            kStepNextPoint,
            core.Punti.GetSize() < 3 ? "Specify next point or [Undo]: " : "Specify next point or [Close/Undo]: ", 0);
    }
    // Each segment goes into the drawing at once; the undo step that covers
    // them all is taken when the command ends.
    static void AppendUnderGate(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves)
            return;
        d->BeginRead();
        curves->InsertCurveCopy(&core.CurvaDin1, nullptr, kCurrentLayer);
        d->EndRead();
    }
    static void Undo(CadViewCore& core)
    {
        core.Punti.RemoveLast();
        if (core.Punti.IsEmpty()) {
            core.CurvaDin1.Clear(false, false);
            core.SetStepPromptText(kStepFirstPoint, "Specify first point: ", 0);
            core.Host().RedrawNow();
            return;
        }
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (d && curves && curves->GetSize() > 0) {
            d->BeginRead();
            curves->RemoveCurveAt(curves->GetSize() - 1);
            d->EndRead();
        }
        const CPoint2D last = *core.Punti.GetLast();
        core.State().clickPoint = last;
        BeginLineSegment(core, last);
        core.RefreshView(false);
    }
    static void Close(CadViewCore& core)
    {
        if (core.Punti.GetSize() <= 2) {
            BeginLineSegment(core, core.State().clickPoint);
            return;
        }
        core.CurvaDin1.MakeSegment(*core.Punti.GetLast(), *core.Punti.GetAt(0), CurveKind::Line);
        AppendUnderGate(core);
        core.SaveUndo(IDS_NEW_LINE_INSERTED, IDS_INSERTING_NEW_LINES, 1);
        core.ResetCommand(1, 1, 0, 1);
    }
    // The lines of one run are one undo step.
    static void SaveInsertedLines(CadViewCore& core)
    {
        if (core.State().linesInserted > 0)
            core.SaveUndo(IDS_NEW_LINE_INSERTED, IDS_INSERTING_NEW_LINES, 1);
    }
};

// A line that starts tangent or perpendicular to an object and ends so on
// another: only that object snap is on while it runs.
template <int32_t SnapMask, int32_t SecondSnapMask>
class SnappedLineCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CadCommandState& s = core.State();
        const int32_t step = core.GetStep();
        if (step == kStepTangentTangentVertex || step == kStepTangentPerpendicularVertex ||
            step == kStepPerpendicularTangentVertex || step == kStepPerpendicularPerpendicularVertex) {
            if (core.SelezionaEx(point, false, 1, &m_firstId) != 1)
                return true;
            core.RefreshView(false);
            ForceSnaps(core, SecondSnapMask);
            const bool tangent = SecondSnapMask == kSnapTangent;
            const int32_t next = step == kStepTangentTangentVertex || step == kStepTangentPerpendicularVertex
                                     ? (tangent ? 418 : 420)
                                     : 422;
            core.SetStepPromptText(next,
                                   tangent ? "Specify the second line vertex on object, using the Tangent Snap:"
                                           : "Specify the second line vertex on object, using the Perpendicular Snap",
                                   0);
            return true;
        }
        if (step != 418 && step != 420 && step != 422)
            return false;
        int32_t secondId = -1;
        if (core.SelezionaEx(point, false, 1, &secondId) != 1) {
            m_deferred = true;  // the first vertex follows the cursor until an object is hit
            return true;
        }
        core.UnselectAll(0);
        core.CurvaDin1.MakeSegment(s.pickedPoint, point, CurveKind::Line);
        core.InsertPreviewCurve("New line inserted", "Inserting a new line", 1, 1);
        draw::EndAndRepeat(core);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { ForceSnaps(core, SnapMask); }

private:
    static void ForceSnaps(CadViewCore& core, int32_t mask)
    {
        CadCommandState& s = core.State();
        s.gridSnap = 0;
        s.polarSnap = 0;
        s.radialSnap = 0;
        s.ortho = 0;
        s.snapMask = mask;
        core.Host().RefreshStatusBar();
    }

    int32_t m_firstId = -1;
    bool m_deferred = false;
};

}  // namespace

void RegisterLineCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "LINE",
                  .commandId = kCommandLine,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point: ",
                  .reset = true,
                  .menu = {.id = 33171, .text = "Line"}},
                 &MakeCommand<LineCommand>);
    registry.Add({.keyword = "LINE_TT",
                  .commandId = kCommandTangentTangent,
                  .firstStep = kStepTangentTangentVertex,
                  .prompt = kTangentVertex,
                  .reset = true,
                  .menu = {.id = 34076, .text = "Tangent, tangent"}},
                 &MakeCommand<SnappedLineCommand<kSnapTangent, kSnapTangent>>);
    registry.Add({.keyword = "LINE_TP",
                  .commandId = kCommandTangentPerpendicular,
                  .firstStep = kStepTangentPerpendicularVertex,
                  .prompt = kTangentVertex,
                  .reset = true,
                  .menu = {.id = 34077, .text = "Tangent, perpendicular"}},
                 &MakeCommand<SnappedLineCommand<kSnapTangent, kSnapPerpendicular>>);
    registry.Add({.keyword = "LINE_PT",
                  .commandId = kCommandPerpendicularTangent,
                  .firstStep = kStepPerpendicularTangentVertex,
                  .prompt = kPerpendicularVertex,
                  .reset = true,
                  .menu = {.id = 34078, .text = "Perpendicular, tangent"}},
                 &MakeCommand<SnappedLineCommand<kSnapPerpendicular, kSnapTangent>>);
    registry.Add({.keyword = "LINE_PP",
                  .commandId = kCommandPerpendicularPerpendicular,
                  .firstStep = kStepPerpendicularPerpendicularVertex,
                  .prompt = kPerpendicularVertex,
                  .reset = true,
                  .menu = {.id = 34079, .text = "Perpendicular, perpendicular"}},
                 &MakeCommand<SnappedLineCommand<kSnapPerpendicular, kSnapPerpendicular>>);
}
