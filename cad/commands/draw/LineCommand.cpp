// LINE: segments from point to point, kept as one undo step when the command
// ends; the tangent and perpendicular variants start with their object snap
// forced on.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"

#include <memory>
#include <vector>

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

constexpr int32_t kSnapTangent = 0x40;
constexpr int32_t kSnapPerpendicular = 0x20;

constexpr const char* kTangentVertex = "Specify the first line vertex on object, near the tangent point: ";
constexpr const char* kPerpendicularVertex = "Specify the first line vertex on object, near the perpendicular point:";

enum class LineStep : int32_t {
    FirstPoint = kStepFirstPoint,
    NextPoint = 5,
};

// m_vertices holds the clicked points, m_segments the ids of the lines made between them and
// m_commit the open change that collects those lines. Clicks and Undo move the three together
// until PushLines closes the commit.
class LineCommand : public StepCommand {
public:
    // A run the engine drops without Enter or Escape (another command
    // started) leaves its lines in the step being recorded, which the next
    // undo step closes.
    ~LineCommand() override
    {
        if (m_commit)
            m_commit->Keep();
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const LineStep step = CurrentStep<LineStep>(core);
        if (step == LineStep::FirstPoint) {
            // A first point starts a new run, also after Undo went back past the first vertex.
            m_inserted = 0;
            m_vertices = {point};
            BeginLineSegment(core, point);
            return true;
        }
        if (step != LineStep::NextPoint || m_vertices.empty())
            return false;
        if (PointDistance(m_vertices.back(), point) <= draw::kSamePoint)
            return true;  // a click on the last vertex adds nothing
        // The segment has to be added before point joins m_vertices, because BuildEdit starts it
        // at the last vertex; the other order would give a line from point to itself.
        AddSegment(core, point);
        ++m_inserted;
        m_vertices.push_back(point);
        BeginLineSegment(core, point);
        core.SetSelectionState(SelectionState::NextPoint);
        core.ClearDynamicElements();
        core.RefreshView(false);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // U and C count only while a next point is awaited. In that step m_vertices has at least
        // one entry, which Undo relies on for its pop_back.
        if (CurrentStep<LineStep>(core) != LineStep::NextPoint)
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
        // Saving comes first, so the lines are pushed as an undo step before the reset.
        // RepeatIfMultiple is not called here, unlike in EndAndRepeat.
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
    void Prepare(CadViewCore&, const std::string&, int) override
    {
        m_inserted = 0;
        m_vertices.clear();
    }
    // The segment from the last vertex to the cursor.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        if (CurrentStep<LineStep>(core) != LineStep::NextPoint || m_vertices.empty())
            return false;
        edit.Add().MakeSegment(m_vertices.back(), cursor, CurveKind::Line);
        return true;
    }

private:
    void BeginLineSegment(CadViewCore& core, const CPoint2D& point)
    {
        core.SetPickedPoint(point);
        core.SetLastPoint(point);
        // The prompt counts the vertices with the new one included: one or two offer Undo alone,
        // and from three on Close is offered, the same limit that Close itself tests.
        EnterStep(core, LineStep::NextPoint,
                  m_vertices.size() < 3 ? "Specify next point or [Undo]: " : "Specify next point or [Close/Undo]: ");
    }
    // Each segment goes into the drawing at once, in the run's open commit;
    // the commit becomes one undo step when the command ends.
    void AddSegment(CadViewCore& core, const CPoint2D& to)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        if (!d || !core.GetCurves())
            return;
        // Opened by the first segment and reused by the following ones, so that all of them end in
        // the same undo step.
        if (!m_commit)
            m_commit = std::make_unique<CDrawingCommit>(*d);
        StagedEdit edit;
        BuildEdit(core, to, edit);
        // The size before and after shows whether a curve was really added. Only then is the last
        // one in the list the new line, and its id is kept for Undo.
        const std::size_t before = d->curves->GetSize();
        if (core.StageEdit(edit, *m_commit, false) && d->curves->GetSize() > static_cast<int>(before))
            m_segments.push_back(d->curves->GetAt(d->curves->GetSize() - 1)->id);
    }
    void Undo(CadViewCore& core)
    {
        // Takes back one vertex and the line that led to it: from A, B, C with the lines AB and
        // BC, the first U leaves A, B and AB. The third U empties the list and asks for a first
        // point again.
        m_vertices.pop_back();
        if (m_vertices.empty()) {
            core.CurvaDin1.Clear(false, false);
            EnterStep(core, LineStep::FirstPoint, "Specify first point: ");
            core.Host().RedrawNow();
            return;
        }
        if (m_commit && !m_segments.empty()) {
            m_commit->Drop(m_segments.back());
            m_segments.pop_back();
        }
        BeginLineSegment(core, m_vertices.back());
        core.RefreshView(false);
    }
    void Close(CadViewCore& core)
    {
        // Two vertices have a single line between them, and closing would only draw it back again,
        // so the command just asks for the next point.
        if (m_vertices.size() <= 2) {
            BeginLineSegment(core, core.GetClickPoint());
            return;
        }
        // Runs from the last vertex to the first: A, B, C gets the line CA. It joins the same
        // commit as the others, which PushLines then ends.
        AddSegment(core, m_vertices.front());
        PushLines(core);
        core.ResetCommand(1, 1, 0, 1);
    }
    // The lines of one run are one undo step.
    void SaveInsertedLines(CadViewCore& core)
    {
        if (m_inserted > 0)
            PushLines(core);
    }
    void PushLines(CadViewCore& core)
    {
        // PushCommit needs a commit object, so one is made when no segment has opened it; without
        // a drawing nothing is pushed.
        if (!m_commit) {
            CCadDrawing* d = core.Host().GetDrawing();
            if (!d)
                return;
            m_commit = std::make_unique<CDrawingCommit>(*d);
        }
        core.PushCommit(*m_commit, core.LoadString(IDS_NEW_LINE_INSERTED), core.LoadString(IDS_INSERTING_NEW_LINES));
        // Cleared after the push, so that a later Enter, Escape or the destructor does not handle
        // the same lines again.
        m_commit.reset();
        m_segments.clear();
        m_inserted = 0;
    }

    std::vector<CPoint2D> m_vertices;
    std::vector<int32_t> m_segments;  // the ids of the run's lines, oldest first
    std::unique_ptr<CDrawingCommit> m_commit;
    int m_inserted = 0;  // segments added by the run (an Undo does not count back)
};

// A line that starts tangent or perpendicular to an object and ends so on
// another: only that object snap is on while it runs.
template <int32_t SnapMask, int32_t SecondSnapMask>
class SnappedLineCommand : public StepCommand {
public:
    // Two clicks make the line, and each has to hit an object. The first hit leads from 417 to
    // 418, from 419 to 420 and from 421 or 423 to 422, and it switches the snap from SnapMask to
    // SecondSnapMask.
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step == kStepTangentTangentVertex || step == kStepTangentPerpendicularVertex ||
            step == kStepPerpendicularTangentVertex || step == kStepPerpendicularPerpendicularVertex) {
            if (core.SelezionaEx(point, false, 1, &m_firstId) != 1)
                return true;
            core.RefreshView(false);
            core.ForceObjectSnap(SecondSnapMask);
            const bool tangent = SecondSnapMask == kSnapTangent;
            // Step 422 serves two variants, so the prompt below is chosen by the mask and not by
            // the step.
            const int32_t next = step == kStepTangentTangentVertex || step == kStepTangentPerpendicularVertex
                                     ? (tangent ? 418 : 420)
                                     : 422;
            core.SetStepPromptText(next,
                                   tangent ? "Specify the second line vertex on object, using the Tangent Snap:"
                                           : "Specify the second line vertex on object, using the Perpendicular Snap",
                                   0);
            return true;
        }
        if (!IsSecondVertexStep(step))
            return false;
        int32_t secondId = -1;
        if (core.SelezionaEx(point, false, 1, &secondId) != 1) {
            m_deferred = true;  // the first vertex follows the cursor until an object is hit
            return true;
        }
        core.UnselectAll(0);
        // One line ends this command, whereas LINE goes on until Enter, Escape or Close.
        CommitAt(core, point, {"New line inserted", "Inserting a new line"});
        draw::EndAndRepeat(core);
        return true;
    }

protected:
    // Forces the snap for the first object before any click; OnPoint later puts the second one in
    // its place.
    void Prepare(CadViewCore& core, const std::string&, int) override { core.ForceObjectSnap(SnapMask); }
    // The line from the first vertex on its object to the cursor.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        if (!IsSecondVertexStep(core.GetStep()))
            return false;
        // The start comes from PickedPoint, as this class stores the first object's id but not its
        // point.
        edit.Add().MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
        return true;
    }

private:
    static bool IsSecondVertexStep(int32_t step) { return step == 418 || step == 420 || step == 422; }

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
    // First step and template arguments have to fit together, because OnPoint finds the next step
    // from both: 417 with a perpendicular second snap would go on to 420 instead of 418.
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
    // LINE_PT and LINE_PP share their first prompt and both go on to step 422; only the second
    // snap tells them apart from there.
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
