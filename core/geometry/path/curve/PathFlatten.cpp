#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathScratch.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

constexpr int32_t kMaxOrder = 64;

int32_t trunc_index(double t)
{
    if (!(t > -2147483648.0 && t < 2147483647.0))
        return 0;
    return static_cast<int32_t>(std::trunc(t));
}

bool spline_ok(const PathSplineBody* s)
{
    return s && s->control && s->knots && s->order >= 1 && s->order <= kMaxOrder && s->count >= s->order;
}

}  // namespace

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

void path_get_end_param(const PathObj* path, const PathParam* param, PathParam* out, bool start)
{
    if (!out)
        return;
    if (param)
        *out = *param;
    else if (path)
        *out = start ? path->start : path->end;
}

bool path_flatten(const PathObj* path, const double* limit_t, PathParam* cursor, double tol, bool forward,
                  PathPoint* points, PathParam* params, int32_t capacity, int32_t* count)
{
    if (count)
        *count = 0;
    // Without room for the repeated point and one new one a caller's loop
    // could never advance: answer "done" with nothing written.
    if (!path || !path->body || !cursor || !points || !count || capacity < 2)
        return true;
    const double w = path_tol_base();
    // A tolerance of nothing would never be met.
    if (!(tol >= path_tol_point()))
        tol = path_tol_point();
    const double limit = limit_t ? *limit_t : (forward ? path->end.t : path->start.t);
    const double from = cursor->t;
    double stop = cursor->t;
    bool done = false;
    switch (path->kind) {
    case PATH_LINE:
        done = path_line_flatten(*path_line_body_of(path), cursor->t, limit, points, params, capacity, count, &stop);
        cursor->t = stop;
        cursor->span = 1;
        break;
    case PATH_ARC:
        done = path_arc_flatten(*path_arc_body_of(path), cursor->t, limit, tol, forward, points, params, capacity,
                                count, &stop);
        cursor->t = stop;
        path_param_span_from_t(cursor);
        break;
    case PATH_POLYLINE:
        done = path_poly_flatten(path_poly_body_of(path), cursor->t, limit, tol, forward, points, params, capacity,
                                 count, &stop);
        cursor->t = stop;
        path_param_span_from_t(cursor);
        break;
    case PATH_CORNER: return true;
    default: {
        const PathSplineBody* body = path_spline_body_of(path);
        PathParam lim{limit, forward ? path->end.span : path->start.span};
        path_param_normalise_span(path, &lim);
        PathParam from = forward ? *cursor : lim;
        PathParam to = forward ? lim : *cursor;
        PathParam resume = *cursor;
        done = path_spline_flatten_range(body, from, to, tol, forward, points, params, capacity, count, &resume);
        *cursor = resume;
        break;
    }
    }
    if (done)
        return true;
    // A batch that could not move on (an evaluation that fails there) would
    // make the caller's loop ask for the same batch for ever: the walk ends.
    if (cursor->t == from && *count <= 1)
        return true;
    return forward ? cursor->t >= limit - w : cursor->t <= limit + w;
}

PathObj* path_sub_path(const PathObj* path, const PathParam* from, const PathParam* to)
{
    if (!path || !path->body)
        return nullptr;
    if (!(path_length_between(path, from, to) > path_tol_point()))
        return nullptr;
    PathObj* sub = path_clone(path);
    if (!sub)
        return nullptr;
    if (from)
        path_set_start(sub, *from);
    if (to)
        path_set_end(sub, *to);
    return sub;
}

bool path_poly_trim(PathObj* path, const PathParam* from, const PathParam* to)
{
    if (!path || !path->body || path->kind != PATH_POLYLINE)
        return false;
    const double a = from ? from->t : path->start.t;
    const double b = to ? to->t : path->end.t;
    PathPolyBody* body = path_poly_range_copy(path_poly_body_of(path), a, b);
    if (!body)
        return false;
    const int32_t n = poly_body_vertex_count(body);
    if (n < 1) {
        poly_body_free(body);
        return false;
    }
    poly_body_free(path_poly_body_of(path));
    path->body = body;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{static_cast<double>(n - 1), n > 1 ? n - 2 : 0};
    return true;
}

// ---------------------------------------------------------------------------
// Polyline blocks
// ---------------------------------------------------------------------------

bool path_poly_flatten_block(const PathVertexBlock* block, double a, double b, int32_t c, double tol, bool forward,
                             PathPoint* points, PathParam* params, int32_t capacity, int32_t* count, double* resume)
{
    double dummy = 0.0;
    if (!resume)
        resume = &dummy;
    *resume = a;
    if (!block || !points || !count)
        return false;
    const int32_t n = block->count;
    if (n <= 0 || !block->vertices) {
        *resume = b;
        return true;
    }
    const double w = path_tol_base();
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;

    auto put = [&](const PathPoint& p, double t, int32_t span) {
        points[*count] = p;
        if (params)
            params[*count] = PathParam{t, span};
        ++*count;
    };

    if (n == 1) {
        if (lo > c + w || hi < c - w) {
            *resume = b;
            return true;
        }
        if (*count >= capacity)
            return false;
        put(PathPoint{block->vertices[0].x, block->vertices[0].y}, a, c);
        return true;
    }
    if (lo >= c + n - 1 || hi <= c) {
        *resume = b;
        return true;
    }
    const double g = lo - c > 0.0 ? lo - c : 0.0;
    const double l = hi - c < n - 1 ? hi - c : n - 1;

    if (!(l - g > w)) {
        // A range of no length: the one point where it stands.
        if (*count >= capacity)
            return false;
        PathPoint p{};
        if (!path_poly_eval(block, g, &p, nullptr))
            return false;
        put(p, c + g, c + trunc_index(g < n - 1 ? g : n - 2));
        *resume = b;
        return true;
    }

    // Segments first..last hold the range; a range ending on a vertex does not
    // reach into the segment after it.
    int32_t first = trunc_index(g);
    int32_t last = l - std::trunc(l) > w ? trunc_index(l) : trunc_index(l) - 1;
    if (first > n - 2)
        first = n - 2;
    if (last > n - 2)
        last = n - 2;
    if (last < first)
        last = first;

    auto piece = [&](int32_t i, double* u0, double* u1) {
        *u0 = i == first ? g - i : 0.0;
        *u1 = i == last ? l - i : 1.0;
        if (*u0 < 0.0)
            *u0 = 0.0;
        if (*u1 > 1.0)
            *u1 = 1.0;
        if (*u1 < *u0)
            *u1 = *u0;
    };

    for (int32_t k = 0; k <= last - first; ++k) {
        const int32_t i = forward ? first + k : last - k;
        double u0 = 0.0, u1 = 1.0;
        piece(i, &u0, &u1);
        if (k > 0 && *count > 0)
            --*count;  // the shared vertex goes out once
        const PathSegment seg = path_vertex_segment(block->vertices, i);
        if (!path_seg_flatten(seg, u0, u1, c + i, tol, forward, points, params, capacity, count, resume))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Splines
// ---------------------------------------------------------------------------

bool path_spline_flatten(const PathSplineBody* body, const PathParam& start, const PathParam& end, double tol,
                         const PathBox* clip, bool forward, PathPoint* points, PathParam* params, int32_t capacity,
                         int32_t* count, PathParam* resume)
{
    if (!spline_ok(body))
        return false;
    const bool polynomial =
        std::fabs(body->offset) <= path_tol_base() && path_weights_all_one(body->control, body->count);
    return path_spline_flatten_spans(body, start, end, tol, clip, forward, polynomial, points, params, capacity, count,
                                     resume);
}

bool path_spline_flatten_spans(const PathSplineBody* body, const PathParam& start, const PathParam& end, double tol,
                               const PathBox* clip, bool forward, bool polynomial, PathPoint* points, PathParam* params,
                               int32_t capacity, int32_t* count, PathParam* resume)
{
    PathParam dummy{};
    if (!resume)
        resume = &dummy;
    *resume = forward ? start : end;
    if (!spline_ok(body) || !points || !count)
        return false;
    const int32_t n = body->count;
    const int32_t k = body->order;
    const double* knots = body->knots;
    const double w = path_tol_base();
    if (!(tol >= path_tol_point()))
        tol = path_tol_point();

    PathParam lo = start.t <= end.t ? start : end;
    PathParam hi = start.t <= end.t ? end : start;
    // Clamped into the knot range, spans located afresh (the caller's spans
    // are hints).
    if (lo.t < knots[k - 1])
        lo.t = knots[k - 1];
    if (hi.t > knots[n])
        hi.t = knots[n];
    if (hi.t < lo.t)
        hi.t = lo.t;
    if (!path_knot_span(n, k, knots, &lo) || !path_knot_span(n, k, knots, &hi))
        return false;
    int32_t s0 = lo.span;
    int32_t s1 = hi.span;
    // A span starting at the end of the range adds nothing.
    while (s1 > s0 && knots[s1] >= hi.t - w)
        --s1;
    while (s0 < s1 && knots[s0 + 1] <= lo.t + w)
        ++s0;

    PathScratch<> piece(static_cast<std::size_t>(3 * k));
    bool first_piece = true;
    const int32_t spans = s1 - s0 + 1;
    for (int32_t j = 0; j < spans; ++j) {
        const int32_t s = forward ? s0 + j : s1 - j;
        const double a = knots[s];
        const double b = knots[s + 1];
        if (!(b - a > w))
            continue;
        const int32_t base = s - k + 1;
        if (!path_span_clamp(body->control + 3 * base, k, knots + base, 3, piece.data())) {
            *resume = PathParam{forward ? a : b, s};
            return false;
        }
        double pa = a, pb = b;
        if (lo.t > a + w) {
            path_bezier_keep_tail(piece.data(), k, 3, (lo.t - a) / (b - a), piece.data());
            pa = lo.t;
        }
        if (hi.t < b - w) {
            path_bezier_keep_head(piece.data(), k, 3, (hi.t - pa) / (b - pa), piece.data());
            pb = hi.t;
        }
        const bool emit_first = first_piece || clip != nullptr;
        first_piece = false;
        double r = forward ? pa : pb;
        const bool whole = path_bez_flatten(piece.data(), k, body->offset, forward ? pa : pb, forward ? pb : pa, s, tol,
                                            clip, forward, polynomial, emit_first, points, params, capacity, count, &r);
        if (!whole) {
            const bool last = j == spans - 1;
            const bool reached = forward ? r >= hi.t - w : r <= lo.t + w;
            *resume = PathParam{r, s};
            if (!(last && reached))
                return false;
        }
    }
    *resume = forward ? hi : lo;
    return true;
}
