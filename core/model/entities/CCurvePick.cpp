// Moving one entity by a vector, and the tests a click makes of one entity:
// is it hit, which grip lies under the cursor, which grips lie in a window.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <algorithm>
#include <cmath>

// Works out what a click or a window touches on an entity, and shifts the entity's geometry. A
// click is measured against the nearest point of the path first; kinds that need more then answer
// through their KindOps. Grip searches gather up to three lists of grips and pass them through
// OfferCandidatePoint, which narrows one running best distance, so the order of the lists matters.
// Window picks instead update a set keyed by entity id and grip index. Grips with flag 0 are
// skipped throughout but still count in the numbering.
void TranslatePoint(CPoint2D& p, double dx, double dy)
{
    p.x += dx;
    p.y += dy;
}

namespace {

// Segment number of a parameter on one path: a line or an arc is one
// segment, a spline counts its spans.
int SegmentOfParam(const PathObj* p, const PathParam& param)
{
    if (p->kind == PATH_LINE || p->kind == PATH_ARC || p->kind == PATH_CORNER)
        return 0;
    if (p->kind != PATH_POLYLINE)
        return param.span;
    const int last = std::max(path_vertex_count(p) - 2, 0);
    // The end of the path has no segment of its own, hence the clamp: with 4 vertices the last
    // segment is 2, so t = 3.0 gives 2 and t = 1.4 gives 1.
    return std::clamp(static_cast<int>(std::floor(param.t)), 0, last);
}

}  // namespace

std::optional<PathHitPlace> HitPath(const PathObj* p, double x, double y, double tol)
{
    if (!p)
        return std::nullopt;
    const std::optional<PathFoot> f = NearestPathPoint(p, x, y);
    // A foot exactly tol away still hits, unlike the grip tests, which need a strictly smaller
    // distance.
    if (!f || std::hypot(f->point.x - x, f->point.y - y) > tol)
        return std::nullopt;
    return PathHitPlace{SegmentOfParam(p, f->param), f->param.t};
}

namespace {

// Plain mode tests the point; wide mode the four points tol away on the axes.
std::optional<PathHitPlace> HitPathMode(const PathObj* p, double x, double y, double tol, bool wide)
{
    if (!wide)
        return HitPath(p, x, y, tol);
    const double offsets[4][2] = {{tol, 0.0}, {-tol, 0.0}, {0.0, tol}, {0.0, -tol}};
    // The first sample that hits wins, not the nearest one. Each sample has its own reach of tol,
    // so along an axis the test reaches 2 * tol from the click.
    for (const auto& o : offsets)
        if (auto h = HitPath(p, x + o[0], y + o[1], tol))
            return h;
    return std::nullopt;
}

}  // namespace

int SegmentsOf(const PathObj* p)
{
    if (!p)
        return 0;
    // A spline counts as 1 here, although SegmentOfParam numbers its spans; don't use this count
    // as a bound for a spline's hit segment.
    return p->kind == PATH_POLYLINE ? std::max(path_vertex_count(p) - 1, 0) : 1;
}

bool InGrownExtents(CCurve& c, double x, double y, double tol)
{
    CRect2D box = c.GetExtents();
    box.Inflate(tol, tol);
    return x >= box.left && x <= box.right && y >= box.bottom && y <= box.top;
}

// --- shared candidate test ---------------------------------------------------------------------

bool OfferCandidatePoint(double tol, double cx, double cy, double px, double py, double& best, double& ox, double& oy)
{
    // Cheap square test before the distance is computed. With tol at 0 or below it is skipped and
    // best alone limits the search.
    if (tol > 0.0 && (std::fabs(cx - px) > tol || std::fabs(cy - py) > tol))
        return false;
    const double d = SquaredDistance(cx, cy, px, py);
    // best is a squared distance. Strictly smaller is required, so of two equally near candidates
    // the earlier stays, and on a refusal ox, oy and best keep their values.
    if (!(d < best))
        return false;
    ox = cx;
    oy = cy;
    best = d;
    return true;
}

GripSearchResult FindGripInFamilies(const GripFamilies& families, double x, double y, double tol)
{
    GripSearchResult r;
    // One limit shared by all three families: a later family wins only with a strictly nearer
    // grip. The index of the earlier family then stays set, and r.x and r.y belong to the last
    // family that took a grip. With tol 3 the limit starts at 9, so a grip exactly 3 away is not
    // found.
    double best = tol * tol;
    auto offer = [&](const CPointList* list, int& index) {
        if (!list)
            return;
        for (int i = 0; i < list->GetSize(); ++i) {
            const CPoint2D* g = list->GetAt(i);
            if (g->flag != 0 && OfferCandidatePoint(tol, g->x, g->y, x, y, best, r.x, r.y)) {
                index = i;
                r.found = true;
            }
        }
    };
    offer(families.first, r.first);
    // The second family takes part only when the entity has a first one.
    if (families.first)
        offer(families.second, r.second);
    offer(families.third, r.third);
    return r;
}

GripHitLists CollectGripHitsInFamilies(const CPointList* first, const std::function<const CPointList*()>& buildSecond,
                                       const CPointList* third, bool isSpline, double x, double y, double tol)
{
    GripHitLists out;
    double best = tol * tol;
    auto takeAll = [&](const CPointList* list, std::vector<int32_t>& into) {
        if (!list)
            return;
        for (int i = 0; i < list->GetSize(); ++i) {
            const CPoint2D* g = list->GetAt(i);
            if (g->flag != 0 && OfferCandidatePoint(tol, g->x, g->y, x, y, best, out.x, out.y)) {
                // Without the step an equal distance would fail the strict test in
                // OfferCandidatePoint. A nearer grip does not remove those already taken: squared
                // distances 9, 4, 4 within the tolerance collect all three, while out.x and out.y
                // follow the last one taken.
                into.push_back(i);
                // Grips as near as the best one are collected too.
                best += kGripTieStep;
            }
        }
    };
    takeAll(first, out.first);
    const bool firstTook = !out.first.empty();
    // The second family is built only when needed: when the first took nothing, or for a spline,
    // where both are compared with the click.
    if (first && (!firstTook || isSpline)) {
        // Starts again from the full tolerance, so a second-family grip need not be nearer than
        // the first-family grip already taken. The third family then goes on from whatever limit
        // is left here.
        best = tol * tol;
        const CPointList* second = buildSecond ? buildSecond() : nullptr;
        int taken = -1;
        if (second) {
            for (int i = 0; i < second->GetSize(); ++i) {
                const CPoint2D* g = second->GetAt(i);
                // No tie step here, so taken ends as the single nearest grip, the earliest among
                // equals.
                if (g->flag != 0 && OfferCandidatePoint(tol, g->x, g->y, x, y, best, out.x, out.y))
                    taken = i;
            }
        }
        if (taken >= 0) {
            // On a spline the second-family grip replaces the last one taken from the first
            // family; firstTook guarantees there is one to drop.
            if (isSpline && firstTook)
                out.first.pop_back();
            out.second.push_back(taken);
        }
    }
    takeAll(third, out.third);
    return out;
}

namespace {

// Picks the active grips the test accepts into the set under the entity's
// id; with toggle a grip already picked is dropped instead.
template <typename Inside>
void PickGripsInside(const CPointList& grips, int32_t entityId, Inside inside, bool toggle, CSelectedGripArray& set)
{
    for (int i = 0; i < grips.GetSize(); ++i) {
        const CPoint2D* g = grips.GetAt(i);
        if (g->flag == 0 || !inside(*g))
            continue;
        // With grips 0 and 1 picked and a window over 1 and 2, toggle leaves 0 and 2; without it
        // the set becomes 0, 1 and 2, and no grip is entered twice.
        bool found = false;
        const int at = set.Find(entityId, i, found);
        if (toggle && found)
            set.RemoveAt(at);
        else if (!found)
            set.Add(entityId, i, *g);
    }
}

}  // namespace

void SelectGripsInWindowRect(const CPointList& grips, int32_t entityId, const CRect2D& window, bool toggle,
                             CSelectedGripArray& set)
{
    PickGripsInside(
        grips, entityId, [&](const CPoint2D& g) { return window.ContainsPoint(g.x, g.y); }, toggle, set);
}

// --- entity members ----------------------------------------------------------------------------

void CCurve::SetDrawnInView(bool on)
{
    if (on)
        flags |= CurveFlag::Drawn;
    else
        flags &= static_cast<uint16_t>(~CurveFlag::Drawn);
}

bool HasSelectableVertices(const CCurve& c)
{
    return GetKindOps(c.GetKind()).HasSelectableVertices();
}

void CCurve::MoveCurve(double dx, double dy)
{
    using namespace CurveKind;
    // A smart shape keeps its outline as a cache built on demand; it counts
    // as the main path, so a shape never drawn still moves.
    if (kind == SmartShape)
        GetPath();
    // Without a path nothing moves at all: the kind's record is left alone and no change is
    // flagged.
    if (!path)
        return;
    const PathPoint v{dx, dy};
    path_translate(path.get(), v);
    // Both paths must get the same vector, or the derived one would drift away from the main one.
    if (derivedPath)
        path_translate(derivedPath.get(), v);
    GetKindOps(kind).MoveRecord(*this, dx, dy);
    SetGeometryChanged(true);
    InvalidateCache();
}

// Default for kinds with no coordinates outside their paths, which MoveCurve has already shifted.
// A kind whose record holds positions must override this, or the record stays behind.
void CKindOps::MoveRecord(CCurve&, double, double) const {}

// --- hits by the kind's own rule ---------------------------------------------------------------

// Entities whose inside counts: within the grown extents and inside the outline.
bool HitsInside(CCurve& c, double x, double y, double tol)
{
    // tol widens only the box test; ContainsPoint gets the click as it is. The box comes first to
    // spare the outline test for distant clicks.
    return InGrownExtents(c, x, y, tol) && ContainsPoint(c, CPoint2D(x, y));
}

// The segment and parameter pointers are ignored, so a hit decided here leaves the values the
// caller put there.
bool CKindOps::HitsShape(CCurve& c, double x, double y, double tol, int*, double*) const
{
    // The kinds whose records answer; inserts and references only within
    // their grown extents.
    if (c.kind == CurveKind::Insert || c.kind == CurveKind::Xref)
        return InGrownExtents(c, x, y, tol) && HitsRecord(c, x, y, tol);
    return HitsRecord(c, x, y, tol);
}

bool CCurve::IsPointOnCurve(double x, double y, double tol, bool wide, int* segment, double* param)
{
    using namespace CurveKind;
    // Set before any return, so a miss, or a hit by a rule that names no segment, reads as segment
    // -1 and parameter 0.
    if (segment)
        *segment = -1;
    if (param)
        *param = 0.0;
    PathObj* p = GetPath();
    if (!p)
        return false;
    double pathTol = tol;
    if (kind == Point) {
        // The point's own value can only raise the tolerance: value5 = 3 with tol 1 gives 3,
        // value5 = 0.5 leaves 1.
        if (const CPointData* d = GetPointData(); d && d->value5 >= tol)
            pathTol = d->value5;
    }
    // A point beyond the path's box by more than the tolerance cannot hit a
    // line, arc, circle or polyline: a pick over a large drawing skips them.
    if (kind == Line || kind == Arc || kind == Circle || kind == Polyline) {
        // Wide mode samples up to pathTol away and each sample reaches pathTol further. With
        // pathTol 2 and a right edge at 10, a click at x = 14 can still hit; a single reach would
        // wrongly reject it.
        const double reach = wide ? 2.0 * pathTol : pathTol;
        if (x < p->box.xmin - reach || x > p->box.xmax + reach || y < p->box.ymin - reach || y > p->box.ymax + reach)
            return false;
    }
    auto report = [&](const PathHitPlace& h, int base) {
        if (segment)
            *segment = base + h.segment;
        if (param)
            *param = h.param;
        return true;
    };
    // Texts, inserts and references decide by their own rule alone.
    const bool ownRuleOnly =
        kind == Text || kind == MultilineText || kind == Insert || kind == Attribute || kind == Xref;
    if (!ownRuleOnly) {
        if (auto h = HitPathMode(p, x, y, pathTol, wide))
            return report(*h, 0);
        // Only kinds numbered from Region to Xref get a second chance after the path is missed.
        // This relies on the numeric order of CurveKind, so a new kind's number decides whether
        // its HitsShape is asked.
        if (kind < Region || kind > Xref || kind == Unused24)
            return false;
    }
    // Gets the caller's tol, not the raised pathTol.
    return GetKindOps(kind).HitsShape(*this, x, y, tol, segment, param);
}

bool CCurve::FindGripAtPoint(double x, double y, double tol, int* first, int* second, int* third, double* gx,
                             double* gy, CDrawContext* context)
{
    CPointList firstFamily, thirdFamily;
    GripFamilies families;
    if (GetGripPoints(firstFamily, true)) {
        families.first = &firstFamily;
        // Must run before GetGripPoints() with no arguments, which hands back the entity's own
        // list, not the local firstFamily.
        GetSecondaryGripPoints(context);
        families.second = &GetGripPoints();
    }
    GetArcRadiusGripPoints(thirdFamily, true);
    families.third = &thirdFamily;
    const GripSearchResult r = FindGripInFamilies(families, x, y, tol);
    // Indexes are written on a miss too, but gx and gy only on a hit, so the caller's coordinates
    // survive a miss.
    if (first)
        *first = r.first;
    if (second)
        *second = r.second;
    if (third)
        *third = r.third;
    if (r.found) {
        if (gx)
            *gx = r.x;
        if (gy)
            *gy = r.y;
    }
    return r.found;
}

bool CCurve::CollectGripHits(double x, double y, double tol, CGripHitArrays& hits, double* gx, double* gy,
                             CDrawContext* context)
{
    CPointList firstFamily, thirdFamily;
    const bool haveFirst = GetGripPoints(firstFamily, true);
    GetArcRadiusGripPoints(thirdFamily, true);
    // The secondary grips are wrapped in a callback so that they are worked out only if the
    // collection asks for them.
    const GripHitLists lists = CollectGripHitsInFamilies(
        haveFirst ? &firstFamily : nullptr,
        [&]() -> const CPointList* {
            GetSecondaryGripPoints(context);
            return &GetGripPoints();
        },
        &thirdFamily, kind == CurveKind::Spline, x, y, tol);
    const auto append = [this](const std::vector<int32_t>& from, std::vector<int32_t>& ids,
                               std::vector<int32_t>& indexes) {
        // ids and indexes are parallel arrays and must grow together. Hits are appended, so one
        // CGripHitArrays can gather the grips of several entities.
        for (int32_t i : from) {
            ids.push_back(id);
            indexes.push_back(i);
        }
    };
    append(lists.first, hits.ids1, hits.indexes1);
    append(lists.second, hits.ids2, hits.indexes2);
    append(lists.third, hits.ids3, hits.indexes3);
    const bool any = !lists.first.empty() || !lists.second.empty() || !lists.third.empty();
    if (any) {
        if (gx)
            *gx = lists.x;
        if (gy)
            *gy = lists.y;
    }
    return any;
}

void CCurve::SelectGripsInRect(const CGripWindow& window)
{
    CPointList grips;
    // Only the grips of the first family can be picked by a window; the polygon version below
    // keeps to the same list, so indexes in the set mean the same in both.
    if (!window.set || !GetGripPoints(grips, true))
        return;
    SelectGripsInWindowRect(grips, id, window.rect, window.toggle != 0, *window.set);
}

void CCurve::SelectGripsInPolygon(CCurve& polygon, bool toggle, CSelectedGripArray& set)
{
    CPointList grips;
    if (!GetGripPoints(grips, true))
        return;
    PickGripsInside(
        grips, id, [&](const CPoint2D& g) { return ContainsPoint(polygon, CPoint2D(g.x, g.y)); }, toggle, set);
}
