#include "core/geometry/path/intersect/PathIntersect.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/intersect/PathPolySplineIntersect.h"

namespace {

bool has_body(const PathObj* p)
{
    return p && p->body;
}

PathHit* hit_of(const PathNode* n)
{
    return static_cast<PathHit*>(path_node_data(n));
}

bool is_full_circle(const PathObj* p)
{
    const double w = path_tol_base();
    return p->kind == PATH_ARC && p->start.t <= w && p->end.t >= 2.0 - w;
}

// Span of a parameter on a line (1) or an arc (the piece: 0 stored, 1
// complement, 2 at the very end of a whole circle).
int32_t small_span(const PathObj* p, double t)
{
    if (p->kind == PATH_LINE)
        return 1;
    return t > 0.0 ? static_cast<int32_t>(t) : 0;
}

// The merge rule of path_hit_add for one recorded hit: true when the new
// hit is the same as h (h then takes the new values when they are better).
bool merge_same_hit(PathHit* h, const PathParam& p1, const PathParam& p2, const PathPoint& point, double residual,
                    int32_t order)
{
    const double win = path_hit_window(std::max(h->order, order));
    if (std::fabs(h->p1.t - p1.t) > win || std::fabs(h->p2.t - p2.t) > win)
        return false;
    // The same hit: a contact record replaces a point record, otherwise
    // the smaller residual wins.
    const bool replace = (order >= 0 || h->order < 1) ? residual < h->residual : true;
    if (replace)
        *h = PathHit{point, residual, p1, p2, order, h->near_tangent};
    return true;
}

bool is_line_or_arc(const PathObj* p)
{
    return p->kind == PATH_LINE || p->kind == PATH_ARC;
}

// Moves every hit of `from` to the tail of `to`; answers how many.
int32_t move_hits(PathList* from, PathList* to)
{
    const int32_t n = from->count;
    path_list_concat(to, from);
    return n;
}

// The last n nodes of a list, head to tail.
std::vector<PathNode*> last_nodes(const PathList* list, int32_t n)
{
    int32_t k = 0;
    PathNode* node = list ? list->tail : nullptr;
    for (; k < n && node; ++k)
        node = node->prev;
    std::vector<PathNode*> out(static_cast<std::size_t>(k));
    node = list ? list->tail : nullptr;
    for (int32_t i = k - 1; i >= 0; --i, node = node->prev)
        out[static_cast<std::size_t>(i)] = node;
    return out;
}

PathParam& side_param(PathHit* h, int32_t side)
{
    return side == 1 ? h->p1 : h->p2;
}

// The closing point of a closed path is met twice, at its start and at its
// end parameter: the record at the end is dropped when its twin at the start
// is there. (A record at the end without a twin is the only one of that point
// and stays.)
void drop_closing_twins(const PathObj* path, int32_t side, PathList* list)
{
    const double w = path_tol_base();
    // Only a record at the end can go: whether the path closes (which reads
    // both its ends) is asked once one is there.
    auto at_end = [&](PathHit* h) { return h && h->order >= 1 && std::fabs(side_param(h, side).t - path->end.t) <= w; };
    bool any = false;
    for (PathNode* n = path_list_first(list); n && !any; n = n->next)
        any = at_end(hit_of(n));
    if (!any || !path_is_closed(path))
        return;
    PathNode* node = path_list_first(list);
    while (node) {
        PathNode* next = node->next;
        PathHit* h = hit_of(node);
        if (at_end(h)) {
            const PathParam& other = side_param(h, 3 - side);
            for (PathNode* m = path_list_first(list); m; m = m->next) {
                PathHit* g = hit_of(m);
                if (m == node || !g)
                    continue;
                const double win = path_hit_window(std::max(g->order, h->order));
                if (std::fabs(side_param(g, side).t - path->start.t) <= w &&
                    std::fabs(side_param(g, 3 - side).t - other.t) <= win) {
                    path_hit_remove(list, node);
                    break;
                }
            }
        }
        node = next;
    }
}

// Circle parameters of spline-arc records: 0 and 2 are one point of the
// circle. A crossing at the seam is kept once, at 0, unless the arc path's
// range reaches 2 but not 0 (then at 2, where the range clean-up finds it).
// Spans on the arc side become the arc's pieces.
void fold_seam(const PathObj* arc, int32_t side, PathList* list)
{
    const double w = path_tol_base();
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        PathHit* h = hit_of(n);
        PathParam& p = side_param(h, side);
        const double win = path_hit_window(h->order);
        if (std::fabs(p.t - 2.0) <= win || std::fabs(p.t) <= win)
            p.t = 0.0;
    }
    PathNode* node = path_list_first(list);
    while (node) {
        PathNode* next = node->next;
        PathHit* h = hit_of(node);
        if (side_param(h, side).t == 0.0) {
            for (PathNode* m = path_list_first(list); m != node; m = m->next) {
                PathHit* g = hit_of(m);
                const double win = path_hit_window(std::max(g->order, h->order));
                const double apart = std::fabs(side_param(g, 3 - side).t - side_param(h, 3 - side).t);
                if (side_param(g, side).t == 0.0 && apart <= win) {
                    if (h->residual < g->residual) {
                        const int32_t flag = g->near_tangent;
                        *g = *h;
                        g->near_tangent = flag;
                    }
                    path_hit_remove(list, node);
                    break;
                }
            }
        }
        node = next;
    }
    const bool at_two = arc->start.t > w && arc->end.t >= 2.0 - w;
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        PathParam& p = side_param(hit_of(n), side);
        if (at_two && p.t == 0.0)
            p.t = 2.0;
        p.span = small_span(arc, p.t);
    }
}

// Parameters of a polyline that was intersected through its spline form:
// the values agree, the spans become the polyline's segments.
void poly_spans(const PathObj* poly, int32_t side, PathList* list)
{
    int32_t last = static_cast<int32_t>(poly->end.t);
    const int32_t segs = poly_body_vertex_count(path_poly_body_of(poly)) - 1;
    if (segs > 0)
        last = segs - 1;
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        PathParam& p = side_param(hit_of(n), side);
        int32_t s = p.t > 0.0 ? static_cast<int32_t>(p.t) : 0;
        if (s > last)
            s = last;
        p.span = s < 0 ? 0 : s;
    }
}

// Line and arc pairs, oriented so that ta is on a.
int32_t raw_rows(const PathObj* a, const PathObj* b, double* ta, double* tb, PathPoint* points, int32_t* orders,
                 uint8_t* flags)
{
    if (a->kind == PATH_LINE && b->kind == PATH_LINE)
        return path_line_line_intersect(*path_line_body_of(a), *path_line_body_of(b), ta, tb, points, orders, flags);
    if (a->kind == PATH_LINE)
        return path_line_arc_intersect(*path_line_body_of(a), *path_arc_body_of(b), ta, tb, points, orders, flags);
    if (b->kind == PATH_LINE)
        return path_line_arc_intersect(*path_line_body_of(b), *path_arc_body_of(a), tb, ta, points, orders, flags);
    return path_arc_arc_intersect(*path_arc_body_of(a), *path_arc_body_of(b), ta, tb, points, orders, flags);
}

// The rows of a line or arc pair with the seam of whole circles moved to 2
// (a whole circle first keeps its rows in ascending order).
int32_t line_arc_rows(const PathObj* a, const PathObj* b, double* ta, double* tb, PathPoint* pts, int32_t* ord,
                      uint8_t* flags)
{
    const int32_t n = raw_rows(a, b, ta, tb, pts, ord, flags);
    if (n < 0)
        return n;
    const double pt = path_tol_point();
    if (is_full_circle(a)) {
        for (int32_t i = 0; i < n; ++i)
            if (std::fabs(ta[i]) <= pt)
                ta[i] = 2.0;
        if (n == 2 && ta[0] > ta[1]) {
            std::swap(ta[0], ta[1]);
            std::swap(tb[0], tb[1]);
            std::swap(pts[0], pts[1]);
            std::swap(ord[0], ord[1]);
            std::swap(flags[0], flags[1]);
        }
    }
    if (is_full_circle(b))
        for (int32_t i = 0; i < n; ++i)
            if (std::fabs(tb[i]) <= pt)
                tb[i] = 2.0;
    return n;
}

// The rows of a line or arc pair, each handed to add(p1, p2, point, order,
// near_tangent); the number add accepted, or the negative code.
template <typename Add>
int32_t each_line_arc_row(const PathObj* a, const PathObj* b, Add add)
{
    double ta[2] = {0, 0}, tb[2] = {0, 0};
    PathPoint pts[2] = {};
    int32_t ord[2] = {0, 0};
    uint8_t flags[2] = {0, 0};
    const int32_t n = line_arc_rows(a, b, ta, tb, pts, ord, flags);
    if (n < 0)
        return n;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (add(PathParam{ta[i], small_span(a, ta[i])}, PathParam{tb[i], small_span(b, tb[i])}, pts[i], ord[i],
                flags[i]))
            ++count;
    return count;
}

int32_t general_line_arc(const PathObj* a, const PathObj* b, PathList* list)
{
    return each_line_arc_row(a, b,
                             [list](const PathParam& p1, const PathParam& p2, const PathPoint& pt, int32_t o,
                                    int32_t f) { return path_hit_add(list, p1, p2, pt, 0.0, o, f); });
}

bool arc_runs_past_one(const PathObj* arc)
{
    return arc->end.t > 1.0 + path_tol_base();
}

// A polyline paired with a line or an arc (the polyline on side 1 of tmp).
int32_t poly_with_small(const PathObj* poly, const PathObj* other, PathList* tmp)
{
    const PathPolyBody* body = path_poly_body_of(poly);
    if (other->kind == PATH_LINE)
        return path_poly_intersect_line_all(body, *path_line_body_of(other), tmp);
    return path_poly_intersect_arc_all(body, *path_arc_body_of(other), arc_runs_past_one(other), tmp);
}

// A spline path paired with a line or an arc (the spline on side 1 of tmp).
int32_t spline_with_small(const PathObj* spline, const PathObj* other, PathList* tmp)
{
    const PathSplineBody* body = path_spline_body_of(spline);
    if (other->kind == PATH_LINE)
        return path_spline_intersect_line(body, spline->start, spline->end, *path_line_body_of(other), tmp);
    return path_spline_intersect_arc(body, spline->start, spline->end, *path_arc_body_of(other), tmp);
}

int32_t spline_pair(const PathObj* a, const PathObj* b, PathList* tmp)
{
    return path_spline_intersect_spline(path_spline_body_of(a), a->start, a->end, path_spline_body_of(b), b->start,
                                        b->end, tmp);
}

// Parameter step on the path that corresponds to a distance of one base
// tolerance at its start.
double param_margin(const PathObj* p)
{
    const double w = path_tol_base();
    PathPoint s{}, t{};
    if (!path_point_at_param(p, p->start, &s) || !path_point_at_param(p, PathParam{p->start.t + w, p->start.span}, &t))
        return w;
    const double d = path_point_dist(s, t);
    if (!(d > 0.0) || !std::isfinite(d))
        return w;
    return w * w / d;
}

// Nearest point of `path` to q, clamped to the path's end points when it
// falls outside the range.
bool project_clamped(const PathObj* path, const PathPoint& q, PathParam* param, PathPoint* foot)
{
    if (path_project_point(path, q, param, foot))
        return true;
    PathPoint s{}, e{};
    const bool hs = path_start_point(path, &s);
    const bool he = path_end_point(path, &e);
    if (!hs && !he)
        return false;
    if (hs && (!he || path_point_dist2(s, q) <= path_point_dist2(e, q))) {
        *param = path->start;
        *foot = s;
    } else {
        *param = path->end;
        *foot = e;
    }
    return true;
}

// Moves a hit lying just outside a range onto an end of one path that lies
// on the other path. False when no end qualifies.
bool move_onto_end(const PathObj* a, const PathObj* b, PathHit* h)
{
    const double w = path_tol_base();
    struct Candidate {
        const PathObj* from;
        const PathParam* end;
        const PathObj* onto;
        int32_t side;  // side of the hit that takes the end parameter
    };
    const Candidate cands[4] = {{a, &a->start, b, 1}, {a, &a->end, b, 1}, {b, &b->start, a, 2}, {b, &b->end, a, 2}};
    for (const Candidate& c : cands) {
        PathPoint e{};
        if (!path_point_at_param(c.from, *c.end, &e))
            continue;
        PathParam par{};
        PathPoint foot{};
        if (!project_clamped(c.onto, e, &par, &foot))
            continue;
        if (!(path_point_dist2(e, foot) < w * w))
            continue;
        side_param(h, c.side) = *c.end;
        side_param(h, 3 - c.side) = par;
        h->point = e;
        return true;
    }
    return false;
}

// The range clean-up of path_intersect over n hits in order: a hit that is
// dropped has its entry set to null. The number kept.
int32_t clean_hits(const PathObj* a, const PathObj* b, PathHit** hits, int32_t n)
{
    // The margins (each positive) are read when first wanted: a hit
    // strictly inside both ranges lies inside them whatever their size.
    std::optional<double> ma;
    std::optional<double> mb;
    auto inside = [&](const PathHit* h, double k) {
        if (a->start.t < h->p1.t && h->p1.t < a->end.t && b->start.t < h->p2.t && h->p2.t < b->end.t)
            return true;
        if (!ma) {
            ma = param_margin(a);
            mb = param_margin(b);
        }
        return a->start.t - k * *ma < h->p1.t && h->p1.t < a->end.t + k * *ma && b->start.t - k * *mb < h->p2.t &&
               h->p2.t < b->end.t + k * *mb;
    };

    // Pairs of near-tangent crossings: when only one of them lies on both
    // ranges it is the crossing; when both meet at a common end point they
    // are that end.
    const double w = path_tol_base();
    for (int32_t i = 0; i < n;) {
        PathHit* h = hits[i];
        if (!h->near_tangent) {
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;
        PathHit* g = hits[i + 1];
        if (!g->near_tangent) {
            i += 2;
            continue;
        }
        const bool hi = inside(h, 1.0);
        const bool gi = inside(g, 1.0);
        if (hi != gi) {
            PathHit* keep = hi ? h : g;
            keep->order = 1;
            keep->near_tangent = 0;
            hits[hi ? i + 1 : i] = nullptr;
        } else {
            const PathParam* ends[4][2] = {
                {&a->start, &b->start}, {&a->end, &b->start}, {&a->start, &b->end}, {&a->end, &b->end}};
            for (const auto& e : ends) {
                if (!path_between(e[0]->t, h->p1.t, g->p1.t) || !path_between(e[1]->t, h->p2.t, g->p2.t))
                    continue;
                PathPoint pa{}, pb{};
                if (!path_point_at_param(a, *e[0], &pa) || !path_point_at_param(b, *e[1], &pb))
                    continue;
                if (path_point_dist(pa, pb) < w) {
                    h->p1.t = e[0]->t;
                    h->p2.t = e[1]->t;
                    h->point = pa;
                    h->order = 1;
                    h->near_tangent = 0;
                    hits[i + 1] = nullptr;
                }
                break;
            }
        }
        i += 2;
    }

    int32_t kept = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        PathHit* h = hits[i];
        if (!h)
            continue;
        if (inside(h, 1.0)) {
            ++kept;
            continue;
        }
        if (!inside(h, 2.0) || !move_onto_end(a, b, h)) {
            hits[i] = nullptr;
            continue;
        }
        ++kept;
    }
    return kept;
}

// The range clean-up of path_intersect over the last n hits of the list.
int32_t clean_up(const PathObj* a, const PathObj* b, PathList* list, int32_t n)
{
    std::vector<PathNode*> nodes = last_nodes(list, n);
    std::vector<PathHit*> hits(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        hits[i] = hit_of(nodes[i]);
    const int32_t kept = clean_hits(a, b, hits.data(), static_cast<int32_t>(hits.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!hits[i])
            path_hit_remove(list, nodes[i]);
    return kept;
}

// Adds a record to the rows under the merge rule of path_hit_add.
bool add_row(PathHit* rows, int32_t* count, const PathParam& p1, const PathParam& p2, const PathPoint& point,
             int32_t order, int32_t near_tangent)
{
    for (int32_t k = *count - 1; k >= 0; --k)
        if (merge_same_hit(&rows[k], p1, p2, point, 0.0, order))
            return false;
    rows[(*count)++] = PathHit{point, 0.0, p1, p2, order, near_tangent};
    return true;
}

// The shared stretch of two lines on one line or two arcs on one circle.
template <typename Add>
int32_t overlap_rows(const PathObj* a, const PathObj* b, Add add)
{
    double ta[2], tb[2];
    PathPoint pts[2];
    int32_t ord[2];
    const int32_t m = a->kind == PATH_LINE
                          ? path_line_overlap(*path_line_body_of(a), a->start.t, a->end.t, *path_line_body_of(b),
                                              b->start.t, b->end.t, ta, tb, pts, ord)
                          : path_arc_overlap(*path_arc_body_of(a), a->start.t, a->end.t, *path_arc_body_of(b),
                                             b->start.t, b->end.t, ta, tb, pts, ord);
    int32_t added = 0;
    for (int32_t i = 0; i < m; ++i)
        if (add(PathParam{ta[i], small_span(a, ta[i])}, PathParam{tb[i], small_span(b, tb[i])}, pts[i], ord[i]))
            ++added;
    return added;
}

}  // namespace

// ---------------------------------------------------------------------------
// Result list helpers
// ---------------------------------------------------------------------------

bool path_hit_add(PathList* list, const PathParam& p1, const PathParam& p2, const PathPoint& point, double residual,
                  int32_t order, int32_t near_tangent)
{
    if (!list)
        return false;
    for (PathNode* n = list->tail; n; n = n->prev) {
        PathHit* h = hit_of(n);
        if (h && merge_same_hit(h, p1, p2, point, residual, order))
            return false;
    }
    return path_hit_append(list, point, residual, p1, p2, order, near_tangent) != nullptr;
}

void path_hits_swap(PathList* list, int32_t n)
{
    for (PathNode* node : last_nodes(list, n)) {
        PathHit* h = hit_of(node);
        std::swap(h->p1, h->p2);
    }
}

int32_t path_hits_drop_at(const PathParam& param, int32_t side, PathList* list, int32_t n)
{
    if (side != 1 && side != 2)
        return 0;
    const double w = path_tol_base();
    int32_t removed = 0;
    for (PathNode* node : last_nodes(list, n)) {
        PathHit* h = hit_of(node);
        const PathParam& p = side_param(h, side);
        if (h->order >= 1 && p.span == param.span && std::fabs(p.t - param.t) <= w) {
            path_hit_remove(list, node);
            ++removed;
        }
    }
    return removed;
}

void path_hits_snap(const PathObj* a, const PathObj* b, PathList* list, int32_t n)
{
    for (PathNode* node : last_nodes(list, n)) {
        PathHit* h = hit_of(node);
        const double win = path_hit_window(h->order);
        if (a)
            path_param_snap(a, win, &h->p1.t, h->p1.span);
        if (b)
            path_param_snap(b, win, &h->p2.t, h->p2.span);
    }
}

void path_param_snap(const PathObj* path, double window, double* t, int32_t span)
{
    if (!has_body(path) || !t)
        return;
    switch (path->kind) {
    case PATH_LINE:
        if (std::fabs(*t) <= window)
            *t = 0.0;
        else if (std::fabs(*t - 1.0) <= window)
            *t = 1.0;
        return;
    case PATH_ARC:
        for (double v : {0.0, 0.5, 1.0, 1.5})
            if (std::fabs(*t - v) <= window) {
                *t = v;
                return;
            }
        return;
    case PATH_POLYLINE: {
        const double g = std::trunc(*t + window);
        if (std::fabs(*t - g) <= window)
            *t = g;
        return;
    }
    case PATH_CORNER: return;
    default: path_spline_snap_knot(path_spline_body_of(path), window, t, span); return;
    }
}

// ---------------------------------------------------------------------------
// Raw line and arc pairs
// ---------------------------------------------------------------------------

int32_t path_intersect_raw(const PathObj* a, const PathObj* b, double* ta, double* tb, PathPoint* points,
                           int32_t* orders, uint8_t* near_tangent)
{
    if (a == b)
        return PATH_HITS_SAME_PATH;
    if (!has_body(a) || !has_body(b) || !is_line_or_arc(a) || !is_line_or_arc(b))
        return PATH_HITS_BAD_KINDS;
    uint8_t flags[2] = {0, 0};
    const int32_t n = raw_rows(a, b, ta, tb, points, orders, flags);
    if (near_tangent)
        for (int32_t i = 0; i < n; ++i)
            near_tangent[i] = flags[i];
    return n;
}

int32_t path_intersect_clipped(const PathObj* a, const PathObj* b, double* ta, double* tb, PathPoint* points,
                               int32_t* orders, uint8_t* near_tangent)
{
    if (a == b)
        return PATH_HITS_SAME_PATH;
    if (!has_body(a) || !has_body(b) || !is_line_or_arc(a) || !is_line_or_arc(b))
        return PATH_HITS_BAD_KINDS;
    if (!path_box_overlap(a->box, b->box))
        return 0;
    PathPoint pts[2] = {};
    uint8_t flags[2] = {0, 0};
    const int32_t n = path_intersect_raw(a, b, ta, tb, pts, orders, flags);
    if (n < 0)
        return n;
    const double w = path_tol_base();
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (ta[i] < a->start.t - w || ta[i] > a->end.t + w || tb[i] < b->start.t - w || tb[i] > b->end.t + w)
            continue;
        ta[kept] = ta[i];
        tb[kept] = tb[i];
        pts[kept] = pts[i];
        orders[kept] = orders[i];
        flags[kept] = flags[i];
        ++kept;
    }
    for (int32_t i = 0; i < kept; ++i) {
        if (points)
            points[i] = pts[i];
        if (near_tangent)
            near_tangent[i] = flags[i];
    }
    return kept;
}

// ---------------------------------------------------------------------------
// Dispatcher
// ---------------------------------------------------------------------------

int32_t path_intersect_general(const PathObj* a, const PathObj* b, PathList* list)
{
    if (!has_body(a) || !has_body(b) || !list)
        return 0;
    if (a == b)
        return path_self_intersect(a, list);
    // A corner is a bare point with directions for the offset engine; it has
    // no curve to meet.
    if (a->kind == PATH_CORNER || b->kind == PATH_CORNER)
        return 0;
    if (is_line_or_arc(a) && is_line_or_arc(b))
        return general_line_arc(a, b, list);

    PathHitListPtr tmp = path_hit_list_new();
    if (!tmp)
        return 0;
    PathList* t = tmp.get();
    const bool a_spline = path_kind_is_spline(a->kind);
    const bool b_spline = path_kind_is_spline(b->kind);

    if (a->kind == PATH_POLYLINE && b->kind == PATH_POLYLINE) {
        path_poly_intersect_poly(path_poly_body_of(a), path_poly_body_of(b), t);
        drop_closing_twins(a, 1, t);
        drop_closing_twins(b, 2, t);
    } else if (a->kind == PATH_POLYLINE && is_line_or_arc(b)) {
        // A closed polyline given first keeps both hits at its closing vertex.
        poly_with_small(a, b, t);
    } else if (is_line_or_arc(a) && b->kind == PATH_POLYLINE) {
        poly_with_small(b, a, t);
        path_hits_swap(t, t->count);
        drop_closing_twins(b, 2, t);
    } else if (a_spline && is_line_or_arc(b)) {
        spline_with_small(a, b, t);
        drop_closing_twins(a, 1, t);
        if (b->kind == PATH_ARC)
            fold_seam(b, 2, t);
        path_hits_snap(a, b, t, t->count);
    } else if (is_line_or_arc(a) && b_spline) {
        spline_with_small(b, a, t);
        path_hits_swap(t, t->count);
        if (a->kind == PATH_ARC)
            fold_seam(a, 1, t);
        drop_closing_twins(b, 2, t);
        path_hits_snap(a, b, t, t->count);
    } else if (a_spline && b_spline) {
        spline_pair(a, b, t);
        drop_closing_twins(a, 1, t);
        drop_closing_twins(b, 2, t);
        path_hits_snap(a, b, t, t->count);
    } else {
        // A polyline and a spline: the polyline through its spline form,
        // whose parameters agree with the polyline's at every vertex.
        const bool poly_first = a->kind == PATH_POLYLINE;
        PathObjPtr conv(path_to_spline(poly_first ? a : b));
        if (!conv)
            return 0;
        const PathObj* ca = poly_first ? conv.get() : a;
        const PathObj* cb = poly_first ? b : conv.get();
        spline_pair(ca, cb, t);
        drop_closing_twins(ca, 1, t);
        drop_closing_twins(cb, 2, t);
        path_hits_snap(ca, cb, t, t->count);
        poly_spans(poly_first ? a : b, poly_first ? 1 : 2, t);
    }
    return move_hits(t, list);
}

int32_t path_intersect_general_rows(const PathObj* a, const PathObj* b, PathHit* rows)
{
    if (!has_body(a) || !has_body(b) || a == b)
        return 0;
    if (a->kind == PATH_CORNER || b->kind == PATH_CORNER)
        return 0;
    if (!is_line_or_arc(a) || !is_line_or_arc(b))
        return PATH_HITS_BAD_KINDS;
    return path_intersect_line_arc_rows(a, b, rows);
}

int32_t path_intersect_line_arc_rows(const PathObj* a, const PathObj* b, PathHit* rows)
{
    if (a == b)
        return 0;
    int32_t count = 0;
    const int32_t n = each_line_arc_row(
        a, b, [rows, &count](const PathParam& p1, const PathParam& p2, const PathPoint& pt, int32_t o, int32_t f) {
            return add_row(rows, &count, p1, p2, pt, o, f);
        });
    return n < 0 ? n : count;
}

int32_t path_self_intersect(const PathObj* path, PathList* list)
{
    if (!has_body(path) || !list)
        return 0;
    if (path->kind != PATH_POLYLINE && path->kind != PATH_SPLINE)
        return 0;
    PathHitListPtr tmp = path_hit_list_new();
    if (!tmp)
        return 0;
    PathList* t = tmp.get();
    if (path->kind == PATH_POLYLINE) {
        path_poly_self_intersect(path_poly_body_of(path), t);
        if (path_is_closed(path))
            path_hits_drop_at(path->end, 1, t, t->count);
    } else {
        path_spline_self_intersect(path_spline_body_of(path), path->start, path->end, t);
        if (path_is_closed(path))
            path_hits_drop_at(path->end, 1, t, t->count);
        path_hits_snap(path, path, t, t->count);
    }
    return move_hits(t, list);
}

int32_t path_intersect(const PathObj* a, const PathObj* b, PathList* list)
{
    if (!has_body(a) || !has_body(b) || !list)
        return 0;
    if (a == b)
        return path_self_intersect(a, list);
    if (!path_box_overlap(a->box, b->box))
        return 0;
    const int32_t n = path_intersect_general(a, b, list);
    if (n == PATH_HITS_COINCIDENT && a->kind == b->kind && is_line_or_arc(a)) {
        // One carrier: the shared stretch.
        return overlap_rows(a, b, [list](const PathParam& p1, const PathParam& p2, const PathPoint& pt, int32_t o) {
            return path_hit_add(list, p1, p2, pt, 0.0, o, 0);
        });
    }
    if (n <= 0)
        return n;
    return clean_up(a, b, list, n);
}

// ---------------------------------------------------------------------------
// Collecting the hits of one path against many
// ---------------------------------------------------------------------------

void PathHitCollector::clear()
{
    for (PathNode* n = path_list_first(list_); n; n = n->next)
        path_hit_free(static_cast<PathHit*>(n->data));
    path_list_clear(list_);
    by_t_.clear();
    where_.clear();
    next_seq_ = 0;
    widest_ = 0.0;
    not_finite_ = 0;
    stale_ = false;
}

void PathHitCollector::insert(PathNode* node)
{
    const PathHit* h = hit_of(node);
    widest_ = std::max(widest_, path_hit_window(h->order));
    if (!std::isfinite(h->p1.t) || !std::isfinite(h->p2.t)) {
        ++not_finite_;
        return;
    }
    where_[node] = by_t_.emplace(h->p1.t, Entry{node, next_seq_++});
}

void PathHitCollector::erase(PathNode* node)
{
    auto it = where_.find(node);
    if (it == where_.end()) {
        --not_finite_;
        return;
    }
    by_t_.erase(it->second);
    where_.erase(it);
}

void PathHitCollector::rebuild()
{
    stale_ = false;
    by_t_.clear();
    where_.clear();
    next_seq_ = 0;
    not_finite_ = 0;
    for (PathNode* n = path_list_first(list_); n; n = n->next)
        insert(n);
}

bool PathHitCollector::add(const PathParam& p1, const PathParam& p2, const PathPoint& point, int32_t order,
                           int32_t near_tangent)
{
    if (stale_)
        rebuild();
    if (not_finite_ > 0 || !std::isfinite(p1.t) || !std::isfinite(p2.t)) {
        // Such records match everything: the plain search decides.
        const bool added = path_hit_add(list_, p1, p2, point, 0.0, order, near_tangent);
        stale_ = true;
        return added;
    }
    // The record path_hit_add would take: the latest in the list that
    // matches. Only records within the widest window can match.
    const double reach = 2.0 * std::max(widest_, path_hit_window(order));
    PathNode* best = nullptr;
    uint64_t best_seq = 0;
    for (auto it = by_t_.lower_bound(p1.t - reach); it != by_t_.end() && !(it->first > p1.t + reach); ++it) {
        const PathHit* h = hit_of(it->second.node);
        const double win = path_hit_window(std::max(h->order, order));
        if (std::fabs(h->p1.t - p1.t) > win || std::fabs(h->p2.t - p2.t) > win)
            continue;
        if (!best || it->second.seq > best_seq) {
            best = it->second.node;
            best_seq = it->second.seq;
        }
    }
    if (best) {
        PathHit* h = hit_of(best);
        merge_same_hit(h, p1, p2, point, 0.0, order);
        auto at = where_.find(best);
        const uint64_t seq = at->second->second.seq;
        by_t_.erase(at->second);
        at->second = by_t_.emplace(h->p1.t, Entry{best, seq});
        widest_ = std::max(widest_, path_hit_window(h->order));
        return false;
    }
    if (!path_hit_append(list_, point, 0.0, p1, p2, order, near_tangent))
        return false;
    insert(list_->tail);
    return true;
}

int32_t PathHitCollector::intersect(const PathObj* a, const PathObj* b)
{
    if (!has_body(a) || !has_body(b) || !list_)
        return 0;
    if (a == b || a->kind == PATH_CORNER || b->kind == PATH_CORNER || !is_line_or_arc(a) || !is_line_or_arc(b)) {
        // Records moved in whole: the plain routine; the index is read again
        // when next asked (consecutive plain pairs read it once).
        const int32_t n = path_intersect(a, b, list_);
        stale_ = true;
        return n;
    }
    if (!path_box_overlap(a->box, b->box))
        return 0;
    auto add_row = [this](const PathParam& p1, const PathParam& p2, const PathPoint& pt, int32_t o, int32_t f) {
        return add(p1, p2, pt, o, f);
    };
    const int32_t n = each_line_arc_row(a, b, add_row);
    if (n == PATH_HITS_COINCIDENT && a->kind == b->kind) {
        return overlap_rows(a, b, [this](const PathParam& p1, const PathParam& p2, const PathPoint& pt, int32_t o) {
            return add(p1, p2, pt, o, 0);
        });
    }
    if (n <= 0)
        return n;
    // The clean-up of path_intersect over the records just appended, the
    // index following what it removes and moves.
    if (stale_)
        rebuild();
    std::vector<PathNode*> nodes = last_nodes(list_, n);
    std::vector<PathHit*> hits(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        hits[i] = hit_of(nodes[i]);
    const int32_t kept = clean_hits(a, b, hits.data(), static_cast<int32_t>(hits.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        erase(nodes[i]);
        if (hits[i])
            insert(nodes[i]);
        else
            path_hit_remove(list_, nodes[i]);
    }
    return kept;
}

int32_t path_intersect_rows(const PathObj* a, const PathObj* b, PathHit* rows)
{
    if (!has_body(a) || !has_body(b) || a == b)
        return a == b && has_body(a) && !is_line_or_arc(a) && a->kind != PATH_CORNER ? PATH_HITS_BAD_KINDS : 0;
    if (!is_line_or_arc(a) || !is_line_or_arc(b))
        return a->kind == PATH_CORNER || b->kind == PATH_CORNER ? 0 : PATH_HITS_BAD_KINDS;
    if (!path_box_overlap(a->box, b->box))
        return 0;
    const int32_t n = path_intersect_general_rows(a, b, rows);
    if (n == PATH_HITS_COINCIDENT && a->kind == b->kind) {
        int32_t count = 0;
        overlap_rows(a, b, [rows, &count](const PathParam& p1, const PathParam& p2, const PathPoint& pt, int32_t o) {
            return add_row(rows, &count, p1, p2, pt, o, 0);
        });
        return count;
    }
    if (n <= 0)
        return n;
    PathHit* hits[2] = {&rows[0], &rows[1]};
    const int32_t kept = clean_hits(a, b, hits, n);
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (hits[i])
            rows[k++] = *hits[i];
    return kept;
}
