// Shortening an entity to a position on its path: each kind's answer and the
// trims the trim and extend commands make through them.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A picked point this close to a polyline vertex trims at the vertex.
constexpr double kVertexSnap = 0.1;

// The signed sweep from angle a0 to a1 in the given direction, never zero.
double SweepBetween(double a0, double a1, bool counterClockwise)
{
    double s = a1 - a0;
    if (counterClockwise) {
        while (s <= 0.0)
            s += kTwoPi;
        while (s > kTwoPi)
            s -= kTwoPi;
    } else {
        while (s >= 0.0)
            s -= kTwoPi;
        while (s < -kTwoPi)
            s += kTwoPi;
    }
    return s;
}

// A polyline path from the position to the end (from) or from the start to
// the position; null when nothing of length is left.
PathObj* SubPolyline(const PathObj* p, const PathParam& position, bool from)
{
    if (!p || p->kind != PATH_POLYLINE)
        return nullptr;
    PathObjPtr made(path_clone(p));
    if (!made || !path_poly_trim(made.get(), from ? &position : nullptr, from ? nullptr : &position))
        return nullptr;
    path_update_box(made.get());
    RemovePathDuplicateVertices(made.get(), kModelGeomTolerance);
    return made.release();
}

}  // namespace

double AngleOf(double x, double y, const PathPoint& c)
{
    return std::atan2(y - c.y, x - c.x);
}

// The trims of the kinds that share one: an arc or circle, a polyline path
// and an ellipse or elliptical arc.
int TrimArcOrCircle(CCurve& c, double x, double y, const PathParam&, bool start)
{
    PathPoint centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (!path_arc_data(c.GetPath(1), &centre, &r, &a0, &sweep, &dir))
        return 0;
    const bool ccw = dir == 1;
    const double ax = AngleOf(x, y, centre);
    double from = 0.0, to = 0.0;
    if (c.GetKind() == CurveKind::Circle) {
        // A circle opens at its point at angle 0.
        from = start ? ax : 0.0;
        to = start ? 0.0 : ax;
    } else {
        PathPoint s{}, e{};
        path_start_point(c.GetPath(1), &s);
        path_end_point(c.GetPath(1), &e);
        from = start ? ax : AngleOf(s.x, s.y, centre);
        to = start ? AngleOf(e.x, e.y, centre) : ax;
    }
    const double s = SweepBetween(from, to, ccw);
    c.SetArcPathFwd(centre.x, centre.y, r, from, s, ccw ? 1 : -1);
    c.kind = CurveKind::Arc;
    return 1;
}

int TrimPolylinePath(CCurve& c, double, double, const PathParam& position, bool start)
{
    PathObj* made = SubPolyline(c.GetPath(1), position, start);
    if (!made)
        return 0;
    c.path.reset(made);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    return 1;
}

int CKindOps::TrimAt(CCurve&, double, double, const PathParam&, bool) const
{
    return 0;
}

namespace {

int Trim(CCurve& c, const PathParam& position, bool start)
{
    if (!CanBeTrimmed(c))
        return 0;
    if (c.GetKind() == CurveKind::Spline || c.GetKind() == CurveKind::SmartShape) {
        // The point is taken on the drawn path before it becomes the polyline.
        if (!ConvertToPolyline(c))
            return 0;
    }
    double x = 0.0, y = 0.0;
    if (!c.GetPointAtParam(position, x, y))
        return 0;
    return GetKindOps(c.GetKind()).TrimAt(c, x, y, position, start);
}
}  // namespace

int CanBeTrimBoundary(const CCurve& c)
{
    const int16_t k = c.GetKind();
    return k >= CurveKind::Line && k <= CurveKind::RasterImage && k != CurveKind::Point && k != CurveKind::MultilineText
               ? 1
               : 0;
}

int CanBeTrimmed(const CCurve& c)
{
    return GetKindOps(c.GetKind()).Facts().trimmable ? 1 : 0;
}

int TrimStartTo(CCurve& c, const PathParam& position)
{
    return Trim(c, position, true);
}

int TrimEndTo(CCurve& c, const PathParam& position)
{
    return Trim(c, position, false);
}

int TrimToRange(CCurve& c, const PathParam& from, const PathParam& to)
{
    if (std::floor(from.t) != std::floor(to.t) && c.GetPath() && c.GetPath()->kind == PATH_POLYLINE)
        return TrimEndTo(c, to) && TrimStartTo(c, from) ? 1 : 0;
    double x = 0.0, y = 0.0;
    if (!c.GetPointAtParam(from, x, y) || !TrimEndTo(c, to))
        return 0;
    int segment = 0;
    double t = 0.0;
    if (!c.ProjectPoint(segment, t, x, y))
        return 0;
    return TrimStartTo(c, PathParam{t, segment});
}

int TrimAtPoint(CCurve& c, const CPoint2D& point, bool start)
{
    PathObj* p = c.GetPath();
    if (!p)
        return 0;
    PathParam position{};
    bool found = false;
    if (p->kind == PATH_POLYLINE) {
        CPoint2D vertex;
        int index = 0;
        if (c.FindNearestVertex(point.x, point.y, vertex, index, p) &&
            std::hypot(vertex.x - point.x, vertex.y - point.y) <= kVertexSnap) {
            const int last = path_vertex_count(p) - 1;
            position = {static_cast<double>(index), std::max(std::min(index, last - 1), 0)};
            found = true;
        }
    }
    if (!found) {
        int segment = 0;
        double t = 0.0;
        if (!c.ProjectPoint(segment, t, point.x, point.y))
            return 0;
        position = {t, segment};
    }
    return start ? TrimStartTo(c, position) : TrimEndTo(c, position);
}
