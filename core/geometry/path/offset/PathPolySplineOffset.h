// The body routines that hand over to the offset analysis: polyline offset
// runs and the cached curvature marks of spline bodies.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// Offset of the polyline by r (positive to the right of travel) as open
// pieces: for the main block and then each further block, runs of the block
// offset (path_poly_offset_from) each into a new body of capacity
// (vertices left) x 3 / 2, appended to a new list in order, until the block
// is used up or a run consumes nothing. Null when memory runs out (the pieces
// made so far are freed).
PathList* path_poly_offset_runs(const PathPolyBody* body, double r);

// The body's cached curvature extremes: computed once (while mark_count is
// negative) by the curvature analysis and kept in `marks`. Answers the mark
// count, or -1 when they cannot be computed (nothing is cached then).
int32_t path_spline_marks(PathSplineBody* body);
