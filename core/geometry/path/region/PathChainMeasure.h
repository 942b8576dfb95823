// Measures on edges and chains: lengths over parameter ranges and the
// nearest point of a chain (or of a list of chains) to a point.
//
// Every edge is read in its own direction: a reversed edge starts at its
// path's end parameter, and its tangents are negated.
#pragma once

#include <cstdint>

#include "core/geometry/path/region/PathRegion.h"

// Length of the edge's path between two parameters given in the edge's
// direction (from is the edge's start side); absent ones stand for the edge's
// own ends. The path keeps its parameters.
double path_edge_length_between(const PathEdge* edge, const PathParam* from, const PathParam* to);
// Sum of the edge lengths from the from-mark (its edge from its parameter; the
// chain's start when null) to the to-mark (its edge up to its parameter; the
// chain's end when null).
double path_chain_length_between(const PathChain* chain, const EdgeMark* from, const EdgeMark* to);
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
// The same in two steps, for a caller that measures the candidates first:
// what the edge offers (false for an edge without a path) ...
struct PathEdgeProbe {
    bool projected = false;  // the foot lies on the path's range
    PathParam param{0.0, 0};
    PathPoint foot{0.0, 0.0};
    bool ends = false;  // else the path's end points, when they evaluate
    PathPoint a{0.0, 0.0};
    PathPoint b{0.0, 0.0};
    bool has_start = false;  // with check_ends: the edge's own ends
    bool has_end = false;
    PathParam sp{0.0, 0};
    PathParam ep{0.0, 0};
    PathPoint ea{0.0, 0.0};
    PathPoint eb{0.0, 0.0};
};
bool path_edge_probe(const PathEdge* edge, const PathPoint& point, bool check_ends, PathEdgeProbe* probe);
// ... and its candidates offered to the search.
void path_nearest_consider_probe(PathNearestState* s, PathEdge* edge, const PathPoint& point,
                                 const PathEdgeProbe& probe);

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
PathChain* path_chains_nearest_chain(const PathList* chains, const PathPoint& point, bool check_ends, EdgeMark* mark,
                                     PathPoint* foot);
