// Part extraction for foam cutting: the entities of a collection turned into
// closed regions with islands, on scratch collections so that the source
// stays as it was.

#include "core/model/parts/PartExtraction.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/parts/ContourAssembly.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/model/parts/KindPartsOps.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr int16_t kContinuousPattern = -3;
constexpr int kSelectMode = 1;

// Shows the wait cursor for the caller's whole run.
void Normalise(CCurve& e)
{
    // Runs on the scratch copies in w1, so the source entities keep their own layer, pattern and
    // hatch. The colour is left alone because BuildRegionsFromContours reads it later for the
    // part's outline and fill.
    e.SetLayer(0);
    e.linePattern = kContinuousPattern;
    SetHatchStyle(e, -1);
}

// Null entries and erased entities are passed over by the extraction loops, so neither reaches a
// part.
bool IsLive(const CCurve* e)
{
    return e && !e->IsErased();
}

// Line pattern continuous, arcs fitted (also on polylines that hold some),
// collinear vertices dropped.
void SmoothPieces(CQVKCurves& pieces)
{
    // Both steps below work with half the model length tolerance, tighter than the full tolerance
    // ConvertCurvedCopy fits its arcs with.
    const double half = ModelLengthTolerance() / 2.0;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        CCurve& e = *pieces.GetAt(i);
        e.linePattern = kContinuousPattern;
        FitArcs(e, half, nullptr, true);
        RemoveCollinearVertices(e, half);
    }
}

}  // namespace

// Curved kinds become their drawn polyline with arcs fitted back in.
void ConvertCurvedCopy(CCurve& e, CQVKCurves& w2)
{
    // The copy goes into w2 first and is then exploded in place, as no target collection is given.
    // The entity passed in stays unchanged.
    const int i = w2.InsertCurveCopy(&e, nullptr, CQVKCurves::kCurrentLayer);
    CCurve& c = *w2.GetAt(i);
    Explode(c, nullptr, nullptr, 1);
    FitArcs(c, ModelLengthTolerance(), nullptr, false);
}

// Texts: their letters as parts, or the letters' pieces.
void ConvertTextCopy(CCurve& e, CQVKCurves& out, bool forParts)
{
    // Explodes a local copy, so the text itself survives. For parts the letters go straight to
    // out; for paths each letter is exploded once more, and a letter that yields nothing (Explode
    // returns 0) is handed over whole instead of being lost.
    CCurve copy(-1);
    copy.Copy(e);
    if (forParts) {
        Explode(copy, &out, nullptr, 1);
    } else {
        CQVKCurves letters;
        Explode(copy, &letters, nullptr, 1);
        for (int i = 0; i < letters.GetSize(); ++i)
            if (Explode(*letters.GetAt(i), &out, nullptr, 1) == 0)
                out.InsertCurveCopy(letters.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    }
}

namespace {

// One normalised copy converted into pieces (w2) or parts (out). False for
// the kinds that are ignored and for regions, which leave regionsOnly as it is.
bool ConvertCopy(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts)
{
    // The handler of the entity's kind does the work and decides where the result goes.
    // ExtractParts uses the answer to see whether contours must be assembled at all;
    // ConvertToPaths ignores it.
    return GetKindPartsOps(e.GetKind()).ConvertForParts(e, w2, out, forParts);
}

bool IsClosedPolyline(CCurve& e)
{
    return e.GetKind() == CurveKind::Polyline && e.IsClosed();
}

// The region area of a copy of the contour; 0 when no region can be made.
double ContourArea(CCurve& contour)
{
    CCurve region(-1);
    if (!MakeRegion(region, contour, false, false, false))
        return 0.0;
    // The absolute value keeps the limits in SplitSelfIntersectingContours independent of the sign
    // GetArea gives.
    return std::abs(GetArea(region));
}

// The contour repaired by shrinking, growing and shrinking its region; true
// with the result in repaired when every step gave one region and the area
// stayed.
bool RepairSpikes(CCurve& contour, CCurve& repaired)
{
    CQVKCurves step;
    CCurve* q = step.AddNewCurve(nullptr);
    if (!MakeRegion(*q, contour, false, false, false))
        return false;
    const double a0 = std::abs(GetArea(*q));
    CCurve current(-1);
    current.Copy(*q);
    // The offsets -0.1, +0.2 and -0.1 add up to zero, so a sound outline returns to about its old
    // place. The first shrink removes outward spikes thinner than about 0.2, the growth past the
    // original line closes inward slits of that width, and the last shrink takes back the extra
    // 0.1.
    for (const double d : {-kSpikeRepairOffset, 2.0 * kSpikeRepairOffset, -kSpikeRepairOffset}) {
        CQVKCurves result;
        current.OffsetRegion(result, d);
        // No region means that the contour vanished, several mean that it broke apart at a narrow
        // neck. Either way the repair is given up and the caller keeps the contour as it was.
        if (result.GetSize() != 1 || result.GetAt(0)->GetKind() != CurveKind::Region)
            return false;
        current.Copy(*result.GetAt(0));
    }
    if (!CopyPathAsPolyline(current, repaired))
        return false;
    // Compares with the area before the first offset: 250.0 turned into 249.2 is accepted, 248.5
    // is refused because more than 1.0 was lost. The polyline must also have come out free of
    // self-crossings.
    return std::abs(std::abs(GetArea(current)) - a0) <= kMaxRepairAreaChange && IsSimpleClosed(repaired);
}

// The asking loop of the contours that still cross themselves: each one
// (until an answer covers the later ones too) is shown; act runs on those
// answered yes and says whether the entity left the collection.
template <class Act>
void AskPerContour(CQVKCurves& c, const std::string& message, uint32_t colour, Act act)
{
    // Starting from No makes the loop ask about the first contour. After a plain Yes or No it asks
    // again for the next one; any other answer stands for all that follow, and only YesToNext
    // among those runs act.
    int answer = PictureAnswer::No;
    for (int i = 0; i < c.GetSize();) {
        CCurve& r = *c.GetAt(i);
        if (answer == PictureAnswer::No || answer == PictureAnswer::Yes) {
            CQVKCurves preview;
            preview.InsertCurveCopy(&r, nullptr, CQVKCurves::kCurrentLayer);
            MarkSelfIntersections(r, preview);
            PictureQuestion q;
            q.caption = "Autointesected contour";
            q.message = message;
            // Offers the answers for later contours only while there is a later contour.
            q.nextCases = i + 1 < c.GetSize();
            q.previewColour = colour;
            q.preview = &preview;
            // The wait cursor of the running extraction is switched off while the question is open
            // and back on once it is answered.
            GetReporter().SetWaitCursor(false);
            answer = GetReporter().AskPictureQuestion(q);
            GetReporter().SetWaitCursor(true);
        }
        // act has to copy what it needs before it returns true, since the entity is removed right
        // after. On removal the next contour moves to index i, so i goes up only when the contour
        // stays.
        const bool yes = answer == PictureAnswer::Yes || answer == PictureAnswer::YesToNext;
        if (yes && act(r))
            c.RemoveCurveAt(i);
        else
            ++i;
    }
}

}  // namespace

// Works through scratch collections: w1 holds copies of the source, w2 their loose pieces, w3 the
// assembled contours, w4 the contours accepted for parts and w5 the outlines of regions that
// already exist. Finished regions go to out directly during conversion; the rest become regions at
// the end.
bool CQVKCurves::ExtractParts(CQVKCurves& out, bool selectedOnly, double tol, bool showMessage, bool multiContour)
{
    WaitCursorScope wait;
    // Has to come before any work: an abort flag still raised from an earlier run would end this
    // one at the check after the assembly.
    ResetPartRunState();
    CQVKCurves w1, w2;
    w1.AppendCurves(*this, selectedOnly, nullptr, false);
    w1.ExplodeBlockInserts();
    bool regionsOnly = true;
    for (int i = 0; i < w1.GetSize(); ++i) {
        CCurve* e = w1.GetAt(i);
        if (!IsLive(e))
            continue;
        Normalise(*e);
        if (ConvertCopy(*e, w2, out, true))
            regionsOnly = false;
    }
    w2.SelectAll(false, kSelectMode);
    // At this point out has received only what the conversion put there directly. Regions built
    // from contours come later and are checked against these through w5.
    out.RemoveDuplicateRegions();
    SmoothPieces(w2);
    if (!regionsOnly) {
        CQVKCurves w3;
        // The pieces are not needed afterwards: the assembly may use them up.
        AssembleContoursUsingUp(w2, w3, tol, multiContour);
        // On a cancel the result is false, but out keeps the regions that the conversion has
        // already put there.
        if (GetPartRunState().abort.IsCancelled())
            return false;
        w3.CleanClosedContours();
        CQVKCurves w4;
        for (int i = 0; i < w3.GetSize();) {
            // Simple contours go straight to w4. What stays in w3 passes through three stages,
            // splitting, repair and confirmation, each moving what it settles to w4; contours
            // still in w3 after that are dropped.
            if (IsSimpleClosed(*w3.GetAt(i))) {
                w4.InsertCurveCopy(w3.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
                w3.RemoveCurveAt(i);
            } else {
                ++i;
            }
        }
        w3.SplitSelfIntersectingContours(w4);
        if (w3.GetSize() > 0)
            w3.FixSpikedContours(w4);
        if (w3.GetSize() > 0)
            w3.ConfirmDirtyContours(w4);
        w4.RemoveDuplicateContours(tol);
        // Takes the outlines of the regions already in out, so that a contour drawn over an
        // existing region does not become a second part. A copy is exploded because the region
        // itself must remain in out; one that yields nothing is compared as it is.
        CQVKCurves w5;
        for (int i = 0; i < out.GetSize(); ++i) {
            CCurve copy(-1);
            copy.Copy(*out.GetAt(i));
            if (Explode(copy, &w5, nullptr, 1) == 0)
                w5.InsertCurveCopy(&copy, nullptr, CQVKCurves::kCurrentLayer);
        }
        w4.RemoveContoursMatching(w5, tol);
        w4.BuildRegionsFromContours(out);
    }
    out.RemoveTinyEntities();
    out.SelectAll(false, kSelectMode);
    if (out.GetSize() == 0 && showMessage)
        GetReporter().ShowMessage(0, kNoPartsMessage, MessageType::Information);
    // Counts everything in out, including what the caller had there before the call.
    return out.GetSize() > 0;
}

// Shares the copying and conversion with ExtractParts but makes paths: no contour assembly, no
// repair, no questions, and open results are kept.
bool CQVKCurves::ConvertToPaths(CQVKCurves& out, double tol, bool showMessage, bool joinClosedToo)
{
    WaitCursorScope wait;
    CQVKCurves w1, w2;
    w1.AppendCurves(*this, false, nullptr, false);
    w1.ExplodeBlockInserts();
    for (int i = 0; i < w1.GetSize(); ++i) {
        CCurve* e = w1.GetAt(i);
        if (!IsLive(e))
            continue;
        Normalise(*e);
        ConvertCopy(*e, w2, out, false);
    }
    w2.SelectAll(false, kSelectMode);
    SmoothPieces(w2);
    // Closed pieces are moved to out before the join, so that JoinCurves sees open pieces only and
    // cannot tie a closed one to a neighbour.
    if (!joinClosedToo) {
        for (int i = 0; i < w2.GetSize();) {
            if (w2.GetAt(i)->IsClosed()) {
                out.InsertCurveCopy(w2.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
                w2.RemoveCurveAt(i);
            } else {
                ++i;
            }
        }
    }
    w2.JoinAndAppendTo(out, tol, joinClosedToo);
    for (int i = 0; i < out.GetSize(); ++i) {
        CCurve& e = *out.GetAt(i);
        CPoint2D a, b;
        // Closes a path whose ends nearly meet. With tol 0.1 a gap of 0.06 gets a closing vertex,
        // while a gap of exactly 0.1 stays open. A path without two readable end points is left
        // alone.
        if (!e.IsClosed() && e.GetEndPoint(0, a) && e.GetEndPoint(1, b) && std::hypot(b.x - a.x, b.y - a.y) < tol)
            AppendClosingVertex(e);
    }
    out.SelectAll(false, kSelectMode);
    if (out.GetSize() == 0 && showMessage)
        GetReporter().ShowMessage(0, kNoPartsMessage, MessageType::Information);
    return out.GetSize() > 0;
}

int CQVKCurves::CollectRegions(CQVKCurves& out, bool selectedOnly)
{
    for (CCurve* c : m_curves)
        if (IsLive(c) && c->GetKind() == CurveKind::Region && (!selectedOnly || c->IsSelected()))
            out.InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
    // The message depends on out as a whole, so regions the caller already had in it suppress it.
    if (out.GetSize() == 0)
        GetReporter().ShowMessage(0, kNoRegionsMessage, MessageType::Information);
    return out.GetSize();
}

void CQVKCurves::ExplodeBlockInserts()
{
    // Each pass explodes the inserts the previous one brought in; a block
    // that inserts itself stops at the depth limit with its last inserts
    // left in place.
    for (int depth = 0; depth < kMaxInsertDepth; ++depth) {
        bool exploded = false;
        // The entities this pass looks at: what it appends waits for the next
        // pass, also when a removal moves it down into the range looked at.
        int left = GetSize();
        for (int i = 0; i < left && i < GetSize();) {
            CCurve* c = GetAt(i);
            if (IsLive(c) && c->GetKind() == CurveKind::Insert) {
                // The pieces are appended to this same collection, and the insert may be removed
                // only after that because Explode still reads it.
                Explode(*c, this, nullptr, 1);
                RemoveCurveAt(i);
                // Take three entities with an insert at index 0 that yields two pieces: after the
                // removal the two old entities are at 0 and 1 and the pieces at 2 and 3. With left
                // now 2, the pieces wait for the next pass.
                --left;
                exploded = true;
                continue;
            }
            ++i;
        }
        if (!exploded)
            return;
    }
}

void CQVKCurves::JoinAndAppendTo(CQVKCurves& out, double tol, bool joinClosedToo)
{
    if (GetSize() == 0)
        return;
    // The join changes this collection itself; out then receives copies, and the joined curves
    // also remain here.
    JoinCurves(tol, joinClosedToo);
    for (CCurve* c : m_curves)
        out.InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
}

void CQVKCurves::BuildRegionsFromContours(CQVKCurves& out)
{
    // The order decides which contour becomes an outline: islands are looked for only among the
    // contours after it, so an enclosing contour has to come before those inside it.
    SortClosedByArea(false);
    for (int i = 0; i < GetSize();) {
        CCurve& p = *GetAt(i);
        if (!IsClosedPolyline(p)) {
            ++i;
            continue;
        }
        CCurve* q = out.AddNewCurve(nullptr);
        if (!MakeRegion(*q, p, false, false, false)) {
            // The entry was added before it was known whether a region can be made, so it is taken
            // out again on failure. The contour stays in this collection and the loop goes on.
            out.RemoveLastCurve();
            ++i;
            continue;
        }
        // Colour and layer must be read before RemoveCurveAt below, after which p no longer refers
        // to this contour.
        q->SetColor(p.color);
        SetFillColor(*q, p.color);
        q->SetLayer(p.GetLayer());
        RemoveCurveAt(i);
        const CRect2D outer = q->GetExtents();
        // Starts at i because the removal has moved the next contour there. A contour that is not
        // taken as an island stays and gets its own turn as an outline.
        for (int j = i; j < GetSize();) {
            CCurve& r = *GetAt(j);
            // An island lies inside the outline, so its box inside the outline's.
            if (IsClosedPolyline(r) && outer.ContainsRect(r.GetExtents()) && IsSimpleClosed(r) &&
                AddIslandIfFits(*q, r, false, false)) {
                RemoveCurveAt(j);
                continue;
            }
            ++j;
        }
    }
}

// Moves simple contours to simpleOut and cuts a self-crossing one at a crossing point into two
// loops, which go back into this collection and are tested like the others. Open contours and
// those that cannot be split stay here for the repair and the questions that follow.
void CQVKCurves::SplitSelfIntersectingContours(CQVKCurves& simpleOut)
{
    const double t = ModelLengthTolerance();
    for (int i = 0; i < GetSize();) {
        CCurve& e = *GetAt(i);
        if (!e.IsClosed()) {
            ++i;
            continue;
        }
        if (IsSimpleClosed(e)) {
            simpleOut.InsertCurveCopy(&e, nullptr, CQVKCurves::kCurrentLayer);
            RemoveCurveAt(i);
            continue;
        }
        const std::vector<SelfCrossing> records = FindCurveSelfIntersections(e, kSplitCrossingMargin);
        // A path goes through a crossing twice, and the split needs both passes, so a single
        // record is not enough.
        if (records.size() < 2) {
            ++i;
            continue;
        }
        SelfCrossing p1 = records[0];
        const std::optional<CPoint2D> x1 = EvalPointAtParam(e, p1.param);
        std::optional<SelfCrossing> p2;
        // Looks for the second pass through the first crossing: the first later record whose point
        // lies within the length tolerance of it. If a point cannot be evaluated no partner is
        // found, and the contour stays whole.
        for (std::size_t k = 1; x1 && k < records.size() && !p2; ++k) {
            const std::optional<CPoint2D> xk = EvalPointAtParam(e, records[k].param);
            if (xk && std::hypot(xk->x - x1->x, xk->y - x1->y) < t)
                p2 = records[k];
        }
        if (!p2) {
            ++i;
            continue;
        }
        SelfCrossing a = p1, b = *p2;
        // The trims below need the earlier pass in a and the later one in b, whichever order the
        // records had.
        if (a.param.t > b.param.t)
            std::swap(a, b);
        // Three pieces: head from the start to a, loop from a to b, tail from b to the end. If a
        // path running from 0 to 8 passes the crossing at 2 and 6, loop is 2 to 6, while 0 to 2
        // and 6 to 8 together form the other loop.
        CCurve head(-1), loop(-1), tail(-1);
        head.Copy(e);
        TrimEndTo(head, a.param);
        loop.Copy(e);
        TrimEndTo(loop, b.param);
        TrimStartTo(loop, a.param);
        tail.Copy(e);
        TrimStartTo(tail, b.param);
        CQVKCurves loops;
        if (loop.IsClosed() && GetMeasure(loop) > t)
            loops.InsertCurveCopy(&loop, nullptr, CQVKCurves::kCurrentLayer);
        // Head or tail is closed by itself when the path starts or ends at the crossing. Otherwise
        // the two are joined where the closed path's start and end meet.
        if (head.IsClosed() && GetMeasure(head) > t) {
            loops.InsertCurveCopy(&head, nullptr, CQVKCurves::kCurrentLayer);
        } else if (tail.IsClosed() && GetMeasure(tail) > t) {
            loops.InsertCurveCopy(&tail, nullptr, CQVKCurves::kCurrentLayer);
        } else {
            CQVKCurves rest;
            rest.InsertCurveCopy(&head, nullptr, CQVKCurves::kCurrentLayer);
            rest.InsertCurveCopy(&tail, nullptr, CQVKCurves::kCurrentLayer);
            rest.JoinAndMoveClosed(loops, t);
        }
        if (loops.GetSize() != 2)
            return;
        // Both loops must be worth keeping: areas of 40 and 5 are split, 40 and 0.3 are not. In
        // the second case the contour stays whole, and its small loop is left to the spike repair.
        if (ContourArea(*loops.GetAt(0)) > kMinSplitLoopArea && ContourArea(*loops.GetAt(1)) > kMinSplitLoopArea) {
            InsertCurveCopy(loops.GetAt(0), nullptr, CQVKCurves::kCurrentLayer);
            InsertCurveCopy(loops.GetAt(1), nullptr, CQVKCurves::kCurrentLayer);
            RemoveCurveAt(i);
            i = 0;
            continue;
        }
        ++i;
    }
}

// Closed results move to out and open ones stay here. The join runs with closed curves left out.
void CQVKCurves::JoinAndMoveClosed(CQVKCurves& out, double tol)
{
    if (GetSize() == 0)
        return;
    JoinCurves(tol, false);
    for (int i = 0; i < GetSize();) {
        if (GetAt(i)->IsClosed()) {
            out.InsertCurveCopy(GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
            RemoveCurveAt(i);
        } else {
            ++i;
        }
    }
}

void CQVKCurves::CleanClosedContours()
{
    const double half = ModelLengthTolerance() / 2.0;
    // A snapshot matched by index. That holds because the loop below changes contours in place and
    // neither adds nor removes any.
    CQVKCurves before;
    before.CopyFrom(*this);
    for (int i = 0; i < GetSize(); ++i) {
        CCurve& p = *GetAt(i);
        CCurve* q = before.GetAt(i);
        if (!p.IsClosed() || !q)
            continue;
        if (!IsSimpleClosed(p))
            RemoveSpikes(p);
        FitArcs(p, half, nullptr, true);
        RemoveCollinearVertices(p, half);
        // The result is kept when it is simple, and also when the contour was not simple before,
        // as there is then no better state to go back to.
        if (IsSimpleClosed(p) || !IsSimpleClosed(*q))
            continue;
        // The clean-up broke a simple contour: repair or take it back.
        if (RemoveSpikes(p))
            continue;
        // The entry keeps its own id through the restore, whichever id the snapshot's copy has.
        const int32_t id = p.id;
        p.Copy(*q);
        p.id = id;
        // Second try from the snapshot, this time without fitting arcs. If the spike removal
        // reports no success again, the contour returns to its state before the clean-up.
        RemoveCollinearVertices(p, half);
        if (!RemoveSpikes(p)) {
            p.Copy(*q);
            p.id = id;
        }
    }
}

void CQVKCurves::FixSpikedContours(CQVKCurves& out)
{
    AskPerContour(*this,
                  "The contour in the 2D Preview has inner and/or outer spikes (dead overimposed paths or "
                  "autointersection).\nDo you want to try to fix them?",
                  0x0000FF, [&out](CCurve& r) {
                      CCurve repaired(-1);
                      // A failed repair leaves the contour in this collection, so
                      // ConfirmDirtyContours asks about it next.
                      if (!RepairSpikes(r, repaired))
                          return false;
                      out.InsertCurveCopy(&repaired, nullptr, CQVKCurves::kCurrentLayer);
                      return true;
                  });
}

void CQVKCurves::ConfirmDirtyContours(CQVKCurves& out)
{
    AskPerContour(*this,
                  "The contour in the 2D Preview has still and/or outer spikes (dead overimposed paths or "
                  "autointersection).\nDo you want to use it to generate Parts anyway?",
                  0xFF0000, [&out](CCurve& r) {
                      // The contour is accepted as it is, crossings included.
                      // BuildRegionsFromContours can still turn it down when MakeRegion fails.
                      out.InsertCurveCopy(&r, nullptr, CQVKCurves::kCurrentLayer);
                      return true;
                  });
}

// Removes the earlier of two equal contours, so the last one stays: from A, B, A2 with A2 equal to
// A, the result is B, A2. After a removal index i already holds the next contour and is tested
// again.
void CQVKCurves::RemoveDuplicateContours(double tol)
{
    for (int i = 0; i < GetSize();) {
        bool removed = false;
        for (int j = i + 1; j < GetSize() && !removed; ++j)
            if (IsSameContour(*GetAt(i), *GetAt(j), tol)) {
                RemoveCurveAt(i);
                removed = true;
            }
        if (!removed)
            ++i;
    }
}

void CQVKCurves::RemoveContoursMatching(CQVKCurves& other, double tol)
{
    for (int i = 0; i < GetSize();) {
        bool match = false;
        for (int k = 0; k < other.GetSize() && !match; ++k)
            match = IsSameContour(*GetAt(i), *other.GetAt(k), tol);
        if (match)
            RemoveCurveAt(i);
        else
            ++i;
    }
}

// Two regions are the same when their extents, areas and centroids agree
// within the length tolerance; of those the first stays. Regions are met in
// order of their left edges, so each is compared only with those whose left
// edge is within the tolerance of its own, not with every other.
void CQVKCurves::RemoveDuplicateRegions()
{
    const double t = ModelLengthTolerance();
    struct Seen {
        CRect2D box;
        double area = 0.0;
        std::optional<CPoint2D> centroid;
    };
    const std::size_t n = m_curves.size();
    // Runs parallel to m_curves; an entry without a value marks an entity that is not a region and
    // is never removed here.
    std::vector<std::optional<Seen>> seen(n);
    // Regions by their left edge; an edge that is no number matches none.
    std::vector<std::size_t> byLeft;
    for (std::size_t i = 0; i < n; ++i) {
        CCurve& c = *m_curves[i];
        if (c.GetKind() != CurveKind::Region)
            continue;
        seen[i] = Seen{c.GetExtents(), std::abs(GetArea(c)), std::nullopt};
        if (std::isfinite(seen[i]->box.left))
            byLeft.push_back(i);
    }
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&](std::size_t a, std::size_t b) { return seen[a]->box.left < seen[b]->box.left; });
    // The centroid is worked out on first use and kept, so only regions whose box and area already
    // agree with another's cost this step.
    const auto centroidOf = [&](std::size_t i) {
        if (!seen[i]->centroid)
            seen[i]->centroid = GetRegionCentroid(*m_curves[i]);
        return *seen[i]->centroid;
    };
    std::vector<bool> removed(n, false);
    std::size_t removedCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!seen[i] || removed[i] || !std::isfinite(seen[i]->box.left))
            continue;
        const Seen& a = *seen[i];
        // Jumps to the first region whose left edge can still match. For a left edge of 5.00 and a
        // tolerance of 0.01 the walk covers 4.99 to 5.01 and then stops.
        auto it = std::lower_bound(byLeft.begin(), byLeft.end(), a.box.left - t,
                                   [&](std::size_t k, double v) { return seen[k]->box.left < v; });
        for (; it != byLeft.end() && seen[*it]->box.left <= a.box.left + t; ++it) {
            const std::size_t j = *it;
            // Skips the region itself and pairs already compared from the other side, so the first
            // in collection order survives. Removed regions do not compare either: with tolerance
            // 0.01 and copies shifted by 0, 0.008 and 0.016, the second goes and the third stays.
            if (j <= i || removed[j])
                continue;
            const Seen& b = *seen[j];
            // Edges may differ by the tolerance, areas by ten times its square: with 0.01 that is
            // 0.001.
            bool same = std::abs(a.box.left - b.box.left) <= t && std::abs(a.box.right - b.box.right) <= t &&
                        std::abs(a.box.top - b.box.top) <= t && std::abs(a.box.bottom - b.box.bottom) <= t &&
                        std::abs(a.area - b.area) <= kTinyBoxFactor * t * t;
            if (same) {
                const CPoint2D ca = centroidOf(i), cb = centroidOf(j);
                same = std::hypot(cb.x - ca.x, cb.y - ca.y) <= t;
            }
            if (same) {
                removed[j] = true;
                ++removedCount;
            }
        }
    }
    if (removedCount == 0)
        return;
    // Waits before the array is changed; everything up to here only read it.
    WaitUntilNotBusy();
    std::size_t kept = 0;
    // Closes the gaps in one pass and keeps the order of the survivors. A removed region is
    // deleted only when this collection owns its entities; otherwise just the pointer is dropped.
    for (std::size_t i = 0; i < n; ++i) {
        if (!removed[i])
            m_curves[kept++] = m_curves[i];
        else if (!m_entitiesNotOwned)
            delete m_curves[i];
    }
    m_curves.resize(kept);
}

void CQVKCurves::RemoveTinyEntities()
{
    const double t = ModelLengthTolerance();
    for (int i = 0; i < GetSize();) {
        const CRect2D box = GetAt(i)->GetExtents();
        // The test uses the box area, so a straight horizontal or vertical line goes whatever its
        // length. With a tolerance of 0.01 the limit is 0.001: a box of 0.02 by 0.04 is dropped,
        // one of 0.02 by 0.06 stays.
        if (std::abs(box.Width() * box.Height()) < kTinyBoxFactor * t * t)
            RemoveCurveAt(i);
        else
            ++i;
    }
}
