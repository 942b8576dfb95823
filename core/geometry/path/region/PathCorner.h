// Corner convexity of consecutive edges and the corner edges that fill convex
// corners of an offset.
//
// The convexity of the corner between an edge and the next one is stored in
// the first edge: PATH_CORNER_CONVEX (turns left: offsets to the right
// separate), PATH_CORNER_TANGENT, PATH_CORNER_CONCAVE (turns right).
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathVector.h"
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

// The parts of the classification on values, for walks that hold their
// edges as values and for path_corner_classify alike.
//
// The tangent of a line edge as a corner reads it at either end: its body's
// derivative, turned for a reversed edge.
PathPoint path_corner_line_tangent(const PathLineBody& body, int32_t direction);
// The unit of a tangent a corner reads, or the tangent as it is where it is
// too short for one (*is_unit false then).
inline PathPoint path_corner_unit(const PathPoint& tangent, bool* is_unit)
{
    PathPoint u = tangent;
    *is_unit = path_vec_unit(tangent, &u);
    return u;
}
// The corner judged by its tangents made units (t1 at the first edge's end,
// t2 at the second's start): PATH_CORNER_UNKNOWN where they run almost
// opposite, for path_corner_cusp to decide.
int32_t path_corner_judge(const PathPoint& t1, const PathPoint& t2);
// The corner of two edges (neither a corner edge) whose tangents run almost
// opposite, decided by their curvature at the joint.
int32_t path_corner_cusp(const PathEdge* edge1, const PathEdge* edge2);
// The body of the corner edge path_corner_edge_new makes between the end p1
// of the first edge and the start p2 of the second: at their midpoint, with
// the two directions.
PathCornerBody path_corner_body_between(const PathPoint& p1, const PathPoint& p2, const PathPoint& tangent1,
                                        const PathPoint& tangent2);
// The flags of a corner edge between edges of these flags: the first side
// where both are of it, else the second where either is.
int32_t path_corner_flags(int32_t flags1, int32_t flags2);
