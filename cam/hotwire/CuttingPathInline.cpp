// Path creation, the inline cutting path (mode 0) and the dwell points.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CandidateIndex.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/PathSplit.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityProjection.h"
#include "platform/base/ProgressPort.h"

#include <algorithm>
#include <cmath>

namespace {

// An element's box may miss a point projected on it by a few rounding steps:
// boxes this little farther than the best projection are still projected on.
constexpr double kBoxRoom = 1e-9;

bool StartOf(CCurve& c, CPoint2D& p)
{
    return c.GetEndPoint(0, p);
}
bool EndOf(CCurve& c, CPoint2D& p)
{
    return c.GetEndPoint(1, p);
}

// An element of the raw path as FindPathElementAt reads it.
PathElementIndex::Element IndexedElement(CCurve& c)
{
    PathElementIndex::Element e;
    e.ends = StartOf(c, e.start) && EndOf(c, e.end);
    if (e.ends)
        e.box = c.GetExtents();
    return e;
}

}  // namespace

bool CCuttingPath::CreatePath()
{
    if (m_blockNeedsSizing && m_bubbles.GetSize() > 0) {
        const CRect2D e = GetBubblesExtents();
        const double m = GetBlockMargin();
        m_blockWidth = e.Width() + 2 * m - m_kerf;
        m_blockHeight = e.Height() + 2 * m - m_kerf;
        SetFoamBlock(CRect2D(0.0, m_blockHeight, m_blockWidth, 0.0), 0);
    }
    m_ownCancel.Reset();
    bool ok = false;
    switch (m_options.mode) {
    case PathMode::Inline: ok = CreatePathInline(); break;
    case PathMode::TopDown: ok = CreatePathTopDown(); break;
    case PathMode::SmartGrid: ok = CreatePathSmartGrid(); break;
    default: return false;
    }
    m_progress.reset();
    if (Cancelled()) {
        Reset();
        return false;
    }
    // A history that still held an earlier creation would bring back paths
    // whose bubble indexes belong to other bubbles.
    ResetHistory();
    return ok && CheckAllCut();
}

CRect2D CCuttingPath::GetBubblesExtents() const
{
    CRect2D all;
    bool any = false;
    for (int i = 0; i < m_bubbles.GetSize(); ++i) {
        CCurve* c = m_bubbles.GetAt(i)->m_contour.get();
        if (c == nullptr || c->GetKind() == 0)
            continue;
        const CRect2D e = c->GetExtents();
        if (any)
            all.Union(all, e);
        else
            all = e;
        any = true;
    }
    return all;
}

std::vector<std::string> CCuttingPath::UncutBubbleNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_bubbles.GetSize(); ++i)
        if (!m_bubbles.GetAt(i)->m_cut)
            names.push_back(m_bubbles.GetAt(i)->m_name);
    return names;
}

bool CCuttingPath::CheckAllCut()
{
    const std::vector<std::string> names = UncutBubbleNames();
    if (names.empty())
        return true;
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + n;
    ReportHotwire(IDS_PARTS_LEFT_OUT, MessageType::Warning, list);
    return false;
}

void CCuttingPath::BuildDwellPoints()
{
    // A corner's dwell point is the candidate that the walk through the list
    // keeps: each one nearer by the improvement than the one kept so far
    // replaces it. The tree gives the next such candidate at once.
    CandidateTree tree;
    if (m_inlineSearch == InlineSearch::SpatialIndex) {
        std::vector<CandidateTree::Entry> entries;
        int32_t order = 0;
        for (const auto& c : m_candidatePoints)
            entries.push_back({c->x, c->y, order++, 0});
        tree.Build(std::move(entries));
    }
    for (const auto& corner : m_cornerPoints) {
        const CPoint2D target(corner->x - m_partsOffsetX, corner->y - m_partsOffsetY);
        CPoint2D best(0.0, 0.0);
        double bestDistance = 1e30;
        if (m_inlineSearch == InlineSearch::SpatialIndex) {
            int32_t after = -1;
            while (const std::optional<CandidateTree::Found> next =
                       tree.FindFirstWithin(target.x, target.y, bestDistance - hotwire_tol::kDwellImprovement, after)) {
                bestDistance = next->distance;
                best = CPoint2D(next->entry.x, next->entry.y);
                after = next->entry.order;
            }
        } else {
            for (const auto& c : m_candidatePoints) {
                const double d = PointDistance(*c, target);
                if (d < bestDistance - hotwire_tol::kDwellImprovement) {
                    bestDistance = d;
                    best = CPoint2D(c->x, c->y);
                }
            }
        }
        m_dwellPoints.AddPoint(best.x, best.y);
    }
    for (int i = 1; i < m_rawPath.GetSize(); ++i) {
        CPoint2D s;
        if (StartOf(*m_rawPath.GetAt(i), s))
            m_dwellPoints.AddPoint(s.x, s.y);
    }
}

void CCuttingPath::AddLinkLine(const CPoint2D& start, const CPoint2D& end, int32_t role, int insertIndex)
{
    CCurve* c =
        insertIndex < 0 ? m_rawPath.GetAt(m_rawPath.AppendEmptyCurve()) : m_rawPath.InsertNewCurveAt(insertIndex);
    c->BeginPolylineSized(start.x, start.y, 4);
    c->AddPoint(end.x, end.y);
    c->CutAttributes().role = role;
    c->CutAttributes().bubble = 0;
    c->CutAttributes().level = 0;
    m_dwellPoints.AddPoint(start.x, start.y);
}

void CCuttingPath::SyncPathIndex(int first, int replaced, int sizeBefore)
{
    if (!m_pathIndex)
        return;
    const int last = first + replaced + m_rawPath.GetSize() - sizeBefore;
    std::vector<PathElementIndex::Element> elements;
    for (int i = first; i < last; ++i)
        elements.push_back(IndexedElement(*m_rawPath.GetAt(i)));
    m_pathIndex->Replace(first, replaced, std::move(elements));
}

bool CCuttingPath::FindPathElementAt(const CPoint2D& a, int& element, int& segment, double& param)
{
    element = -1;
    double best = 1e30;
    const int n = m_rawPath.GetSize();
    // Projects A on element i: the nearer projection wins, ties to the first element.
    const auto project = [&](int i) {
        const std::optional<PathProjection> p = ProjectPointNearVertex(*m_rawPath.GetAt(i), a.x, a.y, nullptr, 0.0);
        if (!p)
            return;
        const double d = PointDistance(CPoint2D(p->x, p->y), a);
        if (d < best || (d == best && i < element)) {
            best = d;
            element = i;
            segment = p->segment;
            param = p->param;
        }
    };
    if (m_pathIndexWanted && !m_pathIndex) {
        std::vector<PathElementIndex::Element> elements;
        for (int i = 0; i < n; ++i)
            elements.push_back(IndexedElement(*m_rawPath.GetAt(i)));
        m_pathIndex = std::make_unique<PathElementIndex>();
        m_pathIndex->Build(std::move(elements));
    }
    if (m_pathIndex) {
        // As the pruned walk below: the first element meeting A at an end wins,
        // else the nearest projection, ties to the first element.
        if (const std::optional<PathElementIndex::EndHit> hit = m_pathIndex->FirstEndNear(a, hotwire_tol::kSamePoint)) {
            element = !hit->atEnd ? hit->element : hit->element + 1 < n ? hit->element + 1 : 0;
            segment = 0;
            param = 0.0;
            return true;
        }
        m_pathIndex->VisitNear(a, best, kBoxRoom, [&](int i) {
            project(i);
            return best;
        });
        return element >= 0;
    }
    // Without the element index (a made path searched again by its edits),
    // the spatial search projects on an element only when its box is not
    // farther than the nearest projection found so far (ties still go to the
    // first element); the first element meeting A at an end wins as before.
    const bool pruned = m_inlineSearch == InlineSearch::SpatialIndex;
    std::vector<double> boxDistance(pruned ? static_cast<std::size_t>(n) : 0, -1.0);
    int nearestBox = -1;
    const double endReach = 2 * hotwire_tol::kSamePoint;
    const auto farApart = [&](const CPoint2D& u) {
        return pruned && (std::fabs(u.x - a.x) > endReach || std::fabs(u.y - a.y) > endReach);
    };
    for (int i = 0; i < n; ++i) {
        CCurve& c = *m_rawPath.GetAt(i);
        CPoint2D s, e;
        if (!StartOf(c, s) || !EndOf(c, e))
            continue;
        // With both ends far along an axis, neither is within kSamePoint.
        if (!(farApart(s) && farApart(e))) {
            if (PointDistance(a, s) < hotwire_tol::kSamePoint) {
                element = i;
                segment = 0;
                param = 0.0;
                return true;
            }
            if (PointDistance(a, e) < hotwire_tol::kSamePoint) {
                element = i + 1 < n ? i + 1 : 0;
                segment = 0;
                param = 0.0;
                return true;
            }
        }
        if (pruned) {
            const CRect2D box = c.GetExtents();
            // The larger gap along an axis: not above the distance to any point in the box.
            boxDistance[static_cast<std::size_t>(i)] =
                std::max({box.left - a.x, a.x - box.right, box.bottom - a.y, a.y - box.top, 0.0});
            if (nearestBox < 0 ||
                boxDistance[static_cast<std::size_t>(i)] < boxDistance[static_cast<std::size_t>(nearestBox)])
                nearestBox = i;
            continue;
        }
        project(i);
    }
    if (!pruned || nearestBox < 0)
        return element >= 0;
    project(nearestBox);
    for (int i = 0; i < n; ++i) {
        const double box = boxDistance[static_cast<std::size_t>(i)];
        if (i != nearestBox && box >= 0.0 && box <= best + kBoxRoom)
            project(i);
    }
    return element >= 0;
}

bool CCuttingPath::InsertBubbleInline(CPoint2D p, CPoint2D q, int index)
{
    CCuttingBubble* bubble = m_bubbles.GetAt(index);
    if (bubble == nullptr || !bubble->m_contour)
        return false;
    const std::optional<PathProjection> onContour = ProjectPointNearVertex(*bubble->m_contour, q.x, q.y, nullptr, 0.0);
    if (!onContour)
        return false;
    q = CPoint2D(onContour->x, onContour->y);
    m_usedPoints.AddPoint(p.x, p.y);
    m_usedPoints.AddPoint(q.x, q.y);
    // The contour is made to start at q before the path is touched: a contour
    // that cannot start there leaves the path as it was.
    CCurve started(-1);
    started.Copy(*bubble->m_contour);
    if (!SetPolylineStartPoint(started, q.x, q.y))
        return false;

    // The element index follows the step: from element `first` on, the
    // `replaced` elements it held and those the step inserted are read again.
    const int sizeBefore = m_rawPath.GetSize();
    int first = 0, replaced = 0;
    int contourIndex = 0;
    if (m_rawPath.GetSize() == 0) {
        AddLinkLine(p, q, PathRole::LeadIn, -1);
        contourIndex = m_rawPath.AppendEmptyCurve();
        AddLinkLine(q, p, PathRole::LeadOut, -1);
    } else {
        int f = 0, segment = 0;
        double param = 0.0;
        if (!FindPathElementAt(p, f, segment, param))
            return false;
        first = f;
        replaced = 1;
        CCurve* h = m_rawPath.GetAt(f);
        CPoint2D start;
        StartOf(*h, start);
        int leadIn = f;
        if (PointDistance(start, p) >= hotwire_tol::kSamePoint) {
            // The junction splits element f in two.
            if (m_options.optimisedDirection && h->IsClosed() &&
                GetLengthAtParam(*h, segment, param) > GetMeasure(*h) / 2.0) {
                Reverse(*h);
                const std::optional<PathProjection> again = ProjectPointNearVertex(*h, p.x, p.y, nullptr, 0.0);
                if (!again) {
                    SyncPathIndex(first, replaced, sizeBefore);
                    return false;
                }
                segment = again->segment;
                param = again->param;
            }
            const double along = GetLengthAtParam(*h, segment, param);
            m_rawPath.InsertCurveCopyAt(f + 1, h);
            h = m_rawPath.GetAt(f);
            CCurve* l = m_rawPath.GetAt(f + 1);
            l->CutAttributes().role = m_rawPath.GetSize();
            if (SplitAtDistance(*h, along, *l)) {
                leadIn = f + 1;
            } else {
                m_rawPath.RemoveCurveAt(f + 1);
                // Where the path does not go on from the end of element f - 1
                // (the far end of an open contour), FindPathElementAt names f
                // for a junction at that end, which f does not start at: the
                // step goes in between them.
                CPoint2D before;
                if (f == 0 || !EndOf(*m_rawPath.GetAt(f - 1), before) ||
                    PointDistance(before, p) >= hotwire_tol::kSamePoint) {
                    SyncPathIndex(first, replaced, sizeBefore);
                    return false;
                }
            }
        }
        AddLinkLine(p, q, PathRole::LeadIn, leadIn);
        contourIndex = leadIn + 1;
        m_rawPath.InsertNewCurveAt(contourIndex);
        AddLinkLine(q, p, PathRole::LeadOut, contourIndex + 1);
        m_rawPath.RenumberIds();
    }
    // The started contour's own path moves into the element: one copy of it.
    CCurve* contour = m_rawPath.GetAt(contourIndex);
    PathObj* startedPath = started.TakePath();
    contour->Copy(started);
    contour->SetPath(startedPath, false, -1);
    contour->CutAttributes().role = m_rawPath.GetSize();
    contour->CutAttributes().bubble = index;
    contour->CutAttributes().level = bubble->m_level;
    SyncPathIndex(first, replaced, sizeBefore);
    m_candidatePoints.Append(bubble->m_candidates, true);
    bubble->m_cut = 1;
    return true;
}

void CCuttingPath::SyncInlineIndex()
{
    const int owners = m_bubbles.GetSize();
    // The lists only grow and bubbles are only cut while a search runs; anything
    // else means another search started: the index is built again.
    bool stale = !m_inlineIndex || m_inlineIndex->Owners() != owners ||
                 m_inlineIndex->PathCandidateCount() > m_candidatePoints.GetSize() ||
                 m_inlineIndex->UsedPointCount() > m_usedPoints.GetSize();
    for (int i = 0; i < owners && !stale; ++i)
        stale = m_inlineIndex->IsOwnerRemoved(i) && !m_bubbles.GetAt(i)->m_cut;
    if (stale) {
        std::vector<CandidateTree::Entry> free;
        int32_t order = 0;
        for (int i = 0; i < owners; ++i)
            for (const auto& c : m_bubbles.GetAt(i)->m_candidates)
                free.push_back({c->x, c->y, order++, i});
        m_inlineIndex = std::make_unique<CandidatePairIndex>(std::move(free), owners, hotwire_tol::kUsedPoint);
    }
    for (int i = 0; i < owners; ++i)
        if (m_bubbles.GetAt(i)->m_cut)
            m_inlineIndex->RemoveOwner(i);
    for (int k = m_inlineIndex->UsedPointCount(); k < m_usedPoints.GetSize(); ++k)
        m_inlineIndex->AddUsedPoint(*m_usedPoints.GetAt(k));
    for (int k = m_inlineIndex->PathCandidateCount(); k < m_candidatePoints.GetSize(); ++k)
        m_inlineIndex->AddPathCandidate(*m_candidatePoints.GetAt(k));
}

std::optional<CCuttingPath::InlineJunction> CCuttingPath::FindNextBubbleInline()
{
    InlineJunction j;
    double best = 1e30;
    if (m_inlineSearch == InlineSearch::Scan) {
        for (const auto& c : m_candidatePoints) {
            if (m_usedPoints.HasPointNear(*c, hotwire_tol::kUsedPoint))
                continue;
            const std::optional<CCuttingBubbleArray::FreeCandidate> found =
                m_bubbles.FindNearestFreeCandidate(*c, m_usedPoints);
            if (found && found->distance < best) {
                j.p = CPoint2D(c->x, c->y);
                j.q = found->point;
                j.candidate = found->candidate;
                j.bubble = found->bubble;
                best = found->distance;
            }
        }
    } else {
        SyncInlineIndex();
        if (const std::optional<CandidatePairIndex::Pair> pair = m_inlineIndex->FindNearestPair()) {
            j.p = pair->from;
            j.q = pair->to;
            j.candidate = pair->to;
            j.bubble = pair->owner;
            RefineNearestPoint(*m_bubbles.GetAt(j.bubble)->m_contour, j.p, j.q);
        }
    }
    if (j.bubble < 0)
        return std::nullopt;
    int element = 0, segment = 0;
    double param = 0.0;
    if (FindPathElementAt(j.p, element, segment, param)) {
        if (RefineNearestPoint(*m_rawPath.GetAt(element), j.q, j.p))
            RefineNearestPoint(*m_bubbles.GetAt(j.bubble)->m_contour, j.p, j.q);
    }
    return j;
}

void CCuttingPath::InsertBubblesInline(long long step, long long total)
{
    // A junction that cannot be made (the path does not split at p, the
    // contour does not start at q) would be chosen again at once: its free
    // candidate is taken as used, so that the next step tries another pair.
    // Each such step takes a candidate away, so the search ends; a bubble
    // that no junction reaches is left out and named by CheckAllCut.
    // With the index, the steps' FindPathElementAt index the path's elements
    // at the first junction and keep them in step with each insertion.
    m_pathIndexWanted = m_inlineSearch == InlineSearch::SpatialIndex;
    while (!Cancelled()) {
        const std::optional<InlineJunction> next = FindNextBubbleInline();
        if (!next)
            break;
        if (!InsertBubbleInline(next->p, next->q, next->bubble))
            m_usedPoints.AddPoint(next->candidate.x, next->candidate.y);
        Progress(++step, total);
    }
    m_pathIndexWanted = false;
    m_pathIndex.reset();
}

bool CCuttingPath::CreatePathInline()
{
    m_progress = OpenProgress({ProgressKind::Working, "", HotwireText(IDS_PATH_STEP_2), CancelToken()});
    const long long total = m_bubbles.GetSize();
    Progress(0, total);
    m_rawPath.RemoveAllCurves();
    m_finalPath.RemoveAllCurves();
    m_candidatePoints.RemoveAll();
    m_dwellPoints.RemoveAll();
    m_usedPoints.RemoveAll();
    m_inlineIndex.reset();

    const std::optional<CCuttingBubbleArray::FreeCandidate> first =
        m_bubbles.FindNearestFreeCandidate(m_homePoint, m_usedPoints);
    if (!first) {
        m_progress.reset();
        return false;
    }
    InsertBubbleInline(m_homePoint, first->point, first->bubble);
    Progress(1, total);
    InsertBubblesInline(1, total);
    for (int i = m_rawPath.GetSize() - 1; i >= 0; --i) {
        CPoint2D s, e;
        if (!StartOf(*m_rawPath.GetAt(i), s) || !EndOf(*m_rawPath.GetAt(i), e))
            m_rawPath.RemoveCurveAt(i);
    }
    m_edited = 0;
    if (Cancelled())
        return false;
    BuildDwellPoints();
    m_progress.reset();
    return true;
}
