// Intersections of polyline and spline bodies.
//
// Results are PathHit records (PathHit.h) appended to the list; each
// routine answers the number it appended. The polyline forms walk every block
// with its running segment offset (one record per meeting, also at the vertex
// two blocks share); the spline forms hand the bodies' arrays over their
// parameter ranges to the spline intersection (PathSplineIntersect.h).
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"

// Every block of A against every block of B (A == B: the self-intersections).
int32_t path_poly_intersect_poly(const PathPolyBody* a, const PathPolyBody* b, PathList* list);
// Pairs of segments of the body that cross, the vertex two neighbouring
// segments share excepted.
int32_t path_poly_self_intersect(const PathPolyBody* body, PathList* list);
// The body against the line body's carrier: p1 on the polyline, p2 on the
// line. `scan` as for the block routine (PathPolyIntersect.h).
int32_t path_poly_intersect_line_all(const PathPolyBody* body, const PathLineBody& line, PathList* list,
                                     PathPairScan scan = PathPairScan::automatic);
// The body against the arc body (its complementary arc too with
// `complement`): p1 on the polyline, p2 the arc parameter.
int32_t path_poly_intersect_arc_all(const PathPolyBody* body, const PathArcBody& arc, bool complement, PathList* list);
int32_t path_spline_self_intersect(const PathSplineBody* body, const PathParam& start, const PathParam& end,
                                   PathList* list);
// p2 on the line's carrier (not clamped to [0, 1]).
int32_t path_spline_intersect_line(const PathSplineBody* body, const PathParam& start, const PathParam& end,
                                   const PathLineBody& line, PathList* list);
// p2 the circle parameter in [0, 2]; the seam is reported once, at 0.
int32_t path_spline_intersect_arc(const PathSplineBody* body, const PathParam& start, const PathParam& end,
                                  const PathArcBody& arc, PathList* list);
int32_t path_spline_intersect_spline(const PathSplineBody* a, const PathParam& a_start, const PathParam& a_end,
                                     const PathSplineBody* b, const PathParam& b_start, const PathParam& b_end,
                                     PathList* list);
