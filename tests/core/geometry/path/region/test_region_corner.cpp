// Corner convexity of consecutive edges and the corner edges of convex
// corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathCorner.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

class RegionCorner : public path_test::PathFixture {};

PathPoint dir_deg(double deg)
{
    // The conversion rounds, so right angles are not exact: 90 gives an x of about 6e-17 and 180 a
    // y of about 1.2e-16, not zero.
    const double a = deg * kPi / 180.0;
    return PathPoint{std::cos(a), std::sin(a)};
}

// Two line edges meeting at the origin: the first arrives along d1, the
// second leaves along d2; each edge may store its body backward.
int32_t line_corner(const PathPoint& d1, const PathPoint& d2, bool reverse1, bool reverse2)
{
    // The far ends are placed so that walking from a to the origin heads along d1 and walking from
    // the origin to b heads along d2. With d1 = (1, 0), a is (-2, 0).
    const PathPoint a{-2 * d1.x, -2 * d1.y};
    const PathPoint o{0, 0};
    const PathPoint b{3 * d2.x, 3 * d2.y};
    // Swapping the end points and giving direction -1 cancel out: the body runs from o to a, but
    // the edge is still walked from a to o. Both forms must therefore give the same corner code.
    EdgePtr e1(reverse1 ? path_edge_new(nullptr, path_line_new(o, a), -1)
                        : path_edge_new(nullptr, path_line_new(a, o), 1));
    EdgePtr e2(reverse2 ? path_edge_new(nullptr, path_line_new(b, o), -1)
                        : path_edge_new(nullptr, path_line_new(o, b), 1));
    const int32_t r = path_edge_convexity(e1.get(), e2.get(), nullptr, nullptr);
    // The call also leaves its result on the first of the two edges, the one that arrives at the
    // corner, so the return value and the stored code must agree.
    EXPECT_EQ(e1->convexity, r);
    return r;
}

TEST_F(RegionCorner, LineCornersByTurn)
{
    struct Case {
        const char* name;
        double in_deg;
        double out_deg;
        int32_t expected;
    };
    // The turn is out_deg minus in_deg, positive to the left. The rows put the tangent tolerance
    // between 0.005 and 0.011 degrees on both sides. A half turn between two lines must come out
    // concave, although rounding leaves the outgoing direction of the last row a hair above -x, so
    // the sign of a cross product alone would call it a left turn.
    const Case cases[] = {
        {"straight on", 0, 0, PATH_CORNER_TANGENT},
        {"left quarter turn", 0, 90, PATH_CORNER_CONVEX},
        {"right quarter turn", 0, -90, PATH_CORNER_CONCAVE},
        {"slight left", 0, 0.005, PATH_CORNER_TANGENT},
        {"slight right", 0, -0.005, PATH_CORNER_TANGENT},
        {"just past tolerance left", 0, 0.011, PATH_CORNER_CONVEX},
        {"just past tolerance right", 0, -0.011, PATH_CORNER_CONCAVE},
        {"sharp left", 30, 170, PATH_CORNER_CONVEX},
        {"back on itself", 0, 180, PATH_CORNER_CONCAVE},
    };
    for (const Case& k : cases) {
        // Bit 0 of the variant stores the first edge backward and bit 1 the second, so the four
        // values cover each combination; variant 2 reverses the second edge alone.
        for (int variant = 0; variant < 4; ++variant) {
            const bool r1 = variant & 1;
            const bool r2 = variant & 2;
            EXPECT_EQ(line_corner(dir_deg(k.in_deg), dir_deg(k.out_deg), r1, r2), k.expected)
                << k.name << " variant " << variant;
            // The same corner turned about the origin.
            EXPECT_EQ(line_corner(dir_deg(k.in_deg + 137), dir_deg(k.out_deg + 137), r1, r2), k.expected)
                << k.name << " turned, variant " << variant;
        }
    }
}

TEST_F(RegionCorner, TangentsAreUnitAlongTheEdges)
{
    EdgePtr e1(path_edge_new(nullptr, path_line_new({0, 0}, {5, 0}), 1));
    // The body runs down from (5, 7), but direction -1 makes the edge start at (5, 0) and leave
    // upward. Its tangent must therefore be (0, 1), the opposite of the body's own, which makes
    // the corner a left quarter turn.
    EdgePtr e2(path_edge_new(nullptr, path_line_new({5, 7}, {5, 0}), -1));
    PathPoint t1{}, t2{};
    EXPECT_EQ(path_edge_convexity(e1.get(), e2.get(), &t1, &t2), PATH_CORNER_CONVEX);
    EXPECT_POINT_NEAR(t1, PathPoint({1, 0}), 1e-15);
    EXPECT_POINT_NEAR(t2, PathPoint({0, 1}), 1e-15);
}

TEST_F(RegionCorner, CornerEdgesAreAlwaysTangent)
{
    EdgePtr e1(path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), 1));
    EdgePtr corner(path_edge_new(nullptr, path_corner_new({1, 0}, {1, 0}, {0, -1}), 1));
    // No unit tangent can be (9, 9), so any write to the outputs would show. They are checked once
    // after both calls, which covers the corner edge in first and in second place.
    PathPoint t1{9, 9}, t2{9, 9};
    EXPECT_EQ(path_edge_convexity(e1.get(), corner.get(), &t1, &t2), PATH_CORNER_TANGENT);
    // Here the corner ends heading (0, -1) and the line leaves along (1, 0), a quarter turn left
    // if judged by direction. The result is tangent all the same, because one of the edges is a
    // corner.
    EXPECT_EQ(path_edge_convexity(corner.get(), e1.get(), &t1, &t2), PATH_CORNER_TANGENT);
    // Not written for a corner edge.
    EXPECT_POINT_NEAR(t1, PathPoint({9, 9}), 0.0);
    EXPECT_POINT_NEAR(t2, PathPoint({9, 9}), 0.0);
}

TEST_F(RegionCorner, CuspsAreDecidedByCurvature)
{
    // A line arriving along +x at (1, 0), followed by an arc that leaves along
    // -x and comes back below the line (counter-clockwise, into the right-hand
    // side) or above it (clockwise).
    struct Case {
        const char* name;
        double end_y;
        int32_t expected;
    };
    const Case cases[] = {
        {"back below, counter-clockwise", -1.0, PATH_CORNER_CONCAVE},
        {"back above, clockwise", 1.0, PATH_CORNER_CONVEX},
    };
    for (const Case& k : cases) {
        // Both arcs are quarter circles of radius 1 that leave exactly against the line, so the
        // tangents are the same in both cases and cannot tell them apart. With end_y = -1 the
        // centre is (1, -1) and the arc bends left as it is walked; with end_y = 1 the centre is
        // (1, 1) and it bends right.
        PathObj* arc_fwd = path_arc_new_tangent({1, 0}, {-1, 0}, {0, k.end_y});
        ASSERT_TRUE(arc_fwd) << k.name;
        EdgePtr line(path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), 1));
        EdgePtr arc(path_edge_new(nullptr, arc_fwd, 1));
        EXPECT_EQ(path_edge_convexity(line.get(), arc.get(), nullptr, nullptr), k.expected) << k.name;

        // The same geometry with the arc stored backward.
        PathPoint end{};
        path_end_point(arc_fwd, &end);
        // The stored arc runs from the far end to (1, 0) and arrives there along +x. Walked with
        // direction -1 it leaves (1, 0) along -x, as the forward arc does, and its sense of
        // rotation is turned round as well.
        PathObj* arc_back = path_arc_new_tangent_end(end, {1, 0}, {1, 0});
        ASSERT_TRUE(arc_back) << k.name;
        EdgePtr arc2(path_edge_new(nullptr, arc_back, -1));
        EXPECT_EQ(path_edge_convexity(line.get(), arc2.get(), nullptr, nullptr), k.expected) << k.name << " back";
    }
}

TEST_F(RegionCorner, CurvatureSignFollowsTheEdgeDirection)
{
    // A counter-clockwise arc of radius 2 has curvature 1 / 2 = 0.5.
    EdgePtr arc(path_edge_new(nullptr, path_arc_new({0, 0}, 2.0, 0.0, 1.0, 1), 1));
    double k = 0;
    int32_t s = 0;
    EXPECT_TRUE(path_edge_curvature_sign(arc.get(), PathParam{0.5, 0}, &k, &s));
    EXPECT_NEAR(k, 0.5, 1e-12);
    EXPECT_EQ(s, 1);
    // Flipping the direction alone, with the body untouched, must negate both the curvature and
    // its sign.
    arc->direction = -1;
    path_edge_curvature_sign(arc.get(), PathParam{0.5, 0}, &k, &s);
    EXPECT_NEAR(k, -0.5, 1e-12);
    EXPECT_EQ(s, -1);
    EdgePtr line(path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), -1));
    // A straight edge gives sign 0 whichever way it is walked, not the sign of its direction.
    path_edge_curvature_sign(line.get(), PathParam{0.5, 1}, &k, &s);
    EXPECT_EQ(k, 0.0);
    EXPECT_EQ(s, 0);
}

TEST_F(RegionCorner, CornerEdgeFlagsFromTheNeighbours)
{
    struct Case {
        const char* name;
        int32_t f1;
        int32_t f2;
        int32_t expected;
    };
    // In these rows side 2 on one neighbour is enough to mark the corner, while side 1 needs both.
    // Side 1 next to side 2 gives 0x2, so the result is neither the plain OR (0x3) nor the plain
    // AND (0x0) of the flags.
    const Case cases[] = {
        {"both side 1", 0x1, 0x1, 0x1},
        {"side 1 and side 2", 0x1, 0x2, 0x2},
        {"side 2 and none", 0x2, 0x0, 0x2},
        {"side 1 and none", 0x1, 0x0, 0x0},
        {"none", 0x0, 0x0, 0x0},
    };
    for (const Case& k : cases) {
        ChainPtr c = polygon({{0, 0}, {2, 0}, {2, 2}}, false);
        PathEdge* e1 = edge_at(c.get(), 0);
        PathEdge* e2 = edge_at(c.get(), 1);
        e1->flags = k.f1;
        e2->flags = k.f2;
        // The new edge names the neighbours' chain but is not put into its list, so it is held by
        // its own pointer here. The flags have to be set on both neighbours before this call,
        // since the corner's flags are worked out in it.
        EdgePtr corner(path_corner_edge_new(e1, e2, PathPoint{1, 0}, PathPoint{0, 1}));
        ASSERT_TRUE(corner) << k.name;
        EXPECT_EQ(corner->flags, k.expected) << k.name;
        EXPECT_EQ(corner->chain, c.get());
        EXPECT_EQ(corner->direction, 1);
        EXPECT_EQ(corner->source, nullptr);
        EXPECT_EQ(corner->convexity, PATH_CORNER_TANGENT);
        ASSERT_EQ(corner->path->kind, PATH_CORNER);
        const PathCornerBody* body = path_corner_body_of(corner->path);
        EXPECT_POINT_NEAR(body->point, PathPoint({2, 0}), 0.0);
        EXPECT_POINT_NEAR(body->dir0, PathPoint({1, 0}), 0.0);
        EXPECT_POINT_NEAR(body->dir1, PathPoint({0, 1}), 0.0);
    }
}

TEST_F(RegionCorner, CornerPointIsTheMidpointOfAGap)
{
    // The first edge ends at (2, 0) and the second starts at (2, 0.2), so the corner point is
    // halfway, at (2, 0.1).
    EdgePtr e1(path_edge_new(nullptr, path_line_new({0, 0}, {2, 0}), 1));
    EdgePtr e2(path_edge_new(nullptr, path_line_new({2, 0.2}, {2, 3}), 1));
    EdgePtr corner(path_corner_edge_new(e1.get(), e2.get(), PathPoint{1, 0}, PathPoint{0, 1}));
    EXPECT_POINT_NEAR(path_corner_body_of(corner->path)->point, PathPoint({2, 0.1}), 1e-15);
}

TEST_F(RegionCorner, ClassifyInsertsCornerEdgesOnlyForConvexCorners)
{
    // Left turn at (2, 0), right turn at (2, 2).
    ChainPtr c = polygon({{0, 0}, {2, 0}, {2, 2}, {4, 2}}, false);
    // Edges are kept by pointer because the insertion below shifts the indices: e1 moves from
    // index 1 to index 2.
    PathEdge* e0 = edge_at(c.get(), 0);
    PathEdge* e1 = edge_at(c.get(), 1);
    PathEdge* e2 = edge_at(c.get(), 2);
    PathNode* node1 = path_chain_edge_node(c.get(), e1);
    PathEdge* inserted = nullptr;
    // The node passed is that of the second edge, and the corner edge goes in just before it,
    // giving e0, inserted, e1, e2.
    EXPECT_EQ(path_corner_classify(e0, e1, node1, c->edges, true, &inserted), PATH_CORNER_CONVEX);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(c->edges->count, 4);
    EXPECT_EQ(edge_at(c.get(), 1), inserted);
    EXPECT_EQ(edge_at(c.get(), 2), e1);

    PathNode* node2 = path_chain_edge_node(c.get(), e2);
    // The pointer still holds the edge from the previous call, so this also checks that a corner
    // without an insertion resets it to null.
    EXPECT_EQ(path_corner_classify(e1, e2, node2, c->edges, true, &inserted), PATH_CORNER_CONCAVE);
    EXPECT_EQ(inserted, nullptr);
    EXPECT_EQ(c->edges->count, 4);

    // Without insert nothing is added; with a null node it goes to the end.
    EXPECT_EQ(path_corner_classify(e0, e1, nullptr, c->edges, false, &inserted), PATH_CORNER_CONVEX);
    EXPECT_EQ(c->edges->count, 4);
    EXPECT_EQ(path_corner_classify(e0, e1, nullptr, c->edges, true, &inserted), PATH_CORNER_CONVEX);
    EXPECT_EQ(path_chain_last_edge(c.get()), inserted);
}

// A line piece from a to b, its body stored backward when asked.
Piece mk(PathPoint a, PathPoint b, bool reversed = false)
{
    return reversed ? Piece{path_line_new(b, a), -1} : Piece{path_line_new(a, b), 1};
}

TEST_F(RegionCorner, CarriedTangentsClassifyAsFreshOnes)
{
    // Corners taken in order along a list pass a line's unit tangent on to
    // the next corner: every code, tangent and inserted corner must be the
    // one a fresh classification gives, for lines in either direction,
    // tiny and near-parallel ones, a turn back on itself, signed zeros in
    // the tangents, arcs and corner edges between them.
    struct Case {
        const char* name;
        std::vector<Piece> (*make)();
    };
    const Case cases[] = {
        {"convex, tangent and concave lines",
         [] {
             // The second line rises 1e-5 over a length of 1, about 0.0006 degrees, which is
             // within the tangent tolerance. The next corner turns left and the last one right.
             return std::vector<Piece>{mk({0, 0}, {1, 0}), mk({1, 0}, {2, 1e-5}), mk({2, 1e-5}, {2, 1}),
                                       mk({2, 1}, {3, 0.5})};
         }},
        {"reversed lines",
         [] {
             return std::vector<Piece>{mk({0, 0}, {1, 0}, true), mk({1, 0}, {1, 1}, true), mk({1, 1}, {0, 2}),
                                       mk({0, 2}, {-1, 2}, true)};
         }},
        {"signed zeros",
         [] {
             // Subtracting these end points gives direction components of 0.0 in some lines and
             // -0.0 in others. The two compare equal, so a lost sign shows up only in a bytewise
             // comparison.
             return std::vector<Piece>{mk({1, 0.0}, {2, 0.0}), mk({2, 0.0}, {3, -0.0}), mk({3, -0.0}, {2, 0.0}, true),
                                       mk({3, 0.0}, {4, 0.0})};
         }},
        {"tiny and near-parallel",
         [] {
             // The second line is just 1e-13 long. The last turn is about 3.4e-4 radians, or 0.019
             // degrees, small but past the tolerance.
             return std::vector<Piece>{mk({0, 0}, {1, 0}), mk({1, 0}, {1 + 1e-13, 1e-20}),
                                       mk({1 + 1e-13, 1e-20}, {2, 1e-9}), mk({2, 1e-9}, {3, 3.4e-4})};
         }},
        {"turning back",
         [] {
             return std::vector<Piece>{mk({0, 0}, {1, 0}), mk({1, 0}, {0, 0}), mk({0, 0}, {0, 1})};
         }},
        {"arcs and corners between lines",
         [] {
             // A tangent carried from the line before an arc or a corner edge must not be taken
             // for the tangent of that edge or of the line after it.
             return std::vector<Piece>{mk({0, 0}, {1, 0}), Piece{path_arc_new_3pt({1, 0}, {1.5, 0.2}, {2, 0}), 1},
                                       mk({2, 0}, {3, 0}), Piece{path_corner_new({3, 0}, {1, 0}, {0, 1}), 1},
                                       mk({3, 0}, {3, 1}), mk({3, 1}, {3, 2})};
         }},
    };
    for (const Case& k : cases) {
        // The pieces are made twice, so the two chains share no path objects and nothing written
        // to an edge of one can show up in the other.
        ChainPtr carried = chain_of(k.make());
        ChainPtr fresh = chain_of(k.make());
        // One carry serves the whole chain, since the second edge of each corner is the first edge
        // of the next. Each case starts with a new one, so no tangent passes between cases.
        PathCornerCarry carry;
        for (int i = 0; i + 1 < carried->edges->count; ++i) {
            PathEdge* c1 = edge_at(carried.get(), i);
            PathEdge* c2 = edge_at(carried.get(), i + 1);
            PathEdge* f1 = edge_at(fresh.get(), i);
            PathEdge* f2 = edge_at(fresh.get(), i + 1);
            // Corner edges go into these scratch lists, not into the chains, so the chains keep
            // their length and index i keeps naming the same pair of edges in both.
            PathList* cl = path_list_new();
            PathList* fl = path_list_new();
            PathEdge* ci = nullptr;
            PathEdge* fi = nullptr;
            const int32_t a = path_corner_classify(c1, c2, nullptr, cl, true, &ci, &carry);
            const int32_t b = path_corner_classify(f1, f2, nullptr, fl, true, &fi);
            const std::string at = std::string(k.name) + " corner " + std::to_string(i);
            EXPECT_EQ(a, b) << at;
            EXPECT_EQ(c1->convexity, f1->convexity) << at;
            // Both sides must have inserted a corner or neither; stopping here otherwise lets the
            // block below test ci alone before it reads fi.
            ASSERT_EQ(ci != nullptr, fi != nullptr) << at;
            if (ci) {
                const PathCornerBody& x = *path_corner_body_of(ci->path);
                const PathCornerBody& y = *path_corner_body_of(fi->path);
                // The bodies are compared byte by byte, which is stricter than comparing numbers:
                // 0.0 and -0.0 count as different, as does a change in the last bit.
                EXPECT_EQ(std::memcmp(&x, &y, sizeof(PathCornerBody)), 0) << at;
            }
            path_list_free(cl, path_edge_free);
            path_list_free(fl, path_edge_free);
        }
    }
}

}  // namespace
