#include "core/geometry/path/curve/PathLineArc.h"

#include <cmath>
#include <limits>

#include "core/geometry/path/curve/PathSegFlatten.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A spline body with room for `count` control points of `order`, marks not
// computed, no offset; null (nothing kept) when memory runs out.
PathSplineBody* new_spline_body(int32_t count, int32_t order)
{
    auto* body = static_cast<PathSplineBody*>(path_mem_alloc(sizeof(PathSplineBody)));
    if (!body)
        return nullptr;
    // Three doubles for each control point: x, y and weight. The knot vector below needs count +
    // order entries.
    body->control = static_cast<double*>(path_mem_alloc(sizeof(double) * 3 * static_cast<std::size_t>(count)));
    body->knots = static_cast<double*>(path_mem_alloc(sizeof(double) * static_cast<std::size_t>(count + order)));
    body->marks = nullptr;
    body->offset = 0.0;
    body->count = count;
    body->order = order;
    body->mark_count = -1;
    // All fields are set before this test, so the release function sees a fully written body even
    // when one of the two arrays is null.
    if (!body->control || !body->knots) {
        spline_body_free(body);
        return nullptr;
    }
    return body;
}

// Compares each axis by itself, so two points that differ by the full tolerance in both x and y
// still count as equal.
bool within_point_tol(const PathPoint& a, const PathPoint& b)
{
    const double p = path_tol_point();
    return std::fabs(a.x - b.x) <= p && std::fabs(a.y - b.y) <= p;
}

// The stored arc, or its complement, and the local parameter for arc
// parameter t (t <= 0 is 0; past 1 onto the complement, at most 2).
PathSegment arc_piece(const PathArcBody& body, double t, double* u)
{
    if (t <= 0.0) {
        *u = 0.0;
        return body.seg;
    }
    // The joint t = 1 belongs to the stored arc; the complement begins just past it. For example t
    // = 1.25 gives the complement at u = 0.25, and t = 2.7 is held at u = 1.
    if (t <= 1.0) {
        *u = t;
        return body.seg;
    }
    PathSegment comp;
    // Without a complement, any t past 1 stays at the end of the stored segment.
    if (!path_seg_complement(body.seg, &comp)) {
        *u = 1.0;
        return body.seg;
    }
    *u = (t < 2.0 ? t : 2.0) - 1.0;
    return comp;
}

PathArcBody* new_arc_body()
{
    return arc_body_alloc();
}

// A new arc body filled by the setter; null when memory runs out.
template <typename Set>
PathArcBody* new_arc_body_set(Set set)
{
    // The setter runs only on a body that was allocated, so anything else it writes, such as an
    // end parameter, is left untouched when memory runs out.
    PathArcBody* body = new_arc_body();
    if (!body)
        return nullptr;
    set(body);
    return body;
}

// A new arc body holding the segment; null when memory runs out.
PathArcBody* new_arc_body(const PathSegment& seg, uint8_t degenerate)
{
    PathArcBody* body = arc_body_alloc();
    if (!body)
        return nullptr;
    body->seg = seg;
    body->degenerate = degenerate;
    return body;
}

// Substitute radii of zero-radius arcs and circles: large enough for a well
// formed segment, so that its centre can still be computed.
double degenerate_arc_radius(double sweep)
{
    // A chord is 2 r sin(sweep / 2), so dividing by the sine keeps the chord at 0.1 times the
    // point factor: a sweep of pi gives radius 0.05 and a sweep of pi / 3 gives 0.1, in units of
    // that factor. The floor of 0.01 stops the radius at 5 such units when the sine nears zero, as
    // for a tiny sweep or a full turn.
    const double s = std::fabs(std::sin(sweep / 2.0));
    return path_tol_get_point_factor() * 0.05 / (s > 0.01 ? s : 0.01);
}

double degenerate_circle_radius()
{
    return path_tol_get_point_factor() * 0.1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

PathLineBody* path_line_body_new(const PathPoint& p0, const PathPoint& p1)
{
    PathLineBody* body = line_body_alloc();
    if (!body)
        return nullptr;
    body->p0 = p0;
    body->p1 = p1;
    return body;
}

// The caller's array must hold n + 1 entries: the point, then n derivatives. Those from the second
// on are zero because a line is linear in t. A negative n or a null array writes nothing and still
// counts as success.
bool path_line_derivs(const PathLineBody& body, double t, int32_t n, PathPoint* out)
{
    if (n < 0 || !out)
        return true;
    PathPoint p, d;
    path_line_eval(body, t, &p, &d);
    out[0] = p;
    if (n >= 1)
        out[1] = d;
    for (int32_t i = 2; i <= n; ++i)
        out[i] = PathPoint{0.0, 0.0};
    return true;
}

namespace {

// Parameter of the foot of the perpendicular from q on the unbounded line. With the line from (0,
// 0) to (4, 0) and q = (6, 3) it is 24 / 16 = 1.5, beyond the end; callers do their own range
// test.
double line_param(const PathLineBody& body, const PathPoint& q)
{
    const double dx = body.p1.x - body.p0.x;
    const double dy = body.p1.y - body.p0.y;
    const double p = path_tol_point();
    // A line no longer than the tolerance on both axes has no usable direction, and dividing by
    // its squared length could divide by zero.
    if (std::fabs(dx) <= p && std::fabs(dy) <= p)
        return 0.0;
    return ((q.x - body.p0.x) * dx + (q.y - body.p0.y) * dy) / (dx * dx + dy * dy);
}

}  // namespace

// The parameter and foot are written even when the foot lies outside the range; only the result
// tells the two cases apart. For a foot at t = 1.5 and a range of 0 to 1 the caller gets 1.5 and
// false.
bool path_line_project(const PathLineBody& body, double t0, double t1, const PathPoint& q, PathParam* param,
                       PathPoint* foot)
{
    const double t = line_param(body, q);
    if (foot)
        path_line_eval(body, t, foot, nullptr);
    if (param)
        *param = PathParam{t, 1};
    const double w = path_tol_base();
    return t >= t0 - w && t <= t1 + w;
}

bool path_line_locate(const PathLineBody& body, double t0, double t1, const PathPoint& q, double dist, PathParam* param,
                      double* distance)
{
    const double t = line_param(body, q);
    const double m = std::fmax(std::fabs(body.p1.x - body.p0.x), std::fabs(body.p1.y - body.p0.y));
    // Turns the distance into a slack on t. The longer axis extent stands in for the length: a
    // line spanning 4 by 3 with dist = 1 gets 0.25, where the true length of 5 would give 0.2. A
    // line of zero extent gets infinite slack, so only the distance test decides.
    const double g = m > 0.0 ? dist / m : std::numeric_limits<double>::infinity();
    PathPoint foot;
    path_line_eval(body, t, &foot, nullptr);
    const double d = std::hypot(foot.x - q.x, foot.y - q.y);
    // Unlike the projection, a miss leaves both outputs untouched. The negated form also turns a
    // NaN into a miss.
    if (!(t >= t0 - g && t <= t1 + g && d <= dist))
        return false;
    if (param)
        *param = PathParam{t, 1};
    if (distance)
        *distance = d;
    return true;
}

// The length is signed: it comes out negative when t1 is below t0, whereas path_arc_length swaps
// its limits first.
double path_line_length(const PathLineBody& body, double t0, double t1)
{
    return std::hypot(body.p1.x - body.p0.x, body.p1.y - body.p0.y) * (t1 - t0);
}

PathBox* path_line_box(const PathLineBody& body, double t0, double t1, PathBox* out)
{
    PathPoint a, b;
    path_line_eval(body, t0, &a, nullptr);
    path_line_eval(body, t1, &b, nullptr);
    // The first point starts the box and the second extends it, so the order matters. Two points
    // are enough, as a straight piece has its extremes at its ends.
    path_box_of_point(out, a);
    path_box_add_point(out, b);
    return out;
}

void path_line_translate(const PathLineBody& body, const PathPoint& v, PathLineBody* out)
{
    // The result is built in a local and copied at the end, so out may be the same object as body.
    // The line transforms below keep to the same rule.
    const PathLineBody r{{body.p0.x + v.x, body.p0.y + v.y}, {body.p1.x + v.x, body.p1.y + v.y}};
    *out = r;
}

void path_line_scale(const PathLineBody& body, const PathPoint& centre, double f, PathLineBody* out)
{
    // Scaling about a centre is f * p + (1 - f) * centre. With f = 3 and a centre at x = 2, a
    // point at x = 3 goes to 9 - 4 = 5, and the centre itself stays at 6 - 4 = 2.
    const double ox = (1.0 - f) * centre.x;
    const double oy = (1.0 - f) * centre.y;
    const PathLineBody r{{f * body.p0.x + ox, f * body.p0.y + oy}, {f * body.p1.x + ox, f * body.p1.y + oy}};
    *out = r;
}

void path_line_rotate(const PathLineBody& body, const PathPoint& centre, double c, double s, PathLineBody* out)
{
    PathLineBody r;
    path_point_rotate_cs(body.p0, centre, c, s, &r.p0);
    path_point_rotate_cs(body.p1, centre, c, s, &r.p1);
    *out = r;
}

void path_line_mirror(const PathLineBody& body, const PathPoint& line_point, const PathPoint& normal, PathLineBody* out)
{
    PathLineBody r;
    path_point_mirror(body.p0, line_point, normal, &r.p0);
    path_point_mirror(body.p1, line_point, normal, &r.p1);
    *out = r;
}

void path_line_transform(const PathLineBody& body, const PathMatrix& m, PathLineBody* out)
{
    PathLineBody r;
    path_matrix_apply(body.p0, m, &r.p0);
    path_matrix_apply(body.p1, m, &r.p1);
    *out = r;
}

PathSplineBody* path_line_to_spline(const PathLineBody& body)
{
    PathSplineBody* s = new_spline_body(2, 2);
    if (!s)
        return nullptr;
    // Two control points of weight 1 and order 2 need four knots. The doubled end knots make the
    // curve start and end on the control points, and its parameter is the line's own t.
    const double control[6] = {body.p0.x, body.p0.y, 1.0, body.p1.x, body.p1.y, 1.0};
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 6; ++i)
        s->control[i] = control[i];
    for (int i = 0; i < 4; ++i)
        s->knots[i] = knots[i];
    return s;
}

bool path_line_offset(const PathLineBody& body, double r, PathLineBody* out)
{
    const double dx = body.p1.x - body.p0.x;
    const double dy = body.p1.y - body.p0.y;
    const double len = std::hypot(dx, dy);
    // A line of zero length has no normal; out is left as it was.
    if (!(len > 0.0))
        return false;
    // The shift is r times the unit vector (dy, -dx) / len. A line from (0, 0) to (2, 0) with r =
    // 1 moves by (0, -1), and a negative r moves it to the other side.
    const double nx = r * dy / len;
    const double ny = -r * dx / len;
    const PathLineBody o{{body.p0.x + nx, body.p0.y + ny}, {body.p1.x + nx, body.p1.y + ny}};
    *out = o;
    return true;
}

bool path_line_flatten(const PathLineBody& body, double a, double b, PathPoint* points, PathParam* params,
                       int32_t capacity, int32_t* index, double* stop)
{
    const double w = path_tol_base();
    PathPoint pa, pb;
    // Near the natural ends the stored points are taken as they are, so a run from 0 to 1 gives
    // exactly p0 and p1 with no rounding from the evaluation.
    if (std::fabs(a) <= w)
        pa = body.p0;
    else
        path_line_eval(body, a, &pa, nullptr);
    if (std::fabs(b - 1.0) <= w)
        pb = body.p1;
    else
        path_line_eval(body, b, &pb, nullptr);
    const double ts[2] = {a, b};
    const PathPoint ps[2] = {pa, pb};
    // Points go out in the order a, b, which serves either direction without a flag. path_flatten
    // starts with an index of 0 and room for at least two points, so both always fit when called
    // from there.
    for (int i = 0; i < 2; ++i) {
        if (*index >= capacity) {
            if (stop)
                *stop = ts[i];
            return false;
        }
        points[*index] = ps[i];
        if (params)
            params[*index] = PathParam{ts[i], 1};
        ++*index;
    }
    if (stop)
        *stop = b;
    return true;
}

// ---------------------------------------------------------------------------
// Arcs: queries
// ---------------------------------------------------------------------------

bool path_arc_is_degenerate(const PathArcBody& body)
{
    return body.degenerate != 0;
}

bool path_arc_eval(const PathArcBody& body, double t, PathPoint* point, PathPoint* deriv)
{
    double u = 0.0;
    const PathSegment seg = arc_piece(body, t, &u);
    PathPoint p{}, d{};
    path_seg_eval(seg, u, &p, &d);
    if (body.degenerate)
        path_seg_centre(body.seg, &p);
    if (point)
        *point = p;
    if (deriv)
        *deriv = d;
    return true;
}

bool path_arc_derivs(const PathArcBody& body, double t, int32_t n, PathPoint* out)
{
    if (n < 0 || !out)
        return true;
    // Here a degenerate arc is a constant point, so each derivative asked for is zero.
    if (body.degenerate) {
        path_seg_centre(body.seg, &out[0]);
        for (int32_t i = 1; i <= n; ++i)
            out[i] = PathPoint{0.0, 0.0};
        return true;
    }
    double u = 0.0;
    const PathSegment seg = arc_piece(body, t, &u);
    // The local parameter is t or t - 1, both with slope 1, so derivatives on the complement need
    // no rescaling.
    return path_seg_derivs(seg, u, n, out);
}

bool path_arc_point(const PathArcBody& body, double t, PathPoint* point)
{
    if (body.degenerate) {
        path_seg_centre(body.seg, point);
        return true;
    }
    // The stored arc without a copy of it; the complement as arc_piece makes it.
    if (t <= 1.0)
        return path_seg_eval(body.seg, t <= 0.0 ? 0.0 : t, point, nullptr);
    double u = 0.0;
    const PathSegment seg = arc_piece(body, t, &u);
    return path_seg_eval(seg, u, point, nullptr);
}

double path_arc_length(const PathArcBody& body, double t0, double t1)
{
    if (body.degenerate)
        return 0.0;
    // Swapped limits give the same length, so the result does not depend on the direction of the
    // range.
    if (t1 < t0) {
        const double x = t0;
        t0 = t1;
        t1 = x;
    }
    if (path_seg_is_straight(body.seg)) {
        // No complementary arc: the range ends at the stored end.
        PathSegment sub;
        path_seg_sub(body.seg, t0 < 0.0 ? 0.0 : t0, t1 > 1.0 ? 1.0 : t1, &sub);
        return path_seg_length(sub);
    }
    // Arc length is radius times swept angle, which is why the straight segment had to be dealt
    // with before this.
    return path_seg_radius(body.seg) * path_arc_sweep(body, t0, t1);
}

PathBox* path_arc_box(const PathArcBody& body, double t0, double t1, PathBox* out)
{
    PathPoint c;
    if (body.degenerate) {
        path_seg_centre(body.seg, &c);
        path_box_of_point(out, c);
        return out;
    }
    // As long as the range ends on the stored arc, to within tolerance, the segment's own box is
    // used, with t1 held at 1.
    if (t1 <= 1.0 + path_tol_base() || path_seg_is_straight(body.seg))
        return path_seg_box(body.seg, t0, t1 <= 1.0 ? t1 : 1.0, out);
    path_seg_centre(body.seg, &c);
    const double r = path_seg_radius(body.seg);
    // Once the range reaches onto the complement the box is built from the centre and radius
    // alone. It does not depend on t0 and t1, so it may be larger than the part asked for.
    path_box_around(out, &c, 2.0 * r, 2.0 * r);
    return out;
}

// Collects candidates on the stored arc and, if the range passes t = 1, on the complement, then
// keeps the nearer one. When there is no candidate the midpoint parameter is reported, and the
// result is true only if q lies at the centre. Hence t can be written even when the answer is
// false, so callers must look at the result before using it.
bool path_arc_project(const PathArcBody& body, double a, double b, const PathPoint& q, double* t, PathPoint* foot)
{
    const double w = path_tol_base();
    PathPoint centre;
    path_seg_centre(body.seg, &centre);
    if (body.degenerate) {
        // One point: it is the nearest whatever Q is.
        if (t)
            *t = 0.5 * (a + b);
        if (foot)
            *foot = centre;
        return true;
    }
    auto in_range = [&](double x) { return x >= a - w && x <= b + w; };

    bool have1 = false, have2 = false;
    double t1 = 0.0, t2 = 0.0;
    PathPoint f1{}, f2{};
    if (b <= 1.0) {
        // The range stays on the stored arc.
        if (path_seg_project_param(body.seg, q, &t1) == PATH_SEG_PROJ_FOUND) {
            if (t)
                *t = t1;
            // The projection exists but falls outside the range: t keeps that value, foot is not
            // written, and the centre rule is not tried.
            if (!in_range(t1))
                return false;
            if (foot)
                path_seg_eval(body.seg, t1, foot, nullptr);
            return true;
        }
    } else {
        // A parameter of the stored arc's curve past 1 names a point of the
        // complementary arc, not the arc path's point at that parameter (and
        // a negative one on the complement a point of the stored arc): only
        // parameters on each piece itself are candidates.
        if (a < 1.0 && path_seg_project_param(body.seg, q, &t1) == PATH_SEG_PROJ_FOUND && in_range(t1) &&
            t1 <= 1.0 + w) {
            have1 = true;
            path_seg_eval(body.seg, t1, &f1, nullptr);
        }
        // Parameters on the complement are local, from 0 to 1, so 1 is added before they are
        // compared with the range or returned: t2 = 0.25 stands for t = 1.25.
        PathSegment comp;
        if (path_seg_complement(body.seg, &comp) && path_seg_project_param(comp, q, &t2) == PATH_SEG_PROJ_FOUND &&
            t2 >= -w && t2 <= 1.0 - w && in_range(t2 + 1.0)) {
            have2 = true;
            path_seg_eval(comp, t2, &f2, nullptr);
        }
    }
    // Near the joint both pieces can offer a foot. The comparison is strict, so at equal distance
    // the stored arc wins.
    if (have1 && have2) {
        if (path_point_dist(f2, q) < path_point_dist(f1, q))
            have1 = false;
        else
            have2 = false;
    }
    if (have1) {
        if (t)
            *t = t1;
        if (foot)
            *foot = f1;
        return true;
    }
    if (have2) {
        if (t)
            *t = t2 + 1.0;
        if (foot)
            *foot = f2;
        return true;
    }
    // Centre rule: from the centre every point of the arc is equally near.
    if (t)
        *t = 0.5 * (a + b);
    // With a range of 0 to 2, a point at the centre gets t = 1 and the foot at that parameter. A
    // point away from the centre that found no candidate is a miss.
    if (!within_point_tol(q, centre))
        return false;
    if (foot)
        path_arc_eval(body, 0.5 * (a + b), foot, nullptr);
    return true;
}

bool path_arc_locate(const PathArcBody& body, double t0, double t1, const PathPoint& q, double dist, PathParam* param,
                     double* distance)
{
    const double w = path_tol_base();
    if (body.degenerate) {
        PathPoint c;
        path_seg_centre(body.seg, &c);
        // The sum of the axis offsets is never less than the straight distance, so a distance
        // reported here is at most dist.
        if (std::fabs(q.x - c.x) + std::fabs(q.y - c.y) > dist)
            return false;
        if (param)
            *param = PathParam{0.5, 0};
        if (distance)
            *distance = std::hypot(q.x - c.x, q.y - c.y);
        return true;
    }
    double t = 0.0, d = 0.0;
    // The stored arc is tried first and a hit there is final; the complement is not searched for
    // something nearer.
    if (path_seg_project_near(body.seg, q, dist, &t, &d) && t >= t0 - w && t <= t1 + w) {
        // Truncation rather than rounding down keeps a t slightly below 0, which the tolerance
        // lets through, in span 0 instead of span -1.
        if (param)
            *param = PathParam{t, static_cast<int32_t>(std::trunc(t))};
        if (distance)
            *distance = d;
        return true;
    }
    PathSegment comp;
    // The complement matters only when the range goes past the joint by more than the tolerance.
    // Its local parameter is moved up by 1 before the range test, so the reported span comes out
    // as 1 for t from 1 up to just below 2.
    if (t1 > 1.0 + w && path_seg_complement(body.seg, &comp) && path_seg_project_near(comp, q, dist, &t, &d)) {
        t += 1.0;
        if (t >= t0 - w && t <= t1 + w) {
            if (param)
                *param = PathParam{t, static_cast<int32_t>(std::trunc(t))};
            if (distance)
                *distance = d;
            return true;
        }
    }
    return false;
}

bool path_arc_curvature(const PathArcBody& body, double* out)
{
    // A point has no curvature: the answer is false and out is not written.
    if (body.degenerate)
        return false;
    if (out)
        *out = path_seg_curvature(body.seg);
    return true;
}

PathPoint* path_arc_body_centre(const PathArcBody& body, PathPoint* out)
{
    return path_seg_centre(body.seg, out);
}

bool path_arc_body_radius(const PathArcBody& body, double* out)
{
    const double r = body.degenerate ? 0.0 : path_seg_radius(body.seg);
    if (out)
        *out = r;
    return r >= 0.0;
}

// Zero means no direction, the answer for an arc that is only a point.
int32_t path_arc_body_direction(const PathArcBody& body)
{
    return body.degenerate ? 0 : path_seg_direction(body.seg);
}

double path_arc_body_bulge(const PathArcBody& body)
{
    return body.degenerate ? 0.0 : body.seg.bulge;
}

double path_arc_body_sweep(const PathArcBody& body, double t0, double t1)
{
    return body.degenerate ? 0.0 : path_arc_sweep(body, t0, t1);
}

int32_t path_arc_body_bezier_net(const PathArcBody& body, bool full_circle, double* out)
{
    // The net is computed even for a degenerate arc, because its point count is still needed; the
    // points are then overwritten. The buffer must hold three doubles for each point.
    const int32_t n = path_seg_bezier_net(body.seg, full_circle, out);
    if (body.degenerate) {
        // The arc stands for its centre: a net of one repeated point.
        PathPoint c;
        path_seg_centre(body.seg, &c);
        for (int32_t i = 0; i < n; ++i) {
            out[3 * i] = c.x;
            out[3 * i + 1] = c.y;
            out[3 * i + 2] = 1.0;
        }
    }
    return n;
}

PathSplineBody* path_arc_to_spline(const PathArcBody& body, bool full_circle)
{
    // Room for nine control points of three doubles, the largest net that the knot tables below
    // provide for.
    double net[27];
    const int32_t n = path_arc_body_bezier_net(body, full_circle, net);
    PathSplineBody* s = new_spline_body(n, 3);
    if (!s)
        return nullptr;
    for (int32_t i = 0; i < 3 * n; ++i)
        s->control[i] = net[i];
    // An order of 3 needs n + 3 knots, hence 6, 8 or 12 entries for 3, 5 or 9 points. Doubled
    // inner knots mark the joints between quadratic pieces. The nine-point table runs from 0 to 2
    // with a joint at 1, matching the arc's own parameter range for a whole circle.
    static const double k3[6] = {0, 0, 0, 1, 1, 1};
    static const double k5[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    static const double k9[12] = {0, 0, 0, 0.5, 0.5, 1, 1, 1.5, 1.5, 2, 2, 2};
    const double* k = n == 3 ? k3 : (n == 5 ? k5 : k9);
    for (int32_t i = 0; i < n + 3; ++i)
        s->knots[i] = k[i];
    return s;
}

PathArcBody* path_arc_complement_body(const PathArcBody& body)
{
    PathSegment comp;
    // Null therefore has two causes: the segment has no complement, or memory ran out.
    if (!path_seg_complement(body.seg, &comp))
        return nullptr;
    return new_arc_body(comp, body.degenerate);
}

// ---------------------------------------------------------------------------
// Arcs: transforms
// ---------------------------------------------------------------------------

void path_arc_body_translate(const PathArcBody& body, const PathPoint& v, PathArcBody* out)
{
    // The flag is read before out is written, so it survives when out is the same object as body.
    // The arc transforms that follow do likewise, and they copy the flag without judging the new
    // size again.
    const uint8_t deg = body.degenerate;
    path_seg_translate(body.seg, v, &out->seg);
    out->degenerate = deg;
}

void path_arc_body_scale(const PathArcBody& body, const PathPoint& centre, double f, PathArcBody* out)
{
    const uint8_t deg = body.degenerate;
    // The segment call takes the shift (1 - f) * centre rather than the centre, the same term as
    // in path_line_scale.
    path_seg_scale(body.seg, PathPoint{(1.0 - f) * centre.x, (1.0 - f) * centre.y}, f, &out->seg);
    out->degenerate = deg;
}

void path_arc_body_rotate(const PathArcBody& body, const PathPoint& centre, double c, double s, PathArcBody* out)
{
    const uint8_t deg = body.degenerate;
    path_seg_rotate(body.seg, centre, c, s, &out->seg);
    out->degenerate = deg;
}

void path_arc_body_mirror(const PathArcBody& body, const PathPoint& line_point, const PathPoint& normal,
                          PathArcBody* out)
{
    const uint8_t deg = body.degenerate;
    path_seg_mirror(body.seg, line_point, normal, &out->seg);
    out->degenerate = deg;
}

bool path_arc_body_transform(const PathArcBody& body, const PathMatrix& m, PathArcBody* out)
{
    const uint8_t deg = body.degenerate;
    // When the segment cannot be transformed, the flag in out is left as it was.
    if (!path_seg_transform(body.seg, m, &out->seg))
        return false;
    out->degenerate = deg;
    return true;
}

// ---------------------------------------------------------------------------
// Arcs: construction
// ---------------------------------------------------------------------------

bool path_arc_body_make(PathArcBody* out, const PathPoint& centre, double r, double start_angle, double sweep,
                        int32_t direction, double* end_t)
{
    const bool degenerate = std::fabs(r) <= path_tol_point();
    if (degenerate)
        r = degenerate_arc_radius(sweep);
    double end = 1.0;
    // With a full turn both end points would coincide and tan(sweep / 4) would be taken at pi / 2,
    // where it has no finite value. Halving gives a bulge of tan(pi / 4) = 1, and end = 2 brings
    // in the complement as the other half.
    if (sweep >= kTwoPi - path_tol_base()) {
        // A whole circle is stored as its first half and runs on to t = 2.
        sweep = kTwoPi / 2.0;
        end = 2.0;
    }
    const double a1 = direction == 1 ? start_angle + sweep : start_angle - sweep;
    out->seg.p0 = PathPoint{centre.x + r * std::cos(start_angle), centre.y + r * std::sin(start_angle)};
    out->seg.p1 = PathPoint{centre.x + r * std::cos(a1), centre.y + r * std::sin(a1)};
    // The bulge is the tangent of a quarter of the sweep, with a sign for the direction. A quarter
    // turn from angle 0 with r = 2 about the origin and direction 1 gives p0 = (2, 0), p1 = (0, 2)
    // and a bulge of about 0.414; with another direction p1 is (0, -2) and the bulge is negative.
    const double bulge = std::tan(sweep / 4.0);
    out->seg.bulge = direction == 1 ? bulge : -bulge;
    out->degenerate = degenerate ? 1 : 0;
    if (end_t)
        *end_t = end;
    return true;
}

PathArcBody* path_arc_body_new(const PathPoint& centre, double r, double start_angle, double sweep, int32_t direction,
                               double* end_t)
{
    return new_arc_body_set(
        [&](PathArcBody* body) { path_arc_body_make(body, centre, r, start_angle, sweep, direction, end_t); });
}

// Stores only half of the circle and reports no end parameter, so a caller that wants the whole
// circle has to end its path at t = 2.
bool path_circle_body_set(PathArcBody* out, const PathPoint& centre, double r)
{
    const bool degenerate = std::fabs(r) <= path_tol_point();
    path_seg_half_circle(centre, degenerate ? degenerate_circle_radius() : r, &out->seg);
    out->degenerate = degenerate ? 1 : 0;
    return true;
}

PathArcBody* path_circle_body_new(const PathPoint& centre, double r)
{
    return new_arc_body_set([&](PathArcBody* body) { path_circle_body_set(body, centre, r); });
}

bool path_circle_body_set_through(PathArcBody* out, const PathPoint& centre, const PathPoint& point)
{
    if (within_point_tol(point, centre))
        return path_circle_body_set(out, centre, 0.0);
    path_seg_semicircle(centre, point, &out->seg);
    out->degenerate = 0;
    return true;
}

PathArcBody* path_circle_body_new_through(const PathPoint& centre, const PathPoint& point)
{
    return new_arc_body_set([&](PathArcBody* body) { path_circle_body_set_through(body, centre, point); });
}

PathArcBody* path_arc_body_three_point(const PathPoint& p0, const PathPoint& q, const PathPoint& p1)
{
    PathSegment seg;
    path_seg_three_point(p0, q, p1, &seg);
    // No arc body is made when the segment comes out straight or when its ends coincide; null here
    // does not have to mean lack of memory.
    if (path_seg_is_straight(seg) || within_point_tol(p0, p1))
        return nullptr;
    return new_arc_body(seg, 0);
}

PathArcBody* path_arc_body_from_centre(const PathPoint& centre, const PathPoint& p0, const PathPoint& p1,
                                       int32_t direction, double* end_t)
{
    // Coinciding ends are taken as a whole circle through p0, so the end parameter is 2 instead of
    // 1. In both branches end_t is written only when a body is returned.
    if (within_point_tol(p0, p1)) {
        PathArcBody* body = path_circle_body_new_through(centre, p0);
        if (body && end_t)
            *end_t = 2.0;
        return body;
    }
    PathSegment seg;
    if (!path_seg_from_centre(p0, p1, centre, direction, &seg))
        return nullptr;
    PathArcBody* body = new_arc_body(seg, 0);
    if (!body)
        return nullptr;
    if (end_t)
        *end_t = 1.0;
    return body;
}

PathArcBody* path_arc_body_from_tangent(const PathPoint& p0, const PathPoint& tangent, const PathPoint& p1)
{
    const double p = path_tol_point();
    // The tangent is measured against the point tolerance on each axis, so its length matters as
    // well as its direction: a very short one is refused.
    if (within_point_tol(p0, p1) || (std::fabs(tangent.x) <= p && std::fabs(tangent.y) <= p))
        return nullptr;
    PathSegment seg;
    if (!path_seg_from_tangent(p0, tangent, p1, &seg))
        return nullptr;
    return new_arc_body(seg, 0);
}

PathArcBody* path_arc_body_from_end_tangent(const PathPoint& p0, const PathPoint& p1, const PathPoint& end_tangent)
{
    // Solves the mirrored problem: an arc that leaves p1 against the end tangent and arrives at
    // p0. Reversing the segment then makes it run from p0 to p1 and arrive along end_tangent.
    PathArcBody* body = path_arc_body_from_tangent(p1, PathPoint{-end_tangent.x, -end_tangent.y}, p0);
    if (body)
        path_seg_reverse(body->seg, &body->seg);
    return body;
}

// ---------------------------------------------------------------------------
// Arcs: offsets and flattening
// ---------------------------------------------------------------------------

bool path_arc_body_offset(const PathArcBody& body, double r, PathArcBody* out)
{
    const double p = path_tol_point();
    // Works from a copy, because out may be the same object as body and the source segment is
    // still needed after the offset has been computed.
    const PathArcBody src = body;
    if (src.degenerate) {
        // A point moved by nothing stays the point.
        if (std::fabs(r) <= p) {
            *out = src;
            return true;
        }
        // Moving a point by a real distance gives a real arc, so the flag is cleared.
        path_seg_offset_degenerate(src.seg, r, &out->seg);
        out->degenerate = 0;
        return true;
    }
    // With coinciding end points the offset is refused, and out stays as it was.
    if (std::fabs(src.seg.p1.x - src.seg.p0.x) <= p && std::fabs(src.seg.p1.y - src.seg.p0.y) <= p)
        return false;
    PathSegment o;
    const bool keeps_sense = path_seg_offset(src.seg, r, &o);
    // A straight segment is accepted without a radius test. A curved one must keep its sense and a
    // radius above the tolerance: radius 5 moved inward by 5 leaves 0 and becomes a point, and the
    // source segment is then kept so that its centre can still be computed.
    if (path_seg_is_straight(src.seg) || (keeps_sense && path_seg_radius(o) > p)) {
        out->seg = o;
        out->degenerate = 0;
    } else {
        // Shrunk to nothing: the arc stands for its centre.
        out->seg = src.seg;
        out->degenerate = 1;
    }
    return true;
}

bool path_arc_flatten(const PathArcBody& body, double a, double b, double tol, bool forward, PathPoint* points,
                      PathParam* params, int32_t capacity, int32_t* index, double* stop)
{
    const double w = path_tol_base();
    // Starts as the incoming parameter, so if no flattening step changes it the caller sees a
    // cursor that has not moved, which path_flatten uses to end the walk.
    double resume = a;
    if (body.degenerate) {
        PathPoint c;
        path_seg_centre(body.seg, &c);
        // A point-like arc still yields a first and a last point, both at the centre, so the walk
        // gets from a to b.
        const double ts[2] = {a, b};
        const int32_t spans[2] = {0, b > 1.0 ? 1 : 0};
        for (int i = 0; i < 2; ++i) {
            if (*index >= capacity) {
                if (stop)
                    *stop = ts[i];
                return false;
            }
            points[*index] = c;
            if (params)
                params[*index] = PathParam{ts[i], spans[i]};
            ++*index;
        }
        if (stop)
            *stop = b;
        return true;
    }

    PathSegment comp;
    const bool has_comp = path_seg_complement(body.seg, &comp) != nullptr;
    // A straight arc has nothing past its end.
    if (!has_comp) {
        a = a > 1.0 ? 1.0 : a;
        b = b > 1.0 ? 1.0 : b;
    }
    // Brings a local parameter back into the piece when the tolerance or the subtraction of 1 has
    // put it slightly outside.
    auto clamp01 = [](double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); };
    bool done;
    // There are three cases: the range lies on the stored arc, crosses the joint, or lies on the
    // complement. From 0.5 to 1.75 the stored arc is flattened over 0.5 to 1 and the complement
    // over 0 to 0.75. A start within tolerance of 1 goes straight to the complement, which avoids
    // an empty piece on the stored arc.
    if (forward) {
        if (b <= 1.0 + w) {
            done = path_seg_flatten(body.seg, clamp01(a), clamp01(b), 0, tol, true, points, params, capacity, index,
                                    &resume);
        } else if (a < 1.0 - w) {
            done = path_seg_flatten(body.seg, clamp01(a), 1.0, 0, tol, true, points, params, capacity, index, &resume);
            // The second piece is started only if the first was finished. Otherwise the buffer is
            // full, and the caller comes back with the parameter in resume.
            if (done) {
                --*index;  // the complement starts where the arc ends
                done = path_seg_flatten(comp, 0.0, clamp01(b - 1.0), 1, tol, true, points, params, capacity, index,
                                        &resume);
            }
        } else {
            done = path_seg_flatten(comp, clamp01(a - 1.0), clamp01(b - 1.0), 1, tol, true, points, params, capacity,
                                    index, &resume);
        }
    } else {
        // Going backward a is the upper end, so the cases are chosen by a and the pieces come in
        // reverse order, complement first. The segment calls still get the lower parameter first,
        // with the flag turning the output round.
        if (a <= 1.0 + w) {
            done = path_seg_flatten(body.seg, clamp01(b), clamp01(a), 0, tol, false, points, params, capacity, index,
                                    &resume);
        } else if (b < 1.0 - w) {
            done =
                path_seg_flatten(comp, 0.0, clamp01(a - 1.0), 1, tol, false, points, params, capacity, index, &resume);
            if (done) {
                // Gives up the slot of the joint point, which the stored arc writes again as its
                // own first point, so it does not appear twice.
                --*index;
                done = path_seg_flatten(body.seg, clamp01(b), 1.0, 0, tol, false, points, params, capacity, index,
                                        &resume);
            }
        } else {
            done = path_seg_flatten(comp, clamp01(b - 1.0), clamp01(a - 1.0), 1, tol, false, points, params, capacity,
                                    index, &resume);
        }
    }
    if (stop)
        *stop = resume;
    return done;
}

// ---------------------------------------------------------------------------
// Corners
// ---------------------------------------------------------------------------

namespace {

// dir0 at t = 0, dir1 at t = 1; null elsewhere.
const PathPoint* corner_direction(const PathCornerBody& body, double t)
{
    const double w = path_tol_base();
    if (std::fabs(t) <= w)
        return &body.dir0;
    if (std::fabs(t - 1.0) <= w)
        return &body.dir1;
    return nullptr;
}

}  // namespace

// The corner point is the answer for every t. A direction exists only at t = 0 and t = 1, within
// tolerance, so asking for a derivative in between gives false although the point has been
// written.
bool path_corner_eval(const PathCornerBody& body, double t, PathPoint* point, PathPoint* deriv)
{
    const PathPoint* d = corner_direction(body, t);
    const PathCornerBody b = body;
    if (point)
        *point = b.point;
    if (!deriv)
        return true;
    if (!d)
        return false;
    *deriv = *d;
    return true;
}

bool path_corner_derivs(const PathCornerBody& body, double t, int32_t n, PathPoint* out)
{
    if (n < 0 || !out)
        return true;
    // The direction pointer below refers to this copy, so writing to out cannot change the value
    // before it is read.
    const PathCornerBody b = body;
    out[0] = b.point;
    if (n == 0)
        return true;
    const PathPoint* d = corner_direction(b, t);
    // The point in out[0] is already set at this stage; the derivative entries are not.
    if (!d)
        return false;
    out[1] = *d;
    for (int32_t i = 2; i <= n; ++i)
        out[i] = PathPoint{0.0, 0.0};
    return true;
}

bool path_corner_join_arc(const PathCornerBody& body, double r, PathArcBody* out)
{
    // A radius within the tolerance leaves nothing to join, so out is not written. It also means
    // that the half circle below, built with the size of r, is large enough to have a centre.
    if (std::fabs(r) <= path_tol_point())
        return false;
    const PathCornerBody b = body;
    PathSegment seg;
    if (path_seg_join_arc(b.point, r, b.dir0, b.dir1, &seg)) {
        out->seg = seg;
        out->degenerate = 0;
    } else {
        // No directions to join: a degenerate arc standing for the corner point.
        path_seg_half_circle(b.point, std::fabs(r), &out->seg);
        out->degenerate = 1;
    }
    return true;
}
