// Hand edits of the cutting path (dragged start and entry points) and the
// undo history of the raw path.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/PathSplit.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/collection/CQVKCurves.h"

#include <limits>

namespace {

bool StartOf(CCurve& c, CPoint2D& p)
{
    return c.GetEndPoint(0, p);
}
bool EndOf(CCurve& c, CPoint2D& p)
{
    return c.GetEndPoint(1, p);
}
// The sign matters here: link lines and routes have negative roles, while a contour piece split
// off by hand gets a positive number.
int32_t RoleOf(const CCurve& c)
{
    return c.GetCutAttributes().role;
}
int32_t BubbleOf(const CCurve& c)
{
    return c.GetCutAttributes().bubble;
}
// The elements whose end can be a contour's entry. An ascent leads away from a contour and is left
// out.
bool IsLink(int32_t role)
{
    return role == PathRole::LeadIn || role == PathRole::LeadOut || role == PathRole::Descent;
}

// Role requests of FindChainElement besides exact roles.
constexpr int32_t kAnyContour = 99999;
// Both values are compared with the request, not with an element's own role, so the numbers given
// to contour pieces may grow freely. A role that is asked for exactly must differ from both.
constexpr int32_t kContourOfBubble = 99998;

// The element of the pool that the chain continues with, its start within
// reach of the point: see ReorderPath.
int FindChainElement(const CQVKCurves& pool, const CPoint2D& point, int32_t request, int32_t bubble, bool atOnce,
                     double reach = hotwire_tol::kChain)
{
    int found = -1;
    double best = 1e30;
    for (int i = 0; i < pool.GetSize(); ++i) {
        CCurve& c = *pool.GetAt(i);
        const int32_t role = RoleOf(c);
        const bool wanted = request == kAnyContour        ? PathRole::IsCut(role)
                            : request == kContourOfBubble ? PathRole::IsCut(role) && BubbleOf(c) == bubble
                                                          : role == request;
        if (!wanted)
            continue;
        // Here the part decides and the distance does not: the first element with the wanted role
        // and bubble is taken, and reach has no effect.
        if (atOnce) {
            if (BubbleOf(c) == bubble)
                return i;
            continue;
        }
        CPoint2D s;
        if (!StartOf(c, s))
            continue;
        const double d = PointDistance(s, point);
        // A later element has to be nearer by more than kSamePoint, so among starts that coincide
        // the order in the pool decides and not rounding.
        if (d < best - hotwire_tol::kSamePoint) {
            best = d;
            found = i;
        }
    }
    return found >= 0 && best < reach ? found : -1;
}

// Moves the first (which 0) or last vertex of a polyline element.
void MoveEndVertex(CCurve& c, int which, const CPoint2D& to)
{
    CPointList v;
    if (!c.GetVertices(v) || v.GetSize() == 0)
        return;
    // Vertex numbers serve as grip numbers: with five vertices the last one is grip 4.
    c.MoveGripPoint(to.x, to.y, which == 0 ? 0 : v.GetSize() - 1);
}

}  // namespace

// The history stores raw paths alone, so the home point and the final path are derived again after
// each step. Inline mode skips the final path. Redo needs the same two steps.
bool CCuttingPath::Undo()
{
    if (!m_history.Undo(m_rawPath))
        return false;
    UpdateHomeFromPath();
    if (m_options.mode != PathMode::Inline)
        BuildFinalPath();
    return true;
}

bool CCuttingPath::Redo()
{
    if (!m_history.Redo(m_rawPath))
        return false;
    UpdateHomeFromPath();
    if (m_options.mode != PathMode::Inline)
        BuildFinalPath();
    return true;
}

// Looks for a link that ends at p within the cutting tolerance and returns the bubble of the
// element after it, so the path must be in cutting order. The first such link decides; -1 is
// returned if nothing, or no contour, follows it.
int CCuttingPath::FindBubbleAtPoint(const CPoint2D& p) const
{
    const double tol = CuttingTolerance();
    for (int i = 0; i < m_rawPath.GetSize(); ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        if (!IsLink(RoleOf(c)))
            continue;
        CPoint2D e;
        if (!EndOf(c, e) || PointDistance(e, p) > tol)
            continue;
        CCurve* next = m_rawPath.GetAt(i + 1);
        if (next == nullptr || RoleOf(*next) < 0)
            return -1;
        return BubbleOf(*next);
    }
    return -1;
}

// The end of a descent is its contour side, since descents are made as reversed exit routes.
bool CCuttingPath::GetDescentEnd(int bubble, CPoint2D& p) const
{
    for (int i = 0; i < m_rawPath.GetSize(); ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        if (RoleOf(c) == PathRole::Descent && BubbleOf(c) == bubble)
            return EndOf(c, p);
    }
    return false;
}

// Returns the start of the contour piece, not the end of the link before it; the two may differ
// slightly. The loop begins at 1 because it looks back one element. A lead-out counts as well, as
// it can run straight to the next contour.
bool CCuttingPath::GetLeadInEnd(int bubble, CPoint2D& p) const
{
    for (int i = 1; i < m_rawPath.GetSize(); ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        const int32_t before = RoleOf(*m_rawPath.GetAt(i - 1));
        if (PathRole::IsCut(RoleOf(c)) && BubbleOf(c) == bubble &&
            (before == PathRole::LeadIn || before == PathRole::LeadOut))
            return StartOf(c, p);
    }
    return false;
}

// Uses the same test as GetLeadInEnd. MoveInlineStart needs the count to tell parts entered once,
// where the start to move is unambiguous, from parts entered several times.
int CCuttingPath::CountLeadIns(int bubble) const
{
    int n = 0;
    for (int i = 1; i < m_rawPath.GetSize(); ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        const int32_t before = RoleOf(*m_rawPath.GetAt(i - 1));
        if (PathRole::IsCut(RoleOf(c)) && BubbleOf(c) == bubble &&
            (before == PathRole::LeadIn || before == PathRole::LeadOut))
            ++n;
    }
    return n;
}

// Splits the contour under the point to into two neighbouring elements; from just tells which part
// is being edited. On success to holds the actual split point, which the caller must use from then
// on. The path is out of cutting order afterwards until the links are stretched and ReorderPath
// has run.
bool CCuttingPath::MoveContourStart(const CPoint2D& from, CPoint2D& to)
{
    int r = 0, segment = 0;
    double param = 0.0;
    if (!FindPathElementAt(to, r, segment, param))
        return false;
    CCurve* element = m_rawPath.GetAt(r);
    // A point at an element's end is found as the next element's start; the
    // contour it lies on is the one that ends there.
    if (segment == 0 && param == 0.0 && r > 0) {
        CPoint2D s;
        if (StartOf(*element, s) && PointDistance(s, to) < hotwire_tol::kSamePoint && RoleOf(*element) < 0)
            element = m_rawPath.GetAt(--r);
    }
    if (!PathRole::IsCut(RoleOf(*element)) || BubbleOf(*element) != FindBubbleAtPoint(from)) {
        ReportHotwire(IDS_POINT_NOT_ON_PART, MessageType::Error);
        return false;
    }
    const double length = GetMeasure(*element);
    // A contour shorter than 3 is not split. This is refused without a message, unlike a point off
    // the part.
    if (length < 3.0)
        return false;
    const std::optional<PathProjection> onIt = ProjectPointNearVertex(*element, to.x, to.y, nullptr, 0.0);
    if (!onIt)
        return false;
    // The split point is kept kEndClearance away from both ends, so that neither piece is left
    // with no length.
    double along = GetLengthAtParam(*element, onIt->segment, onIt->param);
    // Measured along the contour: a closed contour's start and end are one point.
    if (along < hotwire_tol::kEndClearance)
        along = hotwire_tol::kEndClearance;
    else if (length - along < hotwire_tol::kEndClearance)
        along = length - hotwire_tol::kEndClearance;
    m_rawPath.InsertCurveCopyAt(r + 1, element);
    // Fetched again, as the insertion may have changed where the elements are stored.
    element = m_rawPath.GetAt(r);
    CCurve* copy = m_rawPath.GetAt(r + 1);
    // Any number of zero or more marks the piece as no link, so StretchLinkLines leaves it alone.
    // A path of 7 elements gives 8, counted after the insertion.
    copy->CutAttributes().role = m_rawPath.GetSize();
    if (!SplitAtDistance(*element, along, *copy)) {
        m_rawPath.RemoveCurveAt(r + 1);
        return false;
    }
    element->GetEndPoint(1, to);
    return true;
}

// Moves each link end that lies at from. The lead-in ends and the lead-out starts at the same
// contour point, so both follow. Contours are passed over, which keeps their shape.
void CCuttingPath::StretchLinkLines(const CPoint2D& from, const CPoint2D& to)
{
    const double tol = CuttingTolerance();
    for (int i = 0; i < m_rawPath.GetSize(); ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        if (RoleOf(c) >= 0)
            continue;
        CPoint2D s, e;
        if (StartOf(c, s) && PointDistance(s, from) <= tol)
            MoveEndVertex(c, 0, to);
        if (EndOf(c, e) && PointDistance(e, from) <= tol)
            MoveEndVertex(c, 1, to);
    }
}

// Rebuilds the cutting order as a chain from the first element, choosing each successor by role
// and position. Take a contour split at P into S-P and P-S, with its links moved to P: the lead-in
// is followed by P-S, S-P is joined to it, and the lead-out starts at P again. It works on copies,
// so a false result leaves the raw path as it was.
bool CCuttingPath::ReorderPath()
{
    if (m_rawPath.GetSize() < 2)
        return false;
    CQVKCurves pool;
    pool.CopyFrom(m_rawPath);
    CQVKCurves chain;
    chain.InsertCurveCopy(pool.GetAt(0), nullptr, CQVKCurves::kCurrentLayer);
    pool.RemoveCurveAt(0);
    while (pool.GetSize() > 0) {
        CCurve& last = *chain.GetAt(chain.GetSize() - 1);
        CPoint2D e;
        if (!EndOf(last, e))
            return false;
        const int32_t role = RoleOf(last);
        int found = -1;
        // Routes down and up meet their contour off it, on the part's safe
        // region, unless the entry was moved onto the contour: those steps are
        // found by part, not by distance, and stay as they were made.
        bool byPart = false;
        // The part that follows comes from m_order. The last ascent of the path empties the pool
        // and ends the loop, so a missing descent at this point means that the chain is broken.
        if (role == PathRole::Ascent) {
            int32_t nextBubble = -1;
            for (std::size_t k = 0; k + 1 < m_order.size(); ++k)
                if (m_order[k] == BubbleOf(last))
                    nextBubble = m_order[k + 1];
            found = FindChainElement(pool, e, PathRole::Descent, nextBubble, true);
            if (found < 0)
                return false;
        } else if (role == PathRole::Descent) {
            // The part's contour: of its pieces, the one that starts nearest.
            found = FindChainElement(pool, e, kContourOfBubble, BubbleOf(last), false,
                                     std::numeric_limits<double>::infinity());
            byPart = true;
        } else if (role < 0) {
            found = FindChainElement(pool, e, kAnyContour, 0, false);
        } else {
            // Links are tried before further contour pieces. At the old start no link is left
            // after stretching, so the search falls through to the piece that begins there.
            found = FindChainElement(pool, e, PathRole::LeadIn, 0, false);
            if (found < 0)
                found = FindChainElement(pool, e, PathRole::LeadOut, 0, false);
            if (found < 0)
                found = FindChainElement(pool, e, PathRole::Ascent, 0, false);
            if (found < 0) {
                const int same = FindChainElement(pool, e, kContourOfBubble, BubbleOf(last), false);
                if (same < 0) {
                    // The contour cut whole: up the part's own route.
                    found = FindChainElement(pool, e, PathRole::Ascent, BubbleOf(last), true);
                    if (found < 0)
                        return false;
                    byPart = true;
                } else {
                    // The second piece becomes part of the contour already in the chain. Its box
                    // and cache still describe the shorter contour and are renewed; the loop then
                    // goes on from the same element with its new end.
                    PathObj* joined = last.GetPath(1);
                    CCurve::AppendPathToPath(pool.GetAt(same)->GetPath(1), joined);
                    last.SetPath(joined, false, -1);
                    last.UpdatePathBox();
                    last.InvalidateCache();
                    pool.RemoveCurveAt(same);
                    continue;
                }
            }
        }
        if (found < 0)
            return false;
        CCurve& next = *pool.GetAt(found);
        // Closes small gaps by moving the link, whichever side it is on: its end when it comes
        // first, its start when it follows a contour. The contours keep their points.
        if (m_options.mode != PathMode::Inline && role != PathRole::Ascent && !byPart) {
            CPoint2D s;
            if (StartOf(next, s) && PointDistance(s, e) > hotwire_tol::kSamePoint) {
                if (role < 0)
                    MoveEndVertex(last, 1, s);
                else
                    MoveEndVertex(next, 0, e);
            }
        }
        chain.InsertCurveCopy(&next, nullptr, CQVKCurves::kCurrentLayer);
        pool.RemoveCurveAt(found);
    }
    m_rawPath.RemoveAllCurves();
    for (int i = 0; i < chain.GetSize(); ++i)
        m_rawPath.InsertCurveCopy(chain.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    m_rawPath.RenumberIds();
    return true;
}

// Moves home, which just stretches the links, or a contour start, which also splits and reorders.
// For copies of the part, applyMode 1 takes those entered at the matching place within 0.2, and 2
// those with a single entry wherever it lies. The raw path is saved first and put back when the
// edit or a reordering fails; the history gets an entry on success alone.
bool CCuttingPath::MoveInlineStart(const CPoint2D& from, const CPoint2D& to, int moveHome, int applyMode)
{
    if (PointDistance(from, to) < CuttingTolerance())
        return false;
    CQVKCurves copy;
    copy.CopyFrom(m_rawPath);
    CPoint2D target = to;
    int b = -1;
    if (moveHome) {
        StretchLinkLines(from, target);
    } else {
        // Must be looked up before the links are stretched: afterwards none of them ends at from.
        b = FindBubbleAtPoint(from);
        if (!MoveContourStart(from, target)) {
            m_rawPath.CopyFrom(copy);
            return false;
        }
        StretchLinkLines(from, target);
        if (!ReorderPath()) {
            m_rawPath.CopyFrom(copy);
            ReportHotwire(IDS_PATH_RESTORED, MessageType::Information);
            return false;
        }
    }
    if (!moveHome && applyMode > 0 && m_duplicatesPresent) {
        if (b < 0) {
            m_rawPath.CopyFrom(copy);
            return false;
        }
        const CCuttingBubble& edited = *m_bubbles.GetAt(b);
        const CRect2D be = edited.m_contour->GetExtents();
        const int n = CountLeadIns(b);
        for (int k = 0; k < m_bubbles.GetSize(); ++k) {
            const CCuttingBubble& other = *m_bubbles.GetAt(k);
            if (k == b || other.m_name != edited.m_name)
                continue;
            const CRect2D ke = other.m_contour->GetExtents();
            // Copies are matched by the lower left corners of their extents. With corners at
            // (10,10) and (210,10), a start at (15,10) is looked for at (215,10).
            const double dx = ke.left - be.left, dy = ke.bottom - be.bottom;
            CPoint2D from2(from.x + dx, from.y + dy), to2(target.x + dx, target.y + dy), c;
            if (!GetLeadInEnd(k, c))
                continue;
            if (applyMode == 1 && PointDistance(c, from2) > 0.2)
                continue;
            if (applyMode == 2) {
                if (n != 1 || CountLeadIns(k) != 1)
                    continue;
                from2 = c;
            }
            // A copy whose start cannot be moved keeps its links, and the others still follow. One
            // reordering after the loop serves them all.
            if (PointDistance(to2, from2) >= hotwire_tol::kUsedPoint && MoveContourStart(from2, to2))
                StretchLinkLines(from2, to2);
        }
        if (!ReorderPath()) {
            m_rawPath.CopyFrom(copy);
            ReportHotwire(IDS_PATH_RESTORED, MessageType::Information);
            return false;
        }
    }
    m_edited = 1;
    m_history.Push(1, m_rawPath);
    if (moveHome)
        m_homePoint = CPoint2D(target.x, target.y);
    if (m_options.mode != PathMode::Inline)
        BuildFinalPath();
    return true;
}

// Splits the contour at the new entry, has a route found to it, and puts that route in place of
// the part's descent and ascent. On failure the old entry is restored in the bubble but the raw
// path is not; that is left to the caller.
bool CCuttingPath::SetEntryPoint(int bubble, const CPoint2D& from, const CPoint2D& to)
{
    CCuttingBubble* b = m_bubbles.GetAt(bubble);
    if (b == nullptr)
        return false;
    CPoint2D at = to;
    if (!MoveContourStart(from, at))
        return false;
    const int wasFixed = b->m_entryFixed;
    const CPoint2D wasEntry = b->m_fixedEntry;
    // Set before the search: FindExitRoute is given just the bubble index, so the new entry has to
    // be stored in the bubble.
    b->m_entryFixed = 1;
    b->m_fixedEntry = at;
    if (!FindExitRoute(bubble) || !b->m_exitRoute) {
        b->m_entryFixed = wasFixed;
        b->m_fixedEntry = wasEntry;
        return false;
    }
    for (int i = 0; i < m_rawPath.GetSize(); ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        if (BubbleOf(c) != bubble)
            continue;
        const int32_t role = RoleOf(c);
        if (role != PathRole::Descent && role != PathRole::Ascent)
            continue;
        // One route serves both ways, reversed for the descent. Copy replaces the element, which
        // is why the role was read before and the three attributes are written again.
        c.Copy(*b->m_exitRoute);
        if (role == PathRole::Descent)
            Reverse(c);
        c.CutAttributes().role = role;
        c.CutAttributes().bubble = bubble;
        c.CutAttributes().level = b->m_level;
    }
    return true;
}

// The counterpart of MoveInlineStart for parts reached by routes. No links are stretched, since
// SetEntryPoint replaces the routes. Copies are matched by the extents of their regions, so just
// outlines take part; applyMode has the same meaning, with the end of the descent as the current
// entry.
bool CCuttingPath::MoveEntryPoint(const CPoint2D& from, const CPoint2D& to, int applyMode)
{
    if (PointDistance(from, to) < CuttingTolerance())
        return false;
    CQVKCurves copy;
    copy.CopyFrom(m_rawPath);
    const int b = FindBubbleAtPoint(from);
    // A failed entry leaves the contour split at the new point: the copy goes back.
    if (b < 0 || !SetEntryPoint(b, from, to)) {
        m_rawPath.CopyFrom(copy);
        return false;
    }
    if (applyMode > 0 && m_duplicatesPresent) {
        const CCuttingBubble& edited = *m_bubbles.GetAt(b);
        for (int k = 0; k < m_bubbles.GetSize(); ++k) {
            const CCuttingBubble& other = *m_bubbles.GetAt(k);
            if (k == b || !other.m_outer || other.m_name != edited.m_name || !other.m_region || !edited.m_region)
                continue;
            const CRect2D be = edited.m_region->GetExtents(), ke = other.m_region->GetExtents();
            const double dx = ke.left - be.left, dy = ke.bottom - be.bottom;
            CPoint2D from2(from.x + dx, from.y + dy), to2(to.x + dx, to.y + dy), c;
            if (!GetDescentEnd(k, c))
                continue;
            if (applyMode == 1 && PointDistance(c, from2) > 0.2)
                continue;
            if (applyMode == 2)
                from2 = c;
            if (PointDistance(to2, from2) >= hotwire_tol::kUsedPoint)
                SetEntryPoint(k, from2, to2);
        }
    }
    if (!ReorderPath()) {
        m_rawPath.CopyFrom(copy);
        ReportHotwire(IDS_PATH_RESTORED, MessageType::Information);
        return false;
    }
    m_edited = 1;
    m_history.Push(1, m_rawPath);
    if (m_options.mode != PathMode::Inline)
        BuildFinalPath();
    return true;
}
