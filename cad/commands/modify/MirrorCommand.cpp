// MIRROR: the selection mirrored about a line, in place or as copies.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/geometry/PointDistance.h"
#include "platform/base/StringTable.h"

namespace {

// Two picked points and a Yes/No answer lead to the selection being mirrored about the line
// through the points. The step number held by the core decides which handler acts: OnPoint goes
// from the first point to the second and on to the question, which OnOption or OnEnter settles
// through Finish. While the second point is awaited, BuildEdit stages the result for the cursor
// position. The points stay in the command between steps, the copy answer in the core's defaults.
constexpr int32_t kCommandMirror = 29;
constexpr int32_t kStepFirstPoint = 165;
constexpr int32_t kStepSecondPoint = 166;
constexpr int32_t kStepCopy = 167;

class MirrorCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step == kStepFirstPoint) {
            m_first = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(kStepSecondPoint, "Specify second point of mirror line: ", 0);
            return true;
        }
        if (step != kStepSecondPoint)
            return false;
        // A mirror line too short to give a direction is asked for again.
        if (PointDistance(m_first, point) <= core.UnitTolerance()) {
            // Setting the same step again leaves m_first as it was, so just the second point has
            // to be given anew.
            core.SetStepPromptText(kStepSecondPoint, "Specify second point of mirror line: ", 0);
            return true;
        }
        m_second = point;
        // BuildEdit declines at the question step, so the curves in movePreview2 are removed
        // before it is asked.
        core.movePreview2.RemoveAllCurves();
        const char* answer = core.Defaults().mirrorCopy ? "Y" : "N";
        core.SetStepPromptText(kStepCopy, FormatText("Copy to new objects? [Yes/No] <%s>: ", {MessageArg{answer}}), 0);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (!CadCommand::OnMove(core, point))
            return false;
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        return core.GetStep() == kStepCopy && (token == "Y" || token == "N");
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        // IsOption admits only Y and N, so whatever is not Y means N here. The answer must be
        // stored before Finish, which reads it from the defaults; the next run then offers it as
        // its default.
        core.Defaults().mirrorCopy = option == "Y" ? 1 : 0;
        Finish(core);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() != kStepCopy)
            return false;
        Finish(core);
        return true;
    }
    // Any other entry at the question is not an answer: it is asked again.
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepCopy || text.empty())
            return false;
        core.ReprintPrompt();
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        if (CQVKCurves* curves = core.GetCurves())
            curves->SetAllGeometryChanged(false);
        HideGrips(core);
    }
    // The mirror images about the line to the cursor (the selection as it
    // is while that line is too short); whether they are copies is asked next.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        if (core.GetStep() != kStepSecondPoint)
            return false;
        // This is the opposite of the test in OnPoint: with a tolerance of 0.001, a cursor 0.0005
        // away stages a zero displacement, and a click there is refused.
        if (PointDistance(m_first, point) > core.UnitTolerance())
            StageSelectionChange(core, Reflection(m_first, point, false), edit);
        else
            StageSelectionChange(core, Displacement(0.0, 0.0), edit);
        return true;
    }

private:
    void Finish(CadViewCore& core)
    {
        MirrorSelected(core, m_first, m_second, core.Defaults().mirrorCopy != 0);
        core.ResetCommand(1, 1, 0, 1);
        core.RepeatIfMultiple();
    }

    CPoint2D m_first;
    // Written only after the distance test has passed, so Finish gets a line longer than the
    // tolerance.
    CPoint2D m_second;
};

}  // namespace

void RegisterMirrorCommands(CommandRegistry& registry)
{
    // The first prompt comes from this entry; OnPoint sets the later ones.
    registry.Add({.keyword = "MIRROR",
                  .commandId = kCommandMirror,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point of mirror line: ",
                  .reset = true,
                  .selectionFirst = "mirror",
                  .menu = {.id = 33239, .text = "Mirror"}},
                 &MakeCommand<MirrorCommand>);
}
