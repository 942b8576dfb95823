// Arc segments in bulge form: evaluation, measures, derived segments, Bezier
// forms, bounds, projection, construction and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathSegFlatten.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class SegmentTest : public path_test::PathFixture {};

// Arguments run start, bulge, end. The bulge is the tangent of a quarter of the signed sweep,
// positive for counter-clockwise travel: 0 is the straight chord, 1 a half circle, and values
// beyond 1 in size are arcs longer than a half.
PathSegment seg(double x0, double y0, double b, double x1, double y1)
{
    return PathSegment{{x0, y0}, b, {x1, y1}};
}

// Quarter circle of radius 1 about the origin, (1, 0) -> (0, 1).
PathSegment quarter()
{
    // The sweep is pi / 2, and a quarter of that is pi / 8, so the bulge is about 0.41421.
    return seg(1, 0, std::tan(kPi / 8), 0, 1);
}

double dist(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Rational quadratic Bezier of homogeneous points at u.
PathPoint bezier_at(const double* h, double u)
{
    // h holds three (X, Y, W) triples whose X and Y are already multiplied by the weight, which is
    // why the blended sums are divided by the blended W. A middle weight of 0, as a half circle
    // has, is fine here: at u = 0.5 the divisor is still 0.25 + 0.25.
    const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u), b2 = u * u;
    const double X = b0 * h[0] + b1 * h[3] + b2 * h[6];
    const double Y = b0 * h[1] + b1 * h[4] + b2 * h[7];
    const double W = b0 * h[2] + b1 * h[5] + b2 * h[8];
    return PathPoint{X / W, Y / W};
}

struct NamedSeg {
    const char* name;
    PathSegment s;
};

// Shared by the tests that must hold for any segment: both senses, the straight case, the half
// circle where the middle weight is 0, and sweeps past a half. "near full" has bulge 4, which is 4
// * atan(4), about 304 degrees. Tests that need a circle have to skip the first entry.
const std::vector<NamedSeg>& sample_segments()
{
    static const std::vector<NamedSeg> v = {
        {"straight", seg(0, 0, 0, 3, 4)},
        {"quarter ccw", quarter()},
        {"small cw", seg(-2, 1, -0.3, 5, 2)},
        {"half circle", seg(1, 0, 1, -1, 0)},
        {"three quarters cw", seg(0, 0, -std::tan(3 * kPi / 8), 2, 2)},
        {"near full", seg(3, -1, 4.0, 2, 1)},
    };
    return v;
}

}  // namespace

// --- evaluation ------------------------------------------------------------------------

TEST_F(SegmentTest, EndsAndEndDerivativesAreExact)
{
    for (const auto& c : sample_segments()) {
        SCOPED_TRACE(c.name);
        PathPoint p0, p1, d0, d1, t0, t1;
        path_seg_eval(c.s, 0.0, &p0, &d0);
        path_seg_eval(c.s, 1.0, &p1, &d1);
        path_seg_start_tangent(c.s, &t0);
        path_seg_end_tangent(c.s, &t1);
        // The ends are compared with EXPECT_EQ on purpose: neighbouring segments of a path meet
        // only if evaluation returns the stored coordinates without rounding. The end derivatives
        // must likewise equal what the two tangent functions return.
        EXPECT_EQ(p0.x, c.s.p0.x);
        EXPECT_EQ(p0.y, c.s.p0.y);
        EXPECT_EQ(p1.x, c.s.p1.x);
        EXPECT_EQ(p1.y, c.s.p1.y);
        EXPECT_EQ(d0.x, t0.x);
        EXPECT_EQ(d0.y, t0.y);
        EXPECT_EQ(d1.x, t1.x);
        EXPECT_EQ(d1.y, t1.y);
        // Tangents have the chord's length.
        const double chord = dist(c.s.p0, c.s.p1);
        // At an end the derivative is 2 * (h - w * p0), where w and the vector part are the cosine
        // and sine of half the sweep. Their squares add to 1, so the length comes out as the chord
        // whatever the bulge.
        EXPECT_NEAR(std::hypot(t0.x, t0.y), chord, 1e-12 * (1 + chord));
        EXPECT_NEAR(std::hypot(t1.x, t1.y), chord, 1e-12 * (1 + chord));
    }
}

// The rational point formula written out in its order of operations.
PathPoint formula_point(const PathSegment& sg, double t)
{
    const double b = sg.bulge;
    const double dx = sg.p1.x - sg.p0.x;
    const double dy = sg.p1.y - sg.p0.y;
    // sn and w are the sine and cosine of half the sweep. For the quarter arc both are 0.7071,
    // which gives (hx, hy) = (0.7071, 0.7071), the tangents' meeting point (1, 1) times its
    // weight. At t = 0.5 that leads to 0.60355 / 0.85355 = 0.7071 in both coordinates.
    const double sn = 2.0 * b / (1.0 + b * b);
    // Keep this as 1 - sn * b. The equal form (1 - b * b) / (1 + b * b) rounds differently, and
    // for a bulge whose square overflows it gives NaN where this gives 1.
    const double w = 1.0 - sn * b;
    const double hx = w * (0.5 * (sg.p0.x + sg.p1.x)) + 0.5 * sn * dy;
    const double hy = w * (0.5 * (sg.p0.y + sg.p1.y)) - 0.5 * sn * dx;
    const double u = 1.0 - t;
    const double a0 = u * u;
    const double a1 = 2.0 * t * u;
    const double a2 = t * t;
    const double den = a0 + a1 * w + a2;
    return PathPoint{(a0 * sg.p0.x + a1 * hx + a2 * sg.p1.x) / den, (a0 * sg.p0.y + a1 * hy + a2 * sg.p1.y) / den};
}

bool same_bits(const PathPoint& a, const PathPoint& b)
{
    // Comparing bytes tells -0.0 from 0.0 and lets a NaN match an identical NaN; operator== does
    // the opposite in both cases.
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

TEST_F(SegmentTest, EndPointsAreTheFormulaBitForBit)
{
    // The ends are answered without the formula where its two zero terms
    // cannot change the end's coordinates; elsewhere (zero coordinates,
    // signed zeros, values near the range's limit, non-finite input) the
    // formula runs. Either way the answer is the formula's, bit for bit,
    // with or without the derivative.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PathSegment s;
    };
    // Several rows steer the arithmetic into a corner. With bulge 1e200 the square overflows to
    // infinity, so sn becomes 0 and w becomes 1, and the formula yields the plain chord. With
    // 1e-17 the square vanishes beside 1, so w is exactly 1 while sn is still 2e-17.
    const Case cases[] = {
        {"quarter", quarter()},
        {"clockwise", seg(1, 2, -0.4, 3, -1)},
        {"half circle", seg(-1, 0.5, 1.0, 1, 0.5)},
        {"straight", seg(1, 1, 0.0, 2, 3)},
        {"nearly straight", seg(1, 1, 1e-17, 2, 3)},
        {"tiny chord", seg(1, 1, 0.3, 1 + 1e-12, 1 - 1e-12)},
        {"large bulge", seg(1, 2, 1e200, 3, 4)},
        {"bulge past the bound", seg(1, 2, 1e305, 3, 4)},
        {"zero coordinates", seg(0, 1, 0.3, 1, 0)},
        {"negative zeros", seg(-0.0, 2, -0.7, 3, -0.0)},
        {"subnormal coordinate", seg(1e-310, 2, 0.2, 3, -1e-310)},
        {"far coordinates", seg(1e300, -1e300, 0.5, -1e300, 1e300)},
        {"coordinates past the bound", seg(1e301, 1, 0.5, -1e301, 2)},
        {"infinite coordinate", seg(inf, 1, 0.5, 2, 3)},
        {"NaN bulge", seg(1, 1, nan, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -0.0 compares equal to 0.0 but makes the middle weight a1 negative zero, which can
        // change the sign of a zero result. 0.5 is the inner parameter, where no end shortcut can
        // apply.
        for (const double t : {0.0, -0.0, 1.0, 0.5}) {
            SCOPED_TRACE(t);
            const PathPoint want = formula_point(c.s, t);
            PathPoint p{};
            PathPoint q{};
            PathPoint d{};
            path_seg_eval(c.s, t, &p, nullptr);
            // Asking for the derivative as well must not change the point, so the same parameter
            // is evaluated both ways.
            path_seg_eval(c.s, t, &q, &d);
            EXPECT_TRUE(same_bits(p, want)) << p.x << " " << p.y << " / " << want.x << " " << want.y;
            EXPECT_TRUE(same_bits(q, want));
        }
    }
}

TEST_F(SegmentTest, PointsLieOnTheCircleAndDerivativeMatchesDifferences)
{
    for (const auto& c : sample_segments()) {
        SCOPED_TRACE(c.name);
        PathPoint centre;
        path_seg_centre(c.s, &centre);
        const double r = path_seg_radius(c.s);
        // Steps of 0.125 are exact in binary, so the loop really reaches t = 1.0 and takes nine
        // samples.
        for (double t = 0.0; t <= 1.0; t += 0.125) {
            PathPoint p, d, pa, pb;
            path_seg_eval(c.s, t, &p, &d);
            // A straight segment reports radius -1, and its centre is no centre of a circle, so
            // only the derivative check applies to it.
            if (r > 0) {
                EXPECT_NEAR(dist(p, centre), r, 1e-9 * (1 + r));
            }
            const double h = 1e-6;
            // At t = 0 and t = 1 one of the two samples falls just outside [0, 1], so evaluation
            // has to continue smoothly past the ends for these differences to hold.
            path_seg_eval(c.s, t - h, &pa, nullptr);
            path_seg_eval(c.s, t + h, &pb, nullptr);
            EXPECT_NEAR(d.x, (pb.x - pa.x) / (2 * h), 1e-5 * (1 + std::fabs(d.x)));
            EXPECT_NEAR(d.y, (pb.y - pa.y) / (2 * h), 1e-5 * (1 + std::fabs(d.y)));
        }
    }
}

TEST_F(SegmentTest, HigherDerivativesAgreeWithFirstOrderFormula)
{
    for (const auto& c : sample_segments()) {
        SCOPED_TRACE(c.name);
        for (double t : {0.0, 0.3, 0.5, 0.9, 1.0}) {
            // Order 3 fills four entries: out[0] is the point and out[k] the k-th derivative.
            PathPoint out[4], p, d;
            ASSERT_TRUE(path_seg_derivs(c.s, t, 3, out));
            path_seg_eval(c.s, t, &p, &d);
            EXPECT_NEAR(out[0].x, p.x, 1e-9);
            EXPECT_NEAR(out[0].y, p.y, 1e-9);
            EXPECT_NEAR(out[1].x, d.x, 1e-8 * (1 + std::fabs(d.x)));
            EXPECT_NEAR(out[1].y, d.y, 1e-8 * (1 + std::fabs(d.y)));
            // The second derivative against differences of the first.
            PathPoint da, db;
            const double h = 1e-5;
            path_seg_eval(c.s, t - h, nullptr, &da);
            path_seg_eval(c.s, t + h, nullptr, &db);
            EXPECT_NEAR(out[2].x, (db.x - da.x) / (2 * h), 1e-4 * (1 + std::fabs(out[2].x)));
            EXPECT_NEAR(out[2].y, (db.y - da.y) / (2 * h), 1e-4 * (1 + std::fabs(out[2].y)));
        }
    }
}

TEST_F(SegmentTest, StraightSegmentHasZeroHigherDerivatives)
{
    PathPoint out[4];
    ASSERT_TRUE(path_seg_derivs(seg(0, 0, 0, 3, 4), 0.4, 3, out));
    // 0.4 of the way along (3, 4) is (1.2, 1.6), and the first derivative is the chord itself. The
    // higher orders must be exactly zero, not merely small.
    EXPECT_DOUBLE_EQ(out[0].x, 1.2);
    EXPECT_DOUBLE_EQ(out[0].y, 1.6);
    EXPECT_DOUBLE_EQ(out[1].x, 3.0);
    EXPECT_DOUBLE_EQ(out[1].y, 4.0);
    for (int k = 2; k <= 3; ++k) {
        EXPECT_EQ(out[k].x, 0.0);
        EXPECT_EQ(out[k].y, 0.0);
    }
}

TEST_F(SegmentTest, NegativeOrderComputesNothing)
{
    PathPoint out{7, 7};
    // A negative order succeeds without touching the output, so a single point is room enough and
    // its 7 has to survive.
    EXPECT_TRUE(path_seg_derivs(quarter(), 0.5, -1, &out));
    EXPECT_EQ(out.x, 7);
}

TEST_F(SegmentTest, HalfCircleMiddleIsFarthestFromChord)
{
    const PathSegment h = seg(1, 0, 1, -1, 0);
    PathPoint m;
    path_seg_eval(h, 0.5, &m, nullptr);
    EXPECT_NEAR(m.x, 0.0, 1e-15);
    EXPECT_NEAR(m.y, 1.0, 1e-15);
    // Room for the larger form: five homogeneous points of three doubles, two quadratic pieces
    // sharing their middle point.
    double net[15];
    // At bulge 1 the end tangents are parallel, so the single net's middle point has weight 0 and
    // lies at infinity; the arc is split in two instead. At 0.9999 the weight is still about
    // 0.0001, and one piece of three points does.
    EXPECT_EQ(path_seg_bezier_pieces(h, net), 5);
    EXPECT_EQ(path_seg_bezier_pieces(seg(1, 0, 0.9999, -1, 0), net), 3);
    // This call gives the single unsplit net even for a half circle. Index 5 is the weight of its
    // middle point.
    path_seg_bezier(h, net);
    EXPECT_EQ(net[5], 0.0);  // w = 0
}

TEST_F(SegmentTest, MeasuresOfQuarterArc)
{
    const PathSegment q = quarter();
    PathPoint c;
    path_seg_centre(q, &c);
    EXPECT_NEAR(c.x, 0.0, 1e-15);
    EXPECT_NEAR(c.y, 0.0, 1e-15);
    EXPECT_NEAR(path_seg_radius(q), 1.0, 1e-15);
    EXPECT_NEAR(path_seg_curvature(q), 1.0, 1e-15);
    EXPECT_NEAR(path_seg_length(q), kPi / 2, 1e-15);
    EXPECT_EQ(path_seg_direction(q), 1);
    // Reversing flips the sign of curvature and direction, while length stays positive.
    PathSegment r;
    path_seg_reverse(q, &r);
    EXPECT_NEAR(path_seg_curvature(r), -1.0, 1e-15);
    EXPECT_NEAR(path_seg_length(r), kPi / 2, 1e-15);
    EXPECT_EQ(path_seg_direction(r), -1);

    PathPoint centre, end;
    double radius, start, sweep;
    int32_t dir;
    ASSERT_TRUE(path_seg_arc_data(q, &centre, &end, &radius, &start, &sweep, &dir));
    EXPECT_NEAR(radius, 1.0, 1e-15);
    EXPECT_EQ(start, 0.0);  // snapped onto the axis
    EXPECT_NEAR(sweep, kPi / 2, 1e-15);
    EXPECT_EQ(dir, 1);
    // The end is the stored point and not one rebuilt from centre, radius and angle, so it is
    // compared exactly.
    EXPECT_EQ(end.x, 0.0);
    EXPECT_EQ(end.y, 1.0);
}

TEST_F(SegmentTest, NearlyStraightSegmentIsAnsweredAsStraight)
{
    // The bulge is not zero, yet small enough to count as straight: a radius computed from it
    // would be about 1e13 for a chord of 4.
    const PathSegment s = seg(0, 0, 1e-13, 4, 0);
    EXPECT_TRUE(path_seg_is_straight(s));
    PathPoint c;
    path_seg_centre(s, &c);
    // With no usable centre the function hands back the segment's end point, and the radius is -1.
    // Callers have to test for straightness before they treat either as a circle's.
    EXPECT_EQ(c.x, 4.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(path_seg_radius(s), -1.0);
    EXPECT_EQ(path_seg_length(s), 4.0);
    PathPoint end{0, 0};
    double radius = 5;
    // Outputs that are not wanted may be null. On refusal the end point has been written but the
    // radius keeps its old 5.
    EXPECT_FALSE(path_seg_arc_data(s, nullptr, &end, &radius, nullptr, nullptr, nullptr));
    EXPECT_EQ(end.x, 4.0);  // written before the refusal
    EXPECT_EQ(radius, 5.0);
    PathSegment comp{{9, 9}, 9, {9, 9}};
    // A straight segment has no complement: the result is null, and the 9s show that the output
    // was left alone.
    EXPECT_EQ(path_seg_complement(s, &comp), nullptr);
    EXPECT_EQ(comp.bulge, 9.0);
    PathPoint p;
    path_seg_eval(s, 0.5, &p, nullptr);
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    // The middle of an arc stands off its chord by bulge times half the chord, here 1e-13 * 2. A
    // counter-clockwise arc bulges to the right of travel, which is downwards for a chord along
    // +x.
    EXPECT_NEAR(p.y, -2e-13, 1e-14);  // the flat arc, by the same formulas
}

TEST_F(SegmentTest, SubSegments)
{
    const PathSegment q = quarter();
    PathSegment s;
    path_seg_sub(q, 0.0, 1.0, &s);
    EXPECT_NEAR(s.bulge, q.bulge, 1e-15);
    // Half of a half circle is a quarter: the bulge goes from tan(pi / 4) = 1 to tan(pi / 8), and
    // the new end is the top of the circle, (0, 1).
    path_seg_sub(seg(1, 0, 1, -1, 0), 0.0, 0.5, &s);
    EXPECT_NEAR(s.bulge, std::tan(kPi / 8), 1e-15);
    EXPECT_NEAR(s.p1.x, 0.0, 1e-15);
    EXPECT_NEAR(s.p1.y, 1.0, 1e-15);
    // A piece follows its parent: its points are the parent's points.
    for (const auto& c : sample_segments()) {
        SCOPED_TRACE(c.name);
        PathSegment piece;
        path_seg_sub(c.s, 0.2, 0.7, &piece);
        PathPoint a, b;
        // The piece's own middle need not be the parent's t = 0.45, so the parent is asked where
        // that point lies. It has to fall strictly between the cut parameters, with its foot on
        // the point itself.
        path_seg_eval(piece, 0.5, &a, nullptr);
        double t = 0;
        if (!path_seg_is_straight(c.s)) {
            ASSERT_TRUE(path_seg_project(c.s, a, &t, &b));
            EXPECT_GT(t, 0.2);
            EXPECT_LT(t, 0.7);
            EXPECT_NEAR(dist(a, b), 0.0, 1e-9);
        }
        // Aliased output.
        PathSegment alias = c.s;
        // Input and output may be the same object, so the function must finish reading the segment
        // before it overwrites any field the rest of the work needs.
        path_seg_sub(alias, 0.2, 0.7, &alias);
        EXPECT_EQ(alias.p0.x, piece.p0.x);
        EXPECT_EQ(alias.bulge, piece.bulge);
    }
}

TEST_F(SegmentTest, ComplementOfComplementIsTheSegment)
{
    for (const auto& c : sample_segments()) {
        SCOPED_TRACE(c.name);
        PathSegment a, b;
        if (path_seg_is_straight(c.s))
            continue;
        // The complement covers the remainder of the same circle, which a straight segment does
        // not have; hence the skip above.
        ASSERT_NE(path_seg_complement(c.s, &a), nullptr);
        ASSERT_NE(path_seg_complement(a, &b), nullptr);
        EXPECT_EQ(b.p0.x, c.s.p0.x);
        EXPECT_EQ(b.p1.y, c.s.p1.y);
        // The tolerance scales with the bulge, because two complements in a row cost a relative
        // rounding error, not an absolute one.
        EXPECT_NEAR(b.bulge, c.s.bulge, 1e-15 * std::fabs(c.s.bulge));
        // Arc and complement make the whole circle.
        EXPECT_NEAR(std::fabs(4 * std::atan(c.s.bulge)) + std::fabs(4 * std::atan(a.bulge)), 2 * kPi, 1e-12);
    }
}

TEST_F(SegmentTest, ArcSweepOverParameterRanges)
{
    // A body's parameter runs over [0, 2]: [0, 1] is the stored arc and [1, 2] its complement. For
    // the quarter, 0.5 to 1.5 takes half of each: pi / 4 + 3 * pi / 4 = pi.
    const PathArcBody body{quarter(), 0};
    struct Case {
        double t0, t1, sweep;
    } cases[] = {
        {0.0, 1.0, kPi / 2}, {1.0, 2.0, 3 * kPi / 2}, {0.0, 2.0, 2 * kPi}, {0.0, 0.5, kPi / 4},
        {0.5, 1.0, kPi / 4}, {1.0, 1.5, 3 * kPi / 4}, {0.5, 1.5, kPi},     {1e-9, 2 - 1e-9, 2 * kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t0 << ".." << c.t1);
        // The last case needs more than plain arithmetic. Leaving out 1e-9 of parameter at each
        // end loses about 2.8e-9 radians, far more than the tolerance, so a range this close to
        // [0, 2] has to be answered as the full turn.
        EXPECT_NEAR(path_arc_sweep(body, c.t0, c.t1), c.sweep, 1e-12);
    }
    // The whole range must give this exact double, not a sum of two sweeps that may be off by a
    // rounding step.
    EXPECT_EQ(path_arc_sweep(body, 0.0, 2.0), 6.283185307179586);
}

// --- Bezier forms ------------------------------------------------------------------------

TEST_F(SegmentTest, BezierNetsReproduceTheArc)
{
    for (const auto& c : sample_segments()) {
        SCOPED_TRACE(c.name);
        double net[15];
        const int32_t n = path_seg_bezier_pieces(c.s, net);
        ASSERT_TRUE(n == 3 || n == 5);
        // The switch to two pieces comes just below a half circle, at a bulge of 1 - 1e-8 in size,
        // before the middle weight gets too close to 0. Sharper arcs of either sense are split
        // too.
        EXPECT_EQ(n == 5, std::fabs(c.s.bulge) > 1 - 1e-8);
        for (double u = 0; u <= 1.0; u += 0.25) {
            PathPoint on;
            if (n == 3) {
                path_seg_eval(c.s, u, &on, nullptr);
                const PathPoint b = bezier_at(net, u);
                // Arc and net are compared at the same u, so this fixes the parameter along the
                // curve as well as its shape. A net with rescaled weights could trace the same
                // circle and still fail.
                EXPECT_NEAR(dist(on, b), 0.0, 1e-12);
            } else {
                // Each half is the arc over [0, 1/2] and [1/2, 1].
                path_seg_eval(c.s, u / 2, &on, nullptr);
                EXPECT_NEAR(dist(on, bezier_at(net, u)), 0.0, 1e-12);
                path_seg_eval(c.s, 0.5 + u / 2, &on, nullptr);
                // The second piece starts at the third point, six doubles in, which the two halves
                // share.
                EXPECT_NEAR(dist(on, bezier_at(net + 6, u)), 0.0, 1e-12);
            }
        }
    }
}

TEST_F(SegmentTest, FullCircleNetHasNinePointsOnTheCircle)
{
    const PathSegment q = quarter();
    // Four pieces sharing their ends make nine points of three doubles: two pieces for the arc,
    // then two for the rest of the circle. The arc's end is therefore point 4, at index 12.
    double net[27];
    ASSERT_EQ(path_seg_bezier_net(q, true, net), 9);
    EXPECT_EQ(net[0], 1.0);
    EXPECT_EQ(net[1], 0.0);
    EXPECT_NEAR(net[12] / net[14], 0.0, 1e-15);  // the arc's end (0, 1)
    EXPECT_NEAR(net[13] / net[14], 1.0, 1e-15);
    EXPECT_EQ(net[24], 1.0);  // closed
    EXPECT_EQ(net[25], 0.0);
    for (int piece = 0; piece < 4; ++piece)
        for (double u = 0; u <= 1.0; u += 0.25) {
            // Each piece moves on by two points, that is six doubles, because its first point is
            // the last one of the piece before.
            const PathPoint p = bezier_at(net + 6 * piece, u);
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
        }
    // Without the flag: the arc's own pieces.
    EXPECT_EQ(path_seg_bezier_net(q, false, net), 3);
    // A straight segment has no circle to close.
    EXPECT_EQ(path_seg_bezier_net(seg(0, 0, 0, 1, 0), true, net), 3);
}

TEST_F(SegmentTest, BezierHalvingInPlace)
{
    double pts[9 * 2] = {0, 0, 2, 4, 4, 0};  // a parabola of 3 points, dim 2
    // Three points of two coordinates go in and five come out, so the buffer must have room for
    // the longer result, and each input must be read before it is overwritten. The midpoints are
    // (1, 2) and (3, 2), and their own midpoint (2, 2) is the shared end of the two halves.
    path_bezier_halve(pts, 3, 2, pts);
    const double expect[10] = {0, 0, 1, 2, 2, 2, 3, 2, 4, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(pts[i], expect[i]) << i;
}

TEST_F(SegmentTest, OffsetStartPoint)
{
    PathPoint p;
    // A positive distance goes to the right of travel. The arc leaves (1, 0) upwards, so right is
    // +x; the straight segment below runs along +x, so right is -y.
    ASSERT_TRUE(path_seg_offset_start(quarter(), 0.5, &p));
    EXPECT_NEAR(p.x, 1.5, 1e-12);  // right of travel on a ccw arc: outward
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    ASSERT_TRUE(path_seg_offset_start(seg(0, 0, 0, 2, 0), 1.0, &p));
    EXPECT_NEAR(p.x, 0.0, 1e-15);
    EXPECT_NEAR(p.y, -1.0, 1e-15);
    // Coinciding ends give no direction to offset from, so the call fails.
    EXPECT_FALSE(path_seg_offset_start(seg(1, 1, 0, 1, 1), 1.0, &p));
}

// --- bounds --------------------------------------------------------------------------------

TEST_F(SegmentTest, ExtremeParametersOfHalfCircle)
{
    const PathSegment h = seg(1, 0, 1, -1, 0);
    double r[2];
    // The second argument picks the coordinate, 0 for x and 1 for y. The half circle stands
    // vertical at both ends, so x has its extremes at t = 0 and 1, while y has its one extreme at
    // the top. The circle's lowest point is not on the arc and is not reported.
    ASSERT_EQ(path_seg_extreme_params(h, 0, r), 2);
    EXPECT_NEAR(r[0], 0.0, 1e-12);
    EXPECT_NEAR(r[1], 1.0, 1e-12);
    ASSERT_EQ(path_seg_extreme_params(h, 1, r), 1);
    EXPECT_NEAR(r[0], 0.5, 1e-12);
    // A straight segment has none.
    EXPECT_EQ(path_seg_extreme_params(seg(0, 0, 0, 1, 2), 0, r), 0);
    // x is constant along this segment, so its derivative is zero everywhere, and the answer must
    // still be none.
    EXPECT_EQ(path_seg_extreme_params(seg(0, 0, 0, 0, 2), 0, r), 0);
}

TEST_F(SegmentTest, BoxesHoldTheInteriorExtremes)
{
    struct Case {
        const char* name;
        PathSegment s;
        double t0, t1;
        PathBox box;
    } cases[] = {
        {"quarter", quarter(), 0, 1, {0, 0, 1, 1}},
        {"half ccw", seg(1, 0, 1, -1, 0), 0, 1, {-1, 0, 1, 1}},
        {"half cw", seg(1, 0, -1, -1, 0), 0, 1, {-1, -1, 1, 0}},
        {"three quarters", seg(1, 0, std::tan(3 * kPi / 8), 0, -1), 0, 1, {-1, -1, 1, 1}},
        {"part of half", seg(1, 0, 1, -1, 0), 0.25, 0.75, {-0.8, 0.6, 0.8, 1}},
        {"straight", seg(2, 3, 0, -1, 5), 0, 1, {-1, 3, 2, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathBox b;
        path_seg_box(c.s, c.t0, c.t1, &b);
        EXPECT_NEAR(b.xmin, c.box.xmin, 1e-9);
        EXPECT_NEAR(b.xmax, c.box.xmax, 1e-9);
        EXPECT_NEAR(b.ymin, c.box.ymin, 1e-9);
        EXPECT_NEAR(b.ymax, c.box.ymax, 1e-9);
        // Every sampled point lies inside.
        for (double t = c.t0; t <= c.t1; t += (c.t1 - c.t0) / 64) {
            PathPoint p;
            path_seg_eval(c.s, t, &p, nullptr);
            EXPECT_GE(p.x, b.xmin - 1e-12);
            EXPECT_LE(p.x, b.xmax + 1e-12);
            EXPECT_GE(p.y, b.ymin - 1e-12);
            EXPECT_LE(p.y, b.ymax + 1e-12);
        }
    }
}

TEST_F(SegmentTest, BoxExtendDoesNotAddTheStart)
{
    // The box starts away from the arc, so each side that moves shows which point was added.
    // P(0.25) has y of about 0.37, so ymin would drop below 1 if the start were included. Whoever
    // extends a box this way must add the first start point separately.
    PathBox b{5, 5, 5, 5};
    path_seg_box_extend(quarter(), 0.25, 1.0, &b);
    EXPECT_EQ(b.xmin, 0.0);  // P(1) = (0, 1) added
    EXPECT_EQ(b.ymin, 1.0);  // P(0.25) not added
    EXPECT_EQ(b.xmax, 5.0);
    // Extreme points at the range's ends count as interior extremes.
    b = PathBox{5, 5, 5, 5};
    path_seg_box_extend(quarter(), 0.0, 1.0, &b);
    // P(0) = (1, 0) is where x is greatest on the circle. It comes in as an extreme and brings its
    // y of 0 with it, although the start as such is still not added.
    EXPECT_EQ(b.ymin, 0.0);
}

// --- nearest point --------------------------------------------------------------------------

TEST_F(SegmentTest, ProjectionCases)
{
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    struct Case {
        const char* name;
        PathSegment s;
        PathPoint q;
        bool on;
        // t is left unchecked where it has no simple value: along an arc it is not proportional to
        // the angle. The half circle's t = 0.25 lies at 36.9 degrees, not 45.
        double t;        // expected t (NaN: not checked)
        PathPoint foot;  // checked when on
    } cases[] = {
        {"quarter, 30 degrees", quarter(), {2 * c30, 2 * s30}, true, NAN, {c30, s30}},
        {"quarter, middle", quarter(), {2, 2}, true, 0.5, {std::sqrt(0.5), std::sqrt(0.5)}},
        {"quarter, inside", quarter(), {0.1, 0.1}, true, 0.5, {std::sqrt(0.5), std::sqrt(0.5)}},
        {"quarter, behind the start", quarter(), {0, -2}, false, NAN, {}},
        {"quarter, opposite the middle", quarter(), {-2, -2}, false, 0.5, {}},
        {"quarter, centre", quarter(), {0, 0}, false, 0.5, {}},
        {"half circle, centre", seg(1, 0, 1, -1, 0), {0, 0}, false, 0.5, {}},
        {"straight, above", seg(0, 0, 0, 2, 0), {0.5, 3}, true, 0.25, {0.5, 0}},
        {"straight, before", seg(0, 0, 0, 2, 0), {-1, 1}, false, -0.5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double t = -99;
        PathPoint f{-99, -99};
        // The result tells whether the foot lies on the segment. t is written either way, but the
        // point only on success, which the -99 start values make visible. From the circle's centre
        // all points are equally near, and the answer is a refusal with t = 0.5.
        EXPECT_EQ(path_seg_project(c.s, c.q, &t, &f), c.on);
        if (!std::isnan(c.t)) {
            EXPECT_NEAR(t, c.t, 1e-12);
        }
        if (c.on) {
            EXPECT_NEAR(f.x, c.foot.x, 1e-12);
            EXPECT_NEAR(f.y, c.foot.y, 1e-12);
        } else {
            EXPECT_EQ(f.x, -99);  // no point written
        }
    }
    double t = 0;
    path_seg_project(quarter(), PathPoint{0, -2}, &t, nullptr);
    // For a query beyond the start, t goes negative, so a caller can tell which end was missed
    // even though the call returned false.
    EXPECT_LT(t, 0.0);
}

TEST_F(SegmentTest, ProjectionIsInvariantUnderRotationAndReversal)
{
    const PathSegment s = seg(0, 0, -0.6, 3, 1);
    const PathPoint q{1.3, 2.0};
    double t = 0;
    PathPoint f;
    ASSERT_TRUE(path_seg_project(s, q, &t, &f));
    for (double angle : {0.3, 2.0, -1.1}) {
        SCOPED_TRACE(angle);
        const double c = std::cos(angle), sn = std::sin(angle);
        PathSegment r;
        // Rotation takes the cosine and sine, not the angle. The query point is turned about the
        // same (1, 1) by hand below, so both must use the same sense of rotation.
        path_seg_rotate(s, PathPoint{1, 1}, c, sn, &r);
        const PathPoint qr{1 + c * (q.x - 1) - sn * (q.y - 1), 1 + sn * (q.x - 1) + c * (q.y - 1)};
        double tr = 0;
        ASSERT_TRUE(path_seg_project(r, qr, &tr, nullptr));
        EXPECT_NEAR(tr, t, 1e-12);
    }
    PathSegment rev;
    path_seg_reverse(s, &rev);
    double tv = 0;
    ASSERT_TRUE(path_seg_project(rev, q, &tv, nullptr));
    // Reversal maps t to 1 - t exactly, even for an arc, because the two end weights of the
    // rational form are equal.
    EXPECT_NEAR(tv, 1 - t, 1e-12);
}

TEST_F(SegmentTest, ProjectNearUsesTheLimit)
{
    const PathSegment s = seg(0, 0, 0, 2, 0);
    double t = 0, d = 0;
    EXPECT_TRUE(path_seg_project_near(s, PathPoint{1, 0.5}, 0.6, &t, &d));
    EXPECT_NEAR(t, 0.5, 1e-15);
    EXPECT_NEAR(d, 0.5, 1e-15);
    // |dx| + |dy| is what the limit bounds.
    EXPECT_FALSE(path_seg_project_near(s, PathPoint{1, 0.5}, 0.4, &t, &d));
    // The foot would be at t = 1.5, off the segment, so even a generous limit of 10 does not make
    // this succeed.
    EXPECT_FALSE(path_seg_project_near(s, PathPoint{3, 0}, 10, &t, &d));
}

// --- offsets -------------------------------------------------------------------------------------

TEST_F(SegmentTest, OffsetKeepsOrLosesTheSense)
{
    // Counter-clockwise arc of radius 2 about the origin.
    const PathSegment a = seg(2, 0, std::tan(kPi / 8), 0, 2);
    struct Case {
        double r;
        bool keeps;
        // A positive offset moves right of travel, outward on this arc, so the radius is |2 + r|.
        // At -4 the ends pass through the centre and land on the far side at radius |2 - 4| = 2.
        double radius;
    } cases[] = {{-1, true, 1}, {1, true, 3}, {-4, false, 2}, {-1.9, true, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        PathSegment o;
        // False here means the sense was lost, yet the segment has been written and is checked
        // below. That differs from the refusal for coinciding ends further down, which also
        // returns false but writes nothing.
        EXPECT_EQ(path_seg_offset(a, c.r, &o), c.keeps);
        EXPECT_EQ(o.bulge, a.bulge);
        EXPECT_NEAR(path_seg_radius(o), c.radius, 1e-12);
        PathPoint centre;
        path_seg_centre(o, &centre);
        if (c.keeps) {
            EXPECT_NEAR(centre.x, 0.0, 1e-12);
            EXPECT_NEAR(centre.y, 0.0, 1e-12);
        }
    }
    PathSegment o{{7, 7}, 7, {7, 7}};
    EXPECT_FALSE(path_seg_offset(seg(1, 1, 0.5, 1, 1), 1.0, &o));
    EXPECT_EQ(o.bulge, 7.0);  // nothing written
    // A straight segment always keeps its sense.
    EXPECT_TRUE(path_seg_offset(seg(0, 0, 0, 1, 0), -100, &o));
    // A negative offset moves left of travel, upwards for a segment along +x. With no centre to
    // cross, no distance can turn the segment round.
    EXPECT_NEAR(o.p0.y, 100.0, 1e-12);
}

TEST_F(SegmentTest, DegenerateOffsetAndResize)
{
    const PathSegment a = seg(2, 0, std::tan(kPi / 8), 0, 2);
    PathSegment o;
    // The 0.5 becomes the result's radius itself, while path_seg_offset would have given 2.5. The
    // ends stay on their rays from the centre, so (2, 0) goes to (0.5, 0). For the reversed arc
    // right of travel is inward, and the same value is refused.
    EXPECT_TRUE(path_seg_offset_degenerate(a, 0.5, &o));
    EXPECT_NEAR(path_seg_radius(o), 0.5, 1e-12);
    EXPECT_NEAR(o.p0.x, 0.5, 1e-12);
    PathSegment cw;
    path_seg_reverse(a, &cw);
    EXPECT_FALSE(path_seg_offset_degenerate(cw, 0.5, &o));
    // The new radius is signed: -1 puts each end at distance 1 on the opposite side of the centre,
    // so (2, 0) becomes (-1, 0) and (0, 2) becomes (0, -1).
    path_seg_resize(a, -1.0, &o);
    EXPECT_NEAR(o.p0.x, -1.0, 1e-12);  // reflected through the centre
    EXPECT_NEAR(o.p1.y, -1.0, 1e-12);
}

// --- construction ----------------------------------------------------------------------------------

TEST_F(SegmentTest, ThreePointArcs)
{
    PathSegment s;
    path_seg_three_point(PathPoint{0, 0}, PathPoint{1, 1}, PathPoint{3, 3}, &s);
    EXPECT_EQ(s.bulge, 0.0);
    // The middle point lies on the line but beyond the end. No circle passes through three points
    // in line, so this too becomes the straight chord.
    path_seg_three_point(PathPoint{0, 0}, PathPoint{5, 5}, PathPoint{3, 3}, &s);
    EXPECT_EQ(s.bulge, 0.0);
    // Through points on a circle, for short and long arcs of both senses.
    const PathPoint c{1, -2};
    const double r = 3;
    auto on = [&](double a) { return PathPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
    struct Case {
        double a0, am, a1;
    } cases[] = {{0, 0.5, 1}, {0, 2, 4}, {0, -1, -2.5}, {1, 3, 6}, {0, kPi / 2, kPi}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a0 << " " << k.am << " " << k.a1);
        path_seg_three_point(on(k.a0), on(k.am), on(k.a1), &s);
        EXPECT_NEAR(std::fabs(4 * std::atan(s.bulge)), std::fabs(k.a1 - k.a0), 1e-12);
        EXPECT_EQ(s.bulge > 0, k.a1 > k.a0);
        double t;
        PathPoint f;
        ASSERT_TRUE(path_seg_project(s, on(k.am), &t, &f));
        EXPECT_NEAR(dist(f, on(k.am)), 0.0, 1e-12);
    }
    // Coinciding ends give no chord and no arc (not a division by zero).
    path_seg_three_point(PathPoint{1, 1}, PathPoint{2, 2}, PathPoint{1, 1}, &s);
    EXPECT_EQ(s.bulge, 0.0);
}

TEST_F(SegmentTest, ArcFromStartTangent)
{
    PathSegment s;
    // The tangent's length of 5 must not matter, only its direction. It stands at right angles to
    // the chord, which makes a half circle.
    ASSERT_NE(path_seg_from_tangent(PathPoint{1, 0}, PathPoint{0, 5}, PathPoint{-1, 0}, &s), nullptr);
    EXPECT_NEAR(s.bulge, 1.0, 1e-15);
    ASSERT_NE(path_seg_from_tangent(PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{1, 1}, &s), nullptr);
    PathPoint t;
    path_seg_start_tangent(s, &t);
    EXPECT_NEAR(t.y / std::hypot(t.x, t.y), 0.0, 1e-15);
    EXPECT_GT(t.x, 0.0);
    // The angle from tangent to chord is half the sweep: the chord to (1, 1) is 45 degrees off the
    // x axis, so the sweep is 90 degrees and the bulge tan(pi / 8).
    EXPECT_NEAR(s.bulge, std::tan(kPi / 8), 1e-15);
    // Vanishing tangent or chord: a straight segment.
    path_seg_from_tangent(PathPoint{0, 0}, PathPoint{0, 0}, PathPoint{1, 1}, &s);
    EXPECT_EQ(s.bulge, 0.0);
    path_seg_from_tangent(PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{0, 0}, &s);
    EXPECT_EQ(s.bulge, 0.0);
    // A tangent pointing straight away from the end asks for a whole circle.
    PathSegment keep{{9, 9}, 9, {9, 9}};
    // The half sweep would be 180 degrees, whose bulge is unbounded, so the call returns null and
    // leaves the output as it was.
    EXPECT_EQ(path_seg_from_tangent(PathPoint{0, 0}, PathPoint{-1, 0}, PathPoint{1, 0}, &keep), nullptr);
    EXPECT_EQ(keep.bulge, 9.0);
}

TEST_F(SegmentTest, ArcFromCentre)
{
    struct Case {
        const char* name;
        PathPoint p0, p1;
        int32_t dir;
        double sweep;  // signed
    } cases[] = {
        {"ccw quarter", {1, 0}, {0, 1}, 1, kPi / 2},  {"cw three quarters", {1, 0}, {0, 1}, 0, -3 * kPi / 2},
        {"ccw half", {1, 0}, {-1, 0}, 1, kPi},        {"cw half", {1, 0}, {-1, 0}, -1, -kPi},
        {"ccw long", {0, 1}, {1, 0}, 1, 3 * kPi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathSegment s;
        path_seg_from_centre(c.p0, c.p1, PathPoint{0, 0}, c.dir, &s);
        EXPECT_NEAR(4 * std::atan(s.bulge), c.sweep, 1e-12);
        PathPoint centre;
        path_seg_centre(s, &centre);
        EXPECT_NEAR(centre.x, 0.0, 1e-12);
        EXPECT_NEAR(centre.y, 0.0, 1e-12);
    }
    // Ends at different distances: the start tangent is perpendicular to the
    // start radius.
    PathSegment s;
    // No circle about the origin passes through both (1, 0) and (0, 2), so the given centre cannot
    // be kept. The start takes precedence: leaving (1, 0) counter-clockwise means heading straight
    // up.
    path_seg_from_centre(PathPoint{1, 0}, PathPoint{0, 2}, PathPoint{0, 0}, 1, &s);
    PathPoint t;
    path_seg_start_tangent(s, &t);
    EXPECT_NEAR(t.x / std::hypot(t.x, t.y), 0.0, 1e-12);
    EXPECT_GT(t.y, 0.0);
}

TEST_F(SegmentTest, JoinArcAroundCorners)
{
    struct Case {
        const char* name;
        PathPoint t2;
        double bulge;
    } cases[] = {
        {"left 90", {0, 1}, std::tan(kPi / 8)},
        {"right 90", {0, -1}, -std::tan(kPi / 8)},
        {"right 150", {-0.8660254037844386, -0.5}, -std::tan(37.5 * kPi / 180)},
        {"left 150", {-0.8660254037844386, 0.5}, std::tan(37.5 * kPi / 180)},
        {"straight on", {3, 0}, 0.0},
        {"turn back", {-1, 0}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathSegment s;
        // The arc starts at the corner moved by the radius to the right of the incoming direction:
        // (2, 2) - (0, 0.5). This holds for right turns as well. The tangents' lengths, 2 and 3 in
        // some rows, have no effect.
        ASSERT_NE(path_seg_join_arc(PathPoint{2, 2}, 0.5, PathPoint{2, 0}, c.t2, &s), nullptr);
        EXPECT_NEAR(s.bulge, c.bulge, 1e-12);
        EXPECT_NEAR(s.p0.x, 2.0, 1e-15);
        EXPECT_NEAR(s.p0.y, 1.5, 1e-15);
    }
    PathSegment s;
    // A zero tangent has no direction to turn from, so no arc is made.
    EXPECT_EQ(path_seg_join_arc(PathPoint{0, 0}, 1, PathPoint{0, 0}, PathPoint{1, 0}, &s), nullptr);
}

TEST_F(SegmentTest, HalfCirclesMakeAndCopy)
{
    PathSegment s;
    path_seg_half_circle(PathPoint{1, 2}, 3, &s);
    PathPoint m;
    path_seg_eval(s, 0.5, &m, nullptr);
    EXPECT_NEAR(m.x, 1.0, 1e-15);
    EXPECT_NEAR(m.y, 5.0, 1e-15);
    // The arguments are the centre and the start. The end is the start mirrored in the centre: 2 *
    // (1, 2) - (1, 0) = (1, 4).
    path_seg_semicircle(PathPoint{1, 2}, PathPoint{1, 0}, &s);
    EXPECT_EQ(s.p1.x, 1.0);
    EXPECT_EQ(s.p1.y, 4.0);
    EXPECT_EQ(s.bulge, 1.0);
    path_seg_make(PathPoint{1, 2}, PathPoint{3, 4}, 0.25, &s);
    PathSegment d{};
    EXPECT_EQ(path_seg_copy(&s, &d), &d);
    EXPECT_EQ(d.p1.y, 4.0);
    EXPECT_EQ(d.bulge, 0.25);
    EXPECT_EQ(path_seg_copy(nullptr, &d), nullptr);
    EXPECT_EQ(path_seg_copy(&s, nullptr), nullptr);
}

// --- transforms ----------------------------------------------------------------------------------

TEST_F(SegmentTest, TransformsMapEndsAndBulge)
{
    const PathSegment q = quarter();
    PathSegment o;
    path_seg_translate(q, PathPoint{1, 2}, &o);
    EXPECT_EQ(o.p0.x, 2.0);
    EXPECT_EQ(o.p1.y, 3.0);
    EXPECT_EQ(o.bulge, q.bulge);
    // The point is added after scaling about the origin; it is not the fixed centre of the
    // scaling. p0.x becomes 1 + 2 * 1 = 3, whereas scaling about (1, 1) would leave it at 1.
    path_seg_scale(q, PathPoint{1, 1}, 2, &o);
    EXPECT_EQ(o.p0.x, 3.0);
    EXPECT_EQ(o.p1.y, 3.0);
    EXPECT_NEAR(path_seg_radius(o), 2.0, 1e-15);
    path_seg_rotate(q, PathPoint{0, 0}, 0, 1, &o);
    EXPECT_NEAR(o.p0.y, 1.0, 1e-15);
    EXPECT_NEAR(o.p1.x, -1.0, 1e-15);
    EXPECT_EQ(o.bulge, q.bulge);
    // The second vector is the mirror line's normal, not its direction. A reflection swaps the two
    // senses, so the bulge changes sign.
    path_seg_mirror(q, PathPoint{0, 0}, PathPoint{0, 1}, &o);  // about the x axis
    EXPECT_EQ(o.p1.y, -1.0);
    EXPECT_EQ(o.bulge, -q.bulge);

    // The entries are two rows of x factor, y factor and shift: (1, 0) goes to (0 * 1 - 1 * 0 + 5,
    // 1 * 1) = (5, 1).
    const PathMatrix rot{0, -1, 5, 1, 0, 0};
    ASSERT_TRUE(path_seg_transform(q, rot, &o));
    EXPECT_EQ(o.bulge, q.bulge);
    EXPECT_EQ(o.p0.x, 5.0);
    EXPECT_EQ(o.p0.y, 1.0);
    const PathMatrix flip{-1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(path_seg_transform(q, flip, &o));
    EXPECT_EQ(o.bulge, -q.bulge);
    PathSegment keep = q;
    // Unequal scaling would turn the circle into an ellipse, which a bulge cannot describe, so the
    // transform refuses and leaves its output unchanged.
    const PathMatrix stretch{2, 0, 0, 0, 1, 0};
    EXPECT_FALSE(path_seg_transform(q, stretch, &keep));
    EXPECT_EQ(keep.p0.x, q.p0.x);
}

// --- flattening ------------------------------------------------------------------------------

TEST_F(SegmentTest, FlattenHalfCircleByChordTolerance)
{
    const PathSegment h = seg(10, 0, 1, -10, 0);
    std::vector<PathPoint> pts(200);
    std::vector<PathParam> prm(200);
    int32_t count = 0;
    double resume = -1;
    ASSERT_TRUE(path_seg_flatten(h, 0, 1, 3, 0.01, true, pts.data(), prm.data(), 200, &count, &resume));
    // With d / 2r = 0.01 / 20 the arcsine is 0.02236, and half the sweep over that is 70.24.
    // Adding 1 and truncating gives 71 steps, hence 72 points.
    EXPECT_EQ(count, 72);
    // Parameters carry the span number passed in: span 3 plus the local t of 1. Subtract the span
    // before evaluating the segment, as the loop below does.
    EXPECT_EQ(resume, 4.0);
    EXPECT_EQ(prm[0].t, 3.0);
    EXPECT_EQ(prm[71].t, 4.0);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 10.0, 1e-9);
        EXPECT_EQ(prm[i].span, 3);
        if (i > 0) {
            EXPECT_GT(prm[i].t, prm[i - 1].t);
        }
        // The parameter names the point.
        PathPoint p;
        path_seg_eval(h, prm[i].t - 3, &p, nullptr);
        EXPECT_NEAR(dist(p, pts[i]), 0.0, 1e-9);
    }
}

TEST_F(SegmentTest, FlattenStraightAndFullBuffers)
{
    PathPoint pts[8];
    PathParam prm[8];
    int32_t count = 0;
    double resume = 0;
    ASSERT_TRUE(path_seg_flatten(seg(0, 0, 0, 5, 0), 0, 1, 0, 0.01, true, pts, prm, 8, &count, &resume));
    EXPECT_EQ(count, 2);

    // A quarter arc of radius 1 in 5 steps; room for 2 points.
    // Step count v = trunc(sweep / 2 / asin(sqrt(d / 2r)) + 1) = 5: steps of 18 degrees.
    const double d = 2 * std::pow(std::sin(kPi / 18), 2);
    // The count is read as well as written: it says how many points the buffer already holds, so
    // the 2 left by the call above has to be cleared.
    count = 0;
    EXPECT_FALSE(path_seg_flatten(quarter(), 0, 1, 0, d, true, pts, prm, 2, &count, &resume));
    EXPECT_EQ(count, 2);
    // The resume value is that of the last point written, not of the next one due.
    EXPECT_EQ(resume, prm[1].t);
    PathPoint p;
    path_seg_eval(quarter(), resume, &p, nullptr);
    EXPECT_NEAR(std::atan2(p.y, p.x), kPi / 10, 1e-12);
    // Resuming writes the rest, starting again at the resume point.
    PathPoint more[8];
    PathParam mp[8];
    int32_t n2 = 0;
    // The rest sweeps 72 degrees, and 36 / 10 + 1 = 4.6 gives four steps, again of 18 degrees. The
    // resume point comes out twice, so a caller joining the two runs has to drop one copy.
    ASSERT_TRUE(path_seg_flatten(quarter(), resume, 1, 0, d, true, more, mp, 8, &n2, &resume));
    EXPECT_NEAR(dist(more[0], pts[1]), 0.0, 1e-12);
    EXPECT_NEAR(mp[0].t, prm[1].t, 1e-12);
    // A full buffer on entry writes nothing.
    count = 2;
    EXPECT_FALSE(path_seg_flatten(quarter(), 0.25, 1, 4, d, true, pts, prm, 2, &count, &resume));
    // Nothing was written, so the place to resume is the start of the range itself: span 4 plus
    // 0.25.
    EXPECT_NEAR(resume, 4.25, 1e-15);
}

TEST_F(SegmentTest, FlattenBackwardMirrorsForward)
{
    const PathSegment s = seg(0, 0, -0.8, 4, 1);
    PathPoint f[64], b[64];
    PathParam fp[64], bp[64];
    int32_t nf = 0, nb = 0;
    double r;
    ASSERT_TRUE(path_seg_flatten(s, 0.1, 0.9, 0, 0.01, true, f, fp, 64, &nf, &r));
    EXPECT_NEAR(r, 0.9, 1e-12);
    // The range is still given as low to high; the flag alone reverses the travel. The resume
    // value therefore ends at 0.1, and the points match the forward run read from its far end.
    ASSERT_TRUE(path_seg_flatten(s, 0.1, 0.9, 0, 0.01, false, b, bp, 64, &nb, &r));
    EXPECT_NEAR(r, 0.1, 1e-12);
    ASSERT_EQ(nf, nb);
    for (int i = 0; i < nf; ++i) {
        EXPECT_NEAR(dist(f[i], b[nb - 1 - i]), 0.0, 1e-9);
        EXPECT_NEAR(fp[i].t, bp[nb - 1 - i].t, 1e-9);
    }
    EXPECT_NEAR(fp[0].t, 0.1, 1e-12);
    EXPECT_NEAR(fp[nf - 1].t, 0.9, 1e-12);
}

// The area term of an arc's part is that of its sub-segment: read off the
// stored arc where the part is all of it (its ends are the sub-segment's to
// the bit), made by path_seg_sub elsewhere. Ends on an axis, a signed zero,
// far from the origin, tiny and large bulges, parts and the complement.
TEST_F(SegmentTest, ArcAreaTermIsItsSubSegmentsToTheBit)
{
    const double t = std::tan(kPi / 8);
    const std::vector<PathSegment> arcs = {seg(3.7, -1.2, 0.4, 8.1, 2.9),
                                           seg(10.0, 5.0, t, 11.0, 6.0),
                                           seg(1, 0, t, 0, 1),
                                           seg(-0.0, 2.0, -t, 1.5, 3.5),
                                           seg(2.5, -7.25, -0.9, -3.0, 1.0),
                                           seg(1e6 + 0.3, 2e6, 1e-6, 1e6 + 4.1, 2e6 - 3.0),
                                           seg(4.0, 4.0, 1.0, 6.0, 4.0),
                                           seg(-5.5, 0.25, 3.0, -2.0, 0.75)};
    const PathPoint about{0.37, -0.21};
    // Comparing the raw bits makes a single rounding step, or the sign of a zero, count as a
    // difference.
    auto bits = [](double v) {
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    struct Range {
        double a, b;
    };
    for (const PathSegment& arc : arcs) {
        PathArcBody body{};
        path_arc_body_set_bulge(&body, arc.p0, arc.p1, arc.bulge);
        // The ranges cover the whole arc in several spellings (-0.0 and -0.5 both clamp to 0),
        // parts of it, and ranges running on into the complement.
        for (const Range r : {Range{0.0, 1.0}, Range{-0.0, 1.0}, Range{-0.5, 1.0}, Range{0.25, 1.0}, Range{0.0, 0.5},
                              Range{0.0, 1.5}, Range{0.5, 2.0}}) {
            double want = 0.0;
            // The expected value is built in two parts, the arc's up to 1 and then the
            // complement's. [0.5, 2] becomes the arc over [0.5, 1] plus the complement over [0,
            // 1]. The order of adding matters, since the sums are compared bit for bit.
            const double hi = std::min(r.b, 1.0);
            if (r.a < hi) {
                PathSegment part{};
                path_seg_sub(body.seg, std::max(r.a, 0.0), hi, &part);
                want += path_segment_area_term(part, about);
            }
            if (r.b > 1.0) {
                PathSegment comp{};
                if (path_seg_complement(body.seg, &comp)) {
                    PathSegment part{};
                    // The complement has its own parameter from 0 to 1, so the body's values are
                    // shifted down by 1 after clamping to [1, 2].
                    path_seg_sub(comp, std::max(r.a, 1.0) - 1.0, std::min(r.b, 2.0) - 1.0, &part);
                    want += path_segment_area_term(part, about);
                }
            }
            const double got = path_arc_body_area_term(body, r.a, r.b, about);
            EXPECT_EQ(bits(got), bits(want)) << arc.p0.x << "," << arc.p0.y << " bulge " << arc.bulge << " over ["
                                             << r.a << ", " << r.b << "]: " << got << " against " << want;
        }
    }
}
