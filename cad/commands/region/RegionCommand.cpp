// REGION (a region from the selected objects of its outer boundary, then a
// loop of islands from further selections until an empty one), REGION_AI
// (that loop for one region), and REGION_DI / REGION_DIP (an island
// deleted, REGION_DIP leaving its outline as a polyline). The regions made
// around a picked point are RegionByPointCommand's.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/region/RegionBoundary.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/region/RegionStartCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/StringTable.h"

#include <vector>

namespace {

constexpr int32_t kCommandRegion = 55;
// Input is routed by these step numbers: OnValue acts on 213 and 214, the point handlers on 217
// and 218, and OnOption leads to 224 or 225.
constexpr int32_t kStepBoundaryDone = 213;
constexpr int32_t kStepIslandDone = 214;
constexpr int32_t kStepSelectRegion = 217;
constexpr int32_t kStepBoundaryTolerance = 224;
constexpr int32_t kStepIslandTolerance = 225;
constexpr int32_t kStepPickIsland = 218;
constexpr int32_t kRegionsOnly = 0x800;
// Every bit but 0x800 is set, so this filter and kRegionsOnly never overlap: regions can't be
// picked as boundary objects, and boundary objects can't be picked as the region.
constexpr int32_t kAllButRegions = ~kRegionsOnly;
constexpr const char* kOuterPrompt =
    "Select the objects defining the outer boundary of the Region or [Tolerance] <%.6lf>: ";
constexpr const char* kIslandPrompt =
    "Select the objects defining the outer boundary of an Island included in the Region or [Tolerance] <%.6lf>: ";
constexpr const char* kSelectRegion = "Select a region";

// Hands control to a selection at step 0 with no command active. The resume fields name where to
// go on afterwards, and IsOption reads resumeStep to learn what is being selected. The prompt
// shows the current tolerance with six decimals, so 0.01 appears as 0.010000.
void SelectFor(CadViewCore& core, const char* prompt, int32_t resumeStep, int32_t filter)
{
    CadCommandState& s = core.State();
    s.selectionFilter = filter;
    s.commandId = 0;
    core.SetStepPromptText(0, FormatText(prompt, {MessageArg{core.Defaults().regionTolerance}}), 1);
    s.resumeCommandId = kCommandRegion;
    s.resumeStep = resumeStep;
}

// Gives nullptr unless the selection is exactly one curve and that curve is a region. Two selected
// regions count as no choice, and the caller then asks for one.
CCurve* SingleSelectedRegion(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    CCurve* c = curves && curves->CountSelected() == 1 ? curves->GetFirstSelected() : nullptr;
    return c && c->GetKind() == CurveKind::Region ? c : nullptr;
}

class RegionBoundaryStepsCommand : public RegionBoundaryCommand {
public:
    // While the objects of a boundary are selected, Tolerance asks for the
    // tolerance that joins them.
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        // Step 0 is shared by both selections, so the resume step has to tell whether a boundary
        // or an island is being gathered. T means nothing to this command at its other steps.
        const int32_t resume = core.State().resumeStep;
        return core.GetStep() == 0 && (resume == kStepBoundaryDone || resume == kStepIslandDone) && token == "T";
    }

    bool OnOption(CadViewCore& core, const std::string& /*option*/) override
    {
        const double tolerance = core.Defaults().regionTolerance;
        // The resume step also decides where the tolerance is asked for: 213 leads to 224 and 214
        // leads to 225, which keeps the outer boundary and the island loop apart.
        core.SetStepPromptText(core.State().resumeStep == kStepBoundaryDone ? kStepBoundaryTolerance
                                                                            : kStepIslandTolerance,
                               FormatText("Set tolerance value <%.6lf>: ", {MessageArg{tolerance}}), 0);
        return true;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // Typed text is declined here; an empty entry, the Enter that ends a selection, is what
        // starts the work of steps 213 and 214.
        if (!text.empty())
            return false;
        switch (core.GetStep()) {
        case kStepBoundaryDone: MakeRegion(core); return true;
        case kStepIslandDone: AddIsland(core); return true;
        default: return false;
        }
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepSelectRegion)
            return false;
        CCurve* e = PickRegionAt(core, point);
        if (!e) {
            // A miss keeps the command at the same step, so the user can simply pick again.
            core.SetStepPromptText(kStepSelectRegion, kSelectRegion, 1);
            return true;
        }
        core.RefreshView(false);
        // Running the keyword again brings AskForOneObject back with a region to work on. This
        // relies on the pick having left that region as the single selected curve; otherwise the
        // same question would come up again.
        core.ParseCommand(m_keyword, 0);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int selected) override
    {
        m_keyword = keyword;
        // The other keywords skip the base preparation and leave the selection as it is, because
        // AskForOneObject looks there for the region to work on.
        if (keyword == "REGION")
            RegionBoundaryCommand::Prepare(core, keyword, selected);
    }

    // REGION gets nullopt, as it needs no existing region. The other keywords either ask for a
    // region at step 217 or, with one already selected, go straight on to the island selection or
    // the deletion. They return 1 in both cases.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string& keyword, int /*selected*/) override
    {
        if (keyword == "REGION")
            return std::nullopt;
        CCurve* region = SingleSelectedRegion(core);
        if (!region) {
            core.UnselectAll(0);
            core.State().selectionFilter = kRegionsOnly;
            core.SetStepPromptText(kStepSelectRegion, kSelectRegion, 1);
            return 1;
        }
        // The id is kept instead of the pointer because later steps run after more user input.
        // They look the region up again and can notice that it has gone or been erased.
        core.State().currentRegionId = region->id;
        if (keyword == "REGION_AI") {
            SelectFor(core, kIslandPrompt, kStepIslandDone, kAllButRegions);
            return 1;
        }
        DeleteIslandStart(core, *region, keyword == "REGION_DIP");
        return 1;
    }

private:
    // Joins the selected objects into one boundary, turns that into a region and puts it in the
    // drawing in place of the objects used. The new region then becomes the current one and the
    // island loop starts on it.
    void MakeRegion(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves)
            return;
        if (curves->CountSelected() == 0) {
            // Enter with nothing selected repeats the question instead of ending the command, and
            // the filter in force is passed on unchanged.
            SelectFor(core, kOuterPrompt, kStepBoundaryDone, core.State().selectionFilter);
            return;
        }
        CCurve boundary(-1);
        std::vector<int32_t> used;
        CCurve region(-1);
        // Both steps work on local curves, so a boundary that fails leaves the drawing untouched.
        // The leading :: is needed because the member function of the same name hides the free
        // MakeRegion.
        if (!BuildBoundaryFromSelection(core, boundary, used, core.Defaults().regionTolerance) ||
            !::MakeRegion(region, boundary, true, false, false)) {
            core.Print("Selected objects don't create a valid region boundary.....");
            core.ResetCommand(0, 1, 0, 1);
            return;
        }
        // The ids that went into the boundary are what is deleted, not the whole selection. With
        // four lines joined, used holds four ids and the message reads "4 objects converted to 1
        // Region".
        for (int32_t id : used)
            d->DeleteCurveById(id);
        ApplyRegionFill(core, region);
        core.CurvaDin1.Copy(region);
        const MessageArg n{static_cast<long long>(used.size())};
        if (!core.InsertPreviewCurve(FormatText("%i objects converted to 1 Region", {n}),
                                     FormatText("Conversion of %i objects to 1 Region", {n}), 1, 1)) {
            core.ResetCommand(0, 1, 0, 1);
            return;
        }
        core.UnselectAll(0);
        // The new region is taken to be the last curve of the collection, so nothing may be
        // appended between the insertion and this line. Its id is what AddIsland will look for.
        CCurve* last = curves->GetAt(curves->GetSize() - 1);
        if (last) {
            last->SetSelected(true, 0);
            core.State().currentRegionId = last->id;
        }
        core.RefreshView(false);
        SelectFor(core, kIslandPrompt, kStepIslandDone, kAllButRegions);
    }

    // One round of the island loop. An empty selection ends the command; otherwise the round ends
    // by asking for the next island, whether or not this one was accepted.
    void AddIsland(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        CCurve* region = curves ? curves->FindCurveById(core.State().currentRegionId) : nullptr;
        // The region may have been erased or removed while the user was selecting, so the pointer
        // is checked before any use.
        if (!d || !region || region->IsErased()) {
            core.CancelCommand(1);
            return;
        }
        // The region stays selected between rounds as a mark. It has to be unselected before the
        // count, or an empty selection would count as 1 and the loop would not end. It would also
        // be offered as part of the island's boundary.
        region->SetSelected(false, 0);
        if (curves->CountSelected() == 0) {
            core.State().currentRegionId = -1;
            core.ResetCommand(0, 1, 0, 1);
            return;
        }
        CCurve boundary(-1);
        std::vector<int32_t> used;
        // CanAddIsland is asked before anything is erased, so objects that make no valid island
        // stay in the drawing.
        if (BuildBoundaryFromSelection(core, boundary, used, core.Defaults().regionTolerance) &&
            CanAddIsland(*region, boundary)) {
            d->SetUndoAction(UndoAction::Erase);
            int converted = 0;
            {
                CCadDrawing::ReadScope gate(*d);
                for (int32_t id : used) {
                    CCurve* c = curves->FindCurveById(id);
                    // Texts are counted although they are not deleted: three lines and one
                    // single-line text give a count of 4 and three deletions.
                    ++converted;
                    // Single-line texts only lend their outline.
                    if (c && c->GetKind() != CurveKind::Text)
                        d->DeleteCurveById(id);
                }
            }
            const MessageArg n{static_cast<long long>(converted)};
            core.SaveUndoText(FormatText("%i objects converted to island", {n}),
                              FormatText("Conversion of %i objects to island", {n}), 1);
            CUndoStep* step = d->SetUndoAction(UndoAction::Modify);
            // The region is recorded before the island goes in, so that the undo step holds its
            // earlier shape. Erasing the objects and changing the region are saved under separate
            // undo texts.
            step->RecordCurve(region, 1);
            {
                CCadDrawing::ReadScope gate(*d);
                ::AddIsland(*region, boundary, false, false, false);
            }
            core.SaveUndoText("Added a new Island to Region", "Adding new Island to Region", 1);
        } else {
            core.Print("Selected objects don't create a valid island boundary");
        }
        core.UnselectAll(0);
        SelectFor(core, kIslandPrompt, kStepIslandDone, kAllButRegions);
        // This follows UnselectAll, which would clear the mark again. The next round takes it off
        // before counting.
        region->SetSelected(true, 0);
        core.RefreshView(false);
    }

    // Chooses by the number of islands: none ends with a message, a single one is deleted without
    // asking, and with two or more the user has to point at one.
    void DeleteIslandStart(CadViewCore& core, CCurve& region, bool keepOutline)
    {
        const int islands = GetIslandCount(region);
        if (islands == 0) {
            core.Print("No islands in selected region....");
            core.ResetCommand(0, 0, 1, 1);
            return;
        }
        m_keepOutline = keepOutline;
        if (islands == 1) {
            DeleteIsland(core, region, 0);
            core.ResetCommand(0, 1, 0, 1);
            return;
        }
        core.State().commandId = kCommandRegion;
        core.SetStepPromptText(kStepPickIsland, "Pick a point inside the island you are going to delete", 0);
    }

    // The index must name an existing island. Callers pass 0 when there is exactly one, or a
    // result of FindIslandContaining that is not negative.
    void DeleteIsland(CadViewCore& core, CCurve& region, int index)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        if (!d)
            return;
        if (m_keepOutline) {
            // The outline is copied out while the island still exists; after RemoveIsland the
            // index would no longer refer to it. If the copy fails, the island is still deleted,
            // without a polyline.
            CCurve outline(-1);
            if (CopyIsland(region, index, outline)) {
                core.CurvaDin1.Copy(outline);
                core.InsertPreviewCurve("New polyline created", "New polyline", 1, 1);
            }
        }
        CUndoStep* step = d->SetUndoAction(UndoAction::Modify);
        step->RecordCurve(&region, 1);
        {
            CCadDrawing::ReadScope gate(*d);
            RemoveIsland(region, index);
        }
        core.SaveUndoText("Island deleted", "Deleting island", 1);
    }

public:
    bool OnPointAtIsland(CadViewCore& core, const CPoint2D& point)
    {
        CQVKCurves* curves = core.GetCurves();
        CCurve* region = curves ? curves->FindCurveById(core.State().currentRegionId) : nullptr;
        if (!region || region->IsErased())
            return true;
        const int index = FindIslandContaining(*region, point);
        // A point outside the islands counts as handled and changes nothing, so the same step
        // waits for another pick.
        if (index < 0)
            return true;
        DeleteIsland(core, *region, index);
        core.RefreshView(false);
        // The count is read again after the deletion. A region with three islands asks again at 2
        // and at 1, and the command ends at 0. The index is looked up anew for each pick, so a
        // shift after a removal does no harm.
        if (GetIslandCount(*region) > 0) {
            core.SetStepPromptText(kStepPickIsland, "Pick a point inside the island you are going to delete", 0);
        } else {
            core.State().currentRegionId = -1;
            core.ResetCommand(0, 1, 0, 1);
        }
        return true;
    }

private:
    // Stored by Prepare so that OnPoint can run the same command again after the pick.
    std::string m_keyword;
    // Set once in DeleteIslandStart and read at each later deletion, so the object has to live on
    // between the picks of one command.
    bool m_keepOutline = false;
};

// Step 218 of the delete-island commands goes to the same object.
class RegionIslandCommand : public RegionBoundaryStepsCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        // Step 218 is taken here first, because the base class declines any step but 217.
        if (core.GetStep() == kStepPickIsland)
            return OnPointAtIsland(core, point);
        return RegionBoundaryStepsCommand::OnPoint(core, point);
    }
};

}  // namespace

void RegisterRegionMakingCommands(CommandRegistry& registry)
{
    // Selects at step 0 and goes on when Enter ends the selection.
    registry.Add(
        {.keyword = "REGION",
         .commandId = kCommandRegion,
         .prompt = kOuterPrompt,
         .selecting = 1,
         .resumeStep = kStepBoundaryDone,
         .menu = {.id = 33797, .text = "Create Region (converting outer elements to a region)", .send = MenuSend::Run}},
        &MakeCommand<RegionIslandCommand>);
    // The first entry spells out its pair type, and the plain braces after it rely on that. These
    // three start by asking for a region, and the shared class tells them apart by keyword.
    for (auto [keyword, menu] :
         {std::pair{"REGION_AI", CommandMenuEntry{.id = 33806,
                                 .text = "Add Island to Region (converting boundary elements to an island)",
                                 .send = MenuSend::Run}},
          {"REGION_DI", CommandMenuEntry{.id = 33807, .text = "Delete Island", .send = MenuSend::Run}},
          {"REGION_DIP",
           CommandMenuEntry{.id = 33808, .text = "Delete Island and convert to polyline", .send = MenuSend::Run}}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandRegion,
                      .firstStep = kStepSelectRegion,
                      .prompt = kSelectRegion,
                      .selecting = 1,
                      .menu = menu},
                     &MakeCommand<RegionIslandCommand>);
}
