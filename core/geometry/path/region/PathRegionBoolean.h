// Union, subtraction, intersection and symmetric difference of regions (outer
// boundary plus holes), and the merging of a list of regions into disjoint
// regions.
//
// Both regions are cut at their mutual intersections into boundary
// fragments, each fragment is classified against the other region (inside,
// outside, or on its boundary running the same or the opposite way), the
// fragments that bound the result are selected and the result is rebuilt by
// chaining. The caller's word of each source path (its tag) is carried to the
// result edges made from it.
//
// The operations lower the base tolerance while they classify and restore
// it afterwards: the process-wide one, or the calling thread's own under a
// PathThreadTolerances (then calls on several threads do not meet). The input
// regions lose their edges shorter than 100 x the base tolerance; otherwise
// they are left as they were.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionMerge.h"

// Regions of A united with / minus / intersected with B, appended to `out`
// (created when null). Null only when no output list could be made.
PathList* path_regions_union(PathRegion* a, PathRegion* b, PathList* out);
PathList* path_regions_subtract(PathRegion* a, PathRegion* b, PathList* out);
PathList* path_regions_intersect(PathRegion* a, PathRegion* b, PathList* out);
// The symmetric difference: what lies inside exactly one of A and B, from
// one cutting and classification of the two. The regions of A minus B come
// first, then those of B minus A; regions of the two that share a stretch
// of boundary (where A and B lie on either side of a common edge) are
// merged into one across it, and come last.
PathList* path_regions_xor(PathRegion* a, PathRegion* b, PathList* out);

// Difference is A minus B.
enum class PathBooleanOp { Union, Intersection, Difference, Xor };

// Which operands of an operation the caller gives away: those are freed by
// the caller right after the call and read by no one in between.
enum class PathGiven { None, First, Both };

// While alive, the Booleans of this thread explode the pieces of polyline
// edges into their segments before chaining them, instead of keeping them as
// runs (for checking that both ways give one result, segment for segment).
class PathBoolExplodeRunsScope {
public:
    PathBoolExplodeRunsScope();
    ~PathBoolExplodeRunsScope();
    PathBoolExplodeRunsScope(const PathBoolExplodeRunsScope&) = delete;
    PathBoolExplodeRunsScope& operator=(const PathBoolExplodeRunsScope&) = delete;

private:
    bool previous_;
};

// The operation named, as the four calls above make it. Where an operand is
// given away, the paths of its whole edges that bound the result move into
// the result instead of being copied, and its chains are freed as soon as
// that is done, before the result is built (the region record is left
// without chains, fit only to be freed). The results are the same either
// way. One region as both operands is kept whatever `given` says.
PathList* path_regions_boolean(PathBooleanOp op, PathRegion* a, PathRegion* b, PathGiven given, PathList* out);

// A minus every region of the list (merged first into disjoint regions).
PathList* path_region_subtract_list(PathRegion* a, PathList* regions, PathList* out);
// A intersected with each region of the list, results in list order.
PathList* path_region_intersect_list(PathRegion* a, PathList* regions, PathList* out);
// A united with the regions of the list one after the other.
PathList* path_region_union_list(PathRegion* a, PathList* regions, PathList* out);

// Ray casting over the paths of all five lists of the sets: 0 inside, 1
// outside, 2 on a path, 3 undecided (see path_point_in_paths).
int32_t path_point_in_fragments(const BoolFragmentSets* sets, const PathPoint& point);

// Moves the unclassified fragments of P to its inside, outside, same or
// opposite list by testing them against Q (the base tolerance lowered to a
// hundredth meanwhile). Boundary fragments move together with their partner
// in Q; those without a partner stay unclassified.
void path_bool_classify(BoolFragmentSets* p, BoolFragmentSets* q);

// The fragment of Q's unclassified list that runs along F (the stretch that
// holds the edge running along it), and whether that edge runs the same way
// (null when none lies within 200 x the base tolerance).
BoolFragment* path_bool_find_coincident(const BoolFragment* f, const BoolFragmentSets* q, bool* same_direction);

// Merges the regions of the list (consumed: it is left empty) into disjoint
// regions appended to `out` (created when null).
PathList* path_regions_merge_list(PathList* regions, PathList* out);
