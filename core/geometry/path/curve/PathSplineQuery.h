// Queries on a spline body (kinds 3 and 4, with the body's offset) over a
// parameter range [start, end]: nearest point, integral of an integrand and
// location of a point that lies on the curve within a distance.
//
// All three walk the knot spans from the start's span to the end's span,
// skip empty spans, turn each span into its Bezier piece, clip the first and
// the last piece at the range ends and solve the problem piece by piece. A
// piece covers the spline parameters [a, b]; its local u maps to
// t = a + (b - a) u, and results carry the span of the piece.
#pragma once

#include <cstdint>
#include <functional>

#include "core/geometry/path/base/PathObj.h"

// Integrand: receives the point and the derivatives 1..m with respect to the
// spline parameter (m + 1 points) and writes its components.
using PathIntegrand = std::function<void(const PathPoint* derivs, double* out)>;

// Nearest point of the range to q: parameter (with span) and optionally the
// point. The spans of start and end are located first. False when no piece
// has a nearest point (interior foot of a perpendicular, or a piece end that
// is one).
bool path_spline_project(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                         const PathParam& start, const PathParam& end, const PathPoint& q, PathParam* param,
                         PathPoint* point);

// Integral of the c components of `fn` over the range, each piece by
// Gauss-Legendre rules of 2 to 16 points until two successive rules agree
// within e per component (halving a piece that does not converge). result
// gets c doubles (0 for an empty range).
void path_spline_integrate(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                           const PathParam& start, const PathParam& end, int32_t m, int32_t c, double e,
                           const PathIntegrand& fn, double* result);

// Whether q lies within g of the curve over the range (Manhattan distance to
// the foot point). Without a best-distance record the first piece that
// locates q answers; with one every piece is tried and a hit is kept when it
// is the first or nearer than the record, which is updated.
bool path_spline_locate(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                        const PathParam& start, const PathParam& end, const PathPoint& q, double g, PathParam* param,
                        double* best_distance);

// Box of the range from the extremes of each coordinate, piece by piece (a
// coordinate of a piece is a ratio of Bernstein polynomials): within the
// point tolerance of the curve's own box and never inside it, unlike the box
// of the control points, which may stand far off. An offset curve's box is
// the curve's grown by |offset|. False when no piece is usable.
bool path_spline_tight_box(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                           const PathParam& start, const PathParam& end, PathBox* box);

// The box of a path that holds its curve within the point tolerance: the
// tight box above for kinds 3 and 4, the cached box for the other kinds
// (their boxes are exact already). False without a path or body.
bool path_tight_box(const PathObj* path, PathBox* box);

// The same on one homogeneous Bezier piece of n points.
bool path_bezier_project(const double* poly, int32_t n, double offset, const PathPoint& q, double* u, PathPoint* point,
                         double* distance);
// Integral over the piece mapped onto [a, b]; result gets c doubles.
void path_bezier_integrate(const double* poly, int32_t n, double offset, double a, double b, int32_t m, int32_t c,
                           double e, const PathIntegrand& fn, double* result);
// Location on the piece mapped onto [a, b]: param->t written (span untouched).
bool path_bezier_locate_point(const double* poly, int32_t n, double offset, const PathPoint& q, double g, double a,
                              double b, PathParam* param, double* distance);
