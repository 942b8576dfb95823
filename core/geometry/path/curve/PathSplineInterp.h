// Cubic (order 4) B-spline interpolation through points: open, with a chosen
// condition at each end, or closed with second-order continuity at the seam.
// The spline constructors allocate the body (N control points: m + 2 for m
// points open, m + 3 closed; N + 4 knots), call these routines and copy the
// control points in with weight 1.
//
// Open: point Q(i) is interpolated at knot U[i + 3] (U[3] the start, U[N] the
// end). Closed: Q(i) at U[i + 3] and Q(0) again at U[N].
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

// Knot types.
constexpr int32_t PATH_KNOTS_CENTRIPETAL = 0;  // square roots of the chords
constexpr int32_t PATH_KNOTS_UNIFORM = 1;      // uniform, unclamped
constexpr int32_t PATH_KNOTS_CLAMPED = 2;      // uniform, clamped
constexpr int32_t PATH_KNOTS_CHORD = 3;        // chord lengths
constexpr int32_t PATH_KNOTS_GIVEN = 4;        // the knots already in the array (open only)

// End conditions.
constexpr int32_t PATH_END_ESTIMATE = 0;   // from the end points (chord or parabola)
constexpr int32_t PATH_END_VECTOR = 1;     // the given vector is the derivative
constexpr int32_t PATH_END_DIRECTION = 2;  // the end chord projected onto the given direction

// Open interpolation of the N - 2 points Q into N control points (N >= 4)
// and N + 4 knots (in/out: read for PATH_KNOTS_GIVEN). The vectors are read
// for end types 1 and 2 and may be null otherwise. False for an unknown type,
// a chord or end vector of no length where one is needed, coinciding knots in
// an end estimate or a singular system; the output is then partly written.
bool path_interp_cubic(const PathPoint* points, int32_t n, int32_t knot_type, const PathPoint* start_vec,
                       int32_t start_type, const PathPoint* end_vec, int32_t end_type, PathPoint* control,
                       double* knots);

// Closed interpolation of the N - 3 points Q (N >= 5) into N control points
// and N + 4 knots. Knot types 0 to 3.
bool path_interp_closed(const PathPoint* points, int32_t n, int32_t knot_type, PathPoint* control, double* knots);

// Knot vectors for open (N - 2 points) and closed (N - 3 points)
// interpolation; false for an unknown type or a chord not above the base
// tolerance (types 0 and 3).
bool path_interp_knots(const PathPoint* points, int32_t n, int32_t type, double* knots);
bool path_interp_closed_knots(const PathPoint* points, int32_t n, int32_t type, double* knots);

// Derivative at t0 of the parabola through (t0, P0), (t1, P1), (t2, P2);
// false when t1 - t0 or t2 - t1 is within the base tolerance.
bool path_parabola_deriv(const PathPoint& p0, const PathPoint& p1, const PathPoint& p2, double t0, double t1, double t2,
                         PathPoint* out);

// n + k knots: 1 - k, 2 - k, ..., n (uniform), or k zeros, 1 .. n - k + 1,
// then n - k + 1 repeated (clamped).
void path_knots_uniform(int32_t n, int32_t k, double* knots);
void path_knots_clamped(int32_t n, int32_t k, double* knots);

// The cyclic system of the closed interpolation on clamped knots: solves for
// D(1) .. D(N-3) and sets D(0), D(N-1) and D(N-2) from the seam conditions.
bool path_interp_closed_system(const PathPoint* points, int32_t n, const double* knots, PathPoint* control);

// Converts the first three control points of a clamped start to the unclamped
// knots u[0..4] = U[1..5] (the end is converted with the points and knots
// taken from the other end).
void path_unclamp_three(PathPoint* d0, PathPoint* d1, const PathPoint* d2, const double* u);
