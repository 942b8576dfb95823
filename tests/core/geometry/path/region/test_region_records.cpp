// Edges, chains and regions: construction, ownership, direction-aware edge
// queries, neighbours, closed flag, orientation, reversal, join and copy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

// Exercises the path records through small shapes whose results can be worked out by hand, such as
// the unit square, a 4-3 triangle and a half circle. Most tests build an edge, chain or region
// with the helpers, change one thing, then read back both the returned value and the stored
// fields. Edges point to their chain and chains to their region, so the moving and copying tests
// check those back links as well as the geometry. Smart pointers own the top record; a pointer
// passed to a list, chain or region is then reached through that owner.
class RegionRecords : public path_test::PathFixture {};

TEST_F(RegionRecords, NewEdgeHasNoSourceFlagsOrConvexity)
{
    EdgePtr e(path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), -1));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->chain, nullptr);
    EXPECT_EQ(e->source, nullptr);
    EXPECT_EQ(e->direction, -1);
    EXPECT_EQ(e->flags, 0);
    EXPECT_EQ(e->convexity, PATH_CORNER_UNKNOWN);
}

TEST_F(RegionRecords, EdgePoolKeepsNothing)
{
    // The pool is shared state, so the count is compared with its value on entry rather than with
    // zero.
    const int32_t before = path_edge_pool()->live;
    {
        ChainPtr c = polygon(unit_square());
        EXPECT_EQ(path_edge_pool()->live, before + 4);
    }
    EXPECT_EQ(path_edge_pool()->live, before);
}

TEST_F(RegionRecords, ReversedEdgeStartsAtPathEndAndPointsBack)
{
    // The path runs (0,0) to (2,1), but direction -1 makes the edge run the other way. Both
    // tangents are therefore the negated path derivative, (-2,-1), with its full length and not
    // scaled to a unit vector.
    EdgePtr e(path_edge_new(nullptr, path_line_new({0, 0}, {2, 1}), -1));
    PathPoint s{}, t{}, ts{}, te{};
    ASSERT_TRUE(path_edge_start_eval(e.get(), &s, &ts));
    ASSERT_TRUE(path_edge_end_eval(e.get(), &t, &te));
    EXPECT_POINT_NEAR(s, PathPoint({2, 1}), 1e-15);
    EXPECT_POINT_NEAR(t, PathPoint({0, 0}), 1e-15);
    EXPECT_POINT_NEAR(ts, PathPoint({-2, -1}), 1e-15);
    EXPECT_POINT_NEAR(te, PathPoint({-2, -1}), 1e-15);
    PathPoint only{};
    ASSERT_TRUE(path_edge_start_tangent(e.get(), &only));
    // Zero tolerance: the tangent-only query must give the very same numbers as the combined one.
    EXPECT_POINT_NEAR(only, ts, 0.0);
    // The same edge read forward.
    e->direction = 1;
    // Direction is read at query time, so changing the field is enough to swap the ends and flip
    // the tangent; nothing has to be rebuilt.
    ASSERT_TRUE(path_edge_start_eval(e.get(), &s, &ts));
    EXPECT_POINT_NEAR(s, PathPoint({0, 0}), 1e-15);
    EXPECT_POINT_NEAR(ts, PathPoint({2, 1}), 1e-15);
}

TEST_F(RegionRecords, QueriesOnMissingRecordsAnswerFalse)
{
    PathPoint p{};
    EXPECT_FALSE(path_edge_start_point(nullptr, &p));
    // An edge may exist without a path. The record is created, and the queries that need geometry
    // answer false instead of failing.
    EdgePtr e(path_edge_new(nullptr, nullptr, 1));
    EXPECT_FALSE(path_edge_end_point(e.get(), &p));
    EXPECT_FALSE(path_edge_mid_point(e.get(), &p));
    EXPECT_FALSE(path_edge_is_closed(e.get()));
    EXPECT_EQ(path_edge_next(e.get()), nullptr);
    EXPECT_EQ(path_chain_first_edge(nullptr), nullptr);
    EXPECT_FALSE(path_chain_start_point(nullptr, &p));
    // 2 is the answer for no orientation, shared with open and flat chains, so a null chain can't
    // be told apart from those by this value.
    EXPECT_EQ(path_chain_orientation(nullptr), 2);
    EXPECT_FALSE(path_edge_replace_path(e.get(), nullptr));
}

TEST_F(RegionRecords, CopyKeepsTheHeadOfTheLineOfCopies)
{
    ChainPtr c = polygon(unit_square());
    PathEdge* original = edge_at(c.get(), 1);
    original->flags = 0x2;
    original->convexity = PATH_CORNER_CONCAVE;
    EdgePtr copy(path_edge_copy(original));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->source, original);
    // The copy names the same chain although it is held by its own EdgePtr and was not appended
    // here, so the chain link alone does not prove membership in the edge list.
    EXPECT_EQ(copy->chain, c.get());
    EXPECT_EQ(copy->flags, 0x2);
    EXPECT_EQ(copy->convexity, PATH_CORNER_CONCAVE);
    // The geometry is duplicated, so the two edges do not share one path object.
    EXPECT_NE(copy->path, original->path);
    EdgePtr copy2(path_edge_copy(copy.get()));
    // The source skips the intermediate copy: copy2 was made from copy, yet it points to original.
    // A chain of copies thus stays one step from its head.
    EXPECT_EQ(copy2->source, original);
}

TEST_F(RegionRecords, CopyRangeFollowsTheEdgeDirection)
{
    EdgePtr e(path_edge_new(nullptr, path_line_new({0, 0}, {4, 0}), -1));
    // The range is given in edge order. On this reversed edge it goes from x = 4 * 0.75 = 3 down
    // to x = 4 * 0.25 = 1, while the copied path still stores its parameters in rising order.
    const PathParam from{0.75, 1};
    const PathParam to{0.25, 1};
    EdgePtr c(path_edge_copy_range(e.get(), &from, &to));
    ASSERT_TRUE(c);
    // The edge's start (0.75) is the path's end parameter.
    EXPECT_DOUBLE_EQ(c->path->start.t, 0.25);
    EXPECT_DOUBLE_EQ(c->path->end.t, 0.75);
    EXPECT_POINT_NEAR(start_of(c.get()), PathPoint({3, 0}), 1e-12);
    // The box belongs to the trimmed piece, x from 1 to 3, and not to the full line from 0 to 4.
    EXPECT_NEAR(c->path->box.xmin, 1.0, 1e-12);
    EXPECT_NEAR(c->path->box.xmax, 3.0, 1e-12);
    // The source edge is untouched.
    EXPECT_DOUBLE_EQ(e->path->start.t, 0.0);
    EXPECT_DOUBLE_EQ(e->path->end.t, 1.0);
    // A span not above the base tolerance gives nothing.
    const PathParam a{0.5, 1};
    // The span is half the base tolerance wide. Passing b before a is the right order for a
    // reversed edge, so the width alone is what rejects it.
    const PathParam b{0.5 + 0.5 * path_tol_base(), 1};
    EXPECT_EQ(path_edge_copy_range(e.get(), &b, &a), nullptr);
}

TEST_F(RegionRecords, MidPointOfAnArcEdge)
{
    // Half a unit circle from angle 0 to pi. The parameter runs from 0 to 1 over the arc, so 0.5
    // means angle pi/2, which is the point (0,1).
    EdgePtr e(path_edge_new(nullptr, path_arc_new({0, 0}, 1.0, 0.0, kPi, 1), 1));
    PathPoint m{};
    EdgeMark probe{};
    ASSERT_TRUE(path_edge_mid_probe(e.get(), &m, &probe));
    EXPECT_POINT_NEAR(m, PathPoint({0, 1}), 1e-12);
    EXPECT_EQ(probe.edge, e.get());
    EXPECT_DOUBLE_EQ(probe.param.t, 0.5);
    EXPECT_EQ(probe.param.span, 0);
}

TEST_F(RegionRecords, ReplacePathCarriesTheTag)
{
    EdgePtr e(path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), 1));
    e->path->tag = 77;
    PathObj* p = path_line_new({0, 0}, {2, 0});
    ASSERT_TRUE(path_edge_replace_path(e.get(), p));
    // The edge takes the pointer it is given, not a duplicate, so p must not be freed separately
    // afterwards. The tag is carried over from the path being replaced.
    EXPECT_EQ(e->path, p);
    EXPECT_EQ(p->tag, 77u);
}

TEST_F(RegionRecords, NewChainTakesItsEdges)
{
    ChainPtr c = polygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->edges->count, 4);
    for (PathNode* n = c->edges->head; n; n = n->next)
        EXPECT_EQ(static_cast<PathEdge*>(n->data)->chain, c.get());
    EXPECT_EQ(c->closed, 1);
    EXPECT_DOUBLE_EQ(c->box.xmin, 0.0);
    EXPECT_DOUBLE_EQ(c->box.xmax, 3.0);
    EXPECT_DOUBLE_EQ(c->box.ymax, 2.0);
    EXPECT_EQ(c->hits, nullptr);
    EXPECT_EQ(c->origin, nullptr);

    ChainPtr empty(path_chain_new(nullptr, path_list_new()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->closed, 0);
    // For an empty chain the update returns false and leaves the stored flag alone. Setting the
    // flag to 1 by hand shows this: the result is still false and the flag still 1, so the two can
    // disagree.
    EXPECT_FALSE(path_chain_update_closed(empty.get()));
    empty->closed = 1;
    EXPECT_FALSE(path_chain_update_closed(empty.get()));
    EXPECT_EQ(empty->closed, 1);
}

TEST_F(RegionRecords, ClosedWithinThePointToleranceExactly)
{
    const double pt = path_tol_point();
    struct Case {
        const char* name;
        double dx;
        bool closed;
    };
    const Case cases[] = {
        {"exact", 0.0, true},
        {"at tolerance", pt, true},
        {"beyond tolerance", pt * 1.5, false},
    };
    for (const Case& k : cases) {
        // Left open, the four points give three edges, and the distance from the last end to the
        // first start is exactly dx. A gap equal to the tolerance still counts as closed; one and
        // a half times it does not.
        ChainPtr c = polygon({{0, 0}, {1, 0}, {1, 1}, {k.dx, 0}}, false);
        EXPECT_EQ(path_chain_update_closed(c.get()), k.closed) << k.name;
        EXPECT_EQ(c->closed != 0, k.closed) << k.name;
    }
}

TEST_F(RegionRecords, PushedEdgesLeaveTheClosedFlagAsItWas)
{
    ChainPtr c(path_chain_new(nullptr, nullptr));
    ASSERT_TRUE(c);
    // The last point repeats the first, so the third edge closes the shape geometrically while the
    // flag stays 0 until path_chain_update_closed is called.
    const std::vector<PathPoint> pts{{0, 0}, {2, 0}, {2, 1}, {0, 0}};
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        PathEdge* e = path_edge_new(nullptr, path_line_new(pts[i], pts[i + 1]), 1);
        // Here false puts the edge at the end, which the closed result below depends on. In
        // path_chain_add_path a final false means the front, so the two flags must not be
        // confused.
        ASSERT_TRUE(path_chain_push_edge(c.get(), e, false));
        EXPECT_EQ(e->chain, c.get());
        EXPECT_EQ(c->closed, 0) << i;
    }
    EXPECT_EQ(c->edges->count, 3);
    EXPECT_DOUBLE_EQ(c->box.xmax, 2.0);
    EXPECT_DOUBLE_EQ(c->box.ymax, 1.0);
    EXPECT_TRUE(path_chain_update_closed(c.get()));
    EXPECT_FALSE(path_chain_push_edge(nullptr, nullptr, false));
    EXPECT_FALSE(path_chain_push_edge(c.get(), nullptr, true));
}

TEST_F(RegionRecords, OrientationOfAnArea)
{
    const double pt = path_tol_point();
    struct Case {
        double area;
        int32_t orientation;
    };
    // An area must exceed the point tolerance in size to have a direction: 0 is counter-clockwise,
    // 1 clockwise, 2 neither. Exactly plus or minus the tolerance gives 2, and so does NaN, which
    // compares false with any limit.
    const Case cases[] = {{1.0, 0}, {-1.0, 1}, {0.0, 2}, {pt, 2}, {-pt, 2}, {2.0 * pt, 0}, {-2.0 * pt, 1}, {NAN, 2}};
    for (const Case& k : cases)
        EXPECT_EQ(path_area_orientation(k.area), k.orientation) << k.area;
    for (bool ccw : {true, false}) {
        ChainPtr c = polygon(ccw ? unit_square() : reversed(unit_square()));
        // The chain's own orientation must agree with classifying its signed area, for both
        // directions of travel.
        EXPECT_EQ(path_area_orientation(path_chain_signed_area(c.get())), path_chain_orientation(c.get()));
    }
}

TEST_F(RegionRecords, NeighboursWrapOnlyOnClosedChains)
{
    ChainPtr closed = polygon(unit_square());
    PathEdge* first = edge_at(closed.get(), 0);
    PathEdge* last = edge_at(closed.get(), 3);
    EXPECT_EQ(path_edge_next(last), first);
    EXPECT_EQ(path_edge_prev(first), last);
    EXPECT_EQ(path_edge_next(first), edge_at(closed.get(), 1));

    ChainPtr open = polygon(unit_square(), false);
    // Four points without the closing side make three edges, so index 2 is the last one and has no
    // successor.
    EXPECT_EQ(path_edge_next(edge_at(open.get(), 2)), nullptr);
    EXPECT_EQ(path_edge_prev(edge_at(open.get(), 0)), nullptr);
}

TEST_F(RegionRecords, AddEdgeGrowsTheBoxAndClosesTheChain)
{
    ChainPtr c(path_chain_new(nullptr, nullptr));
    ASSERT_TRUE(c);
    ASSERT_TRUE(path_chain_add_path(c.get(), path_line_new({0, 0}, {2, 0}), 1, 0, true));
    EXPECT_DOUBLE_EQ(c->box.xmax, 2.0);
    // The path runs down from (2,3) to (2,0), but direction -1 makes the edge climb from (2,0) to
    // (2,3), so it continues the first edge.
    ASSERT_TRUE(path_chain_add_path(c.get(), path_line_new({2, 3}, {2, 0}), -1, 0, true));
    EXPECT_DOUBLE_EQ(c->box.ymax, 3.0);
    EXPECT_EQ(c->closed, 0);
    // At the front, from the chain's end point back to its start point.
    PathEdge* front = path_chain_add_path(c.get(), path_line_new({2, 3}, {0, 0}), 1, 2, false);
    ASSERT_TRUE(front);
    EXPECT_EQ(path_chain_first_edge(c.get()), front);
    EXPECT_EQ(front->convexity, 2);
    // The first edge now starts at (2,3), where the last one ends. Adding a path refreshes the
    // closed flag by itself, unlike path_chain_push_edge.
    EXPECT_EQ(c->closed, 1);
}

TEST_F(RegionRecords, EdgesWithoutMask)
{
    ChainPtr c = polygon(unit_square());
    edge_at(c.get(), 0)->flags = PATH_EDGE_CAP;
    edge_at(c.get(), 3)->flags = PATH_EDGE_CAP | PATH_EDGE_SIDE_1;
    // Edges 0 and 3 carry the cap flag, so the search from the front stops at 1 and the search
    // from the back at 2.
    EXPECT_EQ(path_chain_first_edge_without(c.get(), PATH_EDGE_CAP), edge_at(c.get(), 1));
    EXPECT_EQ(path_chain_last_edge_without(c.get(), PATH_EDGE_CAP), edge_at(c.get(), 2));
    // Edge 3 has other flags set but not the one in the mask, so it qualifies.
    EXPECT_EQ(path_chain_last_edge_without(c.get(), PATH_EDGE_SIDE_2), edge_at(c.get(), 3));
}

TEST_F(RegionRecords, ProbePointIsTheMiddleOfTheFirstEdge)
{
    ChainPtr c = polygon({{0, 0}, {4, 0}, {4, 4}});
    PathPoint p{};
    EdgeMark probe{};
    ASSERT_TRUE(path_chain_probe_point(c.get(), &p, &probe));
    EXPECT_POINT_NEAR(p, PathPoint({2, 0}), 1e-12);
    EXPECT_EQ(probe.edge, edge_at(c.get(), 0));
}

TEST_F(RegionRecords, OrientationOfClosedAndOpenChains)
{
    ChainPtr ccw = polygon(unit_square());
    ChainPtr cw = polygon(reversed(unit_square()));
    // Without its closing side the square encloses nothing, so the answer is 2 whatever way its
    // points turn.
    ChainPtr open = polygon(unit_square(), false);
    // Closed, but all three points lie on one line, so the area is zero and no direction can be
    // given.
    ChainPtr flat = polygon({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(path_chain_orientation(ccw.get()), 0);
    EXPECT_EQ(path_chain_orientation(cw.get()), 1);
    EXPECT_EQ(path_chain_orientation(open.get()), 2);
    EXPECT_EQ(path_chain_orientation(flat.get()), 2);
    ChainPtr circle = circle_chain({5, 5}, 2.0, false);
    EXPECT_EQ(path_chain_orientation(circle.get()), 1);
}

TEST_F(RegionRecords, OrientReversesOnlyWhenNeeded)
{
    ChainPtr c = polygon(reversed(unit_square()));
    PathEdge* first = edge_at(c.get(), 0);
    // False asks for clockwise, which this chain already is, so the edge order must stay as it
    // was. True then asks for counter-clockwise and forces the reversal.
    path_chain_orient(c.get(), false);
    EXPECT_EQ(edge_at(c.get(), 0), first);
    path_chain_orient(c.get(), true);
    EXPECT_EQ(path_chain_orientation(c.get()), 0);
    // Reversal keeps the same edge objects: the list order is turned round, so index 0 becomes
    // index 3, and each direction is negated.
    EXPECT_EQ(edge_at(c.get(), 3), first);
    EXPECT_EQ(first->direction, -1);
    // An open chain is never reversed.
    ChainPtr open = polygon(reversed(unit_square()), false);
    PathEdge* open_first = edge_at(open.get(), 0);
    path_chain_orient(open.get(), true);
    EXPECT_EQ(edge_at(open.get(), 0), open_first);
}

TEST_F(RegionRecords, ReversalMovesCornersWithTheirVertices)
{
    // Triangle a -> b -> c: corners at b (a->b into b->c), c and a (closing).
    ChainPtr c = polygon({{0, 0}, {4, 0}, {0, 3}});
    // A corner's convexity is kept on the edge that arrives at it. After a reversal the edge that
    // used to leave the corner arrives there, so the values must move between edges as well as
    // change sense.
    PathEdge* ab = edge_at(c.get(), 0);
    PathEdge* bc = edge_at(c.get(), 1);
    PathEdge* ca = edge_at(c.get(), 2);
    ab->convexity = PATH_CORNER_CONVEX;   // at b
    bc->convexity = PATH_CORNER_TANGENT;  // at c
    ca->convexity = PATH_CORNER_CONVEX;   // at a (closing corner)
    path_chain_reverse(c.get());
    // New order ca, bc, ab: corners at c, b, a; the sense flips.
    EXPECT_EQ(edge_at(c.get(), 0), ca);
    EXPECT_EQ(edge_at(c.get(), 2), ab);
    // Corner c was stored on bc and now belongs to ca. A tangent corner has no sense to flip,
    // while convex becomes concave.
    EXPECT_EQ(ca->convexity, PATH_CORNER_TANGENT);  // c
    EXPECT_EQ(bc->convexity, PATH_CORNER_CONCAVE);  // b
    EXPECT_EQ(ab->convexity, PATH_CORNER_CONCAVE);  // a, the new closing corner
    for (PathNode* n = c->edges->head; n; n = n->next)
        EXPECT_EQ(static_cast<PathEdge*>(n->data)->direction, -1);
    // Geometry follows: the chain now starts where the old one ended.
    EXPECT_POINT_NEAR(start_of(ca), PathPoint({0, 0}), 1e-15);
    EXPECT_POINT_NEAR(end_of(ca), PathPoint({0, 3}), 1e-15);
    EXPECT_EQ(path_chain_orientation(c.get()), 1);
    // Reversing twice gives everything back.
    path_chain_reverse(c.get());
    EXPECT_EQ(ab->convexity, PATH_CORNER_CONVEX);
    EXPECT_EQ(bc->convexity, PATH_CORNER_TANGENT);
    EXPECT_EQ(ca->convexity, PATH_CORNER_CONVEX);
    EXPECT_EQ(edge_at(c.get(), 0), ab);
}

TEST_F(RegionRecords, ReversalReversesTheHitList)
{
    ChainPtr c = polygon(unit_square());
    c->hits = path_list_new();
    // A new hit starts unpaired, with mark -1 and no partner.
    EdgeHit* h1 = path_edge_hit_new(edge_at(c.get(), 0), PathParam{0.5, 1}, PathPoint{0.5, 0}, PATH_HIT_CROSS);
    EdgeHit* h2 = path_edge_hit_new(edge_at(c.get(), 2), PathParam{0.5, 1}, PathPoint{0.5, 1}, PATH_HIT_CROSS);
    EXPECT_EQ(h1->mark, -1);
    EXPECT_EQ(h1->partner, nullptr);
    path_list_append(c->hits, h1);
    path_list_append(c->hits, h2);
    path_chain_reverse(c.get());
    // Hits are kept in the order met along the chain, so they must turn round together with the
    // edges.
    EXPECT_EQ(path_list_first_data(c->hits), h2);
    path_chain_clear_hits(c.get());
    // Clearing returns the field to null, the state of a new chain, rather than leaving an empty
    // list.
    EXPECT_EQ(c->hits, nullptr);
}

TEST_F(RegionRecords, JoinMovesEdgesAndClosesGaps)
{
    ChainPtr a = polygon({{0, 0}, {2, 0}, {2, 2}}, false);
    // Second half starts 1e-9 away from a's end.
    ChainPtr b = polygon({{2, 2 + 1e-9}, {0, 2}, {0, 0}}, false);
    PathEdge* moved = edge_at(b.get(), 0);
    ASSERT_TRUE(path_chain_join(a.get(), b.get()));
    EXPECT_EQ(a->edges->count, 4);
    // The edges themselves are moved, not copied, so b is left as an empty chain that its ChainPtr
    // still owns.
    EXPECT_EQ(b->edges->count, 0);
    EXPECT_EQ(moved->chain, a.get());
    // b ends at (0,0), where a starts, so the joined chain is closed and the flag is brought up to
    // date by the join.
    EXPECT_EQ(a->closed, 1);
    EXPECT_NEAR(a->box.ymax, 2.0, 1e-8);
    // The junction is exact.
    EXPECT_POINT_NEAR(end_of(edge_at(a.get(), 1)), start_of(edge_at(a.get(), 2)), 0.0);
    EXPECT_POINT_NEAR(end_of(edge_at(a.get(), 1)), PathPoint({2, 2}), 1e-8);

    // Joining onto an empty chain takes the other's box.
    ChainPtr empty(path_chain_new(nullptr, nullptr));
    ChainPtr c = polygon({{5, 5}, {7, 5}}, false);
    ASSERT_TRUE(path_chain_join(empty.get(), c.get()));
    EXPECT_EQ(empty->edges->count, 1);
    EXPECT_DOUBLE_EQ(empty->box.xmin, 5.0);
    EXPECT_DOUBLE_EQ(empty->box.xmax, 7.0);
    EXPECT_FALSE(path_chain_join(nullptr, c.get()));
}

TEST_F(RegionRecords, ChainCopyOfARange)
{
    ChainPtr c = polygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    c->flags = 0x40;
    // Both end edges are included: edges 1 and 2 cover x from 1 to 3.
    ChainPtr part(path_chain_copy(c.get(), edge_at(c.get(), 1), edge_at(c.get(), 2)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->edges->count, 2);
    EXPECT_EQ(part->flags, 0x40u);
    EXPECT_EQ(part->origin, c.get());
    EXPECT_EQ(edge_at(part.get(), 0)->source, edge_at(c.get(), 1));
    EXPECT_EQ(edge_at(part.get(), 0)->chain, part.get());
    EXPECT_POINT_NEAR(start_of(edge_at(part.get(), 0)), PathPoint({1, 0}), 0.0);
    // A copy of the copy keeps the input chain as origin.
    ChainPtr again(path_chain_copy(part.get(), nullptr, nullptr));
    EXPECT_EQ(again->origin, c.get());
    EXPECT_EQ(again->edges->count, 2);
}

TEST_F(RegionRecords, ChainCopyWrapsRoundAClosedChain)
{
    ChainPtr c = polygon(unit_square());
    // The first edge lies after the last in the list, so the copy runs past the end and on from
    // the head: edge 3 from (0,1) to (0,0), then edge 0 to (1,0).
    ChainPtr part(path_chain_copy(c.get(), edge_at(c.get(), 3), edge_at(c.get(), 0)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->edges->count, 2);
    EXPECT_POINT_NEAR(start_of(edge_at(part.get(), 0)), PathPoint({0, 1}), 0.0);
    EXPECT_POINT_NEAR(end_of(edge_at(part.get(), 1)), PathPoint({1, 0}), 0.0);
}

TEST_F(RegionRecords, RegionsOwnTheirChains)
{
    const int32_t live = path_edge_pool()->live;
    PathList* chains = path_list_new();
    // release() gives up the smart pointer's ownership, because the region will free the chains.
    // Keeping both owners would free them twice.
    PathChain* outer = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).release();
    PathChain* hole = polygon(reversed({{2, 2}, {4, 2}, {4, 4}, {2, 4}})).release();
    path_list_append(chains, outer);
    path_list_append(chains, hole);
    RegionPtr r(path_region_new(chains));
    ASSERT_TRUE(r);
    EXPECT_EQ(outer->region, r.get());
    EXPECT_EQ(hole->region, r.get());
    EXPECT_EQ(r->origin, nullptr);
    r->tag = 9;

    RegionPtr copy(path_region_copy(r.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag, 9u);
    // A region's origin is the chain list of the input, not the region itself. As with edges and
    // chains, a copy of a copy still refers to the first one.
    EXPECT_EQ(copy->origin, r->chains);
    EXPECT_EQ(copy->chains->count, 2);
    auto* copied_outer = static_cast<PathChain*>(path_list_first_data(copy->chains));
    EXPECT_EQ(copied_outer->region, copy.get());
    EXPECT_EQ(copied_outer->origin, outer);
    RegionPtr copy2(path_region_copy(copy.get()));
    EXPECT_EQ(copy2->origin, r->chains);

    RegionPtr single(path_region_of_chain(polygon(unit_square()).release()));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->chains->count, 1);
    // The input goes first, while both copies still hold its list as origin. That link carries no
    // ownership, and freeing a copy must not follow it.
    r.reset();
    copy.reset();
    copy2.reset();
    single.reset();
    EXPECT_EQ(path_edge_pool()->live, live);
}

TEST_F(RegionRecords, OffsetOptionsAndDistances)
{
    // Null asks for a new record; passing an existing one changes its mode in place and returns
    // the same pointer.
    OffsetSpec* options = path_offset_spec_set_mode(nullptr, 2);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->corner_mode, 2);
    EXPECT_EQ(options->distances, nullptr);
    EXPECT_EQ(path_offset_spec_set_mode(options, 1), options);
    EXPECT_EQ(options->corner_mode, 1);
    EXPECT_EQ(path_edge_distance_add(nullptr, nullptr, nullptr, 1.0), nullptr);
    options->distances = path_list_new();
    // The address of this variable serves as the key, and its value plays no part.
    int key = 0;
    const PathPoint p{3, 4};
    EdgeDistance* keyed = path_edge_distance_add(options->distances, &key, &p, 2.5);
    EdgeDistance* loose = path_edge_distance_add(options->distances, nullptr, &p, -1.0);
    ASSERT_TRUE(keyed && loose);
    EXPECT_EQ(keyed->key, &key);
    EXPECT_POINT_NEAR(keyed->point, PathPoint({0, 0}), 0.0);  // kept only without key
    EXPECT_POINT_NEAR(loose->point, p, 0.0);
    EXPECT_DOUBLE_EQ(loose->distance, -1.0);
    EXPECT_EQ(options->distances->count, 2);
    // The distance list and its two entries are reached through the options record, and the test
    // releases nothing else.
    path_offset_spec_free(options);
    path_offset_spec_free(nullptr);
}

TEST_F(RegionRecords, GapFactor)
{
    EXPECT_DOUBLE_EQ(path_gap_factor(), 100.0);
}

}  // namespace
