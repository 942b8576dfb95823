// Projections, directions, points along entities and guide constructions.

#include "core/model/entities/EntityProjection.h"

#include "core/model/entities/CCurve.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The perpendicular foot ignores candidates this far off the reference point
// in x or y, and starts its search at this squared distance.
constexpr double kFootCoordinateLimit = 1e9;
// The search compares squared distances, so 1e9 admits candidates up to about 31,623 units from
// the reference point (the square root of 1e9). A point farther off is dropped even when it passes
// the coordinate limit.
constexpr double kFootStartSquared = 1e9;
// The vertex scan of the fallback starts above any real distance.
constexpr double kFarVertexDistance = 1e20;
// A guide line reaches this many margins past its second point.
constexpr double kGuideMarginFactor = 10.0;

// The angle comes from atan2, in radians from -pi to pi; none when the path cannot be evaluated at
// the parameter.
std::optional<double> TangentAngleAt(const PathObj* p, const PathParam& param)
{
    PathPoint pt{};
    PathPoint d{};
    if (!path_eval_tangent(p, param, &pt, &d))
        return std::nullopt;
    return std::atan2(d.y, d.x);
}

// Segment index of a polyline parameter; the path's end belongs to its last segment.
int SegmentOfParam(const PathObj* p, const PathParam& param)
{
    if (p->kind != PATH_POLYLINE)
        return param.span;
    // With 4 vertices the last segment is 2, so the end parameter 3.0 is brought back from 3 to 2.
    // The max keeps the clamp's bounds in order for a path with fewer than two vertices.
    const int last = std::max(path_vertex_count(p) - 2, 0);
    return std::clamp(static_cast<int>(std::floor(param.t)), 0, last);
}

// Keeps the candidate when it is nearer the reference point than the best so far.
struct FootSearch {
    double fx;
    double fy;
    // Holds a squared distance, like d2 in Offer; comparing it with a plain distance would pick
    // wrong candidates.
    double best = kFootStartSquared;
    std::optional<CPoint2D> found;

    void Offer(double x, double y)
    {
        if (std::fabs(x - fx) > kFootCoordinateLimit || std::fabs(y - fy) > kFootCoordinateLimit)
            return;
        const double d2 = (x - fx) * (x - fx) + (y - fy) * (y - fy);
        // Strictly nearer, so of two equally near candidates the one offered first stays.
        if (d2 < best) {
            best = d2;
            found = CPoint2D(x, y);
        }
    }
    void OfferAll(const CPointList& points)
    {
        for (const auto& p : points)
            Offer(p->x, p->y);
    }
};

// The points where the line through q towards the centre meets the arc path.
void OfferRadialHits(FootSearch& search, const CPoint2D& q, const CPoint2D& centre, double r, const PathObj* arc)
{
    // The line is made with the radius as margin, so it passes the centre and crosses the circle
    // on both sides. With q (0, 0), centre (30, 40) and r 5 it reaches 70 + 50 = 120 both ways
    // from q, while the farther crossing lies 55 away. Every crossing with the arc is offered, and
    // the reference point decides between near and far side.
    CCurve guide(-1);
    MakeLineThroughPoints(guide, q, centre, r);
    CPointList hits;
    CollectPathIntersections(guide.GetPath(), arc, hits, IntersectMode::Plain);
    search.OfferAll(hits);
}

void OfferLineFoot(FootSearch& search, const PathObj* line, double qx, double qy)
{
    PathParam param{};
    PathPoint foot{};
    // Both calls must succeed. The second overwrites foot, so the point offered is the one
    // evaluated on the path at the projected parameter.
    if (path_project_point(line, {qx, qy}, &param, &foot) && path_point_at_param(line, param, &foot))
        search.Offer(foot.x, foot.y);
}

}  // namespace

// With a single candidate the reference point (fx, fy) chooses nothing here; it can just reject a
// foot that lies too far from it.
std::optional<CPoint2D> StraightLineFoot(const PathObj* line, double qx, double qy, double fx, double fy)
{
    FootSearch search{fx, fy, kFootStartSquared, std::nullopt};
    OfferLineFoot(search, line, qx, qy);
    return search.found;
}

std::optional<PathFoot> NearestPathPoint(const PathObj* p, double x, double y)
{
    if (!p)
        return std::nullopt;
    std::optional<PathFoot> best;
    // Has no meaning until best is set; the lambda tests best first, so the first candidate is
    // taken whatever its distance.
    double bestDistance = 0.0;
    const auto offer = [&](const PathParam& param, const PathPoint& point) {
        const double d = std::hypot(point.x - x, point.y - y);
        if (!best || d < bestDistance) {
            best = PathFoot{param, point};
            bestDistance = d;
        }
    };
    PathFoot f{};
    if (path_project_point(p, {x, y}, &f.param, &f.point))
        offer(f.param, f.point);
    // The library answers only feet square to a piece; beyond a corner or an
    // end the nearest point is a vertex or an end.
    if (p->kind == PATH_POLYLINE) {
        const int n = path_vertex_count(p);
        for (int i = 0; i < n; ++i) {
            // Vertex i sits at parameter i, and the last vertex belongs to the segment before it:
            // with 4 vertices, vertex 3 becomes t 3.0 on span 2. The inner max keeps the span at 0
            // for a single vertex.
            const PathParam param{static_cast<double>(i), std::min(i, std::max(n - 2, 0))};
            PathPoint v{};
            if (path_point_at_param(p, param, &v))
                offer(param, v);
        }
    } else if (p->kind == PATH_LINE || (p->kind == PATH_ARC && !best)) {
        // A line's ends compete with its projection, while an arc's ends are tried just when the
        // projection gave nothing. Path kinds other than polyline, line and arc rest on the
        // projection alone.
        PathPoint s{};
        PathPoint e{};
        if (path_point_at_param(p, p->start, &s))
            offer(p->start, s);
        if (path_point_at_param(p, p->end, &e))
            offer(p->end, e);
    }
    return best;
}

std::optional<PathPointAngle> ProjectPointWithTangent(CCurve& c, double x, double y, PathObj* p)
{
    if (!p)
        p = c.GetPath();
    // An entity without a path needs no test of its own here, since NearestPathPoint answers none
    // for null and p is not read before that.
    const std::optional<PathFoot> f = NearestPathPoint(p, x, y);
    if (!f)
        return std::nullopt;
    PathPoint pt{};
    PathPoint d{};
    if (!path_eval_tangent(p, f->param, &pt, &d))
        return std::nullopt;
    return PathPointAngle{pt.x, pt.y, std::atan2(d.y, d.x)};
}

std::optional<PathProjection> ProjectPointNearVertex(CCurve& c, double x, double y, PathObj* p, double tol)
{
    if (!p)
        p = c.GetPath();
    if (!p)
        return std::nullopt;
    CPointList vertices;
    // False also when the vertices cannot be read; both the snap and the fallback below are then
    // skipped.
    const bool polyline = p->kind == PATH_POLYLINE && c.GetVertices(vertices, p);
    if (polyline) {
        for (int i = 0; i < vertices.GetSize(); ++i) {
            const CPoint2D& v = *vertices.GetAt(i);
            // The first vertex in path order within tol is taken, even if a later one is nearer.
            // The comparison is strict, so a tol of 0 turns the snap off.
            if (std::hypot(v.x - x, v.y - y) < tol) {
                // Returns the caller's point unmoved, so the distance to a snapped projection is
                // exactly 0. The angle stays 0 if no tangent can be evaluated at the vertex.
                PathProjection out{x, y, 0.0, i, static_cast<double>(i)};
                if (const auto a = TangentAngleAt(p, {static_cast<double>(i), i}))
                    out.angle = *a;
                return out;
            }
        }
    }
    if (const std::optional<PathFoot> f = NearestPathPoint(p, x, y)) {
        PathPoint pt{};
        PathPoint d{};
        if (path_eval_tangent(p, f->param, &pt, &d))
            return PathProjection{pt.x, pt.y, std::atan2(d.y, d.x), f->param.span, f->param.t};
    }
    // Reached when the projection or the tangent at its parameter failed; without vertices there
    // is nothing left to fall back on.
    if (!polyline || vertices.IsEmpty())
        return std::nullopt;
    int best = 0;
    double bestDistance = kFarVertexDistance;
    for (int i = 0; i < vertices.GetSize(); ++i) {
        const CPoint2D& v = *vertices.GetAt(i);
        const double d = std::hypot(v.x - x, v.y - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    const CPoint2D& v = *vertices.GetAt(best);
    // Unlike the snap above, this gives the vertex's own coordinates, because the point asked for
    // may be far from it.
    PathProjection out{v.x, v.y, 0.0, best, static_cast<double>(best)};
    if (const auto a = TangentAngleAt(p, {static_cast<double>(best), best}))
        out.angle = *a;
    return out;
}

double DistanceToCurve(CCurve& c, double x, double y)
{
    // The null path stands for the entity's own. A point within the tolerance of a polyline vertex
    // measures as 0.
    const auto pr = ProjectPointNearVertex(c, x, y, nullptr, kModelGeomTolerance);
    return pr ? std::hypot(pr->x - x, pr->y - y) : kNoProjectionDistance;
}

std::optional<CPoint2D> ProjectPointNearVertexTol(CCurve& c, double x, double y)
{
    // A point 0.05 from a polyline vertex comes back unchanged, being inside the 0.1 snap; one 0.2
    // away is moved onto the path.
    const auto pr = ProjectPointNearVertex(c, x, y, nullptr, kVertexSnapTolerance);
    if (!pr)
        return std::nullopt;
    return CPoint2D(pr->x, pr->y);
}

double DistanceToProjection(CCurve& c, double x, double y)
{
    // No vertex snap here, so a point close to a vertex keeps its true small distance. The failure
    // value also differs from DistanceToCurve's, so the two are not interchangeable in
    // comparisons.
    const auto pr = ProjectPointWithTangent(c, x, y);
    return pr ? std::hypot(pr->x - x, pr->y - y) : kFarProjectionDistance;
}

bool IsPointOnCurve(CCurve& c, double x, double y, double tol, bool /*wide*/, int* segment, double* param)
{
    // Reset before any search, so a miss leaves -1 and 0 rather than the caller's old values.
    if (segment)
        *segment = -1;
    if (param)
        *param = 0.0;
    // The outline, then the islands, with segments counted on through them.
    std::vector<PathObj*> paths{c.GetPath()};
    for (CCurve* island : GetIslands(c))
        paths.push_back(island ? island->GetPath() : nullptr);
    // The number of the first segment of the path being tested. An outline with 5 vertices takes 0
    // to 3, an arc island after it takes 4, and the next island starts at 5.
    int base = 0;
    for (PathObj* p : paths) {
        if (!p)
            continue;
        // Paths are tried in order and the first within tol ends the search, even if a later
        // island lies nearer.
        if (const std::optional<PathFoot> f = NearestPathPoint(p, x, y)) {
            if (std::hypot(f->point.x - x, f->point.y - y) <= tol) {
                if (segment)
                    *segment = base + SegmentOfParam(p, f->param);
                // The parameter belongs to the path that was hit and is not shifted by base,
                // unlike the segment number.
                if (param)
                    *param = f->param.t;
                return true;
            }
        }
        // Must run for each path that was missed, or later hits would report too low a segment. A
        // null path is skipped earlier and takes no number.
        base += p->kind == PATH_POLYLINE ? std::max(path_vertex_count(p) - 1, 0) : 1;
    }
    return false;
}

// Curved kinds answer through the arcs through each three consecutive vertices
// of their drawn path.
std::optional<CPoint2D> FootOnVertexArcs(CCurve& c, PathObj* p, double qx, double qy, double fx, double fy)
{
    FootSearch search{fx, fy, kFootStartSquared, std::nullopt};
    const CPoint2D q(qx, qy);
    CPointList v;
    c.GetVertices(v, p);
    // Repeating the first vertex brings in the closing edge: A B C D becomes A B C D A, which
    // gives the arcs ABC, BCD and CDA.
    if (c.IsClosed() && !v.IsEmpty())
        v.AddCopy(*v.GetAt(0));
    // Neighbouring arcs overlap by one edge, and all their hits compete in the same search. Fewer
    // than three vertices give no arc and so no foot.
    for (int i = 1; i + 1 < v.GetSize(); ++i) {
        const CPoint2D& a = *v.GetAt(i - 1);
        const CPoint2D& m = *v.GetAt(i);
        const CPoint2D& b = *v.GetAt(i + 1);
        PathObjPtr arc(path_arc_new_3pt({a.x, a.y}, {m.x, m.y}, {b.x, b.y}));
        PathPoint centre{};
        double r = 0.0;
        // Three points that yield no arc, or an arc without centre and radius, are passed over and
        // the remaining triples still count.
        if (arc && path_arc_data(arc.get(), &centre, &r, nullptr, nullptr, nullptr))
            OfferRadialHits(search, q, CPoint2D(centre.x, centre.y), r, arc.get());
    }
    return search.found;
}

// The default answer, working segment by segment. Feet from all segments go into one search, so
// the result is the one nearest (fx, fy), not the one nearest (qx, qy).
std::optional<CPoint2D> CKindOps::PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                                    double fy) const
{
    FootSearch search{fx, fy, kFootStartSquared, std::nullopt};
    const CPoint2D q(qx, qy);
    std::vector<CSegment> segs;
    c.GetSegments(segs, true, p);
    for (const CSegment& s : segs) {
        if (s.arc) {
            CCurve arc(-1);
            // The segment is rebuilt as an arc path so that the guide is met with the arc's own
            // sweep and not with the full circle.
            arc.SetArcPathFwd(s.cx, s.cy, s.radius, s.startAngle, s.sweep, s.direction);
            OfferRadialHits(search, q, CPoint2D(s.cx, s.cy), s.radius, arc.GetPath(1));
        } else {
            PathObjPtr line(path_line_new({s.sx, s.sy}, {s.ex, s.ey}));
            if (line)
                OfferLineFoot(search, line.get(), qx, qy);
        }
    }
    return search.found;
}

std::optional<CPoint2D> ArcPathFoot(const PathObj* p, double qx, double qy, double fx, double fy)
{
    FootSearch search{fx, fy, kFootStartSquared, std::nullopt};
    PathPoint centre{};
    double r = 0.0;
    // A path that yields no arc data leaves the search empty, and the answer is none.
    if (path_arc_data(p, &centre, &r, nullptr, nullptr, nullptr))
        OfferRadialHits(search, CPoint2D(qx, qy), CPoint2D(centre.x, centre.y), r, p);
    return search.found;
}

std::optional<CPoint2D> GetPerpendicularFoot(CCurve& c, double qx, double qy, double fx, double fy)
{
    PathObj* p = c.GetPath();
    if (!p)
        return std::nullopt;
    // A kind with no registered operations gets the default CKindOps, hence the segment-wise
    // search above.
    return GetKindOps(c.GetKind()).PerpendicularFoot(c, p, qx, qy, fx, fy);
}

CPoint2D SnapToEndIfOff(CCurve& c, int which, double x, double y)
{
    CPoint2D out(x, y);
    // Tested first because an infinite line has no end to snap to; its point is returned even when
    // it lies off the line.
    if (c.IsInfiniteLine())
        return out;
    if (!IsPointOnCurve(c, x, y, ModelLengthTolerance())) {
        CPoint2D end;
        // Any value of which other than 0 means the end point. If the entity has no such point,
        // (x, y) is returned unchanged.
        if (c.GetEndPoint(which == 0 ? 0 : 1, end))
            out = CPoint2D(end.x, end.y);
    }
    return out;
}

std::optional<double> StraightEndDirection(CCurve& c)
{
    PathPoint s{};
    PathPoint e{};
    PathObj* p = c.GetPath(1);
    if (!p || !path_start_point(p, &s) || !path_end_point(p, &e))
        return std::nullopt;
    // The direction of the chord from start to end, which equals the end direction just for a
    // straight path.
    return std::atan2(e.y - s.y, e.x - s.x);
}

std::optional<double> DrawnPathEndDirection(CCurve& c)
{
    PathObj* p = c.GetPath();
    if (!p)
        return std::nullopt;
    // Takes the tangent at the path's end parameter, so it also holds for curved paths, where the
    // chord would not.
    return TangentAngleAt(p, p->end);
}

std::optional<double> CKindOps::EndDirection(CCurve&) const
{
    return std::nullopt;
}

std::optional<double> GetEndDirection(CCurve& c)
{
    return GetKindOps(c.GetKind()).EndDirection(c);
}

std::optional<CPoint2D> EvalPointAtParam(CCurve& c, const PathParam& position, PathObj* p)
{
    if (!p)
        p = c.GetPath();
    PathPoint pt{};
    // The position must be in the parameters of the path being used: the given p, or the entity's
    // own when p is null.
    if (!p || !path_point_at_param(p, position, &pt))
        return std::nullopt;
    return CPoint2D(pt.x, pt.y);
}

std::optional<CPoint2D> ArcPathCentre(CCurve& c)
{
    PathPoint centre{};
    if (!c.GetPath(1) || !path_arc_centre(c.GetPath(1), &centre))
        return std::nullopt;
    return CPoint2D(centre.x, centre.y);
}

std::optional<CPoint2D> SegmentArcCentre(CCurve& c, int segment)
{
    CSegment s;
    // A straight segment has no centre, so it answers none just as a segment that cannot be read
    // does.
    if (!c.GetSegment(s, segment, true) || !s.arc)
        return std::nullopt;
    return CPoint2D(s.cx, s.cy);
}

std::optional<CPoint2D> CKindOps::CenterPoint(CCurve&, int) const
{
    return std::nullopt;
}

std::optional<CPoint2D> GetCenterPoint(CCurve& c, int segment)
{
    // TessaroTools centres a smart shape between its first corners: x of the
    // first two, y of the first and the fourth.
    if (IsTessaroTools() && c.GetKind() == CurveKind::SmartShape) {
        const CSmartShapeData* d = c.GetSmartShapeData();
        // Corner 3 is read below, so at least four are needed.
        if (!d || d->corners.GetSize() < 4)
            return std::nullopt;
        const CPoint2D& p0 = *d->corners.GetAt(0);
        // Corners (0, 0), (10, 0), (10, 6), (0, 6) give x = (0 + 10) / 2 = 5 and y = (0 + 6) / 2 =
        // 3.
        return CPoint2D((p0.x + d->corners.GetAt(1)->x) / 2.0, (p0.y + d->corners.GetAt(3)->y) / 2.0);
    }
    return GetKindOps(c.GetKind()).CenterPoint(c, segment);
}

std::optional<PathPointAngle> PointAtDistance(CCurve& c, double d, PathObj* p)
{
    if (!p)
        p = c.GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return std::nullopt;
    const double tol = ModelLengthTolerance();
    const auto atParam = [&](const PathParam& param) -> std::optional<PathPointAngle> {
        PathPoint pt{};
        PathPoint dv{};
        if (!path_eval_tangent(p, param, &pt, &dv))
            return std::nullopt;
        return PathPointAngle{pt.x, pt.y, std::atan2(dv.y, dv.x)};
    };
    // Negative distances land here too and give the start.
    if (d < tol)
        return atParam(p->start);
    const double length = path_length(p);
    // The end needs its own test before the walk: at exactly the full length no segment is longer
    // than what remains, and the loop would run out with no answer.
    if (std::fabs(length - d) < tol)
        return atParam(p->end);
    std::vector<CSegment> segs;
    c.GetSegments(segs, true, p);
    double sum = 0.0;
    for (const CSegment& s : segs) {
        const double L = s.Length();
        // With segments 3, 4 and 5 long and d = 5, the first fails (3 > 5), sum becomes 3, and the
        // second holds (4 > 2): the point lies 2 along it.
        if (L > d - sum) {
            double x = 0.0, y = 0.0;
            if (!s.PointAtDistance(d - sum, x, y))
                return std::nullopt;
            // The segment yields bare coordinates, so the point is projected back onto the path to
            // find the parameter at which the direction is read.
            return ProjectPointWithTangent(c, x, y, p);
        }
        sum += L;
    }
    return std::nullopt;
}

double GetLengthAtParam(CCurve& c, int segment, double t, PathObj* p)
{
    if (!p)
        p = c.GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return 0.0;
    std::vector<CSegment> segs;
    c.GetSegments(segs, false, p);
    if (segment < 0 || segment >= static_cast<int>(segs.size()))
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < segment; ++i)
        sum += segs[static_cast<std::size_t>(i)].Length();
    // t counts along the whole path, so t - segment is the fraction of this segment. With lengths
    // 3, 4 and 5, segment 1 and t = 1.25 give 3 + 0.25 * 4 = 4.
    return sum + std::fabs((t - segment) * segs[static_cast<std::size_t>(segment)].Length());
}

double GetParamTolerance(CCurve& c, int segment)
{
    double L = 0.0;
    PathObj* main = c.GetPath(1);
    CSegment s;
    // A polyline parameter advances by 1 per segment, so the segment's length is the scale. Other
    // paths, and segment numbers out of range, use the measure of the whole entity.
    if (main && main->kind == PATH_POLYLINE && segment >= 0 && segment < c.get_num_tratti_curve(main) &&
        c.GetSegment(s, segment, false, main))
        L = s.Length();
    else
        L = GetMeasure(c);
    // Guards the division against a vanishing length. As an example, a length tolerance of 0.001
    // on a segment 50 long is 0.00002 in parameter units.
    if (L > kModelGeomTolerance)
        return ModelLengthTolerance() / L;
    return c.GetRelativeTolerance();
}

void MakeLineThroughPoints(CCurve& c, const CPoint2D& a, const CPoint2D& b, double margin)
{
    // The sum of the x and y offsets is never less than the distance from a to b, so the line
    // passes b by at least ten margins. From (0, 0) to (3, 4) with margin 1, h is 7 + 10 = 17 and
    // b is 5 away, leaving 12 beyond it.
    const double h = std::fabs(b.x - a.x) + std::fabs(b.y - a.y) + kGuideMarginFactor * margin;
    const double t = std::atan2(b.y - a.y, b.x - a.x);
    const CPoint2D p(a.x + h * std::cos(t), a.y + h * std::sin(t));
    const CPoint2D q(a.x - h * std::cos(t), a.y - h * std::sin(t));
    // The end beyond b comes first, so the line runs from b's side back past a, against the
    // direction from a to b.
    c.MakeSegment(p, q, CurveKind::Line);
}

void MakeLineCenteredAt(CCurve& c, const CPoint2D& p, double angle, double halfLength)
{
    // The first end lies in the direction of angle, so the line is traversed against angle; its
    // full length is twice halfLength.
    const CPoint2D a(p.x + halfLength * std::cos(angle), p.y + halfLength * std::sin(angle));
    const CPoint2D b(p.x - halfLength * std::cos(angle), p.y - halfLength * std::sin(angle));
    c.MakeSegment(a, b, CurveKind::Line);
}

void MakeLineFromPointAngle(CCurve& c, const CPoint2D& p, double angle, double length)
{
    CPoint2D b = p;
    b.x = p.x + length * std::cos(angle);
    b.y = p.y + length * std::sin(angle);
    // Starts at p and runs along angle, unlike the two guides above, which extend to both sides of
    // their point.
    c.MakeSegment(p, b, CurveKind::Line);
}

void MakeSector(CCurve& c, const CPoint2D& centre, double r, double startAngle, double sweep)
{
    // The calls follow the outline in order: centre, first radius, arc, then the second radius
    // back to the centre. The point added before the arc must be the arc's start, or the pieces
    // would not join.
    c.BeginPolyline(centre.x, centre.y);
    c.AddPoint(centre.x + r * std::cos(startAngle), centre.y + r * std::sin(startAngle));
    // The direction flag must agree with the sign of sweep: 1 for positive, -1 otherwise.
    c.AddArc(centre.x, centre.y, r, startAngle, sweep, sweep > 0.0 ? 1 : -1, false);
    c.AddPoint(centre.x, centre.y);
}

std::optional<TangentPoints> TangentPointsFromPoint(const CPoint2D& p, const CPoint2D& centre, double r)
{
    const double D = std::hypot(centre.x - p.x, centre.y - p.y);
    // Rejecting D <= r keeps the asin argument below 1 and the square root positive; for r of 0 or
    // more it also rules out dividing by a zero D.
    if (D <= r)
        return std::nullopt;
    // b is the angle at p between the line to the centre and a tangent, and l the tangent's
    // length. With p (0, 0), centre (5, 0) and r 3, l is 4 and sin b is 0.6, giving (3.2, 2.4) and
    // (3.2, -2.4). The first point is the one turned counter-clockwise from the centre line.
    const double b = std::asin(r / D);
    const double l = std::sqrt(D * D - r * r);
    const double h = std::atan2(centre.y - p.y, centre.x - p.x);
    return TangentPoints{CPoint2D(p.x + l * std::cos(h + b), p.y + l * std::sin(h + b)),
                         CPoint2D(p.x + l * std::cos(h - b), p.y + l * std::sin(h - b))};
}
