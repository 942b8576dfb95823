// Preparation of two regions for a Boolean operation, and the merging of a
// list of regions into disjoint regions.
//
// Before the fragments of two regions are classified against each other the
// boundaries must agree where they almost touch: ends stopping just short of
// (or just beyond) the other boundary are laid onto it, joints lying within
// the base tolerance of the other boundary are moved onto it, and every edge
// is cut where the other region crosses it. Only line and arc edges are ever
// moved.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathRegion.h"

struct BoolFragmentSets;

// Kinds of contact between the end of an edge E and an edge F of the other
// region.
constexpr int32_t PATH_CONTACT_POINT = 1;    // one contact point
constexpr int32_t PATH_CONTACT_STRETCH = 2;  // a stretch E shares with F

// Where an end of an edge E touches an edge F of another region.
struct EdgeContact {
    int32_t kind;      // PATH_CONTACT_*
    double position;   // parameter of the contact on E's path
    PathEdge* other;   // F
    PathParam param;   // on F, of the first point
    PathParam param2;  // on F, of the second point (stretch)
    PathPoint first;
    PathPoint second;  // equal to first for a point contact
    int32_t next;      // index of a stretch linked after this one, or -1
};

// Fills the unclassified fragment lists of both sets: short edges dropped,
// near ends and joints snapped onto the other boundary, every edge cut by
// the other region.
void path_regions_prepare_boolean(BoolFragmentSets* a, BoolFragmentSets* b);

// Snaps the ends of the edges of the list (PathEdge) that lie within
// `distance` of the chain onto it.
void path_chain_close_gaps_to(PathList* edges, const PathChain* chain, double distance);

// Moves the joints of A's chains that lie within `tolerance` of a vertex of
// B (then of an edge of B) onto it.
void path_region_snap_vertices(BoolFragmentSets* a, const BoolFragmentSets* b, double tolerance);

// Cuts the edge at its intersections with the region; each piece longer than
// 10 x the base tolerance becomes a fragment (source: the edge) appended to
// the list. Answers the number of fragments made.
int32_t path_edge_split_by_region(PathEdge* edge, const PathRegion* region, PathList* fragments);

// Merges the regions of the list (consumed: it is left empty) into disjoint
// regions appended to `out` (created when null).
PathList* path_regions_merge_list(PathList* regions, PathList* out);
