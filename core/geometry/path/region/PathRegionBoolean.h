// Union, subtraction and intersection of regions (outer boundary plus holes).
//
// Both regions are cut at their mutual intersections into boundary
// fragments, each fragment is classified against the other region (inside,
// outside, or on its boundary running the same or the opposite way), the
// fragments that bound the result are selected and the result is rebuilt by
// chaining. The caller's word of each source path (its tag) is carried to the
// result edges made from it.
//
// The operations lower the global base tolerance while they classify and
// restore it afterwards: not re-entrant, one thread at a time. The input
// regions lose their edges shorter than 100 x the base tolerance; otherwise
// they are left as they were.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathRegion.h"

// Marker word of a live fragment record.
constexpr int32_t PATH_BOOL_FRAGMENT_MARKER = 117;

// One boundary piece of an input region.
struct BoolFragment {
    PathEdge* source;    // the input edge the piece came from
    PathObj* path;       // owned until handed to the chaining; null afterwards
    const PathObj* key;  // the path, kept for the look-up after the hand-over
    int32_t marker;      // PATH_BOOL_FRAGMENT_MARKER
    // Place in the splitting order of its region (from 1; 0 when unknown),
    // and whether it continues the fragment before it there with no cut
    // between: such fragments lie on one side of the other region together.
    int32_t seq;
    bool continues;
};

// The fragments of one input region during one operation.
struct BoolFragmentSets {
    PathRegion* region;
    PathList* all;       // not yet classified
    PathList* inside;    // inside the other region
    PathList* outside;   // outside it
    PathList* same;      // on its boundary, running the same way
    PathList* opposite;  // on its boundary, running the opposite way
};

// Regions of A united with / minus / intersected with B, appended to `out`
// (created when null). Null only when no output list could be made.
PathList* path_regions_union(PathRegion* a, PathRegion* b, PathList* out);
PathList* path_regions_subtract(PathRegion* a, PathRegion* b, PathList* out);
PathList* path_regions_intersect(PathRegion* a, PathRegion* b, PathList* out);

// A minus every region of the list (merged first into disjoint regions).
PathList* path_region_subtract_list(PathRegion* a, PathList* regions, PathList* out);
// A intersected with each region of the list, results in list order.
PathList* path_region_intersect_list(PathRegion* a, PathList* regions, PathList* out);
// A united with the regions of the list one after the other.
PathList* path_region_union_list(PathRegion* a, PathList* regions, PathList* out);

// Ray casting over the paths of all five lists of the sets: 0 inside, 1
// outside, 2 on a path, 3 undecided (see path_point_in_paths).
int32_t path_point_in_fragments(const BoolFragmentSets* sets, const PathPoint& point);

// Removes from every chain of the region the edges shorter than 100 x the
// base tolerance, joining their neighbours.
void path_chains_drop_short_edges(PathRegion* region);

// Fragment over a path (taken over); null when memory runs out (the path
// then stays with the caller).
BoolFragment* path_bool_fragment_new(PathEdge* source, PathObj* path);
// Frees the path when still attached, then the record.
void path_bool_fragment_free(BoolFragment* fragment);

BoolFragmentSets* path_bool_sets_new(PathRegion* region);
// Frees every fragment of the five lists, the lists and the record.
void path_bool_sets_free(BoolFragmentSets* sets);

// Moves the unclassified fragments of P to its inside, outside, same or
// opposite list by testing them against Q (the base tolerance lowered to a
// hundredth meanwhile). Boundary fragments move together with their partner
// in Q; those without a partner stay unclassified.
void path_bool_classify(BoolFragmentSets* p, BoolFragmentSets* q);

// The fragment of Q's unclassified list that runs along F, and whether it
// runs the same way (null when none lies within 200 x the base tolerance).
BoolFragment* path_bool_find_coincident(const BoolFragment* f, const BoolFragmentSets* q, bool* same_direction);
