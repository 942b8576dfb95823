#include "core/geometry/path/region/PathContain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <limits>
#include <utility>
#include <optional>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/intersect/PathSplineIntersect.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterTurn = 1.570796326794897;
// Turn of the retried ray casting (2.1 degrees).
constexpr double kRetryTurn = 0.03665191429188093;
// 2.1 degrees x 172 passes a full turn: every orientation has been tried.
constexpr int32_t kMaxRetryTurns = 172;
// Directions tried by the rotated-ray fallback before giving up; the step
// halving alone would otherwise try hundreds of millions of directions.
constexpr int32_t kMaxRayDirections = 512;

bool usable(const PathObj* path)
{
    return path && path->body;
}

bool within_point_tol(const PathPoint& a, const PathPoint& b, double tol)
{
    return !(std::fabs(a.x - b.x) > tol) && !(std::fabs(a.y - b.y) > tol);
}

// --- ray counting ---------------------------------------------------------------

// The hits of the path with the line from p one unit along +x (the ray's
// carrier) in a new list, with the answer of path_intersect_general in n;
// null when memory runs out.
PathHitListPtr ray_line_hits(const PathObj* path, const PathPoint& p, int32_t* n)
{
    PathHitListPtr hits = path_hit_list_new();
    PathObj* ray = path_line_new(p, PathPoint{p.x + 1.0, p.y});
    if (!hits || !ray) {
        path_free(ray);
        return PathHitListPtr();
    }
    *n = path_intersect_general(path, ray, hits.get());
    path_free(ray);
    return hits;
}

// Counts at a path end met by a horizontal ray: the end is counted when the
// path leaves it upward, so that a ray through a vertex counts a crossing
// once and a touch (both paths on one side) twice or not at all. -2 when the
// path leaves the end along the ray.
int32_t vertex_count(const PathObj* path, bool at_start)
{
    PathPoint d{0.0, 0.0};
    if (!path_deriv_at(path, at_start ? path->start : path->end, &d))
        return -2;
    if (!at_start)
        d = PathPoint{-d.x, -d.y};
    const double len = std::hypot(d.x, d.y);
    if (!(std::fabs(d.y) > path_tol_base() * len))
        return -2;
    return d.y > 0.0 ? 1 : 0;
}

int32_t ray_count_line_arc(const PathObj* path, const PathPoint& p, bool on_boundary)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const double tol = 100.0 * base;
    PathPoint s0{};
    PathPoint s1{};
    double tpar = base;
    if (path_point_at_param(path, path->start, &s0) &&
        path_point_at_param(path, PathParam{path->start.t + tol, path->start.span}, &s1)) {
        const double step = std::hypot(s1.x - s0.x, s1.y - s0.y);
        if (step > 0.0)
            tpar = base * tol / step;
    }
    // P itself counts as on the path within the point tolerance as well.
    const double at_point = std::max(tpar, pt);

    int32_t n = 0;
    PathHitListPtr hits = ray_line_hits(path, p, &n);
    if (!hits)
        return -2;
    if (n == PATH_HITS_COINCIDENT) {
        // The ray runs along the path: the point is on it or the stretch
        // counts for nothing (the paths on either side decide).
        PathParam param{};
        PathPoint foot{};
        path_project_point(path, p, &param, &foot);
        if (param.t > path->start.t - tol && param.t < path->end.t + tol && within_point_tol(foot, p, pt))
            return on_boundary ? -1 : 0;
        return 0;
    }
    if (n < 0)
        return -2;
    const bool closed = path_is_closed(path);
    int32_t count = 0;
    for (PathNode* node = path_list_first(hits.get()); node; node = node->next) {
        const auto* h = static_cast<const PathHit*>(node->data);
        const double t = h->p1.t;
        const double s = h->p2.t;
        if (t < path->start.t - tol || t > path->end.t + tol)
            continue;
        if (std::fabs(s) <= at_point) {
            if (on_boundary)
                return -1;
            continue;
        }
        if (s < 0.0)
            continue;
        const bool at_start = std::fabs(t - path->start.t) <= tol;
        const bool at_end = std::fabs(t - path->end.t) <= tol;
        if (!closed && (at_start || at_end)) {
            const int32_t c = vertex_count(path, at_start);
            if (c < 0)
                return c;
            count += c;
            continue;
        }
        if (h->order < 1)
            return -2;
        count += (h->order % 2 == 1) ? 1 : 2;
    }
    return count;
}

int32_t ray_count_spline(const PathObj* path, const PathPoint& p, bool on_boundary)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const PathSplineBody* body = path_spline_body_of(path);
    if (!body->control || !body->knots)
        return -2;
    PathHitListPtr hits = path_hit_list_new();
    if (!hits)
        return -2;
    const PathLineBody line{p, PathPoint{p.x + 1.0, p.y}};
    path_spline_cross_line(path_spline_range_of(*body, path->start, path->end), line, 1, hits.get());
    int32_t count = 0;
    for (PathNode* node = path_list_first(hits.get()); node; node = node->next) {
        const auto* h = static_cast<const PathHit*>(node->data);
        if (within_point_tol(h->point, p, pt)) {
            if (on_boundary)
                return -1;
            continue;
        }
        if (h->p2.t < 0.0)
            continue;
        if (std::fabs(h->p1.t - path->start.t) <= base || std::fabs(h->p1.t - path->end.t) <= base)
            return -2;
        if (h->order < 1)
            return -2;
        count += (h->order % 2 == 1) ? 1 : 2;
    }
    return count;
}

int32_t ray_count_corner(const PathObj* path, const PathPoint& p, bool on_boundary)
{
    const PathPoint c = path_corner_body_of(path)->point;
    if (on_boundary && within_point_tol(c, p, path_tol_point()))
        return -1;
    return 0;
}

int32_t ray_count_polyline(const PathObj* path, const PathPoint& p, bool on_boundary, double c, double s,
                           bool directional);

// Counting along +x of a path already turned so that the ray is horizontal.
int32_t ray_count_dir_line(const PathObj* path, const PathPoint& p, bool on_boundary)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const double a = path->start.t;
    const double b = path->end.t;
    PathPoint r{};
    PathPoint s{};
    path_point_at_param(path, path->start, &r);
    path_point_at_param(path, path->end, &s);
    if (within_point_tol(r, p, pt) || within_point_tol(s, p, pt))
        return on_boundary ? -1 : 0;
    if (r.y > p.y + pt && s.y > p.y + pt)
        return 0;
    if (r.y < p.y - pt && s.y < p.y - pt)
        return 0;
    if (r.x < p.x - pt && s.x < p.x - pt)
        return 0;
    if (std::fabs(s.y - r.y) > pt) {
        const double g = a + (b - a) * (p.y - r.y) / (s.y - r.y);
        if (std::fabs(g - a) <= base || std::fabs(g - b) <= base)
            return -2;
        if (g < std::min(a, b) || g > std::max(a, b))
            return 0;
        const double h = r.x + (s.x - r.x) * (g - a) / (b - a);
        if (h <= p.x - pt)
            return 0;
        if (h >= p.x + pt)
            return 1;
        return on_boundary ? -1 : 0;
    }
    const bool r_right = r.x > p.x - pt;
    const bool s_right = s.x > p.x - pt;
    if (r_right && s_right)
        return -2;
    if (r_right || s_right)
        return on_boundary ? -1 : 0;
    return 0;
}

int32_t ray_count_dir_arc(const PathObj* path, const PathPoint& p, bool on_boundary)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const PathArcBody& body = *path_arc_body_of(path);
    if (path_arc_is_degenerate(body)) {
        PathPoint c{};
        path_arc_body_centre(body, &c);
        if (std::fabs(c.y - p.y) > pt)
            return 0;
        return c.x - p.x >= -pt ? (on_boundary ? -1 : 0) : 0;
    }
    int32_t n = 0;
    PathHitListPtr hits = ray_line_hits(path, p, &n);
    if (!hits)
        return -2;
    if (n < 0)
        return -2;
    int32_t count = 0;
    for (PathNode* node = path_list_first(hits.get()); node; node = node->next) {
        const auto* h = static_cast<const PathHit*>(node->data);
        const double t = h->p1.t;
        if (t < path->start.t - base || t > path->end.t + base)
            continue;
        const double dx = h->point.x - p.x;
        if (std::fabs(dx) <= 10.0 * pt) {
            if (on_boundary)
                return -1;
            continue;
        }
        if (dx <= pt)
            continue;
        if (std::fabs(t - path->start.t) <= base || std::fabs(t - path->end.t) <= base)
            return -2;
        count += h->order > 0 ? h->order : 1;
    }
    return count;
}

// Count of a path turned so that the ray runs along +x.
int32_t ray_count_turned(const PathObj* path, const PathPoint& p, bool on_boundary)
{
    switch (path->kind) {
    case PATH_LINE: return ray_count_dir_line(path, p, on_boundary);
    case PATH_ARC: return ray_count_dir_arc(path, p, on_boundary);
    case PATH_POLYLINE: return ray_count_polyline(path, p, on_boundary, 1.0, 0.0, true);
    case PATH_CORNER: return ray_count_corner(path, p, on_boundary);
    default: return ray_count_spline(path, p, on_boundary);
    }
}

// Sum of the counts of a polyline's segments (-1 and -2 passed on).
int32_t ray_count_polyline(const PathObj* path, const PathPoint& p, bool on_boundary, double c, double s,
                           bool directional)
{
    const int32_t segments = path_vertex_count(path) - 1;
    int32_t count = 0;
    PathSegReader view(path);
    for (int32_t i = 0; i < segments; ++i) {
        if (!view.assign(i))
            break;
        const PathObj* seg = view.path();
        const int32_t k =
            directional ? path_path_ray_count_dir(seg, p, c, s, on_boundary) : path_path_ray_count(seg, p, on_boundary);
        if (k < 0)
            return k;
        count += k;
    }
    return count;
}

// --- rightmost points ------------------------------------------------------------------

struct Rightmost {
    double x;
    PathParam param;
    bool found;
};

// Rightmost point of a bulge segment over [a, b] (segment parameters): the
// circle's rightmost point when the range holds it, else the start unless the
// end lies further right by the point tolerance. `offset` maps the segment
// parameter to the path's.
Rightmost segment_rightmost(const PathSegment& seg, double a, double b, double offset, int32_t span)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    Rightmost best{0.0, PathParam{0.0, 0}, false};
    double ext[2]{};
    const int32_t n = path_seg_extreme_params(seg, 0, ext);
    for (int32_t i = 0; i < n; ++i) {
        if (ext[i] < a - base || ext[i] > b + base)
            continue;
        PathPoint q{};
        path_seg_eval(seg, ext[i], &q, nullptr);
        if (!best.found || q.x > best.x) {
            best = Rightmost{q.x, PathParam{ext[i] + offset, span}, true};
        }
    }
    PathPoint s{};
    PathPoint e{};
    path_seg_eval(seg, a, &s, nullptr);
    path_seg_eval(seg, b, &e, nullptr);
    // An interior extreme that is a maximum beats both ends.
    if (best.found && best.x >= std::max(s.x, e.x))
        return best;
    if (e.x >= s.x + pt)
        return Rightmost{e.x, PathParam{b + offset, span}, true};
    return Rightmost{s.x, PathParam{a + offset, span}, true};
}

Rightmost arc_rightmost(const PathObj* path)
{
    const PathArcBody& body = *path_arc_body_of(path);
    const double a = path->start.t;
    const double b = path->end.t;
    if (path_arc_is_degenerate(body)) {
        PathPoint c{};
        path_arc_body_centre(body, &c);
        return Rightmost{c.x, path->start, true};
    }
    Rightmost best{0.0, PathParam{0.0, 0}, false};
    if (a < 1.0 || !(b > 1.0))
        best = segment_rightmost(body.seg, std::max(a, 0.0), std::min(b, 1.0), 0.0, 0);
    if (b > 1.0) {
        PathSegment comp{};
        if (path_seg_complement(body.seg, &comp)) {
            const Rightmost r = segment_rightmost(comp, std::max(a, 1.0) - 1.0, std::min(b, 2.0) - 1.0, 1.0, 1);
            if (!best.found || r.x > best.x)
                best = r;
        }
    }
    return best;
}

// Sampled, then refined by Newton steps on x'(t) = 0.
Rightmost spline_rightmost(const PathObj* path)
{
    const PathSplineBody* body = path_spline_body_of(path);
    Rightmost best{0.0, PathParam{0.0, 0}, false};
    const double t0 = path->start.t;
    const double t1 = path->end.t;
    if (!body->control || !(t1 >= t0))
        return best;
    const int32_t spans = std::max(1, body->count - body->order + 1);
    const int32_t samples = std::min(2048, 8 * spans + 1);
    int32_t best_i = -1;
    for (int32_t i = 0; i <= samples; ++i) {
        PathParam prm{t0 + (t1 - t0) * i / samples, path->start.span};
        path_param_normalise_span(path, &prm);
        PathPoint q{};
        if (!path_point_at_param(path, prm, &q))
            continue;
        if (!best.found || q.x > best.x) {
            best = Rightmost{q.x, prm, true};
            best_i = i;
        }
    }
    if (!best.found || best_i <= 0 || best_i >= samples)
        return best;
    const double lo = t0 + (t1 - t0) * (best_i - 1) / samples;
    const double hi = t0 + (t1 - t0) * (best_i + 1) / samples;
    PathParam prm = best.param;
    for (int32_t it = 0; it < 30; ++it) {
        PathPoint d[3]{};
        if (!path_eval_derivs(path, prm, 2, d) || !(std::fabs(d[2].x) > 0.0))
            break;
        const double step = d[1].x / d[2].x;
        double t = prm.t - step;
        t = std::clamp(t, lo, hi);
        prm.t = t;
        path_param_normalise_span(path, &prm);
        if (std::fabs(step) <= path_tol_base())
            break;
    }
    PathPoint q{};
    if (path_point_at_param(path, prm, &q) && q.x > best.x)
        best = Rightmost{q.x, prm, true};
    return best;
}

// The side of P against an open chain from its nearest point.
int32_t side_rule(const PathChain* chain, const PathPoint& p)
{
    EdgeMark mark{};
    PathPoint foot{};
    if (!path_chain_nearest_point(chain, p, true, &mark, &foot))
        return PATH_UNDECIDED;
    if (within_point_tol(p, foot, path_tol_point()))
        return PATH_ON_BOUNDARY;
    PathPoint t{0.0, 0.0};
    if (!path_edge_tangent_at(mark.edge, mark.param, &t))
        return PATH_UNDECIDED;
    const PathPoint v{p.x - foot.x, p.y - foot.y};
    return path_vec_cross(v, t) > 0.0 ? PATH_OUTSIDE : PATH_INSIDE;
}

// Sum over every path of every chain; -1 / -2 passed on at once.
template <typename Count>
int32_t sum_chains(const PathList* chains, Count count)
{
    int32_t sum = 0;
    for (PathNode* cn = path_list_first(chains); cn; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        if (!chain)
            continue;
        for (PathNode* en = path_list_first(chain->edges); en; en = en->next) {
            const auto* edge = static_cast<const PathEdge*>(en->data);
            if (!edge || !usable(edge->path))
                continue;
            const int32_t k = count(edge->path);
            if (k < 0)
                return k;
            sum += k;
        }
    }
    return sum;
}

}  // namespace

// ---------------------------------------------------------------------------

bool path_point_near_path(const PathObj* c, const PathPoint& point)
{
    const double t10 = 10.0 * path_tol_base();
    if (!usable(c) || point.x < c->box.xmin - t10 || point.x > c->box.xmax + t10 || point.y < c->box.ymin - t10 ||
        point.y > c->box.ymax + t10)
        return false;
    double d = 0.0;
    PathParam param{};
    return path_locate_point(c, point, t10, &param, &d) && d < t10;
}

namespace {

// One hit of the ray from the point on path c in a counting pass: Next to go
// on (a crossing counted into *count, or the hit left aside), OnPath where it
// lies within 10 x the base tolerance of the point, Retry where the ray
// touches the path or meets one of its ends.
PathRayStep ray_hit_step(const PathObj* c, const PathHit& h, const PathPoint& point, int32_t* count)
{
    const double base = path_tol_base();
    const double t10 = 10.0 * base;
    const double t100 = 100.0 * base;
    if (h.order % 2 == 0)
        return PathRayStep::Retry;
    const double t = h.p1.t;
    if (t < c->start.t - t100 || t > c->end.t + t100 || h.point.x < point.x - t10)
        return PathRayStep::Next;
    // hypot is never below the larger coordinate difference.
    const double dx = h.point.x - point.x;
    const double dy = h.point.y - point.y;
    if (std::fabs(dx) < t10 && std::fabs(dy) < t10 && std::hypot(dx, dy) < t10)
        return PathRayStep::OnPath;
    if ((t >= c->start.t - t100 && t < c->start.t + t100) || (t > c->end.t - t100 && t <= c->end.t + t100))
        return PathRayStep::Retry;
    ++*count;
    return PathRayStep::Next;
}

// Whether a line or arc path of the box given lies wholly within the point
// tolerance of the row of a horizontal ray from the point, at or right of
// it. The line and arc routines take such a piece as lying
// along the ray's carrier: lines answer that they coincide, while a straight
// arc or a segment shorter than the tolerance answers with what it shares
// with the ray's own stretch, nothing where it lies past that stretch's end,
// so that a crossing of the carrier there goes uncounted. No ray along the
// row can count it: a turned ray decides.
bool within_ray_row(const PathBox& box, const PathObj* ray, const PathPoint& point)
{
    const PathLineBody& line = *path_line_body_of(ray);
    const double pt = path_tol_point();
    return line.p0.y == line.p1.y && box.ymin >= point.y - pt && box.ymax <= point.y + pt &&
           box.xmax >= point.x - 10.0 * path_tol_base();
}

}  // namespace

PathRayStep path_ray_cast_step(const PathObj* c, const PathObj* ray, const PathPoint& point, int32_t* count)
{
    const double base = path_tol_base();
    const double t10 = 10.0 * base;
    if (!usable(c))
        return PathRayStep::Next;
    if (point.x - t10 > c->box.xmax || point.y + t10 < c->box.ymin || point.y - t10 > c->box.ymax)
        return PathRayStep::Next;
    if (c->kind == PATH_CORNER) {
        // A point has no inside; it only counts when P sits on it.
        return within_point_tol(path_corner_body_of(c)->point, point, t10) ? PathRayStep::OnPath : PathRayStep::Next;
    }
    if (within_ray_row(c->box, ray, point))
        return PathRayStep::Retry;
    auto step = [&](const PathHit& h) { return ray_hit_step(c, h, point, count); };
    // Lines and arcs meet the ray without a record list.
    PathHit rows[2];
    const int32_t n = path_intersect_general_rows(c, ray, rows);
    if (n == PATH_HITS_COINCIDENT)
        return PathRayStep::Retry;
    if (n != PATH_HITS_BAD_KINDS) {
        for (int32_t k = 0; k < n; ++k)
            if (const PathRayStep r = step(rows[k]); r != PathRayStep::Next)
                return r;
        return PathRayStep::Next;
    }
    PathHitListPtr listed = path_hit_list_new();
    if (!listed)
        return PathRayStep::Retry;
    if (path_intersect_general(c, ray, listed.get()) == PATH_HITS_COINCIDENT)
        return PathRayStep::Retry;
    for (PathNode* hn = path_list_first(listed.get()); hn; hn = hn->next)
        if (const PathRayStep r = step(*static_cast<const PathHit*>(hn->data)); r != PathRayStep::Next)
            return r;
    return PathRayStep::Next;
}

namespace {

// Whether a line turned about the point by the angle of (cos, sin) has a box
// that path_ray_cast_step passes over at once (right of nothing the ray
// reaches, or off its row by more than 10 x the base tolerance): the line's
// range lies in its box, so the turned line lies in the disc round the
// turned box centre through the box's corners (of a radius at most half the
// box's width and height together). The margin covers the rounding of many
// turns (each turn rounds the line's points to a few units in the last
// place of their size).
bool turned_line_passed_over(const PathObj* path, const PathPoint& point, double cos_a, double sin_a)
{
    if (path->kind != PATH_LINE || !usable(path))
        return false;
    const PathBox& box = path->box;
    const PathLineBody& line = *path_line_body_of(path);
    const double dx = 0.5 * (box.xmin + box.xmax) - point.x;
    const double dy = 0.5 * (box.ymin + box.ymax) - point.y;
    const double r = 0.5 * ((box.xmax - box.xmin) + (box.ymax - box.ymin));
    const double x = point.x + cos_a * dx - sin_a * dy;
    const double y = point.y + cos_a * dy + sin_a * dx;
    const double size = std::fabs(point.x) + std::fabs(point.y) + std::fabs(line.p0.x - point.x) +
                        std::fabs(line.p0.y - point.y) + std::fabs(line.p1.x - point.x) +
                        std::fabs(line.p1.y - point.y) + std::fabs(dx) + std::fabs(dy) + r;
    const double reach = r + 1e-9 * size;
    const double t10 = 10.0 * path_tol_base();
    // NaN anywhere fails every test: the line is copied and cast.
    return point.x - t10 > x + reach || point.y + t10 < y - reach || point.y - t10 > y + reach;
}

// The same for the line over [0, 1] from p0 to p1 (an inner straight segment
// of a run, whose record is that line), read off its two vertices: the
// turned line's box is that of its turned ends, to the same margin.
bool turned_segment_passed_over(const PathPoint& p0, const PathPoint& p1, const PathPoint& point, double cos_a,
                                double sin_a)
{
    const double ax = p0.x - point.x, ay = p0.y - point.y;
    const double bx = p1.x - point.x, by = p1.y - point.y;
    const double x0 = point.x + cos_a * ax - sin_a * ay;
    const double y0 = point.y + cos_a * ay + sin_a * ax;
    const double x1 = point.x + cos_a * bx - sin_a * by;
    const double y1 = point.y + cos_a * by + sin_a * bx;
    const double size =
        std::fabs(point.x) + std::fabs(point.y) + std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by);
    const double m = 1e-9 * size;
    const double t10 = 10.0 * path_tol_base();
    return point.x - t10 > std::max(x0, x1) + m || point.y + t10 < std::min(y0, y1) - m ||
           point.y - t10 > std::max(y0, y1) + m;
}

// Ray casting over the paths that `each` hands over in order (each(fn) calls
// fn for every path until fn answers false). `each_near` may leave out paths
// that neither hold the point in their band nor reach the ray's row; the
// turned rays read every path through `each_passing(pass_over)`, which may
// leave out the inner straight segments of runs for which pass_over(p0, p1)
// holds (their turned lines would be passed over).
// With `turned_only`, the caller has found the point off every path's band
// and the ray along its row unable to count (it must turn): the casting
// begins with the first turned ray.
template <typename EachNear, typename EachPassing>
int32_t point_in_paths(EachNear each_near, EachPassing each_passing, const PathPoint& point, bool turned_only = false)
{
    // A point beside a path that runs along the ray is never met by the
    // ray: find the boundary band first.
    bool near = false;
    if (!turned_only) {
        each_near([&](const PathObj* c) {
            near = path_point_near_path(c, point);
            return !near;
        });
    }
    if (near)
        return PATH_ON_BOUNDARY;
    PathObj* ray = path_line_new_dir(point, PathPoint{10.0, 0.0});
    if (!ray)
        return PATH_UNDECIDED;
    const double c = std::cos(kRetryTurn);
    const double s = std::sin(kRetryTurn);
    int32_t result = PATH_UNDECIDED;
    for (int32_t turn = turned_only ? 1 : 0; turn <= kMaxRetryTurns; ++turn) {
        int32_t count = 0;
        PathRayStep step = PathRayStep::Next;
        bool failed = false;
        if (turn == 0) {
            each_near([&](const PathObj* path) {
                step = path_ray_cast_step(path, ray, point, &count);
                return step == PathRayStep::Next;
            });
        } else {
            // The paths turned `turn` times about the point and cast along
            // the same row: each as a copy turned that many times, as the
            // whole set would be turned turn by turn, but a line that the
            // turned ray's cast certainly passes over is not copied.
            const double whole = turn * kRetryTurn;
            const double cw = std::cos(whole);
            const double sw = std::sin(whole);
            auto pass_over = [&](const PathPoint& p0, const PathPoint& p1) {
                return turned_segment_passed_over(p0, p1, point, cw, sw);
            };
            each_passing(pass_over)([&](const PathObj* path) {
                if (!path || turned_line_passed_over(path, point, cw, sw))
                    return true;
                PathObj* copy = path_clone(path);
                if (!copy) {
                    failed = true;
                    return false;
                }
                for (int32_t k = 0; k < turn; ++k)
                    path_rotate_cs(copy, point, c, s);
                step = path_ray_cast_step(copy, ray, point, &count);
                path_free(copy);
                return step == PathRayStep::Next;
            });
        }
        if (failed)
            break;
        if (step == PathRayStep::OnPath) {
            result = PATH_ON_BOUNDARY;
            break;
        }
        if (step == PathRayStep::Next) {
            result = (count % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
            break;
        }
    }
    path_free(ray);
    return result;
}

// The chain's edge paths in order, for point_in_paths.
auto chain_paths(const PathChain* chain)
{
    return [chain](auto&& fn) {
        for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            if (edge && edge->path && !fn(static_cast<const PathObj*>(edge->path)))
                return;
        }
    };
}

// The chain's paths segment by segment: a polyline edge's segments each as
// the line or arc edge it stands for (a record reused from one to the next;
// nothing may keep the pointer). An inner straight segment of a run (a line
// over its whole segment, whose box is the box of its two vertices) is left
// out where `pass_over` (given its two vertices) says that the caller would
// do nothing with it.
template <typename PassOver>
auto chain_segments_with(const PathChain* chain, PassOver pass_over)
{
    return [chain, pass_over](auto&& fn) {
        const bool joined = (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
        for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            if (!edge || !edge->path)
                continue;
            if (edge->path->kind != PATH_POLYLINE) {
                if (!fn(static_cast<const PathObj*>(edge->path)))
                    return;
                continue;
            }
            if (!path_run_for_each_segment(edge, joined, pass_over, [&](PathSegmentEdge& segment) {
                    return fn(static_cast<const PathObj*>(segment.path()));
                }))
                return;
        }
    };
}

// A pass-over rule of chain_segments_with read off heights alone: an inner
// segment is passed over where `none_in(lo, hi)` holds of the heights its
// two vertices span, or of those of a box holding an inner arc.
template <typename NoneIn>
struct PassOverByHeights {
    NoneIn& none_in;
    bool operator()(const PathPoint& p0, const PathPoint& p1) const
    {
        return none_in(std::min(p0.y, p1.y), std::max(p0.y, p1.y));
    }
    bool operator()(const PathBox& b) const { return none_in(b.ymin, b.ymax); }
};

// The segments that may answer for one point (the near and counting passes
// about it): an inner straight segment above or below the point's row or
// left of it, by more than a margin wider than both passes' own, holds no
// point of the row in its band and the point's ray never reaches it.
auto chain_segments(const PathChain* chain, const PathPoint& point)
{
    const double base = path_tol_base();
    const double margin = 40.0 * base + 1e-15 * std::fabs(point.y);
    const double lo = point.y - margin;
    const double hi = point.y + margin;
    const double left = point.x - (40.0 * base + 1e-15 * std::fabs(point.x));
    struct PassOver {
        double lo, hi, left;
        bool operator()(const PathPoint& p0, const PathPoint& p1) const
        {
            return (p0.y < lo && p1.y < lo) || (p0.y > hi && p1.y > hi) || (p0.x < left && p1.x < left);
        }
        bool operator()(const PathBox& b) const { return b.ymax < lo || b.ymin > hi || b.xmax < left; }
    };
    return chain_segments_with(chain, PassOver{lo, hi, left});
}

}  // namespace

int32_t path_point_in_paths(const PathList* paths, const PathPoint& point)
{
    const auto each = [paths](auto&& fn) {
        for (PathNode* n = path_list_first(paths); n; n = n->next) {
            if (!fn(static_cast<const PathObj*>(n->data)))
                return;
        }
    };
    return point_in_paths(
        each, [&](auto&&) { return each; }, point);
}

// ---------------------------------------------------------------------------
// Rows of a long polyline's segments
//
// The ray casting meets a polyline through path_intersect_general, which
// runs the carrier of the ray against every segment of the body (the part
// outside the path's range too: a touch there still asks for a turned ray),
// and the boundary band projects the point onto every segment in range. For
// a segment to give either anything, the carrier's height must lie within
// the segment's reach: its end points' heights widened by R = (their height
// difference) + |chord|_1 + 4 x point + 40 x base tolerance + a rounding
// margin. Beyond that reach the line meets nothing:
// - the signed heights c0, c2 of the ends over the line are of one sign and
//   at least R apart from it, and the middle coefficient of a segment of at
//   most a half circle (|bulge| <= 1) adds at most |chord.x| / 2 of the
//   other sign, so the normalised end coefficients are above 1/7 in size
//   and the quadratic they make keeps one sign and stays above 1/26 in size
//   over [-base, 1 + base]: path_roots_bernstein2 finds no root there (not
//   even a double root of the near-tangency rule, whose value would be below
//   half the base tolerance), and the coefficients' sum is above the point
//   tolerance, so the overlap of a segment along the line is never asked
//   for (the rows are made only where the base tolerance is at most 1e-4
//   and the point tolerance at most 1e-3, which these bounds need);
// - a foot on the segment lies within half the chord of its end points'
//   heights, so none is within 10 x the base tolerance of the point.
// Segments of more than a half circle, and those with a coordinate that is
// not finite, are named for every height. So the records, read from the
// segments the rows name in segment order and merged under the same rules,
// are those of the whole walk, and so is every answer drawn from them.

namespace {

// Segments below which a polyline is read whole.
constexpr int32_t kRowsMinSegments = 48;
// Segments of a run of the rows (a run never spans two blocks).
constexpr int32_t kRowsRun = 8;
// Questions after which the rows keep the reach of each segment they read:
// rows asked often read the same runs again.
constexpr int32_t kRowsKeepReachAfter = 8;

// The reach of a segment of at most a half circle with finite coordinates
// (the heights [lo, hi] it reaches), or false for one named for every
// height.
bool segment_reach(const PathSegment& seg, double pt, double base, double* lo, double* hi)
{
    const double ylo = std::min(seg.p0.y, seg.p1.y);
    const double yhi = std::max(seg.p0.y, seg.p1.y);
    const double size = std::max(std::max(std::fabs(seg.p0.x), std::fabs(seg.p1.x)),
                                 std::max(std::fabs(seg.p0.y), std::fabs(seg.p1.y)));
    const double reach = (yhi - ylo) + std::fabs(seg.p1.x - seg.p0.x) + std::fabs(seg.p1.y - seg.p0.y) + 4.0 * pt +
                         40.0 * base + 1e-12 * size;
    if (!(std::fabs(seg.bulge) <= 1.0) || !std::isfinite(reach) || !std::isfinite(size))
        return false;
    *lo = ylo - reach;
    *hi = yhi + reach;
    return true;
}

}  // namespace

// A segment the rows name: its block (in PathPolyRows::blocks()) and its
// number within the block.
struct PathPolyRowsNamed {
    int32_t block;
    int32_t segment;
};

// The segments of a long polyline body by height, read in runs of
// consecutive segments: a run's reach holds the reach of each of its
// segments (its heights widened by twice their spread, the spread of its x
// and the same tolerances: no smaller than any segment's terms, so the sums
// are no smaller either), and bands of height name the runs. A question
// reads the runs of its band and tests each segment of those against its own
// reach. Making the rows reads every vertex once.
class PathPolyRows {
public:
    struct Block {
        const PathVertexBlock* block;
        int32_t offset;  // the first segment's number over all blocks
    };
    using Named = PathPolyRowsNamed;

    // False (no rows) for a polyline of few segments, or under tolerances
    // too coarse for the reach above.
    bool build(const PathObj* poly, const PathBlockRunEnds* source = nullptr, int32_t shift = 0)
    {
        base_ = path_tol_base();
        pt_ = path_tol_point();
        if (!usable(poly) || poly->kind != PATH_POLYLINE || !(base_ <= 1e-4) || !(pt_ <= 1e-3))
            return false;
        int32_t segments = 0;
        path_walk::blocks(path_poly_body_of(poly), [&](const PathVertexBlock* b, int32_t offset) {
            blocks_.push_back(Block{b, offset});
            if (b->count > 1)
                segments = offset + b->count - 1;
            return true;
        });
        if (segments < kRowsMinSegments)
            return false;
        const PathPolyBody* body = path_poly_body_of(poly);
        key_count_ = poly_body_vertex_count(body);
        if (body->count > 0 && body->vertices)
            key_first_ = body->vertices[0];
        double ymin = std::numeric_limits<double>::infinity();
        double ymax = -std::numeric_limits<double>::infinity();
        runs_.reserve(static_cast<std::size_t>(segments / kRowsRun) + 2 * blocks_.size());
        for (std::size_t k = 0; k < blocks_.size(); ++k) {
            const PathVertexBlock* b = blocks_[k].block;
            if (b->count < 2 || !b->vertices)
                continue;
            const int32_t n = b->count - 1;
            const PathVertex* v = b->vertices;
            // A plain run of the source inside the block is one run here,
            // its heights and spreads read off its ends box and first vertex;
            // the runs made vertex by vertex stop at the source's run starts.
            const bool by_source = source && blocks_.size() == 1 && of_source(v, n, *source, shift);
            for (int32_t first = 0; first < n;) {
                int32_t last = std::min(n, first + kRowsRun);
                const PathBox* ends = nullptr;
                if (by_source) {
                    const int32_t s = first + shift;
                    const int32_t into = s % source->length;
                    if (into == 0) {
                        const auto r = static_cast<std::size_t>(s / source->length);
                        const int32_t len = std::min(source->length, source->segments - s);
                        if (source->plain[r] && first + len <= n) {
                            last = first + len;
                            ends = &source->ends[r];
                        }
                    } else {
                        last = std::min(last, first + (source->length - into));
                    }
                }
                Run run{static_cast<int32_t>(k), first, last, 0.0, 0.0, false};
                double x0 = v[first].x, x1 = v[first].x, y0 = v[first].y, y1 = v[first].y;
                double bulge = 0.0;
                if (ends) {
                    x0 = std::min(x0, ends->xmin);
                    x1 = std::max(x1, ends->xmax);
                    y0 = std::min(y0, ends->ymin);
                    y1 = std::max(y1, ends->ymax);
                } else {
                    for (int32_t i = first + 1; i <= last; ++i) {
                        x0 = std::min(x0, v[i].x);
                        x1 = std::max(x1, v[i].x);
                        y0 = std::min(y0, v[i].y);
                        y1 = std::max(y1, v[i].y);
                        bulge = std::max(bulge, std::fabs(v[i - 1].bulge));
                    }
                }
                first = last;
                const double size =
                    std::max(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1)));
                const double reach = 2.0 * (y1 - y0) + (x1 - x0) + 4.0 * pt_ + 40.0 * base_ + 1e-12 * size;
                // NaN bulges and coordinates, and arcs of more than a half
                // circle, make the run one read for every height.
                run.always = !(bulge <= 1.0) || !std::isfinite(reach) || !std::isfinite(size);
                run.lo = y0 - reach;
                run.hi = y1 + reach;
                if (!run.always) {
                    ymin = std::min(ymin, run.lo);
                    ymax = std::max(ymax, run.hi);
                }
                runs_.push_back(run);
            }
        }
        // Bands of about four runs' reach.
        nb_ = std::clamp(static_cast<int32_t>(runs_.size() / 4), 1, 1 << 16);
        y0_ = ymin;
        y1_ = ymax;
        const double span = ymax - ymin;
        sb_ = span > 0.0 && std::isfinite(span) ? nb_ / span : 0.0;
        if (!(ymin <= ymax))
            nb_ = 0;
        constexpr int32_t kMaxBands = 64;
        std::vector<int32_t> counts(static_cast<std::size_t>(nb_) + 1, 0);
        for (Run& r : runs_) {
            if (!r.always && band(r.hi) - band(r.lo) >= kMaxBands)
                r.always = true;
            if (r.always)
                continue;
            for (int32_t b = band(r.lo), b1 = band(r.hi); b <= b1; ++b)
                ++counts[static_cast<std::size_t>(b) + 1];
        }
        for (std::size_t b = 1; b < counts.size(); ++b)
            counts[b] += counts[b - 1];
        band_start_ = counts;
        band_items_.resize(static_cast<std::size_t>(counts.back()));
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const Run& r = runs_[i];
            if (r.always) {
                always_.push_back(static_cast<int32_t>(i));
                continue;
            }
            for (int32_t b = band(r.lo), b1 = band(r.hi); b <= b1; ++b)
                band_items_[static_cast<std::size_t>(counts[static_cast<std::size_t>(b)]++)] = static_cast<int32_t>(i);
        }
        return true;
    }

    // The segments whose reach holds the height, and every segment named for
    // all heights, in segment order.
    void query(double y, std::vector<Named>* out) const
    {
        out->clear();
        if (questions_ < kRowsKeepReachAfter)
            ++questions_;
        const int32_t* a = nullptr;
        const int32_t* a_end = nullptr;
        if (nb_ > 0 && y >= y0_ && y <= y1_) {
            const auto b = static_cast<std::size_t>(band(y));
            a = band_items_.data() + band_start_[b];
            a_end = band_items_.data() + band_start_[b + 1];
        }
        auto c = always_.begin();
        for (;;) {
            while (a != a_end &&
                   !(runs_[static_cast<std::size_t>(*a)].lo <= y && y <= runs_[static_cast<std::size_t>(*a)].hi))
                ++a;
            const bool more_a = a != a_end;
            const bool more_c = c != always_.end();
            if (!more_a && !more_c)
                return;
            const int32_t r = (more_a && (!more_c || *a < *c)) ? *a++ : *c++;
            read_run(runs_[static_cast<std::size_t>(r)], y, out);
        }
    }

    const std::vector<Block>& blocks() const { return blocks_; }

    // Whether the polyline's body holds the same blocks, vertex for vertex
    // bit for bit, as the one the rows were made of: then the rows are its
    // rows as well (they hold nothing of a path's range), and reading the
    // vertices through them reads the same values. A Boolean's fragments of
    // one run are such copies of one body.
    bool same_body(const PathObj* poly) const
    {
        std::size_t k = 0;
        bool same = true;
        path_walk::blocks(path_poly_body_of(poly), [&](const PathVertexBlock* b, int32_t) {
            const PathVertexBlock* mine = k < blocks_.size() ? blocks_[k].block : nullptr;
            ++k;
            same = mine && mine->count == b->count && (mine->vertices != nullptr) == (b->vertices != nullptr) &&
                   (b->count <= 0 || !b->vertices ||
                    std::memcmp(mine->vertices, b->vertices, sizeof(PathVertex) * static_cast<std::size_t>(b->count)) ==
                        0);
            return same;
        });
        return same && k == blocks_.size();
    }
    // The first vertex and the number of vertices over all blocks, to
    // look for a body like another before comparing them.
    bool same_key(const PathObj* poly) const
    {
        const PathPolyBody* body = path_poly_body_of(poly);
        return key_count_ == poly_body_vertex_count(body) && body->count > 0 && body->vertices &&
               std::memcmp(&key_first_, body->vertices, sizeof(PathVertex)) == 0;
    }

private:
    // Whether the block's n segments are segments shift .. shift + n - 1 of
    // the block the runs were read from: in range, and its first and last
    // vertices those of the source (the caller names the copy).
    static bool of_source(const PathVertex* v, int32_t n, const PathBlockRunEnds& source, int32_t shift)
    {
        return source.vertices && source.length > 0 && shift >= 0 && shift + n <= source.segments &&
               source.ends.size() == source.plain.size() &&
               std::memcmp(&v[0], &source.vertices[shift], sizeof(PathVertex)) == 0 &&
               std::memcmp(&v[n], &source.vertices[shift + n], sizeof(PathVertex)) == 0;
    }

    struct Run {
        int32_t block;
        int32_t first, last;  // segments [first, last) of the block
        double lo, hi;        // the heights the run reaches
        bool always;          // read for every height
    };

    void read_run(const Run& r, double y, std::vector<Named>* out) const
    {
        const PathVertex* v = blocks_[static_cast<std::size_t>(r.block)].block->vertices;
        if (const Reach* known = reach_of(r)) {
            for (int32_t i = r.first; i < r.last; ++i) {
                const Reach& s = known[i - r.first];
                if (s.always || (s.lo <= y && y <= s.hi))
                    out->push_back(Named{r.block, i});
            }
            return;
        }
        for (int32_t i = r.first; i < r.last; ++i) {
            double lo = 0.0, hi = 0.0;
            if (!segment_reach(path_vertex_segment(v, i), pt_, base_, &lo, &hi) || (lo <= y && y <= hi))
                out->push_back(Named{r.block, i});
        }
    }

    // A segment's reach as segment_reach gives it (always: named for every
    // height).
    struct Reach {
        double lo, hi;
        bool always;
    };

    // The reaches of run r's segments, kept once rows asked many questions
    // have read the run (null before: a run read once is read off its
    // vertices).
    const Reach* reach_of(const Run& r) const
    {
        if (questions_ < kRowsKeepReachAfter)
            return nullptr;
        const std::size_t k = static_cast<std::size_t>(&r - runs_.data());
        if (reach_start_.empty()) {
            reach_start_.assign(runs_.size(), -1);
            std::size_t segments = 0;
            for (const Run& run : runs_)
                segments += static_cast<std::size_t>(run.last - run.first);
            reach_.reserve(segments);
        }
        if (reach_start_[k] < 0) {
            reach_start_[k] = static_cast<int32_t>(reach_.size());
            const PathVertex* v = blocks_[static_cast<std::size_t>(r.block)].block->vertices;
            for (int32_t i = r.first; i < r.last; ++i) {
                Reach s{0.0, 0.0, false};
                s.always = !segment_reach(path_vertex_segment(v, i), pt_, base_, &s.lo, &s.hi);
                reach_.push_back(s);
            }
        }
        return reach_.data() + reach_start_[k];
    }

    int32_t band(double y) const
    {
        const double f = std::floor((y - y0_) * sb_);
        if (!(f >= 0.0))
            return 0;
        if (f >= static_cast<double>(nb_ - 1))
            return nb_ - 1;
        return static_cast<int32_t>(f);
    }

    std::vector<Block> blocks_;  // every block of the walk, those without segments too
    int32_t key_count_ = -1;
    PathVertex key_first_{NAN, NAN, NAN};
    std::vector<Run> runs_;
    double base_ = 0.0;  // the tolerances the rows were made under
    double pt_ = 0.0;
    int32_t nb_ = 0;
    double y0_ = 0.0;  // heights the runs reach
    double y1_ = 0.0;
    double sb_ = 0.0;  // bands per unit of height
    std::vector<int32_t> band_start_;
    std::vector<int32_t> band_items_;
    std::vector<int32_t> always_;
    // Questions asked, up to kRowsKeepReachAfter; the reaches kept by run
    // (reach_start_ the first of each run's, -1 while not kept).
    mutable int32_t questions_ = 0;
    mutable std::vector<int32_t> reach_start_;
    mutable std::vector<Reach> reach_;
};

namespace {

std::vector<PathBox> located_boxes(const std::vector<const PathObj*>& paths)
{
    std::vector<PathBox> boxes;
    boxes.reserve(paths.size());
    for (const PathObj* p : paths)
        boxes.push_back(usable(p) ? p->box : PathBox{NAN, NAN, NAN, NAN});
    return boxes;
}

}  // namespace

// A hit of the ray's carrier with a polyline that path_intersect_general
// keeps, with the block and the segment within it that made it.
struct PathRowRecord {
    PathHit hit;
    std::size_t block;
    int32_t segment;
};

namespace {

// path_ray_cast_step on a polyline with rows, the ray's carrier horizontal:
// the records of path_poly_intersect_line_all from the segments the rows name
// (each block's merging of a record into those of the last segments, then
// the merging of repeats across blocks), read in order by the same step.
PathRayStep rows_ray_step(const PathObj* c, const PathPolyRows& rows, const PathObj* ray, const PathPoint& point,
                          int32_t* count, std::vector<PathPolyRows::Named>* segs, std::vector<PathRowRecord>* recs)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const double t10 = 10.0 * base;
    if (point.x - t10 > c->box.xmax || point.y + t10 < c->box.ymin || point.y - t10 > c->box.ymax)
        return PathRayStep::Next;
    const PathLineBody& line = *path_line_body_of(ray);
    if (line.p0.y != line.p1.y)
        return path_ray_cast_step(c, ray, point, count);
    rows.query(line.p0.y, segs);
    // The merge window of path_poly_intersect_line: the records of the
    // segment and of the `reach` ones before it in its block.
    const int32_t reach =
        2 + static_cast<int32_t>(std::fmin(std::floor(path_tol_point() + 2.0 * path_tol_base()), 1e6));
    recs->clear();
    for (const PathPolyRows::Named& named : *segs) {
        const auto k = static_cast<std::size_t>(named.block);
        const PathPolyRows::Block& b = rows.blocks()[k];
        const int32_t o = b.offset;
        const int32_t i = named.segment;
        const PathSegment seg = path_vertex_segment(b.block->vertices, i);
        double ts[2], tl[2];
        PathPoint pts[2];
        int32_t ord[2];
        const int32_t m = path_seg_intersect_line(seg, line, ts, tl, pts, ord);
        const int32_t from = i >= reach ? i - reach : 0;
        for (int32_t q = 0; q < m; ++q) {
            const double ta = o + i + ts[q];
            const double tb = tl[q];
            bool repeat = false;
            for (auto r = recs->rbegin(); r != recs->rend() && r->block == k && r->segment >= from; ++r) {
                if (std::fabs(r->hit.p1.t - ta) <= pt && std::fabs(r->hit.p2.t - tb) <= pt) {
                    if (ord[q] < 0)
                        r->hit.order = ord[q];
                    repeat = true;
                    break;
                }
            }
            if (!repeat)
                recs->push_back(
                    PathRowRecord{PathHit{pts[q], 0.0, PathParam{ta, o + i}, PathParam{tb, 1}, ord[q], 0}, k, i});
        }
    }
    if (rows.blocks().size() > 1) {
        // drop_block_repeats: a record repeating an earlier one is dropped.
        std::size_t kept = 0;
        for (std::size_t n = 0; n < recs->size(); ++n) {
            const PathHit h = (*recs)[n].hit;
            bool repeat = false;
            for (std::size_t m = 0; m < kept; ++m) {
                PathHit& g = (*recs)[m].hit;
                if (std::fabs(g.p1.t - h.p1.t) <= pt && std::fabs(g.p2.t - h.p2.t) <= pt) {
                    if (h.order < 0)
                        g.order = h.order;
                    repeat = true;
                    break;
                }
            }
            if (!repeat)
                (*recs)[kept++] = (*recs)[n];
        }
        recs->resize(kept);
    }
    // The step of path_ray_cast_step over the listed hits.
    for (const PathRowRecord& r : *recs) {
        if (const PathRayStep step = ray_hit_step(c, r.hit, point, count); step != PathRayStep::Next)
            return step;
    }
    return PathRayStep::Next;
}

// path_point_near_path on a polyline with rows: poly_body_locate over the
// segments the rows name (the first block whose nearest accepted foot lies
// within the band answers, with that foot's distance).
bool rows_near_path(const PathObj* c, const PathPolyRows& rows, const PathPoint& point,
                    std::vector<PathPolyRows::Named>* segs)
{
    const double t10 = 10.0 * path_tol_base();
    if (point.x < c->box.xmin - t10 || point.x > c->box.xmax + t10 || point.y < c->box.ymin - t10 ||
        point.y > c->box.ymax + t10)
        return false;
    rows.query(point.y, segs);
    const double t0 = c->start.t;
    const double t1 = c->end.t;
    const double w = path_tol_base();
    std::size_t next = 0;
    for (std::size_t k = 0; k < rows.blocks().size(); ++k) {
        const PathPolyRows::Block& rb = rows.blocks()[k];
        const PathVertexBlock* block = rb.block;
        // The named segments of this block.
        const std::size_t first = next;
        while (next < segs->size() && static_cast<std::size_t>((*segs)[next].block) == k)
            ++next;
        if (block->count < 2 || !block->vertices)
            continue;
        // clamp_range of the block walk.
        const double last = block->count - 1;
        const double lo = t0 - rb.offset;
        const double hi = t1 - rb.offset;
        if (!(lo <= hi) || hi < 0.0 || lo > last)
            continue;
        const double a = lo < 0.0 ? 0.0 : lo;
        const double b = hi > last ? last : hi;
        bool taken = false;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t n = first; n < next; ++n) {
            const int32_t i = (*segs)[n].segment;
            if (i + 1 < a - w || i > b + w)
                continue;
            double u = 0.0, d = 0.0;
            if (!path_seg_project_near(path_vertex_segment(block->vertices, i), point, t10, &u, &d))
                continue;
            const double bt = i + u;
            if (bt < a - w || bt > b + w)
                continue;
            if (!taken || d < best) {
                taken = true;
                best = d;
            }
        }
        if (best <= t10)
            return best < t10;
    }
    return false;
}

}  // namespace

PathPointLocator::~PathPointLocator() = default;

PathPolyRows* PathPointLocator::rows_of(int32_t i)
{
    const auto k = static_cast<std::size_t>(i);
    if (rows_state_.empty()) {
        rows_state_.assign(paths_.size(), 0);
        rows_.resize(paths_.size());
    }
    if (rows_state_[k] == 0) {
        rows_state_[k] = 2;
        const PathObj* path = paths_[k];
        if (usable(path) && path->kind == PATH_POLYLINE) {
            // The rows of a copy of a body already read.
            for (const std::shared_ptr<PathPolyRows>& made : made_rows_) {
                if (made->same_key(path) && made->same_body(path)) {
                    rows_[k] = made;
                    rows_state_[k] = 1;
                    return rows_[k].get();
                }
            }
            auto rows = std::make_shared<PathPolyRows>();
            const RowSource source = k < row_sources_.size() ? row_sources_[k] : RowSource{};
            if (rows->build(path, source.runs, source.shift)) {
                made_rows_.push_back(rows);
                rows_[k] = std::move(rows);
                rows_state_[k] = 1;
            }
        }
    }
    return rows_[k].get();
}

bool PathPointLocator::near_path(int32_t i, const PathPoint& point)
{
    const PathObj* path = paths_[static_cast<std::size_t>(i)];
    if (PathPolyRows* rows = rows_of(i); rows && std::isfinite(point.x) && std::isfinite(point.y))
        return rows_near_path(path, *rows, point, &row_segments_);
    return path_point_near_path(path, point);
}

PathRayStep PathPointLocator::ray_step(int32_t i, const PathPoint& point, int32_t* count)
{
    const PathObj* path = paths_[static_cast<std::size_t>(i)];
    if (PathPolyRows* rows = rows_of(i); rows && std::isfinite(point.x) && std::isfinite(point.y))
        return rows_ray_step(path, *rows, ray_.get(), point, count, &row_segments_, &row_records_);
    return path_ray_cast_step(path, ray_.get(), point, count);
}

PathPointLocator::PathPointLocator(std::vector<const PathObj*> paths) : paths_(std::move(paths))
{
    // Twice the widest band the counting reads; the exact box tests follow.
    index_.build(located_boxes(paths_), 20.0 * path_tol_base() + path_tol_point(), false);
}

PathPointLocator::PathPointLocator(std::vector<const PathObj*> paths, std::vector<PathBox> boxes, int32_t plain_queries)
    : paths_(std::move(paths))
{
    index_.set_plain_queries(plain_queries);
    index_.build(std::move(boxes), 20.0 * path_tol_base() + path_tol_point(), false);
}

int32_t PathPointLocator::locate(const PathPoint& point)
{
    return locate(point, [this](const PathPoint& p) {
        const auto each = [this](auto&& fn) {
            for (const PathObj* path : paths_) {
                if (path && !fn(path))
                    return;
            }
        };
        return point_in_paths(
            each, [&](auto&&) { return each; }, p);
    });
}

bool PathPointLocator::band_holds(const PathPoint& point)
{
    index_.query_ray(point.x, point.y, &candidates_);
    for (int32_t i : candidates_) {
        if (near_path(i, point))
            return true;
    }
    return false;
}

bool PathPointLocator::near_boundary(const PathPoint& point, std::size_t* read)
{
    const bool near = band_holds(point);
    if (read)
        *read = candidates_.size();
    return near;
}

int32_t PathPointLocator::locate(const PathPoint& point, const std::function<int32_t(const PathPoint&)>& retry)
{
    if (band_holds(point))
        return PATH_ON_BOUNDARY;
    // The ray of the plain casting (the line from the point 10 units along
    // +x), one path moved from point to point.
    if (!ray_)
        ray_.reset(path_line_new_dir(point, PathPoint{10.0, 0.0}));
    if (!ray_)
        return PATH_UNDECIDED;
    PathLineBody* body = path_line_body_of(ray_.get());
    body->p0 = point;
    body->p1 = PathPoint{point.x + 10.0, point.y};
    path_update_box(ray_.get());
    int32_t count = 0;
    for (int32_t i : candidates_) {
        const PathRayStep step = ray_step(i, point, &count);
        if (step == PathRayStep::OnPath)
            return PATH_ON_BOUNDARY;
        if (step == PathRayStep::Retry)
            return retry(point);
    }
    return (count % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
}

namespace {

int32_t chain_point_inside(const PathChain* chain, const PathPoint& point, bool turned_only)
{
    if (!chain)
        return PATH_UNDECIDED;
    return point_in_paths(
        chain_segments(chain, point), [chain](auto pass_over) { return chain_segments_with(chain, pass_over); }, point,
        turned_only);
}

}  // namespace

int32_t path_chain_point_inside_geometric(const PathChain* chain, const PathPoint& point)
{
    return chain_point_inside(chain, point, false);
}

std::vector<int32_t> path_chain_points_inside_geometric(const PathChain* chain, const std::vector<PathPoint>& points)
{
    std::vector<int32_t> out(points.size(), PATH_UNDECIDED);
    if (!chain)
        return out;
    // The points by height: a path can only answer for those whose height
    // lies within its box (both tests refuse the others within 10 x the base
    // tolerance; the margin here is wider).
    std::vector<std::size_t> order;
    order.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y))
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return points[a].y < points[b].y; });
    std::vector<double> heights;
    heights.reserve(order.size());
    for (std::size_t i : order)
        heights.push_back(points[i].y);
    std::vector<PathObjPtr> rays;
    rays.reserve(points.size());
    for (const PathPoint& p : points)
        rays.emplace_back(path_line_new_dir(p, PathPoint{10.0, 0.0}));
    std::vector<uint8_t> near(points.size(), 0);
    std::vector<PathRayStep> steps(points.size(), PathRayStep::Next);
    std::vector<int32_t> counts(points.size(), 0);
    // Wide enough for the rounding of the tests' own bounds far from the
    // origin too.
    auto margin = [base = 20.0 * path_tol_base()](double v) { return base + 1e-14 * std::fabs(v); };
    std::vector<uint8_t> seen(points.size(), 0);
    for (std::size_t i : order)
        seen[i] = 1;
    // An inner straight segment's box is the box of its vertices, an inner
    // arc's lies in a box holding it: one whose band (below, widened twice
    // over) holds no point's height is passed over unread (one with a height
    // not finite is read: its band holds every point).
    auto no_height_in = [&](double ymin, double ymax) {
        if (!std::isfinite(ymin) || !std::isfinite(ymax))
            return false;
        const double lo = ymin - 2.0 * margin(ymin);
        const double hi = ymax + 2.0 * margin(ymax);
        const auto k = std::lower_bound(heights.begin(), heights.end(), lo);
        return k == heights.end() || *k > hi;
    };
    const PassOverByHeights<decltype(no_height_in)> no_height_within{no_height_in};
    chain_segments_with(chain, no_height_within)([&](const PathObj* c) {
        if (!usable(c))
            return true;
        const double lo = c->box.ymin - margin(c->box.ymin);
        const double hi = c->box.ymax + margin(c->box.ymax);
        auto k = std::lower_bound(heights.begin(), heights.end(), lo) - heights.begin();
        for (; k < static_cast<std::ptrdiff_t>(heights.size()) && !(heights[k] > hi); ++k) {
            const std::size_t i = order[static_cast<std::size_t>(k)];
            if (!near[i])
                near[i] = path_point_near_path(c, points[i]) ? 1 : 0;
            if (!near[i] && rays[i] && steps[i] == PathRayStep::Next)
                steps[i] = path_ray_cast_step(c, rays[i].get(), points[i], &counts[i]);
        }
        return true;
    });
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!seen[i])
            out[i] = path_chain_point_inside_geometric(chain, points[i]);
        else if (near[i] || steps[i] == PathRayStep::OnPath)
            out[i] = PATH_ON_BOUNDARY;
        else if (rays[i] && steps[i] == PathRayStep::Next)
            out[i] = (counts[i] % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
        else  // the ray along the row must turn (or was never made)
            out[i] = chain_point_inside(chain, points[i], rays[i] != nullptr);
    }
    return out;
}

std::vector<uint8_t> path_chain_points_near(const PathChain* chain, const std::vector<PathPoint>& points, double reach)
{
    std::vector<uint8_t> near(points.size(), 0);
    if (!chain)
        return near;
    // Wider than the reach by the rounding of the distances and boxes.
    auto widened = [reach](double v) { return reach + 1e-9 * reach + 1e-14 * std::fabs(v); };
    std::vector<std::size_t> order;
    order.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y))
            order.push_back(i);
        else
            near[i] = 1;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return points[a].y < points[b].y; });
    std::vector<double> heights;
    heights.reserve(order.size());
    for (std::size_t i : order)
        heights.push_back(points[i].y);
    // The points whose heights lie within the widened band of [lo, hi].
    auto first_within = [&](double lo) {
        return std::lower_bound(heights.begin(), heights.end(), lo - widened(lo)) - heights.begin();
    };
    // An inner segment no point's height comes near is passed over unread:
    // a straight one by its two vertices, an arc by a box holding it (one
    // with a height not finite is read).
    auto no_height_in = [&](double lo, double hi) {
        if (!std::isfinite(lo) || !std::isfinite(hi))
            return false;
        const auto k = first_within(lo);
        return k == static_cast<std::ptrdiff_t>(heights.size()) ||
               heights[static_cast<std::size_t>(k)] > hi + widened(hi);
    };
    const PassOverByHeights<decltype(no_height_in)> no_height_near{no_height_in};
    chain_segments_with(chain, no_height_near)([&](const PathObj* c) {
        if (!usable(c)) {
            for (std::size_t i : order)
                near[i] = 1;
            return false;
        }
        const PathBox& b = c->box;
        const bool finite =
            std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) && std::isfinite(b.ymax);
        auto k = finite ? first_within(b.ymin) : 0;
        for (; k < static_cast<std::ptrdiff_t>(heights.size()); ++k) {
            const std::size_t i = order[static_cast<std::size_t>(k)];
            const PathPoint& p = points[i];
            if (finite && p.y > b.ymax + widened(b.ymax))
                break;
            if (near[i] || (finite && (p.x < b.xmin - widened(b.xmin) || p.x > b.xmax + widened(b.xmax))))
                continue;
            // The locate of a line reaches a little past its ends, that of
            // an arc measures in |dx| + |dy| (at most sqrt(2) times the
            // distance) and stops at its ends: the ends are asked as well.
            const double r = widened(std::fabs(p.x) + std::fabs(p.y));
            double d = 0.0;
            PathParam at{};
            PathPoint a{};
            PathPoint b{};
            near[i] = !finite || path_locate_point(c, p, std::numbers::sqrt2 * r, &at, &d) ||
                              (path_start_point(c, &a) && !(path_point_dist(a, p) > r)) ||
                              (path_end_point(c, &b) && !(path_point_dist(b, p) > r))
                          ? 1
                          : 0;
        }
        return true;
    });
    return near;
}

int32_t path_chain_point_inside(const PathChain* chain, const PathPoint& point)
{
    if (!chain)
        return PATH_UNDECIDED;
    return path_material_answer(path_chain_point_inside_geometric(chain, point), path_chain_orientation(chain) == 0);
}

int32_t path_material_answer(int32_t geometric, bool positive)
{
    if (positive || (geometric != PATH_INSIDE && geometric != PATH_OUTSIDE))
        return geometric;
    return geometric == PATH_INSIDE ? PATH_OUTSIDE : PATH_INSIDE;
}

namespace {

// Tests of one chain after which a chain of more than kChainLocatorEdges
// edges is read through a locator (whose making costs about as much as a
// plain test: both read every path).
constexpr int32_t kChainLocatorTests = 1;
constexpr int32_t kChainLocatorEdges = 32;

}  // namespace

PathChainPointTest::PathChainPointTest(const PathChain* chain) : chain_(chain) {}

PathChainPointTest::PathChainPointTest(const PathChain* chain, int32_t orientation)
    : chain_(chain), oriented_(true), positive_(orientation == 0)
{
}

int32_t PathChainPointTest::inside(const PathPoint& point)
{
    if (!chain_)
        return PATH_UNDECIDED;
    if (!oriented_) {
        positive_ = path_chain_orientation(chain_) == 0;
        oriented_ = true;
    }
    if (!locator_ && tests_ < kChainLocatorTests) {
        ++tests_;
    } else if (!locator_ && chain_->edges && chain_->edges->count > kChainLocatorEdges) {
        std::vector<const PathObj*> paths;
        paths.reserve(static_cast<std::size_t>(chain_->edges->count));
        chain_paths(chain_)([&](const PathObj* path) {
            paths.push_back(path);
            return true;
        });
        locator_ = std::make_unique<PathPointLocator>(std::move(paths));
    }
    return path_material_answer(locator_ ? locator_->locate(point) : path_chain_point_inside_geometric(chain_, point),
                                positive_);
}

int32_t path_chains_point_inside(const PathList* chains, const PathPoint& point)
{
    const int32_t sum = sum_chains(chains, [&](const PathObj* path) { return path_path_ray_count(path, point, true); });
    if (sum == -1)
        return PATH_ON_BOUNDARY;
    if (sum >= 0)
        return (sum % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
    const double base = path_tol_base();
    int32_t tried = 0;
    for (double step = kQuarterTurn; step > base; step *= 0.51) {
        for (int32_t i = 1;; ++i) {
            const double angle = step * i;
            if (!(angle < kTwoPi - base))
                break;
            if (++tried > kMaxRayDirections)
                return PATH_UNDECIDED;
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            const int32_t k = sum_chains(
                chains, [&](const PathObj* path) { return path_path_ray_count_dir(path, point, c, s, true); });
            if (k == -1)
                return PATH_ON_BOUNDARY;
            if (k >= 0)
                return (k % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
        }
    }
    return PATH_UNDECIDED;
}

int32_t path_chain_point_side(const PathChain* chain, const PathPoint& point)
{
    if (!chain)
        return PATH_UNDECIDED;
    if (chain->closed)
        return path_chain_point_inside(chain, point);
    return side_rule(chain, point);
}

int32_t path_chains_point_side(const PathList* chains, const PathPoint& point)
{
    const auto* first = static_cast<const PathChain*>(path_list_first_data(chains));
    if (!first)
        return PATH_UNDECIDED;
    if (first->closed) {
        const int32_t r = path_chains_point_inside(chains, point);
        if (path_chain_orientation(first) != 1)
            return r;
        if (r == PATH_INSIDE)
            return PATH_OUTSIDE;
        if (r == PATH_OUTSIDE)
            return PATH_INSIDE;
        return r;
    }
    const PathChain* nearest = path_chains_nearest_chain(chains, point, true, nullptr, nullptr);
    if (!nearest)
        return PATH_UNDECIDED;
    return side_rule(nearest, point);
}

int32_t path_path_ray_count(const PathObj* path, const PathPoint& point, bool on_boundary)
{
    if (!usable(path))
        return 0;
    const double pt = path_tol_point();
    if (path->kind != PATH_CORNER &&
        (point.x - pt > path->box.xmax || point.y - pt > path->box.ymax || point.y + pt < path->box.ymin))
        return 0;
    switch (path->kind) {
    case PATH_LINE:
    case PATH_ARC: return ray_count_line_arc(path, point, on_boundary);
    case PATH_POLYLINE: return ray_count_polyline(path, point, on_boundary, 1.0, 0.0, false);
    case PATH_CORNER: return ray_count_corner(path, point, on_boundary);
    default: return ray_count_spline(path, point, on_boundary);
    }
}

int32_t path_path_ray_count_dir(const PathObj* path, const PathPoint& point, double c, double s, bool on_boundary)
{
    if (!usable(path))
        return 0;
    if (path->kind == PATH_POLYLINE)
        return ray_count_polyline(path, point, on_boundary, c, s, true);
    PathObjPtr turned(path_clone(path));
    if (!turned)
        return -2;
    // Turn the path by minus the ray's angle, so that the ray runs along +x.
    if (!path_rotate_cs(turned.get(), point, c, -s))
        return -2;
    return ray_count_turned(turned.get(), point, on_boundary);
}

void path_line_edge_rightmost_step(PathEdge* edge, double* x, EdgeMark* mark)
{
    const PathObj* path = edge->path;
    PathPoint a{};
    PathPoint b{};
    path_point_at_param(path, path->start, &a);
    path_point_at_param(path, path->end, &b);
    const bool end_wins = b.x > a.x;
    const double cx = end_wins ? b.x : a.x;
    if (cx > *x) {
        *x = cx;
        *mark = EdgeMark{edge, end_wins ? path->end : path->start};
    }
}

namespace {

// The largest vertex x of the inner straight segments of the chain's runs,
// where the chain holds no arc (PathRunsRight): there the rightmost step
// keeps the first of the largest x it meets (an arc alone wins only by the
// point tolerance, which makes the winner hang on the running value).
std::optional<double> straight_runs_right(const PathChain* chain)
{
    PathRunsRight runs;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (!edge || !usable(edge->path))
            continue;
        if (edge->path->kind == PATH_ARC)
            return std::nullopt;
        if (edge->path->kind != PATH_POLYLINE)
            continue;
        const int32_t count = path_edge_segment_count(edge);
        PathSegReader reader(edge->path);
        // The inner segments of a run in one block read off its vertex
        // array, as the reader reads them.
        const PathRunInnerStretch stretch = path_run_inner_stretch(edge->path, count);
        const double base = path_tol_base();
        for (int32_t i = 0; i < count; ++i) {
            if (i == stretch.lo) {
                for (; i <= stretch.hi; ++i) {
                    const PathVertex* v = stretch.base + i;
                    if (std::fabs(v[0].bulge) > base)
                        return std::nullopt;
                    runs.straight_inner(i, PathPoint{v[0].x, v[0].y}, PathPoint{v[1].x, v[1].y});
                }
                if (i >= count)
                    break;
            }
            PathPoint p0{}, p1{};
            double bulge = 0.0;
            const bool read = reader.data(i, &p0, &p1, &bulge);
            runs.segment(i, read, read && reader.inner(i), p0, p1, bulge);
            if (runs.ruled_out())
                return std::nullopt;
        }
    }
    return runs.right();
}

}  // namespace

double path_chain_rightmost_point(const PathChain* chain, EdgeMark* probe, const PathRunsRight* runs)
{
    PathEdge* first = path_chain_first_edge(chain);
    if (probe)
        *probe = EdgeMark{nullptr, PathParam{0.0, 0}};
    if (!first)
        return 0.0;
    const bool joined = (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    // The start as the first exploded edge gives it.
    PathSegmentEdge head;
    const PathEdge* start_edge = first;
    if (first->path && first->path->kind == PATH_POLYLINE) {
        const int32_t count = path_edge_segment_count(first);
        if (head.load(first, first->direction < 0 ? count - 1 : 0, joined))
            start_edge = head.edge();
    }
    PathPoint start{0.0, 0.0};
    path_edge_start_point(start_edge, &start);
    double x = start.x;
    EdgeMark mark{first, PathParam{0.0, 0}};
    path_edge_start_param(start_edge, &mark.param);
    if (start_edge != first)
        mark.param = head.run_param(mark.param);
    const double pt = path_tol_point();
    const double base = path_tol_base();
    // v less the rounding margin of a point read two ways (relative part
    // `rel`), by which the walk passes segments over.
    auto short_of = [base](double v, double rel) { return v - (40.0 * base + rel * std::fabs(v)); };
    // Read when the walk meets its first run: a chain without runs is not
    // walked for it, nor one whose runs a walk of the caller has read.
    std::optional<double> clear;
    // In a chain without arcs every step keeps the first of the largest x:
    // the answer is the first point at the largest x of all, and a run whose
    // box lies left of the largest box side by more than a few ulps holds
    // none (its points lie in its box to an ulp or two). Such runs are
    // passed over whole.
    double skip_below = -std::numeric_limits<double>::infinity();
    auto clear_of_runs = [&]() {
        if (!clear) {
            const bool given = runs && runs->known();
            const std::optional<double> right = given ? runs->right() : straight_runs_right(chain);
            clear = right ? short_of(*right, 4e-15) : -std::numeric_limits<double>::infinity();
            if (given ? runs->arc_free() : right.has_value()) {
                double largest = -std::numeric_limits<double>::infinity();
                bool finite = true;
                for (PathNode* n = path_list_first(chain->edges); n && finite; n = n->next) {
                    const auto* edge = static_cast<const PathEdge*>(n->data);
                    if (!edge || !usable(edge->path))
                        continue;
                    const double side = edge->path->box.xmax;
                    finite = std::isfinite(side);
                    largest = std::max(largest, side);
                }
                if (finite && std::isfinite(largest))
                    skip_below = short_of(largest, 4e-15);
            }
        }
        return *clear;
    };
    // One edge's step; a polyline edge steps segment by segment (below).
    auto step = [&](PathEdge* edge) {
        const PathObj* path = edge->path;
        if (path->box.xmax < x)
            return;
        switch (path->kind) {
        case PATH_LINE: path_line_edge_rightmost_step(edge, &x, &mark); break;
        case PATH_ARC: {
            const Rightmost r = arc_rightmost(path);
            if (r.found && r.x >= x + pt) {
                x = r.x;
                mark = EdgeMark{edge, r.param};
            }
            break;
        }
        case PATH_CORNER: {
            const PathPoint c = path_corner_body_of(path)->point;
            if (c.x > x) {
                x = c.x;
                mark = EdgeMark{edge, path->start};
            }
            break;
        }
        default: {
            const Rightmost r = spline_rightmost(path);
            if (r.found && r.x > x) {
                x = r.x;
                mark = EdgeMark{edge, r.param};
            }
            break;
        }
        }
    };
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        auto* edge = static_cast<PathEdge*>(n->data);
        if (!edge || !usable(edge->path))
            continue;
        if (edge->path->kind != PATH_POLYLINE) {
            step(edge);
            continue;
        }
        // As the exploded edges would step; a mark on a segment names the
        // polyline edge and the parameter i + f on it. An inner straight
        // segment is passed over without being read as an edge where both
        // its vertices lie left, by more than a few ulps (its line's end
        // points are its vertices to an ulp or two), of the rightmost point
        // so far (the step would leave it at its box test) or, in a chain
        // without arcs, of the largest vertex x of those segments (a segment
        // reaching that lies to the right of it, and the first of the largest
        // wins).
        // An inner arc segment is passed over where a box holding it lies
        // left of the rightmost point so far by as much: its record's box
        // lies left of it, and the step would leave it there.
        // Without arcs, a segment left of skip_below holds no answer either.
        // A run whose box lies left of the rightmost point so far by as much
        // as a segment is passed over is passed over whole, arcs or not:
        // every segment of it would be passed over or left at its step.
        const double clear_x = clear_of_runs();
        const double runs_clear = std::max(clear_x, skip_below);
        if (edge->path->box.xmax < skip_below || edge->path->box.xmax < short_of(x, 1e-15))
            continue;
        struct LeftOfRight {
            const double& x;
            double base;
            double runs_clear;
            double short_of_x() const { return x - (40.0 * base + 1e-15 * std::fabs(x)); }
            bool operator()(const PathPoint& p0, const PathPoint& p1) const
            {
                const double l = std::max(short_of_x(), runs_clear);
                return p0.x < l && p1.x < l;
            }
            bool operator()(const PathBox& b) const { return b.xmax < short_of_x(); }
        };
        const LeftOfRight left_of_right{x, base, runs_clear};
        path_run_for_each_segment(edge, joined, left_of_right, [&](PathSegmentEdge& segment) {
            step(segment.edge());
            if (mark.edge == segment.edge())
                mark = EdgeMark{edge, segment.run_param(mark.param)};
            return true;
        });
    }
    if (probe)
        *probe = mark;
    return x;
}
