/*
 * Converts closed-form curves into rational quadratic control nets and knots, and reads the axes
 * of an ellipse back out of such a net. Apart from the frame points, results go into flat arrays
 * that the caller allocates, so a polyline takes two calls: path_poly_spline_net_count for the
 * size, then path_poly_to_spline_net to fill it. Both walk the blocks in the same order and must
 * agree on which segments are split in two. No state is kept between calls.
 */
#include "core/geometry/path/curve/PathRational.h"

#include <cmath>
#include <cstring>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathRoots.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

PathPoint add(const PathPoint& a, const PathPoint& b)
{
    return PathPoint{a.x + b.x, a.y + b.y};
}
PathPoint scale(double s, const PathPoint& a)
{
    return PathPoint{s * a.x, s * a.y};
}

// The vertex blocks of a polyline body in order: the main block, then the
// further blocks of its list.
template <typename Fn>
void for_each_block(const PathPolyBody* body, Fn fn)
{
    // The body is dereferenced at once, so callers test it for null first. List nodes without data
    // are passed over.
    fn(static_cast<const PathVertexBlock&>(*body));
    for (const PathNode* n = path_list_first(body->more); n; n = path_node_next(n))
        if (const auto* block = static_cast<const PathVertexBlock*>(path_node_data(n)))
            fn(*block);
}

}  // namespace

void path_ellipse_net(const PathPoint& centre, double a, double b, double rotation, double* control, double* knots)
{
    if (!control || !knots)
        return;
    // Upper half of the axis-aligned ellipse as one rational quadratic (the
    // middle point at infinity), halved into two quarter pieces.
    const double half[9] = {a, 0.0, 1.0, 0.0, b, 0.0, -a, 0.0, 1.0};
    // The halved net has five points: (a, 0, 1), (a/2, b/2, 1/2), (0, b/2, 1/2), (-a/2, b/2, 1/2),
    // (-a, 0, 1). The middle one is the Cartesian point (0, b), the end of the b axis.
    path_bezier_halve(half, 3, 3, control);
    // Lower half: points 1..4 mirrored through the centre.
    for (int32_t i = 1; i <= 4; ++i) {
        // Point 4 lands on point 8 as (a, 0, 1), which closes the curve on point 0.
        control[3 * (i + 4)] = -control[3 * i];
        control[3 * (i + 4) + 1] = -control[3 * i + 1];
        control[3 * (i + 4) + 2] = control[3 * i + 2];
    }
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (int32_t i = 0; i < 9; ++i) {
        double* p = control + 3 * i;
        // Copied before writing, since the new Y still needs the old X. The centre is multiplied
        // by w because stored coordinates carry the weight.
        const double x = p[0], y = p[1], w = p[2];
        p[0] = c * x - s * y + w * centre.x;
        p[1] = s * x + c * y + w * centre.y;
    }
    path_bezier_knots(12, knots);
}

bool path_bezier_knots(int32_t count, double* knots)
{
    // Interior knots are double, which at order 3 makes the curve pass through the control point
    // between two pieces.
    static const double k6[6] = {0, 0, 0, 1, 1, 1};
    static const double k8[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    static const double k12[12] = {0, 0, 0, 0.5, 0.5, 1, 1, 1.5, 1.5, 2, 2, 2};
    if (!knots)
        return false;
    const double* src = count == 6 ? k6 : count == 8 ? k8 : count == 12 ? k12 : nullptr;
    if (!src)
        return false;
    std::memcpy(knots, src, static_cast<std::size_t>(count) * sizeof(double));
    return true;
}

int32_t path_poly_spline_net_count(const PathPolyBody* body)
{
    if (!body)
        return 0;
    int32_t points = 0;
    bool any_vertex = false;
    for_each_block(body, [&](const PathVertexBlock& block) {
        if (!block.vertices || block.count <= 0)
            return;
        any_vertex = true;
        for (int32_t i = 0; i + 1 < block.count; ++i) {
            const PathSegment seg = path_vertex_segment(block.vertices, i);
            // A bulge is the tangent of a quarter of the arc angle, so 1 is a half circle. From
            // there up, less the base tolerance, a segment adds four points instead of two, which
            // has to match the 3 or 5 points that path_seg_bezier_pieces returns to
            // path_poly_to_spline_net. A straight segment followed by a half circle gives 2 + 4 +
            // 1 = 7.
            points += std::fabs(seg.bulge) <= 1.0 - path_tol_base() ? 2 : 4;
        }
    });
    if (!any_vertex)
        return 0;
    return points + 1;
}

// A straight segment followed by a half circle gets the knots 0, 0, 0, 1, 1, 1.5, 1.5, 2, 2, 2:
// ten for its seven control points.
void path_poly_to_spline_net(const PathPolyBody* body, double* control, double* knots)
{
    if (!body || !control || !knots)
        return;
    int32_t written = 0;  // control points
    int32_t nk = 0;
    int32_t segment = 0;
    const PathVertex* lone = nullptr;
    knots[nk++] = 0.0;
    for_each_block(body, [&](const PathVertexBlock& block) {
        if (!block.vertices || block.count <= 0)
            return;
        // Kept for a polyline without segments, which becomes one control point of weight 1 with
        // four zero knots.
        if (!lone)
            lone = &block.vertices[0];
        for (int32_t i = 0; i + 1 < block.count; ++i) {
            const PathSegment seg = path_vertex_segment(block.vertices, i);
            double pieces[15];
            const int32_t np = path_seg_bezier_pieces(seg, pieces);
            // The segment's first point is the previous segment's last.
            const int32_t at = written == 0 ? 0 : written - 1;
            // A later segment overwrites the last point of the one before, also across a block
            // boundary, so it adds np - 1 points.
            std::memcpy(control + 3 * at, pieces, static_cast<std::size_t>(np) * 3 * sizeof(double));
            written = at + np;
            const double c = static_cast<double>(segment);
            // Together with the knot written before the walk, the first pair makes the triple zero
            // at the start.
            knots[nk++] = c;
            knots[nk++] = c;
            if (np == 5) {
                knots[nk++] = c + 0.5;
                knots[nk++] = c + 0.5;
            }
            ++segment;
        }
    });
    if (segment == 0 && lone) {
        control[0] = lone->x;
        control[1] = lone->y;
        control[2] = 1.0;
    }
    const double end = static_cast<double>(segment);
    knots[nk++] = end;
    knots[nk++] = end;
    knots[nk++] = end;
}

std::vector<double> path_spline_frame_points(const double* control, int32_t n, int32_t k, const double* knots)
{
    std::vector<double> out;
    if (!control || !knots || (k != 3 && k != 4) || n < k)
        return out;
    const int32_t spans = n - k + 1;
    out.reserve(static_cast<std::size_t>(spans) * 3);
    double B[12];
    for (int32_t s = 0; s < spans; ++s) {
        // Span s depends on control points s to s + k - 1. One failure drops the points gathered
        // so far, so the caller gets a full list or none.
        if (!path_span_clamp(control + 3 * s, k, knots + s, 3, B)) {
            out.clear();
            return out;
        }
        double x, y;
        // Inverts the uniform B-spline to Bezier relations. For order 4, b0 = (d0 + 4 d1 + d2) /
        // 6, b1 = (2 d1 + d2) / 3 and b2 = (d1 + 2 d2) / 3 give d0 = 6 b0 - 7 b1 + 2 b2. For order
        // 3, b0 = (d0 + d1) / 2 and b1 = d1 give d0 = 2 b0 - b1.
        if (k == 4) {
            x = 6.0 * B[0] - 7.0 * B[3] + 2.0 * B[6];
            y = 6.0 * B[1] - 7.0 * B[4] + 2.0 * B[7];
        } else {
            x = 2.0 * B[0] - B[3];
            y = 2.0 * B[1] - B[4];
        }
        out.push_back(x);
        out.push_back(y);
        out.push_back(1.0);
    }
    return out;
}

// Computes the centre directly, then finds a vertex on each axis as a curve parameter and measures
// its distance from the centre. Those parameters may lie outside [0, 1], so the span need not
// contain a vertex. The first axis is not necessarily the longer one. After a false answer axis1
// and angle may already be written, centre and axis2 not.
bool path_ellipse_span_params(const double* span, PathPoint* centre, double* axis1, double* axis2, double* angle)
{
    if (!span || !centre || !axis1 || !axis2)
        return false;
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    const double w0 = span[2], w1 = span[5], w2 = span[8];
    if (!(std::fabs(w1) > bt) || !(w0 > bt) || !(w2 > bt))
        return false;
    // The inverse of the middle weight once both end weights are scaled to 1. A quarter circle
    // with weights 1, 0.7071, 1 has k = 1.4142. A negative middle weight makes k negative and is
    // refused below.
    const double k = std::sqrt(w0 * w2) / w1;
    if (!(k > 1.0 + bt))
        return false;  // a parabola or hyperbola, not an ellipse
    const PathPoint P0{span[0] / w0, span[1] / w0};
    const PathPoint P1{span[3] / w1, span[4] / w1};
    const PathPoint P2{span[6] / w2, span[7] / w2};
    const PathPoint a0 = path_diff(P0, P1);
    const PathPoint a2 = path_diff(P2, P1);
    const double G = std::sqrt(w2 / w0);
    const double o2 = k * k - 1.0;
    const double o = std::sqrt(o2);
    // For the unit quarter circle (1, 0), (1, 1), (0, 1), o2 is 1 and a0 + a2 is (-1, -1), so the
    // centre comes out as (0, 0).
    const PathPoint C = add(P1, scale((1.0 / o2 + 1.0) / 2.0, add(a0, a2)));

    // First axis vertex.
    const PathPoint v = path_diff(scale(o2, path_diff(a0, a2)), add(a0, a2));
    // v and q are 2 o2 times two conjugate half diameters, v towards P0 and q along the tangent
    // there. Their dot product F vanishes when P0 is itself an axis vertex, and u1 then stays 0.
    const PathPoint q = scale(2.0 * o, a0);
    const double F = path_dot(q, v);
    double u1 = 0.0;
    if (std::fabs(F) > pt) {
        const double c = (path_dot(v, v) - path_dot(q, q)) / 2.0;
        const double cp = (-c - std::sqrt(c * c + F * F)) / F;
        const double h = std::sqrt(cp * cp + 1.0);
        const double I = G * (o * (cp + h) - 1.0) / k + 1.0;
        const double J = G * (o * (cp - h) - 1.0) / k + 1.0;
        const bool i_ok = std::fabs(I) > pt;
        const bool j_ok = std::fabs(J) > pt;
        if (!i_ok && !j_ok)
            return false;
        bool pick_j = false;
        if (j_ok) {
            if (!i_ok) {
                pick_j = true;
            } else {
                const double ri = 1.0 / I, rj = 1.0 / J;
                // The smaller positive parameter wins; with none positive, the larger one.
                pick_j = (ri > 0.0 && rj > 0.0 && ri >= rj) || (ri <= 0.0 && (rj > 0.0 || ri < rj));
            }
        }
        u1 = pick_j ? 1.0 / J : 1.0 / I;
    }
    PathPoint V1{};
    if (!path_bez_point(span, 3, 0.0, u1, &V1))
        return false;
    const PathPoint r1 = path_diff(V1, C);
    *axis1 = std::hypot(r1.x, r1.y);
    if (angle)
        *angle = path_vec_angle(r1);

    // Second axis vertex: where the curve's tangent is parallel to the first axis.
    PathPoint n{};
    if (!path_vec_unit(PathPoint{-r1.y, r1.x}, &n))
        return false;
    if (path_cross(a0, a2) > 0.0)
        n = PathPoint{-n.x, -n.y};
    const double H = path_cross(a0, n);
    const double I2 = path_cross(a2, n);
    const double K = path_dot(n, a0);
    const double L = path_dot(n, a2);
    double roots[2] = {0.0, 0.0};
    int32_t mult[2] = {0, 0};
    const int32_t nr =
        path_roots_bernstein2(k * k * (H - I2) - 2.0 * H, -k * (H + I2), -k * k * (H - I2) - 2.0 * I2, roots, mult);
    if (nr <= 0)
        return false;
    double P = roots[0];
    if (nr == 2 && mult[0] == 1 && mult[1] == 1) {
        const double N = k * k * (K - L);
        const double O = -k * (K + L);
        // Two distinct roots are opposite ends of the second axis; the sign of this form at the
        // first root decides between them.
        const double test = P * (P * (-N - 2.0 * L) + (1.0 - P) * O) + (1.0 - P) * ((1.0 - P) * (N - 2.0 * K) + P * O);
        if (test < 0.0)
            P = roots[1];
    }
    const double den = P + (1.0 - P) * G;
    if (!(std::fabs(den) > bt))
        return false;
    // The roots hold for equal end weights; this maps back to the span's own parameter. End
    // weights 1 and 4 give G = 2, and P = 0.5 becomes 0.5 / 1.5 = 1/3.
    const double u2 = P / den;
    PathPoint V2{};
    if (!path_bez_point(span, 3, 0.0, u2, &V2))
        return false;
    *centre = C;
    *axis2 = std::hypot(V2.x - C.x, V2.y - C.y);
    return true;
}
