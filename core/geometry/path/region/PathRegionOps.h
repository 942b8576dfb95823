// One-call region operations on values: Booleans and offsets that take their
// regions by const reference and return the result regions by value, with
// the engine's precision given as an argument rather than read from the
// process-wide tolerances.
//
// Each call works on copies of its inputs (the engine cleans the regions it
// is given in place), or on the inputs themselves where the caller gives
// them away (the overloads taking owned regions by rvalue), under a tolerance record of the calling thread's own
// (PathThreadTolerances) set from the call's arguments: the engine's
// lowering of the base inside a Boolean, and every read of the tolerances on
// the way, stay on that thread. So calls run on several threads at once,
// each at its own precision, and the caller's own tolerances are left as
// they were. The results are the records the engine makes (chains of edges,
// the outer boundary first), owned by the returned values.
#pragma once

#include <memory>
#include <vector>

#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionOffset.h"

namespace path_ops {

struct RegionFree {
    void operator()(PathRegion* region) const { path_region_free(region); }
};
// One result region, owned.
using Region = std::unique_ptr<PathRegion, RegionFree>;
using Regions = std::vector<Region>;

// The engine's precision for one call: the ratio of the point tolerance to
// the base tolerance, and the base (as path_tol_set_point_factor and
// path_tol_set take them). The defaults are the program's start-up values.
struct Tolerances {
    double point_factor = 1000.0;
    double base = 1e-8;

    // The values the calling thread's path tolerances hold now: for callers
    // that keep working at the precision the drawing set.
    static Tolerances current();
};

// The engine's operations: Union, Intersection, Difference (A minus B), Xor.
using BooleanOp = PathBooleanOp;

// How the offset meets the corners it goes round on their outer side.
enum class OffsetJoin {
    Round,  // an arc about the corner
    Sharp,  // the offset edges carried on to a point
    Bevel,  // the tip cut off flat
};

struct OffsetOptions {
    OffsetJoin join = OffsetJoin::Round;
    Tolerances tolerances{};
};

struct OffsetResult {
    Regions regions;
    PathOffsetStatus status = PathOffsetStatus::Done;
};

// The regions of A op B. Difference is A minus B; the symmetric difference
// (Xor) is what lies inside exactly one of A and B (the regions of A minus B,
// then those of B minus A, merged where they share an edge).
Regions boolean(BooleanOp op, const PathRegion& a, const PathRegion& b, const Tolerances& tolerances = {});
Regions unite(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances = {});
Regions intersect(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances = {});
Regions subtract(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances = {});
Regions exclusive_or(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances = {});
// The same on regions the caller gives away: the engine works on them
// without copying them first, and they are freed by the call whatever it
// answers.
// A null region gives no result.
Regions boolean(BooleanOp op, Region&& a, Region&& b, const Tolerances& tolerances = {});
Regions unite(Region&& a, Region&& b, const Tolerances& tolerances = {});
Regions intersect(Region&& a, Region&& b, const Tolerances& tolerances = {});
Regions subtract(Region&& a, Region&& b, const Tolerances& tolerances = {});
Regions exclusive_or(Region&& a, Region&& b, const Tolerances& tolerances = {});

// The region grown (positive distance) or shrunk (negative) by the distance,
// and how the engine went: a status other than Done means a part of the
// offset is missing, not that it is empty.
OffsetResult offset(const PathRegion& region, double distance, const OffsetOptions& options = {});
// The same on a region the caller gives away: offset without a copy, and
// freed by the call. A null region fails.
OffsetResult offset(Region&& region, double distance, const OffsetOptions& options = {});

// The regions of an engine result list, taken over (the list is freed).
Regions take_regions(PathList* list);
// The regions as an engine result list, for callers that walk lists: the
// caller owns the list and its regions (path_list_free(list,
// path_region_free)). Null only when no list could be made.
PathList* to_list(Regions regions);

}  // namespace path_ops
