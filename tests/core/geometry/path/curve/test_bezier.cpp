/*
 * Checks evaluation, offsetting, turn classification, flattening and ratio searches for single
 * Bezier pieces, mostly stored as homogeneous triples (x * w, y * w, w). Expected values come from
 * shapes with known geometry, above all straight lines and a rational quarter circle, or from
 * dense sampling where no closed form is at hand. Classification fills a turn code and a cone of
 * directions, which the height bound and the cone tests then work from. The distance tests turn a
 * piece and a point into a polygon of value and weight pairs, whose extremes are searched
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

class BezierTest : public ::testing::Test {
protected:
    PathToleranceScope tol_{1000.0, 1e-8};  // base 1e-8, point 1e-5
};

// Serves both as the weight of the quarter circle's middle control point and as the coordinates of
// the arc's midpoint. The middle triple has the same number three times because the control point
// is (1, 1) and is stored multiplied by its weight.
const double kHalfRoot = std::sqrt(0.5);
// Quarter of the unit circle, counter-clockwise from (1, 0) to (0, 1).
const double kQuarter[9] = {1, 0, 1, kHalfRoot, kHalfRoot, kHalfRoot, 0, 1, 1};

// Builds homogeneous triples with one common weight. The factor cancels on division, so changing w
// leaves the curve as it is and alters just the stored numbers.
std::vector<double> hpoly(const std::vector<PathPoint>& pts, double w = 1.0)
{
    std::vector<double> h;
    for (const PathPoint& p : pts)
        h.insert(h.end(), {p.x * w, p.y * w, w});
    return h;
}

void expect_point(const PathPoint& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

}  // namespace

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

TEST_F(BezierTest, CubicFastPathMatchesGeneralPath)
{
    const std::vector<PathPoint> pts = {{0, 0}, {1, 3}, {4, 2}, {5, -1}};
    const std::vector<double> unit = hpoly(pts, 1.0);
    const std::vector<double> doubled = hpoly(pts, 2.0);  // the same curve, weights not 1
    for (double u : {0.0, 0.25, 0.6, 1.0}) {
        // Room for the point and four derivatives, orders 0 to 4.
        PathPoint a[5], b[5];
        ASSERT_TRUE(path_bez_eval(unit.data(), 4, 0.0, u, 4, a));
        ASSERT_TRUE(path_bez_eval(doubled.data(), 4, 0.0, u, 4, b));
        for (int32_t k = 0; k <= 4; ++k)
            expect_point(a[k], b[k].x, b[k].y, 1e-12);
        // A cubic with equal weights is a plain polynomial, so its fourth derivative must be
        // exactly zero, not merely small.
        EXPECT_EQ(a[4].x, 0.0);
    }
    PathPoint c[4];
    path_bez_eval_cubic(pts.data(), 0.5, 3, c);
    // At the middle the weights are 1, 3, 3, 1 over 8: x = (0 + 3 + 12 + 5) / 8 = 2.5 and y = (0 +
    // 9 + 6 - 1) / 8 = 1.75. The third derivative is constant, six times the third difference,
    // here (-24, 12).
    expect_point(c[0], 2.5, 1.75);
    expect_point(c[3], 6 * (5 - 0 - 3 * (4 - 1)), 6 * (-1 - 0 - 3 * (2 - 3)));
}

TEST_F(BezierTest, EvaluationOnTheOffsetCurve)
{
    const std::vector<double> line = hpoly({{0, 0}, {4, 0}});
    PathPoint d[2];
    ASSERT_TRUE(path_bez_eval(line.data(), 2, 1.0, 0.25, 1, d));
    expect_point(d[0], 1.0, -1.0);  // to the right of travel along +x
    // An offset moves a straight piece sideways without changing its speed, so the derivative
    // stays (4, 0).
    expect_point(d[1], 4.0, 0.0);
    // Quarter circle offset by 0.5: to the right of counter-clockwise travel
    // is outward, a negative distance goes inward.
    for (double u : {0.0, 0.3, 1.0}) {
        PathPoint p{};
        ASSERT_TRUE(path_bez_point(kQuarter, 3, 0.5, u, &p));
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-12);
        ASSERT_TRUE(path_bez_point(kQuarter, 3, -0.5, u, &p));
        EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 1e-12);
    }
    // The weight is 0 at u = 0, so the division has no result and the call must report failure.
    const double zero_weight[6] = {0, 0, 0, 4, 0, 1};
    EXPECT_FALSE(path_bez_point(zero_weight, 2, 0.0, 0.0, d));
}

// The directions are differences of distinct neighbouring control points and are not normalised:
// the start gives (1, 2) - (0, 0) and the end gives (3, 3) - (1, 2) = (2, 1).
TEST_F(BezierTest, EndDirectionsSkipCoincidingPoints)
{
    const std::vector<double> h = hpoly({{0, 0}, {0, 0}, {1, 2}, {3, 3}, {3, 3}});
    PathPoint d{};
    ASSERT_TRUE(path_bez_start_dir(h.data(), 5, &d));
    expect_point(d, 1, 2);
    ASSERT_TRUE(path_bez_end_dir(h.data(), 5, &d));
    expect_point(d, 2, 1);
    const std::vector<double> dot = hpoly({{1, 1}, {1, 1}, {1, 1}});
    EXPECT_FALSE(path_bez_start_dir(dot.data(), 3, &d));
    EXPECT_FALSE(path_bez_end_dir(dot.data(), 3, &d));
    PathPoint p{};
    // A point without offset needs no direction and succeeds even on a piece shrunk to a dot.
    // Asking for the direction as well fails there, even at distance 0.
    EXPECT_TRUE(path_bez_start_point(dot.data(), 3, 0.0, &p));
    EXPECT_FALSE(path_bez_start_point(dot.data(), 3, 0.5, &p));  // offset without a direction
    EXPECT_FALSE(path_bez_end_point(dot.data(), 3, 0.5, &p));
    EXPECT_FALSE(path_bez_start_point_dir(dot.data(), 3, 0.0, &p, &d));
}

TEST_F(BezierTest, EndPointsOnTheOffsetCurve)
{
    // With weight 2 the stored coordinates are twice the real ones, so a missing division by the
    // weight would show up in the end points.
    const std::vector<double> line = hpoly({{0, 0}, {2, 0}, {4, 0}}, 2.0);
    PathPoint p{}, d{};
    ASSERT_TRUE(path_bez_start_point(line.data(), 3, 1.0, &p));
    expect_point(p, 0, -1);
    ASSERT_TRUE(path_bez_end_point(line.data(), 3, 1.0, &p));
    expect_point(p, 4, -1);
    ASSERT_TRUE(path_bez_start_point_dir(line.data(), 3, -1.0, &p, &d));
    expect_point(p, 0, 1);
    // The sign alone is checked, since the length of the returned direction is not fixed by this
    // test.
    EXPECT_GT(d.x, 0.0);
    ASSERT_TRUE(path_bez_end_point_dir(line.data(), 3, 0.0, &p, &d));
    expect_point(p, 4, 0);
    EXPECT_GT(d.x, 0.0);
}

TEST_F(BezierTest, LocateNearestParameter)
{
    const std::vector<double> h = hpoly({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    // Round trip: a point is made at a known parameter, and the search must return that parameter.
    PathPoint on{};
    ASSERT_TRUE(path_bez_point(h.data(), 4, 0.0, 0.3, &on));
    double u = -1;
    ASSERT_TRUE(path_bez_locate(h.data(), 4, 0.0, on, &u));
    EXPECT_NEAR(u, 0.3, 1e-8);
    // A point off the curve goes to the foot of its perpendicular.
    ASSERT_TRUE(path_bez_locate(kQuarter, 3, 0.0, {2, 2}, &u));
    // By symmetry the nearest point of the arc to (2, 2) lies on the diagonal. The point is
    // compared, so the test does not depend on how the arc is parametrised.
    PathPoint foot{};
    ASSERT_TRUE(path_bez_point(kQuarter, 3, 0.0, u, &foot));
    expect_point(foot, kHalfRoot, kHalfRoot, 1e-8);
    // Beyond the end of the piece: clamped to its end.
    const std::vector<double> line = hpoly({{0, 0}, {1, 0}});
    // The perpendicular from (1.5, 0.3) meets the line at x = 1.5, past the end at 1, so u must be
    // exactly 1. The return value is deliberately not part of the check.
    path_bez_locate(line.data(), 2, 0.0, {1.5, 0.3}, &u);
    EXPECT_EQ(u, 1.0);
}

// ---------------------------------------------------------------------------
// Convexity
// ---------------------------------------------------------------------------

TEST_F(BezierTest, Classification)
{
    // Codes 1 and -1 stand for a consistent counter-clockwise or clockwise turn, and 0 for a
    // straight piece or mixed turns that still fit a cone. Codes 2 and -2 mean that no usable cone
    // exists.
    struct Case {
        const char* name;
        std::vector<PathPoint> pts;
        // Code held by the turn record on entry. A hint of 1 or -1 is tested against the polygon:
        // if it does not hold the result is 2, not the opposite sign. A hint of 0 or 2 leads to a
        // fresh scan.
        int32_t hint;
        int32_t code;
    };
    // The code follows the directions of the control polygon's edges. The first row has (1, 0),
    // (1, 1), (0, 1), a quarter turn to the left, so 1. The row "half turn" ends with (-1, 0),
    // opposite to its first edge, so 2.
    const Case cases[] = {
        {"counter-clockwise", {{0, 0}, {1, 0}, {2, 1}, {2, 2}}, 0, 1},
        {"clockwise", {{0, 0}, {1, 0}, {2, -1}, {2, -2}}, 0, -1},
        // An inflection inside a cone of less than a half turn: no consistent
        // turn, yet bounded by the cone (code 0).
        {"s-curve", {{0, 0}, {1, 1}, {2, -1}, {3, 0}}, 0, 0},
        {"clockwise half turn", {{0, 0}, {1, 0}, {1, -1}, {0, -1}}, 0, -2},
        {"straight", {{0, 0}, {1, 1}, {2, 2}}, 0, 0},
        {"half turn", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 2},
        {"coinciding points", {{0, 0}, {0, 0}, {1, 0}, {2, 1}}, 0, 1},
        {"hint kept", {{0, 0}, {1, 0}, {2, 1}, {2, 2}}, 1, 1},
        {"hint refuted", {{0, 0}, {1, 0}, {2, -1}, {2, -2}}, 1, 2},
        {"clockwise hint", {{0, 0}, {1, 0}, {2, -1}, {2, -2}}, -1, -1},
        {"stale bad hint rescanned", {{0, 0}, {1, 0}, {2, 1}, {2, 2}}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> h = hpoly(c.pts);
        PathBezTurn turn{c.hint, {0, 0}, {0, 0}};
        path_bez_classify(h.data(), static_cast<int32_t>(c.pts.size()), &turn);
        EXPECT_EQ(turn.code, c.code);
        // The cone is checked for codes 1 and -1. Straight and mixed pieces, with code 0, are left
        // out.
        if (turn.code >= -1 && turn.code <= 1 && c.code != 0) {
            EXPECT_NEAR(std::hypot(turn.first.x, turn.first.y), 1.0, 1e-12);
            EXPECT_NEAR(std::hypot(turn.second.x, turn.second.y), 1.0, 1e-12);
            // The cone runs counter-clockwise from first to second.
            EXPECT_GE(turn.first.x * turn.second.y - turn.first.y * turn.second.x, 0.0);
        }
    }
    // Clockwise: the last difference sits in the first slot.
    const std::vector<double> cw = hpoly({{0, 0}, {1, 0}, {2, -1}, {2, -2}});
    PathBezTurn turn{0, {0, 0}, {0, 0}};
    path_bez_classify(cw.data(), 4, &turn);
    // The edges are (1, 0), (1, -1), (0, -1). Storing the last one first keeps the cone
    // counter-clockwise from first to second for clockwise pieces too, so users of the cone need
    // not look at the sign of the code.
    expect_point(turn.first, 0, -1);
    expect_point(turn.second, 1, 0);
}

TEST_F(BezierTest, HeightBound)
{
    PathBezTurn turn{0, {0, 0}, {0, 0}};
    // Classifies the piece and then bounds its distance from the chord given by the two end
    // points. The turn is an output as well, and the path_bez_height call below reuses it without
    // another scan.
    const double h = path_bez_measure(kQuarter, 3, {1, 0}, {0, 1}, &turn);
    EXPECT_EQ(turn.code, 1);
    EXPECT_NEAR(h, kHalfRoot, 1e-12);  // apex (1, 1) from the chord x + y = 1
    // The chord taken the other way gives the same bound.
    EXPECT_NEAR(path_bez_height({0, 1}, {1, 0}, turn), kHalfRoot, 1e-12);

    const std::vector<double> straight = hpoly({{0, 0}, {1, 1}, {3, 3}});
    // The record still holds the code of the previous piece, which would be taken as a hint. Reset
    // it before measuring another polygon.
    turn = PathBezTurn{0, {0, 0}, {0, 0}};
    EXPECT_NEAR(path_bez_measure(straight.data(), 3, {0, 0}, {3, 3}, &turn), 0.0, 1e-12);

    const std::vector<double> u_turn = hpoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    turn = PathBezTurn{0, {0, 0}, {0, 0}};
    // A half turn has no cone and therefore no bound; -1 says so, as a real height cannot be
    // negative.
    EXPECT_EQ(path_bez_measure(u_turn.data(), 4, {0, 0}, {0, 1}, &turn), -1.0);

    // S-curve: the apex of the cone's parallelogram bounds both bulges.
    const std::vector<double> s = hpoly({{0, 0}, {1, 1}, {2, -1}, {3, 0}});
    turn = PathBezTurn{0, {0, 0}, {0, 0}};
    // The cone is spanned by (1, 1) and (1, -2), and the chord (3, 0) is twice the first plus once
    // the second. Both apexes, (2, 2) and (1, -2), therefore lie 2 from the chord, well beyond the
    // bulges.
    const double hs = path_bez_measure(s.data(), 4, {0, 0}, {3, 0}, &turn);
    ASSERT_EQ(turn.code, 0);
    for (int32_t i = 0; i <= 20; ++i) {
        PathPoint p{};
        ASSERT_TRUE(path_bez_point(s.data(), 4, 0.0, i / 20.0, &p));
        // The chord lies on the x axis, so |y| is the distance from it.
        EXPECT_LE(std::fabs(p.y), hs + 1e-12);
    }
}

// The result is a plain distance from the chord, not a ratio to its length: (1, 1) is 1 away from
// a chord of length 2. When both ends coincide there is no chord direction, and -1 is returned.
TEST_F(BezierTest, Flatness)
{
    const PathPoint pts[3] = {{0, 0}, {1, 1}, {2, 0}};
    EXPECT_NEAR(path_bez_flatness(pts, 3), 1.0, 1e-15);
    const PathPoint loop[3] = {{0, 0}, {1, 1}, {0, 0}};
    EXPECT_EQ(path_bez_flatness(loop, 3), -1.0);
}

// ---------------------------------------------------------------------------
// Flattening
// ---------------------------------------------------------------------------

namespace {

// What one flattening call produced. The vectors are cut to the number of points stored, so
// points.back() is the last real point.
struct Flat {
    std::vector<PathPoint> points;
    std::vector<PathParam> params;
    int32_t count = 0;
    double resume = -1;
    bool done = false;
};

// Wraps the flattening call with its own buffers. Every call passes 7 as the span number, which
// should come back in the params. t0 belongs to the end that is emitted first, so a backward run
// passes the larger value there.
Flat flatten(const double* poly, int32_t n, double d, double t0, double t1, double tol, const PathBox* clip,
             bool forward, bool polynomial, bool emit_first, int32_t capacity)
{
    Flat f;
    // The buffers need their full size before the call, because it writes through raw pointers and
    // relies on capacity as the limit.
    f.points.resize(capacity);
    f.params.resize(capacity);
    f.done = path_bez_flatten(poly, n, d, t0, t1, 7, tol, clip, forward, polynomial, emit_first, f.points.data(),
                              f.params.data(), capacity, &f.count, &f.resume);
    f.points.resize(f.count);
    f.params.resize(f.count);
    return f;
}

}  // namespace

TEST_F(BezierTest, FlattenStraightPiece)
{
    const std::vector<double> line = hpoly({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const Flat f = flatten(line.data(), 4, 0.0, 5.0, 6.0, 1e-3, nullptr, true, false, true, 100);
    ASSERT_TRUE(f.done);
    // However many control points it has, a straight piece needs just its two ends. The parameters
    // come from the range 5 to 6 given by the caller, not from the piece's own 0 to 1.
    ASSERT_EQ(f.count, 2);
    expect_point(f.points[0], 0, 0);
    expect_point(f.points[1], 3, 3);
    EXPECT_EQ(f.params[0].t, 5.0);
    EXPECT_EQ(f.params[1].t, 6.0);
    EXPECT_EQ(f.params[1].span, 7);
}

TEST_F(BezierTest, FlattenQuarterCircleBothWays)
{
    const double tol = 1e-3;
    const Flat fw = flatten(kQuarter, 3, 0.0, 0.0, 1.0, tol, nullptr, true, false, true, 1000);
    ASSERT_TRUE(fw.done);
    ASSERT_GT(fw.count, 3);
    for (int32_t i = 1; i < fw.count; ++i) {
        EXPECT_GT(fw.params[i].t, fw.params[i - 1].t);
        const PathPoint& a = fw.points[i - 1];
        const PathPoint& b = fw.points[i];
        EXPECT_NEAR(std::hypot(b.x, b.y), 1.0, 1e-12);
        // Chord sagitta on the unit circle.
        const double mid = std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2);
        EXPECT_LE(1.0 - mid, tol);
    }
    const Flat bw = flatten(kQuarter, 3, 0.0, 1.0, 0.0, tol, nullptr, false, false, true, 1000);
    ASSERT_TRUE(bw.done);
    // Both directions must split at the same places; otherwise a shared edge walked from its two
    // sides would give different polylines.
    ASSERT_EQ(bw.count, fw.count);
    for (int32_t i = 0; i < fw.count; ++i) {
        expect_point(bw.points[i], fw.points[fw.count - 1 - i].x, fw.points[fw.count - 1 - i].y, 1e-12);
        EXPECT_NEAR(bw.params[i].t, fw.params[fw.count - 1 - i].t, 1e-15);
    }
    // Inward offset: the points lie on the circle of radius 0.5.
    const Flat off = flatten(kQuarter, 3, -0.5, 0.0, 1.0, tol, nullptr, true, false, true, 1000);
    ASSERT_TRUE(off.done);
    for (const PathPoint& p : off.points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 1e-12);
}

TEST_F(BezierTest, FlattenStopsWhenTheBufferIsFull)
{
    // A chord of angle a has a sagitta of about a * a / 8, so 1e-6 allows about 0.0028 per chord
    // and the quarter needs over 500 of them. Three slots fill at once, and resume is the
    // parameter of the last point stored.
    Flat f = flatten(kQuarter, 3, 0.0, 0.0, 1.0, 1e-6, nullptr, true, false, true, 3);
    EXPECT_FALSE(f.done);
    ASSERT_EQ(f.count, 3);
    EXPECT_EQ(f.resume, f.params[2].t);
    // A full buffer on entry stores nothing.
    PathPoint pts[1];
    // The count is read as well as written: it tells how many slots are already taken. With one of
    // one in use nothing fits, and resume stays at the start, 0.25. The params pointer may be
    // null.
    int32_t count = 1;
    double resume = -1;
    EXPECT_FALSE(path_bez_flatten(kQuarter, 3, 0.0, 0.25, 1.0, 0, 1e-3, nullptr, true, false, true, pts, nullptr, 1,
                                  &count, &resume));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(resume, 0.25);
}

TEST_F(BezierTest, FlattenClipBox)
{
    const PathBox far{10, 10, 11, 11};
    Flat f = flatten(kQuarter, 3, 0.0, 0.0, 1.0, 1e-3, &far, true, false, false, 100);
    // A piece wholly outside the box also returns false, but with nothing stored and resume at the
    // far end of the range. A full buffer leaves resume where the stored points stop.
    EXPECT_FALSE(f.done);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.resume, 1.0);
    const PathBox around{-2, -2, 2, 2};
    f = flatten(kQuarter, 3, 0.0, 0.0, 1.0, 1e-3, &around, true, false, false, 100);
    EXPECT_TRUE(f.done);
    EXPECT_GT(f.count, 2);
    expect_point(f.points.back(), 0, 1);
}

TEST_F(BezierTest, PolynomialFlattening)
{
    // Second differences within the tolerance: the end point alone.
    const std::vector<double> flat = hpoly({{0, 0}, {1, 0.0001}, {2, 0.0001}, {3, 0}});
    Flat f = flatten(flat.data(), 4, 0.0, 0.0, 1.0, 1e-3, nullptr, true, true, false, 100);
    ASSERT_TRUE(f.done);
    ASSERT_EQ(f.count, 1);
    expect_point(f.points[0], 3, 0);
    // A bent cubic: every chord midpoint close to the curve.
    const std::vector<double> bent = hpoly({{0, 0}, {0, 2}, {3, 2}, {3, 0}});
    f = flatten(bent.data(), 4, 0.0, 0.0, 1.0, 1e-3, nullptr, true, true, true, 1000);
    ASSERT_TRUE(f.done);
    for (int32_t i = 1; i < f.count; ++i) {
        // Because t runs from 0 to 1 here, it can be used directly as the piece's parameter. The
        // curve at the middle parameter is compared with the chord's midpoint, with twice the
        // tolerance allowed.
        const double tm = (f.params[i - 1].t + f.params[i].t) / 2;
        PathPoint on{};
        ASSERT_TRUE(path_bez_point(bent.data(), 4, 0.0, tm, &on));
        const PathPoint mid{(f.points[i - 1].x + f.points[i].x) / 2, (f.points[i - 1].y + f.points[i].y) / 2};
        EXPECT_LT(std::hypot(on.x - mid.x, on.y - mid.y), 2e-3);
    }
    // The general rule on a quadratic, backward.
    const std::vector<double> quad = hpoly({{0, 0}, {1, 2}, {2, 0}});
    f = flatten(quad.data(), 3, 0.0, 1.0, 0.0, 1e-3, nullptr, false, true, true, 1000);
    ASSERT_TRUE(f.done);
    expect_point(f.points.front(), 2, 0);
    expect_point(f.points.back(), 0, 0);
    for (int32_t i = 1; i < f.count; ++i)
        EXPECT_LT(f.params[i].t, f.params[i - 1].t);
}

// Non-finite control points or a tolerance that can never be met end the
// subdivision instead of recursing without bound.
TEST_F(BezierTest, FlattenEndsOnBadInput)
{
    // Comparisons with NaN are false, so a flatness test may never succeed. What gets stored is
    // left open; the calls must return and stay within the buffer.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bad[9] = {0, 0, 1, nan, 1, 1, 2, 0, 1};
    Flat f = flatten(bad, 3, 0.0, 0.0, 1.0, 1e-3, nullptr, true, false, true, 100);
    EXPECT_LE(f.count, 100);
    f = flatten(bad, 3, 0.0, 0.0, 1.0, 1e-3, nullptr, true, true, true, 100);
    EXPECT_LE(f.count, 100);
    const std::vector<double> dot = hpoly({{1, 1}, {1, 1}, {1, 1}});
    f = flatten(dot.data(), 3, 0.0, 0.0, 1.0, 1e-3, nullptr, true, true, true, 100);
    EXPECT_TRUE(f.done);
    // With all control points in one place there is nothing to divide, yet both ends are still
    // emitted, one for each end of the parameter range.
    EXPECT_EQ(f.count, 2);
    // Coordinates whose rounding noise exceeds the tolerance: stops at the buffer's end.
    const std::vector<double> huge = hpoly({{1e12, 0}, {1e12 + 1, 3}, {1e12 + 4, 0}});
    f = flatten(huge.data(), 3, 0.0, 0.0, 1.0, 1e-9, nullptr, true, false, true, 5000);
    EXPECT_LE(f.count, 5000);
    // A curved piece never meets a tolerance of 0, so the ten slots fill up and the call reports
    // that it did not finish.
    f = flatten(kQuarter, 3, 0.0, 0.0, 1.0, 0.0, nullptr, true, false, true, 10);
    EXPECT_FALSE(f.done);
}

// ---------------------------------------------------------------------------
// Cones
// ---------------------------------------------------------------------------

TEST_F(BezierTest, ConeTests)
{
    const PathBezTurn turn{1, {0, 1}, {-1, 0}};  // quarter circle from (1, 0) to (0, 1)
    EXPECT_TRUE(path_bez_cone_contains(turn, {-1, 1}, 0.0));
    EXPECT_FALSE(path_bez_cone_contains(turn, {1, 1}, 0.0));
    // This direction lies outside the cone by 1e-6, on the far side of (0, 1), and is accepted
    // because the tolerance is 1e-5.
    EXPECT_TRUE(path_bez_cone_contains(turn, {1e-6, 1}, 1e-5));
    // A point is held if both the way from the start to it and the way from it to the end lie in
    // the cone. For (0.8, 0.8) these are (-0.2, 0.8) and (-0.8, 0.2), and both do.
    EXPECT_TRUE(path_bez_cone_holds_point({1, 0}, {0, 1}, turn, {0.8, 0.8}, 0.0));
    EXPECT_FALSE(path_bez_cone_holds_point({1, 0}, {0, 1}, turn, {2, 2}, 0.0));
    // Here the way from the start, (-2, 0.5), is inside the cone, but the way on to the end, (1,
    // 0.5), is not. Both halves of the test are needed.
    EXPECT_FALSE(path_bez_cone_holds_point({1, 0}, {0, 1}, turn, {-1, 0.5}, 0.0));
}

// ---------------------------------------------------------------------------
// Bernstein products and ratios
// ---------------------------------------------------------------------------

namespace {

// Evaluates numerator and denominator as a curve in two dimensions and divides afterwards.
// Interpolating the separate quotients would give a different function when the weights differ.
double ratio_at(const std::vector<double>& r, double u)
{
    double e[2];
    path_casteljau_derivs(r.data(), static_cast<int32_t>(r.size() / 2), 2, u, 0, e);
    return e[0] / e[1];
}

// Squared distance from q of a homogeneous piece, as a ratio polygon.
std::vector<double> distance_ratio(const double* poly, int32_t n, const PathPoint& q)
{
    std::vector<double> moved(poly, poly + 3 * n);
    for (int32_t i = 0; i < n; ++i) {
        // The stored coordinates carry the weight, so q must be multiplied by it before
        // subtracting. With x = 3, weight 2 and q.x = 1, 6 - 2 = 4 is again 2 * (3 - 1).
        moved[3 * i] -= moved[3 * i + 2] * q.x;
        moved[3 * i + 1] -= moved[3 * i + 2] * q.y;
    }
    // The product of two polygons of n points has 2n - 1 coefficients, each stored as a value and
    // a weight.
    std::vector<double> r(2 * (2 * n - 1));
    path_bernstein_dot(moved.data(), n, moved.data(), n, r.data());
    return r;
}

}  // namespace

TEST_F(BezierTest, BernsteinDotProduct)
{
    const std::vector<double> line = hpoly({{-1, 1}, {1, 1}});
    const std::vector<double> r = distance_ratio(line.data(), 2, {0, 0});
    ASSERT_EQ(r.size(), 6u);
    for (double u : {0.0, 0.3, 0.5, 1.0})
        EXPECT_NEAR(ratio_at(r, u), (2 * u - 1) * (2 * u - 1) + 1, 1e-14);
    // The quarter circle keeps distance 1 from its centre.
    const std::vector<double> c = distance_ratio(kQuarter, 3, {0, 0});
    for (double u : {0.0, 0.2, 0.7})
        EXPECT_NEAR(ratio_at(c, u), 1.0, 1e-14);
    // Polygons of different sizes: the product of the evaluated curves.
    const std::vector<double> a = hpoly({{1, 2}, {3, -1}, {0, 4}}, 1.0);
    const std::vector<double> b = {2, 0, 2, -2, 3, 1};  // (1, 0) weight 2, (-2, 3) weight 1
    std::vector<double> prod(2 * 4);
    path_bernstein_dot(a.data(), 3, b.data(), 2, prod.data());
    for (double u : {0.1, 0.5, 0.9}) {
        double pa[3], pb[3], pr[2];
        path_casteljau_derivs(a.data(), 3, 3, u, 0, pa);
        path_casteljau_derivs(b.data(), 2, 3, u, 0, pb);
        path_casteljau_derivs(prod.data(), 4, 2, u, 0, pr);
        // Numerator and denominator are compared separately, because a common wrong factor would
        // cancel in the quotient.
        EXPECT_NEAR(pr[0], pa[0] * pb[0] + pa[1] * pb[1], 1e-13);
        EXPECT_NEAR(pr[1], pa[2] * pb[2], 1e-13);
    }
}

TEST_F(BezierTest, RatioRange)
{
    double mx, mn;
    int32_t imx, imn;
    const double rising[8] = {1, 1, 2, 1, 3, 1, 4, 1};
    // False here means that both extremes sit at the ends, so there is nothing to look for inside.
    // The indices are still set.
    EXPECT_FALSE(path_bernstein_ratio_range(rising, 1, 0, 4, &mx, &imx, &mn, &imn));
    EXPECT_EQ(imx, 3);
    EXPECT_EQ(imn, 0);
    const double hump[6] = {1, 1, 6, 2, 2, 1};  // ratios 1, 3, 2
    EXPECT_TRUE(path_bernstein_ratio_range(hump, 1, 0, 3, &mx, &imx, &mn, &imn));
    EXPECT_EQ(mx, 3.0);
    EXPECT_EQ(imx, 1);
    const double dip[6] = {3, 1, 1, 1, 4, 1};  // down then up to a new maximum at the end
    // One inner extreme is enough for true: the minimum is at index 1 although the maximum is at
    // the end.
    EXPECT_TRUE(path_bernstein_ratio_range(dip, 1, 0, 3, &mx, &imx, &mn, &imn));
    EXPECT_EQ(imn, 1);
    EXPECT_EQ(imx, 2);
    const double bad[4] = {1, 1, 1, 0};
    // A zero weight also gives false, the same answer as for a monotone polygon.
    EXPECT_FALSE(path_bernstein_ratio_range(bad, 1, 0, 2, &mx, &imx, &mn, &imn));
    // Wider records: weight at offset 2, value at offset 1.
    const double wide[9] = {9, 1, 1, 9, 3, 1, 9, 2, 1};
    // No record length is passed. In both layouts the weight is the last entry, so its offset plus
    // one is the step from one record to the next. The 9s in the unused column must not affect the
    // result.
    EXPECT_TRUE(path_bernstein_ratio_range(wide, 2, 1, 3, &mx, &imx, &mn, &imn));
    EXPECT_EQ(imx, 1);
}

TEST_F(BezierTest, RatioExtreme)
{
    const std::vector<double> line = hpoly({{-1, 1}, {1, 1}});
    const std::vector<double> r = distance_ratio(line.data(), 2, {0, 0});
    double u = -1, v = -1;
    // The third argument picks the kind of extreme: 0 asks for the minimum and 1, as used further
    // down, for the maximum.
    ASSERT_TRUE(path_ratio_extreme(r.data(), 3, 0, &u, &v));
    EXPECT_NEAR(u, 0.5, 1e-9);
    EXPECT_NEAR(v, 1.0, 1e-12);
    ASSERT_TRUE(path_ratio_newton(r.data(), 3, 0.2, &u, &v));
    EXPECT_NEAR(u, 0.5, 1e-12);

    // Monotone increasing: the maximum is the end, found at once.
    const double rising[6] = {0, 1, 1, 1, 3, 1};
    // The control ratios are 0, 1, 3. The largest is the last one, which the curve reaches at u =
    // 1, so both outputs can be compared exactly.
    ASSERT_TRUE(path_ratio_extreme(rising, 3, 1, &u, &v));
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 3.0);

    // A cubic piece and a point: the minimum agrees with a dense scan.
    const std::vector<double> cubic = hpoly({{0, 0}, {1, 3}, {3, 3}, {4, 0}});
    const std::vector<double> rc = distance_ratio(cubic.data(), 4, {2.5, 1});
    ASSERT_TRUE(path_ratio_extreme(rc.data(), 7, 0, &u, &v));
    double best = 1e300;
    // Samples are 1e-5 apart, so one lies within 5e-6 of the minimum. The error grows with the
    // square of that, 2.5e-11, which leaves the scan accurate enough for the 1e-9 allowed.
    for (int32_t i = 0; i <= 100000; ++i)
        best = std::min(best, ratio_at(rc, i / 100000.0));
    EXPECT_NEAR(v, best, 1e-9);
    // Position and value must belong together, not just be right on their own.
    EXPECT_NEAR(ratio_at(rc, u), v, 1e-12);
    const double bad[4] = {1, 0, 1, 1};
    EXPECT_FALSE(path_ratio_extreme(bad, 2, 0, &u, &v));
}

TEST_F(BezierTest, RatioExtremesList)
{
    PathList* list = path_list_new();
    ASSERT_NE(list, nullptr);
    // The ratios 2/1, 4/2 and 2/1 are all 2. A constant ratio has no inner extreme, so the list
    // gets the two ends of the range, both of kind 0.
    const double flat[6] = {2, 1, 4, 2, 2, 1};
    path_ratio_extremes_list(flat, 3, 0.0, 1.0, 9, list);
    ASSERT_EQ(list->count, 2);
    auto* first = static_cast<PathRatioMark*>(list->head->data);
    auto* last = static_cast<PathRatioMark*>(list->tail->data);
    EXPECT_EQ(first->t, 0.0);
    EXPECT_EQ(last->t, 1.0);
    EXPECT_EQ(first->kind, 0);
    EXPECT_EQ(first->index, 9);
    EXPECT_EQ(first->value, 2.0);
    // The marks live in the list, so first and last must not be used after this call. The pointer
    // is reused for a new list below.
    path_list_free(list, path_mem_free);

    // Distance from (0, 0) to the line y = 1 over [2, 4]: one minimum at t = 3.
    list = path_list_new();
    const std::vector<double> line = hpoly({{-1, 1}, {1, 1}});
    const std::vector<double> r = distance_ratio(line.data(), 2, {0, 0});
    // The piece's own parameter is mapped onto the range given: the minimum at u = 0.5 becomes 2 +
    // 0.5 * (4 - 2) = 3. Kind -1 marks a minimum.
    path_ratio_extremes_list(r.data(), 3, 2.0, 4.0, 0, list);
    int32_t minima = 0;
    double prev = -1e300;
    for (PathNode* n = list->head; n; n = n->next) {
        const auto* rec = static_cast<const PathRatioMark*>(n->data);
        EXPECT_GT(rec->t, prev);
        prev = rec->t;
        if (rec->kind == -1) {
            ++minima;
            EXPECT_NEAR(rec->t, 3.0, 1e-9);
            EXPECT_NEAR(rec->value, 1.0, 1e-12);
        }
    }
    EXPECT_EQ(minima, 1);
    path_list_free(list, path_mem_free);

    // A record at the same t as the last is not added; kind 0 wins.
    list = path_list_new();
    ASSERT_TRUE(path_ratio_mark_add(list, 0.5, 0, 1.0, 1));
    // Returns true although no record is added, since 1e-9 is within the tolerance; the count
    // shows the merge. The earlier mark had kind 1 and changes to 0.
    ASSERT_TRUE(path_ratio_mark_add(list, 0.5 + 1e-9, 0, 2.0, 0));
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(static_cast<PathRatioMark*>(list->head->data)->kind, 0);
    path_list_free(list, path_mem_free);
}
