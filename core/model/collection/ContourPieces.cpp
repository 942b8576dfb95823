#include "core/model/collection/ContourPieces.h"

#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Directions of pieces that lie along each other differ by at most this
// (radians, either way round).
constexpr double kAlongAngle = 0.1;
// An end lies on the other piece within this share of the tolerance (and the
// model tolerance on top).
constexpr double kSharedEndShare = 1.01;
// Lengths and areas of the same contour differ by at most this many tolerances.
constexpr double kSameContourSpread = 5.0;

// The angle between two directions taken as lines: 0 .. pi / 2.
double LineAngle(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), std::numbers::pi);
    return std::min(d, std::numbers::pi - d);
}

// Whether the direction at the end of d that lies at distance `at` along it
// (0 or its length) runs along f: f's direction at the foot of that end, or
// at the foot of a point a little way in (where the end meets a corner of f),
// is within kAlongAngle of d's.
bool EndRunsAlong(CCurve& d, CCurve& f, double at, double inward)
{
    const std::optional<PathPointAngle> end = PointAtDistance(d, at);
    const std::optional<PathPointAngle> inner = PointAtDistance(d, at + inward);
    if (!end || !inner)
        return false;
    for (const PathPointAngle* q : {&*end, &*inner}) {
        const std::optional<PathPointAngle> foot = ProjectPointWithTangent(f, q->x, q->y);
        if (foot && LineAngle(foot->angle, end->angle) <= kAlongAngle)
            return true;
    }
    return false;
}

bool EndPoints(CCurve& c, CPoint2D& s, CPoint2D& e)
{
    return c.GetEndPoint(0, s) && c.GetEndPoint(1, e);
}

bool PathsMeet(CCurve& a, CCurve& b)
{
    PathObj* pa = a.GetPath();
    PathObj* pb = b.GetPath();
    if (!pa || !pb)
        return false;
    PathHitListPtr hits = path_hit_list_new();
    return hits && path_intersect(pa, pb, hits.get()) > 0;
}

}  // namespace

bool PointsCloser(const CPoint2D& a, const CPoint2D& b, double tol)
{
    return std::hypot(a.x - b.x, a.y - b.y) < tol;
}

bool MakePolylinePiece(CCurve& c)
{
    if (c.GetKind() == CurveKind::Polyline)
        return c.GetPath() != nullptr;
    if (c.GetKind() != CurveKind::Line && c.GetKind() != CurveKind::Arc)
        return false;
    std::vector<CSegment> segs;
    if (!GetPathSegments(c, segs) || segs.empty())
        return false;
    PathObj* p = PolylineFromSegments(segs);
    if (!p)
        return false;
    c.SetPath(p, false, CurveKind::Polyline);
    c.InvalidateCache();
    return true;
}

bool HasOnlyStraightSegments(CCurve& c)
{
    std::vector<CSegment> segs;
    if (!GetPathSegments(c, segs))
        return false;
    return std::none_of(segs.begin(), segs.end(), [](const CSegment& s) { return s.arc != 0; });
}

bool ClosePath(CCurve& c)
{
    CPoint2D s, e;
    if (!EndPoints(c, s, e) || c.IsClosed())
        return false;
    if (!MakePolylinePiece(c))
        return false;
    c.AddPoint(s.x, s.y);
    c.InvalidateCache();
    return true;
}

namespace {

// Touching ends this far apart (sum of the coordinate differences) meet at
// their midpoint before a join; closer ones count as one point, farther ones
// keep the target's end.
constexpr double kJoinMeetMinGap = 1e-7;
constexpr double kJoinMeetMaxGap = 1.0;

// Moves the target's end (tx, ty) to the midpoint of it and the source's
// start when the two differ by a join gap; true when it moved.
bool MeetHalfway(double& tx, double& ty, double sx, double sy)
{
    const double gap = std::fabs(tx - sx) + std::fabs(ty - sy);
    if (gap <= kJoinMeetMinGap || gap >= kJoinMeetMaxGap)
        return false;
    tx = (tx + sx) / 2.0;
    ty = (ty + sy) / 2.0;
    return true;
}

// Appends the source's vertices after the first (with their bulges) to a
// single-block polyline path of at least one segment, in place: the first new
// segment starts at the path's last vertex, the path's own vertices stay as
// they are and its box grows by the new segments only, so that a chain built
// piece by piece costs no more than its length. False, nothing changed, when
// the path is not such a polyline or has no room.
bool AppendVerticesInPlace(PathObj* p, const std::vector<PathVertex>& source)
{
    const auto added = static_cast<int32_t>(source.size()) - 1;
    if (!p || p->kind != PATH_POLYLINE || added < 1 || !path_reserve_points(p, added))
        return false;
    PathPolyBody* body = path_poly_body_of(p);
    if (!body || body->more || body->count < 2 || body->capacity - body->count < added)
        return false;
    // The box takes in the segment from a vertex (with its bulge) to end.
    const auto grow = [p](const PathVertex& from, const PathPoint& end) {
        if (from.bulge == 0.0)
            path_box_add_point(&p->box, end);
        else
            path_seg_box_extend(PathSegment{{from.x, from.y}, from.bulge, end}, 0.0, 1.0, &p->box);
    };
    PathVertex& joint = body->vertices[body->count - 1];
    // The target's last segment keeps its bulge; the box only grows, so it
    // still covers the path.
    if (MeetHalfway(joint.x, joint.y, source[0].x, source[0].y))
        grow(body->vertices[body->count - 2], PathPoint{joint.x, joint.y});
    for (std::size_t k = 1; k < source.size(); ++k) {
        PathVertex& last = body->vertices[body->count - 1];
        last.bulge = source[k - 1].bulge;
        const PathPoint end{source[k].x, source[k].y};
        grow(last, end);
        body->vertices[body->count] = {end.x, end.y, 0.0};
        ++body->count;
    }
    p->end.t = body->count - 1;
    p->end.span = std::max(body->count - 2, 0);
    return true;
}

// The vertices of a polyline path with their bulges; a single block is read
// as it is stored.
std::vector<PathVertex> VertexRun(const PathObj* p)
{
    const PathPolyBody* body = p && p->kind == PATH_POLYLINE ? path_poly_body_of(p) : nullptr;
    if (body && !body->more && body->vertices && body->count > 0)
        return std::vector<PathVertex>(body->vertices, body->vertices + body->count);
    return PolylineVertexList(p);
}

}  // namespace

bool AppendCurvePath(CCurve& target, CCurve& source)
{
    // The partner's course goes on from the target's last vertex: ends a
    // little apart first meet at their midpoint (arcs keep their bulges).
    if (target.GetKind() == CurveKind::Polyline && source.GetPath() && source.GetPath()->kind == PATH_POLYLINE &&
        AppendVerticesInPlace(target.GetPath(), VertexRun(source.GetPath()))) {
        target.InvalidateCache();
        target.SetGeometryChanged(true);
        return true;
    }
    std::vector<CSegment> a, b;
    if (!GetPathSegments(target, a) || !GetPathSegments(source, b) || b.empty())
        return false;
    if (!a.empty())
        MeetHalfway(a.back().ex, a.back().ey, b.front().sx, b.front().sy);
    a.insert(a.end(), b.begin(), b.end());
    PathObj* p = PolylineFromSegments(a);
    if (!p)
        return false;
    target.SetPath(p, false, CurveKind::Polyline);
    target.InvalidateCache();
    target.SetGeometryChanged(true);
    return true;
}

namespace {

// The box that growing a path by one segment (from a vertex with its bulge to
// end) adds, as AppendVerticesInPlace grows it: the end of a straight segment,
// the end and the extremes of a bulged one. path_seg_box_extend grows a valid
// box a point at a time, so it runs once into a box that only takes minima and
// once into one that only takes maxima.
PathBox SegmentBox(const PathVertex& from, const PathPoint& end)
{
    PathBox out{};
    if (from.bulge == 0.0) {
        path_box_of_point(&out, end);
        return out;
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    const PathSegment seg{{from.x, from.y}, from.bulge, end};
    PathBox low{inf, inf, inf, inf};
    PathBox high{-inf, -inf, -inf, -inf};
    path_seg_box_extend(seg, 0.0, 1.0, &low);
    path_seg_box_extend(seg, 0.0, 1.0, &high);
    return PathBox{low.xmin, low.ymin, high.xmax, high.ymax};
}

void AddBox(PathBox& to, const PathBox& b)
{
    path_box_union(to, b, &to);
}

void AddBox(std::optional<PathBox>& to, const PathBox& b)
{
    if (to)
        AddBox(*to, b);
    else
        to = b;
}

PathBox SegmentBoxOf(const std::deque<PathVertex>& v, std::size_t k)
{
    return SegmentBox(v[k], PathPoint{v[k + 1].x, v[k + 1].y});
}

}  // namespace

bool CJoinChain::CanLead(CCurve& p)
{
    const PathObj* path = p.GetPath();
    if (p.GetKind() != CurveKind::Polyline || !path || path->kind != PATH_POLYLINE)
        return false;
    const PathPolyBody* body = path_poly_body_of(path);
    return body && !body->more && body->vertices && body->count >= 2;
}

bool CJoinChain::Begin(CCurve& c)
{
    const PathObj* path = c.GetPath();
    if (!path || path->kind != PATH_POLYLINE)
        return false;
    const std::vector<PathVertex> run = VertexRun(path);
    if (run.size() < 2)
        return false;
    m_vertices.assign(run.begin(), run.end());
    m_inner.reset();
    for (std::size_t k = 1; k + 2 < m_vertices.size(); ++k)
        AddBox(m_inner, SegmentBoxOf(m_vertices, k));
    m_lead.reset();
    m_appendedAfterLead = false;
    return true;
}

void CJoinChain::Prepend(CCurve& p)
{
    // As AppendCurvePath (p, chain) then the chain a copy of p: p's box grows
    // by the chain's segments from the joint on, the chain's first vertex
    // gives way to p's last (met halfway), whose bulge is the chain's first.
    const PathObj* path = p.GetPath();
    const PathPolyBody* body = path_poly_body_of(path);
    const auto m = static_cast<std::size_t>(body->count);
    std::deque<PathVertex>& c = m_vertices;
    const std::size_t n = c.size();
    PathVertex joint = body->vertices[m - 1];
    PathBox box = path->box;
    const bool moved = MeetHalfway(joint.x, joint.y, c[0].x, c[0].y);
    if (moved)
        AddBox(box, SegmentBox(body->vertices[m - 2], PathPoint{joint.x, joint.y}));
    joint.bulge = c[0].bulge;
    const PathBox first = SegmentBox(joint, PathPoint{c[1].x, c[1].y});
    AddBox(box, first);
    if (m_inner)
        AddBox(box, *m_inner);
    if (n >= 3)
        AddBox(box, SegmentBoxOf(c, n - 2));
    // The chain's first segment is inner now unless it is also its last.
    if (n >= 3)
        AddBox(m_inner, first);
    c.front() = joint;
    c.back().bulge = 0.0;
    for (std::size_t k = m - 1; k-- > 0;)
        c.push_front(body->vertices[k]);
    // p's segments other than its first (the last of them ending at the joint).
    for (std::size_t k = 1; k + 1 < m; ++k)
        AddBox(m_inner, SegmentBoxOf(c, k));
    m_box = box;
    m_lead = std::make_unique<CCurve>(-1);
    m_lead->Copy(p);
    m_appendedAfterLead = false;
}

bool CJoinChain::Append(CCurve& q)
{
    const PathObj* path = q.GetPath();
    if (!path || path->kind != PATH_POLYLINE)
        return false;
    const std::vector<PathVertex> run = VertexRun(path);
    if (run.size() < 2)
        return false;
    std::deque<PathVertex>& c = m_vertices;
    PathVertex& joint = c.back();
    if (MeetHalfway(joint.x, joint.y, run[0].x, run[0].y))
        AddBox(m_box, SegmentBoxOf(c, c.size() - 2));
    // The last segment is inner now unless it is also the first.
    if (c.size() >= 3)
        AddBox(m_inner, SegmentBoxOf(c, c.size() - 2));
    for (std::size_t k = 1; k < run.size(); ++k) {
        c.back().bulge = run[k - 1].bulge;
        const PathBox seg = SegmentBox(c.back(), PathPoint{run[k].x, run[k].y});
        AddBox(m_box, seg);
        if (k + 1 < run.size())
            AddBox(m_inner, seg);
        c.push_back(PathVertex{run[k].x, run[k].y, 0.0});
    }
    m_appendedAfterLead = true;
    return true;
}

void CJoinChain::Finish(CCurve& c)
{
    if (m_lead) {
        m_lead->InvalidateCache();
        m_lead->SetGeometryChanged(true);
        const int32_t id = c.id;
        c.Copy(*m_lead);
        c.id = id;
    }
    PathObj* path = c.GetPath();
    PathPolyBody* body = path ? path_poly_body_of(path) : nullptr;
    const auto count = static_cast<int32_t>(m_vertices.size());
    if (body && !body->more && (count <= body->capacity || path_reserve_points(path, count - body->count))) {
        body = path_poly_body_of(path);
        std::copy(m_vertices.begin(), m_vertices.end(), body->vertices);
        body->count = count;
        path->box = m_box;
        path->end.t = count - 1;
        path->end.span = std::max(count - 2, 0);
    }
    c.InvalidateCache();
    if (m_appendedAfterLead)
        c.SetGeometryChanged(true);
    m_vertices.clear();
    m_inner.reset();
    m_lead.reset();
    m_appendedAfterLead = false;
}

double TouchReach(double tol)
{
    return 2 * tol + kModelGeomTolerance;
}

std::unique_ptr<CCurve> LengthenedPiece(CCurve& c, double tol)
{
    auto out = std::make_unique<CCurve>(-1);
    out->Copy(c);
    ExtendOpenEnds(*out, tol, 1);
    return out;
}

bool PiecesTouch(CCurve& c, CCurve& g, double tol)
{
    if (&c == &g || !c.GetPath() || !g.GetPath())
        return false;
    CRect2D box = c.GetExtents();
    box.Inflate(TouchReach(tol), TouchReach(tol));
    if (!box.Overlaps(g.GetExtents()))
        return false;
    const std::unique_ptr<CCurve> cLong = LengthenedPiece(c, tol);
    const std::unique_ptr<CCurve> gLong = LengthenedPiece(g, tol);
    return PiecesTouch(c, g, *cLong, *gLong, tol);
}

bool PiecesTouch(CCurve& c, CCurve& g, CCurve& cLong, CCurve& gLong, double tol)
{
    if (&c == &g || !c.GetPath() || !g.GetPath())
        return false;
    CRect2D box = c.GetExtents();
    box.Inflate(TouchReach(tol), TouchReach(tol));
    if (!box.Overlaps(g.GetExtents()))
        return false;
    CPoint2D cs, ce, gs, ge;
    if (EndPoints(c, cs, ce) && EndPoints(g, gs, ge) &&
        (PointsCloser(cs, gs, tol) || PointsCloser(cs, ge, tol) || PointsCloser(ce, gs, tol) ||
         PointsCloser(ce, ge, tol)))
        return true;
    return PathsMeet(cLong, gLong);
}

bool TouchesAny(CCurve& c, CQVKCurves& group, double tol)
{
    for (int i = 0; i < group.GetSize(); ++i)
        if (PiecesTouch(c, *group.GetAt(i), tol))
            return true;
    return false;
}

bool LiesAlong(CCurve& d, CCurve& f, double tol, int type)
{
    if (!d.GetPath() || !f.GetPath())
        return false;
    // Points and directions along d are read on a polyline with its course.
    CCurve copy(-1);
    CCurve* along = &d;
    if (d.GetKind() != CurveKind::Polyline) {
        copy.Copy(d);
        if (!MakePolylinePiece(copy))
            return false;
        along = &copy;
    }
    const double length = GetMeasure(*along);
    for (const double at : {0.0, length / 2.0, length}) {
        const std::optional<PathPointAngle> q = PointAtDistance(*along, at);
        if (!q || !(f.DistanceToPath(q->x, q->y) < tol))
            return false;
    }
    if (type == kAlongEndsOnly)
        return true;
    const double inward = std::min(tol, length / 2.0);
    return EndRunsAlong(*along, f, 0.0, inward) && EndRunsAlong(*along, f, length, -inward);
}

bool TrimSharedEnd(CCurve& d, CCurve& f, double tol, int /*type*/)
{
    if (d.IsClosed() || !f.GetPath() || !d.GetPath())
        return false;
    const double limit = kSharedEndShare * tol + kModelGeomTolerance;
    CPoint2D ends[2];
    if (!EndPoints(d, ends[0], ends[1]))
        return false;
    const bool onF[2] = {f.DistanceToPath(ends[0].x, ends[0].y) <= limit,
                         f.DistanceToPath(ends[1].x, ends[1].y) <= limit};
    if (!onF[0] && !onF[1])
        return false;
    // Where the shared stretch may stop on d: the ends of f that lie on d,
    // and d's own vertices that lie on f (where d turns away from f).
    std::vector<CPoint2D> stops;
    CPoint2D fs, fe;
    if (!f.IsClosed() && EndPoints(f, fs, fe))
        for (const CPoint2D& q : {fs, fe})
            if (d.DistanceToPath(q.x, q.y) <= limit)
                stops.push_back(q);
    CPointList vertices;
    if (d.GetKind() == CurveKind::Polyline && d.GetVertices(vertices))
        for (int i = 1; i + 1 < vertices.GetSize(); ++i)
            if (f.DistanceToPath(vertices.GetAt(i)->x, vertices.GetAt(i)->y) <= limit)
                stops.push_back(*vertices.GetAt(i));
    const auto away = [&](int end, const CPoint2D& q) { return !PointsCloser(q, ends[end], limit); };
    if (std::none_of(stops.begin(), stops.end(),
                     [&](const CPoint2D& q) { return (onF[0] && away(0, q)) || (onF[1] && away(1, q)); }))
        return false;
    // The search runs on a polyline copy; d takes it over only when cut.
    CCurve work(-1);
    work.Copy(d);
    if (!MakePolylinePiece(work))
        return false;
    PathObj* dp = work.GetPath();
    const double length = GetMeasure(work);
    for (const int end : {0, 1}) {
        if (!onF[end])
            continue;
        // The longest stretch from this end to a stop that runs along f.
        std::optional<PathParam> cut;
        double longest = limit;
        for (const CPoint2D& stop : stops) {
            if (!away(end, stop))
                continue;
            const std::optional<PathFoot> foot = NearestPathPoint(dp, stop.x, stop.y);
            if (!foot || !(std::hypot(foot->point.x - stop.x, foot->point.y - stop.y) <= limit))
                continue;
            CCurve stretch(-1);
            stretch.Copy(work);
            if (!(end == 0 ? TrimEndTo(stretch, foot->param) : TrimStartTo(stretch, foot->param)))
                continue;
            const double l = GetMeasure(stretch);
            if (l > longest && l < length - limit && LiesAlong(stretch, f, limit, kAlongEndsOnly)) {
                longest = l;
                cut = foot->param;
            }
        }
        if (cut && (end == 0 ? TrimStartTo(work, *cut) : TrimEndTo(work, *cut))) {
            d.Copy(work);
            d.InvalidateCache();
            d.SetGeometryChanged(true);
            return true;
        }
    }
    return false;
}

bool IsSameContour(CCurve& a, CCurve& b, double tol)
{
    // The boxes first: most pairs differ there already.
    const CRect2D ba = a.GetExtents();
    const CRect2D bb = b.GetExtents();
    if (std::fabs(ba.left - bb.left) >= tol || std::fabs(ba.right - bb.right) >= tol ||
        std::fabs(ba.top - bb.top) >= tol || std::fabs(ba.bottom - bb.bottom) >= tol)
        return false;
    if (!a.IsClosed() || !b.IsClosed())
        return false;
    const double spread = kSameContourSpread * tol;
    if (std::fabs(GetMeasure(a) - GetMeasure(b)) > spread ||
        std::fabs(CCurve::GetPathArea(a.GetPath(), true) - CCurve::GetPathArea(b.GetPath(), true)) > spread)
        return false;
    // A vertex of a polyline lies on it: one that the other contour has too
    // needs no projection. A face found again from another seed has all its
    // vertices in common with the copy found first, and projecting each of
    // them onto a long contour made every such find cost the square of its
    // length. Only finite points are compared so: they sort and match exactly.
    using Corner = std::pair<double, double>;
    const auto finite = [](const CPoint2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    const auto cornersOf = [&finite](CCurve& c) {
        std::vector<Corner> corners;
        CPointList v;
        if (c.GetKind() == CurveKind::Polyline && c.GetVertices(v))
            for (int i = 0; i < v.GetSize(); ++i)
                if (finite(*v.GetAt(i)))
                    corners.emplace_back(v.GetAt(i)->x, v.GetAt(i)->y);
        std::sort(corners.begin(), corners.end());
        return corners;
    };
    const std::vector<Corner> cornersA = cornersOf(a);
    const std::vector<Corner> cornersB = cornersOf(b);
    const auto verticesOn = [tol, &finite](CCurve& from, CCurve& on, const std::vector<Corner>& corners) {
        CPointList v;
        if (!from.GetVertices(v) || v.GetSize() == 0)
            return false;
        for (int i = 0; i < v.GetSize(); ++i) {
            const CPoint2D& p = *v.GetAt(i);
            if (finite(p) && std::binary_search(corners.begin(), corners.end(), Corner{p.x, p.y}))
                continue;
            if (!(on.DistanceToPath(p.x, p.y) < tol))
                return false;
        }
        return true;
    };
    return verticesOn(a, b, cornersB) && verticesOn(b, a, cornersA);
}

void JoinCurvePair(CCurve& target, CCurve& partner, bool reverseTarget, bool reversePartner)
{
    if (reverseTarget)
        Reverse(target);
    if (partner.GetKind() == CurveKind::Line) {
        CPoint2D far;
        if (partner.GetEndPoint(reversePartner ? 0 : 1, far))
            target.AddPoint(far.x, far.y);
        target.InvalidateCache();
        target.SetGeometryChanged(true);
        return;
    }
    if (partner.GetKind() != CurveKind::Arc && partner.GetKind() != CurveKind::Polyline)
        return;
    if (reversePartner) {
        MakePolylinePiece(partner);
        Reverse(partner);
    }
    AppendCurvePath(target, partner);
}
