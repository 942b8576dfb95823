/*
 * Builds small splines, runs the intersection routines on them and compares the hit records with
 * counts and points known by algebra, by dense sampling or from the operands taken in reverse. A
 * Spline keeps its arrays in vectors and lends them out as a PathSplineRange; the routine under
 * test appends records to the list inside a Hits, which the test then reads back as a vector and
 * usually sorts. In a record p1 belongs to the first operand and p2 to the second. Order 1 stands
 * for a crossing, 2 for a touch and -2 for an end of a shared stretch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/intersect/PathSplineIntersect.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathTransform.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The scope is a member, so the tolerances hold from before a test body starts until after it
// ends. Many literals below are chosen against the point tolerance 1e-5, for example 5e-6 as half
// of it, and have to move with it.
class SplineIntersectTest : public ::testing::Test {
protected:
    PathToleranceScope tol_{1000.0, 1e-8};  // base 1e-8, point 1e-5
};

// Owns the list and frees it together with its records, so every call that needs a clean count
// gets its own Hits. It is used in place and not copied, because each copy would free the same
// list.
struct Hits {
    PathList* list = path_list_new();
    ~Hits() { path_list_free(list, path_hit_free); }
    // Returns the records by value, so sorting the result leaves the list in the order in which
    // the routine filled it.
    std::vector<PathHit> all() const { return path_list_to_array<PathHit>(list); }
};

// A spline held in vectors, with a range over its whole knot domain.
struct Spline {
    // Three doubles per control point: x and y already multiplied by the weight, then the weight.
    // With weight 1 the first two are the plain coordinates.
    std::vector<double> control;
    // Holds count() + order values that do not decrease.
    std::vector<double> knots;
    int32_t order = 0;
    double offset = 0.0;

    int32_t count() const { return static_cast<int32_t>(control.size() / 3); }
    // The curve is defined from knots[order - 1] to knots[count()]. For wave(), with order 4 and 8
    // points, these are knots[3] = 0 and knots[8] = 5.
    PathSplineRange range() const { return range_between(knots[order - 1], knots[count()]); }
    // The range points into the vectors of this Spline, so the Spline has to outlive it and its
    // vectors must not grow while it is in use.
    PathSplineRange range_between(double a, double b) const
    {
        // The spans start at the first and the last one of the domain, and the knot lookup below
        // then settles them for a and b.
        PathParam s{a, order - 1}, e{b, count() - 1};
        path_knot_span(count(), order, knots.data(), &s);
        path_knot_span(count(), order, knots.data(), &e);
        return PathSplineRange{control.data(), count(), order, knots.data(), offset, s, e};
    }
    PathPoint at(double t) const
    {
        PathParam p{t, order - 1};
        PathPoint out{};
        // The null pointer asks for the point alone, without a derivative. EXPECT is used because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(path_spline_eval_at(control.data(), count(), order, knots.data(), offset, &p, &out, nullptr));
        return out;
    }
};

// Clamped uniform knots 0 .. n - k + 1.
Spline clamped(const std::vector<PathPoint>& pts, int32_t k)
{
    // Repeating each end knot k times makes the curve start at the first control point and end at
    // the last. Eight points of order 4 give 0 0 0 0 1 2 3 4 5 5 5 5, which is n + k = 12 knots.
    Spline s;
    s.order = k;
    for (const PathPoint& p : pts)
        s.control.insert(s.control.end(), {p.x, p.y, 1.0});
    const int32_t n = static_cast<int32_t>(pts.size());
    for (int32_t i = 0; i < k; ++i)
        s.knots.push_back(0.0);
    // Empty when n equals k: the curve is then one Bezier span over [0, 1], and the tests that
    // work with explicit polynomials rely on this.
    for (int32_t i = 1; i <= n - k; ++i)
        s.knots.push_back(i);
    for (int32_t i = 0; i < k; ++i)
        s.knots.push_back(n - k + 1);
    return s;
}

// The whole circle of radius r around c as its order-3 spline (knots 0 .. 2,
// the parameters of the circle).
Spline circle(const PathPoint& c, double r)
{
    PathArcBody arc{};
    EXPECT_TRUE(path_circle_body_set(&arc, c, r));
    // The converted body belongs to this function. Its arrays are copied into the vectors before
    // it is freed.
    PathSplineBody* body = path_arc_to_spline(arc, true);
    Spline s;
    s.order = body->order;
    s.control.assign(body->control, body->control + 3 * body->count);
    s.knots.assign(body->knots, body->knots + body->count + body->order);
    spline_body_free(body);
    return s;
}

// A wave along the x axis: control points (i, +-1), cubic, 5 spans.
Spline wave()
{
    // x grows steadily along the curve, so the wave cannot meet itself, and y stays within [-1, 1]
    // because the curve lies in the hull of its control points.
    std::vector<PathPoint> pts;
    for (int32_t i = 0; i < 8; ++i)
        pts.push_back({static_cast<double>(i), i % 2 ? -1.0 : 1.0});
    return clamped(pts, 4);
}

// Sign changes of y - level along the spline, by dense sampling.
int32_t count_level_crossings(const Spline& s, double level)
{
    // Gives an expected count that does not depend on the intersection code. On the wave the
    // samples are 5 / 20000 = 0.00025 apart in t. Two crossings between neighbouring samples would
    // cancel out, and a touch from below is not counted, so it suits levels that are crossed
    // clearly.
    const PathSplineRange r = s.range();
    const int32_t steps = 20000;
    int32_t count = 0;
    double prev = s.at(r.start.t).y - level;
    for (int32_t i = 1; i <= steps; ++i) {
        const double y = s.at(r.start.t + (r.end.t - r.start.t) * i / steps).y - level;
        if ((y > 0.0) != (prev > 0.0))
            ++count;
        prev = y;
    }
    return count;
}

// Checks a record's parameter in two ways: the curve evaluated at p.t has to give the recorded
// point, and p.span has to be a span of the domain whose knots enclose p.t. For the wave the valid
// spans are 3 to 7.
void expect_on_spline(const Spline& s, const PathParam& p, const PathPoint& point, double tol)
{
    const PathPoint q = s.at(p.t);
    EXPECT_NEAR(q.x, point.x, tol);
    EXPECT_NEAR(q.y, point.y, tol);
    EXPECT_GE(p.span, s.order - 1);
    EXPECT_LE(p.span, s.count() - 1);
    EXPECT_LE(s.knots[p.span], p.t + 1e-12);
    EXPECT_GE(s.knots[p.span + 1], p.t - 1e-12);
}

// Puts the records of two runs into the same order, so that they can be compared index by index
// whatever order the routine found them in.
bool less_by_point(const PathHit& a, const PathHit& b)
{
    return a.point.x < b.point.x || (a.point.x == b.point.x && a.point.y < b.point.y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pieces of spans
// ---------------------------------------------------------------------------

TEST_F(SplineIntersectTest, SpanPieceMatchesTheSplineOverTheClippedRange)
{
    // The clipped piece comes back in Bezier form over u in [0, 1], and its points are compared
    // with the spline itself at t0 + (t1 - t0) * u. For u = 0.3 that is t = 2.4.
    const Spline s = wave();
    const int32_t k = s.order;
    std::vector<double> piece(3 * k);
    double t0 = 0, t1 = 0;
    const int32_t span = 5;  // [2, 3]
    const PathParam start{2.25, 5}, end{2.75, 5};
    // Only k control points act on a span, from span - k + 1 to span. For span 5 these are points
    // 2 to 5, so the pointer is moved by 6 doubles.
    ASSERT_TRUE(path_span_piece_in_range(s.control.data() + 3 * (span - k + 1), k, s.knots.data(), span, start, end,
                                         piece.data(), &t0, &t1));
    EXPECT_EQ(t0, 2.25);
    EXPECT_EQ(t1, 2.75);
    for (double u : {0.0, 0.3, 1.0}) {
        double h[3];
        // Derivative order 0 fills only the three homogeneous values, which is all that h has room
        // for.
        path_casteljau_derivs(piece.data(), k, 3, u, 0, h);
        const PathPoint q = s.at(t0 + (t1 - t0) * u);
        EXPECT_NEAR(h[0] / h[2], q.x, 1e-12);
        EXPECT_NEAR(h[1] / h[2], q.y, 1e-12);
    }
    // A range that leaves nothing of the span, and an empty span.
    const PathParam late{3.5, 6};
    // Span 5 ends at t = 3, before this range begins at 3.5, so clipping leaves nothing.
    EXPECT_FALSE(path_span_piece_in_range(s.control.data() + 3 * (span - k + 1), k, s.knots.data(), span, late,
                                          PathParam{4, 6}, piece.data(), &t0, &t1));
    // Span 2 lies between knots[2] and knots[3], both 0, so it has no length. The control pointer
    // is not moved here, because span - k + 1 would be -1.
    EXPECT_FALSE(path_span_piece_in_range(s.control.data(), k, s.knots.data(), 2, start, end, piece.data(), &t0, &t1));
}

// ---------------------------------------------------------------------------
// Spline against spline
// ---------------------------------------------------------------------------

TEST_F(SplineIntersectTest, TwoCrossingSplinesBothWays)
{
    const Spline a = wave();
    const Spline b = clamped({{-1, -2}, {1, 3}, {4, -3}, {7.5, 2}}, 4);
    Hits ab, ba;
    const int32_t n = path_spline_cross_spline(a.range(), b.range(), ab.list);
    // The exact number is not worked out by hand. A lower bound is enough here, since the reversed
    // call has to give the same n and each record is checked against both curves.
    EXPECT_GE(n, 3);
    EXPECT_EQ(path_spline_cross_spline(b.range(), a.range(), ba.list), n);
    auto x = ab.all(), y = ba.all();
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(y.size(), x.size());
    std::sort(x.begin(), x.end(), less_by_point);
    std::sort(y.begin(), y.end(), less_by_point);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].order, 1);
        EXPECT_EQ(x[i].near_tangent, 0);
        expect_on_spline(a, x[i].p1, x[i].point, 1e-6);
        expect_on_spline(b, x[i].p2, x[i].point, 1e-6);
        // Swapping the operands swaps the roles in the record, so p1 of one run is matched with p2
        // of the other.
        EXPECT_NEAR(x[i].p1.t, y[i].p2.t, 1e-7);
        EXPECT_NEAR(x[i].p2.t, y[i].p1.t, 1e-7);
    }

    // Against a straight order-2 spline the count is known by sampling.
    const Spline level = clamped({{-1, 0.1}, {9, 0.1}}, 2);
    Hits al, la;
    // The level spline runs from x = -1 to 9 and the wave only from 0 to 7, so no crossing is lost
    // past the ends of the level and the sampled count applies in full.
    EXPECT_EQ(path_spline_cross_spline(a.range(), level.range(), al.list), count_level_crossings(a, 0.1));
    EXPECT_EQ(path_spline_cross_spline(level.range(), a.range(), la.list), count_level_crossings(a, 0.1));
}

TEST_F(SplineIntersectTest, NearTangentSplinePairsAreFlagged)
{
    // y = x^2 against the level y = h: crossings within the point tolerance
    // of tangency carry the near-tangent flag, as for lines and arcs.
    const Spline parabola = clamped({{-1, 1}, {0, -1}, {1, 1}}, 3);
    // One height of the level, with the number of records and the order and flag expected in each
    // of them.
    struct Case {
        double h;
        int32_t count;
        int32_t order;
        int32_t flag;
    };
    // The crossings lie at x = +-sqrt(h), and between them the parabola dips below the level by h.
    // For 5e-6 this dip is half the point tolerance, so the two crossings at about +-0.0022 are
    // flagged. For 4e-4 it is forty times the tolerance and the crossings at +-0.02 are plain. At
    // height 0 a single touch remains.
    for (const Case& c : {Case{5e-6, 2, 1, 1}, Case{4e-4, 2, 1, 0}, Case{0.0, 1, 2, 0}}) {
        SCOPED_TRACE(c.h);
        // The level is given three control points and order 3, so both operands are quadratic and
        // the flag cannot come from a special case for straight splines.
        const Spline level = clamped({{-1, c.h}, {0, c.h}, {1, c.h}}, 3);
        for (bool swapped : {false, true}) {
            Hits hits;
            EXPECT_EQ(swapped ? path_spline_cross_spline(level.range(), parabola.range(), hits.list)
                              : path_spline_cross_spline(parabola.range(), level.range(), hits.list),
                      c.count);
            for (const PathHit& x : hits.all()) {
                EXPECT_EQ(x.order, c.order);
                EXPECT_EQ(x.near_tangent, c.flag);
            }
        }
    }
}

TEST_F(SplineIntersectTest, RangesLimitTheMeetings)
{
    const Spline a = wave();
    const Spline level = clamped({{-1, 0.1}, {9, 0.1}}, 2);
    Hits all, part;
    const int32_t n_all = path_spline_cross_spline(a.range(), level.range(), all.list);
    // Same curves, but the first operand is cut to [1, 2.5]. The count has to drop without
    // reaching 0, which shows that the range limits the search and does not suppress it.
    const int32_t n_part = path_spline_cross_spline(a.range_between(1.0, 2.5), level.range(), part.list);
    EXPECT_LT(n_part, n_all);
    EXPECT_GT(n_part, 0);
    for (const PathHit& h : part.all()) {
        // No slack is allowed here: a refined parameter may not leave the range even by rounding.
        EXPECT_GE(h.p1.t, 1.0);
        EXPECT_LE(h.p1.t, 2.5);
    }
}

TEST_F(SplineIntersectTest, DisjointBoxesMeetNowhere)
{
    const Spline a = wave();
    Spline b = wave();
    // Index 1 of each triple is y, and the weights are 1, so this lifts the curve by 100. The
    // boxes then span y in [-1, 1] and [99, 101].
    for (std::size_t i = 1; i < b.control.size(); i += 3)
        b.control[i] += 100.0;
    Hits hits;
    EXPECT_EQ(path_spline_cross_spline(a.range(), b.range(), hits.list), 0);
    EXPECT_EQ(hits.list->count, 0);
}

TEST_F(SplineIntersectTest, IdenticalSplinesShareOneStretch)
{
    const Spline a = wave();
    Hits hits;
    // A shared stretch is reported by its two ends, so curves that coincide everywhere give two
    // records and not a long row of crossings.
    EXPECT_EQ(path_spline_cross_spline(a.range(), a.range(), hits.list), 2);
    const auto h = hits.all();
    ASSERT_EQ(h.size(), 2u);
    for (const PathHit& x : h)
        EXPECT_EQ(x.order, -2);
    // Compared exactly, because the stretch ends are the ends of the range themselves.
    EXPECT_EQ(std::min(h[0].p1.t, h[1].p1.t), 0.0);
    EXPECT_EQ(std::max(h[0].p1.t, h[1].p1.t), 5.0);
}

TEST_F(SplineIntersectTest, ClosedSplineAgainstItselfKeepsBothStretchEnds)
{
    // Both ends of this stretch are the same point, (3, -1), and differ only in the parameter, 0
    // and 2. Merging records by position alone would drop one of them.
    const Spline c = circle({1, -1}, 2.0);
    Hits hits;
    EXPECT_EQ(path_spline_cross_spline(c.range(), c.range(), hits.list), 2);
    auto h = hits.all();
    ASSERT_EQ(h.size(), 2u);
    std::sort(h.begin(), h.end(), [](const PathHit& a, const PathHit& b) { return a.p1.t < b.p1.t; });
    EXPECT_EQ(h[0].order, -2);
    EXPECT_EQ(h[1].order, -2);
    EXPECT_EQ(h[0].p1.t, 0.0);
    EXPECT_EQ(h[0].p2.t, 0.0);
    EXPECT_EQ(h[1].p1.t, 2.0);
    EXPECT_EQ(h[1].p2.t, 2.0);
}

TEST_F(SplineIntersectTest, CircleSeamIsReportedOnceForSplinePairs)
{
    // The circle's spline starts and ends at (2, 0); the straight spline runs
    // along y = 0 through that seam and through (-2, 0) at t = 1.
    const Spline c = circle({0, 0}, 2.0);
    const Spline line = clamped({{-3, 0}, {3, 0}}, 2);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "line first" : "circle first");
        Hits hits;
        const int32_t n = swapped ? path_spline_cross_spline(line.range(), c.range(), hits.list)
                                  : path_spline_cross_spline(c.range(), line.range(), hits.list);
        // The seam has two parameters on the circle, 0 and 2, but counts as one crossing. Together
        // with the one at (-2, 0) that makes two, not three.
        EXPECT_EQ(n, 2);
        auto h = hits.all();
        ASSERT_EQ(h.size(), 2u);
        std::vector<double> on_circle;
        for (const PathHit& x : h) {
            EXPECT_EQ(x.order, 1);
            // The circle's parameter is in p1 or p2 depending on which operand came first.
            on_circle.push_back(swapped ? x.p2.t : x.p1.t);
        }
        std::sort(on_circle.begin(), on_circle.end());
        // The seam is given the start parameter 0 and not the end parameter 2.
        EXPECT_NEAR(on_circle[0], 0.0, 1e-9);
        EXPECT_NEAR(on_circle[1], 1.0, 1e-7);
    }
}

// ---------------------------------------------------------------------------
// Self-intersection
// ---------------------------------------------------------------------------

TEST_F(SplineIntersectTest, LoopInOneSpanAndAcrossAKnot)
{
    // The cubic loop of x(u) = (2u - 1)(7u^2 - 7u + 1), y(u) = 6u(1 - u).
    const std::vector<PathPoint> p = {{-1, 0}, {2, 2}, {-2, 2}, {1, 0}};
    // y is symmetric about u = 1/2 and x is antisymmetric, so the loop closes at a pair u, 1 - u
    // with x = 0. That leaves 7u^2 - 7u + 1 = 0, whose roots are about 0.1727 and 0.8273.
    const double u1 = (7.0 - std::sqrt(21.0)) / 14.0, u2 = (7.0 + std::sqrt(21.0)) / 14.0;
    const Spline one = clamped(p, 4);
    // The same curve with the knot 0.5 inserted: the loop spans the knot.
    Spline two;
    // Inserting a knot halfway replaces the two inner control points by the three midpoints of the
    // control polygon. Shape and parameters stay the same, so u1 and u2 are expected for both
    // curves, but now they lie in different spans.
    two.order = 4;
    const std::vector<PathPoint> q = {p[0],
                                      {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2},
                                      {(p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2},
                                      {(p[2].x + p[3].x) / 2, (p[2].y + p[3].y) / 2},
                                      p[3]};
    for (const PathPoint& v : q)
        two.control.insert(two.control.end(), {v.x, v.y, 1.0});
    two.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    for (const Spline* s : std::vector<const Spline*>{&one, &two}) {
        SCOPED_TRACE(s->count());
        Hits hits;
        // The double point gives one record, with the earlier parameter in p1 and the later in p2,
        // and not a second one with the two exchanged.
        EXPECT_EQ(path_spline_self_cross(s->range(), hits.list), 1);
        const auto h = hits.all();
        ASSERT_EQ(h.size(), 1u);
        EXPECT_NEAR(h[0].p1.t, u1, 1e-7);
        EXPECT_NEAR(h[0].p2.t, u2, 1e-7);
        EXPECT_NEAR(h[0].point.x, 0.0, 1e-8);
    }
    // A circle meets itself nowhere: neither its joints nor its closing point count.
    Hits none;
    // The temporary Spline lives until the end of the full expression, so the range built from it
    // stays valid during the call.
    EXPECT_EQ(path_spline_self_cross(circle({1, 1}, 3.0).range(), none.list), 0);
    EXPECT_EQ(path_spline_self_cross(wave().range(), none.list), 0);
}

TEST_F(SplineIntersectTest, SlowJointIsNoSelfIntersection)
{
    // A cubic that nearly stops (a near cusp) at t ~ 2.156, right where the
    // subdivision halves it: points a thousandth of a parameter apart there
    // lie within the point tolerance, which is no self-intersection. It has
    // two real ones.
    const Spline s = clamped({{-2.379428777815169, -0.46154730378575959},
                              {-2.2272881332403522, 1.3669068390020032},
                              {-0.16538718448661083, -3.9601562618254413},
                              {-4.989654586670885, -0.16444188992485742},
                              {-3.6503335237047394, -1.9835471693230855},
                              {2.7464292895153868, 2.588012126022484}},
                             4);
    Hits hits;
    // Six points of order 4 give the knots 0 0 0 0 1 2 3 3 3 3, so the slow place lies inside the
    // last span.
    EXPECT_EQ(path_spline_self_cross(s.range(), hits.list), 2);
    auto h = hits.all();
    ASSERT_EQ(h.size(), 2u);
    std::sort(h.begin(), h.end(), [](const PathHit& a, const PathHit& b) { return a.p1.t < b.p1.t; });
    EXPECT_NEAR(h[0].p1.t, 0.510392104, 1e-6);
    EXPECT_NEAR(h[0].p2.t, 2.683469684, 1e-6);
    // This loop surrounds the slow place: its parameters are about 0.054 apart with 2.156 between
    // them. A filter that dropped all close parameter pairs too eagerly would lose it.
    EXPECT_NEAR(h[1].p1.t, 2.129179315, 1e-6);
    EXPECT_NEAR(h[1].p2.t, 2.183414427, 1e-6);
}

// ---------------------------------------------------------------------------
// Spline against a line
// ---------------------------------------------------------------------------

TEST_F(SplineIntersectTest, LineCrossingsOutsideTheSegmentAndSideFilter)
{
    const Spline a = wave();
    const PathLineBody line{{0, 0.1}, {1, 0.1}};
    Hits hits;
    // Side 0 switches the filter off and the line counts as endless: crossings beyond its two
    // points are kept, with p2.t below 0 or above 1.
    const int32_t n = path_spline_cross_line(a.range(), line, 0, hits.list);
    EXPECT_EQ(n, count_level_crossings(a, 0.1));
    int32_t outside = 0;
    for (const PathHit& h : hits.all()) {
        EXPECT_EQ(h.order, 1);
        EXPECT_EQ(h.p2.span, 1);
        EXPECT_NEAR(h.p2.t, h.point.x, 1e-9);  // the line runs along x from x = 0 with length 1
        EXPECT_NEAR(h.point.y, 0.1, 1e-9);
        expect_on_spline(a, h.p1, h.point, 1e-8);
        // Adds 1 for each crossing past p1, so that the check after the loop proves the line was
        // really extended.
        outside += h.p2.t > 1.0;
    }
    EXPECT_GT(outside, 0);

    // The same line reversed: the same points, line parameters mirrored.
    const PathLineBody back{{1, 0.1}, {0, 0.1}};
    Hits rev;
    EXPECT_EQ(path_spline_cross_line(a.range(), back, 0, rev.list), n);
    auto x = hits.all(), y = rev.all();
    std::sort(x.begin(), x.end(), less_by_point);
    std::sort(y.begin(), y.end(), less_by_point);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // On the reversed line the point at parameter t has parameter 1 - t. For example x = 3 is
        // t = 3 on the first line and -2 on this one.
        EXPECT_NEAR(y[i].p2.t, 1.0 - x[i].p2.t, 1e-9);
        EXPECT_NEAR(y[i].p1.t, x[i].p1.t, 1e-9);
    }
    // Side filters keep the crossings on the ray from p0 through p1, or on the other.
    const PathLineBody mid{{3.2, 0.1}, {4, 0.1}};
    Hits fwd, bwd;
    // Side 1 keeps everything from p0 in the direction of p1, also past p1 at x = 4. Side -1 keeps
    // the opposite ray.
    const int32_t nf = path_spline_cross_line(a.range(), mid, 1, fwd.list);
    const int32_t nb = path_spline_cross_line(a.range(), mid, -1, bwd.list);
    // The two rays share only the point at x = 3.2, so the sum equals n when no crossing is lost
    // or counted twice.
    EXPECT_EQ(nf + nb, n);
    for (const PathHit& h : fwd.all())
        EXPECT_GE(h.point.x, 3.2);
    for (const PathHit& h : bwd.all())
        EXPECT_LE(h.point.x, 3.2);
    // A line shorter than the point tolerance meets nothing.
    Hits dot;
    // The two points are 1e-6 apart, a tenth of the point tolerance, which is too short to give a
    // direction.
    EXPECT_EQ(path_spline_cross_line(a.range(), PathLineBody{{1, 0}, {1, 1e-6}}, 0, dot.list), 0);
}

TEST_F(SplineIntersectTest, TangentLineAndNearTangentCrossings)
{
    // y = (1 - 2u)^2 along x = 2u: touches the x axis at (1, 0). The line
    // is moved by `shift`, then everything is turned by `angle`.
    struct Case {
        const char* name;
        double shift;   // the line's height above the axis
        int32_t count;  // records
        int32_t order;  // of each record
        int32_t flag;   // near-tangent flag of each record
    };
    // Has to equal the point tolerance set by the fixture, because the second and third cases lie
    // half of it below and above the contact.
    const double pt = 1e-5;
    const std::vector<Case> cases = {
        {"touching", 0.0, 1, 2, 0},
        {"just below the curve, within the tolerance", -pt / 2, 1, 2, 0},
        {"crossing within the tolerance of tangency", pt / 2, 2, 1, 1},
        {"crossing clearly", 0.01, 2, 1, 0},
        {"passing above nothing", -0.01, 0, 0, 0},
    };
    for (double deg : {0.0, 35.0, 160.0}) {
        const double a = deg * kPi / 180.0;
        // Turns a point counter-clockwise about the origin.
        auto turn = [&](const PathPoint& p) {
            return PathPoint{std::cos(a) * p.x - std::sin(a) * p.y, std::sin(a) * p.x + std::cos(a) * p.y};
        };
        const Spline s = clamped({turn({0, 1}), turn({1, -1}), turn({2, 1})}, 3);
        for (const Case& c : cases) {
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (reversed ? ", line reversed" : "") + ", angle " +
                             std::to_string(deg));
                // The line spans x from -1 to 3, so the contact at x = 1 is its midpoint and
                // reversing the line leaves it there.
                PathLineBody line{turn({-1, c.shift}), turn({3, c.shift})};
                if (reversed)
                    std::swap(line.p0, line.p1);
                Hits hits;
                EXPECT_EQ(path_spline_cross_line(s.range(), line, 0, hits.list), c.count);
                const auto h = hits.all();
                ASSERT_EQ(h.size(), static_cast<std::size_t>(c.count));
                for (const PathHit& x : h) {
                    EXPECT_EQ(x.order, c.order);
                    EXPECT_EQ(x.near_tangent, c.flag);
                    // The slack is the whole point tolerance, since a line passing 5e-6 below the
                    // curve still counts as touching it and its record cannot lie exactly on both.
                    expect_on_spline(s, x.p1, x.point, 1e-5);
                    // The point of the line at p2.t, which is 0 at p0 and 1 at p1. It is taken
                    // after the swap, so it follows the reversed direction.
                    const PathPoint q{line.p0.x + (line.p1.x - line.p0.x) * x.p2.t,
                                      line.p0.y + (line.p1.y - line.p0.y) * x.p2.t};
                    EXPECT_NEAR(q.x, x.point.x, 1e-5);
                    EXPECT_NEAR(q.y, x.point.y, 1e-5);
                }
                if (c.count == 1) {
                    // A loose bound, because the parameter of a touch is badly conditioned: a
                    // height error of only 1e-8 already moves u by sqrt(1e-8) / 2 = 5e-5.
                    EXPECT_NEAR(h[0].p1.t, 0.5, 1e-3);
                }
            }
        }
    }
}

TEST_F(SplineIntersectTest, CircleSplineAgainstALineThroughItsSeam)
{
    const Spline c = circle({0, 0}, 2.0);
    const PathLineBody line{{-3, 0}, {3, 0}};
    Hits hits;
    EXPECT_EQ(path_spline_cross_line(c.range(), line, 0, hits.list), 2);
    auto h = hits.all();
    ASSERT_EQ(h.size(), 2u);
    std::sort(h.begin(), h.end(), [](const PathHit& a, const PathHit& b) { return a.p1.t < b.p1.t; });
    EXPECT_NEAR(h[0].p1.t, 0.0, 1e-12);  // at the seam: 0, never 2
    EXPECT_NEAR(h[0].point.x, 2.0, 1e-9);
    // The line has length 6 and starts at x = -3, so x = 2 lies at (2 + 3) / 6.
    EXPECT_NEAR(h[0].p2.t, 5.0 / 6.0, 1e-9);
    EXPECT_NEAR(h[1].p1.t, 1.0, 1e-9);
    EXPECT_NEAR(h[1].point.x, -2.0, 1e-9);
    for (const PathHit& x : h)
        EXPECT_EQ(x.order, 1);
}

// The same pairs through the path intersection, with the operands both ways.
TEST_F(SplineIntersectTest, ThroughPathIntersectBothWays)
{
    PathObjPtr circ(path_circle_new({0, 0}, 2.0));
    ASSERT_TRUE(circ);
    PathObjPtr cs(path_to_spline(circ.get()));
    ASSERT_TRUE(cs);
    PathObjPtr line(path_line_new({-3, 0}, {3, 0}));
    ASSERT_TRUE(line);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "line first" : "spline first");
        Hits hits;
        const int32_t n =
            swapped ? path_intersect(line.get(), cs.get(), hits.list) : path_intersect(cs.get(), line.get(), hits.list);
        EXPECT_EQ(n, 2);
        std::vector<double> ts;
        // Here too p1 has to follow the order of the arguments, whichever kind of path comes
        // first.
        for (const PathHit& h : hits.all())
            ts.push_back(swapped ? h.p2.t : h.p1.t);
        std::sort(ts.begin(), ts.end());
        ASSERT_EQ(ts.size(), 2u);
        EXPECT_NEAR(ts[0], 0.0, 1e-9);
        EXPECT_NEAR(ts[1], 1.0, 1e-7);
    }

    // A parabola touching a line, and one crossing it within the tolerance of tangency.
    PathObjPtr arch(path_spline_new(3, 3, 2));
    ASSERT_TRUE(arch);
    PathSplineBody* body = path_spline_body_of(arch.get());
    const PathPoint pts[3] = {{0, 1}, {1, -1}, {2, 1}};
    path_spline_set_points(pts, body);
    // The points were written through the body alone, which does not reach the box kept in the
    // path record, so the box is brought up to date here.
    path_update_box(arch.get());
    // First a true touch, then a crossing at half the point tolerance above the lowest point. The
    // control points are those of the tangent line test above.
    for (double shift : {0.0, 5e-6}) {
        PathObjPtr l(path_line_new({-1, shift}, {3, shift}));
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(shift);
            Hits hits;
            const int32_t n = swapped ? path_intersect(l.get(), arch.get(), hits.list)
                                      : path_intersect(arch.get(), l.get(), hits.list);
            const auto h = hits.all();
            if (shift == 0.0) {
                EXPECT_EQ(n, 1);
                ASSERT_EQ(h.size(), 1u);
                EXPECT_EQ(h[0].order, 2);
                EXPECT_EQ(h[0].near_tangent, 0);
            } else {
                EXPECT_EQ(n, 2);
                ASSERT_EQ(h.size(), 2u);
                for (const PathHit& x : h) {
                    EXPECT_EQ(x.order, 1);
                    EXPECT_EQ(x.near_tangent, 1);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Spline against an arc
// ---------------------------------------------------------------------------

TEST_F(SplineIntersectTest, SplineAgainstArcs)
{
    PathArcBody unit{};
    ASSERT_TRUE(path_circle_body_set(&unit, {0, 0}, 1.0));

    // A straight spline along y = 0 meets the circle at the seam (t 0) and at t 1.
    const Spline level = clamped({{-3, 0}, {3, 0}}, 2);
    {
        Hits hits;
        EXPECT_EQ(path_spline_cross_arc(level.range(), unit, hits.list), 2);
        auto h = hits.all();
        ASSERT_EQ(h.size(), 2u);
        // Sorted by the arc's parameter, so the seam comes first.
        std::sort(h.begin(), h.end(), [](const PathHit& a, const PathHit& b) { return a.p2.t < b.p2.t; });
        EXPECT_NEAR(h[0].p2.t, 0.0, 1e-9);
        EXPECT_EQ(h[0].p2.span, 0);
        EXPECT_NEAR(h[0].point.x, 1.0, 1e-9);
        EXPECT_NEAR(h[1].p2.t, 1.0, 1e-7);
        EXPECT_NEAR(h[1].point.x, -1.0, 1e-9);
    }
    // A spline touching the circle from outside: one record at the contact.
    const Spline touch = clamped({{-2, 1}, {0, 1}, {2, 1}}, 3);
    {
        Hits hits;
        EXPECT_EQ(path_spline_cross_arc(touch.range(), unit, hits.list), 1);
        const auto h = hits.all();
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].order, 2);
        // Looser in x than in y: near the contact the gap between curve and circle grows only as
        // x^2 / 2, so being off by 1e-4 along the line costs about 5e-9 in distance.
        EXPECT_NEAR(h[0].point.x, 0.0, 1e-4);
        EXPECT_NEAR(h[0].point.y, 1.0, 1e-8);
        EXPECT_NEAR(h[0].p2.t, 0.5, 1e-3);
    }
    // A wave crossing the circle; every record lies on both.
    {
        Spline w = wave();
        // Moves the wave left by 3.5, so that it runs from x = -3.5 to 3.5 and passes through the
        // circle around the origin.
        for (std::size_t i = 0; i < w.control.size(); i += 3)
            w.control[i] -= 3.5;
        Hits hits;
        const int32_t n = path_spline_cross_arc(w.range(), unit, hits.list);
        EXPECT_GE(n, 2);
        for (const PathHit& h : hits.all()) {
            EXPECT_EQ(h.order, 1);
            expect_on_spline(w, h.p1, h.point, 1e-7);
            PathPoint q{};
            path_arc_eval(unit, h.p2.t, &q, nullptr);
            EXPECT_NEAR(q.x, h.point.x, 1e-7);
            EXPECT_NEAR(q.y, h.point.y, 1e-7);
            EXPECT_GE(h.p2.t, 0.0);
            // Strictly below 2, because a meeting at the seam carries the parameter 0.
            EXPECT_LT(h.p2.t, 2.0);
        }
    }
    // A degenerate arc is a point: met where it lies on the spline.
    PathArcBody point{};
    ASSERT_TRUE(path_circle_body_set(&point, {0.5, 0}, 0.0));
    ASSERT_TRUE(path_arc_is_degenerate(point));
    Hits on, off;
    EXPECT_EQ(path_spline_cross_arc(level.range(), point, on.list), 1);
    // The level runs from x = -3 to 3 over t in [0, 1], so x = 0.5 lies at 3.5 / 6.
    EXPECT_NEAR(on.all()[0].p1.t, 3.5 / 6.0, 1e-8);
    // This spline runs along y = 1, a whole unit away from the point.
    EXPECT_EQ(path_spline_cross_arc(touch.range(), point, off.list), 0);
}

TEST_F(SplineIntersectTest, BadInputEndsQuietly)
{
    Spline s = wave();
    // Entry 4 is the y of the second control point. The calls with this spline check no result:
    // they only have to come back.
    s.control[4] = std::numeric_limits<double>::quiet_NaN();
    const Spline b = wave();
    Hits hits;
    path_spline_cross_spline(s.range(), b.range(), hits.list);
    path_spline_cross_spline(b.range(), s.range(), hits.list);
    path_spline_self_cross(s.range(), hits.list);
    path_spline_cross_line(s.range(), PathLineBody{{0, 0}, {5, 0}}, 0, hits.list);
    PathArcBody unit{};
    path_circle_body_set(&unit, {2, 0}, 1.0);
    path_spline_cross_arc(s.range(), unit, hits.list);
    // A copy of the range, so its fields can be spoiled while b itself stays intact.
    PathSplineRange bad = b.range();
    bad.order = 0;
    EXPECT_EQ(path_spline_cross_spline(bad, b.range(), hits.list), 0);
    // Taken afresh, so that only the count is wrong this time and not the order as well.
    bad = b.range();
    bad.count = 2;  // fewer control points than the order
    EXPECT_EQ(path_spline_cross_line(bad, PathLineBody{{0, 0}, {5, 0}}, 0, hits.list), 0);
    // The same curve twice would give two stretch ends, but without a list to hold them the result
    // is 0.
    EXPECT_EQ(path_spline_cross_spline(b.range(), b.range(), nullptr), 0);
}
