// Polyline and spline body routines: the layer between the generic path
// operations and the block / spline kernels.
//
// A polyline body is a main vertex block plus further blocks (`more`); the
// routines here walk every block in order with its running segment offset
// (main block 0, each further block the previous offset plus the previous
// block's count - 1) and present the body as one polyline. For spline bodies
// they allocate and fill bodies, make knot vectors, copy parameter ranges and
// pass the body's arrays on. The last group sets the parameter range of any
// path and recomputes its box.
//
// Homogeneous control points are triples (X, Y, W) = (x w, y w, w).
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathObj.h"

// --- polyline bodies ----------------------------------------------------------------

// A new body of one block with room for `capacity` vertices and `count` of
// them in use (zeroed unless `fill` is Unset), no further blocks; null when
// memory runs out or the sizes are unusable (capacity < 1, count outside
// [0, capacity]).
PathPolyBody* path_poly_body_new(int32_t capacity, int32_t count, PathVertexFill fill = PathVertexFill::Zero);
// A new body of n vertices (capacity n) holding the points, bulges 0; null
// for n < 1 or when memory runs out.
PathPolyBody* path_poly_body_from_points(const PathPoint* points, int32_t n);

// Grows the box by the path's last segment over [0, 1]; false when the path
// is not a polyline or has no segment.
bool path_poly_box_add_last(const PathObj* path, PathBox* box);

// Block operations on the block that holds the last vertex of a polyline
// path. Each answers the path, or null when the path is not a polyline or the
// block operation fails (the path is then as it was). Parameters and box are
// not touched: the building operations of the constructors do that.
PathObj* path_append_three_point(PathObj* path, const PathPoint& through, const PathPoint& end);
PathObj* path_append_tangent_arc(PathObj* path, const PathPoint& end);
PathObj* path_append_arc_tangent(PathObj* path, const PathPoint& tangent, const PathPoint& end);
PathObj* path_append_point(PathObj* path, const PathPoint& point);
// Room for n more vertices in the block that grows, so that a caller appending
// many points one by one does not grow it in small steps; null when not a polyline
// or the room cannot be had (the path stays as it was).
PathObj* path_reserve_points(PathObj* path, int32_t n);
PathObj* path_drop_last_vertex(PathObj* path);

// The first vertex of the first block with vertices becomes the point; false
// when the path is not a polyline or has no vertex.
bool path_poly_set_start(PathObj* path, const PathPoint& point);

// A new body holding the part of the polyline between a and b: the main
// block's part (empty when the range does not reach it) and one further block
// for each further block that the range reaches. Null when no vertex falls in
// the range or memory runs out.
PathPolyBody* path_poly_range_copy(const PathPolyBody* body, double a, double b);

// Flattens the polyline from a to b (forward: a below b; backward: a above b)
// into points[*index ...] (and params when given) up to `capacity`, block by
// block, writing the vertex that two blocks share once. True when the whole
// range fitted (stop = b); false when the buffer filled, stop holding the
// parameter of the last point written (where the next batch starts).
bool path_poly_flatten(const PathPolyBody* body, double a, double b, double tol, bool forward, PathPoint* points,
                       PathParam* params, int32_t capacity, int32_t* index, double* stop);

// In-place transforms of every block.
void path_poly_translate(PathPolyBody* body, const PathPoint& v);
void path_poly_scale(PathPolyBody* body, const PathPoint& centre, double f);
void path_poly_rotate(PathPolyBody* body, const PathPoint& centre, double c, double s);
void path_poly_mirror(PathPolyBody* body, const PathPoint& line_point, const PathPoint& normal);
void path_poly_transform(PathPolyBody* body, const PathMatrix& m);

// Order-3 rational spline body describing the polyline, its parameters equal
// to the polyline's at every vertex (arcs of a half circle or more split in
// two). Null for a polyline without vertices or when memory runs out.
PathSplineBody* path_poly_to_spline(const PathPolyBody* body);

// --- spline bodies -------------------------------------------------------------------

// A new body with room for n control points and n + k knots (zeroed), no
// marks (mark count -1), offset 0. Null for n < k, k < 1, absurd sizes or no
// memory.
PathSplineBody* path_spline_body_new(int32_t n, int32_t k);
// Control point i = (x, y, 1) of point i, for the body's count.
void path_spline_set_points(const PathPoint* points, PathSplineBody* body);
// The n + k knots from the array, or uniform knots when it is null.
void path_spline_set_knots(const double* knots, PathSplineBody* body);
// 1 - k, 2 - k, ..., n.
void path_spline_knots_uniform(PathSplineBody* body);
// k zeros, 1, 2, ..., n - k + 1, then that value repeated.
void path_spline_knots_clamped(PathSplineBody* body);
// First and last control points agree in their stored X and Y within the
// point tolerance.
bool path_spline_is_closed(const PathSplineBody* body);
// A new body holding the spline between the two parameters (absent ones: the
// start or end of the knot range), clamped at the given ones. Null when
// start.t + base tolerance is not below end.t, a parameter lies outside the
// knot range, or memory runs out.
PathSplineBody* path_spline_range_copy(const PathSplineBody* body, const PathParam* start, const PathParam* end);
// *t becomes knot[i] when within tol of it, else knot[i + 1] when within tol
// of that, else stays.
void path_spline_snap_knot(const PathSplineBody* body, double tol, double* t, int32_t i);

// --- homogeneous point arrays (out may be the input) ------------------------------------

// (x, y, 1) each.
void path_points_to_h(const PathPoint* points, int32_t n, double* out);
// (X - W v.x, Y - W v.y, W) each.
void path_hpoints_sub(const double* h, int32_t n, const PathPoint& v, double* out);
// Each point turned about the centre by the angle of the cosine and sine; W kept.
void path_hpoints_rotate(const double* h, int32_t n, const PathPoint& centre, double c, double s, double* out);
// Each point mapped by the matrix (path_matrix_apply_h).
void path_hpoints_map(const double* h, int32_t n, const PathMatrix& m, double* out);
// Each Cartesian point (X/W, Y/W) mapped by the operation; W kept. A weight
// not above the base tolerance leaves its point as it was.
using PathPointOp = void (*)(const PathPoint& in, PathPoint* out, void* user);
void path_hpoints_map(const double* h, int32_t n, PathPointOp op, void* user, double* out);

// --- parameter ranges of any path (each recomputes the box) -----------------------------

PathObj* path_set_start(PathObj* path, const PathParam& start);
PathObj* path_set_end(PathObj* path, const PathParam& end);
// Refused (null, nothing changed) when both are given and start.t exceeds
// end.t; otherwise the given ones are set.
PathObj* path_set_range(PathObj* path, const PathParam* start, const PathParam* end);
// end.t = t with its span normalised for the kind.
PathObj* path_set_end_t(PathObj* path, double t);
