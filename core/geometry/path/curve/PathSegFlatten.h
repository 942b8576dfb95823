// Flattening of one arc segment into caller point buffers: points whose chords
// stay within a deviation tolerance of the arc, written forward or backward,
// each with its PathParam (c + segment parameter, span c). When the buffer
// fills, the call stops and reports where the caller can resume with an
// emptied buffer. The arc routines and the polyline block flattening write
// through it.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

// Flattens [t0, t1] (t0 <= t1) of the segment; forward writes from t0 to t1,
// backward from t1 to t0. c is the piece index (added to every parameter and
// used as span), d the chord deviation. Points go to points[*count ...] (params
// likewise when given) up to `capacity`; *count advances. True when the range
// was emitted (resume = its end); false when the buffer filled (resume = the
// parameter of the last point written, or of the range's start when nothing
// fitted).
bool path_seg_flatten(const PathSegment& seg, double t0, double t1, int32_t c, double d, bool forward,
                      PathPoint* points, PathParam* params, int32_t capacity, int32_t* count, double* resume);
