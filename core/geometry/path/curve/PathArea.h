// Signed area terms of single paths: the area swept by the segment from a
// reference point to the path's point as the parameter runs over the path's
// range. The chain and region areas are sums of these.
#pragma once

#include "core/geometry/path/base/PathObj.h"

// Signed area swept by the segment from the reference point (the origin when
// null) to the path's point as the parameter runs over the path's range;
// summed over a closed counter-clockwise chain this gives its area.
double path_area_term(const PathObj* path, const PathPoint* reference);
