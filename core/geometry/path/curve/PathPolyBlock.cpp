/*
 * Stores one block of polyline vertices and answers geometric queries on it, where segment i runs
 * from vertex i to vertex i + 1 and takes its bulge from vertex i. The range queries subtract the
 * block's offset from polyline parameters, clamp the result to [0, count - 1], and split it into a
 * segment index and a fraction that goes to the path_seg routines. Building goes through the
 * append and reserve calls, which grow the array and keep the old one when memory runs out. The
 * transforms run on a finished block, either in place or in a copy made first.
 */
#include "core/geometry/path/curve/PathPolyBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

bool has_vertices(const PathVertexBlock* block)
{
    return block && block->count > 0 && block->vertices;
}

// Needs i + 1 < count, since a segment is read off two neighbouring vertices; the callers keep i
// at count - 2 or below.
PathSegment segment(const PathVertexBlock* block, int32_t i)
{
    return path_vertex_segment(block->vertices, i);
}

// The block's part of polyline range [t0, t1] in block parameters, clamped to
// [0, count - 1]. False when the block is empty or the range does not reach it.
bool clamp_range(const PathVertexBlock* block, double t0, double t1, int32_t offset, double* a, double* b)
{
    if (!has_vertices(block))
        return false;
    // With 5 vertices the block covers [0, 4]. At offset 10 the polyline range [8, 12.5] becomes
    // [-2, 2.5] and is clamped to [0, 2.5].
    const double last = block->count - 1;
    double lo = t0 - offset;
    double hi = t1 - offset;
    // Written as !(lo <= hi) so that a NaN bound is refused along with a reversed range. A range
    // that only touches the block at 0 or at last is accepted and gives a == b.
    if (!(lo <= hi) || hi < 0.0 || lo > last)
        return false;
    *a = lo < 0.0 ? 0.0 : lo;
    *b = hi > last ? last : hi;
    return true;
}

// Segment holding block parameter x in [0, count - 1] (the last segment for
// the end).
int32_t segment_of(const PathVertexBlock* block, double x)
{
    // Callers make sure of at least two vertices first, as a single vertex would give -1 here.
    // With 4 vertices, x = 3 answers segment 2, so the caller's x - i is 1, the end of that
    // segment.
    const int32_t last = block->count - 2;
    if (x >= last)
        return last;
    const int32_t i = static_cast<int32_t>(std::floor(x));
    return i < 0 ? 0 : i;
}

double sub_length(const PathSegment& seg, double u0, double u1)
{
    // A whole segment is measured directly; only a partial one is first cut out as a segment of
    // its own.
    if (u0 <= 0.0 && u1 >= 1.0)
        return path_seg_length(seg);
    PathSegment sub;
    path_seg_sub(seg, u0, u1, &sub);
    return path_seg_length(sub);
}

// Grows `block` so that it holds at least `capacity` vertices; the old array
// stays when that fails.
bool ensure_capacity(PathVertexBlock* block, int32_t capacity)
{
    // Grows only and leaves count alone. Growth may move the array, so pointers into
    // block->vertices must be fetched again afterwards.
    if (capacity <= block->capacity)
        return true;
    PathVertex* v = path_vertices_realloc(block->vertices, block->capacity, capacity);
    if (!v)
        return false;
    block->vertices = v;
    block->capacity = capacity;
    return true;
}

// The block the transforms write: the input itself, or `out` holding a copy.
bool prepare_out(const PathVertexBlock* block, PathVertexBlock* out)
{
    if (!block || !out)
        return false;
    // In-place use needs no copy, and the transforms then loop over out->count and out->vertices
    // in both cases.
    if (out == block)
        return true;
    return path_poly_copy_vertices(block, out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

bool path_poly_locate(const PathVertexBlock* block, double* t, int32_t* segment)
{
    if (!has_vertices(block) || !std::isfinite(*t))
        return false;
    // *t is both input and output: it stays as given when it falls in the block, becomes 0 when
    // negative, and loses the block's segment count when it lies past the end.
    const double w = path_tol_base();
    const int32_t n = block->count;
    if (*t < 0.0) {
        *t = 0.0;
        *segment = 0;
        return true;
    }
    // Taking off the tolerance assigns a vertex parameter to the segment that ends there: with 4
    // vertices, t = 2 gives segment 1 and t = 3 gives segment 2. It also lets t exceed the end by
    // less than the tolerance and still count as inside.
    const double x = *t - w;
    if (x < n - 1) {
        *segment = static_cast<int32_t>(std::trunc(x));
        if (*segment < 0)
            *segment = 0;
        return true;
    }
    *segment = n >= 2 ? n - 2 : 0;
    *t -= n - 1;
    // Past the end the last segment is reported, and the answer is true for up to one more unit of
    // parameter. With 4 vertices, t = 3.5 leaves *t = 0.5 and answers true, while t = 4.5 leaves
    // 1.5 and answers false.
    return *t <= 1.0 + w;
}

bool path_poly_eval(const PathVertexBlock* block, double t, PathPoint* point, PathPoint* deriv)
{
    // path_poly_locate may shift its argument, so it works on a copy and the caller's t stays
    // available for the local parameter below.
    double tt = t;
    int32_t i = 0;
    if (!path_poly_locate(block, &tt, &i))
        return false;
    if (block->count == 1) {
        if (point)
            *point = PathPoint{block->vertices[0].x, block->vertices[0].y};
        if (deriv)
            *deriv = PathPoint{0.0, 0.0};
        return true;
    }
    // Taken from the original t, not the shifted copy, so a parameter past the end runs on beyond
    // 1 on the last segment: with 4 vertices, t = 3.5 gives i = 2 and u = 1.5. At an inner vertex
    // u is 1 on the segment that ends there.
    const double u = (t < 0.0 ? 0.0 : t) - i;
    return path_seg_eval(segment(block, i), u, point, deriv);
}

bool path_poly_derivs(const PathVertexBlock* block, double t, int32_t n, PathPoint* out)
{
    double tt = t;
    int32_t i = 0;
    if (!path_poly_locate(block, &tt, &i))
        return false;
    // With no output wanted the call still tells whether t can be located.
    if (n < 0 || !out)
        return true;
    // A lone vertex has no segment to differentiate, so it answers itself followed by n zeros; out
    // must have room for n + 1 points.
    if (block->count == 1) {
        out[0] = PathPoint{block->vertices[0].x, block->vertices[0].y};
        for (int32_t k = 1; k <= n; ++k)
            out[k] = PathPoint{0.0, 0.0};
        return true;
    }
    const double u = (t < 0.0 ? 0.0 : t) - i;
    return path_seg_derivs(segment(block, i), u, n, out);
}

// A segment has one curvature along its whole length, so only the segment index matters here; a
// single vertex answers 0.
bool path_poly_curvature(const PathVertexBlock* block, double t, double* out)
{
    double tt = t;
    int32_t i = 0;
    if (!path_poly_locate(block, &tt, &i))
        return false;
    if (out)
        *out = block->count >= 2 ? path_seg_curvature(segment(block, i)) : 0.0;
    return true;
}

// Lets a caller carry one segment index across a chain of blocks: when the index lies past this
// block it is reduced by the block's segment count, ready for the next one. With 4 vertices, index
// 5 becomes 2. An empty block or a negative index leaves it unchanged.
std::optional<PathSegment> path_poly_segment_at(const PathVertexBlock* block, int32_t* index)
{
    if (!has_vertices(block) || !index || *index < 0)
        return std::nullopt;
    const int32_t n = block->count;
    if (*index < n - 1)
        return segment(block, *index);
    *index -= n - 1;
    return std::nullopt;
}

std::optional<PathSegment> path_poly_last_segment(const PathVertexBlock* block)
{
    if (!has_vertices(block) || block->count < 2)
        return std::nullopt;
    return segment(block, block->count - 2);
}

bool path_poly_first_vertex(const PathVertexBlock* block, PathPoint* out)
{
    if (!has_vertices(block))
        return false;
    *out = PathPoint{block->vertices[0].x, block->vertices[0].y};
    return true;
}

bool path_poly_last_vertex(const PathVertexBlock* block, PathPoint* out)
{
    if (!has_vertices(block))
        return false;
    const PathVertex& v = block->vertices[block->count - 1];
    *out = PathPoint{v.x, v.y};
    return true;
}

namespace {

// The sum of path_poly_length_range, asking `done(sum)` after each term
// whether to stop there (answering the sum so far).
template <typename Done>
double length_range(const PathVertexBlock* block, double t0, double t1, int32_t offset, Done&& done)
{
    // With 4 vertices the range [0.5, 2.25] adds the second half of segment 0, the whole of
    // segment 1 and the first quarter of segment 2.
    double a = 0.0, b = 0.0;
    if (!clamp_range(block, t0, t1, offset, &a, &b) || block->count < 2)
        return 0.0;
    const int32_t i = segment_of(block, a);
    const int32_t j = segment_of(block, b);
    // A range inside one segment is a single term, so `done` is not asked; a caller with a limit
    // has to test the returned sum itself.
    if (i == j)
        return sub_length(segment(block, i), a - i, b - i);
    double len = sub_length(segment(block, i), a - i, 1.0);
    for (int32_t k = i + 1; k < j; ++k) {
        if (done(len))
            return len;
        len += path_seg_length(segment(block, k));
    }
    // When b falls on an inner vertex, segment_of gives the segment that starts there and nothing
    // of it is in the range; the tolerance avoids cutting out such an empty piece.
    if (b - j > path_tol_base() && !done(len))
        len += sub_length(segment(block, j), 0.0, b - j);
    return len;
}

}  // namespace

double path_poly_length_range(const PathVertexBlock* block, double t0, double t1, int32_t offset)
{
    return length_range(block, t0, t1, offset, [](double) { return false; });
}

double path_poly_length_range_until(const PathVertexBlock* block, double t0, double t1, int32_t offset, double before,
                                    double limit, PathLengthLimit kind, bool* reached)
{
    // The limit applies to the running total over earlier blocks, with `before` as their length.
    // PathLengthLimit::Above needs the total to exceed the limit; otherwise reaching it is enough.
    const auto past = [&](double sum) {
        return kind == PathLengthLimit::Above ? before + sum > limit : before + sum >= limit;
    };
    *reached = false;
    // Stops early once the limit is met, so the returned length may then cover only part of the
    // range. With before 10, limit 12 and three segments of length 1, the reaching kind stops at 2
    // without measuring the third, while Above goes on to 3. The test after the walk covers the
    // last term, which length_range does not ask about.
    const double len = length_range(block, t0, t1, offset, [&](double sum) { return *reached = past(sum); });
    *reached = *reached || past(len);
    return len;
}

// Works in two modes. Without `best`, the first foot accepted within the range ends the search;
// with `best`, all segments in the range are tried and the nearest foot is kept.
bool path_poly_project_near(const PathVertexBlock* block, double t0, double t1, int32_t offset, const PathPoint& q,
                            double limit, double* param, double* best)
{
    if (!has_vertices(block))
        return false;
    double a = 0.0, b = 0.0;
    if (clamp_range(block, t0, t1, offset, &a, &b)) {
        const double w = path_tol_base();
        bool taken = false;
        for (int32_t i = 0; i + 1 < block->count; ++i) {
            // Feet on segment i have block parameters in [i, i + 1].
            if (i + 1 < a - w || i > b + w)
                continue;
            double u = 0.0, d = 0.0;
            if (!path_seg_project_near(segment(block, i), q, limit, &u, &d))
                continue;
            const double bt = i + u;
            // A segment that straddles an end of the range can have its foot outside it: for [0.5,
            // 1.2], a foot at u = 0.3 on segment 0 is dropped here although the segment itself was
            // tried.
            if (bt < a - w || bt > b + w)
                continue;
            if (!best) {
                if (param)
                    *param = offset + bt;
                return true;
            }
            // The first foot taken in this call replaces whatever *best held; later ones must be
            // strictly nearer, so a tie keeps the earlier segment.
            if (!taken || d < *best) {
                taken = true;
                if (param)
                    *param = offset + bt;
                *best = d;
            }
        }
    }
    // When no foot was taken, *best still holds the caller's value and that value decides the
    // answer, so it must be set before the call. Without `best`, getting here means nothing was
    // found.
    return best && *best <= limit;
}

// Tries each segment that meets the range and keeps the nearest foot whose parameter lies in it.
// The ends of the range are not candidates themselves, so the answer can be false for a point near
// them. param and point are written only on success.
bool path_poly_project_range(const PathVertexBlock* block, double t0, double t1, int32_t offset, const PathPoint& q,
                             double* param, PathPoint* point)
{
    double a = 0.0, b = 0.0;
    if (!has_vertices(block) || block->count < 2 || !clamp_range(block, t0, t1, offset, &a, &b))
        return false;
    const double w = path_tol_base();
    bool found = false;
    double best_d = 0.0, best_t = 0.0;
    PathPoint best_p{};
    for (int32_t i = 0; i + 1 < block->count; ++i) {
        if (i + 1 < a - w || i > b + w)
            continue;
        double u = 0.0;
        PathPoint p;
        if (!path_seg_project(segment(block, i), q, &u, &p))
            continue;
        const double bt = i + u;
        if (bt < a - w || bt > b + w)
            continue;
        const double d = std::hypot(p.x - q.x, p.y - q.y);
        if (!found || d < best_d) {
            found = true;
            best_d = d;
            best_t = bt;
            best_p = p;
        }
    }
    if (!found)
        return false;
    if (param)
        *param = offset + best_t;
    if (point)
        *point = best_p;
    return true;
}

namespace {

// Whether the box is finite and ordered: then taking in a box of finite
// points off both axes leaves the extremes to the bit as taking in each of
// its points would (no tie can be between a zero and its negative twin).
bool ordered_finite(const PathBox& box)
{
    return std::isfinite(box.xmin) && std::isfinite(box.xmax) && std::isfinite(box.ymin) && std::isfinite(box.ymax) &&
           box.xmin <= box.xmax && box.ymin <= box.ymax;
}

// Segments from which a stretch is read by quads.
constexpr int32_t kQuadStretchMin = 16;

// At segment *k of a straight stretch the walk below is on: where a plain
// run (see path_poly_box_range_by_runs) begins there and lies whole in the
// range and the block, its ends box goes into the box and *k moves past it.
// Every segment of a plain run passes the walk's tests, its second vertex
// going into the box.
bool take_plain_run(const PathVertexBlock* block, double b, const PathBlockRunEnds& runs, int32_t shift, int32_t* k,
                    PathBox* box)
{
    // Runs are numbered from a segment origin that lies `shift` segments before this block. With
    // length 8 and shift 3, run 1 begins at block segment 5, since 5 + 3 = 8; at other segments
    // the walk goes vertex by vertex until it meets a run's start.
    if ((*k + shift) % runs.length != 0)
        return false;
    const auto r = static_cast<std::size_t>((*k + shift) / runs.length);
    // The last run may be short: with 20 segments in runs of 8, run 2 starts at 16 and holds 4.
    const int32_t len = std::min(runs.length, runs.segments - (*k + shift));
    // The index check on r must come before plain[r] is read. The two tests on *k + len keep the
    // run's end vertex inside the block and its last segment whole within b.
    if (!(r < runs.plain.size() && runs.plain[r] && len > 0 && *k + len < block->count && b - (*k + len - 1) >= 1.0 &&
          ordered_finite(*box)))
        return false;
    const PathBox& e = runs.ends[r];
    if (e.xmin < box->xmin)
        box->xmin = e.xmin;
    if (e.xmax > box->xmax)
        box->xmax = e.xmax;
    if (e.ymin < box->ymin)
        box->ymin = e.ymin;
    if (e.ymax > box->ymax)
        box->ymax = e.ymax;
    *k += len;
    return true;
}

// The straight-end walk below (path_seg_box_add_straight_end on segment
// after segment) four segments at a time, from segment k while all four lie
// at or before `last`: the box (finite and ordered) takes each quad's ends
// where all four segments pass, answering the segment the walk goes on
// from. On finite points off both axes the minima and maxima are those of
// the point by point walk to the bit, whatever the order.
int32_t add_straight_ends(const PathVertex* v, int32_t k, int32_t last, PathBox* box)
{
    constexpr double kFar = 1e300;
    // The single & evaluates all the tests without branching between them. A NaN coordinate fails
    // the <= comparison, and a zero of either sign is refused so that no tie between 0 and -0 can
    // depend on the order.
    auto end_ok = [](const PathVertex& s, const PathVertex& e) {
        return (s.bulge == 0.0) & (std::fabs(e.x) <= kFar) & (std::fabs(e.y) <= kFar) & (e.x != 0.0) & (e.y != 0.0);
    };
    double x0 = box->xmin, x1 = box->xmax, y0 = box->ymin, y1 = box->ymax;
    // The quad reads up to v[k + 4], so `last` must be at most count - 2.
    for (; k + 3 <= last; k += 4) {
        // One failing segment turns down the whole quad before any of it reaches the box; the
        // caller's walk then takes over from k.
        if (!(end_ok(v[k], v[k + 1]) & end_ok(v[k + 1], v[k + 2]) & end_ok(v[k + 2], v[k + 3]) &
              end_ok(v[k + 3], v[k + 4])))
            break;
        // Starts at 1 because v[k] is already in the box, as the end of the segment before.
        for (int32_t j = 1; j <= 4; ++j) {
            const double x = v[k + j].x;
            const double y = v[k + j].y;
            x0 = x < x0 ? x : x0;
            x1 = x > x1 ? x : x1;
            y0 = y < y0 ? y : y0;
            y1 = y > y1 ? y : y1;
        }
    }
    *box = PathBox{x0, y0, x1, y1};
    return k;
}

// Box of the block's part [a, b] (block parameters); `start` begins the box,
// otherwise it is grown (with P(a) added, so a range that begins inside the
// block is held whole).
// With `runs` (see path_poly_box_range_by_runs), a plain run whose whole
// segments the straight-end walk below would take vertex by vertex is taken
// as its ends box.
void box_range(const PathVertexBlock* block, double a, double b, bool start, PathBox* box,
               const PathBlockRunEnds* runs = nullptr, int32_t shift = 0)
{
    if (block->count < 2) {
        const PathPoint p{block->vertices[0].x, block->vertices[0].y};
        if (start)
            path_box_of_point(box, p);
        else
            path_box_add_point(box, p);
        return;
    }
    const int32_t i = segment_of(block, a);
    const double u0 = a - i;
    // Caps the first segment at its own end when the range runs on into later ones.
    const double u1 = b - i < 1.0 ? b - i : 1.0;
    const PathSegment first = segment(block, i);
    if (start) {
        path_seg_box(first, u0, u1, box);
    } else {
        PathPoint p;
        path_seg_eval(first, u0, &p, nullptr);
        path_box_add_point(box, p);
        path_seg_box_extend(first, u0, u1, box);
    }
    const PathVertex* v = block->vertices;
    // k < b leaves out a segment that begins exactly at b, whose start vertex is already in the
    // box as the previous segment's end. The body also moves k forward, so the bounds are tested
    // again after the inner walk.
    for (int32_t k = i + 1; k + 1 < block->count && k < b; ++k) {
        // Whole segments (b - k >= 1) in a row for which
        // path_seg_box_add_straight_end holds add their end vertices, each
        // vertex checked once: as the end of one segment it is the start of
        // the next, and an end passes every test a start must.
        if (b - k >= 1.0 && path_seg_moderate_point(PathPoint{v[k].x, v[k].y})) {
            // Quads only where a stretch can hold a few: a short polyline's
            // few segments go one by one. last_whole is the last segment
            // whole in the range (b - k is exact: k is a whole multiple of
            // b's last place).
            if (!runs && block->count - k > kQuadStretchMin) {
                // Segment k is whole when k + 1 <= b: for b = 20.5 the last whole one is 19. The
                // min keeps its end vertex inside the block.
                const int32_t last_whole = std::min(block->count - 2, static_cast<int32_t>(std::floor(b)) - 1);
                if (last_whole - k >= kQuadStretchMin && ordered_finite(*box))
                    k = add_straight_ends(v, k, last_whole, box);
            }
            while (k + 1 < block->count && b - k >= 1.0 && v[k].bulge == 0.0 &&
                   path_seg_straight_end_ok(PathPoint{v[k + 1].x, v[k + 1].y})) {
                // After a run is taken, k sits on the segment behind it, and `continue` checks the
                // walk's conditions again before v[k + 1] is read.
                if (runs && take_plain_run(block, b, *runs, shift, &k, box))
                    continue;
                path_box_add_point(box, PathPoint{v[k + 1].x, v[k + 1].y});
                ++k;
            }
            // The walk can use up the block or the range, and then v[k + 1] below must not be
            // read.
            if (!(k + 1 < block->count && k < b))
                break;
        }
        const double v0 = a - k > 0.0 ? a - k : 0.0;
        const double v1 = b - k < 1.0 ? b - k : 1.0;
        // path_seg_box_add_straight_end read off the two vertices.
        const PathVertex& va = v[k];
        const PathVertex& vb = v[k + 1];
        const PathPoint end{vb.x, vb.y};
        // A whole straight segment adds nothing beyond its end vertex, as its start is already in
        // the box. Arcs and a partly covered last segment go to path_seg_box_extend.
        if (v1 == 1.0 && path_seg_straight_end_is_p1(PathPoint{va.x, va.y}, va.bulge, end)) {
            path_box_add_point(box, end);
            continue;
        }
        path_seg_box_extend(segment(block, k), v0, v1, box);
    }
}

}  // namespace

bool path_poly_box_range(const PathVertexBlock* block, double t0, double t1, int32_t offset, PathBox* out)
{
    double a = 0.0, b = 0.0;
    if (!clamp_range(block, t0, t1, offset, &a, &b))
        return false;
    box_range(block, a, b, true, out);
    return true;
}

bool path_poly_box_range_by_runs(const PathVertexBlock* block, double t0, double t1, int32_t offset,
                                 const PathBlockRunEnds& runs, int32_t shift, PathBox* out)
{
    double a = 0.0, b = 0.0;
    if (!clamp_range(block, t0, t1, offset, &a, &b))
        return false;
    // Without these conditions the runs are ignored and the block is walked as usual. A positive
    // length keeps the division in take_plain_run valid, a shift of 0 or more keeps the run index
    // from going negative, and equal sizes let one bound check serve both arrays.
    const bool usable = runs.length > 0 && shift >= 0 && runs.ends.size() == runs.plain.size();
    box_range(block, a, b, true, out, usable ? &runs : nullptr, shift);
    return true;
}

bool path_poly_box_range_extend(const PathVertexBlock* block, double t0, double t1, int32_t offset, PathBox* box)
{
    if (!has_vertices(block))
        return false;
    // A range that misses the block leaves the box as it is and still answers true; false is kept
    // for a block with no vertices.
    double a = 0.0, b = 0.0;
    if (clamp_range(block, t0, t1, offset, &a, &b))
        box_range(block, a, b, false, box);
    return true;
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

bool path_poly_init(PathVertexBlock* block, int32_t capacity, int32_t count, PathVertexFill fill)
{
    if (!block)
        return false;
    // The old fields are overwritten without freeing, so the block must not own an array yet.
    // Clearing them first leaves a valid empty block when the allocation fails; a capacity of 0 or
    // less also gives one, and counts as success.
    block->vertices = nullptr;
    block->capacity = 0;
    block->count = 0;
    if (capacity <= 0)
        return true;
    block->vertices = path_vertices_alloc(capacity, fill);
    if (!block->vertices)
        return false;
    block->capacity = capacity;
    block->count = count < 0 ? 0 : (count > capacity ? capacity : count);
    return true;
}

PathVertexBlock* path_poly_init_or_new(PathVertexBlock* block, int32_t capacity)
{
    PathVertexBlock* b = block;
    if (!b) {
        b = static_cast<PathVertexBlock*>(path_mem_alloc(sizeof(PathVertexBlock)));
        if (!b)
            return nullptr;
    }
    if (!path_poly_init(b, capacity, 0)) {
        // Only a block allocated here is freed on failure; one passed in stays with the caller.
        if (!block)
            path_mem_free(b);
        return nullptr;
    }
    return b;
}

PathVertexBlock* path_poly_clone_block(const PathVertexBlock* block)
{
    // Inconsistent counts are refused before anything is allocated. The copy gets the source's
    // capacity, not just its count, so it has the same room to grow.
    if (!block || block->count < 0 || block->count > block->capacity || (block->count > 0 && !block->vertices))
        return nullptr;
    PathVertexBlock* b = path_poly_init_or_new(nullptr, block->capacity);
    if (!b)
        return nullptr;
    for (int32_t i = 0; i < block->count; ++i)
        b->vertices[i] = block->vertices[i];
    b->count = block->count;
    return b;
}

bool path_poly_copy_vertices(const PathVertexBlock* src, PathVertexBlock* dst)
{
    if (!src || !dst || src->count < 0 || (src->count > 0 && !src->vertices))
        return false;
    if (src == dst)
        return true;
    // dst must be an initialised block, since its current array and capacity are used. If growing
    // fails, its vertices and count stay as they were.
    if (!ensure_capacity(dst, src->count))
        return false;
    for (int32_t i = 0; i < src->count; ++i)
        dst->vertices[i] = src->vertices[i];
    dst->count = src->count;
    return true;
}

PathVertexBlock* path_poly_reserve(PathVertexBlock* block, int32_t n)
{
    if (!block)
        return nullptr;
    // Summed in 64 bits so that a count near INT32_MAX cannot overflow; a negative n counts as 0.
    const int64_t need = static_cast<int64_t>(block->count) + (n > 0 ? n : 0);
    if (need <= block->capacity)
        return block;
    // Ten spare places let the next appends go without reallocating: a full block of 5 asked for
    // one more grows to 16.
    const int64_t grown = need + 10;
    if (grown > INT32_MAX)
        return nullptr;
    // On failure the block keeps its old array: it belongs to the caller (the
    // first block lives inside the polyline body) and must stay usable.
    if (!ensure_capacity(block, static_cast<int32_t>(grown)))
        return nullptr;
    return block;
}

// Frees the array but not the block structure, which suits a block held inside another object; it
// is left empty and can be filled again. path_poly_block_free also frees the structure, so it is
// only for blocks that came from path_mem_alloc.
void path_poly_block_release(PathVertexBlock* block)
{
    if (!block)
        return;
    path_vertices_free(block->vertices);
    block->vertices = nullptr;
    block->capacity = 0;
    block->count = 0;
}

void path_poly_block_free(PathVertexBlock* block)
{
    if (!block)
        return;
    path_vertices_free(block->vertices);
    path_mem_free(block);
}

// ---------------------------------------------------------------------------
// Building and editing
// ---------------------------------------------------------------------------

PathVertexBlock* path_poly_append_vertex(PathVertexBlock* block, const PathPoint& p, double bulge)
{
    if (!block || block->count < 0 || !path_poly_reserve(block, 1))
        return nullptr;
    const int32_t n = block->count;
    // The bulge describes the segment that arrives at p, so it is stored on the vertex before. The
    // new last vertex starts no segment and gets 0; for the first vertex of a block the given
    // bulge is dropped.
    block->vertices[n] = PathVertex{p.x, p.y, 0.0};
    if (n > 0)
        block->vertices[n - 1].bulge = bulge;
    block->count = n + 1;
    return block;
}

PathVertexBlock* path_poly_append_point(PathVertexBlock* block, const PathPoint& p)
{
    return path_poly_append_vertex(block, p, 0.0);
}

PathVertexBlock* path_poly_append_segment(PathVertexBlock* block, const PathSegment* seg)
{
    if (!seg)
        return block;
    // seg->p0 is not looked at: the new segment starts at the block's last vertex, so the caller
    // must have built seg from there.
    return path_poly_append_vertex(block, seg->p1, seg->bulge);
}

PathVertexBlock* path_poly_append_three_point(PathVertexBlock* block, const PathPoint& q, const PathPoint& end)
{
    PathPoint v;
    if (!path_poly_last_vertex(block, &v))
        return nullptr;
    PathSegment seg;
    path_seg_three_point(v, q, end, &seg);
    return path_poly_append_segment(block, &seg);
}

PathVertexBlock* path_poly_append_tangent_arc(PathVertexBlock* block, const PathPoint& end)
{
    // The tangent comes from the segment before, so at least two vertices are needed;
    // path_poly_append_arc_tangent takes the tangent from its caller and manages with one.
    const std::optional<PathSegment> last = path_poly_last_segment(block);
    if (!last)
        return nullptr;
    PathPoint tangent;
    path_seg_end_tangent(*last, &tangent);
    PathSegment seg;
    if (!path_seg_from_tangent(last->p1, tangent, end, &seg))
        return nullptr;
    return path_poly_append_segment(block, &seg);
}

PathVertexBlock* path_poly_append_arc_tangent(PathVertexBlock* block, const PathPoint& tangent, const PathPoint& end)
{
    PathPoint v;
    if (!path_poly_last_vertex(block, &v))
        return nullptr;
    PathSegment seg;
    if (!path_seg_from_tangent(v, tangent, end, &seg))
        return nullptr;
    return path_poly_append_segment(block, &seg);
}

PathVertexBlock* path_poly_append_join(PathVertexBlock* block, const PathPoint& centre, const PathPoint& end)
{
    const std::optional<PathSegment> last = path_poly_last_segment(block);
    if (!last)
        return nullptr;
    const PathPoint v = last->p1;
    // Two arcs around the centre lead from v to end, one in each direction. Both are built, and
    // failure of either ends the call with the block unchanged.
    PathSegment ccw, cw;
    if (!path_seg_from_centre(v, end, centre, 1, &ccw) || !path_seg_from_centre(v, end, centre, -1, &cw))
        return nullptr;
    PathPoint l, a, b;
    path_seg_end_tangent(*last, &l);
    path_seg_start_tangent(ccw, &a);
    path_seg_start_tangent(cw, &b);
    PathPoint lu{0.0, 0.0}, au{0.0, 0.0}, bu{0.0, 0.0};
    // Unit vectors make the dot products compare direction alone. If the last segment leaves along
    // (1, 0) and the arcs start along (0, 1) and (0, -1), both products are 0 and the tie goes to
    // the clockwise arc.
    path_vec_unit(l, &lu);
    path_vec_unit(a, &au);
    path_vec_unit(b, &bu);
    // The arc whose start continues the last segment best.
    const PathSegment& pick = path_vec_dot(lu, bu) >= path_vec_dot(lu, au) ? cw : ccw;
    return path_poly_append_segment(block, &pick);
}

PathVertexBlock* path_poly_drop_last(PathVertexBlock* block)
{
    // One vertex has to remain, so a block of one is refused rather than emptied.
    if (!block || block->count < 2)
        return nullptr;
    --block->count;
    return block;
}

PathVertexBlock* path_poly_sub_range(const PathVertexBlock* block, double t0, double t1, int32_t offset,
                                     PathVertexBlock* reuse)
{
    if (!has_vertices(block))
        return reuse;
    const int32_t n = block->count;
    const double a = t0 - offset > 0.0 ? t0 - offset : 0.0;
    const double b = t1 - offset < n - 1 ? t1 - offset : n - 1;
    // Stricter than clamp_range: a range that only touches the block at its first or last vertex
    // gives null, and so does a block of one vertex.
    if (n - 1 <= a || b <= 0.0 || b < a)
        return nullptr;
    const double w = path_tol_base();
    // The tolerance is added to a and taken from b so that a bound at a vertex does not produce a
    // sliver segment: [1, 3] gives i = 1 and j = 2, not 3.
    int32_t i = static_cast<int32_t>(std::trunc(a + w));
    int32_t j = static_cast<int32_t>(std::trunc(b - w));
    if (i > n - 2)
        i = n - 2;
    if (j > n - 2)
        j = n - 2;
    // A range of almost no length at a vertex can put j below i: a = b = 2 gives i = 2 and j = 1.
    // Raising j keeps at least one segment.
    if (j < i)
        j = i;
    // Segments i to j are j - i + 1 in number and need one vertex more.
    const int32_t count = j - i + 2;

    // Built aside first, so that a failure leaves `reuse` as it was and
    // `reuse` may even be the source block.
    PathVertexBlock part;
    if (!path_poly_init(&part, count, count))
        return nullptr;
    PathSegment sub;
    if (i == j) {
        path_seg_sub(segment(block, i), a - i, b - j, &sub);
        path_vertex_put_segment(part.vertices, 0, sub);
    } else {
        path_seg_sub(segment(block, i), a - i, 1.0, &sub);
        path_vertex_put_segment(part.vertices, 0, sub);
        // Inner segments are whole, so their start vertices are copied together with their bulges;
        // only the first and last segments are cut.
        for (int32_t k = i + 1; k < j; ++k)
            part.vertices[k - i] = block->vertices[k];
        path_seg_sub(segment(block, j), 0.0, b - j, &sub);
        path_vertex_put_segment(part.vertices, j - i, sub);
    }
    part.vertices[count - 1].bulge = 0.0;

    PathVertexBlock* out = reuse;
    if (!out) {
        out = static_cast<PathVertexBlock*>(path_mem_alloc(sizeof(PathVertexBlock)));
        if (!out) {
            path_vertices_free(part.vertices);
            return nullptr;
        }
    } else {
        // The old array goes only now, when the new part is complete and the source is no longer
        // read, which matters when `reuse` is the source block. The assignment below hands over
        // the new array's ownership.
        path_vertices_free(out->vertices);
    }
    *out = part;
    return out;
}

bool path_poly_set_points(const PathPoint* points, int32_t n, PathVertexBlock* block)
{
    if (!block || n < 0 || (n > 0 && !points))
        return false;
    // The only step that can fail comes before any vertex is written, so the old points survive a
    // failure. All new segments are straight.
    if (!ensure_capacity(block, n))
        return false;
    for (int32_t i = 0; i < n; ++i)
        block->vertices[i] = PathVertex{points[i].x, points[i].y, 0.0};
    block->count = n;
    return true;
}

bool path_poly_set_first(PathVertexBlock* block, const PathPoint& p)
{
    if (!has_vertices(block))
        return false;
    // Only the position changes; the vertex keeps its bulge, so the first segment is reshaped to
    // its new chord with the same swept angle.
    block->vertices[0].x = p.x;
    block->vertices[0].y = p.y;
    return true;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

bool path_poly_translate_block(const PathVertexBlock* block, const PathPoint& v, PathVertexBlock* out)
{
    if (!prepare_out(block, out))
        return false;
    // Bulges stay as they are here and under rotation and scaling, because a bulge depends only on
    // the swept angle and its direction.
    for (int32_t i = 0; i < out->count; ++i) {
        out->vertices[i].x += v.x;
        out->vertices[i].y += v.y;
    }
    return true;
}

bool path_poly_scale_block(const PathVertexBlock* block, const PathPoint& centre, double k, PathVertexBlock* out)
{
    if (!prepare_out(block, out))
        return false;
    // The constant part of k P + (1 - k) centre, computed once: with centre x = 10 and k = 2 it is
    // -10, so x = 12 goes to 14. A negative k amounts to a half turn in the plane, so bulge signs
    // hold as well.
    const double ox = (1.0 - k) * centre.x;
    const double oy = (1.0 - k) * centre.y;
    for (int32_t i = 0; i < out->count; ++i) {
        out->vertices[i].x = k * out->vertices[i].x + ox;
        out->vertices[i].y = k * out->vertices[i].y + oy;
    }
    return true;
}

bool path_poly_rotate_block(const PathVertexBlock* block, const PathPoint& pivot, double c, double s,
                            PathVertexBlock* out)
{
    if (!prepare_out(block, out))
        return false;
    for (int32_t i = 0; i < out->count; ++i) {
        PathPoint p{out->vertices[i].x, out->vertices[i].y};
        path_point_rotate_cs(p, pivot, c, s, &p);
        out->vertices[i].x = p.x;
        out->vertices[i].y = p.y;
    }
    return true;
}

bool path_poly_mirror_block(const PathVertexBlock* block, const PathPoint& line_point, const PathPoint& normal,
                            PathVertexBlock* out)
{
    if (!prepare_out(block, out))
        return false;
    for (int32_t i = 0; i < out->count; ++i) {
        PathPoint p{out->vertices[i].x, out->vertices[i].y};
        path_point_mirror(p, line_point, normal, &p);
        out->vertices[i].x = p.x;
        out->vertices[i].y = p.y;
        // A reflection reverses the direction of turning, so each segment's bulge changes sign.
        // The last vertex starts no segment and is left out.
        if (i + 1 < out->count)
            out->vertices[i].bulge = -out->vertices[i].bulge;
    }
    return true;
}

bool path_poly_transform_block(const PathVertexBlock* block, const PathMatrix& m, PathVertexBlock* out)
{
    if (!prepare_out(block, out))
        return false;
    // Only the sign of a bulge is ever changed, for a matrix that reverses orientation. Keeping
    // its size fits arcs only under matrices that map circles to circles.
    const bool flip = !path_matrix_keeps_orientation(m);
    for (int32_t i = 0; i < out->count; ++i) {
        PathPoint p{out->vertices[i].x, out->vertices[i].y};
        path_matrix_apply(p, m, &p);
        out->vertices[i].x = p.x;
        out->vertices[i].y = p.y;
        if (flip && i + 1 < out->count)
            out->vertices[i].bulge = -out->vertices[i].bulge;
    }
    return true;
}
