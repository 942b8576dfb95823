/*
 * Reworks the selected entities in two ways: it joins open pieces into fewer polylines, or fits
 * arcs into their vertices. Both functions collect the selection, work on copies and compare or
 * check the result before they open a ModifyCommit. A return of -1 therefore comes before any
 * geometry in the drawing has changed. The joining uses core.pasteBuffer as its workspace, so
 * whatever was in that buffer is lost.
 */
#include "cad/commands/draw/ConnectLines.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityEditOps.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "core/model/collection/CQVKCurves.h"

#include <memory>
#include <vector>

namespace {

// BreakAtIntersections: the crossings with other entities.
constexpr int kCrossingsWithOthers = 1;
// The progress window is updated after this many entities.
constexpr int kProgressEvery = 500;

// A closed entity has no ends to join, and one without a path has nothing to lengthen.
bool IsOpenPiece(CCurve& c)
{
    return !c.IsErased() && c.GetPath() && !c.IsClosed();
}

// Gaps and crossings up to t: every open piece lengthened by t at both ends
// and broken where the pieces cross; the bits shorter than 2t and the loose
// ends left over go, the rest is joined within t and the open ends are
// shortened by t again.
void CloseGapsAndCrossings(CQVKCurves& pieces, double t)
{
    for (int i = 0; i < pieces.GetSize(); ++i)
        if (CCurve* c = pieces.GetAt(i); c && IsOpenPiece(*c)) {
            // With t = 0.5, two lines that each stop 0.3 short of their common corner now run 0.2
            // past it and cross there. Breaking at the crossing leaves two tails of 0.2, under the
            // 2t = 1.0 limit, which the removal below takes away.
            c->Lengthen(t, false);
            c->Lengthen(t, true);
        }
    pieces.SelectAll(true, 0);
    pieces.BreakAtIntersections(kCrossingsWithOthers, true, true, 1, false, false, false);
    pieces.RemoveSmallCurves(2.0 * t);
    pieces.RemoveLooseEntities(1, 2.0 * t);
    pieces.JoinCurves(t, false);
    // The size is read afresh, since breaking and joining change the number of pieces. A piece
    // that became closed has no lengthened end left, so it is not shortened.
    for (int i = 0; i < pieces.GetSize(); ++i)
        if (CCurve* c = pieces.GetAt(i); c && IsOpenPiece(*c)) {
            c->Lengthen(-t, false);
            c->Lengthen(-t, true);
        }
}

}  // namespace

int ConnectSelectedLines(CadViewCore& core, double tolerance)
{
    CCadDrawing* drawing = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!drawing || !curves)
        return -1;
    CQVKCurves& pieces = core.pasteBuffer;
    pieces.RemoveAllCurves();
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c || !c->IsSelected())
            continue;
        if (!IsOpenPiece(*c)) {
            // Deselected so that DeleteSelected below spares it: it takes no part in the joining
            // and must stay in the drawing.
            c->SetSelected(false, 0);
            continue;
        }
        CCurve* copy = pieces.AddNewCurve(nullptr);
        copy->Copy(*c);
        if (c->GetKind() != CurveKind::Polyline && !ConvertToPolyline(*copy)) {
            pieces.RemoveCurveAt(pieces.GetSize() - 1);
            continue;
        }
        copy->SetId(c->id);
    }
    const int before = pieces.GetSize();
    // Ends that already meet are joined first. If that yields a single closed outline, lengthening
    // is skipped, as no gap is left.
    pieces.JoinCurves(ModelLengthTolerance(), false);
    const bool oneClosed = pieces.GetSize() == 1 && pieces.GetAt(0)->IsClosed();
    // The sign is ignored, so -0.5 works like 0.5. A value no larger than the model tolerance
    // leaves it at the plain join above.
    const double t = std::fabs(tolerance);
    if (pieces.GetSize() > 0 && !oneClosed && t > ModelLengthTolerance())
        CloseGapsAndCrossings(pieces, t);
    int after = 0;
    for (int i = 0; i < pieces.GetSize(); ++i)
        if (CCurve* c = pieces.GetAt(i); c && !c->IsErased() && c->GetPath())
            ++after;
    // The count must drop: five pieces becoming two is a success, three remaining three is not.
    // Breaking at crossings can even raise it.
    if (after >= before || after == 0) {
        pieces.RemoveAllCurves();
        core.Print("No lines connected");
        return -1;
    }
    ModifyCommit commit(*drawing);
    {
        CCadDrawing::ReadScope reading(*drawing);
        // The originals go before the copies come in, and the copies are deselected, so the
        // deletion cannot reach the new entities.
        drawing->DeleteSelected(false);
        for (int i = 0; i < pieces.GetSize(); ++i)
            if (CCurve* c = pieces.GetAt(i); c && !c->IsErased() && c->GetPath()) {
                c->SetSelected(false, 0);
                curves->InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
            }
    }
    commit.Close(core,
                 FormatText("Connected %i lines in %i lines",
                            {MessageArg{static_cast<long long>(before)}, MessageArg{static_cast<long long>(after)}}),
                 FormatText("Connection of %i lines in %i lines",
                            {MessageArg{static_cast<long long>(before)}, MessageArg{static_cast<long long>(after)}}),
                 true);
    core.ClearDynamicElements();
    return after;
}

int ConvertSelectedToArcs(CadViewCore& core, double tolerance, bool onlyPolylines)
{
    CCadDrawing* drawing = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!drawing || !curves)
        return -1;
    // Entry k here belongs to entry k of results; a null result means the entity is left alone.
    std::vector<CCurve*> chosen;
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (c && c->IsSelected() && !c->IsErased() && (!onlyPolylines || c->GetKind() == CurveKind::Polyline))
            chosen.push_back(c);
    }
    if (chosen.empty()) {
        core.Print("Cannot apply conversion to the selected objects");
        return -1;
    }
    // The work is done on copies: a cancel leaves the drawing untouched.
    std::vector<std::unique_ptr<CCurve>> results(chosen.size());
    // A cancel left over from an earlier run would otherwise stop this one at once.
    ProgressCancelToken().Reset();
    GetReporter().BeginProgress("");
    bool cancelled = false;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        // At 0, 500, 1000 and so on. Pumping messages lets a click on cancel arrive during the
        // loop.
        if (k % kProgressEvery == 0) {
            GetReporter().SetProgress(static_cast<int>(k), static_cast<int>(chosen.size()));
            GetReporter().PumpMessages();
        }
        if (ProgressCancelToken().IsCancelled()) {
            cancelled = true;
            break;
        }
        auto copy = std::make_unique<CCurve>();
        copy->Copy(*chosen[k]);
        const int16_t kind = copy->GetKind();
        if (kind != CurveKind::Polyline && kind != CurveKind::Region && !ConvertToPolyline(*copy))
            continue;
        FitArcs(*copy, tolerance);
        if (copy->GetKind() != CurveKind::Region)
            RemoveCollinearVertices(*copy, tolerance);
        results[k] = std::move(copy);
    }
    // Catches a cancel that came while the last entity was being worked on, after the loop's own
    // test.
    if (ProgressCancelToken().IsCancelled())
        cancelled = true;
    GetReporter().EndProgress();
    if (cancelled) {
        core.Print("Action cancelled");
        return -1;
    }
    ModifyCommit commit(*drawing);
    {
        CCadDrawing::ReadScope reading(*drawing);
        CUndoStep* step = drawing->GetCurrentStep();
        if (step)
            step->SetAction(UndoAction::Modify);
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            if (!results[k])
                continue;
            // Recorded before Copy overwrites the entity, so that undo gets the old state.
            if (step)
                step->RecordCurve(chosen[k], 1);
            // Id and layer are saved and set again after Copy, so the entity keeps both.
            const int32_t id = chosen[k]->id;
            const int16_t layer = chosen[k]->GetLayer();
            chosen[k]->Copy(*results[k]);
            chosen[k]->SetId(id);
            chosen[k]->SetLayer(layer);
        }
    }
    const std::string text =
        FormatText("Conversion of %i objects", {MessageArg{static_cast<long long>(chosen.size())}});
    commit.Close(core, text, text, true);
    return static_cast<int>(chosen.size());
}
