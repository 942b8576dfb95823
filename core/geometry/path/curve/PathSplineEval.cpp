/*
 * Evaluates rational splines and Bezier pieces held as homogeneous points, and cuts, mirrors and
 * compares such points. The spline functions pick the control points acting on one knot span, let
 * path_span_eval produce homogeneous derivatives there, and turn these into Cartesian points or
 * curvature; an offset is applied last, to the plain curve's result. The point and derivative
 * evaluators locate the span themselves and store it in the caller's PathParam, whereas
 * path_spline_curvature_at relies on a span located before. The Bezier functions need no knots and
 * work by repeated de Casteljau interpolation.
 */
#include "core/geometry/path/curve/PathSplineEval.h"

#include <cmath>
#include <cstring>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathScratch.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Sizes a caller could never mean; they would only come from corrupt records.
constexpr int32_t kMaxOrder = 64;
constexpr int32_t kMaxDerivs = 32;

// A span is shaped by `order` consecutive control points, so fewer than that cannot form even one.
bool spline_args_ok(const double* control, int32_t count, int32_t order, const double* knots)
{
    return control && knots && order >= 1 && order <= kMaxOrder && count >= order;
}

}  // namespace

// Writes the derivatives 0 to m, so `out` needs room for m + 1 points. `param` is in-out: its span
// is located here and stays updated even when a later step fails.
bool path_spline_derivs_at(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                           PathParam* param, int32_t m, PathPoint* out)
{
    if (!spline_args_ok(control, count, order, knots) || !param || !out || m < 0 || m > kMaxDerivs)
        return false;
    if (!path_knot_span(count, order, knots, param))
        return false;
    // The span is shaped by the control points span - order + 1 to span: for order 4 and span 5
    // these are points 2 to 5. The knot pointer is shifted by the same amount to keep both in
    // step.
    const int32_t first = param->span - order + 1;
    const bool shifted = std::fabs(offset) > path_tol_base();
    // The offset curve's derivative j needs the curve's derivative j + 1.
    const int32_t hm = shifted ? m + 1 : m;
    // Three homogeneous values per derivative: m = 2 on an offset curve gives hm = 3 and 12
    // doubles.
    PathScratch<> h(static_cast<std::size_t>(hm + 1) * 3);
    if (!path_span_eval(control + 3 * first, order, knots + first, 3, param->t, hm, h.data()))
        return false;
    if (!shifted)
        return path_rational_derivs(h.data(), m, out);
    std::vector<PathPoint> c(static_cast<std::size_t>(hm + 1));
    if (!path_rational_derivs(h.data(), hm, c.data()))
        return false;
    return path_offset_derivs(c.data(), offset, m, out);
}

// `deriv` receives the tangent of the plain curve even when an offset is given, scaled by W
// squared, so it serves as a direction and not as a speed. Either output may be null.
bool path_spline_eval_at(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                         PathParam* param, PathPoint* point, PathPoint* deriv)
{
    if (!spline_args_ok(control, count, order, knots) || !param)
        return false;
    if (!path_knot_span(count, order, knots, param))
        return false;
    const int32_t first = param->span - order + 1;
    const bool shifted = std::fabs(offset) > path_tol_point();
    const bool need_deriv = deriv || shifted;
    double h[6] = {0, 0, 0, 0, 0, 0};
    if (!path_span_eval(control + 3 * first, order, knots + first, 3, param->t, need_deriv ? 1 : 0, h))
        return false;
    const double X = h[0], Y = h[1], W = h[2];
    // W^2 times the Cartesian derivative: same direction, no division needed.
    PathPoint D{0.0, 0.0};
    if (need_deriv)
        D = PathPoint{W * h[3] - h[5] * X, W * h[4] - h[5] * Y};
    if (point) {
        // Tested before the division, and only if a point is wanted; a negative weight is refused
        // too. On this exit neither output has been written.
        if (W <= path_tol_base())
            return false;
        PathPoint p{X / W, Y / W};
        if (shifted) {
            const double len = std::hypot(D.x, D.y);
            if (len <= path_tol_point())
                return false;
            // Moves along the tangent turned clockwise, that is to the right: with D = (1, 0) and
            // offset 2 the point drops by 2 in y. Dividing by the length also cancels the W
            // squared scale.
            p.x += (offset / len) * D.y;
            p.y -= (offset / len) * D.x;
        }
        *point = p;
    }
    if (deriv)
        *deriv = D;
    return true;
}

namespace {

// Curvature of the curve offset by d, from the curve's own signed curvature k.
bool offset_curvature(double k, double d, double* out)
{
    if (std::fabs(d) <= path_tol_point()) {
        *out = k;
        return true;
    }
    // Ratio of the offset curve's speed to the plain curve's. A circle of radius 2 with k = 0.5
    // and d = 2 gives e = 2 and curvature 0.25, radius 4; k = -0.5 gives e = 0, where no curvature
    // exists.
    const double e = 1.0 + d * k;
    if (std::fabs(e) <= path_tol_point())
        return false;  // cusp of the offset curve
    *out = k / e;
    return true;
}

}  // namespace

// The span in `param` must already be located for these knots. Its lower bound is checked to keep
// `first` from going negative, but without a control point count the upper bound is the caller's
// duty.
bool path_spline_curvature_at(const double* control, int32_t order, const double* knots, double offset,
                              const PathParam& param, double* out)
{
    if (!control || !knots || !out || order < 1 || order > kMaxOrder || param.span < order - 1)
        return false;
    const int32_t first = param.span - order + 1;
    double h[9];
    if (!path_span_eval(control + 3 * first, order, knots + first, 3, param.t, 2, h))
        return false;
    double k = 0.0;
    if (!path_rational_curvature(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], &k))
        return false;
    return offset_curvature(k, offset, out);
}

// `u` is the piece's own parameter in [0, 1]. Curvature does not depend on the speed of the
// parameter, so no rescaling to spline parameters is needed.
bool path_bezier_curvature(const double* poly, int32_t n, double offset, double u, double* out)
{
    if (!poly || !out || n < 1)
        return false;
    double h[9];
    path_casteljau_derivs(poly, n, 3, u, 2, h);
    double k = 0.0;
    if (!path_rational_curvature(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], &k))
        return false;
    return offset_curvature(k, offset, out);
}

// `out` is cleared before `poly` is read, so the two must not overlap. Rows for derivatives of
// order n and above keep these zeros, as a polynomial of degree n - 1 has none.
void path_casteljau_derivs(const double* poly, int32_t n, int32_t dim, double u, int32_t m, double* out)
{
    if (!out || m < 0 || dim < 1)
        return;
    const std::size_t rows = static_cast<std::size_t>(m) + 1;
    std::memset(out, 0, rows * static_cast<std::size_t>(dim) * sizeof(double));
    if (!poly || n < 1)
        return;
    const std::size_t total = static_cast<std::size_t>(n) * static_cast<std::size_t>(dim);
    PathScratch<> work(total);
    PathScratch<> diff(total);
    std::memcpy(work.data(), poly, total * sizeof(double));
    const double v = 1.0 - u;
    for (int32_t level = 0; level < n; ++level) {
        const int32_t pts = n - level;    // points on this level
        const int32_t r = n - 1 - level;  // derivative order read off this level
        // Derivative r is read when r + 1 points remain, before the level is reduced further. For
        // the values 0, 0, 0, 1 (u cubed) at u = 0.5, level 1 holds 0, 0, 0.5; their second
        // difference 0.5 times the factor 3 * 2 gives 3, which is 6u.
        if (r <= m) {
            // r-th forward difference of the level's r + 1 points.
            std::memcpy(diff.data(), work.data(), static_cast<std::size_t>(pts) * dim * sizeof(double));
            for (int32_t j = 1; j <= r; ++j)
                for (int32_t i = 0; i + j <= r; ++i)
                    for (int32_t c = 0; c < dim; ++c)
                        diff[i * dim + c] = diff[(i + 1) * dim + c] - diff[i * dim + c];
            double factor = 1.0;
            for (int32_t j = 1; j <= r; ++j)
                factor *= static_cast<double>(n - j);
            for (int32_t c = 0; c < dim; ++c)
                out[r * dim + c] = factor * diff[c];
        }
        if (pts > 1)
            for (int32_t i = 0; i + 1 < pts; ++i)
                for (int32_t c = 0; c < dim; ++c)
                    work[i * dim + c] = v * work[i * dim + c] + u * work[(i + 1) * dim + c];
    }
}

// Writes 2n - 1 points: the first n are the piece on [0, u], the last n the piece on [u, 1],
// sharing point n - 1. `out` must not overlap `poly`, since spreading the points would overwrite
// ones not yet read.
void path_bezier_split(const double* poly, int32_t n, int32_t dim, double u, double* out)
{
    if (!poly || !out || n < 1 || dim < 1)
        return;
    const double v = 1.0 - u;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < dim; ++c)
            out[2 * i * dim + c] = poly[i * dim + c];
    // The input sits in the even slots, and each round fills slots of the other parity from their
    // neighbours. For n = 3, round 1 sets slots 1 and 3, and round 2 sets slot 2, the point at u.
    for (int32_t r = 1; r <= n - 1; ++r)
        for (int32_t k = r; k <= 2 * n - 2 - r; k += 2)
            for (int32_t c = 0; c < dim; ++c)
                out[k * dim + c] = v * out[(k - 1) * dim + c] + u * out[(k + 1) * dim + c];
}

namespace {

// Shared start of the in-place cuts: false for unusable arguments, else the
// polygon is in out (which may be poly itself).
bool start_cut(const double* poly, int32_t n, int32_t dim, double* out)
{
    if (!poly || !out || n < 1 || dim < 1)
        return false;
    if (out != poly)
        std::memmove(out, poly, static_cast<std::size_t>(n) * dim * sizeof(double));
    return true;
}

}  // namespace

void path_bezier_keep_head(const double* poly, int32_t n, int32_t dim, double u, double* out)
{
    if (!start_cut(poly, n, dim, out))
        return;
    const double v = 1.0 - u;
    // Runs downwards so that point i - 1 still holds the previous level's value; this is what
    // allows cutting in place. Point 0 never changes.
    for (int32_t level = 1; level <= n - 1; ++level)
        for (int32_t i = n - 1; i >= level; --i)
            for (int32_t c = 0; c < dim; ++c)
                out[i * dim + c] = v * out[(i - 1) * dim + c] + u * out[i * dim + c];
}

void path_bezier_keep_tail(const double* poly, int32_t n, int32_t dim, double u, double* out)
{
    if (!start_cut(poly, n, dim, out))
        return;
    const double v = 1.0 - u;
    // Mirror image of the head cut: running upwards keeps point i + 1 on the previous level, and
    // the last point stays fixed.
    for (int32_t level = 1; level <= n - 1; ++level)
        for (int32_t i = 0; i <= n - 1 - level; ++i)
            for (int32_t c = 0; c < dim; ++c)
                out[i * dim + c] = v * out[i * dim + c] + u * out[(i + 1) * dim + c];
}

bool path_weights_all_one(const double* poly, int32_t n)
{
    if (!poly)
        return false;
    // The negated comparison also rejects a NaN weight.
    for (int32_t i = 0; i < n; ++i)
        if (!(std::fabs(poly[3 * i + 2] - 1.0) <= path_tol_base()))
            return false;
    return true;
}

std::vector<unsigned char> path_list_to_array(const PathList* list, std::size_t record_size)
{
    std::vector<unsigned char> out;
    if (!list || record_size == 0)
        return out;
    out.reserve(static_cast<std::size_t>(list->count > 0 ? list->count : 0) * record_size);
    for (const PathNode* n = path_list_first(list); n; n = path_node_next(n)) {
        const std::size_t at = out.size();
        // A node without data still takes up a zeroed record, so array indices keep matching list
        // positions.
        out.resize(at + record_size, 0);
        if (const void* data = path_node_data(n))
            std::memcpy(out.data() + at, data, record_size);
    }
    return out;
}

// `normal` must have unit length. The distance is taken times W, so no division occurs: X = 6, W =
// 2 (x = 3) mirrored at x = 1 gives s = -8 and X = -2, so x = -1. Inputs are copied first, which
// lets `out` be `rec`.
void path_hpoint_mirror(const double* rec, const PathPoint& line_point, const PathPoint& normal, double* out)
{
    if (!rec || !out)
        return;
    const double X = rec[0], Y = rec[1], W = rec[2], extra = rec[3];
    const double s = -2.0 * ((X - W * line_point.x) * normal.x + (Y - W * line_point.y) * normal.y);
    out[0] = X + s * normal.x;
    out[1] = Y + s * normal.y;
    out[2] = W;
    out[3] = extra;
}

// Compares positions by cross-multiplying instead of dividing: (2, 4, 2) and (3, 6, 3) both mean
// (1, 2) and give differences of 0. The tolerance therefore applies to the distance times both
// weights.
bool path_hpoints_equal(const double* a, const double* b)
{
    if (!a || !b)
        return false;
    const double tol = path_tol_point();
    return std::fabs(a[0] * b[2] - a[2] * b[0]) <= tol && std::fabs(a[1] * b[2] - a[2] * b[1]) <= tol;
}
