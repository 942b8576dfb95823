// BREAK_P (one object broken at a point), BREAK (the part between two points
// taken out) and FULLBREAK (every selected entity broken where it meets the
// drawing's entities).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/EditPicks.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/UndoHistory.h"
#include "platform/base/StringTable.h"

#include <memory>
#include <vector>

namespace {

// Breaks entities by working out where the cuts fall and then either replacing the entity with new
// pieces or trimming it in place. The two step commands keep only the entity's id between prompts,
// and the free functions look the entity up again by that id when the last point arrives. A point
// goes through BreakParam first, so a refused position leaves the drawing untouched. Changes to
// the drawing are made while a ModifyCommit is open. FULLBREAK asks for no points and works at
// once on the whole selection, telling originals from pieces by their index in the collection.
constexpr int32_t kCommandBreakAtPoint = 71;
constexpr int32_t kCommandBreak = 72;
constexpr int32_t kStepPickObjectToBreakAt = 284;
constexpr int32_t kStepBreakPoint = 285;
constexpr int32_t kStepPickObject = 287;
constexpr int32_t kStepFirstBreakPoint = 288;
constexpr int32_t kStepSecondBreakPoint = 289;
// Size of the first break point's marker, in pixels.
constexpr int kMarkerPixels = 8;

constexpr const char* kBreakPointPrompt = "Specify break point: ";
constexpr const char* kSecondPointPrompt = "Select second breaking point or [First point]: ";
constexpr const char* kRefused = "Impossible to apply the command";

// Where a point projects on the entity for a break: refused at its start
// and at its end, where nothing would be cut off.
std::optional<PathParam> BreakParam(CCurve& e, const CPoint2D& point)
{
    // No parameter means the point has no place on the entity; callers take the empty result as a
    // refusal.
    const std::optional<PathParam> at = ParamOnCurve(e, point);
    if (!at)
        return std::nullopt;
    CPoint2D foot;
    CPoint2D end;
    if (!e.GetPointAtParam(*at, foot.x, foot.y) || !e.GetEndPoint(1, end))
        return std::nullopt;
    const double tol = ModelLengthTolerance();
    // The start is tested by length along the path, the end by straight distance. With a tolerance
    // of 0.001 on a line from 0 to 10, feet at 0.0005 and 9.9995 are refused and one at 5 is
    // accepted. On a closed entity whose two ends coincide, a point at the seam is refused as
    // well.
    if (path_length_between(e.GetPath(), nullptr, &*at) < tol || PointDistance(foot, end) < tol)
        return std::nullopt;
    return at;
}

// The entity is replaced by the pieces (one undo step that erases it).
bool ReplaceByPieces(CadViewCore& core, CCurve& e, CQVKCurves& pieces)
{
    // Callers open a ModifyCommit before calling this and close it afterwards. An empty set of
    // pieces is refused before the deletion, otherwise the entity would vanish with nothing in its
    // place.
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves || pieces.GetSize() == 0)
        return false;
    // The undo action is set before the deletion, so that the deletion falls under it.
    d->SetUndoAction(UndoAction::Erase);
    CCadDrawing::ReadScope gate(*d);
    d->DeleteCurveById(e.id);
    curves->AppendCurves(pieces, false, nullptr, false);
    return true;
}

// Takes an id because the entity was chosen in an earlier step; one that is gone or erased by now
// is refused. BreakBetween also ends here when its two points fall together.
bool BreakAtPoint(CadViewCore& core, const CPoint2D& point, int32_t id)
{
    CQVKCurves* curves = core.GetCurves();
    CCurve* e = curves ? curves->FindCurveById(id) : nullptr;
    if (!e || e->IsErased())
        return false;
    const std::optional<PathParam> at = BreakParam(*e, point);
    if (!at)
        return false;
    // The pieces are built in a collection of their own, beside the drawing's. If the split fails,
    // the function returns before the commit is opened and nothing has to be taken back.
    std::unique_ptr<CQVKCurves> pieces = CQVKCurves::CreateSharingTables(curves);
    CCadDrawing* d = core.Host().GetDrawing();
    if (!d || !SplitAtPositions(*e, *pieces, {*at}, false))
        return false;
    ModifyCommit commit(*d);
    if (!ReplaceByPieces(core, *e, *pieces))
        return false;
    commit.Close(core, "Object broken", "Breaking object", true);
    return true;
}

// Has three outcomes. Two distinct points on the entity remove the part between them, two points
// that coincide make a plain break, and a second point off the entity cuts away one end. The first
// point has to pass BreakParam, while the second may lie on an end.
bool BreakBetween(CadViewCore& core, const CPoint2D& first, const CPoint2D& second, int32_t id)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CCurve* e = curves ? curves->FindCurveById(id) : nullptr;
    if (!d || !e || e->IsErased())
        return false;
    const std::optional<PathParam> at1 = BreakParam(*e, first);
    if (!at1)
        return false;
    CPoint2D p1;
    e->GetPointAtParam(*at1, p1.x, p1.y);
    // The second point counts as on the entity within the pick distance.
    std::optional<PathParam> at2 = ParamOnCurve(*e, second);
    CPoint2D p2;
    // The projection always lands on the curve, so its distance from the picked point decides
    // whether the user meant the entity. From here on p2 is valid only while at2 is set.
    if (at2 && (!e->GetPointAtParam(*at2, p2.x, p2.y) || PointDistance(p2, second) > core.PickDistance()))
        at2.reset();
    // This test comes before the commit below is opened, because BreakAtPoint opens and closes its
    // own.
    if (at2 && PointDistance(p1, p2) < ModelLengthTolerance())
        return BreakAtPoint(core, first, id);
    // One transaction: a break that cannot be made gives back what changed.
    ModifyCommit commit(*d);
    bool done = false;
    if (at2) {
        const bool closed = e->IsClosed();
        const double along1 = path_length_between(e->GetPath(), nullptr, &*at1);
        const double along2 = path_length_between(e->GetPath(), nullptr, &*at2);
        // The order of the points matters only on a closed entity. With a length of 100, a first
        // point at 80 and a second at 30, trimming the start leaves 30 to 100 and trimming the end
        // leaves 30 to 80, so the 50 units across the seam go. Points at 30 and 80 take the other
        // branch, as does an open entity in either order.
        if (closed && along1 > along2) {
            // Forward from the first point through the seam to the second.
            commit.Commit().Modify(e->id);
            CCadDrawing::ReadScope gate(*d);
            done = TrimStartTo(*e, *at2) != 0;
            if (done) {
                // The first trim changed the path, so at1 no longer describes the same place. The
                // point p1 has not moved, and projecting it again gives a parameter valid on the
                // shortened path. If this second trim fails, the Revert below also undoes the
                // first.
                const std::optional<PathParam> again = ParamOnCurve(*e, p1);
                done = again && TrimEndTo(*e, *again) != 0;
            }
        } else {
            CBreakPick pick1;
            CBreakPick pick2;
            pick1.param = *at1;
            pick1.segment = at1->span;
            pick2.param = *at2;
            pick2.segment = at2->span;
            // Here the entity is not trimmed but exchanged for new ones: up to this call the
            // pieces exist only in their own collection.
            std::unique_ptr<CQVKCurves> pieces = CQVKCurves::CreateSharingTables(curves);
            if (!e->BreakBetween(*pieces, pick1, pick2) || !ReplaceByPieces(core, *e, *pieces))
                return false;
            done = true;
        }
    } else {
        // Off the entity: the part between the first point and the nearer end goes.
        CPoint2D start;
        CPoint2D end;
        if (!e->GetEndPoint(0, start) || !e->GetEndPoint(1, end))
            return false;
        commit.Commit().Modify(e->id);
        CCadDrawing::ReadScope gate(*d);
        // Distances are straight, not along the path. On a line from 0 to 10 with the first point
        // at 3, the end is 7 away and the start 3, so the start is trimmed and 3 to 10 remains. A
        // tie trims the start, which is also the case for a closed entity whose ends coincide.
        done = (PointDistance(end, p1) >= PointDistance(start, p1) ? TrimStartTo(*e, *at1) : TrimEndTo(*e, *at1)) != 0;
    }
    if (!done) {
        commit.Revert();
        return false;
    }
    commit.Close(core, "Object broken", "Breaking object", true);
    core.UnselectAll(0);
    return true;
}

// Runs in one or two steps. With a single breakable object already selected it goes straight to
// the break point; otherwise AskForOneObject puts the object pick in front. Either way m_id is set
// before the break point is asked for.
class BreakAtPointCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() == kStepPickObjectToBreakAt) {
            core.UnselectAll(0);
            const std::optional<EditPick> pick = PickForEdit(core, point);
            CCurve* e = pick ? core.GetCurves()->FindCurveById(pick->id) : nullptr;
            // The entity type itself says whether a point break is possible. On a miss or an
            // unsuitable entity the step does not change, so the user simply picks again.
            if (e && e->CanBreakAtPoint()) {
                m_id = pick->id;
                HideGrips(core);
                core.SetStepPromptText(kStepBreakPoint, kBreakPointPrompt, 0);
            } else {
                core.UnselectAll(0);
                core.ReprintPrompt();
            }
            return true;
        }
        if (core.GetStep() != kStepBreakPoint)
            return false;
        // A refused point ends the command just as a successful break does; the only difference is
        // the message.
        if (!BreakAtPoint(core, point, m_id))
            core.Print(kRefused);
        core.UnselectAll(0);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    // One selected object that can be broken is the one to break; otherwise one is picked first.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string&, int selected) override
    {
        // Returning no value lets the command go on with its registered first step, the break
        // point. The other path sets the object pick as the step itself and returns 1.
        CQVKCurves* curves = core.GetCurves();
        CCurve* e = curves && selected == 1 ? curves->GetFirstSelected() : nullptr;
        if (e && e->CanBreakAtPoint()) {
            m_id = e->id;
            HideGrips(core);
            return std::nullopt;
        }
        core.UnselectAll(0);
        core.SetStepPromptText(kStepPickObjectToBreakAt, "Select object to break: ", 1);
        return 1;
    }

private:
    // Written by AskForOneObject or by the object pick, and read when the break point arrives.
    int32_t m_id = 0;
};

// The pick that chooses the object also serves as the first break point, so two clicks are enough.
// The F option at the second point replaces that first point without choosing the object again.
class BreakCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        // F counts as an option only while the second point is asked for; in the other steps the
        // token is left to be handled elsewhere.
        return core.GetStep() == kStepSecondBreakPoint && token == "F";
    }

    bool OnOption(CadViewCore& core, const std::string&) override
    {
        // The marker of the old first point is removed and the view redrawn before the new one is
        // asked for, otherwise it would go on showing a point being replaced.
        core.movePreview1.RemoveAllCurves();
        core.Host().RedrawNow();
        core.SetStepPromptText(kStepFirstBreakPoint, "Select first breaking point: ", 0);
        return true;
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepPickObject: {
            core.UnselectAll(0);
            const std::optional<EditPick> pick = PickForEdit(core, point);
            CCurve* e = pick ? core.GetCurves()->FindCurveById(pick->id) : nullptr;
            if (!e || !e->CanBreak()) {
                core.UnselectAll(0);
                core.ReprintPrompt();
                return true;
            }
            m_id = pick->id;
            // The raw pick is kept, which may lie slightly off the entity; BreakBetween projects
            // it later.
            m_first = point;
            core.movePreview1.RemoveAllCurves();
            core.AddSnapMarker(core.movePreview1, point, kMarkerPixels);
            HideGrips(core);
            core.SetStepPromptText(kStepSecondBreakPoint, kSecondPointPrompt, 0);
            return true;
        }
        case kStepFirstBreakPoint: {
            CQVKCurves* curves = core.GetCurves();
            CCurve* e = curves ? curves->FindCurveById(m_id) : nullptr;
            const std::optional<PathParam> at = e ? ParamOnCurve(*e, point) : std::nullopt;
            CPoint2D foot;
            // A point without a projection keeps this step open. The ends of the entity are still
            // accepted here; it is BreakBetween that refuses them, after the second point.
            if (!at || !e->GetPointAtParam(*at, foot.x, foot.y)) {
                core.ReprintPrompt();
                return true;
            }
            m_first = foot;
            core.movePreview1.RemoveAllCurves();
            core.AddSnapMarker(core.movePreview1, foot, kMarkerPixels);
            core.Host().RedrawNow();
            core.SetStepPromptText(kStepSecondBreakPoint, kSecondPointPrompt, 0);
            return true;
        }
        case kStepSecondBreakPoint:
            // The marker goes before the break is tried, so it disappears on a refusal too.
            core.movePreview1.RemoveAllCurves();
            if (!BreakBetween(core, m_first, point, m_id))
                core.Print(kRefused);
            core.UnselectAll(0);
            core.ResetCommand(1, 1, 0, 1);
            return true;
        default: return false;
        }
    }

protected:
    // Drops any earlier selection, because the object has to be clicked: the place of the click is
    // needed as the first break point.
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }

private:
    int32_t m_id = 0;
    CPoint2D m_first;
};

// Selection flags carry the result of the break: after it, a selected original is one that was
// cut. The steps that deselect the pieces, count and delete depend on this and must stay in that
// order.
class FullBreakCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (!d || !c || !core.CheckLayerStates(keyword))
            return -1;
        core.ResetCommand(0, 0, 0, 0);
        const int selected = c->CountSelected();
        // With nothing selected the user is asked to select for this same keyword, and nothing has
        // been changed yet.
        if (selected == 0) {
            core.SelectFirstFor(keyword, SelectionFirstPrompt("breaking", false));
            return 1;
        }
        const int liveBefore = c->CountLive();
        // Pieces are appended, so indexes from sizeBefore upwards are pieces and those below are
        // originals. The value must be taken before the break.
        const int sizeBefore = c->GetSize();
        std::vector<CCurve*> entities;
        for (int i = 0; i < sizeBefore; ++i)
            if (CCurve* e = c->GetAt(i); e && e->IsSelected() && !e->IsErased())
                entities.push_back(e);
        // The pieces are appended to the drawing and keep their entity's layer;
        // the entities that were cut stay selected, the others are deselected.
        ModifyCommit commit(*d);
        const bool completed = c->BreakAgainstCollection(entities, true);
        if (!completed) {
            // The pieces made before the cancel go with it.
            commit.Revert();
            for (CCurve* e : entities)
                e->SetSelected(false, 0);
            core.Print("Action cancelled");
            core.RefreshView(false);
            return core.ResetCommand(1, 1, 0, 1);
        }
        // The pieces are deselected first, so that CountSelected counts just the cut originals and
        // DeleteSelected below erases those and no new piece.
        for (int i = sizeBefore; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i))
                e->SetSelected(false, 0);
        const int broken = c->CountSelected();
        if (broken > 0) {
            CCadDrawing::ReadScope reading(*d);
            d->DeleteSelected(false);
        }
        // The originals are already deleted, so they are added back. With 50 live entities, 2 of
        // them cut into 5 pieces, 53 are live now, and 53 + 2 - 50 gives 5.
        const int pieces = c->CountLive() + broken - liveBefore;
        if (broken > 0) {
            const MessageArg args[] = {MessageArg{static_cast<long long>(broken)},
                                       MessageArg{static_cast<long long>(pieces)}};
            commit.Close(core, FormatText("Broken %i objects in %i objects", {args[0], args[1]}),
                         FormatText("Breaking %i objects in %i objects", {args[0], args[1]}), true);
            // The pieces take over the selection from the originals they replace. The second
            // argument changes at ten: 9 pieces pass 1, 10 pass 0.
            for (int i = sizeBefore; i < c->GetSize(); ++i)
                if (CCurve* e = c->GetAt(i); e && !e->IsErased())
                    e->SetSelected(true, pieces < 10 ? 1 : 0);
        } else {
            // No entity was cut, so the transaction is dropped and no result is reported.
            commit.Drop();
        }
        core.RefreshView(false);
        return core.ResetCommand(1, 1, 0, 1);
    }
};

}  // namespace

void RegisterBreakCommands(CommandRegistry& registry)
{
    // The registered first step is the break point, although an object may have to be picked
    // first; AskForOneObject puts that extra step in when needed.
    registry.Add({.keyword = "BREAK_P",
                  .commandId = kCommandBreakAtPoint,
                  .firstStep = kStepBreakPoint,
                  .prompt = kBreakPointPrompt,
                  .menu = {.id = 33873, .text = "Simple Break", .send = MenuSend::Run}},
                 &MakeCommand<BreakAtPointCommand>);
    registry.Add({.keyword = "BREAK",
                  .commandId = kCommandBreak,
                  .firstStep = kStepPickObject,
                  .prompt = "Select object to break: ",
                  .selecting = 1,
                  .menu = {.id = 33877, .text = "Break", .send = MenuSend::Run}},
                 &MakeCommand<BreakCommand>);
    // Has no command id, step or prompt, since Run does all the work in one go.
    registry.Add({.keyword = "FULLBREAK", .menu = {.id = 33151, .text = "Full break"}}, &MakeCommand<FullBreakCommand>);
}
