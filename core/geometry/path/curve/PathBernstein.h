// Polynomials in Bernstein form on [0, 1]: real roots (isolation by the
// sign changes of the coefficients, Newton refinement, zero stretches), the
// product polynomials the spline code builds (dot and cross products,
// hodographs), bounds of value/weight ratios, and the start parameter of an
// axis-crossing search.
//
// A Bernstein polynomial of degree m - 1 is its m coefficients c0 .. c(m-1);
// c0 is its value at 0 and c(m-1) its value at 1. The dot and ratio
// helpers path_bernstein_dot and path_bernstein_ratio_range, and the ratio
// extremes (path_ratio_*), live in PathBezier.h.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// --- roots ----------------------------------------------------------------------------

// Multiplicities of a root record besides k >= 1 (a root of multiplicity k).
constexpr int32_t PATH_ROOT_STRETCH = -1;       // the polynomial vanishes on [u, end]
constexpr int32_t PATH_ROOT_STRETCH_SAME = -2;  // ... and keeps its sign across the stretch

// Root record (from the library allocator; free with path_mem_free). `end`
// is meaningful for stretches only (roots carry end = u).
struct PathBernsteinRoot {
    double u;
    double end;
    int32_t mult;
};

// Appends the real roots in [0, 1] of the polynomial to `list` in increasing
// u and answers how many records it appended. Polynomials of degree 0 to 2
// (m <= 3) that vanish identically answer -1 and append nothing; for higher
// degrees a polynomial whose coefficients are all within the point tolerance
// of zero is one stretch [0, 1] (answer 1).
int32_t path_bernstein_roots(const double* coeffs, int32_t m, PathList* list);

// 1 appended; 0 when the list's last record is a root at u or a stretch
// ending at u (base tolerance), or memory ran out.
int32_t path_bernstein_add_root(PathList* list, double u, int32_t mult);

// When the list's last record ends at `start` (a stretch) or is a root there
// (base tolerance), that record becomes or grows into the stretch up to `end`
// (false). Otherwise a stretch record is appended (true; false when memory
// runs out).
bool path_bernstein_add_stretch(PathList* list, double start, double end);

// --- product polynomials ---------------------------------------------------------------------

// p + q - 1 coefficients of A(u) . B(u) for Cartesian polygons A (p points)
// and B (q points).
void path_bernstein_dot2(const PathPoint* A, int32_t p, const PathPoint* B, int32_t q, double* out);

// 2n - 3 coefficient vectors of w P' - w' P for the homogeneous polygon P of
// n >= 2 points (x w, y w, w): the numerator of the derivative of the
// rational curve, whose derivative is that numerator / w^2.
void path_bernstein_hodograph(const double* P, int32_t n, PathPoint* out);

// 2n - 3 coefficients of A(u) x A'(u) for the Cartesian polygon A of n >= 2
// points.
void path_bernstein_cross(const PathPoint* A, int32_t n, double* out);

// --- ratio bounds ------------------------------------------------------------------------------

// Largest (smallest) value/weight over `count` pairs (value, weight) and its
// index: an interior pair replaces the extreme only when strictly beyond it,
// the last one also when equal. False when a weight is below the base
// tolerance.
bool path_bernstein_ratio_max(const double* pairs, int32_t count, double* extreme, int32_t* index);
bool path_bernstein_ratio_min(const double* pairs, int32_t count, double* extreme, int32_t* index);

// --- start of a crossing search --------------------------------------------------------------------

// For the coordinate `coord` of a polygon of n records of stride + 1 doubles
// (the weight at offset `stride`; homogeneous points: stride 2, coord 0 for
// x and 1 for y): the monotonicity code of path_bez_monotone; range[0] and
// range[1] the smallest and largest control value with their indices in
// extremes[0] and extremes[1]; *u the start parameter of a crossing search.
// Answers -2 when a weight is not above the base tolerance (*u = 0.5, the
// range unset), the code when it is 1 or -1 (*u = 0.5), else 0 with *u =
// i / (n - 1) for the extreme index i nearer the middle (the maximum's on a
// tie) clamped to [0.1, 0.9].
int32_t path_coord_start_param(const double* poly, int32_t n, int32_t stride, int32_t coord, double* range,
                               int32_t* extremes, double* u);

// Polygons of n records of stride + 1 doubles, the weight at offset
// `stride`, the coordinate at offset `coord` (homogeneous points: stride 2).

// 1 when the control values of the coordinate never decrease by more than the
// point tolerance and do increase by more, -1 the mirror case, 0 otherwise
// (constant, both ways, or a weight not above the base tolerance).
int32_t path_bez_monotone(const double* poly, int32_t n, int32_t stride, int32_t coord);

// Smallest and largest control value with their indices: the ends for code 1
// (first the minimum) and -1, else a full scan. False when a weight is not
// above the base tolerance; its index is then written to both indices.
bool path_bez_coord_range(const double* poly, int32_t n, int32_t stride, int32_t coord, int32_t code, double* min,
                          int32_t* imin, double* max, int32_t* imax);
