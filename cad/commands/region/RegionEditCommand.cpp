// REGION_SPLIT and REGION_ADD_LH: one region, selected alone or picked after
// "Select a region", is edited in its dialog on a copy; on OK the pieces (or
// the region with its holes) replace it as one undoable step. Any other
// outcome leaves the drawing as it was.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/region/RegionBoundary.h"
#include "cad/commands/region/RegionCommands.h"
#include "core/model/collection/SplitLines.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/parts/LighteningHoles.h"

namespace {

constexpr int32_t kCommandRegionEdit = 57;
constexpr int32_t kStepPickRegion = 408;
constexpr const char* kSelectRegion = "Select a region";
constexpr const char* kSplitKeyword = "REGION_SPLIT";
// Generated hole regions keep the colour of their kind.
constexpr int16_t kPartsFillColour = -1;

class RegionEditCommand : public StepCommand {
public:
    // A single selected region is edited at once, without a prompt. Anything else, including a
    // single selected curve of another kind, goes to the base class, which leads to the pick at
    // step 408.
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) override
    {
        // Set before either path is taken, since OnPoint calls Edit later and has no keyword of
        // its own to look at.
        m_split = keyword == kSplitKeyword;
        CQVKCurves* curves = core.GetCurves();
        if (curves && curves->CountSelected() == 1) {
            for (int i = 0; i < curves->GetSize(); ++i) {
                CCurve* c = curves->GetAt(i);
                if (c && !c->IsErased() && c->IsSelected() && c->GetKind() == CurveKind::Region) {
                    Edit(core, *c);
                    // The command ends here whatever Edit did, so a cancelled dialog does not
                    // leave it waiting for a pick.
                    core.ResetCommand(1, 1, 0, 1);
                    return 1;
                }
            }
        }
        return StepCommand::Start(core, keyword, row);
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepPickRegion)
            return false;
        CCurve* e = PickRegionAt(core, point);
        if (!e) {
            // A pick that hits no region asks again at the same step.
            core.SetStepPromptText(kStepPickRegion, kSelectRegion, 0);
            return true;
        }
        Edit(core, *e);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    // A selection that gets this far was not a single region, so it is dropped before the user
    // picks one.
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }

private:
    // Works on two copies: one is shown in the dialog, the other sits in a private collection
    // where it is cut or given its holes. The drawing changes only in Replace, so the early
    // returns before it leave the drawing alone.
    void Edit(CadViewCore& core, CCurve& region)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves)
            return;
        CCurve copy;
        copy.Copy(region);
        copy.SetSelected(false, 0);
        CQVKCurves parts;
        CCurve* part = parts.AddNewCurve(nullptr);
        part->Copy(copy);
        if (m_split) {
            CSplitLineArray lines;
            if (!core.Host().EditSplitLines(copy, lines, curves->unitAbbrev) || lines.GetSize() == 0)
                return;
            // The lines were entered against the dialog's copy, so they are updated for the part
            // before being applied to the collection that holds it.
            lines.UpdateAllForEntity(*part);
            lines.ApplyAll(parts);
            // Lines that cut nothing leave the region whole: nothing to replace.
            if (parts.GetSize() < 2) {
                core.Print("Impossible to apply the command");
                return;
            }
        } else {
            CLighteningHoleArray holes;
            if (!core.Host().EditLighteningHoles(copy, holes, curves->unitAbbrev) || holes.GetSize() == 0)
                return;
            // No size check follows, unlike after a split: a single region with holes in it is
            // already a result worth keeping.
            holes.ApplyToParts(parts, kPartsFillColour, false);
        }
        Replace(core, *d, *curves, region, parts);
    }

    // Erases the region and appends the parts under one undo action. The region is looked up by id
    // first, and if it is no longer in the collection nothing happens.
    static void Replace(CadViewCore& core, CCadDrawing& d, CQVKCurves& curves, CCurve& region, CQVKCurves& parts)
    {
        const int index = curves.IndexOfId(region.id);
        if (index < 0)
            return;
        ModifyCommit commit(d);
        CUndoStep* step = d.SetUndoAction(UndoAction::EraseModify);
        {
            CCadDrawing::ReadScope gate(d);
            // The layer is read before EraseAt, and the region is not touched after it. The pieces
            // then go to this layer, whatever layer their copies carried.
            const int16_t layer = region.layer;
            curves.EraseAt(index, step->eraseStep, &step->reErasedIds);
            for (int i = 0; i < parts.GetSize(); ++i) {
                const CCurve* piece = parts.GetAt(i);
                // Empty slots, erased parts and parts of a kind below 1 are left out of the
                // drawing.
                if (!piece || piece->IsErased() || piece->GetKind() < 1)
                    continue;
                CCurve* c = curves.AddNewCurve(nullptr);
                // Copy overwrites the id along with the rest, so the fresh one is saved and put
                // back. Without this, pieces could share an id, and a lookup by id could not tell
                // them apart.
                const int32_t id = c->id;
                c->Copy(*piece);
                c->id = id;
                c->layer = layer;
                c->SetSelected(false, 0);
            }
        }
        commit.Close(core, "Region splitted", "Splitting region", true);
        core.RefreshView(false);
    }

    bool m_split = true;
};

}  // namespace

void RegisterRegionEditCommands(CommandRegistry& registry)
{
    // Both keywords share the class, the command id and the first step; the comparison with
    // kSplitKeyword in Start is what separates them.
    for (auto [keyword, menu] :
         {std::pair{kSplitKeyword,
                    CommandMenuEntry{.id = 34171, .text = "Split/cut in more parts", .send = MenuSend::Run}},
          {"REGION_ADD_LH", CommandMenuEntry{.id = 34172, .text = "Add lightening holes", .send = MenuSend::Run}}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandRegionEdit,
                      .firstStep = kStepPickRegion,
                      .prompt = kSelectRegion,
                      .menu = menu},
                     &MakeCommand<RegionEditCommand>);
}
