// Region Booleans: union, subtraction, intersection and symmetric difference
// of regions, the list
// forms, the preparation of two boundaries, fragment classification, the ray
// casting against fragments and the merging of region lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

RegionPtr square(double x, double y, double side)
{
    return region_of(square_pts(x, y, side));
}

// A region over several chains (outer boundaries or holes as given).
RegionPtr region_of_chains(const std::vector<std::vector<PathPoint>>& contours)
{
    PathList* chains = path_list_new();
    for (const auto& c : contours)
        path_list_append(chains, polygon(c).release());
    return RegionPtr(path_region_new(chains));
}

int32_t edge_count(const PathRegion* r)
{
    int32_t n = 0;
    for (PathNode* c = path_list_first(r->chains); c; c = c->next)
        n += static_cast<PathChain*>(c->data)->edges->count;
    return n;
}

using BoolOp = PathList* (*)(PathRegion*, PathRegion*, PathList*);

// The operation on fresh regions of the two polygons.
RegionList op_on(BoolOp op, const std::vector<PathPoint>& pa, const std::vector<PathPoint>& pb)
{
    RegionPtr a = region_of(pa);
    RegionPtr b = region_of(pb);
    return RegionList{op(a.get(), b.get(), nullptr)};
}

class RegionBooleanTest : public PathFixture {};

TEST_F(RegionBooleanTest, TwoSquares)
{
    struct Case {
        const char* name;
        BoolOp op;
        PathPoint b_at;
        int32_t regions;
        double area;
        int32_t edges;  // of the first region, -1 unchecked
    };
    const Case cases[] = {
        {"overlapping union", path_regions_union, {0.5, 0.5}, 1, 1.75, 8},
        {"overlapping intersection", path_regions_intersect, {0.5, 0.5}, 1, 0.25, 4},
        {"overlapping A - B", path_regions_subtract, {0.5, 0.5}, 1, 0.75, 6},
        {"disjoint union", path_regions_union, {3, 0}, 2, 2.0, 4},
        {"disjoint intersection", path_regions_intersect, {3, 0}, 0, 0.0, -1},
        {"disjoint A - B", path_regions_subtract, {3, 0}, 1, 1.0, 4},
        {"shared side union", path_regions_union, {1, 0}, 1, 2.0, -1},
        {"shared side intersection", path_regions_intersect, {1, 0}, 0, 0.0, -1},
        {"shared side A - B", path_regions_subtract, {1, 0}, 1, 1.0, -1},
        {"B inside A, union", path_regions_union, {0.25, 0.25}, 1, 1.0, 4},
        {"B inside A, A - B", path_regions_subtract, {0.25, 0.25}, 1, 1.0 - 0.25, -1},
        // The symmetric difference: A - B then B - A, each a region of its
        // own where they meet only at points (the crossings, a corner).
        {"overlapping xor", path_regions_xor, {0.5, 0.5}, 2, 1.5, 6},
        {"disjoint xor", path_regions_xor, {3, 0}, 2, 2.0, 4},
        {"corners touching, xor", path_regions_xor, {1, 1}, 2, 2.0, 4},
        {"shared side xor", path_regions_xor, {1, 0}, 1, 2.0, -1},
        {"sides shared the same way, xor", path_regions_xor, {0.5, 0}, 2, 1.0, 4},
        {"B inside A, xor", path_regions_xor, {0.25, 0.25}, 1, 1.0 - 0.25, 8},
        {"identical xor", path_regions_xor, {0, 0}, 0, 0.0, -1},
    };
    for (const Case& c : cases) {
        const double side_b = c.b_at.x == 0.25 ? 0.5 : 1.0;
        RegionPtr a = square(0, 0, 1);
        RegionPtr b = square(c.b_at.x, c.b_at.y, side_b);
        RegionList out{c.op(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), c.regions) << c.name;
        EXPECT_NEAR(out.area(), c.area, 1e-9) << c.name;
        if (c.edges >= 0) {
            EXPECT_EQ(edge_count(out.at(0)), c.edges) << c.name;
        }
        for (int i = 0; i < out.count(); ++i) {
            // Outer boundaries counter-clockwise, holes clockwise.
            const PathRegion* r = out.at(i);
            int k = 0;
            for (PathNode* n = r->chains->head; n; n = n->next, ++k) {
                const auto* chain = static_cast<const PathChain*>(n->data);
                EXPECT_TRUE(chain->closed) << c.name;
                EXPECT_EQ(path_chain_orientation(chain), k == 0 ? 0 : 1) << c.name;
            }
        }
    }
}

// One chain along the outline of the rectangle [0, 2] x [0, 1]: none of its
// edges runs along x = 1.
void expect_on_the_rectangle(const PathRegion* region)
{
    ASSERT_EQ(region->chains->count, 1);
    // Every edge lies on the rectangle's outline; none runs along x = 1.
    const auto* chain = first_chain(region);
    for (int i = 0; i < chain->edges->count; ++i) {
        const PathPoint s = start_of(edge_at(chain, i));
        const PathPoint e = end_of(edge_at(chain, i));
        const bool on_outline =
            (s.y == e.y && (s.y == 0.0 || s.y == 1.0)) || (s.x == e.x && (s.x == 0.0 || s.x == 2.0));
        EXPECT_TRUE(on_outline) << "edge " << i << " (" << s.x << ", " << s.y << ") -> (" << e.x << ", " << e.y << ")";
    }
}

TEST_F(RegionBooleanTest, SharedSideUnionIsTheRectangle)
{
    // The symmetric difference of squares side by side is their union: the
    // shared side bounds neither.
    for (BoolOp op : {path_regions_union, path_regions_xor}) {
        RegionPtr a = square(0, 0, 1);
        RegionPtr b = square(1, 0, 1);
        RegionList out{op(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), 1);
        expect_on_the_rectangle(out.at(0));
    }
}

TEST_F(RegionBooleanTest, InvariantUnderSwapMoveAndTurn)
{
    const std::vector<PathPoint> pa = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // an L
    const std::vector<PathPoint> pb = {{0.5, 0.5}, {4, 0.5}, {2, 4}};
    for (BoolOp op : {path_regions_union, path_regions_intersect, path_regions_xor}) {
        const RegionList ab = op_on(op, pa, pb);
        const RegionList ba = op_on(op, pb, pa);
        EXPECT_NEAR(ab.area(), ba.area(), 1e-9);
        // Moved far away and turned: the same area.
        RegionPtr a3 = region_of(pa);
        RegionPtr b3 = region_of(pb);
        for (PathRegion* r : {a3.get(), b3.get()}) {
            auto* c = first_chain(r);
            rotate_chain(c, {0, 0}, 0.7);
            translate_chain(c, {1000.0, -250.0});
        }
        RegionList moved{op(a3.get(), b3.get(), nullptr)};
        EXPECT_NEAR(moved.area(), ab.area(), 1e-7);
    }
    const RegionList u = op_on(path_regions_union, pa, pb);
    const RegionList i = op_on(path_regions_intersect, pa, pb);
    const RegionList d = op_on(path_regions_subtract, pa, pb);
    const RegionList x = op_on(path_regions_xor, pa, pb);
    // |A u B| = |A| + |B| - |A n B|, |A - B| = |A| - |A n B| and
    // |A xor B| = |A u B| - |A n B|.
    const double area_a = 5.0;
    const double area_b = 0.5 * 3.5 * 3.5;
    EXPECT_NEAR(u.area(), area_a + area_b - i.area(), 1e-9);
    EXPECT_NEAR(d.area(), area_a - i.area(), 1e-9);
    EXPECT_NEAR(x.area(), u.area() - i.area(), 1e-9);
}

TEST_F(RegionBooleanTest, HolesSurviveAndAppear)
{
    // A ring (square with a square hole) united with a square filling part
    // of the hole; subtracting a square that cuts the ring through.
    RegionPtr ring = region_of_chains({square_pts(0, 0, 10), reversed(square_pts(3, 3, 4))});
    RegionPtr patch = square(2, 2, 2);
    RegionList u{path_regions_union(ring.get(), patch.get(), nullptr)};
    ASSERT_EQ(u.count(), 1);
    EXPECT_EQ(u.at(0)->chains->count, 2);
    EXPECT_NEAR(u.area(), 100.0 - 16.0 + 1.0, 1e-9);

    RegionPtr ring2 = region_of_chains({square_pts(0, 0, 10), reversed(square_pts(3, 3, 4))});
    RegionPtr cut = region_of({{4, -1}, {6, -1}, {6, 4}, {4, 4}});  // from outside into the hole
    RegionList d{path_regions_subtract(ring2.get(), cut.get(), nullptr)};
    ASSERT_EQ(d.count(), 1);
    EXPECT_EQ(d.at(0)->chains->count, 1);  // the hole opened into the outline
    EXPECT_NEAR(d.area(), 84.0 - 6.0, 1e-9);

    RegionPtr big = square(0, 0, 10);
    RegionPtr inner = square(3, 3, 4);
    RegionList punched{path_regions_subtract(big.get(), inner.get(), nullptr)};
    ASSERT_EQ(punched.count(), 1);
    ASSERT_EQ(punched.at(0)->chains->count, 2);
    EXPECT_NEAR(punched.area(), 84.0, 1e-9);
}

TEST_F(RegionBooleanTest, ArcsAreKeptAsArcs)
{
    RegionPtr disc(path_region_of_chain(circle_chain({0, 0}, 1.0).release()));
    RegionPtr sq = square(0, 0, 2);
    RegionList out{path_regions_intersect(disc.get(), sq.get(), nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(out.area(), kPi / 4.0, 1e-9);
    int arcs = 0;
    const auto* chain = first_chain(out.at(0));
    for (int i = 0; i < chain->edges->count; ++i)
        arcs += edge_at(chain, i)->path->kind == PATH_ARC;
    EXPECT_GE(arcs, 1);
}

// The corners of an axis-aligned rectangle, counter-clockwise from (x0, y0),
// with every side cut into `per_side` equal lines.
std::vector<PathPoint> cut_rectangle(double x0, double y0, double x1, double y1, int per_side)
{
    const PathPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<PathPoint> pts;
    for (int side = 0; side < 4; ++side) {
        const PathPoint& a = corners[side];
        const PathPoint& b = corners[(side + 1) % 4];
        for (int i = 0; i < per_side; ++i) {
            const double f = static_cast<double>(i) / per_side;
            pts.push_back(PathPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
    }
    return pts;
}

// A circle as a closed chain of `count` arcs, counter-clockwise.
ChainPtr arc_ring(const PathPoint& c, double r, int count)
{
    auto at = [&](double k) {
        const double a = 2.0 * kPi * k / count;
        return PathPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < count; ++i)
        pieces.push_back(Piece{path_arc_new_3pt(at(i), at(i + 0.5), i + 1 == count ? at(0) : at(i + 1)), 1});
    return chain_of(pieces);
}

TEST_F(RegionBooleanTest, OperandsOfManyEdgesGiveTheAreasOfTheirShapes)
{
    // Operands of many edges, so that the pieces kept come to the chaining
    // as long stretches of whole edges: apart, one inside the other, sharing
    // a side either way, crossing, and with arcs. Each result has the area
    // of its shape, and every chain is closed, outer boundaries turning
    // counter-clockwise and holes clockwise.
    const double disc = 9.0 * kPi;
    struct Case {
        const char* name;
        std::function<ChainPtr()> a;
        std::function<ChainPtr()> b;
        double area[4];  // union, intersection, A minus B, symmetric difference
    };
    auto rect = [](double x0, double y0, double x1, double y1) {
        return [=] { return polygon(cut_rectangle(x0, y0, x1, y1, 20)); };
    };
    const Case cases[] = {
        {"apart", rect(0, 0, 10, 10), rect(20, 0, 30, 10), {200.0, 0.0, 100.0, 200.0}},
        {"one inside the other", rect(0, 0, 10, 10), rect(2, 2, 8, 8), {100.0, 36.0, 64.0, 64.0}},
        {"the other inside the one", rect(2, 2, 8, 8), rect(0, 0, 10, 10), {100.0, 36.0, 0.0, 64.0}},
        {"a side shared, opposite senses", rect(0, 0, 10, 10), rect(10, 0, 20, 10), {200.0, 0.0, 100.0, 200.0}},
        {"a side shared, one sense", rect(0, 0, 10, 10), rect(5, 0, 10, 10), {100.0, 50.0, 50.0, 50.0}},
        {"crossing", rect(0, 0, 10, 10), rect(5, 5, 15, 15), {175.0, 25.0, 75.0, 150.0}},
        {"arcs crossing lines",
         rect(0, 0, 10, 10),
         [] {
             return arc_ring({10.0, 5.0}, 3.0, 40);
         },
         {100.0 + disc / 2.0, disc / 2.0, 100.0 - disc / 2.0, 100.0}},
        {"arcs inside lines",
         rect(0, 0, 10, 10),
         [] {
             return arc_ring({5.0, 5.0}, 3.0, 40);
         },
         {100.0, disc, 100.0 - disc, 100.0 - disc}},
        {"lines inside arcs",
         [] {
             return arc_ring({5.0, 5.0}, 30.0, 40);
         },
         rect(0, 0, 10, 10),
         {100.0 * disc, 100.0, 100.0 * disc - 100.0, 100.0 * disc - 100.0}},
    };
    const BoolOp ops[4] = {path_regions_union, path_regions_intersect, path_regions_subtract, path_regions_xor};
    for (const Case& tc : cases) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(tc.name) + ", operation " + std::to_string(k));
            RegionPtr a(path_region_of_chain(tc.a().release()));
            RegionPtr b(path_region_of_chain(tc.b().release()));
            RegionList out{ops[k](a.get(), b.get(), nullptr)};
            EXPECT_NEAR(out.area(), tc.area[k], 1e-9 * std::max(1.0, tc.area[k]));
            for (int r = 0; r < out.count(); ++r) {
                int c = 0;
                for (PathNode* n = path_list_first(out.at(r)->chains); n; n = n->next, ++c) {
                    const auto* chain = static_cast<const PathChain*>(n->data);
                    EXPECT_TRUE(chain->closed);
                    EXPECT_EQ(path_chain_signed_area(chain) > 0.0, c == 0);
                }
            }
        }
    }
}

// The start point, range and box of every edge of the region, in order.
std::vector<std::tuple<double, double, double, double, double, double, double, double>>
edge_records(const PathRegion* r)
{
    std::vector<std::tuple<double, double, double, double, double, double, double, double>> records;
    for (PathNode* c = path_list_first(r->chains); c; c = c->next) {
        const auto* chain = static_cast<const PathChain*>(c->data);
        for (int i = 0; i < chain->edges->count; ++i) {
            const PathEdge* e = edge_at(chain, i);
            const PathPoint s = start_of(e);
            const PathBox& b = e->path->box;
            records.emplace_back(s.x, s.y, e->path->start.t, e->path->end.t, b.xmin, b.ymin, b.xmax, b.ymax);
        }
    }
    return records;
}

TEST_F(RegionBooleanTest, ResultsOutliveTheirUntouchedInputs)
{
    // Most edges of both inputs meet no edge of the other region. The
    // inputs stay as they were, and the results hold paths of their own:
    // they are read after both inputs are gone (the sanitizer build checks).
    struct Case {
        const char* name;
        BoolOp op;
        bool disc;  // A a circle of arcs, else a square
        PathPoint b_at;
        int32_t regions;
    };
    const Case cases[] = {
        {"squares overlapping, union", path_regions_union, false, {1, 1}, 1},
        {"squares overlapping, A - B", path_regions_subtract, false, {1, 1}, 1},
        {"squares overlapping, intersection", path_regions_intersect, false, {1, 1}, 1},
        {"squares apart, union", path_regions_union, false, {5, 0}, 2},
        {"squares apart, A - B", path_regions_subtract, false, {5, 0}, 1},
        {"disc and square, union", path_regions_union, true, {0, 0}, 1},
        {"disc and square, A - B", path_regions_subtract, true, {0, 0}, 1},
        {"disc and square apart, union", path_regions_union, true, {5, 0}, 2},
        {"squares overlapping, xor", path_regions_xor, false, {1, 1}, 2},
        {"squares apart, xor", path_regions_xor, false, {5, 0}, 2},
        {"disc and square, xor", path_regions_xor, true, {0, 0}, 2},
        {"disc and square apart, xor", path_regions_xor, true, {5, 0}, 2},
    };
    for (const Case& c : cases) {
        RegionPtr a = c.disc ? RegionPtr(path_region_of_chain(circle_chain({0, 0}, 1.0).release())) : square(0, 0, 2);
        RegionPtr b = square(c.b_at.x, c.b_at.y, 2);
        const auto before_a = edge_records(a.get());
        const auto before_b = edge_records(b.get());
        RegionList out{c.op(a.get(), b.get(), nullptr)};
        EXPECT_EQ(edge_records(a.get()), before_a) << c.name;
        EXPECT_EQ(edge_records(b.get()), before_b) << c.name;
        const double area = out.area();
        a.reset();
        b.reset();
        ASSERT_EQ(out.count(), c.regions) << c.name;
        EXPECT_EQ(out.area(), area) << c.name;
        for (int i = 0; i < out.count(); ++i)
            EXPECT_FALSE(edge_records(out.at(i)).empty()) << c.name;
    }
}

// Whether m lies on the line through p and q.
bool on_line(const PathPoint& m, const PathPoint& p, const PathPoint& q)
{
    return std::fabs((q.x - p.x) * (m.y - p.y) - (q.y - p.y) * (m.x - p.x)) < 1e-9;
}

// An input side with the caller's word of its path.
struct Side {
    uint32_t tag;
    PathPoint p, q;
};

// Every result edge lies on an input side carrying the edge's word.
void expect_words_on_their_sides(const PathChain* chain, const std::vector<Side>& sides, const char* name)
{
    for (int i = 0; i < chain->edges->count; ++i) {
        const PathEdge* e = edge_at(chain, i);
        PathPoint m{};
        path_edge_mid_point(e, &m);
        bool found = false;
        for (const Side& s : sides)
            found = found || (s.tag == e->path->tag && on_line(m, s.p, s.q));
        EXPECT_TRUE(found) << name << ": edge " << i << " tag " << e->path->tag;
    }
}

TEST_F(RegionBooleanTest, CallerWordsFollowTheirEdges)
{
    RegionPtr a = square(0, 0, 1);
    RegionPtr b = square(0.5, 0.5, 1);
    // Tag every input path with its region and side: 10 + i for A, 20 + i
    // for B; keep copies of the sides to find which one an output edge is on.
    std::vector<Side> sides;
    for (auto [r, base] : {std::pair<PathRegion*, uint32_t>{a.get(), 10u}, {b.get(), 20u}}) {
        const auto* c = first_chain(r);
        for (int i = 0; i < c->edges->count; ++i) {
            edge_at(c, i)->path->tag = base + static_cast<uint32_t>(i);
            sides.push_back({base + static_cast<uint32_t>(i), start_of(edge_at(c, i)), end_of(edge_at(c, i))});
        }
    }
    RegionList out{path_regions_union(a.get(), b.get(), nullptr)};
    ASSERT_EQ(out.count(), 1);
    expect_words_on_their_sides(first_chain(out.at(0)), sides, "union");
}

TEST_F(RegionBooleanTest, CallerWordsOfOneRegionOnly)
{
    // Only one input carries words: the result edges cut from it keep
    // theirs, the others stay without (0), for every operation.
    struct Case {
        const char* name;
        BoolOp op;
        bool tag_a;
        int32_t regions;
    };
    const Case cases[] = {
        {"union, words on A", path_regions_union, true, 1},
        {"union, words on B", path_regions_union, false, 1},
        {"subtract, words on A", path_regions_subtract, true, 1},
        {"subtract, words on B", path_regions_subtract, false, 1},
        {"intersect, words on A", path_regions_intersect, true, 1},
        {"intersect, words on B", path_regions_intersect, false, 1},
        {"xor, words on A", path_regions_xor, true, 2},
        {"xor, words on B", path_regions_xor, false, 2},
    };
    for (const Case& c : cases) {
        RegionPtr a = square(0, 0, 1);
        RegionPtr b = square(0.5, 0.5, 1);
        const auto* tagged = first_chain(c.tag_a ? a.get() : b.get());
        const auto* plain = first_chain(c.tag_a ? b.get() : a.get());
        std::vector<Side> sides;
        for (int i = 0; i < tagged->edges->count; ++i) {
            edge_at(tagged, i)->path->tag = 40u + static_cast<uint32_t>(i);
            sides.push_back({40u + static_cast<uint32_t>(i), start_of(edge_at(tagged, i)), end_of(edge_at(tagged, i))});
        }
        for (int i = 0; i < plain->edges->count; ++i)
            sides.push_back({0u, start_of(edge_at(plain, i)), end_of(edge_at(plain, i))});
        RegionList out{c.op(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), c.regions) << c.name;
        for (int i = 0; i < out.count(); ++i)
            expect_words_on_their_sides(first_chain(out.at(i)), sides, c.name);
    }
}

TEST_F(RegionBooleanTest, CallerWordsOfPolylineEdges)
{
    // Each region is a closed chain of two polyline edges, each over two
    // sides, with words of their own. The chaining cuts the polylines into
    // lines and frees them; every result line keeps the word of the polyline
    // it lies on, and never takes one from another path that happened to
    // live at the same address.
    auto two_polylines = [](double x, double y, uint32_t w0, uint32_t w1) {
        const std::vector<PathPoint> c = square_pts(x, y, 1.0);
        const PathPoint half0[] = {c[0], c[1], c[2]};
        const PathPoint half1[] = {c[2], c[3], c[0]};
        PathObj* p0 = path_poly_from_points(half0, 3);
        PathObj* p1 = path_poly_from_points(half1, 3);
        p0->tag = w0;
        p1->tag = w1;
        PathList* edges = path_list_new();
        path_list_append(edges, path_edge_new(nullptr, p0, 1));
        path_list_append(edges, path_edge_new(nullptr, p1, 1));
        return RegionPtr(path_region_of_chain(path_chain_new(nullptr, edges)));
    };
    std::vector<Side> sides;
    for (auto [x, y, w] : {std::tuple<double, double, uint32_t>{0.0, 0.0, 10u}, {0.5, 0.5, 20u}}) {
        const std::vector<PathPoint> c = square_pts(x, y, 1.0);
        for (std::size_t i = 0; i < 4; ++i)
            sides.push_back({w + static_cast<uint32_t>(i / 2), c[i], c[(i + 1) % 4]});
    }
    const std::tuple<const char*, BoolOp, int32_t> ops[] = {{"union", path_regions_union, 1},
                                                            {"subtract", path_regions_subtract, 1},
                                                            {"intersect", path_regions_intersect, 1},
                                                            {"xor", path_regions_xor, 2}};
    for (const auto& [name, op, regions] : ops) {
        RegionPtr a = two_polylines(0.0, 0.0, 10u, 11u);
        RegionPtr b = two_polylines(0.5, 0.5, 20u, 21u);
        RegionList out{op(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), regions) << name;
        for (int i = 0; i < out.count(); ++i) {
            ASSERT_GT(first_chain(out.at(i))->edges->count, 3) << name;
            expect_words_on_their_sides(first_chain(out.at(i)), sides, name);
        }
    }
}

TEST_F(RegionBooleanTest, NullInputs)
{
    RegionPtr a = square(0, 0, 1);
    RegionList out{path_regions_union(a.get(), nullptr, nullptr)};
    ASSERT_TRUE(out.list);
    EXPECT_EQ(out.count(), 0);
    RegionList out2{path_regions_intersect(nullptr, nullptr, nullptr)};
    EXPECT_EQ(out2.count(), 0);
    RegionList out_xor{path_regions_xor(nullptr, a.get(), nullptr)};
    ASSERT_TRUE(out_xor.list);
    EXPECT_EQ(out_xor.count(), 0);
    RegionList out3{path_region_subtract_list(nullptr, nullptr, nullptr)};
    EXPECT_EQ(out3.count(), 0);
    // An existing output list is appended to.
    RegionList keep{path_list_new()};
    keep.add(square(5, 5, 1).release());
    RegionPtr b = square(0.5, 0, 1);
    EXPECT_EQ(path_regions_union(a.get(), b.get(), keep.list), keep.list);
    EXPECT_EQ(keep.count(), 2);
    RegionPtr a2 = square(0, 0, 1);
    RegionPtr b2 = square(0.5, 0, 1);
    EXPECT_EQ(path_regions_xor(a2.get(), b2.get(), keep.list), keep.list);
    EXPECT_EQ(keep.count(), 4);
}

// --- list forms -------------------------------------------------------------------------

TEST_F(RegionBooleanTest, ListForms)
{
    RegionList others{path_list_new()};
    others.add(square(-0.5, -0.5, 1).release());
    others.add(square(0.5, 0.5, 1).release());  // overlaps both A and the first
    others.add(square(5, 5, 1).release());
    {
        RegionPtr a = square(0, 0, 1);
        RegionList d{path_region_subtract_list(a.get(), others.list, nullptr)};
        EXPECT_NEAR(d.area(), 1.0 - 0.25 - 0.25, 1e-9);
        EXPECT_EQ(others.count(), 3);  // the list itself is not consumed
    }
    {
        RegionPtr a = square(0, 0, 1);
        RegionList i{path_region_intersect_list(a.get(), others.list, nullptr)};
        EXPECT_EQ(i.count(), 2);  // one result for each of the first two
        EXPECT_NEAR(i.area(), 0.5, 1e-9);
    }
    {
        RegionPtr a = square(0, 0, 1);
        RegionList u{path_region_union_list(a.get(), others.list, nullptr)};
        EXPECT_NEAR(u.area(), 1.0 + 1.0 + 1.0 - 0.25 - 0.25 + 1.0, 1e-9);
        EXPECT_EQ(u.count(), 2);
    }
}

TEST_F(RegionBooleanTest, MergeRegionLists)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> at;
        int32_t regions;
        double area;
    };
    const Case cases[] = {{"three disjoint squares", {{0, 0}, {3, 0}, {6, 0}}, 3, 3.0},
                          {"two overlapping, one apart", {{0, 0}, {0.5, 0}, {6, 0}}, 2, 2.5},
                          {"a chain of overlaps", {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}}, 1, 2.5}};
    for (const Case& c : cases) {
        RegionList in{path_list_new()};
        for (const PathPoint& p : c.at)
            in.add(square(p.x, p.y, 1).release());
        RegionList out{path_regions_merge_list(in.list, nullptr)};
        EXPECT_EQ(in.count(), 0) << c.name;
        EXPECT_EQ(out.count(), c.regions) << c.name;
        EXPECT_NEAR(out.area(), c.area, 1e-9) << c.name;
    }
}

TEST_F(RegionBooleanTest, MergeKeepsEveryRegionOfAUnion)
{
    // Each input region holds two separate outlines; uniting them gives
    // three regions (A u B, C and D). All of them must come out.
    RegionList in{path_list_new()};
    in.add(region_of_chains({square_pts(0, 0, 1), square_pts(10, 0, 1)}).release());
    in.add(region_of_chains({square_pts(0.5, 0, 1), square_pts(20, 0, 1)}).release());
    RegionList out{path_regions_merge_list(in.list, nullptr)};
    EXPECT_EQ(out.count(), 3);
    EXPECT_NEAR(out.area(), 1.5 + 1.0 + 1.0, 1e-9);
}

// An outline for a merge case: a polygon, or a slot along x (a bar of the
// given length between the centres of its round ends).
struct Outline {
    std::vector<PathPoint> points;
    double slot_radius = 0.0;
};

Outline rect(double x0, double y0, double x1, double y1)
{
    return Outline{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

Outline slot(double x0, double y, double length, double radius)
{
    return Outline{{{x0, y}, {x0 + length, y}}, radius};
}

PathChain* chain_of_outline(const Outline& o)
{
    if (o.slot_radius <= 0.0)
        return polygon(o.points).release();
    const double r = o.slot_radius;
    const PathPoint a = o.points[0];
    const PathPoint b = o.points[1];
    return chain_of({{path_line_new({a.x, a.y - r}, {b.x, b.y - r}), 1},
                     {path_arc_new_bulge({b.x, b.y - r}, {b.x, b.y + r}, 1.0), 1},
                     {path_line_new({b.x, b.y + r}, {a.x, a.y + r}), 1},
                     {path_arc_new_bulge({a.x, a.y + r}, {a.x, a.y - r}, 1.0), 1}})
        .release();
}

// A region drawn as the outlines side by side, each followed by its holes
// (clockwise polygons).
RegionPtr region_of_outlines(const std::vector<Outline>& outlines)
{
    PathList* chains = path_list_new();
    for (const Outline& o : outlines)
        path_list_append(chains, chain_of_outline(o));
    return RegionPtr(path_region_new(chains));
}

// A region of several separate outlines merges with what meets any of them,
// whatever the number of regions the union gives: before, a union giving
// two regions was taken for two regions left apart, and a frame or a bar
// laid across outlines of one region stayed beside them, overlapping. The
// same shapes as regions of their own merge alike; outlines that only touch
// at corners stay apart (as regions of their own).
TEST_F(RegionBooleanTest, MergeTakesTheUnionWhateverItsNumberOfRegions)
{
    const std::vector<Outline> frame{rect(0, 0, 10, 10), {{{2, 2}, {2, 8}, {8, 8}, {8, 2}}}};
    const Outline left = rect(-1, 4, 1, 6);
    const Outline right = rect(9, 4, 11, 6);
    const std::vector<Outline> frames{
        rect(0, 0, 4, 4), {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}}, rect(6, 0, 10, 4), {{{7, 1}, {7, 3}, {9, 3}, {9, 1}}}};
    const std::vector<Outline> comb{{{{0, 0},
                                      {9, 0},
                                      {9, 1},
                                      {8, 1},
                                      {8, 6},
                                      {7, 6},
                                      {7, 1},
                                      {5, 1},
                                      {5, 6},
                                      {4, 6},
                                      {4, 1},
                                      {2, 1},
                                      {2, 6},
                                      {1, 6},
                                      {1, 1},
                                      {0, 1}}}};
    // Slots across all three teeth, their round ends clear of the comb.
    const Outline low = slot(-0.5, 2.5, 10.0, 0.5);
    const Outline high = slot(-0.5, 4.5, 10.0, 0.5);
    const double comb_and_slots = 24.0 + 2.0 * (10.0 + kPi / 4.0 - 3.0);
    struct Case {
        const char* name;
        std::vector<std::vector<Outline>> regions;
        int32_t merged;
        double area;
    };
    const std::vector<Case> cases = {
        {"two outlines and a frame across both", {{left, right}, frame}, 1, 68.0},
        {"two squares and a frame across both", {{left}, {right}, frame}, 1, 68.0},
        {"three outlines and a frame across two", {{left, right, rect(30, 0, 31, 1)}, frame}, 2, 69.0},
        {"two outlines and a frame across one", {{left, rect(20, 4, 22, 6)}, frame}, 2, 70.0},
        {"two outlines and a bar across one", {{left, right}, {rect(-2, 4.5, 0, 5.5)}}, 2, 9.0},
        {"a bar across two rectangles", {{rect(0, 0, 2, 4)}, {rect(4, 0, 6, 4)}, {rect(-1, 1, 7, 2)}}, 1, 20.0},
        {"a bar across two outlines", {{rect(0, 0, 2, 4), rect(4, 0, 6, 4)}, {rect(-1, 1, 7, 2)}}, 1, 20.0},
        {"a frame and rectangles on its sides", {frame, {rect(-3, 4, 0, 6)}, {rect(10, 4, 13, 6)}}, 1, 76.0},
        {"two outlines on a frame's sides", {{rect(-3, 4, 0, 6), rect(10, 4, 13, 6)}, frame}, 1, 76.0},
        {"rectangles touching at corners", {{rect(0, 0, 1, 1)}, {rect(1, 1, 2, 2)}, {rect(2, 0, 3, 1)}}, 3, 3.0},
        {"two outlines at a frame's corners", {{rect(-1, -1, 0, 0), rect(10, 10, 11, 11)}, frame}, 3, 66.0},
        {"two outlines inside a frame's hole", {{rect(3, 3, 4, 4), rect(6, 6, 7, 7)}, frame}, 3, 66.0},
        {"two frames of one region and two bars", {frames, {rect(-1, 1.5, 11, 2.5), rect(-1, 30, 11, 31)}}, 2, 44.0},
        {"a comb across slots", {comb, {low}, {high}}, 1, comb_and_slots},
        {"a comb across slots of one region", {comb, {low, high}}, 1, comb_and_slots},
        {"a comb across two of three slots of one region",
         {comb, {low, high, slot(20, 0, 10, 0.5)}},
         2,
         comb_and_slots + 10.0 + kPi / 4.0},
    };
    for (const Case& c : cases) {
        RegionList in{path_list_new()};
        for (const auto& outlines : c.regions)
            in.add(region_of_outlines(outlines).release());
        // The merged regions go after what the out list holds.
        RegionList out{path_list_new()};
        out.add(square(100, 100, 1).release());
        const PathRegion* first = out.at(0);
        ASSERT_EQ(path_regions_merge_list(in.list, out.list), out.list) << c.name;
        EXPECT_EQ(in.count(), 0) << c.name;
        EXPECT_EQ(out.at(0), first) << c.name;
        EXPECT_EQ(out.count(), 1 + c.merged) << c.name;
        EXPECT_NEAR(out.area(), 1.0 + c.area, 1e-9) << c.name;
    }
}

// The merge walk as plainly stated: sort by edge count, then unite the front
// region with every region whose first-chain box overlaps its own until a
// union changes something.
PathList* merge_by_plain_walk(PathList* regions)
{
    PathList* out = path_list_new();
    auto fewer_edges = [](void* a, void* b) {
        return edge_count(static_cast<PathRegion*>(a)) <= edge_count(static_cast<PathRegion*>(b));
    };
    while (regions->count > 1) {
        path_list_sort(regions, fewer_edges);
        auto* r = static_cast<PathRegion*>(regions->head->data);
        bool merged = false;
        for (PathNode* n = regions->head->next; n; n = n->next) {
            auto* q = static_cast<PathRegion*>(n->data);
            if (!path_box_overlap(first_chain(r)->box, first_chain(q)->box))
                continue;
            PathList* united = path_regions_union(r, q, nullptr);
            if (united->count == 0 || united->count == 2) {
                RegionList discard{united};
                continue;
            }
            path_list_remove_node(regions, n);
            path_list_pop_head(regions);
            path_region_free(q);
            path_region_free(r);
            for (PathNode* u = united->tail; u; u = u->prev)
                path_list_push(regions, u->data, true);
            path_list_delete(united);
            merged = true;
            break;
        }
        if (!merged) {
            path_list_append(out, r);
            path_list_pop_head(regions);
        }
    }
    while (regions->count > 0) {
        path_list_append(out, regions->head->data);
        path_list_pop_head(regions);
    }
    return out;
}

// Every region as its chains' edge start points, in order; the regions
// sorted.
std::vector<std::vector<double>> layout_of(const PathList* regions)
{
    std::vector<std::vector<double>> all;
    for (PathNode* rn = path_list_first(regions); rn; rn = rn->next) {
        const auto* r = static_cast<const PathRegion*>(rn->data);
        std::vector<double>& v = all.emplace_back();
        for (PathNode* cn = path_list_first(r->chains); cn; cn = cn->next) {
            v.push_back(-2.0);
            for (PathNode* en = path_list_first(static_cast<PathChain*>(cn->data)->edges); en; en = en->next) {
                PathPoint p{};
                path_edge_start_point(static_cast<const PathEdge*>(en->data), &p);
                v.push_back(p.x);
                v.push_back(p.y);
            }
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

// The merge asks an index which regions a union could change once its walk
// goes past a few regions with overlapping boxes; the regions it leaves out
// must be exactly those the plain walk would unite to no effect: the same
// regions come out. Nested
// frames (boxes all overlapping, boundaries apart), squares across and
// inside the frames, squares touching a frame and a clockwise outline drawn
// as a region of its own. (A region of two outlines is left out: the plain
// walk here weighs a union's regions as regions of one outline do.)
TEST_F(RegionBooleanTest, MergeAgreesWithThePlainWalk)
{
    auto frame = [](double h) {
        return region_of_chains({square_pts(-(h + 1), -(h + 1), 2 * (h + 1)), {{-h, -h}, {-h, h}, {h, h}, {h, -h}}});
    };
    auto build = [&](RegionList& in) {
        for (int k = 0; k < 14; ++k)
            in.add(frame(2.0 * k + 1.0).release());
        for (int k = 0; k < 5; ++k)
            in.add(square(4.0 * k + 2.5, -0.25, 0.5).release());  // inside a hole, apart
        in.add(square(6.6, 3.0, 1.0).release());                  // across a frame
        in.add(square(-12.0, -0.5, 1.0).release());               // touches a frame's side
        in.add(square(9.5, 9.5, 3.0).release());                  // across two frames' corners
        in.add(region_of({{20.5, 20.5}, {20.5, 22.5}, {22.5, 22.5}, {22.5, 20.5}}).release());
    };
    RegionList a{path_list_new()};
    RegionList b{path_list_new()};
    build(a);
    build(b);
    RegionList merged{path_regions_merge_list(a.list, nullptr)};
    RegionList plain{merge_by_plain_walk(b.list)};
    EXPECT_EQ(merged.count(), plain.count());
    EXPECT_NEAR(merged.area(), plain.area(), 1e-9);
    EXPECT_EQ(layout_of(merged.list), layout_of(plain.list));
}

// --- preparation ------------------------------------------------------------------------

TEST_F(RegionBooleanTest, ShortEdgesAreDropped)
{
    // A square whose top-right corner is cut by a side shorter than 100 x
    // the base tolerance.
    const double s = 20.0 * path_tol_base();
    RegionPtr r = region_of({{0, 0}, {1, 0}, {1, 1 - s}, {1 - s, 1}, {0, 1}});
    path_chains_drop_short_edges(r.get());
    const auto* c = first_chain(r);
    ASSERT_EQ(c->edges->count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_POINT_NEAR(end_of(edge_at(c, i)), start_of(edge_at(c, (i + 1) % 4)), 1e-12);
    EXPECT_NEAR(path_chain_signed_area(c), 1.0, 1e-9);
}

TEST_F(RegionBooleanTest, OperationsOnRegionsWithShortEdges)
{
    // A short side on A, on B or on both (the preparation lists the edges
    // again after removing it): the operations answer as for the squares.
    const double s = 20.0 * path_tol_base();
    const std::vector<PathPoint> a_cut = {{0, 0}, {1, 0}, {1, 1 - s}, {1 - s, 1}, {0, 1}};
    const std::vector<PathPoint> a_square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<PathPoint> b_cut = {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5 + s, 1.5}, {0.5, 1.5 - s}};
    const std::vector<PathPoint> b_square = {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}};
    struct Case {
        const char* name;
        BoolOp op;
        double area;
    };
    const Case cases[] = {{"union", path_regions_union, 1.75},
                          {"subtract", path_regions_subtract, 0.75},
                          {"intersect", path_regions_intersect, 0.25}};
    for (const Case& c : cases) {
        for (int cut = 1; cut <= 3; ++cut) {
            RegionList out = op_on(c.op, (cut & 1) ? a_cut : a_square, (cut & 2) ? b_cut : b_square);
            EXPECT_EQ(out.count(), 1) << c.name << " " << cut;
            EXPECT_NEAR(out.area(), c.area, 1e-9) << c.name << " " << cut;
        }
    }
}

TEST_F(RegionBooleanTest, VerticesSnapOntoTheOtherRegion)
{
    const double base = path_tol_base();
    struct Case {
        const char* name;
        double offset;
        bool moved;
    };
    const Case cases[] = {{"half the base tolerance away", 0.5 * base, true},
                          {"twice the base tolerance away", 2.0 * base, false}};
    for (const Case& c : cases) {
        RegionPtr a = region_of({{0, 0}, {1 + c.offset, 0}, {1 + c.offset, 1}, {0, 1}});
        RegionPtr b = square(1, -1, 1);  // its vertex (1, 0) is near A's corner
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_region_snap_vertices(p, q, base);
        const auto* chain = first_chain(a);
        const PathPoint corner = end_of(edge_at(chain, 0));
        if (c.moved) {
            EXPECT_DOUBLE_EQ(corner.x, 1.0) << c.name;
            EXPECT_DOUBLE_EQ(corner.y, 0.0) << c.name;
            EXPECT_POINT_NEAR(start_of(edge_at(chain, 1)), corner, 0.0);
        } else {
            EXPECT_DOUBLE_EQ(corner.x, 1.0 + c.offset) << c.name;
        }
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

TEST_F(RegionBooleanTest, NearEndsAreLaidOntoTheOtherChain)
{
    // B's bottom side ends 0.5 x 10 x base short of A's right side.
    const double gap = 0.5 * 10.0 * path_tol_base();
    RegionPtr a = square(0, 0, 2);
    std::vector<PathPoint> pb = {{2 - gap, 0.5}, {1, 0.5}, {1, 1.5}, {2 - gap, 1.5}};
    RegionPtr b = region_of(reversed(pb));
    auto* ca = first_chain(a);
    auto* cb = first_chain(b);
    path_chain_close_gaps_to(cb->edges, ca, 10.0 * path_tol_base());
    int exact = 0;
    for (int i = 0; i < cb->edges->count; ++i) {
        const PathPoint s = start_of(edge_at(cb, i));
        exact += s.x == 2.0;
    }
    EXPECT_EQ(exact, 2);
}

TEST_F(RegionBooleanTest, SplitAnEdgeByARegion)
{
    RegionPtr b = square(1, -1, 1);
    ChainPtr line = polygon({{0, -0.5}, {3, -0.5}}, false);
    PathEdge* e = edge_at(line.get(), 0);
    PathListPtr frags(path_list_new());
    EXPECT_EQ(path_edge_split_by_region(e, b.get(), frags.get()), 3);
    double total = 0.0;
    for (PathNode* n = frags->head; n; n = n->next) {
        auto* f = static_cast<BoolFragment*>(n->data);
        EXPECT_EQ(f->marker, PATH_BOOL_FRAGMENT_MARKER);
        EXPECT_EQ(f->source, e);
        total += path_length(f->path);
        path_bool_fragment_free(f);
    }
    EXPECT_NEAR(total, 3.0, 1e-12);
}

// --- classification and ray casting -----------------------------------------------------

TEST_F(RegionBooleanTest, PointInFragments)
{
    RegionPtr b = square(0, 0, 2);
    BoolFragmentSets* q = path_bool_sets_new(b.get());
    const auto* c = first_chain(b);
    for (int i = 0; i < c->edges->count; ++i)
        path_list_append(i % 2 ? q->all : q->same,
                         path_bool_fragment_new(edge_at(c, i), path_clone(edge_at(c, i)->path)));
    const double near = 5.0 * path_tol_base();
    struct Case {
        const char* name;
        PathPoint p;
        int32_t expected;
    };
    const Case cases[] = {{"centre", {1, 1}, PATH_INSIDE},
                          {"outside", {3, 1}, PATH_OUTSIDE},
                          {"level with a vertex", {-1, 2}, PATH_OUTSIDE},
                          {"inside, level with a vertex", {1, 2 - 1e-3}, PATH_INSIDE},
                          {"on a side", {2, 1}, PATH_ON_BOUNDARY},
                          {"within 10 x base of a side", {2 - near, 1}, PATH_ON_BOUNDARY},
                          {"at a vertex", {0, 0}, PATH_ON_BOUNDARY}};
    for (const Case& k : cases)
        EXPECT_EQ(path_point_in_fragments(q, k.p), k.expected) << k.name;
    path_bool_sets_free(q);
}

TEST_F(RegionBooleanTest, RayCastingGivesUpAfterAFullTurn)
{
    // Segments along every direction the turned ray takes (2.1 degrees
    // apart), away from the point: every pass meets one lying along the ray,
    // so no pass decides. The casting must end, undecided.
    const PathPoint p{0.5, 0.25};
    PathList* paths = path_list_new();
    for (int k = 0; k < 180; ++k) {
        const double a = -0.03665191429188093 * k;
        const PathPoint u{std::cos(a), std::sin(a)};
        path_list_append(paths, path_line_new({p.x + 5 * u.x, p.y + 5 * u.y}, {p.x + 6 * u.x, p.y + 6 * u.y}));
    }
    EXPECT_EQ(path_point_in_paths(paths, p), PATH_UNDECIDED);
    // The same through the fragment sets.
    RegionPtr r = square(50, 50, 1);
    BoolFragmentSets* q = path_bool_sets_new(r.get());
    for (PathNode* n = paths->head; n; n = n->next)
        path_list_append(q->outside, path_bool_fragment_new(nullptr, static_cast<PathObj*>(n->data)));
    path_list_delete(paths);
    EXPECT_EQ(path_point_in_fragments(q, p), PATH_UNDECIDED);
    // Half the fan: once the turned ray has left it, the answer is clean.
    BoolFragmentSets* half = path_bool_sets_new(r.get());
    int k = 0;
    for (PathNode* n = q->outside->head; n && k < 90; n = n->next, ++k)
        path_list_append(half->all,
                         path_bool_fragment_new(nullptr, path_clone(static_cast<BoolFragment*>(n->data)->path)));
    EXPECT_EQ(path_point_in_fragments(half, p), PATH_OUTSIDE);
    path_bool_sets_free(half);
    path_bool_sets_free(q);
}

TEST_F(RegionBooleanTest, ClassifyMatchesThePlainRayCasting)
{
    // The classification finds its candidates through an index; every
    // fragment must land where the plain ray casting over all fragments
    // puts it.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int round = 0; round < 5; ++round) {
        std::vector<PathPoint> pa;
        std::vector<PathPoint> pb;
        for (int i = 0; i < 24; ++i) {
            const double ang = 2 * kPi * i / 24;
            const double ra = 1.0 + 0.3 * u(rng);
            const double rb = 1.0 + 0.3 * u(rng);
            pa.push_back({ra * std::cos(ang), ra * std::sin(ang)});
            pb.push_back({0.4 + rb * std::cos(ang), 0.2 + rb * std::sin(ang)});
        }
        RegionPtr a = region_of(pa);
        RegionPtr b = region_of(pb);
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        std::vector<std::pair<BoolFragment*, int32_t>> expected;
        {
            PathToleranceScope scope;
            path_tol_set(0.01 * scope.saved_base());
            // Each edge of a stretch on its own: all must land with it.
            for (PathNode* n = p->all->head; n; n = n->next) {
                auto* f = static_cast<BoolFragment*>(n->data);
                path_bool_fragment_for_each_edge(f, [&](const BoolFragmentEdge& e) {
                    PathParam t{e.path->start.t + (e.path->end.t - e.path->start.t) * 0.3275471, 0};
                    path_param_normalise_span(e.path, &t);
                    PathPoint m{};
                    path_point_at_param(e.path, t, &m);
                    expected.push_back({f, path_point_in_fragments(q, m)});
                });
            }
        }
        path_bool_classify(p, q);
        for (const auto& [f, r] : expected) {
            const PathList* want = r == PATH_INSIDE ? p->inside : r == PATH_OUTSIDE ? p->outside : nullptr;
            if (want) {
                EXPECT_TRUE(path_list_find(want, f)) << "round " << round;
            }
        }
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

// The classification reads the boxes of the preparation's fragments from
// their paths without asking whether the paths can be read: each must have a
// body and a box that is a number, for whole edges lent as they are and for
// cut pieces alike, from the preparation through both classifications. Pairs
// that cross, touch along an edge, meet at a corner, leave tiny pieces next
// to a cut, or bring arcs and holes.
TEST_F(RegionBooleanTest, PreparedFragmentsHaveReadablePaths)
{
    struct Pair {
        const char* name;
        std::function<RegionPtr()> a;
        std::function<RegionPtr()> b;
    };
    const std::vector<Pair> table = {
        {"crossing squares", [] { return square(0, 0, 1); }, [] { return square(0.5, 0.5, 1); }},
        {"squares sharing an edge", [] { return square(0, 0, 1); }, [] { return square(1, 0, 1); }},
        {"squares meeting at a corner", [] { return square(0, 0, 1); }, [] { return square(1, 1, 1); }},
        {"a cut next to a vertex", [] { return square(0, 0, 1); },
         [] {
             return region_of({{1e-9, -1}, {2, -1}, {2, 2}, {1e-9, 2}});
         }},
        {"a disc over a square",
         [] {
             return RegionPtr(path_region_of_chain(circle_chain({0, 0}, 1.0).release()));
         },
         [] { return square(0, 0, 2); }},
        {"a ring and a bar into its hole",
         [] {
             return region_of_chains({square_pts(0, 0, 10), reversed(square_pts(3, 3, 4))});
         },
         [] {
             return region_of({{4, -1}, {6, -1}, {6, 4}, {4, 4}});
         }},
        {"apart", [] { return square(0, 0, 1); }, [] { return square(5, 5, 1); }},
    };
    auto check = [](const BoolFragmentSets* sets, const std::string& what) {
        int32_t seen = 0;
        for (PathList* l : {sets->all, sets->inside, sets->outside, sets->same, sets->opposite}) {
            for (PathNode* n = path_list_first(l); n; n = n->next) {
                const auto* f = static_cast<const BoolFragment*>(n->data);
                ASSERT_TRUE(f && f->path) << what;
                EXPECT_TRUE(f->in_block) << what;
                EXPECT_NE(f->path->body, nullptr) << what;
                const PathBox& box = f->path->box;
                EXPECT_TRUE(std::isfinite(box.xmin) && std::isfinite(box.ymin) && std::isfinite(box.xmax) &&
                            std::isfinite(box.ymax))
                    << what;
                ++seen;
            }
        }
        EXPECT_GT(seen, 0) << what;
    };
    for (const Pair& c : table) {
        RegionPtr a = c.a();
        RegionPtr b = c.b();
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        check(p, std::string(c.name) + ", prepared");
        check(q, std::string(c.name) + ", prepared");
        path_bool_classify(p, q);
        path_bool_classify(q, p);
        check(p, std::string(c.name) + ", classified");
        check(q, std::string(c.name) + ", classified");
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

// Fragments between two cuts are classified once per run; the runs must
// break at every cut and never run across an edge stored backward, so every
// fragment still lands where its own ray casting puts it. Fine edges, half of
// them read through direction -1, crossed by a second such outline.
TEST_F(RegionBooleanTest, RunsOfFragmentsShareTheirClass)
{
    auto fine_outline = [](const PathPoint& c, double phase) {
        std::vector<Piece> pieces;
        const int n = 240;
        std::vector<PathPoint> pts;
        for (int i = 0; i < n; ++i) {
            const double ang = 2 * kPi * i / n;
            const double r = 1.0 + 0.2 * std::sin(7 * ang + phase);
            pts.push_back({c.x + r * std::cos(ang), c.y + r * std::sin(ang)});
        }
        for (int i = 0; i < n; ++i) {
            const PathPoint& a = pts[static_cast<std::size_t>(i)];
            const PathPoint& b = pts[static_cast<std::size_t>((i + 1) % n)];
            if (i % 3 == 1)
                pieces.push_back(Piece{path_line_new(b, a), -1});
            else
                pieces.push_back(Piece{path_line_new(a, b), 1});
        }
        PathList* chains = path_list_new();
        path_list_append(chains, chain_of(pieces).release());
        return RegionPtr(path_region_new(chains));
    };
    for (double shift : {0.3, 0.55}) {
        RegionPtr a = fine_outline({0, 0}, 0.0);
        RegionPtr b = fine_outline({shift, 0.1}, 1.0);
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        std::vector<std::pair<BoolFragment*, int32_t>> expected;
        int runs = 0;
        {
            PathToleranceScope scope;
            path_tol_set(0.01 * scope.saved_base());
            for (PathNode* n = p->all->head; n; n = n->next) {
                auto* f = static_cast<BoolFragment*>(n->data);
                path_bool_fragment_for_each_edge(f, [&](const BoolFragmentEdge& e) {
                    runs += e.continues ? 0 : 1;
                    PathParam t{e.path->start.t + (e.path->end.t - e.path->start.t) * 0.3275471, 0};
                    path_param_normalise_span(e.path, &t);
                    PathPoint m{};
                    path_point_at_param(e.path, t, &m);
                    expected.push_back({f, path_point_in_fragments(q, m)});
                });
            }
        }
        // Far fewer runs than edges, or nothing was shared.
        EXPECT_LT(runs, static_cast<int>(expected.size()) / 2) << shift;
        path_bool_classify(p, q);
        int inside = 0;
        for (const auto& [f, r] : expected) {
            ASSERT_TRUE(r == PATH_INSIDE || r == PATH_OUTSIDE) << shift;
            inside += r == PATH_INSIDE ? 1 : 0;
            EXPECT_TRUE(path_list_find(r == PATH_INSIDE ? p->inside : p->outside, f)) << shift;
        }
        EXPECT_GT(inside, 0) << shift;
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

// The preparation finds the edges that can cut an edge for whole runs of
// consecutive edges at once. Fine outlines (with a hole: runs that go on from
// one chain into the next) crossed by a small square placed on one edge, at
// the first or last edge of the walk, across the seam of two runs or in a
// short last run: every edge must be cut exactly as a search of the whole
// other region cuts it.
TEST_F(RegionBooleanTest, PreparationCutsEveryEdgeTheOtherRegionCrosses)
{
    struct Case {
        const char* name;
        int vertices;  // of A's outer boundary (its hole has half as many)
        bool hole;
        int chain;       // where B sits: 0 outer boundary, 1 hole
        double at;       // edge of that chain, fraction along it
        double size;     // of B's square
        bool a_crossed;  // B crosses A's boundary (false: B lies inside A, apart from it)
    };
    const Case cases[] = {
        {"middle of the first edge", 96, false, 0, 0.5, 0.01, true},
        {"last edge of a short last run", 97, false, 0, 96.5, 0.01, true},
        {"across the seam of two runs", 96, false, 0, 32.0, 0.02, true},
        {"across the joint that closes the chain", 96, false, 0, 0.0, 0.02, true},
        {"over a run of edges", 200, false, 0, 40.0, 0.3, true},
        {"on the hole, runs across chains", 70, true, 1, 3.5, 0.01, true},
        {"on the hole's last edge", 70, true, 1, 34.5, 0.01, true},
        {"nowhere near", 96, true, 0, 10.5, 0.01, false},
    };
    auto ring = [](int n, double r, bool ccw) {
        std::vector<PathPoint> pts;
        for (int i = 0; i < n; ++i) {
            const double ang = 2 * kPi * i / n * (ccw ? 1 : -1);
            pts.push_back({r * std::cos(ang), r * std::sin(ang)});
        }
        return pts;
    };
    for (const Case& c : cases) {
        std::vector<std::vector<PathPoint>> contours{ring(c.vertices, 1.0, true)};
        if (c.hole)
            contours.push_back(ring(c.vertices / 2, 0.5, false));
        const std::vector<PathPoint>& on = contours[static_cast<std::size_t>(c.chain)];
        const auto k = static_cast<std::size_t>(c.at);
        const PathPoint& p0 = on[k % on.size()];
        const PathPoint& p1 = on[(k + 1) % on.size()];
        const double f = c.at - static_cast<double>(k);
        PathPoint centre{p0.x + f * (p1.x - p0.x), p0.y + f * (p1.y - p0.y)};
        if (!c.a_crossed)
            centre = PathPoint{0.75 * centre.x, 0.75 * centre.y};
        // A square turned a little, its corners well off A's edges.
        std::vector<PathPoint> pb;
        for (int i = 0; i < 4; ++i) {
            const double ang = 0.3 + kPi / 2 * i;
            pb.push_back({centre.x + c.size * std::cos(ang), centre.y + c.size * std::sin(ang)});
        }
        RegionPtr a = region_of_chains(contours);
        RegionPtr b = region_of(pb);
        // The pieces each edge is cut into by a search of the whole region.
        std::vector<std::pair<const PathEdge*, int32_t>> expected;
        int32_t cut = 0;
        for (auto [from, other] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}}) {
            for (PathNode* cn = from->chains->head; cn; cn = cn->next) {
                for (PathNode* en = static_cast<PathChain*>(cn->data)->edges->head; en; en = en->next) {
                    auto* e = static_cast<PathEdge*>(en->data);
                    PathListPtr pieces(path_list_new());
                    const int32_t made = path_edge_split_by_region(e, other, pieces.get());
                    for (PathNode* n = pieces->head; n; n = n->next)
                        path_bool_fragment_free(static_cast<BoolFragment*>(n->data));
                    expected.push_back({e, made});
                    cut += made > 1 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(cut > 0, c.a_crossed) << c.name;
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        for (const auto& [e, made] : expected) {
            int32_t got = 0;
            for (const BoolFragmentSets* sets : {p, q})
                for (PathNode* n = sets->all->head; n; n = n->next)
                    path_bool_fragment_for_each_edge(
                        static_cast<const BoolFragment*>(n->data),
                        [&](const BoolFragmentEdge& piece) { got += piece.source == e ? 1 : 0; });
            EXPECT_EQ(got, made) << c.name;
        }
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

// A whole edge that no cut touches lends its own path to its fragment only
// where a copy would carry the same box, bit for bit; otherwise the fragment
// is a copy with the box of its range.
TEST_F(RegionBooleanTest, WholeEdgesLendTheirPathOnlyWithTheBoxOfACopy)
{
    struct Case {
        const char* name;
        int shape;  // 0 square, 1 square with its lines stored backward, 2 circle of two arcs
        int edge;
        int stale;  // 0 box as made, 1 grown on one side, 2 a zero turned into -0
        bool borrowed;
    };
    const Case cases[] = {
        {"line with its own box", 0, 1, 0, true},    {"line stored backward", 1, 2, 0, true},
        {"arc with its own box", 2, 1, 0, true},     {"line whose box is stale", 0, 1, 1, false},
        {"line whose box holds -0", 0, 0, 2, false}, {"arc whose box is stale", 2, 0, 1, false},
    };
    for (const Case& c : cases) {
        ChainPtr chain = c.shape == 0   ? polygon(square_pts(1.0))
                         : c.shape == 1 ? polygon_reversed_bodies(square_pts(1.0))
                                        : circle_chain({0.5, 0.5}, 0.5);
        PathEdge* e = edge_at(chain.get(), c.edge);
        if (c.stale == 1)
            e->path->box.xmax += 0.25;
        if (c.stale == 2) {
            ASSERT_EQ(e->path->box.ymin, 0.0) << c.name;
            e->path->box.ymin = -0.0;
        }
        RegionPtr a(path_region_of_chain(chain.release()));
        RegionPtr b = square(10, 10, 1);
        PathObjPtr fresh(path_clone(e->path));
        path_update_box(fresh.get());
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        int found = 0;
        for (PathNode* n = p->all->head; n; n = n->next) {
            const auto* f = static_cast<const BoolFragment*>(n->data);
            path_bool_fragment_for_each_edge(f, [&](const BoolFragmentEdge& piece) {
                if (piece.source != e)
                    return;
                ++found;
                EXPECT_EQ(f->borrowed, c.borrowed) << c.name;
                EXPECT_EQ(piece.path == e->path, c.borrowed) << c.name;
                EXPECT_EQ(std::memcmp(&piece.path->box, &fresh->box, sizeof(PathBox)), 0) << c.name;
            });
        }
        EXPECT_EQ(found, 1) << c.name;
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

TEST_F(RegionBooleanTest, UncutEdgesTakeOnePlaceEachInOneRun)
{
    // A closed chain that nothing cuts, of a line, a line stored backward,
    // an arc and a polyline: the edges that may lend their path and those
    // that are copied (the polyline, a stale box) take turns, and every
    // edge (alone or in a stretch) must continue the one before it in one
    // run, in chain order.
    struct Case {
        const char* name;
        int stale;  // edge whose box is grown, -1 none
        std::vector<bool> borrowed;
    };
    const Case cases[] = {{"boxes as made", -1, {true, true, true, false}},
                          {"the line's box stale", 0, {false, true, true, false}},
                          {"the arc's box stale", 2, {true, true, false, false}}};
    for (const Case& c : cases) {
        const PathPoint poly[] = {{0, 1}, {0, 0.5}, {0, 0}};
        std::vector<Piece> pieces = {Piece{path_line_new({0, 0}, {1, 0}), 1}, Piece{path_line_new({1, 1}, {1, 0}), -1},
                                     Piece{path_arc_new_3pt({1, 1}, {0.5, 1.3}, {0, 1}), 1},
                                     Piece{path_poly_from_points(poly, 3), 1}};
        ChainPtr chain = chain_of(pieces);
        if (c.stale >= 0)
            edge_at(chain.get(), c.stale)->path->box.xmax += 0.25;
        std::vector<PathEdge*> edges;
        for (int i = 0; i < 4; ++i)
            edges.push_back(edge_at(chain.get(), i));
        RegionPtr a(path_region_of_chain(chain.release()));
        RegionPtr b = square(10, 10, 1);
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        std::vector<std::pair<const BoolFragment*, BoolFragmentEdge>> made;
        for (PathNode* n = p->all->head; n; n = n->next) {
            const auto* f = static_cast<const BoolFragment*>(n->data);
            path_bool_fragment_for_each_edge(f, [&](const BoolFragmentEdge& e) { made.push_back({f, e}); });
        }
        ASSERT_EQ(made.size(), 4u) << c.name;
        for (int i = 0; i < 4; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            const auto& [f, e] = made[k];
            EXPECT_EQ(e.source, edges[k]) << c.name << " " << i;
            EXPECT_EQ(e.seq, i + 1) << c.name << " " << i;
            EXPECT_EQ(e.continues, i > 0) << c.name << " " << i;
            EXPECT_FALSE(e.flips) << c.name << " " << i;
            EXPECT_EQ(f->borrowed, c.borrowed[k]) << c.name << " " << i;
            EXPECT_EQ(e.path == edges[k]->path, c.borrowed[k]) << c.name << " " << i;
            EXPECT_NEAR(path_length(e.path), path_length(edges[k]->path), 1e-12) << c.name << " " << i;
        }
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

TEST_F(RegionBooleanTest, PreparedFragmentsOutliveEitherSet)
{
    // The prepared fragments of both regions mixed in the lists of one set
    // (as the operations gather the kept ones), the sets freed in either
    // order, and a fragment freed on its own before: every record stays
    // readable while a set holds it, and all memory goes (the sanitizer
    // build checks both).
    struct Case {
        const char* name;
        bool p_first;
        bool mix;
    };
    const Case cases[] = {{"P freed first, mixed", true, true},
                          {"Q freed first, mixed", false, true},
                          {"Q freed first, apart", false, false}};
    for (const Case& c : cases) {
        RegionPtr a = square(0, 0, 2);
        RegionPtr b = square(1, 1, 2);
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        ASSERT_GT(p->all->count, 4) << c.name;
        ASSERT_GT(q->all->count, 4) << c.name;
        // One fragment taken out and freed alone.
        auto* lone = static_cast<BoolFragment*>(q->all->head->data);
        path_list_pop_head(q->all);
        EXPECT_EQ(lone->marker, PATH_BOOL_FRAGMENT_MARKER) << c.name;
        path_bool_fragment_free(lone);
        if (c.mix) {
            PathList* other = c.p_first ? q->all : p->all;
            PathList* into = c.p_first ? p->outside : q->outside;
            while (other->count > 0) {
                path_list_append(into, other->head->data);
                path_list_pop_head(other);
            }
        }
        BoolFragmentSets* first = c.p_first ? p : q;
        BoolFragmentSets* second = c.p_first ? q : p;
        path_bool_sets_free(first);
        for (PathList* l : {second->all, second->outside})
            for (PathNode* n = path_list_first(l); n; n = n->next)
                EXPECT_EQ(static_cast<BoolFragment*>(n->data)->marker, PATH_BOOL_FRAGMENT_MARKER) << c.name;
        path_bool_sets_free(second);
    }
}

TEST_F(RegionBooleanTest, PreparedFragmentsCarryTheWordsOfTheirEdges)
{
    // The operations hand the fragments' paths to the chaining and read no
    // word back afterwards: every fragment must carry its edge's word from
    // the cut on, also where the gap closing or the snapping rebuilt the edge.
    struct Case {
        const char* name;
        int tag_a;  // edge of A tagged (-1: none)
        int tag_b;
        double shift;  // of B's corner; 1e-9 makes the two corners snap
    };
    const Case cases[] = {{"no words", -1, -1, 1.0},
                          {"a word on A", 2, -1, 1.0},
                          {"a word on B", -1, 0, 1.0},
                          {"words on both, snapped corner", 1, 3, 2.0 + 1e-9}};
    for (const Case& c : cases) {
        RegionPtr a = square(0, 0, 2);
        RegionPtr b = square(c.shift, c.shift, 2);
        if (c.tag_a >= 0)
            edge_at(first_chain(a.get()), c.tag_a)->path->tag = 7;
        if (c.tag_b >= 0)
            edge_at(first_chain(b.get()), c.tag_b)->path->tag = 9;
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        path_regions_prepare_boolean(p, q);
        int tagged = 0;
        for (BoolFragmentSets* sets : {p, q}) {
            ASSERT_GT(sets->all->count, 0) << c.name;
            for (PathNode* n = path_list_first(sets->all); n; n = n->next) {
                const auto* f = static_cast<const BoolFragment*>(n->data);
                ASSERT_TRUE(f->path && f->source && f->source->path) << c.name;
                EXPECT_EQ(f->path->tag, f->source->path->tag) << c.name;
                tagged += f->path->tag != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(tagged > 0, c.tag_a >= 0 || c.tag_b >= 0) << c.name;
        path_bool_sets_free(p);
        path_bool_sets_free(q);
    }
}

TEST_F(RegionBooleanTest, CoincidentFragments)
{
    // Two boundary fragments along the same stretch, one each way.
    ChainPtr c1 = polygon({{0, 0}, {2, 0}}, false);
    ChainPtr c2 = polygon({{2, 0}, {0, 0}}, false);
    RegionPtr rq = square(5, 5, 1);
    BoolFragmentSets* q = path_bool_sets_new(rq.get());
    BoolFragment* g = path_bool_fragment_new(edge_at(c2.get(), 0), path_clone(edge_at(c2.get(), 0)->path));
    path_list_append(q->all, g);
    BoolFragment* f = path_bool_fragment_new(edge_at(c1.get(), 0), path_clone(edge_at(c1.get(), 0)->path));
    bool same = true;
    EXPECT_EQ(path_bool_find_coincident(f, q, &same), g);
    EXPECT_FALSE(same);
    // A reversed source edge turns the sense.
    edge_at(c2.get(), 0)->direction = -1;
    EXPECT_EQ(path_bool_find_coincident(f, q, &same), g);
    EXPECT_TRUE(same);
    path_bool_fragment_free(f);
    path_bool_sets_free(q);
}

}  // namespace
