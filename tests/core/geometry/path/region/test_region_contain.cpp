// Point containment, sides, area terms and rightmost points of chains.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

class RegionContain : public path_test::PathFixture {};

struct PointCase {
    const char* name;
    PathPoint p;
    int32_t expected;  // for the counter-clockwise chain
};

int32_t flipped(int32_t r)
{
    return r == PATH_INSIDE ? PATH_OUTSIDE : r == PATH_OUTSIDE ? PATH_INSIDE : r;
}

// A list of one chain for the list forms.
struct OneChainList {
    PathList* list;
    explicit OneChainList(PathChain* c) : list(path_list_new()) { path_list_append(list, c); }
    ~OneChainList() { path_list_delete(list); }
};

const std::vector<PointCase>& square_cases()
{
    static const std::vector<PointCase> cases = {
        {"centre", {0.5, 0.5}, PATH_INSIDE},
        {"near a corner inside", {0.01, 0.99}, PATH_INSIDE},
        {"on the bottom edge", {0.5, 0.0}, PATH_ON_BOUNDARY},
        {"on the right edge", {1.0, 0.25}, PATH_ON_BOUNDARY},
        {"on a vertex", {1.0, 1.0}, PATH_ON_BOUNDARY},
        {"left, level with the bottom edge", {-1.0, 0.0}, PATH_OUTSIDE},
        {"left, level with the top edge", {-1.0, 1.0}, PATH_OUTSIDE},
        {"left, level with the middle", {-1.0, 0.5}, PATH_OUTSIDE},
        {"right", {2.0, 0.5}, PATH_OUTSIDE},
        {"above", {0.5, 3.0}, PATH_OUTSIDE},
        {"below right", {1.5, -0.5}, PATH_OUTSIDE},
    };
    return cases;
}

TEST_F(RegionContain, UnitSquareByMaterialSense)
{
    ChainPtr ccw = polygon(unit_square());
    ChainPtr cw = polygon(reversed(unit_square()));
    ChainPtr ccw_back = polygon_reversed_bodies(unit_square());
    for (const PointCase& k : square_cases()) {
        EXPECT_EQ(path_chain_point_inside(ccw.get(), k.p), k.expected) << k.name;
        EXPECT_EQ(path_chain_point_inside(ccw_back.get(), k.p), k.expected) << k.name << " (bodies backward)";
        EXPECT_EQ(path_chain_point_inside(cw.get(), k.p), flipped(k.expected)) << k.name << " (clockwise)";
        EXPECT_EQ(path_chain_point_side(ccw.get(), k.p), k.expected) << k.name << " (side)";
    }
}

TEST_F(RegionContain, RayParityOverChainLists)
{
    ChainPtr ccw = polygon(unit_square());
    ChainPtr cw = polygon(reversed(unit_square()));
    OneChainList a(ccw.get());
    OneChainList b(cw.get());
    for (const PointCase& k : square_cases()) {
        // Crossing parity does not depend on the direction.
        EXPECT_EQ(path_chains_point_inside(a.list, k.p), k.expected) << k.name;
        EXPECT_EQ(path_chains_point_inside(b.list, k.p), k.expected) << k.name << " (clockwise)";
        EXPECT_EQ(path_chains_point_side(a.list, k.p), k.expected) << k.name << " (side)";
        EXPECT_EQ(path_chains_point_side(b.list, k.p), flipped(k.expected)) << k.name << " (clockwise side)";
    }
}

TEST_F(RegionContain, AnswersSurviveMovingAndTurning)
{
    const PathPoint shift{1234.5, -987.25};
    const PathPoint centre{0.5, 0.5};
    for (double angle : {0.0, 0.3, kPi / 4, 2.0}) {
        ChainPtr c = polygon(unit_square());
        rotate_chain(c.get(), centre, angle);
        translate_chain(c.get(), shift);
        OneChainList l(c.get());
        for (const PointCase& k : square_cases()) {
            const PathPoint p = rotate_point(k.p, centre, angle);
            const PathPoint q{p.x + shift.x, p.y + shift.y};
            EXPECT_EQ(path_chain_point_inside(c.get(), q), k.expected) << k.name << " angle " << angle;
            EXPECT_EQ(path_chains_point_inside(l.list, q), k.expected) << k.name << " angle " << angle;
        }
    }
}

TEST_F(RegionContain, RaysThroughVerticesOfADiamond)
{
    // Every vertex lies level with the centre or with another vertex.
    ChainPtr d = polygon({{1, 0}, {2, 1}, {1, 2}, {0, 1}});
    OneChainList l(d.get());
    const PointCase cases[] = {
        {"centre, ray through the right vertex", {1.0, 1.0}, PATH_INSIDE},
        {"left of the left vertex", {-1.0, 1.0}, PATH_OUTSIDE},
        {"left of the top vertex", {-1.0, 2.0}, PATH_OUTSIDE},
        {"left of the bottom vertex", {0.5, 0.0}, PATH_OUTSIDE},
        {"just inside below the top", {1.0, 1.9}, PATH_INSIDE},
        {"on the top vertex", {1.0, 2.0}, PATH_ON_BOUNDARY},
    };
    for (const PointCase& k : cases) {
        EXPECT_EQ(path_chain_point_inside(d.get(), k.p), k.expected) << k.name;
        EXPECT_EQ(path_chains_point_inside(l.list, k.p), k.expected) << k.name;
    }
    // The ray through the right vertex counts it once, for the edge that
    // leaves it upward.
    EXPECT_EQ(path_path_ray_count(edge_at(d.get(), 0)->path, {1.0, 1.0}, true), 0);
    EXPECT_EQ(path_path_ray_count(edge_at(d.get(), 1)->path, {1.0, 1.0}, true), 1);
    // A touch at the top vertex: neither edge counts.
    EXPECT_EQ(path_path_ray_count(edge_at(d.get(), 1)->path, {-1.0, 2.0}, true), 0);
    EXPECT_EQ(path_path_ray_count(edge_at(d.get(), 2)->path, {-1.0, 2.0}, true), 0);
}

TEST_F(RegionContain, RayCountOfSinglePaths)
{
    PathObjPtr vertical(path_line_new({2, -1}, {2, 1}));
    EXPECT_EQ(path_path_ray_count(vertical.get(), {0, 0}, true), 1);
    EXPECT_EQ(path_path_ray_count(vertical.get(), {3, 0}, true), 0);
    EXPECT_EQ(path_path_ray_count(vertical.get(), {0, 5}, true), 0);
    EXPECT_EQ(path_path_ray_count(vertical.get(), {2, 0.5}, true), -1);
    EXPECT_EQ(path_path_ray_count(vertical.get(), {2, 0.5}, false), 0);
    // A horizontal path along the ray ahead of the point counts nothing.
    PathObjPtr horizontal(path_line_new({1, 0}, {3, 0}));
    EXPECT_EQ(path_path_ray_count(horizontal.get(), {0, 0}, true), 0);
    EXPECT_EQ(path_path_ray_count(horizontal.get(), {2, 0}, true), -1);
    // A circle is crossed once from inside, twice from outside, and touched.
    PathObjPtr circle(path_circle_new({0, 0}, 1.0));
    EXPECT_EQ(path_path_ray_count(circle.get(), {0, 0.5}, true), 1);
    EXPECT_EQ(path_path_ray_count(circle.get(), {-3, 0.5}, true), 2);
    EXPECT_EQ(path_path_ray_count(circle.get(), {-3, 1.0}, true), 2);
    EXPECT_EQ(path_path_ray_count(circle.get(), {0, 1.0}, true), -1);
}

TEST_F(RegionContain, DirectionalRayCounts)
{
    PathObjPtr vertical(path_line_new({2, -1}, {2, 1}));
    // Towards +x, +y, -x.
    EXPECT_EQ(path_path_ray_count_dir(vertical.get(), {0, 0}, 1.0, 0.0, true), 1);
    EXPECT_EQ(path_path_ray_count_dir(vertical.get(), {0, 0}, 0.0, 1.0, true), 0);
    EXPECT_EQ(path_path_ray_count_dir(vertical.get(), {3, 0}, -1.0, 0.0, true), 1);
    // Through an end of the line: undecided.
    EXPECT_EQ(path_path_ray_count_dir(vertical.get(), {0, 1}, 1.0, 0.0, true), -2);
    // Along the line: undecided; from a point on it: on the boundary.
    EXPECT_EQ(path_path_ray_count_dir(vertical.get(), {2, -3}, 0.0, 1.0, true), -2);
    EXPECT_EQ(path_path_ray_count_dir(vertical.get(), {2, 0.25}, 1.0, 0.0, true), -1);
    const double c = std::cos(0.7);
    const double s = std::sin(0.7);
    PathObjPtr arc(path_arc_new({0, 0}, 1.0, 0.0, kPi, 1));
    // The upper half circle seen from its centre along 0.7 rad: one crossing.
    EXPECT_EQ(path_path_ray_count_dir(arc.get(), {0, 0}, c, s, true), 1);
    EXPECT_EQ(path_path_ray_count_dir(arc.get(), {0, 0}, c, -s, true), 0);
    // The whole circle from far away along +x: two crossings.
    PathObjPtr circle(path_circle_new({0, 0}, 1.0));
    EXPECT_EQ(path_path_ray_count_dir(circle.get(), {-5, 0.5}, 1.0, 0.0, true), 2);
}

TEST_F(RegionContain, CircleChains)
{
    ChainPtr c = circle_chain({3, 4}, 2.0);
    ChainPtr cw = circle_chain({3, 4}, 2.0, false);
    OneChainList l(c.get());
    const PointCase cases[] = {
        {"centre", {3, 4}, PATH_INSIDE},
        {"level with the joints", {2, 4}, PATH_INSIDE},
        {"left of the joints", {-5, 4}, PATH_OUTSIDE},
        {"level with the top", {0, 6}, PATH_OUTSIDE},
        {"on the circle", {3, 6}, PATH_ON_BOUNDARY},
        {"on a joint", {5, 4}, PATH_ON_BOUNDARY},
        {"outside the box corner", {4.9, 5.9}, PATH_OUTSIDE},
    };
    for (const PointCase& k : cases) {
        EXPECT_EQ(path_chain_point_inside(c.get(), k.p), k.expected) << k.name;
        EXPECT_EQ(path_chain_point_inside(cw.get(), k.p), flipped(k.expected)) << k.name;
        EXPECT_EQ(path_chains_point_inside(l.list, k.p), k.expected) << k.name;
    }
}

TEST_F(RegionContain, RaysAlongTangentsAtJointsAreRetried)
{
    // A circle of four quarter arcs: a ray level with its top meets the
    // joint there along the tangent, so the rotated rays decide.
    const double b = std::tan(kPi / 8);
    ChainPtr c =
        chain_of({Piece{path_arc_new_bulge({2, 0}, {0, 2}, b), 1}, Piece{path_arc_new_bulge({0, 2}, {-2, 0}, b), 1},
                  Piece{path_arc_new_bulge({-2, 0}, {0, -2}, b), 1}, Piece{path_arc_new_bulge({0, -2}, {2, 0}, b), 1}});
    EXPECT_EQ(path_path_ray_count(edge_at(c.get(), 0)->path, {-5, 2}, true), -2);
    OneChainList l(c.get());
    const PointCase cases[] = {
        {"level with the top, left of it", {-5, 2}, PATH_OUTSIDE},
        {"level with the bottom, left of it", {-5, -2}, PATH_OUTSIDE},
        {"centre, ray through the right joint", {0, 0}, PATH_INSIDE},
        {"on the top joint", {0, 2}, PATH_ON_BOUNDARY},
    };
    for (const PointCase& k : cases) {
        EXPECT_EQ(path_chains_point_inside(l.list, k.p), k.expected) << k.name;
        EXPECT_EQ(path_chain_point_inside(c.get(), k.p), k.expected) << k.name;
    }
}

TEST_F(RegionContain, SplineChains)
{
    // An ellipse as one rational spline edge, and the same turned.
    for (double rotation : {0.0, 0.5}) {
        ChainPtr c = chain_of({Piece{path_ellipse_new({1, 1}, 3.0, 2.0, rotation), 1}});
        ASSERT_TRUE(c);
        EXPECT_EQ(path_chain_orientation(c.get()), 0);
        OneChainList l(c.get());
        const PathPoint on = rotate_point({4, 1}, {1, 1}, rotation);
        const PointCase cases[] = {
            {"centre", {1, 1}, PATH_INSIDE},
            {"inside near the rim", rotate_point({3.9, 1.1}, {1, 1}, rotation), PATH_INSIDE},
            {"outside", {10, 1}, PATH_OUTSIDE},
            {"outside, level with the centre", {-5, 1}, PATH_OUTSIDE},
            {"on the rim", on, PATH_ON_BOUNDARY},
        };
        for (const PointCase& k : cases) {
            EXPECT_EQ(path_chains_point_inside(l.list, k.p), k.expected) << k.name << " rotation " << rotation;
            EXPECT_EQ(path_chain_point_inside(c.get(), k.p), k.expected) << k.name << " rotation " << rotation;
        }
    }
}

TEST_F(RegionContain, RegionOfAnOuterChainAndAHole)
{
    PathList* chains = path_list_new();
    path_list_append(chains, polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).release());
    path_list_append(chains, polygon(reversed({{3, 3}, {7, 3}, {7, 7}, {3, 7}})).release());
    RegionPtr r(path_region_new(chains));
    const PointCase cases[] = {
        {"in the material", {1, 5}, PATH_INSIDE},
        {"in the hole", {5, 5}, PATH_OUTSIDE},
        {"level with the hole's edges", {1, 3}, PATH_INSIDE},
        {"on the hole's edge", {7, 5}, PATH_ON_BOUNDARY},
        {"outside", {11, 5}, PATH_OUTSIDE},
    };
    for (const PointCase& k : cases) {
        EXPECT_EQ(path_chains_point_inside(r->chains, k.p), k.expected) << k.name;
        EXPECT_EQ(path_chains_point_side(r->chains, k.p), k.expected) << k.name;
    }
}

TEST_F(RegionContain, PointInPathsTurnsTheRayAtVertices)
{
    // Points level with vertices force the retry with turned paths; the
    // answers stay right and the caller's paths are not turned.
    ChainPtr c = polygon({{0, 0}, {4, 0}, {4, 1}, {2, 1}, {2, 3}, {0, 3}});
    PathList* paths = path_list_new();
    for (PathNode* n = c->edges->head; n; n = n->next)
        path_list_append(paths, static_cast<PathEdge*>(n->data)->path);
    const PointCase cases[] = {
        {"level with the notch", {1, 1}, PATH_INSIDE},
        {"left of the notch level", {-1, 1}, PATH_OUTSIDE},
        {"in the notch", {3, 2}, PATH_OUTSIDE},
        {"on the notch's inner edge", {3, 1}, PATH_ON_BOUNDARY},
        {"within the boundary band", {1, 1e-8}, PATH_ON_BOUNDARY},
    };
    for (const PointCase& k : cases)
        EXPECT_EQ(path_point_in_paths(paths, k.p), k.expected) << k.name;
    PathPoint s{};
    path_start_point(static_cast<PathObj*>(paths->head->data), &s);
    EXPECT_POINT_NEAR(s, PathPoint({0, 0}), 0.0);
    path_list_delete(paths);
}

TEST_F(RegionContain, SideOfOpenChains)
{
    ChainPtr c = polygon({{0, 0}, {2, 0}, {2, 2}}, false);
    const PointCase cases[] = {
        {"left of the first edge", {1, 0.5}, PATH_INSIDE},  {"right of the first edge", {1, -0.5}, PATH_OUTSIDE},
        {"right of the second edge", {3, 1}, PATH_OUTSIDE}, {"on the chain", {2, 1}, PATH_ON_BOUNDARY},
        {"beyond the start, left", {-1, 0.1}, PATH_INSIDE}, {"beyond the end, right", {2.1, 3}, PATH_OUTSIDE},
    };
    for (const PointCase& k : cases) {
        EXPECT_EQ(path_chain_point_side(c.get(), k.p), k.expected) << k.name;
        OneChainList l(c.get());
        EXPECT_EQ(path_chains_point_side(l.list, k.p), k.expected) << k.name;
    }
    path_chain_reverse(c.get());
    for (const PointCase& k : cases)
        EXPECT_EQ(path_chain_point_side(c.get(), k.p), flipped(k.expected)) << k.name << " reversed";
    ChainPtr empty(path_chain_new(nullptr, nullptr));
    EXPECT_EQ(path_chain_point_side(empty.get(), {0, 0}), PATH_UNDECIDED);
}

TEST_F(RegionContain, SideAgainstTheNearestChainOfAList)
{
    ChainPtr near = polygon({{0, 0}, {10, 0}}, false);
    ChainPtr far = polygon({{0, 5}, {10, 5}}, false);
    path_chain_reverse(far.get());
    PathList* l = path_list_new();
    path_list_append(l, near.get());
    path_list_append(l, far.get());
    EXPECT_EQ(path_chains_point_side(l, {5, 1}), PATH_INSIDE);   // left of the near one
    EXPECT_EQ(path_chains_point_side(l, {5, 4}), PATH_INSIDE);   // left of the far one, which runs to -x
    EXPECT_EQ(path_chains_point_side(l, {5, 6}), PATH_OUTSIDE);  // right of it
    path_list_delete(l);
}

TEST_F(RegionContain, AreaTermsAgainstClosedForms)
{
    const double r = 1.5;
    const double pi = kPi;
    struct Case {
        const char* name;
        ChainPtr chain;
        double area;
    };
    std::vector<Case> cases;
    cases.push_back({"unit square", polygon(unit_square()), 1.0});
    cases.push_back({"rectangle clockwise", polygon(reversed({{0, 0}, {3, 0}, {3, 2}, {0, 2}})), -6.0});
    cases.push_back({"square, bodies backward", polygon_reversed_bodies(unit_square()), 1.0});
    cases.push_back({"circle", circle_chain({2, -1}, r), pi * r * r});
    cases.push_back({"circle clockwise", circle_chain({2, -1}, r, false), -pi * r * r});
    // Half disc: upper half arc from (r, 0) to (-r, 0), then the diameter.
    cases.push_back(
        {"half disc",
         chain_of({Piece{path_arc_new_bulge({r, 0}, {-r, 0}, 1.0), 1}, Piece{path_line_new({-r, 0}, {r, 0}), 1}}),
         pi * r * r / 2});
    // Three-quarter pie: an arc whose range runs onto the complementary arc.
    {
        PathObj* arc = path_arc_new({0, 0}, r, 0.0, 1.5 * pi, 1);
        cases.push_back({"three-quarter pie",
                         chain_of({Piece{path_line_new({0, 0}, {r, 0}), 1}, Piece{arc, 1},
                                   Piece{path_line_new({0, -r}, {0, 0}), 1}}),
                         0.75 * pi * r * r});
    }
    // Rounded rectangle 4 x 2 with corner radius 0.5.
    {
        const double q = 0.5;
        const double b = std::tan(pi / 8);
        cases.push_back(
            {"rounded rectangle",
             chain_of({Piece{path_line_new({q, 0}, {4 - q, 0}), 1}, Piece{path_arc_new_bulge({4 - q, 0}, {4, q}, b), 1},
                       Piece{path_line_new({4, q}, {4, 2 - q}), 1},
                       Piece{path_arc_new_bulge({4, 2 - q}, {4 - q, 2}, b), 1},
                       Piece{path_line_new({4 - q, 2}, {q, 2}), 1}, Piece{path_arc_new_bulge({q, 2}, {0, 2 - q}, b), 1},
                       Piece{path_line_new({0, 2 - q}, {0, q}), 1}, Piece{path_arc_new_bulge({0, q}, {q, 0}, b), 1}}),
             8.0 - (4.0 - pi) * q * q});
    }
    // An ellipse as a rational spline.
    cases.push_back({"ellipse", chain_of({Piece{path_ellipse_new({1, 1}, 3.0, 2.0, 0.4), 1}}), pi * 3.0 * 2.0});
    for (Case& k : cases) {
        ASSERT_TRUE(k.chain) << k.name;
        EXPECT_NEAR(path_chain_signed_area(k.chain.get()), k.area, 1e-9 * (1 + std::fabs(k.area))) << k.name;
        // The same about a far reference point, summed by hand.
        const PathPoint far{-300.0, 700.0};
        double sum = 0.0;
        for (PathNode* n = k.chain->edges->head; n; n = n->next)
            sum += path_edge_area_term(static_cast<PathEdge*>(n->data), far);
        EXPECT_NEAR(sum, k.area, 1e-7 * (1 + std::fabs(k.area))) << k.name << " about a far point";
        translate_chain(k.chain.get(), PathPoint{5e3, -2e3});
        EXPECT_NEAR(path_chain_signed_area(k.chain.get()), k.area, 1e-8 * (1 + std::fabs(k.area)))
            << k.name << " moved";
        path_chain_reverse(k.chain.get());
        EXPECT_NEAR(path_chain_signed_area(k.chain.get()), -k.area, 1e-8 * (1 + std::fabs(k.area)))
            << k.name << " reversed";
    }
}

TEST_F(RegionContain, AreaTermOfSinglePaths)
{
    // About the origin (null reference) and over part of a range.
    PathObjPtr line(path_line_new({1, 0}, {1, 2}));
    EXPECT_DOUBLE_EQ(path_area_term(line.get(), nullptr), 1.0);
    line->end.t = 0.5;
    EXPECT_DOUBLE_EQ(path_area_term(line.get(), nullptr), 0.5);
    PathObjPtr quarter(path_arc_new({0, 0}, 2.0, 0.0, kPi / 2, 1));
    EXPECT_NEAR(path_area_term(quarter.get(), nullptr), kPi, 1e-12);
    PathObjPtr tiny(path_arc_new_bulge({0, 0}, {1, 0}, 1e-6));
    // A nearly straight arc: the segment area 2/3 chord x sagitta, no
    // cancellation (a counter-clockwise arc left to right bulges below).
    EXPECT_NEAR(path_area_term(tiny.get(), nullptr), 2.0 / 3.0 * 0.5e-6, 1e-16);
    PathObjPtr corner(path_corner_new({3, 3}, {1, 0}, {0, 1}));
    EXPECT_EQ(path_area_term(corner.get(), nullptr), 0.0);
    EXPECT_EQ(path_area_term(nullptr, nullptr), 0.0);
}

TEST_F(RegionContain, RightmostPoints)
{
    EdgeMark probe{};
    ChainPtr sq = polygon(unit_square());
    EXPECT_DOUBLE_EQ(path_chain_rightmost_point(sq.get(), &probe), 1.0);
    // Lines: the first end reaching x = 1 strictly beyond the start wins.
    EXPECT_EQ(probe.edge, edge_at(sq.get(), 0));
    EXPECT_DOUBLE_EQ(probe.param.t, 1.0);

    ChainPtr circle = circle_chain({2, 3}, 1.5);
    rotate_chain(circle.get(), PathPoint{2, 3}, 1.0);  // the joints move off the rightmost point
    EXPECT_NEAR(path_chain_rightmost_point(circle.get(), &probe), 3.5, 1e-12);
    PathPoint at{};
    ASSERT_TRUE(path_edge_point_at(probe.edge, probe.param, &at));
    EXPECT_POINT_NEAR(at, PathPoint({3.5, 3}), 1e-9);

    // An arc whose range does not hold the circle's rightmost point.
    ChainPtr top = chain_of({Piece{path_arc_new({0, 0}, 1.0, kPi / 4, kPi / 2, 1), 1}});
    EXPECT_NEAR(path_chain_rightmost_point(top.get(), &probe), std::cos(kPi / 4), 1e-12);

    // A spline: the ellipse's rightmost point.
    ChainPtr ellipse = chain_of({Piece{path_ellipse_new({1, 1}, 3.0, 2.0, 0.0), 1}});
    EXPECT_NEAR(path_chain_rightmost_point(ellipse.get(), &probe), 4.0, 1e-9);
    ASSERT_TRUE(path_edge_point_at(probe.edge, probe.param, &at));
    EXPECT_NEAR(at.x, 4.0, 1e-9);

    ChainPtr empty(path_chain_new(nullptr, nullptr));
    EXPECT_EQ(path_chain_rightmost_point(empty.get(), &probe), 0.0);
    EXPECT_EQ(probe.edge, nullptr);
}

// A star of 48 points with every vertex pair level across the centre, so
// that rays from points level with a vertex must be turned.
std::vector<PathPoint> star()
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < 48; ++i) {
        const double a = 2.0 * kPi * i / 48;
        const double r = i % 2 == 0 ? 10.0 : 6.0;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

TEST_F(RegionContain, RepeatedTestsOfOneChainAnswerAsSingleTests)
{
    const std::vector<PathPoint> pts = star();
    const PointCase cases[] = {
        {"centre, ray through a vertex", {0.0, 0.0}, PATH_INSIDE},
        {"between the arms", {5.0, 0.5}, PATH_INSIDE},
        {"in an arm, level with its tip", {9.5, 0.0}, PATH_INSIDE},
        {"in an arm", {8.0, 0.2}, PATH_INSIDE},
        {"outside between two arms", {9.0, 1.8}, PATH_OUTSIDE},
        {"left, level with the far left vertex", {-20.0, 0.0}, PATH_OUTSIDE},
        {"level with an inner vertex", {-20.0, pts[1].y}, PATH_OUTSIDE},
        {"on a vertex", pts[6], PATH_ON_BOUNDARY},
        {"on an edge", {(pts[2].x + pts[3].x) / 2, (pts[2].y + pts[3].y) / 2}, PATH_ON_BOUNDARY},
        {"far right", {30.0, 0.0}, PATH_OUTSIDE},
        {"far above", {0.0, 30.0}, PATH_OUTSIDE},
    };
    // Each chain tested twice over the table: the later tests are read
    // through the locator the test makes for a chain asked often.
    for (bool ccw : {true, false}) {
        ChainPtr c = polygon(ccw ? pts : reversed(pts));
        PathChainPointTest test(c.get());
        for (int round = 0; round < 2; ++round) {
            for (const PointCase& k : cases) {
                const int32_t expected = ccw ? k.expected : flipped(k.expected);
                EXPECT_EQ(path_chain_point_inside(c.get(), k.p), expected) << k.name;
                EXPECT_EQ(test.inside(k.p), expected) << k.name << " round " << round << (ccw ? "" : " clockwise");
            }
        }
    }
    PathChainPointTest none(nullptr);
    EXPECT_EQ(none.inside({0.0, 0.0}), PATH_UNDECIDED);
}

TEST_F(RegionContain, LocatorBandAnswersAsTheFullWalk)
{
    // The band test of the locator reads only the paths its index names;
    // it answers as a walk over every path does, before and after the index
    // is made (the first points read every box), for points left of, right
    // of, above and below the paths near them.
    const std::vector<PathPoint> pts = star();
    const double band = 10.0 * path_tol_base();
    const PathPoint mid{(pts[2].x + pts[3].x) / 2, (pts[2].y + pts[3].y) / 2};
    struct Case {
        const char* name;
        PathPoint p;
        bool near;
    };
    const Case cases[] = {
        {"on an edge", mid, true},
        {"within the band left of a vertex", {pts[6].x - 0.5 * band, pts[6].y}, true},
        {"within the band right of a vertex", {pts[6].x + 0.5 * band, pts[6].y}, true},
        {"within the band above a vertex", {pts[6].x, pts[6].y + 0.5 * band}, true},
        {"within the band below a vertex", {pts[6].x, pts[6].y - 0.5 * band}, true},
        {"beyond the band left of a vertex", {pts[6].x - 3.0 * band, pts[6].y}, false},
        {"centre", {0.0, 0.0}, false},
        {"far right", {30.0, 0.0}, false},
        {"far left, level with a vertex", {-30.0, pts[6].y}, false},
    };
    ChainPtr c = polygon(pts);
    std::vector<const PathObj*> paths;
    std::vector<PathBox> boxes;
    for (PathNode* n = c->edges->head; n; n = n->next) {
        paths.push_back(static_cast<const PathEdge*>(n->data)->path);
        boxes.push_back(paths.back()->box);
    }
    PathPointLocator locator(paths, boxes, 3);
    for (int round = 0; round < 2; ++round) {
        for (const Case& k : cases) {
            bool walked = false;
            for (const PathObj* path : paths)
                walked = walked || path_point_near_path(path, k.p);
            EXPECT_EQ(walked, k.near) << k.name;
            EXPECT_EQ(locator.near_boundary(k.p), k.near) << k.name << " round " << round;
        }
    }
}

TEST_F(RegionContain, PointsInOnePassAnswerAsSingleTests)
{
    const std::vector<PathPoint> pts = star();
    const std::vector<PointCase> cases = {
        {"centre, ray through a vertex", {0.0, 0.0}, PATH_INSIDE},
        {"between the arms", {5.0, 0.5}, PATH_INSIDE},
        {"in an arm, level with its tip", {9.5, 0.0}, PATH_INSIDE},
        {"outside between two arms", {9.0, 1.8}, PATH_OUTSIDE},
        {"level with an inner vertex", {-20.0, pts[1].y}, PATH_OUTSIDE},
        {"on a vertex", pts[6], PATH_ON_BOUNDARY},
        {"on an edge", {(pts[2].x + pts[3].x) / 2, (pts[2].y + pts[3].y) / 2}, PATH_ON_BOUNDARY},
        {"level with the top, left", {-20.0, pts[12].y}, PATH_OUTSIDE},
        {"just below the bottom tip", {pts[36].x, pts[36].y - 1e-6}, PATH_OUTSIDE},
        {"far above", {0.0, 30.0}, PATH_OUTSIDE},
        {"the centre again", {0.0, 0.0}, PATH_INSIDE},
        {"not a number", {NAN, 0.0}, PATH_UNDECIDED},
    };
    // Near the origin and far from it, where the bounds of the tests round.
    for (const PathPoint shift : {PathPoint{0.0, 0.0}, PathPoint{3.0e7, -1.0e7}}) {
        for (bool ccw : {true, false}) {
            ChainPtr c = polygon(ccw ? pts : reversed(pts));
            translate_chain(c.get(), shift);
            std::vector<PathPoint> points;
            for (const PointCase& k : cases)
                points.push_back({k.p.x + shift.x, k.p.y + shift.y});
            const std::vector<int32_t> got = path_chain_points_inside_geometric(c.get(), points);
            ASSERT_EQ(got.size(), cases.size());
            PathChainPointTest known(c.get(), ccw ? 0 : 1);
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const std::string name =
                    std::string(cases[i].name) + (shift.x != 0.0 ? ", far" : "") + (ccw ? "" : ", clockwise");
                EXPECT_EQ(got[i], path_chain_point_inside_geometric(c.get(), points[i])) << name;
                if (shift.x == 0.0 && cases[i].expected != PATH_UNDECIDED) {
                    EXPECT_EQ(got[i], cases[i].expected) << name;
                }
                EXPECT_EQ(known.inside(points[i]), path_chain_point_inside(c.get(), points[i])) << name;
            }
        }
    }
    ChainPtr c = polygon(pts);
    EXPECT_TRUE(path_chain_points_inside_geometric(c.get(), {}).empty());
    EXPECT_EQ(path_chain_points_inside_geometric(nullptr, {{0.0, 0.0}}), std::vector<int32_t>{PATH_UNDECIDED});
}

// Even-odd count of the outline's crossings along a slanted ray, which no
// vertex of the test outlines lies on: the reference for points well off the
// outline.
int32_t slanted_ray_parity(const std::vector<PathPoint>& pts, const PathPoint& p)
{
    const double c = std::cos(0.3), s = std::sin(0.3);
    int32_t count = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[(i + 1) % pts.size()];
        // In the frame whose x axis is the ray.
        const double ax = c * (a.x - p.x) + s * (a.y - p.y), ay = -s * (a.x - p.x) + c * (a.y - p.y);
        const double bx = c * (b.x - p.x) + s * (b.y - p.y), by = -s * (b.x - p.x) + c * (b.y - p.y);
        if ((ay > 0.0) != (by > 0.0) && ax + (bx - ax) * (0.0 - ay) / (by - ay) > 0.0)
            ++count;
    }
    return count % 2 == 1 ? PATH_INSIDE : PATH_OUTSIDE;
}

TEST_F(RegionContain, TurnedRaysOverRunsAnswerAsASlantedRay)
{
    // A star of 480 points as one run (read either way round), and as line
    // edges: points level with its vertices must turn their rays, the turned
    // casts pass over the segments far from the ray unread, and the answers
    // are those of a ray that meets no vertex, one point at a time and in
    // one pass, near the origin and far from it.
    std::vector<PathPoint> pts;
    for (int i = 0; i < 480; ++i) {
        const double a = 2.0 * kPi * i / 480;
        const double r = i % 2 == 0 ? 10.0 : 9.0;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::vector<PathPoint> probes;
    for (std::size_t k = 0; k < pts.size(); k += 11) {
        const PathPoint& v = pts[k];
        for (double x : {-20.0, 0.0, 0.97 * v.x, v.x + (v.x > 0.0 ? 0.5 : -0.5), 20.0})
            probes.push_back({x, v.y});
    }
    for (const PathPoint shift : {PathPoint{0.0, 0.0}, PathPoint{3.0e7, -1.0e7}}) {
        for (bool ccw : {true, false}) {
            std::vector<PathPoint> ring = ccw ? pts : reversed(pts);
            for (PathPoint& q : ring)
                q = PathPoint{q.x + shift.x, q.y + shift.y};
            ring.push_back(ring.front());
            PathObj* poly = path_poly_from_points(ring.data(), static_cast<int32_t>(ring.size()));
            ASSERT_NE(poly, nullptr);
            ChainPtr run(path_chain_from_polyline(nullptr, poly, PathRuns::Keep));
            path_free(poly);
            ring.pop_back();
            ChainPtr lines = polygon(ring);
            ASSERT_TRUE(run);
            ASSERT_GT(polyline_edges(run.get()), 0);
            std::vector<PathPoint> points;
            for (const PathPoint& q : probes)
                points.push_back({q.x + shift.x, q.y + shift.y});
            for (const PathChain* chain : {run.get(), lines.get()}) {
                const std::vector<int32_t> batch = path_chain_points_inside_geometric(chain, points);
                for (std::size_t i = 0; i < points.size(); ++i) {
                    const int32_t expected = slanted_ray_parity(pts, probes[i]);
                    const std::string name = std::string(chain == run.get() ? "run" : "lines") +
                                             (ccw ? "" : ", clockwise") + (shift.x != 0.0 ? ", far" : "") + ", point " +
                                             std::to_string(i);
                    EXPECT_EQ(path_chain_point_inside_geometric(chain, points[i]), expected) << name;
                    EXPECT_EQ(batch[i], expected) << name;
                }
            }
        }
    }
}

}  // namespace
