// Hit records: where two paths meet, as the intersection routines append them
// to a caller's PathList. Each record is a block of the library allocator
// owned by the list's holder, released with path_hit_free.
#pragma once

#include <cstdint>
#include <memory>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// One meeting point of two paths (or of a path with itself).
struct PathHit {
    PathPoint point;  // the meeting point
    double residual;  // the pair routine's error measure (0 from lines and arcs)
    PathParam p1;     // parameter on the first path
    PathParam p2;     // parameter on the second path
    // Contact order: 1 a crossing, 2 a tangency, k for higher contact; -2 an
    // end of a stretch both paths share, -1 a single point where they touch
    // end to end. Hits below 1 are never removed as closing-point duplicates.
    int32_t order;
    // Set by the line and arc routines for a crossing whose two curves are
    // within the point tolerance of tangency; such crossings come in pairs.
    int32_t near_tangent;
};

// A new record from the library allocator; null when memory runs out.
PathHit* path_hit_new(const PathPoint& point, double residual, const PathParam& p1, const PathParam& p2, int32_t order,
                      int32_t near_tangent);
// New record appended to the list; null (nothing kept) when memory runs out.
PathHit* path_hit_append(PathList* list, const PathPoint& point, double residual, const PathParam& p1,
                         const PathParam& p2, int32_t order, int32_t near_tangent);
// The plain release; null is ignored.
void path_hit_free(PathHit* hit);
// Unlinks the node and frees its hit.
void path_hit_remove(PathList* list, PathNode* node);
// Owner of a list of hit records: frees the list and what is left in it.
struct PathHitListFree {
    void operator()(PathList* list) const { path_list_free(list, path_hit_free); }
};
using PathHitListPtr = std::unique_ptr<PathList, PathHitListFree>;
inline PathHitListPtr path_hit_list_new()
{
    return PathHitListPtr(path_list_new());
}
// Merge window of a hit of contact order k: base tolerance w for k <= 1,
// sqrt(w) for k = 2, w^(1/k) above.
double path_hit_window(int32_t order);
