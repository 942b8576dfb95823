// Parallel offset of a polyline block (straight and arc segments) at a signed
// distance r, positive to the right of the direction of travel.
//
// Each segment is offset on its own (parallel lines, concentric arcs) and
// consecutive offsets are joined: at a convex corner by an arc around the
// input vertex, at a concave corner by trimming both back to their
// intersection. A closed block (first and last vertex equal) has its closing
// corner joined the same way. A corner that cannot be joined ends the run; the
// result says where the next run must start, so that a caller calling runs
// repeatedly (each into a fresh output block) gets the offset as open pieces.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

// One run over the vertex array V[0..n-1] into `out`, which must hold exactly
// one counted vertex slot (count 1); the run writes vertex 0 itself and
// appends the rest. Answers the index (relative to V) of the vertex where the
// next run starts, n after a complete pass. 0 means nothing was consumed
// (no usable output, or the first append failed): the caller must stop.
// Zero-length segments and arcs whose offset shrinks through their centre are
// left out. A distance within the point tolerance copies the vertices.
int32_t path_poly_offset_run(const PathVertex* vertices, int32_t n, double r, PathVertexBlock* out);

// The run over the block's vertices from `start` on; answers the next start
// relative to `start` (count - start after a complete pass; 0 for a start
// outside the block).
int32_t path_poly_offset_from(const PathVertexBlock* block, int32_t start, double r, PathVertexBlock* out);

// Trims two consecutive offset segments back to their intersection, in
// place: s1 becomes its part before the intersection, s2 its part after it.
//   1  trimmed
//   0  two intersections in an order that allows no trim
//  -1  s1 would vanish (intersection at its start)
//  -2  s2 would vanish (intersection at its end)
//  -3  no intersection, or the two segments overlap
// Nothing is changed unless the answer is 1.
int32_t path_poly_trim_corner(PathSegment* s1, PathSegment* s2);
