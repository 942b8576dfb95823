// REGION_BY_IP and REGION_AI_BY_IP (the boundary found by a flood fill and a
// search of the entities around it) and their _TOPO forms (the face of the
// planar edge graph): each click inside a closed area makes a region, or an
// island of the current region. The flood-fill forms count what they made so
// that their Undo option takes back one at a time.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/region/RegionBoundary.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/region/RegionStartCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// All four keywords are registered under this one command id, so the id doesn't tell the forms
// apart. The step number does, and before a region is picked, the stored keyword.
constexpr int32_t kCommandRegion = 55;
constexpr int32_t kStepSelectRegion = 217;
// Every point step is followed directly by its tolerance step: 219 and 220, 221 and 222, 324 and
// 325, 326 and 327. OnValue relies on this when it goes back by subtracting one, so renumbering
// must keep the pairs adjacent.
constexpr int32_t kStepTopoPoint = 219;
constexpr int32_t kStepTopoTolerance = 220;
constexpr int32_t kStepTopoIslandPoint = 221;
constexpr int32_t kStepTopoIslandTolerance = 222;
constexpr int32_t kStepTopoIslandMode = 223;
constexpr int32_t kStepPoint = 324;
constexpr int32_t kStepTolerance = 325;
constexpr int32_t kStepIslandPoint = 326;
constexpr int32_t kStepIslandTolerance = 327;
constexpr int32_t kRegionsOnly = 0x800;

// The capital letters in the brackets are the answers OnValue compares with (T, I, U here), so a
// changed option needs a change there too. Each of the point prompts has exactly one %.6lf, which
// lets ShowStep fill any of them with the tolerance.
constexpr const char* kRegionPrompt = "Pick a point inside the region or [Tolerance/add Islands/Undo] <%.6lf>: ";
constexpr const char* kIslandPrompt = "Pick a point inside the island or [Tolerance/new Region/Undo] <%.6lf>: ";
constexpr const char* kTopoRegionPrompt = "Pick a point inside the region or [Tolerance/Island] <%.6lf>: ";
constexpr const char* kTopoIslandPrompt = "Pick a point inside the island or [Tolerance] <%.6lf>: ";
constexpr const char* kTolerancePrompt = "Set tolerance value <%.6lf>: ";
constexpr const char* kIslandModePrompt = "Enter island detection mode [Yes/No] <%s>: ";

std::string Upper(std::string s)
{
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which a plain char may hold for non-ASCII text.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// One class serves all four keywords as a small state machine: the current step decides what a
// click or typed text means, and the tolerance and the current region live in the core, not in
// this object.
class RegionByPointCommand : public RegionToleranceCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        // A handled step returns true even when no region or island came of the click; the failure
        // is printed by the method called. False means only that the current step takes no points.
        switch (core.GetStep()) {
        case kStepPoint: MakeRegion(core, point, false); return true;
        case kStepTopoPoint: MakeRegion(core, point, true); return true;
        case kStepIslandPoint: MakeIsland(core, point, false); return true;
        case kStepTopoIslandPoint: MakeIsland(core, point, true); return true;
        case kStepSelectRegion: PickRegion(core, point); return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // Options are compared in upper case, so "t" and "T" are the same. Text that a point step
        // doesn't know returns false and leaves the step as it is.
        const std::string token = Upper(text);
        CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        case kStepPoint:
            if (token == "T")
                return AskTolerance(core, kStepTolerance);
            if (token == "I") {
                // Cleared before the switch to the island command, so that regions made up to here
                // no longer count for Undo in this object.
                m_made = 0;
                core.ParseCommand("REGION_AI_BY_IP", 0);
                return true;
            }
            if (token == "U") {
                UndoOne(core);
                ShowStep(core, kStepPoint);
                return true;
            }
            return false;
        case kStepIslandPoint:
            if (token == "T")
                return AskTolerance(core, kStepIslandTolerance);
            if (token == "R") {
                // Only the selection is dropped. The count stays, so U at the region prompt can
                // still take back islands added before the switch.
                core.UnselectAll(0);
                core.RefreshView(false);
                ShowStep(core, kStepPoint);
                return true;
            }
            if (token == "U") {
                UndoOne(core);
                // UndoOne clears the selection and redraws, so the current region has to be
                // selected again and the view refreshed a second time to show it.
                SelectCurrentRegion(core);
                core.RefreshView(false);
                ShowStep(core, kStepIslandPoint);
                return true;
            }
            return false;
        case kStepTopoPoint:
            if (token == "T")
                return AskTolerance(core, kStepTopoTolerance);
            if (token == "I") {
                core.SetStepPromptText(
                    kStepTopoIslandMode,
                    FormatText(kIslandModePrompt, {MessageArg{std::string(d.regionIslandDetection ? "Y" : "N")}}), 0);
                return true;
            }
            return false;
        case kStepTopoIslandPoint:
            if (token == "T")
                return AskTolerance(core, kStepTopoIslandTolerance);
            return false;
        case kStepTopoIslandMode:
            // An empty answer keeps the present mode and goes on to the point step; anything other
            // than Y, N or empty is refused and the question stays open.
            if (token == "Y" || token == "N")
                d.regionIslandDetection = token == "Y" ? 1 : 0;
            else if (!token.empty())
                return false;
            ShowStep(core, kStepTopoPoint);
            return true;
        case kStepTolerance:
        case kStepIslandTolerance:
        case kStepTopoTolerance:
        case kStepTopoIslandTolerance: {
            // Starting from the stored tolerance makes an empty answer keep it. Text that can't be
            // parsed as a length repeats the prompt and changes nothing.
            double value = d.regionTolerance;
            if (!token.empty() && !core.ParseLength(text, value)) {
                core.ReprintPrompt();
                return true;
            }
            // The sign is dropped, so an entry of -0.5 is stored as 0.5.
            d.regionTolerance = std::fabs(value);
            // Back to the point step that asked: 325 gives 324, 222 gives 221.
            ShowStep(core, core.GetStep() - 1);
            return true;
        }
        default: return false;
        }
    }

protected:
    void Prepare(CadViewCore& /*core*/, const std::string& keyword, int /*selected*/) override
    {
        m_made = 0;
        // Kept for PickRegion, which has to know which of the two island forms was started.
        m_keyword = keyword;
    }

    // The island forms need one selected region; without it the user picks one.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string& keyword, int selected) override
    {
        if (keyword != "REGION_AI_BY_IP" && keyword != "REGION_AI_BY_IP_TOPO")
            return std::nullopt;
        CQVKCurves* curves = core.GetCurves();
        // Exactly one selected entity is accepted. With two regions selected the choice would be
        // ambiguous, so the user is asked to pick.
        CCurve* region = curves && selected == 1 ? curves->GetFirstSelected() : nullptr;
        if (region && region->GetKind() == CurveKind::Region) {
            // The id is stored rather than the pointer; each later use looks the region up again
            // and so notices when it has been erased.
            core.State().currentRegionId = region->id;
            return std::nullopt;
        }
        // The old selection goes first, so that the region picked next is the only one selected.
        core.UnselectAll(0);
        core.State().selectionFilter = kRegionsOnly;
        core.SetStepPromptText(kStepSelectRegion, "Select a region", 1);
        return 1;
    }

private:
    void ShowStep(CadViewCore& core, int32_t step)
    {
        const double tolerance = core.Defaults().regionTolerance;
        const char* prompt = step == kStepPoint             ? kRegionPrompt
                             : step == kStepIslandPoint     ? kIslandPrompt
                             : step == kStepTopoPoint       ? kTopoRegionPrompt
                             : step == kStepTopoIslandPoint ? kTopoIslandPrompt
                                                            : kTolerancePrompt;
        core.SetStepPromptText(step, FormatText(prompt, {MessageArg{tolerance}}), 1);
    }

    bool AskTolerance(CadViewCore& core, int32_t step)
    {
        // The prompt shows the tolerance in force, which is also what an empty answer keeps. The
        // constant true lets OnValue return this call directly.
        core.SetStepPromptText(step, FormatText(kTolerancePrompt, {MessageArg{core.Defaults().regionTolerance}}), 0);
        return true;
    }

    void UndoOne(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        // The count limits Undo to steps made here: after two regions, a third U does nothing,
        // even if the drawing has older steps to undo.
        if (m_made <= 0 || !d || !d->GetUndoHistory().CanUndo())
            return;
        --m_made;
        d->Undo();
        core.UnselectAll(0);
        core.RefreshView(false);
    }

    void SelectCurrentRegion(CadViewCore& core)
    {
        CQVKCurves* curves = core.GetCurves();
        CCurve* region = curves ? curves->FindCurveById(core.State().currentRegionId) : nullptr;
        // A current region that is gone or erased is skipped silently, leaving nothing selected.
        if (region && !region->IsErased())
            region->SetSelected(true, 0);
    }

    void MakeRegion(CadViewCore& core, const CPoint2D& point, bool topology)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves)
            return;
        curves->SetAllGeometryChanged(false);
        const bool made = topology ? RegionFromPointTopo(core, point, core.Defaults().regionIslandDetection != 0)
                                   : RegionFromPoint(core, point);
        if (made) {
            core.UnselectAll(0);
            if (CCurve* last = curves->GetAt(curves->GetSize() - 1))
                last->SetSelected(true, 0);
            core.RefreshView(false);
            core.SaveUndoText("New region inserted", "Inserting a new region", 1);
            // Raised once per saved undo step, topology clicks included, because the step shown
            // next offers Undo for them as well. A failed click saves nothing and must not count.
            ++m_made;
        } else {
            core.Print("Region creation failed");
        }
        // After a topology click the next ones use the flood fill.
        ShowStep(core, kStepPoint);
    }

    void MakeIsland(CadViewCore& core, const CPoint2D& point, bool topology)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        const int32_t id = core.State().currentRegionId;
        CCurve* region = curves ? curves->FindCurveById(id) : nullptr;
        // The region may have been erased since it was chosen, for instance by an undo, so it is
        // checked at each click. This exit opens no undo step and leaves the current step
        // unchanged.
        if (!d || !region || region->IsErased()) {
            core.Print("Island creation failed");
            return;
        }
        CUndoStep* step = d->SetUndoAction(UndoAction::Modify);
        // The region must be recorded before the search below adds the island to it; recorded
        // afterwards, the undo step would hold the changed region.
        step->RecordCurve(region, 1);
        const bool made = topology ? IslandFromPointTopo(core, id, point) : IslandFromPoint(core, id, point);
        if (made) {
            SelectCurrentRegion(core);
            core.RefreshView(false);
            core.SaveUndoText("New island inserted", "Inserting a new island", 1);
            ++m_made;
        } else {
            // Drops the step opened above, so a failed click leaves no empty entry for Undo to
            // take.
            d->ResetUndoStep();
            core.Print("Island creation failed");
        }
        // Unlike MakeRegion, the topology form stays with topology here, so further islands are
        // found the same way.
        ShowStep(core, topology ? kStepTopoIslandPoint : kStepIslandPoint);
    }

    // Step 217: one region picked becomes the current region.
    void PickRegion(CadViewCore& core, const CPoint2D& point)
    {
        int32_t id = 0;
        CQVKCurves* curves = core.GetCurves();
        // Anything but exactly one entity hit counts as a miss and leads to the same question
        // again.
        CCurve* e = core.SelezionaEx(point, false, 0, &id) == 1 && curves ? curves->FindCurveById(id) : nullptr;
        if (!e || e->GetKind() != CurveKind::Region) {
            // The pick has already selected the entity, so a wrong kind has to be deselected
            // before asking again.
            if (e)
                e->SetSelected(false, 0);
            core.SetStepPromptText(kStepSelectRegion, "Select a region", 1);
            return;
        }
        core.State().currentRegionId = id;
        core.RefreshView(false);
        // Both island forms share the picking step, so only the keyword can tell which point step
        // follows.
        ShowStep(core, m_keyword == "REGION_AI_BY_IP_TOPO" ? kStepTopoIslandPoint : kStepIslandPoint);
    }

    // Number of saved undo steps that the U option may still take back.
    int m_made = 0;
    std::string m_keyword;
};

}  // namespace

void RegisterRegionByPointCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "REGION_BY_IP_TOPO",
                  .commandId = kCommandRegion,
                  .firstStep = kStepTopoPoint,
                  .prompt = kTopoRegionPrompt,
                  .selecting = 1},
                 &MakeCommand<RegionByPointCommand>);
    // The first step of an island form is the same one PickRegion leads to, so both ways in
    // continue alike.
    registry.Add({.keyword = "REGION_AI_BY_IP_TOPO",
                  .commandId = kCommandRegion,
                  .firstStep = kStepTopoIslandPoint,
                  .prompt = kTopoIslandPrompt,
                  .selecting = 1},
                 &MakeCommand<RegionByPointCommand>);
    // Only the two flood-fill forms have a menu entry; the topology forms are registered with a
    // keyword alone.
    registry.Add({.keyword = "REGION_BY_IP",
                  .commandId = kCommandRegion,
                  .firstStep = kStepPoint,
                  .prompt = kRegionPrompt,
                  .selecting = 1,
                  .menu = {.id = 33813, .text = "Create Region by inner point", .send = MenuSend::Run}},
                 &MakeCommand<RegionByPointCommand>);
    registry.Add({.keyword = "REGION_AI_BY_IP",
                  .commandId = kCommandRegion,
                  .firstStep = kStepIslandPoint,
                  .prompt = kIslandPrompt,
                  .selecting = 1,
                  .menu = {.id = 33814, .text = "Add Island by inner point", .send = MenuSend::Run}},
                 &MakeCommand<RegionByPointCommand>);
}
