#pragma once
// The distance of two points in the plane, the one form every caller shares.
// It is hypot, not the root of the sum of squares: the two differ in the last
// bit, and stored results and tolerance tests depend on that bit. The sign of
// the differences does not matter (hypot takes their magnitudes).

#include "core/geometry/CPoint2D.h"

#include <cmath>

inline double PointDistance(double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by);
}

inline double PointDistance(const CPoint2D& a, const CPoint2D& b)
{
    return PointDistance(a.x, a.y, b.x, b.y);
}
