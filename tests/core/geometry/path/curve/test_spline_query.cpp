#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathRational.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

class SplineQueryTest : public path_test::PathFixture {};

struct Spline {
    std::vector<double> control;
    std::vector<double> knots;
    int32_t count;
    int32_t order;
    double offset = 0.0;

    PathParam start() const { return PathParam{knots[order - 1], order - 1}; }
    PathParam end() const { return PathParam{knots[count], count - 1}; }
};

Spline ellipse(const PathPoint& centre, double a, double b, double rot = 0.0)
{
    Spline s{std::vector<double>(27), std::vector<double>(12), 9, 3};
    path_ellipse_net(centre, a, b, rot, s.control.data(), s.knots.data());
    return s;
}

Spline line(const PathPoint& p0, const PathPoint& p1, double t1 = 1.0)
{
    return Spline{{p0.x, p0.y, 1, p1.x, p1.y, 1}, {0, 0, t1, t1}, 2, 2};
}

PathParam param(const Spline& s, double t)
{
    PathParam p{t, 0};
    EXPECT_TRUE(path_knot_span(s.count, s.order, s.knots.data(), &p));
    return p;
}

double speed_integral(const Spline& s, const PathParam& a, const PathParam& b, double e, int32_t* calls = nullptr)
{
    double out = -1;
    path_spline_integrate(
        s.control.data(), s.count, s.order, s.knots.data(), s.offset, a, b, 1, 1, e,
        [&](const PathPoint* d, double* r) {
            if (calls)
                ++*calls;
            r[0] = std::hypot(d[1].x, d[1].y);
        },
        &out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Integration
// ---------------------------------------------------------------------------

TEST_F(SplineQueryTest, LengthOfAStraightSplineConvergesAtOnce)
{
    const Spline s = line({0, 0}, {3, 4});
    int32_t calls = 0;
    EXPECT_NEAR(speed_integral(s, s.start(), s.end(), 1e-3, &calls), 5.0, 1e-12);
    EXPECT_EQ(calls, 2 + 4);  // the 2-point and the 4-point rule
    // Over a longer parameter range the derivative with respect to t is smaller.
    const Spline slow = line({0, 0}, {3, 4}, 2.0);
    EXPECT_NEAR(speed_integral(slow, slow.start(), slow.end(), 1e-3), 5.0, 1e-12);
}

TEST_F(SplineQueryTest, CubicIntegrandConvergesAtStageOne)
{
    // x(t) = t^3 over [0, 1]: both rules are exact.
    const Spline s{{0, 0, 1, 0, 1, 1, 0, 2, 1, 1, 3, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4};
    int32_t calls = 0;
    double out = 0;
    path_spline_integrate(
        s.control.data(), 4, 4, s.knots.data(), 0.0, s.start(), s.end(), 0, 1, 1e-12,
        [&](const PathPoint* d, double* r) {
            ++calls;
            r[0] = d[0].x;
        },
        &out);
    EXPECT_NEAR(out, 0.25, 1e-14);
    EXPECT_EQ(calls, 6);
}

TEST_F(SplineQueryTest, CircleLengthAndEllipseArea)
{
    const Spline c = ellipse({1, -1}, 2, 2);
    EXPECT_NEAR(speed_integral(c, c.start(), c.end(), 1e-10), 4 * M_PI, 1e-8);

    // Length and area in one pass: two components.
    const Spline e = ellipse({1, 2}, 3, 1, 0.3);
    double out[2] = {0, 0};
    path_spline_integrate(
        e.control.data(), 9, 3, e.knots.data(), 0.0, e.start(), e.end(), 1, 2, 1e-10,
        [](const PathPoint* d, double* r) {
            r[0] = std::hypot(d[1].x, d[1].y);
            r[1] = (d[0].x * d[1].y - d[0].y * d[1].x) / 2;
        },
        out);
    EXPECT_NEAR(out[1], 3 * M_PI, 1e-8);
    EXPECT_NEAR(out[0], 13.364893220555258, 1e-7);  // perimeter of the 3 x 1 ellipse
}

TEST_F(SplineQueryTest, IntegrationRanges)
{
    const Spline s = line({0, 0}, {3, 4});
    // Inside one span: the piece is clipped at both ends.
    EXPECT_NEAR(speed_integral(s, param(s, 0.25), param(s, 0.75), 1e-6), 2.5, 1e-12);
    // Empty and reversed ranges give 0.
    EXPECT_EQ(speed_integral(s, param(s, 0.5), param(s, 0.5), 1e-6), 0.0);
    EXPECT_EQ(speed_integral(s, param(s, 0.75), param(s, 0.25), 1e-6), 0.0);
    // Across spans of the circle: a quarter from t = 0.25 to 0.75.
    const Spline c = ellipse({0, 0}, 1, 1);
    const double quarter = speed_integral(c, param(c, 0.25), param(c, 0.75), 1e-10);
    const double whole = speed_integral(c, c.start(), c.end(), 1e-10);
    EXPECT_NEAR(whole, 2 * M_PI, 1e-8);
    EXPECT_GT(quarter, 0.0);
    EXPECT_LT(quarter, whole / 2);
    // The two halves add up to the whole.
    const double h1 = speed_integral(c, c.start(), param(c, 0.9), 1e-10);
    const double h2 = speed_integral(c, param(c, 0.9), c.end(), 1e-10);
    EXPECT_NEAR(h1 + h2, whole, 1e-8);
    // Offset: the circle moved outward by 1 is longer by 2 pi.
    Spline off = c;
    off.offset = 1.0;
    EXPECT_NEAR(speed_integral(off, off.start(), off.end(), 1e-10), 4 * M_PI, 1e-8);
}

// A non-number in the control points used to send the halving into endless
// recursion; the integration now ends with a non-finite result.
TEST_F(SplineQueryTest, IntegrationEndsOnNonFiniteInput)
{
    Spline s = ellipse({0, 0}, 2, 1);
    s.control[4] = std::numeric_limits<double>::quiet_NaN();
    const double r = speed_integral(s, s.start(), s.end(), 1e-3);
    EXPECT_FALSE(std::isfinite(r));
    // A tolerance that cannot be met stops at the halving limit with the best estimate.
    const Spline c = ellipse({0, 0}, 1, 1);
    EXPECT_NEAR(speed_integral(c, c.start(), c.end(), 0.0), 2 * M_PI, 1e-9);
    // Bad arguments leave a zero result or do nothing.
    double out = 7;
    path_spline_integrate(
        nullptr, 9, 3, c.knots.data(), 0.0, c.start(), c.end(), 1, 1, 1e-3,
        [](const PathPoint*, double* r) { r[0] = 1; }, &out);
    EXPECT_EQ(out, 0.0);
}

// ---------------------------------------------------------------------------
// Nearest point
// ---------------------------------------------------------------------------

TEST_F(SplineQueryTest, ProjectOntoACircle)
{
    const Spline c = ellipse({0, 0}, 2, 2);
    for (const PathPoint q : {PathPoint{3, 1}, PathPoint{0.5, 0.2}, PathPoint{-1, -4}, PathPoint{-2.5, 0.1}}) {
        SCOPED_TRACE(testing::Message() << q.x << ", " << q.y);
        PathParam p{};
        PathPoint foot{};
        ASSERT_TRUE(path_spline_project(c.control.data(), 9, 3, c.knots.data(), 0.0, c.start(), c.end(), q, &p, &foot));
        const double r = std::hypot(q.x, q.y);
        EXPECT_NEAR(foot.x, 2 * q.x / r, 1e-7);
        EXPECT_NEAR(foot.y, 2 * q.y / r, 1e-7);
        // The parameter names the foot.
        PathPoint at{};
        PathParam pp = p;
        ASSERT_TRUE(path_spline_eval_at(c.control.data(), 9, 3, c.knots.data(), 0.0, &pp, &at, nullptr));
        EXPECT_NEAR(at.x, foot.x, 1e-12);
        EXPECT_NEAR(at.y, foot.y, 1e-12);
        EXPECT_LE(c.knots[p.span], p.t);
        EXPECT_LE(p.t, c.knots[p.span + 1]);
    }
    // On the offset curve (outward by 1): radius 3.
    PathParam p{};
    PathPoint foot{};
    ASSERT_TRUE(
        path_spline_project(c.control.data(), 9, 3, c.knots.data(), 1.0, c.start(), c.end(), {5, 0}, &p, &foot));
    EXPECT_NEAR(foot.x, 3.0, 1e-9);
    EXPECT_NEAR(foot.y, 0.0, 1e-9);
}

TEST_F(SplineQueryTest, ProjectNeedsAPerpendicularFoot)
{
    const Spline s = line({0, 0}, {1, 0});
    PathParam p{};
    PathPoint foot{};
    ASSERT_TRUE(
        path_spline_project(s.control.data(), 2, 2, s.knots.data(), 0.0, s.start(), s.end(), {0.5, 1}, &p, &foot));
    EXPECT_NEAR(p.t, 0.5, 1e-9);
    // Nearest to the end without being perpendicular there.
    EXPECT_FALSE(
        path_spline_project(s.control.data(), 2, 2, s.knots.data(), 0.0, s.start(), s.end(), {2, 1}, &p, &foot));
    // A range that leaves the perpendicular foot out.
    const Spline c = ellipse({0, 0}, 1, 1);
    EXPECT_FALSE(path_spline_project(c.control.data(), 9, 3, c.knots.data(), 0.0, c.start(), param(c, 0.5), {-3, -1},
                                     &p, &foot));
    // A range inside one span, clipped at both ends.
    PathPoint on{};
    PathParam mid = param(c, 0.2);
    ASSERT_TRUE(path_spline_eval_at(c.control.data(), 9, 3, c.knots.data(), 0.0, &mid, &on, nullptr));
    ASSERT_TRUE(path_spline_project(c.control.data(), 9, 3, c.knots.data(), 0.0, param(c, 0.1), param(c, 0.3),
                                    {3 * on.x, 3 * on.y}, &p, &foot));
    EXPECT_NEAR(p.t, 0.2, 1e-8);
}

TEST_F(SplineQueryTest, ProjectPieceEnds)
{
    // The nearest point is where two pieces meet, perpendicular there.
    const Spline c = ellipse({0, 0}, 1, 1);
    PathParam p{};
    PathPoint foot{};
    ASSERT_TRUE(
        path_spline_project(c.control.data(), 9, 3, c.knots.data(), 0.0, c.start(), c.end(), {0, 5}, &p, &foot));
    EXPECT_NEAR(p.t, 0.5, 1e-9);
    EXPECT_NEAR(foot.y, 1.0, 1e-12);
    // Piece level: the end of a straight piece that is not a foot.
    const double piece[6] = {0, 0, 1, 1, 0, 1};
    double u = -1;
    EXPECT_FALSE(path_bezier_project(piece, 2, 0.0, {2, 1}, &u, &foot, nullptr));
    double dist = 0;
    ASSERT_TRUE(path_bezier_project(piece, 2, 0.0, {1, 1}, &u, &foot, &dist));
    EXPECT_NEAR(u, 1.0, 1e-9);
    EXPECT_NEAR(dist, 1.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Point location
// ---------------------------------------------------------------------------

TEST_F(SplineQueryTest, LocateOnAndNearTheCurve)
{
    const Spline c = ellipse({1, 1}, 3, 2, 0.5);
    PathParam at = param(c, 1.3);
    PathPoint on{};
    ASSERT_TRUE(path_spline_eval_at(c.control.data(), 9, 3, c.knots.data(), 0.0, &at, &on, nullptr));
    PathParam p{};
    double best = 1e9;
    ASSERT_TRUE(
        path_spline_locate(c.control.data(), 9, 3, c.knots.data(), 0.0, c.start(), c.end(), on, 1e-6, &p, &best));
    EXPECT_NEAR(p.t, 1.3, 1e-7);
    EXPECT_EQ(p.span, at.span);
    EXPECT_LT(best, 1e-9);
    // 0.1 off the curve: refused with a small distance, found with a larger one.
    PathPoint d{};
    at = param(c, 1.3);
    ASSERT_TRUE(path_spline_eval_at(c.control.data(), 9, 3, c.knots.data(), 0.0, &at, nullptr, &d));
    const double len = std::hypot(d.x, d.y);
    const PathPoint off{on.x + 0.1 * d.y / len, on.y - 0.1 * d.x / len};
    EXPECT_FALSE(
        path_spline_locate(c.control.data(), 9, 3, c.knots.data(), 0.0, c.start(), c.end(), off, 0.01, &p, nullptr));
    double dist = 1e9;
    ASSERT_TRUE(
        path_spline_locate(c.control.data(), 9, 3, c.knots.data(), 0.0, c.start(), c.end(), off, 0.2, &p, &dist));
    EXPECT_NEAR(dist, 0.1, 1e-7);
    // The same point lies on the curve offset by 0.1.
    ASSERT_TRUE(
        path_spline_locate(c.control.data(), 9, 3, c.knots.data(), 0.1, c.start(), c.end(), off, 1e-6, &p, &dist));
    EXPECT_NEAR(p.t, 1.3, 1e-6);
}

TEST_F(SplineQueryTest, LocateKeepsTheNearestPiece)
{
    // A flat ellipse: a point between its upper and lower halves lies within
    // the distance of both; nearer to the lower half (around t = 1.5).
    const Spline e = ellipse({0, 0}, 3, 0.001);
    const PathPoint q{0, -0.0005};
    PathParam p{};
    ASSERT_TRUE(
        path_spline_locate(e.control.data(), 9, 3, e.knots.data(), 0.0, e.start(), e.end(), q, 0.01, &p, nullptr));
    EXPECT_NEAR(p.t, 0.5, 1e-3);  // the first piece that holds it
    double best = 1e9;
    ASSERT_TRUE(
        path_spline_locate(e.control.data(), 9, 3, e.knots.data(), 0.0, e.start(), e.end(), q, 0.01, &p, &best));
    EXPECT_NEAR(p.t, 1.5, 1e-3);
    EXPECT_NEAR(best, 0.0005, 1e-9);
}

TEST_F(SplineQueryTest, LocateOnANonConvexPiece)
{
    // An S-shaped cubic, and one with a half turn (classified as not convex).
    const double s[12] = {0, 0, 1, 1, 1, 1, 2, -1, 1, 3, 0, 1};
    const double u_turn[12] = {0, 0, 1, 2, 0, 1, 2, 2, 1, 0, 2, 1};
    for (const double* poly : {s, u_turn}) {
        for (double u : {0.1, 0.5, 0.85}) {
            PathPoint on{};
            ASSERT_TRUE(path_bez_point(poly, 4, 0.0, u, &on));
            PathParam p{0.0, 3};
            double dist = 1;
            ASSERT_TRUE(path_bezier_locate_point(poly, 4, 0.0, on, 1e-6, 10.0, 20.0, &p, &dist)) << u;
            EXPECT_NEAR(p.t, 10.0 + 10.0 * u, 1e-5);
            EXPECT_EQ(p.span, 3);
            EXPECT_LT(dist, 1e-6);
        }
    }
    PathParam p{};
    EXPECT_FALSE(path_bezier_locate_point(s, 4, 0.0, {1.5, 3}, 0.1, 0.0, 1.0, &p, nullptr));
}

namespace {

// The box of the points sampled densely along the spline.
PathBox sampled_box(const Spline& s, int32_t samples)
{
    PathBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const double t0 = s.knots[s.order - 1], t1 = s.knots[s.count];
    for (int32_t i = 0; i <= samples; ++i) {
        PathParam p{t0 + (t1 - t0) * i / samples, 0};
        PathPoint pt{};
        EXPECT_TRUE(path_spline_eval_at(s.control.data(), s.count, s.order, s.knots.data(), 0.0, &p, &pt, nullptr));
        box.xmin = std::min(box.xmin, pt.x);
        box.ymin = std::min(box.ymin, pt.y);
        box.xmax = std::max(box.xmax, pt.x);
        box.ymax = std::max(box.ymax, pt.y);
    }
    return box;
}

Spline polynomial(int32_t order, const std::vector<PathPoint>& points)
{
    const auto count = static_cast<int32_t>(points.size());
    Spline s{{}, {}, count, order};
    for (const auto& p : points)
        s.control.insert(s.control.end(), {p.x, p.y, 1.0});
    // Clamped, uniform inner knots.
    for (int32_t i = 0; i < order; ++i)
        s.knots.push_back(0.0);
    for (int32_t i = 1; i < count - order + 1; ++i)
        s.knots.push_back(i);
    for (int32_t i = 0; i < order; ++i)
        s.knots.push_back(count - order + 1);
    return s;
}

}  // namespace

// The box of a spline holds every point of it and no more than the point
// tolerance beyond its extremes: polynomial pieces of each degree (monotone,
// one turn, two turns, flat, a turn at a piece's end) and rational ones.
TEST_F(SplineQueryTest, TightBoxMeetsTheExtremes)
{
    struct Case {
        const char* name;
        Spline spline;
    };
    const Case cases[] = {
        {"line", polynomial(2, {{0, 0}, {10, 5}, {3, -2}})},
        {"quadratic turn", polynomial(3, {{0, 0}, {5, 10}, {10, 0}})},
        {"quadratic monotone", polynomial(3, {{0, 0}, {5, 1}, {10, 8}})},
        {"cubic S", polynomial(4, {{0, 0}, {3, 10}, {7, -10}, {10, 0}})},
        {"cubic one turn", polynomial(4, {{0, 0}, {0, 10}, {10, 10}, {10, 0}})},
        {"cubic flat", polynomial(4, {{1, 2}, {1, 2}, {1, 2}, {1, 2}})},
        {"cubic zero slope inflection", polynomial(4, {{0, 0}, {1, 1}, {2, 1}, {3, 2}})},
        {"cubic many pieces", polynomial(4, {{0, 0}, {4, 9}, {8, -3}, {12, 7}, {16, -8}, {20, 4}, {24, 0}})},
        {"cubic tiny and huge", polynomial(4, {{1e6, 1e-6}, {1e6 + 1, -1e-6}, {1e6 + 2, 3e-6}, {1e6 + 3, 0}})},
        {"quartic", polynomial(5, {{0, 0}, {2, 8}, {4, -8}, {6, 8}, {8, 0}})},
        {"ellipse", ellipse({3, 4}, 10, 2, 0.7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Spline& s = c.spline;
        PathBox box{};
        ASSERT_TRUE(
            path_spline_tight_box(s.control.data(), s.count, s.order, s.knots.data(), 0.0, s.start(), s.end(), &box));
        const PathBox seen = sampled_box(s, 20000);
        const double scale = std::max({1.0, std::fabs(seen.xmax), std::fabs(seen.ymax)});
        // Pieces of degree three or less meet their extremes to rounding (the
        // sampling misses one by at most 1e-6 of the size here); others may
        // lie up to the point tolerance beyond.
        const double slack = s.order <= 4 && s.control[2] == 1.0 ? 1e-6 * scale : path_tol_point() + 1e-6 * scale;
        EXPECT_LE(box.xmin, seen.xmin + 1e-12 * scale);
        EXPECT_LE(box.ymin, seen.ymin + 1e-12 * scale);
        EXPECT_GE(box.xmax, seen.xmax - 1e-12 * scale);
        EXPECT_GE(box.ymax, seen.ymax - 1e-12 * scale);
        EXPECT_GE(box.xmin, seen.xmin - slack);
        EXPECT_GE(box.ymin, seen.ymin - slack);
        EXPECT_LE(box.xmax, seen.xmax + slack);
        EXPECT_LE(box.ymax, seen.ymax + slack);
    }
}
