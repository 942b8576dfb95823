// In-place transforms of paths (translate, rotate, scale, mirror, affine
// matrix) with their per-kind rules, and the conversion of any path to a
// spline path.
//
// After the body changes the box is recomputed; start, end and tag are kept.
// A circular arc under a matrix that does not keep circles becomes an
// elliptical arc (PATH_ELLIPSE) whose knot values match the arc's parameters.
// A corner maps its point and turns its two directions with the linear part.
#pragma once

#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathObj.h"

// Each answers the path (null only for a null path or body).
PathObj* path_translate(PathObj* path, const PathPoint& v);
// About the centre, counter-clockwise by the angle (radians).
PathObj* path_rotate(PathObj* path, const PathPoint& centre, double angle);
PathObj* path_rotate_cs(PathObj* path, const PathPoint& centre, double c, double s);
// Every point P becomes f P + (1 - f) centre.
PathObj* path_scale(PathObj* path, const PathPoint& centre, double f);
// Mirror in the line through two points; null (path unchanged) when the two
// points coincide, as such a line has no normal.
PathObj* path_mirror(PathObj* path, const PathPoint& p0, const PathPoint& p1);
// Mirror in the line through L with unit normal n.
PathObj* path_mirror_pn(PathObj* path, const PathPoint& line_point, const PathPoint& normal);
// Every point mapped by the matrix. Null (path unchanged) when a spline with
// a non-zero offset meets a matrix that does not keep circles, or when an arc
// cannot be converted.
PathObj* path_transform(PathObj* path, const PathMatrix& m);

// A transformed copy; null when the clone fails.
PathObj* path_clone_translated(const PathObj* src, const PathPoint& v);
PathObj* path_clone_rotated(const PathObj* src, const PathPoint& centre, double c, double s);

// A new path of a spline kind describing the same curve between start and
// end: a line becomes an order-2 PATH_SPLINE, an arc a PATH_ELLIPSE net, a
// polyline an order-3 PATH_SPLINE through all blocks; a spline whose range
// lies strictly inside its knots is cut to it, otherwise copied. Null for a
// corner (no spline form) or when a body cannot be built.
PathObj* path_to_spline(const PathObj* path);
