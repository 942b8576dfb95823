// Flattening of paths into caller point buffers, a batch at a time with a
// resumable cursor, and the sub-path operations.
//
// Use: start the cursor at `start` (path_get_end_param with the flag set) and
// call path_flatten until it answers true; each batch after the first begins
// with the last point of the batch before, which the caller skips.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathSegFlatten.h"

// Copies t and span of *param, or of start (flag set) / end (flag clear)
// when param is null.
void path_get_end_param(const PathObj* path, const PathParam* param, PathParam* out, bool start);

// Flattens the path from the cursor towards the limit (end.t forward,
// start.t backward, when limit_t is null) into points[0 ..] (and params when
// given) up to `capacity` (at least 2); *count gets the number written. The
// cursor moves to where the next batch starts. True when the limit has been
// reached, and also when a batch cannot move on at all (an evaluation fails
// there, or the capacity is below 2), so that a caller's loop always ends. A
// tolerance below the point tolerance is taken as the point tolerance.
bool path_flatten(const PathObj* path, const double* limit_t, PathParam* cursor, double tol, bool forward,
                  PathPoint* points, PathParam* params, int32_t capacity, int32_t* count);

// A clone whose start and end are the given parameters (absent ones keep the
// path's own), box recomputed. Null when the part between them is not longer
// than the point tolerance or memory runs out.
PathObj* path_sub_path(const PathObj* path, const PathParam* from, const PathParam* to);

// Replaces a polyline's body in place by its part between the two parameters
// (absent ones: start, end); start becomes (0, 0), end (n - 1, n - 2). The box
// is kept (it still encloses the part). False (path unchanged) for other
// kinds, an empty range or no memory.
bool path_poly_trim(PathObj* path, const PathParam* from, const PathParam* to);
