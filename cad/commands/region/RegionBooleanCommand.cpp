// UNION, SUBTRACT, INTERSECT and INTERSECT_1MUL: the regions are selected at
// step 0 (only regions can be) and the operation goes on when Enter ends the
// selection; SUBTRACT and INTERSECT_1MUL remember their first selection and
// ask for a second one. The result replaces the regions in one undo step.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/region/RegionBoolean.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/region/RegionBoundary.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/region/RegionStartCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"
#include "core/model/collection/CQVKCurves.h"

#include <vector>

namespace {

// A second selection's step must be its first step plus one (227 and 228, 230 and 231), because
// OnValue computes it that way.
constexpr int32_t kStepUnion = 226;
constexpr int32_t kStepSubtract = 227;
constexpr int32_t kStepSubtractSecond = 228;
constexpr int32_t kStepIntersect = 229;
constexpr int32_t kStepIntersectOneWithMany = 230;
constexpr int32_t kStepIntersectOneWithManySecond = 231;
// The four keywords share this command id, so the step number alone tells the operations apart.
constexpr int32_t kCommandRegion = 55;
// Regions only.
constexpr int32_t kRegionSelectionFilter = 0x800;
constexpr const char* kWrongNumber = "You selected a wrong region number";
constexpr const char* kImpossible = "Impossible to apply the command";

// Lists the regions in the order of the drawing, not in the order they were picked. The kind is
// tested here again, whatever filter the selection ran with.
std::vector<CCurve*> SelectedRegions(CQVKCurves& curves)
{
    std::vector<CCurve*> out;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (CCurve* c = curves.GetAt(i); c && !c->IsErased() && c->IsSelected() && c->GetKind() == CurveKind::Region)
            out.push_back(c);
    return out;
}

// Fills a scratch list with copies so that the Boolean operations never work on the drawing's own
// entities.
void CopyInto(CQVKCurves& target, const std::vector<CCurve*>& regions)
{
    for (CCurve* r : regions) {
        CCurve* c = target.AddNewCurve(nullptr);
        // The id given by the target list is put back after Copy, so that the copies keep the
        // numbering of that list rather than that of their sources.
        const int32_t id = c->id;
        c->Copy(*r);
        c->id = id;
    }
}

// Collects and checks the operands, one selection at a time, and hands them to RunRegionBoolean.
// The two-selection operations keep the first set by id and come back through the step that
// follows.
class RegionBooleanCommand : public RegionStartCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // The end of a selection arrives as empty text; anything typed is left to others.
        if (!text.empty())
            return false;
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return false;
        const std::vector<CCurve*> selected = SelectedRegions(*curves);
        const int n = static_cast<int>(selected.size());
        switch (core.GetStep()) {
        case kStepUnion:
            if (n < 2)
                return Refuse(core, kWrongNumber);
            RunRegionBoolean(core, selected, {}, RegionOperation::Union);
            return true;
        case kStepSubtract:
        case kStepIntersectOneWithMany:
            // SUBTRACT takes any number of regions to cut from, while INTERSECT_1MUL needs exactly
            // one at this point.
            if (n < 1 || (core.GetStep() == kStepIntersectOneWithMany && n != 1))
                return Refuse(core, kWrongNumber);
            // Ids are kept rather than pointers, as an entity may be gone by the time the second
            // selection ends; each id is looked up again then.
            m_remembered.clear();
            for (CCurve* c : selected)
                m_remembered.push_back(c->id);
            AskSecond(core,
                      core.GetStep() == kStepSubtract
                          ? "Select regions to subtract, then press 'Enter' : "
                          : "Select the Regions to intersecate with the first one, then press 'Enter': ",
                      core.GetStep() + 1);
            return true;
        case kStepSubtractSecond:
        case kStepIntersectOneWithManySecond: {
            std::vector<CCurve*> first;
            // A remembered region that was erased, or selected again in the second round, drops
            // out of the first operand. With 1 and 2 remembered and 2 and 3 selected now, the
            // first operand is 1 and the second is 2 and 3.
            for (int32_t id : m_remembered)
                if (CCurve* c = curves->FindCurveById(id); c && !c->IsErased() && !c->IsSelected())
                    first.push_back(c);
            // The first operand can be empty even though it was checked earlier, for instance when
            // the same regions were selected both times.
            if (n < 1 || first.empty())
                return Refuse(core, kWrongNumber);
            RunRegionBoolean(core, first, selected,
                             core.GetStep() == kStepSubtractSecond ? RegionOperation::Subtract
                                                                   : RegionOperation::Intersect);
            return true;
        }
        case kStepIntersect:
            if (n != 2)
                return Refuse(core, kWrongNumber);
            RunRegionBoolean(core, {selected[0]}, {selected[1]}, RegionOperation::Intersect);
            return true;
        default: return false;
        }
    }

private:
    // Ends the command and returns true, because the input was handled even though it was refused.
    static bool Refuse(CadViewCore& core, const char* message)
    {
        core.Print(message);
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }

    static void AskSecond(CadViewCore& core, const char* prompt, int32_t resumeStep)
    {
        // The first selection has to be cleared before the second starts, or its regions would be
        // counted in both operands.
        core.UnselectAll(0);
        SelectThenResume(core, prompt, kCommandRegion, resumeStep, kRegionSelectionFilter);
        core.RefreshView(false);
    }

    // Written at the first step of SUBTRACT and INTERSECT_1MUL and read at the second, so the same
    // command object must live through both selections.
    std::vector<int32_t> m_remembered;
};

}  // namespace

// first (op) others: the union of first, first minus the union of
// others, or first intersected with the union of others.
bool RunRegionBoolean(CadViewCore& core, const std::vector<CCurve*>& first, const std::vector<CCurve*>& others,
                      RegionOperation op)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return false;
    // The whole computation runs on scratch lists before the drawing is touched, so the failure
    // exit below has nothing to take back.
    CQVKCurves a, b, bUnited, result;
    CopyInto(a, first);
    CopyInto(b, others);
    bool ok = false;
    switch (op) {
    case RegionOperation::Union: ok = result.UniteRegions(a, true, false) && result.GetSize() > 0; break;
    case RegionOperation::Subtract:
        // A single second operand is used as it is; several are first united into bUnited, so that
        // the operation always runs against one combined shape.
        ok = (b.GetSize() == 1 || bUnited.UniteRegions(b, true, false)) &&
             result.SubtractRegions(a, b.GetSize() == 1 ? b : bUnited);
        ok = ok || result.GetSize() == 0;
        break;
    case RegionOperation::Intersect:
        ok = b.GetSize() == 1 || bUnited.UniteRegions(b, true, false);
        if (ok)
            result.IntersectRegions(a, b.GetSize() == 1 ? b : bUnited);
        break;
    }
    if (!ok) {
        core.Print(kImpossible);
        core.ResetCommand(0, 1, 0, 1);
        return false;
    }
    // Counted now for the message; the pointers in first and others should not be followed once
    // DeleteSelected has run.
    const int sources = static_cast<int>(first.size() + others.size());
    // Every source goes, the result comes, in one step.
    for (CCurve* c : first)
        c->SetSelected(true, 0);
    // DeleteSelected works on the selection, and the first operand lost its selected state when
    // the second one was asked for, so both sets are selected explicitly.
    for (CCurve* c : others)
        c->SetSelected(true, 0);
    int made = 0;
    // Opened before the deletion and closed after the insertions, which is what makes the
    // replacement a single undo step.
    ModifyCommit commit(*d);
    {
        CCadDrawing::ReadScope gate(*d);
        d->DeleteSelected(false);
        for (int i = 0; i < result.GetSize(); ++i) {
            CCurve* r = result.GetAt(i);
            if (!r || r->IsErased() || r->GetKind() != CurveKind::Region)
                continue;
            // The result takes the host's current fill settings, not the fill of the source
            // regions, and gets them before it is copied into the drawing.
            ApplyRegionFill(core, *r);
            if (curves->InsertCurveCopy(r, nullptr, CQVKCurves::kCurrentLayer) >= 0)
                ++made;
        }
    }
    // The first number of the message depends on the operation. Cutting 2 regions out of 1 reports
    // 2 and 1, while intersecting 1 with 3 counts all 4 sources.
    const MessageArg selectedCount{static_cast<long long>(op == RegionOperation::Union ? sources : others.size())};
    const MessageArg madeCount{static_cast<long long>(made)};
    switch (op) {
    case RegionOperation::Union:
        commit.Close(core, FormatText("United %i Regions in %i region(s)", {selectedCount, madeCount}),
                     FormatText("Union of %i Regions in %i region(s)", {selectedCount, madeCount}), true);
        break;
    case RegionOperation::Subtract: {
        const MessageArg from{static_cast<long long>(first.size())};
        commit.Close(core, FormatText("Subtract %i regions from %i region(s)", {selectedCount, from}),
                     FormatText("Subtracting %i regions from %i region(s)", {selectedCount, from}), true);
        break;
    }
    case RegionOperation::Intersect: {
        const MessageArg count{static_cast<long long>(sources)};
        commit.Close(core, FormatText("Intersecated %i regions to %i region(s)", {count, madeCount}),
                     FormatText("Intersecating %i regions to %i region(s)", {count, madeCount}), true);
        break;
    }
    }
    curves->RegenDependentCurves();
    core.ResetCommand(0, 1, 0, 1);
    return true;
}

void RegisterRegionBooleanCommands(CommandRegistry& registry)
{
    // When the selection ends, OnValue is called at resumeStep, so that value decides which
    // operation a keyword runs; id, filter and class are the same for all four.
    registry.Add({.keyword = "UNION",
                  .commandId = kCommandRegion,
                  .prompt = "Select Regions for Union, then press 'Enter': ",
                  .selecting = 1,
                  .resumeStep = kStepUnion,
                  .selectionFilter = kRegionSelectionFilter,
                  .menu = {.id = 33829, .text = "Union", .send = MenuSend::Run}},
                 &MakeCommand<RegionBooleanCommand>);
    registry.Add({.keyword = "SUBTRACT",
                  .commandId = kCommandRegion,
                  .prompt = "Select regions to subtract from, then press 'Enter' : ",
                  .selecting = 1,
                  .resumeStep = kStepSubtract,
                  .selectionFilter = kRegionSelectionFilter,
                  .menu = {.id = 33830, .text = "Subtract", .send = MenuSend::Run}},
                 &MakeCommand<RegionBooleanCommand>);
    registry.Add({.keyword = "INTERSECT",
                  .commandId = kCommandRegion,
                  .prompt = "Select 2 Regions to intersecate, then press 'Enter': ",
                  .selecting = 1,
                  .resumeStep = kStepIntersect,
                  .selectionFilter = kRegionSelectionFilter,
                  .menu = {.id = 33831, .text = "Intersect", .send = MenuSend::Run}},
                 &MakeCommand<RegionBooleanCommand>);
    // Only the first region is asked for here; OnValue then starts the second selection with its
    // own prompt.
    registry.Add({.keyword = "INTERSECT_1MUL",
                  .commandId = kCommandRegion,
                  .prompt = "Select first Region to intersecate, then press 'Enter': ",
                  .selecting = 1,
                  .resumeStep = kStepIntersectOneWithMany,
                  .selectionFilter = kRegionSelectionFilter,
                  .menu = {.id = 33832, .text = "Intersect one region with more regions", .send = MenuSend::Run}},
                 &MakeCommand<RegionBooleanCommand>);
}
