/*
 * Computes with a segment stored as two end points and a bulge, the tangent of a quarter of its
 * sweep: positive turns counterclockwise, zero is the chord itself. Evaluation, bounds, projection
 * and offsetting first derive shared terms from it and treat the arc as a rational quadratic curve
 * with t from 0 to 1. Centre, radius and length come straight from the bulge and would divide by
 * zero on a chord, so they test for straightness first. The constructors reduce their input to a
 * bulge. A resulting segment is complete before it is stored, so the output may be the input
 * segment.
 */
#include "core/geometry/path/curve/PathSegment.h"

#include <cmath>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathRoots.h"
#include "core/geometry/path/base/PathScratch.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// The quantities every formula of a segment starts from.
struct SegTerms {
    double dx, dy;  // chord P1 - P0
    double s;       // sin(theta / 2)
    double w;       // cos(theta / 2)
    double hx, hy;  // weighted middle control point w H
};

SegTerms seg_terms(const PathSegment& seg)
{
    SegTerms k;
    const double b = seg.bulge;
    k.dx = seg.p1.x - seg.p0.x;
    k.dy = seg.p1.y - seg.p0.y;
    // Half-angle identities give s and w without trigonometric calls: b = 0.5 yields s = 0.8 and w
    // = 0.6, b = 1 yields s = 1 and w = 0. Beyond a half circle w is negative.
    k.s = 2.0 * b / (1.0 + b * b);
    k.w = 1.0 - k.s * b;
    const double mx = 0.5 * (seg.p0.x + seg.p1.x);
    const double my = 0.5 * (seg.p0.y + seg.p1.y);
    // Already multiplied by its weight, so a half circle (w = 0) needs no division.
    k.hx = k.w * mx + 0.5 * k.s * k.dy;
    // A positive bulge puts the control point to the right of the chord: from (0, 0) to (2, 0)
    // with b = 1 the weighted point is (0, -1).
    k.hy = k.w * my - 0.5 * k.s * k.dx;
    return k;
}

// The middle weight is already inside hx and hy, so w appears only in the denominator. For the
// half circle from (0, 0) to (2, 0) at t = 0.5, the numerator is (0.5, -0.5) and the denominator
// 0.5, giving (1, -1).
void seg_point(const PathSegment& seg, const SegTerms& k, double t, PathPoint* out)
{
    const double u = 1.0 - t;
    const double a0 = u * u;
    const double a1 = 2.0 * t * u;
    const double a2 = t * t;
    const double den = a0 + a1 * k.w + a2;
    out->x = (a0 * seg.p0.x + a1 * k.hx + a2 * seg.p1.x) / den;
    out->y = (a0 * seg.p0.y + a1 * k.hy + a2 * seg.p1.y) / den;
}

// The quotient rule collapses to a mix of the chord (factor g) and its left normal (factor f), so
// the end points themselves are not needed. At t = 0.5 f is zero and the derivative runs along the
// chord, or against it when g is negative.
void seg_deriv(const SegTerms& k, double t, PathPoint* out)
{
    const double u = 1.0 - t;
    const double den = u * u + 2.0 * t * u * k.w + t * t;
    const double f = k.s * (2.0 * t - 1.0);
    const double g = 2.0 * t * u + k.w * (u * u + t * t);
    out->x = (f * -k.dy + g * k.dx) / (den * den);
    out->y = (f * k.dx + g * k.dy) / (den * den);
}

// The point at t = 0 or t = 1 without the terms: there the weights of the
// other two control points are zero and the denominator is exactly 1, so the
// point formula adds two signed zeros to the end point's coordinates, which
// leaves a nonzero coordinate as it is. The zeros are zeros only while the
// middle control point and the other end are finite, which the bound on
// every input keeps (|s| <= 1 and |w| <= 1 within rounding). A zero
// coordinate would take the sign of the sum, so it is left to the formula.
bool seg_end_point(const PathSegment& seg, double t, PathPoint* out)
{
    if (t != 0.0 && t != 1.0)
        return false;
    constexpr double kFar = 1e300;
    if (!(std::fabs(seg.bulge) <= kFar && std::fabs(seg.p0.x) <= kFar && std::fabs(seg.p0.y) <= kFar &&
          std::fabs(seg.p1.x) <= kFar && std::fabs(seg.p1.y) <= kFar))
        return false;
    const PathPoint& e = t == 0.0 ? seg.p0 : seg.p1;
    if (e.x == 0.0 || e.y == 0.0)
        return false;
    *out = e;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Evaluation and measures
// ---------------------------------------------------------------------------

bool path_seg_is_straight(const PathSegment& seg)
{
    // For small bulges 4b is nearly the sweep in radians, so the tolerance applies to the angle. A
    // segment view makes an arc only when the bulge itself exceeds the tolerance, so such an arc
    // is not straight by this test.
    return std::fabs(4.0 * seg.bulge) <= path_tol_base();
}

bool path_seg_eval(const PathSegment& seg, double t, PathPoint* point, PathPoint* deriv)
{
    PathPoint p{}, d{};
    // The shortcut serves the point only; a derivative still needs the terms, even at an end.
    const bool at_end = point && seg_end_point(seg, t, &p);
    if (at_end && !deriv) {
        *point = p;
        return true;
    }
    const SegTerms k = seg_terms(seg);
    if (point && !at_end)
        seg_point(seg, k, t, &p);
    if (deriv)
        seg_deriv(k, t, &d);
    if (point)
        *point = p;
    if (deriv)
        *deriv = d;
    return true;
}

bool path_seg_derivs(const PathSegment& seg, double t, int32_t n, PathPoint* out)
{
    // A negative order or a missing buffer counts as success with nothing written. Otherwise out
    // receives n + 1 points, the position first.
    if (n < 0 || !out)
        return true;
    if (n <= 1) {
        PathPoint p{}, d{};
        path_seg_eval(seg, t, &p, n == 1 ? &d : nullptr);
        out[0] = p;
        if (n == 1)
            out[1] = d;
        return true;
    }
    // Power form of the homogeneous control net, then the rational rule.
    double net[9];
    path_seg_bezier(seg, net);
    double c0[3], c1[3], c2[3];
    for (int i = 0; i < 3; ++i) {
        // Control values a, b, c become a + 2(b - a)t + (a - 2b + c)t^2. The weight is converted
        // as the third component along with x and y.
        c0[i] = net[i];
        c1[i] = 2.0 * (net[3 + i] - net[i]);
        c2[i] = net[i] - 2.0 * net[3 + i] + net[6 + i];
    }
    // Holds n + 1 homogeneous triples, which the rational rule then turns into plane derivatives.
    PathScratch<> work(static_cast<std::size_t>(n + 1) * 3);
    path_quad_derivs(c0, c1, c2, t, n + 1, work.data());
    return path_rational_derivs(work.data(), n, out);
}

PathPoint* path_seg_centre(const PathSegment& seg, PathPoint* out)
{
    // A chord has no centre, so p1 is handed back in its place; callers that need a real centre
    // must test for straightness first.
    if (path_seg_is_straight(seg)) {
        *out = seg.p1;
        return out;
    }
    const double b = seg.bulge;
    const double dx = seg.p1.x - seg.p0.x;
    const double dy = seg.p1.y - seg.p0.y;
    // Signed distance from the chord's midpoint along its left normal, in chord lengths. For (0,
    // 0) to (2, 0) with b = 0.5 it is 0.375, so the centre is (1, 0.75); past a half circle the
    // sign flips and the centre changes sides.
    const double f = (1.0 - b * b) / (4.0 * b);
    const PathPoint c{0.5 * (seg.p0.x + seg.p1.x) - f * dy, 0.5 * (seg.p0.y + seg.p1.y) + f * dx};
    *out = c;
    return out;
}

double path_seg_radius(const PathSegment& seg)
{
    // Minus one marks a straight segment, and path_seg_arc_data relies on the sign.
    if (path_seg_is_straight(seg))
        return -1.0;
    const double b = seg.bulge;
    const double c = std::hypot(seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y);
    return c * (b * b + 1.0) / (4.0 * std::fabs(b));
}

double path_seg_curvature(const PathSegment& seg)
{
    const double b = seg.bulge;
    const double c = std::hypot(seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y);
    // Coincident ends would divide by zero and are reported as flat. A zero bulge needs no test,
    // since the formula then gives 0. The result keeps the sign of the bulge.
    if (c <= path_tol_point())
        return 0.0;
    return 4.0 * b / (c * (b * b + 1.0));
}

double path_seg_length(const PathSegment& seg)
{
    const double c = std::hypot(seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y);
    if (path_seg_is_straight(seg))
        return c;
    const double b = seg.bulge;
    // Radius times sweep with the absolute values cancelled: b and atan(b) share a sign, so the
    // length is positive for either direction.
    return c * std::atan(b) * (b * b + 1.0) / b;
}

int32_t path_seg_direction(const PathSegment& seg)
{
    // A zero bulge answers -1, as a clockwise arc does.
    return seg.bulge > 0.0 ? 1 : -1;
}

double path_seg_bulge(const PathSegment& seg)
{
    return seg.bulge;
}

const PathSegment& path_seg_get(const PathSegment& seg, PathPoint* start, PathPoint* end, double* bulge)
{
    if (start)
        *start = seg.p0;
    if (end)
        *end = seg.p1;
    if (bulge)
        *bulge = seg.bulge;
    return seg;
}

void path_seg_start_tangent(const PathSegment& seg, PathPoint* out)
{
    const SegTerms k = seg_terms(seg);
    *out = PathPoint{k.w * k.dx + k.s * k.dy, -k.s * k.dx + k.w * k.dy};
}

void path_seg_end_tangent(const PathSegment& seg, PathPoint* out)
{
    const SegTerms k = seg_terms(seg);
    *out = PathPoint{k.w * k.dx - k.s * k.dy, k.s * k.dx + k.w * k.dy};
}

bool path_seg_arc_data(const PathSegment& seg, PathPoint* centre, PathPoint* end, double* radius, double* start_angle,
                       double* sweep, int32_t* direction)
{
    // Works on a copy, so the output pointers may point into the segment passed in.
    const PathSegment s = seg;
    if (end)
        *end = s.p1;
    // By now the end point has been stored, even for a straight segment; the other outputs stay
    // untouched on false.
    if (path_seg_is_straight(s))
        return false;
    PathPoint c;
    path_seg_centre(s, &c);
    const double r = path_seg_radius(s);
    if (r < 0.0)
        return false;
    if (centre)
        *centre = c;
    if (radius)
        *radius = r;
    if (start_angle)
        *start_angle = path_vec_angle(PathPoint{s.p0.x - c.x, s.p0.y - c.y});
    // Signed like the bulge and below a full turn in size, as atan stays within a quarter turn.
    if (sweep)
        *sweep = 4.0 * std::atan(s.bulge);
    if (direction)
        *direction = path_seg_direction(s);
    return true;
}

// ---------------------------------------------------------------------------
// Derived segments
// ---------------------------------------------------------------------------

PathSegment* path_seg_sub(const PathSegment& seg, double t0, double t1, PathSegment* out)
{
    const SegTerms k = seg_terms(seg);
    PathSegment r;
    seg_point(seg, k, t0, &r.p0);
    seg_point(seg, k, t1, &r.p1);
    // The piece lies on the same circle, so only its bulge has to be derived from the parameter
    // range. With t0 above t1 the points come out in reverse order.
    r.bulge = path_bulge_half_tan(seg.bulge, t0, t1);
    *out = r;
    return out;
}

PathSegment* path_seg_reverse(const PathSegment& seg, PathSegment* out)
{
    // Walking the same arc the other way swaps the ends and turns the opposite direction, hence
    // the negated bulge.
    const PathSegment r{seg.p1, -seg.bulge, seg.p0};
    *out = r;
    return out;
}

PathSegment* path_seg_complement(const PathSegment& seg, PathSegment* out)
{
    if (path_seg_is_straight(seg))
        return nullptr;
    // The rest of the circle, running from p1 back to p0 in the same direction. The two sweeps add
    // up to a full turn, so the quarter-angle tangents are reciprocal: 0.5 (about 106 degrees)
    // pairs with 2 (about 254 degrees).
    const PathSegment r{seg.p1, 1.0 / seg.bulge, seg.p0};
    *out = r;
    return out;
}

// ---------------------------------------------------------------------------
// Bezier forms
// ---------------------------------------------------------------------------

void path_seg_bezier(const PathSegment& seg, double* out)
{
    // Writes three homogeneous points (weighted x, weighted y, weight). The middle one can have
    // weight zero or below, so it must not be divided out.
    const SegTerms k = seg_terms(seg);
    out[0] = seg.p0.x;
    out[1] = seg.p0.y;
    out[2] = 1.0;
    out[3] = k.hx;
    out[4] = k.hy;
    out[5] = k.w;
    out[6] = seg.p1.x;
    out[7] = seg.p1.y;
    out[8] = 1.0;
}

void path_bezier_halve(const double* points, int32_t count, int32_t dim, double* out)
{
    if (count <= 0 || dim <= 0)
        return;
    const int32_t n = count - 1;
    // Spread to the even places from the back, so that out may be the input.
    for (int32_t i = n; i >= 0; --i)
        for (int32_t j = 0; j < dim; ++j)
            out[2 * i * dim + j] = points[i * dim + j];
    // De Casteljau at one half, done in place: each round averages neighbours into the places
    // between them. Points a, b, c end as a, (a+b)/2, (a+2b+c)/4, (b+c)/2, c, which is two curves
    // sharing the middle point.
    for (int32_t r = 1; r <= n; ++r)
        for (int32_t k = r; k <= 2 * n - r; k += 2)
            for (int32_t j = 0; j < dim; ++j)
                out[k * dim + j] = 0.5 * (out[(k - 1) * dim + j] + out[(k + 1) * dim + j]);
}

int32_t path_seg_bezier_pieces(const PathSegment& seg, double* out)
{
    double net[9];
    path_seg_bezier(seg, net);
    // From about a half circle on, the middle weight is zero or negative. Halving lifts the inner
    // weights to (1 + w) / 2, for example from -0.6 to 0.2 at b = 2. The return value counts
    // points, so out needs room for 15 doubles.
    if (std::fabs(seg.bulge) <= 1.0 - path_tol_base()) {
        for (int i = 0; i < 9; ++i)
            out[i] = net[i];
        return 3;
    }
    path_bezier_halve(net, 3, 3, out);
    return 5;
}

int32_t path_seg_bezier_net(const PathSegment& seg, bool full_circle, double* out)
{
    PathSegment comp;
    // A straight segment has no complement, so a full circle request falls back to the segment
    // alone.
    if (!full_circle || !path_seg_complement(seg, &comp))
        return path_seg_bezier_pieces(seg, out);
    double net[9];
    path_seg_bezier(seg, net);
    path_bezier_halve(net, 3, 3, out);
    path_seg_bezier(comp, net);
    // The complement starts where the arc ends: its first point overwrites
    // the arc's last.
    path_bezier_halve(net, 3, 3, out + 12);
    // Two halved nets of five points share one, which makes nine points or 27 doubles.
    return 9;
}

bool path_seg_offset_start(const PathSegment& seg, double distance, PathPoint* out)
{
    PathPoint d[2];
    path_seg_eval(seg, 0.0, &d[0], &d[1]);
    PathPoint r;
    // The first two entries of d are the position and first derivative at the start; on failure
    // out is left alone.
    if (!path_offset_derivs(d, distance, 0, &r))
        return false;
    *out = r;
    return true;
}

// Measures the unsigned angle over a range in which 0 to 1 is the arc and 1 to 2 its complement.
// Whole arcs and whole circles are recognised within the tolerance and skip the parameter formula.
double path_arc_sweep(const PathArcBody& body, double t0, double t1)
{
    const double w = path_tol_base();
    const double b = body.seg.bulge;
    if (std::fabs(t0) <= w && std::fabs(t1 - 1.0) <= w)
        return std::fabs(4.0 * std::atan(b));
    if (std::fabs(t0) <= w && std::fabs(t1 - 2.0) <= w)
        return 6.283185307179586;
    // A straight arc has no complementary arc to run onto.
    if (t1 <= 1.0 || path_seg_is_straight(body.seg))
        return std::fabs(path_atan4(path_bulge_half_tan(b, t0, t1 <= 1.0 ? t1 : 1.0)));
    const double bc = 1.0 / b;
    // Wholly on the complement: its own parameter is the body's minus 1, and its bulge is the
    // reciprocal.
    if (t0 >= 1.0)
        return std::fabs(path_atan4(path_bulge_half_tan(bc, t0 - 1.0, t1 - 1.0)));
    // The range crosses t = 1, so both parts are added. Their bulges share a sign, so for a rising
    // range the angles do not cancel before the absolute value is taken.
    return std::fabs(path_atan4(path_bulge_half_tan(b, t0, 1.0)) + path_atan4(path_bulge_half_tan(bc, 0.0, t1 - 1.0)));
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

int32_t path_seg_extreme_params(const PathSegment& seg, int32_t coord, double* out)
{
    // Finds where one coordinate of the derivative's numerator vanishes. In Bernstein form its
    // coefficients are that coordinate of the start tangent, the chord and the end tangent. The
    // half circle from (0, 0) to (2, 0) has y coefficients -2, 0, 2 and so a root at 0.5.
    const SegTerms k = seg_terms(seg);
    double c0, c1, c2;
    if (coord == 0) {
        c0 = k.w * k.dx + k.s * k.dy;
        c1 = k.dx;
        c2 = k.w * k.dx - k.s * k.dy;
    } else {
        c0 = k.w * k.dy - k.s * k.dx;
        c1 = k.dy;
        c2 = k.w * k.dy + k.s * k.dx;
    }
    double roots[2];
    int32_t mult[2];
    const int32_t n = path_roots_bernstein2(c0, c1, c2, roots, mult);
    const double w = path_tol_base();
    int32_t written = 0;
    // Roots slightly outside the segment are kept and not clamped; out must have room for two
    // values.
    for (int32_t i = 0; i < n; ++i)
        if (roots[i] >= -w && roots[i] <= 1.0 + w)
            out[written++] = roots[i];
    return written;
}

namespace {

// Whether path_seg_extreme_params finds nothing for either coordinate, known
// without solving: a bulge of exactly zero makes the three Bernstein
// coefficients of each coordinate the same number (the chord's component),
// whose polynomial is constant, hence without roots, or all but zero, which
// the root finder declines. The chord must be finite, and small enough that
// the sum of the three magnitudes (the finder's scale) stays finite.
bool straight_without_extremes(const PathSegment& seg)
{
    constexpr double kLargest = 1e300;
    const double dx = seg.p1.x - seg.p0.x;
    const double dy = seg.p1.y - seg.p0.y;
    return seg.bulge == 0.0 && std::fabs(dx) <= kLargest && std::fabs(dy) <= kLargest;
}

}  // namespace

// Seeds the box with the start point, because path_seg_box_extend adds only the end and the
// extremes between.
PathBox* path_seg_box(const PathSegment& seg, double t0, double t1, PathBox* out)
{
    PathPoint p;
    path_seg_eval(seg, t0, &p, nullptr);
    path_box_of_point(out, p);
    return path_seg_box_extend(seg, t0, t1, out);
}

PathBox* path_seg_box_extend(const PathSegment& seg, double t0, double t1, PathBox* box)
{
    if (t1 == 1.0 && path_seg_box_add_straight_end(seg, box))
        return box;
    PathPoint p;
    if (straight_without_extremes(seg)) {
        // The end point alone, by the same arithmetic as below.
        if (!seg_end_point(seg, t1, &p))
            seg_point(seg, seg_terms(seg), t1, &p);
        path_box_add_point(box, p);
        return box;
    }
    const SegTerms k = seg_terms(seg);
    const PathSegment s = seg;
    seg_point(s, k, t1, &p);
    path_box_add_point(box, p);
    const double w = path_tol_base();
    for (int32_t coord = 0; coord < 2; ++coord) {
        double r[2];
        const int32_t n = path_seg_extreme_params(s, coord, r);
        for (int32_t i = 0; i < n; ++i) {
            // The extremes were found for the whole segment, so those outside the requested part
            // must be dropped or the box would grow too large.
            if (r[i] >= t0 - w && r[i] <= t1 + w) {
                seg_point(s, k, r[i], &p);
                path_box_add_point(box, p);
            }
        }
    }
    return box;
}

// ---------------------------------------------------------------------------
// Nearest point
// ---------------------------------------------------------------------------

PathSegProjection path_seg_project_param(const PathSegment& seg, const PathPoint& q, double* t)
{
    const double base = path_tol_base();
    const SegTerms k = seg_terms(seg);
    double u = 0.0, v = 0.0;
    path_point_frame(seg.p0, seg.p1, q, &u, &v);
    const double B = k.w * u - k.s * v;
    const double e = u - 0.5;
    const double A = B * B - 2.0 * B * e * k.w + e * e;
    if (A < -base)
        return PATH_SEG_PROJ_NONE;
    // Values of A within the tolerance of zero count as zero, which also keeps a slightly negative
    // rounding result away from the root.
    const double D = B - e + (A > base ? std::sqrt(A) : 0.0);
    if (std::fabs(D) > base) {
        *t = B / D;
        return PATH_SEG_PROJ_FOUND;
    }
    // B / D is undefined from here on. One cause is a point at the centre, equally far from the
    // whole arc, which has to be told apart from a mere 0 / 0.
    bool at_centre = false;
    if (!path_seg_is_straight(seg)) {
        PathPoint c;
        path_seg_centre(seg, &c);
        const double p = path_tol_point();
        at_centre = std::fabs(q.x - c.x) <= p && std::fabs(q.y - c.y) <= p;
    }
    // With B also near zero but off the centre, the quotient has the limit 1 / (1 - w) used below.
    // On a half circle that is t = 1, the end point.
    if (std::fabs(B) > base || at_centre) {
        *t = 0.5;
        return PATH_SEG_PROJ_EQUIDISTANT;
    }
    *t = 1.0 / (1.0 - k.w);
    return PATH_SEG_PROJ_FOUND;
}

bool path_seg_project(const PathSegment& seg, const PathPoint& q, double* t, PathPoint* point)
{
    double tt = 0.0;
    const PathSegProjection r = path_seg_project_param(seg, q, &tt);
    if (r == PATH_SEG_PROJ_NONE)
        return false;
    // The parameter is stored before the remaining checks, so it can be set although the call
    // answers false; point is written only on success.
    if (t)
        *t = tt;
    if (r == PATH_SEG_PROJ_EQUIDISTANT)
        return false;
    const double w = path_tol_base();
    if (tt < -w || tt > 1.0 + w)
        return false;
    if (point)
        path_seg_eval(seg, tt, point, nullptr);
    return true;
}

bool path_seg_project_near(const PathSegment& seg, const PathPoint& q, double limit, double* t, double* distance)
{
    PathPoint p;
    if (!path_seg_project(seg, q, t, &p))
        return false;
    // The limit applies to the sum of the coordinate differences, while the reported distance is
    // the straight one. An offset of (3, 4) is rejected by a limit of 6 although its distance is
    // 5.
    if (std::fabs(p.x - q.x) + std::fabs(p.y - q.y) > limit)
        return false;
    if (distance)
        *distance = std::hypot(p.x - q.x, p.y - q.y);
    return true;
}

// ---------------------------------------------------------------------------
// Offsets and resizing
// ---------------------------------------------------------------------------

bool path_seg_offset(const PathSegment& seg, double distance, PathSegment* out)
{
    const double p = path_tol_point();
    const SegTerms k = seg_terms(seg);
    // Without a chord there is no direction to offset along, so out is not written.
    if (std::fabs(k.dx) <= p && std::fabs(k.dy) <= p)
        return false;
    const double c = std::hypot(k.dx, k.dy);
    const double f = distance / c;
    PathSegment r;
    // Each end moves along the right-hand normal of its tangent. The tangents here have the
    // chord's length, so f scales the normal to the distance. Both ends stay on a concentric
    // circle, hence the unchanged bulge.
    r.p0 = PathPoint{seg.p0.x + f * (k.w * k.dy - k.s * k.dx), seg.p0.y + f * (-k.w * k.dx - k.s * k.dy)};
    r.p1 = PathPoint{seg.p1.x + f * (k.w * k.dy + k.s * k.dx), seg.p1.y + f * (-k.w * k.dx + k.s * k.dy)};
    r.bulge = seg.bulge;
    *out = r;
    // False means the radius has shrunk to nothing or turned over, though out is written all the
    // same. With radius 1 and b = 1, a distance of -0.5 gives -0.25 and passes, while -1 gives
    // -0.5 and fails.
    return k.s * f > path_tol_base() - 0.5;
}

bool path_seg_offset_degenerate(const PathSegment& seg, double distance, PathSegment* out)
{
    // Here the distance itself becomes the new radius about the old centre, signed by the arc's
    // direction. A negative one places the ends on the opposite side of the centre.
    const double r = seg.bulge > 0.0 ? distance : -distance;
    path_seg_resize(seg, r, out);
    return r > 0.0;
}

PathSegment* path_seg_resize(const PathSegment& seg, double radius, PathSegment* out)
{
    PathPoint c;
    path_seg_centre(seg, &c);
    // Needs a curved segment: for a straight one the centre and radius used here are only the
    // substitutes p1 and -1.
    const double k = radius / path_seg_radius(seg);
    const PathSegment r{{c.x + k * (seg.p0.x - c.x), c.y + k * (seg.p0.y - c.y)},
                        seg.bulge,
                        {c.x + k * (seg.p1.x - c.x), c.y + k * (seg.p1.y - c.y)}};
    *out = r;
    return out;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

PathSegment* path_seg_three_point(const PathPoint& p0, const PathPoint& q, const PathPoint& p1, PathSegment* out)
{
    double u = 0.0, v = 0.0;
    path_point_frame(p0, p1, q, &u, &v);
    double bulge = 0.0;
    // A point nearly on the chord's line gives a straight segment. For (0, 0), (1, -1), (2, 0) the
    // frame values are u = 0.5 and v = -0.5, so m = 0, h = 0.5 and the bulge is 1.
    if (std::fabs(v) > path_tol_base()) {
        const double m = u * (1.0 - u) - v * v;
        const double h = std::sqrt(v * v + m * m);
        // Same value as -v / (m + h); the second form avoids the cancellation
        // of m + h when m is negative (arcs of more than half a circle).
        bulge = m >= 0.0 ? -v / (m + h) : -(h - m) / v;
    }
    const PathSegment r{p0, bulge, p1};
    *out = r;
    return out;
}

PathSegment* path_seg_from_tangent(const PathPoint& p0, const PathPoint& tangent, const PathPoint& p1, PathSegment* out)
{
    const double p = path_tol_point();
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double l = tangent.x;
    const double m = tangent.y;
    double bulge = 0.0;
    // With coincident ends or no usable tangent the result is a straight segment, not a failure.
    if (!(std::fabs(dx) <= p && std::fabs(dy) <= p) && !(std::fabs(l) <= p && std::fabs(m) <= p)) {
        const double lengths = std::hypot(l, m) * std::hypot(dx, dy);
        const double den = lengths + (dx * l + dy * m);
        // A tangent pointing straight away from the end asks for a whole circle.
        if (!(den > path_tol_base() * lengths))
            return nullptr;
        // Tangent of half the angle between tangent and chord, which is a quarter of the sweep. A
        // chord (2, 0) with tangent (0, -1) gives 2 / 2 = 1, a half circle below the chord.
        bulge = -(dx * m - dy * l) / den;
    }
    const PathSegment r{p0, bulge, p1};
    *out = r;
    return out;
}

PathSegment* path_seg_from_centre(const PathPoint& p0, const PathPoint& p1, const PathPoint& centre, int32_t direction,
                                  PathSegment* out)
{
    const PathPoint a{p0.x - centre.x, p0.y - centre.y};
    const PathPoint e{p1.x - centre.x, p1.y - centre.y};
    const double aa = a.x * a.x + a.y * a.y;
    const double ee = e.x * e.x + e.y * e.y;
    // Unequal distances mean no circle about this centre meets both ends. The start tangent is
    // kept instead and the arc bent to reach p1, which can fail with null.
    if (std::fabs(aa - ee) > path_tol_point()) {
        PathPoint t = direction == 1 ? PathPoint{-a.y, a.x} : PathPoint{a.y, -a.x};
        PathPoint tu{0.0, 0.0};
        path_vec_l1_unit(t, &tu);
        return path_seg_from_tangent(p0, tu, p1, out);
    }
    // Equals half the squared length of a + e and falls to zero as the ends become opposite, where
    // that sum no longer gives a direction.
    const double g = aa + (a.x * e.x + a.y * e.y);
    PathPoint mid;
    // Opposite ends (and, with the ends only nearly on one circle, anything
    // past opposite) take the mid point a quarter turn from the start.
    if (aa * path_tol_base() >= std::fabs(g) || g < 0.0) {
        mid = direction == 1 ? PathPoint{centre.x - a.y, centre.y + a.x} : PathPoint{centre.x + a.y, centre.y - a.x};
    } else {
        // Scales a + e to the radius, giving the middle of the shorter arc. For a = (1, 0) and e =
        // (0, 1) the factor is about 0.707.
        double f = std::sqrt(aa / (2.0 * g));
        // If the shorter arc turns the wrong way, the middle of the longer one lies straight
        // across the centre. In the same example a clockwise request moves it to about (-0.707,
        // -0.707).
        if ((direction == 1) != (path_vec_cross(a, e) > 0.0))
            f = -f;
        mid = PathPoint{centre.x + f * (a.x + e.x), centre.y + f * (a.y + e.y)};
    }
    return path_seg_three_point(p0, mid, p1, out);
}

PathSegment* path_seg_join_arc(const PathPoint& vertex, double r, const PathPoint& t1, const PathPoint& t2,
                               PathSegment* out)
{
    PathPoint u1, u2;
    if (!path_vec_unit(t1, &u1) || !path_vec_unit(t2, &u2))
        return nullptr;
    const double c = path_vec_dot(u1, u2);
    const double e = path_vec_cross(u1, u2);
    double bulge;
    // Both branches compute the tangent of a quarter of the turn from t1 to t2. Each keeps its
    // denominator at 1 or more, since the first form becomes 0 / 0 for opposite tangents. A
    // right-angle turn gives 1 / (1 + 1.414), about 0.414.
    if (c >= 0.0) {
        bulge = e / (c + 1.0 + std::sqrt(2.0 * (c + 1.0)));
    } else {
        bulge = (std::sqrt(2.0 * (1.0 - c)) - std::fabs(e)) / (1.0 - c);
        if (e < 0.0)
            bulge = -bulge;
    }
    // The arc is centred on the vertex, and each end sits a distance r along the right-hand normal
    // of its tangent.
    const PathSegment s{{vertex.x + r * u1.y, vertex.y - r * u1.x}, bulge, {vertex.x + r * u2.y, vertex.y - r * u2.x}};
    *out = s;
    return out;
}

void path_seg_half_circle(const PathPoint& centre, double r, PathSegment* out)
{
    *out = PathSegment{{centre.x + r, centre.y}, 1.0, {centre.x - r, centre.y}};
}

void path_seg_semicircle(const PathPoint& centre, const PathPoint& start, PathSegment* out)
{
    // The far end is the start mirrored through the centre, so the radius is implied and the turn
    // is counterclockwise.
    const PathSegment s{start, 1.0, {2.0 * centre.x - start.x, 2.0 * centre.y - start.y}};
    *out = s;
}

void path_seg_make(const PathPoint& p0, const PathPoint& p1, double bulge, PathSegment* out)
{
    const PathSegment s{p0, bulge, p1};
    *out = s;
}

PathSegment* path_seg_copy(const PathSegment* src, PathSegment* dst)
{
    if (!src || !dst)
        return nullptr;
    *dst = *src;
    return dst;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void path_seg_translate(const PathSegment& seg, const PathPoint& v, PathSegment* out)
{
    // A bulge depends only on the sweep, so moving, turning or evenly scaling the ends leaves it
    // alone.
    const PathSegment s{{seg.p0.x + v.x, seg.p0.y + v.y}, seg.bulge, {seg.p1.x + v.x, seg.p1.y + v.y}};
    *out = s;
}

void path_seg_scale(const PathSegment& seg, const PathPoint& offset, double k, PathSegment* out)
{
    // Scales about the origin and then adds the offset. A negative k amounts to an extra half
    // turn, so the bulge keeps its sign.
    const PathSegment s{{k * seg.p0.x + offset.x, k * seg.p0.y + offset.y},
                        seg.bulge,
                        {k * seg.p1.x + offset.x, k * seg.p1.y + offset.y}};
    *out = s;
}

void path_seg_rotate(const PathSegment& seg, const PathPoint& pivot, double c, double s, PathSegment* out)
{
    PathSegment r;
    path_point_rotate_cs(seg.p0, pivot, c, s, &r.p0);
    path_point_rotate_cs(seg.p1, pivot, c, s, &r.p1);
    r.bulge = seg.bulge;
    *out = r;
}

void path_seg_mirror(const PathSegment& seg, const PathPoint& line_point, const PathPoint& normal, PathSegment* out)
{
    PathSegment r;
    path_point_mirror(seg.p0, line_point, normal, &r.p0);
    path_point_mirror(seg.p1, line_point, normal, &r.p1);
    // A reflection reverses the turning direction but not the size of the sweep.
    r.bulge = -seg.bulge;
    *out = r;
}

bool path_seg_transform(const PathSegment& seg, const PathMatrix& m, PathSegment* out)
{
    // Other matrices would turn the arc into an ellipse, which no bulge can describe; out is left
    // as it was.
    if (!path_matrix_keeps_circles(m))
        return false;
    PathSegment r;
    path_matrix_apply(seg.p0, m, &r.p0);
    path_matrix_apply(seg.p1, m, &r.p1);
    r.bulge = path_matrix_keeps_orientation(m) ? seg.bulge : -seg.bulge;
    *out = r;
    return true;
}
