// Path constructors and polyline building.
//
// Every constructor fills kind, body, parameter interval (with its spans) and
// box, or answers null with nothing half-made left behind:
//
//   path made                       start (t, span)          end (t, span)
//   line                            (0, 1)                   (1, 2)
//   arc from a segment              (0, 0)                   (1, 0)
//   circle, arc of 2 pi and more    (0, 0)                   (2, 1)
//   polyline of n vertices          (0, 0)                   (n - 1, n - 2)
//   ellipse                         (0, 2)                   (2, 8)
//   spline, count points, order k   (knots[k - 1], k - 1)    (knots[count], count - 1)
//   corner                          (0, 0)                   (1, 0)
//
// Polyline building works on the block that holds the last vertex; each
// operation answers the path, or null (path as it was) when the path is not a
// polyline or the operation fails.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolyBlock.h"

// --- lines, arcs, circles, corners ---------------------------------------------------------

PathObj* path_line_new(const PathPoint& p0, const PathPoint& p1);
PathObj* path_line_new_dir(const PathPoint& p0, const PathPoint& v);

// Arc around the centre of radius r from the start angle over the swept angle
// (radians, not negative), counter-clockwise for direction 1, clockwise
// otherwise. A radius within the point tolerance gives a degenerate arc (its
// evaluation is the centre); a sweep of 2 pi (less the base tolerance) or
// more a whole circle (end t 2).
PathObj* path_arc_new(const PathPoint& centre, double r, double start_angle, double sweep, int32_t direction);
PathObj* path_arc_new_bulge(const PathPoint& p0, const PathPoint& p1, double bulge);
// Null when the three points give no arc.
PathObj* path_arc_new_3pt(const PathPoint& p0, const PathPoint& through, const PathPoint& p1);
PathObj* path_arc_new_tangent(const PathPoint& p0, const PathPoint& tangent, const PathPoint& p1);
// Arc ending at p1 with the given end tangent.
PathObj* path_arc_new_tangent_end(const PathPoint& p0, const PathPoint& p1, const PathPoint& end_tangent);

// Arc around a centre from a start to an end point.
struct PathArcCentre {
    PathPoint centre;
    PathPoint start;
    PathPoint end;
    int32_t direction;  // 1 counter-clockwise, other values clockwise
};
// The whole circle through the start when start and end coincide within the
// point tolerance.
PathObj* path_arc_new_centre(const PathArcCentre& arc);
PathObj* path_circle_new(const PathPoint& centre, double r);
PathObj* path_circle_through(const PathPoint& centre, const PathPoint& point);
// The complementary arc of an arc path's body (start (0, 0), end (1, 0),
// degenerate flag copied); null for other kinds and for a straight arc.
PathObj* path_arc_complement(const PathObj* arc);
PathObj* path_corner_new(const PathPoint& point, const PathPoint& dir0, const PathPoint& dir1);

// Shared last step of the arc constructors: installs the body (freeing the
// path and answering null when it is null), sets start (0, 0) and end
// (end_t, 1 when end_t exceeds 1 + base tolerance else 0) and the box.
PathObj* path_arc_finish(PathObj* path, PathArcBody* body, double end_t);

// Shared first step of the constructors around a ready body: a new path of
// the kind holding it, with the given parameters and the box zeroed. Null
// body: null; when no path can be had the body is freed and null answered.
PathObj* path_wrap_body(PathSplineBody* body, int32_t kind, const PathParam& start, const PathParam& end);
PathObj* path_wrap_body(PathPolyBody* body, const PathParam& start, const PathParam& end);
// A path of the spline kind around the body with the parameters its knots
// give (see the table above) and its box; null (body freed) when it fails.
PathObj* path_spline_path(PathSplineBody* body, int32_t kind);

// --- ellipses and splines ------------------------------------------------------------------

// Full ellipse as a PATH_ELLIPSE path (9 control points, order 3).
PathObj* path_ellipse_new(const PathPoint& centre, double a, double b, double rotation);
// Polyline of 16 tangent-continuous circular arcs approximating the ellipse
// between the two eccentric angles; null when it cannot be made.
PathObj* path_ellipse_arcs(const PathPoint& centre, double a, double b, double rotation, double start_angle,
                           double end_angle);
// Point and derivative at the eccentric angle (either optional); always true.
bool path_ellipse_point(const PathPoint& centre, double a, double b, double rotation, double angle, PathPoint* point,
                        PathPoint* deriv);

// PATH_SPLINE path with an unfilled body of `count` control points; knot mode
// 1 uniform, 2 clamped (the parameters then come from the knots), other
// values leave knots and parameters for the caller. Box not computed.
PathObj* path_spline_new(int32_t count, int32_t order, int32_t knot_mode);
// Interpolating cubic through n points with centripetal knots, ends estimated.
PathObj* path_spline_through(const PathPoint* points, int32_t n);
// Interpolating cubic (order 4, n + 2 control points) through the n points;
// knot mode and end conditions as path_interp_cubic takes them. Null when
// the interpolation fails.
PathObj* path_spline_fit(const PathPoint* points, int32_t n, int32_t knot_mode, const PathPoint* start_tangent,
                         int32_t start_condition, const PathPoint* end_tangent, int32_t end_condition);
// Closed interpolating cubic (order 4, n + 3 control points).
PathObj* path_spline_closed(const PathPoint* points, int32_t n, int32_t knot_mode);
// Closes a spline body whose last order - 1 control point slots are
// reserved: they get copies of the first order - 1 points, the knots are
// extended by steps of 1 on both sides, and the body is clamped to
// [knots[order - 1], knots[count]]. False (body unchanged) when it cannot be.
bool spline_body_make_periodic(PathSplineBody* body);

// --- polylines -------------------------------------------------------------------------------

PathObj* path_poly_new(const PathPoint& first);
PathObj* path_poly_start(const PathPoint& first, int32_t capacity);
// Polyline path of `count` vertices (zeroed, or left unset for a caller that
// writes every one) with room for `capacity`.
PathObj* path_poly_alloc(int32_t capacity, int32_t count, PathVertexFill fill = PathVertexFill::Zero);
PathObj* path_poly_from_points(const PathPoint* points, int32_t n);
PathObj* path_poly_add_vertex(PathObj* path, const PathPoint& point);
PathObj* path_poly_add_arc_3pt(PathObj* path, const PathPoint& through, const PathPoint& end);
PathObj* path_poly_add_arc_tangent(PathObj* path, const PathPoint& end);
PathObj* path_poly_add_arc_dir(PathObj* path, const PathPoint& end, const PathPoint& direction);
PathObj* path_poly_remove_last(PathObj* path);
// Line or arc path of segment start.span + i, cut to the path's range; null
// past the end. A new copy of what PathSegView shows for the segment.
PathObj* path_poly_segment_path(const PathObj* path, int32_t i);
// A new polyline of one block holding the vertices of segments first ..
// last of the path's body (counted over all its blocks), bulges and all: its
// segment k is the path's segment first + k, and its range the whole of
// them, or [start, end] of the copy where given (its box then made once).
// A parameter t of the path in those segments is t - first on it, which is
// exact, and there it evaluates as the path does. Null for another kind,
// segments outside the body, or when memory runs out.
PathObj* path_poly_span_copy(const PathObj* path, int32_t first, int32_t last, const PathParam* start = nullptr,
                             const PathParam* end = nullptr);
// The same, for a path of one block that `runs` were read from: the copy's
// box (the same to the bit) takes the plain runs in its range as their ends
// boxes (path_poly_box_range_by_runs).
PathObj* path_poly_span_copy(const PathObj* path, int32_t first, int32_t last, const PathParam* start,
                             const PathParam* end, const PathBlockRunEnds* runs);
// Appends the segment paths in order to the list (a new one when null); null
// for other kinds or when memory runs out (the pieces made so far are freed
// and a list made here is deleted).
PathList* path_poly_explode(const PathObj* path, PathList* list);

// A new PATH_SPLINE path of order 2 through the n points as control points
// (weight 1), with the given n + 2 knots or uniform ones; start (knot[1],
// span 1), end (knot[n], span n - 1), box computed. Null for n < 2 or no
// memory.
PathObj* path_spline_from_points(const PathPoint* points, int32_t n, const double* knots);
