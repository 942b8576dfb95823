/*
 * Evaluates, measures and flattens Bezier pieces held as homogeneous triples (x w, y w, w),
 * optionally offset sideways by d, and finds the extremes of value/weight ratios. Flattening
 * computes both end points, bounds the piece's distance from its chord by classifying how the
 * control polygon turns, then halves the polygon recursively until that bound meets the tolerance.
 * The recursion shares one context holding the output arrays, the running count and the parameter
 * at which an interrupted run resumes. The ratio searches work alike on (value, weight) pairs:
 * control ratios prune or end the recursion, Newton steps sharpen the interior extremes, and
 * splits divide the rest.
 */
#include "core/geometry/path/curve/PathBezier.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathScratch.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Degrees and derivative orders beyond these only come from corrupt records.
constexpr int32_t kMaxPoints = 256;
// Also sizes the stack array in path_bez_eval: an offset evaluation needs k + 1 derivatives of the
// base curve, hence k + 2 entries.
constexpr int32_t kMaxDerivs = 32;
// Subdivision depths. Real pieces need far fewer halvings; the limits stop
// runaway recursion on input that never meets the flatness test (non-finite
// coordinates, a tolerance below the rounding noise of the coordinates).
constexpr int32_t kMaxFlattenDepth = 40;
// Reaching this depth makes extreme_rec answer false, while extremes_rec closes the remaining
// interval with marks of kind 0.
constexpr int32_t kMaxRatioDepth = 60;

// Control difference between homogeneous points i and j, in the direction
// from j to i.
PathPoint hdiff(const double* poly, int32_t i, int32_t j)
{
    // Cross-multiplying avoids a division and gives the Cartesian difference scaled by both
    // weights. For (8, 0, 2) minus (2, 0, 1), the points x = 4 and x = 2, the result is 8 * 1 - 2
    // * 2 = 4, which is 2 * 1 * (4 - 2). The direction is right as long as the product of the
    // weights is positive.
    const double* a = poly + 3 * i;
    const double* b = poly + 3 * j;
    return PathPoint{a[0] * b[2] - b[0] * a[2], a[1] * b[2] - b[1] * a[2]};
}

// One component above the tolerance is enough. The vectors tested come from hdiff, so the
// tolerance applies to a difference that still carries the product of two weights.
bool usable_dir(const PathPoint& v)
{
    const double tol = path_tol_point();
    return std::fabs(v.x) > tol || std::fabs(v.y) > tol;
}

// Moves p by d along the right-hand unit normal of direction t.
void move_along_normal(const PathPoint& t, double d, PathPoint* p)
{
    // The direction must not be zero, which the callers ensure by passing results of
    // path_bez_start_dir or path_bez_end_dir. With t = (1, 0) and d = 2 the point moves by (0,
    // -2); a negative d moves it to the other side.
    const double len = std::hypot(t.x, t.y);
    p->x += (d / len) * t.y;
    p->y -= (d / len) * t.x;
}

}  // namespace

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

void path_bez_eval_cubic(const PathPoint* p, double u, int32_t k, PathPoint* out)
{
    if (!p || !out || k < 0)
        return;
    // De Casteljau's scheme, whose intermediate levels also yield the derivatives: the last two
    // points s0 and s1 give the first, the three points r0 to r2 the second, and the control
    // points the third.
    const double v = 1.0 - u;
    const PathPoint r0{v * p[0].x + u * p[1].x, v * p[0].y + u * p[1].y};
    const PathPoint r1{v * p[1].x + u * p[2].x, v * p[1].y + u * p[2].y};
    const PathPoint r2{v * p[2].x + u * p[3].x, v * p[2].y + u * p[3].y};
    const PathPoint s0{v * r0.x + u * r1.x, v * r0.y + u * r1.y};
    const PathPoint s1{v * r1.x + u * r2.x, v * r1.y + u * r2.y};
    out[0] = PathPoint{v * s0.x + u * s1.x, v * s0.y + u * s1.y};
    if (k >= 1)
        out[1] = PathPoint{3.0 * (s1.x - s0.x), 3.0 * (s1.y - s0.y)};
    if (k >= 2)
        out[2] = PathPoint{6.0 * (r2.x - 2.0 * r1.x + r0.x), 6.0 * (r2.y - 2.0 * r1.y + r0.y)};
    if (k >= 3)
        out[3] = PathPoint{6.0 * (p[3].x - p[0].x - 3.0 * (p[2].x - p[1].x)),
                           6.0 * (p[3].y - p[0].y - 3.0 * (p[2].y - p[1].y))};
    // Derivatives of a cubic beyond the third vanish; they are still written so that the caller
    // gets k + 1 defined entries.
    for (int32_t j = 4; j <= k; ++j)
        out[j] = PathPoint{0.0, 0.0};
}

// Writes k + 1 entries, the point followed by its derivatives. Orders beyond the limit are refused
// before the fixed array below could be overrun.
bool path_bez_eval(const double* poly, int32_t n, double d, double u, int32_t k, PathPoint* out)
{
    if (!poly || !out || n < 1 || n > kMaxPoints || k < 0 || k > kMaxDerivs)
        return false;
    const double pt = path_tol_point();
    // The offset direction comes from the tangent, so the k-th derivative of the offset curve
    // needs derivative k + 1 of the base curve.
    if (std::fabs(d) > pt) {
        PathScratch<> h(static_cast<std::size_t>(k + 2) * 3);
        path_casteljau_derivs(poly, n, 3, u, k + 1, h.data());
        PathPoint c[kMaxDerivs + 2];
        if (!path_rational_derivs(h.data(), k + 1, c))
            return false;
        return path_offset_derivs(c, d, k, out);
    }
    // A cubic whose weights are all 1 within the tolerance is a plain polynomial and skips the
    // quotient rule. Dividing by the weights still removes what little they differ from 1.
    if (n == 4) {
        bool unit = true;
        for (int32_t i = 0; i < 4 && unit; ++i)
            unit = std::fabs(poly[3 * i + 2] - 1.0) <= pt;
        if (unit) {
            PathPoint p[4];
            for (int32_t i = 0; i < 4; ++i)
                p[i] = PathPoint{poly[3 * i] / poly[3 * i + 2], poly[3 * i + 1] / poly[3 * i + 2]};
            path_bez_eval_cubic(p, u, k, out);
            return true;
        }
    }
    PathScratch<> h(static_cast<std::size_t>(k + 1) * 3);
    path_casteljau_derivs(poly, n, 3, u, k, h.data());
    return path_rational_derivs(h.data(), k, out);
}

bool path_bez_point(const double* poly, int32_t n, double d, double u, PathPoint* out)
{
    return path_bez_eval(poly, n, d, u, 0, out);
}

// The first control point that differs usefully from the start gives the tangent direction, so
// coinciding leading points are passed over. The result is not of unit length, and the answer is
// false when every point coincides with the start.
bool path_bez_start_dir(const double* poly, int32_t n, PathPoint* out)
{
    if (!poly || !out || n < 2)
        return false;
    for (int32_t j = 1; j < n; ++j) {
        const PathPoint v = hdiff(poly, j, 0);
        if (usable_dir(v)) {
            *out = v;
            return true;
        }
    }
    return false;
}

// Walks back from the last point but one; each difference runs towards the end point, so the
// result points along increasing u just as the start direction does.
bool path_bez_end_dir(const double* poly, int32_t n, PathPoint* out)
{
    if (!poly || !out || n < 2)
        return false;
    for (int32_t j = n - 2; j >= 0; --j) {
        const PathPoint v = hdiff(poly, n - 1, j);
        if (usable_dir(v)) {
            *out = v;
            return true;
        }
    }
    return false;
}

bool path_bez_start_point(const double* poly, int32_t n, double d, PathPoint* out)
{
    if (!poly || !out || n < 1)
        return false;
    const double w = poly[2];
    // Written as a negated comparison so that a NaN weight is refused too.
    if (!(w > path_tol_base()))
        return false;
    PathPoint p{poly[0] / w, poly[1] / w};
    // A direction is needed only for an offset, so a piece shrunk to one point still has a start
    // point when d is zero.
    if (std::fabs(d) > path_tol_base()) {
        PathPoint t{};
        if (!path_bez_start_dir(poly, n, &t))
            return false;
        move_along_normal(t, d, &p);
    }
    *out = p;
    return true;
}

bool path_bez_end_point(const double* poly, int32_t n, double d, PathPoint* out)
{
    if (!poly || !out || n < 1)
        return false;
    const double* e = poly + 3 * (n - 1);
    if (!(e[2] > path_tol_base()))
        return false;
    PathPoint p{e[0] / e[2], e[1] / e[2]};
    if (std::fabs(d) > path_tol_point()) {
        PathPoint t{};
        if (!path_bez_end_dir(poly, n, &t))
            return false;
        move_along_normal(t, d, &p);
    }
    *out = p;
    return true;
}

// Unlike path_bez_start_point, this requires a usable direction even when d is zero. On a bad
// weight the answer is false with *dir already written and *point untouched.
bool path_bez_start_point_dir(const double* poly, int32_t n, double d, PathPoint* point, PathPoint* dir)
{
    PathPoint t{};
    if (!poly || !point || !dir || !path_bez_start_dir(poly, n, &t))
        return false;
    *dir = t;
    const double w = poly[2];
    if (!(w > path_tol_base()))
        return false;
    PathPoint p{poly[0] / w, poly[1] / w};
    if (std::fabs(d) > path_tol_point())
        move_along_normal(t, d, &p);
    *point = p;
    return true;
}

// Follows the same order as the start version: *dir is written before the weight test, so it may
// be set although the answer is false.
bool path_bez_end_point_dir(const double* poly, int32_t n, double d, PathPoint* point, PathPoint* dir)
{
    PathPoint t{};
    if (!poly || !point || !dir || !path_bez_end_dir(poly, n, &t))
        return false;
    *dir = t;
    const double* e = poly + 3 * (n - 1);
    if (!(e[2] > path_tol_base()))
        return false;
    PathPoint p{e[0] / e[2], e[1] / e[2]};
    if (std::fabs(d) > path_tol_point())
        move_along_normal(t, d, &p);
    *point = p;
    return true;
}

// Finds the foot of the perpendicular from p by Newton steps on g(u) = (C(u) - p) . C'(u), which
// is zero where the connecting line is normal to the curve. The offset d enters just the start
// estimate; the steps use the base curve, because a curve and its offset share their normals.
// *u_out receives the last parameter even when the search fails, and that may lie outside [0, 1].
bool path_bez_locate(const double* poly, int32_t n, double d, const PathPoint& p, double* u_out)
{
    if (!poly || !u_out || n < 1)
        return false;
    PathPoint s{}, e{};
    if (!path_bez_start_point(poly, n, d, &s) || !path_bez_end_point(poly, n, d, &e))
        return false;
    // Start from the projection on the chord, mapped through the end weights.
    const PathPoint se = path_diff(e, s);
    const double len2 = path_dot(se, se);
    // The chord fraction is not clamped, so a point beyond an end starts the search outside [0,
    // 1]. Coinciding ends have no chord to project on and start from 0.5.
    const double c = len2 > 0.0 ? path_dot(se, path_diff(p, s)) / len2 : 0.5;
    const double w0 = poly[2], w1 = poly[3 * (n - 1) + 2];
    const double den = c * w1 + (1.0 - c) * w0;
    double u = std::fabs(den) > path_tol_base() ? c * w1 / den : c;

    const double pt = path_tol_point();
    for (int32_t step = 0; step < 10; ++step) {
        PathPoint C[3];
        if (!path_bez_eval(poly, n, 0.0, u, 2, C)) {
            *u_out = u;
            return false;
        }
        const PathPoint r = path_diff(C[0], p);
        const double g = path_dot(r, C[1]);
        double gp = path_dot(C[1], C[1]) + path_dot(r, C[2]);
        // Where the full derivative of g nearly vanishes, the term with the second derivative is
        // dropped. If the remaining |C'|^2 is also too small, the curve stands still here and no
        // step can be formed.
        if (!(std::fabs(gp) > pt)) {
            gp = path_dot(C[1], C[1]);
            if (!(gp > pt)) {
                *u_out = u;
                return false;
            }
        }
        const double s_step = g / gp;
        u -= s_step;
        // The first step may overshoot by any amount and is clamped; later ones give up when more
        // than 0.2 outside. A step to 1.7 in round 0 continues from 1.0, while in round 3 it ends
        // the search with 1.7 in *u_out.
        if (u > 1.0) {
            if (step > 0 && u > 1.2) {
                *u_out = u;
                return false;
            }
            u = 1.0;
        } else if (u < 0.0) {
            if (step > 0 && u < -0.2) {
                *u_out = u;
                return false;
            }
            u = 0.0;
        }
        // Tests the Newton step itself, not the clamped movement. A foot that lies just beyond an
        // end holds u at that end while the step stays large, so the rounds run out and the answer
        // is false.
        if (std::fabs(s_step) <= path_tol_base()) {
            *u_out = u;
            return true;
        }
        if (!std::isfinite(u))
            break;
    }
    *u_out = u;
    return false;
}

// ---------------------------------------------------------------------------
// Convexity and height
// ---------------------------------------------------------------------------

void path_bez_classify(const double* poly, int32_t n, PathBezTurn* turn)
{
    if (!turn)
        return;
    if (!poly || n < 2) {
        *turn = PathBezTurn{0, {0.0, 0.0}, {0.0, 0.0}};
        return;
    }
    const double pt = path_tol_point();
    const double bt = path_tol_base();
    // The code passed in is a hint: 1 or -1 says the piece is half of one already found convex,
    // which makes the first and last usable differences sufficient. Any other value leads to the
    // full scan, except for two points, where it is kept as it is.
    int32_t code = turn->code;
    PathPoint first{0.0, 0.0}, second{0.0, 0.0};

    // Differences of no length (coinciding control points) say nothing about
    // the turn and are passed over everywhere.
    auto l1 = [](const PathPoint& v) { return std::fabs(v.x) + std::fabs(v.y); };

    if (n == 2) {
        first = second = hdiff(poly, 1, 0);
    } else if (code == 1 || code == -1) {
        // Halves of a convex piece: the cone runs from the first to the last difference.
        PathPoint f = hdiff(poly, 1, 0), l = hdiff(poly, n - 1, n - 2);
        for (int32_t i = 1; i < n; ++i) {
            const PathPoint v = hdiff(poly, i, i - 1);
            if (l1(v) > pt) {
                f = v;
                break;
            }
        }
        for (int32_t i = n - 1; i >= 1; --i) {
            const PathPoint v = hdiff(poly, i, i - 1);
            if (l1(v) > pt) {
                l = v;
                break;
            }
        }
        // The cone runs counterclockwise from first to second. A piece turning clockwise therefore
        // enters its last difference as first. A negative cross product means the two span more
        // than a half turn, which the codes 2 and -2 report.
        if (code == 1) {
            first = f;
            second = l;
            if (path_cross(first, second) < 0.0)
                code = 2;
        } else {
            first = l;
            second = f;
            if (path_cross(first, second) < 0.0)
                code = -2;
        }
    } else {
        code = 0;
        bool have_r = false;
        PathPoint r{0.0, 0.0}, last{0.0, 0.0};
        int32_t turned_at = -1;
        PathPoint turned_raw{0.0, 0.0};
        for (int32_t i = 1; i < n; ++i) {
            const PathPoint raw = hdiff(poly, i, i - 1);
            const double norm = l1(raw);
            if (!(norm > pt))
                continue;
            // Scaling to unit size makes the comparison with the base tolerance independent of the
            // length of the control legs.
            const PathPoint v{raw.x / norm, raw.y / norm};
            if (!have_r) {
                r = v;
                last = v;
                have_r = true;
                continue;
            }
            last = v;
            // Compares with the first usable direction r rather than the previous one, so many
            // tiny turns add up until they count as a turn.
            const double c = path_cross(r, v);
            if (c > bt) {
                code = 1;
                first = r;
                second = v;
            } else if (c < -bt) {
                code = -1;
                first = v;
                second = r;
            } else {
                continue;
            }
            turned_at = i;
            turned_raw = raw;
            break;
        }
        if (turned_at < 0) {
            // No turn: a straight piece (or no usable difference at all).
            second = r;
            first = last;
        } else {
            // The remaining differences must stay inside a cone of less than a half turn.
            PathPoint prev = turned_raw;
            for (int32_t i = turned_at + 1; i < n && code >= -1 && code <= 1; ++i) {
                const PathPoint v = hdiff(poly, i, i - 1);
                if (!(l1(v) > pt))
                    continue;
                // With L and K both positive, v lies inside the cone. For first (1, 0) and second
                // (0, 1), v = (-1, 1) gives L = 1 and K = -1 and becomes the new second edge; v =
                // (-1, -1) gives L = K = -1, lies opposite the cone and ends the scan with code 2
                // or -2.
                const double L = path_cross(first, v);
                const double K = path_cross(v, second);
                bool bad = false;
                if (L > 0.0 && K <= 0.0) {
                    second = v;
                    bad = !(L > bt);
                } else if (L <= 0.0) {
                    if (K <= 0.0) {
                        bad = true;
                    } else {
                        first = v;
                        bad = !(K > bt);
                    }
                }
                if (bad) {
                    code = code > 0 ? 2 : -2;
                    break;
                }
                // Two successive differences that turn the wrong way, or hardly at all, drop the
                // code to 0: no longer strictly convex but still inside a cone. The scan goes on,
                // because the cone must cover the remaining differences too.
                const double p = path_cross(prev, v);
                if (code == 1 && !(p >= bt))
                    code = 0;
                else if (code == -1 && !(p <= -bt))
                    code = 0;
                prev = v;
            }
        }
    }
    // path_bez_height compares the cross product of the edges with a fixed tolerance and uses it
    // as an angle, which needs unit vectors. It rejects codes 2 and -2 before reading them, so
    // those stay unscaled.
    if (code >= -1 && code <= 1) {
        path_vec_unit(first, &first);
        path_vec_unit(second, &second);
    }
    turn->code = code;
    turn->first = first;
    turn->second = second;
}

// Answers a bound on how far the piece strays from the chord a to b, or -1 when the cone is too
// wide to give one. The chord must run in the direction of the polygon, since the cone does.
double path_bez_height(const PathPoint& a, const PathPoint& b, const PathBezTurn& turn)
{
    if (turn.code >= 2 || turn.code <= -2)
        return -1.0;
    const PathPoint D = path_diff(b, a);
    const double L = std::hypot(D.x, D.y);
    const PathPoint& t0 = turn.first;
    const PathPoint& t1 = turn.second;
    const double m = path_cross(t0, t1);
    // Take a = (0, 0), b = (2, 0) and unit edges along (1, -1) and (1, 1). Then m = 1, both cross
    // products with D are about 1.414, and their product 2 divided by L * m = 2 gives 1, the depth
    // of the apex (1, -1) below the chord.
    if (m > path_tol_point()) {
        if (L == 0.0)
            return 0.0;
        // Distance of the apex of the tangent triangle from the chord. Rounding
        // can put a chord of a flat piece just outside the cone; the magnitude
        // is the bound all the same (a negative value would read as "not convex").
        return std::fabs(path_cross(D, t1) * path_cross(t0, D) / (L * m));
    }
    // Nearly parallel edges would make the quotient above unstable. For a small turn angle m the
    // tallest triangle on the chord is the symmetric one, of height (L / 2) * tan(m / 2), about L
    // * m / 4.
    if (path_dot(t0, t1) > 0.0)
        return L * std::fabs(m) / 4.0;
    // The edges are nearly opposite or give no common direction, so the chord length itself serves
    // as the coarse measure.
    return L;
}

// The turn is both input and output: its code goes in as the hint for path_bez_classify, and the
// updated code is handed on when the piece is halved.
double path_bez_measure(const double* poly, int32_t n, const PathPoint& a, const PathPoint& b, PathBezTurn* turn)
{
    if (!turn)
        return -1.0;
    path_bez_classify(poly, n, turn);
    return path_bez_height(a, b, *turn);
}

// Measures distances from the infinite line through the ends, so a control point on that line but
// beyond an end counts as 0. Without a chord direction the answer is -1, which flatten_general
// handles separately.
double path_bez_flatness(const PathPoint* pts, int32_t n)
{
    if (!pts || n < 2)
        return -1.0;
    PathPoint dir{};
    if (!path_vec_unit(path_diff(pts[n - 1], pts[0]), &dir))
        return -1.0;
    double worst = 0.0;
    for (int32_t i = 1; i + 1 < n; ++i) {
        const double dist = std::fabs(path_cross(dir, path_diff(pts[i], pts[0])));
        if (dist > worst)
            worst = dist;
    }
    return worst;
}

// ---------------------------------------------------------------------------
// Flattening
// ---------------------------------------------------------------------------

namespace {

// State shared by every level of one flattening run. The pointers belong to the caller, and count
// and resume are updated in place.
struct FlatCtx {
    int32_t n;
    double d;
    int32_t span;
    double tol;
    const PathBox* clip;
    // When false the polygon is walked from its end to its start, while the parameters from t0 to
    // t1 still follow the output order.
    bool forward;
    // Longest chord, as |dx| + |dy|, that may be emitted in one piece; 0 means no limit and
    // applies when there is no clip box.
    double lmax;
    PathPoint* points;
    PathParam* params;
    // Total number of slots in the output arrays, including those already filled when the run
    // starts.
    int32_t capacity;
    int32_t* count;
    double* resume;
};

// Stores a point; true while there is room for more.
bool store(FlatCtx& c, const PathPoint& p, double t)
{
    // Writes without checking, so *count must be below the capacity on entry. With capacity 3 and
    // count 2 the point goes to index 2 and the answer is false, although the point is stored;
    // resume then holds the parameter of that last point.
    c.points[*c.count] = p;
    if (c.params)
        c.params[*c.count] = PathParam{t, c.span};
    ++*c.count;
    if (*c.count < c.capacity)
        return true;
    *c.resume = t;
    return false;
}

bool finite(const PathPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Emits the end G of each flat piece; the start F has been emitted before or was left out on
// request. A false answer stops the whole walk, with the resume parameter already set.
bool flatten_rational(FlatCtx& c, const double* poly, double t0, double t1, const PathPoint& F, const PathPoint& G,
                      int32_t code, double h, int32_t depth)
{
    // If both ends lie beyond the same side by more than h, the whole piece is outside. With xmin
    // = 0 and h = 1, ends at x = -3 and x = -2 qualify. The walk then stops rather than skipping
    // ahead, and resume = t1 tells the caller where to continue. A height of -1 bounds nothing and
    // disables the test.
    if (c.clip && h >= 0.0) {
        const PathBox& b = *c.clip;
        if ((F.x < b.xmin - h && G.x < b.xmin - h) || (F.x > b.xmax + h && G.x > b.xmax + h) ||
            (F.y < b.ymin - h && G.y < b.ymin - h) || (F.y > b.ymax + h && G.y > b.ymax + h)) {
            *c.resume = t1;
            return false;
        }
    }
    // With a clip box a flat piece is also split while it is longer than lmax, so that the box
    // test gets to see short parts of a very long line.
    const bool flat =
        h >= 0.0 && h <= c.tol && (std::fabs(c.lmax) <= path_tol_point() || point_manhattan_dist(F, G) <= c.lmax);
    if (flat || depth >= kMaxFlattenDepth)
        return store(c, G, t1);

    const int32_t n = c.n;
    // The halves share their middle record: for n = 4 there are 7 records, 0 to 3 for the first
    // half and 3 to 6 for the second.
    std::vector<double> halves(static_cast<std::size_t>(2 * n - 1) * 3);
    path_bezier_halve(poly, n, 3, halves.data());
    const double* first = halves.data();
    const double* second = halves.data() + 3 * (n - 1);
    const double tm = (t0 + t1) / 2.0;
    PathPoint M{};
    if (!path_bez_end_point(first, n, c.d, &M) || !finite(M)) {
        *c.resume = t0;
        return false;
    }
    // Both halves inherit the code of the parent, which lets path_bez_classify take its short way
    // for convex pieces.
    PathBezTurn ta{code, {0, 0}, {0, 0}}, tb{code, {0, 0}, {0, 0}};
    if (c.forward) {
        const double ha = path_bez_measure(first, n, F, M, &ta);
        const double hb = path_bez_measure(second, n, M, G, &tb);
        if (!flatten_rational(c, first, t0, tm, F, M, ta.code, ha, depth + 1))
            return false;
        return flatten_rational(c, second, tm, t1, M, G, tb.code, hb, depth + 1);
    }
    // Walking backwards, F is the polygon's end and G its start. The measures still take their
    // chords in polygon direction, G to M and M to F, but the second half is visited first.
    const double ha = path_bez_measure(first, n, G, M, &ta);
    const double hb = path_bez_measure(second, n, M, F, &tb);
    if (!flatten_rational(c, second, t0, tm, F, M, tb.code, hb, depth + 1))
        return false;
    return flatten_rational(c, first, tm, t1, M, G, ta.code, ha, depth + 1);
}

// Handles polynomial pieces of any degree. f is the flatness of the polygon, negative when its
// ends coincide.
bool flatten_general(FlatCtx& c, const PathPoint* p, int32_t n, double t0, double t1, double f, int32_t depth)
{
    bool flat = f >= 0.0 && f <= c.tol;
    if (f < 0.0) {
        // Ends that coincide: flat only when every point stays at that end.
        flat = true;
        for (int32_t i = 1; i < n && flat; ++i)
            flat = std::hypot(p[i].x - p[0].x, p[i].y - p[0].y) <= c.tol;
    }
    // The comparison of f with itself catches NaN, which would otherwise split down to the depth
    // limit.
    if (flat || !(f == f) || depth >= kMaxFlattenDepth)
        return store(c, c.forward ? p[n - 1] : p[0], t1);
    std::vector<PathPoint> halves(static_cast<std::size_t>(2 * n - 1));
    path_bezier_halve(&p[0].x, n, 2, &halves[0].x);
    const PathPoint* left = halves.data();
    const PathPoint* right = halves.data() + (n - 1);
    // Halving cuts the distance from the chord to about a quarter, so the estimate saves measuring
    // while far from flat. It is used for f of at least 8 tolerances and hence gives at least 2,
    // so no piece is accepted on an estimate; closer in, both halves are measured.
    double fl = f / 4.0, fr = f / 4.0;
    if (f < 8.0 * c.tol) {
        fl = path_bez_flatness(left, n);
        fr = path_bez_flatness(right, n);
    }
    const double tm = (t0 + t1) / 2.0;
    if (c.forward) {
        if (!flatten_general(c, left, n, t0, tm, fl, depth + 1))
            return false;
        return flatten_general(c, right, n, tm, t1, fr, depth + 1);
    }
    if (!flatten_general(c, right, n, t0, tm, fr, depth + 1))
        return false;
    return flatten_general(c, left, n, tm, t1, fl, depth + 1);
}

// Carries a cubic as its end points and the second differences d0 and d1 of its control points, so
// no control polygon has to be stored or split.
bool flatten_cubic(FlatCtx& c, const PathPoint& p0, const PathPoint& p3, const PathPoint& d0, const PathPoint& d1,
                   double t0, double t1, int32_t depth)
{
    const double tol = c.tol;
    // The curve's second derivative is 6 times a blend of d0 and d1, and its distance from the
    // chord is at most an eighth of that, so each coordinate strays by at most 0.75 of the
    // tolerance.
    const bool flat =
        std::fabs(d0.x) <= tol && std::fabs(d0.y) <= tol && std::fabs(d1.x) <= tol && std::fabs(d1.y) <= tol;
    if (flat || depth >= kMaxFlattenDepth)
        return store(c, c.forward ? p3 : p0, t1);
    // Halving without re-evaluation: second differences quarter.
    const PathPoint e0{d0.x / 4.0, d0.y / 4.0};
    const PathPoint e1{d1.x / 4.0, d1.y / 4.0};
    const PathPoint dm{(e0.x + e1.x) / 2.0, (e0.y + e1.y) / 2.0};
    // Equals (p0 + 3 p1 + 3 p2 + p3) / 8, the point at the middle. For control values 0, 4, 4, 0
    // both second differences are -4, dm is -1, and the result is 0 + 3 = 3, the same as 24 / 8.
    const PathPoint m{(p0.x + p3.x) / 2.0 - 3.0 * dm.x, (p0.y + p3.y) / 2.0 - 3.0 * dm.y};
    const double tm = (t0 + t1) / 2.0;
    if (c.forward) {
        if (!flatten_cubic(c, p0, m, e0, dm, t0, tm, depth + 1))
            return false;
        return flatten_cubic(c, m, p3, dm, e1, tm, t1, depth + 1);
    }
    if (!flatten_cubic(c, m, p3, dm, e1, t0, tm, depth + 1))
        return false;
    return flatten_cubic(c, p0, m, e0, dm, tm, t1, depth + 1);
}

bool flatten_polynomial(FlatCtx& c, const double* poly, double t0, double t1, bool emit_first)
{
    const int32_t n = c.n;
    if (*c.count >= c.capacity) {
        *c.resume = t0;
        return false;
    }
    std::vector<PathPoint> p(static_cast<std::size_t>(n));
    // Neither the weights nor the offset distance are read on this route, so the caller must set
    // `polynomial` just for pieces with weights of 1 and no offset.
    for (int32_t i = 0; i < n; ++i)
        p[i] = PathPoint{poly[3 * i], poly[3 * i + 1]};
    if (emit_first) {
        if (!store(c, c.forward ? p[0] : p[n - 1], t0)) {
            *c.resume = t0;
            return false;
        }
    }
    if (n == 4) {
        const PathPoint d0{p[0].x - 2.0 * p[1].x + p[2].x, p[0].y - 2.0 * p[1].y + p[2].y};
        const PathPoint d1{p[1].x - 2.0 * p[2].x + p[3].x, p[1].y - 2.0 * p[2].y + p[3].y};
        return flatten_cubic(c, p[0], p[3], d0, d1, t0, t1, 0);
    }
    return flatten_general(c, p.data(), n, t0, t1, path_bez_flatness(p.data(), n), 0);
}

}  // namespace

// Appends after the *count points already present. True means the piece is complete and there is
// room for more; if the last point fills the last slot the answer is false with *resume = t1, so a
// caller has to compare *resume with t1 to recognise the end.
bool path_bez_flatten(const double* poly, int32_t n, double d, double t0, double t1, int32_t span, double tol,
                      const PathBox* clip, bool forward, bool polynomial, bool emit_first, PathPoint* points,
                      PathParam* params, int32_t capacity, int32_t* count, double* resume)
{
    if (!resume)
        return false;
    if (!poly || !points || !count || n < 1 || n > kMaxPoints || *count < 0 || !(tol > 0.0)) {
        *resume = t0;
        return false;
    }
    FlatCtx c{n, d, span, tol, clip, forward, 0.0, points, params, capacity, count, resume};
    // The polynomial route has no box test, so a clip box sends even polynomial pieces through the
    // rational one.
    if (!clip && polynomial)
        return flatten_polynomial(c, poly, t0, t1, emit_first);

    if (emit_first && *count >= capacity) {
        *resume = t0;
        return false;
    }
    PathPoint F{};
    const bool have_f = forward ? path_bez_start_point(poly, n, d, &F) : path_bez_end_point(poly, n, d, &F);
    if (!have_f || !finite(F)) {
        *resume = t0;
        return false;
    }
    if (emit_first && !store(c, F, t0)) {
        *resume = t0;
        return false;
    }
    // Needed when the first point is not emitted: store does not check for room, and a full array
    // must be caught before the recursion reaches it.
    if (*count >= capacity) {
        *resume = t0;
        return false;
    }
    PathPoint G{};
    const bool have_g = forward ? path_bez_end_point(poly, n, d, &G) : path_bez_start_point(poly, n, d, &G);
    if (!have_g || !finite(G)) {
        *resume = t0;
        return false;
    }
    // For a box of 100 by 50 a single chord may be up to 1500 long.
    if (clip)
        c.lmax = 10.0 * (std::fabs(clip->xmax - clip->xmin) + std::fabs(clip->ymax - clip->ymin));
    PathBezTurn turn{0, {0, 0}, {0, 0}};
    const double h = path_bez_measure(poly, n, F, G, &turn);
    return flatten_rational(c, poly, t0, t1, F, G, turn.code, h, 0);
}

// ---------------------------------------------------------------------------
// Cone tests
// ---------------------------------------------------------------------------

bool path_bez_cone_contains(const PathBezTurn& turn, const PathPoint& v, double tol)
{
    // The test holds for cones narrower than a half turn. The cross products grow with the length
    // of v, so the same tol allows a smaller angle for a longer vector.
    return path_cross(turn.first, v) >= -tol && path_cross(v, turn.second) >= -tol;
}

bool path_bez_cone_holds_point(const PathPoint& a, const PathPoint& b, const PathBezTurn& turn, const PathPoint& p,
                               double tol)
{
    // The piece moves within its cone all the way from a to b, so a point on it must be reachable
    // from a and must reach b by cone directions. This is a necessary condition, not proof that p
    // lies on the piece.
    return path_bez_cone_contains(turn, path_diff(p, a), tol) && path_bez_cone_contains(turn, path_diff(b, p), tol);
}

// ---------------------------------------------------------------------------
// Bernstein products and ratio ranges
// ---------------------------------------------------------------------------

void path_bernstein_dot(const double* P, int32_t p, const double* Q, int32_t q, double* out)
{
    if (!P || !Q || !out || p < 1 || q < 1 || p > kMaxPoints || q > kMaxPoints)
        return;
    // The degrees p - 1 and q - 1 add up, which makes p + q - 1 coefficients; out receives a pair
    // for each, the dot product of the coordinates and the product of the weights.
    const int32_t s = p + q - 1;
    std::vector<double> binom(static_cast<std::size_t>(s) * s, 0.0);
    path_binomials(s, binom.data());
    auto C = [&](int32_t r, int32_t k) { return binom[static_cast<std::size_t>(r) * s + k]; };
    for (int32_t i = 0; i < 2 * s; ++i)
        out[i] = 0.0;
    for (int32_t j = 0; j < p; ++j) {
        const double* a = P + 3 * j;
        for (int32_t k = 0; k < q; ++k) {
            const double* b = Q + 3 * k;
            // Once scaled by their binomials, Bernstein coefficients multiply like ordinary power
            // coefficients, and the final loop removes the scale of the product. For (1, 2) times
            // (3, 4) the middle sum is 1 * 4 + 2 * 3 = 10, and 10 / 2 = 5 gives (3, 5, 8).
            const double f = C(p - 1, j) * C(q - 1, k);
            out[2 * (j + k)] += f * (a[0] * b[0] + a[1] * b[1]);
            out[2 * (j + k) + 1] += f * (a[2] * b[2]);
        }
    }
    for (int32_t i = 0; i < s; ++i) {
        const double c = C(s - 1, i);
        out[2 * i] /= c;
        out[2 * i + 1] /= c;
    }
}

// Answers true when the control ratios reverse direction and the extremes are not simply the two
// end records. False covers both a monotone sequence and a weight below the tolerance, in which
// case the outputs may be partly filled.
bool path_bernstein_ratio_range(const double* recs, int32_t stride, int32_t value_at, int32_t count, double* max,
                                int32_t* imax, double* min, int32_t* imin)
{
    if (!recs || !max || !imax || !min || !imin || count < 1 || stride < 0 || value_at < 0 || value_at > stride)
        return false;
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    auto ratio = [&](int32_t i, double* r) {
        const double* rec = recs + static_cast<std::size_t>(i) * (stride + 1);
        if (rec[stride] < bt)
            return false;
        *r = rec[value_at] / rec[stride];
        return true;
    };
    double prev = 0.0;
    if (!ratio(0, &prev))
        return false;
    *max = *min = prev;
    *imax = *imin = 0;
    int32_t dir = 0;  // 1 rising, -1 falling
    bool changed = false;
    for (int32_t i = 1; i < count; ++i) {
        double r = 0.0;
        if (!ratio(i, &r))
            return false;
        if ((dir == 1 && r < prev - pt) || (dir == -1 && r > prev + pt))
            changed = true;
        // The last record takes over an extreme even when it falls short by up to the point
        // tolerance. That favours the end and lets the closing test recognise a sequence running
        // from end to end.
        if (i == count - 1) {
            if (r >= *max - pt) {
                *max = r;
                *imax = i;
            } else if (r <= *min + pt) {
                *min = r;
                *imin = i;
            }
        } else if (i == 1) {
            if (r > *max + pt) {
                *max = r;
                *imax = i;
                dir = 1;
            } else if (r < *min - pt) {
                *min = r;
                *imin = i;
                dir = -1;
            }
        } else {
            if (r > *max) {
                *max = r;
                *imax = i;
                dir = 1;
            } else if (r < *min) {
                *min = r;
                *imin = i;
                dir = -1;
            }
        }
        prev = r;
    }
    // Ratios 1, 2, 3 put the minimum first and the maximum last and answer false. For 1, 3, 2 the
    // maximum has index 1, so the reversal seen at the last record decides and the answer is true.
    if ((*imax == 0 && *imin == count - 1) || (*imin == 0 && *imax == count - 1))
        return false;
    return changed;
}

// ---------------------------------------------------------------------------
// Extremes of rational Bernstein ratios
// ---------------------------------------------------------------------------

bool path_ratio_newton(const double* ratio, int32_t n, double u, double* param, double* value)
{
    if (!ratio || !param || n < 1 || n > 2 * kMaxPoints)
        return false;
    for (int32_t step = 0; step < 10; ++step) {
        double h[6];
        path_casteljau_derivs(ratio, n, 2, u, 2, h);
        const double v = h[0], w = h[1], v1 = h[2], w1 = h[3], v2 = h[4], w2 = h[5];
        // N is the numerator of the derivative of v / w, so it vanishes at an extreme. In its own
        // derivative the two products v1 * w1 cancel, which leaves N1.
        const double N = w * v1 - w1 * v;
        const double N1 = w * v2 - w2 * v;
        if (!(std::fabs(N1) > 0.0) || !std::isfinite(N1))
            return false;
        const double s = N / N1;
        u -= s;
        // Leaving the interval ends the search with the nearer end in *param, but the answer is
        // false and *value stays unset.
        if (u > 1.0) {
            *param = 1.0;
            return false;
        }
        if (u < 0.0) {
            *param = 0.0;
            return false;
        }
        if (std::fabs(s) <= path_tol_fine()) {
            // The values in h belong to the parameter before the last step, so the ratio is
            // evaluated again at the final u.
            double e[2];
            path_casteljau_derivs(ratio, n, 2, u, 0, e);
            if (!(std::fabs(e[1]) > 0.0))
                return false;
            *param = u;
            if (value)
                *value = e[0] / e[1];
            return true;
        }
        if (!std::isfinite(u))
            return false;
    }
    return false;
}

namespace {

// The whole polygon is kept beside the current piece so that Newton steps and best_t refer to the
// full parameter range [0, 1].
struct ExtremeCtx {
    const double* whole;
    int32_t n;
    bool max_mode;
    double best;
    double best_t;
};

bool better(const ExtremeCtx& c, double r)
{
    // In minimum mode an equal ratio also counts as better, so best_t moves on to a later tie; in
    // maximum mode the earlier one stays.
    return c.max_mode ? r > c.best : !(r > c.best);
}

bool extreme_rec(ExtremeCtx& c, const double* poly, double t0, double t1, int32_t depth)
{
    if (depth > kMaxRatioDepth)
        return false;
    const int32_t n = c.n;
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    int32_t idx = 0;
    double ext = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // With positive weights the ratio stays between its smallest and largest control ratio,
        // and the pruning below depends on that. A weight not above the tolerance therefore fails
        // the search.
        if (!(poly[2 * i + 1] > bt))
            return false;
        const double r = poly[2 * i] / poly[2 * i + 1];
        if (i == 0 || (c.max_mode ? r > ext : r < ext)) {
            ext = r;
            idx = i;
        }
    }
    // No point of this piece can beat the best value by more than the point tolerance, so it needs
    // no further splitting.
    if (c.max_mode ? !(ext > c.best + pt) : !(ext < c.best - pt))
        return true;
    if (n < 3)
        return true;  // a linear ratio takes its extremes at the ends

    // Control record i is taken to sit at t0 + i * q. For n = 5 on [0, 1] and index 3 the Newton
    // search starts from 0.75.
    const double q = (t1 - t0) / (n - 1);
    double r = t0 + idx * q;
    double nr = 0.0, nv = 0.0;
    if (path_ratio_newton(c.whole, n, r, &nr, &nv)) {
        r = nr;
        // The converged point is a candidate itself: the clamp below moves the
        // split off it (always for a quadratic ratio, whose clamp range is the
        // middle), and the split points alone find an extreme only to the
        // square root of the tolerance.
        if (nr >= t0 && nr <= t1 && better(c, nv)) {
            c.best = nv;
            c.best_t = nr;
        }
    }
    // Keeps the split at least q away from both ends, so each part shrinks; for n = 4 neither
    // keeps more than two thirds of the interval. Newton runs on the whole polygon and may land
    // outside this piece, which the clamp also corrects.
    if (r < t0 + q)
        r = t0 + q;
    if (r > t1 - q)
        r = t1 - q;
    if (!(t1 - t0 > 0.0))
        return false;
    const double u = (r - t0) / (t1 - t0);
    std::vector<double> halves(static_cast<std::size_t>(2 * n - 1) * 2);
    path_bezier_split(poly, n, 2, u, halves.data());
    const double* mid = halves.data() + 2 * (n - 1);
    // The shared middle record lies on the curve, so its ratio is an attained value and not merely
    // a bound.
    if (mid[1] > bt) {
        const double rm = mid[0] / mid[1];
        if (better(c, rm)) {
            c.best = rm;
            c.best_t = r;
        }
    }
    // The right part is searched even when the left one failed, so that the best value covers as
    // much as possible.
    const bool left = extreme_rec(c, halves.data(), t0, r, depth + 1);
    const bool right = extreme_rec(c, mid, r, t1, depth + 1);
    return left && right;
}

}  // namespace

// Mode 1 looks for the maximum, any other mode for the minimum. When the recursion fails, *param
// and *value still receive the best point found, although the answer is false.
bool path_ratio_extreme(const double* ratio, int32_t n, int32_t mode, double* param, double* value)
{
    if (!ratio || !param || n < 1 || n > 2 * kMaxPoints)
        return false;
    const double bt = path_tol_base();
    if (!(ratio[1] > bt) || !(ratio[2 * (n - 1) + 1] > bt))
        return false;
    const double r0 = ratio[0] / ratio[1];
    const double r1 = ratio[2 * (n - 1)] / ratio[2 * (n - 1) + 1];
    // Starting from the better end gives the pruning an attained value to compare with from the
    // first call on. The end at 1 replaces the start only when strictly better.
    ExtremeCtx c{ratio, n, mode == 1, r0, 0.0};
    if (c.max_mode ? r1 > r0 : r1 < r0) {
        c.best = r1;
        c.best_t = 1.0;
    }
    const bool ok = extreme_rec(c, ratio, 0.0, 1.0, 0);
    *param = c.best_t;
    if (value)
        *value = c.best;
    return ok;
}

bool path_ratio_mark_add(PathList* list, double t, int32_t index, double value, int32_t kind)
{
    if (!list)
        return false;
    // Compares with the last mark alone, so marks must arrive in increasing t for duplicates to be
    // found. The earlier mark keeps its index and value, kind 0 overrides its kind, and a merge
    // counts as success.
    if (list->tail && list->tail->data) {
        auto* last = static_cast<PathRatioMark*>(list->tail->data);
        if (std::fabs(last->t - t) <= path_tol_base()) {
            if (kind == 0)
                last->kind = 0;
            return true;
        }
    }
    void* mem = path_mem_alloc(sizeof(PathRatioMark));
    if (!mem)
        return false;
    auto* rec = new (mem) PathRatioMark{t, index, value, kind};
    // Once appended, the record stays in use through the list; it is freed here only when
    // appending fails.
    if (!path_list_append(list, rec)) {
        path_mem_free(mem);
        return false;
    }
    return true;
}

namespace {

void extremes_rec(const double* poly, int32_t n, double a, double b, int32_t index, PathList* list, int32_t depth)
{
    double mx = 0.0, mn = 0.0;
    int32_t imx = 0, imn = 0;
    // A piece whose control ratios run one way has no interior extreme and adds no marks.
    if (!path_bernstein_ratio_range(poly, 1, 0, n, &mx, &imx, &mn, &imn))
        return;
    const double pt = path_tol_point();
    const double bt = path_tol_base();
    if (b - a > pt && mx - mn > pt && depth < kMaxRatioDepth && n >= 2) {
        // Picks the extreme whose index is nearer the middle, which gives the more even split; a
        // tie goes to the maximum. With n = 5, a maximum at index 1 and a minimum at 2 the
        // distances are 2 and 0, so the minimum is taken and u0 = 0.5.
        const bool from_max = std::abs(n - 2 * imx - 1) <= std::abs(n - 2 * imn - 1);
        const int32_t i = from_max ? imx : imn;
        const double u0 = static_cast<double>(i) / (n - 1);
        double u = 0.0, value = 0.0, split = 0.5;
        bool found = false;
        if (path_ratio_newton(poly, n, u0, &u, &value)) {
            // An extreme at an end of the piece is no interior one: it is not marked, and the
            // control position is used as the split instead. An unusable position, 0 or 1, is
            // replaced by the middle.
            if (u <= bt || u >= 1.0 - bt) {
                split = u0;
            } else {
                found = true;
                split = u;
            }
        }
        if (!(split > 0.0 && split < 1.0))
            split = 0.5;
        std::vector<double> halves(static_cast<std::size_t>(2 * n - 1) * 2);
        path_bezier_split(poly, n, 2, split, halves.data());
        // Each half is again a polygon on its own [0, 1], so local parameters are mapped to [a,
        // b]: a split of 0.25 in [0.5, 1] is 0.625.
        const double tm = a + (b - a) * split;
        extremes_rec(halves.data(), n, a, tm, index, list, depth + 1);
        // Added between the two recursive calls to keep the marks in increasing t, as
        // path_ratio_mark_add needs.
        if (found)
            path_ratio_mark_add(list, tm, index, value, from_max ? 1 : -1);
        extremes_rec(halves.data() + 2 * (n - 1), n, tm, b, index, list, depth + 1);
        return;
    }
    // The interval or the spread of the ratios is within the point tolerance, or the depth is used
    // up. The rest is treated as level: both ends are marked with kind 0 and the ratio at the
    // start.
    const double v0 = poly[1] > 0.0 ? poly[0] / poly[1] : 0.0;
    path_ratio_mark_add(list, a, index, v0, 0);
    path_ratio_mark_add(list, b, index, v0, 0);
}

}  // namespace

void path_ratio_extremes_list(const double* ratio, int32_t n, double a, double b, int32_t index, PathList* list)
{
    if (!ratio || !list || n < 1 || n > 2 * kMaxPoints)
        return;
    const double bt = path_tol_base();
    auto v = [&](int32_t i) { return ratio[2 * i]; };
    auto w = [&](int32_t i) { return ratio[2 * i + 1]; };

    // Direction at the start: the first control record that leaves the start ratio.
    int32_t dir = 0;
    for (int32_t i = 1; i < n && dir == 0; ++i) {
        // For positive weights the sign tells whether control ratio i lies above or below the
        // start ratio. Using no division, it also works when the start weight is zero.
        const double c = w(0) * v(i) - v(0) * w(i);
        if (c > bt)
            dir = 1;
        else if (c < -bt)
            dir = -1;
    }
    int32_t kind0 = dir;
    double value0 = 0.0;
    // A start weight too small to divide by is reported by doubling the kind to 2 or -2, with 0 as
    // the recorded value.
    if (w(0) > bt)
        value0 = v(0) / w(0);
    else
        kind0 = 2 * dir;
    // No control record departs from the start ratio, so the ratio is constant and the whole
    // interval is one level stretch.
    if (dir == 0) {
        path_ratio_mark_add(list, a, index, value0, 0);
        path_ratio_mark_add(list, b, index, value0, 0);
        return;
    }
    // The start is marked only where the ratio has no slope, since its derivative there is
    // proportional to this cross product. Multiplying the tolerance by both weights amounts to
    // comparing the first two control ratios without dividing.
    if (n >= 2 && std::fabs(w(0) * v(1) - v(0) * w(1)) <= bt * w(0) * w(1))
        path_ratio_mark_add(list, a, index, value0, kind0);

    extremes_rec(ratio, n, a, b, index, list, 0);

    const int32_t e = n - 1;
    int32_t dir1 = 0;
    // Mirrors the search at the start, so dir1 is 1 when the nearest differing control ratio lies
    // above the end ratio. The end mark is added last to keep the list ordered.
    for (int32_t i = e - 1; i >= 0 && dir1 == 0; --i) {
        const double c = w(e) * v(i) - v(e) * w(i);
        if (c > bt)
            dir1 = 1;
        else if (c < -bt)
            dir1 = -1;
    }
    int32_t kind1 = dir1;
    double value1 = 0.0;
    if (w(e) > bt)
        value1 = v(e) / w(e);
    else
        kind1 = 2 * dir1;
    if (n >= 2 && std::fabs(w(e) * v(e - 1) - v(e) * w(e - 1)) <= bt * w(e) * w(e - 1))
        path_ratio_mark_add(list, b, index, value1, kind1);
}
