/*
 * Checks the numeric kernels beneath the path curves: knot span search, B-spline evaluation, knot
 * insertion and clamping, derivatives and curvature, small linear systems, bulge and ellipse
 * formulas, and offsets. Spline data is homogeneous, three doubles (x w, y w, w) per control
 * point, and a kernel working on one span gets pointers already shifted to that span's first
 * control point and knot. Results are held against outside reference values, a second way of
 * computing the same quantity, or shapes with a known closed form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathSplineCusps.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

constexpr double kPi = std::numbers::pi;

class PathKernelTest : public path_test::PathFixture {};

// A rational cubic: 7 control points (x, y, w), knots with an interior knot
// run 1, 2.5, 3. Its homogeneous values below come from an independent
// B-spline evaluator (scipy.interpolate.BSpline on x w, y w, w).
constexpr int32_t kOrder = 4;
constexpr int32_t kCount = 7;
// The curve runs from knots[kOrder - 1] = 0 to knots[kCount] = 4. Four equal knots at either end
// make it start and end on its outer control points.
const double kKnots[kCount + kOrder] = {0, 0, 0, 0, 1, 2.5, 3, 4, 4, 4, 4};
const double kPoints[kCount][3] = {{0, 0, 1}, {1, 2, 2}, {3, 3, 0.5}, {4, 0, 1}, {6, -1, 1.5}, {7, 2, 1}, {8, 0, 1}};

// The kernels are linear in homogeneous coordinates, so the points must be multiplied by their
// weights first: {3, 3, 0.5} becomes (1.5, 1.5, 0.5). Passing kPoints directly would give a
// different curve.
std::vector<double> homogeneous_control()
{
    std::vector<double> h;
    for (const auto& p : kPoints) {
        h.push_back(p[0] * p[2]);
        h.push_back(p[1] * p[2]);
        h.push_back(p[2]);
    }
    return h;
}

struct Reference {
    double t;
    double d[4][3];  // homogeneous derivatives 0..3
};

const Reference kReference[] = {
    {0,
     {{0, 0, 1},
      {6, 12, 3},
      {-13.200000000000001, -30, -9.6000000000000014},
      {15.680000000000001, 31.199999999999999, 11.44}}},
    {0.4,
     {{1.5112533333333336, 2.7328000000000001, 1.5540266666666667},
      {1.9743999999999999, 2.496, 0.075199999999999989},
      {-6.9279999999999999, -17.52, -5.0239999999999991},
      {15.680000000000001, 31.199999999999999, 11.44}}},
    {1,
     {{2.0133333333333336, 2.2000000000000002, 1.1066666666666669},
      {0.64000000000000012, -2.4000000000000004, -0.88000000000000012},
      {2.4800000000000004, 1.2000000000000002, 1.8400000000000003},
      {0.013333333333332753, -0.80000000000000027, -1.2266666666666666}}},
    {1.7,
     {{3.0696955555555547, 0.76826666666666665, 0.87134222222222213},
      {2.3792666666666662, -1.756, 0.10746666666666654},
      {2.4893333333333327, 0.6399999999999999, 0.98133333333333317},
      {0.013333333333332753, -0.80000000000000027, -1.2266666666666666}}},
    {2.7,
     {{6.6571666666666678, -0.76977777777777812, 1.2613333333333334},
      {4.2949999999999999, -1.046666666666666, 0.41999999999999998},
      {-3.3000000000000052, 4.5333333333333368, -0.80000000000000093},
      {-29.000000000000014, 22.666666666666664, -4.0000000000000009}}},
    {3.99,
     {{7.9706956666666668, 0.058706222222221001, 1.0000993333333332},
      {2.8613000000000035, -5.7418666666666729, -0.019799999999999596},
      {13.740000000000002, -25.626666666666676, 1.96},
      {26, -37.333333333333336, 3.9999999999999982}}},
    {4, {{8, 0, 1}, {3, -6, 0}, {14, -26, 2}, {26, -37.333333333333336, 3.9999999999999982}}},
};

// Homogeneous derivatives 0..m of a spline at t through the kernels.
bool eval_spline(const double* control, int32_t n, int32_t k, const double* knots, double t, int32_t m, double* out,
                 int32_t hint = 0)
{
    // The hint is just where the search starts; the call writes the span it found back into p.
    PathParam p{t, hint};
    if (!path_knot_span(n, k, knots, &p))
        return false;
    // A point on span s depends on the k control points s - k + 1 to s. For the cubic at t = 1.7
    // the span is 4, so points 1 to 4 are used and the knots are shifted by 1 as well. out
    // receives m + 1 rows of three values.
    const int32_t first = p.span - k + 1;
    return path_span_eval(control + 3 * first, k, knots + first, 3, t, m, out);
}

// De Casteljau on a Bezier polygon of n points of dimension 3.
void bezier_point(const double* pts, int32_t n, double u, double* out)
{
    // Works on a copy, because the rounds below overwrite the polygon.
    std::vector<double> w(pts, pts + 3 * n);
    for (int32_t r = 1; r < n; ++r) {
        // Ascending order matters: entry i is replaced from the old values of i and i + 1, and i +
        // 1 has not been touched yet. After n - 1 rounds the curve point is in the first three
        // values.
        for (int32_t i = 0; i + r < n; ++i) {
            for (int c = 0; c < 3; ++c)
                w[3 * i + c] = (1 - u) * w[3 * i + c] + u * w[3 * (i + 1) + c];
        }
    }
    for (int c = 0; c < 3; ++c)
        out[c] = w[c];
}

// The 9-point rational quadratic of the full ellipse x = a cos, y = b sin,
// one quarter per knot interval: parameter t in [0, 4], angle pi/2 per unit.
struct EllipseSpline {
    std::vector<double> control;
    double knots[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
};

EllipseSpline ellipse_spline(double a, double b)
{
    // The even points lie on the ellipse at the ends of its axes, the odd ones at the corners of
    // the surrounding rectangle. The first point is repeated at the end to close the curve.
    const double pts[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    EllipseSpline e;
    for (int i = 0; i < 9; ++i) {
        // The corner weight is the cosine of 45 degrees, half the angle of a quarter arc; this
        // makes each quadratic piece an exact quarter and not an approximation.
        const double w = i % 2 ? std::sqrt(0.5) : 1.0;
        e.control.push_back(a * pts[i][0] * w);
        e.control.push_back(b * pts[i][1] * w);
        e.control.push_back(w);
    }
    return e;
}

double ellipse_angle_at(const EllipseSpline& e, double a, double b, double t)
{
    double h[3];
    EXPECT_TRUE(eval_spline(e.control.data(), 9, 3, e.knots, t, 0, h));
    // Dividing by the half axes gives the angle theta of (a cos, b sin), which differs from the
    // polar angle of the point unless a = b. Negative results of atan2 are lifted by a full turn,
    // so angles come out in [0, 2 pi].
    const double ang = std::atan2(h[1] / h[2] / b, h[0] / h[2] / a);
    return ang < 0 ? ang + 2 * kPi : ang;
}

// Copies the ranges out and then frees both the records and the list, so the caller must not touch
// the list again and needs a new one for the next call.
std::vector<PathParamRange> take_ranges(PathList* list)
{
    std::vector<PathParamRange> out;
    for (PathNode* n = path_list_first(list); n; n = path_node_next(n))
        out.push_back(*path_node_data_as<PathParamRange>(n));
    path_list_free(list, path_mem_free);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Span search
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, KnotSpanSearch)
{
    // Four points of order 3: the valid domain is knots[2] = 0 to knots[4] = 2, with the non-empty
    // spans 2 and 3.
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    struct Case {
        double t;
        bool ok;
        int32_t span;
    };
    // A span includes its start but not its end, so t = 1 belongs to span 3. The end of the domain
    // is the exception: t = 2 has no span after it and stays in 3. Values outside the domain are
    // refused, not moved to the nearest end.
    const Case cases[] = {{0.0, true, 2}, {0.5, true, 2}, {0.999, true, 2}, {1.0, true, 3},
                          {1.5, true, 3}, {2.0, true, 3}, {2.1, false, 0},  {-0.1, false, 0}};
    for (const Case& c : cases) {
        // A right hint, wrong ones and ones outside the knot array: the hint may change the search
        // path but not the answer.
        for (int32_t hint : {0, 2, 3, 10, -5}) {
            SCOPED_TRACE(testing::Message() << "t " << c.t << " hint " << hint);
            PathParam p{c.t, hint};
            EXPECT_EQ(path_knot_span(4, 3, knots, &p), c.ok);
            if (c.ok) {
                EXPECT_EQ(p.span, c.span);
            }
        }
    }
    // Comparisons with NaN are false, so a range test written as "t < start or t > end" would let
    // it through.
    PathParam nan{std::nan(""), 2};
    EXPECT_FALSE(path_knot_span(4, 3, knots, &nan));
    PathParam p{0.5, 2};
    EXPECT_FALSE(path_knot_span(2, 3, knots, &p));  // fewer points than the order
}

TEST_F(PathKernelTest, KnotSpanSkipsEmptySpans)
{
    // Interior double knot at 2: t = 2 lies in the span that starts there.
    const double knots[] = {0, 0, 0, 1, 2, 2, 3, 3, 3};
    for (int32_t hint : {0, 5, 9}) {
        PathParam p{2.0, hint};
        ASSERT_TRUE(path_knot_span(6, 3, knots, &p));
        // knots[4] and knots[5] are both 2, so span 4 has no length. Choosing it would lead to a
        // division by zero in the evaluation.
        EXPECT_EQ(p.span, 5);
        EXPECT_LE(knots[p.span], 2.0);
        EXPECT_LT(2.0, knots[p.span + 1]);
    }
}

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, SpanEvaluationMatchesAnIndependentEvaluator)
{
    const std::vector<double> h = homogeneous_control();
    for (const Reference& r : kReference) {
        SCOPED_TRACE(r.t);
        double out[5][3];
        // Asks for one derivative more than the degree, so out needs five rows.
        ASSERT_TRUE(eval_spline(h.data(), kCount, kOrder, kKnots, r.t, 4, &out[0][0]));
        for (int j = 0; j < 4; ++j) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(out[j][c], r.d[j][c], 1e-11 * (1 + std::fabs(r.d[j][c]))) << "derivative " << j;
        }
        // Order 4: the fourth derivative vanishes.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out[4][c], 0.0);
    }
}

TEST_F(PathKernelTest, DeBoorTriangleHoldsEachDerivativeInItsRow)
{
    const std::vector<double> h = homogeneous_control();
    const Reference& r = kReference[3];  // t = 1.7, span 4
    // The first of the four control points that act on span 4, which is 1.
    const int32_t first = 4 - kOrder + 1;
    for (int32_t m = 0; m <= 3; ++m) {
        SCOPED_TRACE(m);
        // Room for kOrder rows of kOrder points. It is refilled for every m because the call works
        // inside it: with m = 3 the third derivative lands in row 0, where the control points
        // were.
        double tri[kOrder * kOrder * 3];
        for (int i = 0; i < kOrder * 3; ++i)
            tri[i] = h[3 * first + i];
        ASSERT_TRUE(path_span_deboor(tri, kOrder, kKnots + first, 3, r.t, m));
        for (int32_t j = 0; j <= m; ++j) {
            // Derivative j is the first point of row kOrder - 1 - j: the position is in row 3, the
            // first derivative in row 2, and so on upward.
            const double* row = tri + (kOrder - 1 - j) * kOrder * 3;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(row[c], r.d[j][c], 1e-11 * (1 + std::fabs(r.d[j][c]))) << "derivative " << j;
        }
    }
    double tri[3];
    // An order below 1 and a negative derivative count are refused.
    EXPECT_FALSE(path_span_deboor(tri, 0, kKnots, 3, 0.5, 0));
    EXPECT_FALSE(path_span_deboor(tri, 1, kKnots, 3, 0.5, -1));
}

TEST_F(PathKernelTest, LowOrdersAndZeroDerivatives)
{
    // Order 1: piecewise constant.
    const double pts1[] = {5, 6, 1};
    const double knots1[] = {0, 1};
    double out[2][3];
    ASSERT_TRUE(path_span_eval(pts1, 1, knots1, 3, 0.3, 1, &out[0][0]));
    EXPECT_EQ(out[0][0], 5.0);
    EXPECT_EQ(out[1][0], 0.0);
    // Order 2 over [2, 4]: a straight segment with constant derivative.
    const double pts2[] = {0, 0, 1, 4, 2, 1};
    // For order 2 the span lies between the two middle knots, 2 and 4. At t = 3 the point is
    // halfway, (2, 1), and the derivative is (4, 2) / (4 - 2) = (2, 1). The outer knots 0 and 9
    // must not affect either.
    const double knots2[] = {0, 2, 4, 9};
    double o2[3][3];
    ASSERT_TRUE(path_span_eval(pts2, 2, knots2, 3, 3.0, 2, &o2[0][0]));
    EXPECT_DOUBLE_EQ(o2[0][0], 2.0);
    EXPECT_DOUBLE_EQ(o2[0][1], 1.0);
    EXPECT_DOUBLE_EQ(o2[1][0], 2.0);
    EXPECT_DOUBLE_EQ(o2[1][1], 1.0);
    EXPECT_EQ(o2[2][0], 0.0);
}

// ---------------------------------------------------------------------------
// Knot insertion and clamping
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, KnotInsertionMatchesAnIndependentInsertion)
{
    struct Case {
        double x;
        int32_t span;
        // The knot vector after the insertion, so x already appears in it: 12 knots for 8 points
        // of order 4.
        double knots[12];
        double control[8][3];  // homogeneous, from scipy.interpolate.insert
    };
    const Case cases[] = {
        {1.7,
         4,
         {0, 0, 0, 0, 1, 1.7, 2.5, 3, 4, 4, 4, 4},
         {{0, 0, 1},
          {2, 4, 2},
          {1.6600000000000001, 2.3000000000000003, 0.98000000000000009},
          {2.9166666666666665, 0.65000000000000002, 0.78333333333333333},
          {5.1666666666666661, -0.34999999999999998, 1.1166666666666667},
          {9, -1.5, 1.5},
          {7, 2, 1},
          {8, 0, 1}}},
        {3.0,
         6,
         {0, 0, 0, 0, 1, 2.5, 3, 3, 4, 4, 4, 4},
         {{0, 0, 1},
          {2, 4, 2},
          {1.5, 1.5, 0.5},
          {4, 0, 1},
          {7.3333333333333339, -1, 1.3333333333333335},
          {8.3333333333333339, -0.33333333333333337, 1.3333333333333333},
          {7, 2, 1},
          {8, 0, 1}}},
    };
    const std::vector<double> h = homogeneous_control();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Insertion replaces the four points acting on the span with five new ones. For x = 1.7 in
        // span 4 these are points 1 to 4, so point 0 and points 5 and 6 are carried over.
        const int32_t first = c.span - kOrder + 1;
        double ins[(kOrder + 1) * 3];
        ASSERT_TRUE(path_knot_insert(h.data() + 3 * first, kOrder, kKnots + first, 3, c.x, ins));
        // New control polygon: the untouched points around the k + 1 new ones.
        std::vector<double> ctrl(h.begin(), h.begin() + 3 * first);
        ctrl.insert(ctrl.end(), ins, ins + (kOrder + 1) * 3);
        ctrl.insert(ctrl.end(), h.begin() + 3 * (c.span + 1), h.end());
        // 1 + 5 + 2 = 8 points for x = 1.7 and 3 + 5 + 0 = 8 for x = 3, with three values each.
        ASSERT_EQ(ctrl.size(), 24u);
        for (int i = 0; i < 8; ++i) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(ctrl[3 * i + k], c.control[i][k], 1e-13) << "point " << i;
        }
        // The curve is unchanged by the insertion.
        for (double t : {0.0, 0.6, 1.2, 1.7, 2.6, 3.0, 3.5, 4.0}) {
            // Agreement of the control points alone would not show that they fit the new knot
            // vector; evaluating both splines, with the first derivative, does.
            double a[2][3], b[2][3];
            ASSERT_TRUE(eval_spline(h.data(), kCount, kOrder, kKnots, t, 1, &a[0][0]));
            ASSERT_TRUE(eval_spline(ctrl.data(), 8, kOrder, c.knots, t, 1, &b[0][0]));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[0][k], b[0][k], 1e-12) << t;
                EXPECT_NEAR(a[1][k], b[1][k], 1e-11) << t;
            }
        }
    }
}

TEST_F(PathKernelTest, InsertionIntoAnEmptyKnotIntervalFails)
{
    const double pts[] = {0, 0, 1, 1, 1, 1, 2, 0, 1};
    const double knots[] = {0, 0, 0, 0, 1, 1};  // u(1)..u(2) coincide
    double out[12];
    // The blend weights of an insertion divide by knot differences. Here knots[1] and knots[3] are
    // both 0, so no weight exists and the call has to report failure.
    EXPECT_FALSE(path_knot_insert(pts, 3, knots, 3, 0.0, out));
}

TEST_F(PathKernelTest, SpanClampGivesTheBezierPiece)
{
    const std::vector<double> h = homogeneous_control();
    // Runs over spans 3 to 6, which here are the intervals [0, 1], [1, 2.5], [2.5, 3] and [3, 4];
    // none of them is empty.
    for (int32_t s = kOrder - 1; s < kCount; ++s) {
        SCOPED_TRACE(s);
        const int32_t first = s - kOrder + 1;
        const double* pts = h.data() + 3 * first;
        const double* u = kKnots + first;
        const double t0 = kKnots[s], t1 = kKnots[s + 1];
        double bez[kOrder * 3];
        ASSERT_TRUE(path_span_clamp(pts, kOrder, u, 3, bez));
        for (double f : {0.0, 0.25, 0.5, 0.9, 1.0}) {
            double a[3], b[3];
            // The Bezier parameter f runs from 0 to 1 while t runs linearly from t0 to t1. At f =
            // 1 the span's own points are still used, although t1 already belongs to the next span
            // in a search.
            ASSERT_TRUE(path_span_eval(pts, kOrder, u, 3, t0 + f * (t1 - t0), 0, a));
            bezier_point(bez, kOrder, f, b);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(a[c], b[c], 1e-12) << f;
        }
        // One end only: that end's point is the curve point there; in place works.
        double one[kOrder * 3];
        // The same array is input and output of the next call, so the points are copied to keep
        // pts for the later comparisons.
        std::copy(pts, pts + kOrder * 3, one);
        ASSERT_TRUE(path_span_clamp_start(one, kOrder, u, 3, one));
        double a[3];
        path_span_eval(pts, kOrder, u, 3, t0, 0, a);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(one[c], a[c], 1e-12);
        // Reads pts again, not the result of the start clamp, so the two one-sided calls are
        // tested independently. Now the last point of the output is the one on the curve.
        ASSERT_TRUE(path_span_clamp_end(pts, kOrder, u, 3, one));
        path_span_eval(pts, kOrder, u, 3, t1, 0, a);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(one[(kOrder - 1) * 3 + c], a[c], 1e-12);
    }
    // An empty span has no piece.
    const double knots[] = {0, 0, 1, 1, 2, 3};
    // For order 3 the span lies between knots[2] and knots[3], and both are 1.
    double out[9];
    EXPECT_FALSE(path_span_clamp(h.data(), 3, knots, 3, out));
}

TEST_F(PathKernelTest, CopyRangeClampsAndKeepsTheCurve)
{
    struct Case {
        const char* name;
        bool has_start;
        double t0;
        bool has_end;
        double t1;
        // Number of spans touched plus kOrder - 1. From 0.5 to 3.2 four spans are touched, giving
        // 4 + 3 = 7; ending at 3.0 leaves out the span that starts there, giving 6.
        int32_t count;  // n' as the caller sizes it
    };
    const Case cases[] = {
        {"inside spans", true, 0.5, true, 3.2, 7},    {"end on a knot", true, 0.5, true, 3.0, 6},
        {"start on a knot", true, 1.0, true, 3.2, 6}, {"no start", false, 0.0, true, 2.0, 5},
        {"no end", true, 1.2, false, 4.0, 6},         {"one span", true, 1.2, true, 2.0, 4},
    };
    const std::vector<double> h = homogeneous_control();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathParam start{c.t0, 0};
        if (c.has_start) {
            // The copy relies on start.span, not just start.t, so the span has to be found first.
            ASSERT_TRUE(path_knot_span(kCount, kOrder, kKnots, &start));
        }
        std::vector<double> ctrl(3 * c.count), knots(c.count + kOrder);
        // A null start or end means the curve's own end on that side. ctrl and knots must already
        // have room for count points and count + kOrder knots.
        ASSERT_TRUE(path_spline_copy_range(h.data(), kOrder, kKnots, 3, c.has_start ? &start : nullptr,
                                           c.has_end ? &c.t1 : nullptr, ctrl.data(), c.count, knots.data()));
        const double lo = c.has_start ? c.t0 : 0.0;
        const double hi = c.has_end ? c.t1 : 4.0;
        // Both ends of the copy carry kOrder equal knots, also where the cut falls inside a span;
        // that makes the copy a curve with its ends on its outer control points.
        for (int j = 0; j < kOrder; ++j) {
            EXPECT_EQ(knots[j], lo);
            EXPECT_EQ(knots[c.count + j], hi);
        }
        for (int j = 1; j < c.count + kOrder; ++j)
            EXPECT_LE(knots[j - 1], knots[j]);
        for (int i = 0; i <= 10; ++i) {
            const double t = lo + (hi - lo) * i / 10.0;
            double a[2][3], b[2][3];
            ASSERT_TRUE(eval_spline(h.data(), kCount, kOrder, kKnots, t, 1, &a[0][0]));
            ASSERT_TRUE(eval_spline(ctrl.data(), c.count, kOrder, knots.data(), t, 1, &b[0][0]));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[0][k], b[0][k], 1e-12) << t;
                // The derivative gets a wider tolerance than the point, because differences of
                // control points are divided by knot lengths, which magnifies rounding.
                EXPECT_NEAR(a[1][k], b[1][k], 1e-10) << t;
            }
        }
        // The copy starts and ends on the curve's points.
        for (int k = 0; k < 3; ++k) {
            double a[3];
            eval_spline(h.data(), kCount, kOrder, kKnots, lo, 0, a);
            EXPECT_NEAR(ctrl[k], a[k], 1e-12);
            eval_spline(h.data(), kCount, kOrder, kKnots, hi, 0, a);
            EXPECT_NEAR(ctrl[3 * (c.count - 1) + k], a[k], 1e-12);
        }
    }
    std::vector<double> ctrl(9), knots(6);
    PathParam start{0.5, 3};
    // Three points cannot carry a curve of order 4. The span of start is right for t = 0.5, so the
    // count is the reason for the refusal.
    EXPECT_FALSE(path_spline_copy_range(h.data(), kOrder, kKnots, 3, &start, nullptr, ctrl.data(), 3, knots.data()));
    PathParam bad{0.5, 1};
    // The count suffices this time, but span 1 lies before the first valid span, kOrder - 1 = 3.
    EXPECT_FALSE(path_spline_copy_range(h.data(), kOrder, kKnots, 3, &bad, nullptr, ctrl.data(), 4, knots.data()));
}

// ---------------------------------------------------------------------------
// Derivatives and curvature
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, RationalDerivatives)
{
    // Weight 1 without derivatives: the homogeneous derivatives come back.
    const double a[3][3] = {{1, 2, 1}, {3, -4, 0}, {5, 6, 0}};
    PathPoint c[3];
    ASSERT_TRUE(path_rational_derivs(&a[0][0], 2, c));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(c[j].x, a[j][0]);
        EXPECT_EQ(c[j].y, a[j][1]);
    }
    // Against the quotient rule on the reference values.
    for (const Reference& r : kReference) {
        PathPoint d[3];
        ASSERT_TRUE(path_rational_derivs(&r.d[0][0], 2, d));
        // With H = W C, differentiating gives H' = W' C + W C' and H'' = W'' C + 2 W' C' + W C''.
        // Solving for the highest derivative of C gives the lines below, and each one needs the
        // results before it.
        const double W = r.d[0][2], W1 = r.d[1][2], W2 = r.d[2][2];
        for (int k = 0; k < 2; ++k) {
            const double C = r.d[0][k] / W;
            const double C1 = (r.d[1][k] - W1 * C) / W;
            const double C2 = (r.d[2][k] - 2 * W1 * C1 - W2 * C) / W;
            EXPECT_NEAR(k ? d[0].y : d[0].x, C, 1e-12);
            EXPECT_NEAR(k ? d[1].y : d[1].x, C1, 1e-11);
            EXPECT_NEAR(k ? d[2].y : d[2].x, C2, 1e-10);
        }
    }
    const double zero_w[3] = {1, 1, 5e-9};
    // A weight this close to zero is refused, although dividing by 5e-9 would still give finite
    // numbers.
    EXPECT_FALSE(path_rational_derivs(zero_w, 0, c));
}

TEST_F(PathKernelTest, QuadraticPolynomialDerivatives)
{
    const double c0[3] = {1, 2, 3}, c1[3] = {-1, 0, 2}, c2[3] = {0.5, 1, -1};
    double out[4][3];
    // Evaluates c0 + c1 t + c2 t^2 at t = 2, with derivatives c1 + 2 c2 t and 2 c2. The rows above
    // the second derivative must be filled with zeros.
    path_quad_derivs(c0, c1, c2, 2.0, 4, &out[0][0]);
    EXPECT_EQ(out[0][0], 1 - 2 + 2.0);
    EXPECT_EQ(out[0][1], 2 + 0 + 4.0);
    EXPECT_EQ(out[0][2], 3 + 4 - 4.0);
    EXPECT_EQ(out[1][0], -1 + 2.0);
    EXPECT_EQ(out[1][2], 2 - 4.0);
    EXPECT_EQ(out[2][1], 2.0);
    EXPECT_EQ(out[3][0], 0.0);
    EXPECT_EQ(out[3][2], 0.0);
}

TEST_F(PathKernelTest, NormalAndOffsetDerivativesOfACircle)
{
    // C = r (cos t, sin t) runs counter-clockwise; its right-hand normal points out.
    const double r = 2.0;
    for (double t : {0.0, 0.7, 2.0, 4.5}) {
        SCOPED_TRACE(t);
        // Five entries, because the third derivative of the offset curve needs the third
        // derivative of the normal, and that needs the fourth derivative of the curve.
        PathPoint c[5];
        for (int j = 0; j < 5; ++j) {
            // j-th derivative of (cos, sin) is (cos, sin)(t + j pi/2)
            c[j] = {r * std::cos(t + j * kPi / 2), r * std::sin(t + j * kPi / 2)};
        }
        PathPoint n[4];
        // The normal depends on the tangent and not on the position, so the input starts at the
        // first derivative.
        ASSERT_TRUE(path_normal_derivs(c + 1, 3, n));
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(n[j].x, std::cos(t + j * kPi / 2), 1e-13) << j;
            EXPECT_NEAR(n[j].y, std::sin(t + j * kPi / 2), 1e-13) << j;
        }
        for (double d : {1.5, -0.5}) {
            PathPoint o[4];
            // This call takes the position as well, so c is passed without the shift. Moving along
            // the outward normal by d gives a circle of radius r + d, here 3.5 and 1.5.
            ASSERT_TRUE(path_offset_derivs(c, d, 3, o));
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(o[j].x, (r + d) * std::cos(t + j * kPi / 2), 1e-12) << j << " " << d;
                EXPECT_NEAR(o[j].y, (r + d) * std::sin(t + j * kPi / 2), 1e-12) << j << " " << d;
            }
        }
    }
}

TEST_F(PathKernelTest, NormalDerivativesOfAParabolaAgainstDifferences)
{
    // C = (t, t^2): N = (2t, -1) / sqrt(1 + 4 t^2), differentiated numerically.
    auto normal = [](double t) {
        const double s = std::sqrt(1 + 4 * t * t);
        return PathPoint{2 * t / s, -1 / s};
    };
    for (double t : {-1.0, 0.0, 0.3, 2.0}) {
        SCOPED_TRACE(t);
        // First to third derivative of (t, t^2); the position is left out.
        const PathPoint d[3] = {{1, 2 * t}, {0, 2}, {0, 0}};
        PathPoint n[3];
        ASSERT_TRUE(path_normal_derivs(d, 2, n));
        // The second difference divides by h^2 = 1e-8, which magnifies rounding errors far more
        // than the first difference does, hence its wider tolerance.
        const double h = 1e-4;
        const PathPoint m = normal(t - h), p = normal(t + h), z = normal(t);
        EXPECT_NEAR(n[0].x, z.x, 1e-14);
        EXPECT_NEAR(n[0].y, z.y, 1e-14);
        EXPECT_NEAR(n[1].x, (p.x - m.x) / (2 * h), 1e-6);
        EXPECT_NEAR(n[1].y, (p.y - m.y) / (2 * h), 1e-6);
        EXPECT_NEAR(n[2].x, (p.x - 2 * z.x + m.x) / (h * h), 1e-4);
        EXPECT_NEAR(n[2].y, (p.y - 2 * z.y + m.y) / (h * h), 1e-4);
    }
    const PathPoint still[2] = {{0, 0}, {1, 0}};
    PathPoint n[2];
    // The first derivative is zero, so there is no direction to take a normal from. The offset
    // call below fails for the same reason, with its zero tangent in c[1].
    EXPECT_FALSE(path_normal_derivs(still, 1, n));
    const PathPoint c[3] = {{0, 0}, {0, 0}, {1, 0}};
    EXPECT_FALSE(path_offset_derivs(c, 1.0, 1, n));
}

TEST_F(PathKernelTest, RationalCurvature)
{
    // Circle of radius 2 as a rational quadratic: curvature 1/2 everywhere,
    // -1/2 when run clockwise.
    const EllipseSpline circle = ellipse_spline(2, 2);
    for (double t : {0.0, 0.3, 1.0, 2.5, 3.9}) {
        double h[3][3];
        ASSERT_TRUE(eval_spline(circle.control.data(), 9, 3, circle.knots, t, 2, &h[0][0]));
        double k = 0;
        // The arguments are the homogeneous position, first and second derivative, three values
        // each.
        ASSERT_TRUE(path_rational_curvature(h[0][0], h[0][1], h[0][2], h[1][0], h[1][1], h[1][2], h[2][0], h[2][1],
                                            h[2][2], &k));
        EXPECT_NEAR(k, 0.5, 1e-12) << t;
        // Negating y and its derivatives mirrors the circle, which reverses its sense of rotation
        // and therefore the sign, but leaves the size unchanged.
        ASSERT_TRUE(path_rational_curvature(h[0][0], -h[0][1], h[0][2], h[1][0], -h[1][1], h[1][2], h[2][0], -h[2][1],
                                            h[2][2], &k));
        EXPECT_NEAR(k, -0.5, 1e-12) << t;
    }
    double k = 0;
    // Zero curvature is a valid result and must not be confused with failure, which is kept for
    // points without a tangent.
    EXPECT_TRUE(path_rational_curvature(1, 1, 1, 2, 3, 0, 0, 0, 0, &k));  // a line
    EXPECT_EQ(k, 0.0);
    EXPECT_FALSE(path_rational_curvature(1, 1, 1, 0, 0, 0, 1, 1, 0, &k));  // no tangent
}

TEST_F(PathKernelTest, Binomials)
{
    double table[25];
    // The table is a 5 by 5 array stored row by row, with n choose j at n * 5 + j.
    path_binomials(5, table);
    const double row4[] = {1, 4, 6, 4, 1};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(table[4 * 5 + j], row4[j]);
    EXPECT_EQ(table[0], 1.0);
    EXPECT_EQ(table[2 * 5 + 1], 2.0);
}

// ---------------------------------------------------------------------------
// Linear systems
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, TridiagonalSolve)
{
    const int32_t n = 5;
    const double diag[n] = {4, 5, 3, 6, 4};
    const double above[n] = {1, -1, 2, 1, 0};
    // Row i reads below[i] * x[i-1] + diag[i] * x[i] + above[i] * x[i+1], so below[0] and
    // above[n-1] have no place in the system.
    const double below[n] = {0, 2, 1, -1, 3};
    // Two right-hand sides solved together, stored next to each other in each row.
    const double rhs[n][2] = {{1, 0}, {2, 1}, {3, -1}, {4, 2}, {5, 0}};
    double x[n][2];
    ASSERT_TRUE(path_tridiag_solve(diag, above, below, &rhs[0][0], n, 2, &x[0][0]));
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Multiplies the solution back into the matrix, so no separately computed solution is
            // needed.
            double v = diag[i] * x[i][c];
            if (i > 0)
                v += below[i] * x[i - 1][c];
            if (i < n - 1)
                v += above[i] * x[i + 1][c];
            EXPECT_NEAR(v, rhs[i][c], 1e-13) << i;
        }
    }
    // In place.
    double y[n][2];
    std::copy(&rhs[0][0], &rhs[0][0] + 2 * n, &y[0][0]);
    ASSERT_TRUE(path_tridiag_solve(diag, above, below, &y[0][0], n, 2, &y[0][0]));
    EXPECT_EQ(y[2][0], x[2][0]);
    // A zero first pivot, or a later one, fails.
    const double zero_first[n] = {0, 5, 3, 6, 4};
    // The rows are not exchanged to find a better pivot: this fails on diag[0] = 0 even though
    // such a matrix may have a solution.
    EXPECT_FALSE(path_tridiag_solve(zero_first, above, below, &rhs[0][0], n, 2, &x[0][0]));
    const double d2[2] = {1, 2}, a2[2] = {2, 0}, b2[2] = {0, 1};  // 2 - 1 * 2 / 1 = 0
    EXPECT_FALSE(path_tridiag_solve(d2, a2, b2, &rhs[0][0], 2, 1, &x[0][0]));
    const double one = 2;
    double r1 = 3, x1 = 0;
    // A single equation has no neighbours, so both side arrays may be null: 2 x = 3.
    ASSERT_TRUE(path_tridiag_solve(&one, nullptr, nullptr, &r1, 1, 1, &x1));
    EXPECT_EQ(x1, 1.5);
}

TEST_F(PathKernelTest, CyclicTridiagonalSolve)
{
    // Sizes 1 and 2 are special, because the neighbours coincide there. For n = 1 all three
    // entries fall on one place, 6 + 1 - 1 = 6; for n = 2 above[0] and below[1] add up in A[0][1].
    for (int32_t n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> diag(n), above(n), below(n), rhs(2 * n), x(2 * n);
        for (int i = 0; i < n; ++i) {
            // A diagonal this large outweighs the other entries of its row, which keeps the matrix
            // solvable for all tested sizes.
            diag[i] = 6 + i;
            above[i] = 1 + 0.5 * i;    // last: A[n-1][0]
            below[i] = -1 + 0.25 * i;  // last: A[0][n-1]
            rhs[2 * i] = i + 1;
            rhs[2 * i + 1] = -2.0 * i;
        }
        // Dense matrix by the documented placement (entries on one place add up).
        std::vector<double> A(n * n, 0.0);
        for (int i = 0; i < n; ++i) {
            A[i * n + i] += diag[i];
            A[i * n + (i + 1) % n] += above[i];
            // below[i] belongs to row i + 1 here, whereas in path_tridiag_solve it belongs to row
            // i. Arrays cannot be passed from one solver to the other without a shift.
            A[((i + 1) % n) * n + i] += below[i];
        }
        ASSERT_TRUE(path_cyclic_tridiag_solve(diag.data(), above.data(), below.data(), rhs.data(), n, 2, x.data()));
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 2; ++c) {
                double v = 0;
                for (int j = 0; j < n; ++j)
                    v += A[i * n + j] * x[2 * j + c];
                EXPECT_NEAR(v, rhs[2 * i + c], 1e-12) << i;
            }
        }
        // In place gives the same.
        std::vector<double> y = rhs;
        ASSERT_TRUE(path_cyclic_tridiag_solve(diag.data(), above.data(), below.data(), y.data(), n, 2, y.data()));
        for (int i = 0; i < 2 * n; ++i)
            EXPECT_NEAR(y[i], x[i], 1e-14);
    }
    // Singular: all rows equal.
    const double d[3] = {1, 1, 1}, a[3] = {1, 1, 1}, b[3] = {1, 1, 1}, r[3] = {1, 2, 3};
    double x[3];
    // Equal rows with different right-hand sides have no solution, so failure must be reported
    // although the diagonal has no zero.
    EXPECT_FALSE(path_cyclic_tridiag_solve(d, a, b, r, 3, 1, x));
    const double z[1] = {0};
    EXPECT_FALSE(path_cyclic_tridiag_solve(z, z, z, r, 1, 1, x));
}

// ---------------------------------------------------------------------------
// Bulge and ellipse formulas
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, BulgeFormulas)
{
    for (double d : {0.0, 0.3, 1.0, -0.6, 2.5}) {
        SCOPED_TRACE(d);
        // Over the whole segment the half tangent is the bulge itself.
        EXPECT_NEAR(path_bulge_half_tan(d, 0, 1), d, 1e-15);
        EXPECT_NEAR(path_atan4(path_bulge_half_tan(d, 0, 1)), 4 * std::atan(d), 1e-14);
        // The bulge of the sub-segment [b, c]: a quarter of its sweep, which is
        // phi(c) - phi(b) with phi(t) = 2 atan(d (2t - 1)).
        for (auto [b, c] : {std::pair{0.2, 0.7}, std::pair{0.0, 0.5}, std::pair{0.9, 0.1}}) {
            // For d = 1 and [0, 0.5] the difference is pi / 2, half of the half circle, and the
            // bulge tan(pi / 8) = 0.414. The pair 0.9, 0.1 runs backward and must give the
            // opposite sign.
            const double expected = std::tan((2 * std::atan(d * (2 * c - 1)) - 2 * std::atan(d * (2 * b - 1))) / 4);
            EXPECT_NEAR(path_bulge_half_tan(d, b, c), expected, 1e-14);
        }
        // The ends of the blend are compared exactly, so neighbouring pieces can share a parameter
        // without a rounding gap.
        EXPECT_EQ(path_bulge_param_blend(d, 0, 0.2, 0.8), 0.2);
        EXPECT_EQ(path_bulge_param_blend(d, 1, 0.2, 0.8), 0.8);
        // Symmetric parameters about 1/2 blend to 1/2 at w = 1/2.
        EXPECT_NEAR(path_bulge_param_blend(d, 0.5, 0.2, 0.8), 0.5, 1e-15);
    }
    EXPECT_NEAR(path_atan4(1.0), kPi, 1e-15);
    // Weights that cancel each other (w outside [0, 1]): no division, c0.
    const double w = 1 / (1 - 1 / std::sqrt(2.0));
    // w is about 3.414 here, where (1 - w) + w / sqrt(2) is -2.414 + 2.414. The first parameter,
    // 0.5, is returned instead of a quotient with a vanishing denominator.
    EXPECT_EQ(path_bulge_param_blend(1, w, 0.5, 1.0), 0.5);
}

TEST_F(PathKernelTest, EllipseSplitAngle)
{
    double u = 0;
    // A circle between 0 and pi/2 splits in the middle.
    ASSERT_TRUE(path_ellipse_split_angle(0, kPi / 2, 1.0, &u));
    EXPECT_NEAR(u, kPi / 4, 1e-12);
    // The two junctions of an ellipse quadrant for axis ratio 1/2 lie in
    // [0, pi/4] and [pi/4, pi/2] (values of the formula evaluated separately).
    ASSERT_TRUE(path_ellipse_split_angle(0, kPi / 4, 0.5, &u));
    EXPECT_NEAR(u, 0.38260796692892396, 1e-12);
    ASSERT_TRUE(path_ellipse_split_angle(kPi / 4, kPi / 2, 0.5, &u));
    EXPECT_NEAR(u, 1.0635228839450237, 1e-12);
    ASSERT_TRUE(path_ellipse_split_angle(0, kPi / 4, 0.1, &u));
    EXPECT_NEAR(u, 0.14844983613257057, 1e-12);
    // No junction for this pair.
    EXPECT_FALSE(path_ellipse_split_angle(-2.1938145353255925, 2.084602421623396, 2.293686110740076, &u));
}

// ---------------------------------------------------------------------------
// Offsets
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, OffsetValidRangesOfACircle)
{
    const EllipseSpline circle = ellipse_spline(2, 2);  // counter-clockwise, radius 2
    // The spans belong to the parameters: knots[2] = 0 begins the first quarter and knots[8] = 3
    // the last one, which also holds the end t = 4.
    const PathParam start{0, 2}, end{4, 8};
    struct Case {
        const char* name;
        // The two distances add up. An offset d is regular where 1 + d * curvature is positive:
        // with curvature 1/2 the sum -1 gives 0.5, while -1 - 2 = -3 gives -0.5 along the whole
        // circle.
        double offset, extra;
        size_t ranges;
    };
    const Case cases[] = {
        {"outward", 1.0, 0.0, 1},
        {"inward within the radius", -1.0, 0.0, 1},
        {"inward beyond the radius", -1.0, -2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathList* list = path_list_new();
        const int32_t n = path_offset_valid_ranges(circle.control.data(), 9, 3, circle.knots, c.offset, nullptr, 0,
                                                   start, end, c.extra, list);
        EXPECT_EQ(n, static_cast<int32_t>(c.ranges));
        const auto ranges = take_ranges(list);
        ASSERT_EQ(ranges.size(), c.ranges);
        if (c.ranges == 1) {
            // Exact comparison: an end that needs no trimming must be passed on unchanged.
            EXPECT_EQ(ranges[0].start.t, 0.0);
            EXPECT_EQ(ranges[0].end.t, 4.0);
        }
    }
}

TEST_F(PathKernelTest, OffsetValidRangesOfAnEllipse)
{
    // x = 4 cos, y = sin: curvature 4 at the ends of the major axis, 1/16 at
    // the ends of the minor one. Offset inward by 1/2 breaks down where the
    // curvature exceeds 2, i.e. within theta0 of angles 0 and pi.
    const double a = 4, b = 1;
    const EllipseSpline e = ellipse_spline(a, b);
    // The curvature at angle theta is 4 / (1 + 15 sin^2 theta)^(3/2). Setting it to 2 gives 1 + 15
    // sin^2 theta = cbrt(4), so theta0 is about 0.199.
    const double theta0 = std::asin(std::sqrt((std::cbrt(4.0) - 1) / 15));
    // Each mark holds curvature, parameter and span. They sit at the curvature extremes, so
    // between two neighbours the curvature rises or falls steadily and crosses the limit 2 at most
    // once.
    const PathMark marks[] = {{4, 0, 2}, {1.0 / 16, 1, 4}, {4, 2, 6}, {1.0 / 16, 3, 8}, {4, 4, 8}};

    PathList* list = path_list_new();
    // -0.3 and the extra -0.2 make up the offset of -0.5. The curve breaks down around angles 0
    // and pi, which leaves one range around each end of the minor axis.
    EXPECT_EQ(path_offset_valid_ranges(e.control.data(), 9, 3, e.knots, -0.3, marks, 5, {0, 2}, {4, 8}, -0.2, list), 2);
    auto ranges = take_ranges(list);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_NEAR(ellipse_angle_at(e, a, b, ranges[0].start.t), theta0, 1e-6);
    EXPECT_NEAR(ellipse_angle_at(e, a, b, ranges[0].end.t), kPi - theta0, 1e-6);
    EXPECT_NEAR(ellipse_angle_at(e, a, b, ranges[1].start.t), kPi + theta0, 1e-6);
    EXPECT_NEAR(ellipse_angle_at(e, a, b, ranges[1].end.t), 2 * kPi - theta0, 1e-6);
    for (const PathParamRange& r : ranges) {
        EXPECT_LT(r.start.t, r.end.t);
        // The reported spans must fit the reported parameters, since later evaluation starts from
        // them.
        EXPECT_LE(e.knots[r.start.span], r.start.t);
        EXPECT_LE(e.knots[r.end.span], r.end.t);
    }

    // A stretch that starts broken and ends regular, and one the other way round,
    // without marks in between.
    list = path_list_new();
    // One quarter, where the curvature falls from 4 to 1/16: the two ends differ in validity,
    // which is enough to locate the crossing without marks. The regular end is kept exactly.
    path_offset_valid_ranges(e.control.data(), 9, 3, e.knots, -0.5, nullptr, 0, {0, 2}, {1, 3}, 0, list);
    ranges = take_ranges(list);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_NEAR(ellipse_angle_at(e, a, b, ranges[0].start.t), theta0, 1e-6);
    EXPECT_EQ(ranges[0].end.t, 1.0);

    list = path_list_new();
    path_offset_valid_ranges(e.control.data(), 9, 3, e.knots, -0.5, nullptr, 0, {1, 4}, {2, 5}, 0, list);
    ranges = take_ranges(list);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start.t, 1.0);
    EXPECT_NEAR(ellipse_angle_at(e, a, b, ranges[0].end.t), kPi - theta0, 1e-6);

    // Marks outside [start, end] are passed over.
    list = path_list_new();
    // Of the five marks just the one at t = 1 lies inside, and the curve is regular there. Using
    // the marks at 0 or 2, where the curvature is 4, would wrongly trim the range.
    path_offset_valid_ranges(e.control.data(), 9, 3, e.knots, -0.5, marks, 5, {0.5, 2}, {1.5, 4}, 0, list);
    ranges = take_ranges(list);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start.t, 0.5);
    EXPECT_EQ(ranges[0].end.t, 1.5);

    // Without a list to receive the ranges the result is 0, although this offset does have valid
    // ranges.
    EXPECT_EQ(path_offset_valid_ranges(e.control.data(), 9, 3, e.knots, -0.5, marks, 5, {0, 2}, {4, 8}, 0, nullptr), 0);
}

TEST_F(PathKernelTest, OffsetVertex)
{
    const PathPoint o{0, 0}, ux{1, 0}, uy{0, 1}, back{-1, 0};
    PathPoint p;
    // The arguments are the directions arriving at and leaving the vertex. A positive distance
    // moves to the right of travel: the line along x goes to y = -1, the one along y to x = 1, and
    // they meet at (1, -1).
    ASSERT_TRUE(path_offset_vertex(o, &ux, &uy, 1, &p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, -1.0);
    // When the path turns straight back, the two offset lines are parallel on opposite sides and
    // have no common point.
    EXPECT_FALSE(path_offset_vertex(o, &ux, &back, 1, &p));
    ASSERT_TRUE(path_offset_vertex(o, &ux, &ux, 2, &p));  // straight on
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, -2.0);
    // A null direction stands for a missing neighbour, as at the end of an open path: the vertex
    // moves at right angles to the other direction, and with both missing it stays where it is.
    ASSERT_TRUE(path_offset_vertex({1, 1}, nullptr, &uy, 1, &p));
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.y, 1.0);
    ASSERT_TRUE(path_offset_vertex({1, 1}, &uy, nullptr, -1, &p));
    EXPECT_EQ(p.x, 0.0);
    ASSERT_TRUE(path_offset_vertex({1, 1}, nullptr, nullptr, 1, &p));
    EXPECT_EQ(p.x, 1.0);
}

TEST_F(PathKernelTest, OffsetVertices)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> points;
        double r;
        int32_t result;
        std::vector<PathPoint> expected;  // out[0 .. result] (or all n when result == n)
    };
    const Case cases[] = {
        {"square outward", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1, 4, {{0, -1}, {3, -1}, {3, 3}, {0, 3}}},
        {"square inward", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, -0.5, 4, {{0, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0, 1.5}}},
        {"reversal", {{0, 0}, {1, 0}, {0, 0}}, 1, 1, {{0, -1}, {1, -1}}},
        {"narrow u inside folds", {{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}}, -1, 2, {{0, 1}, {9, 1}, {9, -0.5}}},
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, 1, 4, {{0, -1}, {2, -1}, {2, -1}, {2, 1}}},
        {"repeated first vertex", {{0, 0}, {0, 0}, {1, 0}}, 1, 3, {{0, -1}, {0, -1}, {1, -1}}},
        {"repeated last vertex", {{0, 0}, {1, 0}, {1, 0}}, 1, 3, {{0, -1}, {1, -1}, {1, -1}}},
        {"no length at all", {{2, 2}, {2, 2}}, 1, 0, {}},
        {"one point", {{2, 2}}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = static_cast<int32_t>(c.points.size());
        // The value 99 lies far from the expected coordinates, so an entry the call failed to
        // write shows up in the comparison.
        std::vector<PathPoint> out(n, PathPoint{99, 99});
        EXPECT_EQ(path_offset_vertices(c.points.data(), n, c.r, out.data()), c.result);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-12) << i;
            EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-12) << i;
        }
    }
    // Reversed input offset to the other side gives the same points reversed.
    const std::vector<PathPoint> pts{{0, 0}, {3, 1}, {4, 4}, {1, 6}};
    std::vector<PathPoint> fwd(4), rev_in(pts.rbegin(), pts.rend()), rev(4);
    ASSERT_EQ(path_offset_vertices(pts.data(), 4, 0.7, fwd.data()), 4);
    // Reversing the direction of travel swaps right and left, so the sign of the distance has to
    // change for the same side to be meant.
    ASSERT_EQ(path_offset_vertices(rev_in.data(), 4, -0.7, rev.data()), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(fwd[i].x, rev[3 - i].x, 1e-12);
        EXPECT_NEAR(fwd[i].y, rev[3 - i].y, 1e-12);
    }
}

// ---------------------------------------------------------------------------
// Records and small helpers
// ---------------------------------------------------------------------------

TEST_F(PathKernelTest, MarksBoxSizeAndArrayHelpers)
{
    // The arguments come as parameter, span, value, while the braced marks in the ellipse test
    // start with the value. The record is allocated and must be released with path_mem_free.
    PathMark* m = path_mark_new(1.5, 4, -0.25);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->t, 1.5);
    EXPECT_EQ(m->span, 4);
    EXPECT_EQ(m->value, -0.25);
    path_mem_free(m);

    const PathBox box{1, -2, 4, 3};
    // The size is width plus height, 3 + 5 = 8, not the diagonal; a null box counts as 0.
    EXPECT_EQ(path_box_size(&box), 8.0);
    EXPECT_EQ(path_box_size(nullptr), 0.0);

    double a[4] = {1, 2, 3, 4}, b[4] = {10, 20, 30, 40}, o[4];
    // The source comes before the destination, unlike in memcpy.
    path_vec_copy(a, o, 4);
    EXPECT_EQ(o[3], 4.0);
    path_vec_zero(o, 2);
    EXPECT_EQ(o[1], 0.0);
    // Zeroing two entries must leave the third as the copy left it.
    EXPECT_EQ(o[2], 3.0);
    path_vec_add(a, b, o, 4);
    EXPECT_EQ(o[2], 33.0);
    path_vec_scale(2, a, o, 4);
    EXPECT_EQ(o[3], 8.0);
    path_vec_axpy(2, a, b, o, 4);
    // Computes s * a + b: 2 * 1 + 10 = 12.
    EXPECT_EQ(o[0], 12.0);
    path_vec_axpy(-1, a, a, a, 4);  // in place
    EXPECT_EQ(a[3], 0.0);
    const double pts[6] = {0, 0, 1, 2, 4, 3};
    double diff[4];
    // Three points of dimension 2 give two differences, (1, 2) and (3, 1), so the output needs one
    // point less than the input.
    path_vec_diff(pts, 3, 2, diff);
    EXPECT_EQ(diff[0], 1.0);
    EXPECT_EQ(diff[1], 2.0);
    EXPECT_EQ(diff[2], 3.0);
    EXPECT_EQ(diff[3], 1.0);
    EXPECT_EQ(path_dmin(2, -1), -1.0);
    EXPECT_EQ(path_dmax(2, -1), 2.0);
    const double p[2] = {1, 2}, q[2] = {1.05, 1.98};
    // The coordinates differ by 0.05 and 0.02, and the distance is about 0.054. That 0.051 is
    // accepted shows that the tolerance applies to single coordinates, not to the distance.
    EXPECT_TRUE(path_vec_near(p, q, 2, 0.051));
    EXPECT_FALSE(path_vec_near(p, q, 2, 0.04));
}
