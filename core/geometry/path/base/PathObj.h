// Path objects: the one curve record of the path library, its kinds and bodies,
// and the counted pools and allocator behind them.
//
// The library is plain records and free functions that switch on the kind; no
// virtual dispatch. Memory comes from the library allocator (path_mem_alloc /
// path_mem_free) or from per-type pools (path objects, line bodies, arc bodies).
// Records are trivially copyable so that blocks from the allocator can hold them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/geometry/path/base/PathMem.h"

struct PathList;

// ---------------------------------------------------------------------------
// Shared value records
// ---------------------------------------------------------------------------

// A point or a vector, in drawing units.
struct PathPoint {
    double x;
    double y;
};

// Axis-aligned box; a box made from one point has min == max.
struct PathBox {
    double xmin;
    double ymin;
    double xmax;
    double ymax;
};

// A position on a path. `span` is a hint naming the piece that holds t:
// segment of a polyline, knot span of a spline, stored (0) or complementary (1)
// arc; lines carry 1 (2 at the end of a constructed line).
struct PathParam {
    double t;
    int32_t span;
};

// ---------------------------------------------------------------------------
// Kinds. Stored and compared as these integers; every kind other than
// PATH_LINE, PATH_ARC, PATH_POLYLINE and PATH_CORNER is handled as a spline.
// No kind 5 is ever made.
// ---------------------------------------------------------------------------
constexpr int32_t PATH_LINE = 0;
constexpr int32_t PATH_ARC = 1;
constexpr int32_t PATH_POLYLINE = 2;
constexpr int32_t PATH_ELLIPSE = 3;
constexpr int32_t PATH_SPLINE = 4;
constexpr int32_t PATH_CORNER = 6;

// ---------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------

// An arc in bulge form: start point, bulge = tan(swept angle / 4) (positive
// counter-clockwise, 0 a straight chord, magnitude 1 a half circle), end point.
// Five consecutive doubles: the same layout as vertex i (x, y, bulge) followed
// by the x, y of vertex i + 1 in a vertex array, so that one set of segment
// routines serves arc bodies and polyline segments. Segments are read out of
// and written back into vertex arrays by value (path_vertex_segment /
// path_vertex_put_segment), never by casting pointers.
struct PathSegment {
    PathPoint p0;
    double bulge;
    PathPoint p1;
};

// PATH_LINE: t in [0, 1] from p0 to p1 (four doubles in PathBox field order).
struct PathLineBody {
    PathPoint p0;
    PathPoint p1;
};

// PATH_ARC: t in [0, 1] runs along the stored arc, (1, 2] on along the
// complementary arc, so [0, 2] is the full circle. `degenerate` = 1 marks a
// zero-radius circle standing for its centre (the segment then holds a
// substitute circle around that centre).
struct PathArcBody {
    PathSegment seg;
    uint8_t degenerate;
};

// One polyline vertex: position and the bulge of the segment that begins here.
// The bulge of the last vertex in use carries no meaning.
struct PathVertex {
    double x;
    double y;
    double bulge;
};

// A run of vertices. Arrays come from path_vertices_alloc; `capacity` is the
// number of whole PathVertex records the array holds.
struct PathVertexBlock {
    PathVertex* vertices;
    int32_t count;     // vertices in use
    int32_t capacity;  // vertices that fit
};

// PATH_POLYLINE: the main block, then `more`, a list of further
// PathVertexBlock records (null for a single-block polyline). Each further
// block begins with the last vertex of the block before it, so the segment
// count is (count - 1) summed over the blocks. t = i + f selects segment i
// (counted over all blocks) at fraction f. The body is-a block, so it can be
// passed wherever the main block is wanted.
struct PathPolyBody : PathVertexBlock {
    PathList* more;
};

// Cached analysis record of a spline body (curvature extremes).
struct PathMark {
    double value;
    double t;
    int32_t span;
};

// PATH_ELLIPSE / PATH_SPLINE: rational B-spline.
// control: `count` homogeneous points (x w, y w, w), weights positive.
// knots: count + order values. marks: `mark_count` records, built lazily
// (mark_count -1 while not computed). offset: the curve is drawn at this signed
// distance to the right of the spline (0 for a plain spline).
struct PathSplineBody {
    double* control;
    double* knots;
    PathMark* marks;
    double offset;
    int32_t count;
    int32_t order;
    int32_t mark_count;
};

// PATH_CORNER: a zero-length path at `point` with the direction dir0 at t = 0
// and dir1 at t = 1.
struct PathCornerBody {
    PathPoint point;
    PathPoint dir0;
    PathPoint dir1;
};

// ---------------------------------------------------------------------------
// The path record
// ---------------------------------------------------------------------------
struct PathObj {
    int32_t kind;  // PATH_LINE ... PATH_CORNER
    void* body;    // owned, type by kind (see the accessors below)
    PathBox box;   // box of the part between start and end
    PathParam start;
    PathParam end;
    uint32_t tag;  // the caller's word; the library never reads it
    // Set by the library alone: the record was made by path_line_alloc, whose
    // block holds a line body after the record.
    uint8_t line_room;
};

// Typed views of the body; the caller has checked the kind.
inline PathLineBody* path_line_body_of(const PathObj* p)
{
    return static_cast<PathLineBody*>(p->body);
}
inline PathArcBody* path_arc_body_of(const PathObj* p)
{
    return static_cast<PathArcBody*>(p->body);
}
inline PathPolyBody* path_poly_body_of(const PathObj* p)
{
    return static_cast<PathPolyBody*>(p->body);
}
inline PathSplineBody* path_spline_body_of(const PathObj* p)
{
    return static_cast<PathSplineBody*>(p->body);
}
inline PathCornerBody* path_corner_body_of(const PathObj* p)
{
    return static_cast<PathCornerBody*>(p->body);
}

// True for the kinds with a PathSplineBody (every kind but 0, 1, 2 and 6).
inline bool path_kind_is_spline(int32_t kind)
{
    return kind != PATH_LINE && kind != PATH_ARC && kind != PATH_POLYLINE && kind != PATH_CORNER;
}

// Whether fresh vertex records are zeroed, or left for a caller that writes
// every one of them before anything reads them.
enum class PathVertexFill { Zero, Unset };

// Vertex arrays (polyline blocks). Room for `capacity` whole records; fresh
// records are zeroed unless `fill` says otherwise. Null for capacity <= 0, an
// absurd size or no memory.
PathVertex* path_vertices_alloc(int32_t capacity, PathVertexFill fill = PathVertexFill::Zero);
// Grows or shrinks an array to `capacity` records keeping the first
// min(old, new) of them; records added are zeroed. Null on failure, the old
// array then stays valid and owned by the caller. A null array allocates.
PathVertex* path_vertices_realloc(PathVertex* vertices, int32_t old_capacity, int32_t capacity);
void path_vertices_free(PathVertex* vertices);

// Segment i of a vertex array: vertex i with its bulge and the point of vertex
// i + 1 (the caller guarantees i + 1 < count).
PathSegment path_vertex_segment(const PathVertex* vertices, int32_t i);
// Writes a segment back: vertex i gets p0 and the bulge, vertex i + 1 gets p1.
void path_vertex_put_segment(PathVertex* vertices, int32_t i, const PathSegment& seg);

// ---------------------------------------------------------------------------
// Pools
// ---------------------------------------------------------------------------

// Counted pool of fixed-size blocks of one record type. `capacity` returned
// blocks may be kept for reuse (0 for every pool of this system, so each
// allocation goes to the allocator and each release frees the block).
// The count is atomic: threads that run the engine at once share the
// library's pools. A pool that keeps blocks belongs to one thread.
struct PathPool {
    std::atomic<int32_t> live;  // blocks handed out and not yet returned
    int32_t capacity;           // returned blocks the pool may keep
    void** slots;               // `capacity` kept blocks (null entries are free)
};

using PathBlockDestroy = void (*)(void* block);

// A block of `size` bytes, reused from the pool when one is kept; null when
// the allocator fails (live is counted all the same, as callers release
// through path_pool_release which ignores null blocks).
void* path_pool_alloc(PathPool* pool, std::size_t size);
// Runs `destroy` (may be null) on the block, then keeps or frees it.
void path_pool_release(PathPool* pool, void* block, PathBlockDestroy destroy);

// The library's pools: path objects, line bodies, arc bodies.
PathPool* path_obj_pool();
PathPool* path_line_body_pool();
PathPool* path_arc_body_pool();

// ---------------------------------------------------------------------------
// Path objects
// ---------------------------------------------------------------------------

// A path from the path pool: kind PATH_LINE, body null, tag 0, the box and
// parameters zeroed for the constructor to fill. Null when memory runs out.
PathObj* path_alloc();
// The bare pool block, nothing set but line_room (clone and offset fill every
// other field).
PathObj* path_alloc_raw();
// As path_alloc, in a block that also holds the body of a line: body points
// at that body (zeroed), so that a line costs one block. The body goes with
// the record: path_free_body only drops the pointer, and a body the caller
// installs in its place is released as any other. Null when memory runs out.
PathObj* path_line_alloc();
// The line body held in the record's own block, or null for a record without
// one (not made by path_line_alloc).
PathLineBody* path_line_room(PathObj* path);
// Deep copy (body, box, parameters, tag), or null; a half-made copy is freed.
PathObj* path_clone(const PathObj* src);
// Releases the path and everything it owns; null is ignored.
void path_free(PathObj* path);
// Releases the body by kind and sets `body` to null; null path or body: nothing.
void path_free_body(PathObj* path);
void path_copy_tag(const PathObj* src, PathObj* dst);

// ---------------------------------------------------------------------------
// Bodies: pool allocation, copies and releases
// ---------------------------------------------------------------------------

// New bodies from the line and arc pools, every field zeroed; null when
// memory runs out. Release with line_body_free / arc_body_free.
PathLineBody* line_body_alloc();
PathArcBody* arc_body_alloc();

PathLineBody* line_body_clone(const PathLineBody* src);
PathArcBody* arc_body_clone(const PathArcBody* src);
// Copy of every block in order; further blocks only when the source has a list.
PathPolyBody* poly_body_clone(const PathPolyBody* src);
// Copy of control points, knots, offset and (when computed) the marks; a
// source whose marks were never computed gives mark_count -1.
PathSplineBody* spline_body_clone(const PathSplineBody* src);
PathCornerBody* corner_body_clone(const PathCornerBody* src);

void line_body_free(PathLineBody* body);
void arc_body_free(PathArcBody* body);
// Vertex array, every further block (array, then block), the list, the body.
void poly_body_free(PathPolyBody* body);
// control, knots, marks, then the body.
void spline_body_free(PathSplineBody* body);
void corner_body_free(PathCornerBody* body);

// ---------------------------------------------------------------------------
// RAII helpers for callers that hold paths in C++ scopes.
// ---------------------------------------------------------------------------
struct PathObjDeleter {
    void operator()(PathObj* p) const { path_free(p); }
};
using PathObjPtr = std::unique_ptr<PathObj, PathObjDeleter>;
