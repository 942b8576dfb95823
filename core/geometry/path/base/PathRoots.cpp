/*
 * Solves linear, power-form and Bernstein quadratic equations, judging near-zero values by the
 * calling thread's active tolerances. Both quadratic solvers first divide the coefficients by the
 * sum of their magnitudes, so later tests are relative to the equation's scale. The Bernstein
 * solver settles roots at 0 and 1 itself and hands other cases to the power-form solver, which
 * falls back to the linear one when its leading term vanishes.
 */
#include "core/geometry/path/base/PathRoots.h"

#include <cmath>

#include "core/geometry/path/base/PathTolerance.h"

namespace {

void clear2(int32_t* mult)
{
    mult[0] = 0;
    mult[1] = 0;
}

// Writes two simple roots in ascending order.
int32_t two_roots(double r0, double r1, double* roots, int32_t* mult)
{
    if (r1 < r0) {
        const double t = r0;
        r0 = r1;
        r1 = t;
    }
    roots[0] = r0;
    roots[1] = r1;
    mult[0] = 1;
    mult[1] = 1;
    return 2;
}

int32_t one_root(double r, int32_t m, double* roots, int32_t* mult)
{
    roots[0] = r;
    mult[0] = m;
    return 1;
}

}  // namespace

int32_t path_roots_linear(double a, double b, double* root, int32_t* mult)
{
    if (mult)
        *mult = 0;
    const double p = path_tol_point();
    // The root slot is written only past this test, so callers must check the count before reading
    // it.
    if (std::fabs(a) <= p)
        return std::fabs(b) > p ? 0 : -1;
    *root = -b / a;
    if (mult)
        *mult = 1;
    return 1;
}

int32_t path_roots_quadratic(double a, double b, double c, double* roots, int32_t* mult)
{
    clear2(mult);
    const double s = std::fabs(a) + std::fabs(b) + std::fabs(c);
    if (s <= path_tol_point())
        return -1;
    a /= s;
    b /= s;
    c /= s;
    const double base = path_tol_base();
    if (std::fabs(a) <= base)
        return path_roots_linear(b, c, roots, mult);
    if (std::fabs(b) > base) {
        const double h = b / 2.0;
        const double q = h * h - a * c;
        // A discriminant this close to zero counts as a touching root, so rounding that pushes q
        // slightly negative does not lose it.
        if (std::fabs(q) < std::fabs(a) * base / 2.0)
            return one_root(-h / a, 2, roots, mult);
        if (q < 0.0)
            return 0;
        // The root away from zero first, the other from the product of the
        // roots: the same pair as (-h -+ sqrt(q)) / a without the cancellation.
        const double big = -(h + std::copysign(std::sqrt(q), h));
        // For t^2 - 3t + 2 the scaled h is -1/4 and sqrt(q) is 1/12, so big is 1/3, r0 is 2 and r1
        // is 1, which two_roots swaps.
        const double r0 = big / a;
        const double r1 = c / big;
        return two_roots(r0, r1, roots, mult);
    }
    if (std::fabs(c) <= base)
        return one_root(0.0, 2, roots, mult);
    if ((c > 0.0) == (a > 0.0))
        return 0;
    const double r = std::sqrt(-c / a);
    return two_roots(-r, r, roots, mult);
}

int32_t path_roots_bernstein2(double c0, double c1, double c2, double* roots, int32_t* mult)
{
    clear2(mult);
    const double s = std::fabs(c0) + std::fabs(c1) + std::fabs(c2);
    if (s <= path_tol_point())
        return -1;
    const double g = c0 / s;
    const double l = c1 / s;
    const double o = c2 / s;
    const double h = 10.0 * path_tol_base();
    if (std::fabs(g) > h && std::fabs(o) > h)
        return path_roots_quadratic(g - 2.0 * l + o, 2.0 * (l - g), g, roots, mult);
    if (std::fabs(g) > h) {
        // t = 1 is a root.
        if (std::fabs(l) > h) {
            // Dividing out (1 - t) leaves g (1 - t) + 2 l t = 0; coefficients 1, -0.5, 0 give t =
            // 0.5 beside the exact 1.
            if (std::fabs(g - 2.0 * l) > h)
                return two_roots(1.0, g / (g - 2.0 * l), roots, mult);
            return one_root(1.0, 1, roots, mult);
        }
        return one_root(1.0, 2, roots, mult);
    }
    // t = 0 is a root.
    if (std::fabs(l) > h) {
        // Dividing out t leaves 2 l (1 - t) + o t = 0, which has no finite root when 2 l equals o.
        if (std::fabs(2.0 * l - o) > h)
            return two_roots(0.0, 2.0 * l / (2.0 * l - o), roots, mult);
        return one_root(0.0, 1, roots, mult);
    }
    return one_root(0.0, 2, roots, mult);
}
