#pragma once
// Repairs of a triangle mesh that work on the plain triangle array: turning
// triangles that run against all their neighbours, and closing the holes
// bounded by open edges with new triangles.

#include <cstdint>

class C3DEdgeMap;
class C3DTriangleArray;

// The edge check of a mesh: open, flipped and crowded edge counts, and
// whether all three are zero.
struct CMeshEdgeCheck {
    int32_t open = 0;
    int32_t flipped = 0;
    int32_t crowded = 0;
    bool Passed() const { return open == 0 && flipped == 0 && crowded == 0; }
};

CMeshEdgeCheck CheckMeshEdges(const C3DEdgeMap& map);

// Repeats CloseHolesPass, building the edge map afresh before each, while a
// pass lowers the open or the flipped count. True when the mesh ends with no
// open, flipped or crowded edge; false as soon as a pass lowers neither count
// (the triangles added so far stay).
bool CloseHoles(C3DTriangleArray& triangles);

// One pass over a mesh whose edge map is given (built over the same array):
// a triangle that runs the same way as at least two of its three neighbours
// is turned round (corners 1 and 2 exchanged); then the open edges are joined
// into loops, each traced against the direction of its edges, and every
// closed loop is filled (a triangle of three corners, the tessellator for
// more). A loop that cannot be closed is dropped. The map is built again over
// the changed array; true when its check passes.
bool CloseHolesPass(C3DTriangleArray& triangles, C3DEdgeMap& map);
