// ALIGN and COPY_ALIGN: the selection (or a copy) moved and turned so that
// origin points land on destination points.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

constexpr int32_t kCommandAlign = 78;
constexpr int32_t kCommandCopyAlign = 79;
constexpr int32_t kStepFirstOrigin = 311;
constexpr int32_t kStepFirstFinal = 312;
constexpr int32_t kStepSecondOrigin = 313;
constexpr int32_t kStepSecondFinal = 314;
constexpr int32_t kStepScale = 315;

constexpr const char* kAlign = "Specify first origin base point: ";

double Distance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Adds a fixed line from an origin to its destination to movePreview1 and redraws at once, so the
// finished pair stays in view while the next points are picked.
void AddBandLine(CadViewCore& core, const CPoint2D& from, const CPoint2D& to)
{
    CCurve* line = core.movePreview1.AddNewCurve(nullptr);
    line->MakeSegment(from, to, CurveKind::Line);
    core.Host().RedrawNow();
}

// Collects two pairs of points, each an origin and its destination, then a yes or no on scaling,
// and only then changes the drawing. ALIGN and COPY_ALIGN share all the steps and differ in
// AlignSelected by the command id.
class AlignCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepScale)
            return false;
        // A reference into the view's transform settings, so the answer outlasts this command and
        // is the default in the next prompt. Text other than Y or N, the empty text from Enter
        // included, keeps the current setting, and the alignment goes ahead with it.
        int32_t& scale = core.Transforms().alignScale;
        if (text == "Y")
            scale = 1;
        else if (text == "N")
            scale = 0;
        AlignSelected(core);
        return true;
    }

    bool OnEnter(CadViewCore& core) override { return core.GetStep() == kStepScale && OnValue(core, std::string()); }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepFirstOrigin:
            m_origin1 = point;
            core.SetStepPromptText(kStepFirstFinal, "Specify first final base point: ", 0);
            return true;
        case kStepFirstFinal:
            m_final1 = point;
            AddBandLine(core, m_origin1, m_final1);
            core.SetStepPromptText(kStepSecondOrigin, "Specify second origin base point: ", 0);
            return true;
        case kStepSecondOrigin:
            // Two origins at one place would give no direction to turn from. Such a pick is taken
            // but ignored: the step does not move on, so the same point is asked for again.
            if (Distance(m_origin1, point) > core.UnitTolerance()) {
                m_origin2 = point;
                core.SetStepPromptText(kStepSecondFinal, "Specify second final base point: ", 0);
            }
            return true;
        case kStepSecondFinal:
            // The same rule for the destinations, which must give a direction to turn to.
            if (Distance(m_final1, point) > core.UnitTolerance()) {
                m_final2 = point;
                AddBandLine(core, m_origin2, m_final2);
                core.SetStepPromptText(kStepScale,
                                       FormatText("Scale objects based on alignment points <Yes/No> [%s]: ",
                                                  {MessageArg{core.Transforms().alignScale ? "Y" : "N"}}),
                                       0);
            }
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepFirstFinal && step != kStepSecondFinal)
            return false;
        // The rubber line starts at the origin of the pair being completed, so the two destination
        // steps differ only in that point.
        core.CurvaDin1.MakeSegment(step == kStepFirstFinal ? m_origin1 : m_origin2, point, CurveKind::Line);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }

private:
    // Applies the alignment to the selection as one undoable change, or takes it back if the
    // collection refuses. The command is reset in either case, and also when there is no drawing.
    void AlignSelected(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        const bool copy = core.GetCommandId() == kCommandCopyAlign;
        if (d && curves) {
            // The change marks are cleared first, so that marks from earlier edits are not mixed
            // up with those of this one.
            curves->SetAllGeometryChanged(false);
            bool done = false;
            // Opened before the geometry is touched, and ended by Close on success or Revert on
            // refusal; a new way out of this block has to do one of the two.
            ModifyCommit commit(*d);
            {
                // The inner block ends the read scope before the commit is closed or reverted.
                CCadDrawing::ReadScope reading(*d);
                // Only ALIGN opens a Modify step for the entities it changes. COPY_ALIGN passes a
                // null step, which is the one difference between the two in the call below.
                CUndoStep* step = copy ? nullptr : d->SetUndoAction(UndoAction::Modify);
                done = curves->AlignSelection(m_origin1, m_origin2, m_final1, m_final2,
                                              core.Transforms().alignScale != 0, step);
            }
            if (done) {
                if (copy)
                    commit.Close(core, "Objects copied-aligned", "Copy and Align", true);
                else
                    commit.Close(core, "Objects aligned", "Align", true);
            } else {
                commit.Revert();
                PrintRefusal(core);
            }
        }
        core.ResetCommand(1, 1, 0, 1);
    }

    // m_origin1 goes with m_final1 and m_origin2 with m_final2. With origins (0, 0) and (2, 0) and
    // destinations (5, 5) and (5, 9), the direction turns by 90 degrees and the span goes from 2
    // to 4; that ratio matters only if scaling is on.
    CPoint2D m_origin1;
    CPoint2D m_final1;
    CPoint2D m_origin2;
    CPoint2D m_final2;
};

}  // namespace

void RegisterAlignCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ALIGN",
                  .commandId = kCommandAlign,
                  .firstStep = kStepFirstOrigin,
                  .prompt = kAlign,
                  .selectionFirst = "Select objects to align: ",
                  .selectionPromptWhole = true,
                  .menu = {.id = 33888, .text = "Align", .send = MenuSend::Run}},
                 &MakeCommand<AlignCommand>);
    // Unlike ALIGN, the copying command also asks for the layer check first.
    registry.Add({.keyword = "COPY_ALIGN",
                  .commandId = kCommandCopyAlign,
                  .firstStep = kStepFirstOrigin,
                  .prompt = kAlign,
                  .selectionFirst = "Select objects to copy-align: ",
                  .selectionPromptWhole = true,
                  .checkLayersFirst = true,
                  .menu = {.id = 33890, .text = "Copy and Align", .send = MenuSend::Run}},
                 &MakeCommand<AlignCommand>);
}
