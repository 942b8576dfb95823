// Intersections of rational spline bodies (PATH_ELLIPSE, PATH_SPLINE, each
// with its offset) with another spline, with itself, with a line body and
// with an arc body, over parameter ranges.
//
// The spline is cut into Bezier pieces (one per knot span, clipped to the
// range) only where control-polygon boxes say that a meeting is possible; the
// pieces go to the piece intersection (path_bez_intersect,
// path_bez_self_intersect) or the x-axis crossings (path_bez_axis_hits).
//
// Results are PathHit records (PathHit.h) appended to the caller's list;
// each routine answers how many it appended. Records are merged among
// themselves (one geometric meeting, one record) but never with records that
// were in the list before the call.
//
// Parameters of the records:
// - spline side: the spline parameter t with its knot span.
// - line side: t along the line body, 0 at p0 and 1 at p1, not clamped
//   (meetings outside the segment are reported too), span 1.
// - arc side: the circle parameter in [0, 2] of PATH_ARC (stored arc [0, 1],
//   complement (1, 2]), span = its integer part. The seam of the circle is
//   reported once, at 0, never at 2.
// - a range whose two ends are one point (a closed spline over its whole
//   range) reports a meeting at that point once, at the range's start.
//   Ends of shared stretches (orders below 1) keep their places, so that a
//   curve coinciding with a closed one all the way round keeps both ends.
//
// The near-tangent flag is set on a crossing (order 1) whose two curves stay
// within the point tolerance of tangency there (the curves part by less than
// the point tolerance between this crossing and the next one), as the line
// and arc routines do; such crossings come in pairs. A touching contact is
// one record of order 2 (or higher) without the flag.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// A spline body's arrays over the parameter range [start, end].
struct PathSplineRange {
    const double* control;  // count homogeneous points (x w, y w, w)
    int32_t count;
    int32_t order;
    const double* knots;  // count + order values
    double offset;        // signed distance, positive to the right of travel
    PathParam start;
    PathParam end;
};

inline PathSplineRange path_spline_range_of(const PathSplineBody& body, const PathParam& start, const PathParam& end)
{
    return PathSplineRange{body.control, body.count, body.order, body.knots, body.offset, start, end};
}

// Meetings of spline A with spline B: p1 on A, p2 on B.
int32_t path_spline_cross_spline(const PathSplineRange& a, const PathSplineRange& b, PathList* list);

// Self-intersections of the spline over its range: p1 the earlier parameter.
// The joints of consecutive pieces and the closing point of a closed range
// are not reported.
int32_t path_spline_self_cross(const PathSplineRange& s, PathList* list);

// Meetings of the spline with the line body's carrier: p1 on the spline, p2
// on the line. `side` 1 keeps only meetings on the ray from p0 through p1
// (distance along the carrier from p0 not below minus the point tolerance),
// -1 only those on the opposite ray (not above the point tolerance); any
// other value keeps all. A line shorter than the point tolerance meets
// nothing.
int32_t path_spline_cross_line(const PathSplineRange& s, const PathLineBody& line, int32_t side, PathList* list);

// Meetings of the spline with the whole circle of the arc body: p1 on the
// spline, p2 the circle parameter. A degenerate arc (a point) meets the
// spline where that point lies on it.
int32_t path_spline_cross_arc(const PathSplineRange& s, const PathArcBody& arc, PathList* list);

// The Bezier piece of knot span `span` clipped to [start, end]: `points` are
// the span's `order` control points (control + 3 (span - order + 1)),
// `knots` the whole knot array. piece gets order homogeneous points, t0 and t1
// its path parameters. False for an empty span (knots within the base
// tolerance), a range that leaves nothing of the span (t1 - t0 within the
// base tolerance) or a failed knot insertion.
bool path_span_piece_in_range(const double* points, int32_t order, const double* knots, int32_t span,
                              const PathParam& start, const PathParam& end, double* piece, double* t0, double* t1);
