// Corner convexity of consecutive edges and the corner edges that fill convex
// corners of an offset.
//
// The convexity of the corner between an edge and the next one is stored in
// the first edge: PATH_CORNER_CONVEX (turns left: offsets to the right
// separate), PATH_CORNER_TANGENT, PATH_CORNER_CONCAVE (turns right).
#pragma once

#include <cstdint>

#include "core/geometry/path/region/PathRegion.h"

// Turns within this angle (0.01 degree, radians) are tangent.
constexpr double PATH_CORNER_ANGLE_TOL = 0.000174532925199433;

// Classifies the corner from edge1 into edge2 (which follows it) and stores
// the code in edge1->convexity. tangent1 / tangent2 (optional) receive the
// unit tangents at edge1's end and edge2's start, not written when either
// edge is a corner edge.
int32_t path_edge_convexity(PathEdge* edge1, PathEdge* edge2, PathPoint* tangent1, PathPoint* tangent2);
// Signed curvature of the edge's path at the parameter and its sign (+1, -1,
// or 0 within the point tolerance), both negated for a reversed edge. Always
// true.
bool path_edge_curvature_sign(const PathEdge* edge, const PathParam& param, double* curvature, int32_t* sign);
// New corner edge at the midpoint of edge1's end and edge2's start, with the
// two directions; in edge1's chain, forward, tangent, flags from the
// neighbours. Null when memory runs out.
PathEdge* path_corner_edge_new(const PathEdge* edge1, const PathEdge* edge2, const PathPoint& tangent1,
                               const PathPoint& tangent2);
// path_edge_convexity; for a convex corner with insert set a corner edge is
// inserted into `edges` before `node` (at the end when node is null); it is
// also handed back through `inserted` (null when none was made).
int32_t path_corner_classify(PathEdge* edge1, PathEdge* edge2, PathNode* node, PathList* edges, bool insert,
                             PathEdge** inserted = nullptr);

// The tangent a corner read at the start of its second edge, and its unit.
// The next corner, at the end of that edge, takes the unit over when the
// tangent it reads there is the same to the last bit (as a line's is at both
// ends) instead of working it out again.
struct PathCornerCarry {
    PathPoint tangent{};
    PathPoint unit{};
    const PathEdge* edge = nullptr;  // whose start the tangent was read at (unchanged since)
    bool is_unit = false;            // false: the tangent was too short and `unit` is the tangent itself
    bool valid = false;
};
// The tangents a corner was judged by, at edge1's end and edge2's start, made
// units; one too short for that is kept as it was read, and `units` is then
// false (as it is when either edge is a corner edge, whose tangents are not
// read).
struct PathCornerTangents {
    PathPoint t1{};
    PathPoint t2{};
    bool units = false;
};
// path_corner_classify for corners taken in order along a list, passing the
// unit tangent of a line from one corner to the next through `carry`;
// `tangents` (optional) receives the corner's tangents.
int32_t path_corner_classify(PathEdge* edge1, PathEdge* edge2, PathNode* node, PathList* edges, bool insert,
                             PathEdge** inserted, PathCornerCarry* carry, PathCornerTangents* tangents = nullptr);
