// Builders: entities made from coordinates.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <numbers>
#include <limits>
#include <optional>

namespace {
// Turns coordinates and sizes into the shape of a curve: segments, polylines, regular polygons,
// rectangles and a spline across a corner. The shape builders call Clear before they check their
// input, so a false return does not leave the previous shape in place. Closed outlines start with
// BeginPolyline, which sets the kind and the first vertex, and then add points in order until the
// start is repeated. A polygon given by its edge is reduced to a centre, radius and angle for
// MakeRegularPolygon, and a rounded rectangle without room for arcs falls back to MakeRectangle.
constexpr double kPi = std::numbers::pi;
// A rounded corner keeps this much straight edge between two arcs, in drawing units.
constexpr double kRoundedEdgeMargin = 1.0;

// Distance that counts as infinite when it is not a number.
double DistanceOrInfinite(const CPoint2D& a, const CPoint2D& b)
{
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    return std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
}

// Crossing of the infinite lines a0-a1 and b0-b1; collinear lines meet at a1.
std::optional<CPoint2D> IntersectInfiniteLines(const CPoint2D& a0, const CPoint2D& a1, const CPoint2D& b0,
                                               const CPoint2D& b1)
{
    const double dax = a1.x - a0.x, day = a1.y - a0.y;
    const double dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const double den = dax * dby - day * dbx;
    // The cross product is both lengths times the sine of the angle between the lines, so scaling
    // by the lengths makes this an angle test. A zero-length line also lands here, which keeps the
    // division below away from zero.
    if (std::fabs(den) <= kModelGeomTolerance * (std::hypot(dax, day) * std::hypot(dbx, dby))) {
        // Parallel: only collinear lines share points.
        const double cross = (b0.x - a0.x) * day - (b0.y - a0.y) * dax;
        if (std::fabs(cross) <= kModelGeomTolerance * std::hypot(dax, day))
            return a1;
        return std::nullopt;
    }
    // t is not clamped, so the crossing may lie beyond either segment. For (0,0)-(1,0) and
    // (5,-1)-(5,1), den is 2 and t is 10 / 2 = 5, giving (5,0).
    const double t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / den;
    return CPoint2D(a0.x + t * dax, a0.y + t * day);
}
}  // namespace

void CCurve::BeginPolyline(double x, double y)
{
    Clear(false, false);
    kind = CurveKind::Polyline;
    AddPoint(x, y);
}

PathObj* CCurve::BeginPolylineSized(double x, double y, int n)
{
    Clear(false, false);
    kind = CurveKind::Polyline;
    // The curve owns the new path; the returned pointer is only borrowed and dies with the next
    // reset.
    path.reset(path_poly_start({x, y}, n + 1));
    return path.get();
}

// Unlike BeginPolylineSized, this neither clears the entity nor sets its kind, so the curve must
// already be a polyline.
PathObj* CCurve::ResetPolylinePath(double x, double y, int n)
{
    path.reset(path_poly_start({x, y}, n + 1));
    return path.get();
}

void CCurve::RemoveLastVertex()
{
    if (kind != CurveKind::Polyline || !path || path->kind != PATH_POLYLINE || path_vertex_count(path.get()) < 2)
        return;
    if (path_poly_remove_last(path.get())) {
        const int32_t n = path_vertex_count(path.get());
        // The end position must follow the new vertex count: its parameter is the number of
        // segments left and its index is the last segment. Going from 4 vertices to 3 gives {2,
        // 1}; a single remaining vertex gives {0, 0}.
        path->end = {static_cast<double>(n - 1), n >= 2 ? n - 2 : 0};
        UpdatePathBox();
    }
}

void CCurve::MakeSegment(const CPoint2D& a, const CPoint2D& b, int16_t kindCode)
{
    Clear(false, false);
    // Ends closer than the tolerance produce a point instead, and kindCode is then ignored, so
    // callers that need a line must check kind afterwards.
    if (DistanceOrInfinite(a, b) < kModelGeomTolerance) {
        SetAsPoint(a.x, a.y, 0, 0, 5.0, std::string(), 0.0);
        return;
    }
    MakeLinePath(a, b);
    kind = kindCode;
}

void CCurve::MakeTwoPointPolyline(const CPoint2D& a, const CPoint2D& b)
{
    BeginPolyline(a.x, a.y);
    AddPoint(b.x, b.y);
}

bool CCurve::MakeRegularPolygon(int n, const CPoint2D& centre, double radius, bool circumscribed, double startAngle)
{
    Clear(false, false);
    if (radius < ModelLengthTolerance() || n < 3)
        return false;
    const double a = kPi / n;
    double R = radius;
    double s = startAngle;
    // Here radius reaches the middle of an edge, so the vertices lie further out and half a step
    // round, and startAngle points at an edge middle. With n = 4, radius 1 and angle 0, R is 1.414
    // and the first vertex is at (1,1) from the centre.
    if (circumscribed) {
        R = radius / std::cos(a);
        s = startAngle + a;
    }
    BeginPolyline(centre.x + R * std::cos(s), centre.y + R * std::sin(s));
    // Running to n inclusive adds the first vertex again, a full turn later, to close the outline.
    for (int i = 1; i <= n; ++i) {
        const double t = s + i * 2.0 * kPi / n;
        AddPoint(centre.x + R * std::cos(t), centre.y + R * std::sin(t));
    }
    return true;
}

bool CCurve::MakeRegularPolygonFromEdge(int n, const CPoint2D& p1, const CPoint2D& p2)
{
    Clear(false, false);
    const double L = DistanceOrInfinite(p1, p2);
    if (L < ModelLengthTolerance() || n < 3)
        return false;
    // The normal points left of p1 to p2, so the order of the two points decides on which side the
    // polygon grows.
    const double g = std::atan2(p2.y - p1.y, p2.x - p1.x) + kPi / 2.0;
    // Distance from the centre to an edge. For n = 3 it is about 0.29 L, so an edge just above the
    // tolerance can still be refused by MakeRegularPolygon.
    const double t = (L / std::tan(kPi / n)) / 2.0;
    const CPoint2D centre((p1.x + p2.x) / 2.0 + t * std::cos(g), (p1.y + p2.y) / 2.0 + t * std::sin(g));
    // The given edge lies at g plus half a turn from the centre. With even n an edge middle at g
    // has another opposite it; with odd n a vertex is opposite, hence the half step back. For n =
    // 3 and g = 90 degrees, the middles fall at 30, 150 and 270, the last being the given edge.
    const double start = (n % 2 == 1) ? g - kPi / n : g;
    return MakeRegularPolygon(n, centre, t, true, start);
}

bool CCurve::MakeRectangle(const CPoint2D& corner, double w, double h, double c1, double c2)
{
    Clear(false, false);
    const double tol = ModelLengthTolerance();
    if (std::fabs(w) < tol || std::fabs(h) < tol)
        return false;
    const double x0 = corner.x, y0 = corner.y, x1 = x0 + w, y1 = y0 + h;
    // Width and height may be negative; the signs keep the corner cuts pointing into the
    // rectangle.
    const double sx = w >= 0.0 ? 1.0 : -1.0;
    const double sy = h >= 0.0 ? 1.0 : -1.0;
    // Cuts that are too small or do not fit give a plain rectangle, not a failure.
    const bool chamfered = std::fabs(w) >= c1 + c2 && std::fabs(h) >= c1 + c2 && c1 >= tol && c2 >= tol;
    if (!chamfered) {
        BeginPolyline(x0, y0);
        AddPoint(x1, y0);
        AddPoint(x1, y1);
        AddPoint(x0, y1);
        AddPoint(x0, y0);
        return true;
    }
    // Going round, each corner loses c2 from the edge that arrives and c1 from the edge that
    // leaves. A 10 by 6 rectangle at the origin with c1 = 1 and c2 = 2 runs (1,0), (8,0), (10,1),
    // (10,4) and so on.
    BeginPolyline(x0 + c1 * sx, y0);
    AddPoint(x1 - c2 * sx, y0);
    AddPoint(x1, y0 + c1 * sy);
    AddPoint(x1, y1 - c2 * sy);
    AddPoint(x1 - c1 * sx, y1);
    AddPoint(x0 + c2 * sx, y1);
    AddPoint(x0, y1 - c1 * sy);
    AddPoint(x0, y0 + c2 * sy);
    AddPoint(x0 + c1 * sx, y0);
    return true;
}

bool CCurve::MakeRoundedRectangle(const CPoint2D& corner, double w, double h, double r)
{
    Clear(false, false);
    const double tol = ModelLengthTolerance();
    if (std::fabs(w) < tol || std::fabs(h) < tol)
        return false;
    const double m = std::min(std::fabs(w), std::fabs(h));
    // The radius is capped by the shorter side: for a side of 10, a radius of 6 becomes 4 and 2
    // units stay straight. A side of 1.5 gives -0.25, which the next test turns into a plain
    // rectangle.
    if (m / 2.0 - kRoundedEdgeMargin <= r)
        r = m / 2.0 - kRoundedEdgeMargin;
    if (!(std::fabs(w) >= 2.0 * r && std::fabs(h) >= 2.0 * r && r >= tol))
        return MakeRectangle(corner, w, h, 0.0, 0.0);
    const double x0 = corner.x, y0 = corner.y, x1 = x0 + w, y1 = y0 + h;
    const double sx = w >= 0.0 ? 1.0 : -1.0;
    const double sy = h >= 0.0 ? 1.0 : -1.0;
    BeginPolyline(x0 + r * sx, y0);
    AddPoint(x1 - r * sx, y0);
    // The call passes only the arc's end point, so the straight edge leading into it has to be
    // added first.
    AddTangentArc(x1, y0 + r * sy);
    AddPoint(x1, y1 - r * sy);
    AddTangentArc(x1 - r * sx, y1);
    AddPoint(x0 + r * sx, y1);
    AddTangentArc(x0, y1 - r * sy);
    AddPoint(x0, y0 + r * sy);
    AddTangentArc(x0 + r * sx, y0);
    return true;
}

bool CCurve::MakeSplineCorner(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2, const CPoint2D& p3, double d1,
                              double d2)
{
    Clear(false, false);
    // When the two lines already share their inner ends, p1 is the corner and no crossing is
    // needed.
    CPoint2D q = p1;
    if (DistanceOrInfinite(p1, p3) > ModelLengthTolerance()) {
        const std::optional<CPoint2D> cross = IntersectInfiniteLines(p0, p1, p2, p3);
        if (!cross)
            return false;
        q = *cross;
    }
    const double l1 = std::hypot(p0.x - q.x, p0.y - q.y);
    const double l2 = std::hypot(p2.x - q.x, p2.y - q.y);
    // The curve may not start or end beyond p0 or p2. The zero checks protect the divisions below
    // even when d1 or d2 is zero.
    if (l1 < d1 || l2 < d2 || l1 <= 0.0 || l2 <= 0.0)
        return false;
    const double u1x = (p0.x - q.x) / l1, u1y = (p0.y - q.y) / l1;
    const double u2x = (p2.x - q.x) / l2, u2y = (p2.y - q.y) / l2;
    CPointList pts;
    pts.AddPoint(q.x + d1 * u1x, q.y + d1 * u1y);
    pts.AddPoint(q.x + d2 * u2x, q.y + d2 * u2y);
    // Both tangents follow the direction of travel: in towards the corner, then out along the
    // second line. With the corner at (0,0), p0 (10,0), p2 (0,10) and both distances 3, the spline
    // runs from (3,0) to (0,3) with tangents (-6,0) and (0,6).
    return MakeSplineWithTangents(&pts, -2.0 * d1 * u1x, -2.0 * d1 * u1y, 2.0 * d2 * u2x, 2.0 * d2 * u2y);
}
