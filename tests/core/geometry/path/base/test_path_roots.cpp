/*
 * Checks the root solvers for linear, quadratic and quadratic Bernstein polynomials. Tables pair
 * coefficients with the expected count, roots and multiplicities; a row goes through the solver
 * and then through one shared helper. A count of -1 means the polynomial counts as zero
 * everywhere, 0 that it has no real root. Two roots come in ascending order, and a double root is
 * one entry with multiplicity 2.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/path/base/PathRoots.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

class PathRootsTest : public path_test::PathFixture {};

struct Expected {
    int32_t count;
    double r0, r1;
    int32_t m0, m1;
};

// The multiplicities are compared even when fewer than two roots exist, so a solver has to write 0
// into the unused entries. A wrong count ends this helper only; the calling test goes on.
void expect_roots(int32_t n, const double* roots, const int32_t* mult, const Expected& e)
{
    ASSERT_EQ(n, e.count);
    EXPECT_EQ(mult[0], e.m0);
    EXPECT_EQ(mult[1], e.m1);
    if (n >= 1) {
        EXPECT_NEAR(roots[0], e.r0, 1e-12);
    }
    if (n >= 2) {
        EXPECT_NEAR(roots[1], e.r1, 1e-12);
        EXPECT_LE(roots[0], roots[1]);
    }
}

}  // namespace

TEST_F(PathRootsTest, Linear)
{
    double r = 42;
    int32_t m = 7;
    EXPECT_EQ(path_roots_linear(0, 0, &r, &m), -1);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(path_roots_linear(0, 1, &r, &m), 0);
    EXPECT_EQ(path_roots_linear(1e-6, 1, &r, &m), 0);  // slope within the point tolerance
    EXPECT_EQ(path_roots_linear(2, -1, &r, &m), 1);
    EXPECT_EQ(r, 0.5);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(path_roots_linear(-4, -2, &r), 1);
    EXPECT_EQ(r, -0.5);
}

TEST_F(PathRootsTest, Quadratic)
{
    struct Case {
        const char* name;
        double a, b, c;
        Expected e;
    };
    // The small root of x^2 - 1e4 x + 1 is written as 1 / (5000 + sqrt(25e6 - 1)), since 5000 -
    // sqrt(25e6 - 1) would lose most of its digits to cancellation.
    const Case cases[] = {
        {"double root 1", 1, -2, 1, {1, 1, 0, 2, 0}},
        {"roots -2 and 2", 1, 0, -4, {2, -2, 2, 1, 1}},
        {"no real roots", 1, 0, 4, {0, 0, 0, 0, 0}},
        {"no real roots, b present", 1, 1, 4, {0, 0, 0, 0, 0}},
        {"linear", 0, 2, -1, {1, 0.5, 0, 1, 0}},
        {"negative leading coefficient", -1, 3, -2, {2, 1, 2, 1, 1}},
        {"scaled large", 1e9, -3e9, 2e9, {2, 1, 2, 1, 1}},
        {"scaled small", 1e-3, -3e-3, 2e-3, {2, 1, 2, 1, 1}},
        {"double root 0", 3, 0, 0, {1, 0, 0, 2, 0}},
        {"tiny and large roots", 1, -1e4, 1, {2, 1 / (5000 + std::sqrt(25e6 - 1)), 5000 + std::sqrt(25e6 - 1), 1, 1}},
        {"vanishing", 1e-7, 1e-7, 1e-7, {-1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double roots[2] = {99, 99};
        // Fill values that no row expects: a multiplicity left unwritten shows up as 9 instead of
        // 0.
        int32_t mult[2] = {9, 9};
        expect_roots(path_roots_quadratic(c.a, c.b, c.c, roots, mult), roots, mult, c.e);
    }
}

TEST_F(PathRootsTest, SmallRootIsAccurate)
{
    double roots[2];
    int32_t mult[2];
    ASSERT_EQ(path_roots_quadratic(1, -1e4, 1, roots, mult), 2);
    // The product of the roots is 1: the small root keeps full precision.
    EXPECT_NEAR(roots[0] * roots[1], 1.0, 1e-15);
}

TEST_F(PathRootsTest, Bernstein)
{
    struct Case {
        const char* name;
        double c0, c1, c2;
        Expected e;
    };
    // Coefficients 1, -2, 1 expand to 6t^2 - 6t + 1, which gives 0.5 -+ sqrt(3) / 6. Roots outside
    // [0, 1] are reported too: 1, 1.5, 0 factors into (1 - t)(1 + 2t), hence -0.5.
    const Case cases[] = {
        {"1 - 2t", 1, 0, -1, {1, 0.5, 0, 1, 0}},
        {"-4 t (1 - t)", 0, -2, 0, {2, 0, 1, 1, 1}},
        {"t^2", 0, 0, 1, {1, 0, 0, 2, 0}},
        {"(1 - t)^2", 1, 0, 0, {1, 1, 0, 2, 0}},
        {"negligible", 1e-12, 1e-12, 1e-12, {-1, 0, 0, 0, 0}},
        {"two interior roots", 1, -2, 1, {2, 0.5 - std::sqrt(3.0) / 6, 0.5 + std::sqrt(3.0) / 6, 1, 1}},
        {"double interior root", 1, -1, 1, {1, 0.5, 0, 2, 0}},
        {"no roots", 1, 0, 1, {0, 0, 0, 0, 0}},
        // t = 1 is a root with another one at g / (g - 2 l).
        {"root 1 and -1/2", 1, 1.5, 0, {2, -0.5, 1, 1, 1}},
        {"root 1 only, g = 2 l", 2, 1, 0, {1, 1, 0, 1, 0}},
        // t = 0 is a root with another one at 2 l / (2 l - o).
        {"root 0 and 2", 0, 1, 1, {2, 0, 2, 1, 1}},
        {"root 0 only, o = 2 l", 0, 1, 2, {1, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double roots[2] = {99, 99};
        int32_t mult[2] = {9, 9};
        const int32_t n = path_roots_bernstein2(c.c0, c.c1, c.c2, roots, mult);
        expect_roots(n, roots, mult, c.e);
        // Every root found is a root of the polynomial.
        for (int32_t i = 0; i < n; ++i) {
            // Not reached for a count of -1 or 0, so the vanishing row needs no special case.
            const double t = roots[i];
            const double v = c.c0 * (1 - t) * (1 - t) + 2 * c.c1 * t * (1 - t) + c.c2 * t * t;
            EXPECT_NEAR(v, 0.0, 1e-12);
        }
    }
}
