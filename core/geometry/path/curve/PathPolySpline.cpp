/*
 * Builds, edits, copies, flattens and transforms the two kinds of path body, polylines and
 * splines, and sets a path's parameter range. Vertex edits go through one helper that hands the
 * operation to the block holding the last vertex, while whole-body operations walk the blocks in
 * order, each with its segment offset, so one polyline parameter runs across them all. Spline
 * bodies keep control points as homogeneous triples (weighted x, weighted y, weight) beside a knot
 * array of count plus order values, and come out of allocation zeroed, to be filled before use.
 * The range setters all end in one function that stores the parameters and then refreshes the
 * path's box.
 */
#include "core/geometry/path/curve/PathPolySpline.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathSegFlatten.h"
#include "core/geometry/path/curve/PathRational.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Sizes no drawing needs; beyond them a count can only be corrupt.
constexpr int32_t kMaxControl = 1 << 26;
constexpr int32_t kMaxOrder = 64;

bool is_polyline(const PathObj* path)
{
    return path && path->body && path->kind == PATH_POLYLINE;
}

// The block that holds the last vertex; the main block of a body without
// vertices, so that building can start there.
PathVertexBlock* building_block(PathObj* path)
{
    PathPolyBody* body = path_poly_body_of(path);
    PathVertexBlock* block = poly_body_last_block(body);
    return block ? block : static_cast<PathVertexBlock*>(body);
}

// Runs the block operation on the block that holds the last vertex: the
// path, or null when it is not a polyline or the operation fails.
template <typename Op>
PathObj* on_building_block(PathObj* path, Op op)
{
    if (!is_polyline(path))
        return nullptr;
    // The result is only tested for truth, so operations may answer a block pointer or a bool.
    // They receive the block alone: the path's start, end and box stay as they were.
    return op(building_block(path)) ? path : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Polyline bodies
// ---------------------------------------------------------------------------

PathPolyBody* path_poly_body_new(int32_t capacity, int32_t count, PathVertexFill fill)
{
    if (capacity < 1 || count < 0 || count > capacity)
        return nullptr;
    auto* body = static_cast<PathPolyBody*>(path_mem_alloc(sizeof(PathPolyBody)));
    if (!body)
        return nullptr;
    // The fields are set before the array is requested, so that on failure poly_body_free gets a
    // body with null pointers and zero counts instead of whatever the allocation held.
    body->vertices = nullptr;
    body->count = 0;
    body->capacity = 0;
    body->more = nullptr;
    if (!path_poly_init(body, capacity, count, fill)) {
        poly_body_free(body);
        return nullptr;
    }
    return body;
}

// Capacity n is taken up front with count 0, so path_poly_set_points has room for all n points and
// need not grow the array. The points become one block joined by straight segments.
PathPolyBody* path_poly_body_from_points(const PathPoint* points, int32_t n)
{
    if (!points || n < 1)
        return nullptr;
    PathPolyBody* body = path_poly_body_new(n, 0);
    if (!body)
        return nullptr;
    if (!path_poly_set_points(points, n, body)) {
        poly_body_free(body);
        return nullptr;
    }
    return body;
}

// Takes in the last segment alone, over its full parameter 0 to 1. The box holds the whole path
// afterwards only if it already held the earlier segments. On false it is untouched.
bool path_poly_box_add_last(const PathObj* path, PathBox* box)
{
    if (!is_polyline(path) || !box)
        return false;
    PathSegment seg{};
    if (!poly_body_last_segment(path_poly_body_of(path), &seg))
        return false;
    path_seg_box_extend(seg, 0.0, 1.0, box);
    return true;
}

PathObj* path_append_three_point(PathObj* path, const PathPoint& through, const PathPoint& end)
{
    return on_building_block(path,
                             [&](PathVertexBlock* block) { return path_poly_append_three_point(block, through, end); });
}

// Room is made in the last block only; no further block is started, however large n is.
PathObj* path_reserve_points(PathObj* path, int32_t n)
{
    return on_building_block(path, [&](PathVertexBlock* block) { return path_poly_reserve(block, n) != nullptr; });
}

// The tangent is read from the last segment of the building block itself, so a block holding a
// single vertex answers null.
PathObj* path_append_tangent_arc(PathObj* path, const PathPoint& end)
{
    return on_building_block(path, [&](PathVertexBlock* block) { return path_poly_append_tangent_arc(block, end); });
}

PathObj* path_append_arc_tangent(PathObj* path, const PathPoint& tangent, const PathPoint& end)
{
    return on_building_block(path,
                             [&](PathVertexBlock* block) { return path_poly_append_arc_tangent(block, tangent, end); });
}

PathObj* path_append_point(PathObj* path, const PathPoint& point)
{
    return on_building_block(path, [&](PathVertexBlock* block) { return path_poly_append_point(block, point); });
}

// The block operation refuses below two vertices, so dropping repeatedly stops with one vertex
// left in the last block and answers null from then on.
PathObj* path_drop_last_vertex(PathObj* path)
{
    return on_building_block(path, [](PathVertexBlock* block) { return path_poly_drop_last(block); });
}

bool path_poly_set_start(PathObj* path, const PathPoint& point)
{
    if (!is_polyline(path))
        return false;
    PathVertexBlock* first = poly_body_first_block(path_poly_body_of(path));
    return first && path_poly_set_first(first, point);
}

// The ends may come in either order; the copy runs in increasing parameter. With a main block of 4
// vertices (segments 0 to 2) and a further block at offset 3, the range 1.5 to 4 takes 1.5 to 3
// from the main block and 3 to 4 from the further one. The caller owns the result.
PathPolyBody* path_poly_range_copy(const PathPolyBody* body, double a, double b)
{
    if (!body)
        return nullptr;
    if (b < a)
        std::swap(a, b);
    PathPolyBody* out = path_poly_body_new(1, 0);
    if (!out)
        return nullptr;
    bool ok = true;
    bool any = false;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        // Blocks without vertices must be passed over here: for them path_poly_sub_range answers
        // its reuse argument, and for the main block that non-null answer would be counted as a
        // part found.
        if (block->count < 1 || !block->vertices)
            return true;
        if (block == static_cast<const PathVertexBlock*>(body)) {
            // The main block's part goes into the new body's own block.
            if (path_poly_sub_range(block, a, b, offset, out))
                any = true;
            return true;
        }
        PathVertexBlock* part = path_poly_sub_range(block, a, b, offset, nullptr);
        if (!part)
            return true;
        // The list is made only when a further block has a part to store, so a copy that fits the
        // main block keeps a null list.
        if (!out->more)
            out->more = path_list_new();
        if (!out->more || !path_list_append(out->more, part)) {
            // The part belongs to the new body only once it is in the list. Until then it has to
            // be freed here, as poly_body_free would not reach it.
            path_poly_block_free(part);
            ok = false;
            return false;
        }
        any = true;
        return true;
    });
    if (!ok || !any) {
        poly_body_free(out);
        return nullptr;
    }
    // A main block that the range never reached stays empty (count 0).
    return out;
}

// Writes from a towards b, appending at *index. If a block's routine fails, *stop takes the
// parameter it left in resume, which starts as a; after a full run *stop is b.
bool path_poly_flatten(const PathPolyBody* body, double a, double b, double tol, bool forward, PathPoint* points,
                       PathParam* params, int32_t capacity, int32_t* index, double* stop)
{
    if (!body || !points || !index) {
        if (stop)
            *stop = a;
        return false;
    }
    struct Entry {
        const PathVertexBlock* block;
        int32_t offset;
    };
    // Gathered into an array because the walk goes from first to last only, while a backward run
    // needs the blocks from last to first.
    std::vector<Entry> blocks;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t offset) {
        if (block->count > 0 && block->vertices)
            blocks.push_back(Entry{block, offset});
        return true;
    });
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    bool wrote = false;
    double resume = a;
    const std::size_t n = blocks.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& e = blocks[forward ? k : n - 1 - k];
        const int32_t last = e.offset + e.block->count - 1;
        // For blocks with segments the tests are strict, so touching at one end does not count:
        // with blocks over 0 to 3 and 3 to 5, the range 3 to 5 skips the first, since 3 < 3 fails.
        // A single vertex has no extent, so its offset is tested inclusively.
        const bool reached = e.block->count == 1 ? (lo <= e.offset && e.offset <= hi) : (lo < last && hi > e.offset);
        if (!reached)
            continue;
        // The vertex that this block shares with the one written before it
        // goes out once.
        if (wrote && e.block->count > 1 && *index > 0)
            --*index;
        // Taken after the step back, so that rewriting the shared vertex already counts as output
        // from this block.
        const int32_t before = *index;
        if (!path_poly_flatten_block(e.block, a, b, e.offset, tol, forward, points, params, capacity, index, &resume)) {
            if (stop)
                *stop = resume;
            return false;
        }
        if (*index > before)
            wrote = true;
    }
    if (stop)
        *stop = b;
    return true;
}

// Like the scale, rotate, mirror and transform functions below, this passes each block as its own
// output. The vertex count does not change, so no array has to grow, and the callback answers true
// to keep the walk going through the remaining blocks.
void path_poly_translate(PathPolyBody* body, const PathPoint& v)
{
    path_walk::blocks(body, [&](PathVertexBlock* block, int32_t) {
        path_poly_translate_block(block, v, block);
        return true;
    });
}

void path_poly_scale(PathPolyBody* body, const PathPoint& centre, double f)
{
    path_walk::blocks(body, [&](PathVertexBlock* block, int32_t) {
        path_poly_scale_block(block, centre, f, block);
        return true;
    });
}

void path_poly_rotate(PathPolyBody* body, const PathPoint& centre, double c, double s)
{
    path_walk::blocks(body, [&](PathVertexBlock* block, int32_t) {
        path_poly_rotate_block(block, centre, c, s, block);
        return true;
    });
}

void path_poly_mirror(PathPolyBody* body, const PathPoint& line_point, const PathPoint& normal)
{
    path_walk::blocks(body, [&](PathVertexBlock* block, int32_t) {
        path_poly_mirror_block(block, line_point, normal, block);
        return true;
    });
}

void path_poly_transform(PathPolyBody* body, const PathMatrix& m)
{
    path_walk::blocks(body, [&](PathVertexBlock* block, int32_t) {
        path_poly_transform_block(block, m, block);
        return true;
    });
}

// The result has order 3, a rational quadratic, whose weights can represent circular arcs exactly.
// The net count sizes the arrays that path_poly_to_spline_net then fills, so the body must not
// change between the two calls. Fewer than 3 control points cannot carry order 3 and answer null.
PathSplineBody* path_poly_to_spline(const PathPolyBody* body)
{
    if (!body)
        return nullptr;
    const int32_t n = path_poly_spline_net_count(body);
    if (n < 3)
        return nullptr;
    PathSplineBody* s = path_spline_body_new(n, 3);
    if (!s)
        return nullptr;
    path_poly_to_spline_net(body, s->control, s->knots);
    return s;
}

// ---------------------------------------------------------------------------
// Spline bodies
// ---------------------------------------------------------------------------

PathSplineBody* path_spline_body_new(int32_t n, int32_t k)
{
    // A spline needs at least as many control points as its order. The upper limit also keeps
    // index arithmetic in range: 3 times 2^26 is about 201 million, well within int32_t.
    if (k < 1 || k > kMaxOrder || n < k || n > kMaxControl)
        return nullptr;
    auto* body = static_cast<PathSplineBody*>(path_mem_alloc(sizeof(PathSplineBody)));
    if (!body)
        return nullptr;
    body->marks = nullptr;
    body->offset = 0.0;
    body->count = n;
    body->order = k;
    body->mark_count = -1;
    // Three doubles per control point and count plus order knots: 4 points of order 3 take 12
    // control doubles and 7 knots.
    const std::size_t nc = static_cast<std::size_t>(n) * 3;
    const std::size_t nk = static_cast<std::size_t>(n) + static_cast<std::size_t>(k);
    body->control = static_cast<double*>(path_mem_alloc(nc * sizeof(double)));
    body->knots = static_cast<double*>(path_mem_alloc(nk * sizeof(double)));
    if (!body->control || !body->knots) {
        spline_body_free(body);
        return nullptr;
    }
    std::memset(body->control, 0, nc * sizeof(double));
    std::memset(body->knots, 0, nk * sizeof(double));
    return body;
}

// The array must hold body->count points, as no length is passed. Every weight becomes 1, which
// makes the curve non-rational until weights are changed.
void path_spline_set_points(const PathPoint* points, PathSplineBody* body)
{
    if (!points || !body || !body->control)
        return;
    path_points_to_h(points, body->count, body->control);
}

// Null asks for uniform knots. Otherwise count plus order values are read, so the body's count and
// order decide how long the caller's array must be.
void path_spline_set_knots(const double* knots, PathSplineBody* body)
{
    if (!body || !body->knots)
        return;
    if (!knots) {
        path_spline_knots_uniform(body);
        return;
    }
    std::memcpy(body->knots, knots, sizeof(double) * (static_cast<std::size_t>(body->count) + body->order));
}

void path_spline_knots_uniform(PathSplineBody* body)
{
    if (body && body->knots)
        path_knots_uniform(body->count, body->order, body->knots);
}

void path_spline_knots_clamped(PathSplineBody* body)
{
    if (body && body->knots)
        path_knots_clamped(body->count, body->order, body->knots);
}

bool path_spline_is_closed(const PathSplineBody* body)
{
    if (!body || !body->control || body->count < 1)
        return false;
    const double* a = body->control;
    const double* b = body->control + 3 * static_cast<std::ptrdiff_t>(body->count - 1);
    const double p = path_tol_point();
    return std::fabs(a[0] - b[0]) <= p && std::fabs(a[1] - b[1]) <= p;
}

PathSplineBody* path_spline_range_copy(const PathSplineBody* body, const PathParam* start, const PathParam* end)
{
    if (!body || !body->control || !body->knots || body->order < 1 || body->count < body->order)
        return nullptr;
    const int32_t n = body->count;
    const int32_t k = body->order;
    const double w = path_tol_base();
    // A missing end defaults to the spline's own domain, knots[k - 1] to knots[n]. With 7 control
    // points of order 4 that is knots[3] to knots[7].
    PathParam s = start ? *start : PathParam{body->knots[k - 1], k - 1};
    PathParam e = end ? *end : PathParam{body->knots[n], n - 1};
    // Written as a negated comparison so that a NaN parameter is refused too, along with reversed
    // ranges and those no longer than the base tolerance.
    if (!(s.t + w < e.t))
        return nullptr;
    // The spans the caller passed are hints only: the copy indexes the arrays
    // with them.
    if (!path_knot_span(n, k, body->knots, &s) || !path_knot_span(n, k, body->knots, &e))
        return nullptr;
    const int32_t d = s.span;
    const bool at_knot = std::fabs(e.t - body->knots[e.span]) <= w;
    // Covering spans d to e.span takes one control point per span plus k - 1 more. For order 3, d
    // = 2 and e.span = 4 this is 5; if the end lies on knots[4], the last span contributes nothing
    // and 4 are enough.
    int32_t count = e.span + k - d - (at_knot ? 1 : 0);
    if (count < k)
        count = k;
    // The copy reads control points from index d - k + 1 on, so the first index plus the count
    // must not pass n.
    if (d - k + 1 + count > n)
        return nullptr;
    PathSplineBody* out = path_spline_body_new(count, k);
    if (!out)
        return nullptr;
    const double end_t = e.t;
    if (!path_spline_copy_range(body->control, k, body->knots, 3, &s, end ? &end_t : nullptr, out->control, count,
                                out->knots)) {
        spline_body_free(out);
        return nullptr;
    }
    // The offset is carried over, but marks are not: the copy keeps the null marks and mark count
    // of -1 it was created with.
    out->offset = body->offset;
    return out;
}

// Knot i is tried first and wins whenever it is within tol, even if the next is nearer: with knots
// 1.0 and 1.05, tol 0.05 and t = 1.04, t becomes 1.0. Otherwise t is left alone.
void path_spline_snap_knot(const PathSplineBody* body, double tol, double* t, int32_t i)
{
    if (!body || !body->knots || !t || i < 0 || i + 1 >= body->count + body->order)
        return;
    if (std::fabs(*t - body->knots[i]) <= tol)
        *t = body->knots[i];
    else if (std::fabs(*t - body->knots[i + 1]) <= tol)
        *t = body->knots[i + 1];
}

// ---------------------------------------------------------------------------
// Homogeneous point arrays
// ---------------------------------------------------------------------------

void path_points_to_h(const PathPoint* points, int32_t n, double* out)
{
    if (!points || !out)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint p = points[i];
        out[3 * i] = p.x;
        out[3 * i + 1] = p.y;
        out[3 * i + 2] = 1.0;
    }
}

// Stored coordinates are multiplied by the weight, so the shift must be too. For weight 2 and x =
// 5, stored as 10, subtracting 3 gives 10 - 6 = 4, which is 2 after division. The output may be
// the input array.
void path_hpoints_sub(const double* h, int32_t n, const PathPoint& v, double* out)
{
    if (!h || !out)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const double W = h[3 * i + 2];
        out[3 * i] = h[3 * i] - W * v.x;
        out[3 * i + 1] = h[3 * i + 1] - W * v.y;
        out[3 * i + 2] = W;
    }
}

void path_hpoints_rotate(const double* h, int32_t n, const PathPoint& centre, double c, double s, double* out)
{
    if (!h || !out)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const double W = h[3 * i + 2];
        // Both coordinates are read into locals before either is written, so rotating an array in
        // place does not mix new x with old y. The centre is scaled by the weight, which avoids a
        // division.
        const double x = h[3 * i] - W * centre.x;
        const double y = h[3 * i + 1] - W * centre.y;
        out[3 * i] = c * x - s * y + W * centre.x;
        out[3 * i + 1] = s * x + c * y + W * centre.y;
        out[3 * i + 2] = W;
    }
}

void path_hpoints_map(const double* h, int32_t n, const PathMatrix& m, double* out)
{
    if (!h || !out)
        return;
    for (int32_t i = 0; i < n; ++i)
        path_matrix_apply_h(h + 3 * i, m, out + 3 * i);
}

void path_hpoints_map(const double* h, int32_t n, PathPointOp op, void* user, double* out)
{
    if (!h || !out || !op)
        return;
    const double w = path_tol_base();
    for (int32_t i = 0; i < n; ++i) {
        const double W = h[3 * i + 2];
        // A weight at or below the base tolerance, or NaN, gives no usable point to divide out, so
        // the triple passes through unmapped. When working in place it is already where it
        // belongs.
        if (!(W > w)) {
            if (out != h) {
                out[3 * i] = h[3 * i];
                out[3 * i + 1] = h[3 * i + 1];
                out[3 * i + 2] = W;
            }
            continue;
        }
        PathPoint p{h[3 * i] / W, h[3 * i + 1] / W};
        // The same point serves as input and output, so op must read what it needs from the first
        // argument before writing the second. Its result is multiplied by the old weight again.
        op(p, &p, user);
        out[3 * i] = p.x * W;
        out[3 * i + 1] = p.y * W;
        out[3 * i + 2] = W;
    }
}

// ---------------------------------------------------------------------------
// Parameter ranges
// ---------------------------------------------------------------------------

PathObj* path_set_start(PathObj* path, const PathParam& start)
{
    return path_set_range(path, &start, nullptr);
}

PathObj* path_set_end(PathObj* path, const PathParam& end)
{
    return path_set_range(path, nullptr, &end);
}

PathObj* path_set_range(PathObj* path, const PathParam* start, const PathParam* end)
{
    if (!path)
        return nullptr;
    // The order is tested only when both ends are given, and before anything is stored, so a
    // refusal leaves the path unchanged. A null end keeps its stored value.
    if (start && end && start->t > end->t)
        return nullptr;
    if (start)
        path->start = *start;
    if (end)
        path->end = *end;
    // The box depends on the range, so it is refreshed after both ends are in place.
    path_update_box(path);
    return path;
}

PathObj* path_set_end_t(PathObj* path, double t)
{
    if (!path)
        return nullptr;
    // The present end's span serves as a first guess; path_param_normalise_span then adjusts it to
    // t before the end is stored.
    PathParam e{t, path->end.span};
    path_param_normalise_span(path, &e);
    return path_set_end(path, e);
}
