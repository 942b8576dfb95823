// Vertex edits of single entities: moving the picked vertices of a drag (and
// of its replay from the undo history), inserting a vertex where the user
// clicks and removing the vertex clicked on.

#include "core/model/entities/VertexEdit.h"

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/EntityKindAnswers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A projection this close to a whole parameter lies on a vertex.
constexpr double kOnVertexParam = 1e-7;
// Vertices are removed within this many length tolerances of the click.
constexpr double kRemoveReach = 10.0;

}  // namespace

// Copies the record's defining points by value, so callers can edit or measure the list without
// touching the spline.
std::vector<CPoint2D> SplinePoints(const CSplineData& d)
{
    std::vector<CPoint2D> out;
    for (const CPoint2D& p : d.points)
        out.push_back(p);
    return out;
}

// The record's points become the list, then the spline is made again.
bool RebuildSplineWith(CCurve& c, const std::vector<CPoint2D>& points)
{
    // The points are gathered in a list of their own first and then replace the record's in one
    // go. When the rebuild fails the new points stay in the record, so a caller that needs the old
    // shape must keep it itself.
    CSplineData* d = c.GetSplineData();
    if (!d)
        return false;
    CPointList list;
    for (const CPoint2D& p : points)
        list.AddCopy(p);
    d->points.CopyFrom(list);
    return RebuildSplineFromRecord(c);
}

// The gap is measured as |dx| + |dy|, not as a straight distance. Three vertices are the least
// that count, so a single segment running back onto itself is no ring.
bool IsClosedRing(const std::vector<PathVertex>& v)
{
    return v.size() > 2 &&
           std::fabs(v.front().x - v.back().x) + std::fabs(v.front().y - v.back().y) < kModelGeomTolerance;
}

// Tests a path parameter whose whole values are vertices. The fraction is checked from both sides:
// 2.99999995 has the fraction 0.99999995 and lies on vertex 3, while 3.4 lies on none. A negative
// parameter counts as on the first vertex.
bool OnVertex(double t)
{
    const double frac = t - std::floor(t);
    return t < kOnVertexParam || frac < kOnVertexParam || 1.0 - frac < kOnVertexParam;
}

namespace {

// To be called after the vertex count has changed: grip points left from before would no longer
// match the vertices.
void Changed(CCurve& c)
{
    c.FreeCache();
    if (!c.GetGripPoints().IsEmpty())
        c.GripPoints().RemoveAll();
    c.SetGeometryChanged(true);
}

}  // namespace

// Closed wins over end tangents: a closed record is made as a closed spline even if hasTangents is
// set. The derived path is freed whether or not the spline could be made, so none from the old
// points survives.
bool RebuildSplineFromRecord(CCurve& c)
{
    CSplineData* d = c.GetSplineData();
    if (!d)
        return false;
    bool made = false;
    if (d->closed)
        made = c.MakeClosedSpline(nullptr);
    else if (d->hasTangents)
        made = c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
    else
        made = c.MakeSplineThroughPoints(nullptr);
    c.FreeDerivedPath();
    return made;
}

// --- moving picked vertices ------------------------------------------------------------------

void CCurve::MovePathVertex(PathObj* p, double dx, double dy, int vertex)
{
    // Bad indices are ignored rather than reported, so a picked list may hold numbers the path
    // does not have. The offset is added to the vertex's present position, so calling twice moves
    // it twice. The path box is left to the caller, which updates it once after the whole batch.
    if (!p || p->kind != PATH_POLYLINE || vertex < 0)
        return;
    std::vector<PathVertex> v = PolylineVertexList(p);
    if (static_cast<std::size_t>(vertex) >= v.size())
        return;
    MovePolylineVertex(p, vertex, v[static_cast<std::size_t>(vertex)].x + dx,
                       v[static_cast<std::size_t>(vertex)].y + dy);
}

void CCurve::MovePathVertices(PathObj* p, double dx, double dy, const std::vector<int>& picked)
{
    if (!p || p->kind != PATH_POLYLINE)
        return;
    // A closed polyline keeps its closing vertex on its first: a drag of
    // either moves both, once.
    const std::vector<PathVertex> v = PolylineVertexList(p);
    const int last = static_cast<int>(v.size()) - 1;
    // Decided before anything moves, because shifting one end alone would already make the ring
    // look open.
    const bool ring = IsClosedRing(v);
    std::vector<int> moved;
    for (int g : picked) {
        MovePathVertex(p, dx, dy, g);
        if (ring && (g == 0 || g == last))
            moved.push_back(g);
    }
    for (int g : moved) {
        // In a square ring with vertices 0 to 4, picking 0 alone also moves 4 here. Picking both 0
        // and 4 moves each in the loop above, and neither a second time.
        const int other = g == 0 ? last : 0;
        bool listed = false;
        for (int h : picked)
            listed = listed || h == other;
        if (!listed)
            MovePathVertex(p, dx, dy, other);
    }
    UpdatePathBox(p);
}

// Moves the vertices in place and then reports whether the region is still valid. On false the
// moved geometry stays; CanMovePickedVertices therefore tries the drag on a copy first.
bool CCurve::MoveRegionVertices(double dx, double dy, const std::vector<int>& picked)
{
    if (kind != CurveKind::Region)
        return false;
    for (int n : picked) {
        RegionLocation at;
        if (!LocateRegionVertex(*this, n, at))
            continue;
        PathObj* p = at.boundary->GetPath(1);
        // Picked numbers run on across the boundaries; with a base of 4, vertex 5 is vertex 1 of
        // its own boundary.
        const int local = n - at.base;
        MovePathVertex(p, dx, dy, local);
        // The closing vertex takes the first with it, and the first the
        // closing one: the boundary stays closed.
        const int segments = at.boundary->get_num_tratti_curve(p);
        if (local == segments)
            MovePathVertex(p, dx, dy, 0);
        else if (local == 0)
            MovePathVertex(p, dx, dy, segments);
    }
    UpdatePathBox();
    if (CRegionData* d = GetRegionData(*this)) {
        for (int i = 0; i < d->GetIslandCount(); ++i)
            if (CCurve* island = d->GetIsland(i)) {
                island->UpdatePathBox();
                island->InvalidateCache();
            }
        // The stored reference point belongs to the old shape, so it is marked as not computed.
        d->referencePoint.flag = RegionCentroidState::NeverComputed;
    }
    return IsValidRegion(*this) != 0;
}

void CKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const
{
    c.MovePathVertices(c.GetPath(1), dx, dy, picked);
}

// Applies the drag without asking whether it is allowed; that is the caller's step, through
// CanMovePickedVertices. The cache is dropped and the change flagged even if no picked index
// matched.
void CCurve::MovePickedVertices(double dx, double dy, const std::vector<int>& picked)
{
    GetKindOps(kind).MovePickedVertices(*this, dx, dy, picked);
    InvalidateCache();
    SetGeometryChanged(true);
}

// Asks whether a drag would leave usable geometry, without changing the entity. Kinds other than
// spline, region and polyline always allow it.
bool CCurve::CanMovePickedVertices(double dx, double dy, const std::vector<int>& picked)
{
    using namespace CurveKind;
    if (kind == Spline) {
        const CSplineData* d = GetSplineData();
        if (!d)
            return true;
        const std::vector<CPoint2D> pts = SplinePoints(*d);
        const double L = ModelLengthTolerance();
        const int n = static_cast<int>(pts.size());
        for (int g : picked) {
            if (g < 0 || g >= n)
                continue;
            const CPoint2D moved(pts[static_cast<std::size_t>(g)].x + dx, pts[static_cast<std::size_t>(g)].y + dy);
            if (g > 0 && PointDistance(moved, pts[static_cast<std::size_t>(g - 1)]) < L)
                return false;
            if (g == 0 && n > 1 && PointDistance(moved, pts[1]) < L)
                return false;
            if (g < n - 1 && PointDistance(moved, pts.back()) < L)
                return false;
        }
        return true;
    }
    if (kind == Region) {
        CCurve copy(-1);
        copy.Copy(*this);
        return copy.MoveRegionVertices(dx, dy, picked);
    }
    if (kind == Polyline) {
        // A vertex dragged onto its neighbour would leave a segment of no length.
        PathObj* p = GetPath(1);
        if (!p || p->kind != PATH_POLYLINE)
            return true;
        // The whole drag is played on a clone and every segment measured afterwards. Neighbours
        // dragged together keep their distance and pass, which a check against the old positions
        // would get wrong.
        PathObjPtr moved(path_clone(p));
        MovePathVertices(moved.get(), dx, dy, picked);
        const std::vector<PathVertex> v = PolylineVertexList(moved.get());
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            if (std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y) < ModelLengthTolerance())
                return false;
    }
    return true;
}

// --- inserting and removing vertices ----------------------------------------------------------

bool CanInsertVertex(const CCurve& c)
{
    const int16_t k = c.GetKind();
    return k == CurveKind::Polyline || k == CurveKind::Spline || k == CurveKind::Region;
}

// The segment candidate against the ends of an open path: an end wins only
// when it is strictly nearer than the segment.
std::optional<InsertChoice> ChooseInsertion(bool hasSegment, double ds, int segment, bool open, const CPoint2D& p,
                                            const CPoint2D& start, const CPoint2D& end)
{
    // With a segment at distance 5 and ends at 3 and 8, the start wins; at a segment distance of 3
    // the tie keeps the segment. Ends equally near give the end. A closed path without a segment
    // candidate gives no choice.
    std::optional<InsertChoice> choice;
    if (hasSegment)
        choice = InsertChoice{InsertChoice::Where::Segment, segment};
    if (open) {
        const double d0 = PointDistance(p, start);
        const double d1 = PointDistance(p, end);
        const double de = d0 < d1 ? d0 : d1;
        if (!hasSegment || de < ds)
            choice = InsertChoice{d0 < d1 ? InsertChoice::Where::Start : InsertChoice::Where::End, 0};
    }
    return choice;
}

// The answer for kinds without their own insertion: the entity is untouched, and false keeps the
// caller from dropping its caches.
bool CKindOps::InsertVertexNear(CCurve&, const CPoint2D&) const
{
    return false;
}

bool InsertVertexNear(CCurve& c, const CPoint2D& point)
{
    const bool done = GetKindOps(c.GetKind()).InsertVertexNear(c, point);
    if (done)
        Changed(c);
    return done;
}

bool CKindOps::CanRemoveVertex(CCurve&) const
{
    return false;
}

bool CanRemoveVertex(CCurve& c)
{
    return GetKindOps(c.GetKind()).CanRemoveVertex(c);
}

bool CKindOps::RemoveVertexAt(CCurve&, int) const
{
    return false;
}

// The kind is asked first whether it can spare a vertex at all, then the removal itself may still
// refuse the index. Caches and grips are dropped only after both succeed.
bool RemoveVertex(CCurve& c, int i)
{
    if (!CanRemoveVertex(c) || !GetKindOps(c.GetKind()).RemoveVertexAt(c, i))
        return false;
    Changed(c);
    return true;
}

// Returns the number of the nearest vertex within tol, or -1. Splines are searched by their record
// points, not by their path.
int FindVertexNear(CCurve& c, const CPoint2D& point, double tol)
{
    int found = -1;
    double best = tol;
    const auto consider = [&](const CPoint2D& q, int n) {
        const double d = PointDistance(point, q);
        // A vertex exactly at tol still counts, and of equally near ones the last wins. On a
        // polyline whose ends coincide exactly, that is the closing vertex, not vertex 0.
        if (d <= best) {
            best = d;
            found = n;
        }
    };
    if (c.GetKind() == CurveKind::Spline) {
        if (const CSplineData* d = c.GetSplineData())
            for (int n = 0; n < d->points.GetSize(); ++n)
                consider(*d->points.GetAt(n), n);
        return found;
    }
    int base = 0;
    const int islands = c.GetKind() == CurveKind::Region ? GetIslandCount(c) : 0;
    // Round -1 is the entity's own path, the later ones a region's islands in order.
    for (int k = -1; k < islands; ++k) {
        CCurve* b = k < 0 ? &c : GetIsland(c, k);
        PathObj* p = b ? b->GetPath(1) : nullptr;
        if (!p || p->kind != PATH_POLYLINE)
            continue;
        const std::vector<PathVertex> v = PolylineVertexList(p);
        // Region boundaries are numbered without their closing vertex.
        const int count =
            c.GetKind() == CurveKind::Region ? static_cast<int>(v.size()) - 1 : static_cast<int>(v.size());
        for (int j = 0; j < count; ++j)
            consider(CPoint2D(v[static_cast<std::size_t>(j)].x, v[static_cast<std::size_t>(j)].y), base + j);
        // An empty region boundary gives a count of -1, which must not shift the numbers of the
        // islands after it.
        base += std::max(count, 0);
    }
    return found;
}

bool RemoveVertexNear(CCurve& c, const CPoint2D& point)
{
    if (!CanRemoveVertex(c))
        return false;
    // With a length tolerance of 0.001 the click must fall within 0.01 of a vertex.
    const int i = FindVertexNear(c, point, kRemoveReach * ModelLengthTolerance());
    return i >= 0 && RemoveVertex(c, i);
}
