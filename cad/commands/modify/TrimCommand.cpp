// TRIM and EXTEND: objects cut at, or extended to, the edges selected first.
// Both stay at their first step for one pick after another; a fence line
// picks every object it crosses, the edges may act as if run on, eRase
// deletes picked objects, and Undo takes back this run's changes only.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/EditPicks.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/UndoHistory.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The two ids tell the commands apart at run time: one class serves both and compares the running
// id with kCommandExtend.
constexpr int32_t kCommandTrim = 69;
constexpr int32_t kCommandExtend = 70;
// Each command owns four consecutive steps, so TRIM runs through 275 to 278 and EXTEND through 279
// to 282. A fifth offset would make TRIM's last step collide with EXTEND's first.
constexpr int32_t kStepTrimObjects = 275;
constexpr int32_t kStepExtendObject = 279;
// Offsets of the other steps from the first one.
constexpr int32_t kFenceOffset = 1;
constexpr int32_t kEdgeModeOffset = 2;
constexpr int32_t kEraseOffset = 3;
// Colour index of the fence's rubber band.
constexpr int16_t kFenceColour = 1;
// Share of an entity's relative tolerance by which cuts near its ends still count.
constexpr double kEndMarginShare = 0.1;
// Share of the unit tolerance within which a polyline edge's end lies on the entity.
constexpr double kEdgeEndShare = 0.1;

// The capital letter of each bracketed option is the token IsOption accepts, which is why eRase
// answers to R while E is taken by Edge. A changed option has to be changed here, in IsOption and
// in OnOption together.
constexpr const char* kTrimPrompt =
    "Select objects to trim or [Fence/Edge/eRase/Undo] (Shift to Extend - Ctrl for Extended Edge): ";
constexpr const char* kExtendPrompt =
    "Select object to extend or [Fence/Edge/eRase/Undo] (Shift to Trim - Ctrl for Extended Edge): ";

// One place where the picked entity may be cut. The point is kept beside the parameter because the
// parameter belongs to the entity's shape when it was measured; once one end has been trimmed, the
// place is looked up again from the point.
struct Cut {
    PathParam param{};
    CPoint2D point;
    double along = 0.0;  // length from the entity's start
};

bool Overlap(const CRect2D& a, const CRect2D& b)
{
    return a.Overlaps(b);
}

// The paths that cut: the edge's own, and a region's islands too.
std::vector<const PathObj*> CuttingPaths(CCurve& edge)
{
    // The edge's own path comes first, and null islands are passed over, so a region with two
    // islands yields three paths.
    std::vector<const PathObj*> paths{edge.GetPath()};
    if (edge.GetKind() == CurveKind::Region)
        for (CCurve* island : GetIslands(edge))
            if (island)
                paths.push_back(island->GetPath());
    return paths;
}

// The length along the entity's path from its start to the position.
double LengthAlong(CCurve& e, const PathParam& at)
{
    return path_length_between(e.GetPath(), nullptr, &at);
}

// State machine shared by TRIM and EXTEND, driven by the step's offset from the command's first
// step. Offset 0 takes picks, 1 collects fence points, 2 asks for the edge mode and 3 erases; the
// last three come back to offset 0 on Enter. The picks and both fence executors end in TrimPicked
// or ExtendPicked, which rebuild the cutting edges from m_edgeIds each time, so a pick sees what
// earlier picks did to the edges.
class TrimCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        const int32_t step = core.GetStep() - FirstStep(core);
        if (step == 0)
            return token == "F" || token == "E" || token == "R" || token == "U";
        if (step == kFenceOffset)
            return token == "U";
        // Any non-empty answer counts at the edge mode step, so a mistyped word reaches OnOption
        // and is swallowed there. The erase step has no options.
        return step == kEdgeModeOffset && !token.empty();
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        CommandDefaults& defaults = core.Defaults();
        const int32_t first = FirstStep(core);
        const int32_t step = core.GetStep() - first;
        if (step == kEdgeModeOffset) {
            // An answer other than E or N leaves the mode as it was; the command still goes back
            // to its first step.
            if (option == "E")
                defaults.impliedExtension = 1;
            else if (option == "N")
                defaults.impliedExtension = 0;
            ShowFirstPrompt(core);
            return true;
        }
        if (step == kFenceOffset) {
            // The first fence point cannot be undone: with three points Undo leaves two, with one
            // point it leaves that one. Only F or Enter empties the list.
            if (m_fence.size() > 1)
                m_fence.pop_back();
            core.ReprintPrompt();
            return true;
        }
        // IsOption accepts nothing at the erase step, so from here on the command is at its first
        // step.
        if (option == "F") {
            m_fence.clear();
            core.SetStepPromptText(first + kFenceOffset, "Specify first point of fence line: ", 0);
        } else if (option == "E") {
            core.SetStepPromptText(
                first + kEdgeModeOffset,
                FormatText("Enter an implied edge extension mode [Extend/No extend] <%s>: ",
                           {MessageArg{std::string(defaults.impliedExtension ? "Extend" : "No extend")}}),
                0);
        } else if (option == "R") {
            // The edges lose their selection while objects are being erased, but their ids stay in
            // m_edgeIds, from which OnEnter selects them again when the erase step ends.
            core.UnselectAll(0);
            core.SetStepPromptText(first + kEraseOffset,
                                   Extending(core) ? "Select objects to delete or 'Enter': "
                                                   : "Select the objects to delete or 'Enter': ",
                                   1);
        } else if (option == "U") {
            UndoLastChange(core);
            ShowFirstPrompt(core);
        }
        return true;
    }

    // Enter ends the command only at the first step. At the fence step it applies the fence, at
    // the erase step it brings back the edge selection, and at the edge mode step it keeps the
    // current mode; these three then return to the first prompt.
    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep() - FirstStep(core);
        if (step == 0) {
            core.UnselectAll(0);
            core.ResetCommand(1, 1, 0, 1);
            return true;
        }
        if (step == kFenceOffset) {
            core.ClearRubberBands();
            // Each executor returns true when at least one entity changed, so the view is
            // refreshed only then. The fence is emptied either way.
            if (Extending(core) ? ExtendByFence(core) : TrimByFence(core))
                core.RefreshView(false);
            m_fence.clear();
        } else if (step == kEraseOffset) {
            SelectEdges(core);
        }
        ShowFirstPrompt(core);
        return true;
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep() - FirstStep(core);
        if (step == kFenceOffset) {
            m_fence.push_back(point);
            core.SetStepPromptText(core.GetStep(), "Specify next point or [Undo] or 'Enter': ", 0);
            return true;
        }
        if (step == kEraseOffset) {
            EraseAt(core, point);
            return true;
        }
        // A click at the edge mode step is not handled here.
        if (step != 0)
            return false;
        const std::optional<EditPick> pick = PickForEdit(core, point);
        if (pick && !core.IsCurveOnLockedLayer(pick->id)) {
            CommandDefaults& defaults = core.Defaults();
            // Ctrl turns implied extension on for this one pick. The executors read the mode from
            // the shared defaults, so it is set there before the call and put back right after;
            // otherwise a single Ctrl pick would leave the mode on for later picks.
            const int32_t saved = defaults.impliedExtension;
            if (core.Host().IsCtrlHeld())
                defaults.impliedExtension = 1;
            // Shift swaps the two operations: EXTEND without Shift gives true != false and
            // extends, EXTEND with Shift gives true != true and trims, and TRIM with Shift
            // extends.
            const bool extend = Extending(core) != core.Host().IsShiftHeld();
            const bool changed = extend ? ExtendPicked(core, *pick) : TrimPicked(core, *pick);
            defaults.impliedExtension = saved;
            if (!changed)
                RestorePickedSelection(core, pick->id);
            core.RefreshView(false);
        }
        ShowFirstPrompt(core);
        return true;
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() - FirstStep(core) != kFenceOffset)
            return false;
        // The band is rebuilt from the stored points on every move, with the cursor as its last
        // vertex. The cursor point is never put into m_fence; only a click does that.
        core.ClearRubberBands();
        if (m_fence.empty())
            return true;
        CCurve& band = core.CurvaDin1;
        band.BeginPolyline(m_fence.front().x, m_fence.front().y);
        for (std::size_t i = 1; i < m_fence.size(); ++i)
            band.AddPoint(m_fence[i].x, m_fence[i].y);
        band.AddPoint(point.x, point.y);
        band.SetColor(kFenceColour);
        core.Host().RedrawNow();
        return true;
    }

    // The executors, reached by the picks, the fence and the benches.
    bool TrimPicked(CadViewCore& core, const EditPick& pick);
    bool ExtendPicked(CadViewCore& core, const EditPick& pick);
    bool TrimByFence(CadViewCore& core);
    bool ExtendByFence(CadViewCore& core);

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        // Starting the count at zero keeps the Undo option from reaching changes made before this
        // run.
        m_changes = 0;
        // The cutting edges are remembered by id rather than by pointer, and looked up again at
        // each use, since picks and undo may change or remove them in between.
        if (CQVKCurves* curves = core.GetCurves())
            curves->CollectIds(m_edgeIds, true, true);
        HideGrips(core);
    }

private:
    // The command id is the only thing that separates the two commands; the steps, prompts and the
    // default operation follow from it.
    static bool Extending(const CadViewCore& core) { return core.GetCommandId() == kCommandExtend; }
    static int32_t FirstStep(const CadViewCore& core) { return Extending(core) ? kStepExtendObject : kStepTrimObjects; }
    static void ShowFirstPrompt(CadViewCore& core)
    {
        core.SetStepPromptText(FirstStep(core), Extending(core) ? kExtendPrompt : kTrimPrompt, 1);
    }

    bool IsEdge(int32_t id) const { return std::find(m_edgeIds.begin(), m_edgeIds.end(), id) != m_edgeIds.end(); }

    void SelectEdges(CadViewCore& core)
    {
        if (CQVKCurves* curves = core.GetCurves()) {
            curves->SelectAll(false, 0);
            curves->SelectByIds(m_edgeIds, 0);
        }
        core.RefreshView(false);
    }

    // A refused pick leaves the picked entity selected as it was.
    void RestorePickedSelection(CadViewCore& core, int32_t id)
    {
        CQVKCurves* curves = core.GetCurves();
        // An edge goes back to selected and anything else to unselected, so after a refusal the
        // selection still shows just the edges.
        if (CCurve* c = curves ? curves->FindCurveById(id) : nullptr)
            c->SetSelected(IsEdge(id), 0);
    }

    // After a change the edge ids follow the selection: a cut edge's pieces
    // (selected as they are made) replace it. Only the changed entity can
    // have changed, so the list is mended rather than collected again from
    // a large drawing at every pick.
    void AfterChange(CCurve* entity, bool wasEdge, int32_t replacedId = 0, const std::vector<int32_t>& pieceIds = {})
    {
        // The entity is null when it was replaced by pieces; an entity changed in place keeps its
        // id, so the edge list needs no mending then.
        if (entity)
            entity->SetSelected(wasEdge, 0);
        if (wasEdge && replacedId != 0) {
            m_edgeIds.erase(std::remove(m_edgeIds.begin(), m_edgeIds.end(), replacedId), m_edgeIds.end());
            m_edgeIds.insert(m_edgeIds.end(), pieceIds.begin(), pieceIds.end());
        }
        // One count per changed entity, not per pick: a fence that trims three objects adds three,
        // and Undo then takes them back one at a time.
        ++m_changes;
    }

    void UndoLastChange(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        // The count must be positive as well as the history non-empty, because the history also
        // holds steps from before this run.
        if (!d || m_changes <= 0 || !d->GetUndoHistory().CanUndo())
            return;
        --m_changes;
        d->Undo();
        SelectEdges(core);
    }

    void EraseAt(CadViewCore& core, const CPoint2D& point)
    {
        const std::optional<EditPick> pick = PickForEdit(core, point);
        CCadDrawing* d = core.Host().GetDrawing();
        if (!pick || !d || core.IsCurveOnLockedLayer(pick->id))
            return;
        // The commit is opened before the deletion, and the reader gate covers only the deletion
        // itself: its scope ends before Close.
        ModifyCommit commit(*d);
        d->SetUndoAction(UndoAction::Erase);
        {
            CCadDrawing::ReadScope gate(*d);
            d->DeleteCurveById(pick->id);
        }
        commit.Close(core, "Object deleted", "Deleting object", true);
        // The erasure counts for Undo like a trim. An erased edge may stay in m_edgeIds, since
        // BuildCuttingEdges passes over ids that are no longer found or are erased.
        ++m_changes;
        core.RefreshView(false);
    }

    // The longer side of the drawing's extents, for example 400 for a drawing of 400 by 250. It is
    // the size handed on when edges are run on and when an entity's continuation is built.
    double DrawingSize(CadViewCore& core) const
    {
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return 0.0;
        const CRect2D box = curves->GetExtents(false);
        return std::max(box.Width(), box.Height());
    }

    void BuildCuttingEdges(CadViewCore& core, int32_t excluded);
    std::vector<Cut> CutsOf(CCurve& e, bool isEdge);

    std::vector<int32_t> m_edgeIds;
    // Working collection of the cutting edges: created at the first use, then emptied and filled
    // again for each pick.
    std::unique_ptr<CQVKCurves> m_edges;
    std::vector<CPoint2D> m_fence;
    int m_changes = 0;  // changes of this run that its Undo option may take back
};

// Refills m_edges from m_edgeIds. The excluded id is left out; passing -1 leaves out none.
// Trimming excludes the picked entity when it is itself an edge, as it would otherwise be
// intersected with its own path.
void TrimCommand::BuildCuttingEdges(CadViewCore& core, int32_t excluded)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return;
    if (!m_edges)
        m_edges = CQVKCurves::CreateSharingTables(curves);
    m_edges->RemoveAllCurves();
    const double size = DrawingSize(core);
    const bool extended = core.Defaults().impliedExtension != 0;
    for (const int32_t id : m_edgeIds) {
        if (id == excluded)
            continue;
        CCurve* c = curves->FindCurveById(id);
        if (c && !c->IsErased())
            AddTrimBoundary(*c, *m_edges, extended, size);
    }
}

// Where the cutting edges cross e, in order along e, without repeats.
std::vector<Cut> TrimCommand::CutsOf(CCurve& e, bool isEdge)
{
    // Parameters from all sources are gathered unordered and possibly repeated here, and are
    // turned into sorted, distinct cuts only at the end.
    std::vector<PathParam> params;
    const CRect2D box = e.GetExtents();
    const double marginE = -kEndMarginShare * e.GetRelativeTolerance();
    for (int i = 0; m_edges && i < m_edges->GetSize(); ++i) {
        CCurve* edge = m_edges->GetAt(i);
        // Edges whose box does not meet the entity's cannot cut it, which spares the costly path
        // intersection for most of a large edge set.
        if (!edge || !Overlap(edge->GetExtents(), box))
            continue;
        const double marginEdge = -kEndMarginShare * edge->GetRelativeTolerance();
        for (const PathObj* cutter : CuttingPaths(*edge)) {
            std::vector<PathParam> unused;
            IntersectPathsWithMargins(e.GetPath(), cutter, params, unused, marginE, marginEdge, true, false, false);
        }
        if (edge->GetKind() != CurveKind::Polyline)
            continue;
        // The ends of a polyline edge that stop on e cut it too.
        const double near = kEdgeEndShare * ModelLengthTolerance();
        for (int end = 0; end < 2; ++end) {
            CPoint2D p;
            // A closed polyline starts and ends at the same point, so only its end 0 is tested.
            if ((end == 1 && edge->IsClosed()) || !edge->GetEndPoint(end, p))
                continue;
            if (const std::optional<PathParam> at = ParamOnCurve(e, p)) {
                double x = 0.0, y = 0.0;
                // ParamOnCurve may give a position some way off the end, so the distance decides
                // whether the end really stops on the entity. An end that was also found as a
                // crossing is added twice here and merged below.
                if (e.GetPointAtParam(*at, x, y) && PointDistance(p, x, y) < near)
                    params.push_back(*at);
            }
        }
    }
    // An edge is left out of its own cutting edges, so the places where it crosses itself have to
    // be added separately.
    if (isEdge)
        for (const SelfCrossing& crossing : FindCurveSelfIntersections(e, kEndMarginShare * e.GetRelativeTolerance()))
            params.push_back(crossing.param);
    std::vector<Cut> cuts;
    for (const PathParam& p : params) {
        Cut cut{p, {}, LengthAlong(e, p)};
        if (e.GetPointAtParam(p, cut.point.x, cut.point.y))
            cuts.push_back(cut);
    }
    // Sorting has to come first, because std::unique compares neighbours only.
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.along < b.along; });
    // Cuts closer along the entity than the unit tolerance are one.
    const double tol = ModelLengthTolerance();
    cuts.erase(std::unique(cuts.begin(), cuts.end(),
                           [tol](const Cut& a, const Cut& b) { return std::fabs(b.along - a.along) < tol; }),
               cuts.end());
    return cuts;
}

// Removes the piece of the entity between the cuts on either side of the pick. On an open entity
// of length 10 with cuts at 3 and 7, a pick at 2 moves the start to 3, a pick at 8 moves the end
// to 7, and a pick at 5 replaces the entity by the pieces 0 to 3 and 7 to 10. It returns false
// when nothing was trimmed, and the caller then restores the selection.
bool TrimCommand::TrimPicked(CadViewCore& core, const EditPick& pick)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CCurve* e = curves ? curves->FindCurveById(pick.id) : nullptr;
    if (!d || !e || e->IsErased() || !CanBeTrimmed(*e) || core.IsCurveOnLockedLayer(pick.id))
        return false;
    const bool wasEdge = IsEdge(e->id);
    // The edge's own id is excluded here and its self-crossings are asked for in CutsOf instead;
    // both depend on wasEdge.
    BuildCuttingEdges(core, wasEdge ? e->id : -1);
    const std::vector<Cut> cuts = CutsOf(*e, wasEdge);
    const int n = static_cast<int>(cuts.size());
    if (n == 0)
        return false;
    const bool startsAtCut = cuts.front().along < ModelLengthTolerance();
    CPoint2D end;
    const bool endsAtCut =
        e->GetEndPoint(1, end) && PointDistance(cuts.back().point, end) < ModelLengthTolerance() / 2.0;
    // A cut lying on an end of the entity separates nothing, so at least one more cut is needed.
    // With length 10 and cuts at 0 and 10 only, n is 2 with both ends cut, and the trim is
    // refused.
    if ((startsAtCut && n < 2) || (startsAtCut && endsAtCut && n < 3) || (!startsAtCut && endsAtCut && n < 2))
        return false;
    const double pickAlong = LengthAlong(*e, pick.param);
    // c becomes the first cut beyond the pick and b the last one at or before it. With cuts at 3
    // and 7 and a pick at 5, c is 1 and b is 0; a pick exactly on a cut belongs to the piece after
    // it.
    int c = 0;
    while (c < n && cuts[c].along <= pickAlong)
        ++c;
    const int b = c - 1;
    const bool closed = e->IsClosed();
    // A single cut on a closed entity bounds no piece.
    if (closed && n < 2)
        return false;

    // The picked piece counts as the first or last one also when the only cut between it and that
    // end lies on the end itself. Such a piece is trimmed in place, so the entity keeps its id; a
    // middle piece cannot be removed that way.
    const bool firstPiece = b < 0 || (b == 0 && startsAtCut);
    const bool lastPiece = c == n || (c == n - 1 && endsAtCut);
    if (firstPiece || lastPiece) {
        if ((firstPiece && c >= n) || (!firstPiece && b >= n))
            return false;
        // The change is opened before the entity is touched, so that Revert can take back a trim
        // that failed, including one where the first end was already moved.
        const std::unique_ptr<ModifyCommit> change = BeginEntityChange(core, *e);
        if (!change)
            return false;
        bool done = false;
        {
            CCadDrawing::ReadScope gate(*d);
            if (firstPiece) {
                done = TrimStartTo(*e, cuts[c].param) != 0;
                // A closed entity also loses the wrapped piece after its last cut.
                if (done && closed)
                    if (const std::optional<PathParam> at = ParamOnCurve(*e, cuts.back().point))
                        done = TrimEndTo(*e, *at) != 0;
            } else {
                // On a closed entity of length 10 with cuts at 3 and 7, a pick at 8 first brings
                // the end to 7 and then the start to 3, leaving 3 to 7. The picked piece runs
                // through the start point, so both ends have to move.
                done = TrimEndTo(*e, cuts[b].param) != 0;
                if (done && closed)
                    if (const std::optional<PathParam> at = ParamOnCurve(*e, cuts.front().point))
                        done = TrimStartTo(*e, *at) != 0;
            }
        }
        if (!done) {
            change->Revert();
            return false;
        }
        change->Close(core, "Object trimmed", "Trimming object", true);
        AfterChange(e, wasEdge);
        return true;
    }

    // A middle piece: the pieces on both sides of it stay.
    std::unique_ptr<CQVKCurves> pieces = CQVKCurves::CreateSharingTables(curves);
    // The split goes into a collection of its own, so the refusals here and below return before a
    // commit is opened and before anything is added to the drawing.
    if (!SplitAtPositions(*e, *pieces, {cuts[b].param, cuts[c].param}, wasEdge))
        return false;
    // The piece to drop is the one nearest to the picked point, not one at a fixed index, so the
    // order in which the split delivers its pieces does not matter.
    int dropped = -1;
    double nearest = 0.0;
    for (int i = 0; i < pieces->GetSize(); ++i) {
        CCurve* piece = pieces->GetAt(i);
        const std::optional<PathParam> at = piece ? ParamOnCurve(*piece, pick.point) : std::nullopt;
        double x = 0.0, y = 0.0;
        if (!at || !piece->GetPointAtParam(*at, x, y))
            continue;
        const double distance = PointDistance(pick.point, x, y);
        if (dropped < 0 || distance < nearest) {
            dropped = i;
            nearest = distance;
        }
    }
    // With fewer than two pieces, dropping one would leave nothing of the entity.
    if (dropped < 0 || pieces->GetSize() < 2)
        return false;
    pieces->RemoveCurveAt(dropped);
    const int32_t replaced = e->id;
    // The pieces are later found by index from here on. That relies on the deletion leaving the
    // collection's size unchanged and on AppendCurves adding at the end.
    const int firstNew = curves->GetSize();
    ModifyCommit commit(*d);
    d->SetUndoAction(UndoAction::Erase);
    {
        CCadDrawing::ReadScope gate(*d);
        d->DeleteCurveById(replaced);
        curves->AppendCurves(*pieces, false, nullptr, false);
    }
    std::vector<int32_t> pieceIds;
    for (int i = firstNew; i < curves->GetSize(); ++i)
        pieceIds.push_back(curves->GetAt(i)->id);
    commit.Close(core, "Object trimmed", "Trimming object", true);
    // The old pointer is not passed on, as the entity has been deleted; if it was an edge, the ids
    // of its pieces take its place.
    AfterChange(nullptr, wasEdge, replaced, pieceIds);
    return true;
}

// Builds a continuation from one end of the entity, finds where the edges cross it and moves that
// end to the nearest crossing. The entity is not touched until a target is known, so most refusals
// need no Revert.
bool TrimCommand::ExtendPicked(CadViewCore& core, const EditPick& pick)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CCurve* e = curves ? curves->FindCurveById(pick.id) : nullptr;
    if (!d || !e || e->IsErased() || core.IsCurveOnLockedLayer(pick.id) || !e->CanExtend())
        return false;
    const bool wasEdge = IsEdge(e->id);
    // Nothing is excluded here, unlike in trimming: an entity that is itself an edge may be
    // extended until it meets its own path.
    BuildCuttingEdges(core, -1);
    // A scratch curve that is never added to the drawing. MakeExtension uses the pick to choose
    // the end and reports it in atEnd, which MoveEndTo needs later.
    CCurve extension(-1);
    bool atEnd = true;
    if (!extension.MakeExtension(*e, pick.point, pick.param.span, pick.param.t, DrawingSize(core), atEnd))
        return false;
    const double margin = kEndMarginShare * extension.GetRelativeTolerance();
    std::vector<PathParam> params;
    const CRect2D box = extension.GetExtents();
    for (int i = 0; m_edges && i < m_edges->GetSize(); ++i) {
        CCurve* edge = m_edges->GetAt(i);
        if (!edge || !Overlap(edge->GetExtents(), box))
            continue;
        const double marginEdge = kEndMarginShare * edge->GetRelativeTolerance();
        for (const PathObj* cutter : CuttingPaths(*edge)) {
            std::vector<PathParam> unused;
            IntersectPathsWithMargins(extension.GetPath(), cutter, params, unused, margin, marginEdge, true, false,
                                      false);
        }
    }
    // The nearest crossing along the continuation; an edge touching the end itself does not count.
    const double touching = kEndMarginShare * ModelLengthTolerance();
    // With crossings at 0, 4 and 9 along the continuation, 0 is ignored as touching and 4 is
    // chosen. The list is not sorted, so all crossings are looked at.
    std::optional<double> nearest;
    CPoint2D to;
    for (const PathParam& p : params) {
        const double along = LengthAlong(extension, p);
        CPoint2D at;
        if (along > touching && (!nearest || along < *nearest) && extension.GetPointAtParam(p, at.x, at.y)) {
            nearest = along;
            to = at;
        }
    }
    if (!nearest)
        return false;
    const std::unique_ptr<ModifyCommit> change = BeginEntityChange(core, *e);
    if (!change)
        return false;
    bool done = false;
    {
        CCadDrawing::ReadScope gate(*d);
        done = e->MoveEndTo(to, atEnd ? 1 : 0);
    }
    if (!done) {
        change->Revert();
        return false;
    }
    change->Close(core, "Object extended", "Estending object", true);
    AfterChange(e, wasEdge);
    return true;
}

// Treats each crossing of the fence with an entity as a pick at that point. Every successful trim
// is a commit of its own. A fence needs two points; with fewer, nothing happens.
bool TrimCommand::TrimByFence(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves || m_fence.size() < 2)
        return false;
    CCurve fence(-1);
    fence.BeginPolyline(m_fence.front().x, m_fence.front().y);
    for (std::size_t i = 1; i < m_fence.size(); ++i)
        fence.AddPoint(m_fence[i].x, m_fence[i].y);
    const CRect2D fenceBox = fence.GetExtents();
    bool any = false;
    bool again = false;
    // The size is read on every pass, so pieces appended by a split are reached later in the same
    // loop.
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* e = curves->GetAt(i);
        // On a repeat the view test is skipped, as the entity passed it before it was trimmed.
        if (!e || e->IsErased() || (!again && !e->IsDrawnInView()) || !CanBeTrimmed(*e) ||
            !Overlap(e->GetExtents(), fenceBox)) {
            again = false;
            continue;
        }
        std::vector<PathParam> crossings;
        std::vector<PathParam> unused;
        IntersectPathsWithMargins(e->GetPath(), fence.GetPath(), crossings, unused, -geometry_tol::kLength,
                                  -geometry_tol::kLength, true, false, false);
        std::sort(crossings.begin(), crossings.end(), ParamBefore);
        bool trimmed = false;
        for (const PathParam& at : crossings) {
            EditPick pick{e->id, at.span, at, {}};
            if (!e->GetPointAtParam(at, pick.point.x, pick.point.y))
                continue;
            if (TrimPicked(core, pick)) {
                trimmed = true;
                // The other crossings were measured on the shape before the trim and are stale
                // now, so the search stops here and the entity is intersected afresh on the
                // repeat.
                break;
            }
        }
        any = any || trimmed;
        // A shortened entity may still cross the fence: the same place again.
        again = trimmed && crossings.size() > 1;
        // Stepping back cancels the loop's increment, so the same index comes up again. Each
        // repeat needs a successful trim, and an entity with a single crossing is not repeated.
        if (again)
            --i;
    }
    return any;
}

bool TrimCommand::ExtendByFence(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves || m_fence.size() < 2)
        return false;
    curves->CollectIds(m_edgeIds, true, true);
    CCurve fence(-1);
    fence.BeginPolyline(m_fence.front().x, m_fence.front().y);
    for (std::size_t i = 1; i < m_fence.size(); ++i)
        fence.AddPoint(m_fence[i].x, m_fence[i].y);
    const CRect2D fenceBox = fence.GetExtents();
    bool any = false;
    // Extending moves ends in place and adds no entities, so a fixed count is enough here.
    const int count = curves->GetSize();
    for (int i = 0; i < count; ++i) {
        CCurve* e = curves->GetAt(i);
        if (!e || e->IsErased() || !e->IsDrawnInView() || !CanBeTrimmed(*e) || !Overlap(e->GetExtents(), fenceBox))
            continue;
        std::vector<PathParam> crossings;
        std::vector<PathParam> unused;
        IntersectPathsWithMargins(e->GetPath(), fence.GetPath(), crossings, unused, -geometry_tol::kLength,
                                  -geometry_tol::kLength, true, false, false);
        std::sort(crossings.begin(), crossings.end(), ParamBefore);
        for (const PathParam& at : crossings) {
            EditPick pick{e->id, at.span, at, {}};
            // The first crossing that leads to an extension ends the search, so one fence extends
            // an entity at most once even if it crosses it in several places.
            if (e->GetPointAtParam(at, pick.point.x, pick.point.y) && ExtendPicked(core, pick)) {
                any = true;
                break;
            }
        }
    }
    return any;
}

}  // namespace

// Both keywords create the same class; the command id decides which one it acts as. The first step
// given here must match what FirstStep returns for that id, since the step offsets are counted
// from it.
void RegisterTrimCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "TRIM",
                  .commandId = kCommandTrim,
                  .firstStep = kStepTrimObjects,
                  .prompt = kTrimPrompt,
                  .selecting = 1,
                  .selectionFirst = "Select cutting objects: ",
                  .selectionPromptWhole = true,
                  .menu = {.id = 33869, .text = "Trim", .send = MenuSend::Run}},
                 &MakeCommand<TrimCommand>);
    registry.Add({.keyword = "EXTEND",
                  .commandId = kCommandExtend,
                  .firstStep = kStepExtendObject,
                  .prompt = kExtendPrompt,
                  .selecting = 1,
                  .selectionFirst = "Select boundary edges: ",
                  .selectionPromptWhole = true,
                  .menu = {.id = 33871, .text = "Extend", .send = MenuSend::Run}},
                 &MakeCommand<TrimCommand>);
}
