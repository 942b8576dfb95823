#pragma once
// Where two entities meet: the one entity-level intersection service, and the
// self-crossings of one entity's path.

#include "core/geometry/CPointList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/intersect/PathHit.h"

#include <vector>

class CCurve;

// How intersections are looked for. Plain: where the two drawn paths meet.
// General: where they would meet if lines ran on forever, arcs were whole
// circles and polylines went on straight past both ends (the construction
// answers of the two-line angle, extend and the like).
enum class IntersectMode { Plain, General };

// Appends the points where e and f meet to out (flag byte 1 each), in this
// order: outline against outline, e's inner boundaries (islands, text box)
// against f's outline, e's outline against f's inner boundaries; inner
// boundaries are never met with inner boundaries. The list is neither emptied
// nor de-duplicated. The entities are not changed.
void GetIntersections(CCurve& e, CCurve& f, CPointList& out, IntersectMode mode);

// Appends the points where two paths meet; nothing for a null path or a path
// of a kind the library does not know.
void CollectPathIntersections(const PathObj* a, const PathObj* b, CPointList& out, IntersectMode mode);

// Makes target a polyline (kind 6): source's polyline path lengthened at both
// ends by straight pieces of the given length along its end directions (a
// negative extension: 10 times source's length). Target is cleared first,
// keeping its id and style; false (target left empty) when source has no
// polyline path or its ends cannot be read.
bool MakeExtendedPolyline(CCurve& target, CCurve& source, double extension);

// The self-crossings of a path as the library reports them, less the meeting
// of a closed path's two ends (which the library keeps when one of its
// parameters lies at the start).
std::vector<PathHit> PathSelfCrossings(const PathObj* path);

// One pass of a path through one of its own crossings.
struct SelfCrossing {
    int32_t segment;  // segment of the path under the pass
    PathParam param;  // where on the path
};
// The self-crossings of an entity's path, two records per crossing (one per
// pass, in the order of the path library's report), leaving out those where
// both passes lie within margin (in path parameter) of the path's ends.
// Circles, ellipses, smart shapes and regions have none.
std::vector<SelfCrossing> FindCurveSelfIntersections(CCurve& entity, double margin);

// Where paths a and b meet, as cut positions: a hit whose parameter on a lies
// strictly inside (start + marginA, end - marginA) goes to listA (when addA),
// likewise for b. Unless every is set, only crossings of odd contact order
// count.
void IntersectPathsWithMargins(const PathObj* a, const PathObj* b, std::vector<PathParam>& listA,
                               std::vector<PathParam>& listB, double marginA, double marginB, bool addA, bool addB,
                               bool every);
