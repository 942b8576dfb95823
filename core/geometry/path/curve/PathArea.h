// Signed area terms of single paths: the area swept by the segment from a
// reference point to the path's point as the parameter runs over the path's
// range. The chain and region areas are sums of these.
#pragma once

#include "core/geometry/path/base/PathObj.h"

// Signed area swept by the segment from the reference point (the origin when
// null) to the path's point as the parameter runs over the path's range;
// summed over a closed counter-clockwise chain this gives its area.
double path_area_term(const PathObj* path, const PathPoint* reference);

// Twice the area between the chord and the arc of a bulge segment, signed as
// the arc turns (a bulge above 0 bulges to the right of the chord's way).
double path_bulge_segment_twice_area(double chord2, double bulge);

// Area swept from the reference point along one bulge segment: the triangle
// to its chord plus the circular segment between chord and arc. The term a
// polyline adds per segment (of the part of it in the path's range).
double path_segment_area_term(const PathSegment& seg, const PathPoint& r);

// The term of an arc record of this body over [a, b] (b up to 2: the
// complementary arc beyond 1), as path_area_term gives it, without the
// record.
double path_arc_body_area_term(const PathArcBody& body, double a, double b, const PathPoint& r);
