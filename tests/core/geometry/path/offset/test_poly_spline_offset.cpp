// Body routines that hand over to the offset analysis: polyline offset runs
// and the cached curvature marks of spline bodies.
#include <gtest/gtest.h>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/offset/PathPolySplineOffset.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

using namespace path_test;

namespace {

class PathPolySplineTest : public PathFixture {};

}  // namespace

TEST_F(PathPolySplineTest, OffsetRunsOfEveryBlock)
{
    // Left turn at (10, 0): on the right side a corner arc joins the offsets.
    const PathPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    PathObjPtr p(path_poly_from_points(pts, 3));
    PathList* runs = path_poly_offset_runs(path_poly_body_of(p.get()), 1.0);
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(runs->count, 1);
    const auto* body = static_cast<const PathPolyBody*>(path_list_first_data(runs));
    ASSERT_EQ(body->count, 4);
    EXPECT_NEAR(body->vertices[0].y, -1.0, 1e-12);
    EXPECT_NEAR(body->vertices[1].x, 10.0, 1e-12);
    EXPECT_NEAR(body->vertices[2].x, 11.0, 1e-12);
    EXPECT_NEAR(body->vertices[3].y, 10.0, 1e-12);
    EXPECT_NE(body->vertices[1].bulge, 0.0);
    path_list_free(runs, poly_body_free);

    // On the inner side the offsets are trimmed at (9, 1).
    runs = path_poly_offset_runs(path_poly_body_of(p.get()), -1.0);
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(runs->count, 1);
    body = static_cast<const PathPolyBody*>(path_list_first_data(runs));
    ASSERT_EQ(body->count, 3);
    EXPECT_NEAR(body->vertices[1].x, 9.0, 1e-9);
    EXPECT_NEAR(body->vertices[1].y, 1.0, 1e-9);
    path_list_free(runs, poly_body_free);

    // Every block is offset in its turn.
    PathObjPtr m(multi_block_polyline({{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}}));
    runs = path_poly_offset_runs(path_poly_body_of(m.get()), 1.0);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->count, 2);
    path_list_free(runs, poly_body_free);
    EXPECT_EQ(path_poly_offset_runs(nullptr, 1.0), nullptr);
}

TEST_F(PathPolySplineTest, SplineMarksAreCached)
{
    // A symmetric parabola: one curvature extreme, at its vertex.
    PathObjPtr s(path_spline_new(3, 3, 2));
    PathSplineBody* body = path_spline_body_of(s.get());
    const PathPoint pts[] = {{-1, 1}, {0, -1}, {1, 1}};
    path_spline_set_points(pts, body);
    EXPECT_EQ(body->mark_count, -1);
    ASSERT_EQ(path_spline_marks(body), 1);
    EXPECT_EQ(body->mark_count, 1);
    ASSERT_NE(body->marks, nullptr);
    EXPECT_NEAR(body->marks[0].t, 0.5, 1e-9);
    EXPECT_GT(body->marks[0].value, 0.0);
    // Cached: a second call does not recompute (the record stays as it is).
    body->marks[0].value = 42.0;
    EXPECT_EQ(path_spline_marks(body), 1);
    EXPECT_EQ(body->marks[0].value, 42.0);
    PathObjPtr copy(path_clone(s.get()));
    EXPECT_EQ(path_spline_body_of(copy.get())->mark_count, 1);
    EXPECT_EQ(path_spline_marks(nullptr), -1);
}
