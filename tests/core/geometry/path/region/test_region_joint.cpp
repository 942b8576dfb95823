// Exact joints of edge pairs and the junction-aware line intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

class RegionJoint : public path_test::PathFixture {};

// An edge over a path stored forward, or stored backward and read reversed.
EdgePtr line_edge(const PathPoint& a, const PathPoint& b, bool backward)
{
    return EdgePtr(backward ? path_edge_new(nullptr, path_line_new(b, a), -1)
                            : path_edge_new(nullptr, path_line_new(a, b), 1));
}

EdgePtr arc_edge(const PathPoint& a, const PathPoint& b, double bulge, bool backward)
{
    return EdgePtr(backward ? path_edge_new(nullptr, path_arc_new_bulge(b, a, -bulge), -1)
                            : path_edge_new(nullptr, path_arc_new_bulge(a, b, bulge), 1));
}

bool join(PathEdge* e1, PathEdge* e2)
{
    return path_edge_pair_join(e1->path, e1->direction, e2->path, e2->direction);
}

PathPoint unit_start_tangent(const PathEdge* e)
{
    PathPoint t{};
    path_edge_start_tangent(e, &t);
    path_vec_unit(t, &t);
    return t;
}

PathPoint unit_end_tangent(const PathEdge* e)
{
    PathPoint t{};
    path_edge_end_tangent(e, &t);
    path_vec_unit(t, &t);
    return t;
}

TEST_F(RegionJoint, RightAngleLinesMeetAtTheirIntersection)
{
    for (int variant = 0; variant < 4; ++variant) {
        EdgePtr a = line_edge({0, 0}, {5, 1e-9}, variant & 1);
        EdgePtr b = line_edge({5 + 1e-9, 0}, {5 + 1e-9, 3}, variant & 2);
        ASSERT_TRUE(join(a.get(), b.get())) << variant;
        EXPECT_POINT_NEAR(end_of(a.get()), start_of(b.get()), 1e-15) << variant;
        EXPECT_POINT_NEAR(end_of(a.get()), PathPoint({5 + 1e-9, 1e-9 * (5 + 1e-9) / 5}), 1e-14) << variant;
        EXPECT_POINT_NEAR(start_of(a.get()), PathPoint({0, 0}), 1e-15) << variant;
        EXPECT_POINT_NEAR(end_of(b.get()), PathPoint({5 + 1e-9, 3}), 1e-15) << variant;
        // The parameter ranges stay, the boxes follow.
        EXPECT_DOUBLE_EQ(a->path->start.t, 0.0);
        EXPECT_DOUBLE_EQ(a->path->end.t, 1.0);
        EXPECT_NEAR(a->path->box.xmax, 5 + 1e-9, 1e-14);
    }
}

TEST_F(RegionJoint, OverlappingCollinearLinesMeetAtTheWeightedPoint)
{
    EdgePtr a = line_edge({0, 0}, {3 + 1e-9, 0}, false);
    EdgePtr b = line_edge({3, 0}, {4, 0}, false);
    ASSERT_TRUE(join(a.get(), b.get()));
    // k = |A - P1| / (|A - P1| + |P2 - B|) between the far ends 0 and 4.
    const double la = 3 + 1e-9;
    const double lb = 1.0;
    const double j = 4.0 * la / (la + lb);
    EXPECT_NEAR(end_of(a.get()).x, j, 1e-14);
    EXPECT_POINT_NEAR(end_of(a.get()), start_of(b.get()), 1e-15);
    EXPECT_POINT_NEAR(end_of(b.get()), PathPoint({4, 0}), 1e-15);
}

TEST_F(RegionJoint, LinesRunningBackMeetHalfway)
{
    EdgePtr a = line_edge({0, 0}, {2, 0}, false);
    EdgePtr b = line_edge({2.5, 0}, {1, 0}, true);
    ASSERT_TRUE(join(a.get(), b.get()));
    EXPECT_POINT_NEAR(end_of(a.get()), PathPoint({2.25, 0}), 1e-15);
    EXPECT_POINT_NEAR(start_of(b.get()), PathPoint({2.25, 0}), 1e-15);
}

TEST_F(RegionJoint, LinePairConstructionFollowsTheAngleOnEitherSideOfItsBounds)
{
    // A runs from (-1, 0) to (0, 0); B starts 1e-6 above A's end and leaves
    // at the angle whose sine is given (beyond pi/2: doubling back), so that
    // the three constructions give points far apart. Nearly in line (a sine
    // up to 0.001): the point between the far ends weighted by the lengths;
    // beyond it: the crossing of the lines; doubling back within the base
    // tolerance (1e-8): the middle of the two ends.
    enum class Expect { Weighted, Crossing, Middle };
    struct Case {
        const char* name;
        double sine;
        bool back;
        double length;  // of B
        Expect expect;
    };
    const Case cases[] = {
        {"in line", 0.0, false, 1.0, Expect::Weighted},
        {"well below the bound", 0.0005, false, 1.0, Expect::Weighted},
        {"just below the bound", 0.001 * (1 - 1e-7), false, 1.0, Expect::Weighted},
        {"just above the bound", 0.001 * (1 + 1e-7), false, 1.0, Expect::Crossing},
        {"well above the bound", 0.002, false, 2.0, Expect::Crossing},
        {"turning down, just above", -0.001 * (1 + 1e-7), false, 1.0, Expect::Crossing},
        {"a right angle", 1.0, false, 1.0, Expect::Crossing},
        {"doubling back within the base tolerance", 5e-9, true, 1.0, Expect::Middle},
        {"doubling back beyond it", 2e-8, true, 1.0, Expect::Weighted},
        {"doubling back past the bound", 0.0011, true, 1.0, Expect::Crossing},
        {"a second line too short for a direction", 0.3, false, 4e-9, Expect::Weighted},
    };
    for (const Case& c : cases) {
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(::testing::Message() << c.name << ", variant " << variant);
            const double cos = (c.back ? -1.0 : 1.0) * std::sqrt(1.0 - c.sine * c.sine);
            const PathPoint a0{-1.0, 0.0};
            const PathPoint a1{0.0, 0.0};
            const PathPoint b0{0.0, 1e-6};
            const PathPoint b1{b0.x + c.length * cos, b0.y + c.length * c.sine};
            EdgePtr a = line_edge(a0, a1, variant & 1);
            EdgePtr b = line_edge(b0, b1, variant & 2);
            ASSERT_TRUE(join(a.get(), b.get()));
            PathPoint j{};
            switch (c.expect) {
            case Expect::Weighted: {
                const double k = 1.0 / (1.0 + path_test::dist(b0, b1));
                j = PathPoint{(1.0 - k) * a0.x + k * b1.x, (1.0 - k) * a0.y + k * b1.y};
                break;
            }
            case Expect::Crossing:
                // On A's line y = 0.
                j = PathPoint{b0.x - b0.y * (b1.x - b0.x) / (b1.y - b0.y), 0.0};
                break;
            case Expect::Middle: j = PathPoint{0.0, 0.5e-6}; break;
            }
            EXPECT_POINT_NEAR(end_of(a.get()), j, 1e-12);
            EXPECT_POINT_NEAR(start_of(b.get()), j, 1e-12);
            EXPECT_POINT_NEAR(start_of(a.get()), a0, 1e-15);
            EXPECT_POINT_NEAR(end_of(b.get()), b1, 1e-15);
        }
    }
}

// Lines whose ends already meet keep their joint, whichever construction
// their angle would choose: two long sides of a drawing bent by a hair had
// their shared point moved onto the chord of their far ends (by 0.025 here)
// each time the joints were made.
TEST_F(RegionJoint, LinesThatAlreadyMeetKeepTheirJoint)
{
    struct Case {
        const char* name;
        double sine;
        bool back;
        double length;
        double t0;  // range of the first line's body
        double t1;
    };
    const Case cases[] = {
        {"long sides nearly in line", 0.0005, false, 100.0, 0.0, 1.0},
        {"just below the in-line bound", 0.001 * (1 - 1e-7), false, 100.0, 0.0, 1.0},
        {"in line exactly", 0.0, false, 3.0, 0.0, 1.0},
        {"crossing", 0.3, false, 2.0, 0.0, 1.0},
        {"doubling back", 5e-9, true, 1.0, 0.0, 1.0},
        {"nearly in line, first line over part of its body", 0.0005, false, 100.0, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(::testing::Message() << c.name << ", variant " << variant);
            const double cos = (c.back ? -1.0 : 1.0) * std::sqrt(1.0 - c.sine * c.sine);
            // The first line stored forward, or backward and read reversed.
            const bool backward = (variant & 1) != 0;
            PathObj* pa =
                backward ? path_line_new({0.0, 0.0}, {-c.length, 0.0}) : path_line_new({-c.length, 0.0}, {0.0, 0.0});
            pa->start.t = backward ? 1.0 - c.t1 : c.t0;
            pa->end.t = backward ? 1.0 - c.t0 : c.t1;
            path_update_box(pa);
            EdgePtr a(path_edge_new(nullptr, pa, backward ? -1 : 1));
            const PathPoint joint = end_of(a.get());
            const PathPoint b1{joint.x + c.length * cos, joint.y + c.length * c.sine};
            EdgePtr b = line_edge(joint, b1, variant & 2);
            const PathLineBody body_a = *path_line_body_of(a->path);
            const PathLineBody body_b = *path_line_body_of(b->path);
            ASSERT_EQ(path_edge_joint_gap(a.get(), b.get()), 0.0);
            ASSERT_TRUE(join(a.get(), b.get()));
            EXPECT_TRUE(same_bits(*path_line_body_of(a->path), body_a));
            EXPECT_TRUE(same_bits(*path_line_body_of(b->path), body_b));
            EXPECT_TRUE(same_bits(end_of(a.get()), joint));
            EXPECT_TRUE(same_bits(start_of(b.get()), joint));
        }
    }
}

// Lines and arcs whose ends already meet keep their bodies, ranges and
// boxes: no construction's rounding moves them.
TEST_F(RegionJoint, LinesAndArcsThatAlreadyMeetKeepTheirBodies)
{
    auto same_path = [](const PathObj* p, const PathObj* q) {
        const bool bodies = p->kind == PATH_LINE ? same_bits(*path_line_body_of(p), *path_line_body_of(q))
                                                 : same_bits(path_arc_body_of(p)->seg, path_arc_body_of(q)->seg);
        return bodies && same_bits(p->start, q->start) && same_bits(p->end, q->end) && same_bits(p->box, q->box);
    };
    const double quarter = std::tan(kPi / 8);
    for (int variant = 0; variant < 8; ++variant) {
        SCOPED_TRACE(::testing::Message() << "variant " << variant);
        // A quarter circle from (2, 0) to (3, 1) over part of its range,
        // after a line along y = 0 ending where the arc starts (or after
        // another arc), or before a line leaving its end.
        EdgePtr arc = arc_edge({2, 0}, {3, 1}, quarter, variant & 1);
        arc->path->start.t = arc->direction == 1 ? 0.1 : 0.0;
        arc->path->end.t = arc->direction == 1 ? 1.0 : 0.9;
        path_update_box(arc->path);
        EdgePtr other;
        const bool arc_first = (variant & 4) != 0;
        if (arc_first) {
            other = line_edge(end_of(arc.get()), {3, 4}, variant & 2);
        } else if (variant & 2) {
            other = arc_edge({1, -1}, start_of(arc.get()), -0.2, false);
        } else {
            other = line_edge({0, 0}, start_of(arc.get()), false);
        }
        PathEdge* first = arc_first ? arc.get() : other.get();
        PathEdge* second = arc_first ? other.get() : arc.get();
        ASSERT_TRUE(same_bits(end_of(first), start_of(second)));
        PathObjPtr before1(path_clone(first->path));
        PathObjPtr before2(path_clone(second->path));
        ASSERT_TRUE(join(first, second));
        EXPECT_TRUE(same_path(first->path, before1.get()));
        EXPECT_TRUE(same_path(second->path, before2.get()));
    }
}

TEST_F(RegionJoint, LineJointInAWalkLeavesTheSecondBoxAndMeasuresOnlyALargerGap)
{
    // A rises slightly to (1, 0); B starts `gap` to the right of it and runs
    // up, so that the joint at their crossing moves B's start. The walk's
    // joint makes the joint path_line_pair_joint_gap makes, gives A its box
    // but leaves B's as it was, and measures the gap only where it may
    // exceed the largest so far (answering 0 otherwise).
    struct Case {
        const char* name;
        double gap;
        double largest;
        bool measured;
    };
    const Case cases[] = {
        {"no gap, none so far", 0.0, 0.0, false},
        {"a gap, none so far", 3e-7, 0.0, true},
        {"a gap well below the largest", 1e-7, 1e-6, false},
        {"a gap just below the largest", 0.9e-6, 1e-6, true},
        {"a gap above the largest", 2e-6, 1e-6, true},
    };
    auto same_box = [](const PathBox& p, const PathBox& q) {
        return p.xmin == q.xmin && p.ymin == q.ymin && p.xmax == q.xmax && p.ymax == q.ymax;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = [&c]() {
            return std::make_pair(line_edge({0, -1e-9}, {1, 0}, false),
                                  line_edge({1 + c.gap, 0}, {1 + c.gap, 2}, false));
        };
        auto [a, b] = pair();
        auto [ref_a, ref_b] = pair();
        const PathBox b_box = b->path->box;
        const PathLineJoint j = path_line_pair_join_in_walk(a->path, 1, b->path, 1, c.largest);
        const double ref_gap = path_line_pair_joint_gap(ref_a->path, 1, ref_b->path, 1);
        EXPECT_EQ(j.gap, c.measured ? ref_gap : 0.0);
        if (!c.measured) {
            EXPECT_LE(ref_gap, c.largest);
        }
        EXPECT_TRUE(j.second_moved);
        EXPECT_POINT_NEAR(end_of(a.get()), end_of(ref_a.get()), 0.0);
        EXPECT_POINT_NEAR(start_of(b.get()), start_of(ref_b.get()), 0.0);
        EXPECT_TRUE(same_box(a->path->box, ref_a->path->box));
        EXPECT_TRUE(same_box(b->path->box, b_box));
        path_update_box(b->path);
        EXPECT_TRUE(same_box(b->path->box, ref_b->path->box));
    }
}

TEST_F(RegionJoint, LineRangeIsKeptWhenTheBodyChanges)
{
    PathObj* p = path_line_new({0, 0}, {4, 0});
    p->start.t = 0.25;
    p->end.t = 0.75;
    EdgePtr a(path_edge_new(nullptr, p, 1));
    EdgePtr b = line_edge({3, 1}, {3, 5}, false);
    ASSERT_TRUE(join(a.get(), b.get()));
    EXPECT_DOUBLE_EQ(a->path->start.t, 0.25);
    EXPECT_DOUBLE_EQ(a->path->end.t, 0.75);
    EXPECT_POINT_NEAR(start_of(a.get()), PathPoint({1, 0}), 1e-15);
    EXPECT_POINT_NEAR(end_of(a.get()), PathPoint({3, 0}), 1e-15);
    EXPECT_POINT_NEAR(start_of(b.get()), PathPoint({3, 0}), 1e-15);
}

TEST_F(RegionJoint, LineThenTangentArc)
{
    // A quarter circle of radius 1 around (2, 1) from (2, 0) to (3, 1),
    // after a line along y = 0 that stops 1e-6 short.
    for (int variant = 0; variant < 4; ++variant) {
        EdgePtr line = line_edge({0, 0}, {2 - 1e-6, 0}, variant & 1);
        EdgePtr arc = arc_edge({2, 1e-7}, {3, 1}, std::tan(kPi / 8), variant & 2);
        const PathPoint far_tan = unit_end_tangent(arc.get());
        ASSERT_TRUE(join(line.get(), arc.get())) << variant;
        EXPECT_POINT_NEAR(end_of(line.get()), start_of(arc.get()), 1e-12) << variant;
        EXPECT_NEAR(end_of(line.get()).y, 0.0, 1e-12) << variant;
        EXPECT_POINT_NEAR(end_of(arc.get()), PathPoint({3, 1}), 1e-12) << variant;
        EXPECT_POINT_NEAR(unit_end_tangent(arc.get()), far_tan, 1e-9) << variant;
        // The arc now leaves the line tangentially.
        EXPECT_NEAR(path_vec_cross(unit_start_tangent(arc.get()), PathPoint{1, 0}), 0.0, 1e-6) << variant;
        EXPECT_DOUBLE_EQ(arc->path->start.t, 0.0);
        EXPECT_DOUBLE_EQ(arc->path->end.t, 1.0);
    }
}

TEST_F(RegionJoint, ArcThenLineIsTheMirrorCase)
{
    // The same geometry read the other way: arc first, line second.
    EdgePtr arc = arc_edge({3, 1}, {2, 1e-7}, -std::tan(kPi / 8), false);
    EdgePtr line = line_edge({2 - 1e-6, 0}, {0, 0}, false);
    ASSERT_TRUE(join(arc.get(), line.get()));
    EXPECT_POINT_NEAR(end_of(arc.get()), start_of(line.get()), 1e-12);
    EXPECT_NEAR(start_of(line.get()).y, 0.0, 1e-12);
    EXPECT_POINT_NEAR(start_of(arc.get()), PathPoint({3, 1}), 1e-12);
    EXPECT_POINT_NEAR(end_of(line.get()), PathPoint({0, 0}), 1e-15);
}

TEST_F(RegionJoint, LineCrossingAnArcMeetsItThere)
{
    // A line rising into the right half circle around (2, 1): the joint moves
    // to the crossing nearer to both old ends, the arc stays on its circle.
    EdgePtr line = line_edge({1, -1}, {2, 0.02}, false);
    EdgePtr arc = arc_edge({2, 0}, {2, 2}, 1.0, false);
    ASSERT_TRUE(join(line.get(), arc.get()));
    // (1 + t, -1 + 1.02 t) on the circle: 2.0404 t^2 - 6.08 t + 4 = 0.
    const double t = (6.08 - std::sqrt(6.08 * 6.08 - 16 * 2.0404)) / (2 * 2.0404);
    const PathPoint x{1 + t, -1 + 1.02 * t};
    EXPECT_POINT_NEAR(end_of(line.get()), x, 1e-12);
    EXPECT_POINT_NEAR(start_of(arc.get()), x, 1e-12);
    EXPECT_POINT_NEAR(end_of(arc.get()), PathPoint({2, 2}), 1e-12);
    PathPoint m{};
    ASSERT_TRUE(path_edge_mid_point(arc.get(), &m));
    EXPECT_NEAR(std::hypot(m.x - 2, m.y - 1), 1.0, 1e-12);
}

TEST_F(RegionJoint, ArcWhoseFarTangentIsParallelToTheLineMovesAlone)
{
    // The right half circle's far tangent at (2, 2) runs along -x, parallel to
    // the line: only the arc is rebuilt, to start at the line's end.
    EdgePtr line = line_edge({0, 0.5}, {2.2, 0.5}, false);
    EdgePtr arc = arc_edge({2, 0}, {2, 2}, 1.0, false);
    ASSERT_TRUE(join(line.get(), arc.get()));
    EXPECT_POINT_NEAR(end_of(line.get()), PathPoint({2.2, 0.5}), 0.0);
    EXPECT_POINT_NEAR(start_of(arc.get()), PathPoint({2.2, 0.5}), 1e-12);
    EXPECT_POINT_NEAR(end_of(arc.get()), PathPoint({2, 2}), 1e-12);
    EXPECT_POINT_NEAR(unit_end_tangent(arc.get()), PathPoint({-1, 0}), 1e-9);
}

TEST_F(RegionJoint, CrossingArcsMeetAtTheNearerIntersection)
{
    // Two circles of radius 1 around (0, 0) and (1.5, 0); the arcs stop near
    // their upper intersection.
    const double yi = std::sqrt(1 - 0.75 * 0.75);
    EdgePtr a(path_edge_new(nullptr, path_arc_new({0, 0}, 1.0, 0.0, std::atan2(yi, 0.75) + 0.001, 1), 1));
    EdgePtr b(path_edge_new(
        nullptr, path_arc_new({1.5, 0}, 1.0, kPi - std::atan2(yi, 0.75) - 0.002, std::atan2(yi, 0.75) + 0.002, 1), 1));
    ASSERT_TRUE(join(a.get(), b.get()));
    EXPECT_POINT_NEAR(end_of(a.get()), PathPoint({0.75, yi}), 1e-12);
    EXPECT_POINT_NEAR(start_of(b.get()), PathPoint({0.75, yi}), 1e-12);
    EXPECT_POINT_NEAR(start_of(a.get()), PathPoint({1, 0}), 1e-12);
    EXPECT_POINT_NEAR(end_of(b.get()), PathPoint({0.5, 0}), 1e-12);
}

TEST_F(RegionJoint, SmoothArcsMeetOnBothCircles)
{
    // One circle cut in two arcs with a small gap at the joint; the second
    // arc stored forward or backward.
    for (bool backward : {false, true}) {
        EdgePtr a(path_edge_new(nullptr, path_arc_new({0, 0}, 2.0, 0.0, 1.0, 1), 1));
        EdgePtr b(backward ? path_edge_new(nullptr, path_arc_new({0, 0}, 2.0, 2.5 + 1e-7, 1.5, 0), -1)
                           : path_edge_new(nullptr, path_arc_new({0, 0}, 2.0, 1.0 + 1e-7, 1.5, 1), 1));
        ASSERT_TRUE(join(a.get(), b.get())) << backward;
        const PathPoint j = end_of(a.get());
        EXPECT_POINT_NEAR(j, start_of(b.get()), 1e-12) << backward;
        EXPECT_NEAR(std::hypot(j.x, j.y), 2.0, 1e-9) << backward;
        EXPECT_POINT_NEAR(start_of(a.get()), PathPoint({2, 0}), 1e-12) << backward;
        EXPECT_POINT_NEAR(end_of(b.get()), PathPoint({2 * std::cos(2.5 + 1e-7), 2 * std::sin(2.5 + 1e-7)}), 1e-12)
            << backward;
    }
}

TEST_F(RegionJoint, KindsItDoesNotJoin)
{
    PathObjPtr line(path_line_new({0, 0}, {1, 0}));
    PathObjPtr spline(path_ellipse_new({3, 0}, 2.0, 1.0, 0.0));
    PathObjPtr corner(path_corner_new({1, 0}, {1, 0}, {0, 1}));
    PathObjPtr degenerate(path_arc_new({1, 0}, 0.0, 0.0, 1.0, 1));
    const PathPoint before = PathPoint{1, 0};
    EXPECT_FALSE(path_edge_pair_join(spline.get(), 1, line.get(), 1));
    EXPECT_FALSE(path_edge_pair_join(line.get(), 1, spline.get(), 1));
    EXPECT_FALSE(path_edge_pair_join(line.get(), 1, corner.get(), 1));
    ASSERT_TRUE(degenerate);
    EXPECT_FALSE(path_edge_pair_join(line.get(), 1, degenerate.get(), 1));
    EXPECT_FALSE(path_edge_pair_join(nullptr, 1, line.get(), 1));
    PathPoint e{};
    path_end_point(line.get(), &e);
    EXPECT_POINT_NEAR(e, before, 0.0);
}

// Bulge of a quarter circle.
double quarter_bulge()
{
    return std::tan(kPi / 8);
}

// Whether two paths hold the same bits: kind, range, box and body.
bool same_path(const PathObj* p, const PathObj* q)
{
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto same_pt = [&same](const PathPoint& a, const PathPoint& b) { return same(a.x, b.x) && same(a.y, b.y); };
    if (p->kind != q->kind || !same(p->start.t, q->start.t) || !same(p->end.t, q->end.t) ||
        !same(p->box.xmin, q->box.xmin) || !same(p->box.ymin, q->box.ymin) || !same(p->box.xmax, q->box.xmax) ||
        !same(p->box.ymax, q->box.ymax))
        return false;
    if (p->kind == PATH_LINE)
        return same_pt(path_line_body_of(p)->p0, path_line_body_of(q)->p0) &&
               same_pt(path_line_body_of(p)->p1, path_line_body_of(q)->p1);
    if (p->kind == PATH_ARC) {
        const PathArcBody& a = *path_arc_body_of(p);
        const PathArcBody& b = *path_arc_body_of(q);
        return same_pt(a.seg.p0, b.seg.p0) && same_pt(a.seg.p1, b.seg.p1) && same(a.seg.bulge, b.seg.bulge) &&
               a.degenerate == b.degenerate;
    }
    return true;
}

TEST_F(RegionJoint, JointGapReadsEachSideOnceAndAgreesWithTheJointAlone)
{
    // The gap and the joint of one pair against the gap of the edges' end
    // points followed by path_edge_pair_join, bit for bit; with a largest gap
    // so far, a gap not above it may be answered as 0. Declined pairs answer
    // nothing and keep their paths.
    using Make = std::pair<EdgePtr, EdgePtr> (*)();
    struct Case {
        const char* name;
        Make make;
        bool declined;
    };
    const Case cases[] = {
        {"line then tangent arc",
         [] {
             return std::make_pair(line_edge({0, 0}, {2 - 1e-6, 0}, false),
                                   arc_edge({2, 1e-7}, {3, 1}, quarter_bulge(), false));
         },
         false},
        {"line then tangent arc, both stored backward",
         [] {
             return std::make_pair(line_edge({0, 0}, {2 - 1e-6, 0}, true),
                                   arc_edge({2, 1e-7}, {3, 1}, quarter_bulge(), true));
         },
         false},
        {"arc then line",
         [] {
             return std::make_pair(arc_edge({3, 1}, {2, 1e-7}, -quarter_bulge(), false),
                                   line_edge({2 - 1e-6, 0}, {0, 0}, false));
         },
         false},
        {"arc stored backward then line",
         [] {
             return std::make_pair(arc_edge({3, 1}, {2, 1e-7}, -quarter_bulge(), true),
                                   line_edge({2 - 1e-6, 0}, {0, 0}, true));
         },
         false},
        {"line crossing an arc",
         [] {
             return std::make_pair(line_edge({1, -1}, {2, 0.02}, false), arc_edge({2, 0}, {2, 2}, 1.0, false));
         },
         false},
        {"far tangent parallel to the line",
         [] {
             return std::make_pair(line_edge({0, 0.5}, {2.2, 0.5}, false), arc_edge({2, 0}, {2, 2}, 1.0, false));
         },
         false},
        {"nearly tangent line",
         [] {
             return std::make_pair(line_edge({0, 1e-13}, {2, 1e-13}, false),
                                   arc_edge({2, 0}, {3, 1}, quarter_bulge(), false));
         },
         false},
        {"touching: one shared point",
         [] {
             return std::make_pair(line_edge({0, 0}, {2, 0}, false), arc_edge({2, 0}, {3, 1}, quarter_bulge(), false));
         },
         false},
        {"tiny line then arc",
         [] {
             return std::make_pair(line_edge({2 - 1e-9, 0}, {2, 0}, false),
                                   arc_edge({2, 0}, {3, 1}, quarter_bulge(), false));
         },
         false},
        {"tiny arc then line",
         [] {
             return std::make_pair(arc_edge({0, 0}, {1e-9, 1e-10}, 0.1, false),
                                   line_edge({1e-9, 1e-10}, {1, 1}, false));
         },
         false},
        {"arc ends on an axis",
         [] {
             return std::make_pair(line_edge({-1, -1}, {0, -1}, false),
                                   arc_edge({0, -1}, {1, 0}, quarter_bulge(), false));
         },
         false},
        {"smooth arcs",
         [] {
             return std::make_pair(arc_edge({2, 0}, {0, 2}, quarter_bulge(), false),
                                   arc_edge({-1e-7, 2}, {-2, 0}, quarter_bulge(), false));
         },
         false},
        {"arcs turning back",
         [] {
             return std::make_pair(arc_edge({0, 0}, {1, 0}, 0.3, false), arc_edge({1, 1e-8}, {0, 0}, 0.3, false));
         },
         false},
        {"two lines",
         [] {
             return std::make_pair(line_edge({0, 0}, {1, 1e-9}, false), line_edge({1 + 1e-9, 0}, {1, 2}, true));
         },
         false},
        {"degenerate arc",
         [] {
             return std::make_pair(line_edge({0, 0}, {1, 0}, false),
                                   EdgePtr(path_edge_new(nullptr, path_arc_new({1, 0}, 0.0, 0.0, 1.0, 1), 1)));
         },
         true},
        {"ellipse",
         [] {
             return std::make_pair(line_edge({0, 0}, {1, 0}, false),
                                   EdgePtr(path_edge_new(nullptr, path_ellipse_new({3, 0}, 2.0, 1.0, 0.0), 1)));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double largest : {-1.0, 0.0, 1e-7, 1e-3}) {
            SCOPED_TRACE(largest);
            auto [a, b] = c.make();
            auto [ref_a, ref_b] = c.make();
            PathPoint e{};
            PathPoint s{};
            ASSERT_TRUE(path_edge_end_point(ref_a.get(), &e));
            ASSERT_TRUE(path_edge_start_point(ref_b.get(), &s));
            const double ref_gap = std::hypot(e.x - s.x, e.y - s.y);
            path_edge_pair_join(ref_a->path, ref_a->direction, ref_b->path, ref_b->direction);
            const std::optional<double> gap =
                path_edge_pair_joint_gap(a->path, a->direction, b->path, b->direction, largest);
            EXPECT_TRUE(same_path(a->path, ref_a->path));
            EXPECT_TRUE(same_path(b->path, ref_b->path));
            if (c.declined) {
                EXPECT_FALSE(gap.has_value());
                continue;
            }
            ASSERT_TRUE(gap.has_value());
            if (*gap == 0.0 && ref_gap != 0.0) {
                EXPECT_LE(ref_gap, largest);
            } else {
                EXPECT_EQ(std::memcmp(&*gap, &ref_gap, sizeof ref_gap), 0) << *gap << " " << ref_gap;
            }
            if (ref_gap > largest) {
                EXPECT_EQ(*gap, ref_gap);
            }
        }
    }
    // One path for both edges: declined, untouched.
    PathObjPtr line(path_line_new({0, 0}, {1, 0}));
    EXPECT_FALSE(path_edge_pair_joint_gap(line.get(), 1, line.get(), -1, -1.0).has_value());
    EXPECT_POINT_NEAR(path_line_body_of(line.get())->p1, PathPoint({1, 0}), 0.0);
}

TEST_F(RegionJoint, LinePairIntersection)
{
    double t1[2]{}, t2[2]{};
    PathPoint pts[2]{};
    int32_t kinds[2]{};
    const PathLineBody h{{0, 0}, {4, 0}};
    const PathLineBody v{{2, -1}, {2, 1}};
    EXPECT_EQ(path_line_pair_intersect(h, 0, 1, v, 0, 1, false, false, t1, t2, pts, kinds), 1);
    EXPECT_DOUBLE_EQ(t1[0], 0.5);
    EXPECT_DOUBLE_EQ(t2[0], 0.5);
    EXPECT_EQ(kinds[0], 1);
    EXPECT_POINT_NEAR(pts[0], PathPoint({2, 0}), 1e-15);
    // Out of the ranges: nothing.
    EXPECT_EQ(path_line_pair_intersect(h, 0, 0.4, v, 0, 1, false, false, t1, t2, pts, kinds), 0);

    // One body, overlapping ranges: the two ends of the overlap.
    EXPECT_EQ(path_line_pair_intersect(h, 0, 0.6, h, 0.4, 1, false, false, t1, t2, pts, kinds), 2);
    EXPECT_DOUBLE_EQ(t1[0], 0.4);
    EXPECT_DOUBLE_EQ(t1[1], 0.6);
    EXPECT_EQ(kinds[0], -2);
    EXPECT_EQ(kinds[1], -2);
    // Touching ranges: one record; disjoint: none.
    EXPECT_EQ(path_line_pair_intersect(h, 0, 0.5, h, 0.5, 1, false, false, t1, t2, pts, kinds), 1);
    EXPECT_DOUBLE_EQ(t1[0], 0.5);
    EXPECT_EQ(path_line_pair_intersect(h, 0, 0.3, h, 0.5, 1, false, false, t1, t2, pts, kinds), 0);

    // Nearly parallel lines on one another: the contained range ends.
    const PathLineBody g{{1, 0}, {3, 1e-12}};
    EXPECT_EQ(path_line_pair_intersect(h, 0, 1, g, 0, 1, false, false, t1, t2, pts, kinds), 2);
    EXPECT_NEAR(t1[0], 0.25, 1e-12);
    EXPECT_NEAR(t1[1], 0.75, 1e-12);
    EXPECT_EQ(kinds[0], -2);
    // Touching end to end.
    const PathLineBody next{{4, 0}, {6, 1e-12}};
    EXPECT_EQ(path_line_pair_intersect(h, 0, 1, next, 0, 1, true, false, t1, t2, pts, kinds), 1);
    EXPECT_EQ(kinds[0], -1);
    EXPECT_NEAR(t1[0], 1.0, 1e-12);
    EXPECT_NEAR(t2[0], 0.0, 1e-12);
    // Parallel and apart: nothing, unless the junction is concave.
    const PathLineBody apart{{0, 1}, {4, 1}};
    EXPECT_EQ(path_line_pair_intersect(h, 0, 1, apart, 0, 1, false, false, t1, t2, pts, kinds), 0);
    const PathLineBody almost{{4, 0}, {0, 1e-9}};
    EXPECT_EQ(path_line_pair_intersect(h, 0, 1, almost, 0, 1, true, true, t1, t2, pts, kinds), 1);
    EXPECT_EQ(kinds[0], 1);
}

}  // namespace
