// Arc segments in bulge form: the one toolkit behind every circular piece of
// the path library (PATH_ARC bodies and the segments of polyline blocks).
//
// A segment is P0, bulge b = tan(theta / 4), P1 (PathSegment, PathObj.h),
// evaluated as the rational quadratic Bezier curve with control points P0, H,
// P1 and weights 1, w, 1, where s = 2b / (1 + b^2) = sin(theta / 2) and
// w = 1 - s b = cos(theta / 2). t runs over [0, 1]; the parametrisation is not
// by arc length, and every stored or compared segment parameter of the library
// is a parameter of exactly this curve.
//
// A segment counts as straight when |4 b| is not above the base tolerance.
// Output records may be the same record as an input.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathVector.h"

// --- evaluation and measures ---------------------------------------------------

// |4 b| not above the base tolerance.
bool path_seg_is_straight(const PathSegment& seg);

// Point and first derivative at t (either optional). Values outside [0, 1]
// are evaluated by the same formulas. Always true.
bool path_seg_eval(const PathSegment& seg, double t, PathPoint* point, PathPoint* deriv);
// Point and derivatives 1..n into out[0..n]. A negative n computes nothing and
// answers true; false only when the rational derivative rule cannot divide.
bool path_seg_derivs(const PathSegment& seg, double t, int32_t n, PathPoint* out);
// Centre of the circle; a straight segment answers its end point.
PathPoint* path_seg_centre(const PathSegment& seg, PathPoint* out);
// Radius, -1 for a straight segment.
double path_seg_radius(const PathSegment& seg);
// Signed curvature (positive counter-clockwise); 0 for a chord not longer than
// the point tolerance.
double path_seg_curvature(const PathSegment& seg);
// Arc length, or the chord length of a straight segment.
double path_seg_length(const PathSegment& seg);
// +1 when b > 0, else -1.
int32_t path_seg_direction(const PathSegment& seg);
double path_seg_bulge(const PathSegment& seg);
// Copies out the requested fields; answers the segment.
const PathSegment& path_seg_get(const PathSegment& seg, PathPoint* start, PathPoint* end, double* bulge);
// Tangents at the ends, both of the chord's length (not normalised).
void path_seg_start_tangent(const PathSegment& seg, PathPoint* out);
void path_seg_end_tangent(const PathSegment& seg, PathPoint* out);
// Centre, end point, radius, start angle (of P0 - centre, in [0, 2 pi)),
// signed sweep (4 atan b) and direction; each optional. The end point is
// written first; a straight segment then answers false.
bool path_seg_arc_data(const PathSegment& seg, PathPoint* centre, PathPoint* end, double* radius, double* start_angle,
                       double* sweep, int32_t* direction);

// --- derived segments ------------------------------------------------------------

// The piece over [t0, t1] (ends P(t0), P(t1), the sub-arc bulge).
PathSegment* path_seg_sub(const PathSegment& seg, double t0, double t1, PathSegment* out);
// Ends swapped, bulge negated.
PathSegment* path_seg_reverse(const PathSegment& seg, PathSegment* out);
// The rest of the circle in the same rotational sense: ends swapped, bulge
// 1 / b. A straight segment has none: null, nothing written.
PathSegment* path_seg_complement(const PathSegment& seg, PathSegment* out);

// --- Bezier forms -------------------------------------------------------------------

// Three homogeneous control points (x w, y w, w): 9 doubles, the control
// point format of spline bodies.
void path_seg_bezier(const PathSegment& seg, double* out);
// 3 points when |b| <= 1 - base tolerance, otherwise the net halved at
// t = 1/2 into 5 points (two pieces sharing the middle one). Out: 15 doubles.
int32_t path_seg_bezier_pieces(const PathSegment& seg, double* out);
// As path_seg_bezier_pieces; with full_circle set (an arc standing for its
// whole circle) the arc halved followed by its complement halved, 9 points.
// Out: 27 doubles.
int32_t path_seg_bezier_net(const PathSegment& seg, bool full_circle, double* out);
// De Casteljau halving of a Bezier polygon of `count` points of `dim`
// doubles: 2 count - 1 points out, 0 .. count-1 the half over [0, 1/2],
// count-1 .. 2 count-2 the half over [1/2, 1]. out may be the input array
// when it has room for the result.
void path_bezier_halve(const double* points, int32_t count, int32_t dim, double* out);

// The start point moved by `distance` along the unit right-hand normal (a
// positive distance moves to the right of the direction of travel). False
// when the start derivative vanishes.
bool path_seg_offset_start(const PathSegment& seg, double distance, PathPoint* out);

// Absolute swept angle of [t0, t1] on a PATH_ARC body, where (1, 2] runs on
// along the complementary arc ([0, 2] is the whole circle, 2 pi).
double path_arc_sweep(const PathArcBody& body, double t0, double t1);

// --- bounds and extreme points ------------------------------------------------------

// Parameters in [0, 1] (within the base tolerance) where the x (coord 0) or
// y (coord 1) derivative vanishes, ascending; answers how many (0 .. 2).
int32_t path_seg_extreme_params(const PathSegment& seg, int32_t coord, double* out);
// Box of P over [t0, t1], interior extreme points included.
PathBox* path_seg_box(const PathSegment& seg, double t0, double t1, PathBox* out);
// Grows the box by P(t1) and the extreme points inside [t0, t1]; P(t0) is not
// added (the caller's box already holds it).
PathBox* path_seg_box_extend(const PathSegment& seg, double t0, double t1, PathBox* box);
// path_seg_box_extend(seg, t0, 1, box) where it adds the end point alone,
// written for loops over many segments: a bulge of exactly zero has no
// extremes inside, and the point at 1, (0 P0 + 0 H + 1 P1) / 1, is P1 itself
// while the points are finite and moderate and P1 has no zero coordinate (a
// zero might come out with the other sign). False, nothing done, otherwise.
// Its test on the segment's parts, whether the point at 1 is P1 itself
// (path_seg_straight_end_is_p1), is a zero bulge, a start point of moderate
// size and an end point of moderate size off both axes.
inline bool path_seg_moderate_point(const PathPoint& p)
{
    constexpr double kFar = 1e300;
    return p.x <= kFar && p.x >= -kFar && p.y <= kFar && p.y >= -kFar;
}
inline bool path_seg_straight_end_ok(const PathPoint& p1)
{
    return path_seg_moderate_point(p1) && p1.x != 0.0 && p1.y != 0.0;
}
inline bool path_seg_straight_end_is_p1(const PathPoint& p0, double bulge, const PathPoint& p1)
{
    return bulge == 0.0 && path_seg_moderate_point(p0) && path_seg_straight_end_ok(p1);
}
inline bool path_seg_box_add_straight_end(const PathSegment& seg, PathBox* box)
{
    if (!path_seg_straight_end_is_p1(seg.p0, seg.bulge, seg.p1))
        return false;
    path_box_add_point(box, seg.p1);
    return true;
}

// --- nearest point -------------------------------------------------------------------

// Outcome of the closed-form projection before the range test.
enum PathSegProjection : int32_t {
    PATH_SEG_PROJ_NONE = -1,        // no nearest point (negative discriminant), t not written
    PATH_SEG_PROJ_EQUIDISTANT = 0,  // every point of the circle is equally near, t = 0.5 written
    PATH_SEG_PROJ_FOUND = 1,        // t written; it may lie outside [0, 1]
};
// The projection parameter of Q without the range test (t outside [0, 1]
// names a point of the complementary arc).
PathSegProjection path_seg_project_param(const PathSegment& seg, const PathPoint& q, double* t);
// Nearest point of the segment to Q: true when it lies on the segment
// (t within [0, 1] by the base tolerance); the point is written only then. t is
// written whenever the projection gets past the discriminant test.
bool path_seg_project(const PathSegment& seg, const PathPoint& q, double* t, PathPoint* point);
// As path_seg_project, rejecting a foot whose |dx| + |dy| from Q exceeds the
// limit; the optional distance is the Euclidean one.
bool path_seg_project_near(const PathSegment& seg, const PathPoint& q, double limit, double* t, double* distance);

// --- offsets and resizing --------------------------------------------------------------

// Concentric segment at distance r (positive to the right of travel), same
// bulge. False with nothing written for a vanishing chord; otherwise written,
// and true when the offset keeps the arc's sense (a straight segment always).
bool path_seg_offset(const PathSegment& seg, double distance, PathSegment* out);
// Offset of a zero-radius arc: resized to r for a counter-clockwise segment,
// -r otherwise; true when that radius is positive.
bool path_seg_offset_degenerate(const PathSegment& seg, double distance, PathSegment* out);
// Same centre and bulge, radius r (a negative r reflects the ends through the
// centre).
PathSegment* path_seg_resize(const PathSegment& seg, double radius, PathSegment* out);

// --- construction -------------------------------------------------------------------------

// Arc from P0 through Q to P1; bulge 0 when Q lies on the chord's line.
PathSegment* path_seg_three_point(const PathPoint& p0, const PathPoint& q, const PathPoint& p1, PathSegment* out);
// Arc from P0 leaving along T to P1; bulge 0 when the chord or T vanishes
// (point tolerance). Null, nothing written, when T points straight away from
// P1 (the arc would be a whole circle).
PathSegment* path_seg_from_tangent(const PathPoint& p0, const PathPoint& tangent, const PathPoint& p1,
                                   PathSegment* out);
// Arc from P0 to P1 around C, counter-clockwise for direction 1, clockwise
// otherwise. Ends at different distances from C fall back to the tangent
// construction with the start tangent perpendicular to P0 - C.
PathSegment* path_seg_from_centre(const PathPoint& p0, const PathPoint& p1, const PathPoint& centre, int32_t direction,
                                  PathSegment* out);
// Arc of radius r around the corner O, from O + r (right normal of T1) to
// O + r (right normal of T2), turning by the signed angle from T1 to T2.
// Null, nothing written, when a direction vanishes.
PathSegment* path_seg_join_arc(const PathPoint& vertex, double r, const PathPoint& t1, const PathPoint& t2,
                               PathSegment* out);
// (C.x + r, C.y) to (C.x - r, C.y) through (C.x, C.y + r): bulge 1.
void path_seg_half_circle(const PathPoint& centre, double r, PathSegment* out);
// P to 2 C - P, bulge 1.
void path_seg_semicircle(const PathPoint& centre, const PathPoint& start, PathSegment* out);
void path_seg_make(const PathPoint& p0, const PathPoint& p1, double bulge, PathSegment* out);
// Destination, or null when either record is null.
PathSegment* path_seg_copy(const PathSegment* src, PathSegment* dst);

// --- transforms ------------------------------------------------------------------------------

void path_seg_translate(const PathSegment& seg, const PathPoint& v, PathSegment* out);
// Each end becomes k P + o.
void path_seg_scale(const PathSegment& seg, const PathPoint& offset, double k, PathSegment* out);
void path_seg_rotate(const PathSegment& seg, const PathPoint& pivot, double c, double s, PathSegment* out);
// Mirror in the line through L with unit normal n; the bulge is negated.
void path_seg_mirror(const PathSegment& seg, const PathPoint& line_point, const PathPoint& normal, PathSegment* out);
// False (nothing written) when the matrix does not keep circles; the bulge is
// negated when it reverses orientation.
bool path_seg_transform(const PathSegment& seg, const PathMatrix& m, PathSegment* out);
