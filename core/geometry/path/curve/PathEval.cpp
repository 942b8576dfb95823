/*
 * Evaluates, measures and searches paths: the path_ functions look at the kind of a PathObj and
 * hand its body, with the path's start and end where they matter, to the routine for that kind.
 * The poly_body_ functions walk the vertex blocks, turn a parameter of the whole polyline into one
 * local to a block by subtracting the block's offset, and combine what the blocks answer. The
 * spline_body_ functions check the body before they pass its arrays on. No state is kept between
 * calls; path_update_box alone writes to a path, so it has to be called again once the body or the
 * range has changed.
 */
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathRational.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Derivative orders beyond any caller's need; a larger n is a bad argument.
constexpr int32_t kMaxDerivOrder = 32;

// Tolerance of the spline length integral.
constexpr double kLengthTolerance = 0.001;

// Block holding polyline parameter t (t >= 0) and its offset; null when no
// block does. A block of one vertex holds the parameter of its vertex.
const PathVertexBlock* block_holding(const PathPolyBody* body, double t, int32_t* offset)
{
    const double w = path_tol_base();
    const PathVertexBlock* found = nullptr;
    // The callback answers true to go on to the next block and false to end the walk, here and in
    // the walks below.
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t off) {
        if (block->count < 1 || !block->vertices)
            return true;
        // A parameter on the joint of two blocks goes to the earlier one, and the base tolerance
        // lets a t slightly past a block's last vertex still count as on it. With 4 vertices at
        // offset 0 and 3 at offset 3, t = 3 is in the first block, t = 3.5 in the second (local
        // 0.5), and t = 6 in neither, so the answer is null.
        if (t - off <= (block->count - 1) + w) {
            found = block;
            *offset = off;
            return false;
        }
        return true;
    });
    return found;
}

int32_t trunc_span(double t)
{
    // Converting a double outside the int32_t range is undefined, so such values give span 0; the
    // negated test catches NaN as well. Inside the range 2.7 gives 2 and -0.5 gives 0.
    if (!(t > -2147483648.0 && t < 2147483647.0))
        return 0;
    return static_cast<int32_t>(std::trunc(t));
}

bool spline_ok(const PathSplineBody* s)
{
    // With count at least order there is at least one knot span, [knots[order - 1], knots[count]],
    // to evaluate on. The lengths of the arrays can't be checked here.
    return s && s->control && s->knots && s->order >= 1 && s->count >= s->order;
}

bool path_has_body(const PathObj* path)
{
    return path && path->body;
}

}  // namespace

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

bool path_eval_derivs(const PathObj* path, const PathParam& param, int32_t n, PathPoint* out)
{
    // The output must have room for n + 1 points, the point itself and n derivatives; n = 0 asks
    // for the point alone.
    if (!path_has_body(path) || !out || n < 0 || n > kMaxDerivOrder)
        return false;
    switch (path->kind) {
    case PATH_LINE: return path_line_derivs(*path_line_body_of(path), param.t, n, out);
    case PATH_ARC: return path_arc_derivs(*path_arc_body_of(path), param.t, n, out);
    case PATH_POLYLINE: return poly_body_derivs(path_poly_body_of(path), param.t, n, out);
    case PATH_CORNER: return path_corner_derivs(*path_corner_body_of(path), param.t, n, out);
    // Every kind not named above is read as a spline body, ellipses included. A new kind with
    // another body type needs its own case in each of these switches, or its body would be read as
    // the wrong type.
    default: {
        // The spline routines take the parameter by pointer and may settle its span, so they get a
        // copy and the caller's stays as it was.
        PathParam p = param;
        return spline_body_derivs(path_spline_body_of(path), &p, n, out);
    }
    }
}

bool path_point_at_param(const PathObj* path, const PathParam& param, PathPoint* point)
{
    // Lines straight to their body routine: most points asked for are ends
    // of lines.
    if (path_has_body(path) && path->kind == PATH_LINE)
        return path_line_eval(*path_line_body_of(path), param.t, point, nullptr);
    // Arcs skip the general derivative routine too. The answer is true for any arc with a body,
    // also when no point is wanted.
    if (path_has_body(path) && path->kind == PATH_ARC) {
        PathPoint p{};
        path_arc_point(*path_arc_body_of(path), param.t, &p);
        if (point)
            *point = p;
        return true;
    }
    // The point is evaluated even when the caller passes null, so the answer still tells whether
    // the parameter can be evaluated. On failure the caller's point is left untouched.
    PathPoint p[1];
    if (!path_eval_derivs(path, param, 0, p))
        return false;
    if (point)
        *point = p[0];
    return true;
}

bool path_eval_tangent(const PathObj* path, const PathParam& param, PathPoint* point, PathPoint* deriv)
{
    if (!path_has_body(path))
        return false;
    switch (path->kind) {
    case PATH_LINE: return path_line_eval(*path_line_body_of(path), param.t, point, deriv);
    case PATH_ARC: return path_arc_eval(*path_arc_body_of(path), param.t, point, deriv);
    case PATH_POLYLINE: return poly_body_tangent(path_poly_body_of(path), param.t, point, deriv);
    case PATH_CORNER: return path_corner_eval(*path_corner_body_of(path), param.t, point, deriv);
    default: {
        PathParam p = param;
        return spline_body_tangent(path_spline_body_of(path), &p, point, deriv);
    }
    }
}

bool path_deriv_at(const PathObj* path, const PathParam& param, PathPoint* deriv)
{
    // Evaluated into a local so that a failure leaves the caller's derivative as it was.
    PathPoint d{};
    if (!path_eval_tangent(path, param, nullptr, &d))
        return false;
    if (deriv)
        *deriv = d;
    return true;
}

bool path_start_point(const PathObj* path, PathPoint* point)
{
    // The null test has to stand here, since path->start is read before path_point_at_param could
    // test the path itself. The five functions that follow do the same.
    return path && path_point_at_param(path, path->start, point);
}

bool path_end_point(const PathObj* path, PathPoint* point)
{
    return path && path_point_at_param(path, path->end, point);
}

bool path_start_deriv(const PathObj* path, PathPoint* deriv)
{
    return path && path_deriv_at(path, path->start, deriv);
}

bool path_end_deriv(const PathObj* path, PathPoint* deriv)
{
    return path && path_deriv_at(path, path->end, deriv);
}

bool path_start_tangent(const PathObj* path, PathPoint* point, PathPoint* deriv)
{
    return path && path_eval_tangent(path, path->start, point, deriv);
}

bool path_end_tangent(const PathObj* path, PathPoint* point, PathPoint* deriv)
{
    return path && path_eval_tangent(path, path->end, point, deriv);
}

bool path_mid_param(const PathObj* path, PathParam* param)
{
    if (!path_has_body(path) || !param)
        return false;
    // This is the middle in parameter, not in length: a polyline with segments of length 1 and 9
    // has its middle at t = 1, which is 1 along it. The spans are added in 64 bits so that two
    // large ones can't overflow.
    PathParam m{(path->start.t + path->end.t) / 2.0,
                static_cast<int32_t>((static_cast<int64_t>(path->start.span) + path->end.span) / 2)};
    // The averaged span is only a first value. On a polyline from (0, 0) to (4, 3) the average
    // gives span 1 at t = 2, and this step makes it 2. A spline keeps the average if its knot
    // search fails.
    path_param_normalise_span(path, &m);
    *param = m;
    return true;
}

bool path_mid_point(const PathObj* path, PathPoint* point)
{
    PathParam m{};
    return path_mid_param(path, &m) && path_point_at_param(path, m, point);
}

bool path_mid_tangent(const PathObj* path, int32_t direction, PathPoint* point, PathPoint* deriv)
{
    PathParam m{};
    if (!path_mid_param(path, &m))
        return false;
    PathPoint d{};
    if (!path_eval_tangent(path, m, point, &d))
        return false;
    // Only -1 turns the derivative round; any other direction value keeps it along rising t. The
    // point is the same either way.
    if (direction == -1)
        d = PathPoint{-d.x, -d.y};
    if (deriv)
        *deriv = d;
    return true;
}

bool path_curvature(const PathObj* path, const PathParam& param, double* curvature)
{
    if (!path_has_body(path))
        return false;
    // A line keeps this 0. The body routines write into the local, so the caller's value changes
    // only on success.
    double k = 0.0;
    switch (path->kind) {
    case PATH_LINE: break;
    case PATH_ARC:
        if (!path_arc_curvature(*path_arc_body_of(path), &k))
            return false;
        break;
    case PATH_POLYLINE:
        if (!poly_body_curvature(path_poly_body_of(path), param.t, &k))
            return false;
        break;
    case PATH_CORNER:
        // A point where the direction jumps has no curvature.
        return false;
    default: {
        PathParam p = param;
        if (!spline_body_curvature(path_spline_body_of(path), &p, &k))
            return false;
        break;
    }
    }
    if (curvature)
        *curvature = k;
    return true;
}

// ---------------------------------------------------------------------------
// Measurement and queries
// ---------------------------------------------------------------------------

PathBox* path_update_box(PathObj* path)
{
    // A failure answers null and leaves the box the path already had. The pointer answered on
    // success points into the path and is valid only as long as the path is.
    if (!path_has_body(path))
        return nullptr;
    PathBox box{};
    switch (path->kind) {
    case PATH_LINE: path_line_box(*path_line_body_of(path), path->start.t, path->end.t, &box); break;
    case PATH_ARC: path_arc_box(*path_arc_body_of(path), path->start.t, path->end.t, &box); break;
    case PATH_POLYLINE: {
        const PathPolyBody* body = path_poly_body_of(path);
        // Fails when no block has a segment to box between start and end.
        if (!path_poly_box(body, path->start.t, path->end.t, &box)) {
            // A range without a segment (a polyline of one vertex): the box of
            // the point where it stands.
            PathPoint p;
            if (!path_point_at_param(path, path->start, &p))
                return nullptr;
            path_box_of_point(&box, p);
        }
        break;
    }
    case PATH_CORNER: path_box_of_point(&box, path_corner_body_of(path)->point); break;
    default:
        // A spline's box comes from all control points of its body, not just the part between
        // start and end, so trimming the path doesn't shrink it.
        if (!spline_body_box(path_spline_body_of(path), &box))
            return nullptr;
        break;
    }
    path->box = box;
    return &path->box;
}

double path_length(const PathObj* path)
{
    if (!path)
        return 0.0;
    // Both ends are passed by address from the path itself, so the length is that of the trimmed
    // range, not of the whole body.
    return path_length_between(path, &path->start, &path->end);
}

double path_line_span(const PathObj* path)
{
    // NaN makes every comparison with a limit false, so path_length_above can test the result
    // without looking at the kind first.
    if (!path_has_body(path) || path->kind != PATH_LINE)
        return NAN;
    const PathLineBody& body = *path_line_body_of(path);
    const double w = std::fabs(path->end.t - path->start.t);
    // The larger coordinate difference is never more than the true length, so it serves as a lower
    // bound without a square root. From (0, 0) to (3, 4) over t 0 to 1 it gives 4, where the
    // length is 5.
    const double m = std::max(std::fabs(body.p1.x - body.p0.x), std::fabs(body.p1.y - body.p0.y));
    return m * w;
}

namespace {

// Whether every vertex of the body is finite (its bulge too): then no segment
// length is NaN.
bool poly_body_finite(const PathPolyBody* body)
{
    // v - v is 0 for a finite value and NaN for an infinite one or NaN, and a
    // NaN stays in the sum: one pass without a branch per vertex.
    bool finite = true;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        double sum = 0.0;
        for (int32_t i = 0; i < block->count; ++i) {
            const PathVertex& v = block->vertices[i];
            sum += (v.x - v.x) + (v.y - v.y) + (v.bulge - v.bulge);
        }
        // A block without vertices leaves the sum at 0 and counts as finite. The first block that
        // holds a value that isn't finite ends the walk.
        finite = sum == 0.0;
        return finite;
    });
    return finite;
}

// path_length(path) > limit (Above) or !(path_length(path) < limit) (Reach)
// for a polyline: its sum of segment lengths, in the order path_length adds
// them, stops once it passes the limit, as the whole sum then would (every
// term is at least 0; where a vertex is not finite the whole sum decides).
bool poly_length_past(const PathObj* path, double limit, PathLengthLimit kind)
{
    const PathPolyBody* body = path_poly_body_of(path);
    // A sum that reaches the limit part way reaches it whole, whatever comes
    // after (a term not a number leaves a sum that is not shorter either):
    // only an answer above the limit, or a sum that stops short of it, asks
    // for every vertex finite first.
    auto whole = [&]() {
        // Decides from the complete sum, NaN included: a NaN length is not above any limit, but it
        // does count as reaching one, because it is not less than it.
        const double length = path_length(path);
        return kind == PathLengthLimit::Above ? length > limit : !(length < limit);
    };
    // Must come before the early stop: a sum that passes the limit and meets a NaN later would be
    // answered true here, while the complete sum, being NaN, is not above the limit.
    if (kind == PathLengthLimit::Above && !poly_body_finite(body))
        return whole();
    // The same ordering as in poly_body_length, so that both add the same segments when the path's
    // end lies before its start.
    double t0 = path->start.t;
    double t1 = path->end.t;
    if (t1 < t0)
        std::swap(t0, t1);
    double len = 0.0;
    bool reached = false;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        // The sum so far goes in along with the limit, so the block can stop at the segment that
        // passes it. With segments of 3, 4 and 5 and a limit of 6 the sum is 7 after the second,
        // and the third is not measured.
        if (block->count > 1 && block->vertices)
            len += path_poly_length_range_until(block, t0, t1, offset, len, limit, kind, &reached);
        return !reached;
    });
    if (reached)
        return true;
    if (kind == PathLengthLimit::Reach && !poly_body_finite(body))
        return whole();
    // Reached only when no block passed the limit on the way. A sum equal to the limit tells the
    // two kinds apart: 12 against 12 is not Above, but it is Reach.
    return kind == PathLengthLimit::Above ? len > limit : !(len < limit);
}

}  // namespace

bool path_length_above(const PathObj* path, double limit)
{
    // A quick yes for lines: when the lower bound already exceeds the limit, so does the length. A
    // no proves nothing, as a length of 5 with a bound of 4 shows for a limit of 4.5, so the code
    // goes on to the exact length.
    if (path_line_span(path) > limit)
        return true;
    if (path_has_body(path) && path->kind == PATH_POLYLINE)
        return poly_length_past(path, limit, PathLengthLimit::Above);
    return path_length(path) > limit;
}

bool path_length_reaches(const PathObj* path, double limit)
{
    if (path_has_body(path) && path->kind == PATH_POLYLINE)
        return poly_length_past(path, limit, PathLengthLimit::Reach);
    // Written as not less than, so that a NaN length counts as reaching the limit, in line with
    // the polyline branch. A null path has length 0 and reaches limits of 0 and below.
    return !(path_length(path) < limit);
}

double path_length_between(const PathObj* path, const PathParam* from, const PathParam* to)
{
    if (!path_has_body(path))
        return 0.0;
    // A null end stands for the path's own one. If the two come in falling order they are swapped
    // whole, so that each t keeps its span and the length isn't negative.
    PathParam a = from ? *from : path->start;
    PathParam b = to ? *to : path->end;
    if (b.t < a.t) {
        const PathParam x = a;
        a = b;
        b = x;
    }
    switch (path->kind) {
    case PATH_LINE: return path_line_length(*path_line_body_of(path), a.t, b.t);
    case PATH_ARC: return path_arc_length(*path_arc_body_of(path), a.t, b.t);
    case PATH_POLYLINE: return poly_body_length(path_poly_body_of(path), a.t, b.t);
    case PATH_CORNER: return 0.0;
    default: {
        const PathSplineBody* s = path_spline_body_of(path);
        // An empty range gives 0, and so does one with a NaN end, because the comparison is then
        // false.
        if (!spline_ok(s) || !(b.t > a.t))
            return 0.0;
        double len = 0.0;
        // The length is the integral of the size of the first derivative. The two 1s ask for
        // derivatives up to order 1 and for one result value, which is why the integrand reads
        // d[1] and writes out[0].
        spline_body_integrate(
            s, a, b, 1, 1, kLengthTolerance,
            [](const PathPoint* d, double* out) { out[0] = std::hypot(d[1].x, d[1].y); }, &len);
        return len;
    }
    }
}

bool path_is_closed(const PathObj* path)
{
    if (!path_has_body(path))
        return false;
    const double w = path_tol_base();
    // A range of no length counts as closed whatever the kind, so this comes before the switch.
    if (std::fabs(path->end.t - path->start.t) <= w)
        return true;
    switch (path->kind) {
    case PATH_LINE: return false;
    // An arc is judged by its parameters, not its points: it has to run over the whole circle,
    // from t 0 to t 2. A half circle from 0 to 1 is open.
    case PATH_ARC: return path->start.t <= w && path->end.t >= 2.0 - w;
    default: {
        PathPoint a{}, b{};
        if (!path_start_point(path, &a) || !path_end_point(path, &b))
            return false;
        // The tolerance applies to each axis on its own, so a gap of 0.9 of it in both x and y
        // counts as closed, although its length is about 1.27 times the tolerance.
        const double p = path_tol_point();
        return std::fabs(a.x - b.x) <= p && std::fabs(a.y - b.y) <= p;
    }
    }
}

bool path_project_point(const PathObj* path, const PathPoint& q, PathParam* param, PathPoint* foot)
{
    if (!path_has_body(path))
        return false;
    switch (path->kind) {
    case PATH_LINE: return path_line_project(*path_line_body_of(path), path->start.t, path->end.t, q, param, foot);
    case PATH_ARC: {
        double t = 0.0;
        // The arc routine gives only a t, and the span is cut from it below. The parameter is
        // written whatever the answer is, so a caller has to look at the answer first.
        const bool ok = path_arc_project(*path_arc_body_of(path), path->start.t, path->end.t, q, &t, foot);
        if (param)
            *param = PathParam{t, trunc_span(t)};
        return ok;
    }
    case PATH_POLYLINE: return poly_body_project(path_poly_body_of(path), path->start.t, path->end.t, q, param, foot);
    // A corner is a single point, so every query point projects onto it, and the path's start
    // stands for its parameter.
    case PATH_CORNER:
        if (param)
            *param = path->start;
        if (foot)
            *foot = path_corner_body_of(path)->point;
        return true;
    default: return spline_body_project(path_spline_body_of(path), path->start, path->end, q, param, foot);
    }
}

bool path_locate_point(const PathObj* path, const PathPoint& q, double d, PathParam* param, double* distance)
{
    if (!path_has_body(path))
        return false;
    switch (path->kind) {
    case PATH_LINE:
        return path_line_locate(*path_line_body_of(path), path->start.t, path->end.t, q, d, param, distance);
    case PATH_ARC: return path_arc_locate(*path_arc_body_of(path), path->start.t, path->end.t, q, d, param, distance);
    case PATH_POLYLINE:
        return poly_body_locate(path_poly_body_of(path), path->start.t, path->end.t, q, d, param, distance);
    case PATH_CORNER: {
        const PathPoint c = path_corner_body_of(path)->point;
        const double dist = std::hypot(q.x - c.x, q.y - c.y);
        // The limit itself is still within reach. The negated test also turns away a NaN distance
        // and, since distances aren't negative, any negative d.
        if (!(dist <= d))
            return false;
        if (param)
            *param = path->start;
        if (distance)
            *distance = dist;
        return true;
    }
    default: return spline_body_locate(path_spline_body_of(path), path->start, path->end, q, d, param, distance);
    }
}

bool path_arc_data(const PathObj* path, PathPoint* centre, double* radius, double* start_angle, double* swept,
                   int32_t* direction)
{
    if (!path_has_body(path) || path->kind != PATH_ARC)
        return false;
    const PathArcBody& body = *path_arc_body_of(path);
    PathPoint c{};
    path_arc_body_centre(body, &c);
    // The centre is written before the radius is asked for, so a false answer caused by the radius
    // can leave the centre already set.
    if (centre)
        *centre = c;
    if (radius && !path_arc_body_radius(body, radius))
        return false;
    if (direction)
        *direction = path_arc_body_direction(body);
    // The angle is that of the point at the path's start as seen from the centre, so a trimmed arc
    // gives its trimmed start. With the centre at (0, 0) and the start at (0, 2) it is pi / 2.
    if (start_angle) {
        PathPoint p{};
        path_arc_eval(body, path->start.t, &p, nullptr);
        *start_angle = path_angle_of(p.y - c.y, p.x - c.x);
    }
    if (swept)
        *swept = path_arc_body_sweep(body, path->start.t, path->end.t);
    return true;
}

bool path_arc_centre(const PathObj* path, PathPoint* centre)
{
    // Asking for one value passes null for the others. Without a radius to work out, the call
    // fails only for a path that is null, has no body or isn't an arc.
    return path_arc_data(path, centre, nullptr, nullptr, nullptr, nullptr);
}

bool path_arc_radius(const PathObj* path, double* radius)
{
    return path_arc_data(path, nullptr, radius, nullptr, nullptr, nullptr);
}

bool path_arc_direction(const PathObj* path, int32_t* direction)
{
    return path_arc_data(path, nullptr, nullptr, nullptr, nullptr, direction);
}

bool path_arc_start_angle(const PathObj* path, double* angle)
{
    return path_arc_data(path, nullptr, nullptr, angle, nullptr, nullptr);
}

bool path_arc_swept_angle(const PathObj* path, double* angle)
{
    return path_arc_data(path, nullptr, nullptr, nullptr, angle, nullptr);
}

int32_t path_vertex_count(const PathObj* path)
{
    if (!path_has_body(path) || path->kind != PATH_POLYLINE)
        return 0;
    return poly_body_vertex_count(path_poly_body_of(path));
}

bool path_poly_segment(const PathObj* path, int32_t i, bool* is_arc, PathPoint* centre, PathPoint* end, double* radius,
                       double* start_angle, double* sweep, int32_t* direction)
{
    if (!path_has_body(path) || path->kind != PATH_POLYLINE)
        return false;
    // The index counts from the first segment of the body, wherever the path's start lies;
    // path_poly_segment_path counts from the start's span instead.
    return poly_body_segment_arc_data(path_poly_body_of(path), i, is_arc, centre, end, radius, start_angle, sweep,
                                      direction);
}

bool path_curve_query(const PathObj* path, PathPoint* centre, double* a, double* b, double* rotation)
{
    if (!path_has_body(path) || path->kind != PATH_ELLIPSE)
        return false;
    return path_ellipse_params(path_spline_body_of(path), centre, a, b, rotation);
}

double path_ellipse_angle_at(const PathObj* path, const PathParam& param)
{
    PathPoint c{}, p{};
    double a = 0.0, b = 0.0, rot = 0.0;
    // 0 is also a proper angle, so a caller that has to tell a failure from it must check the path
    // beforehand.
    if (!path_curve_query(path, &c, &a, &b, &rot) || !path_point_at_param(path, param, &p))
        return 0.0;
    // Both half axes are divisors below, so one that is nearly zero, or NaN, ends the work here.
    if (!(std::fabs(a) > path_tol_base()) || !(std::fabs(b) > path_tol_base()))
        return 0.0;
    // Into the ellipse's own frame, then onto the unit circle.
    PathPoint local{};
    // The negated sine turns the point back by the rotation. With a = 4, b = 2 and a rotation of
    // pi / 2, the point (-2, 0) from the centre becomes (0, 2), then (0, 1) after the division,
    // which is the angle pi / 2.
    path_vec_rotate_cs(PathPoint{p.x - c.x, p.y - c.y}, std::cos(rot), -std::sin(rot), &local);
    return path_angle_of(local.y / b, local.x / a);
}

// ---------------------------------------------------------------------------
// Polyline bodies
// ---------------------------------------------------------------------------

int32_t poly_body_vertex_count(const PathPolyBody* body)
{
    if (!body)
        return 0;
    // Neighbouring blocks share the vertex where they meet, so the segments are added up and one
    // vertex is put on top: blocks of 4 and 3 vertices give 3 + 2 + 1 = 6. The flag tells a single
    // vertex (1) from no vertices at all (0).
    int32_t segments = 0;
    bool any = false;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        if (block->count > 0) {
            any = true;
            segments += block->count - 1;
        }
        return true;
    });
    return any ? segments + 1 : 0;
}

bool poly_body_segment(const PathPolyBody* body, int32_t i, PathSegment* out)
{
    if (!body || i < 0)
        return false;
    // A working copy that carries over from block to block what is left of the index. With blocks
    // of 3 and 2 segments, i = 4 passes the first block and is segment 1 of the second.
    int32_t index = i;
    bool found = false;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        const std::optional<PathSegment> seg = path_poly_segment_at(block, &index);
        if (!seg)
            return true;
        if (out)
            *out = *seg;
        found = true;
        return false;
    });
    return found;
}

bool poly_body_segment_data(const PathPolyBody* body, int32_t i, PathPoint* start, PathPoint* end, double* bulge)
{
    PathSegment seg{};
    if (!poly_body_segment(body, i, &seg))
        return false;
    path_seg_get(seg, start, end, bulge);
    return true;
}

bool poly_body_segment_arc_data(const PathPolyBody* body, int32_t i, bool* is_arc, PathPoint* centre, PathPoint* end,
                                double* radius, double* start_angle, double* sweep, int32_t* direction)
{
    PathSegment seg{};
    if (!poly_body_segment(body, i, &seg))
        return false;
    // A straight segment is not a failure: the call still answers true, and is_arc tells the
    // caller whether the arc values mean anything.
    const bool arc = path_seg_arc_data(seg, centre, end, radius, start_angle, sweep, direction);
    if (is_arc)
        *is_arc = arc;
    return true;
}

PathVertexBlock* poly_body_first_block(const PathPolyBody* body)
{
    const PathVertexBlock* found = nullptr;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        if (block->count > 0 && block->vertices) {
            found = block;
            return false;
        }
        return true;
    });
    // The walk hands out const blocks, and the cast makes the result writable even from a const
    // body. Writing through it changes the body that every holder of it sees.
    return const_cast<PathVertexBlock*>(found);
}

PathVertexBlock* poly_body_last_block(const PathPolyBody* body)
{
    const PathVertexBlock* found = nullptr;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        // No early stop: each block with vertices replaces the one before, so empty blocks at the
        // end are passed over and the last filled one remains. Null when there is none.
        if (block->count > 0 && block->vertices)
            found = block;
        return true;
    });
    return const_cast<PathVertexBlock*>(found);
}

bool poly_body_last_segment(const PathPolyBody* body, PathSegment* out)
{
    const std::optional<PathSegment> seg = path_poly_last_segment(poly_body_last_block(body));
    if (!seg)
        return false;
    if (out)
        *out = *seg;
    return true;
}

int32_t poly_body_block_offset(const PathPolyBody* body, const PathVertexBlock* block)
{
    int32_t result = -1;
    path_walk::blocks(body, [&](const PathVertexBlock* b, int32_t offset) {
        // Blocks are compared by address, not by content. The offset is the polyline parameter of
        // the block's first vertex, and -1 means that the block isn't part of this body.
        if (b == block) {
            result = offset;
            return false;
        }
        return true;
    });
    return result;
}

bool poly_body_derivs(const PathPolyBody* body, double t, int32_t n, PathPoint* out)
{
    if (!body || !out || n < 0)
        return false;
    // Negative values and NaN are evaluated at the first vertex. There is no such clamp at the
    // other end: beyond the last vertex plus the tolerance no block is found and the call fails.
    if (!(t >= 0.0))
        t = 0.0;
    int32_t offset = 0;
    const PathVertexBlock* block = block_holding(body, t, &offset);
    return block && path_poly_derivs(block, t - offset, n, out);
}

bool poly_body_tangent(const PathPolyBody* body, double t, PathPoint* point, PathPoint* deriv)
{
    if (!body)
        return false;
    if (!(t >= 0.0))
        t = 0.0;
    int32_t offset = 0;
    const PathVertexBlock* block = block_holding(body, t, &offset);
    return block && path_poly_eval(block, t - offset, point, deriv);
}

bool poly_body_curvature(const PathPolyBody* body, double t, double* curvature)
{
    if (!body)
        return false;
    if (!(t >= 0.0))
        t = 0.0;
    int32_t offset = 0;
    double k = 0.0;
    const PathVertexBlock* block = block_holding(body, t, &offset);
    // Unlike the point and the tangent, the curvature has an answer for any body: with no block,
    // no segment, or none to be had from the segment it is 0, and the call still answers true.
    if (!block || block->count < 2 || !path_poly_curvature(block, t - offset, &k))
        k = 0.0;
    if (curvature)
        *curvature = k;
    return true;
}

double poly_body_length(const PathPolyBody* body, double t0, double t1)
{
    if (t1 < t0) {
        const double x = t0;
        t0 = t1;
        t1 = x;
    }
    double len = 0.0;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        // Each block gets the whole range with its own offset and adds only its share. A block of
        // one vertex has no segment and is skipped.
        if (block->count > 1 && block->vertices)
            len += path_poly_length_range(block, t0, t1, offset);
        return true;
    });
    return len;
}

bool poly_body_locate(const PathPolyBody* body, double t0, double t1, const PathPoint& q, double d, PathParam* param,
                      double* distance)
{
    bool found = false;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        if (block->count < 2 || !block->vertices)
            return true;
        // No foot yet: the block's first accepted one is taken whatever it is.
        double t = 0.0, best = std::numeric_limits<double>::infinity();
        // The walk ends at the first block with a foot within d, which need not be the nearest
        // foot of the whole polyline. poly_body_project visits all blocks for that.
        if (!path_poly_project_near(block, t0, t1, offset, q, d, &t, &best))
            return true;
        if (param)
            *param = PathParam{t, trunc_span(t)};
        if (distance)
            *distance = best;
        found = true;
        return false;
    });
    return found;
}

bool poly_body_project(const PathPolyBody* body, double t0, double t1, const PathPoint& q, PathParam* param,
                       PathPoint* foot)
{
    bool found = false;
    double best_t = 0.0, best_d = 0.0;
    PathPoint best_p{};
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        if (block->count < 2 || !block->vertices)
            return true;
        double t = 0.0;
        PathPoint p{};
        if (!path_poly_project_range(block, t0, t1, offset, q, &t, &p))
            return true;
        const double d = path_point_dist(p, q);
        // The first foot is taken whatever its distance. After that only a strictly smaller one
        // replaces it, so when two blocks are equally near, as at the vertex they share, the
        // earlier block's parameter is kept.
        if (!found || d < best_d) {
            found = true;
            best_t = t;
            best_d = d;
            best_p = p;
        }
        return true;
    });
    if (!found)
        return false;
    if (param)
        *param = PathParam{best_t, trunc_span(best_t)};
    if (foot)
        *foot = best_p;
    return true;
}

bool poly_body_is_closed(const PathPolyBody* body)
{
    PathPoint a{}, b{};
    // Compares the first and last vertex of the whole body, whereas path_is_closed looks at the
    // ends of the path's range. The two can differ for a trimmed path. A body of one vertex counts
    // as closed.
    if (!path_poly_first_vertex(poly_body_first_block(body), &a) ||
        !path_poly_last_vertex(poly_body_last_block(body), &b))
        return false;
    const double p = path_tol_point();
    return std::fabs(a.x - b.x) <= p && std::fabs(a.y - b.y) <= p;
}

// ---------------------------------------------------------------------------
// Spline bodies
// ---------------------------------------------------------------------------

bool spline_body_derivs(const PathSplineBody* body, PathParam* param, int32_t n, PathPoint* out)
{
    if (!spline_ok(body))
        return false;
    // The parameter goes in by pointer, so its span may come back changed; callers that hold a
    // const parameter pass a copy.
    return path_spline_derivs_at(body->control, body->count, body->order, body->knots, body->offset, param, n, out);
}

bool spline_body_tangent(const PathSplineBody* body, PathParam* param, PathPoint* point, PathPoint* deriv)
{
    if (!spline_ok(body))
        return false;
    return path_spline_eval_at(body->control, body->count, body->order, body->knots, body->offset, param, point, deriv);
}

bool spline_body_curvature(const PathSplineBody* body, PathParam* param, double* curvature)
{
    // The span has to be settled first, because the curvature routine takes the parameter as it
    // stands and is not told the number of control points. The caller's span is updated even if
    // the curvature then fails.
    if (!spline_ok(body) || !param || !spline_body_span_of(body, param))
        return false;
    double k = 0.0;
    if (!path_spline_curvature_at(body->control, body->order, body->knots, body->offset, *param, &k))
        return false;
    if (curvature)
        *curvature = k;
    return true;
}

bool spline_body_project(const PathSplineBody* body, const PathParam& start, const PathParam& end, const PathPoint& q,
                         PathParam* param, PathPoint* foot)
{
    if (!spline_ok(body))
        return false;
    // Found into a local, so a failed projection leaves the caller's parameter alone. The foot is
    // handed straight to the routine.
    PathParam t{};
    if (!path_spline_project(body->control, body->count, body->order, body->knots, body->offset, start, end, q, &t,
                             foot))
        return false;
    if (param)
        *param = t;
    return true;
}

void spline_body_integrate(const PathSplineBody* body, const PathParam& start, const PathParam& end, int32_t m,
                           int32_t c, double tol, const PathIntegrand& fn, double* result)
{
    if (!result || c < 1)
        return;
    // Cleared before the body is checked, so a body that can't be used gives zeros rather than
    // unset values. The result must have room for c numbers.
    for (int32_t i = 0; i < c; ++i)
        result[i] = 0.0;
    if (!spline_ok(body))
        return;
    path_spline_integrate(body->control, body->count, body->order, body->knots, body->offset, start, end, m, c, tol, fn,
                          result);
}

bool spline_body_locate(const PathSplineBody* body, const PathParam& start, const PathParam& end, const PathPoint& q,
                        double d, PathParam* param, double* distance)
{
    if (!spline_ok(body))
        return false;
    PathParam t{};
    // Infinity stands for no foot yet, as in poly_body_locate, so the distance limit d alone
    // decides on the first one.
    double best = std::numeric_limits<double>::infinity();
    if (!path_spline_locate(body->control, body->count, body->order, body->knots, body->offset, start, end, q, d, &t,
                            &best))
        return false;
    if (param)
        *param = t;
    if (distance)
        *distance = best;
    return true;
}

bool spline_body_span_of(const PathSplineBody* body, PathParam* param)
{
    if (!spline_ok(body) || !param)
        return false;
    // The search works on a copy and only the span is taken over: the caller's t stays exactly as
    // given, and a failed search changes nothing.
    PathParam p = *param;
    if (!path_knot_span(body->count, body->order, body->knots, &p))
        return false;
    param->span = p.span;
    return true;
}

std::vector<double> spline_body_frame_points(const PathSplineBody* body)
{
    if (!spline_ok(body))
        return {};
    return path_spline_frame_points(body->control, body->count, body->order, body->knots);
}

bool spline_body_box(const PathSplineBody* body, PathBox* out)
{
    if (!spline_ok(body) || !out)
        return false;
    PathBox box{};
    if (!path_box_of_hpoints(body->control, body->count, &box))
        return false;
    // An offset curve lies off the curve of its control points by the offset, on a side given by
    // the sign. The box grows on all sides, so the size alone counts: with an offset of -2, an
    // extent of 0 to 10 becomes -2 to 12.
    path_box_grow(&box, std::fabs(body->offset));
    *out = box;
    return true;
}

// ---------------------------------------------------------------------------
// Parameters, boxes and ellipse data of bodies
// ---------------------------------------------------------------------------

bool path_poly_box(const PathPolyBody* body, double a, double b, PathBox* out)
{
    if (!body || !out)
        return false;
    // The ends may come in either order, as in the length functions.
    if (b < a)
        std::swap(a, b);
    bool started = false;
    PathBox box{};
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        if (block->count < 1 || !block->vertices)
            return true;
        // The first block with something in the range sets the box and later ones widen it.
        // Widening the zeroed box from the start would pull the origin into it: a polyline from x
        // = 5 to x = 8 would get a box from 0 to 8.
        if (!started)
            started = path_poly_box_range(block, a, b, offset, &box);
        else
            path_poly_box_range_extend(block, a, b, offset, &box);
        return true;
    });
    if (started)
        *out = box;
    return started;
}

bool path_ellipse_params(const PathSplineBody* body, PathPoint* centre, double* a, double* b, double* rotation)
{
    // Only quadratic pieces (order 3) are taken, with at least the three control points that one
    // piece needs.
    if (!body || !body->control || !body->knots || body->order != 3 || body->count < 3)
        return false;
    const int32_t k = body->order;
    const double w = path_tol_base();
    for (int32_t s = k - 1; s < body->count; ++s) {
        // Repeated knots make spans of no length, which hold no piece of the curve and are
        // skipped.
        if (!(body->knots[s + 1] - body->knots[s] > w))
            continue;
        // Span s is shaped by the k control points that end with number s: for k = 3, span 2 uses
        // points 0 to 2 and span 4 uses points 2 to 4. Each point takes three doubles, hence the
        // factor 3 and the nine values of the piece.
        const int32_t first = s - k + 1;
        double piece[9];
        if (!path_span_clamp(body->control + 3 * first, k, body->knots + first, 3, piece))
            return false;
        PathPoint c{};
        double ax = 0.0, bx = 0.0, rot = 0.0;
        // One piece of an ellipse already fixes the whole of it, so the first span with a length
        // decides. If it yields no ellipse the call fails without trying the others.
        if (!path_ellipse_span_params(piece, &c, &ax, &bx, &rot))
            return false;
        if (centre)
            *centre = c;
        if (a)
            *a = ax;
        if (b)
            *b = bx;
        if (rotation)
            *rotation = rot;
        return true;
    }
    return false;
}

int32_t path_param_span_from_t(PathParam* param)
{
    if (!param)
        return 0;
    // Fits kinds whose spans start at whole values of t, as arcs and polylines do. For lines and
    // splines path_param_normalise_span gives the right span.
    param->span = trunc_span(param->t);
    return param->span;
}

int32_t path_param_normalise_span(const PathObj* path, PathParam* param)
{
    if (!param)
        return 0;
    if (!path)
        return param->span;
    switch (path->kind) {
    // A line gets span 1 at every t, so also at its end, where the constructor sets 2.
    case PATH_LINE: param->span = 1; break;
    case PATH_ARC:
    // At the last vertex this differs from the end a new polyline has: with 5 vertices, t = 4
    // gives span 4, while the constructor's end is (4, 3).
    case PATH_POLYLINE: param->span = trunc_span(param->t); break;
    case PATH_CORNER: param->span = 0; break;
    // When the body can't be used or the knot search fails, the span stays as it came in, and that
    // value is answered.
    default: spline_body_span_of(path_spline_body_of(path), param); break;
    }
    return param->span;
}
