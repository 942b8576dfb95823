/*
 * Checks root finding, products and ratio searches on polynomials and plane curves given by
 * Bernstein coefficients. Polynomials with chosen roots are built in the power basis and
 * converted, the root finder appends its records to a list, and those records are compared with
 * the chosen roots and with direct de Casteljau evaluation. The product tests use the same
 * evaluator as reference: the product of evaluated inputs must equal the evaluated product
 * polynomial. Each test runs inside the tolerance scope held by its fixture, and the expected
 * merging of nearby roots depends on the values set there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBernstein.h"
#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

class BernsteinTest : public ::testing::Test {
protected:
    PathToleranceScope tol_{1000.0, 1e-8};  // base 1e-8, point 1e-5
};

// Owns the list and its records for one scope and releases both at the closing brace. Do not copy
// it: a copy would hold the same pointer and both destructors would free it.
struct RootList {
    PathList* list = path_list_new();
    ~RootList() { path_list_free(list, path_mem_free); }
    std::vector<PathBernsteinRoot> records() const { return path_list_to_array<PathBernsteinRoot>(list); }
};

// Treats the coefficients as a curve in one dimension and asks for derivative order 0, so a single
// value is written to out. The degree is c.size() - 1.
double bern_eval(const std::vector<double>& c, double u)
{
    double out[1];
    path_casteljau_derivs(c.data(), static_cast<int32_t>(c.size()), 1, u, 0, out);
    return out[0];
}

// Binomial coefficient by running product: after step i, r holds C(n-k+i, i), so the divisions
// come out whole. For n = 4, k = 2 it goes 1, 3, 6; k = 0 skips the loop and gives 1.
double choose(int n, int k)
{
    double r = 1.0;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

// Bernstein coefficients of scale * prod (u - r_i).
std::vector<double> from_roots(const std::vector<double>& roots, double scale = 1.0)
{
    std::vector<double> a{scale};  // power basis, a[j] u^j
    for (double r : roots) {
        // Multiplies by (u - r): a[j] moves up one power and also adds -r * a[j] at its own power.
        // Roots 0.2 and 0.5 take {1} to {-0.2, 1} and then {0.1, -0.7, 1}.
        std::vector<double> b(a.size() + 1, 0.0);
        for (std::size_t j = 0; j < a.size(); ++j) {
            b[j + 1] += a[j];
            b[j] -= r * a[j];
        }
        a = b;
    }
    const int n = static_cast<int>(a.size()) - 1;
    // Power basis to Bernstein: c[i] is the sum over j <= i of C(i,j)/C(n,j) * a[j]. {0.1, -0.7,
    // 1} becomes {0.1, -0.25, 0.4}; the first and last entries are the values at u = 0 and u = 1.
    std::vector<double> c(a.size(), 0.0);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= i; ++j)
            c[i] += choose(i, j) / choose(n, j) * a[j];
    return c;
}

struct Expected {
    double u;
    int32_t mult;
};

// One row of the root table. The tolerance applies to the root positions; whether f vanishes at a
// reported root is judged by a fixed 1e-7 in the loop.
struct RootCase {
    const char* name;
    std::vector<double> coeffs;
    int32_t result;               // return value
    std::vector<Expected> roots;  // empty with result > 0: check only that f vanishes
    double tol;
};

}  // namespace

// ---------------------------------------------------------------------------
// Roots
// ---------------------------------------------------------------------------

TEST_F(BernsteinTest, RootTable)
{
    // Double roots get wider tolerances because f is quadratic there: a value error e moves the
    // root by about the square root of e. A polynomial that vanishes identically returns -1 with
    // two or three coefficients, whereas four or more give a stretch, as the next test shows.
    const std::vector<RootCase> cases = {
        // (1, -1, 1, -1) is (1 - 2u)^3: one triple root, not three simple ones.
        {"alternating signs: the cube of 1 - 2u", {1, -1, 1, -1}, 1, {{0.5, 3}}, 1e-12},
        {"three simple roots", from_roots({0.1, 0.45, 0.8}, -2.0), 3, {{0.1, 1}, {0.45, 1}, {0.8, 1}}, 1e-7},
        {"double root at the start only", {0, 0, 1, 2}, 1, {{0.0, 2}}, 0},
        {"no sign change", {1, 0, 0, 1}, 0, {}, 0},
        {"three known simple roots", from_roots({0.2, 0.5, 0.9}), 3, {{0.2, 1}, {0.5, 1}, {0.9, 1}}, 1e-7},
        {"roots at both ends and inside", from_roots({0.0, 0.5, 1.0}), 3, {{0.0, 1}, {0.5, 1}, {1.0, 1}}, 1e-9},
        {"double interior root", from_roots({0.3, 0.3, 0.7}), 2, {{0.3, 2}, {0.7, 1}}, 1e-4},
        {"roots outside the interval only", from_roots({-0.5, 1.5, 2.0}), 0, {}, 0},
        {"degree five",
         from_roots({0.05, 0.25, 0.45, 0.65, 0.85}, 10.0),
         5,
         {{0.05, 1}, {0.25, 1}, {0.45, 1}, {0.65, 1}, {0.85, 1}},
         1e-7},
        {"linear", {1, -1}, 1, {{0.5, 1}}, 1e-12},
        {"linear with its root outside", {1, 2}, 0, {}, 0},
        {"quadratic double root", {1, -1, 1}, 1, {{0.5, 2}}, 1e-6},
        {"quadratic two roots", from_roots({0.25, 0.75}), 2, {{0.25, 1}, {0.75, 1}}, 1e-9},
        {"linear vanishing identically", {0, 0}, -1, {}, 0},
        {"quadratic vanishing identically", {0, 0, 0}, -1, {}, 0},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        RootList rl;
        const int32_t n = path_bernstein_roots(c.coeffs.data(), static_cast<int32_t>(c.coeffs.size()), rl.list);
        EXPECT_EQ(n, c.result);
        const std::vector<PathBernsteinRoot> recs = rl.records();
        // The answer counts exactly the records appended.
        EXPECT_EQ(static_cast<int32_t>(recs.size()), n < 0 ? 0 : n);
        // Neighbouring records must be further apart than the base tolerance of 1e-8, so a root
        // found from both sides of a split may appear once at most.
        for (std::size_t i = 1; i < recs.size(); ++i)
            EXPECT_GT(recs[i].u, recs[i - 1].u + 1e-8) << "increasing and without duplicates";
        // Holds for any row, including those without listed roots: a record must lie in [0, 1] and
        // the polynomial, evaluated independently, must vanish there.
        for (const PathBernsteinRoot& r : recs) {
            EXPECT_GE(r.u, 0.0);
            EXPECT_LE(r.u, 1.0);
            EXPECT_NEAR(bern_eval(c.coeffs, r.u), 0.0, 1e-7);
        }
        if (!c.roots.empty()) {
            // The sizes must agree before the loop indexes both vectors with the same i, hence
            // ASSERT rather than EXPECT.
            ASSERT_EQ(recs.size(), c.roots.size());
            for (std::size_t i = 0; i < recs.size(); ++i) {
                EXPECT_NEAR(recs[i].u, c.roots[i].u, c.tol);
                EXPECT_EQ(recs[i].mult, c.roots[i].mult);
            }
        }
    }
}

// With four or more coefficients a zero polynomial is reported as one record covering [0, 1],
// marked PATH_ROOT_STRETCH in place of a multiplicity, and the return value counts it as one.
TEST_F(BernsteinTest, AllZeroCoefficientsGiveOneStretch)
{
    for (int32_t m : {4, 7}) {
        RootList rl;
        const std::vector<double> zero(static_cast<std::size_t>(m), 0.0);
        EXPECT_EQ(path_bernstein_roots(zero.data(), m, rl.list), 1);
        const auto recs = rl.records();
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].u, 0.0);
        EXPECT_EQ(recs[0].end, 1.0);
        EXPECT_EQ(recs[0].mult, PATH_ROOT_STRETCH);
    }
}

TEST_F(BernsteinTest, RootsAreInvariantUnderReversal)
{
    // Reversing the coefficients maps u to 1 - u.
    const std::vector<double> c = from_roots({0.1, 0.35, 0.6}, -3.0);
    const std::vector<double> r(c.rbegin(), c.rend());
    RootList a, b;
    ASSERT_EQ(path_bernstein_roots(c.data(), 4, a.list), 3);
    ASSERT_EQ(path_bernstein_roots(r.data(), 4, b.list), 3);
    const auto ra = a.records(), rb = b.records();
    // Reversal also flips the order, so the smallest root of one list pairs with the largest of
    // the other: 0.1 in ra[0] matches 0.9 in rb[2].
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ra[i].u, 1.0 - rb[2 - i].u, 1e-8);
}

// The return value counts the records added by this call, not the list's length. The list is not
// sorted across calls either: 0.4 is accepted after the 0.9 already there.
TEST_F(BernsteinTest, RootsAppendAfterExistingRecords)
{
    RootList rl;
    ASSERT_EQ(path_bernstein_add_root(rl.list, 0.9, 1), 1);
    const std::vector<double> c = from_roots({0.4});
    EXPECT_EQ(path_bernstein_roots(c.data(), 2, rl.list), 1);
    EXPECT_EQ(rl.list->count, 2);
}

TEST_F(BernsteinTest, NonFiniteCoefficientsEndQuietly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> bad = {{nan, 1, -1, 2}, {1, nan, nan, -1, 1}, {inf, -inf, inf, -1}};
    for (const auto& c : bad) {
        RootList rl;
        const int32_t n = path_bernstein_roots(c.data(), static_cast<int32_t>(c.size()), rl.list);
        // Which roots come back for such input is left open. The call must return, and its count
        // must match the list, which also rules out a negative result.
        EXPECT_EQ(n, rl.list->count);
    }
    RootList rl;
    EXPECT_EQ(path_bernstein_roots(nullptr, 4, rl.list), 0);
    // With valid arguments these coefficients have a triple root and give 1, so the zeros expected
    // below come from the bad count and the null list, not from the polynomial.
    const double c[4] = {1, -1, 1, -1};
    EXPECT_EQ(path_bernstein_roots(c, 0, rl.list), 0);
    EXPECT_EQ(path_bernstein_roots(c, 4, nullptr), 0);
}

// The return value is the number of records added, 0 or 1. A root within the tolerance of the last
// record's end is dropped; 1e-9 is inside the fixture's 1e-8.
TEST_F(BernsteinTest, AddRootSkipsTheRepeatAtTheListEnd)
{
    RootList rl;
    EXPECT_EQ(path_bernstein_add_root(rl.list, 0.3, 1), 1);
    EXPECT_EQ(path_bernstein_add_root(rl.list, 0.3 + 1e-9, 1), 0);  // the same root found from the other half
    EXPECT_EQ(path_bernstein_add_root(rl.list, 0.4, 2), 1);
    EXPECT_TRUE(path_bernstein_add_stretch(rl.list, 0.5, 0.6));
    EXPECT_EQ(path_bernstein_add_root(rl.list, 0.6, 1), 0);  // the end of the stretch
    EXPECT_EQ(path_bernstein_add_root(rl.list, 0.7, 1), 1);
    // Six calls leave four records: the roots 0.3, 0.4 and 0.7 and the stretch from 0.5 to 0.6.
    EXPECT_EQ(rl.list->count, 4);
}

// True means a new record was appended; false means the last one was changed instead, so false is
// not a failure. Four calls therefore leave two records.
TEST_F(BernsteinTest, AddStretchExtendsOrConvertsTheLastRecord)
{
    RootList rl;
    EXPECT_TRUE(path_bernstein_add_stretch(rl.list, 0.1, 0.2));
    EXPECT_FALSE(path_bernstein_add_stretch(rl.list, 0.2, 0.3));  // continues the stretch
    EXPECT_EQ(path_bernstein_add_root(rl.list, 0.5, 1), 1);
    EXPECT_FALSE(path_bernstein_add_stretch(rl.list, 0.5, 0.8));  // the root becomes a stretch
    const auto recs = rl.records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].end, 0.3);
    EXPECT_EQ(recs[1].mult, PATH_ROOT_STRETCH);
    EXPECT_EQ(recs[1].u, 0.5);
    EXPECT_EQ(recs[1].end, 0.8);
}

// ---------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------

namespace {

// Passes the points as a flat run of doubles, which relies on PathPoint holding x and y next to
// each other without padding. The vector must not be empty.
PathPoint eval_cart(const std::vector<PathPoint>& p, double u)
{
    double out[2];
    path_casteljau_derivs(&p[0].x, static_cast<int32_t>(p.size()), 2, u, 0, out);
    return PathPoint{out[0], out[1]};
}

}  // namespace

TEST_F(BernsteinTest, DotProductPolynomial)
{
    const std::vector<PathPoint> a = {{0, 1}, {2, -1}, {3, 4}};
    const std::vector<PathPoint> b = {{1, 1}, {-1, 2}, {0.5, 0}, {2, 3}};
    // Degrees add under multiplication: 3 and 4 control points are degrees 2 and 3, so the product
    // has degree 5 and 3 + 4 - 1 = 6 coefficients.
    std::vector<double> c(6);
    path_bernstein_dot2(a.data(), 3, b.data(), 4, c.data());
    for (double u : {0.0, 0.2, 0.5, 0.77, 1.0}) {
        const PathPoint pa = eval_cart(a, u), pb = eval_cart(b, u);
        EXPECT_NEAR(bern_eval(c, u), pa.x * pb.x + pa.y * pb.y, 1e-12);
    }
}

TEST_F(BernsteinTest, HodographIsTheDerivativeNumerator)
{
    // A rational cubic with unequal weights.
    const std::vector<double> P = {0, 0, 1, 2, 3, 2, 6, 1, 0.5, 4, 0, 1};
    // W * X' - W' * X would have degree 3 + 2 = 5, but the leading terms cancel. Degree 4 remains,
    // hence five points for a cubic.
    std::vector<PathPoint> h(5);
    path_bernstein_hodograph(P.data(), 4, h.data());
    for (double u : {0.0, 0.3, 0.6, 1.0}) {
        // The evaluator writes the three homogeneous values first and their derivatives after
        // them.
        double d[6];
        path_casteljau_derivs(P.data(), 4, 3, u, 1, d);
        const double X = d[0], Y = d[1], W = d[2], dX = d[3], dY = d[4], dW = d[5];
        const PathPoint v = eval_cart(h, u);
        EXPECT_NEAR(v.x, W * dX - dW * X, 1e-12);
        EXPECT_NEAR(v.y, W * dY - dW * Y, 1e-12);
    }
}

TEST_F(BernsteinTest, CrossPolynomial)
{
    const std::vector<PathPoint> a = {{1, 0}, {2, 3}, {-1, 2}, {0, -1}};
    // As with the hodograph, the top terms of x * y' - y * x' cancel, so a cubic gives degree 4
    // and five coefficients.
    std::vector<double> c(5);
    path_bernstein_cross(a.data(), 4, c.data());
    for (double u : {0.0, 0.4, 0.9, 1.0}) {
        double d[4];
        path_casteljau_derivs(&a[0].x, 4, 2, u, 1, d);
        EXPECT_NEAR(bern_eval(c, u), d[0] * d[3] - d[1] * d[2], 1e-12);
    }
}

TEST_F(BernsteinTest, RatioMaxAndMin)
{
    // The pairs are value and weight, and the ratio is their quotient. In the first row the ratios
    // are 1, 3, 3, 2: the maximum ties at indices 1 and 2 and the first is kept, while in the
    // second row the last pair wins the tie.
    struct Case {
        const char* name;
        std::vector<double> pairs;
        bool ok;
        double max;
        int32_t imax;
        double min;
        int32_t imin;
    };
    const std::vector<Case> cases = {
        {"interior ties keep the first", {1, 1, 6, 2, 3, 1, 2, 1}, true, 3, 1, 1, 0},
        {"a tie at the last pair takes it", {3, 1, 1, 1, 2, 1, 6, 2}, true, 3, 3, 1, 1},
        {"min tie at the last", {2, 1, 1, 1, 4, 2, 2, 2}, true, 2, 0, 1, 3},
        {"small weight", {1, 1, 2, 1e-12}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = static_cast<int32_t>(c.pairs.size() / 2);
        double mx = 0, mn = 0;
        int32_t imx = -1, imn = -1;
        EXPECT_EQ(path_bernstein_ratio_max(c.pairs.data(), n, &mx, &imx), c.ok);
        EXPECT_EQ(path_bernstein_ratio_min(c.pairs.data(), n, &mn, &imn), c.ok);
        // When the call refuses a weight, the outputs carry no expectation.
        if (c.ok) {
            EXPECT_EQ(mx, c.max);
            EXPECT_EQ(imx, c.imax);
            EXPECT_EQ(mn, c.min);
            EXPECT_EQ(imn, c.imin);
        }
    }
}

// ---------------------------------------------------------------------------
// Start of a crossing search
// ---------------------------------------------------------------------------

TEST_F(BernsteinTest, CoordStartParam)
{
    // The result is 1 for rising, -1 for falling, 0 for neither and -2 for an unusable weight. A
    // monotone polygon starts the search at 0.5. Otherwise the inner extreme's index over the last
    // index is used, kept within 0.1 to 0.9: the dip at index 10 of 11 gives 0.909 and so 0.9.
    struct Case {
        const char* name;
        std::vector<double> ys;  // control y, weight 1
        double weight_of_2;
        int32_t result;
        double u;
    };
    const std::vector<Case> cases = {
        {"rising", {0, 1, 2, 5}, 1.0, 1, 0.5},
        {"falling", {3, 3, 1, -2}, 1.0, -1, 0.5},
        {"peak in the middle", {0, 1, 4, 1, 0}, 1.0, 0, 0.5},
        {"peak next to the start clamps", {0, 5, 1, 1, 1, 1, 1, 1, 1, 1, -1}, 1.0, 0, 0.1},
        {"dip near the end clamps", {3, 1, 2, 2, 2, 2, 2, 2, 2, 1.5, -1, 4}, 1.0, 0, 0.9},
        {"constant", {2, 2, 2}, 1.0, 0, 0.1},
        {"zero weight", {0, 1, 0, 1}, 0.0, -2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> poly;
        for (std::size_t i = 0; i < c.ys.size(); ++i) {
            const double w = i == 2 ? c.weight_of_2 : 1.0;
            // Homogeneous triples: the coordinate is stored multiplied by its weight. The
            // arguments 2 and 1 in the call below match this layout, weight at offset 2 and y at
            // offset 1.
            poly.insert(poly.end(), {static_cast<double>(i) * w, c.ys[i] * w, w});
        }
        double range[2] = {0, 0};
        int32_t idx[2] = {0, 0};
        double u = -1;
        EXPECT_EQ(path_coord_start_param(poly.data(), static_cast<int32_t>(c.ys.size()), 2, 1, range, idx, &u),
                  c.result);
        EXPECT_NEAR(u, c.u, 1e-12);
        // On refusal u is still set to 0.5, but range and idx are not checked.
        if (c.result != -2) {
            EXPECT_EQ(range[0], c.ys[idx[0]]);
            EXPECT_EQ(range[1], c.ys[idx[1]]);
        }
    }
}

// ---------------------------------------------------------------------------
// Extremes of ratios
// ---------------------------------------------------------------------------

TEST_F(BernsteinTest, QuadraticRatioExtremeIsExact)
{
    // Squared distance from the origin to the straight piece from (-1, 1) to
    // (3, 1): minimum 1 at u = 0.25. The subdivision alone splits a quadratic
    // ratio only at its middle; the converged Newton point must count.
    const double piece[6] = {-1, 1, 1, 3, 1, 1};
    // Two factors of two points give 2 + 2 - 1 = 3 pairs. For this piece they are (2, 1), (-2, 1)
    // and (10, 1), which is (4u - 1)^2 + 1 over 1.
    double ratio[6];
    path_bernstein_dot(piece, 2, piece, 2, ratio);
    double u = -1, value = -1;
    EXPECT_TRUE(path_ratio_extreme(ratio, 3, 0, &u, &value));
    EXPECT_NEAR(u, 0.25, 1e-9);
    EXPECT_NEAR(value, 1.0, 1e-12);
    // The symmetric case of the same shape.
    const double sym[6] = {-1, 1, 1, 1, 1, 1};
    path_bernstein_dot(sym, 2, sym, 2, ratio);
    EXPECT_TRUE(path_ratio_extreme(ratio, 3, 0, &u, &value));
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(value, 1.0, 1e-12);
}
