// Chain repair: exact joints, merging and tiny edges, closing, proximity
// chaining, gap repair and the preparation of loose paths for chaining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

// Adds nothing to PathFixture, so the tests share only what that base sets up. Each test builds
// its own edges, lists and chains and releases them itself, either through the owning pointers or
// by an explicit free at its end.
class RegionRepair : public path_test::PathFixture {};

// The gaps as built are 3e-7, 1e-7, 0 and, from the last edge back to the first, 2e-7. The
// returned value is the largest of them, not their sum and not the last one met.
TEST_F(RegionRepair, MeasuringJointsClosesGapsOnce)
{
    // A square whose corners miss by up to 3e-7.
    ChainPtr c = chain_of({Piece{path_line_new({0, 0}, {1, 0}), 1}, Piece{path_line_new({1 + 3e-7, 0}, {1, 1}), 1},
                           Piece{path_line_new({1, 1 + 1e-7}, {0, 1}), 1}, Piece{path_line_new({0, 1}, {0, 2e-7}), 1}});
    // The join distance has to be wider than the largest gap of 3e-7, or that joint would be left
    // open and the checks below would fail.
    const double jd = 100.0 * path_tol_point();
    EXPECT_NEAR(path_chain_measure_joints(c.get(), jd), 3e-7, 1e-12);
    EXPECT_TRUE(c->flags & PATH_CHAIN_JOINTS_DONE);
    // The index wraps round, so i = 3 compares the end of the last edge with the start of the
    // first and covers the closing joint too.
    for (int i = 0; i < 4; ++i)
        EXPECT_POINT_NEAR(end_of(edge_at(c.get(), i)), start_of(edge_at(c.get(), (i + 1) % 4)), 1e-15) << i;
    // The two checked corners lie where neighbouring lines meet, not halfway across the gap. The
    // closing joint settles at (0, 0), so it is the last edge's end at y = 2e-7 that has to move.
    EXPECT_POINT_NEAR(start_of(edge_at(c.get(), 0)), PathPoint({0, 0}), 1e-12);
    // The line y = 0 meets the second edge at (1 + 3e-7, 0), so the first edge is lengthened. A
    // joint at the middle of the gap would lie at 1 + 1.5e-7, far outside the tolerance of 1e-12.
    EXPECT_POINT_NEAR(end_of(edge_at(c.get(), 0)), PathPoint({1 + 3e-7, 0}), 1e-12);
    // Exactly 0, not just small: a chain that has been measured reports no gap the second time. A
    // null chain gives the same answer.
    EXPECT_EQ(path_chain_measure_joints(c.get(), jd), 0.0);
    EXPECT_EQ(path_chain_measure_joints(nullptr, jd), 0.0);
}

TEST_F(RegionRepair, MeasuringJointsIsTheMergeThenEveryJoint)
{
    // Measuring makes each joint as soon as the merge pass is done with its
    // edges: the result must be that of the whole merge pass followed by
    // the joints in order and the closing joint, to the last bit, whatever
    // the merge drops or joins on the way (tiny edges at the head, in a run
    // and before the last edge, collinear pieces, a finely sampled bend).
    const double jd = 1e-5;
    // Samples n points of a half circle round (2, 1), leaving out the final point at angle pi.
    // With n = 400 and r = 0.0005 neighbouring points are about pi * 0.0005 / 400 = 3.9e-6 apart,
    // so every edge of the bend is shorter than the join distance of 1e-5.
    auto bend = [](int n, double r) {
        std::vector<PathPoint> p;
        for (int i = 0; i < n; ++i) {
            const double a = 3.14159265358979323846 * i / n;
            p.push_back({2.0 + r * std::cos(a), 1.0 + r * std::sin(a)});
        }
        return p;
    };
    struct Case {
        const char* name;
        std::vector<PathPoint> points;
        bool closed;  // the last point joins the first
    };
    // The distances are chosen against jd = 1e-5: offsets of a few 1e-6 fall below it and bring in
    // the merge, the drop or the closing joint, while the other edges are far longer. The case
    // with a closing gap is built open and ends 3e-6 from its start, so closing it is left to the
    // joints.
    std::vector<Case> cases = {
        {"tiny edge at the head", {{0, 0}, {1e-6, 1e-7}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"tiny edges in a run",
         {{0, 0}, {0.5, 0}, {0.5 + 1e-6, 2e-7}, {0.5 + 2e-6, 1e-7}, {1, 0}, {1, 1}, {0, 1}},
         true},
        {"collinear pieces, some short",
         {{0, 0}, {0.3, 0}, {0.3 + 4e-6, 0}, {0.6, 0}, {1, 0}, {1, 0.5}, {1, 0.5 + 3e-6}, {1, 1}, {0, 1}},
         true},
        {"open, tiny edge before the last", {{0, 0}, {1, 0}, {1, 1}, {1 + 1e-6, 1 + 1e-6}, {2, 1}}, false},
        {"closing gap within the join distance", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 3e-6}}, false},
        {"finely sampled bend", bend(400, 0.0005), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a new list on each call. Both computations change their edges in place, so they
        // must not share any.
        auto make = [&]() {
            PathList* edges = path_list_new();
            const std::size_t n = c.points.size();
            // A closed case gets one edge per point, the last one running back to the first point;
            // an open case gets one fewer. Five points give five edges when closed and four when
            // open.
            for (std::size_t i = 0; i + (c.closed ? 0 : 1) < n; ++i)
                path_list_append(edges, path_edge_new(nullptr, path_line_new(c.points[i], c.points[(i + 1) % n]), 1));
            return edges;
        };
        PathList* measured = make();
        const double gap = path_edge_list_measure_joints(measured, jd);
        PathList* stepwise = make();
        const double largest = stepwise_joints(stepwise, jd);
        // Compared with == on purpose. Doing the same operations in another order could give a
        // value that is close but not equal, and a tolerance would hide that.
        EXPECT_EQ(gap, largest);
        // Fatal on failure, because the loop below walks both lists in step and pairs edges by
        // position, which means nothing once the counts differ.
        ASSERT_EQ(measured->count, stepwise->count);
        for (PathNode *a = measured->head, *b = stepwise->head; a && b; a = a->next, b = b->next) {
            const auto* ea = static_cast<const PathEdge*>(a->data);
            const auto* eb = static_cast<const PathEdge*>(b->data);
            // A tolerance of 0.0 demands equal coordinates, as the comment at the top of the test
            // requires.
            EXPECT_POINT_NEAR(start_of(ea), start_of(eb), 0.0);
            EXPECT_POINT_NEAR(end_of(ea), end_of(eb), 0.0);
        }
        path_list_free(measured, path_edge_free);
        path_list_free(stepwise, path_edge_free);
    }
}

// A line whose range [t0, t1] runs over the body from p0 (t = 0) to p1 (t = 1).
PathObj* line_over(const PathPoint& p0, const PathPoint& p1, double t0, double t1)
{
    PathObj* line = path_line_new(p0, p1);
    const PathParam a{t0, 0};
    const PathParam b{t1, 0};
    // The range is set after the line is made and selects a part or an extension of it. With p0 =
    // (-1, 0), p1 = (3, 0) and the range 0.25 to 0.5 the line runs from (0, 0) to (1, 0); a t1
    // above 1 or a t0 below 0 carries it past p1 or p0.
    path_set_range(line, &a, &b);
    return line;
}

// Runs each case three ways: the measuring call, the separate passes, and a recomputation of the
// boxes the measuring call left behind. The first comparison catches joints that differ, the last
// catches a box taken before its line had its final ends.
TEST_F(RegionRepair, MeasuredJointsLeaveEveryBoxAsAFreshPassMakesIt)
{
    // Measuring gives a line its box once the joints are done with it, not
    // after each of its two joints. Every box must be the one
    // path_update_box and path_chain_update_box make afterwards, and the one
    // the merge pass, the joints one by one and a box pass make, to the last
    // bit; so must the largest gap.
    const double jd = 1e-5;
    // NaN compares false with everything, so a union of boxes made with < and > can keep or lose
    // it depending on which operand it is and when it arrives. That is why one case has it between
    // two lines and another in the head's box.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        // A function, not a finished vector, because each case is built twice and the two chains
        // must not share paths that the joints change in place.
        std::function<std::vector<Piece>()> pieces;
    };
    const Case cases[] = {
        {"closed lines over [0, 1]",
         [] {
             return std::vector<Piece>{{path_line_new({0, 0}, {1, 0}), 1},
                                       {path_line_new({1 + 3e-7, 0}, {1, 1}), 1},
                                       {path_line_new({1, 1 + 1e-7}, {0, 1}), 1},
                                       {path_line_new({0, 1}, {0, 2e-7}), 1}};
         }},
        {"the closing joint pulls the head's start in",
         [] {
             // The head reaches out to x = -4e-6 until the closing joint, 4e-6 wide, moves its
             // start. A box taken from the head before that last joint would stay too wide on the
             // left.
             return std::vector<Piece>{{path_line_new({-4e-6, 0}, {1, 0}), 1},
                                       {path_line_new({1, 0}, {1, 1}), 1},
                                       {path_line_new({1, 1}, {0, 1}), 1},
                                       {path_line_new({0, 1}, {0, 0}), 1}};
         }},
        {"lines over other ranges",
         [] {
             // Each runs from the first point to the second over its range.
             return std::vector<Piece>{{line_over({-1, 0}, {3, 0}, 0.25, 0.5), 1},
                                       {line_over({1, -1}, {1, 1}, 0.5, 1.0), 1},
                                       {line_over({1, 2}, {0, 2}, -1.0, 0.0), 1},
                                       {line_over({0, 1}, {0, 0.5}, 0.0, 2.0 - 4e-7), 1}};
         }},
        {"reversed lines",
         [] {
             // A direction of -1 walks a stored path from its end to its start, so the first piece
             // runs from (0, 0) to (1, 0). Moving the end of such an edge means changing the start
             // of its path, and the box has to follow that side.
             return std::vector<Piece>{{path_line_new({1, 0}, {0, 0}), -1},
                                       {path_line_new({1, 1}, {1, 2e-7}), -1},
                                       {line_over({1, 1}, {-1, 1}, 0.0, 0.5), 1},
                                       {line_over({0, -1}, {0, 1}, 0.5, 1.0), -1}};
         }},
        {"lines and arcs, open",
         [] {
             // The arguments after the radius are the start angle, the swept angle and the sense
             // of turn, 0 being clockwise. The first arc runs from (1, 0) to (2, 1), the second
             // from (0, 3) to (-1, 2) and the clockwise one on to (-2, 1). That end is 1 away from
             // the chain's start, so no closing joint is made.
             return std::vector<Piece>{{path_line_new({-2, 0}, {1, 0}), 1},
                                       {path_arc_new({1, 1}, 1.0, -kPi / 2, kPi / 2, 1), 1},
                                       {path_line_new({2, 1 + 1e-7}, {2, 3}), 1},
                                       {path_line_new({2, 3}, {0, 3}), 1},
                                       {path_arc_new({0, 2}, 1.0, kPi / 2, kPi / 2, 1), 1},
                                       {path_arc_new({-2, 2}, 1.0, 0.0, kPi / 2, 0), 1}};
         }},
        {"an arc between lines, closed",
         [] {
             // The arc sweeps half a turn from (2, 0) to (2, 2). It bulges out to x = 3, so the
             // chain's right side comes from the inside of an arc and not from any joint.
             return std::vector<Piece>{{path_line_new({0, 0}, {2, 0}), 1},
                                       {path_arc_new({2, 1}, 1.0, -kPi / 2, kPi, 1), 1},
                                       {path_line_new({2, 2}, {0, 2 + 2e-7}), 1},
                                       {path_line_new({0, 2}, {0, 0}), 1}};
         }},
        {"a tiny edge merged away, a short line kept last",
         [] {
             // The second edge is about 1.4e-6 long, below the join distance, and is dropped. The
             // joint then has to be made between the first and the third edge, which were not
             // neighbours when the chain was built.
             return std::vector<Piece>{{path_line_new({0, 0}, {1, 0}), 1},
                                       {path_line_new({1, 0}, {1 + 1e-6, 1e-6}), 1},
                                       {path_line_new({1 + 1e-6, 1e-6}, {1 + 1e-6, 1}), 1},
                                       {path_line_new({1 + 1e-6, 1}, {1 + 1e-6, 1 + 1e-6}), 1}};
         }},
        {"gaps growing, then shrinking",
         [] {
             // The gaps as built are 1e-8, 4e-7, about 2.2e-7 and 1e-9. The largest sits in the
             // middle, so a result that kept only the first or the last gap would be caught.
             return std::vector<Piece>{{path_line_new({0, 0}, {1, 0}), 1},
                                       {path_line_new({1 + 1e-8, 0}, {2, 1}), 1},
                                       {path_line_new({2, 1 + 4e-7}, {3, 1}), 1},
                                       {path_line_new({3 + 2e-7, 1 + 1e-7}, {4, 0}), 1},
                                       {path_line_new({4, 1e-9}, {5, 0}), 1}};
         }},
        {"an edge without a path at the head",
         [] {
             // With no path the head has no box to start the chain's box from, so the union must
             // begin at the next edge.
             return std::vector<Piece>{
                 {nullptr, 1}, {path_line_new({0, 0}, {1, 0}), 1}, {path_line_new({1, 1e-7}, {1, 1}), 1}};
         }},
        {"one line",
         [] {
             // A single edge has no neighbour, and its ends are about 7.2 apart, so no closing
             // joint applies either. Its box still has to be right although no joint touches it.
             return std::vector<Piece>{{path_line_new({-1, 2}, {3, -4}), 1}};
         }},
        {"two lines doubling back",
         [] {
             // The lines are almost parallel and, when extended, meet only at (4, 2), far from
             // both joints, although the gaps there are just 1e-7 and 2e-7. The crossing is
             // therefore of no use as the place of either joint.
             return std::vector<Piece>{{path_line_new({0, 0}, {2, 1}), 1},
                                       {path_line_new({2, 1 + 1e-7}, {0, 2e-7}), 1}};
         }},
        {"zeros of both signs on the box's sides, the head's among them",
         [] {
             // Several edges reach each side of the box at 0 or -0: the box
             // keeps the sign of the last one in list order.
             return std::vector<Piece>{{path_line_new({-0.0, -0.0}, {1, 0}), 1},
                                       {path_line_new({1, 0}, {1, 1}), 1},
                                       {path_line_new({1, 1}, {0, 1}), 1},
                                       {path_line_new({0.0, 1}, {-0.0, 0.5}), 1},
                                       {path_line_new({-0.0, 0.5}, {0.0, -0.0}), 1}};
         }},
        {"a tiny head dropped, the next edge the head",
         [] {
             return std::vector<Piece>{{path_line_new({0, 0}, {1e-6, 0}), 1},
                                       {path_line_new({1e-6, 0}, {1, 0}), 1},
                                       {path_line_new({1, 0}, {1, 1}), 1},
                                       {path_line_new({1, 1}, {0, 0}), 1}};
         }},
        {"an edge without a path inside",
         [] {
             // The missing path interrupts the run of joints: the edges on either side of it are
             // not neighbours in the list, and the box must still take in everything after it.
             return std::vector<Piece>{{path_line_new({0, 0}, {1, 0}), 1},
                                       {nullptr, 1},
                                       {path_line_new({1, 1e-7}, {1, 1}), 1},
                                       {path_line_new({1, 1}, {0, 0}), 1}};
         }},
        {"a point at a NaN between lines",
         [nan] {
             // A NaN coordinate in one edge's box.
             return std::vector<Piece>{{path_line_new({0, 0}, {1, 0}), 1},
                                       {path_corner_new({nan, 0.5}, {1, 0}, {0, 1}), 1},
                                       {path_line_new({2, 0}, {3, 0}), 1}};
         }},
        {"a NaN in the head's box",
         [nan] {
             return std::vector<Piece>{{path_corner_new({0.5, nan}, {1, 0}, {0, 1}), 1},
                                       {path_line_new({0, 0}, {1, 0}), 1},
                                       {path_line_new({1, 0}, {0, 1}), 1}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces are made afresh here and again for the other chain, so neither computation
        // sees ends the other one has moved.
        ChainPtr measured = chain_of(c.pieces());
        const double gap = path_chain_measure_joints(measured.get(), jd);

        ChainPtr stepwise = chain_of(c.pieces());
        PathList* edges = stepwise->edges;
        const double largest = stepwise_joints(edges, jd);
        // The separate passes work on the bare edge list and know nothing of the chain, so the
        // chain's box has to be made explicitly before it can be compared.
        path_chain_update_box(stepwise.get());

        // Compared by bits rather than with ==, which would take 0 and -0 as equal and reject two
        // identical NaNs. Both occur in the cases above.
        EXPECT_TRUE(same_bits(gap, largest)) << gap << " " << largest;
        ASSERT_EQ(measured->edges->count, edges->count);
        int i = 0;
        for (PathNode *a = measured->edges->head, *b = edges->head; a && b; a = a->next, b = b->next, ++i) {
            PathObj* pa = static_cast<PathEdge*>(a->data)->path;
            const PathObj* pb = static_cast<const PathEdge*>(b->data)->path;
            // An edge without a path must sit at the same position in both lists. If only one side
            // had a path, the comparisons below would read through a null pointer.
            ASSERT_EQ(pa == nullptr, pb == nullptr) << i;
            if (!pa)
                continue;
            EXPECT_TRUE(same_bits(pa->box, pb->box)) << i;
            if (pa->kind == PATH_LINE) {
                // The ends of the range alone do not show a difference in the stored points, so a
                // line's body is compared as well as its box.
                EXPECT_TRUE(same_bits(*path_line_body_of(pa), *path_line_body_of(pb))) << i;
            }
            // The box left by the measuring is saved first, because the update overwrites it. If
            // it was taken before the line's last joint, the recomputed one differs.
            const PathBox kept = pa->box;
            path_update_box(pa);
            EXPECT_TRUE(same_bits(kept, pa->box)) << i;
        }
        EXPECT_TRUE(same_bits(measured->box, stepwise->box));
        // Same check for the whole chain. The loop above has already recomputed the box of every
        // edge with a path, so this union rests on up-to-date boxes.
        const PathBox kept = measured->box;
        path_chain_update_box(measured.get());
        EXPECT_TRUE(same_bits(kept, measured->box));
    }
}

TEST_F(RegionRepair, MeasuredChainBoxIsTheBoxOfItsFinalEdges)
{
    // Chains of many edges whose joints move, some merged or dropped as
    // tiny, heads and tails among them: the chain's box after measuring is,
    // to the bit, the one a pass over its final edges makes.
    const double jd = 1e-5;
    struct Case {
        const char* name;
        bool closed;
        // The shares are probabilities compared with a number drawn from [0, 1), so 0.0 switches a
        // feature off completely.
        double tiny_share;  // share of edges shorter than the join distance
        double in_line;     // share of edges continuing the one before in line
        double arc_share;   // share of edges that are arcs
        // Scales the random offset at each edge's start. The offset is at most half of it along
        // each axis, so 4e-6 gives joints up to about 2.8e-6 wide, inside the join distance of
        // 1e-5.
        double gap;         // largest gap left at a joint
    };
    const Case cases[] = {
        {"closed lines with gaps", true, 0.0, 0.0, 0.0, 4e-6},
        {"closed lines, tiny edges and runs in line", true, 0.2, 0.3, 0.0, 2e-6},
        {"open lines, tiny edges at either end", false, 0.3, 0.1, 0.0, 1e-6},
        {"closed lines and arcs", true, 0.1, 0.1, 0.3, 1e-6},
        {"open lines and arcs", false, 0.0, 0.0, 0.5, 3e-6},
    };
    for (const Case& c : cases) {
        // The seeds are fixed, so a failing chain can be built again from the case name and the
        // seed in the trace.
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u(0.0, 1.0);
            std::vector<Piece> pieces;
            const int n = 40;
            // The end of the previous edge, before any offset. The first edge starts near the
            // origin, which is also where a closed chain has to come back to.
            PathPoint at{0.0, 0.0};
            double heading = 0.0;
            for (int i = 0; i < n; ++i) {
                // Only a closed chain treats its last edge specially: that edge is led back to the
                // origin whatever length and heading were drawn for it.
                const bool last = c.closed && i == n - 1;
                // A tiny edge is given at most half the join distance, 5e-6, and an ordinary one a
                // length between 0.5 and 1.5, so nothing lies close to the limit by design.
                const double len = u(rng) < c.tiny_share ? 0.5 * jd * u(rng) : 0.5 + u(rng);
                // Unless the edge continues in line, the heading grows by 0.5 to 1.5 radians. The
                // turn is always to the same side and never small, so apart from the offsets,
                // edges are either in line or clearly bent.
                if (!(u(rng) < c.in_line))
                    heading += 0.5 + u(rng);
                PathPoint to{at.x + len * std::cos(heading), at.y + len * std::sin(heading)};
                // The chain ends a little to the right of and below the origin rather than on it.
                // With the largest gap of 4e-6 and the head's own offset the two ends differ by at
                // most 6e-6 along each axis, about 8.5e-6 in all, still within the join distance.
                if (last)
                    to = PathPoint{c.gap * u(rng), -c.gap * u(rng)};
                // Only the start of an edge is offset; its end stays exactly at the point the next
                // one is built from. The gap at a joint is thus this one offset, and the offsets
                // do not add up along the chain.
                const PathPoint from{at.x + c.gap * (u(rng) - 0.5), at.y + c.gap * (u(rng) - 0.5)};
                // The closing edge of a closed chain is always a line. The test for the last edge
                // comes first, so no random number is drawn for it here.
                if (!last && u(rng) < c.arc_share)
                    pieces.push_back({path_arc_new_bulge(from, to, 0.3), 1});
                else
                    pieces.push_back({path_line_new(from, to), 1});
                at = to;
            }
            ChainPtr chain = chain_of(pieces);
            path_chain_measure_joints(chain.get(), jd);
            // Copied before the update, which writes to the same field.
            const PathBox measured = chain->box;
            path_chain_update_box(chain.get());
            EXPECT_TRUE(same_bits(measured, chain->box));
        }
    }
}

// The call gets only a list and a distance, so the distance alone decides whether tail and head
// belong together. One list serves both calls: the first must leave the head's start untouched and
// report 0, the second joins the same gap of 0.5 because 0.6 now covers it.
TEST_F(RegionRepair, ClosingJointOnlyWithinTheJoinDistance)
{
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path_line_new({0, 0}, {10, 0}), 1));
    path_list_append(edges, path_edge_new(nullptr, path_line_new({10, 0}, {10, 10}), 1));
    path_list_append(edges, path_edge_new(nullptr, path_line_new({10, 10}, {0, 0.5}), 1));
    // The closing gap of 0.5 is far beyond the join distance: left alone.
    EXPECT_NEAR(path_edge_list_measure_joints(edges, 1e-3), 0.0, 1e-15);
    PathPoint s{};
    path_edge_start_point(static_cast<PathEdge*>(edges->head->data), &s);
    EXPECT_POINT_NEAR(s, PathPoint({0, 0}), 0.0);
    // Within it: joined and counted.
    EXPECT_NEAR(path_edge_list_measure_joints(edges, 0.6), 0.5, 1e-12);
    // Read again after the second call, since the closing joint may move the tail's end, the
    // head's start or both. Only their meeting is checked, not the place.
    PathPoint e{};
    path_edge_end_point(static_cast<PathEdge*>(edges->tail->data), &e);
    path_edge_start_point(static_cast<PathEdge*>(edges->head->data), &s);
    EXPECT_POINT_NEAR(e, s, 1e-15);
    path_list_free(edges, path_edge_free);
}

// Merging needs three things at once: the lines are in line, the gap is within the join distance
// and one of the two is short. Each case that keeps two edges breaks just one of these.
TEST_F(RegionRepair, CollinearLinesMergeOnlyWhenOneIsShort)
{
    const double jd = 1e-3;
    struct Case {
        const char* name;
        PathPoint a0, a1, b0, b1;
        int32_t edges_after;
    };
    const Case cases[] = {
        {"short second, gap below join distance", {0, 0}, {2, 0}, {2 + 1e-4, 0}, {2 + 5e-4, 0}, 1},
        {"short first", {0, 0}, {5e-4, 0}, {5e-4, 0}, {2, 0}, 1},
        {"both long", {0, 0}, {2, 0}, {2, 0}, {4, 0}, 2},
        {"short but bent", {0, 0}, {2, 0}, {2, 0}, {2 + 5e-4, 1e-4}, 2},
        {"short but gap too wide", {0, 0}, {2, 0}, {2 + 2e-3, 0}, {2 + 2.5e-3, 0}, 2},
    };
    for (const Case& k : cases) {
        PathList* edges = path_list_new();
        path_list_append(edges, path_edge_new(nullptr, path_line_new(k.a0, k.a1), 1));
        path_list_append(edges, path_edge_new(nullptr, path_line_new(k.b0, k.b1), 1));
        // The short edge is last when it is second: it is never dropped as tiny.
        path_edge_list_merge(edges, jd);
        EXPECT_EQ(edges->count, k.edges_after) << k.name;
        // The merged line spans from the first start to the last end exactly and takes the gap in.
        // In the first case it runs from 0 to 2 + 5e-4 although nothing covered the stretch from 2
        // to 2 + 1e-4.
        if (k.edges_after == 1) {
            auto* e = static_cast<PathEdge*>(edges->head->data);
            EXPECT_POINT_NEAR(start_of(e), k.a0, 0.0) << k.name;
            EXPECT_POINT_NEAR(end_of(e), k.b1, 0.0) << k.name;
            EXPECT_EQ(e->direction, 1);
        }
        path_list_free(edges, path_edge_free);
    }
}

TEST_F(RegionRepair, MergedArcsFollowTheCircle)
{
    // A long arc and a short continuation on the same circle, the second
    // stored backward.
    EdgePtr a(path_edge_new(nullptr, path_arc_new({0, 0}, 3.0, 0.0, 1.0, 1), 1));
    // Stored clockwise from angle 1.0002 to 1.0 and walked backward, it continues the first arc
    // from where that one ends. It is 3 * 0.0002 = 6e-4 long, which is short against the join
    // distance of 1e-3.
    EdgePtr b(path_edge_new(nullptr, path_arc_new({0, 0}, 3.0, 1.0002, 0.0002, 0), -1));
    ASSERT_TRUE(path_edge_pair_mergeable(a.get(), b.get(), 1e-3));
    // The result goes into the first edge, which takes over the end of the second. Whether two
    // edges may be merged is asked separately beforehand.
    ASSERT_TRUE(path_edge_pair_merge(a.get(), b.get()));
    EXPECT_EQ(a->direction, 1);
    EXPECT_POINT_NEAR(end_of(a.get()), PathPoint({3 * std::cos(1.0002), 3 * std::sin(1.0002)}), 1e-12);
    double r = 0;
    // The merged arc must stay on the old circle. A chord, or an arc with only its ends in the
    // right place, would pass the check of the end point and fail this one.
    ASSERT_TRUE(path_arc_radius(a->path, &r));
    EXPECT_NEAR(r, 3.0, 1e-9);
    // Different flags never merge.
    EdgePtr c(path_edge_new(nullptr, path_arc_new({0, 0}, 3.0, 1.0002, 0.0002, 1), 1));
    // This arc lies on the same circle and is just as short as the one merged before, so the flags
    // are what prevents the merge.
    c->flags = 0x1;
    EXPECT_FALSE(path_edge_pair_mergeable(a.get(), c.get(), 1e-3));
    // A line and an arc never merge.
    EdgePtr l(path_edge_new(nullptr, path_line_new({3, 0}, {3, 1e-4}), 1));
    // The arc ends at (3, 0) heading straight up, exactly where the short line starts and in its
    // direction. Position, direction and length would all allow a merge; the different kinds rule
    // it out.
    EdgePtr arc(path_edge_new(nullptr, path_arc_new({0, 0}, 3.0, -1.0, 1.0, 1), 1));
    EXPECT_FALSE(path_edge_pair_mergeable(arc.get(), l.get(), 1e-3));
}

TEST_F(RegionRepair, TinyEdges)
{
    // Point tolerance 1e-11 and join distance 1e-9, as in the field case.
    PathToleranceScope scope(1000.0, 1e-14);
    // The scope multiplies its two values, 1000 * 1e-14 = 1e-11. The lengths below are chosen for
    // this tolerance, so the test stops here if it is not in force.
    ASSERT_DOUBLE_EQ(path_tol_point(), 1e-11);
    const double jd = 1e-9;
    // The chord of 1e-12 is below even the point tolerance, so the arc is tiny although its bulge
    // is large.
    EdgePtr tiny_arc(path_edge_new(nullptr, path_arc_new_bulge({0, 0}, {1e-12, 0}, 0.5), 1));
    EXPECT_TRUE(path_edge_is_tiny(tiny_arc.get(), jd));
    EdgePtr cw_arc(path_edge_new(nullptr, path_arc_new_bulge({0, 0}, {5e-10, 0}, -0.5), 1));
    EXPECT_TRUE(path_edge_is_tiny(cw_arc.get(), jd));
    // The chord of 2e-9 is twice the join distance, which settles the answer without regard to the
    // bulge.
    EdgePtr wide(path_edge_new(nullptr, path_arc_new_bulge({0, 0}, {2e-9, 0}, 0.5), 1));
    EXPECT_FALSE(path_edge_is_tiny(wide.get(), jd));
    EdgePtr bulging(path_edge_new(nullptr, path_arc_new_bulge({0, 0}, {5e-10, 0}, 0.5), 1));
    EXPECT_FALSE(path_edge_is_tiny(bulging.get(), jd));
    // The arc was judged not tiny because of its bulge, and it must come out of the question
    // unchanged.
    EXPECT_EQ(path_arc_body_of(bulging->path)->seg.bulge, 0.5);
    // Bulging between the two limits: kept as its chord.
    EdgePtr flat(path_edge_new(nullptr, path_arc_new_bulge({0, 0}, {5e-10, 0}, 0.03), 1));
    // This check is not a pure query: for an arc with a short chord and a slight bulge it answers
    // no and also sets the bulge to 0, so the edge is straight afterwards. Callers must not rely
    // on the shape they had before the call.
    EXPECT_FALSE(path_edge_is_tiny(flat.get(), jd));
    EXPECT_EQ(path_arc_body_of(flat->path)->seg.bulge, 0.0);
    // Flattening keeps the ends. The tolerance is 1e-24 because the edge itself is only 5e-10
    // long, and a usual tolerance such as 1e-12 would say little.
    EXPECT_POINT_NEAR(end_of(flat.get()), PathPoint({5e-10, 0}), 1e-24);
    // A line exactly as long as the join distance still counts as tiny; the next one, twice as
    // long, does not.
    EdgePtr short_line(path_edge_new(nullptr, path_line_new({0, 0}, {1e-9, 0}), 1));
    EXPECT_TRUE(path_edge_is_tiny(short_line.get(), jd));
    EdgePtr long_line(path_edge_new(nullptr, path_line_new({0, 0}, {2e-9, 0}), 1));
    EXPECT_FALSE(path_edge_is_tiny(long_line.get(), jd));
    // A corner sits at a single point, yet it is not tiny. It carries directions and must not be
    // dropped for having no length.
    EdgePtr corner(path_edge_new(nullptr, path_corner_new({0, 0}, {1, 0}, {0, 1}), 1));
    EXPECT_FALSE(path_edge_is_tiny(corner.get(), jd));
}

TEST_F(RegionRepair, TinyEdgeInsideAChainIsDroppedAndTheGapJoined)
{
    // The middle edge is about 1.4e-6 long, below the join distance of 1e-5, and slanted, so it is
    // not in line with either neighbour and goes by the rule for tiny edges.
    ChainPtr c = chain_of({Piece{path_line_new({0, 0}, {1, 0}), 1}, Piece{path_line_new({1, 0}, {1 + 1e-6, 1e-6}), 1},
                           Piece{path_line_new({1 + 1e-6, 1e-6}, {1 + 1e-6, 1}), 1}});
    path_chain_measure_joints(c.get(), 1e-5);
    ASSERT_EQ(c->edges->count, 2);
    EXPECT_POINT_NEAR(end_of(edge_at(c.get(), 0)), start_of(edge_at(c.get(), 1)), 1e-15);
    // Both neighbours give way: the line y = 0 is lengthened and the line x = 1 + 1e-6 is carried
    // down until they meet. Neither old end lies at this point.
    EXPECT_POINT_NEAR(end_of(edge_at(c.get(), 0)), PathPoint({1 + 1e-6, 0}), 1e-12);
    // The last edge is never dropped as tiny.
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), 1));
    // At right angles to the edge before it, so it cannot be merged as in line. That leaves only
    // its length of 1e-7 as a reason to remove it.
    path_list_append(edges, path_edge_new(nullptr, path_line_new({1, 0}, {1, 1e-7}), 1));
    path_edge_list_merge(edges, 1e-5);
    EXPECT_EQ(edges->count, 2);
    path_list_free(edges, path_edge_free);
}

// A finely sampled outline: every edge round a tight bend is shorter than
// the join distance and turns too much to merge with the next. Each may go
// on its own, but not one after another: the joint made across the gap
// they leave cut off the bend (a sampled circle of radius 0.05 lost most of
// its edges and its area, and the offsets of such outlines came out 1 %
// too small).
TEST_F(RegionRepair, ShortEdgesRoundATightBendStay)
{
    const double jd = 100.0 * path_tol_point();
    // The edges are about 6.3e-4, 1.6e-4 and 3.9e-5 long for the three counts, so the outline is
    // tried at sampling steps more than a factor of ten apart.
    for (int n : {500, 2000, 8000}) {
        std::vector<Piece> pieces;
        const double r = 0.05;
        auto at = [&](int i) {
            const double a = 2.0 * 3.14159265358979323846 * i / n;
            return PathPoint{r * std::cos(a), r * std::sin(a)};
        };
        // The last edge ends at at(0) through the remainder, not at at(n), where rounding of the
        // full turn would give a slightly different point and a gap of its own.
        for (int i = 0; i < n; ++i)
            pieces.push_back(Piece{path_line_new(at(i), at((i + 1) % n)), 1});
        ChainPtr c = chain_of(pieces);
        // The reference is the area of the sampled polygon, not pi * r * r. The polygon lies
        // inside the circle, and its own shortfall would otherwise count as an error of the
        // joints.
        const double before = path_chain_signed_area(c.get());
        path_chain_measure_joints(c.get(), jd);
        // Joints move by no more than the point tolerance along the outline.
        EXPECT_NEAR(path_chain_signed_area(c.get()), before, 2.0 * 3.14159265358979323846 * r * path_tol_point())
            << n << " edges";
        // Consecutive edges still meet.
        for (PathNode* e = c->edges->head; e && e->next; e = e->next)
            EXPECT_POINT_NEAR(end_of(static_cast<PathEdge*>(e->data)), start_of(static_cast<PathEdge*>(e->next->data)),
                              1e-12)
                << n;
    }
}

// The ends are about 2.2e-4 apart, within the distance of 1e-3. The first and the last line cross
// at (0, 0), and that crossing becomes the common corner, rather than the middle between the two
// ends.
TEST_F(RegionRepair, ClosingAChainTrimsOvershootingEnds)
{
    // The last edge overshoots the start and the first starts past the
    // corner: both are cut back to the corner.
    ChainPtr c = chain_of({Piece{path_line_new({-1e-4, 0}, {1, 0}), 1}, Piece{path_line_new({1, 0}, {1, 1}), 1},
                           Piece{path_line_new({1, 1}, {0, 1}), 1}, Piece{path_line_new({0, 1}, {0, -2e-4}), 1}});
    // Nearness alone does not make a chain closed; the flag is set by the closing call, and only
    // if that succeeds.
    EXPECT_EQ(c->closed, 0);
    EXPECT_TRUE(path_chain_close(c.get(), 1e-3));
    EXPECT_EQ(c->closed, 1);
    const PathPoint s = start_of(edge_at(c.get(), 0));
    const PathPoint e = end_of(edge_at(c.get(), 3));
    EXPECT_POINT_NEAR(s, PathPoint({0, 0}), 1e-15);
    EXPECT_POINT_NEAR(e, PathPoint({0, 0}), 1e-15);
    // Far apart: not closed.
    ChainPtr open = polygon({{0, 0}, {1, 0}, {1, 1}}, false);
    // The ends (1, 1) and (0, 0) are about 1.4 apart. The refusal must also leave the flag as it
    // was.
    EXPECT_FALSE(path_chain_close(open.get(), 1e-3));
    EXPECT_EQ(open->closed, 0);
    // A null chain counts as closed, so a caller sees success and not an error.
    EXPECT_TRUE(path_chain_close(nullptr, 1e-4));
    ChainPtr sq = polygon(unit_square());
    EXPECT_TRUE(path_chain_close(sq.get(), 1e-4));
}

TEST_F(RegionRepair, ProximityChainingRebuildsAScrambledLoop)
{
    // An octagon's edges in scrambled order, half of them stored backward,
    // every joint a little off.
    std::vector<PathPoint> pts;
    for (int i = 0; i < 8; ++i)
        pts.push_back(PathPoint{10 * std::cos(i * kPi / 4), 10 * std::sin(i * kPi / 4)});
    // A permutation of 0 to 7 in which no two neighbours in the list are consecutive edges of the
    // octagon, so the search cannot get by with taking the next edge in the list.
    std::vector<int> order{5, 2, 7, 0, 3, 6, 1, 4};
    PathList* edges = path_list_new();
    for (int k = 0; k < 8; ++k) {
        const int i = order[k];
        PathPoint a = pts[i];
        PathPoint b = pts[(i + 1) % 8];
        // Moves the start of the edge by 0, 3e-6 or 6e-6, while the end of the edge before it
        // stays on the corner. The widest joint is thus 6e-6, well within the search distance of
        // 1e-4.
        a.x += 3e-6 * (k % 3);
        // Every other edge runs against the loop.
        if (k % 2)
            path_list_append(edges, path_edge_new(nullptr, path_line_new(b, a), 1));
        else
            path_list_append(edges, path_edge_new(nullptr, path_line_new(a, b), 1));
    }
    // Receives the edges. They are moved, not copied: the source list is empty after a complete
    // chaining.
    PathList* out = path_list_new();
    EXPECT_TRUE(path_edges_chain_by_proximity(edges, 1e-4, out));
    EXPECT_EQ(edges->count, 0);
    ASSERT_EQ(out->count, 8);
    // Consecutive edges meet, and the loop closes.
    int i = 0;
    for (PathNode* n = out->head; n; n = n->next, ++i) {
        auto* e = static_cast<PathEdge*>(n->data);
        // After the last edge the check goes back to the head, so the closing joint is covered as
        // well.
        auto* next = static_cast<PathEdge*>((n->next ? n->next : out->head)->data);
        // The limit only has to exceed the built-in offset of 6e-6. The test asks for the right
        // order and direction, not for joints that are closed exactly.
        EXPECT_LT(path_test::dist(end_of(e), start_of(next)), 1e-5) << i;
    }
    // The chain takes the list over, so there is no separate free for it. Only the emptied source
    // list is deleted below.
    ChainPtr chain(path_chain_new(nullptr, out));
    EXPECT_NE(path_chain_orientation(chain.get()), 2);
    path_list_delete(edges);
}

// Starting from the first edge, the third one fits at (1, 0) when walked backward and the second
// fits nowhere. The false result means that edges are left over; what has been chained so far is
// kept in the output.
TEST_F(RegionRepair, ProximityChainingStopsAtAGap)
{
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), 1));
    path_list_append(edges, path_edge_new(nullptr, path_line_new({5, 5}, {6, 5}), 1));
    path_list_append(edges, path_edge_new(nullptr, path_line_new({2, 0}, {1, 0}), 1));
    PathList* out = path_list_new();
    EXPECT_FALSE(path_edges_chain_by_proximity(edges, 1e-9, out));
    ASSERT_EQ(out->count, 2);
    EXPECT_EQ(edges->count, 1);
    auto* second = static_cast<PathEdge*>(out->tail->data);
    // The edge is turned round by its direction, and its end is then the start of the stored line.
    EXPECT_EQ(second->direction, -1);
    EXPECT_POINT_NEAR(end_of(second), PathPoint({2, 0}), 0.0);
    // The rest chains on its own.
    PathList* out2 = path_list_new();
    // One edge is a complete chain by itself, so even a distance of 0.0 succeeds.
    EXPECT_TRUE(path_edges_chain_by_proximity(edges, 0.0, out2));
    EXPECT_EQ(out2->count, 1);
    // The edges now belong to the two output lists and are freed with them; the source list holds
    // none and only needs deleting.
    path_list_free(out, path_edge_free);
    path_list_free(out2, path_edge_free);
    path_list_delete(edges);
}

// The chain starts at S = (1, 0) and both other edges belong in front of it. The second edge
// starts at S, so it is reversed to end there and moves S to (0, 0). The third already ends at
// that new S and goes in front as it is.
TEST_F(RegionRepair, ProximityChainingPrependsAtTheStart)
{
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path_line_new({1, 0}, {2, 0}), 1));
    path_list_append(edges, path_edge_new(nullptr, path_line_new({1, 0}, {0, 0}), 1));   // start at S
    path_list_append(edges, path_edge_new(nullptr, path_line_new({-1, 0}, {0, 0}), 1));  // end at S
    PathList* out = path_list_new();
    EXPECT_TRUE(path_edges_chain_by_proximity(edges, 1e-9, out));
    ASSERT_EQ(out->count, 3);
    // The head is the edge that was last in the source list, so the finished chain runs from -1
    // through 0 and 1 to 2.
    EXPECT_POINT_NEAR(start_of(static_cast<PathEdge*>(out->head->data)), PathPoint({-1, 0}), 0.0);
    EXPECT_EQ(static_cast<PathEdge*>(out->head->next->data)->direction, -1);
    path_list_free(out, path_edge_free);
    path_list_delete(edges);
}

// A gap is repaired only when it is above 1e-6 and below 1.1 times the tolerance, here 1.1e-3. The
// third case shows the margin: 1.05e-3 is more than g and is still repaired.
TEST_F(RegionRepair, GapRepairBridgesSmallGapsOnly)
{
    const double g = 1e-3;
    struct Case {
        const char* name;
        double gap;
        bool repaired;
    };
    // In the first case 1 + 1e-6 is rounded when it is stored, so the measured gap comes out
    // slightly below 1e-6. The limit itself is excluded in any case.
    const Case cases[] = {
        {"exactly 1e-6", 1e-6, false},
        {"inside the window", 5e-4, true},
        {"just below 1.1 g", 1.05e-3, true},
        {"beyond 1.1 g", 1.2e-3, false},
    };
    for (const Case& k : cases) {
        // Two lines at a shallow angle whose joint opens by the gap.
        EdgePtr a(path_edge_new(nullptr, path_line_new({0, 0}, {1, 0}), 1));
        EdgePtr b(path_edge_new(nullptr, path_line_new({1 + k.gap, 0}, {2, 0.01}), 1));
        EXPECT_EQ(path_edge_pair_gap_repair(a.get(), b.get(), g), k.repaired) << k.name;
        if (k.repaired) {
            EXPECT_POINT_NEAR(end_of(a.get()), start_of(b.get()), 1e-12) << k.name;
        }
        // Whether or not the joint is repaired, the far ends must stay, since other edges of a
        // chain may be joined there.
        EXPECT_POINT_NEAR(start_of(a.get()), PathPoint({0, 0}), 1e-15) << k.name;
        EXPECT_POINT_NEAR(end_of(b.get()), PathPoint({2, 0.01}), 1e-15) << k.name;
    }
}

// The gap repair of one joint worked out in full: the gap by its hypot, the
// hits through a list, both lengths, and new paths for the rebuilt edges.
bool full_gap_repair(PathEdge* e1, PathEdge* e2, double tolerance)
{
    auto dist = [](const PathPoint& a, const PathPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    PathPoint p{};
    PathPoint q{};
    path_edge_end_point(e1, &p);
    path_edge_start_point(e2, &q);
    const double limit = 1.1 * tolerance;
    const double gap = dist(p, q);
    // Written as a negated condition, so a gap that is NaN fails both comparisons and ends here
    // too.
    if (!(gap > 1e-6 && gap < limit))
        return false;
    // The middle of the gap is the fallback place for the joint and the point from which any
    // crossing is judged near or far.
    PathPoint m{};
    path_point_mid(p, q, &m);
    PathList* hits = path_list_new();
    const int32_t n = path_intersect_general(e1->path, e2->path, hits);
    // A negative result of the intersection is treated as no crossing, which leads to a joint at
    // the middle of the gap and not to a refusal.
    const int32_t count = n < 0 ? 0 : hits->count;
    std::vector<PathPoint> points;
    for (PathNode* h = hits->head; h; h = h->next)
        points.push_back(static_cast<const PathHit*>(h->data)->point);
    path_list_free(hits, path_hit_free);
    // Three or more hits leave no clear place for the joint, and a single hit far from the gap
    // belongs to some other part of the edges. Both cases refuse before any edge has been touched.
    if (count >= 3 || (count == 1 && !(dist(points[0], m) < limit)))
        return false;
    // An arc is rebuilt through its own middle point, so it keeps its general shape. If that
    // yields no path, and for every other kind, a straight line takes its place. The new path is
    // laid in walking order, so the direction becomes 1.
    auto rebuild = [](PathEdge* e, const PathPoint& from, const PathPoint& to) {
        PathPoint mid{};
        PathObj* path =
            e->path->kind == PATH_ARC && path_mid_point(e->path, &mid) ? path_arc_new_3pt(from, mid, to) : nullptr;
        path_edge_replace_path(e, path ? path : path_line_new(from, to));
        e->direction = 1;
        return true;
    };
    const double l1 = path_length(e1->path);
    const double l2 = path_length(e2->path);
    // The outer ends are read before anything is rebuilt, because afterwards the edges already
    // have their new paths.
    PathPoint s1{};
    PathPoint e2_end{};
    path_edge_start_point(e1, &s1);
    path_edge_end_point(e2, &e2_end);
    // When one edge is more than ten times as long as the other, it alone bridges the gap by
    // running to the short one's end. Moving the short edge would turn it much more for the same
    // distance.
    if (l1 > 10.0 * l2)
        return rebuild(e1, s1, q);
    if (l2 > 10.0 * l1)
        return rebuild(e2, p, e2_end);
    PathPoint x = m;
    if (count == 1) {
        x = points[0];
    } else if (count == 2) {
        // Two hits are used only if they lie close together and their middle lies near the gap.
        // The joint then goes between them. Both conditions are tested before the first rebuild,
        // so a refusal leaves both edges whole.
        path_point_mid(points[0], points[1], &x);
        if (!(dist(points[0], points[1]) < limit) || !(dist(x, m) < limit))
            return false;
    }
    rebuild(e1, s1, x);
    rebuild(e2, x, e2_end);
    return true;
}

// The two edges hold the same paths to the last bit.
void expect_same_edge(const PathEdge* a, const PathEdge* b, const char* name)
{
    EXPECT_EQ(a->direction, b->direction) << name;
    const PathObj* p = a->path;
    const PathObj* q = b->path;
    // A fatal failure returns from this helper only, not from the test, so the remaining cases
    // still run. It is needed because the bodies below are read according to the kind.
    ASSERT_EQ(p->kind, q->kind) << name;
    EXPECT_EQ(p->tag, q->tag) << name;
    // Compares bytes, so 0 and -0 count as different and a NaN equals the same NaN.
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    // The parameter and the span are compared one by one, which keeps any padding between them out
    // of the byte comparison.
    EXPECT_TRUE(same(p->start.t, q->start.t) && p->start.span == q->start.span) << name;
    EXPECT_TRUE(same(p->end.t, q->end.t) && p->end.span == q->end.span) << name;
    EXPECT_TRUE(same(p->box, q->box)) << name;
    if (p->kind == PATH_LINE) {
        EXPECT_TRUE(same(*path_line_body_of(p), *path_line_body_of(q))) << name;
    } else if (p->kind == PATH_ARC) {
        const PathSegment& a = path_arc_body_of(p)->seg;
        const PathSegment& b = path_arc_body_of(q)->seg;
        EXPECT_TRUE(same(a.p0, b.p0) && same(a.bulge, b.bulge) && same(a.p1, b.p1)) << name;
    }
}

TEST_F(RegionRepair, GapRepairAgreesWithTheFullComputation)
{
    // The repair tells most gaps and length ratios of lines from their
    // larger coordinate differences, without hypots, and rebuilds a line
    // over its old record: every answer and every path must be the one the
    // full computation gives, at the edges of those shortcuts too.
    const double g = 1e-3;  // repair window 1e-6 .. 1.1e-3
    struct Case {
        const char* name;
        // Given in walking order. With a direction of -1 the stored line is turned round, so the
        // edge still runs from a0 to a1.
        PathPoint a0, a1;  // first line, its end at the joint
        PathPoint b0, b1;  // second line, its start at the joint
        int32_t da = 1;
        int32_t db = 1;
        double ta0 = 0.0, ta1 = 1.0;  // parameter range of the first line
        bool arc = false;             // the second edge an arc through b0, b1
    };
    // The length of a difference lies between its larger coordinate and that coordinate times the
    // square root of 2. Offsets of 7.5e-7 on both axes are each below the floor of 1e-6 while the
    // gap is 1.06e-6; likewise 7.7e-4 gives 1.089e-3, inside the limit, and 7.8e-4 gives 1.103e-3,
    // beyond it. Such gaps cannot be judged by the larger coordinate alone. The length ratios sit
    // just on either side of 4 and 10 for the same reason.
    const Case cases[] = {
        {"touching", {0, 0}, {1, 0}, {1, 0}, {2, 0.001}},
        {"gap below half the floor", {0, 0}, {1, 0}, {1 + 4.9e-7, 0}, {2, 0.001}},
        {"diagonal gap of 0.85e-6", {0, 0}, {1, 0}, {1 + 6e-7, 6e-7}, {2, 0.001}},
        {"diagonal gap of 1.06e-6", {0, 0}, {1, 0}, {1 + 7.5e-7, 7.5e-7}, {2, 0.001}},
        {"gap exactly at the floor", {0, 0}, {1, 0}, {1 + 1e-6, 0}, {2, 0.001}},
        {"gap just above the floor", {0, 0}, {1, 0}, {1 + 1.0001e-6, 0}, {2, 0.001}},
        {"diagonal gap just inside the limit", {0, 0}, {1, 0}, {1 + 7.7e-4, 7.7e-4}, {2, 0.001}},
        {"diagonal gap just beyond the limit", {0, 0}, {1, 0}, {1 + 7.8e-4, 7.8e-4}, {2, 0.001}},
        {"gap of the limit along x", {0, 0}, {1, 0}, {1 + 1.1e-3, 0}, {2, 0.001}},
        {"tangent joint, equal lengths", {0, 0}, {1, 0}, {1 + 1e-4, 1e-6}, {2, 1e-5}},
        {"second line 4 times shorter", {0, 0}, {1, 0}, {1 + 1e-4, 0}, {1.25, 1e-6}},
        {"second line 4.01 times shorter", {0, 0}, {1, 0}, {1 + 1e-4, 0}, {1.0001 + 0.99 / 4.01, 1e-6}},
        {"second line 10 times shorter", {0, 0}, {1, 0}, {1 + 1e-4, 0}, {1.1001, 1e-6}},
        {"second line 10.01 times shorter", {0, 0}, {1, 0}, {1 + 1e-4, 0}, {1.0001 + 1.0 / 10.01, 1e-6}},
        {"first line 10.5 times shorter", {0.9, 0}, {1, 0}, {1 + 1e-4, 0}, {2.05, 1e-6}},
        {"diagonal line 10.03 times shorter", {0, 0}, {1, 0}, {1 + 1e-4, 0}, {1.0706, 0.0705}},
        {"diagonal lines 4 times apart", {0, 0}, {1, 1}, {1 + 1e-4, 1}, {1.354, 1.001}},
        {"tiny second line", {0, 0}, {1, 0}, {1 + 1e-4, 0}, {1 + 1e-4 + 1e-9, 0}},
        {"two tiny lines", {1 - 2e-9, 0}, {1, 0}, {1 + 5e-6, 0}, {1 + 5e-6 + 3e-9, 1e-12}},
        {"crossing near the joint", {0, 0}, {1, 0}, {1 - 1e-4, -1e-4}, {1.2, 0.2}},
        {"crossing far from the joint", {0, 0}, {1, 0}, {1, 5e-4}, {2, 0.0005 - 0.5}},
        {"near-parallel lines", {0, 0}, {1, 0}, {1 + 2e-4, 1e-12}, {2, 2e-12}},
        {"first line reversed", {1, 0}, {0, 0}, {1e-4, 1e-7}, {-1, 0}, -1},
        {"second line reversed", {0, 0}, {1, 0}, {2, 0.001}, {1 + 3e-4, 0}, 1, -1},
        {"first line over part of its body", {0, 0}, {2, 0}, {1 + 2e-4, 0}, {2, 0.001}, 1, 1, 0.0, 0.5},
        {"first line over a long range", {0, 0}, {0.5, 0}, {1 + 2e-4, 0}, {2, 0.001}, 1, 1, 0.0, 2.0},
        {"line then arc", {0, 0}, {1, 0}, {1 + 3e-4, 0}, {2, 0.5}, 1, 1, 0.0, 1.0, true},
    };
    for (const Case& k : cases) {
        // The first index picks the computation, 0 for the repair under test and 1 for the full
        // one; the second picks the edge at the joint. Both pairs are built alike, since each is
        // changed in place.
        EdgePtr edges[2][2];
        for (auto& pair : edges) {
            PathObj* a = path_line_new(k.a0, k.a1);
            PathLineBody& body = *path_line_body_of(a);
            // Swapping the stored points together with a direction of -1 leaves the walk
            // unchanged. It is done before the range is set and the box is made.
            if (k.da == -1)
                std::swap(body.p0, body.p1);
            a->start = PathParam{k.ta0, 0};
            a->end = PathParam{k.ta1, 0};
            // The points and the range were written directly, so the box made with the line no
            // longer fits. It is compared later and has to be right even when nothing is repaired.
            path_update_box(a);
            // The two tags differ from each other, so a rebuilt path that loses its tag or takes
            // the neighbour's is noticed.
            a->tag = 7;
            // The arc passes through a point 0.1 above the start height, halfway between the ends
            // in x, which gives it a definite bulge.
            PathObj* b = k.arc ? path_arc_new_3pt(k.b0, PathPoint{0.5 * (k.b0.x + k.b1.x), k.b0.y + 0.1}, k.b1)
                               : path_line_new(k.db == -1 ? k.b1 : k.b0, k.db == -1 ? k.b0 : k.b1);
            b->tag = 9;
            pair[0].reset(path_edge_new(nullptr, a, k.da));
            pair[1].reset(path_edge_new(nullptr, b, k.db));
        }
        const bool fast = path_edge_pair_gap_repair(edges[0][0].get(), edges[0][1].get(), g);
        const bool full = full_gap_repair(edges[1][0].get(), edges[1][1].get(), g);
        EXPECT_EQ(fast, full) << k.name;
        // Compared whatever the answer was: where both refuse, the edges must still be equal, so a
        // repair that changes something and then gives up is caught.
        expect_same_edge(edges[0][0].get(), edges[1][0].get(), k.name);
        expect_same_edge(edges[0][1].get(), edges[1][1].get(), k.name);
    }
}

// The lines are 10 and 0.5 long, a ratio of 20 and thus above the limit of 10. The long line is
// tilted to end at the short one's start, 5e-4 higher, and the short one stays exactly as it was,
// hence the tolerance of 0.0.
TEST_F(RegionRepair, GapRepairRebuildsTheMuchLongerEdgeAlone)
{
    EdgePtr a(path_edge_new(nullptr, path_line_new({0, 0}, {10, 0}), 1));
    EdgePtr b(path_edge_new(nullptr, path_line_new({10, 5e-4}, {10.5, 5e-4}), 1));
    ASSERT_TRUE(path_edge_pair_gap_repair(a.get(), b.get(), 1e-3));
    EXPECT_POINT_NEAR(end_of(a.get()), PathPoint({10, 5e-4}), 1e-15);
    EXPECT_POINT_NEAR(start_of(b.get()), PathPoint({10, 5e-4}), 0.0);
}

// The joints between chains are repaired in a ring. The first chain ends about 4.1e-4 from the
// second's start, and the second, the last in the list, ends 2e-4 from the first's start.
TEST_F(RegionRepair, GapRepairAcrossChains)
{
    PathList* chains = path_list_new();
    // The list becomes the owner and frees the chains at the end. The plain pointers stay usable
    // because the repair changes the chains in place.
    PathChain* c1 = polygon({{0, 0}, {1, 0}, {1, 1}}, false).release();
    PathChain* c2 = polygon({{1 - 4e-4, 1 + 1e-4}, {0, 1}, {0, 2e-4}}, false).release();
    path_list_append(chains, c1);
    path_list_append(chains, c2);
    path_chains_gap_repair(chains, 1e-3);
    EXPECT_POINT_NEAR(end_of(path_chain_last_edge(c1)), start_of(path_chain_first_edge(c2)), 1e-12);
    EXPECT_POINT_NEAR(end_of(path_chain_last_edge(c2)), start_of(path_chain_first_edge(c1)), 1e-12);
    path_list_free(chains, path_chain_free);
}

TEST_F(RegionRepair, GapRepairBringsTheBoxesOfChangedChainsUpToDate)
{
    // A chain's box is the union of its edge boxes, after the repair too.
    auto union_box = [](const PathChain* c) {
        // The union starts from the first edge's box, not from an empty one. The loop takes that
        // edge in a second time, which changes nothing.
        PathBox b = static_cast<const PathEdge*>(c->edges->head->data)->path->box;
        for (PathNode* n = c->edges->head; n; n = n->next)
            path_box_merge(&b, static_cast<const PathEdge*>(n->data)->path->box);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<PathPoint> first;
        std::vector<PathPoint> second;
    };
    // In the first two cases an end moves beyond the old box of its chain, so a box that was not
    // updated would be too small. In the last case the chains already touch, and the boxes have to
    // come through unchanged.
    const Case cases[] = {
        {"the second chain's start moves out", {{0, 0}, {1, 0}, {1, 1}}, {{1 - 4e-4, 1 + 1e-4}, {0, 1}, {0, 2e-4}}},
        {"the first chain's end moves out", {{0, 0}, {1, 0}, {1, 1 + 4e-4}}, {{1 + 2e-4, 1}, {0, 1}, {0, 0}}},
        {"nothing to repair", {{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}},
    };
    for (const Case& k : cases) {
        PathList* chains = path_list_new();
        PathChain* c1 = polygon(k.first, false).release();
        PathChain* c2 = polygon(k.second, false).release();
        path_list_append(chains, c1);
        path_list_append(chains, c2);
        path_chains_gap_repair(chains, 1e-3);
        for (const PathChain* c : {c1, c2}) {
            const PathBox b = union_box(c);
            // Exact equality is fair here, because a union only picks among the sides of the edge
            // boxes and computes no new values.
            EXPECT_EQ(c->box.xmin, b.xmin) << k.name;
            EXPECT_EQ(c->box.ymin, b.ymin) << k.name;
            EXPECT_EQ(c->box.xmax, b.xmax) << k.name;
            EXPECT_EQ(c->box.ymax, b.ymax) << k.name;
        }
        path_list_free(chains, path_chain_free);
    }
}

// A full circle becomes two arcs, a polyline of four points three lines, and a plain line stays as
// it is, which makes six paths. The pieces take the place of their source, so the order of the
// list is kept.
TEST_F(RegionRepair, SplitForChaining)
{
    PathList* paths = path_list_new();
    path_list_append(paths, path_circle_new({0, 0}, 2.0));
    const std::vector<PathPoint> pts{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    path_list_append(paths, path_poly_from_points(pts.data(), 4));
    path_list_append(paths, path_line_new({5, 5}, {6, 6}));
    EXPECT_TRUE(path_list_split_for_chaining(paths));
    ASSERT_EQ(paths->count, 2 + 3 + 1);
    // Finds a path by position. It does no bounds check and relies on the count having been
    // asserted just before.
    auto at = [&](int i) {
        PathNode* n = paths->head;
        for (int k = 0; k < i; ++k)
            n = n->next;
        return static_cast<PathObj*>(n->data);
    };
    EXPECT_EQ(at(0)->kind, PATH_ARC);
    // Each half is an arc of its own with a range ending at 1, not the circle limited to a part of
    // its range.
    EXPECT_DOUBLE_EQ(at(0)->end.t, 1.0);
    EXPECT_EQ(at(1)->kind, PATH_ARC);
    PathPoint e0{}, s1{}, e1{}, s0{};
    path_end_point(at(0), &e0);
    path_start_point(at(1), &s1);
    path_end_point(at(1), &e1);
    path_start_point(at(0), &s0);
    // The halves meet at both ends, and their lengths add up to the full circumference, 2 * pi * 2
    // = 4 * pi. Together this rules out a missing piece and an overlap.
    EXPECT_POINT_NEAR(e0, s1, 1e-12);
    EXPECT_POINT_NEAR(e1, s0, 1e-12);
    EXPECT_NEAR(path_length(at(0)) + path_length(at(1)), 4 * kPi, 1e-9);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(at(i)->kind, PATH_LINE) << i;
    PathPoint p{};
    path_start_point(at(3), &p);
    // Position 3 is the polyline's second segment, so it starts at the second of the four points.
    EXPECT_POINT_NEAR(p, PathPoint({1, 0}), 0.0);
    EXPECT_EQ(at(5)->kind, PATH_LINE);
    // Nothing more to split.
    EXPECT_FALSE(path_list_split_for_chaining(paths));
    path_list_free(paths, path_free);
}

}  // namespace
