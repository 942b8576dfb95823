// Selection over a collection: clicks, windows, layers, select-all and
// inversion, the grip display limit, and the searches that find the entity a
// dimension measures.

#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityIntersect.h"

#include "core/geometry/SortedArrays.h"

#include <cmath>

namespace {

// How many entities may show grips after a click or window before all of
// them are shown without.
constexpr int kGripDisplayLimit = 10;
// Anchors match centres, ends and radii this closely.
constexpr double kAnchorTolerance = 1e-7;

bool IsPrintArea(const CCurve& c)
{
    return c.GetKind() == CurveKind::PrintSheet;
}

// The sum of both axis offsets is never less than the straight distance, so one comparison bounds
// x and y together without a square root. Offsets of 3 and 4 give 7 where the straight distance is
// 5.
double Manhattan(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) + std::fabs(ay - by);
}

// The segments of an arc, a polyline or a region (outline, then each island),
// numbered as dimensions refer to them.
std::vector<CSegment> AnchorSegments(CCurve& c)
{
    std::vector<CSegment> out;
    // A segment's number is its position in this joined list. With an outline of four segments and
    // a first island of three, the island's first segment is number 4 and a second island starts
    // at 7. Changing the order would make the numbers dimensions hold point at other segments.
    c.GetSegments(out, true, c.GetPath(1));
    if (c.GetKind() == CurveKind::Region) {
        for (int i = 0; i < GetIslandCount(c); ++i) {
            std::vector<CSegment> more;
            if (CCurve* island = GetIsland(c, i))
                island->GetSegments(more, true, island->GetPath(1));
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

bool TakesSegmentAnchor(int16_t kind)
{
    return kind == CurveKind::Arc || kind == CurveKind::Polyline || kind == CurveKind::Region;
}

}  // namespace

// The common gate of the pick, window, grip and anchor searches here: the entity must be live,
// match filterMask and lie on a selectable layer.
bool CQVKCurves::PassesPickFilter(const CCurve& entity) const
{
    if (entity.IsErased() || !MatchesFilter(entity, filterMask))
        return false;
    // A collection without a layer table (a scratch list) puts no layer rule.
    if (!m_layers)
        return true;
    // The index is checked before GetLayer uses it. With three layers, 0 to 2 pass, and 3 or a
    // negative index makes the entity unpickable rather than reading outside the table.
    if (entity.layer < 0 || entity.layer >= m_layers->GetSize())
        return false;
    return m_layers->GetLayer(entity.layer)->IsSelectable();
}

// --- point picks ------------------------------------------------------------------------------

CCurve* CQVKCurves::FindCurveAtPoint(double x, double y, double tol, bool selectedOnly, int* segment, double* param)
{
    // The first hit in collection order wins, so where entities overlap the one stored earlier is
    // returned.
    for (CCurve* c : m_curves) {
        if (IsPrintArea(*c) || (selectedOnly && !c->IsSelected()) || !PassesPickFilter(*c))
            continue;
        if (c->IsPointOnCurve(x, y, tol, false, segment, param))
            return c;
    }
    LimitGrips(kGripDisplayLimit);
    return nullptr;
}

// Returns an entity only when the point hits exactly one. Null means either no hit or several, and
// the caller cannot tell which from the result.
CCurve* CQVKCurves::FindSingleCurveAtPoint(double x, double y, double tol)
{
    CCurve* found = nullptr;
    for (CCurve* c : m_curves) {
        if (IsPrintArea(*c) || !c->IsDrawnInView() || !PassesPickFilter(*c))
            continue;
        if (!c->IsPointOnCurve(x, y, tol))
            continue;
        // A second hit ends the search at once, so an ambiguous point does not reach the grip
        // limit below.
        if (found)
            return nullptr;
        found = c;
    }
    if (!found)
        LimitGrips(kGripDisplayLimit);
    return found;
}

// The optional arrays run parallel to ids: entry k of each describes the entity whose id is at k.
// Each is emptied first, so results of an earlier call do not mix in, and the return value is the
// number of hits.
int CQVKCurves::CollectCurvesAtPoint(double x, double y, double tol, std::vector<int32_t>& ids,
                                     std::vector<int32_t>* segments, CPointList* parameters,
                                     std::vector<int16_t>* kinds, bool selectedOnly)
{
    ids.clear();
    if (segments)
        segments->clear();
    if (parameters)
        parameters->RemoveAll();
    if (kinds)
        kinds->clear();
    for (CCurve* c : m_curves) {
        if (IsPrintArea(*c) || !c->IsDrawnInView() || (selectedOnly && !c->IsSelected()) || !PassesPickFilter(*c))
            continue;
        int segment = -1;
        double param = 0.0;
        if (!c->IsPointOnCurve(x, y, tol, false, &segment, &param))
            continue;
        ids.push_back(c->id);
        if (segments)
            segments->push_back(segment);
        if (parameters)
            parameters->AddPoint(param, 0.0);
        if (kinds)
            kinds->push_back(c->GetKind());
    }
    return static_cast<int>(ids.size());
}

// --- selection -----------------------------------------------------------------------------------

int CQVKCurves::SelectAll(bool on, int mode)
{
    for (CCurve* c : m_curves) {
        if (c->IsErased() || IsPrintArea(*c))
            continue;
        // Clearing skips the pick filter, so entities that became unpickable after being selected
        // are still deselected; selecting goes through the filter.
        if (!on)
            c->SetSelected(false, mode);
        else if (PassesPickFilter(*c))
            c->SetSelected(true, mode);
    }
    return GetSize();
}

void CQVKCurves::InvertSelection()
{
    for (CCurve* c : m_curves)
        if (!c->IsErased() && !IsPrintArea(*c))
            c->SetSelected(!c->IsSelected(), 1);
    LimitGrips(kGripDisplayLimit);
}

void CQVKCurves::SelectByLayerName(const std::string& name, bool select, int mode)
{
    if (!m_layers)
        return;
    bool found = false;
    const int index = m_layers->FindIndex(name, found);
    if (!found)
        return;
    for (CCurve* c : m_curves)
        if (!c->IsErased() && c->layer == index)
            c->SetSelected(select, mode);
}

void CQVKCurves::SelectByLayer(int16_t layerIndex, bool select, int mode)
{
    for (CCurve* c : m_curves) {
        if (c->IsErased() || IsPrintArea(*c))
            continue;
        // Clearing does not look at layerIndex: it deselects entities of whichever layer, while
        // selecting touches only the given one and leaves other selections standing.
        if (!select)
            c->SetSelected(false, mode);
        else if (c->layer == layerIndex)
            c->SetSelected(true, mode);
    }
}

// An entity is taken when its box lies inside the window or, unless window.inside is set, when it
// crosses the window border. An entity that surrounds the window without touching the border is
// not taken, since it has no intersection with the frame.
void CQVKCurves::SelectInWindow(const CSelectionWindow& window)
{
    std::unique_ptr<CCurve> frame;
    for (CCurve* c : m_curves) {
        if (IsPrintArea(*c) || !PassesPickFilter(*c))
            continue;
        bool hit = false;
        // An endless line never lies within a window; its box stands for nothing.
        const bool endless = c->IsInfiniteLine();
        const CRect2D box = c->GetExtents();
        // Containment is settled first because an entity wholly inside need not meet the border,
        // and the intersection test would miss it. For a window from 0 to 10, a box from 2 to 5 is
        // a hit here without computing intersections.
        if (!endless && window.rect.ContainsRect(box)) {
            hit = true;
        } else if (!window.inside && (endless || box.Overlaps(window.rect))) {
            // Only an entity whose box meets the window can cross its border.
            if (!frame) {
                frame = std::make_unique<CCurve>(-1);
                frame->MakeRectangle(CPoint2D(window.rect.left, window.rect.bottom), window.rect.Width(),
                                     window.rect.Height(), 0.0, 0.0);
            }
            CPointList meets;
            GetIntersections(*c, *frame, meets, IntersectMode::Plain);
            hit = meets.GetSize() > 0;
        }
        if (!hit)
            continue;
        if (window.toggle)
            c->SetSelected(!c->IsSelected(), window.mode);
        else
            c->SetSelected(true, window.mode);
    }
    LimitGrips(kGripDisplayLimit);
}

CCurve* CQVKCurves::FindGripAtPoint(double x, double y, double tol, int* first, int* second, int* third, double* gx,
                                    double* gy, CDrawContext& context)
{
    // Only entities in the context's grip list are asked, so that list must be current; the first
    // one to report a grip wins.
    for (CCurve* c : context.gripList)
        if (PassesPickFilter(*c) && c->FindGripAtPoint(x, y, tol, first, second, third, gx, gy, &context))
            return c;
    return nullptr;
}

bool CQVKCurves::CollectGripHits(double x, double y, double tol, CGripHitArrays& hits, double* gx, double* gy,
                                 CDrawContext& context)
{
    hits.Clear();
    bool any = false;
    for (CCurve* c : context.gripList)
        if (PassesPickFilter(*c) && c->CollectGripHits(x, y, tol, hits, gx, gy, &context))
            any = true;
    // A midpoint or centre under the cursor wins over the ends; an end over a
    // radius grip.
    if (!hits.ids2.empty()) {
        hits.ids1.clear();
        hits.indexes1.clear();
        hits.ids3.clear();
        hits.indexes3.clear();
    } else if (!hits.ids1.empty()) {
        hits.ids3.clear();
        hits.indexes3.clear();
    }
    return any;
}

// Works on entities that are not selected as a whole; the final prune applies the same rule to
// entries that grips already held before the call.
void CQVKCurves::SelectGripsInWindow(double left, double top, double right, double bottom, int mode,
                                     CSelectedGripArray& grips)
{
    CGripWindow window;
    window.rect = CRect2D(left, top, right, bottom);
    window.toggle = mode;
    window.set = &grips;
    for (CCurve* c : m_curves) {
        if (c->IsSelected() || !HasSelectableVertices(*c) || !PassesPickFilter(*c))
            continue;
        CRect2D overlap;
        if (overlap.Intersect(c->GetExtents(), window.rect))
            c->SelectGripsInRect(window);
    }
    PruneGripList(grips);
}

void CQVKCurves::ReselectWithMode(int mode)
{
    for (CCurve* c : m_curves)
        if (c->IsSelected())
            c->SetSelected(true, mode);
}

// The limit is all or nothing. With max 10, ten entities keep their grips, while an eleventh makes
// all eleven lose them; they stay selected, in mode 0.
void CQVKCurves::LimitGrips(int max)
{
    int shown = 0;
    for (const CCurve* c : m_curves)
        if (c->IsSelectedWithGrips())
            ++shown;
    if (shown <= max)
        return;
    for (CCurve* c : m_curves)
        if (c->IsSelectedWithGrips())
            c->SetSelected(true, 0);
}

// Entries of one entity are handled as a run of equal neighbouring ids, so the entity is looked up
// once per run.
void CQVKCurves::PruneGripList(CSelectedGripArray& grips) const
{
    int i = 0;
    while (i < grips.GetSize()) {
        const int32_t id = grips.GetAt(i)->entityId;
        int end = i;
        while (end < grips.GetSize() && grips.GetAt(end)->entityId == id)
            ++end;
        const CCurve* c = FindCurveById(id);
        if (!c || c->IsErased() || c->IsSelected()) {
            // Removal goes backwards so that the positions still to be removed do not shift.
            // Afterwards i stays put because the next run has moved up to it: with ids 5, 5, 8 and
            // entity 5 gone, entries 1 and 0 go and i = 0 then reads 8.
            for (int k = end - 1; k >= i; --k)
                grips.RemoveAt(k);
        } else {
            i = end;
        }
    }
}

// --- dimension anchors ---------------------------------------------------------------------------

std::pair<int32_t, int> CQVKCurves::FindArcSegmentAnchor(const CSegment& arc) const
{
    // Centre, start and end must each match, so the same arc stored from end to start is not
    // found; FindArcSegmentAnchorEitherWay covers that case.
    for (CCurve* c : m_curves) {
        if (!TakesSegmentAnchor(c->GetKind()) || !PassesPickFilter(*c))
            continue;
        const std::vector<CSegment> segments = AnchorSegments(*c);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const CSegment& s = segments[i];
            if (s.arc && Manhattan(s.cx, s.cy, arc.cx, arc.cy) < kAnchorTolerance &&
                Manhattan(s.sx, s.sy, arc.sx, arc.sy) < kAnchorTolerance &&
                Manhattan(s.ex, s.ey, arc.ex, arc.ey) < kAnchorTolerance)
                return {c->id, static_cast<int>(i)};
        }
    }
    // An id of 0 means nothing was found. The number alone cannot tell, as 0 is also the first
    // segment.
    return {0, 0};
}

std::pair<int32_t, int> CQVKCurves::FindArcSegmentAnchorEitherWay(const CSegment& arc) const
{
    const auto found = FindArcSegmentAnchor(arc);
    if (found.first != 0)
        return found;
    CSegment reversed = arc;
    std::swap(reversed.sx, reversed.ex);
    std::swap(reversed.sy, reversed.ey);
    return FindArcSegmentAnchor(reversed);
}

std::pair<int32_t, int> CQVKCurves::FindRadialAnchor(const CPoint2D& centre, double radius) const
{
    for (CCurve* c : m_curves) {
        if (!PassesPickFilter(*c))
            continue;
        if (c->GetKind() == CurveKind::Circle) {
            if (auto g = CircleOf(*c); g &&
                                       Manhattan(g->centre.x, g->centre.y, centre.x, centre.y) < kAnchorTolerance &&
                                       std::fabs(g->radius - radius) < kAnchorTolerance)
                return {c->id, 0};
            continue;
        }
        if (!TakesSegmentAnchor(c->GetKind()))
            continue;
        const std::vector<CSegment> segments = AnchorSegments(*c);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const CSegment& s = segments[i];
            if (s.arc && Manhattan(s.cx, s.cy, centre.x, centre.y) < kAnchorTolerance &&
                std::fabs(s.radius - radius) < kAnchorTolerance)
                return {c->id, static_cast<int>(i)};
        }
    }
    return {0, 0};
}
