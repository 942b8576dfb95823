/*
 * Builds lines, arcs, circles, corners, ellipses, splines and polylines as path objects, and
 * extends, copies and splits polylines. A constructor makes the body for its kind, then a joining
 * step such as wrap_body or path_arc_finish attaches it to a path and takes ownership of it,
 * freeing it if the path cannot be had. Splines need control points and knots in the body before
 * path_spline_path, which reads the parameter range from the knots and computes the box. Polyline
 * edits must keep the vertices, the end parameter (t and span) and the box in step. Failure is
 * reported as null, or false from the bool functions.
 */
#include "core/geometry/path/curve/PathBuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathRational.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

bool is_polyline(const PathObj* path)
{
    return path && path->body && path->kind == PATH_POLYLINE;
}

// Compares each axis on its own, so the tolerance region is a square, not a disc: points apart by
// the full tolerance in both x and y still count as the same.
bool same_point(const PathPoint& a, const PathPoint& b)
{
    const double p = path_tol_point();
    return std::fabs(a.x - b.x) <= p && std::fabs(a.y - b.y) <= p;
}

// The last vertex of a polyline path; false when it has none.
bool last_vertex(const PathObj* path, PathPoint* out)
{
    return path_poly_last_vertex(poly_body_last_block(path_poly_body_of(path)), out);
}

// Bookkeeping after a segment was appended: one more vertex, the box grown
// by the new segment.
PathObj* segment_added(PathObj* path)
{
    // A polyline's t grows by one per segment, so t and span move together: from one vertex (t 0,
    // span -1) the first segment gives t 1, span 0.
    path->end.t += 1.0;
    path->end.span += 1;
    // Reads the last segment from the body, so the new vertex must already be appended when this
    // runs.
    path_poly_box_add_last(path, &path->box);
    return path;
}

// Owns `body` from the call on: it ends up in the path or is freed through `free_body`. A null
// body gives null, which lets callers nest the allocation in the call without testing it. The box
// is not set here; callers compute it or fill it in themselves.
template <typename Body>
PathObj* wrap_body(Body* body, void (*free_body)(Body*), int32_t kind, const PathParam& start, const PathParam& end)
{
    if (!body)
        return nullptr;
    PathObj* path = path_alloc();
    if (!path) {
        free_body(body);
        return nullptr;
    }
    path->kind = kind;
    path->body = body;
    path->start = start;
    path->end = end;
    return path;
}

// The path with its box computed, or null (path freed) when it cannot be.
PathObj* with_box(PathObj* path)
{
    if (path && !path_update_box(path)) {
        path_free(path);
        return nullptr;
    }
    return path;
}

// Control points of an interpolation (weight 1) into a new order-4 body.
PathObj* interpolated_spline(const PathPoint* points, int32_t n, int32_t count, bool closed, int32_t knot_mode,
                             const PathPoint* start_tangent, int32_t start_condition, const PathPoint* end_tangent,
                             int32_t end_condition)
{
    if (!points || n < 2)
        return nullptr;
    PathSplineBody* body = path_spline_body_new(count, 4);
    if (!body)
        return nullptr;
    // The interpolators write control points without weights into this scratch array, while the
    // knots go straight into the body. path_spline_set_points then turns the points into the
    // body's own records.
    std::vector<PathPoint> control(static_cast<std::size_t>(count));
    // Both interpolators get the control point count, not the number of input points: n + 2 for an
    // open curve, n + 3 for a closed one.
    const bool ok = closed ? path_interp_closed(points, count, knot_mode, control.data(), body->knots)
                           : path_interp_cubic(points, count, knot_mode, start_tangent, start_condition, end_tangent,
                                               end_condition, control.data(), body->knots);
    if (!ok) {
        spline_body_free(body);
        return nullptr;
    }
    path_spline_set_points(control.data(), body);
    return path_spline_path(body, PATH_SPLINE);
}

}  // namespace

PathObj* path_wrap_body(PathSplineBody* body, int32_t kind, const PathParam& start, const PathParam& end)
{
    return wrap_body(body, spline_body_free, kind, start, end);
}

PathObj* path_wrap_body(PathPolyBody* body, const PathParam& start, const PathParam& end)
{
    return wrap_body(body, poly_body_free, PATH_POLYLINE, start, end);
}

// Takes over `body` in every case, so a caller must not free it after a null result. The curve
// lives on knots[order - 1] to knots[count]. For 6 control points of order 4 that is knots[3] to
// knots[6], with spans 3 to 5, hence three pieces. The knots must be final before the call, since
// the range is copied into the path.
PathObj* path_spline_path(PathSplineBody* body, int32_t kind)
{
    if (!body)
        return nullptr;
    return with_box(path_wrap_body(body, kind, PathParam{body->knots[body->order - 1], body->order - 1},
                                   PathParam{body->knots[body->count], body->count - 1}));
}

// ---------------------------------------------------------------------------
// Lines, arcs, circles, corners
// ---------------------------------------------------------------------------

PathObj* path_line_new(const PathPoint& p0, const PathPoint& p1)
{
    PathObj* path = path_line_alloc();
    if (!path)
        return nullptr;
    path_line_set(path, p0, p1);
    return path;
}

// `v` is used at full length, not as a unit direction: its length becomes the length of the line.
PathObj* path_line_new_dir(const PathPoint& p0, const PathPoint& v)
{
    return path_line_new(p0, PathPoint{p0.x + v.x, p0.y + v.y});
}

// Joins an arc body to a path and owns both from the call on: when one is null the other is freed.
// Callers can therefore pass path_alloc() directly and leave the cleanup to this function.
PathObj* path_arc_finish(PathObj* path, PathArcBody* body, double end_t)
{
    if (!path) {
        arc_body_free(body);
        return nullptr;
    }
    if (!body) {
        path_free(path);
        return nullptr;
    }
    // Releases a body the path may already hold before path_arc_set installs the new one, which
    // would otherwise lose the only pointer to it.
    path_free_body(path);
    path_arc_set(path, body, end_t);
    return path;
}

PathObj* path_arc_new(const PathPoint& centre, double r, double start_angle, double sweep, int32_t direction)
{
    PathObj* path = path_alloc();
    if (!path)
        return nullptr;
    // Handed to the body constructor by address, so the end parameter can depend on the sweep; 1
    // is only the starting value.
    double end_t = 1.0;
    PathArcBody* body = path_arc_body_new(centre, r, start_angle, sweep, direction, &end_t);
    return path_arc_finish(path, body, end_t);
}

PathObj* path_arc_new_bulge(const PathPoint& p0, const PathPoint& p1, double bulge)
{
    PathObj* path = path_alloc();
    if (!path)
        return nullptr;
    PathArcBody* body = arc_body_alloc();
    if (body)
        path_arc_body_set_bulge(body, p0, p1, bulge);
    // A null body needs no test here, since path_arc_finish then frees the path and returns null.
    return path_arc_finish(path, body, 1.0);
}

PathObj* path_arc_new_3pt(const PathPoint& p0, const PathPoint& through, const PathPoint& p1)
{
    // The body comes first, so points that give no arc cost no path allocation.
    PathArcBody* body = path_arc_body_three_point(p0, through, p1);
    if (!body)
        return nullptr;
    return path_arc_finish(path_alloc(), body, 1.0);
}

PathObj* path_arc_new_tangent(const PathPoint& p0, const PathPoint& tangent, const PathPoint& p1)
{
    PathArcBody* body = path_arc_body_from_tangent(p0, tangent, p1);
    if (!body)
        return nullptr;
    return path_arc_finish(path_alloc(), body, 1.0);
}

PathObj* path_arc_new_tangent_end(const PathPoint& p0, const PathPoint& p1, const PathPoint& end_tangent)
{
    PathArcBody* body = path_arc_body_from_end_tangent(p0, p1, end_tangent);
    if (!body)
        return nullptr;
    return path_arc_finish(path_alloc(), body, 1.0);
}

PathObj* path_arc_new_centre(const PathArcCentre& arc)
{
    // The body constructor may replace this, as in path_arc_new, so it has to be passed on after
    // the call.
    double end_t = 1.0;
    PathArcBody* body = path_arc_body_from_centre(arc.centre, arc.start, arc.end, arc.direction, &end_t);
    if (!body)
        return nullptr;
    return path_arc_finish(path_alloc(), body, end_t);
}

PathObj* path_circle_new(const PathPoint& centre, double r)
{
    PathArcBody* body = path_circle_body_new(centre, r);
    if (!body)
        return nullptr;
    // Circles end at parameter 2, unlike the three-point and tangent arcs, which end at 1.
    return path_arc_finish(path_alloc(), body, 2.0);
}

PathObj* path_circle_through(const PathPoint& centre, const PathPoint& point)
{
    PathArcBody* body = path_circle_body_new_through(centre, point);
    if (!body)
        return nullptr;
    return path_arc_finish(path_alloc(), body, 2.0);
}

// Makes a new arc from the given one and leaves the source as it is. Null for a path that is not
// an arc or has no body.
PathObj* path_arc_complement(const PathObj* arc)
{
    if (!arc || !arc->body || arc->kind != PATH_ARC)
        return nullptr;
    const PathArcBody& src = *path_arc_body_of(arc);
    // Refuses an arc whose bulge lies within a quarter of the base tolerance of zero, where the
    // arc is practically its chord.
    if (std::fabs(4.0 * src.seg.bulge) <= path_tol_base())
        return nullptr;
    PathArcBody* body = path_arc_complement_body(src);
    if (!body)
        return nullptr;
    return path_arc_finish(path_alloc(), body, 1.0);
}

// A corner occupies a single point but still gets the parameter range 0 to 1. The two directions
// are stored as given, without normalising them.
PathObj* path_corner_new(const PathPoint& point, const PathPoint& dir0, const PathPoint& dir1)
{
    PathObj* path = path_alloc();
    if (!path)
        return nullptr;
    auto* body = static_cast<PathCornerBody*>(path_mem_alloc(sizeof(PathCornerBody)));
    if (!body) {
        path_free(path);
        return nullptr;
    }
    *body = PathCornerBody{point, dir0, dir1};
    path->kind = PATH_CORNER;
    path->body = body;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{1.0, 0};
    // The path has no extent, so its box shrinks to the point itself.
    path_box_of_point(&path->box, point);
    return path;
}

// ---------------------------------------------------------------------------
// Ellipses and splines
// ---------------------------------------------------------------------------

PathObj* path_ellipse_new(const PathPoint& centre, double a, double b, double rotation)
{
    PathSplineBody* body = path_spline_body_new(9, 3);
    if (!body)
        return nullptr;
    path_ellipse_net(centre, a, b, rotation, body->control, body->knots);
    // Nine control points of order 3 give spans 2 to 8 by the rule of path_spline_path. The ends 0
    // and 2 are written as constants here, so they must agree with the knots path_ellipse_net
    // produces.
    return with_box(path_wrap_body(body, PATH_ELLIPSE, PathParam{0.0, 2}, PathParam{2.0, 8}));
}

// `angle` is the parameter of the ellipse equation before rotation, not the polar angle of the
// point, and `deriv` is the derivative by it. With a = 2, b = 1, no rotation and angle pi/2, the
// point is the centre plus (0, 1) and the derivative is (-2, 0). Either output may be null, and
// the result is always true.
bool path_ellipse_point(const PathPoint& centre, double a, double b, double rotation, double angle, PathPoint* point,
                        PathPoint* deriv)
{
    const double ct = std::cos(angle), st = std::sin(angle);
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    if (point)
        *point = PathPoint{centre.x + a * ct * cr - b * st * sr, centre.y + a * ct * sr + b * st * cr};
    if (deriv)
        *deriv = PathPoint{-a * st * cr - b * ct * sr, b * ct * cr - a * st * sr};
    return true;
}

// Approximates the ellipse by a polyline of 16 arcs, four to a quadrant, then trims it to the
// requested angles. The whole ellipse is built first even when only a part is wanted.
PathObj* path_ellipse_arcs(const PathPoint& centre, double a, double b, double rotation, double start_angle,
                           double end_angle)
{
    // Written as a negated comparison so that a NaN in `a` is refused too. The test also protects
    // the division by `a` below.
    if (!(std::fabs(a) > path_tol_base()) || !std::isfinite(a) || !std::isfinite(b))
        return nullptr;
    const double k = b / a;
    double u1 = 0.0, u2 = 0.0;
    // Finds one inner split angle for each half of the first quadrant. Symmetry supplies the
    // others as pi - u, pi + u and 2 pi - u.
    if (!path_ellipse_split_angle(0.0, kPi / 4.0, k, &u1) || !path_ellipse_split_angle(kPi / 4.0, kPi / 2.0, k, &u2))
        return nullptr;
    auto at = [&](double angle) {
        PathPoint p{};
        path_ellipse_point(centre, a, b, rotation, angle, &p, nullptr);
        return p;
    };
    PathPoint d0{};
    path_ellipse_point(centre, a, b, rotation, 0.0, nullptr, &d0);
    // Room for 17 vertices: the start, the one added with d0 and the 15 from the table.
    PathObj* path = path_poly_start(at(0.0), 17);
    if (!path)
        return nullptr;
    // The first arc has no predecessor to take a tangent from, so the ellipse's derivative at
    // angle 0 supplies it. Each later arc continues from the arc before, which makes the order of
    // the table essential.
    bool ok = path_poly_add_arc_dir(path, at(u1), d0) != nullptr;
    const double quadrant[] = {kPi / 4.0,     u2,          1.570796326794897, kPi - u2,      3 * kPi / 4.0,
                               kPi - u1,      kPi,         kPi + u1,          5 * kPi / 4.0, kPi + u2,
                               3 * kPi / 2.0, kTwoPi - u2, 7 * kPi / 4.0,     kTwoPi - u1,   kTwoPi};
    for (double angle : quadrant) {
        if (!ok)
            break;
        ok = path_poly_add_arc_tangent(path, at(angle)) != nullptr;
    }
    if (!ok) {
        path_free(path);
        return nullptr;
    }
    const double w = path_tol_base();
    PathParam from = path->start, to = path->end;
    // Angles are expected within 0 to 2 pi. An end is cut only when it lies more than the base
    // tolerance inside that range, so start 0 with end pi projects only `to` and leaves `from` at
    // the path start.
    const bool cut_start = start_angle > w;
    const bool cut_end = end_angle < kTwoPi - w;
    // The polyline's parameter counts arcs and is not the ellipse angle, so the cut is found by
    // projecting the ellipse point onto the arcs.
    if (cut_start && !path_project_point(path, at(start_angle), &from, nullptr)) {
        path_free(path);
        return nullptr;
    }
    if (cut_end && !path_project_point(path, at(end_angle), &to, nullptr)) {
        path_free(path);
        return nullptr;
    }
    if ((cut_start || cut_end) && !path_poly_trim(path, &from, &to)) {
        path_free(path);
        return nullptr;
    }
    return path;
}

// Allocates a spline whose control points are still to be filled in, so no box is computed. Only
// knot modes 1 and 2 write knots; with other values the parameter range stays at zero for the
// caller to set along with the knots.
PathObj* path_spline_new(int32_t count, int32_t order, int32_t knot_mode)
{
    PathSplineBody* body = path_spline_body_new(count, order);
    PathObj* path = path_wrap_body(body, PATH_SPLINE, PathParam{0.0, 0}, PathParam{0.0, 0});
    if (!path)
        return nullptr;
    if (knot_mode == 1 || knot_mode == 2) {
        if (knot_mode == 1)
            path_spline_knots_uniform(body);
        else
            path_spline_knots_clamped(body);
        // Can only be set once the knots exist. With count 5 and order 3 the range is knots[2] to
        // knots[5], spans 2 to 4.
        path->start = PathParam{body->knots[order - 1], order - 1};
        path->end = PathParam{body->knots[count], count - 1};
    }
    return path;
}

PathObj* path_spline_through(const PathPoint* points, int32_t n)
{
    return path_spline_fit(points, n, PATH_KNOTS_CENTRIPETAL, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE);
}

// Cubic through n points: n + 2 control points, the extra two taken up by the end conditions. Four
// points give 6 control points and three pieces, one for each gap.
PathObj* path_spline_fit(const PathPoint* points, int32_t n, int32_t knot_mode, const PathPoint* start_tangent,
                         int32_t start_condition, const PathPoint* end_tangent, int32_t end_condition)
{
    // The upper limit, 16777216 points, also keeps the additions to n far from integer overflow.
    if (n < 2 || n > (1 << 24))
        return nullptr;
    return interpolated_spline(points, n, n + 2, false, knot_mode, start_tangent, start_condition, end_tangent,
                               end_condition);
}

// Needs one control point more than the open fit because the gap from the last point back to the
// first is a piece as well: four points give 7 control points and four pieces. Tangents and end
// conditions do not apply.
PathObj* path_spline_closed(const PathPoint* points, int32_t n, int32_t knot_mode)
{
    if (n < 2 || n > (1 << 24))
        return nullptr;
    return interpolated_spline(points, n, n + 3, true, knot_mode, nullptr, 0, nullptr, 0);
}

// Closes the spline by making its last order - 1 control points repeat the first ones, then cuts
// the result back to the original parameter range. Count and order stay the same.
bool spline_body_make_periodic(PathSplineBody* body)
{
    // The minimum count keeps the repeated control points apart from their originals with at least
    // one between them: order 4 needs 7, where 0 to 2 are copied onto 4 to 6.
    if (!body || !body->control || !body->knots || body->order < 2 || body->count < 2 * (body->order - 1) + 1)
        return false;
    const int32_t n = body->count;
    const int32_t k = body->order;
    // All work happens on copies, so a failed cut leaves the body unchanged.
    std::vector<double> control(body->control, body->control + 3 * static_cast<std::size_t>(n));
    std::vector<double> knots(body->knots, body->knots + static_cast<std::size_t>(n + k));
    for (int32_t i = 0; i < k - 1; ++i)
        for (int32_t j = 0; j < 3; ++j)
            control[3 * static_cast<std::size_t>(n - (k - 1) + i) + j] = control[3 * static_cast<std::size_t>(i) + j];
    // Only the knots outside the range are rewritten, in unit steps outwards from its ends. With n
    // = 7 and k = 4, knots[2] down to knots[0] become knots[3] minus 1, 2 and 3, and knots[8] to
    // knots[10] become knots[7] plus 1, 2 and 3.
    for (int32_t i = k - 2; i >= 0; --i)
        knots[i] = knots[i + 1] - 1.0;
    for (int32_t i = n + 1; i < n + k; ++i)
        knots[i] = knots[i - 1] + 1.0;
    PathParam start{knots[k - 1], k - 1};
    const double end_t = knots[n];
    std::vector<double> out_control(control.size());
    std::vector<double> out_knots(knots.size());
    if (!path_spline_copy_range(control.data(), k, knots.data(), 3, &start, &end_t, out_control.data(), n,
                                out_knots.data()))
        return false;
    std::memcpy(body->control, out_control.data(), out_control.size() * sizeof(double));
    std::memcpy(body->knots, out_knots.data(), out_knots.size() * sizeof(double));
    // The marks were held for the control points and knots just replaced, so they are released,
    // and the pointer is cleared to keep it from being used or freed again.
    body->mark_count = -1;
    path_mem_free(body->marks);
    body->marks = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// Polylines
// ---------------------------------------------------------------------------

PathObj* path_poly_alloc(int32_t capacity, int32_t count, PathVertexFill fill)
{
    // With 5 vertices the end is t 4 in span 3. A single vertex gives t 0 and span -1, meaning no
    // segment yet, which is what the appending functions count up from.
    return path_wrap_body(path_poly_body_new(capacity, count, fill), PathParam{0.0, 0},
                          PathParam{static_cast<double>(count > 0 ? count - 1 : 0), count - 2});
}

PathObj* path_poly_start(const PathPoint& first, int32_t capacity)
{
    PathObj* path = path_poly_alloc(capacity < 1 ? 1 : capacity, 1);
    if (!path)
        return nullptr;
    path_poly_body_of(path)->vertices[0] = PathVertex{first.x, first.y, 0.0};
    path_box_of_point(&path->box, first);
    return path;
}

PathObj* path_poly_new(const PathPoint& first)
{
    return path_poly_start(first, 10);
}

// The box is taken from the vertices alone, which is enough only because the segments between them
// are straight.
PathObj* path_poly_from_points(const PathPoint* points, int32_t n)
{
    PathObj* path = path_wrap_body(path_poly_body_from_points(points, n), PathParam{0.0, 0},
                                   PathParam{static_cast<double>(n - 1), n - 2});
    if (!path)
        return nullptr;
    path_box_of_points(points, n, &path->box);
    return path;
}

// A straight segment cannot leave the box of its ends, so adding the point suffices; the arc
// functions go through segment_added, which considers the whole segment.
PathObj* path_poly_add_vertex(PathObj* path, const PathPoint& point)
{
    if (!path_append_point(path, point))
        return nullptr;
    path->end.t += 1.0;
    path->end.span += 1;
    path_box_add_point(&path->box, point);
    return path;
}

PathObj* path_poly_add_arc_3pt(PathObj* path, const PathPoint& through, const PathPoint& end)
{
    PathPoint last{};
    if (!is_polyline(path) || !last_vertex(path, &last))
        return nullptr;
    // Collinear points or coinciding ends make no arc: refuse rather than
    // lose the segment.
    PathSegment seg{};
    // Tries the arc on a scratch segment first, so a refusal leaves the path untouched.
    path_seg_three_point(last, through, end, &seg);
    if (path_seg_is_straight(seg) || same_point(last, end))
        return nullptr;
    if (!path_append_three_point(path, through, end))
        return nullptr;
    return segment_added(path);
}

// Takes no direction from the caller: the arc leaves the last vertex along the tangent the path
// already has there. On refusal the path is not freed and remains the caller's.
PathObj* path_poly_add_arc_tangent(PathObj* path, const PathPoint& end)
{
    PathPoint last{};
    if (!is_polyline(path) || !last_vertex(path, &last) || same_point(last, end))
        return nullptr;
    if (!path_append_tangent_arc(path, end))
        return nullptr;
    return segment_added(path);
}

PathObj* path_poly_add_arc_dir(PathObj* path, const PathPoint& end, const PathPoint& direction)
{
    PathPoint last{};
    if (!is_polyline(path) || !last_vertex(path, &last) || same_point(last, end))
        return nullptr;
    const double p = path_tol_point();
    // A direction this short in both axes does not define a usable tangent.
    if (std::fabs(direction.x) <= p && std::fabs(direction.y) <= p)
        return nullptr;
    if (!path_append_arc_tangent(path, direction, end))
        return nullptr;
    return segment_added(path);
}

PathObj* path_poly_remove_last(PathObj* path)
{
    if (!path_drop_last_vertex(path))
        return nullptr;
    path->end.t -= 1.0;
    path->end.span -= 1;
    return path;
}

// `i` counts from the path's start span, not from the first vertex of the body.
PathObj* path_poly_segment_path(const PathObj* path, int32_t i)
{
    PathSegView view;
    if (!view.assign(path, i))
        return nullptr;
    // The view is local to this call, so the segment is cloned to give the caller a path of its
    // own.
    return path_clone(view.path());
}

PathObj* path_poly_span_copy(const PathObj* path, int32_t first, int32_t last, const PathParam* start,
                             const PathParam* end)
{
    return path_poly_span_copy(path, first, last, start, end, nullptr);
}

// Copies segments `first` to `last` into a polyline of one block. `start` and `end` are stored
// unchanged, so they must use the copy's numbering, where vertex `first` has parameter 0.
PathObj* path_poly_span_copy(const PathObj* path, int32_t first, int32_t last, const PathParam* start,
                             const PathParam* end, const PathBlockRunEnds* runs)
{
    if (!is_polyline(path) || first < 0 || last < first)
        return nullptr;
    const PathPolyBody* source = path_poly_body_of(path);
    // Segment `last` ends at vertex last + 1, which must exist. The 64-bit sum keeps a huge `last`
    // from overflowing.
    if (static_cast<int64_t>(last) + 2 > poly_body_vertex_count(source))
        return nullptr;
    // One vertex more than segments: first 2 and last 4 take vertices 2 to 5, so n is 4 and the
    // default end is t 3 in span 2.
    const int32_t n = last - first + 2;
    // Every vertex is written below before anything reads it (a body short
    // of any is freed).
    PathPolyBody* body = path_poly_body_new(n, n, PathVertexFill::Unset);
    if (!body)
        return nullptr;
    int32_t written = 0;
    // `offset` is the index of the block's first vertex in the whole polyline. For vertices 2 to 5
    // and five-vertex blocks at offsets 0 and 4, the first block fills entries 0 to 2, and the
    // second writes entry 2 again with the right bulge, then entry 3.
    path_walk::blocks(source, [&](const PathVertexBlock* block, int32_t offset) {
        // A further block begins with the vertex the block before ends
        // with, its bulge the one of the segment after: it is taken last.
        // Only the vertices from `first` to `last + 1` are read.
        const int32_t from = std::max(first - offset, 0);
        const int32_t to = std::min(last + 1 - offset, block->count - 1);
        for (int32_t i = from; i <= to; ++i)
            body->vertices[offset + i - first] = block->vertices[i];
        if (from <= to)
            written = std::max(written, offset + to - first + 1);
        // Goes on while the block ends at or before vertex `last`. One ending exactly at last + 1
        // stops the walk, since the bulge there belongs to a segment outside the copy.
        return offset + block->count <= last + 1;
    });
    // The walk ran out of blocks before covering the range, so the unset remainder must not become
    // a path.
    if (written < n) {
        poly_body_free(body);
        return nullptr;
    }
    PathObj* copy = path_wrap_body(body, start ? *start : PathParam{0.0, 0},
                                   end ? *end : PathParam{static_cast<double>(n - 1), n - 2});
    if (!copy)
        return nullptr;
    path_copy_tag(path, copy);
    // The copy is one block; its box as path_update_box makes it, the
    // source's plain runs read off `runs`.
    const PathPolyBody* one = path_poly_body_of(copy);
    const bool single = path_poly_one_block(source) && path_poly_one_block(one);
    // The runs describe one particular vertex array, so they are used only if that is the source's
    // own. `first` shifts the copy's indices to the source's, and min and max allow for a range
    // that runs backwards. Otherwise the box is computed afresh.
    if (runs && single && runs->vertices == source->vertices &&
        path_poly_box_range_by_runs(one, std::min(copy->start.t, copy->end.t), std::max(copy->start.t, copy->end.t), 0,
                                    *runs, first, &copy->box)) {
        return copy;
    }
    path_update_box(copy);
    return copy;
}

// Appends one independent path per segment to `list`, or to a new list when it is null. A polyline
// with a single vertex yields an empty list, not null. On failure a given list is back to its
// earlier length.
PathList* path_poly_explode(const PathObj* path, PathList* list)
{
    if (!is_polyline(path))
        return nullptr;
    PathList* out = list ? list : path_list_new();
    if (!out)
        return nullptr;
    const int32_t before = out->count;
    // Bounded by the segments that exist, whatever the end span says.
    const int64_t last = static_cast<int64_t>(poly_body_vertex_count(path_poly_body_of(path))) - 2;
    for (int32_t i = 0;; ++i) {
        const int64_t j = static_cast<int64_t>(path->start.span) + i;
        if (j > path->end.span || j > last)
            break;
        PathObj* piece = path_poly_segment_path(path, i);
        if (!piece || !path_list_append(out, piece)) {
            path_free(piece);
            // Take back what this call added.
            while (out->count > before) {
                // The path has to be freed through the tail node before the pop removes that node.
                path_free(static_cast<PathObj*>(out->tail->data));
                path_list_pop_tail(out);
            }
            if (!list)
                path_list_delete(out);
            return nullptr;
        }
    }
    return out;
}

// Order 2 makes the curve run straight from point to point, with the caller's knots as parameters.
// The body holds n + 2 knots, and the path runs from knots[1] to knots[n].
PathObj* path_spline_from_points(const PathPoint* points, int32_t n, const double* knots)
{
    if (!points || n < 2)
        return nullptr;
    PathSplineBody* body = path_spline_body_new(n, 2);
    if (!body)
        return nullptr;
    path_spline_set_points(points, body);
    path_spline_set_knots(knots, body);
    return path_spline_path(body, PATH_SPLINE);
}
