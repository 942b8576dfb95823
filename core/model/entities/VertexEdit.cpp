// Vertex edits of single entities: moving the picked vertices of a drag (and
// of its replay from the undo history), inserting a vertex where the user
// clicks and removing the vertex clicked on.

#include "core/model/entities/VertexEdit.h"

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOpsClasses.h"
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
// Distances start from this when looking for the nearest candidate.
constexpr double kFarAway = 1e30;

bool IsClosedRing(const std::vector<PathVertex>& v)
{
    return v.size() > 2 &&
           std::fabs(v.front().x - v.back().x) + std::fabs(v.front().y - v.back().y) < kModelGeomTolerance;
}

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
    CSplineData* d = c.GetSplineData();
    if (!d)
        return false;
    CPointList list;
    for (const CPoint2D& p : points)
        list.AddCopy(p);
    d->points.CopyFrom(list);
    return RebuildSplineFromRecord(c);
}

}  // namespace

bool OnVertex(double t)
{
    const double frac = t - std::floor(t);
    return t < kOnVertexParam || frac < kOnVertexParam || 1.0 - frac < kOnVertexParam;
}

namespace {

void Changed(CCurve& c)
{
    c.FreeCache();
    if (!c.GetGripPoints().IsEmpty())
        c.GripPoints().RemoveAll();
    c.SetGeometryChanged(true);
}

}  // namespace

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
    const bool ring = IsClosedRing(v);
    std::vector<int> moved;
    for (int g : picked) {
        MovePathVertex(p, dx, dy, g);
        if (ring && (g == 0 || g == last))
            moved.push_back(g);
    }
    for (int g : moved) {
        const int other = g == 0 ? last : 0;
        bool listed = false;
        for (int h : picked)
            listed = listed || h == other;
        if (!listed)
            MovePathVertex(p, dx, dy, other);
    }
    UpdatePathBox(p);
}

bool CCurve::MoveRegionVertices(double dx, double dy, const std::vector<int>& picked)
{
    if (kind != CurveKind::Region)
        return false;
    for (int n : picked) {
        RegionLocation at;
        if (!LocateRegionVertex(*this, n, at))
            continue;
        PathObj* p = at.boundary->GetPath(1);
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
        d->referencePoint.flag = RegionCentroidState::NeverComputed;
    }
    return IsValidRegion(*this) != 0;
}

namespace {

// The spline rule of a drag: a point that would land within the tolerance of
// its neighbour before it (or, for the first, of the second), or of the last
// point, stays.
std::vector<CPoint2D> MovedSplinePoints(std::vector<CPoint2D> pts, double dx, double dy, const std::vector<int>& picked,
                                        bool& refused)
{
    const double L = ModelLengthTolerance();
    const int n = static_cast<int>(pts.size());
    refused = false;
    for (int g : picked) {
        if (g < 0 || g >= n)
            continue;
        const CPoint2D moved(pts[static_cast<std::size_t>(g)].x + dx, pts[static_cast<std::size_t>(g)].y + dy);
        if (g < n - 1 && PointDistance(moved, pts.back()) < L) {
            refused = true;
            continue;
        }
        bool ok = true;
        if (g > 0 && PointDistance(moved, pts[static_cast<std::size_t>(g - 1)]) < L)
            ok = false;
        if (g == 0 && n > 1 && PointDistance(moved, pts[1]) < L)
            ok = false;
        if (!ok) {
            refused = true;
            continue;
        }
        pts[static_cast<std::size_t>(g)] = moved;
    }
    return pts;
}

}  // namespace

void CKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const
{
    c.MovePathVertices(c.GetPath(1), dx, dy, picked);
}

void CSplineKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const
{
    if (const CSplineData* d = c.GetSplineData()) {
        bool refused = false;
        RebuildSplineWith(c, MovedSplinePoints(SplinePoints(*d), dx, dy, picked, refused));
    }
}

void CCurve::MovePickedVertices(double dx, double dy, const std::vector<int>& picked)
{
    GetKindOps(kind).MovePickedVertices(*this, dx, dy, picked);
    InvalidateCache();
    SetGeometryChanged(true);
}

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

namespace {

struct InsertChoice {
    enum class Where { Segment, Start, End } where = Where::Segment;
    int segment = 0;
};

// The segment candidate against the ends of an open path: an end wins only
// when it is strictly nearer than the segment.
std::optional<InsertChoice> ChooseInsertion(bool hasSegment, double ds, int segment, bool open, const CPoint2D& p,
                                            const CPoint2D& start, const CPoint2D& end)
{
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

// The point goes into segment i; an arc is split at the point's angle about
// its centre, so both halves stay on its circle when the point lies on it.
void InsertIntoSegment(CCurve& c, PathObj* p, const CPoint2D& point, int i)
{
    CSegment seg;
    const bool arc = c.GetSegment(seg, i, true, p) && seg.arc;
    c.InsertVertex(point, i, 0, p);
    if (!arc)
        return;
    double a = std::atan2(point.y - seg.cy, point.x - seg.cx) - std::atan2(seg.sy - seg.cy, seg.sx - seg.cx);
    if (seg.sweep > 0.0)
        NormalizeAngleInRange(a, 0.0, 2.0 * std::numbers::pi);
    else
        NormalizeAngleInRange(a, -2.0 * std::numbers::pi, 0.0);
    std::vector<PathVertex> v = PolylineVertexList(c.GetPath(1));
    const auto k = static_cast<std::size_t>(i);
    if (k + 1 >= v.size() || std::fabs(a) > std::fabs(seg.sweep))
        return;
    v[k].bulge = std::tan(a / 4.0);
    v[k + 1].bulge = std::tan((seg.sweep - a) / 4.0);
    c.path.reset(PolylinePathOf(v));
    c.UpdatePathBox();
}

bool InsertIntoPolyline(CCurve& c, const CPoint2D& point)
{
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    int span = 0;
    double t = 0.0;
    const bool projected = c.ProjectPoint(span, t, point.x, point.y, nullptr, p);
    // The position along the path: segment index plus fraction.
    const double position = t;
    const std::vector<PathVertex> v = PolylineVertexList(p);
    if (v.empty())
        return false;
    const bool open = !c.IsClosed();
    const CPoint2D start(v.front().x, v.front().y), end(v.back().x, v.back().y);
    double ds = kFarAway;
    bool segment = projected;
    if (projected && OnVertex(position)) {
        // A click on a vertex splits nothing. A click elsewhere whose foot
        // falls on a vertex has no segment to go into; an open path's ends
        // may still take it.
        double x = 0.0, y = 0.0;
        PathParam param{};
        param.span = span;
        param.t = t;
        if (!c.GetPointAtParam(param, x, y, p) || PointDistance(point, CPoint2D(x, y)) < ModelLengthTolerance())
            return false;
        segment = false;
    }
    if (segment) {
        double x = 0.0, y = 0.0;
        PathParam param{};
        param.span = span;
        param.t = t;
        if (c.GetPointAtParam(param, x, y, p))
            ds = PointDistance(point, CPoint2D(x, y));
    }
    const auto choice = ChooseInsertion(segment, ds, static_cast<int>(std::floor(position)), open, point, start, end);
    if (!choice)
        return false;
    switch (choice->where) {
    case InsertChoice::Where::Segment: InsertIntoSegment(c, p, point, choice->segment); break;
    case InsertChoice::Where::Start: c.InsertVertex(point, -1, 0, p); break;
    case InsertChoice::Where::End: c.InsertVertex(point, static_cast<int>(v.size()) - 1, 0, p); break;
    }
    return true;
}

// Where the path passes nearest to each control point, as a path parameter:
// a new point goes after every control point met before its projection.
int SplineInsertIndex(CCurve& c, PathObj* p, double t, const std::vector<CPoint2D>& pts)
{
    int index = 0;
    for (const CPoint2D& q : pts) {
        int span = 0;
        double tq = 0.0;
        if (c.ProjectPoint(span, tq, q.x, q.y, nullptr, p) && tq < t)
            ++index;
    }
    return index;
}

bool InsertIntoSpline(CCurve& c, const CPoint2D& point)
{
    const CSplineData* d = c.GetSplineData();
    PathObj* p = c.GetPath(0);
    if (!d || !p)
        return false;
    std::vector<CPoint2D> pts = SplinePoints(*d);
    if (pts.empty())
        return false;
    int span = 0;
    double t = 0.0;
    const bool projected = c.ProjectPoint(span, t, point.x, point.y, nullptr, p);
    double ds = kFarAway;
    if (projected) {
        PathParam param{};
        param.span = span;
        param.t = t;
        double x = 0.0, y = 0.0;
        if (!c.GetPointAtParam(param, x, y, p))
            return false;
        for (const CPoint2D& q : pts)
            if (std::fabs(q.x - x) + std::fabs(q.y - y) < ModelLengthTolerance())
                return false;
        ds = PointDistance(point, CPoint2D(x, y));
    }
    const auto choice = ChooseInsertion(projected, ds, 0, d->closed == 0, point, pts.front(), pts.back());
    if (!choice)
        return false;
    switch (choice->where) {
    case InsertChoice::Where::Segment: {
        const int at = SplineInsertIndex(c, p, t, pts);
        pts.insert(pts.begin() + at, point);
        break;
    }
    case InsertChoice::Where::Start: pts.insert(pts.begin(), point); break;
    case InsertChoice::Where::End: pts.push_back(point); break;
    }
    return RebuildSplineWith(c, pts);
}

}  // namespace

bool CKindOps::InsertVertexNear(CCurve&, const CPoint2D&) const
{
    return false;
}

bool CPolylineKindOps::InsertVertexNear(CCurve& c, const CPoint2D& point) const
{
    return InsertIntoPolyline(c, point);
}

bool CSplineKindOps::InsertVertexNear(CCurve& c, const CPoint2D& point) const
{
    return InsertIntoSpline(c, point);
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

bool CPolylineKindOps::CanRemoveVertex(CCurve& c) const
{
    return c.GetVertexSegmentCount() > 1;
}

bool CSplineKindOps::CanRemoveVertex(CCurve& c) const
{
    const CSplineData* d = c.GetSplineData();
    return d && d->points.GetSize() > 2;
}

bool CanRemoveVertex(CCurve& c)
{
    return GetKindOps(c.GetKind()).CanRemoveVertex(c);
}

bool CKindOps::RemoveVertexAt(CCurve&, int) const
{
    return false;
}

bool CPolylineKindOps::RemoveVertexAt(CCurve& c, int i) const
{
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE || i < 0 || i > c.GetVertexSegmentCount())
        return false;
    std::vector<PathVertex> v = PolylineVertexList(p);
    const bool ring = IsClosedRing(v);
    v.erase(v.begin() + i);
    // A closed polyline stays closed whichever end lost its vertex.
    if (ring && i == 0)
        v.back() = PathVertex{v.front().x, v.front().y, v.back().bulge};
    else if (ring && static_cast<std::size_t>(i) == v.size())
        v.front() = PathVertex{v.back().x, v.back().y, v.front().bulge};
    c.path.reset(PolylinePathOf(v));
    c.UpdatePathBox();
    return true;
}

bool CSplineKindOps::RemoveVertexAt(CCurve& c, int i) const
{
    const CSplineData* d = c.GetSplineData();
    if (!d || i < 0 || i >= d->points.GetSize())
        return false;
    std::vector<CPoint2D> pts = SplinePoints(*d);
    pts.erase(pts.begin() + i);
    return RebuildSplineWith(c, pts);
}

bool RemoveVertex(CCurve& c, int i)
{
    if (!CanRemoveVertex(c) || !GetKindOps(c.GetKind()).RemoveVertexAt(c, i))
        return false;
    Changed(c);
    return true;
}

int FindVertexNear(CCurve& c, const CPoint2D& point, double tol)
{
    int found = -1;
    double best = tol;
    const auto consider = [&](const CPoint2D& q, int n) {
        const double d = PointDistance(point, q);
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
        base += std::max(count, 0);
    }
    return found;
}

bool RemoveVertexNear(CCurve& c, const CPoint2D& point)
{
    if (!CanRemoveVertex(c))
        return false;
    const int i = FindVertexNear(c, point, kRemoveReach * ModelLengthTolerance());
    return i >= 0 && RemoveVertex(c, i);
}
