/*
 * Moves, turns, mirrors and scales the selected entities, either staged for a preview or committed
 * to the drawing as an undoable edit. A simple change is a function wrapped in a SelectionChange,
 * so the preview and the commit run the same operation. A general transform goes through
 * ApplyTransform instead, because it may replace an entity by others. The committing functions
 * list the selection, print the count, open a commit, change the entities under a read scope,
 * close the commit and then bring dimensions and grips up to date.
 */
#include "cad/commands/modify/TransformSelection.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kGripLimit = 10;

// Pointers are gathered before any change, so loops over the result do not meet entities that the
// change itself appends to the collection. Null and erased entries are left out, and the result
// may be empty.
std::vector<CCurve*> SelectedEntities(CQVKCurves& curves)
{
    std::vector<CCurve*> out;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (CCurve* c = curves.GetAt(i); c && !c->IsErased() && c->IsSelected())
            out.push_back(c);
    return out;
}

std::string Counted(const char* format, int n)
{
    return FormatText(format, {MessageArg{static_cast<long long>(n)}});
}

// Dimensions follow when the entities themselves have changed; copying leaves the originals in
// place, so those callers pass false.
void AfterTransform(CQVKCurves& curves, bool dimensionsFollow)
{
    if (dimensionsFollow)
        curves.RegenAssociatedDimensions(1, nullptr);
    curves.LimitGrips(kGripLimit);
}

// The point holds a displacement for a move, but the centre or base point for a rotation or
// scaling. A move by (10, 5) leaves the point (10, 5) and the value 0.
void Remember(CadViewCore& core, int32_t commandId, const CPoint2D& point, double value)
{
    TransformDefaults& t = core.Transforms();
    t.lastTransformId = commandId;
    t.lastTransformPoint = point;
    t.lastTransformValue = value;
}

// Copies of the selection, appended, turned or scaled by place, and left
// unselected; the originals stay selected.
void AppendTransformedCopies(CQVKCurves& curves, const std::vector<CCurve*>& sources,
                             const std::function<void(CCurve&)>& place)
{
    for (CCurve* source : sources) {
        CCurve* copy = curves.AddNewCurve(nullptr);
        // The id that AddNewCurve gave is saved and put back after Copy, so the new entity ends
        // with its own id and not one taken over from the source.
        const int32_t id = copy->id;
        copy->Copy(*source);
        copy->id = id;
        place(*copy);
        copy->SetSelected(false, 1);
    }
}

// The change applied to the selection inside commit: whole records kept
// for the entities changed in place (moving, turning or scaling back does
// not give every coordinate back to the last bit, and a revert must), or the
// changed copies appended.
void ApplySelectionChange(CCadDrawing& d, CQVKCurves& curves, ModifyCommit& commit,
                          const std::vector<CCurve*>& selected, const SelectionChange& change)
{
    CCadDrawing::ReadScope reading(d);
    if (change.copy) {
        AppendTransformedCopies(curves, selected, change.apply);
        return;
    }
    // The change must go to the entity that Modify returns, since that call is what keeps the
    // record for a revert; when it returns null, the entity is skipped.
    for (CCurve* c : selected)
        if (CCurve* live = commit.Commit().Modify(c->id))
            change.apply(*live);
}

}  // namespace

SelectionChange Displacement(double dx, double dy)
{
    return {false, [dx, dy](CCurve& c) { c.MoveCurve(dx, dy); }};
}

SelectionChange Rotation(const CPoint2D& centre, double angle, bool copy)
{
    return {copy, [centre, angle](CCurve& c) { c.Rotate(centre, angle); }};
}

SelectionChange Reflection(const CPoint2D& a, const CPoint2D& b, bool copy)
{
    return {copy, [a, b](CCurve& c) { c.Mirror(a, b); }};
}

std::optional<SelectionChange> Scaling(const CPoint2D& base, double factor, bool copy)
{
    // The first test is negated so that NaN is refused too; infinity passes it and is stopped by
    // the second. The size is what counts, so a factor of -2 is judged like 2.
    if (!(std::fabs(factor) > kSmallestScaleFactor) || !std::isfinite(factor))
        return std::nullopt;
    return SelectionChange{copy, [base, factor](CCurve& c) { c.Scale(base, factor); }};
}

void StageSelectionChange(CadViewCore& core, const SelectionChange& change, StagedEdit& edit)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return;
    for (CCurve* c : SelectedEntities(*curves))
        change.apply(change.copy ? edit.AddCopy(*c) : edit.Modify(*c));
}

void StageSelectionTransform(CadViewCore& core, const CTransform2D& transform, StagedEdit& edit)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return;
    // ApplyTransform can erase an entity and append pieces in its place, so it runs on a working
    // collection and the outcome is read off afterwards. The ids are kept so that each result
    // finds its live entity.
    const std::unique_ptr<CQVKCurves> work = CQVKCurves::CreateSharingTables(curves);
    for (CCurve* c : SelectedEntities(*curves))
        work->AppendCurveKeepId(c);
    const int n = work->GetSize();
    // No undo step is given, as nothing is recorded for a preview. The bound is the starting
    // count, so appended pieces are not transformed twice.
    for (int i = 0; i < n; ++i)
        work->GetAt(i)->ApplyTransform(transform, work.get(), nullptr, n);
    for (int i = 0; i < work->GetSize(); ++i) {
        const CCurve* mapped = work->GetAt(i);
        // Entries from n on are pieces that the transform added. With three entities selected and
        // the second replaced by two pieces, the collection grows from 3 to 5: index 1 is erased
        // and staged as removed, 3 and 4 are staged as new, 0 and 2 as modified.
        if (i >= n) {
            if (!mapped->IsErased())
                edit.AddCopy(*mapped);
            continue;
        }
        const CCurve* live = curves->FindCurveById(mapped->id);
        if (!live)
            continue;
        if (mapped->IsErased())
            edit.Remove(live->id);
        else
            edit.Modify(*live).Copy(*mapped);
    }
}

CTransform2D ScalingXY(const CPoint2D& base, double sx, double sy)
{
    CTransform2D transform;
    transform.ScaleAbout(base, sx, sy);
    return transform;
}

bool IsPointEntry(const std::string& text)
{
    // By this test 10,5 and @20<30 are points; 45 and empty text are not.
    return text.find_first_of(",<@") != std::string::npos;
}

bool SelectionOnLockedLayer(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return false;
    for (const CCurve* c : SelectedEntities(*curves))
        if (core.IsCurveOnLockedLayer(c->id))
            return true;
    return false;
}

void PrintRefusal(CadViewCore& core)
{
    core.Print("Impossible to apply the command");
}

CRect2D SelectionExtents(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return CRect2D();
    // Measured on copies, so the extents of the live collection are not recalculated.
    const std::unique_ptr<CQVKCurves> copies = CQVKCurves::CreateSharingTables(curves);
    copies->AppendCurves(*curves, true, nullptr, false);
    copies->RecalcExtents(false);
    return copies->GetExtentsRect();
}

CQVKCurves& FillRubberBand(CadViewCore& core)
{
    CQVKCurves& band = core.movePreview1;
    // Emptied first, so a second fill replaces the copies; without curves the band is returned
    // empty.
    band.RemoveAllCurves();
    if (CQVKCurves* curves = core.GetCurves())
        band.AppendCurves(*curves, true, nullptr, false);
    return band;
}

void MoveSelected(CadViewCore& core, double dx, double dy)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return;
    curves->SetAllGeometryChanged(false);
    const std::vector<CCurve*> selected = SelectedEntities(*curves);
    const int n = static_cast<int>(selected.size());
    core.Print(Counted("Moved %i objects", n));
    ModifyCommit commit(*d);
    ApplySelectionChange(*d, *curves, commit, selected, Displacement(dx, dy));
    commit.Close(core, std::string(), Counted("Moving %i objects", n), false);
    Remember(core, 64, CPoint2D(dx, dy), 0.0);
    AfterTransform(*curves, true);
}

namespace {

// What a rotation or mirror says.
struct TransformTexts {
    // Each text has one %i for the number of selected entities. The first two are printed, the
    // last two go to commit.Close.
    const char* done;
    const char* copied;
    const char* undoText;
    const char* undoCopyText;
};

// The selection changed in one transaction, or changed copies appended;
// false without a drawing.
bool TransformSelectedEntities(CadViewCore& core, const SelectionChange& change, const TransformTexts& t)
{
    const bool copy = change.copy;
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return false;
    curves->SetAllGeometryChanged(false);
    const std::vector<CCurve*> selected = SelectedEntities(*curves);
    const int n = static_cast<int>(selected.size());
    core.Print(Counted(copy ? t.copied : t.done, n));
    ModifyCommit commit(*d);
    ApplySelectionChange(*d, *curves, commit, selected, change);
    commit.Close(core, std::string(), Counted(copy ? t.undoCopyText : t.undoText, n), false);
    return true;
}

}  // namespace

void RotateSelected(CadViewCore& core, const CPoint2D& centre, double angle, bool copy)
{
    const TransformTexts rotate{"Rotated %i objects", "Copied and rotated %i objects", "Rotating %i objects",
                                "Copying and rotating %i objects"};
    // False means that nothing was changed, so the remembered transform stays; true also means
    // that the curves exist, which the dereference below relies on.
    if (!TransformSelectedEntities(core, Rotation(centre, angle, copy), rotate))
        return;
    Remember(core, 65, centre, angle);
    AfterTransform(*core.GetCurves(), !copy);
}

void MirrorSelected(CadViewCore& core, const CPoint2D& a, const CPoint2D& b, bool copy)
{
    const TransformTexts mirror{"Mirrored %i objects", "Copied and mirrored %i objects", "Mirroring of %i objects",
                                "Copying and mirroring %i objects"};
    if (!TransformSelectedEntities(core, Reflection(a, b, copy), mirror))
        return;
    TransformDefaults& t = core.Transforms();
    t.lastTransformId = 29;
    t.lastTransformPoint = a;
    AfterTransform(*core.GetCurves(), !copy);
}

bool ScaleSelected(CadViewCore& core, const CPoint2D& base, double factor, bool copy)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return false;
    // The factor is checked before the commit opens, so a refused one leaves no undo step.
    const std::optional<SelectionChange> scaling = Scaling(base, factor, copy);
    if (!scaling) {
        PrintRefusal(core);
        return false;
    }
    curves->SetAllGeometryChanged(false);
    const std::vector<CCurve*> selected = SelectedEntities(*curves);
    const int n = static_cast<int>(selected.size());
    core.Print(Counted(copy ? "Copied and scaled %i objects" : "Scaled %i objects", n));
    ModifyCommit commit(*d);
    ApplySelectionChange(*d, *curves, commit, selected, *scaling);
    commit.Close(core, std::string(), Counted(copy ? "Copying and scaling %i objects" : "Scaling %i objects", n),
                 false);
    Remember(core, 66, base, factor);
    AfterTransform(*curves, !copy);
    return true;
}

bool ScaleSelectedXY(CadViewCore& core, const CPoint2D& base, double sx, double sy)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return false;
    if (!(std::fabs(sx) > kSmallestScaleFactor) || !(std::fabs(sy) > kSmallestScaleFactor) || !std::isfinite(sx) ||
        !std::isfinite(sy)) {
        PrintRefusal(core);
        return false;
    }
    if (SelectionOnLockedLayer(core))
        return false;
    curves->SetAllGeometryChanged(false);
    const std::vector<CCurve*> selected = SelectedEntities(*curves);
    const int n = static_cast<int>(selected.size());
    core.Print(Counted("Scaled %i objects", n));
    // The general transform records each entity in the step, and a polyline
    // with arcs that it replaces by pieces is erased under the step.
    const CTransform2D transform = ScalingXY(base, sx, sy);
    ModifyCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::EraseModify);
    {
        CCadDrawing::ReadScope reading(*d);
        // The list was made before the loop, so pieces appended to curves on the way are not
        // scaled again.
        for (CCurve* c : selected)
            c->ApplyTransform(transform, curves, step, n);
    }
    commit.Close(core, std::string(), Counted("Scaling %i objects", n), false);
    AfterTransform(*curves, true);
    return true;
}
