// Collection clean-up: sorting by area or length, removing loose, small and
// degenerate entities, purging unused table entries, the convex hull region.

#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The area and length sorts leave entities that fail this test in their places.
bool HasPolylinePath(CCurve& c)
{
    PathObj* p = c.GetPath(1);
    return p && p->kind == PATH_POLYLINE;
}

// Orders the qualifying entries of the array by their keys; the others keep
// their places. Equal keys keep their order.
void SortQualifying(std::vector<CCurve*>& v, const std::vector<char>& qualifies, bool ascending)
{
    // The places are remembered in rising order, so the sorted items can be dealt back into them.
    // With keys 9 and 4 around an entry X that does not qualify, rising order turns 9, X, 4 into
    // 4, X, 9.
    std::vector<std::size_t> places;
    std::vector<CCurve*> items;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (qualifies[i]) {
            places.push_back(i);
            items.push_back(v[i]);
        }
    std::stable_sort(items.begin(), items.end(), [ascending](const CCurve* a, const CCurve* b) {
        return ascending ? a->GetCutAttributes().sortKey < b->GetCutAttributes().sortKey
                         : a->GetCutAttributes().sortKey > b->GetCutAttributes().sortKey;
    });
    for (std::size_t k = 0; k < places.size(); ++k)
        v[places[k]] = items[k];
}

}  // namespace

// Sorts by the keys as they stand, so the caller must have set them on each entity beforehand.
void SortEntitiesByKey(std::vector<CCurve*>& entities, bool ascending)
{
    SortQualifying(entities, std::vector<char>(entities.size(), 1), ascending);
}

void CQVKCurves::SortClosedByArea(bool ascending)
{
    // TessaroTools stores no area on its entities: it measures both of a pair
    // at each comparison and exchanges them in place, so that equal areas
    // need not keep their order.
    if (IsTessaroTools()) {
        const auto closedArea = [](CCurve& c) -> std::optional<double> {
            if (!HasPolylinePath(c) || !c.IsClosed())
                return std::nullopt;
            return CCurve::GetPathArea(c.GetPath(1), true);
        };
        for (std::size_t i = 0; i + 1 < m_curves.size(); ++i)
            for (std::size_t j = i + 1; j < m_curves.size(); ++j) {
                // Measured again inside the inner loop because an exchange puts another entity at
                // place i. For rising order, areas 9, 4, 1 become 4, 9, 1, then 1, 9, 4, and with
                // the next i 1, 4, 9.
                const std::optional<double> p = closedArea(*m_curves[i]);
                const std::optional<double> q = closedArea(*m_curves[j]);
                if (p && q && (ascending ? *q < *p : *q > *p))
                    std::swap(m_curves[i], m_curves[j]);
            }
        return;
    }
    std::vector<char> qualifies(m_curves.size(), 0);
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        CCurve* c = m_curves[i];
        if (HasPolylinePath(*c) && c->IsClosed()) {
            // The key stays on the entity after the sort and replaces what an earlier sort stored
            // there.
            c->CutAttributes().sortKey = CCurve::GetPathArea(c->GetPath(1), true);
            qualifies[i] = 1;
        }
    }
    SortQualifying(m_curves, qualifies, ascending);
}

// Works as the sort by area does, through the same key field, but lets open entities take part
// too.
void CQVKCurves::SortByLength(bool ascending)
{
    std::vector<char> qualifies(m_curves.size(), 0);
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        CCurve* c = m_curves[i];
        if (HasPolylinePath(*c)) {
            c->CutAttributes().sortKey = GetMeasure(*c);
            qualifies[i] = 1;
        }
    }
    SortQualifying(m_curves, qualifies, ascending);
}

namespace {

// A maxSize not above this switches off the size limit of RemoveLooseEntities.
constexpr double kMinSize = 1e-7;
// Loose-end tests look this many length tolerances around an entity.
constexpr double kLooseBoxFactor = 10.0;
constexpr double kMarginFactor = 0.1;
constexpr double kSamePoint = 1e-7;
constexpr int16_t kPrintSheet = CurveKind::PrintSheet;

// Such entities are neither removed as loose or small nor counted as neighbours of others.
bool IsPointOrInfinite(const CCurve& c)
{
    return c.IsInfiniteLine() || c.GetKind() == CurveKind::Point;
}

// After entry k of a table is deleted, references to later entries step
// down with it.
void StepDown(int16_t& ref, int k)
{
    // With entry 3 deleted, a reference 5 becomes 4, while 2 and negative values stay.
    if (ref > k)
        --ref;
}

}  // namespace

// Works in two rounds: each open entity is judged against the whole collection first, and the
// marked ones are removed afterwards. Removing at once would make neighbours look loose that were
// connected when the call began.
void CQVKCurves::RemoveLooseEntities(int mode, double maxSize)
{
    const double T = ModelLengthTolerance();
    std::vector<int> marked;
    for (int i = 0; i < GetSize(); ++i) {
        CCurve* r = GetAt(i);
        if (r->IsErased() || IsPointOrInfinite(*r) || r->IsClosed())
            continue;
        PathObj* pr = r->GetPath();
        // An entity without a path is marked in each mode, and the size limit below does not spare
        // it.
        if (!pr) {
            marked.push_back(i);
            continue;
        }
        // The box is widened so that a neighbour that just fails to overlap it within tolerance is
        // still examined.
        CRect2D box = r->GetExtents();
        box.Inflate(kLooseBoxFactor * T, kLooseBoxFactor * T);
        const double m = kMarginFactor * r->GetRelativeTolerance();
        CPoint2D s, e;
        const bool ends = r->GetEndPoint(0, s) && r->GetEndPoint(1, e);
        // Contacts found over all neighbours: c inside the path, a at its start, b at its end.
        int c = 0, a = 0, b = 0;
        for (int j = 0; j < GetSize(); ++j) {
            CCurve* q = GetAt(j);
            PathObj* pq = q->GetPath();
            if (j == i || q->IsErased() || IsPointOrInfinite(*q) || !pq || !box.Overlaps(q->GetExtents()))
                continue;
            const double t = kMarginFactor * q->GetRelativeTolerance();
            PathHitListPtr hits = path_hit_list_new();
            if (hits && path_intersect(pr, pq, hits.get()) > 0) {
                for (PathNode* n = path_list_first(hits.get()); n; n = path_node_next(n)) {
                    const auto* h = path_node_data_as<PathHit>(n);
                    // Hits more than t beyond the neighbour's own ends do not count as contacts;
                    // slight overshoots do.
                    if (!h || h->p2.t <= pq->start.t - t || h->p2.t >= pq->end.t + t)
                        continue;
                    // On a path from 0 to 1 with m = 0.001, a hit at 0.5 counts for c, one at
                    // 0.0005 for a and one at 1.0004 for b.
                    const double u = h->p1.t;
                    if (u > pr->start.t + m && u < pr->end.t - m)
                        ++c;
                    if (std::fabs(u - pr->start.t) < m)
                        ++a;
                    if (std::fabs(u - pr->end.t) < m)
                        ++b;
                }
            } else if (ends) {
                // Reached only when no hits were reported: neighbours that share an end point are
                // then still found by comparing the points, with |dx| + |dy| as the distance. One
                // neighbour adds at most 1 to each end.
                CPoint2D qs, qe;
                if (q->GetEndPoint(0, qs) && q->GetEndPoint(1, qe)) {
                    const auto same = [](const CPoint2D& p, const CPoint2D& o) {
                        return std::fabs(p.x - o.x) + std::fabs(p.y - o.y) < kSamePoint;
                    };
                    a += same(s, qs) || same(s, qe);
                    b += same(e, qs) || same(e, qe);
                }
            }
        }
        // Mode 0 takes entities that touch nothing, mode 1 those held at exactly one end and not
        // crossed, mode 2 those crossed inside with both ends free. With c = 0, a = 2, b = 0 only
        // mode 1 marks; with c = 1, a = b = 0 only mode 2.
        const bool mark = (mode == 0 && c == 0 && a + b == 0) || (mode == 1 && c == 0 && ((a > 0) != (b > 0))) ||
                          (mode == 2 && c >= 1 && a + b == 0);
        if (mark)
            marked.push_back(i);
    }
    // Goes from the highest index down, so a removal does not shift the indices still to come.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        CCurve* r = GetAt(*it);
        if (maxSize > kMinSize && r->GetPath()) {
            const CRect2D box = r->GetExtents();
            // One side above the limit is enough to keep the entity.
            if (box.Width() > maxSize || box.Height() > maxSize)
                continue;
        }
        RemoveCurveAt(*it);
    }
}

void CQVKCurves::RemoveSmallCurves(double size)
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        CCurve* c = GetAt(i);
        if (c->IsErased() || IsPointOrInfinite(*c) || !c->GetPath())
            continue;
        const CRect2D box = c->GetExtents();
        if (box.Width() < size && box.Height() < size)
            RemoveCurveAt(i);
    }
}

void CQVKCurves::FitArcsAll(double tol, bool showProgress)
{
    ProgressCancelToken().Reset();
    if (showProgress)
        GetReporter().BeginProgress("");
    const int n = GetSize();
    for (int i = 0; i < n; ++i) {
        // The token counts only while the window is shown. After a cancel the entities already
        // fitted keep their arcs.
        if (showProgress && ProgressCancelToken().IsCancelled())
            break;
        CCurve* c = GetAt(i);
        if (!c->IsErased())
            FitArcs(*c, tol);
        if (showProgress) {
            GetReporter().SetProgress(i, n);
            GetReporter().PumpMessages();
        }
    }
    if (showProgress)
        GetReporter().EndProgress();
}

int CQVKCurves::RemoveDegenerateEntities(double size)
{
    int count = 0;
    // Walks downwards because a removal moves the later entities up by one.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (GetAt(i)->IsDegenerate(size)) {
            RemoveCurveAt(i);
            ++count;
        }
    return count;
}

int CQVKCurves::PurgeBlocks(double size)
{
    if (!m_blocks || m_blocks->GetSize() == 0)
        return 0;
    int count = 0;
    // Repeats until a pass removes nothing, so an entity that becomes degenerate only after
    // another block was cleaned goes too. It ends because each repeat needs at least one removal.
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < m_blocks->GetSize(); ++i)
            if (CBlockDef* d = m_blocks->GetAt(i); d && d->entities) {
                const int n = d->entities->RemoveDegenerateEntities(size);
                count += n;
                again = again || n > 0;
            }
    }
    // The names inserted by the blocks themselves and by this collection's entities go into one
    // table before any block is removed.
    CStringCountTable used(1);
    m_blocks->CollectInsertedNames(used);
    CollectInsertedBlockNames(used);
    // Names are gathered first and removed afterwards, since removing within the loop would
    // disturb the indices it walks by.
    std::vector<std::string> unused;
    for (int i = 0; i < m_blocks->GetSize(); ++i) {
        CBlockDef* d = m_blocks->GetAt(i);
        bool found = false;
        uint32_t uses = 0;
        used.Find(d->name, found, uses);
        // An erased block goes even when its name is still inserted somewhere.
        if (d->IsErased() || !found)
            unused.push_back(d->name);
    }
    for (const std::string& name : unused)
        m_blocks->Remove(name);
    // Entities and blocks are counted together: 3 degenerate entities and 2 unused blocks give 5.
    return count + static_cast<int>(unused.size());
}

int CQVKCurves::PurgeLinePatterns()
{
    if (!m_linePatterns)
        return 0;
    int count = 0;
    // From the last entry down, remapping the references to later entries
    // as each one goes.
    for (int k = m_linePatterns->GetSize() - 1; k >= 0; --k) {
        if (!m_linePatterns->IsValidIndex(k))
            continue;
        int use = 0;
        for (CCurve* c : m_curves)
            use += c->linePattern == k;
        // A layer counts with its own number of uses, so a layer that nothing uses does not keep
        // its pattern alive. Two entities with the pattern and a layer used 3 times give 5.
        if (m_layers)
            for (int l = 0; l < m_layers->GetSize(); ++l)
                if (CLayer* layer = m_layers->GetLayer(l); layer && layer->linePattern == k)
                    use += layer->useCount;
        if (use != 0)
            continue;
        m_linePatterns->RemoveAt(k);
        for (CCurve* c : m_curves)
            StepDown(c->linePattern, k);
        if (m_layers)
            for (int l = 0; l < m_layers->GetSize(); ++l)
                if (CLayer* layer = m_layers->GetLayer(l))
                    StepDown(layer->linePattern, k);
        ++count;
    }
    return count;
}

int CQVKCurves::PurgeHatchStyles()
{
    if (!m_hatchStyles)
        return 0;
    int count = 0;
    for (int k = m_hatchStyles->GetSize() - 1; k >= 0; --k) {
        if (!m_hatchStyles->IsValidIndex(k))
            continue;
        bool used = false;
        // Only regions are asked, as the style number is read from no other kind here.
        for (CCurve* c : m_curves)
            used = used || (c->GetKind() == CurveKind::Region && GetHatchStyle(*c) == k);
        if (used)
            continue;
        m_hatchStyles->RemoveAt(k);
        for (CCurve* c : m_curves)
            if (c->GetKind() == CurveKind::Region) {
                // The number is stepped down on a local and written back only if it changed, so
                // regions with earlier styles are not touched.
                int16_t h = GetHatchStyle(*c);
                StepDown(h, k);
                if (h != GetHatchStyle(*c))
                    SetHatchStyle(*c, h);
            }
        ++count;
    }
    return count;
}

int CQVKCurves::PurgeTextStyles()
{
    if (!m_textStyles)
        return 0;
    int count = 0;
    // Stops when one style is left, so a table that had styles is not emptied: of three unused
    // named styles, the last two go and the first stays.
    for (int k = m_textStyles->GetSize() - 1; k >= 0 && m_textStyles->GetSize() > 1; --k) {
        CTextStyle* style = m_textStyles->GetAt(k);
        // Styles without a name are kept, since use is decided by name.
        if (!style || style->name.empty())
            continue;
        bool used = false;
        // Texts are matched by style name and not by index, so no references need renumbering
        // after a removal.
        for (CCurve* c : m_curves)
            if (CTextData* t = c->GetTextData())
                used = used || t->style.name == style->name;
        if (used)
            continue;
        m_textStyles->RemoveAt(k);
        ++count;
    }
    return count;
}

// Builds one region from the hulls of the entities, joined by strips between their centres, and
// takes the hull of the whole. The result is cleared first, so its former contents are lost even
// when the call fails.
bool CQVKCurves::MakeConvexHullRegion(CCurve& result)
{
    result.Clear(false, false);
    if (GetSize() == 0)
        return false;
    if (GetSize() == 1) {
        // Copy may bring the source's id along, so the result's own is put back, here and at the
        // end.
        const int32_t id = result.id;
        result.Copy(*GetAt(0));
        result.id = id;
        return MakeConvexHull(result) != 0;
    }
    CQVKCurves scratch;
    std::vector<CPoint2D> centres;
    for (CCurve* c : m_curves) {
        if (c->GetKind() == kPrintSheet)
            continue;
        CCurve* r = scratch.AddNewCurve(nullptr);
        if (c->GetKind() == CurveKind::Region) {
            r->Copy(*c);
            // Removes the first island until none is left, so that only the outer outline goes
            // into the hull.
            while (GetIslandCount(*r) > 0)
                RemoveIsland(*r, 0);
        } else if (!MakeRegion(*r, *c, true, false, false)) {
            // One entity that cannot be made a region fails the whole call.
            return false;
        }
        MakeConvexHull(*r);
        centres.push_back(GetRegionCentroid(*r));
    }
    // Strips between the centres of successive entities tie the hulls together, so that even
    // distant ones can unite into a single region. Three entities get two strips.
    for (std::size_t i = 0; i + 1 < centres.size(); ++i) {
        const CPoint2D& a = centres[i];
        const CPoint2D& b = centres[i + 1];
        // The direction at right angles to the line from a to b, as a unit vector, which makes the
        // strip 2 units wide. From (0, 0) to (10, 0) the corners are (0, 1), (0, -1), (10, -1) and
        // (10, 1), and the fifth point closes the outline.
        const double g = std::atan2(b.y - a.y, b.x - a.x) + M_PI / 2;
        const double nx = std::cos(g), ny = std::sin(g);
        CCurve strip(-1);
        strip.BeginPolyline(a.x + nx, a.y + ny);
        strip.AddPoint(a.x - nx, a.y - ny);
        strip.AddPoint(b.x - nx, b.y - ny);
        strip.AddPoint(b.x + nx, b.y + ny);
        strip.AddPoint(a.x + nx, a.y + ny);
        CCurve* r = scratch.AddNewCurve(nullptr);
        // A strip that makes no region is taken out again; whether the rest still hangs together
        // is decided after the union.
        if (!MakeRegion(*r, strip, false, false, false))
            scratch.RemoveLastCurve();
    }
    CQVKCurves united;
    united.UniteRegions(scratch, true, false);
    // Only a single outline can be turned into the hull. No region at all, as when the collection
    // holds nothing but print sheets, also fails here.
    if (united.GetSize() != 1)
        return false;
    const int32_t id = result.id;
    result.Copy(*united.GetAt(0));
    result.id = id;
    // Needed once more because the union of convex parts and strips is in general not convex
    // itself.
    MakeConvexHull(result);
    return true;
}
