// Polyline blocks: one PathVertexBlock at a time. A PATH_POLYLINE body is a
// main block plus further blocks; the body layer walks them and hands each
// block its segment offset (the segments of the blocks before it). These
// routines locate, evaluate, measure, project and bound parameter ranges of
// one block, build and edit its vertex array, cut out sub-ranges and
// transform it.
//
// Segment i of a block (0 <= i <= count - 2) runs from vertex i to vertex
// i + 1 with the bulge stored in vertex i. A block parameter is t = i + u with
// u in [0, 1] (the segment parametrisation of PathSegment.h); a polyline
// parameter is block offset + block parameter.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathObj.h"

// --- queries ------------------------------------------------------------------------

// A box holding the segment from v0 to v1 (the bulge v0's) where its bulge is
// at most 1 (an arc of half a circle or less): such an arc keeps between the
// perpendiculars at its chord's ends and within its sagitta of the chord, so
// the chord's box grown by the sagitta (and a little for rounding) holds it;
// a straight segment's is its two vertices' box. None for a larger or
// unreadable bulge.
inline std::optional<PathBox> path_poly_segment_box_bound(const PathVertex& v0, const PathVertex& v1)
{
    const double b = std::fabs(v0.bulge);
    if (!(b <= 1.0))
        return std::nullopt;
    const double dx = v1.x - v0.x;
    const double dy = v1.y - v0.y;
    const double grow = b == 0.0 ? 0.0 : 0.5 * b * std::sqrt(dx * dx + dy * dy) * (1.0 + 1e-9);
    if (!std::isfinite(grow))
        return std::nullopt;
    return PathBox{std::min(v0.x, v1.x) - grow, std::min(v0.y, v1.y) - grow, std::max(v0.x, v1.x) + grow,
                   std::max(v0.y, v1.y) + grow};
}

// Segment holding t. t below 0 is clamped to 0 (written back). Past the last
// vertex by the base tolerance or more, the last segment is chosen and t is
// reduced by count - 1 (written back: the parameter in the next block); the
// answer is then true only when the reduced t is at most 1 + base. False for
// an empty block.
bool path_poly_locate(const PathVertexBlock* block, double* t, int32_t* segment);
// Point and derivative (optional) at block parameter t: the segment that
// holds it, at t - segment index (parameters slightly past the last vertex
// extrapolate the last segment). A block of one vertex answers the vertex with
// a zero derivative. False when locating fails.
bool path_poly_eval(const PathVertexBlock* block, double t, PathPoint* point, PathPoint* deriv);
// Point and derivatives 1..n into out[0..n]; false as above.
bool path_poly_derivs(const PathVertexBlock* block, double t, int32_t n, PathPoint* out);
// Signed curvature of the segment holding t; false as above.
bool path_poly_curvature(const PathVertexBlock* block, double t, double* out);

// Segment *index of the block. Past the block's last segment the index is
// reduced by count - 1 in place (the index in the next block) and nothing is
// answered; nothing, index untouched, for a null or empty block or a
// negative index.
std::optional<PathSegment> path_poly_segment_at(const PathVertexBlock* block, int32_t* index);
// Segment count - 2; nothing when the block has fewer than 2 vertices.
std::optional<PathSegment> path_poly_last_segment(const PathVertexBlock* block);
// False for a null or empty block.
bool path_poly_first_vertex(const PathVertexBlock* block, PathPoint* out);
bool path_poly_last_vertex(const PathVertexBlock* block, PathPoint* out);

// Length of the part of polyline range [t0, t1] that lies in this block
// (block starting at segment `offset`).
double path_poly_length_range(const PathVertexBlock* block, double t0, double t1, int32_t offset);
// Whether a length is to pass a limit (Above) or only to reach it.
enum class PathLengthLimit { Above, Reach };
// The same sum, stopped as soon as `before` plus the sum so far passes or
// reaches `limit` as `kind` says (*reached then true, the sum so far
// answered): with terms that are never negative nor NaN, before + the whole
// sum would too.
double path_poly_length_range_until(const PathVertexBlock* block, double t0, double t1, int32_t offset, double before,
                                    double limit, PathLengthLimit kind, bool* reached);
// Per segment, the foot of Q within `limit` (|dx| + |dy|) inside the range.
// Without `best`: the first such foot wins, *param = offset + i + u, true.
// With `best` (in/out distance): the block's first foot is taken, later ones
// only when strictly nearer, each taken foot writing *param and *best; true
// when *best is at most the limit afterwards.
bool path_poly_project_near(const PathVertexBlock* block, double t0, double t1, int32_t offset, const PathPoint& q,
                            double limit, double* param, double* best);
// Nearest foot of Q over the segments inside the range (no limit): *param =
// offset + i + u and the optional point. False for fewer than 2 vertices or no
// foot inside the range.
bool path_poly_project_range(const PathVertexBlock* block, double t0, double t1, int32_t offset, const PathPoint& q,
                             double* param, PathPoint* point);
// Box of the block's part of the range, interior extreme points included;
// false (box untouched) for an empty block or a range that does not reach it.
bool path_poly_box_range(const PathVertexBlock* block, double t0, double t1, int32_t offset, PathBox* out);
// The same, growing the caller's box; false for an empty block.
bool path_poly_box_range_extend(const PathVertexBlock* block, double t0, double t1, int32_t offset, PathBox* box);

// What a scan read of a block's segments in runs: run r holds segments
// [r * length, min((r + 1) * length, segments)). A plain run's segments are
// all straight with both vertices finite, of moderate size and off both
// axes (path_seg_straight_end_is_p1 holds for each), and its `ends` box is
// the box of its segments' second vertices. `vertices` names the block read.
struct PathBlockRunEnds {
    const PathVertex* vertices = nullptr;
    int32_t segments = 0;
    int32_t length = 0;
    std::vector<PathBox> ends;   // by run
    std::vector<uint8_t> plain;  // by run
};

// path_poly_box_range for a block whose vertex k is vertex k + shift of the
// block `runs` was read from, for every k: the same box, to the bit, with
// each plain run of whole segments inside the range taken as its ends box
// instead of vertex by vertex.
bool path_poly_box_range_by_runs(const PathVertexBlock* block, double t0, double t1, int32_t offset,
                                 const PathBlockRunEnds& runs, int32_t shift, PathBox* out);

// Whether a polyline body holds all its vertices in its main block (no
// further blocks, or only empty lists of them).
inline bool path_poly_one_block(const PathPolyBody* body)
{
    return body && (!body->more || body->more->count == 0);
}

// --- storage ---------------------------------------------------------------------------

// Fresh array for `capacity` vertices (none for capacity <= 0; the block is
// then empty), count set within [0, capacity]. The old array is not freed.
// False when the array cannot be had (the block is then empty). The vertices
// are zeroed unless `fill` is Unset.
bool path_poly_init(PathVertexBlock* block, int32_t capacity, int32_t count,
                    PathVertexFill fill = PathVertexFill::Zero);
// The block (a new record when null) with room for `capacity` vertices and
// count 0; null when memory runs out.
PathVertexBlock* path_poly_init_or_new(PathVertexBlock* block, int32_t capacity);
// New block with the same capacity and vertices; null when memory runs out.
PathVertexBlock* path_poly_clone_block(const PathVertexBlock* block);
// Count and vertices of src into dst (grown when too small); false when
// growing fails (dst unchanged).
bool path_poly_copy_vertices(const PathVertexBlock* src, PathVertexBlock* dst);
// Room for n more vertices (capacity count + n + 10 when it must grow). Null
// when growing fails: the block keeps its old array and stays usable.
PathVertexBlock* path_poly_reserve(PathVertexBlock* block, int32_t n);
// Releases the array only (the block becomes empty); null is ignored.
void path_poly_block_release(PathVertexBlock* block);
// Releases the array and the record (a further block of a body); null is
// ignored.
void path_poly_block_free(PathVertexBlock* block);

// --- building and editing ---------------------------------------------------------------
//
// Each answers the block, or null (block unchanged) when it cannot grow or
// lacks the vertices the operation starts from.

// P as the new last vertex; the bulge goes to the segment it closes.
PathVertexBlock* path_poly_append_vertex(PathVertexBlock* block, const PathPoint& p, double bulge);
PathVertexBlock* path_poly_append_point(PathVertexBlock* block, const PathPoint& p);
// The segment's end as the new vertex with its bulge; a null segment changes
// nothing and answers the block.
PathVertexBlock* path_poly_append_segment(PathVertexBlock* block, const PathSegment* seg);
// Arc from the last vertex through Q to the end point.
PathVertexBlock* path_poly_append_three_point(PathVertexBlock* block, const PathPoint& q, const PathPoint& end);
// Arc from the last vertex, tangent to the last segment, to the end point
// (needs a last segment).
PathVertexBlock* path_poly_append_tangent_arc(PathVertexBlock* block, const PathPoint& end);
// Arc from the last vertex leaving along the tangent to the end point.
PathVertexBlock* path_poly_append_arc_tangent(PathVertexBlock* block, const PathPoint& tangent, const PathPoint& end);
// Arc from the last vertex to the end point around the centre, in the sense
// that continues the last segment (needs a last segment).
PathVertexBlock* path_poly_append_join(PathVertexBlock* block, const PathPoint& centre, const PathPoint& end);
// Removes the last vertex; null (nothing removed) when fewer than 2 vertices
// are present.
PathVertexBlock* path_poly_drop_last(PathVertexBlock* block);

// The block's part of polyline range [t0, t1] as a block of its own (`reuse`
// re-initialised, or a new one). A null block or a block without vertices
// answers `reuse`; a range that does not reach into the block (or is empty)
// answers null; null also when memory runs out.
PathVertexBlock* path_poly_sub_range(const PathVertexBlock* block, double t0, double t1, int32_t offset,
                                     PathVertexBlock* reuse);
// Vertices 0..n-1 from the points with bulge 0 (the block grown when needed);
// false when growing fails or n < 0.
bool path_poly_set_points(const PathPoint* points, int32_t n, PathVertexBlock* block);
// The first vertex's point becomes p; false for an empty block.
bool path_poly_set_first(PathVertexBlock* block, const PathPoint& p);

// --- transforms (out may be the block itself; otherwise its vertices are
// replaced and it grows when needed; false when it cannot) -------------------------------

bool path_poly_translate_block(const PathVertexBlock* block, const PathPoint& v, PathVertexBlock* out);
// Each point P becomes k P + (1 - k) centre.
bool path_poly_scale_block(const PathVertexBlock* block, const PathPoint& centre, double k, PathVertexBlock* out);
bool path_poly_rotate_block(const PathVertexBlock* block, const PathPoint& pivot, double c, double s,
                            PathVertexBlock* out);
// Mirror in the line through L with unit normal n; bulges negated.
bool path_poly_mirror_block(const PathVertexBlock* block, const PathPoint& line_point, const PathPoint& normal,
                            PathVertexBlock* out);
// Every point mapped; bulges negated when the matrix reverses orientation
// (whether circles survive is the caller's decision).
bool path_poly_transform_block(const PathVertexBlock* block, const PathMatrix& m, PathVertexBlock* out);
