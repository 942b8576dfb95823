// Flattening of one arc segment into caller point buffers: points whose chords
// stay within a deviation tolerance of the arc, written forward or backward,
// each with its PathParam (c + segment parameter, span c). When the buffer
// fills, the call stops and reports where the caller can resume with an
// emptied buffer. The arc routines and the polyline block flattening write
// through it.
//
// Below it, the kernels that the path flattening drives: polyline blocks and
// spline bodies into the same kind of buffers.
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

// --- kernels ----------------------------------------------------------------------------

// One polyline block of n vertices whose segments are the polyline segments
// c .. c + n - 2: the part between a and b (forward: a below b; backward: a
// above b, the walk running from a down to b). Shared vertices are written
// once. True when the block's part was emitted (resume = its end); false when
// the buffer filled (resume = the parameter of the last point written).
bool path_poly_flatten_block(const PathVertexBlock* block, double a, double b, int32_t c, double tol, bool forward,
                             PathPoint* points, PathParam* params, int32_t capacity, int32_t* count, double* resume);

// The spline body between start and end (start.t <= end.t; backward runs from
// end down to start), with the body's offset, each knot span flattened as its
// Bezier piece. With a clip box the output stops at the first sub-piece
// wholly outside it. True when the range was emitted; false when the buffer
// filled, the box was left or an evaluation failed: resume holds the
// parameter (with span) to continue from.
bool path_spline_flatten(const PathSplineBody* body, const PathParam& start, const PathParam& end, double tol,
                         const PathBox* clip, bool forward, PathPoint* points, PathParam* params, int32_t capacity,
                         int32_t* count, PathParam* resume);
// As path_spline_flatten with the polynomial flag given: the control points
// are flattened as a polynomial curve (weights and offset ignored) when no
// clip box is given.
bool path_spline_flatten_spans(const PathSplineBody* body, const PathParam& start, const PathParam& end, double tol,
                               const PathBox* clip, bool forward, bool polynomial, PathPoint* points, PathParam* params,
                               int32_t capacity, int32_t* count, PathParam* resume);
// Flattens the spline between `from` and `to` (from.t <= to.t; backward runs
// from `to` down to `from`) with the body's offset into the buffers, as
// path_spline_flatten does.
bool path_spline_flatten_range(const PathSplineBody* body, const PathParam& from, const PathParam& to, double tol,
                               bool forward, PathPoint* points, PathParam* params, int32_t capacity, int32_t* count,
                               PathParam* resume);
