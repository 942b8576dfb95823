#include "core/geometry/path/intersect/PathSplineIntersect.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/intersect/PathBezierIntersect.h"
#include "core/geometry/path/intersect/PathHit.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

constexpr int32_t kMaxOrder = 64;
// The span recursion halves the span count on every level, so it is shallow
// by construction; the limit guards against corrupt counts.
constexpr int32_t kMaxDepth = 64;

double manhattan(const PathPoint& a, const PathPoint& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

bool valid_range(const PathSplineRange& s)
{
    return s.control && s.knots && s.order >= 1 && s.order <= kMaxOrder && s.count >= s.order &&
           std::isfinite(s.offset) && std::isfinite(s.start.t) && std::isfinite(s.end.t);
}

// A run of consecutive control points of a spline (a sub-spline) with the
// knots from its first control point on; `first` is the index of that point
// in the whole spline, so that span numbers stay those of the whole spline.
struct Sub {
    const double* control;
    const double* knots;
    int32_t n;
    int32_t first;
    PathBox box;
    bool has_box;
};

Sub make_sub(const double* control, const double* knots, int32_t n, int32_t first)
{
    Sub s{control, knots, n, first, {0, 0, 0, 0}, false};
    s.has_box = path_box_of_hpoints(control, n, &s.box) != nullptr;
    return s;
}

Sub whole_sub(const PathSplineRange& s)
{
    return make_sub(s.control, s.knots, s.count, 0);
}

int32_t spans_of(const Sub& sub, int32_t k)
{
    return sub.n - k + 1;
}

// The two halves of a sub-spline of more than one span.
void split_sub(const Sub& sub, int32_t k, Sub* a, Sub* b)
{
    const int32_t h = (sub.n + k - 1) / 2;
    const int32_t from = h - k + 1;
    *a = make_sub(sub.control, sub.knots, h, sub.first);
    *b = make_sub(sub.control + 3 * from, sub.knots + from, sub.n - from, sub.first + from);
}

bool misses(const PathSplineRange& s, const Sub& sub)
{
    const int32_t k = s.order;
    return s.end.t < sub.knots[k - 1] || s.start.t > sub.knots[sub.n];
}

bool boxes_meet(const Sub& a, const Sub& b, double margin)
{
    if (!a.has_box || !b.has_box)
        return true;  // no box to prune with (a weight too small): let the pieces decide
    return path_box_overlap_by(a.box, b.box, margin);
}

// The clipped piece of a single-span sub-spline; false when it is empty.
bool leaf_piece(const PathSplineRange& s, const Sub& sub, std::vector<double>* buf, PathBezPiece* piece)
{
    const int32_t k = s.order;
    const int32_t span = sub.first + k - 1;
    buf->assign(static_cast<std::size_t>(k) * 3, 0.0);
    double t0 = 0.0, t1 = 0.0;
    if (!path_span_piece_in_range(sub.control, k, s.knots, span, s.start, s.end, buf->data(), &t0, &t1))
        return false;
    *piece = PathBezPiece{buf->data(), k, s.offset, t0, t1, span};
    return true;
}

int32_t cross_rec(const PathSplineRange& A, const Sub& a, const PathSplineRange& B, const Sub& b, double margin,
                  PathList* list, int32_t depth)
{
    if (depth > kMaxDepth)
        return 0;
    if (misses(A, a) || misses(B, b) || !boxes_meet(a, b, margin))
        return 0;
    const int32_t sa = spans_of(a, A.order), sb = spans_of(b, B.order);
    if (sa > 1 || sb > 1) {
        Sub x{}, y{};
        if (sa > 1 && sa >= sb) {
            split_sub(a, A.order, &x, &y);
            const int32_t n1 = cross_rec(A, x, B, b, margin, list, depth + 1);
            return n1 + cross_rec(A, y, B, b, margin, list, depth + 1);
        }
        split_sub(b, B.order, &x, &y);
        const int32_t n1 = cross_rec(A, a, B, x, margin, list, depth + 1);
        return n1 + cross_rec(A, a, B, y, margin, list, depth + 1);
    }
    std::vector<double> ba, bb;
    PathBezPiece pa{}, pb{};
    if (!leaf_piece(A, a, &ba, &pa) || !leaf_piece(B, b, &bb, &pb))
        return 0;
    return path_bez_intersect(pa, pb, list);
}

bool spline_point(const PathSplineRange& s, double t, PathPoint* p);

// Whether the spline stays within the point tolerance of the record's point
// between its two parameters: the meeting of a joint with itself, also where
// the curve moves slowly (near a cusp) and the two parameters differ.
bool stays_at(const PathSplineRange& s, const PathHit& h)
{
    const double pt = path_tol_point();
    for (int32_t i = 0; i <= 8; ++i) {
        PathPoint p{};
        if (!spline_point(s, h.p1.t + (h.p2.t - h.p1.t) * i / 8.0, &p) || manhattan(p, h.point) > pt)
            return false;
    }
    return true;
}

// Removes the records whose two parameters agree within the point tolerance
// or between which the curve does not leave the meeting point (the joint of
// two parts of one spline); answers how many.
int32_t drop_joints(const PathSplineRange& s, PathList* list)
{
    const double pt = path_tol_point();
    int32_t removed = 0;
    for (PathNode* n = list->tail; n;) {
        PathNode* prev = n->prev;
        const auto* h = static_cast<const PathHit*>(n->data);
        if (h && (std::fabs(h->p1.t - h->p2.t) <= pt || stays_at(s, *h))) {
            path_hit_remove(list, n);
            ++removed;
        }
        n = prev;
    }
    return removed;
}

int32_t self_rec(const PathSplineRange& s, const Sub& sub, PathList* list, int32_t depth)
{
    if (depth > kMaxDepth || misses(s, sub))
        return 0;
    PathBezTurn turn{0, {0, 0}, {0, 0}};
    path_bez_classify(sub.control, sub.n, &turn);
    if (turn.code >= -1 && turn.code <= 1)
        return 0;  // a consistently turning polygon makes no loop
    if (spans_of(sub, s.order) > 1) {
        Sub a{}, b{};
        split_sub(sub, s.order, &a, &b);
        int32_t count = self_rec(s, a, list, depth + 1);
        PathListPtr local(path_list_new());
        if (local) {
            cross_rec(s, a, s, b, 2.0 * std::fabs(s.offset) + path_tol_point(), local.get(), depth + 1);
            drop_joints(s, local.get());
            count += local->count;
            path_list_concat(list, local.get());
        }
        return count + self_rec(s, b, list, depth + 1);
    }
    std::vector<double> buf;
    PathBezPiece piece{};
    if (!leaf_piece(s, sub, &buf, &piece))
        return 0;
    return path_bez_self_intersect(piece, list);
}

// Calls fn(piece) for every non-empty Bezier piece of the range.
template <typename Fn>
void for_each_piece(const PathSplineRange& s, Fn fn)
{
    const int32_t k = s.order, n = s.count;
    const double bt = path_tol_base();
    const double lo = s.knots[k - 1], hi = s.knots[n];
    PathParam ps{s.start.t < lo ? lo : s.start.t, s.start.span};
    PathParam pe{s.end.t > hi ? hi : s.end.t, s.end.span};
    if (!(ps.t < pe.t))
        return;
    if (!path_knot_span(n, k, s.knots, &ps) || !path_knot_span(n, k, s.knots, &pe))
        return;
    // An end on a knot belongs to the span before it.
    while (pe.span > ps.span && pe.t - s.knots[pe.span] <= bt)
        --pe.span;
    std::vector<double> buf(static_cast<std::size_t>(k) * 3);
    for (int32_t sp = ps.span; sp <= pe.span; ++sp) {
        double t0 = 0.0, t1 = 0.0;
        if (!path_span_piece_in_range(s.control + 3 * (sp - k + 1), k, s.knots, sp, ps, pe, buf.data(), &t0, &t1))
            continue;
        fn(PathBezPiece{buf.data(), k, s.offset, t0, t1, sp});
    }
}

// --- post-processing of a call's records -----------------------------------------------------------

// Point of the range's offset curve at t.
bool spline_point(const PathSplineRange& s, double t, PathPoint* p)
{
    PathParam param{t, s.start.span};
    return path_spline_eval_at(s.control, s.count, s.order, s.knots, s.offset, &param, p, nullptr);
}

// True when the range's two ends are one point: a meeting there is reported
// once, at the start.
bool range_closed(const PathSplineRange& s)
{
    if (!(s.end.t - s.start.t > path_tol_base()))
        return false;
    PathPoint a{}, b{};
    if (!spline_point(s, s.start.t, &a) || !spline_point(s, s.end.t, &b))
        return false;
    const double pt = path_tol_point();
    return std::fabs(a.x - b.x) <= pt && std::fabs(a.y - b.y) <= pt;
}

// Stretch ends (orders below 1) stay where they are: a curve that coincides
// with another all the way round keeps its two ends at the seam.
void fold_to_start(PathParam* p, const PathSplineRange& s, int32_t order)
{
    if (order >= 1 && std::fabs(p->t - s.end.t) <= path_hit_window(order)) {
        p->t = s.start.t;
        PathParam q = s.start;
        path_knot_span(s.count, s.order, s.knots, &q);
        p->span = q.span;
    }
}

// One side of a record for the near-tangency test: a spline range, a line
// (constant direction) or an arc body.
struct Side {
    const PathSplineRange* spline;
    const PathLineBody* line;
    const PathArcBody* arc;
};

Side spline_side(const PathSplineRange& s)
{
    return Side{&s, nullptr, nullptr};
}
Side line_side(const PathLineBody& l)
{
    return Side{nullptr, &l, nullptr};
}
Side arc_side(const PathArcBody& a)
{
    return Side{nullptr, nullptr, &a};
}

// First and second derivative of the side's curve at p.
bool side_derivs(const Side& side, const PathParam& p, PathPoint* d1, PathPoint* d2)
{
    PathPoint out[3];
    if (side.spline) {
        const PathSplineRange& s = *side.spline;
        PathParam q = p;
        if (!path_spline_derivs_at(s.control, s.count, s.order, s.knots, s.offset, &q, 2, out))
            return false;
    } else if (side.line) {
        out[1] = PathPoint{side.line->p1.x - side.line->p0.x, side.line->p1.y - side.line->p0.y};
        out[2] = PathPoint{0.0, 0.0};
    } else if (side.arc) {
        if (!path_arc_derivs(*side.arc, p.t, 2, out))
            return false;
    } else {
        return false;
    }
    *d1 = out[1];
    *d2 = out[2];
    return true;
}

// A crossing whose curves part by less than the point tolerance before they
// meet again: with the crossing angle a and the relative curvature k the
// curves separate by at most sin(a)^2 / (2 k) between the two crossings.
bool near_tangent(const Side& c1, const PathParam& p1, const Side& c2, const PathParam& p2)
{
    PathPoint a1{}, a2{}, b1{}, b2{};
    if (!side_derivs(c1, p1, &a1, &a2) || !side_derivs(c2, p2, &b1, &b2))
        return false;
    const double la = std::hypot(a1.x, a1.y), lb = std::hypot(b1.x, b1.y);
    if (!(la > 0.0) || !(lb > 0.0))
        return false;
    const double ka = path_cross(a1, a2) / (la * la * la);
    double kb = path_cross(b1, b2) / (lb * lb * lb);
    if (path_dot(a1, b1) < 0.0)
        kb = -kb;  // curvature is signed by the direction of travel
    const double rel = std::fabs(ka - kb);
    const double sin_a = path_cross(a1, b1) / (la * lb);
    if (!std::isfinite(rel) || !std::isfinite(sin_a) || !(rel > 0.0))
        return false;
    return sin_a * sin_a <= 2.0 * path_tol_point() * rel;
}

// Re-merges the raw records of a call (after their parameters were folded)
// into the caller's list: one record per meeting, crossings flagged when
// near tangency, appended after the caller's records. Answers the count.
int32_t deliver(PathList* raw, PathList* list, const Side& c1, const Side& c2)
{
    PathListPtr out(path_list_new());
    if (!out)
        return 0;
    for (PathNode* n = path_list_first(raw); n; n = path_node_next(n)) {
        const auto* h = static_cast<const PathHit*>(path_node_data(n));
        if (h && path_bez_add_hit(out.get(), h->p1.t, 0.0, 1.0, h->p1.span, h->p2.t, 0.0, 1.0, h->p2.span, h->point,
                                  h->residual, h->order) == 1)
            static_cast<PathHit*>(out->tail->data)->near_tangent = h->near_tangent;
    }
    for (PathNode* n = path_list_first(out.get()); n; n = path_node_next(n)) {
        auto* h = static_cast<PathHit*>(path_node_data(n));
        if (h && h->order == 1 && !h->near_tangent)
            h->near_tangent = near_tangent(c1, h->p1, c2, h->p2) ? 1 : 0;
    }
    const int32_t count = out->count;
    path_list_concat(list, out.get());
    return count;
}

// The spline's signed distance from the x axis (after the line was moved
// onto it) with its first two derivatives at t.
bool axis_y(const PathSplineRange& m, double t, double* y, double* y1, double* y2)
{
    PathParam q{t, m.start.span};
    PathPoint out[3];
    if (!path_spline_derivs_at(m.control, m.count, m.order, m.knots, m.offset, &q, 2, out))
        return false;
    *y = out[0].y;
    *y1 = out[1].y;
    *y2 = out[2].y;
    return std::isfinite(*y) && std::isfinite(*y1) && std::isfinite(*y2);
}

// Root of y between a and b (y changes sign there).
bool axis_root(const PathSplineRange& m, double a, double b, double* t)
{
    const auto eval = [&m](double v, double* y, double* y1, double* y2) { return axis_y(m, v, y, y1, y2); };
    return path_axis_bracket_root(eval, a < b ? a : b, a < b ? b : a, t);
}

// A touch found where the curve in fact pokes through the line: with the
// curve's extreme beyond the line, the two crossings on either side of it
// are farther apart than the point tolerance. Such a touch becomes its two
// crossings, flagged near-tangent when the curve passes the line by no more
// than the point tolerance (the rule of the line and arc routines). Works on
// the records of the moved line (the line along the x axis from the origin).
void split_touches(const PathSplineRange& m, int32_t side, PathList* raw)
{
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    const double lo = m.start.t, hi = m.end.t;
    for (PathNode* node = path_list_first(raw); node;) {
        PathNode* next = node->next;
        auto* h = static_cast<PathHit*>(node->data);
        if (!h || h->order < 2) {
            node = next;
            continue;
        }
        // The extreme of the distance near the touch.
        double te = h->p1.t, y = 0.0, y1 = 0.0, y2 = 0.0;
        bool found = false;
        for (int32_t step = 0; step < 20 && !found; ++step) {
            if (!axis_y(m, te, &y, &y1, &y2) || y2 == 0.0)
                break;
            const double s = y1 / y2;
            te -= s;
            te = te < lo ? lo : (te > hi ? hi : te);
            found = std::fabs(s) <= bt;
        }
        if (!found || !axis_y(m, te, &y, &y1, &y2) || !(std::fabs(y) > bt) || !(y * y2 < 0.0)) {
            node = next;
            continue;  // the curve turns back on its own side of the line
        }
        const double ye = y;
        // Brackets for the two crossings, widened until the curve is back
        // on the other side of the line.
        const double h0 = std::sqrt(2.0 * std::fabs(ye / y2));
        auto bracket = [&](double dir, double* out) {
            double step = h0;
            for (int32_t i = 0; i < 20; ++i) {
                double t = te + dir * step;
                t = t < lo ? lo : (t > hi ? hi : t);
                double yt = 0.0, d1 = 0.0, d2 = 0.0;
                if (!axis_y(m, t, &yt, &d1, &d2))
                    return false;
                if ((yt > 0.0) != (ye > 0.0))
                    return axis_root(m, te, t, out);
                if (t == lo || t == hi)
                    return false;
                step *= 2.0;
            }
            return false;
        };
        double ta = 0.0, tb = 0.0;
        PathPoint pa{}, pb{};
        if (!bracket(-1.0, &ta) || !bracket(1.0, &tb) || !spline_point(m, ta, &pa) || !spline_point(m, tb, &pb) ||
            !(std::hypot(pa.x - pb.x, pa.y - pb.y) > pt)) {
            node = next;
            continue;
        }
        const int32_t flag = std::fabs(ye) <= pt ? 1 : 0;
        auto param = [&](double t) {
            PathParam q{t, m.start.span};
            path_knot_span(m.count, m.order, m.knots, &q);
            return q;
        };
        const bool keep_a = side == 1 ? pa.x >= -pt : (side == -1 ? pa.x <= pt : true);
        const bool keep_b = side == 1 ? pb.x >= -pt : (side == -1 ? pb.x <= pt : true);
        if (keep_b) {
            PathHit* hb = path_hit_new(pb, std::fabs(pb.y), param(tb), PathParam{pb.x, 1}, 1, flag);
            if (hb && !path_list_insert_after(raw, node, hb))
                path_hit_free(hb);
        }
        if (keep_a)
            *h = PathHit{pa, std::fabs(pa.y), param(ta), PathParam{pa.x, 1}, 1, flag};
        else
            path_hit_remove(raw, node);
        node = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------

bool path_span_piece_in_range(const double* points, int32_t order, const double* knots, int32_t span,
                              const PathParam& start, const PathParam& end, double* piece, double* t0, double* t1)
{
    if (!points || !knots || !piece || !t0 || !t1 || order < 1 || order > kMaxOrder || span < order - 1)
        return false;
    const double bt = path_tol_base();
    const double k0 = knots[span], k1 = knots[span + 1];
    if (!(k1 - k0 > bt))
        return false;
    if (!path_span_clamp(points, order, knots + span - order + 1, 3, piece))
        return false;
    double a = k0, b = k1;
    if (start.t > k0 + bt) {
        const double rel = (start.t - k0) / (k1 - k0);
        if (!(rel < 1.0))
            return false;
        path_bezier_keep_tail(piece, order, 3, rel, piece);
        a = start.t;
    }
    if (end.t < k1 - bt) {
        const double rel = (end.t - a) / (k1 - a);
        if (!(rel > 0.0))
            return false;
        path_bezier_keep_head(piece, order, 3, rel, piece);
        b = end.t;
    }
    if (!(b - a > bt))
        return false;
    *t0 = a;
    *t1 = b;
    return true;
}

// ---------------------------------------------------------------------------
// Spline against spline, spline against itself
// ---------------------------------------------------------------------------

int32_t path_spline_cross_spline(const PathSplineRange& a, const PathSplineRange& b, PathList* list)
{
    if (!list || !valid_range(a) || !valid_range(b))
        return 0;
    PathHitListPtr raw = path_hit_list_new();
    if (!raw)
        return 0;
    const double margin = std::fabs(a.offset) + std::fabs(b.offset) + path_tol_point();
    cross_rec(a, whole_sub(a), b, whole_sub(b), margin, raw.get(), 0);

    const bool closed_a = range_closed(a), closed_b = range_closed(b);
    for (PathNode* n = path_list_first(raw.get()); n; n = path_node_next(n)) {
        auto* h = static_cast<PathHit*>(path_node_data(n));
        if (!h)
            continue;
        if (closed_a)
            fold_to_start(&h->p1, a, h->order);
        if (closed_b)
            fold_to_start(&h->p2, b, h->order);
    }
    return deliver(raw.get(), list, spline_side(a), spline_side(b));
}

int32_t path_spline_self_cross(const PathSplineRange& s, PathList* list)
{
    if (!list || !valid_range(s))
        return 0;
    PathHitListPtr raw = path_hit_list_new();
    if (!raw)
        return 0;
    self_rec(s, whole_sub(s), raw.get(), 0);

    const bool closed = range_closed(s);
    for (PathNode* n = path_list_first(raw.get()); n; n = path_node_next(n)) {
        auto* h = static_cast<PathHit*>(path_node_data(n));
        if (!h)
            continue;
        if (closed) {
            fold_to_start(&h->p1, s, h->order);
            fold_to_start(&h->p2, s, h->order);
        }
        if (h->p2.t < h->p1.t) {
            const PathParam t = h->p1;
            h->p1 = h->p2;
            h->p2 = t;
        }
    }
    // The closing point of a closed range meets itself; that is no crossing.
    drop_joints(s, raw.get());
    return deliver(raw.get(), list, spline_side(s), spline_side(s));
}

// ---------------------------------------------------------------------------
// Spline against a line
// ---------------------------------------------------------------------------

int32_t path_spline_cross_line(const PathSplineRange& s, const PathLineBody& line, int32_t side, PathList* list)
{
    if (!list || !valid_range(s))
        return 0;
    const PathPoint d{line.p1.x - line.p0.x, line.p1.y - line.p0.y};
    const double e = std::hypot(d.x, d.y);
    if (!(e > path_tol_point()) || !std::isfinite(e))
        return 0;
    const double c = d.x / e, sn = d.y / e;

    // The line becomes the x axis: turn about its start, then move its start
    // to the origin. The caller's control points stay untouched.
    std::vector<double> moved(static_cast<std::size_t>(s.count) * 3);
    path_hpoints_rotate(s.control, s.count, line.p0, c, -sn, moved.data());
    path_hpoints_sub(moved.data(), s.count, line.p0, moved.data());
    PathSplineRange m = s;
    m.control = moved.data();

    PathHitListPtr raw = path_hit_list_new();
    if (!raw)
        return 0;
    for_each_piece(m, [&](const PathBezPiece& piece) { path_bez_axis_hits(piece, side, raw.get()); });
    split_touches(m, side, raw.get());

    const bool closed = range_closed(s);
    for (PathNode* n = path_list_first(raw.get()); n; n = path_node_next(n)) {
        auto* h = static_cast<PathHit*>(path_node_data(n));
        if (!h)
            continue;
        PathPoint p{};
        path_vec_rotate_cs(h->point, c, sn, &p);
        h->point = PathPoint{p.x + line.p0.x, p.y + line.p0.y};
        h->p2 = PathParam{h->p2.t / e, 1};
        if (closed)
            fold_to_start(&h->p1, s, h->order);
    }
    return deliver(raw.get(), list, spline_side(s), line_side(line));
}

// ---------------------------------------------------------------------------
// Spline against an arc
// ---------------------------------------------------------------------------

namespace {

// Intersection of one spline piece with one piece of the circle's net.
int32_t path_piece_cross_circle(const PathBezPiece& piece, const double* net, int32_t i, double width, PathList* list)
{
    const double t0 = width * i;
    const PathBezPiece arc_piece{net + 6 * i, 3, 0.0, t0, t0 + width, t0 < 1.0 ? 0 : 1};
    return path_bez_intersect(piece, arc_piece, list);
}

// A degenerate arc stands for its centre: it meets the spline where that
// point lies on the curve.
void point_on_spline(const PathSplineRange& s, const PathPoint& q, PathList* raw)
{
    const double pt = path_tol_point();
    for_each_piece(s, [&](const PathBezPiece& piece) {
        double u = 0.0;
        PathPoint p{};
        if (!path_bez_locate(piece.poly, piece.n, piece.offset, q, &u) ||
            !path_bez_point(piece.poly, piece.n, piece.offset, u, &p))
            return;
        const double m = manhattan(p, q);
        if (m <= pt)
            path_bez_add_hit(raw, u, piece.t0, piece.t1, piece.span, 0.0, 0.0, 1.0, 0, q, m, 1);
    });
}

}  // namespace

int32_t path_spline_cross_arc(const PathSplineRange& s, const PathArcBody& arc, PathList* list)
{
    if (!list || !valid_range(s))
        return 0;
    PathHitListPtr raw = path_hit_list_new();
    if (!raw)
        return 0;
    double net[27];
    const int32_t n = path_arc_body_bezier_net(arc, true, net);
    const bool full = n == 9;
    if (path_arc_is_degenerate(arc)) {
        PathPoint centre{};
        path_arc_body_centre(arc, &centre);
        point_on_spline(s, centre, raw.get());
    } else {
        PathBox box{};
        path_arc_box(arc, 0.0, 2.0, &box);
        const double margin = std::fabs(s.offset) + path_tol_point();
        const int32_t pieces = (n - 1) / 2;
        const double width = n == 3 ? 1.0 : 0.5;
        for_each_piece(s, [&](const PathBezPiece& piece) {
            PathBox pb{};
            if (path_box_of_hpoints(piece.poly, piece.n, &pb) && !path_box_overlap_by(pb, box, margin))
                return;
            for (int32_t i = 0; i < pieces; ++i)
                path_piece_cross_circle(piece, net, i, width, raw.get());
        });
    }

    const bool closed = range_closed(s);
    for (PathNode* node = path_list_first(raw.get()); node; node = path_node_next(node)) {
        auto* h = static_cast<PathHit*>(path_node_data(node));
        if (!h)
            continue;
        // 0 and 2 are one point of the circle: the seam is reported at 0.
        if (full && h->order >= 1 && h->p2.t >= 2.0 - path_hit_window(h->order))
            h->p2 = PathParam{h->p2.t - 2.0 > 0.0 ? h->p2.t - 2.0 : 0.0, 0};
        if (closed)
            fold_to_start(&h->p1, s, h->order);
    }
    return deliver(raw.get(), list, spline_side(s), arc_side(arc));
}
