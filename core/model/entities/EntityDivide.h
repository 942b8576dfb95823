#pragma once
// The walk along an entity's segments that dividing and measuring share: the
// point lists here and the point entities the Divide and Measure commands
// place in a collection.

#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <functional>
#include <vector>

class CCurve;
struct CSegment;

// A point of the walk and the direction of the entity there (radians).
struct WalkPoint {
    double x;
    double y;
    double direction;
};

// The direction of the segment at a point on it (radians).
double DirectionAt(const CSegment& s, double x, double y);
// Points at h, 2h, ... from the start, carried across segments; at most
// limit points are handed on (no limit when negative). A multiple of h that
// falls on the very end gives no point.
void WalkWithCarry(const std::vector<CSegment>& segs, double h, long limit, const std::function<void(WalkPoint)>& put);
// The two ends of a straight entity's path; false when it has none.
bool LineEnds(CCurve& c, PathPoint& s, PathPoint& e);
// Whether the kind is divided along its path's segments.
bool IsPathKindForDivide(int16_t kind);
