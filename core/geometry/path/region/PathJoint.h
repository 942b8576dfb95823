// Exact joints of consecutive edges, and the intersection of two line edges
// that knows about chain junctions.
//
// A joint join moves the shared end of two edges to one point while each edge
// keeps its far end (and an arc its tangent there). Lines keep their
// parameter ranges; a rebuilt arc runs over [0, 1].
#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry/path/base/PathObj.h"

// Makes the end of the first edge (its path's end for direction1 1, its start
// otherwise) and the start of the second edge meet. Handles line and arc
// pairs; false for other kinds, for degenerate arcs and when no construction
// works.
bool path_edge_pair_join(PathObj* path1, int32_t direction1, PathObj* path2, int32_t direction2);

// The pairs path_edge_pair_join handles, each side read once: the distance
// between the first edge's end and the second's start (in their directions),
// then the joint. The walk along a chain wants the largest gap only: one that
// cannot exceed `largest` is answered as 0 without its distance (pass -1 for
// every distance). None, with nothing read or moved, for a pair it declines.
std::optional<double> path_edge_pair_joint_gap(PathObj* path1, int32_t direction1, PathObj* path2, int32_t direction2,
                                               double largest);

// The same for a walk along a chain, where the second edge is the first of
// the next joint, which rewrites it again: its box is left as it was where
// its path is rewritten (second_moved), for the caller to bring up to date
// once the path is final; first_moved tells whether the first edge's path
// was rewritten (its box with it).
struct PathEdgeJoint {
    double gap = 0.0;
    bool first_moved = false;
    bool second_moved = false;
};
std::optional<PathEdgeJoint> path_edge_pair_joint_gap_in_walk(PathObj* path1, int32_t direction1, PathObj* path2,
                                                              int32_t direction2, double largest);

// Two distinct lines with bodies: the distance between the first's end and
// the second's start (in their directions), then the joint made as
// path_edge_pair_join makes it, each line read once.
double path_line_pair_joint_gap(PathObj* line1, int32_t direction1, PathObj* line2, int32_t direction2);
// The same for a walk along a chain, where the second line is the first of
// the next joint, which rebuilds it again: its box is left as it was, for the
// caller to bring up to date (path_update_box) once the line is final. The
// walk wants the largest gap only: one that cannot exceed `largest` is
// answered as 0 without its distance.
struct PathLineJoint {
    double gap = 0.0;
    bool second_moved = false;  // the second line's body was rewritten (its box was not)
};
PathLineJoint path_line_pair_join_in_walk(PathObj* line1, int32_t direction1, PathObj* line2, int32_t direction2,
                                          double largest);

// The same on two lines over [0, 1] held as bodies alone, both read in one
// direction (consecutive segments of a polyline run): the same gap and the
// same bodies, and the box the first line's rebuild gives it in *first_box
// (left as it was when the base tolerance keeps a range of 1 from being
// rebuilt).
double path_unit_line_pair_join_in_walk(PathLineBody* line1, PathLineBody* line2, int32_t direction, double largest,
                                        PathBox* first_box);

// Intersection of two line bodies over the ranges [a, b] and [c, d] (junction:
// the two edges meet at a chain junction; only a concave junction changes the
// answer, forcing a crossing even for nearly parallel lines). Writes
// up to two records (parameters on each line, points, kinds: 1 crossing, -2
// end of a shared stretch, -1 end-to-end contact) and answers their number.
int32_t path_line_pair_intersect(const PathLineBody& line1, double a, double b, const PathLineBody& line2, double c,
                                 double d, bool junction, bool concave_junction, double* t1, double* t2,
                                 PathPoint* points, int32_t* kinds);
