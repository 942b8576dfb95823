// Body routines of the three small path kinds: PATH_LINE (PathLineBody),
// PATH_ARC (PathArcBody: one bulge segment plus the degenerate flag) and
// PATH_CORNER (PathCornerBody). The generic path operations switch on the kind
// and hand the body to these; the arc routines are thin layers over the
// segment toolkit (PathSegment.h).
//
// Arc parameters: t in [0, 1] on the stored arc, (1, 2] on along the
// complementary arc, [0, 2] the whole circle. A degenerate arc stands for one
// point, its centre; its stored segment is a substitute circle of non-zero
// radius around that centre, and every geometric query reports the centre,
// radius 0, direction 0, bulge 0 and sweep 0.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathObj.h"

// --- lines -----------------------------------------------------------------------

// A new line body from the line-body pool; null when the pool fails.
PathLineBody* path_line_body_new(const PathPoint& p0, const PathPoint& p1);

// (1 - t) P0 + t P1 and P1 - P0 (either optional); any t. Always true.
// Inline: every point query on a line ends here.
inline bool path_line_eval(const PathLineBody& body, double t, PathPoint* point, PathPoint* deriv)
{
    const PathLineBody b = body;
    if (point)
        *point = PathPoint{(1.0 - t) * b.p0.x + t * b.p1.x, (1.0 - t) * b.p0.y + t * b.p1.y};
    if (deriv)
        *deriv = PathPoint{b.p1.x - b.p0.x, b.p1.y - b.p0.y};
    return true;
}
// Point, derivative, then zeros: out[0..n]. Always true.
bool path_line_derivs(const PathLineBody& body, double t, int32_t n, PathPoint* out);
// Foot of Q on the line's carrier: param (t, span 1); t = 0 when the line is
// shorter than the point tolerance in both axes. True when t lies in
// [t0 - base, t1 + base].
bool path_line_project(const PathLineBody& body, double t0, double t1, const PathPoint& q, PathParam* param,
                       PathPoint* foot);
// True when Q lies within `dist` of the line between t0 and t1 (the range
// widened by dist in parameter units); param (t, span 1) and the distance.
bool path_line_locate(const PathLineBody& body, double t0, double t1, const PathPoint& q, double dist, PathParam* param,
                      double* distance);
// |P1 - P0| (t1 - t0).
double path_line_length(const PathLineBody& body, double t0, double t1);
// Box of the points at t0 and t1.
PathBox* path_line_box(const PathLineBody& body, double t0, double t1, PathBox* out);

void path_line_translate(const PathLineBody& body, const PathPoint& v, PathLineBody* out);
// Each point P becomes f P + (1 - f) centre.
void path_line_scale(const PathLineBody& body, const PathPoint& centre, double f, PathLineBody* out);
void path_line_rotate(const PathLineBody& body, const PathPoint& centre, double c, double s, PathLineBody* out);
void path_line_mirror(const PathLineBody& body, const PathPoint& line_point, const PathPoint& normal,
                      PathLineBody* out);
void path_line_transform(const PathLineBody& body, const PathMatrix& m, PathLineBody* out);
// Order-2 spline body: control points (P0, 1), (P1, 1), knots 0 0 1 1. Null
// when memory runs out.
PathSplineBody* path_line_to_spline(const PathLineBody& body);

// Both points moved by r along the unit right-hand normal. False (nothing
// written) for a line of no length.
bool path_line_offset(const PathLineBody& body, double r, PathLineBody* out);

// Writes the point at a, then the point at b (exact end points within the base
// tolerance of 0 and 1), each with (t, span 1), at points[*index ...]. When
// the buffer is full before an entry: stop = that entry's t, false; otherwise
// stop = b, true.
bool path_line_flatten(const PathLineBody& body, double a, double b, PathPoint* points, PathParam* params,
                       int32_t capacity, int32_t* index, double* stop);

// --- arcs: queries -----------------------------------------------------------------

bool path_arc_is_degenerate(const PathArcBody& body);
// Point and first derivative at t: t <= 0 is taken as 0, t > 1 is evaluated on
// the complementary arc at min(t, 2) - 1 (a straight arc, which has none, at
// 1). A degenerate arc answers its centre and the stored segment's derivative.
// Always true.
bool path_arc_eval(const PathArcBody& body, double t, PathPoint* point, PathPoint* deriv);
// Point and derivatives 1..n at t (parameter rule of path_arc_eval); a
// degenerate arc answers its centre and zero derivatives.
bool path_arc_derivs(const PathArcBody& body, double t, int32_t n, PathPoint* out);
// The point alone, as path_arc_derivs answers it for n = 0. Always true.
bool path_arc_point(const PathArcBody& body, double t, PathPoint* point);
// Arc length of [t0, t1], the complementary arc included; 0 when degenerate.
double path_arc_length(const PathArcBody& body, double t0, double t1);
// Box of [t0, t1]: the centre for a degenerate arc, the segment's box when t1
// stays on the stored arc (t1 <= 1 + base), else the whole circle's box.
PathBox* path_arc_box(const PathArcBody& body, double t0, double t1, PathBox* out);
// Nearest point of the arc over the range a..b (b may run onto the
// complementary arc). True when it lies within the range. t is written
// whenever the projection gave one (on a range within the stored arc also
// when it falls outside the range); with no foot (Q at the centre, or no
// foot inside the range past 1) t is (a + b) / 2 and the answer is true only
// for Q at the centre. A degenerate arc answers its centre at (a + b) / 2.
bool path_arc_project(const PathArcBody& body, double a, double b, const PathPoint& q, double* t, PathPoint* foot);
// True when Q lies within `dist` of the arc between t0 and t1 (by the
// |dx| + |dy| of the foot); param (t, integer part of t) and distance.
bool path_arc_locate(const PathArcBody& body, double t0, double t1, const PathPoint& q, double dist, PathParam* param,
                     double* distance);
// Signed curvature; false for a degenerate arc.
bool path_arc_curvature(const PathArcBody& body, double* out);
// Centre of the circle (of the substitute circle for a degenerate arc, which
// is the point itself).
PathPoint* path_arc_body_centre(const PathArcBody& body, PathPoint* out);
// Radius (0 when degenerate); false with -1 for a straight arc.
bool path_arc_body_radius(const PathArcBody& body, double* out);
// 0 when degenerate, +1 for a positive bulge, else -1.
int32_t path_arc_body_direction(const PathArcBody& body);
// 0 when degenerate, else the bulge.
double path_arc_body_bulge(const PathArcBody& body);
// Absolute swept angle of [t0, t1]; 0 when degenerate.
double path_arc_body_sweep(const PathArcBody& body, double t0, double t1);
// Rational quadratic control net of the arc (27 doubles out): 9 points for
// the whole circle, else 3 or 5 (path_seg_bezier_net). Answers the count.
int32_t path_arc_body_bezier_net(const PathArcBody& body, bool full_circle, double* out);
// Order-3 spline body of that net with knots 0 0 0 1 1 1 (3 points),
// 0 0 0 .5 .5 1 1 1 (5) or 0 0 0 .5 .5 1 1 1.5 1.5 2 2 2 (9), so that knot
// values match the arc's parameters. Null when memory runs out.
PathSplineBody* path_arc_to_spline(const PathArcBody& body, bool full_circle);
// A new body for the complementary arc, degenerate flag copied; null for a
// straight arc or when the pool fails.
PathArcBody* path_arc_complement_body(const PathArcBody& body);

// --- arcs: transforms (each keeps the degenerate flag) --------------------------------

void path_arc_body_translate(const PathArcBody& body, const PathPoint& v, PathArcBody* out);
// Each end P becomes f P + (1 - f) centre.
void path_arc_body_scale(const PathArcBody& body, const PathPoint& centre, double f, PathArcBody* out);
void path_arc_body_rotate(const PathArcBody& body, const PathPoint& centre, double c, double s, PathArcBody* out);
void path_arc_body_mirror(const PathArcBody& body, const PathPoint& line_point, const PathPoint& normal,
                          PathArcBody* out);
// False (nothing written) when the matrix does not keep circles.
bool path_arc_body_transform(const PathArcBody& body, const PathMatrix& m, PathArcBody* out);

// --- arcs: construction ------------------------------------------------------------------
//
// The filling forms (make, set) write a caller's body; the others take a new
// body from the arc-body pool and answer null, releasing it, when the pool or
// the construction fails. end_t (optional) receives the path's end parameter:
// 1 for an arc, 2 for a whole circle (held as its first half).

// Arc around `centre` of radius r from the start angle over the swept angle
// (radians, not negative), counter-clockwise for direction 1. A radius within
// the point tolerance makes a degenerate arc (its substitute radius from the
// point factor); a sweep of 2 pi - base or more makes a whole circle.
bool path_arc_body_make(PathArcBody* out, const PathPoint& centre, double r, double start_angle, double sweep,
                        int32_t direction, double* end_t);
PathArcBody* path_arc_body_new(const PathPoint& centre, double r, double start_angle, double sweep, int32_t direction,
                               double* end_t);
// Whole circle (end t 2): the upper half circle of radius r; degenerate when
// r is within the point tolerance.
bool path_circle_body_set(PathArcBody* out, const PathPoint& centre, double r);
PathArcBody* path_circle_body_new(const PathPoint& centre, double r);
// Whole circle through `point` (end t 2); degenerate when the point is the
// centre within the point tolerance.
bool path_circle_body_set_through(PathArcBody* out, const PathPoint& centre, const PathPoint& point);
PathArcBody* path_circle_body_new_through(const PathPoint& centre, const PathPoint& point);
// Arc from P0 through Q to P1; null when the points give no arc (collinear,
// or coinciding ends).
PathArcBody* path_arc_body_three_point(const PathPoint& p0, const PathPoint& q, const PathPoint& p1);
// Arc around `centre` from P0 to P1 (counter-clockwise for direction 1); the
// whole circle through P0 when P0 and P1 coincide within the point tolerance.
PathArcBody* path_arc_body_from_centre(const PathPoint& centre, const PathPoint& p0, const PathPoint& p1,
                                       int32_t direction, double* end_t);
// Arc from P0 leaving along the tangent to P1; null when the chord or the
// tangent vanishes or the tangent points straight away from P1.
PathArcBody* path_arc_body_from_tangent(const PathPoint& p0, const PathPoint& tangent, const PathPoint& p1);
// Arc from P0 to P1 arriving along the end tangent (built backward from P1
// and reversed); null as above.
PathArcBody* path_arc_body_from_end_tangent(const PathPoint& p0, const PathPoint& p1, const PathPoint& end_tangent);

// --- arcs: offsets and flattening ------------------------------------------------------------

// Concentric arc at distance r (positive to the right of travel). A degenerate
// arc becomes the circle of radius |r| around its point (not degenerate); an
// arc that shrinks to nothing (or through its centre) becomes a degenerate
// copy of the source, standing for its centre. False (nothing written) only
// for a chord of no length.
bool path_arc_body_offset(const PathArcBody& body, double r, PathArcBody* out);

// Flattens a .. b (forward: a below b; backward: a above b) into points whose
// chords deviate at most `tol` from the arc, onto the complementary arc when
// the range runs past 1, at points[*index ...] with their (t, span). The point
// where the two arcs meet is written once. A degenerate arc writes its centre
// at a and at b. True when the whole range fitted; else false and stop = the
// parameter to resume at.
bool path_arc_flatten(const PathArcBody& body, double a, double b, double tol, bool forward, PathPoint* points,
                      PathParam* params, int32_t capacity, int32_t* index, double* stop);

// --- corners ------------------------------------------------------------------------------------

// The corner point for every t; the derivative dir0 at t = 0, dir1 at t = 1
// (within the base tolerance). False when a derivative is asked for elsewhere.
bool path_corner_eval(const PathCornerBody& body, double t, PathPoint* point, PathPoint* deriv);
// Point, the derivative as above, then zeros. False when n >= 1 and t is
// neither 0 nor 1.
bool path_corner_derivs(const PathCornerBody& body, double t, int32_t n, PathPoint* out);
// The join arc of radius r around the corner point from dir0 to dir1. False
// (nothing made) when |r| is within the point tolerance. When the directions
// give no join the body is a degenerate arc standing for the corner point.
bool path_corner_join_arc(const PathCornerBody& body, double r, PathArcBody* out);
