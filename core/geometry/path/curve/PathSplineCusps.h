// Curvature extremes of spline bodies and the cusps of their offset curves.
//
// An offset curve at distance D breaks down where 1 + D k(t) = 0 (k the signed
// curvature of the spline, positive counter-clockwise; D positive to the
// right). The analysis runs in two steps: once per body the curvature extremes
// ("marks", PathMark records in increasing t) are found span by span from the
// roots of the numerator of dk/du of each Bezier piece; then, between two
// positions where 1 + D k changes sign, a bracketed search finds the cusp.
//
// Bernstein polynomials are coefficient arrays on u in [0, 1]; c[0] is the
// value at 0 and c[m - 1] the value at 1.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// out[i + j] += C(p-1, i) C(q-1, j) / C(p+q-2, i+j) a[i] b[j]: the Bernstein
// coefficients (p + q - 1 of them, zeroed first) of the product of two
// Bernstein polynomials. Nothing is written when p + q - 1 < 1.
void path_bernstein_product(const double* a, int32_t p, const double* b, int32_t q, double* out);

// Appends the curvature extremes of the spline (n homogeneous control points
// x w, y w, w; order k; n + k knots) to `marks` as PathMark records from the
// library allocator (free each with path_mem_free), in increasing t. Splines
// of order below 3 have none. Answers the number of marks added, or -1 when
// memory runs out (the marks of this call are then removed again).
int32_t path_spline_curvature_marks(const double* control, int32_t n, int32_t k, const double* knots, PathList* marks);

// The extremes of one Bezier piece (k homogeneous points) covering the spline
// parameters [t0, t1] of `span`. `sign_state` carries the sign of dk/du at the
// end of the previous piece (0 at the first): when it flips at the joint, a
// mark at the piece's start is added; on return it holds the sign at this
// piece's end. The polynomial form assumes weights 1. Answers the marks added,
// or -1 when memory runs out.
int32_t path_bezier_curv_extremes_poly(const double* piece, int32_t k, double t0, double t1, int32_t span,
                                       int32_t* sign_state, PathList* marks);
int32_t path_bezier_curv_extremes_rational(const double* piece, int32_t k, double t0, double t1, int32_t span,
                                           int32_t* sign_state, PathList* marks);

// Appends the mark at piece parameter u (t = t0 + (t1 - t0) u) with the
// piece's plain curvature there. False when the list's last mark lies within
// the base tolerance in t, when the curvature is undefined or memory runs out.
bool path_mark_add(const double* piece, int32_t k, double u, double t0, double t1, int32_t span, PathList* marks);

// Cusp of the spline offset by D = c + x (c the body's own offset, x the
// extra distance) inside the bracket [a, b] (located spans). Newton from the
// bracket's middle; when that fails the bracket is halved towards the change
// of sign of 1 + x k_c (k_c the curvature of the curve offset by c). The
// answer lies on the regular side of the cusp. False when no cusp was found;
// the search stops at brackets shorter than the base tolerance and after a
// bounded number of steps.
bool path_offset_cusp_bisect(const double* control, int32_t count, int32_t order, const double* knots, double c,
                             double x, const PathParam& a, const PathParam& b, PathParam* result);

// Newton's method on 1 + D k(t) = 0 (on k(t) = 0 when D vanishes) from
// `start` inside [a, b]; the converged parameter is then stepped onto the
// regular side. False (result untouched) when it does not converge inside the
// bracket.
bool path_offset_cusp_newton(const double* control, int32_t count, int32_t order, const double* knots, double c,
                             double x, const PathParam& a, const PathParam& b, const PathParam& start,
                             PathParam* result);

// One cusp-free stretch of an offset spline.
struct PathParamRange {
    PathParam start;
    PathParam end;
};

// Appends to `result` the parameter ranges between start and end on which the
// spline offset by d = offset + extra has no cusp (1 + curvature d > 0), as
// PathParamRange records from the library allocator (free with path_mem_free).
// `marks` are the spline's curvature extremes in increasing t; a sign change
// of 1 + curvature d between consecutive positions is bracketed and its root
// searched. Returns the list's count (unchanged when an allocation fails).
int32_t path_offset_valid_ranges(const double* control, int32_t count, int32_t order, const double* knots,
                                 double offset, const PathMark* marks, int32_t mark_count, const PathParam& start,
                                 const PathParam& end, double extra, PathList* result);
