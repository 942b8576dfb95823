/*
 * Checks the basic vector, point, angle and box functions of the path geometry, and the mapping of
 * a coordinate to a grid cell. Most expected values are small enough to work out by hand and are
 * compared exactly where no rounding is expected. Other inputs sit just inside or outside the
 * point tolerance (1e-5) or the base tolerance (1e-8), or are so large that a naive square would
 * overflow. Degenerate input such as a zero vector, a line without length or an empty point list
 * has a defined result, which is checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

constexpr double kPi = std::numbers::pi;

class PathVectorTest : public path_test::PathFixture {};

}  // namespace

TEST_F(PathVectorTest, AngleRule)
{
    struct Case {
        const char* name;
        double x, y, angle;
    };
    // Directions close to an axis snap to it. Without that, (1, -5e-6) would give an angle just
    // under 2 pi instead of 0, and nearly equal directions would end up at opposite ends of the
    // range.
    const Case cases[] = {
        {"+x", 1, 0, 0},
        {"-x", -1, 0, kPi},
        {"+y", 0, 1, kPi / 2},
        {"-y", 0, -1, 3 * kPi / 2},
        {"almost +x", 1, 1e-20, 0},
        {"below +x within the point tolerance", 1, -5e-6, 0},
        {"left of -y within the point tolerance", -5e-6, -1, 3 * kPi / 2},
        {"zero", 0, 0, 0},
        {"first quadrant", 1, 1, kPi / 4},
        {"fourth quadrant", 1, -1, 7 * kPi / 4},
        {"third quadrant", -1, -1, 5 * kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The y coordinate comes first, as with atan2.
        const double a = path_angle_of(c.y, c.x);
        EXPECT_DOUBLE_EQ(a, c.angle);
        EXPECT_GE(a, 0.0);
        // The range is half open: a full turn has to come out as 0, never as 2 pi.
        EXPECT_LT(a, 2 * kPi);
    }
    // The axis directions snap exactly.
    EXPECT_EQ(path_angle_of(1e-20, 1), 0.0);
    EXPECT_EQ(path_angle_of(0, -1), kPi);
}

TEST_F(PathVectorTest, VectorAngles)
{
    EXPECT_DOUBLE_EQ(path_vec_angle({1e300, 1e300}), kPi / 4);
    EXPECT_EQ(path_vec_angle({0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(path_vec_angle({-3, 0}), kPi);
    // Counter-clockwise from a to b, the same for rotated pairs.
    for (double rot : {0.0, 0.7, 2.5, 4.0}) {
        PathPoint a, b;
        path_vec_rotate({1, 0}, rot, &a);
        path_vec_rotate({0, 2}, rot, &b);
        // Both vectors turn by the same angle, so the result must not depend on rot, even where
        // one of them passes the +x axis. The two orders add up to a full turn.
        EXPECT_NEAR(path_vec_angle_between(a, b), kPi / 2, 1e-12);
        EXPECT_NEAR(path_vec_angle_between(b, a), 3 * kPi / 2, 1e-12);
    }
}

TEST_F(PathVectorTest, UnitVectors)
{
    PathPoint u{9, 9};
    // Squaring 1e300 overflows to infinity, so the length cannot come from a plain x * x + y * y.
    ASSERT_TRUE(path_vec_unit({1e300, 1e300}, &u));
    EXPECT_DOUBLE_EQ(u.x, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(u.y, std::sqrt(0.5));
    EXPECT_FALSE(path_vec_unit({0, 0}, &u));
    EXPECT_FALSE(path_vec_unit({5e-9, 4e-9}, &u));  // |x| + |y| within the base tolerance
    // |x| + |y| is 7e-8, above the base tolerance; the length is 5e-8, which gives 0.6 and -0.8.
    EXPECT_TRUE(path_vec_unit({3e-8, -4e-8}, &u));
    EXPECT_DOUBLE_EQ(u.x, 0.6);
    EXPECT_DOUBLE_EQ(u.y, -0.8);
    PathPoint v{3, 4};
    ASSERT_TRUE(path_vec_unit(v, &v));  // output may be the input
    EXPECT_DOUBLE_EQ(v.x, 0.6);

    EXPECT_FALSE(path_vec_l1_unit({5e-6, 4e-6}, &u));  // within the point tolerance
    // Divides by |x| + |y| = 4, not by the Euclidean length.
    ASSERT_TRUE(path_vec_l1_unit({3, -1}, &u));
    EXPECT_DOUBLE_EQ(u.x, 0.75);
    EXPECT_DOUBLE_EQ(u.y, -0.25);
}

TEST_F(PathVectorTest, PointArithmetic)
{
    const PathPoint a{1, 2}, b{4, 6};
    EXPECT_EQ(path_point_dist2(a, b), 25.0);
    EXPECT_EQ(path_point_dist(a, b), 5.0);
    EXPECT_EQ(point_manhattan_dist(a, b), 7.0);
    PathPoint p;
    path_point_mid(a, b, &p);
    EXPECT_EQ(p.x, 2.5);
    EXPECT_EQ(p.y, 4.0);
    path_point_along(a, {1, -1}, 2, &p);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, 0.0);
    path_vec_sub(b, a, &p);
    EXPECT_EQ(p.x, 3.0);
    // Output and input are the same point here, so the function has to cope with aliasing.
    path_vec_neg(p, &p);
    EXPECT_EQ(p.y, -4.0);
    EXPECT_EQ(path_vec_dot({1, 2}, {3, 4}), 11.0);
    EXPECT_EQ(path_vec_cross({1, 2}, {3, 4}), -2.0);
    EXPECT_EQ(path_vec_length({3, 4}), 5.0);
    path_point_set(7, 8, &p);
    PathPoint q;
    path_point_copy(p, &q);
    EXPECT_EQ(q.y, 8.0);
    // The squared distance would overflow, yet the distance itself is finite and has to be
    // returned as such.
    EXPECT_EQ(path_point_dist({1e300, 0}, {-1e300, 0}), 2e300);
}

TEST_F(PathVectorTest, RotationsAndMirrors)
{
    PathPoint p;
    // The arguments are cosine and then sine: 0, 1 is a quarter turn counter-clockwise, taking (2,
    // 1) to (-1, 2).
    path_vec_rotate_cs({2, 1}, 0, 1, &p);
    EXPECT_EQ(p.x, -1.0);
    EXPECT_EQ(p.y, 2.0);
    // Turns the offset from the centre, (1, 0), into (0, 1) and adds the centre again, which gives
    // (1, 2).
    path_point_rotate({2, 1}, {1, 1}, kPi / 2, &p);
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    EXPECT_NEAR(p.y, 2.0, 1e-15);
    path_point_rotate_cs({3, 1}, {1, 1}, -1, 0, &p);
    EXPECT_EQ(p.x, -1.0);
    // Mirror in the line x = 1 (normal (1, 0)).
    path_point_mirror({3, 5}, {1, 0}, {1, 0}, &p);
    EXPECT_EQ(p.x, -1.0);
    EXPECT_EQ(p.y, 5.0);
    path_vec_mirror({1, 2}, {0, 1}, &p);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, -2.0);
}

TEST_F(PathVectorTest, ProjectionSideFrameBetween)
{
    PathPoint foot;
    // Returns the position of the foot as a fraction of the line: 1 of 4 units is 0.25. The foot
    // itself is an optional output, left out in the next call.
    EXPECT_EQ(path_point_project_line({0, 0}, {4, 0}, {1, 3}, &foot), 0.25);
    EXPECT_EQ(foot.x, 1.0);
    EXPECT_EQ(foot.y, 0.0);
    EXPECT_EQ(path_point_project_line({0, 0}, {2, 2}, {4, 0}), 1.0);
    // A line without length does not give NaN.
    EXPECT_EQ(path_point_project_line({1, 1}, {1, 1}, {5, 5}, &foot), 0.0);
    EXPECT_EQ(foot.x, 1.0);

    // -1 is the left side when looking from the second point to the third, 1 the right side, and 0
    // means on the line within the point tolerance.
    EXPECT_EQ(path_point_side({0, 1}, {0, 0}, {1, 0}), -1);
    EXPECT_EQ(path_point_side({0, -1}, {0, 0}, {1, 0}), 1);
    EXPECT_EQ(path_point_side({3, 5e-6}, {0, 0}, {1, 0}), 0);

    double along = 0, across = 0;
    // Both results are fractions of the line's length: the offset (1, 1) on a line of length 2
    // gives 0.5 along and 0.5 across.
    path_point_frame({1, 1}, {3, 1}, {2, 2}, &along, &across);
    EXPECT_EQ(along, 0.5);
    EXPECT_EQ(across, 0.5);
    // Both outputs still hold 0.5 from the call above, so the zeros checked next must have been
    // written by this call.
    path_point_frame({1, 1}, {1, 1}, {2, 2}, &along, &across);
    EXPECT_EQ(along, 0.0);
    EXPECT_EQ(across, 0.0);

    // The two bounds may come in either order, and a value equal to the bound 2 does not count as
    // between.
    EXPECT_TRUE(path_between(1, 2, 0));
    EXPECT_TRUE(path_between(1, 0, 2));
    EXPECT_FALSE(path_between(2, 2, 0));
    EXPECT_FALSE(path_between(3, 2, 0));
}

TEST_F(PathVectorTest, BulgeTerm)
{
    // The parameter of the end of the whole arc is 1; of its middle 0.5.
    for (double b : {0.2, 0.5, 1.0, -0.7, 3.0}) {
        // The bulge is the tangent of a quarter of the arc's angle: b = 1 gives theta = pi, a half
        // circle. A negative bulge gives a negative angle, and the term still runs from 0 to 1.
        const double theta = 4 * std::atan(b);
        EXPECT_NEAR(path_bulge_term(theta, b), 1.0, 1e-12) << b;
        EXPECT_NEAR(path_bulge_term(theta / 2, b), 0.5, 1e-12) << b;
    }
    EXPECT_EQ(path_bulge_term(1.0, 0.0), 0.0);
}

TEST_F(PathVectorTest, Boxes)
{
    PathBox box;
    path_box_of_point(&box, {1, 2});
    EXPECT_EQ(box.xmin, 1.0);
    EXPECT_EQ(box.xmax, 1.0);
    path_box_add_point(&box, {-1, 5});
    path_box_add_point(&box, {3, 0});
    EXPECT_EQ(box.xmin, -1.0);
    EXPECT_EQ(box.ymin, 0.0);
    EXPECT_EQ(box.xmax, 3.0);
    EXPECT_EQ(box.ymax, 5.0);

    PathBox u;
    path_box_union({0, 0, 1, 1}, {2, -1, 3, 0.5}, &u);
    EXPECT_EQ(u.xmin, 0.0);
    EXPECT_EQ(u.ymin, -1.0);
    EXPECT_EQ(u.xmax, 3.0);
    EXPECT_EQ(u.ymax, 1.0);
    PathBox m{0, 0, 1, 1};
    path_box_merge(&m, {-2, 0.5, 0.5, 4});
    EXPECT_EQ(m.xmin, -2.0);
    EXPECT_EQ(m.ymax, 4.0);
    path_box_grow(&m, 1);
    EXPECT_EQ(m.xmin, -3.0);
    EXPECT_EQ(m.ymax, 5.0);
    PathBox c;
    path_box_copy(m, &c);
    EXPECT_EQ(c.xmax, 2.0);

    // A null centre stands for the origin, and the sign of a size is ignored: width -4 gives x
    // from -2 to 2, height 2 gives y from -1 to 1.
    path_box_around(&box, nullptr, -4, 2);
    EXPECT_EQ(box.xmin, -2.0);
    EXPECT_EQ(box.ymax, 1.0);
    const PathPoint centre{10, 10};
    path_box_around(&box, &centre, 4, 6);
    EXPECT_EQ(box.xmin, 8.0);
    EXPECT_EQ(box.ymin, 7.0);
    PathPoint mid;
    path_box_centre(box, &mid);
    EXPECT_EQ(mid.x, 10.0);
    EXPECT_EQ(mid.y, 10.0);

    const PathPoint pts[] = {{1, 1}, {-2, 4}, {0, -3}};
    ASSERT_TRUE(path_box_of_points(pts, 3, &box));
    EXPECT_EQ(box.xmin, -2.0);
    EXPECT_EQ(box.ymin, -3.0);
    EXPECT_EQ(box.xmax, 1.0);
    EXPECT_EQ(box.ymax, 4.0);
    EXPECT_FALSE(path_box_of_points(pts, 0, &box));
}

TEST_F(PathVectorTest, HomogeneousBox)
{
    // Triples of x, y and weight. Dividing by the weight gives the points (1, 1), (2, -1) and (0,
    // 8), and the box is taken over these.
    const double h[] = {2, 2, 2, 6, -3, 3, 0, 4, 0.5};
    PathBox box;
    ASSERT_EQ(path_box_of_hpoints(h, 3, &box), &box);
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.ymin, -1.0);
    EXPECT_EQ(box.xmax, 2.0);
    EXPECT_EQ(box.ymax, 8.0);
    // Any weight not above the base tolerance fails, first, middle or last.
    for (int bad : {0, 1, 2}) {
        // A fresh copy for each round, so that exactly one weight is bad at a time.
        double g[9];
        std::copy(h, h + 9, g);
        g[3 * bad + 2] = 5e-9;
        EXPECT_EQ(path_box_of_hpoints(g, 3, &box), nullptr) << bad;
    }
    EXPECT_EQ(path_box_of_hpoints(h, 0, &box), nullptr);
}

TEST_F(PathVectorTest, BoxOverlap)
{
    const PathBox a{0, 0, 1, 1};
    struct Case {
        const char* name;
        PathBox b;
        bool overlap;
    };
    // The point tolerance decides: a gap of 5e-6 still overlaps, one of 2e-5 does not. Touching
    // edges and corners count as overlap.
    const Case cases[] = {
        {"touching edge", {1, 0, 2, 1}, true},
        {"touching corner", {1, 1, 2, 2}, true},
        {"gap within the point tolerance", {1 + 5e-6, 0, 2, 1}, true},
        {"gap of twice the point tolerance", {1 + 2e-5, 0, 2, 1}, false},
        {"left", {-3, 0, -2e-5, 1}, false},
        {"above", {0, 1 + 2e-5, 1, 2}, false},
        {"below", {0, -2, 1, -2e-5}, false},
        {"inside", {0.2, 0.2, 0.4, 0.4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(path_box_overlap(a, c.b), c.overlap);
        // Overlap has to be symmetric, so each row is also tried with the boxes swapped.
        EXPECT_EQ(path_box_overlap(c.b, a), c.overlap);
    }
    // The gap between x = 1 and x = 1.5 is exactly 0.5, so that allowance just bridges it, while
    // 0.4 falls short by far more than the point tolerance.
    EXPECT_TRUE(path_box_overlap_extra(a, {1.5, 0, 2, 1}, 0.5));
    EXPECT_FALSE(path_box_overlap_extra(a, {1.5, 0, 2, 1}, 0.4));
    EXPECT_TRUE(path_box_overlap_by(a, {1.5, 0, 2, 1}, 0.5));
    EXPECT_FALSE(path_box_overlap_by(a, {1.5, 0, 2, 1}, 0.49));
}

TEST_F(PathVectorTest, GridCellIsTheFloorOfTheQuotient)
{
    // The cell is floor(v / cell) held within +-4e18, NaN the lowest cell,
    // on both sides of zero, at whole and fractional quotients and where
    // doubles are whole numbers only.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        double cell;
        int64_t expected;
    };
    // Truncation would give -2 for -2.5 and 0 for -1e-300; the floor gives -3 and -1. The literal
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is already 9007199254740992
    // before the call. The limit of 4e18 lies within the int64_t range, and converting NaN or a
    // value beyond that range to an integer is undefined in C++.
    const Case cases[] = {
        {0.0, 1.0, 0},
        {-0.0, 1.0, 0},
        {2.5, 1.0, 2},
        {-2.5, 1.0, -3},
        {3.0, 1.0, 3},
        {-3.0, 1.0, -3},
        {-1e-300, 1.0, -1},
        {1e-300, 1.0, 0},
        {0.3, 0.1, 2},  // 0.3 / 0.1 rounds to 2.9999999999999996
        {-0.3, 0.1, -3},
        {9007199254740993.0, 1.0, 9007199254740992},
        {-4503599627370495.5, 1.0, -4503599627370496},
        {3.9e18, 1.0, 3900000000000000000},
        {-3.9e18, 1.0, -3900000000000000000},
        {5e18, 1.0, 4000000000000000000},
        {-5e18, 1.0, -4000000000000000000},
        {inf, 1.0, 4000000000000000000},
        {-inf, 1.0, -4000000000000000000},
        {nan, 1.0, -4000000000000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(path_grid_cell(c.v, c.cell), c.expected);
    }
}
