/*
 * Fits cubic splines through points, evaluates the result at the knots where those points must
 * lie, and compares. fit_open and fit_closed size the arrays, run the interpolation and pack its
 * output through to_body into a Fitted, which eval then reads. With order 4, point i belongs to
 * knots[i + 3] and the curve runs from knots[3] to knots[count]; the evaluation loops depend on
 * this indexing. Checks of bare knot vectors, given knots and refused arguments call the
 * interpolation functions directly. The only shared data is a constant point list, so the tests do
 * not depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

class SplineInterpTest : public path_test::PathFixture {};

// A fitted spline as the constructors hold it: homogeneous control points
// with weight 1 and the knot vector.
struct Fitted {
    // Three doubles per control point, x, y and weight, so point i starts at index 3 * i.
    std::vector<double> control;
    // Holds count + 4 values, because a cubic has order 4.
    std::vector<double> knots;
    int32_t count = 0;
};

// The count is taken from ctrl, so ctrl must already have its final size, and knots must hold four
// values more.
Fitted to_body(const std::vector<PathPoint>& ctrl, const std::vector<double>& knots)
{
    Fitted f;
    f.count = static_cast<int32_t>(ctrl.size());
    f.control = path_test::weight_one_control(ctrl);
    f.knots = knots;
    return f;
}

// Point and derivatives 1, 2 at t.
bool eval(const Fitted& f, double t, PathPoint* out)
{
    // The span is given as 0 whatever t is, so callers pass just the parameter value.
    PathParam p{t, 0};
    // Order 4, offset 0 and two derivatives: out must have room for three points, the position in
    // out[0] and the derivatives in out[1] and out[2].
    return path_spline_derivs_at(f.control.data(), f.count, 4, f.knots.data(), 0.0, &p, 2, out);
}

bool fit_open(const std::vector<PathPoint>& q, int32_t knot_type, const PathPoint* sv, int32_t st, const PathPoint* ev,
              int32_t et, Fitted* out)
{
    // An open cubic needs two control points more than it has points, one for each end condition:
    // 3 points give 5 control points and 9 knots.
    const int32_t n = static_cast<int32_t>(q.size()) + 2;
    std::vector<PathPoint> ctrl(n);
    // The knots start as zeros, so this helper suits the knot types that are computed. Given knots
    // must be filled in before the call, as GivenKnotsAreUsedUnchanged does directly.
    std::vector<double> knots(n + 4, 0.0);
    // On refusal the function returns before writing to out, so the caller's Fitted keeps its
    // former content.
    if (!path_interp_cubic(q.data(), n, knot_type, sv, st, ev, et, ctrl.data(), knots.data()))
        return false;
    *out = to_body(ctrl, knots);
    return true;
}

bool fit_closed(const std::vector<PathPoint>& q, int32_t knot_type, Fitted* out)
{
    // A closed curve through m points has m spans, the last leading back to the start, and a cubic
    // with m spans needs m + 3 control points: 4 points give 7 control points and 11 knots.
    const int32_t n = static_cast<int32_t>(q.size()) + 3;
    std::vector<PathPoint> ctrl(n);
    std::vector<double> knots(n + 4, 0.0);
    if (!path_interp_closed(q.data(), n, knot_type, ctrl.data(), knots.data()))
        return false;
    *out = to_body(ctrl, knots);
    return true;
}

void expect_point(const PathPoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// The first and last chords are both (1, 2), and the end direction checks rely on that.
// Neighbouring points also differ, as chord-based knots require, so edits here must keep both
// properties.
const std::vector<PathPoint> kWave = {{0, 0}, {1, 2}, {3, 2.5}, {4, 0.5}, {6, 1}, {7, 3}};

}  // namespace

TEST_F(SplineInterpTest, ChordKnotsThroughThreePoints)
{
    // Both chords have length sqrt(2). Scaled so that the range ends at 2, the number of chords,
    // they put the inner knot at 1.
    const std::vector<PathPoint> q = {{0, 0}, {1, 1}, {2, 0}};
    Fitted f;
    ASSERT_TRUE(fit_open(q, PATH_KNOTS_CHORD, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE, &f));
    const std::vector<double> expected = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    // The sizes must agree before the loop indexes both vectors.
    ASSERT_EQ(f.knots.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(f.knots[i], expected[i], 1e-15) << "knot " << i;
    for (int32_t i = 0; i < 3; ++i) {
        PathPoint d[3];
        // The three points are reached at knots 3, 4 and 5, that is at t = 0, 1 and 2.
        ASSERT_TRUE(eval(f, f.knots[i + 3], d));
        expect_point(d[0], q[i].x, q[i].y);
    }
}

TEST_F(SplineInterpTest, TwoPointsGiveTheStraightSegment)
{
    // Two points give 4 control points and 8 knots, so the whole curve is a single Bezier piece.
    const std::vector<PathPoint> q = {{1, 2}, {4, 8}};
    Fitted f;
    ASSERT_TRUE(fit_open(q, PATH_KNOTS_CENTRIPETAL, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE, &f));
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    for (std::size_t i = 0; i < knots.size(); ++i)
        EXPECT_DOUBLE_EQ(f.knots[i], knots[i]);
    // A straight piece run at constant speed has its inner control points at thirds of the
    // segment: (1, 2) + (3, 6) / 3 = (2, 4), then (3, 6).
    const double xs[4] = {1, 2, 3, 4}, ys[4] = {2, 4, 6, 8};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.control[3 * i], xs[i], 1e-12);
        EXPECT_NEAR(f.control[3 * i + 1], ys[i], 1e-12);
    }
}

TEST_F(SplineInterpTest, KnotVectors)
{
    // Three points mean 5 control points and 5 + 4 = 9 knots; k is overwritten by the successive
    // calls.
    std::vector<double> k(9);
    const std::vector<PathPoint> q = {{0, 0}, {1, 0}, {3, 0}};
    ASSERT_TRUE(path_interp_knots(q.data(), 5, PATH_KNOTS_UNIFORM, k.data()));
    // Uniform knots run from -3 to 5, so the range from k[3] to k[5] is still 0 to 2, as with the
    // clamped knots below.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(k[i], i - 3.0);
    ASSERT_TRUE(path_interp_knots(q.data(), 5, PATH_KNOTS_CLAMPED, k.data()));
    const double clamped[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(k[i], clamped[i]);
    // Centripetal: square roots of the chords 1 and 2, scaled to end at 2.
    ASSERT_TRUE(path_interp_knots(q.data(), 5, PATH_KNOTS_CENTRIPETAL, k.data()));
    // The unscaled parameters are 0, 1 and 1 + sqrt(2), about 2.414. Multiplying by s, about
    // 0.828, moves the last to 2 and the middle one to s itself.
    const double s = 2.0 / (1.0 + std::sqrt(2.0));
    EXPECT_NEAR(k[4], s, 1e-15);
    EXPECT_NEAR(k[5], 2.0, 1e-15);
    // Compared exactly: the end knots of a clamped vector must be one repeated value, with not
    // even a rounding difference between them.
    EXPECT_EQ(k[8], k[5]);

    // Here the order is 3, so 4 control points take 7 knots and the range runs from index 2 to
    // index 4, from 0 to 2 in both vectors.
    std::vector<double> u(7), c(7);
    path_knots_uniform(4, 3, u.data());
    path_knots_clamped(4, 3, c.data());
    const double ue[7] = {-2, -1, 0, 1, 2, 3, 4}, ce[7] = {0, 0, 0, 1, 2, 2, 2};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(u[i], ue[i]);
        EXPECT_DOUBLE_EQ(c[i], ce[i]);
    }
    EXPECT_FALSE(path_interp_knots(q.data(), 5, 7, k.data()));
    // Closed knots refuse the given type, although open interpolation accepts it.
    EXPECT_FALSE(path_interp_closed_knots(q.data(), 6, PATH_KNOTS_GIVEN, k.data()));
}

// Every knot type with every end condition passes through the points.
TEST_F(SplineInterpTest, OpenInterpolationPassesThroughThePoints)
{
    // ev is perpendicular to the last chord of kWave: 1 * 2 + 2 * (-1) = 0.
    const PathPoint sv{1, 1}, ev{2, -1};
    const int32_t knot_types[] = {PATH_KNOTS_CENTRIPETAL, PATH_KNOTS_UNIFORM, PATH_KNOTS_CLAMPED, PATH_KNOTS_CHORD};
    const int32_t end_types[] = {PATH_END_ESTIMATE, PATH_END_VECTOR, PATH_END_DIRECTION};
    for (int32_t kt : knot_types) {
        for (int32_t et : end_types) {
            SCOPED_TRACE(testing::Message() << "knots " << kt << " ends " << et);
            Fitted f;
            ASSERT_TRUE(fit_open(kWave, kt, &sv, et, &ev, et, &f));
            for (std::size_t i = 0; i < kWave.size(); ++i) {
                PathPoint d[3];
                ASSERT_TRUE(eval(f, f.knots[i + 3], d));
                expect_point(d[0], kWave[i].x, kWave[i].y, 1e-9);
            }
            PathPoint d0[3], d1[3];
            ASSERT_TRUE(eval(f, f.knots[3], d0));
            // The end of the range is knots[count], here knots[8], not the last array element:
            // uniform knots continue beyond it.
            ASSERT_TRUE(eval(f, f.knots[f.count], d1));
            if (et == PATH_END_VECTOR) {
                // The given vectors are the end derivatives.
                expect_point(d0[1], sv.x, sv.y, 1e-9);
                expect_point(d1[1], ev.x, ev.y, 1e-9);
            } else if (et == PATH_END_DIRECTION) {
                // First chord (1, 2) projected on (1, 1): (1.5, 1.5); last chord (1, 2) on (2, -1): 0.
                expect_point(d0[1], 1.5, 1.5, 1e-9);
                // A direction at right angles to the chord is accepted and gives a zero end
                // derivative; what is refused is a direction vector of zero length. The expected
                // values are the same for all four knot types, so the projected chord is not
                // divided by the knot step.
                expect_point(d1[1], 0.0, 0.0, 1e-9);
            }
        }
    }
}

TEST_F(SplineInterpTest, EstimatedEndIsTheParabolaDerivative)
{
    Fitted f;
    ASSERT_TRUE(fit_open(kWave, PATH_KNOTS_CHORD, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE, &f));
    PathPoint expected{};
    // The estimate uses the first three points with their own knots, and the derivative is taken
    // at the first of the three parameters.
    ASSERT_TRUE(path_parabola_deriv(kWave[0], kWave[1], kWave[2], f.knots[3], f.knots[4], f.knots[5], &expected));
    PathPoint d[3];
    ASSERT_TRUE(eval(f, f.knots[3], d));
    expect_point(d[1], expected.x, expected.y, 1e-9);
    // A parabola through points of a parabola gives its exact derivative.
    PathPoint v{};
    // The points lie on (t, t^2), whose derivative at t = 0 is (1, 0).
    ASSERT_TRUE(path_parabola_deriv({0, 0}, {1, 1}, {2, 4}, 0, 1, 2, &v));
    expect_point(v, 1.0, 0.0, 1e-15);
    // At the far end of (t^2, t): the points taken from that end inward.
    ASSERT_TRUE(path_parabola_deriv({4, 2}, {1, 1}, {0, 0}, 2, 1, 0, &v));
    // Descending parameters do not flip the sign: (2t, 1) at t = 2 is (4, 1), still in the
    // direction of growing t.
    expect_point(v, 4.0, 1.0, 1e-15);
    // Two equal parameters leave no parabola to fit, whether the first pair or the last pair
    // coincides.
    EXPECT_FALSE(path_parabola_deriv({0, 0}, {1, 1}, {2, 4}, 0, 0, 2, &v));
    EXPECT_FALSE(path_parabola_deriv({0, 0}, {1, 1}, {2, 4}, 0, 1, 1, &v));
}

TEST_F(SplineInterpTest, MovedPointsMoveTheControlPoints)
{
    Fitted a, b;
    std::vector<PathPoint> moved = kWave;
    for (PathPoint& p : moved) {
        p.x += 100.0;
        p.y -= 50.0;
    }
    ASSERT_TRUE(fit_open(kWave, PATH_KNOTS_CENTRIPETAL, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE, &a));
    ASSERT_TRUE(fit_open(moved, PATH_KNOTS_CENTRIPETAL, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE, &b));
    // A shift leaves the chord lengths, and so the knots, unchanged. The control points must then
    // shift by the same (100, -50).
    for (int32_t i = 0; i < a.count; ++i) {
        EXPECT_NEAR(b.control[3 * i], a.control[3 * i] + 100.0, 1e-9);
        EXPECT_NEAR(b.control[3 * i + 1], a.control[3 * i + 1] - 50.0, 1e-9);
    }
    for (std::size_t i = 0; i < a.knots.size(); ++i)
        EXPECT_NEAR(a.knots[i], b.knots[i], 1e-12);
}

TEST_F(SplineInterpTest, GivenKnotsAreUsedUnchanged)
{
    const std::vector<PathPoint> q = {{0, 0}, {1, 1}, {2, 0}};
    std::vector<PathPoint> ctrl(5);
    // The inner knot is deliberately uneven: chord-based knots would put the middle of these
    // symmetric points halfway, not at 0.3.
    std::vector<double> knots = {0, 0, 0, 0, 0.3, 1, 1, 1, 1};
    ASSERT_TRUE(path_interp_cubic(q.data(), 5, PATH_KNOTS_GIVEN, nullptr, PATH_END_ESTIMATE, nullptr, PATH_END_ESTIMATE,
                                  ctrl.data(), knots.data()));
    EXPECT_DOUBLE_EQ(knots[4], 0.3);
    const Fitted f = to_body(ctrl, knots);
    PathPoint d[3];
    ASSERT_TRUE(eval(f, 0.3, d));
    expect_point(d[0], 1.0, 1.0);
}

TEST_F(SplineInterpTest, RefusedInput)
{
    std::vector<PathPoint> ctrl(6);
    std::vector<double> knots(10);
    // Repeated consecutive points with chord-based knots.
    const std::vector<PathPoint> repeated = {{0, 0}, {1, 1}, {1, 1}, {2, 0}};
    // A repeated point makes a chord of length 0, so two neighbouring knots would coincide. Four
    // points give the 6 passed as the control point count.
    EXPECT_FALSE(
        path_interp_cubic(repeated.data(), 6, PATH_KNOTS_CHORD, nullptr, 0, nullptr, 0, ctrl.data(), knots.data()));
    EXPECT_FALSE(path_interp_cubic(repeated.data(), 6, PATH_KNOTS_CENTRIPETAL, nullptr, 0, nullptr, 0, ctrl.data(),
                                   knots.data()));
    std::vector<PathPoint> cctrl(7);
    std::vector<double> cknots(11);
    EXPECT_FALSE(path_interp_closed(repeated.data(), 7, PATH_KNOTS_CHORD, cctrl.data(), cknots.data()));

    const std::vector<PathPoint> q = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    // Unknown knot and end types, missing vectors, a direction of no length.
    EXPECT_FALSE(path_interp_cubic(q.data(), 6, 5, nullptr, 0, nullptr, 0, ctrl.data(), knots.data()));
    EXPECT_FALSE(path_interp_cubic(q.data(), 6, 0, nullptr, 3, nullptr, 0, ctrl.data(), knots.data()));
    // The start asks for a given vector but passes null.
    EXPECT_FALSE(path_interp_cubic(q.data(), 6, 0, nullptr, PATH_END_VECTOR, nullptr, 0, ctrl.data(), knots.data()));
    const PathPoint zero{0, 0};
    EXPECT_FALSE(path_interp_cubic(q.data(), 6, 0, &zero, PATH_END_DIRECTION, nullptr, 0, ctrl.data(), knots.data()));
    // Too few points, null arrays.
    EXPECT_FALSE(path_interp_cubic(q.data(), 3, 0, nullptr, 0, nullptr, 0, ctrl.data(), knots.data()));
    EXPECT_FALSE(path_interp_cubic(nullptr, 6, 0, nullptr, 0, nullptr, 0, ctrl.data(), knots.data()));
    // The number passed counts control points, so 4 stands for one point here, just as 3 does in
    // the open case. Two points are enough, as ClosedThroughTwoPointsAndManyPoints shows.
    EXPECT_FALSE(path_interp_closed(q.data(), 4, 0, cctrl.data(), cknots.data()));
    EXPECT_FALSE(path_interp_closed(q.data(), 7, PATH_KNOTS_GIVEN, cctrl.data(), cknots.data()));
}

// Closed interpolation of a square's corners for every knot type: through all
// four corners, back at the start, with tangent and curvature continuous there.
TEST_F(SplineInterpTest, ClosedSquare)
{
    // The first corner is not repeated at the end; the closing side comes from the extra span.
    const std::vector<PathPoint> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int32_t kt : {PATH_KNOTS_CENTRIPETAL, PATH_KNOTS_UNIFORM, PATH_KNOTS_CLAMPED, PATH_KNOTS_CHORD}) {
        SCOPED_TRACE(testing::Message() << "knots " << kt);
        Fitted f;
        ASSERT_TRUE(fit_closed(square, kt, &f));
        ASSERT_EQ(f.count, 7);
        for (std::size_t i = 0; i < square.size(); ++i) {
            PathPoint d[3];
            ASSERT_TRUE(eval(f, f.knots[i + 3], d));
            expect_point(d[0], square[i].x, square[i].y, 1e-9);
        }
        PathPoint s[3], e[3];
        ASSERT_TRUE(eval(f, f.knots[3], s));
        // The last corner lies at knots[6], and the span from there to knots[7] leads back to the
        // first one.
        ASSERT_TRUE(eval(f, f.knots[f.count], e));
        expect_point(e[0], s[0].x, s[0].y, 1e-9);
        expect_point(e[1], s[1].x, s[1].y, 1e-9);
        // Whole derivative vectors are compared, which is stricter than equal tangent direction
        // and curvature. The second derivative gets a wider tolerance because rounding errors grow
        // with differentiation.
        expect_point(e[2], s[2].x, s[2].y, 1e-8);
    }
}

TEST_F(SplineInterpTest, ClosedThroughTwoPointsAndManyPoints)
{
    Fitted f;
    ASSERT_TRUE(fit_closed({{0, 0}, {4, 0}}, PATH_KNOTS_CHORD, &f));
    PathPoint d[3];
    // Two points give two spans, out and back: the range is knots[3] to knots[5], with the far
    // point at knots[4].
    ASSERT_TRUE(eval(f, f.knots[4], d));
    expect_point(d[0], 4.0, 0.0);

    // Twelve points on an ellipse with half axes 5 and 3, 30 degrees apart; i = 3 gives (0, 3).
    // The loop stops at 11 because i = 12 would repeat the first point.
    std::vector<PathPoint> ring;
    for (int32_t i = 0; i < 12; ++i)
        ring.push_back({5.0 * std::cos(i * M_PI / 6), 3.0 * std::sin(i * M_PI / 6)});
    ASSERT_TRUE(fit_closed(ring, PATH_KNOTS_CENTRIPETAL, &f));
    for (std::size_t i = 0; i < ring.size(); ++i) {
        ASSERT_TRUE(eval(f, f.knots[i + 3], d));
        expect_point(d[0], ring[i].x, ring[i].y, 1e-9);
    }
}
