/*
 * Checks the affine PathMatrix: building it, applying it to plain and homogeneous points, and the
 * predicates telling whether a map keeps circles and orientation. Results are compared exactly
 * where the inputs are small binary fractions, and with a tolerance where sines, cosines or
 * divisions round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

class PathMatrixTest : public path_test::PathFixture {};

}  // namespace

TEST_F(PathMatrixTest, NewIsIdentity)
{
    PathMatrix* m = path_matrix_new();
    ASSERT_NE(m, nullptr);
    PathPoint p;
    path_matrix_apply({3, -4}, *m, &p);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, -4.0);
    EXPECT_EQ(path_matrix_det(*m), 1.0);
    path_mem_free(m);
}

TEST_F(PathMatrixTest, ScaleAboutAPoint)
{
    PathMatrix m;
    // The fixed point stays put and distances from it are scaled: (2, 2) goes to (1 + 2 * 1, 1 + 3
    // * 1) = (3, 4).
    path_matrix_scale_about({1, 1}, 2, 3, &m);
    PathPoint p;
    path_matrix_apply({1, 1}, m, &p);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 1.0);
    path_matrix_apply({2, 2}, m, &p);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, 4.0);
    // The output may be the input.
    p = {2, 2};
    path_matrix_apply(p, m, &p);
    EXPECT_EQ(p.y, 4.0);
}

TEST_F(PathMatrixTest, CirclesAndOrientation)
{
    const double c = std::cos(0.8), s = std::sin(0.8);
    struct Case {
        const char* name;
        // Entries run row by row with the translation last in each row. A negative determinant
        // marks a mirror, and a zero one keeps neither property. The shear shows that determinant
        // 1 alone does not keep circles.
        PathMatrix m;
        bool circles, orientation;
        double det;
    };
    const Case cases[] = {
        {"rotation", {c, -s, 5, s, c, -2}, true, true, 1.0},
        {"rotation and uniform scale", {3 * c, -3 * s, 0, 3 * s, 3 * c, 0}, true, true, 9.0},
        {"mirror", {-1, 0, 0, 0, 1, 0}, true, false, -1.0},
        {"rotated mirror", {c, s, 0, s, -c, 0}, true, false, -1.0},
        {"scale 2 by 1", {2, 0, 0, 0, 1, 0}, false, true, 2.0},
        {"shear", {1, 0.5, 0, 0, 1, 0}, false, true, 1.0},
        {"collapse", {1, 1, 0, 1, 1, 0}, false, false, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(path_matrix_keeps_circles(k.m), k.circles);
        EXPECT_EQ(path_matrix_keeps_orientation(k.m), k.orientation);
        EXPECT_NEAR(path_matrix_det(k.m), k.det, 1e-12);
    }
}

TEST_F(PathMatrixTest, HomogeneousPointsKeepTheirWeight)
{
    // Sends (2, -1) to (8, -4.5). For w = 0.5 the input is (1, -0.5, 0.5) and the output (4,
    // -2.25, 0.5): the translation must be multiplied by w for the quotient to agree.
    const PathMatrix m{1.5, -2, 3, 0.25, 4, -1};
    for (double w : {1.0, 0.5, 3.0}) {
        const double h[3] = {2 * w, -1 * w, w};
        double out[3];
        path_matrix_apply_h(h, m, out);
        EXPECT_EQ(out[2], w);
        PathPoint p;
        path_matrix_apply({2, -1}, m, &p);
        EXPECT_NEAR(out[0] / w, p.x, 1e-14);
        EXPECT_NEAR(out[1] / w, p.y, 1e-14);
        if (w == 1.0) {
            EXPECT_EQ(out[0], p.x);
            EXPECT_EQ(out[1], p.y);
        }
    }
    double in_place[3] = {1, 1, 1};
    path_matrix_apply_h(in_place, m, in_place);
    EXPECT_EQ(in_place[0], 2.5);
    EXPECT_EQ(in_place[1], 3.25);
}
