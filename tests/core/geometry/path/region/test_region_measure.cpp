// Chain measures: lengths over edge ranges, signed areas and the nearest
// point of a chain or a list of chains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

// Checks the measuring functions on small lines, polygons and arcs whose results can be worked out
// by hand. A null range mark stands for that end of the edge or chain, and a null output pointer
// skips that result in the nearest-point calls. Chains enter a list as raw pointers from get(), so
// their handles must outlive every use of the list.
class RegionMeasure : public path_test::PathFixture {};

TEST_F(RegionMeasure, EdgeLengthBetweenFollowsTheDirectionAndRestores)
{
    EdgePtr fwd(path_edge_new(nullptr, path_line_new({0, 0}, {10, 0}), 1));
    // Path and direction are both flipped, so this edge also travels from (0, 0) to (10, 0), but
    // its path parameter falls from 1 to 0 along the way.
    EdgePtr back(path_edge_new(nullptr, path_line_new({10, 0}, {0, 0}), -1));
    // Span 1 matches the span of the line path's own start, which is asserted further down.
    const PathParam a{0.2, 1};
    const PathParam b{0.7, 1};
    EXPECT_DOUBLE_EQ(path_edge_length_between(fwd.get(), nullptr, nullptr), 10.0);
    EXPECT_DOUBLE_EQ(path_edge_length_between(fwd.get(), &a, nullptr), 8.0);
    EXPECT_DOUBLE_EQ(path_edge_length_between(fwd.get(), nullptr, &b), 7.0);
    EXPECT_DOUBLE_EQ(path_edge_length_between(fwd.get(), &a, &b), 5.0);
    // Backward: from is on the edge's start side, the path's end.
    EXPECT_DOUBLE_EQ(path_edge_length_between(back.get(), &b, nullptr), 7.0);
    // Travel starts at the path's end, t = 1, and stops at t = 0.2, which covers 0.8 of 10.
    EXPECT_DOUBLE_EQ(path_edge_length_between(back.get(), nullptr, &a), 8.0);
    // Measuring a part must leave the path's own start and end as they were, both t and span, or
    // later users of the edge would see a trimmed path.
    EXPECT_DOUBLE_EQ(back->path->start.t, 0.0);
    EXPECT_DOUBLE_EQ(back->path->end.t, 1.0);
    EXPECT_EQ(back->path->start.span, 1);
    EXPECT_EQ(back->path->end.span, 2);
    EXPECT_EQ(path_edge_length_between(nullptr, nullptr, nullptr), 0.0);
}

TEST_F(RegionMeasure, ChainLengthBetweenMarks)
{
    ChainPtr c = polygon({{0, 0}, {2, 0}, {2, 3}, {0, 3}});
    EXPECT_DOUBLE_EQ(path_chain_length_between(c.get(), nullptr, nullptr), 10.0);
    // Halfway along the bottom side of length 2, so 1.0 of that side remains.
    const EdgeMark from{edge_at(c.get(), 0), PathParam{0.5, 1}};
    // Edge 2 is the top side of length 2, so 0.25 adds 0.5 after the whole right side of 3.
    const EdgeMark to{edge_at(c.get(), 2), PathParam{0.25, 1}};
    EXPECT_DOUBLE_EQ(path_chain_length_between(c.get(), &from, &to), 1.0 + 3.0 + 0.5);
    EXPECT_DOUBLE_EQ(path_chain_length_between(c.get(), nullptr, &to), 2.0 + 3.0 + 0.5);
    EXPECT_DOUBLE_EQ(path_chain_length_between(c.get(), &from, nullptr), 1.0 + 3.0 + 2.0 + 3.0);
    // Both marks on one edge: the result is the stretch between them, (0.75 - 0.5) * 2, with no
    // trip around the chain.
    const EdgeMark same_to{edge_at(c.get(), 0), PathParam{0.75, 1}};
    EXPECT_DOUBLE_EQ(path_chain_length_between(c.get(), &from, &same_to), 0.5);
}

TEST_F(RegionMeasure, SignedAreas)
{
    ChainPtr ccw = polygon(unit_square());
    ChainPtr cw = polygon(reversed(unit_square()));
    EXPECT_NEAR(path_chain_signed_area(ccw.get()), 1.0, 1e-15);
    EXPECT_NEAR(path_chain_signed_area(cw.get()), -1.0, 1e-15);
    PathList* l = path_list_new();
    path_list_append(l, ccw.get());
    path_list_append(l, cw.get());
    // Areas are summed with their signs, so +1 and -1 cancel.
    EXPECT_NEAR(path_chains_total_area(l), 0.0, 1e-15);
    path_list_delete(l);
    EXPECT_EQ(path_chains_total_area(nullptr), 0.0);
    EXPECT_EQ(path_chain_signed_area(nullptr), 0.0);
}

TEST_F(RegionMeasure, PerpendicularFootBeatsACornerAtTheSameDistance)
{
    // The point lies 1 from the bottom side's middle and, within the point
    // tolerance, 1 from the corner (0, 0) too.
    const double pt = path_tol_point();
    ChainPtr c = polygon({{-1, 0}, {0, 0}, {2, 0}, {2, 3}, {-1, 3}});
    // The foot (1, 0) lies inside edge 1, which runs from (0, 0) to (2, 0); edge 0 stops at (0,
    // 0).
    const PathPoint p{1.0, -1.0 + 0.2 * pt};
    for (bool ends : {false, true}) {
        EdgeMark mark{};
        PathPoint foot{};
        ASSERT_TRUE(path_chain_nearest_point(c.get(), p, ends, &mark, &foot));
        EXPECT_EQ(mark.edge, edge_at(c.get(), 1)) << ends;
        EXPECT_POINT_NEAR(foot, PathPoint({1, 0}), 1e-12);
    }
    // Equally near two perpendicular feet: the first edge keeps it.
    ChainPtr sq = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EdgeMark mark{};
    // The centre is 1 away from all four sides, so a later side at an equal distance must not
    // replace edge 0.
    ASSERT_TRUE(path_chain_nearest_point(sq.get(), {1, 1}, true, &mark, nullptr));
    EXPECT_EQ(mark.edge, edge_at(sq.get(), 0));
}

TEST_F(RegionMeasure, NearestPointBeyondTheEndsIsAnEnd)
{
    ChainPtr c = polygon({{0, 0}, {1, 0}}, false);
    for (bool ends : {false, true}) {
        EdgeMark mark{};
        PathPoint foot{};
        // The perpendicular from (3, 1) meets the line at x = 3, past the segment, so the result
        // is the end at t = 1 whichever value the flag has.
        ASSERT_TRUE(path_chain_nearest_point(c.get(), {3, 1}, ends, &mark, &foot));
        EXPECT_POINT_NEAR(foot, PathPoint({1, 0}), 0.0);
        EXPECT_DOUBLE_EQ(mark.param.t, 1.0);
        ASSERT_TRUE(path_chain_nearest_point(c.get(), {-3, 1}, ends, &mark, &foot));
        EXPECT_POINT_NEAR(foot, PathPoint({0, 0}), 0.0);
    }
    // Outside a square's corner: the corner.
    ChainPtr sq = polygon(unit_square());
    PathPoint foot{};
    // (2, 2) projects beyond both sides that meet at (1, 1), so neither has a perpendicular foot
    // within its length.
    ASSERT_TRUE(path_chain_nearest_point(sq.get(), {2, 2}, false, nullptr, &foot));
    EXPECT_POINT_NEAR(foot, PathPoint({1, 1}), 0.0);
}

TEST_F(RegionMeasure, NearestPointOnArcsAndReversedEdges)
{
    ChainPtr c = circle_chain({0, 0}, 2.0);
    EdgeMark mark{};
    PathPoint foot{};
    ASSERT_TRUE(path_chain_nearest_point(c.get(), {0, -5}, true, &mark, &foot));
    EXPECT_POINT_NEAR(foot, PathPoint({0, -2}), 1e-12);
    EXPECT_EQ(mark.edge, edge_at(c.get(), 1));
    path_chain_reverse(c.get());
    // (1, 1) is inside the circle, and its foot lies outward on the same ray: 2 / sqrt(2) =
    // sqrt(2) for each coordinate. Reversing the chain must not move it.
    ASSERT_TRUE(path_chain_nearest_point(c.get(), {1, 1}, true, &mark, &foot));
    EXPECT_POINT_NEAR(foot, PathPoint({std::sqrt(2.0), std::sqrt(2.0)}), 1e-12);
}

TEST_F(RegionMeasure, NearestChainOfAList)
{
    ChainPtr a = polygon({{0, 0}, {10, 0}}, false);
    ChainPtr b = polygon({{0, 4}, {10, 4}}, false);
    ChainPtr twin = polygon({{0, 4}, {10, 4}}, false);
    PathList* l = path_list_new();
    path_list_append(l, a.get());
    path_list_append(l, b.get());
    // Same geometry as b and appended after it, so list order decides the tie.
    path_list_append(l, twin.get());
    EdgeMark mark{};
    PathPoint foot{};
    EXPECT_EQ(path_chains_nearest_chain(l, {5, 1}, true, &mark, &foot), a.get());
    EXPECT_EQ(path_chains_nearest_chain(l, {5, 3}, true, &mark, &foot), b.get());  // first of equals
    EXPECT_EQ(mark.edge, edge_at(b.get(), 0));
    EXPECT_POINT_NEAR(foot, PathPoint({5, 4}), 1e-12);
    // This variant returns the list node instead of the chain, so its data has to be read before
    // the list is deleted.
    PathNode* node = path_chains_nearest(l, {5, 3}, false, nullptr, nullptr);
    EXPECT_EQ(path_node_data(node), b.get());
    EXPECT_EQ(path_chains_nearest(nullptr, {0, 0}, true, nullptr, nullptr), nullptr);
    path_list_delete(l);
}

TEST_F(RegionMeasure, EdgeProjectionAndCurvature)
{
    EdgePtr arc(path_edge_new(nullptr, path_arc_new({0, 0}, 4.0, 0.0, kPi / 2, 1), -1));
    PathParam t{};
    PathPoint foot{};
    // The foot is at 45 degrees on radius 4, giving 4 / sqrt(2) = 2 * sqrt(2) per coordinate. The
    // parameter found here feeds the curvature call below.
    ASSERT_TRUE(path_edge_project_point(arc.get(), {1, 1}, &t, &foot));
    EXPECT_POINT_NEAR(foot, PathPoint({2 * std::sqrt(2.0), 2 * std::sqrt(2.0)}), 1e-12);
    double k = 0;
    ASSERT_TRUE(path_edge_curvature(arc.get(), t, &k));
    EXPECT_NEAR(k, 0.25, 1e-12);  // the path's own sense, not the edge's
    // t = 1.5 runs past span 0, so normalizing must carry into span 1, the second of the
    // polyline's two segments.
    PathParam p{1.5, 0};
    EdgePtr poly(
        path_edge_new(nullptr, path_poly_from_points(std::vector<PathPoint>{{0, 0}, {1, 0}, {1, 1}}.data(), 3), 1));
    path_edge_normalize_param(poly.get(), &p);
    EXPECT_EQ(p.span, 1);
}

}  // namespace
