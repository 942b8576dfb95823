/*
 * Answers geometric questions about a stretch of a rational B-spline and its offset curve: its
 * bounding box, the nearest point, integrals along it and whether a point lies on it. The
 * spline-level functions share span_walk, which cuts the stretch into Bezier pieces and hands each
 * one to a callback with its parameter range. The callback works on that piece alone and merges
 * the answer into captured variables. A place u in [0, 1] on a piece with the range [a, b] is
 * reported as the spline parameter a + (b - a) * u.
 */
#include "core/geometry/path/curve/PathSplineQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Limits the order of a spline; the functions that take a single Bezier piece accept up to four
// times as many points.
constexpr int32_t kMaxOrder = 64;
constexpr int32_t kMaxDerivs = 32;
constexpr int32_t kMaxComponents = 64;
// Halvings of a piece whose Gauss rules do not agree. Each level doubles the
// work of a piece that never converges (a tolerance below the rounding noise
// of the integrand), so the limit is kept low; real integrands converge long
// before it, and a kink (a cusp of the speed) is isolated in a few levels.
constexpr int32_t kMaxIntegrateDepth = 10;
// Limits the halvings of pieces that turn too much. A failed location stops splitting far earlier,
// see locate_rec.
constexpr int32_t kMaxLocateDepth = 40;

// Positive nodes and weights of the Gauss-Legendre rules of 2, 4, ..., 16 points.
struct GaussNode {
    double x;
    double w;
};
const GaussNode kGauss[] = {
    // 2 points
    {0.57735026918962573, 1},
    // 4 points
    {0.33998104358485626, 0.65214515486254621},
    {0.86113631159405257, 0.34785484513745368},
    // 6 points
    {0.23861918608319693, 0.46791393457269137},
    {0.66120938646626448, 0.36076157304813894},
    {0.93246951420315205, 0.17132449237916975},
    // 8 points
    {0.18343464249564978, 0.36268378337836177},
    {0.52553240991632899, 0.31370664587788705},
    {0.79666647741362673, 0.22238103445337434},
    {0.96028985649753618, 0.10122853629037669},
    // 10 points
    {0.14887433898163122, 0.29552422471475298},
    {0.43339539412924721, 0.26926671930999652},
    {0.67940956829902444, 0.21908636251598201},
    {0.86506336668898454, 0.14945134915058036},
    {0.97390652851717174, 0.066671344308688069},
    // 12 points
    {0.12523340851146891, 0.24914704581340269},
    {0.36783149899818018, 0.23349253653835464},
    {0.58731795428661748, 0.20316742672306565},
    {0.76990267419430469, 0.16007832854334611},
    {0.9041172563704748, 0.10693932599531888},
    {0.98156063424671924, 0.047175336386512022},
    // 14 points
    {0.10805494870734367, 0.21526385346315766},
    {0.31911236892788974, 0.20519846372129555},
    {0.5152486363581541, 0.18553839747793763},
    {0.68729290481168548, 0.15720316715819341},
    {0.82720131506976502, 0.12151857068790296},
    {0.92843488366357352, 0.080158087159760305},
    {0.98628380869681231, 0.035119460331752374},
    // 16 points
    {0.095012509837637454, 0.18945061045506859},
    {0.28160355077925892, 0.18260341504492361},
    {0.45801677765722737, 0.16915651939500262},
    {0.61787624440264377, 0.14959598881657676},
    {0.755404408355003, 0.12462897125553403},
    {0.86563120238783176, 0.095158511682492591},
    {0.9445750230732326, 0.062253523938647706},
    {0.98940093499164994, 0.027152459411754037},
};
// Must match the table: stage k (from 0) owns k + 1 rows, 36 in all, and each row stands for the
// two points +x and -x. Stage 2, the 6-point rule, therefore starts at row 3.
constexpr int32_t kGaussStages = 8;

// Walks the Bezier pieces of [start, end]. fn(poly, a, b, span) answers
// whether to go on. False when the arguments or the range are unusable.
template <typename Fn>
bool span_walk(const double* control, int32_t count, int32_t order, const double* knots, const PathParam& start,
               const PathParam& end, Fn fn)
{
    if (!control || !knots || order < 1 || order > kMaxOrder || count < order)
        return false;
    // The spans are looked up in copies, so the caller's parameters stay as they are.
    PathParam s0 = start, s1 = end;
    if (!path_knot_span(count, order, knots, &s0) || !path_knot_span(count, order, knots, &s1))
        return false;
    if (s0.t > s1.t)
        return false;
    const double bt = path_tol_base();
    // An end on a knot belongs to the span before it, not to a piece of no length.
    while (s1.span > s0.span && s1.t - knots[s1.span] <= bt)
        --s1.span;
    // One buffer serves all pieces, so fn must not keep the pointer after it returns.
    std::vector<double> poly(static_cast<std::size_t>(order) * 3);
    for (int32_t s = s0.span; s <= s1.span; ++s) {
        const double k0 = knots[s], k1 = knots[s + 1];
        if (!(k1 - k0 > bt))
            continue;  // empty span
        // A span is shaped by the control points s - order + 1 to s; a cubic in span 3 uses points
        // 0 to 3.
        const int32_t first = s - order + 1;
        if (!path_span_clamp(control + 3 * first, order, knots + first, 3, poly.data()))
            continue;
        double a = k0, b = k1;
        // A cut is made only where the range begins more than the base tolerance inside the span,
        // so a start on a knot leaves the piece whole and avoids a sliver.
        if (s == s0.span && start.t > k0 + bt) {
            path_bezier_keep_tail(poly.data(), order, 3, (start.t - k0) / (k1 - k0), poly.data());
            a = start.t;
        }
        // The head cut is measured on what the tail cut left, hence from a and not from k0. With
        // the span [2, 4] and the range [2.5, 3] the tail begins at u = 0.25 and the head then
        // ends at 0.5 / 1.5 = 1/3.
        if (s == s1.span && end.t < k1 - bt) {
            path_bezier_keep_head(poly.data(), order, 3, (end.t - a) / (k1 - a), poly.data());
            b = end.t;
        }
        // A callback that stops early is not a failure; the walk still returns true.
        if (!fn(poly.data(), a, b, s))
            break;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Box
// ---------------------------------------------------------------------------

namespace {

// Value of the Bernstein polynomial with coefficients c[0..n) at t.
double bernstein_at(const double* c, int32_t n, double t)
{
    // Room for four coefficients, so n must not exceed 4. The copy is then reduced in place by de
    // Casteljau steps until w[0] holds the value.
    double w[4];
    std::copy(c, c + n, w);
    for (int32_t k = n - 1; k > 0; --k)
        for (int32_t i = 0; i < k; ++i)
            w[i] += (w[i + 1] - w[i]) * t;
    return w[0];
}

// Least and greatest value on [0, 1] of a polynomial piece of degree three or
// less in Bernstein form (coefficients c[0..n), n <= 4): the ends and the roots
// of the derivative, found in closed form.
void bernstein_range(const double* c, int32_t n, double* lo, double* hi)
{
    double mn = std::min(c[0], c[n - 1]);
    double mx = std::max(c[0], c[n - 1]);
    // Roots outside the open interval are dropped, because the polynomial leaves the piece there;
    // the ends are already in mn and mx.
    const auto take = [&](double t) {
        if (t > 0.0 && t < 1.0) {
            const double v = bernstein_at(c, n, t);
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
    };
    // A control polygon that never turns back gives a monotone piece.
    bool rising = true, falling = true;
    for (int32_t i = 1; i < n; ++i) {
        rising = rising && c[i] >= c[i - 1];
        falling = falling && c[i] <= c[i - 1];
    }
    const bool monotone = rising || falling;
    if (!monotone) {
        if (n == 3) {
            // Derivative a(1 - t) + b t.
            const double a = c[1] - c[0], b = c[2] - c[1];
            // Coefficients 0, 2, 1 give a = 2 and b = -1, so the root is 2/3 and the value there
            // 4/3: above both ends, yet below the middle coefficient.
            if (a != b)
                take(a / (a - b));
        } else if (n == 4) {
            // Derivative d0 (1-t)^2 + 2 d1 t (1-t) + d2 t^2 = A t^2 + B t + C.
            const double d0 = c[1] - c[0], d1 = c[2] - c[1], d2 = c[3] - c[2];
            const double A = d0 - 2.0 * d1 + d2, B = 2.0 * (d1 - d0), C = d0;
            // A is judged against the size of the differences, so the choice between the linear
            // and the quadratic case does not depend on how large the curve is.
            const double scale = std::max({std::fabs(d0), std::fabs(d1), std::fabs(d2)});
            // With A close to zero the derivative is practically linear, and dividing by A would
            // produce a meaningless root.
            if (std::fabs(A) <= 1e-12 * scale) {
                if (B != 0.0)
                    take(-C / B);
            } else {
                const double disc = B * B - 4.0 * A * C;
                // A negative discriminant means that the derivative has no zero, so the end values
                // stand.
                if (disc >= 0.0) {
                    // The root of larger size without cancellation, the other from the product.
                    const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
                    take(q / A);
                    if (q != 0.0)
                        take(C / q);
                }
            }
        }
    }
    *lo = mn;
    *hi = mx;
}

}  // namespace

// Joins the extremes of the pieces of the curve itself and accounts for the offset only at the
// end. False when the range is unusable or no piece supplied a starting point; *box is then not
// written.
bool path_spline_tight_box(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                           const PathParam& start, const PathParam& end, PathBox* box)
{
    if (!box)
        return false;
    bool any = false;
    PathBox b{};
    std::vector<double> ratio(static_cast<std::size_t>(order) * 2);
    const double pt = path_tol_point();
    const auto grow = [&](double lo, double hi, int axis) {
        double& mn = axis == 0 ? b.xmin : b.ymin;
        double& mx = axis == 0 ? b.xmax : b.ymax;
        mn = std::min(mn, lo);
        mx = std::max(mx, hi);
    };
    const bool walked =
        span_walk(control, count, order, knots, start, end, [&](const double* poly, double, double, int32_t) {
            if (!any) {
                // Any point of the piece starts the box; the extremes grow it.
                const double w = poly[2];
                if (!(w > 0.0))
                    return true;
                b = {poly[0] / w, poly[1] / w, poly[0] / w, poly[1] / w};
                any = true;
            }
            // A piece of unit weights (every non-rational spline) is a
            // polynomial: its extremes have a closed form up to degree three.
            const bool polynomial = order <= 4 && path_weights_all_one(poly, order);
            if (polynomial) {
                for (int axis = 0; axis < 2; ++axis) {
                    double c[4];
                    for (int32_t i = 0; i < order; ++i)
                        c[i] = poly[3 * i + axis] / poly[3 * i + 2];
                    double lo = 0.0, hi = 0.0;
                    bernstein_range(c, order, &lo, &hi);
                    grow(lo, hi, axis);
                }
                return true;
            }
            for (int axis = 0; axis < 2; ++axis) {
                for (int32_t i = 0; i < order; ++i) {
                    ratio[2 * i] = poly[3 * i + axis];
                    ratio[2 * i + 1] = poly[3 * i + 2];
                }
                // The control ratios bound the piece; the extremes found lie on
                // it and the true ones within the point tolerance beyond them.
                double hullLo = HUGE_VAL, hullHi = -HUGE_VAL;
                for (int32_t i = 0; i < order; ++i)
                    if (ratio[2 * i + 1] > 0.0) {
                        hullLo = std::min(hullLo, ratio[2 * i] / ratio[2 * i + 1]);
                        hullHi = std::max(hullHi, ratio[2 * i] / ratio[2 * i + 1]);
                    }
                double t = 0.0, lo = 0.0, hi = 0.0;
                // The last argument but two selects the least (0) or the greatest (1) value. If
                // either search fails, the control ratios alone bound the piece, which gives a
                // looser box.
                if (path_ratio_extreme(ratio.data(), order, 0, &t, &lo) &&
                    path_ratio_extreme(ratio.data(), order, 1, &t, &hi))
                    grow(std::max(hullLo, lo - pt), std::min(hullHi, hi + pt), axis);
                else if (hullLo <= hullHi)
                    grow(hullLo, hullHi, axis);
            }
            return true;
        });
    if (!walked || !any)
        return false;
    // A point of the offset curve is |offset| away from its point on the curve, so widening each
    // side by that much encloses it. The side of the offset is not considered, so the box can be
    // larger than the offset curve needs.
    const double margin = std::fabs(offset);
    *box = {b.xmin - margin, b.ymin - margin, b.xmax + margin, b.ymax + margin};
    return true;
}

bool path_tight_box(const PathObj* path, PathBox* box)
{
    if (!path || !path->body || !box)
        return false;
    // Only ellipse and spline bodies are computed here; for other kinds the answer is as current
    // as the stored box.
    if (path->kind != PATH_ELLIPSE && path->kind != PATH_SPLINE) {
        *box = path->box;
        return true;
    }
    const PathSplineBody& s = *path_spline_body_of(path);
    return path_spline_tight_box(s.control, s.count, s.order, s.knots, s.offset, path->start, path->end, box);
}

// ---------------------------------------------------------------------------
// Nearest point
// ---------------------------------------------------------------------------

bool path_bezier_project(const double* poly, int32_t n, double offset, const PathPoint& q, double* u_out,
                         PathPoint* point, double* distance)
{
    if (!poly || !u_out || n < 1 || n > kMaxOrder * 4)
        return false;
    const double bt = path_tol_base();
    // Squared distance from q as a ratio of Bernstein polynomials.
    std::vector<double> moved(static_cast<std::size_t>(n) * 3);
    // Subtracting q times the weight from the homogeneous coordinates moves q to the origin, so
    // the squared length of the moved curve is the squared distance. The weights do not change.
    for (int32_t i = 0; i < n; ++i) {
        const double* p = poly + 3 * i;
        moved[3 * i] = p[0] - p[2] * q.x;
        moved[3 * i + 1] = p[1] - p[2] * q.y;
        moved[3 * i + 2] = p[2];
    }
    // The product of two polynomials of degree n - 1 has 2n - 1 coefficients, 7 for a cubic piece.
    const int32_t m = 2 * n - 1;
    std::vector<double> ratio(static_cast<std::size_t>(m) * 2);
    path_bernstein_dot(moved.data(), n, moved.data(), n, ratio.data());

    double u = 0.0;
    if (std::fabs(offset) > bt) {
        // The offset curve's nearest points lie on the curve's normals through q:
        // try every extreme of the curve's distance and keep the nearest minimum.
        PathList* list = path_list_new();
        if (!list)
            return false;
        path_ratio_extremes_list(ratio.data(), m, 0.0, 1.0, 0, list);
        bool found = false;
        double best = 0.0;
        PathPoint best_point{};
        for (const PathNode* node = path_list_first(list); node; node = path_node_next(node)) {
            const auto* rec = static_cast<const PathRatioMark*>(path_node_data(node));
            if (!rec)
                continue;
            PathPoint P[3];
            if (!path_bez_eval(poly, n, offset, rec->t, 2, P))
                continue;
            const PathPoint r = path_diff(P[0], q);
            // This is half the second derivative of the squared distance to the offset curve,
            // positive at a minimum. On a circle of radius 2 run at unit speed P[2] has length
            // 0.5: with q on the centre's side, 1 unit away gives 1 - 0.5 = 0.5 and is kept, 3
            // units away gives 1 - 1.5 = -0.5 and is dropped.
            if (!(path_dot(P[1], P[1]) + path_dot(r, P[2]) > 0.0))
                continue;
            // Squared distances are enough for the comparison; only the winner gets a square root.
            const double d2 = path_dot(r, r);
            if (!found || d2 < best) {
                found = true;
                best = d2;
                u = rec->t;
                best_point = P[0];
            }
        }
        // The loop above skips records with continue and never returns, so the list and its
        // records are freed on success and on failure alike.
        path_list_free(list, path_mem_free);
        if (!found)
            return false;
        *u_out = u;
        if (distance)
            *distance = best > 0.0 ? std::sqrt(best) : 0.0;
        if (point)
            *point = best_point;
        return true;
    }

    double d2 = 0.0;
    if (!path_ratio_extreme(ratio.data(), m, 0, &u, &d2))
        return false;
    // A minimum at a piece end counts only where q lies on the end's normal.
    PathPoint e{}, t{};
    if (std::fabs(u) <= bt && path_bez_start_point_dir(poly, n, offset, &e, &t)) {
        const PathPoint r = path_diff(e, q);
        // The dot product is zero when q lies on the normal. The bound grows with the tangent, so
        // a long derivative does not make the test stricter. Otherwise the piece has no
        // perpendicular foot at this end and leaves the answer to other pieces.
        if (std::fabs(path_dot(t, r)) > bt * (std::fabs(t.x) + std::fabs(t.y)))
            return false;
    } else if (std::fabs(u - 1.0) <= bt && path_bez_end_point_dir(poly, n, offset, &e, &t)) {
        const PathPoint r = path_diff(e, q);
        if (std::fabs(path_dot(t, r)) > bt * (std::fabs(t.x) + std::fabs(t.y)))
            return false;
    }
    PathPoint p{};
    if (!path_bez_point(poly, n, offset, u, &p))
        return false;
    *u_out = u;
    // Rounding can leave the squared distance slightly below zero when q is on the curve, hence
    // the guard before the root.
    if (distance)
        *distance = d2 > 0.0 ? std::sqrt(d2) : 0.0;
    if (point)
        *point = p;
    return true;
}

// Takes the nearest of the pieces' own answers and does not try the ends of the range separately.
// For the plain line from (0, 0) to (1, 0) and q = (2, 1) the minimum is at the end but off its
// normal, so the result is false and the caller has to consider the end points itself.
bool path_spline_project(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                         const PathParam& start, const PathParam& end, const PathPoint& q, PathParam* param,
                         PathPoint* point)
{
    bool found = false;
    double best = 0.0;
    PathParam best_param{0.0, 0};
    PathPoint best_point{};
    span_walk(control, count, order, knots, start, end, [&](const double* poly, double a, double b, int32_t s) {
        double u = 0.0, dist = 0.0;
        PathPoint p{};
        // The comparison is strict, so of two equally near pieces the earlier one stays.
        if (path_bezier_project(poly, order, offset, q, &u, &p, &dist) && (!found || dist < best)) {
            found = true;
            best = dist;
            // On a piece with the range [2, 4], u = 0.25 becomes the parameter 2.5.
            best_param = PathParam{a + (b - a) * u, s};
            best_point = p;
        }
        return true;
    });
    if (!found)
        return false;
    if (param)
        *param = best_param;
    if (point)
        *point = best_point;
    return true;
}

// ---------------------------------------------------------------------------
// Integration
// ---------------------------------------------------------------------------

namespace {

// Applies rules of 2, 4, ..., 16 points until two successive sums agree within e in each
// component. If none do, the piece is halved and the integrals of the halves are added. A piece of
// no length gives zeros.
void integrate_piece(const double* poly, int32_t n, double offset, double a, double b, int32_t m, int32_t c, double e,
                     const PathIntegrand& fn, double* result, int32_t depth)
{
    for (int32_t i = 0; i < c; ++i)
        result[i] = 0.0;
    const double len = b - a;
    if (len == 0.0)
        return;
    std::vector<double> prev(c, 0.0), cur(c, 0.0), term(c, 0.0);
    std::vector<PathPoint> der(static_cast<std::size_t>(m) + 1);
    std::vector<double> scale(static_cast<std::size_t>(m) + 1, 1.0);
    // The evaluator differentiates by u, while fn gets derivatives by the spline parameter, so
    // order k is divided by len to the power k. For len = 2 the first derivative is halved and the
    // second quartered.
    for (int32_t k = 1; k <= m; ++k)
        scale[k] = scale[k - 1] / len;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    int32_t at = 0;  // first node of the stage in kGauss
    for (int32_t stage = 0; stage < kGaussStages; ++stage) {
        const int32_t nodes = stage + 1;
        for (int32_t i = 0; i < c; ++i)
            cur[i] = 0.0;
        for (int32_t j = 0; j < nodes; ++j) {
            const GaussNode& g = kGauss[at + j];
            // The nodes come in pairs on [-1, 1] and are mapped to [0, 1]; a node of 0.5 would be
            // evaluated at 0.75 and 0.25.
            const double us[2] = {(1.0 + g.x) / 2.0, (1.0 - g.x) / 2.0};
            for (double u : us) {
                if (path_bez_eval(poly, n, offset, u, m, der.data())) {
                    for (int32_t k = 1; k <= m; ++k)
                        der[k] = PathPoint{der[k].x * scale[k], der[k].y * scale[k]};
                    // Cleared for each point, or components that fn leaves unwritten would carry
                    // over from the point before.
                    for (int32_t i = 0; i < c; ++i)
                        term[i] = 0.0;
                    fn(der.data(), term.data());
                } else {
                    // A weight that vanishes: the integral has no value.
                    for (int32_t i = 0; i < c; ++i)
                        term[i] = nan;
                }
                for (int32_t i = 0; i < c; ++i)
                    cur[i] += g.w * term[i];
            }
        }
        at += nodes;
        bool finite = true;
        for (int32_t i = 0; i < c; ++i)
            finite = finite && std::isfinite(cur[i]);
        bool converged = !finite;  // halving would not make a non-number finite
        // The 2-point rule has nothing to be compared with, so agreement is tested from the
        // 4-point rule on.
        if (finite && stage >= 1) {
            converged = true;
            // The sums are compared before the factor len / 2. A piece of length 4 may thus differ
            // by 2e, and after halving each half may differ by e, so the total allowance stays the
            // same and e need not be divided.
            for (int32_t i = 0; i < c && converged; ++i)
                converged = std::fabs(cur[i] - prev[i]) <= e;
        }
        // At the depth limit the 16-point sum is accepted without agreement. This ends the
        // recursion after at most 1024 pieces of one polygon.
        if (converged || (stage == kGaussStages - 1 && depth >= kMaxIntegrateDepth)) {
            // The weights of a rule add up to 2, the length of [-1, 1]; len / 2 scales the sum to
            // the parameter range.
            for (int32_t i = 0; i < c; ++i)
                result[i] = cur[i] * len / 2.0;
            return;
        }
        prev = cur;
    }

    // The halves share the point n - 1, which is why the second one is passed from that index on.
    std::vector<double> halves(static_cast<std::size_t>(2 * n - 1) * 3);
    path_bezier_halve(poly, n, 3, halves.data());
    const double mid = (a + b) / 2.0;
    // The right half needs its own array, because integrate_piece clears its result first and
    // would wipe out the left half.
    std::vector<double> right(c, 0.0);
    integrate_piece(halves.data(), n, offset, a, mid, m, c, e, fn, result, depth + 1);
    integrate_piece(halves.data() + 3 * (n - 1), n, offset, mid, b, m, c, e, fn, right.data(), depth + 1);
    for (int32_t i = 0; i < c; ++i)
        result[i] += right[i];
}

// Runs before result is touched, since c is the number of values written there. When it fails,
// both public functions return with result unchanged.
bool integrate_args_ok(int32_t m, int32_t c, const PathIntegrand& fn, const double* result)
{
    return result && fn && m >= 0 && m <= kMaxDerivs && c >= 1 && c <= kMaxComponents;
}

}  // namespace

void path_bezier_integrate(const double* poly, int32_t n, double offset, double a, double b, int32_t m, int32_t c,
                           double e, const PathIntegrand& fn, double* result)
{
    if (!integrate_args_ok(m, c, fn, result))
        return;
    // An unusable polygon gives zeros, unlike the arguments checked above, which leave result
    // alone.
    if (!poly || n < 1 || n > kMaxOrder * 4) {
        for (int32_t i = 0; i < c; ++i)
            result[i] = 0.0;
        return;
    }
    integrate_piece(poly, n, offset, a, b, m, c, e, fn, result, 0);
}

// Integrates piece by piece because a spline may lose smoothness at a knot, and a Gauss rule
// converges slowly across such a place. The tolerance e applies to each piece, not to the sum. An
// unusable range gives zeros.
void path_spline_integrate(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                           const PathParam& start, const PathParam& end, int32_t m, int32_t c, double e,
                           const PathIntegrand& fn, double* result)
{
    if (!integrate_args_ok(m, c, fn, result))
        return;
    for (int32_t i = 0; i < c; ++i)
        result[i] = 0.0;
    std::vector<double> piece(c, 0.0);
    span_walk(control, count, order, knots, start, end, [&](const double* poly, double a, double b, int32_t) {
        integrate_piece(poly, order, offset, a, b, m, c, e, fn, piece.data(), 0);
        for (int32_t i = 0; i < c; ++i)
            result[i] += piece[i];
        return true;
    });
}

// ---------------------------------------------------------------------------
// Point location
// ---------------------------------------------------------------------------

namespace {

// State shared by the whole recursion: the first four fields are set once and then only read, the
// last two are written by the hit that ends the search.
struct LocateCtx {
    int32_t n;
    double offset;
    PathPoint q;
    // Greatest accepted |dx| + |dy| between q and the curve.
    double g;
    // Spline parameter of the hit, already converted from the u of the small piece it was found
    // on.
    double t;
    double distance;
};

bool locate_rec(LocateCtx& c, const double* poly, double a, double b, const PathPoint& s, const PathPoint& e,
                int32_t depth);

// Splits the piece at u and searches the first part, then the second.
bool locate_split(LocateCtx& c, const double* poly, double a, double b, const PathPoint& s, const PathPoint& e,
                  double u, int32_t depth)
{
    const int32_t n = c.n;
    std::vector<double> halves(static_cast<std::size_t>(2 * n - 1) * 3);
    path_bezier_split(poly, n, 3, u, halves.data());
    const double m = a + (b - a) * u;
    PathPoint mid{};
    // The split point is taken on the offset curve and handed on as the end of one part and the
    // start of the other, so neither has to compute it again. Without it the search of this piece
    // ends.
    if (!path_bez_end_point(halves.data(), n, c.offset, &mid))
        return false;
    // The first hit in the direction of travel ends the search, even if the second part comes
    // closer to q.
    if (locate_rec(c, halves.data(), a, m, s, mid, depth + 1))
        return true;
    return locate_rec(c, halves.data() + 3 * (n - 1), m, b, mid, e, depth + 1);
}

// Keeps each part at least a tenth of the piece. A split at u = 0.02 would leave nearly the same
// piece to search again, so 0.1 is used instead.
double clamp_inner(double u)
{
    return u < 0.1 ? 0.1 : (u > 0.9 ? 0.9 : u);
}

// Halves the piece until it turns little enough, discards it if its cone does not hold q, and only
// then tries to locate q directly. A failed try leads to a few more splits.
bool locate_rec(LocateCtx& c, const double* poly, double a, double b, const PathPoint& s, const PathPoint& e,
                int32_t depth)
{
    if (depth > kMaxLocateDepth)
        return false;
    const double bt = path_tol_base();
    PathBezTurn turn{0, {0.0, 0.0}, {0.0, 0.0}};
    path_bez_classify(poly, c.n, &turn);
    // Pieces with such a code reach neither the cone test nor the direct location; they are halved
    // until the code fits or the depth limit ends the search.
    if (turn.code > 1 || turn.code < -1)
        return locate_split(c, poly, a, b, s, e, 0.5, depth);
    if (!path_bez_cone_holds_point(s, e, turn, c.q, c.g))
        return false;
    // Starts outside [0, 1], so a location that fails without setting u goes on to the plain
    // halving at the end.
    double u = -1.0;
    const bool converged = path_bez_locate(poly, c.n, c.offset, c.q, &u);
    if (converged || (u >= -bt && u <= 1.0 + bt)) {
        PathPoint p{};
        // |dx| + |dy| is at least the true distance, so a reported distance is not above g.
        // Differences of 0.6 in x and y fail for g = 1, although the distance is only about 0.85.
        if (path_bez_point(poly, c.n, c.offset, u, &p) && std::fabs(c.q.x - p.x) + std::fabs(c.q.y - p.y) <= c.g) {
            c.t = a + (b - a) * u;
            c.distance = std::hypot(c.q.x - p.x, c.q.y - p.y);
            return true;
        }
        // After a failed try splitting continues only from depths 0 to 3. Halvings made because of
        // the turn count too, so a piece first tried at depth 4 or more gets a single try.
        if (depth > 3)
            return false;
        return locate_split(c, poly, a, b, s, e, clamp_inner(u), depth);
    }
    if (depth > 3)
        return false;
    return locate_split(c, poly, a, b, s, e, 0.5, depth);
}

}  // namespace

// a and b are the spline parameters at u = 0 and u = 1 and serve only to report the hit. Just t of
// *param is set; the span is left to the caller, who knows which one the piece came from.
bool path_bezier_locate_point(const double* poly, int32_t n, double offset, const PathPoint& q, double g, double a,
                              double b, PathParam* param, double* distance)
{
    if (!poly || n < 1 || n > kMaxOrder * 4)
        return false;
    PathPoint s{}, e{};
    if (!path_bez_start_point(poly, n, offset, &s) || !path_bez_end_point(poly, n, offset, &e))
        return false;
    LocateCtx c{n, offset, q, g, 0.0, 0.0};
    if (!locate_rec(c, poly, a, b, s, e, 0))
        return false;
    if (param)
        param->t = c.t;
    if (distance)
        *distance = c.distance;
    return true;
}

bool path_spline_locate(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                        const PathParam& start, const PathParam& end, const PathPoint& q, double g, PathParam* param,
                        double* best_distance)
{
    bool found = false;
    PathParam hit{0.0, 0};
    span_walk(control, count, order, knots, start, end, [&](const double* poly, double a, double b, int32_t s) {
        PathParam p{0.0, s};
        double dist = 0.0;
        if (!path_bezier_locate_point(poly, order, offset, q, g, a, b, &p, &dist))
            return true;
        // Without best_distance the caller only asks whether and where q is met, so the walk stops
        // at the first piece with a hit.
        if (!best_distance) {
            found = true;
            hit = PathParam{p.t, s};
            return false;
        }
        // The value of *best_distance on entry is not read, because found is still false at the
        // first hit; with no hit it stays unchanged. Hits at 0.3, 0.1 and 0.2 on three pieces
        // report the second. Each piece offers the first hit found on it, not necessarily its
        // closest point.
        if (!found || dist < *best_distance) {
            found = true;
            *best_distance = dist;
            hit = PathParam{p.t, s};
        }
        return true;
    });
    if (found && param)
        *param = hit;
    return found;
}
