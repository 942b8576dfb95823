// Intersections of line and arc bodies: carriers, shared stretches and the
// plain segment test.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class LineArcIntersectTest : public path_test::PathFixture {};

PathLineBody line(double x0, double y0, double x1, double y1)
{
    return PathLineBody{{x0, y0}, {x1, y1}};
}

PathArcBody circle(PathPoint c, double r)
{
    PathArcBody b{};
    path_circle_body_set(&b, c, r);
    return b;
}

// Quarter circle of radius 1 about the origin from (1, 0) to (0, 1).
PathArcBody quarter()
{
    return PathArcBody{{{1, 0}, std::tan(kPi / 8), {0, 1}}, 0};
}

}  // namespace

TEST_F(LineArcIntersectTest, LineLineCrossingParallelAndSame)
{
    double p = 0, q = 0;
    PathPoint x{};
    int32_t order = 0;
    uint8_t flag = 9;
    EXPECT_EQ(path_line_line_intersect(line(0, 0, 2, 2), line(0, 2, 2, 0), &p, &q, &x, &order, &flag), 1);
    EXPECT_DOUBLE_EQ(p, 0.5);
    EXPECT_DOUBLE_EQ(q, 0.5);
    EXPECT_DOUBLE_EQ(x.x, 1.0);
    EXPECT_DOUBLE_EQ(x.y, 1.0);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(flag, 0);

    // Carriers meet outside both segments: parameters are not clamped.
    EXPECT_EQ(path_line_line_intersect(line(0, 0, 1, 0), line(3, -1, 3, 1), &p, &q, nullptr, &order, nullptr), 1);
    EXPECT_DOUBLE_EQ(p, 3.0);
    EXPECT_DOUBLE_EQ(q, 0.5);

    EXPECT_EQ(path_line_line_intersect(line(0, 0, 1, 0), line(2, 0, 5, 0), &p, &q, nullptr, &order, nullptr), -1);
    EXPECT_EQ(path_line_line_intersect(line(0, 0, 1, 0), line(0, 1, 5, 1), &p, &q, nullptr, &order, nullptr), 0);
    // A line of no length is a point: on the other carrier or not.
    EXPECT_EQ(path_line_line_intersect(line(2, 0, 2, 0), line(0, 0, 1, 0), &p, &q, nullptr, &order, nullptr), -1);
    EXPECT_EQ(path_line_line_intersect(line(2, 1, 2, 1), line(0, 0, 1, 0), &p, &q, nullptr, &order, nullptr), 0);
}

TEST_F(LineArcIntersectTest, LineOverlapTable)
{
    struct Row {
        double p, q, x, y;
        int32_t order;
    };
    struct Case {
        const char* name;
        PathLineBody a, b;
        int32_t n;
        Row rows[2];
    };
    const Case cases[] = {
        {"partial overlap", line(0, 0, 2, 0), line(1, 0, 3, 0), 2, {{0.5, 0, 1, 0, -2}, {1, 0.5, 2, 0, -2}}},
        {"partial overlap, swapped", line(1, 0, 3, 0), line(0, 0, 2, 0), 2, {{0, 0.5, 1, 0, -2}, {0.5, 1, 2, 0, -2}}},
        {"B inside A", line(0, 0, 4, 0), line(1, 0, 2, 0), 2, {{0.25, 0, 1, 0, -2}, {0.5, 1, 2, 0, -2}}},
        {"opposite directions", line(0, 0, 2, 0), line(3, 0, 1, 0), 2, {{0.5, 1, 1, 0, -2}, {1, 0.5, 2, 0, -2}}},
        {"end to end", line(0, 0, 1, 0), line(1, 0, 2, 0), 1, {{1, 0, 1, 0, -1}, {}}},
        {"end to end, swapped", line(1, 0, 2, 0), line(0, 0, 1, 0), 1, {{0, 1, 1, 0, -1}, {}}},
        {"ends meet head on", line(0, 0, 1, 0), line(2, 0, 1, 0), 1, {{1, 1, 1, 0, -1}, {}}},
        {"tails meet", line(1, 0, 2, 0), line(1, 0, 0, 0), 1, {{0, 0, 1, 0, -1}, {}}},
        {"same start, B shorter", line(0, 0, 2, 0), line(0, 0, 1, 0), 2, {{0, 0, 0, 0, -2}, {0.5, 1, 1, 0, -2}}},
        {"apart on one line", line(0, 0, 1, 0), line(2, 0, 3, 0), 0, {}},
        {"vertical", line(0, 0, 0, 2), line(0, 1, 0, 3), 2, {{0.5, 0, 0, 1, -2}, {1, 0.5, 0, 2, -2}}},
    };
    for (const Case& c : cases) {
        double p[2], q[2];
        PathPoint x[2];
        int32_t o[2];
        ASSERT_EQ(path_line_overlap(c.a, 0, 1, c.b, 0, 1, p, q, x, o), c.n) << c.name;
        for (int32_t i = 0; i < c.n; ++i) {
            EXPECT_NEAR(p[i], c.rows[i].p, 1e-12) << c.name << " row " << i;
            EXPECT_NEAR(q[i], c.rows[i].q, 1e-12) << c.name << " row " << i;
            EXPECT_NEAR(x[i].x, c.rows[i].x, 1e-12) << c.name << " row " << i;
            EXPECT_NEAR(x[i].y, c.rows[i].y, 1e-12) << c.name << " row " << i;
            EXPECT_EQ(o[i], c.rows[i].order) << c.name << " row " << i;
        }
    }
}

TEST_F(LineArcIntersectTest, LineOverlapSinglePointRanges)
{
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    // A's range is one point inside B.
    ASSERT_EQ(path_line_overlap(line(0, 0, 2, 0), 0.5, 0.5, line(0, 0, 4, 0), 0, 1, p, q, x, o), 1);
    EXPECT_DOUBLE_EQ(q[0], 0.25);
    EXPECT_EQ(o[0], -2);
    // A point beside the other line is no contact.
    EXPECT_EQ(path_line_overlap(line(2, 1, 2, 1), 0, 1, line(0, 0, 4, 0), 0, 1, p, q, x, o), 0);
    // Both ranges single points.
    EXPECT_EQ(path_line_overlap(line(0, 0, 2, 0), 0.5, 0.5, line(1, 0, 3, 0), 0, 0, p, q, x, o), 1);
    EXPECT_EQ(path_line_overlap(line(0, 0, 2, 0), 0.5, 0.5, line(1, 0, 3, 0), 1, 1, p, q, x, o), 0);
}

TEST_F(LineArcIntersectTest, LineArcTangentNearTangentAndSecant)
{
    const double pt = path_tol_point();
    const PathArcBody c = circle({0, 0}, 1);
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    uint8_t f[2];

    ASSERT_EQ(path_line_arc_intersect(line(-2, 1, 2, 1), c, p, q, x, o, f), 1);
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(f[0], 0);
    EXPECT_NEAR(x[0].x, 0, 1e-12);
    EXPECT_NEAR(q[0], 0.5, 1e-9);
    EXPECT_NEAR(p[0], 0.5, 1e-12);

    const double y = 1 - pt / 2;
    ASSERT_EQ(path_line_arc_intersect(line(-2, y, 2, y), c, p, q, x, o, f), 2);
    EXPECT_GT(std::fabs(x[0].x - x[1].x), pt);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o[i], 1);
        EXPECT_EQ(f[i], 1);
    }

    ASSERT_EQ(path_line_arc_intersect(line(-2, 0.5, 2, 0.5), c, p, q, x, o, f), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o[i], 1);
        EXPECT_EQ(f[i], 0);
        EXPECT_NEAR(std::hypot(x[i].x, x[i].y), 1.0, 1e-12);
        PathPoint on{};
        path_arc_eval(c, q[i], &on, nullptr);
        EXPECT_NEAR(on.x, x[i].x, 1e-9);
        EXPECT_NEAR(on.y, x[i].y, 1e-9);
        EXPECT_NEAR(-2 + 4 * p[i], x[i].x, 1e-12);
    }
    // Flags are optional.
    EXPECT_EQ(path_line_arc_intersect(line(-2, y, 2, y), c, p, q, x, o, nullptr), 2);
    // A line that misses the circle.
    EXPECT_EQ(path_line_arc_intersect(line(-2, 1.1, 2, 1.1), c, p, q, x, o, f), 0);
}

TEST_F(LineArcIntersectTest, LineArcDegenerateBodies)
{
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    uint8_t f[2];
    // A degenerate arc is its centre, not its substitute circle.
    PathArcBody dot = circle({1, 0}, 0);
    ASSERT_EQ(dot.degenerate, 1);
    ASSERT_EQ(path_line_arc_intersect(line(0, 0, 2, 0), dot, p, q, x, o, f), 1);
    EXPECT_NEAR(p[0], 0.5, 1e-12);
    EXPECT_NEAR(x[0].x, 1, 1e-12);
    EXPECT_EQ(path_line_arc_intersect(line(0, 1, 2, 1), dot, p, q, x, o, f), 0);
    // A line of no length on the circle.
    ASSERT_EQ(path_line_arc_intersect(line(0, 1, 0, 1), circle({0, 0}, 1), p, q, x, o, f), 1);
    EXPECT_NEAR(q[0], 0.5, 1e-9);
    // A straight arc body goes through the segment routine.
    const PathArcBody flat{{{0, -1}, 0.0, {0, 1}}, 0};
    ASSERT_EQ(path_line_arc_intersect(line(-1, 0, 1, 0), flat, p, q, x, o, f), 1);
    EXPECT_NEAR(p[0], 0.5, 1e-12);
    EXPECT_NEAR(q[0], 0.5, 1e-12);
}

TEST_F(LineArcIntersectTest, ArcArcCases)
{
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    uint8_t f[2];

    EXPECT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({0, 0}, 1), p, q, x, o, f), -1);
    EXPECT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({0, 0}, 2), p, q, x, o, f), 0);

    // Radii 1 and 2, centres 3 apart: one tangent row.
    ASSERT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({3, 0}, 2), p, q, x, o, f), 1);
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(f[0], 0);
    EXPECT_NEAR(x[0].x, 1, 1e-9);
    EXPECT_NEAR(x[0].y, 0, 1e-9);
    EXPECT_NEAR(q[0], 1.0, 1e-6);  // (1, 0) is the end of the upper half of the second circle

    // Two unit circles with centres 1 apart cross at x = 0.5.
    ASSERT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({1, 0}, 1), p, q, x, o, f), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o[i], 1);
        EXPECT_EQ(f[i], 0);
        EXPECT_NEAR(x[i].x, 0.5, 1e-12);
        EXPECT_NEAR(std::fabs(x[i].y), std::sqrt(0.75), 1e-12);
    }
    // Nearly touching: two crossings with the flags.
    const double pt = path_tol_point();
    ASSERT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({2 - pt / 4, 0}, 1), p, q, x, o, f), 2);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], 1);
}

TEST_F(LineArcIntersectTest, ArcArcSeamMergeKeepsTheSideOfZero)
{
    // The second circle almost touches the first at its seam (1, 0): the two
    // crossings are closer than the point tolerance, one just above the seam
    // (t near 0), one just below (t near 2). The merged row is at t near 0,
    // not at their mean 1 (the opposite point of the circle).
    const double delta = 1e-12;
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    uint8_t f[2];
    ASSERT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({2 - delta, 0}, 1), p, q, x, o, f), 1);
    EXPECT_EQ(o[0], 2);
    EXPECT_LT(p[0], 0.01);
    EXPECT_NEAR(x[0].x, 1, 1e-9);
}

TEST_F(LineArcIntersectTest, ArcArcDegenerateIsAPoint)
{
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    uint8_t f[2];
    // A point on the circle, one beside it, and two equal points.
    ASSERT_EQ(path_arc_arc_intersect(circle({0, 1}, 0), circle({0, 0}, 1), p, q, x, o, f), 1);
    EXPECT_NEAR(q[0], 0.5, 1e-9);
    ASSERT_EQ(path_arc_arc_intersect(circle({0, 0}, 1), circle({0, 1}, 0), p, q, x, o, f), 1);
    EXPECT_NEAR(p[0], 0.5, 1e-9);
    EXPECT_EQ(path_arc_arc_intersect(circle({0, 2}, 0), circle({0, 0}, 1), p, q, x, o, f), 0);
    EXPECT_EQ(path_arc_arc_intersect(circle({0, 2}, 0), circle({0, 2}, 0), p, q, x, o, f), 1);
}

TEST_F(LineArcIntersectTest, ArcOverlap)
{
    // Quarter arc (0..90 degrees) against the arc from 45 to 135 degrees on
    // the same circle.
    PathArcBody a = quarter();
    PathArcBody b{};
    double end_t = 0;
    path_arc_body_make(&b, PathPoint{0, 0}, 1.0, kPi / 4, kPi / 2, 1, &end_t);
    double p[2], q[2];
    PathPoint x[2];
    int32_t o[2];
    ASSERT_EQ(path_arc_overlap(a, 0, 1, b, 0, 1, p, q, x, o), 2);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -2);
    EXPECT_LT(p[0], p[1]);
    EXPECT_NEAR(x[0].x, std::sqrt(0.5), 1e-9);  // B's start inside A
    EXPECT_NEAR(q[0], 0.0, 1e-9);
    EXPECT_NEAR(x[1].x, 0.0, 1e-9);  // A's end inside B
    EXPECT_NEAR(p[1], 1.0, 1e-12);

    // End to end: one row of order -1.
    PathArcBody c{};
    path_arc_body_make(&c, PathPoint{0, 0}, 1.0, kPi / 2, kPi / 2, 1, &end_t);
    ASSERT_EQ(path_arc_overlap(a, 0, 1, c, 0, 1, p, q, x, o), 1);
    EXPECT_EQ(o[0], -1);
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_NEAR(q[0], 0.0, 1e-9);

    // Two whole circles: the whole circle is the shared stretch.
    const PathArcBody w = circle({0, 0}, 1);
    ASSERT_EQ(path_arc_overlap(w, 0, 2, w, 0, 2, p, q, x, o), 2);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -2);
    EXPECT_DOUBLE_EQ(p[0], 0.0);
    EXPECT_DOUBLE_EQ(p[1], 2.0);
    EXPECT_NEAR(q[0], 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(q[1], 2.0);
}

TEST_F(LineArcIntersectTest, HitsSortCarriesTheColumns)
{
    double p[2] = {0.7, 0.2};
    double q[2] = {1, 2};
    PathPoint x[2] = {{1, 1}, {2, 2}};
    int32_t o[2] = {1, 2};
    uint8_t f[2] = {1, 0};
    EXPECT_EQ(path_hits_sort(p, q, x, o, 2, f), 2);
    EXPECT_EQ(p[0], 0.2);
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(x[0].x, 2);
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 1);
}

TEST_F(LineArcIntersectTest, SegmentsCross)
{
    struct Case {
        const char* name;
        PathPoint p0, p1, q0, q1;
        bool cross;
    };
    const Case cases[] = {
        {"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true},
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
        {"carriers cross outside", {0, 0}, {1, 1}, {3, 0}, {0, 3.5}, false},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"collinear containing", {1, 0}, {2, 0}, {0, 0}, {3, 0}, true},
        {"point on segment", {1, 0}, {1, 0}, {0, 0}, {2, 0}, true},
        {"point beside segment", {1, 1}, {1, 1}, {0, 0}, {2, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_segments_cross(c.p0, c.p1, c.q0, c.q1), c.cross) << c.name;
        EXPECT_EQ(path_segments_cross(c.q0, c.q1, c.p0, c.p1), c.cross) << c.name << " (swapped)";
        EXPECT_EQ(path_segments_cross(c.p1, c.p0, c.q1, c.q0), c.cross) << c.name << " (reversed)";
    }
}
