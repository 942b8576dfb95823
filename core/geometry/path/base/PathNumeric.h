// Numeric kernels shared by the spline, offset and ellipse routines: knot span
// search, knot insertion and clamping, span evaluation with derivatives,
// rational and offset curve derivatives, curvature, binomial tables,
// tridiagonal solvers, bulge-angle formulas, the ellipse split angle, cusp-free
// ranges of offset splines, mitre offsets of polyline vertices and small array
// helpers.
//
// Kernels work on caller arrays of doubles and allocate only scratch arrays
// (freed before returning). Every divisor is checked against the base
// tolerance; failure is a false result, never a division.
//
// Conventions
// - Homogeneous points: `dim` doubles each (3 for spline bodies: x w, y w, w).
// - An order-k spline with n control points has n + k knots; span s is an
//   index in [k - 1, n - 1] with knot[s] <= t < knot[s + 1]. Span s involves
//   control points s - k + 1 .. s.
// - "The span's knots" (local knots) means the array starting at knot[s - k + 1],
//   the knot of the span's first control point: local index k - 1 is the
//   span's start, k its end; the kernels read local indices 0 .. 2k - 1.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

struct PathList;

// --- knot spans, insertion, clamping ------------------------------------------

// Locates t = param->t among the knots of a spline with n control points of
// order k and writes the span into param->span (its value on entry is a hint).
// False when t < knot[k - 1] or t > knot[n]; t == knot[n] lies in span n - 1.
bool path_knot_span(int32_t n, int32_t k, const double* knots, PathParam* param);

// One knot insertion (Boehm) of x into a span: `points` are the span's k
// points, `knots` its local knots. Writes k + 1 points: out[0] = P0,
// out[i] = (1 - f) P(i-1) + f P(i), f = (x - u(i)) / (u(i+k-1) - u(i)),
// out[k] = P(k-1). False when a knot difference is within the base tolerance.
// out must not overlap points.
bool path_knot_insert(const double* points, int32_t k, const double* knots, int32_t dim, double x, double* out);

// The span's Bezier control points at its start (clamp_start), at its end
// (clamp_end) or both (clamp): its start and/or end knot is inserted until it
// has multiplicity k - 1 within the span. `points` the span's k points,
// `knots` its 2k local knots (not modified); out receives k points and may be
// the same array as points. False for an empty span or a failed insertion.
bool path_span_clamp_start(const double* points, int32_t k, const double* knots, int32_t dim, double* out);
bool path_span_clamp_end(const double* points, int32_t k, const double* knots, int32_t dim, double* out);
bool path_span_clamp(const double* points, int32_t k, const double* knots, int32_t dim, double* out);

// De Boor triangle of a span. `tri` holds k rows of k points (k x k x dim
// doubles); row 0 must hold the span's control points on entry. On return,
// for j = 0 .. min(m, k - 1), the first point of row k - 1 - j holds
// derivative j (derivative 0 is the point), already multiplied by
// (k - 1)(k - 2)...(k - j). Blends with knots within the base tolerance of
// each other use h = 0.5; differences over such knots divide by 1.
// False for k < 1, dim < 1 or m < 0.
bool path_span_deboor(double* tri, int32_t k, const double* knots, int32_t dim, double x, int32_t m);

// Point and derivatives 1..m of a span at x: out gets m + 1 rows of dim
// doubles; derivatives of order k and above are zero. False for bad sizes or
// when scratch memory is not available.
bool path_span_eval(const double* points, int32_t k, const double* knots, int32_t dim, double x, int32_t m,
                    double* out);

// Copies a parameter range of a spline: `out_count` (n') control points and
// n' + k knots beginning at control point (start->span - k + 1), or 0 without
// a start; then clamps the copy at start->t (the first k knots become t0) and,
// when end_t is given, at *end_t (the last k knots become t1). start->span must
// be the located span of start->t (path_knot_span). The caller sizes n' so
// that the copy lies inside the source arrays. out arrays must not overlap the
// inputs. False for n' < k, a bad start span or a failed insertion.
bool path_spline_copy_range(const double* control, int32_t k, const double* knots, int32_t dim, const PathParam* start,
                            const double* end_t, double* control_out, int32_t out_count, double* knots_out);

// --- curve derivatives and curvature -----------------------------------------

// Cartesian derivatives C(0..n) of the rational curve whose homogeneous
// derivatives A(0..n) (X, Y, W rows) are given: C = (X, Y) / W and
// C(j) = (A(j) - sum_{i=1..j} C(j,i) W(i) C(j-i)) / W.
// False when |W| is within the base tolerance.
bool path_rational_derivs(const double* hderivs, int32_t n, PathPoint* out);

// Three quadratic polynomials (X, Y, W) with coefficient triples c0, c1, c2
// (three doubles each): `rows` rows of (X, Y, W): value, first and second
// derivative at x, then zero rows.
void path_quad_derivs(const double* c0, const double* c1, const double* c2, double x, int32_t rows, double* out);

// Derivatives 0..n of the curve offset by r to the right: C(j) + r N(j).
// `derivs` holds C(0..n+1) (n + 2 entries). False when the normal fails.
bool path_offset_derivs(const PathPoint* derivs, double r, int32_t n, PathPoint* out);

// Derivatives N(0..n) of the unit right-hand normal N = (C'.y, -C'.x) / |C'|.
// `d1` holds C(1..n+1) (n + 1 entries, d1[0] = C'). False when |C'| is
// within the base tolerance.
bool path_normal_derivs(const PathPoint* d1, int32_t n, PathPoint* out);

// Signed curvature of a rational curve from (X, Y, W) and its first two
// derivatives. False when the speed term is within the base tolerance.
bool path_rational_curvature(double X, double Y, double W, double dX, double dY, double dW, double ddX, double ddY,
                             double ddW, double* out);

// m x m table (row-major), row i holds C(i, 0) .. C(i, i); entries above the
// diagonal are not written.
void path_binomials(int32_t m, double* table);

// --- linear systems ------------------------------------------------------------

// Tridiagonal system, Thomas algorithm without pivoting. Row i:
//   below[i] x[i-1] + diag[i] x[i] + above[i] x[i+1] = rhs[i]
// (below[0] and above[n-1] unused). rhs and out have n rows of dim doubles
// and may be the same array. False when a pivot is within the base tolerance.
bool path_tridiag_solve(const double* diag, const double* above, const double* below, const double* rhs, int32_t n,
                        int32_t dim, double* out);

// Cyclic tridiagonal system; each off-diagonal array carries the corner entry
// that couples the first and the last unknown in its last place:
//   above[i] = A[i][i+1] for i < n-1,  above[n-1] = A[n-1][0]
//   below[i] = A[i+1][i] for i < n-1,  below[n-1] = A[0][n-1]
// For n = 1 the coefficient is diag + above + below; for n = 2 the entries
// that land on the same place are added. rhs and out may be the same array.
// False when a pivot is within the base tolerance.
bool path_cyclic_tridiag_solve(const double* diag, const double* above, const double* below, const double* rhs,
                               int32_t n, int32_t dim, double* out);

// --- bulge and ellipse formulas ----------------------------------------------

// Bulge of the part [b, c] of a segment of bulge d: tan((phi(c) - phi(b)) / 4)
// with phi(t) = 2 atan(d (2t - 1)), computed as d (e - f) / (sqrt((d^2 e^2 + 1)
// (d^2 f^2 + 1)) + d^2 e f + 1), e = 2c - 1, f = 2b - 1. Over [0, 1] it is d.
double path_bulge_half_tan(double d, double b, double c);
// 4 atan(y): the swept angle from a bulge or from path_bulge_half_tan.
double path_atan4(double y);
// (c0 g0 + c1 g1) / (g0 + g1), g0 = (1 - w) / sqrt(d^2 (2 c0 - 1)^2 + 1),
// g1 = w / sqrt(d^2 (2 c1 - 1)^2 + 1); c0 when the weights cancel out.
double path_bulge_param_blend(double d, double w, double c0, double c1);
// Junction angle between eccentric angles a and b of an ellipse with axis
// ratio c for its arc approximation. False when no junction exists.
bool path_ellipse_split_angle(double a, double b, double c, double* out);

// --- offsets ----------------------------------------------------------------------

// Mitre offset by r of the polyline points[0..n-1] into out[0..n-1]. Returns
// n when the whole polyline is offset. When the offset folds back at inner
// vertex i (a reversal, an offset point equal to the one before it, or an
// offset segment running against the polyline) it returns i; out[0..i] have
// then been written, out[i] being the offset of vertex i that ended the run
// (with its incoming direction alone for a reversal). A vertex that repeats
// the one before it (zero-length segment) repeats its offset point. 0 when
// n < 2 or no segment has a length.
int32_t path_offset_vertices(const PathPoint* points, int32_t n, double r, PathPoint* out);

// Offset by r of vertex p with incoming unit direction u and outgoing unit
// direction v (either may be null): the mitre point, or the offset along the
// one direction given. False only for a reversal (u . v < 0 with u, v
// parallel); with neither direction the point itself.
bool path_offset_vertex(const PathPoint& p, const PathPoint* u, const PathPoint* v, double r, PathPoint* out);

// --- records and small helpers ----------------------------------------------------

// A new mark record (value, t, span) from the library allocator, or null.
PathMark* path_mark_new(double t, int32_t span, double value);
// |ymax - ymin| + |xmax - xmin|; 0 for null.
double path_box_size(const PathBox* box);

void path_vec_copy(const double* src, double* dst, int32_t n);
void path_vec_zero(double* dst, int32_t n);
inline double path_dmin(double a, double b)
{
    return a < b ? a : b;
}
inline double path_dmax(double a, double b)
{
    return a > b ? a : b;
}
// out = a + b (n doubles; out may alias either input)
void path_vec_add(const double* a, const double* b, double* out, int32_t n);
// out = s a
void path_vec_scale(double s, const double* a, double* out, int32_t n);
// out = s a + b
void path_vec_axpy(double s, const double* a, const double* b, double* out, int32_t n);
// The n - 1 forward differences of n points of dim doubles: out[i] = p[i+1] - p[i].
void path_vec_diff(const double* p, int32_t n, int32_t dim, double* out);
// Every |a[i] - b[i]| within tol.
bool path_vec_near(const double* a, const double* b, int32_t n, double tol);
