#include "core/geometry/3d/Segment3D.h"

#include "core/geometry/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

namespace {

C3DPoint Cross(const C3DPoint& a, const C3DPoint& b)
{
    C3DPoint c;
    CrossProduct3D(c, a, b);
    return c;
}

enum class Axis { X, Y, Z };

// The planar cross product of the projection across the axis. Only ratios and
// zero tests of it are used, so its sign convention does not matter.
double Cross2OnAxis(Axis axis, const C3DPoint& u, const C3DPoint& v)
{
    switch (axis) {
    case Axis::X: return u.z * v.y - u.y * v.z;
    case Axis::Y: return u.x * v.z - u.z * v.x;
    case Axis::Z: break;
    }
    return u.x * v.y - u.y * v.x;
}

double Component(const C3DPoint& v, Axis axis)
{
    return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z;
}

// The axis of the largest absolute component; ties prefer x, then y.
Axis DominantAxis(const C3DPoint& v)
{
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax >= ay && ax >= az)
        return Axis::X;
    return ay >= az ? Axis::Y : Axis::Z;
}

// Distance of p from the line through base along direction (not zero).
double DistanceFromLine(const C3DPoint& p, const C3DPoint& base, const C3DPoint& direction)
{
    return Length3D(Cross(direction, p - base)) / Length3D(direction);
}

void SetXYZ(C3DPoint& out, const C3DPoint& from)
{
    out.x = from.x;
    out.y = from.y;
    out.z = from.z;
}

// Parallel segments closer to one line than this are treated as lying on it.
constexpr double kOnLineDistance = geometry_tol::kLength;

}  // namespace

bool IsPointOnSegment3DTol(const C3DPoint& p, const C3DPoint& a, const C3DPoint& b, double tolerance)
{
    const C3DPoint u = p - a;
    const C3DPoint v = p - b;
    const C3DPoint d = b - a;
    if (Length3D(Cross(u, d)) > tolerance)
        return false;
    if (Dot3D(d, u) < -tolerance)
        return false;
    if (Dot3D(v, d) > tolerance)
        return false;
    return true;
}

bool IsPointOnSegment3D(const C3DPoint& p, const C3DPoint& a, const C3DPoint& b)
{
    return IsPointOnSegment3DTol(p, a, b, geometry_tol::kOnSegment);
}

bool PointInSegmentSlab3D(const C3DPoint& p, const C3DPoint& a, const C3DPoint& b, double& crossLength)
{
    const C3DPoint d = b - a;
    crossLength = Length3D(Cross(p - a, d));
    return Dot3D(d, p - a) >= -geometry_tol::kOnSegment && Dot3D(p - b, d) <= geometry_tol::kOnSegment;
}

bool IsStraightMiddlePoint3D(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c)
{
    if (a.ManhattanDistance(b) < 0.1 || b.ManhattanDistance(c) < 0.1 || a.ManhattanDistance(c) < 0.1)
        return false;
    double crossLength = 0.0;
    if (!PointInSegmentSlab3D(b, a, c, crossLength))
        return false;
    return crossLength < geometry_tol::kLength;
}

bool IsBetweenOnAxisXY(const C3DPoint& point, const C3DPoint& a, const C3DPoint& b)
{
    // The axis along which the segment extends most: a segment parallel to y or z
    // with a rounding-noise x extent must not be judged on x.
    const Axis axis = DominantAxis(b - a);
    const double lo = Component(a, axis);
    const double hi = Component(b, axis);
    const double v = Component(point, axis);
    return (lo <= v && v <= hi) || (lo >= v && v >= hi);
}

int32_t IntersectSegments3D(C3DPoint p1, C3DPoint p2, C3DPoint q1, C3DPoint q2, C3DPoint& first, C3DPoint& second)
{
    const C3DPoint d1 = p2 - p1;
    const C3DPoint d2 = q2 - q1;
    const C3DPoint d3 = p1 - q1;

    const C3DPoint normal = Cross(d1, d2);
    const double A = std::fabs(normal.x), B = std::fabs(normal.y), C = std::fabs(normal.z);
    const double M = std::max(A, std::max(B, C));
    const Axis axis = A > M - geometry_tol::kLength ? Axis::X : B > M - geometry_tol::kLength ? Axis::Y : Axis::Z;

    const double den = Cross2OnAxis(axis, d1, d2);
    if (std::fabs(den) >= geometry_tol::kLength) {
        const double t = Cross2OnAxis(axis, d2, d3) / den;
        const double u = Cross2OnAxis(axis, d1, d3) / den;
        if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
            return 0;
        SetXYZ(first, C3DPoint(p1.x + t * d1.x, p1.y + t * d1.y, p1.z + t * d1.z));
        return u == 1.0 ? 2 : 1;
    }

    // Parallel (or nearly so). Both single points: the same point or nothing.
    const double L1 = Dot3D(d1, d1);
    const double L2 = Dot3D(d2, d2);
    if (L1 == 0.0 && L2 == 0.0) {
        if (p1.ManhattanDistance(q1) <= geometry_tol::kLength) {
            first = p1;
            return 1;
        }
        return 0;
    }

    // On one line when the other segment's ends lie on the line of the longer one,
    // whatever direction that line takes.
    const bool qLonger = L2 >= L1;
    const C3DPoint& base = qLonger ? q1 : p1;
    const C3DPoint& direction = qLonger ? d2 : d1;
    const C3DPoint& other1 = qLonger ? p1 : q1;
    const C3DPoint& other2 = qLonger ? p2 : q2;
    if (DistanceFromLine(other1, base, direction) > kOnLineDistance ||
        DistanceFromLine(other2, base, direction) > kOnLineDistance)
        return 0;

    if (L1 == 0.0) {
        if (!IsBetweenOnAxisXY(p1, q1, q2))
            return 0;
        first = p1;
        return 1;
    }
    if (L2 == 0.0) {
        if (!IsBetweenOnAxisXY(q1, p1, p2))
            return 0;
        first = q1;
        return 2;
    }

    // Overlap: the parameters of p1 and p2 along q, read on q's longest component.
    const C3DPoint d4 = p2 - q1;
    const Axis along = DominantAxis(d2);
    const double t0 = Component(d3, along) / Component(d2, along);
    const double t1 = Component(d4, along) / Component(d2, along);
    double tmin = std::min(t0, t1);
    double tmax = std::max(t0, t1);
    if (tmin > 1.0 || tmax < 0.0)
        return 0;
    if (tmin < 0.0)
        tmin = 0.0;
    if (tmax > 1.0)
        tmax = 1.0;
    SetXYZ(first, C3DPoint(q1.x + tmin * d2.x, q1.y + tmin * d2.y, q1.z + tmin * d2.z));
    if (tmin == tmax)
        return 1;
    SetXYZ(second, C3DPoint(q1.x + tmax * d2.x, q1.y + tmax * d2.y, q1.z + tmax * d2.z));
    return 2;
}

std::optional<C3DPoint> EdgePlaneCrossing3D(C3DPoint a, C3DPoint b, C3DPoint c, C3DPoint n)
{
    const C3DPoint d = b - a;
    const double e = Dot3D(d, n);
    const double f = Dot3D(c - a, n);
    // Parallel and off the plane.
    if (std::fabs(e) < geometry_tol::kLength && f != 0.0)
        return std::nullopt;
    // Lying in the plane: no single crossing.
    if (e == 0.0)
        return std::nullopt;
    const double s = f / e;
    if (!(s >= -geometry_tol::kOnSegment && s <= geometry_tol::kParamEnd))
        return std::nullopt;
    C3DPoint point;
    point.x = a.x + s * d.x;
    point.y = a.y + s * d.y;
    point.z = a.z + s * d.z;
    return point;
}

void IntersectEdgePlane3D(C3DPoint a, C3DPoint b, C3DPoint c, C3DPoint n, C3DPointArray& points)
{
    if (const std::optional<C3DPoint> crossing = EdgePlaneCrossing3D(a, b, c, n)) {
        C3DPoint* point = points.AddNewPoint();
        point->x = crossing->x;
        point->y = crossing->y;
        point->z = crossing->z;
    }
}

void RemoveDuplicatePoints3D(C3DPointArray& points)
{
    for (int32_t i = 0; i < points.GetSize() - 1; ++i) {
        for (int32_t j = i + 1; j < points.GetSize();) {
            if (points[j]->IsEqual(*points[i]))
                points.RemovePointAt(j);
            else
                ++j;
        }
    }
}
