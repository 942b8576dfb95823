// Intersection of polyline blocks, from the exact crossings of two bulge
// segments (PathLineArcIntersect.h): block against block, a block against itself, against a
// line body and against an arc body (with the arc's complementary part).
//
// Hits are PathHit records (PathHit.h) appended to a PathList with
// residual 0 and near_tangent 0. Polyline parameters are block offset +
// segment index + local parameter with the segment index as span; a line
// body's parameter has span 1; an arc body's parameter has span 0 on the
// stored arc and 1 (parameter + 1) on its complement. Orders: 1 or 2 for a
// crossing found as a root (2 a touching contact), -1 an overlap contact at an
// end of the other segment, -2 one strictly inside it.
//
// Every block routine finally advances its offset(s) by the block's segment
// count, so a body walk can thread the offsets through.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
// The segment pair routines the block scans are built on.
#include "core/geometry/path/intersect/PathLineArcIntersect.h"

// --- blocks ---------------------------------------------------------------------------

// Appends a hit unless one of the last n records (those this call added)
// already holds it (both parameters within the point tolerance); a negative
// new order is then written into that record. True when appended.
bool path_poly_hit_add(double ta, int32_t span_a, double tb, int32_t span_b, const PathPoint& point, int32_t order,
                       int32_t n, PathList* list);

// How the block pair routines choose the segment pairs they examine. Both
// give the same records in the same list order; the pruned scan skips pairs
// whose boxes are apart (for a line, segments the carrier cannot meet).
enum class PathPairScan : int32_t {
    automatic,  // pruned when the blocks are large enough for it to pay
    all,        // every pair, in segment order
    pruned,     // only pairs whose grown segment boxes overlap
};

// While alive, the pruned block scans of this thread keep what they index of
// each block (its runs of segments and their grid) and use it again for the
// same block: for a caller that intersects the same polylines many times
// over, as a Boolean's cutting does. The blocks' vertices must neither change
// nor be freed while the scope lives. Scopes nest; the outermost keeps.
class PathPolyScanScope {
public:
    PathPolyScanScope();
    ~PathPolyScanScope();
    PathPolyScanScope(const PathPolyScanScope&) = delete;
    PathPolyScanScope& operator=(const PathPolyScanScope&) = delete;

private:
    bool owner_ = false;
};

// The runs the open scope's pruned scans read of the block (see
// PathBlockRunEnds, which holds no tolerance); null when no scope is open or
// no scan indexed the block. Valid while the scope lives and the block's
// vertices stay as they were.
const PathBlockRunEnds* path_poly_scan_run_ends(const PathVertexBlock* block);

// Every segment of A against every segment of B (the same block on both sides
// is its self-intersection). Records added; both offsets advance.
int32_t path_poly_intersect_blocks(const PathVertexBlock* a, int32_t* offset_a, const PathVertexBlock* b,
                                   int32_t* offset_b, PathList* list, PathPairScan scan = PathPairScan::automatic);
// Crossings of pairs of segments j < k of one block, neighbours' shared vertex
// excepted. Records added; the offset advances.
int32_t path_poly_self_intersect_block(const PathVertexBlock* block, int32_t* offset, PathList* list,
                                       PathPairScan scan = PathPairScan::automatic);
// Each segment against the line body's carrier. Records added. The pruned
// scan passes over segments whose every point is far to one side of the
// carrier (scaled to their own distance from it); the records and their
// order are those of the plain scan (`all`).
int32_t path_poly_intersect_line(const PathVertexBlock* block, int32_t* offset, const PathLineBody& line,
                                 PathList* list, PathPairScan scan = PathPairScan::automatic);
// Each segment against the arc's stored segment and, with `complement` (the
// arc path runs past t = 1), against its complementary segment. Records added.
int32_t path_poly_intersect_arc(const PathVertexBlock* block, int32_t* offset, const PathArcBody& arc, bool complement,
                                PathList* list);
