/*
 * Computes the knots and control points of cubic B-splines that pass through given points, for
 * open and for closed curves. Both solvers first settle the knot vector, then set up one equation
 * per data point for the inner control points, solve them together and fill in the outermost
 * points afterwards. The closed solver works on clamped ends for the length of the solve and
 * converts its result back to the real knots. Knot differences are checked before they serve as
 * divisors, so knots that coincide stop the calculation instead of producing infinite values.
 */
#include "core/geometry/path/curve/PathSplineInterp.h"

#include <cmath>
#include <vector>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// num / den, refused when the divisor is not above the base tolerance in
// magnitude (or not a number): interpolation then fails instead of dividing.
bool checked_div(double num, double den, double* out)
{
    // The comparison is negated so that a NaN divisor fails too; a plain <= test would let it
    // through.
    if (!(std::fabs(den) > path_tol_base()))
        return false;
    *out = num / den;
    return true;
}

PathPoint add(const PathPoint& a, const PathPoint& b)
{
    return PathPoint{a.x + b.x, a.y + b.y};
}
PathPoint scale(double s, const PathPoint& a)
{
    return PathPoint{s * a.x, s * a.y};
}

// Chord-based knots U[4..last] from the chords of the given lengths (square
// roots for the centripetal type), scaled so that U[last] = last - 3.
bool chord_knots(const std::vector<double>& chords, bool centripetal, int32_t last, double* U)
{
    // Chords 1 and 3 with last = 5 give the running sums 1 and 4; the factor 2 / 4 turns them into
    // U[4] = 0.5 and U[5] = 2.
    U[0] = U[1] = U[2] = U[3] = 0.0;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const double c = chords[i];
        // The chord itself is tested, not its root, so two neighbouring points that coincide
        // refuse the knot vector for both types.
        if (!(c > path_tol_base()))
            return false;
        U[4 + i] = U[3 + i] + (centripetal ? std::sqrt(c) : c);
    }
    double f = 0.0;
    // U[last] has been written by the loop above because both callers pass last - 3 chords.
    if (!checked_div(static_cast<double>(last - 3), U[last], &f))
        return false;
    for (int32_t i = 4; i <= last; ++i)
        U[i] *= f;
    return true;
}

double chord(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Derivative at one end of an open interpolation.
//   q0, q1, q2: the end point and the next two points inward (q2 unused when
//   only two points exist); t0, t1, t2 their knots; c the end chord in the
//   direction of travel.
bool end_derivative(int32_t type, const PathPoint* given, bool two_points, const PathPoint& q0, const PathPoint& q1,
                    const PathPoint& q2, double t0, double t1, double t2, const PathPoint& c, PathPoint* out)
{
    // The result is a derivative by the knot parameter, so its length shapes the curve as well as
    // its direction.
    switch (type) {
    case PATH_END_ESTIMATE:
        // Two points define no parabola, so the chord itself serves as the derivative. That fits a
        // knot span of length 1, which knot types 0 to 3 produce for n = 4.
        if (two_points) {
            *out = c;
            return true;
        }
        return path_parabola_deriv(q0, q1, q2, t0, t1, t2, out);
    case PATH_END_VECTOR:
        if (!given)
            return false;
        *out = *given;
        return true;
    case PATH_END_DIRECTION: {
        if (!given || !(std::fabs(given->x) + std::fabs(given->y) > path_tol_base()))
            return false;
        const double vv = given->x * given->x + given->y * given->y;
        double f = 0.0;
        // The chord (3, 4) projected onto (2, 0) gives f = 6 / 4 = 1.5 and the derivative (3, 0).
        // Once the vector passes the length checks, neither its length nor its sign changes the
        // result.
        if (!checked_div(c.x * given->x + c.y * given->y, vv, &f))
            return false;
        *out = scale(f, *given);
        return true;
    }
    default: return false;
    }
}

}  // namespace

// For n = 5, k = 4 the knots run from -3 to 5, so the curve's range U[3] .. U[5] is 0 to 2, the
// same as with clamped knots.
void path_knots_uniform(int32_t n, int32_t k, double* knots)
{
    if (!knots || n < 0 || k < 0)
        return;
    for (int32_t i = 0; i < n + k; ++i)
        knots[i] = static_cast<double>(1 - k + i);
}

// For n = 5, k = 4 this gives 0 0 0 0 1 2 2 2 2. At i = n the middle formula already yields the
// end value, so the last k knots are equal.
void path_knots_clamped(int32_t n, int32_t k, double* knots)
{
    if (!knots || n < 0 || k < 0)
        return;
    for (int32_t i = 0; i < n + k; ++i) {
        if (i < k)
            knots[i] = 0.0;
        else if (i <= n)
            knots[i] = static_cast<double>(i - k + 1);
        else
            knots[i] = static_cast<double>(n - k + 1);
    }
}

// The differences may be negative: path_interp_cubic passes falling knots for the end of the curve
// and still gets the derivative in the direction of travel.
bool path_parabola_deriv(const PathPoint& p0, const PathPoint& p1, const PathPoint& p2, double t0, double t1, double t2,
                         PathPoint* out)
{
    if (!out)
        return false;
    const double a = t1 - t0, b = t2 - t1, c = t2 - t0;
    if (!(std::fabs(a) > path_tol_base()) || !(std::fabs(b) > path_tol_base()) || !(std::fabs(c) > path_tol_base()))
        return false;
    // With knots 0, 1, 2 and x values 0, 1, 4 (the parabola t * t), f1 = 2 and f2 = 0.5, so the
    // derivative at 0 is 1 * 2 - 4 * 0.5 = 0.
    const double f1 = c / (a * b);
    const double f2 = a / (b * c);
    out->x = (p1.x - p0.x) * f1 - (p2.x - p0.x) * f2;
    out->y = (p1.y - p0.y) * f1 - (p2.y - p0.y) * f2;
    return true;
}

bool path_interp_knots(const PathPoint* points, int32_t n, int32_t type, double* knots)
{
    if (!points || !knots || n < 4)
        return false;
    switch (type) {
    case PATH_KNOTS_CENTRIPETAL:
    case PATH_KNOTS_CHORD: {
        std::vector<double> chords;
        // n - 2 points have n - 3 chords, one for each knot span from U[3] to U[n].
        for (int32_t i = 4; i <= n; ++i)
            chords.push_back(chord(points[i - 4], points[i - 3]));
        if (!chord_knots(chords, type == PATH_KNOTS_CENTRIPETAL, n, knots))
            return false;
        knots[n + 1] = knots[n + 2] = knots[n + 3] = knots[n];
        return true;
    }
    case PATH_KNOTS_UNIFORM: path_knots_uniform(n, 4, knots); return true;
    case PATH_KNOTS_CLAMPED: path_knots_clamped(n, 4, knots); return true;
    // Given knots are taken as they are; coinciding ones are noticed later, where
    // path_interp_cubic needs their difference as a divisor.
    case PATH_KNOTS_GIVEN: return true;
    default: return false;
    }
}

bool path_interp_closed_knots(const PathPoint* points, int32_t n, int32_t type, double* knots)
{
    if (!points || !knots || n < 5)
        return false;
    const int32_t m = n - 3;
    switch (type) {
    case PATH_KNOTS_CENTRIPETAL:
    case PATH_KNOTS_CHORD: {
        std::vector<double> chords;
        for (int32_t i = 1; i < m; ++i)
            chords.push_back(chord(points[i - 1], points[i]));
        // The first point must not be repeated at the end of the array: this chord would then have
        // no length and chord_knots would refuse it.
        chords.push_back(chord(points[m - 1], points[0]));  // closing chord
        if (!chord_knots(chords, type == PATH_KNOTS_CENTRIPETAL, n, knots))
            return false;
        knots[n + 1] = knots[n + 2] = knots[n + 3] = knots[n];
        return true;
    }
    case PATH_KNOTS_UNIFORM:
        // The values are -3, -2, ..., n, so the ends are unclamped and path_interp_closed has to
        // convert them.
        knots[0] = -3.0;
        for (int32_t i = 1; i <= n + 3; ++i)
            knots[i] = knots[i - 1] + 1.0;
        return true;
    case PATH_KNOTS_CLAMPED: path_knots_clamped(n, 4, knots); return true;
    default: return false;
    }
}

// Unknown r of the system is control point D(r + 1). D(0) and D(N - 1) are not part of it and are
// computed from the solution and the end derivatives.
bool path_interp_cubic(const PathPoint* points, int32_t n, int32_t knot_type, const PathPoint* start_vec,
                       int32_t start_type, const PathPoint* end_vec, int32_t end_type, PathPoint* control,
                       double* knots)
{
    if (!points || !control || !knots || n < 4)
        return false;
    const int32_t m = n - 2;
    if (!path_interp_knots(points, n, knot_type, knots))
        return false;
    const double* U = knots;
    const PathPoint* Q = points;
    const bool two = (n == 4);

    PathPoint S{}, E{};
    // With two points there is no third one inward; Q[1] only fills the parameter, which
    // end_derivative does not read in that case.
    const PathPoint& q2s = two ? Q[1] : Q[2];
    if (!end_derivative(start_type, start_vec, two, Q[0], Q[1], q2s, U[3], U[4], U[5], path_diff(Q[1], Q[0]), &S))
        return false;
    const PathPoint& q2e = two ? Q[0] : Q[m - 3];
    // Points and knots are handed over from the end inward, but the chord keeps the direction of
    // travel, so E is a forward derivative like S.
    if (!end_derivative(end_type, end_vec, two, Q[m - 1], Q[m - 2], q2e, U[n], U[n - 1], U[n - 2],
                        path_diff(Q[m - 1], Q[m - 2]), &E))
        return false;

    // Unknowns D1 .. D(N-2): row 0 start condition, one row per inner data
    // point, last row end condition.
    const int32_t rows = n - 2;
    std::vector<double> diag(rows, 0.0), above(rows, 0.0), below(rows, 0.0), rhs(2 * rows, 0.0);

    double c = 0.0;
    // Row 0 sets the second Bezier point of the first span, c * D1 + (1 - c) * D2, to Q[0] plus a
    // third of the span times S. On a clamped start U[2] = U[3], so c = 1 and D1 follows directly;
    // uniform knots give c = 2 / 3.
    if (!checked_div(U[5] - U[3], U[5] - U[2], &c))
        return false;
    diag[0] = c;
    above[0] = 1.0 - c;
    const double hs = (U[4] - U[3]) / 3.0;
    rhs[0] = Q[0].x + hs * S.x;
    rhs[1] = Q[0].y + hs * S.y;

    // Row r makes the curve pass through Q[r] at U[r + 3]. Its three factors are the basis
    // function values there and add up to 1; evenly spaced knots away from clamped ends give 1/6,
    // 4/6, 1/6. For n = 4 the loop does not run.
    for (int32_t r = 1; r <= n - 4; ++r) {
        const int32_t j = r + 2;
        double a = 0.0, g = 0.0;
        if (!checked_div((U[j + 2] - U[j + 1]) * (U[j + 2] - U[j + 1]), (U[j + 2] - U[j]) * (U[j + 2] - U[j - 1]), &a))
            return false;
        if (!checked_div((U[j + 1] - U[j]) * (U[j + 1] - U[j]), (U[j + 3] - U[j]) * (U[j + 2] - U[j]), &g))
            return false;
        // The lower factor is stored at the index of its own row here, but one place earlier in
        // path_interp_closed_system; the two solvers use different layouts.
        below[r] = a;
        diag[r] = 1.0 - a - g;
        above[r] = g;
        rhs[2 * r] = Q[r].x;
        rhs[2 * r + 1] = Q[r].y;
    }

    double e = 0.0;
    if (!checked_div(U[n] - U[n - 2], U[n + 1] - U[n - 2], &e))
        return false;
    const int32_t last = rows - 1;
    // Mirror of row 0: the third Bezier point of the last span lies a third of that span before
    // the last data point, measured along E.
    below[last] = 1.0 - e;
    diag[last] = e;
    const double he = (U[n] - U[n - 1]) / 3.0;
    rhs[2 * last] = Q[m - 1].x - he * E.x;
    rhs[2 * last + 1] = Q[m - 1].y - he * E.y;

    std::vector<double> sol(2 * rows, 0.0);
    if (!path_tridiag_solve(diag.data(), above.data(), below.data(), rhs.data(), rows, 2, sol.data()))
        return false;
    for (int32_t r = 0; r < rows; ++r)
        control[r + 1] = PathPoint{sol[2 * r], sol[2 * r + 1]};

    double f0 = 0.0, f1 = 0.0;
    // Extends the inner points outward past the end knots. With clamped ends f0 = f1 = 1 and the S
    // and E terms vanish, so the outermost control points are exactly the first and last data
    // points.
    if (!checked_div(U[4] - U[1], U[4] - U[3], &f0) || !checked_div(U[n + 2] - U[n - 1], U[n] - U[n - 1], &f1))
        return false;
    const PathPoint D1 = control[1];
    control[0] = add(D1, scale(f0, path_diff(path_diff(Q[0], D1), scale((U[3] - U[2]) / 3.0, S))));
    const PathPoint Dn2 = control[n - 2];
    control[n - 1] = add(Dn2, scale(f1, add(path_diff(Q[m - 1], Dn2), scale((U[n + 1] - U[n]) / 3.0, E))));
    return true;
}

// Expects clamped ends, U[1] = U[2] = U[3] and U[n] = U[n + 1] = U[n + 2]; only then does the
// curve start and end in D(0) and D(N - 1), which are set to Q[0].
bool path_interp_closed_system(const PathPoint* points, int32_t n, const double* knots, PathPoint* control)
{
    if (!points || !knots || !control || n < 5)
        return false;
    const int32_t m = n - 3;
    const double* U = knots;
    const PathPoint* Q = points;
    const int32_t rows = n - 3;  // unknowns D1 .. D(N-3)

    double e = 0.0, A = 0.0, B = 0.0, C = 0.0, p = 0.0;
    if (!checked_div(1.0, U[4] - U[3], &e) || !checked_div(1.0, U[n] - U[n - 1], &A) ||
        !checked_div(1.0, U[n] - U[n - 2], &B) || !checked_div(1.0, U[n] - U[n - 3], &C) ||
        !checked_div(e, U[5] - U[3], &p))
        return false;
    // Row 0 demands equal second derivatives on both sides of the seam, with D(N - 2) already
    // eliminated through the equal first derivatives. Unit knot steps give e = A = 1, B = p = 1/2
    // and l = 3, hence corner0 = 1/6, d2 = -1/6 and diag[0] = 1.
    const double l = (A + e) * (B + e);
    double f = 0.0, g = 0.0, o = 0.0, corner0 = 0.0, d2 = 0.0;
    if (!checked_div(C, A, &f) || !checked_div(B, A, &g) || !checked_div(e, A, &o) ||
        !checked_div(A * B, l, &corner0) || !checked_div(-p, l, &d2))
        return false;
    const double h = 1.0 - g;

    // Cyclic layout: above[i] = A[i][i+1], below[i] = A[i+1][i]; the last
    // places hold the corners A[n-1][0] (above) and A[0][n-1] (below).
    std::vector<double> diag(rows, 0.0), above(rows, 0.0), below(rows, 0.0), rhs(2 * rows, 0.0);

    diag[0] = 1.0 - d2 - corner0;
    above[0] = d2;
    below[rows - 1] = corner0;
    rhs[0] = Q[0].x;
    rhs[1] = Q[0].y;

    for (int32_t r = 1; r <= rows - 2; ++r) {
        const int32_t j = r + 2;
        double a = 0.0, gg = 0.0;
        if (!checked_div((U[j + 2] - U[j + 1]) * (U[j + 2] - U[j + 1]), (U[j + 2] - U[j]) * (U[j + 2] - U[j - 1]), &a))
            return false;
        if (!checked_div((U[j + 1] - U[j]) * (U[j + 1] - U[j]), (U[j + 3] - U[j]) * (U[j + 2] - U[j]), &gg))
            return false;
        below[r - 1] = a;
        diag[r] = 1.0 - a - gg;
        above[r] = gg;
        rhs[2 * r] = Q[r].x;
        rhs[2 * r + 1] = Q[r].y;
    }

    const int32_t last = rows - 1;
    below[last - 1] += f * g;  // coefficient of D(N-4); for two unknowns it shares the corner's place
    diag[last] = g * (2.0 - g - f);
    // The last row interpolates Q[m - 1] at U[n - 1], where D(N - 2) has the factor h * h.
    // Replacing D(N - 2) by (1 + o) * Q[0] - o * D1 puts one part into this corner and the other
    // on the right-hand side.
    above[last] = -h * h * o;
    rhs[2 * last] = Q[m - 1].x - h * h * (o + 1.0) * Q[0].x;
    rhs[2 * last + 1] = Q[m - 1].y - h * h * (o + 1.0) * Q[0].y;

    std::vector<double> sol(2 * rows, 0.0);
    const bool ok = path_cyclic_tridiag_solve(diag.data(), above.data(), below.data(), rhs.data(), rows, 2, sol.data());
    for (int32_t r = 0; r < rows; ++r)
        control[r + 1] = PathPoint{sol[2 * r], sol[2 * r + 1]};
    control[0] = Q[0];
    control[n - 1] = Q[0];
    // o is the last knot span divided by the first, which makes the first derivatives agree at the
    // seam. Equal spans put the point at 2 * Q[0] - D1.
    control[n - 2] = add(Q[0], scale(o, path_diff(Q[0], control[1])));
    return ok;
}

// The order of the steps matters: T needs the old d1, d0 needs the new one. Knots -2, -1, 0, 1, 2
// give p = 2, q = 1.5 and r = 3. When a divisor is refused, the points stay as they were.
void path_unclamp_three(PathPoint* d0, PathPoint* d1, const PathPoint* d2, const double* u)
{
    if (!d0 || !d1 || !d2 || !u)
        return;
    // u[0..4] stand for U1 .. U5.
    double p = 0.0, q = 0.0, r = 0.0;
    if (!checked_div(u[3] - u[1], u[3] - u[2], &p) || !checked_div(u[4] - u[1], u[4] - u[2], &q) ||
        !checked_div(u[3] - u[0], u[3] - u[2], &r))
        return;
    const PathPoint T = add(scale(p, *d0), scale(1.0 - p, *d1));
    *d1 = add(scale(q, *d1), scale(1.0 - q, *d2));
    *d0 = add(scale(r, T), scale(1.0 - r, *d1));
}

bool path_interp_closed(const PathPoint* points, int32_t n, int32_t knot_type, PathPoint* control, double* knots)
{
    if (!points || !control || !knots || n < 5)
        return false;
    if (!path_interp_closed_knots(points, n, knot_type, knots))
        return false;
    double* U = knots;
    const double tol = path_tol_base();

    // Solve on clamped ends, then convert back to the unclamped knots.
    double saved_start[3] = {0, 0, 0}, saved_end[3] = {0, 0, 0};
    // Of the four knot types only the uniform one takes this route; the others already have equal
    // knots at both ends.
    const bool unclamped_start = U[3] - U[1] > tol;
    if (unclamped_start) {
        saved_start[0] = U[1];
        saved_start[1] = U[2];
        saved_start[2] = U[3];
        U[1] = U[2] = U[3];
    }
    const bool unclamped_end = U[n + 2] - U[n] > tol;
    if (unclamped_end) {
        saved_end[0] = U[n];
        saved_end[1] = U[n + 1];
        saved_end[2] = U[n + 2];
        U[n + 1] = U[n + 2] = U[n];
    }

    const bool ok = path_interp_closed_system(points, n, U, control);

    // The knots are restored even when the solve failed, and before the conversion, which reads
    // the unclamped values.
    if (unclamped_start) {
        U[1] = saved_start[0];
        U[2] = saved_start[1];
        U[3] = saved_start[2];
        const double u[5] = {U[1], U[2], U[3], U[4], U[5]};
        path_unclamp_three(&control[0], &control[1], &control[2], u);
    }
    if (unclamped_end) {
        U[n] = saved_end[0];
        U[n + 1] = saved_end[1];
        U[n + 2] = saved_end[2];
        // Falling knots mirror the end onto the start: numerators and divisors both change sign,
        // so the ratios hold. With n >= 5 the two conversions write different points and share at
        // most control[2], which both only read.
        const double u[5] = {U[n + 2], U[n + 1], U[n], U[n - 1], U[n - 2]};
        path_unclamp_three(&control[n - 1], &control[n - 2], &control[n - 3], u);
    }
    return ok;
}
