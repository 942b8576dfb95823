// Entities turned into polylines of straight and arc segments, which the
// cutting paths, offsets and machine output work on; joining two entities
// end to end; the convex hull of an entity's vertices.

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
// Two sampled points closer than this (sum of the coordinate differences) are one.
constexpr double kSameSample = 1e-7;
// Ends closer than this are bridged by moving both onto their midpoint.
constexpr double kJoinMoveLimit = 1.0;
// Hull candidates whose angles about the pivot differ by less than this are one direction.
constexpr double kSameAngle = 1e-7;

// Shoelace sum over the segments, positive for a counter-clockwise path. Arcs count as their
// chords, which serves for telling the direction rather than for the exact area. The square (0,0),
// (2,0), (2,2), (0,2) closed gives (0 + 4 + 4 + 0) / 2 = 4. A null path gives 0.
double SignedArea(const PathObj* p)
{
    std::vector<CSegment> segs;
    CCurve scratch(-1);
    if (!p || !scratch.GetSegments(segs, false, const_cast<PathObj*>(p)))
        return 0.0;
    double a = 0.0;
    for (const CSegment& s : segs)
        a += s.sx * s.ey - s.ex * s.sy;
    return a / 2.0;
}
}  // namespace

// Returns 1 when the entity is or has become a polyline. Unbounded lines, points and kinds whose
// path is not a polyline give 0, and each of those returns comes before a new path is begun on the
// entity.
int ConvertToPolyline(CCurve& c)
{
    using namespace CurveKind;
    const int16_t k = c.GetKind();
    if (k == Polyline)
        return 1;
    if (k == ConstructionLine || k == Ray || k == Point)
        return 0;
    if (k == Line) {
        CPoint2D s, e;
        if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
            return 0;
        c.MakeTwoPointPolyline(s, e);
        return 1;
    }
    PathObjPtr from;
    if (k == Arc) {
        // The arc's own path is a circular arc: read as its one segment.
        std::vector<CSegment> segs;
        if (GetPathSegments(c, segs))
            from.reset(PolylineFromSegments(segs));
    } else if (PathObj* p = c.GetPath(); p && p->kind == PATH_POLYLINE) {
        // A copy of its own, because the entity's path is about to be started anew while this one
        // is still read.
        from.reset(path_clone(p));
    }
    if (!from)
        return 0;
    PathPoint first{};
    if (!path_first_point(from.get(), &first))
        return 0;
    c.BeginPolyline(first.x, first.y);
    PathObj* target = c.GetPath(1);
    CCurve::AppendPathToPath(from.get(), target);
    c.UpdatePathBox();
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    return 1;
}

// Leaves the outline path as it is and changes only what surrounds it: the islands go while the
// region data still exists, then the record is dropped and the kind switched. An entity without
// region data is untouched.
void ConvertRegionToPolyline(CCurve& c)
{
    if (!GetRegionData(c))
        return;
    // Index 0 is removed each time as the rest move up; a removal that fails ends the loop, which
    // would otherwise never finish.
    while (GetIslandCount(c) > 0)
        if (!RemoveIsland(c, 0))
            break;
    c.record.reset();
    c.kind = CurveKind::Polyline;
    c.InvalidateCache();
}

// Replaces the arcs of a polyline with chords made to the tolerance tol and keeps its straight
// segments. Other paths give 0 and stay as they are.
int ArcsToSegments(CCurve& c, double tol)
{
    std::vector<CSegment> segs;
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE || !c.GetSegments(segs, false, p))
        return 0;
    // The segments were read out above, since the path they come from goes here.
    c.FreePaths();
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const CSegment& s = segs[i];
        if (i == 0)
            c.BeginPolyline(s.sx, s.sy);
        if (!s.arc) {
            c.AddPoint(s.ex, s.ey);
            continue;
        }
        CCurve arc(-1);
        arc.SetArcPathFwd(s.cx, s.cy, s.radius, s.startAngle, s.sweep, s.direction);
        PathObjPtr chords(PathToPolylinePath(arc.GetPath(1), tol));
        std::vector<CSegment> pieces;
        // An arc that yields no chords is replaced by one straight segment to its end, so the path
        // stays connected.
        if (!chords || !arc.GetSegments(pieces, false, chords.get()) || pieces.empty()) {
            c.AddPoint(s.ex, s.ey);
            continue;
        }
        // The arc path always runs counter-clockwise: a clockwise arc is read backwards.
        if (s.sweep < 0.0) {
            // For a clockwise arc from C to A the pieces read A to B, B to C. Taken backwards by
            // their start points they add B, then A; C is already there as the end of the previous
            // segment.
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
                c.AddPoint(it->sx, it->sy);
        } else {
            for (const CSegment& piece : pieces)
                c.AddPoint(piece.ex, piece.ey);
        }
    }
    return 1;
}

int ResamplePolyline(CCurve& c, int n)
{
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE || n < 0)
        return 0;
    CPointList points;
    if (!DivideIntoPoints(c, points, n + 1) || points.IsEmpty())
        return 0;
    // The points are worked out before the old path is freed, because they are read from it.
    c.FreePaths();
    c.BeginPolylineSized(points.GetAt(0)->x, points.GetAt(0)->y, n + 2);
    for (int i = 1; i < points.GetSize(); ++i)
        c.AddVertexReserved(points.GetAt(i)->x, points.GetAt(i)->y);
    c.UpdatePathBox();
    return 1;
}

// Takes over the path and frees it whether or not the conversion gave a result. The caller owns
// what is returned.
PathObj* PathToPolylinePathConsume(PathObj* path)
{
    PathObj* made = PathToPolylinePath(path, ModelLengthTolerance());
    path_free(path);
    return made;
}

// Lengthens an open entity at both ends and leaves it a polyline. Closed entities are skipped, and
// so are other kinds unless anyKind is set.
void ExtendOpenEnds(CCurve& c, double d, int anyKind)
{
    using namespace CurveKind;
    if (c.IsClosed() || (c.GetKind() != Polyline && !anyKind))
        return;
    bool widened = false;
    // An elliptical arc is widened through its angles before it is converted, so the added part
    // follows the ellipse. The derived path and cache are freed so that the conversion reads the
    // new angles, and widened keeps the ends from being lengthened a second time below.
    if (c.GetKind() == EllipticalArc) {
        PathPoint centre{};
        double a = 0.0, b = 0.0, rot = 0.0;
        CEllipticalArcData* data = c.GetEllipticalArcData();
        if (data && c.GetPath(1) && path_curve_query(c.GetPath(1), &centre, &a, &b, &rot) && a + b > 0.0) {
            const double x = std::fabs(d * std::numbers::pi / ((a + b) / 2.0));
            data->startAngle -= x;
            data->endAngle += x;
            c.FreeDerivedPath();
            c.FreeCache();
            widened = true;
        }
    }
    if (c.GetKind() != Polyline && !ConvertToPolyline(c))
        return;
    if (widened || c.get_num_tratti_curve(c.GetPath(1)) < 1)
        return;
    c.Lengthen(d, false);
    c.Lengthen(d, true);
}

// Appends the source's path to the target, with the source's start meant to follow the target's
// end. A gap between the two limits is closed by moving both ends to the middle: (10.4, 0.2) and
// (10, 0) differ by 0.6 and meet at (10.2, 0.1). Smaller or wider gaps are appended without moving
// anything.
int JoinAtEnds(CCurve& source, CCurve& target)
{
    CPoint2D a, b;
    PathObj* sourcePath = source.GetPath();
    if (source.GetEndPoint(0, a) && target.GetEndPoint(1, b)) {
        const double g = std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
        if (g > kSameSample && g < kJoinMoveLimit) {
            const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
            // The start is moved on a copy, so the source entity keeps its shape.
            CCurve moved(-1);
            moved.Copy(source);
            moved.MoveGripPoint(mx, my, 0);
            target.MoveGripPoint(mx, my, target.get_num_tratti_curve(target.GetPath(1)));
            PathObj* t = target.GetPath(1);
            CCurve::AppendPathToPath(moved.GetPath(), t);
            target.UpdatePathBox();
            target.InvalidateCache();
            return 1;
        }
    }
    PathObj* t = target.GetPath(1);
    CCurve::AppendPathToPath(sourcePath, t);
    target.UpdatePathBox();
    target.InvalidateCache();
    return 1;
}

// Replaces the list with its hull, counter-clockwise from the lowest point and without a closing
// repeat. The list has to end with a repeat of its first point, as the last point is dropped
// unchecked. On a return of 0 the list may already have been changed.
int ConvexHullOfPoints(CPointList& list)
{
    if (list.GetSize() < 1)
        return 0;
    list.RemoveLast();
    if (list.GetSize() < 3)
        return 0;
    std::vector<CPoint2D> pts;
    for (const auto& p : list)
        pts.push_back(*p);
    // The lowest point is surely on the hull, and seen from it every other point lies at an angle
    // from 0 to pi, so sorting by atan2 has no wrap to deal with.
    std::size_t pivot = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (pts[i].y < pts[pivot].y)
            pivot = i;
    std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(pivot),
                pts.begin() + static_cast<std::ptrdiff_t>(pivot) + 1);
    const CPoint2D p0 = pts[0];
    pts[0].value = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        pts[i].value = std::atan2(pts[i].y - p0.y, pts[i].x - p0.x);
    std::stable_sort(pts.begin() + 1, pts.end(),
                     [](const CPoint2D& a, const CPoint2D& b) { return a.value < b.value; });
    for (std::size_t i = 1; i + 1 < pts.size();) {
        // Of points in one direction from the pivot only the farthest can be a corner: with the
        // pivot at (0,0), (1,1) goes and (3,3) stays. i does not move after an erase, so the
        // survivor is compared with the next point.
        if (std::fabs(pts[i + 1].value - pts[i].value) < kSameAngle) {
            // The nearer of the two goes; the later one when both are as far.
            const std::size_t drop = PointDistance(pts[i], p0) < PointDistance(pts[i + 1], p0) ? i : i + 1;
            pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(drop));
        } else {
            ++i;
        }
    }
    if (pts.size() < 3)
        return 0;
    // Positive for a clockwise turn.
    const auto clockwiseArea = [](const CPoint2D& a, const CPoint2D& b, const CPoint2D& c) {
        return -((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
    };
    // Drops the middle of three neighbours when they turn clockwise, as (2,1) between (0,0) and
    // (4,0). A removal can make an earlier corner turn the wrong way, so passes repeat until one
    // removes nothing. Points in a straight line give 0 and are kept.
    for (bool removed = true; removed && pts.size() >= 3;) {
        removed = false;
        for (std::size_t j = 0; j < pts.size() && pts.size() >= 3;) {
            const std::size_t n = pts.size();
            const std::size_t m = (j + 1) % n;
            if (clockwiseArea(pts[j], pts[m], pts[(j + 2) % n]) > 0.0) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(m));
                removed = true;
            } else {
                ++j;
            }
        }
    }
    list.RemoveAll();
    for (const CPoint2D& p : pts)
        list.AddCopy(p);
    return list.GetSize() >= 3 ? 1 : 0;
}

// Turns the entity into its hull while keeping its direction, which is read before the path is
// replaced. Regions are rebuilt as regions, other kinds become closed polylines.
int MakeConvexHull(CCurve& c)
{
    CPointList points;
    if (!c.GetVertices(points, c.GetPath()))
        return 0;
    const bool ccw = SignedArea(c.GetPath()) > 0.0;
    if (!ConvexHullOfPoints(points))
        return 0;
    if (c.GetKind() == CurveKind::Region) {
        if (!MakeRegionFromPoints(c, points, false, false, false))
            return 0;
    } else {
        const CPoint2D first = *points.GetAt(0);
        c.BeginPolylineSized(first.x, first.y, points.GetSize() + 1);
        for (int i = 1; i < points.GetSize(); ++i)
            c.AddVertexReserved(points.GetAt(i)->x, points.GetAt(i)->y);
        c.AddVertexReserved(first.x, first.y);
        c.UpdatePathBox();
    }
    // The hull comes out counter-clockwise, so an entity that ran clockwise has its new path
    // reversed.
    if ((SignedArea(c.GetPath(1)) > 0.0) != ccw)
        c.path.reset(ReversedPolylinePath(c.GetPath(1)));
    c.InvalidateCache();
    return 1;
}

// The path takes the vertices in place (same record, new body).
void SetPolylineVertices(PathObj* p, const std::vector<PathVertex>& v)
{
    const auto n = static_cast<int32_t>(v.size());
    PathObjPtr made(path_poly_alloc(n + 1, n));
    if (!made)
        return;
    std::copy(v.begin(), v.end(), path_poly_body_of(made.get())->vertices);
    // Only the bodies change places, so pointers to p stay valid; the old body goes to made and is
    // released with it. When the allocation fails p keeps its vertices.
    std::swap(p->body, made->body);
    p->start = {0.0, 0};
    // The end is the parameter of the last vertex with the index of the last segment: {3.0, 2} for
    // four vertices. A single vertex has no segment and gets index 0.
    p->end = {static_cast<double>(n - 1), n >= 2 ? n - 2 : 0};
    path_update_box(p);
}

// Joins the segments by their end points; only the first one's start is read, so they must follow
// on from each other. Null when there are none or the allocation fails; otherwise the caller owns
// the path.
PathObj* PolylineFromSegments(const std::vector<CSegment>& segs)
{
    if (segs.empty())
        return nullptr;
    std::vector<PathVertex> v;
    v.push_back({segs.front().sx, segs.front().sy, 0.0});
    for (const CSegment& s : segs) {
        // The bulge belongs to the vertex where the segment starts, so it is set before the end is
        // added. A counter-clockwise half circle gives tan(pi/4) = 1, a clockwise quarter
        // tan(-pi/8), about -0.414.
        v.back().bulge = s.arc ? std::tan(s.sweep / 4.0) : 0.0;
        v.push_back({s.ex, s.ey, 0.0});
    }
    const auto n = static_cast<int32_t>(v.size());
    PathObj* made = path_poly_alloc(n + 1, n);
    if (!made)
        return nullptr;
    std::copy(v.begin(), v.end(), path_poly_body_of(made)->vertices);
    made->start = {0.0, 0};
    made->end = {static_cast<double>(n - 1), n - 2};
    path_update_box(made);
    return made;
}

// Returns 1 only when vertices were dropped. The last vertex is not compared with the first, so a
// closed path keeps its closing vertex.
int RemovePathDuplicateVertices(PathObj* path, double tol)
{
    if (!path || path->kind != PATH_POLYLINE)
        return 0;
    std::vector<PathVertex> v = PolylineVertexList(path);
    const std::size_t before = v.size();
    for (std::size_t j = 0; j + 1 < v.size();) {
        if (std::fabs(v[j].x - v[j + 1].x) < tol && std::fabs(v[j].y - v[j + 1].y) < tol)
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(j));
        else
            ++j;
    }
    if (v.size() == before)
        return 0;
    SetPolylineVertices(path, v);
    return 1;
}
