// Measures on edges and chains: lengths over parameter ranges, signed areas,
// and the nearest point of a chain (or of a list of chains) to a point.
//
// Every edge is read in its own direction: a reversed edge starts at its
// path's end parameter, and its tangents are negated.
#pragma once

#include <cstdint>

#include "core/geometry/path/PathRegion.h"

// Length of the edge's path between two parameters given in the edge's
// direction (from is the edge's start side); absent ones stand for the edge's
// own ends. The path keeps its parameters.
double path_edge_length_between(const PathEdge* edge, const PathParam* from, const PathParam* to);
// Sum of the edge lengths from the from-mark (its edge from its parameter; the
// chain's start when null) to the to-mark (its edge up to its parameter; the
// chain's end when null).
double path_chain_length_between(const PathChain* chain, const EdgeMark* from, const EdgeMark* to);
// Signed area term of the edge's path about the reference point, negated for a
// reversed edge.
double path_edge_area_term(const PathEdge* edge, const PathPoint& reference);
// Sum of the edge terms about the centre of the chain's box: positive for a
// counter-clockwise chain.
double path_chain_signed_area(const PathChain* chain);
// Sum of path_chain_signed_area over a list of chains.
double path_chains_total_area(const PathList* chains);

// Projection on the edge's path; true when the foot lies within its range.
bool path_edge_project_point(const PathEdge* edge, const PathPoint& point, PathParam* param, PathPoint* foot);
// Span of the parameter normalised for the edge's path kind.
void path_edge_normalize_param(const PathEdge* edge, PathParam* param);
// Signed curvature of the edge's path (not turned for the edge's direction).
bool path_edge_curvature(const PathEdge* edge, const PathParam& param, double* curvature);

// Running state of the nearest-point search.
struct PathNearestState {
    bool found = false;
    double best = 0.0;   // distance of the best candidate
    double along = 0.0;  // its offset along the edge tangent
    EdgeMark mark{nullptr, PathParam{0.0, 0}};
    PathPoint foot{0.0, 0.0};
};
// One edge's candidates (its foot or nearer path end, with check_ends its own
// ends too) offered to the search under path_chain_nearest_point's rule.
void path_nearest_consider_edge(PathNearestState* s, PathEdge* edge, const PathPoint& point, bool check_ends);

// Nearest point of the chain: among candidates whose distances agree within
// the point tolerance the one with the smallest offset along the edge tangent
// wins (a perpendicular foot beats a corner). With check_ends the ends of
// every edge are candidates too. True when a point was found.
bool path_chain_nearest_point(const PathChain* chain, const PathPoint& point, bool check_ends, EdgeMark* mark,
                              PathPoint* foot);
// Node of the chain with the strictly nearest foot (the first on ties), null
// when none is found.
PathNode* path_chains_nearest(const PathList* chains, const PathPoint& point, bool check_ends, EdgeMark* mark,
                              PathPoint* foot);
PathChain* path_chains_nearest_chain(const PathList* chains, const PathPoint& point, bool check_ends,
                                     EdgeMark* mark, PathPoint* foot);
