// Grip lists and the grip move entry points, with the vertex and segment moves
// that polylines, multi-line text frames and regions share. Arcs next to a
// moved vertex or segment keep passing through the midpoint they had when the
// drag began (kept in the caller's drag store), so a drag that ends where it
// started gives back the same arcs.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {
// Lists an entity's grip points and carries out grip moves on vertices and segments. A polyline,
// multi-line text frame or region boundary is copied into a vertex list, changed there and rebuilt
// as a new path. A vertex's bulge describes the segment leaving it, so moving one vertex can
// change two bulges, its own and the previous one. Region moves are made on the entity itself and
// undone from a copy if the result is not valid. One drag store must serve the whole drag, since
// it holds the midpoints the arcs are bent through.
struct Pt {
    double x;
    double y;
};

// Never less than the straight distance, and zero only for equal points, which is enough for the
// coincidence tests here.
double Manhattan(Pt a, Pt b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

bool IsArcVertex(const PathVertex& v)
{
    // The sign of a bulge gives only the turning direction, so the size alone tells an arc from a
    // straight segment.
    return std::fabs(v.bulge) > kModelGeomTolerance;
}

// Bulge of the arc from s through m to e: the inscribed angle at m is pi
// minus half the sweep; the arc turns counter-clockwise when m lies to the
// right of s -> e.
double BulgeThrough(Pt s, Pt m, Pt e)
{
    // With s (0,0), m (1,-1) and e (2,0) the angle at m is pi/2, the quarter sweep pi/4 and side
    // -2, so the bulge is +1, a counter-clockwise half circle. A point m on the chord between s
    // and e gives 0. Callers keep m off both ends, where the angle has no meaning.
    const double ax = s.x - m.x, ay = s.y - m.y;
    const double bx = e.x - m.x, by = e.y - m.y;
    const double inscribed = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by);
    const double quarterSweep = (std::numbers::pi - inscribed) / 2.0;
    const double side = (e.x - s.x) * (m.y - s.y) - (e.y - s.y) * (m.x - s.x);
    return (side < 0.0 ? 1.0 : -1.0) * std::tan(quarterSweep);
}

Pt FreshMidpoint(const PathVertex& from, const PathVertex& to)
{
    PathSegment seg{{from.x, from.y}, from.bulge, {to.x, to.y}};
    PathObjPtr arc(path_arc_new_bulge(seg.p0, seg.p1, seg.bulge));
    // The middle of the chord stands in when no arc can be made from the bulge.
    PathPoint mid{(from.x + to.x) / 2.0, (from.y + to.y) / 2.0};
    if (arc)
        path_mid_point(arc.get(), &mid);
    return {mid.x, mid.y};
}

Pt ArcMidpoint(const PathVertex& from, const PathVertex& to, CVisitTracker* store, bool firstSlot)
{
    // The current midpoint is computed at every call but counts only until the store holds one for
    // this slot.
    const Pt fresh = FreshMidpoint(from, to);
    const CPoint2D kept = StoredMidpoint(store, firstSlot, CPoint2D(fresh.x, fresh.y));
    return {kept.x, kept.y};
}

}  // namespace

void AppendPathVertices(const PathObj* p, CPointList& list)
{
    for (const PathVertex& v : PolylineVertexList(p))
        list.AddPoint(v.x, v.y);
}

// --- shared pieces --------------------------------------------------------------------------------

CPoint2D StoredMidpoint(CVisitTracker* store, bool firstSlot, const CPoint2D& fresh)
{
    if (!store)
        return fresh;
    // A nonzero flag means the slot was filled by an earlier move of this drag. Otherwise the
    // fresh midpoint is written and marked, so later moves get this same point back instead of one
    // that drifts with the arc.
    uint32_t flag = 0;
    CPoint2D* slot = firstSlot ? store->GetFirst(flag) : store->GetSecond(flag);
    if (!slot)
        return fresh;
    if (flag)
        return CPoint2D(slot->x, slot->y);
    slot->x = fresh.x;
    slot->y = fresh.y;
    if (firstSlot)
        store->MarkFirst();
    else
        store->MarkSecond();
    return fresh;
}

void MoveVertexInList(std::vector<PathVertex>& v, std::size_t i, double px, double py, CVisitTracker* store,
                      bool arcBefore)
{
    const Pt p{px, py};
    const double tol = ModelLengthTolerance();
    // The list must not be empty, as the unsigned subtraction would wrap round. The last vertex
    // has no segment after it, so only the arc before it can matter.
    const std::size_t segments = v.size() - 1;
    const bool before = arcBefore && i >= 1 && IsArcVertex(v[i - 1]);
    const bool after = i < segments && IsArcVertex(v[i]);
    if (before) {
        const Pt s{v[i - 1].x, v[i - 1].y};
        const Pt m = ArcMidpoint(v[i - 1], v[i], store, true);
        // A target on the arc's start would leave no chord to bend, so the vertex then keeps its
        // old place.
        const Pt e = Manhattan(p, s) >= tol ? p : Pt{v[i].x, v[i].y};
        v[i - 1].bulge = BulgeThrough(s, m, e);
        v[i].x = e.x;
        v[i].y = e.y;
    }
    if (after) {
        const Pt e{v[i + 1].x, v[i + 1].y};
        const Pt m = ArcMidpoint(v[i], v[i + 1], store, false);
        const Pt s = Manhattan(p, e) >= tol ? p : Pt{v[i].x, v[i].y};
        v[i].bulge = BulgeThrough(s, m, e);
        v[i].x = s.x;
        v[i].y = s.y;
    }
    // With straight neighbours there is no bulge to work out, and the vertex takes the target as
    // it is.
    if (!before && !after) {
        v[i].x = p.x;
        v[i].y = p.y;
    }
}

void MoveSegmentInList(std::vector<PathVertex>& v, std::size_t i, double px, double py, double dx, double dy,
                       CVisitTracker* store)
{
    const double tol = ModelLengthTolerance();
    // Refuses the last vertex, which starts no segment, and also an empty list.
    if (i + 1 >= v.size())
        return;
    const Pt s{v[i].x, v[i].y};
    const Pt e{v[i + 1].x, v[i + 1].y};
    // An arc segment uses only the cursor position and keeps its ends; a straight one uses only
    // the offset dx, dy.
    if (IsArcVertex(v[i])) {
        // Bent through the cursor unless that comes onto one of its ends.
        const Pt m{px, py};
        if (Manhattan(m, s) >= tol && Manhattan(m, e) >= tol)
            v[i].bulge = BulgeThrough(s, m, e);
        return;
    }
    // Index of the last segment. With four vertices it is 2, so for i below it v[i + 2] exists.
    const std::size_t last = v.size() - 2;
    // The arc before keeps its start and midpoint; its end follows the segment.
    if (i >= 1 && IsArcVertex(v[i - 1])) {
        const Pt m = ArcMidpoint(v[i - 1], v[i], store, true);
        v[i - 1].bulge = BulgeThrough({v[i - 1].x, v[i - 1].y}, m, {s.x + dx, s.y + dy});
    }
    // The arc after keeps its end and midpoint while its start follows the segment.
    if (i < last && IsArcVertex(v[i + 1])) {
        const Pt m = ArcMidpoint(v[i + 1], v[i + 2], store, false);
        v[i + 1].bulge = BulgeThrough({e.x + dx, e.y + dy}, m, {v[i + 2].x, v[i + 2].y});
    }
    // The vertices move only now, because the midpoints above had to be taken from the arcs in
    // their old position.
    v[i].x = s.x + dx;
    v[i].y = s.y + dy;
    v[i + 1].x = e.x + dx;
    v[i + 1].y = e.y + dy;
}

void RestoreFromCopy(CCurve& c, const CCurve& copy)
{
    // Only the geometry and properties go back: the identity, flags and erase mark that c has now
    // are put back after the copy.
    const int32_t id = c.id;
    const uint16_t flags = c.flags;
    const int16_t erase = c.eraseMark;
    c.Copy(copy);
    c.id = id;
    c.flags = flags;
    c.eraseMark = erase;
}

std::string ArcStatusText(double radius, double sweepDegrees, double chord, double length)
{
    char text[160];
    // Fixed notation prints hundreds of digits for a huge value; snprintf then cuts the text to
    // fit the buffer instead of overrunning it.
    std::snprintf(text, sizeof text, " - Arc: radius = %.2f, angle = %.2f\u00b0, chord %.2f, length %.2f", radius,
                  sweepDegrees, chord, length);
    return text;
}

void SetGuideLine(CCurve* guide, const CPoint2D& a, const CPoint2D& b)
{
    // Null means that the caller wants no guide line.
    if (guide)
        guide->MakeSegment(a, b, CurveKind::Line);
}

void SetOutputPoint(CPoint2D* out, const CPoint2D& p)
{
    if (out) {
        out->x = p.x;
        out->y = p.y;
    }
}

int& PolylineMidpointLimit()
{
    // One value shared by all callers. It is returned by reference, so assigning to the result
    // changes it for everyone.
    static int limit = 100;
    return limit;
}

// --- polyline and region vertices -----------------------------------------------------------------

void MovePolylineGripPoint(CCurve& c, double x, double y, int index, CVisitTracker* store)
{
    const int16_t k = c.GetKind();
    if (index < 0 || !c.GetPath(1) ||
        (k != CurveKind::Polyline && k != CurveKind::Region && k != CurveKind::MultilineText))
        return;
    if (k != CurveKind::Region) {
        std::vector<PathVertex> v = PolylineVertexList(c.GetPath(1));
        // An index past the last vertex is ignored and leaves the path untouched.
        if (static_cast<std::size_t>(index) >= v.size())
            return;
        MoveVertexInList(v, static_cast<std::size_t>(index), x, y, store, true);
        c.path.reset(PolylinePathOf(v));
        c.UpdatePathBox();
        return;
    }
    CCurve fallback(-1);
    // Taken before the boundary is touched, because validity can be judged only on the changed
    // region.
    fallback.Copy(c);
    RegionLocation at;
    if (!LocateRegionVertex(c, index, at))
        return;
    std::vector<PathVertex> v = PolylineVertexList(at.boundary->GetPath(1));
    // The index counts through the boundaries of the region, and base is where the found one
    // begins: index 7 with base 5 is its vertex 2.
    const std::size_t j = static_cast<std::size_t>(index - at.base);
    if (j >= v.size())
        return;
    MoveVertexInList(v, j, x, y, store, j >= 1);
    // The boundary stays closed.
    if (j == v.size() - 1) {
        // The last vertex repeats the first, so the first goes along with it.
        v.front().x = x;
        v.front().y = y;
    }
    if (index == 0) {
        v.back().x = x;
        v.back().y = y;
    }
    at.boundary->path.reset(PolylinePathOf(v));
    at.boundary->UpdatePathBox();
    // The whole region is checked, not just the moved boundary, and a refused move brings back the
    // state from before this call.
    if (!IsValidRegion(c))
        RestoreFromCopy(c, fallback);
}

// --- entry points ---------------------------------------------------------------------------------

// Lines, construction lines and rays: their two end points.
void AppendEndGrips(CCurve& c, CPointList& list)
{
    CPoint2D s, e;
    // Both ends or none, start first: MoveLineGrip relies on this order when it takes index 1 as
    // the end.
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1))) {
        list.AddPoint(s.x, s.y);
        list.AddPoint(e.x, e.y);
    }
}

// Texts and attributes: their insertion point.
void AppendInsertPointGrip(const CPoint2D& insertPoint, CPointList& list)
{
    list.AddPoint(insertPoint.x, insertPoint.y);
}

// --- the kinds' grips -------------------------------------------------------------------------------

bool CCurve::GetGripPoints(CPointList& list, bool clear)
{
    // The list is emptied even when the entity then turns out to have no path and the answer is
    // false.
    if (clear)
        list.RemoveAll();
    if (!GetPath(kind == CurveKind::SmartShape ? 0 : 1))
        return false;
    GetKindOps(kind).AppendGrips(*this, GripFamily::First, list, nullptr);
    return true;
}

void CCurve::MoveGrip(double x, double y, int firstIndex, int secondIndex, CDrawContext* context,
                      const GripMoveOutputs& outputs, CVisitTracker* store)
{
    if (!GetPath(kind == CurveKind::SmartShape ? 0 : 1))
        return;
    // A negative first index makes this call do nothing, so a secondary grip can be moved alone.
    MoveGripPoint(x, y, firstIndex, outputs, store);
    MoveSecondaryGripPoint(x, y, secondIndex, context, outputs, store);
    // MoveGripPoint does these steps itself, but before the secondary move and not at all for a
    // negative index, so they are done again here.
    FreeDerivedPath();
    SetGeometryChanged(true);
    InvalidateCache();
}

void CCurve::MoveGripPoint(double x, double y, int index, CVisitTracker* store)
{
    // For callers that have no use for the anchor and the other outputs of a move.
    MoveGripPoint(x, y, index, GripMoveOutputs{}, store);
}
