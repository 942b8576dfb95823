// Shortening an entity to a position on its path, and the boundary entities
// that the trim and extend commands cut against.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/KindOpsClasses.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOpsClasses.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Layer code that puts a new entity on the collection's current layer.
constexpr int kCurrentLayerCode = -998;
// A picked point this close to a polyline vertex trims at the vertex.
constexpr double kVertexSnap = 0.1;

double AngleOf(double x, double y, const PathPoint& c)
{
    return std::atan2(y - c.y, x - c.x);
}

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

bool EllipseOf(CCurve& c, PathPoint& centre, double& a, double& b, double& rot)
{
    return c.GetPath(1) && path_curve_query(c.GetPath(1), &centre, &a, &b, &rot);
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

int TrimEllipse(CCurve& c, double x, double y, const PathParam&, bool start)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!EllipseOf(c, centre, a, b, rot))
        return 0;
    // The polar angle in the ellipse's own frame; the maker turns it into the parameter angle.
    const double polar = AngleOf(x, y, centre) - rot;
    double from = 0.0, to = kTwoPi;
    bool fromParametric = true, toParametric = true;
    if (c.GetKind() == CurveKind::EllipticalArc) {
        const CEllipticalArcData* d = c.GetEllipticalArcData();
        from = d ? d->startAngle : 0.0;
        to = d ? d->endAngle : kTwoPi;
    }
    if (start) {
        from = polar;
        fromParametric = false;
    } else {
        to = polar;
        toParametric = false;
    }
    c.MakeEllipticalArc(centre.x, centre.y, a, b, rot, from, to, fromParametric, toParametric);
    return 1;
}

}  // namespace

int CKindCollectionOps::TrimAt(CCurve&, double, double, const PathParam&, bool) const
{
    return 0;
}

int CLineCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam&, bool start) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return 0;
    if (start)
        c.MakeSegment(CPoint2D(x, y), e, CurveKind::Line);
    else
        c.MakeSegment(s, CPoint2D(x, y), CurveKind::Line);
    return 1;
}

int CArcCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimArcOrCircle(c, x, y, position, start);
}

int CCircleCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimArcOrCircle(c, x, y, position, start);
}

int CPolylineCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimPolylinePath(c, x, y, position, start);
}

int CRegionCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimPolylinePath(c, x, y, position, start);
}

int CEllipseCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimEllipse(c, x, y, position, start);
}

int CEllipticalArcCollectionOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimEllipse(c, x, y, position, start);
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
    return GetKindCollectionOps(c.GetKind()).TrimAt(c, x, y, position, start);
}
}  // namespace

int CanBeTrimBoundary(const CCurve& c)
{
    const int16_t k = c.GetKind();
    return k >= CurveKind::Line && k <= CurveKind::RasterImage && k != CurveKind::Point && k != CurveKind::MultilineText
               ? 1
               : 0;
}

bool CKindCollectionOps::CanBeTrimmed() const
{
    return false;
}

bool CLineCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CArcCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CCircleCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CPolylineCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CSplineCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CEllipseCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CEllipticalArcCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CSmartShapeCollectionOps::CanBeTrimmed() const
{
    return true;
}

bool CRegionCollectionOps::CanBeTrimmed() const
{
    return true;
}

int CanBeTrimmed(const CCurve& c)
{
    return GetKindCollectionOps(c.GetKind()).CanBeTrimmed() ? 1 : 0;
}

namespace {

int AddBoundaryCopy(CCurve& c, CQVKCurves& boundaries)
{
    boundaries.InsertCurveCopy(&c, nullptr, kCurrentLayerCode);
    return 1;
}

// A straight piece from a to b lengthened by about e at the ends asked for.
void AddLongerSegment(CQVKCurves& boundaries, double e, double ax, double ay, double bx, double by, bool atStart,
                      bool atEnd)
{
    const double t = ModelLengthTolerance();
    const double L = std::hypot(bx - ax, by - ay);
    const double vx = e * (bx - ax) / (L + t);
    const double vy = e * (by - ay) / (L + t);
    const CPoint2D s(atStart ? ax - vx : ax, atStart ? ay - vy : ay);
    const CPoint2D f(atEnd ? bx + vx : bx, atEnd ? by + vy : by);
    boundaries.AddNewCurve(nullptr)->MakeSegment(s, f, CurveKind::Line);
}

// Straight boundaries run on past both ends.
int AddLongerStraightBoundary(CCurve& c, CQVKCurves& boundaries, double e)
{
    CPoint2D s, f;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, f))
        return 0;
    AddLongerSegment(boundaries, e, s.x, s.y, f.x, f.y, true, true);
    return 1;
}

}  // namespace

int CKindCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double) const
{
    return AddBoundaryCopy(c, boundaries);
}

int CLineCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const
{
    return AddLongerStraightBoundary(c, boundaries, e);
}

int CRayCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const
{
    return AddLongerStraightBoundary(c, boundaries, e);
}

// An arc bounds as its whole circle.
int CArcCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double) const
{
    PathPoint centre{};
    double r = 0.0;
    if (!path_arc_centre(c.GetPath(1), &centre) || !path_arc_radius(c.GetPath(1), &r))
        return 0;
    boundaries.AddNewCurve(nullptr)->MakeCircle(centre.x, centre.y, r);
    return 1;
}

// A polyline adds its end pieces run on: straight ones lengthened, arcs as circles.
int CPolylineCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const
{
    AddBoundaryCopy(c, boundaries);
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, false) || segs.empty())
        return 1;
    const auto addEnd = [&](const CSegment& s, bool first) {
        if (s.arc)
            boundaries.AddNewCurve(nullptr)->MakeCircle(s.cx, s.cy, s.radius);
        else
            AddLongerSegment(boundaries, e, s.sx, s.sy, s.ex, s.ey, first, !first);
    };
    addEnd(segs.front(), true);
    if (segs.size() >= 2)
        addEnd(segs.back(), false);
    return 1;
}

// An elliptical arc bounds as its whole ellipse.
int CEllipticalArcCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double) const
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!EllipseOf(c, centre, a, b, rot))
        return 0;
    boundaries.AddNewCurve(nullptr)->MakeEllipse(centre.x, centre.y, a, b, rot);
    return 1;
}

int AddTrimBoundary(CCurve& c, CQVKCurves& boundaries, bool extend, double e)
{
    if (!CanBeTrimBoundary(c))
        return 0;
    if (!extend)
        return AddBoundaryCopy(c, boundaries);
    return GetKindCollectionOps(c.GetKind()).AddExtendedTrimBoundary(c, boundaries, e);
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
