// Vector, angle and box helpers on PathPoint and PathBox.
//
// Inputs are taken by const reference, outputs through pointers; an output may
// be the same record as an input. hypot is the overflow-safe root of the sum of
// squares. Tolerances are the library's (PathTolerance.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

// --- points and vectors ----------------------------------------------------
// Inline forms of the small vector helpers, for inner loops.
inline double path_dot(const PathPoint& a, const PathPoint& b)
{
    return a.x * b.x + a.y * b.y;
}
inline double path_cross(const PathPoint& a, const PathPoint& b)
{
    return a.x * b.y - a.y * b.x;
}
// |x| + |y|: a cheap size of a vector for scale-relative margins.
inline double path_l1(const PathPoint& v)
{
    return std::fabs(v.x) + std::fabs(v.y);
}
// a - b
inline PathPoint path_diff(const PathPoint& a, const PathPoint& b)
{
    return PathPoint{a.x - b.x, a.y - b.y};
}
// Side of p against the line from a to b: positive on the left, negative on
// the right, 0 on it (twice the signed area of the triangle a b p).
inline double path_side(const PathPoint& a, const PathPoint& b, const PathPoint& p)
{
    return path_cross(path_diff(b, a), path_diff(p, a));
}

void path_point_set(double x, double y, PathPoint* out);
void path_point_copy(const PathPoint& src, PathPoint* dst);
inline double path_point_dist2(const PathPoint& a, const PathPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return dx * dx + dy * dy;
}
// The one distance of two path points (hypot, bit for bit what every caller
// has always used); inline, as the chaining loops call it for every end pair.
inline double path_point_dist(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
double point_manhattan_dist(const PathPoint& a, const PathPoint& b);
inline void path_point_mid(const PathPoint& a, const PathPoint& b, PathPoint* out)
{
    *out = PathPoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}
// origin + t direction
void path_point_along(const PathPoint& origin, const PathPoint& direction, double t, PathPoint* out);
void path_vec_sub(const PathPoint& a, const PathPoint& b, PathPoint* out);
void path_vec_neg(const PathPoint& v, PathPoint* out);
inline double path_vec_dot(const PathPoint& a, const PathPoint& b)
{
    return a.x * b.x + a.y * b.y;
}
inline double path_vec_cross(const PathPoint& a, const PathPoint& b)
{
    return a.x * b.y - a.y * b.x;
}
double path_vec_length(const PathPoint& v);
// Unit vector: false when |x| + |y| is not above the base tolerance (out
// untouched); scales by the L1 norm first, so huge vectors do not overflow.
bool path_vec_unit(const PathPoint& v, PathPoint* out);
// v / (|x| + |y|): false when that sum is not above the point tolerance.
bool path_vec_l1_unit(const PathPoint& v, PathPoint* out);
void path_vec_rotate(const PathPoint& v, double angle, PathPoint* out);
// (c x - s y, c y + s x)
void path_vec_rotate_cs(const PathPoint& v, double c, double s, PathPoint* out);
void path_point_rotate(const PathPoint& p, const PathPoint& centre, double angle, PathPoint* out);
void path_point_rotate_cs(const PathPoint& p, const PathPoint& centre, double c, double s, PathPoint* out);
// Mirror in the line through L with unit normal n.
void path_point_mirror(const PathPoint& p, const PathPoint& line_point, const PathPoint& normal, PathPoint* out);
void path_vec_mirror(const PathPoint& v, const PathPoint& normal, PathPoint* out);
// Parameter of the foot of P on line AB (t = 0 at A, 1 at B); the foot is
// written when asked for. A line of zero length gives t = 0 and foot A.
double path_point_project_line(const PathPoint& a, const PathPoint& b, const PathPoint& p, PathPoint* foot = nullptr);
// Sign of (a - b) x d against the point tolerance: 1, -1 or 0.
int32_t path_point_side(const PathPoint& a, const PathPoint& b, const PathPoint& d);
// Coordinates of Q in the frame of O -> P: along = (d . q) / |d|^2,
// across = (d x q) / |d|^2 (d = P - O, q = Q - O). Both 0 when P equals O.
void path_point_frame(const PathPoint& origin, const PathPoint& p, const PathPoint& q, double* along, double* across);
// Strictly between the two bounds, in either order.
bool path_between(double value, double b1, double b2);

// --- angles ------------------------------------------------------------------
// Angle of the direction (x, y) in [0, 2 pi): directions within the point
// tolerance of an axis snap exactly onto it; a zero vector has angle 0.
double path_angle_of(double y, double x);
double path_vec_angle(const PathPoint& v);
// Counter-clockwise angle from a to b, in [0, 2 pi).
double path_vec_angle_between(const PathPoint& a, const PathPoint& b);
// sin(a/2) (b^2 + 1) / 2 / (b (cos(a/2) + b sin(a/2))): the parameter on a
// bulge segment of the point at swept angle a. 0 when the divisor vanishes.
double path_bulge_term(double angle, double bulge);

// --- boxes -------------------------------------------------------------------
// The small box helpers are inline: every path and chain update runs them.
inline void path_box_of_point(PathBox* out, const PathPoint& p)
{
    *out = PathBox{p.x, p.y, p.x, p.y};
}
inline void path_box_add_point(PathBox* box, const PathPoint& p)
{
    if (p.x < box->xmin)
        box->xmin = p.x;
    else if (p.x > box->xmax)
        box->xmax = p.x;
    if (p.y < box->ymin)
        box->ymin = p.y;
    else if (p.y > box->ymax)
        box->ymax = p.y;
}
inline void path_box_union(const PathBox& a, const PathBox& b, PathBox* out)
{
    *out = PathBox{a.xmin < b.xmin ? a.xmin : b.xmin, a.ymin < b.ymin ? a.ymin : b.ymin,
                   a.xmax > b.xmax ? a.xmax : b.xmax, a.ymax > b.ymax ? a.ymax : b.ymax};
}
inline void path_box_merge(PathBox* box, const PathBox& other)
{
    path_box_union(*box, other, box);
}
inline void path_box_copy(const PathBox& src, PathBox* dst)
{
    *dst = src;
}
void path_box_grow(PathBox* box, double d);
// Centre (origin when null) plus and minus |width|/2, |height|/2.
void path_box_around(PathBox* out, const PathPoint* centre, double width, double height);
void path_box_centre(const PathBox& box, PathPoint* out);
// Box of n points; n <= 0 leaves the box untouched and answers false.
bool path_box_of_points(const PathPoint* points, int32_t n, PathBox* out);
// Box of n homogeneous points (X, Y, W): the out box, or null when n <= 0 or a
// weight is not above the base tolerance.
PathBox* path_box_of_hpoints(const double* hpoints, int32_t n, PathBox* out);
bool path_box_overlap(const PathBox& a, const PathBox& b);
inline bool path_box_finite(const PathBox& b)
{
    return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) && std::isfinite(b.ymax);
}
bool path_box_overlap_extra(const PathBox& a, const PathBox& b, double extra);
inline bool path_box_overlap_by(const PathBox& a, const PathBox& b, double margin)
{
    if (b.xmin - margin > a.xmax || a.xmin - margin > b.xmax)
        return false;
    if (b.ymin - margin > a.ymax || a.ymin - margin > b.ymax)
        return false;
    return true;
}
// The cell of a coordinate on a grid of the given cell size: floor(v / cell),
// held within +-4e18 (NaN counts as the lowest cell). Inline: the box
// indexes ask for it for every item and every query.
inline int64_t path_grid_cell(double v, double cell)
{
    const double q = v / cell;
    if (std::fabs(q) < 4.0e18) {
        // floor without the library call: truncation, one down for a
        // negative fraction (exact: every value here converts exactly).
        const auto i = static_cast<int64_t>(q);
        return static_cast<double>(i) > q ? i - 1 : i;
    }
    const double c = std::floor(q);
    if (!(c > -4.0e18))
        return static_cast<int64_t>(-4.0e18);
    if (c > 4.0e18)
        return static_cast<int64_t>(4.0e18);
    return static_cast<int64_t>(c);
}
