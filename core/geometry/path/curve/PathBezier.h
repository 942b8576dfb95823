// One Bezier piece of a spline path at a time: evaluation (optionally on the
// offset curve at a signed distance), end points and directions, nearest
// parameter to a point, convexity classification and height bound,
// flattening into point buffers, the cone tests of the piece intersection,
// Bernstein product polynomials and extremes of rational Bernstein ratios.
//
// A control polygon is n homogeneous points (x w, y w, w), degree n - 1; the
// piece parameter u runs over [0, 1] and the caller maps it onto its path
// parameters. The offset curve at distance d is the curve moved by d along
// the right-hand unit normal (T.y, -T.x) / |T| of the tangent T.
// Control difference i is (X(i) w(i-1) - X(i-1) w(i), Y(i) w(i-1) - Y(i-1) w(i)):
// the direction of the Cartesian edge from control point i - 1 to i.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// --- evaluation ---------------------------------------------------------------

// Point and derivatives 1..k with respect to u (out: k + 1 points) of the
// piece, or of its offset curve when |d| is above the point tolerance. False
// when the weight at u is not above the base tolerance or the offset normal
// does not exist.
bool path_bez_eval(const double* poly, int32_t n, double d, double u, int32_t k, PathPoint* out);
bool path_bez_point(const double* poly, int32_t n, double d, double u, PathPoint* out);

// Polynomial cubic of four Cartesian points: point and derivatives up to k
// (orders above 3 are zero).
void path_bez_eval_cubic(const PathPoint* p, double u, int32_t k, PathPoint* out);

// First (last) control point divided by its weight, moved along the end
// normal by d. False when that weight is not above the base tolerance, or an
// offset is needed and the end has no direction.
bool path_bez_start_point(const double* poly, int32_t n, double d, PathPoint* out);
bool path_bez_end_point(const double* poly, int32_t n, double d, PathPoint* out);

// Direction of travel at the start (end): the first control difference from
// that end point whose x or y exceeds the point tolerance in magnitude.
bool path_bez_start_dir(const double* poly, int32_t n, PathPoint* out);
bool path_bez_end_dir(const double* poly, int32_t n, PathPoint* out);

// End direction first (false when none), then the end point moved by d.
bool path_bez_start_point_dir(const double* poly, int32_t n, double d, PathPoint* point, PathPoint* dir);
bool path_bez_end_point_dir(const double* poly, int32_t n, double d, PathPoint* point, PathPoint* dir);

// Parameter of the point of the piece nearest to p by Newton's method from
// the projection on the chord of the offset curve's end points. *u gets the
// last estimate in any case (clamped to [0, 1] unless a later step left
// [-0.2, 1.2]); true on convergence.
bool path_bez_locate(const double* poly, int32_t n, double d, const PathPoint& p, double* u);

// --- convexity and height -------------------------------------------------------

// Turn codes.
constexpr int32_t PATH_TURN_CCW = 1;       // differences turn consistently counter-clockwise
constexpr int32_t PATH_TURN_CW = -1;       // consistently clockwise
constexpr int32_t PATH_TURN_STRAIGHT = 0;  // no turn beyond the base tolerance somewhere
constexpr int32_t PATH_TURN_BAD_CCW = 2;   // not convex (turn changes sign or cone reaches a half turn)
constexpr int32_t PATH_TURN_BAD_CW = -2;

// Turn record: the code and the cone holding every control difference, which
// runs counter-clockwise from `first` to `second` (unit vectors when
// |code| <= 1). For code -1 the last difference sits in `first`.
struct PathBezTurn {
    int32_t code;
    PathPoint first;
    PathPoint second;
};

// Classifies the polygon; turn->code is read as a hint (a piece halved from a
// convex parent keeps the parent's code and gets the short test) and written.
void path_bez_classify(const double* poly, int32_t n, PathBezTurn* turn);

// Bound on the distance of a convex piece with chord A-B from that chord, or
// -1 when the piece is not convex.
double path_bez_height(const PathPoint& a, const PathPoint& b, const PathBezTurn& turn);

// Classification (from turn->code) followed by the height bound.
double path_bez_measure(const double* poly, int32_t n, const PathPoint& a, const PathPoint& b, PathBezTurn* turn);

// Largest distance of an inner point from the line through the first and the
// last of n Cartesian points; -1 when those two coincide.
double path_bez_flatness(const PathPoint* pts, int32_t n);

// Flattens one piece whose path parameters run from t0 (the first end in
// traversal order: the start when forward, the end when backward) to t1, so
// that every chord stays within `tol` of the curve. Points (and, when the
// array is given, their parameters with `span`) go into caller arrays of
// `capacity` entries from index *count on. With a clip box the output stops
// at the first sub-piece wholly outside it. `polynomial` flattens the control
// points as a polynomial curve (weights and offset ignored) when no box is
// given. With emit_first the first end is stored too. True when the whole
// piece was emitted; false when output stopped (buffer full, box left, an
// evaluation failed), *resume then holding the parameter to continue from.
bool path_bez_flatten(const double* poly, int32_t n, double d, double t0, double t1, int32_t span, double tol,
                      const PathBox* clip, bool forward, bool polynomial, bool emit_first, PathPoint* points,
                      PathParam* params, int32_t capacity, int32_t* count, double* resume);

// --- cone tests of the piece intersection ---------------------------------------------

// T0 x v >= -tol and v x T1 >= -tol: v lies in the cone of the turn record.
bool path_bez_cone_contains(const PathBezTurn& turn, const PathPoint& v, double tol);
// Both P - A and B - P lie in the cone.
bool path_bez_cone_holds_point(const PathPoint& a, const PathPoint& b, const PathBezTurn& turn, const PathPoint& p,
                               double tol);

// --- Bernstein products -------------------------------------------------------------------

// p + q - 1 pairs (value, weight): the Bernstein coefficients of the dot
// product of the xy parts of two homogeneous polygons and of the product of
// their weights. out must hold 2 (p + q - 1) doubles.
void path_bernstein_dot(const double* P, int32_t p, const double* Q, int32_t q, double* out);

// Range of the ratios value/weight of `count` records of stride + 1 doubles
// (weight at offset `stride`, value at offset `value_at`). False when a weight
// is below the base tolerance; true when the sequence changes direction (not
// when its extremes are its two ends).
bool path_bernstein_ratio_range(const double* recs, int32_t stride, int32_t value_at, int32_t count, double* max,
                                int32_t* imax, double* min, int32_t* imin);

// --- extremes of rational Bernstein ratios ---------------------------------------------------

// Ratio polygon: n records (value, weight), the ratio R(u) = V(u) / W(u).

// Newton on (V/W)' = 0 from u: true when it converges inside [0, 1].
bool path_ratio_newton(const double* ratio, int32_t n, double u, double* param, double* value);

// Global maximum (mode 1) or minimum (mode 0) of the ratio over [0, 1]. False
// when a refinement failed or a weight is not above the base tolerance.
bool path_ratio_extreme(const double* ratio, int32_t n, int32_t mode, double* param, double* value);

// Extreme record of path_ratio_extremes_list (from the library allocator;
// free with path_mem_free). kind: 1 maximum, -1 minimum, 0 end of a flat
// stretch or an end without a direction, 2 or -2 an end whose weight is not
// above the base tolerance (the direction doubled).
struct PathRatioMark {
    double t;
    int32_t index;  // the caller's word, passed through
    double value;
    int32_t kind;
};

// Appends to `list` the local extremes of the ratio over the interval [a, b]
// that the polygon covers, in increasing t, with the critical ends.
void path_ratio_extremes_list(const double* ratio, int32_t n, double a, double b, int32_t index, PathList* list);

// Appends a record unless the list's last one has t within the base
// tolerance (that one then becomes kind 0 when the new kind is 0). False only
// when memory runs out.
bool path_ratio_mark_add(PathList* list, double t, int32_t index, double value, int32_t kind);
