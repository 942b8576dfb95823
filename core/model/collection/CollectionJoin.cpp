// Joining touching pieces into polylines.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/entities/EndPointGrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

bool IsPointOrInfinite(const CCurve& c)
{
    return c.IsInfiniteLine() || c.GetKind() == CurveKind::Point;
}

// A piece another one may be joined to.
bool IsPartnerCandidate(CCurve& c)
{
    return c.GetPath() && !IsPointOrInfinite(c) && !c.IsErased() && !c.IsClosed();
}

// The partners found for the two ends of one entity: start and end are collection indices, -1 for
// none, and startEnd and endEnd tell which end of the partner touches, 0 its start and 1 its end.
struct PartnerSearch {
    int start = -1;
    int startEnd = 0;
    int end = -1;
    int endEnd = 0;
};

// The partner walk over candidates in index order.
void WalkCandidates(const CPoint2D& s, const CPoint2D& e, double tol, const std::vector<std::pair<int, CCurve*>>& cands,
                    PartnerSearch& out)
{
    // The best distance starts at the tolerance and must be beaten, so a gap of exactly tol does
    // not join, a tolerance of 0 joins nothing, and of two equal gaps the earlier candidate wins.
    double bestS = tol;
    double bestE = tol;
    // Each end of the entity against each end of the candidate, in this order.
    const auto offer = [](const CPoint2D& p, const CPoint2D& q, int index, int end, double& best, int& which,
                          int& whichEnd) {
        const double d = std::hypot(p.x - q.x, p.y - q.y);
        if (d < best) {
            best = d;
            which = index;
            whichEnd = end;
        }
    };
    for (const auto& [index, q] : cands) {
        CPoint2D qs, qe;
        if (!q->GetEndPoint(0, qs) || !q->GetEndPoint(1, qe))
            continue;
        offer(s, qs, index, 0, bestS, out.start, out.startEnd);
        offer(s, qe, index, 1, bestS, out.start, out.startEnd);
        offer(e, qs, index, 0, bestE, out.end, out.endEnd);
        offer(e, qe, index, 1, bestE, out.end, out.endEnd);
        // The walk stops once both ends have a partner, even if a later candidate lies closer. The
        // order of the candidates therefore decides the result, and callers must pass them by
        // rising index.
        if (out.start >= 0 && out.end >= 0)
            break;
    }
}

}  // namespace

// Both partners stay -1 when the index has no entity or the entity has no two end points.
void CQVKCurves::FindJoinPartners(double tol, const CRect2D& box, int index, bool laterOnly, int& startPartner,
                                  int& startPartnerEnd, int& endPartner, int& endPartnerEnd)
{
    startPartner = endPartner = -1;
    startPartnerEnd = endPartnerEnd = 0;
    CCurve* p = GetAt(index);
    CPoint2D s, e;
    if (!p || !p->GetEndPoint(0, s) || !p->GetEndPoint(1, e))
        return;
    std::vector<std::pair<int, CCurve*>> cands;
    for (int j = laterOnly ? index + 1 : 0; j < GetSize(); ++j) {
        CCurve* q = GetAt(j);
        if (j == index || !IsPartnerCandidate(*q) || !box.Overlaps(q->GetExtents()))
            continue;
        cands.emplace_back(j, q);
    }
    PartnerSearch found;
    WalkCandidates(s, e, tol, cands, found);
    startPartner = found.start;
    startPartnerEnd = found.startEnd;
    endPartner = found.end;
    endPartnerEnd = found.endEnd;
}

void CQVKCurves::JoinCurves(double tol, bool includeClosed)
{
    WaitUntilNotBusy();
    // Removed entities leave a hole until the end, so that every entity keeps
    // its index for the whole walk; the holes are closed at the end. The
    // partner search reads a grid of the end points instead of the
    // collection; it visits the same candidates in the same order.
    CPieceEnds ends(tol);
    const auto drop = [&](CCurve* c) { ends.Drop(c, m_curves, !m_entitiesNotOwned); };
    ends.PlaceAll(m_curves);

    int i = 0;
    while (i < GetSize() - 1) {
        CCurve* p = m_curves[static_cast<std::size_t>(i)];
        if (!p || !p->GetPath() || IsPointOrInfinite(*p) || p->IsErased() || (!includeClosed && p->IsClosed())) {
            ++i;
            continue;
        }
        CPoint2D s, e;
        if (!p->GetEndPoint(0, s) || !p->GetEndPoint(1, e)) {
            ++i;
            continue;
        }
        CRect2D box = p->GetExtents();
        box.InflatePercent(tol);
        std::vector<std::pair<int, CCurve*>> cands;
        const auto take = [&](const CPieceEnds::Entry& en) {
            CCurve* q = en.item;
            const int at = ends.PlaceOf(q);
            // Partners must have a higher index: an earlier entity has had its turn and has
            // already looked at those after it.
            if (q == p || at <= i || !IsPartnerCandidate(*q) || !box.Overlaps(q->GetExtents()))
                return;
            cands.emplace_back(at, q);
        };
        ends.ForEachNear(s.x, s.y, tol, take);
        ends.ForEachNear(e.x, e.y, tol, take);
        // The grid yields candidates in cell order, and twice when they lie near both ends.
        // Sorting by index restores the order WalkCandidates relies on and brings the duplicates
        // together for removal.
        std::sort(cands.begin(), cands.end());
        cands.erase(std::unique(cands.begin(), cands.end()), cands.end());
        PartnerSearch found;
        WalkCandidates(s, e, tol, cands, found);

        bool closeAfter = false;
        // One partner touches both ends, so it may be joined just once. If it touches with
        // different ends, the two form a ring: P from A to B and Q from B to A join to B, A, B,
        // and the first point is added again below to close it exactly.
        if (found.start >= 0 && found.start == found.end) {
            closeAfter = found.startEnd != found.endEnd;
            found.end = -1;
        }
        if (found.start < 0 && found.end < 0) {
            ++i;
            continue;
        }
        CCurve* sPartner = found.start >= 0 ? m_curves[static_cast<std::size_t>(found.start)] : nullptr;
        CCurve* ePartner = found.end >= 0 ? m_curves[static_cast<std::size_t>(found.end)] : nullptr;
        CCurve* target = p;
        bool replaced = false;
        if (p->GetKind() != CurveKind::Polyline) {
            // The conversion works on a copy, so P keeps its kind and shape when it cannot become
            // a polyline.
            CCurve piece(-1);
            piece.Copy(*p);
            if (!MakePolylinePiece(piece)) {
                ++i;
                continue;
            }
            const int at =
                AddCurveWithStyle(p->layer, p->color, p->linePattern, p->lineweight, p->patternScale, piece.GetPath());
            target = m_curves[static_cast<std::size_t>(at)];
            ends.Place(target, at);
            replaced = true;
        }
        // The grid files a piece by its end points, so the target is taken out while they are
        // still the old ones and entered again once the joins have moved them.
        ends.Leave(target);
        if (ePartner) {
            JoinCurvePair(*target, *ePartner, false, found.endEnd == 1);
            drop(ePartner);
        }
        if (sPartner) {
            JoinCurvePair(*target, *sPartner, true, found.startEnd == 1);
            drop(sPartner);
        }
        CPoint2D first;
        if (closeAfter && target->GetEndPoint(0, first))
            target->AddPoint(first.x, first.y);
        target->InvalidateCache();
        // P goes last, after its style and geometry have been taken over. Its slot becomes a hole
        // that the next round steps past, whereas a polyline that grew in place is tried again
        // until it finds no partner.
        if (replaced)
            drop(p);
        ends.Enter(target);
        // The same index again: P itself, or what followed the replaced entity.
    }
    m_curves.erase(std::remove(m_curves.begin(), m_curves.end(), nullptr), m_curves.end());
}
