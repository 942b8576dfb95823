// OFFSET: a parallel copy of one object at a distance or through a point.
// The copy follows the cursor at the side and through steps as the staged
// edit that a click there commits.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <memory>

namespace {

constexpr int32_t kCommandOffset = 30;
constexpr int32_t kStepPickObject = 168;
constexpr int32_t kStepDistance = 169;
constexpr int32_t kStepSide = 170;
constexpr int32_t kStepThrough = 171;
constexpr int32_t kStepBreak = 172;
constexpr const char* kDistancePrompt = "Specify offset distance or [Through/break at Intersection] <%.4f>: ";

class OffsetCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepPickObject: {
            core.SetPickedPoint(point);
            CQVKCurves* curves = core.GetCurves();
            if (core.SelezionaEx(point, false, 0) == 1 && curves && curves->CountSelected() == 1 &&
                CanOffset(*curves->GetFirstSelected())) {
                core.RefreshView(false);
                AskDistance(core);
            }
            return true;
        }
        case kStepSide:
        case kStepThrough: Offset(core, point, core.GetStep() == kStepThrough); return true;
        default: return false;
        }
    }
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        if (core.GetStep() == kStepDistance)
            return token == "T" || token == "I";
        return core.GetStep() == kStepBreak && (token == "Y" || token == "N");
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        if (core.GetStep() == kStepBreak) {
            core.Defaults().breakIntersecting = option == "Y" ? 1 : 0;
            AskDistance(core);
        } else if (option == "T") {
            core.SetStepPromptText(kStepThrough, "Specify through point: ", 0);
        } else {
            AskBreak(core);
        }
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() == kStepBreak) {
            AskBreak(core);  // only Y and N answer it
            return true;
        }
        if (core.GetStep() != kStepDistance)
            return false;
        double value = 0.0;
        if (!text.empty() && core.GetValue(text, value, 1.0))
            core.Defaults().offsetDistance = std::fabs(value);
        // A distance that is no distance at all is asked for again.
        if (core.Defaults().offsetDistance < core.UnitTolerance()) {
            AskDistance(core);
            return true;
        }
        core.SetStepPromptText(kStepSide, "Pick a point on the selected side: ", 0);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() == kStepBreak) {
            AskDistance(core);
            return true;
        }
        return core.GetStep() == kStepDistance && OnValue(core, std::string());
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        if (CQVKCurves* curves = core.GetCurves())
            curves->SetAllGeometryChanged(false);
    }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.Defaults().offsetDistance}}), CommandStepKind::RealDefault};
    }
    // One selected object is the one to offset; otherwise one is picked first.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string& keyword, int selected) override
    {
        if (selected == 1 && CanOffset(*core.GetCurves()->GetFirstSelected()) && core.CheckLayerStates(keyword))
            return std::nullopt;
        if (selected == 1 && core.GetCommandId() == 0)
            return -1;  // refused by the layer check: its message was shown
        core.UnselectAll(0);
        core.SetStepPromptText(kStepPickObject, "Select object to offset: ", 1);
        return 1;
    }

private:
    static void AskDistance(CadViewCore& core)
    {
        core.SetStepPromptText(kStepDistance, FormatText(kDistancePrompt, {MessageArg{core.Defaults().offsetDistance}}),
                               0);
    }
    static void AskBreak(CadViewCore& core)
    {
        const char* answer = core.Defaults().breakIntersecting ? "Y" : "N";
        core.SetStepPromptText(
            kStepBreak, FormatText("Will you break intersecting lines [Yes/No] <%s>: ", {MessageArg{answer}}), 0);
    }
    // The offset of the selected entity to the side of point (through it),
    // appended in the entity's style as one undo step.
    static void Offset(CadViewCore& core, const CPoint2D& point, bool through)
    {
        StagedEdit edit;
        StageOffset(core, point, through, edit);
        if (edit.Copies().empty())
            core.PrintString(IDS_ACTION_NOT_COMPLETED);
        else
            core.CommitEdit(edit, "Offset operation executed", "Offset operation", false);
        core.ResetCommand(1, 1, 0, 1);
        if (!through)
            core.RepeatIfMultiple();
    }
    // The offset pieces of the selected entity with the cursor at point, new
    // entities in its style, left unselected; none where no offset is made.
    static void StageOffset(CadViewCore& core, const CPoint2D& point, bool through, StagedEdit& edit)
    {
        CQVKCurves* curves = core.GetCurves();
        CCurve* source = curves ? curves->GetFirstSelected() : nullptr;
        if (!source)
            return;
        const std::unique_ptr<CQVKCurves> result = CQVKCurves::CreateSharingTables(curves);
        const bool breaking = core.Defaults().breakIntersecting != 0;
        const bool made = through ? source->OffsetToClickPoint(*result, point, breaking)
                                  : source->OffsetToClickSide(*result, core.Defaults().offsetDistance, point, breaking);
        if (!made)
            return;
        for (int i = 0; i < result->GetSize(); ++i)
            if (const CCurve* piece = result->GetAt(i); piece && piece->kind >= 1)
                edit.AddCopy(*piece).CopyStyle(*source);
    }

protected:
    // At the side or through point: the offset a click there appends.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepSide && step != kStepThrough)
            return false;
        StageOffset(core, point, step == kStepThrough, edit);
        return true;
    }
};

}  // namespace

void RegisterOffsetCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "OFFSET",
                  .commandId = kCommandOffset,
                  .firstStep = kStepDistance,
                  .prompt = kDistancePrompt,
                  .reset = true,
                  .menu = {.id = 33240, .text = "Offset"}},
                 &MakeCommand<OffsetCommand>);
}
