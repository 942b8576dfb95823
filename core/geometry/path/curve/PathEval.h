// Generic read operations on a PathObj: points and derivatives at a
// parameter, start / end / middle, box, length, closedness, nearest point,
// point location, curvature and the kind-specific data callers ask for (arc
// centre and angles, polyline segments, ellipse axes).
//
// Every operation switches on the kind and hands the work to the kind's body
// routines: PathLineArc for lines, arcs and corners, the polyline block walk
// below for polylines, the spline routines for kinds 3 and 4 (and any other
// value except the corner). A corner is a point: its box is the point, its
// length 0, its nearest point the point itself.
//
// Polyline block walk: the main block has segment offset 0, each further block
// of `more` the previous offset plus the previous block's count - 1; segment i
// of the polyline is segment i - offset of the block that holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathSplineQuery.h"

// --- evaluation ----------------------------------------------------------------------

// Point and derivatives 1..n into out[0..n]. True, except that a spline
// evaluation, a corner derivative away from t = 0 / 1 or a parameter past the
// last vertex of a polyline can fail (out is then not fully written).
bool path_eval_derivs(const PathObj* path, const PathParam& param, int32_t n, PathPoint* out);
bool path_point_at_param(const PathObj* path, const PathParam& param, PathPoint* point);
// Point and first derivative (either optional). For splines the derivative is
// the direction of travel scaled by W^2 (see path_spline_eval_at).
bool path_eval_tangent(const PathObj* path, const PathParam& param, PathPoint* point, PathPoint* deriv);
bool path_deriv_at(const PathObj* path, const PathParam& param, PathPoint* deriv);
bool path_start_point(const PathObj* path, PathPoint* point);
bool path_end_point(const PathObj* path, PathPoint* point);
bool path_start_deriv(const PathObj* path, PathPoint* deriv);
bool path_end_deriv(const PathObj* path, PathPoint* deriv);
bool path_start_tangent(const PathObj* path, PathPoint* point, PathPoint* deriv);
bool path_end_tangent(const PathObj* path, PathPoint* point, PathPoint* deriv);
// t = (start.t + end.t) / 2, the span normalised for the kind.
bool path_mid_param(const PathObj* path, PathParam* param);
bool path_mid_point(const PathObj* path, PathPoint* point);
// Point and derivative at the middle; the derivative is negated for
// direction -1.
bool path_mid_tangent(const PathObj* path, int32_t direction, PathPoint* point, PathPoint* deriv);
// Signed curvature (positive counter-clockwise): 0 for lines, false for a
// degenerate arc and for a corner.
bool path_curvature(const PathObj* path, const PathParam& param, double* curvature);

// --- measurement and queries -----------------------------------------------------------

// Recomputes path->box by kind; the box, or null (box unchanged) when it
// cannot be had (a spline weight not above the base tolerance, an empty body).
PathBox* path_update_box(PathObj* path);
// Length between start.t and end.t.
double path_length(const PathObj* path);
// Length between two parameters (absent ones: start, end), in either order.
double path_length_between(const PathObj* path, const PathParam* from, const PathParam* to);
// path_length(path) > limit; a line whose span already exceeds the limit is
// answered without its length, and a polyline's sum of segment lengths stops
// once it exceeds the limit.
bool path_length_above(const PathObj* path, double limit);
// !(path_length(path) < limit): the length reaches the limit, or is not a
// number; a polyline's sum stops early where path_length_above's does.
bool path_length_reaches(const PathObj* path, double limit);
// For a line with a body, the larger coordinate difference of its body
// times its parameter width: its length is never below that (hypot is never
// below the larger of |dx| and |dy|) and at most sqrt(2) times it. NaN for
// any other path.
double path_line_span(const PathObj* path);
bool path_is_closed(const PathObj* path);
// Nearest point of the path to q; true when it lies within [start, end].
bool path_project_point(const PathObj* path, const PathPoint& q, PathParam* param, PathPoint* foot);
// True when q lies within d of the path between start and end; the parameter
// of its foot and its distance.
bool path_locate_point(const PathObj* path, const PathPoint& q, double d, PathParam* param, double* distance);

// Arc data of a PATH_ARC path (false for other kinds), filled in the order
// centre, radius, direction, start angle, swept angle.
bool path_arc_data(const PathObj* path, PathPoint* centre, double* radius, double* start_angle, double* swept,
                   int32_t* direction);
bool path_arc_centre(const PathObj* path, PathPoint* centre);
bool path_arc_radius(const PathObj* path, double* radius);
bool path_arc_direction(const PathObj* path, int32_t* direction);
bool path_arc_start_angle(const PathObj* path, double* angle);
bool path_arc_swept_angle(const PathObj* path, double* angle);

// Vertices of a polyline, 0 for other kinds.
int32_t path_vertex_count(const PathObj* path);
// Segment i of a polyline: false when the path is not a polyline or i lies
// outside [0, vertex count - 2]; otherwise true, and *is_arc receives the
// arc-data result (false for a straight segment).
bool path_poly_segment(const PathObj* path, int32_t i, bool* is_arc, PathPoint* centre, PathPoint* end, double* radius,
                       double* start_angle, double* sweep, int32_t* direction);
// The ellipse of a PATH_ELLIPSE path's control net; false for other kinds.
bool path_curve_query(const PathObj* path, PathPoint* centre, double* a, double* b, double* rotation);
// Eccentric angle in [0, 2 pi) of the point at the parameter on the ellipse of
// a PATH_ELLIPSE path; 0 when it cannot be had.
double path_ellipse_angle_at(const PathObj* path, const PathParam& param);

// --- polyline bodies ----------------------------------------------------------------------

int32_t poly_body_vertex_count(const PathPolyBody* body);
// Segment i over all blocks; false when i is negative or past the last one.
bool poly_body_segment(const PathPolyBody* body, int32_t i, PathSegment* out);
bool poly_body_segment_data(const PathPolyBody* body, int32_t i, PathPoint* start, PathPoint* end, double* bulge);
// As path_poly_segment on a body.
bool poly_body_segment_arc_data(const PathPolyBody* body, int32_t i, bool* is_arc, PathPoint* centre, PathPoint* end,
                                double* radius, double* start_angle, double* sweep, int32_t* direction);
// Block with the first vertex (the main block unless it is empty), block with
// the last vertex (the last further block with vertices, else the main block
// with vertices), null when there is none.
PathVertexBlock* poly_body_first_block(const PathPolyBody* body);
PathVertexBlock* poly_body_last_block(const PathPolyBody* body);
bool poly_body_last_segment(const PathPolyBody* body, PathSegment* out);
// Segment offset of the block within the body; -1 when it is not one of them.
int32_t poly_body_block_offset(const PathPolyBody* body, const PathVertexBlock* block);

// Polyline branches of the generic operations. t below 0 is taken as 0; a t
// that no block holds leaves the outputs unwritten and answers false.
bool poly_body_derivs(const PathPolyBody* body, double t, int32_t n, PathPoint* out);
bool poly_body_tangent(const PathPolyBody* body, double t, PathPoint* point, PathPoint* deriv);
bool poly_body_curvature(const PathPolyBody* body, double t, double* curvature);
double poly_body_length(const PathPolyBody* body, double t0, double t1);
bool poly_body_locate(const PathPolyBody* body, double t0, double t1, const PathPoint& q, double d, PathParam* param,
                      double* distance);
bool poly_body_project(const PathPolyBody* body, double t0, double t1, const PathPoint& q, PathParam* param,
                       PathPoint* foot);
// First vertex of the first block with vertices and the last vertex coincide
// within the point tolerance per axis.
bool poly_body_is_closed(const PathPolyBody* body);

// --- spline bodies ------------------------------------------------------------------------------

// The span of *param is located (corrected) by these.
bool spline_body_derivs(const PathSplineBody* body, PathParam* param, int32_t n, PathPoint* out);
bool spline_body_tangent(const PathSplineBody* body, PathParam* param, PathPoint* point, PathPoint* deriv);
bool spline_body_curvature(const PathSplineBody* body, PathParam* param, double* curvature);
bool spline_body_project(const PathSplineBody* body, const PathParam& start, const PathParam& end, const PathPoint& q,
                         PathParam* param, PathPoint* foot);
void spline_body_integrate(const PathSplineBody* body, const PathParam& start, const PathParam& end, int32_t m,
                           int32_t c, double tol, const PathIntegrand& fn, double* result);
bool spline_body_locate(const PathSplineBody* body, const PathParam& start, const PathParam& end, const PathPoint& q,
                        double d, PathParam* param, double* distance);
// Knot span that holds param->t, written into param->span; false (span kept)
// when t lies outside the knot range.
bool spline_body_span_of(const PathSplineBody* body, PathParam* param);
// Frame points (weight 1, three doubles each) of an order 3 or 4 body.
std::vector<double> spline_body_frame_points(const PathSplineBody* body);
// Box of the control points divided by their weights, grown by |offset|;
// false when a weight is not above the base tolerance.
bool spline_body_box(const PathSplineBody* body, PathBox* out);

// --- parameters, boxes and ellipse data of bodies ----------------------------------------

// Box of the body over the polyline parameters [a, b]: the first block that
// reaches the range starts the box, the others extend it. False (box
// untouched) when no block reaches the range.
bool path_poly_box(const PathPolyBody* body, double a, double b, PathBox* out);
// Centre, semi-axes and rotation of the ellipse of a PATH_ELLIPSE body's
// control net (its first elliptical span). False when the net is not
// elliptical.
bool path_ellipse_params(const PathSplineBody* body, PathPoint* centre, double* a, double* b, double* rotation);
// span = the integer part of t (truncated); answers it.
int32_t path_param_span_from_t(PathParam* param);
// Span 1 for a line, the integer part of t for arcs and polylines, 0 for a
// corner, the knot span that holds t for splines (kept when t lies outside
// the knot range). Answers the span.
int32_t path_param_normalise_span(const PathObj* path, PathParam* param);
