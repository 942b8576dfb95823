/*
 * Checks the evaluation of rational splines, their offset curves and the Bezier routines on
 * homogeneous control points. A table of independently computed rows is matched by name to splines
 * built here, whose Cartesian points and weights are first turned into homogeneous triples. The
 * remaining tests use small nets with results known in closed form, such as circles, and cover
 * failing input, behaviour at knots, splitting and list copying. A parameter travels as a pair of
 * t and span: evaluation takes the span as a hint and corrects it, while the curvature routine
 * needs it located beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathRational.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

class SplineEvalTest : public path_test::PathFixture {};

// The splines of the reference table; keep in step with CASES in
// tests/data/spline_eval_reference.py.
struct SplineCase {
    int32_t order;
    // There must be as many knots as points plus order. The curve is defined from knots[order - 1]
    // to knots[points.size()], which is narrower than the whole array when the ends are not
    // clamped.
    std::vector<double> knots;
    std::vector<PathPoint> points;  // Cartesian control points
    std::vector<double> weights;
    // Signed distance: positive values move the curve to the right of its direction, and 0 means
    // the curve itself.
    double offset;
};

std::map<std::string, SplineCase> reference_splines()
{
    // The wave and rat nets each serve a plain case and an offset case, so those pairs differ in
    // the distance alone.
    const std::vector<PathPoint> wave = {{0, 0}, {1, 2}, {3, 3}, {4, 0}, {6, -1}, {7, 2}};
    const std::vector<PathPoint> rat = {{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, 0}};
    const std::vector<double> rat_w = {1, 2, 0.5, 1.5, 1};
    // The names are the keys used by the rows of kReference. The middle weight sqrt(0.5) of the
    // arc is the cosine of 45 degrees, which makes that quadratic an exact quarter circle.
    return {
        {"cubic_clamped", {4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, wave, {1, 1, 1, 1, 1, 1}, 0.0}},
        {"quadratic_uniform_unclamped",
         {3, {-2, -1, 0, 1, 2, 3, 4}, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {1, 1, 1, 1}, 0.0}},
        {"linear_polyline", {2, {0, 0, 1, 2, 2}, {{0, 0}, {3, 4}, {5, 4}}, {1, 1, 1}, 0.0}},
        {"quadratic_double_knot",
         {3, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 3}}, {1, 1, 1, 1, 1}, 0.0}},
        {"rational_cubic", {4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, rat, rat_w, 0.0}},
        {"rational_quadratic_arc", {3, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1}, 0.0}},
        {"rational_cubic_offset", {4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, rat, rat_w, 0.25}},
        {"cubic_clamped_offset", {4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, wave, {1, 1, 1, 1, 1, 1}, -0.5}},
    };
}

// Multiplies x and y by the weight and appends the weight, the layout the evaluation routines
// read. The point (1, 2) with weight 2 becomes 2, 4, 2.
std::vector<double> homogeneous(const SplineCase& c)
{
    std::vector<double> h;
    for (std::size_t i = 0; i < c.points.size(); ++i)
        h.insert(h.end(), {c.points[i].x * c.weights[i], c.points[i].y * c.weights[i], c.weights[i]});
    return h;
}

// Point, first and second derivative of the (offset) curve, as evaluated by
// scipy.interpolate.BSpline on the homogeneous coordinates
// (tests/data/spline_eval_reference.py).
struct ReferenceRow {
    const char* spline;
    double t;
    PathPoint p, d1, d2;
};

// For offset cases the values belong to the offset curve, not to its base. At t = 0 of the
// rational cubic the derivative is (12, 24), whose unit normal to the right is (0.894, -0.447). A
// distance of 0.25 moves the start from (0, 0) to (0.2236, -0.1118), as the offset row states.
const ReferenceRow kReference[] = {
    {"cubic_clamped", 0.0, {0.0, 0.0}, {3.0, 6.0}, {0.0, -9.0}},
    {"cubic_clamped",
     0.3,
     {0.8910000000000001, 1.4152500000000001},
     {2.91, 3.5025000000000004},
     {-0.5999999999999993, -7.65}},
    {"cubic_clamped",
     1.0,
     {2.666666666666667, 2.2500000000000004},
     {2.0000000000000004, -0.7500000000000001},
     {-2.0000000000000004, -4.500000000000001}},
    {"cubic_clamped",
     1.7,
     {3.8053333333333335, 0.9655000000000002},
     {1.5799999999999998, -2.4299999999999997},
     {0.7999999999999998, -0.30000000000000016}},
    {"cubic_clamped", 2.5, {5.541666666666666, -0.28125}, {2.75, 0.9375}, {1.0, 11.25}},
    {"cubic_clamped", 3.0, {7.0, 2.0}, {3.0, 9.0}, {0.0, 21.0}},
    {"quadratic_uniform_unclamped", 0.0, {0.5, 0.5}, {1.0, 1.0}, {0.0, -2.0}},
    {"quadratic_uniform_unclamped", 0.5, {1.0, 0.75}, {1.0, 0.0}, {0.0, -2.0}},
    {"quadratic_uniform_unclamped", 1.0, {1.5, 0.5}, {1.0, -1.0}, {0.0, 2.0}},
    {"quadratic_uniform_unclamped",
     1.9,
     {2.4000000000000004, 0.4099999999999999},
     {1.0, 0.7999999999999998},
     {0.0, 2.0}},
    {"quadratic_uniform_unclamped", 2.0, {2.5, 0.5}, {1.0, 1.0}, {0.0, 2.0}},
    {"linear_polyline", 0.0, {0.0, 0.0}, {3.0, 4.0}, {0.0, 0.0}},
    {"linear_polyline", 0.25, {0.75, 1.0}, {3.0, 4.0}, {0.0, 0.0}},
    {"linear_polyline", 1.0, {3.0, 4.0}, {2.0, 0.0}, {0.0, 0.0}},
    {"linear_polyline", 1.5, {4.0, 4.0}, {2.0, 0.0}, {0.0, 0.0}},
    {"linear_polyline", 2.0, {5.0, 4.0}, {2.0, 0.0}, {0.0, 0.0}},
    {"quadratic_double_knot", 0.0, {0.0, 0.0}, {2.0, 4.0}, {0.0, -4.0}},
    {"quadratic_double_knot", 0.4, {0.8, 1.28}, {2.0, 2.4}, {0.0, -4.0}},
    {"quadratic_double_knot", 1.0, {2.0, 2.0}, {2.0, -2.0}, {0.0, 6.0}},
    {"quadratic_double_knot", 1.6, {3.2, 1.8800000000000001}, {2.0, 1.6000000000000005}, {0.0, 6.0}},
    {"quadratic_double_knot", 2.0, {4.0, 3.0}, {2.0, 4.0}, {0.0, 6.0}},
    {"rational_cubic", 0.0, {0.0, 0.0}, {12.0, 24.0}, {-204.0, -438.0}},
    {"rational_cubic",
     0.2,
     {0.9470899470899472, 1.5238095238095237},
     {2.376753170403964, 1.152683295540438},
     {-4.26286524800004, -29.67342139677741}},
    {"rational_cubic",
     0.5,
     {1.8888888888888888, 1.0},
     {4.592592592592592, -2.6666666666666665},
     {4.9382716049382696, 17.77777777777778}},
    {"rational_cubic",
     0.75,
     {2.896103896103896, 0.7402597402597403},
     {3.165457918704672, -0.5019396188227357},
     {-3.3485071177768093, -5.489162886363089}},
    {"rational_cubic", 1.0, {4.0, 0.0}, {9.0, -9.0}, {96.0, -114.0}},
    {"rational_quadratic_arc", 0.0, {1.0, 0.0}, {0.0, 1.4142135623730951}, {-2.0, 0.8284271247461898}},
    {"rational_quadratic_arc",
     0.3,
     {0.8973756499953727, 0.4412674277525846},
     {-0.7115817135431409, 1.4470954857643172},
     {-2.52368787629422, -0.7608488877219751}},
    {"rational_quadratic_arc",
     0.5,
     {0.7071067811865475, 0.7071067811865475},
     {-1.17157287525381, 1.17157287525381},
     {-1.9411254969542813, -1.9411254969542813}},
    {"rational_quadratic_arc", 1.0, {0.0, 1.0}, {-1.4142135623730951, 0.0}, {0.8284271247461898, -2.0}},
    {"rational_cubic_offset",
     0.0,
     {0.22360679774997896, -0.11180339887498948},
     {11.944098300562505, 23.88819660112501},
     {-205.00623058987492, -439.8727069311561}},
    {"rational_cubic_offset",
     0.2,
     {1.0561827003578297, 1.298867817617824},
     {0.26156284959736187, 0.12685336080296117},
     {-32.563099602369306, -18.830582575618973}},
    {"rational_cubic_offset",
     0.5,
     {1.763355009542263, 0.7838027633474776},
     {5.319419100249321, -3.08869496143509},
     {5.063493402906091, 20.9723841771649}},
    {"rational_cubic_offset",
     0.75,
     {2.856951120176549, 0.49334465336308475},
     {2.7073876979653106, -0.42930444315562477},
     {-11.500620890035588, -3.325333666986528}},
    {"rational_cubic_offset",
     1.0,
     {3.823223304703363, -0.1767766952966369},
     {8.823223304703363, -8.823223304703363},
     {98.2391714737574, -115.88561808316413}},
    {"cubic_clamped_offset",
     0.3,
     {0.5064172685909869, 1.734774838943677},
     {3.220655047913274, 3.8764069777719046},
     {0.3089574223452154, -7.295547614470546}},
    {"cubic_clamped_offset",
     1.0,
     {2.842228387460863, 2.7181645887845227},
     {3.077419875558901, -1.1540324533345878},
     {-4.173815835031754, -6.513046235205207}},
    {"cubic_clamped_offset",
     2.5,
     {5.380329702772597, 0.19200509408926997},
     {1.068093881256088, 0.36412291406457553},
     {5.224870198784019, 6.018272385973249}},
};

// The tolerance is absolute for vectors up to length 1 and relative to the expected length beyond
// that. The scale loosens it for higher derivatives: the expected (-204, -438) has length 483, so
// with scale 100 the tolerance is about 4.8e-5.
void expect_near(const PathPoint& got, const PathPoint& want, double scale, const char* what)
{
    const double tol = 1e-9 * std::max(1.0, std::hypot(want.x, want.y)) * scale;
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

}  // namespace

// Runs each reference row through both evaluation routines. They start from opposite span hints, 0
// and the last control point, so that neither depends on a good guess.
TEST_F(SplineEvalTest, AgreesWithIndependentEvaluation)
{
    const auto splines = reference_splines();
    for (const ReferenceRow& row : kReference) {
        SCOPED_TRACE(testing::Message() << row.spline << " at t = " << row.t);
        // A row naming an unknown spline makes at() throw, so a misspelt key cannot pass
        // unnoticed.
        const SplineCase& c = splines.at(row.spline);
        const std::vector<double> h = homogeneous(c);
        const int32_t n = static_cast<int32_t>(c.points.size());

        PathParam p{row.t, 0};  // a poor hint on purpose: the span is located
        // Order 2 fills three entries: the point, the first and the second derivative.
        PathPoint d[3];
        ASSERT_TRUE(path_spline_derivs_at(h.data(), n, c.order, c.knots.data(), c.offset, &p, 2, d));
        // The located span is written back into p. Its lower knot may equal t, as at t = 1 of the
        // clamped cubic, where the span is the one that starts at that knot.
        EXPECT_LE(c.knots[p.span], row.t);
        expect_near(d[0], row.p, 1.0, "point");
        expect_near(d[1], row.d1, 10.0, "first derivative");
        expect_near(d[2], row.d2, 100.0, "second derivative");

        PathPoint pt{}, dir{};
        PathParam q{row.t, n - 1};
        ASSERT_TRUE(path_spline_eval_at(h.data(), n, c.order, c.knots.data(), c.offset, &q, &pt, &dir));
        expect_near(pt, row.p, 1.0, "point of eval_at");
        // eval_at gives the direction of the base curve: parallel to its derivative.
        const double len = std::hypot(dir.x, dir.y);
        // The length is a divisor below, so the test has to stop here if it is zero.
        ASSERT_GT(len, 0.0);
        // With an offset, row.d1 is the derivative of the offset curve, whereas dir belongs to the
        // base curve, so the two are compared for plain rows alone.
        if (c.offset == 0.0) {
            // This is the sine of the angle between the two directions. It is also 0 for opposite
            // vectors, so the positive dot product below is needed to rule out a reversed
            // direction.
            const double cr = (dir.x * row.d1.y - dir.y * row.d1.x) / (len * std::hypot(row.d1.x, row.d1.y));
            EXPECT_NEAR(cr, 0.0, 1e-12);
            EXPECT_GT(dir.x * row.d1.x + dir.y * row.d1.y, 0.0);
        }
    }
}

TEST_F(SplineEvalTest, OutsideTheKnotRangeFails)
{
    const auto splines = reference_splines();
    const SplineCase& c = splines.at("quadratic_uniform_unclamped");
    const std::vector<double> h = homogeneous(c);
    // The knots run from -2 to 4, but with order 3 and 4 points the curve covers knots[2] = 0 to
    // knots[4] = 2. Both -0.1 and 2.1 lie inside the knot array and still have to be refused.
    PathParam p{-0.1, 2};
    PathPoint d[2];
    EXPECT_FALSE(path_spline_derivs_at(h.data(), 4, 3, c.knots.data(), 0.0, &p, 1, d));
    p = PathParam{2.1, 2};
    EXPECT_FALSE(path_spline_eval_at(h.data(), 4, 3, c.knots.data(), 0.0, &p, d, nullptr));
    // Sizes that do not fit together.
    p = PathParam{1.0, 2};
    // Two points are too few for order 3, and the next call asks for a derivative of order -1.
    EXPECT_FALSE(path_spline_derivs_at(h.data(), 2, 3, c.knots.data(), 0.0, &p, 1, d));
    EXPECT_FALSE(path_spline_derivs_at(h.data(), 4, 3, c.knots.data(), 0.0, &p, -1, d));
    EXPECT_FALSE(path_spline_eval_at(nullptr, 4, 3, c.knots.data(), 0.0, &p, d, nullptr));
}

TEST_F(SplineEvalTest, ZeroWeightOrVanishingDerivativeFails)
{
    const double k[6] = {0, 0, 0, 1, 1, 1};
    // At t = 0 a clamped curve sits on its first control point. That point has weight 0 here, so
    // there is nothing to divide by.
    const double w0[9] = {0, 0, 0, 1, 1, 1, 2, 0, 1};
    PathParam p{0.0, 2};
    PathPoint pt{};
    EXPECT_FALSE(path_spline_eval_at(w0, 3, 3, k, 0.0, &p, &pt, nullptr));
    // First two control points equal: no derivative at the start, so no
    // offset point there, while the plain point exists.
    const double cusp[9] = {0, 0, 1, 0, 0, 1, 2, 0, 1};
    p = PathParam{0.0, 2};
    EXPECT_TRUE(path_spline_eval_at(cusp, 3, 3, k, 0.0, &p, &pt, nullptr));
    EXPECT_FALSE(path_spline_eval_at(cusp, 3, 3, k, 0.5, &p, &pt, nullptr));
    PathPoint d[2];
    EXPECT_FALSE(path_spline_derivs_at(cusp, 3, 3, k, 0.5, &p, 1, d));
}

// At a knot the point and derivative equal the end of the span before it.
TEST_F(SplineEvalTest, KnotJoinsTheNeighbouringSpan)
{
    const auto splines = reference_splines();
    const SplineCase& c = splines.at("rational_cubic");
    const std::vector<double> h = homogeneous(c);
    PathParam p{0.5, 0};
    PathPoint d[2];
    ASSERT_TRUE(path_spline_derivs_at(h.data(), 5, 4, c.knots.data(), 0.0, &p, 1, d));
    // The knots are four zeros, 0.5 and four ones, so 0.5 starts the interval with index 4.
    EXPECT_EQ(p.span, 4);
    // Span 3 (control points 0..3) evaluated at its end.
    double hd[6];
    ASSERT_TRUE(path_span_eval(h.data(), 4, c.knots.data(), 3, 0.5, 1, hd));
    PathPoint e[2];
    ASSERT_TRUE(path_rational_derivs(hd, 1, e));
    expect_near(d[0], e[0], 1.0, "point");
    expect_near(d[1], e[1], 10.0, "derivative");
}

// A circle of radius 2 (counter-clockwise) offset by 1 to the right, i.e.
// outward: curvature 1/3; offset -2 reaches the centre, a cusp.
TEST_F(SplineEvalTest, CurvatureOfOffsetCircle)
{
    // Nine control points of three doubles, and 9 + 3 = 12 knots for order 3.
    double c[27], k[12];
    path_ellipse_net({0, 0}, 2, 2, 0.0, c, k);
    for (double t : {0.0, 0.3, 0.5, 1.2, 1.9}) {
        PathParam p{t, 0};
        // The curvature routine takes the parameter by value and does not locate the span itself,
        // so the hint 0 has to be replaced first.
        ASSERT_TRUE(path_knot_span(9, 3, k, &p));
        double curv = 0;
        // Offsetting divides the curvature by 1 + d * k: 0.5 / (1 + 1 * 0.5) = 1/3. For d = -2 the
        // divisor is 0 and the call has to report failure.
        ASSERT_TRUE(path_spline_curvature_at(c, 3, k, 1.0, p, &curv));
        EXPECT_NEAR(curv, 1.0 / 3.0, 1e-12);
        ASSERT_TRUE(path_spline_curvature_at(c, 3, k, 0.0, p, &curv));
        EXPECT_NEAR(curv, 0.5, 1e-12);
        EXPECT_FALSE(path_spline_curvature_at(c, 3, k, -2.0, p, &curv));
    }
    double curv = 0;
    // Three points of the net are read as a single Bezier piece, and 0.4 is the local parameter
    // within it, so no knots are involved.
    EXPECT_TRUE(path_bezier_curvature(c, 3, 1.0, 0.4, &curv));
    EXPECT_NEAR(curv, 1.0 / 3.0, 1e-12);
    EXPECT_FALSE(path_bezier_curvature(c, 3, -2.0, 0.4, &curv));
    // A straight piece has no curvature to offset: zero.
    const double line[6] = {0, 0, 1, 3, 4, 1};
    EXPECT_TRUE(path_bezier_curvature(line, 2, 0.0, 0.5, &curv));
    EXPECT_EQ(curv, 0.0);
    // A span that was never located is refused.
    EXPECT_FALSE(path_spline_curvature_at(c, 3, k, 0.0, PathParam{0.2, 0}, &curv));
}

TEST_F(SplineEvalTest, OffsetPointMovesAlongTheNormal)
{
    double c[27], k[12];
    path_ellipse_net({1, 1}, 2, 2, 0.0, c, k);
    // At t = 0.5 the circle is at its top, (1, 3), where the outward normal points up. Distance 1
    // gives y = 4 and -0.5 gives y = 2.5.
    PathParam p{0.5, 0};
    PathPoint pt{};
    ASSERT_TRUE(path_spline_eval_at(c, 9, 3, k, 1.0, &p, &pt, nullptr));
    EXPECT_NEAR(pt.x, 1.0, 1e-12);
    EXPECT_NEAR(pt.y, 4.0, 1e-12);
    ASSERT_TRUE(path_spline_eval_at(c, 9, 3, k, -0.5, &p, &pt, nullptr));
    EXPECT_NEAR(pt.y, 2.5, 1e-12);
}

TEST_F(SplineEvalTest, CasteljauDerivatives)
{
    // Cubic x(u) = u^3 in Bernstein form: 0, 0, 0, 1; y(u) = u: 0, 1/3, 2/3, 1.
    const double poly[8] = {0, 0, 0, 1.0 / 3, 0, 2.0 / 3, 1, 1};
    // One row of x and y for each order from 0 to 4. At u = 0.5 the x column is u^3 = 0.125, 3u^2
    // = 0.75, 6u = 3 and 6. The fourth derivative exceeds the degree 3, so its row must be filled
    // with zeros and not left unwritten.
    double out[5 * 2];
    path_casteljau_derivs(poly, 4, 2, 0.5, 4, out);
    EXPECT_NEAR(out[0], 0.125, 1e-15);
    EXPECT_NEAR(out[1], 0.5, 1e-15);
    EXPECT_NEAR(out[2], 0.75, 1e-15);
    EXPECT_NEAR(out[3], 1.0, 1e-15);
    EXPECT_NEAR(out[4], 3.0, 1e-15);
    EXPECT_NEAR(out[5], 0.0, 1e-15);
    EXPECT_NEAR(out[6], 6.0, 1e-15);
    EXPECT_EQ(out[8], 0.0);  // beyond the degree
    EXPECT_EQ(out[9], 0.0);
}

TEST_F(SplineEvalTest, SplitAndKeep)
{
    const double poly[12] = {0, 0, 1, 1, 3, 2, 4, 1, 0.5, 6, 0, 1};
    // Splitting 4 points gives 2 * 4 - 1 = 7, since both halves share the middle one. With three
    // components each that makes 21 values.
    double whole[21], halved[21];
    path_bezier_split(poly, 4, 3, 0.5, whole);
    path_bezier_halve(poly, 4, 3, halved);
    // Exact equality is intended: halving must give the same numbers as a split at 0.5, without
    // rounding differences.
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(whole[i], halved[i]);

    double same[12];
    // Keeping the whole piece, with the head up to 1 or the tail from 0, must return the input
    // unchanged to the last bit.
    path_bezier_keep_head(poly, 4, 3, 1.0, same);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(same[i], poly[i]);
    path_bezier_keep_tail(poly, 4, 3, 0.0, same);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(same[i], poly[i]);

    // Head and tail at u = 0.3 are the two halves of the split, and the
    // pieces trace the same curve.
    const double u = 0.3;
    double split[21], head[12], tail[12];
    path_bezier_split(poly, 4, 3, u, split);
    // The head is cut with the same array as source and destination, so the input is copied first
    // and poly stays intact for the comparisons.
    std::memcpy(head, poly, sizeof head);
    path_bezier_keep_head(head, 4, 3, u, head);  // in place
    path_bezier_keep_tail(poly, 4, 3, u, tail);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(head[i], split[i], 1e-15);
        // The tail starts at the shared point, index 3, which is offset 3 * 3 = 9.
        EXPECT_NEAR(tail[i], split[9 + i], 1e-15);
    }
    // The local parameter s of a piece corresponds to u * s on the whole curve for the head and to
    // u + (1 - u) * s for the tail. For s = 0.4 these are 0.12 and 0.58. Dividing by the weight
    // compares the points themselves, not their homogeneous form.
    for (double s : {0.0, 0.4, 1.0}) {
        double a[3], b[3];
        path_casteljau_derivs(poly, 4, 3, u * s, 0, a);
        path_casteljau_derivs(head, 4, 3, s, 0, b);
        EXPECT_NEAR(a[0] / a[2], b[0] / b[2], 1e-14);
        path_casteljau_derivs(poly, 4, 3, u + (1 - u) * s, 0, a);
        path_casteljau_derivs(tail, 4, 3, s, 0, b);
        EXPECT_NEAR(a[1] / a[2], b[1] / b[2], 1e-14);
    }
}

TEST_F(SplineEvalTest, WeightsAllOne)
{
    // The two nets bracket the tolerance: a weight off by 2e-8 counts as different from 1, one off
    // by 5e-9 does not.
    const double a[9] = {0, 0, 1, 1, 0, 1, 2, 0, 1 + 2e-8};
    const double b[9] = {0, 0, 1, 1, 0, 1, 2, 0, 1 + 5e-9};
    EXPECT_FALSE(path_weights_all_one(a, 3));
    EXPECT_TRUE(path_weights_all_one(b, 3));
}

TEST_F(SplineEvalTest, HomogeneousPointHelpers)
{
    // Equality is judged after division by the weight, so triples of different scale can be the
    // same point. The third one has y = 6.1 / 3, about 2.03, and differs.
    const double a[3] = {2, 4, 2};  // (1, 2)
    const double b[3] = {3, 6, 3};  // (1, 2)
    const double c[3] = {3, 6.1, 3};
    EXPECT_TRUE(path_hpoints_equal(a, b));
    EXPECT_FALSE(path_hpoints_equal(a, c));

    // Mirror (1, 2) with weight 2 in the x axis: (1, -2), weight and the extra field kept.
    const double rec[4] = {2, 4, 2, 7.5};
    double out[4];
    // The line is given by a point on it and its normal, so (0, 1) stands for the x axis.
    path_hpoint_mirror(rec, {0, 0}, {0, 1}, out);
    EXPECT_DOUBLE_EQ(out[0] / out[2], 1.0);
    EXPECT_DOUBLE_EQ(out[1] / out[2], -2.0);
    EXPECT_EQ(out[2], 2.0);
    EXPECT_EQ(out[3], 7.5);
}

TEST_F(SplineEvalTest, ListToArray)
{
    // The members are value, t and span in that order, so 1.5 is the first mark's value and 0.25
    // its parameter.
    PathMark m1{1.5, 0.25, 3}, m2{2.5, 0.75, 4};
    PathList* list = path_list_new();
    ASSERT_NE(list, nullptr);
    path_list_append(list, &m1);
    path_list_append(list, &m2);
    const std::vector<PathMark> marks = path_list_to_array<PathMark>(list);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1].t, 0.75);
    EXPECT_EQ(marks[1].span, 4);
    // The second form returns raw bytes for a given element size. The mark is read back with
    // memcpy, since a byte buffer should not be accessed as if it held a PathMark.
    const std::vector<unsigned char> bytes = path_list_to_array(list, sizeof(PathMark));
    ASSERT_EQ(bytes.size(), 2 * sizeof(PathMark));
    PathMark back{};
    std::memcpy(&back, bytes.data(), sizeof back);
    EXPECT_EQ(back.value, 1.5);
    EXPECT_TRUE(path_list_to_array(nullptr, 8).empty());
    // The marks live on the stack, so the list is deleted without handing over a deallocator for
    // its data.
    path_list_delete(list);
}
