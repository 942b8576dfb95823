// Rational quadratic spline forms of the closed-form curves: the full ellipse
// as a nine-point net, a polyline of straight and arc segments as a spline
// whose parameters match the polyline's, the frame points of uniform B-splines
// (stored by the DXF writer for spline-fit polylines), and the reverse
// analysis that recovers centre, semi-axes and axis angle from one elliptical
// span. Control points are homogeneous triples (x w, y w, w).
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathObj.h"

// Full ellipse with semi-axis a along the x axis turned by `rotation`, and b:
// 9 control points (27 doubles) and 12 knots. It runs over [0, 2]: t = 0 at
// the end of the a axis, 0.5 at the end of the b axis, 1 and 1.5 opposite.
void path_ellipse_net(const PathPoint& centre, double a, double b, double rotation, double* control, double* knots);

// Knots of the rational quadratic forms: 6 (one piece), 8 (two pieces) or 12
// (four quarter pieces). False, nothing written, for any other count.
bool path_bezier_knots(int32_t count, double* knots);

// Number of control points of the spline form of a polyline body: one per
// segment end, plus two for each segment of more than a half circle (split
// in two); 1 for a polyline without segments, 0 for none. Knots: count + 3.
int32_t path_poly_spline_net_count(const PathPolyBody* body);

// Spline form of a polyline body, segments over all blocks: control points
// (path_poly_spline_net_count of them) and knots, the spline parameter at a
// vertex being its polyline parameter.
void path_poly_to_spline_net(const PathPolyBody* body, double* control, double* knots);

// Frame points (weight 1, three doubles each) of a spline of order 3 or 4:
// one per span, the control point of the uniform B-spline whose span has the
// same first Bezier points. Empty for other orders, too few control points, or
// a span that cannot be clamped.
std::vector<double> path_spline_frame_points(const double* control, int32_t n, int32_t k, const double* knots);

// Centre, first semi-axis (to the axis vertex found first), second semi-axis
// and optionally the angle of the first axis, from the three homogeneous
// control points of one elliptical span. False when the span is not
// elliptical or an evaluation fails.
bool path_ellipse_span_params(const double* span, PathPoint* centre, double* axis1, double* axis2, double* angle);
