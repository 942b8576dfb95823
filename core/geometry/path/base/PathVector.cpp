/*
 * Stateless arithmetic on points, vectors, angles and axis-aligned boxes; results go out through
 * pointers or as return values. Where a length or a weight must be large enough to divide by, the
 * test is written as not-greater-than, so that a NaN takes the refusing branch as well. The
 * rotations by an angle compute the cosine and sine and hand over to the _cs forms, which a caller
 * can use directly to turn many points by one angle. Box building starts from a first point and
 * then grows, since the growing step needs an ordered box.
 */
#include "core/geometry/path/base/PathVector.h"

#include <cmath>
#include <numbers>

#include "core/geometry/path/base/PathTolerance.h"

// --- points and vectors ----------------------------------------------------

void path_point_set(double x, double y, PathPoint* out)
{
    out->x = x;
    out->y = y;
}

void path_point_copy(const PathPoint& src, PathPoint* dst)
{
    *dst = src;
}

double point_manhattan_dist(const PathPoint& a, const PathPoint& b)
{
    // At least the straight distance and at most sqrt(2) times it: (0,0) to (3,4) gives 7, not 5.
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

void path_point_along(const PathPoint& origin, const PathPoint& direction, double t, PathPoint* out)
{
    *out = PathPoint{origin.x + t * direction.x, origin.y + t * direction.y};
}

void path_vec_sub(const PathPoint& a, const PathPoint& b, PathPoint* out)
{
    *out = PathPoint{a.x - b.x, a.y - b.y};
}

void path_vec_neg(const PathPoint& v, PathPoint* out)
{
    *out = PathPoint{-v.x, -v.y};
}

double path_vec_length(const PathPoint& v)
{
    return std::hypot(v.x, v.y);
}

bool path_vec_unit(const PathPoint& v, PathPoint* out)
{
    // Two normalisations: by |x| + |y|, then by the true length of what is left. (3, 4) gives s =
    // 7, then (3/7, 4/7) of length 5/7, and so (0.6, 0.8).
    const double s = std::fabs(v.x) + std::fabs(v.y);
    if (!(s > path_tol_base()))
        return false;
    // The L1 scaling first keeps huge components from overflowing.
    const double x = v.x / s;
    const double y = v.y / s;
    const double len = std::hypot(x, y);
    *out = PathPoint{x / len, y / len};
    return true;
}

bool path_vec_l1_unit(const PathPoint& v, PathPoint* out)
{
    // The result has |x| + |y| = 1, not length 1: (3, 4) becomes (3/7, 4/7).
    const double s = std::fabs(v.x) + std::fabs(v.y);
    if (!(s > path_tol_point()))
        return false;
    *out = PathPoint{v.x / s, v.y / s};
    return true;
}

void path_vec_rotate(const PathPoint& v, double angle, PathPoint* out)
{
    // The _cs form does not check c and s; a pair with c^2 + s^2 other than 1 would also scale the
    // vector.
    path_vec_rotate_cs(v, std::cos(angle), std::sin(angle), out);
}

void path_vec_rotate_cs(const PathPoint& v, double c, double s, PathPoint* out)
{
    *out = PathPoint{c * v.x - s * v.y, c * v.y + s * v.x};
}

void path_point_rotate(const PathPoint& p, const PathPoint& centre, double angle, PathPoint* out)
{
    path_point_rotate_cs(p, centre, std::cos(angle), std::sin(angle), out);
}

void path_point_rotate_cs(const PathPoint& p, const PathPoint& centre, double c, double s, PathPoint* out)
{
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    *out = PathPoint{centre.x + c * dx - s * dy, centre.y + c * dy + s * dx};
}

void path_point_mirror(const PathPoint& p, const PathPoint& line_point, const PathPoint& normal, PathPoint* out)
{
    // k is twice the signed distance to the line, which holds only for a normal of length 1. For p
    // = (3, 1), the line through the origin and normal (1, 0), k = 6 and the image is (-3, 1).
    // Flipping the normal changes nothing, as it enters twice.
    const double k = 2.0 * ((p.x - line_point.x) * normal.x + (p.y - line_point.y) * normal.y);
    *out = PathPoint{p.x - k * normal.x, p.y - k * normal.y};
}

void path_vec_mirror(const PathPoint& v, const PathPoint& normal, PathPoint* out)
{
    const double k = 2.0 * (v.x * normal.x + v.y * normal.y);
    *out = PathPoint{v.x - k * normal.x, v.y - k * normal.y};
}

double path_point_project_line(const PathPoint& a, const PathPoint& b, const PathPoint& p, PathPoint* foot)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // t is not clamped to the segment: A = (0,0), B = (4,0), P = (6,3) gives 24 / 16 = 1.5 and the
    // foot (6, 0).
    const double len2 = dx * dx + dy * dy;
    // A line without length has its foot at A rather than a NaN parameter.
    const double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    if (foot)
        *foot = PathPoint{a.x + t * dx, a.y + t * dy};
    return t;
}

int32_t path_point_side(const PathPoint& a, const PathPoint& b, const PathPoint& d)
{
    // d is a direction, not a point. The sign is opposite to path_side: a = (0,1), b = (0,0), d =
    // (1,0) gives c = -1, although a lies to the left of d. c grows with the length of d, so it is
    // a distance only for a unit d.
    const double c = (a.x - b.x) * d.y - (a.y - b.y) * d.x;
    if (c > path_tol_point())
        return 1;
    if (c < -path_tol_point())
        return -1;
    return 0;
}

void path_point_frame(const PathPoint& origin, const PathPoint& p, const PathPoint& q, double* along, double* across)
{
    const PathPoint d{p.x - origin.x, p.y - origin.y};
    const PathPoint v{q.x - origin.x, q.y - origin.y};
    // Dividing by the squared length makes |P - O| the unit on both axes: O = (0,0), P = (2,0), Q
    // = (1,1) gives along 0.5 and across 0.5, positive to the left.
    const double len2 = d.x * d.x + d.y * d.y;
    if (!(len2 > 0.0)) {
        *along = 0.0;
        *across = 0.0;
        return;
    }
    *along = (d.x * v.x + d.y * v.y) / len2;
    *across = (d.x * v.y - d.y * v.x) / len2;
}

bool path_between(double value, double b1, double b2)
{
    // Equal bounds contain nothing, and a value on a bound is outside.
    return (b1 < value && value < b2) || (b2 < value && value < b1);
}

// --- angles ------------------------------------------------------------------

double path_angle_of(double y, double x)
{
    const double p = path_tol_point();
    const bool x_zero = std::fabs(x) <= p;
    const bool y_zero = std::fabs(y) <= p;
    if (x_zero && y_zero)
        return 0.0;
    // One component is beyond the tolerance from here on, so its sign can be relied on to pick the
    // half axis.
    if (x_zero)
        return y > 0.0 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    if (y_zero)
        return x > 0.0 ? 0.0 : std::numbers::pi;
    const double theta = std::atan2(y, x);
    // atan2 answers in (-pi, pi]; the negative half moves up one turn, so (x, y) = (1, -1) goes
    // from -pi/4 to 7 pi/4.
    return theta < -path_tol_base() ? theta + 2.0 * std::numbers::pi : theta;
}

double path_vec_angle(const PathPoint& v)
{
    PathPoint u;
    // The tolerance in path_angle_of is absolute, so the vector is made unit first; a short
    // diagonal would otherwise snap to an axis.
    if (!path_vec_unit(v, &u))
        return 0.0;
    return path_angle_of(u.y, u.x);
}

double path_vec_angle_between(const PathPoint& a, const PathPoint& b)
{
    return path_angle_of(path_vec_cross(a, b), path_vec_dot(a, b));
}

double path_bulge_term(double angle, double bulge)
{
    // For a semicircle (bulge 1), the angle pi/2 gives sin(h) / (cos(h) + sin(h)) = 0.5, and pi
    // gives 1, the end of the segment. A bulge of 0 makes the divisor zero and answers 0.
    const double h = angle / 2.0;
    const double den = bulge * (std::cos(h) + bulge * std::sin(h));
    if (std::fabs(den) <= path_tol_base())
        return 0.0;
    return std::sin(h) * (bulge * bulge + 1.0) / 2.0 / den;
}

// --- boxes -------------------------------------------------------------------

void path_box_grow(PathBox* box, double d)
{
    // A negative d shrinks the box; beyond half its size the minimum passes the maximum, as
    // nothing is clamped here.
    box->xmin -= d;
    box->ymin -= d;
    box->xmax += d;
    box->ymax += d;
}

void path_box_around(PathBox* out, const PathPoint* centre, double width, double height)
{
    const double cx = centre ? centre->x : 0.0;
    const double cy = centre ? centre->y : 0.0;
    // The absolute value keeps minimum below maximum for a negative width or height.
    const double hw = std::fabs(width) / 2.0;
    const double hh = std::fabs(height) / 2.0;
    *out = PathBox{cx - hw, cy - hh, cx + hw, cy + hh};
}

void path_box_centre(const PathBox& box, PathPoint* out)
{
    *out = PathPoint{(box.xmin + box.xmax) / 2.0, (box.ymin + box.ymax) / 2.0};
}

bool path_box_of_points(const PathPoint* points, int32_t n, PathBox* out)
{
    if (!points || n <= 0)
        return false;
    PathBox box;
    path_box_of_point(&box, points[0]);
    for (int32_t i = 1; i < n; ++i)
        path_box_add_point(&box, points[i]);
    *out = box;
    return true;
}

PathBox* path_box_of_hpoints(const double* hpoints, int32_t n, PathBox* out)
{
    if (!hpoints || n <= 0)
        return nullptr;
    const double tol = path_tol_base();
    // Every weight is checked before the first division, and out is written only at the end, so a
    // refusal leaves it untouched.
    for (int32_t i = 0; i < n; ++i) {
        if (!(hpoints[3 * i + 2] > tol))
            return nullptr;
    }
    PathBox box;
    path_box_of_point(&box, PathPoint{hpoints[0] / hpoints[2], hpoints[1] / hpoints[2]});
    for (int32_t i = 1; i < n; ++i) {
        const double w = hpoints[3 * i + 2];
        path_box_add_point(&box, PathPoint{hpoints[3 * i] / w, hpoints[3 * i + 1] / w});
    }
    *out = box;
    return out;
}

bool path_box_overlap(const PathBox& a, const PathBox& b)
{
    // The margin is the widest gap between the boxes that still counts as overlap; boxes that
    // merely touch overlap too.
    return path_box_overlap_by(a, b, path_tol_point());
}

bool path_box_overlap_extra(const PathBox& a, const PathBox& b, double extra)
{
    return path_box_overlap_by(a, b, path_tol_point() + extra);
}
