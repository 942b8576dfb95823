/*
 * Turns segments, arcs, polyline blocks and splines into points within a tolerance, forward or
 * backward, in a buffer of fixed capacity. A polyline block goes segment by segment through
 * path_seg_flatten, a spline span by span as Bezier pieces through path_bez_flatten. Every level
 * appends at the same *count, which the caller must set before the first call. A full buffer ends
 * the work with false and a resume parameter from which another call can go on.
 */
#include "core/geometry/path/curve/PathSegFlatten.h"

#include <cmath>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathScratch.h"
#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathSplineEval.h"

namespace {

// spline_ok refuses higher orders, which keeps the scratch net of one span within 3 * 64 = 192
// doubles.
constexpr int32_t kMaxOrder = 64;

int32_t trunc_index(double t)
{
    // Written as a negated test so that NaN also answers 0; converting a value outside the int32_t
    // range would be undefined.
    if (!(t > -2147483648.0 && t < 2147483647.0))
        return 0;
    return static_cast<int32_t>(std::trunc(t));
}

bool spline_ok(const PathSplineBody* s)
{
    return s && s->control && s->knots && s->order >= 1 && s->order <= kMaxOrder && s->count >= s->order;
}

// A tolerance of nothing would ask for endless steps; the buffer bounds the
// work anyway, this bounds the loop.
constexpr double kMaxSteps = 1 << 20;

// Appends to the caller's arrays through the shared count. put does not test the capacity, so
// full() has to be asked before it.
struct Sink {
    PathPoint* points;
    PathParam* params;
    int32_t capacity;
    int32_t* count;

    bool full() const { return *count >= capacity; }
    void put(const PathPoint& p, double t, int32_t span)
    {
        points[*count] = p;
        if (params)
            params[*count] = PathParam{t, span};
        ++*count;
    }
};

// Number of equal turns that keep the chords of an arc within d; 1 for a straight segment or a
// chord no longer than the point tolerance. For a half circle of radius 1 (chord 2, b = 1) and d =
// 0.02, q is 0.1, the half angle 0.1002, and 1.5708 / 0.1002 + 1 truncates to 16 steps.
int32_t step_count(const PathSegment& seg, double d)
{
    const double b = seg.bulge;
    const double theta = 4.0 * std::atan(b);
    const double chord = std::hypot(seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y);
    if (!(d > path_tol_point()))
        d = path_tol_point();
    double v = 1.0;
    if (chord > path_tol_point()) {
        // Flat arcs and straight segments go here. With b = 0 the other branch would divide zero
        // by asin(0).
        if (d / 2.0 >= chord * std::fabs(b)) {
            v = std::trunc(std::sqrt(chord * std::fabs(theta) * (b * b + 1.0) / 2.0 / d) + 1.0);
        } else {
            // The square root of d over the arc's diameter, the radius being chord * (b * b + 1) /
            // (4 * |b|). A tolerance above the diameter gives q > 1, outside the domain of asin,
            // so the half angle is then a right angle.
            const double q = std::sqrt(2.0 * d * std::fabs(b) / (chord * (b * b + 1.0)));
            const double half = q > 1.0 ? 1.5707963267948966 : std::asin(q);
            v = std::trunc(std::fabs(theta) / 2.0 / half + 1.0);
        }
    }
    // Also catches NaN, so the conversion to int32_t below gets a number from 1 to kMaxSteps.
    if (!(v >= 1.0))
        v = 1.0;
    if (v > kMaxSteps)
        v = kMaxSteps;
    return static_cast<int32_t>(v);
}

// The whole segment; parameters c + u, resume u.
bool flatten_whole(const PathSegment& seg, int32_t c, double d, bool forward, Sink& out, double* resume)
{
    if (out.full()) {
        *resume = forward ? 0.0 : 1.0;
        return false;
    }
    const int32_t v = step_count(seg, d);
    out.put(forward ? seg.p0 : seg.p1, c + (forward ? 0.0 : 1.0), c);
    // Tested after each point but the last, so a buffer filled exactly by the segment's end point
    // still counts as finished.
    if (out.full()) {
        *resume = forward ? 0.0 : 1.0;
        return false;
    }
    // More than one step occurs only with a bulge other than 0, so the centre is asked for arcs
    // alone.
    if (v > 1) {
        const double b = seg.bulge;
        const double theta = 4.0 * std::atan(b);
        PathPoint centre;
        path_seg_centre(seg, &centre);
        const PathPoint from = forward ? seg.p0 : seg.p1;
        for (int32_t k = 1; k < v; ++k) {
            // Each angle is taken from k and turned from the same end point, so rounding does not
            // build up along the arc. The sign of theta gives the direction of the arc.
            const double alpha = k * theta / v;
            PathPoint p;
            path_point_rotate(from, centre, forward ? alpha : -alpha, &p);
            const double u = forward ? path_bulge_term(alpha, b) : 1.0 - path_bulge_term(alpha, b);
            out.put(p, c + u, c);
            if (out.full()) {
                *resume = u;
                return false;
            }
        }
    }
    // The end point is copied from the segment, not rotated, so it meets the next segment exactly.
    out.put(forward ? seg.p1 : seg.p0, c + (forward ? 1.0 : 0.0), c);
    *resume = forward ? 1.0 : 0.0;
    return true;
}

}  // namespace

bool path_seg_flatten(const PathSegment& seg, double t0, double t1, int32_t c, double d, bool forward,
                      PathPoint* points, PathParam* params, int32_t capacity, int32_t* count, double* resume)
{
    Sink out{points, params, capacity, count};
    const double p = path_tol_point();
    double u = 0.0;
    if (std::fabs(t0) <= p && std::fabs(t1 - 1.0) <= p) {
        const bool done = flatten_whole(seg, c, d, forward, out, &u);
        if (resume)
            *resume = c + u;
        return done;
    }
    // A piece: flatten the sub-segment, then map its parameters back onto
    // the segment's own.
    PathSegment sub;
    path_seg_sub(seg, t0, t1, &sub);
    // Points before this index belong to earlier segments and already have their final parameters;
    // the mapping below must leave them alone.
    const int32_t first = *count;
    const bool done = flatten_whole(sub, c, d, forward, out, &u);
    const double b = seg.bulge;
    // flatten_whole gave c plus the sub-segment's own 0 to 1 parameter. c is taken off, the rest
    // mapped into t0 to t1, and c put back.
    if (params)
        for (int32_t i = first; i < *count; ++i)
            params[i].t = c + path_bulge_param_blend(b, params[i].t - c, t0, t1);
    if (resume)
        *resume = c + path_bulge_param_blend(b, u, t0, t1);
    return done;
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
    // A block without vertices counts as finished, so that a walk over several blocks goes on to
    // the next.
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

    // A single vertex has no segment and stands at parameter c; it is written when the range comes
    // within the base tolerance of c.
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
    // A range that lies outside the block, or only touches it at an end, adds no point here.
    if (lo >= c + n - 1 || hi <= c) {
        *resume = b;
        return true;
    }
    // g and l are the range in the block's own parameters, cut to 0 to n - 1. With c = 3, n = 5
    // and a range of 4.5 to 9, g is 1.5 and l is 4, so segments 1 to 3 are walked and the first
    // one starts at u0 = 0.5.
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

    // Only the first and last segments are cut; the limits keep rounding from giving a piece
    // outside 0 to 1 or one that runs backward.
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
        // The next segment writes this vertex again with its own span. If the buffer was exactly
        // full, the rewritten vertex fills it once more and the call stops with resume at the
        // start of this segment.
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
    // The polynomial case needs no offset and all weights 1; path_spline_flatten_spans takes the
    // answer as given and does not test it.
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
    // Raises a tolerance that is too small, negative or NaN to the point tolerance.
    if (!(tol >= path_tol_point()))
        tol = path_tol_point();

    // Only forward sets the direction; start and end may come in either order.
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
    // Spans are located after the clamping, because a moved parameter may lie in another span.
    if (!path_knot_span(n, k, knots, &lo) || !path_knot_span(n, k, knots, &hi))
        return false;
    int32_t s0 = lo.span;
    int32_t s1 = hi.span;
    // A span starting at the end of the range adds nothing.
    while (s1 > s0 && knots[s1] >= hi.t - w)
        --s1;
    // Likewise a span that ends at the start of the range is passed over, so s0 and s1 hold the
    // spans that contribute.
    while (s0 < s1 && knots[s0 + 1] <= lo.t + w)
        ++s0;

    PathScratch<> piece(static_cast<std::size_t>(3 * k));
    bool first_piece = true;
    const int32_t spans = s1 - s0 + 1;
    for (int32_t j = 0; j < spans; ++j) {
        const int32_t s = forward ? s0 + j : s1 - j;
        const double a = knots[s];
        const double b = knots[s + 1];
        // Repeated knots make spans of no length; they hold no curve and would divide by zero in
        // the cuts below.
        if (!(b - a > w))
            continue;
        // Span s depends on control points s - k + 1 to s: at order 3, span 2 uses points 0, 1 and
        // 2.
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
        // After the tail cut the piece runs from pa to b, so the ratio is taken from pa. In a span
        // from 2 to 4 with a range of 3 to 3.5, the tail is cut at 0.5 and the head at 0.5 / 1,
        // not at 0.75.
        if (hi.t < b - w) {
            path_bezier_keep_head(piece.data(), k, 3, (hi.t - pa) / (b - pa), piece.data());
            pb = hi.t;
        }
        // A piece starts where the previous one ended, so without a clip box only the first piece
        // writes its starting point.
        const bool emit_first = first_piece || clip != nullptr;
        first_piece = false;
        double r = forward ? pa : pb;
        const bool whole = path_bez_flatten(piece.data(), k, body->offset, forward ? pa : pb, forward ? pb : pa, s, tol,
                                            clip, forward, polynomial, emit_first, points, params, capacity, count, &r);
        if (!whole) {
            // A buffer that fills on the very last point is no failure: in the last span, with r
            // at the end of the range, the call still answers true. Otherwise resume names the
            // parameter and span to go on from.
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

// Passes no clip box, so the point shared by two spans is asked for once.
bool path_spline_flatten_range(const PathSplineBody* body, const PathParam& from, const PathParam& to, double tol,
                               bool forward, PathPoint* points, PathParam* params, int32_t capacity, int32_t* count,
                               PathParam* resume)
{
    return path_spline_flatten(body, from, to, tol, nullptr, forward, points, params, capacity, count, resume);
}
