// Offsets of chains and regions: the driver (signs, corner styles, per-edge
// distances, validation), the stages of the chain offset (copies, caps,
// corner splits, per-edge offsets, the distance check), the hits between
// offset pieces and their classification, and the assembly of kept pieces
// into chains and regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionAssemble.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

struct SpecPtr {
    OffsetSpec* options;
    ~SpecPtr() { path_offset_spec_free(options); }
};

// A polygon whose convex corners listed in `round` get fillets of radius r.
ChainPtr filleted(const std::vector<PathPoint>& pts, const std::vector<int>& round, double r)
{
    const std::size_t n = pts.size();
    std::vector<PathPoint> in(n);
    std::vector<PathPoint> out(n);
    std::vector<double> bulge(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        in[i] = out[i] = pts[i];
        if (std::find(round.begin(), round.end(), static_cast<int>(i)) == round.end())
            continue;
        const PathPoint& a = pts[(i + n - 1) % n];
        const PathPoint& v = pts[i];
        const PathPoint& b = pts[(i + 1) % n];
        PathPoint u{v.x - a.x, v.y - a.y};
        PathPoint w{b.x - v.x, b.y - v.y};
        const double lu = std::hypot(u.x, u.y);
        const double lw = std::hypot(w.x, w.y);
        u = {u.x / lu, u.y / lu};
        w = {w.x / lw, w.y / lw};
        const double turn = std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
        const double t = r * std::tan(std::fabs(turn) / 2.0);
        in[i] = {v.x - t * u.x, v.y - t * u.y};
        out[i] = {v.x + t * w.x, v.y + t * w.y};
        bulge[i] = std::tan(turn / 4.0);
    }
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < n; ++i) {
        if (bulge[i] != 0.0)
            pieces.push_back(Piece{path_arc_new_bulge(in[i], out[i], bulge[i]), 1});
        pieces.push_back(Piece{path_line_new(out[i], in[(i + 1) % n]), 1});
    }
    return chain_of(pieces);
}

// Every edge of every result chain lies at |d| from the source chain:
// checked at interior samples of each edge.
void expect_at_distance(const PathChain* source, const PathChain* result, double d, const char* name)
{
    for (PathNode* n = result->edges->head; n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        for (double f : {0.2, 0.5, 0.8}) {
            PathParam t{e->path->start.t + f * (e->path->end.t - e->path->start.t), 0};
            path_param_normalise_span(e->path, &t);
            PathPoint p{};
            ASSERT_TRUE(path_point_at_param(e->path, t, &p));
            PathPoint foot{};
            ASSERT_TRUE(path_chain_nearest_point(source, p, true, nullptr, &foot));
            EXPECT_NEAR(std::hypot(p.x - foot.x, p.y - foot.y), std::fabs(d), 1e-7)
                << name << " at (" << p.x << ", " << p.y << ")";
        }
    }
}

int32_t count_kind(const PathChain* c, int32_t kind)
{
    int32_t k = 0;
    for (PathNode* n = c->edges->head; n; n = n->next)
        k += static_cast<const PathEdge*>(n->data)->path->kind == kind;
    return k;
}

// The hits of a chain's list, each as its parameter, point, flags, the
// positions of its edge and its partner's edge, and the partner's parameter.
std::vector<std::vector<double>> hit_rows(const PathChain* c)
{
    std::vector<std::vector<double>> out;
    for (PathNode* n = path_list_first(c->hits); n; n = n->next) {
        const auto* h = static_cast<const EdgeHit*>(n->data);
        std::vector<double> row{h->param.t, h->point.x, h->point.y, static_cast<double>(h->flags)};
        for (int i = 0; i < c->edges->count; ++i) {
            if (edge_at(c, i) == h->edge)
                row.push_back(i);
            if (h->partner && edge_at(c, i) == h->partner->edge)
                row.push_back(-1.0 - i);
        }
        if (h->partner)
            row.push_back(h->partner->param.t);
        out.push_back(row);
    }
    return out;
}

class RegionOffsetTest : public PathFixture {};

// --- the driver ---------------------------------------------------------------------------

TEST_F(RegionOffsetTest, SquareOffsetsAndCornerStyles)
{
    struct Case {
        const char* name;
        double d;
        int32_t mode;  // -1: no options
        double area;
    };
    const double bevel = 4.0 * (2.0 * std::sqrt(2.0) - 2.0);
    const Case cases[] = {{"outward, round", 1.0, -1, 140.0 + kPi},
                          {"outward, round (options)", 1.0, 0, 140.0 + kPi},
                          {"inward", -1.0, -1, 64.0},
                          {"outward, sharp", 1.0, 1, 144.0},
                          {"outward, bevelled", 1.0, 2, 140.0 + bevel},
                          {"inward, sharp", -1.0, 1, 64.0}};
    for (const Case& c : cases) {
        RegionPtr r = region_of(square_pts(10));
        SpecPtr options{c.mode >= 0 ? path_offset_spec_set_mode(nullptr, c.mode) : nullptr};
        RegionList out{path_region_offset(r.get(), c.d, options.options, nullptr)};
        ASSERT_EQ(out.count(), 1) << c.name;
        EXPECT_NEAR(out.area(), c.area, 1e-9) << c.name;
        const PathChain* res = first_chain(out.at(0));
        EXPECT_TRUE(res->closed) << c.name;
        EXPECT_EQ(path_chain_orientation(res), 0) << c.name;  // counter-clockwise kept
        if (c.mode <= 0) {
            expect_at_distance(first_chain(r), res, c.d, c.name);
        }
    }
}

TEST_F(RegionOffsetTest, ClockwiseSquareKeepsItsDirection)
{
    // A positive distance lies right of the chain: inside a clockwise one.
    RegionPtr r = region_of(reversed(square_pts(10)));
    RegionList in{path_region_offset(r.get(), 1.0, nullptr, nullptr)};
    ChainList out{path_chain_offset(first_chain(r), 1.0, nullptr, nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(path_chain_signed_area(out.at(0)), -64.0, 1e-9);
    ChainList grown{path_chain_offset(first_chain(r), -1.0, nullptr, nullptr)};
    ASSERT_EQ(grown.count(), 1);
    EXPECT_NEAR(path_chain_signed_area(grown.at(0)), -(140.0 + kPi), 1e-9);
    EXPECT_EQ(grown.at(0)->origin, first_chain(r));
}

TEST_F(RegionOffsetTest, ZeroDistanceCopies)
{
    RegionPtr r = region_of(square_pts(3));
    ChainList out{path_chain_offset(first_chain(r), 0.0, nullptr, nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_NE(out.at(0), first_chain(r));
    EXPECT_NEAR(path_chain_signed_area(out.at(0)), 9.0, 1e-12);
    EXPECT_EQ(path_chain_offset(nullptr, 1.0, nullptr, nullptr), nullptr);
    RegionList none{path_region_offset(nullptr, 1.0, nullptr, nullptr)};
    EXPECT_EQ(none.count(), 0);
}

TEST_F(RegionOffsetTest, LShapeInwardPastItsFillets)
{
    // The convex corners are rounded with radius 0.5; offsetting inward by
    // 1 makes their offsets vanish, and the pieces must still close.
    const std::vector<PathPoint> l = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    ChainPtr src = filleted(l, {0, 1, 2, 4, 5}, 0.5);
    RegionPtr r(path_region_of_chain(filleted(l, {0, 1, 2, 4, 5}, 0.5).release()));
    RegionList out{path_region_offset(r.get(), -1.0, nullptr, nullptr)};
    ASSERT_EQ(out.count(), 1);
    ASSERT_EQ(out.at(0)->chains->count, 1);
    const PathChain* res = first_chain(out.at(0));
    EXPECT_TRUE(res->closed);
    EXPECT_EQ(path_chain_orientation(res), 0);
    expect_at_distance(src.get(), res, 1.0, "L inward");
    // The fillets are smaller than the distance, so the inner L is that of
    // the sharp L: arms of width 2, the reflex corner rounded with radius 1.
    EXPECT_NEAR(path_chain_signed_area(res), 29.0 - kPi / 4.0, 1e-9);
}

TEST_F(RegionOffsetTest, SwallowTailOfANotchIsCut)
{
    const std::vector<PathPoint> notch = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 8}, {4, 10}, {0, 10}};
    RegionPtr r = region_of(notch);
    ChainPtr src = polygon(notch);
    for (double d : {1.0, 3.0}) {
        RegionList out{path_region_offset(r.get(), d, nullptr, nullptr)};
        ASSERT_EQ(out.count(), 1) << d;
        ASSERT_EQ(out.at(0)->chains->count, 1) << d;
        expect_at_distance(src.get(), first_chain(out.at(0)), d, "notch");
    }
}

TEST_F(RegionOffsetTest, ClosedSourcesNeverGiveOpenResults)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> rad(0.4, 1.0);
    std::uniform_real_distribution<double> dist(-0.6, 0.6);
    for (int i = 0; i < 30; ++i) {
        std::vector<PathPoint> pts;
        for (int k = 0; k < 12; ++k) {
            const double a = 2 * kPi * k / 12;
            const double rr = rad(rng);
            pts.push_back({rr * std::cos(a), rr * std::sin(a)});
        }
        RegionPtr r = region_of(pts);
        const double d = dist(rng);
        RegionList out{path_region_offset(r.get(), d, nullptr, nullptr)};
        for (int k = 0; k < out.count(); ++k)
            for (PathNode* n = out.at(k)->chains->head; n; n = n->next)
                EXPECT_TRUE(static_cast<PathChain*>(n->data)->closed) << "case " << i << " d " << d;
    }
}

// Inward offsets near the deepest point of a shape, where GEOS 3.11 goes
// wrong: it gives nothing for the convex hexagon below already at a distance
// of 0.2, and keeps a sliver of the pentagon past its deepest point (0.4842,
// found by sampling). The inward offset of a convex polygon is the
// intersection of its edges' half-planes moved in by the distance: clipped
// here from a large square as an independent reference.
TEST_F(RegionOffsetTest, InwardOffsetsNearTheDeepestPoint)
{
    auto clipped_area = [](const std::vector<PathPoint>& poly, double d) {
        std::vector<PathPoint> cell{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
        for (std::size_t i = 0; i < poly.size() && !cell.empty(); ++i) {
            const PathPoint& a = poly[i];
            const PathPoint& b = poly[(i + 1) % poly.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Kept: left of the edge (counter-clockwise polygon) by at least d.
            auto depth = [&](const PathPoint& q) {
                return ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / len - d;
            };
            std::vector<PathPoint> next;
            for (std::size_t k = 0; k < cell.size(); ++k) {
                const PathPoint& p = cell[k];
                const PathPoint& q = cell[(k + 1) % cell.size()];
                const double dp = depth(p);
                const double dq = depth(q);
                if (dp >= 0)
                    next.push_back(p);
                if ((dp >= 0) != (dq >= 0)) {
                    const double t = dp / (dp - dq);
                    next.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
                }
            }
            cell.swap(next);
        }
        double area = 0;
        for (std::size_t k = 0; k < cell.size(); ++k) {
            const PathPoint& p = cell[k];
            const PathPoint& q = cell[(k + 1) % cell.size()];
            area += p.x * q.y - q.x * p.y;
        }
        return area / 2;
    };
    const std::vector<PathPoint> hexagon{
        {0.12930384870595885, 0.75403404445256628},   {0.062585112548564234, 0.7551702237055381},
        {-0.54792614523618544, -0.35010723256881709}, {-0.43304203256522972, -0.51999142304578416},
        {0.68322908421323603, -0.65308376236111443},  {0.76073394564094887, -0.55624731672406991}};
    for (double d : {0.05, 0.2, 0.3, 0.383152, 0.43, 0.45, 0.5}) {
        RegionPtr r = region_of(hexagon);
        RegionList out{path_region_offset(r.get(), -d, nullptr, nullptr)};
        const double want = clipped_area(hexagon, d);
        EXPECT_NEAR(out.area(), want, 1e-9) << "d " << d;
        EXPECT_EQ(out.count(), want > 1e-9 ? 1 : 0) << "d " << d;
    }
    const std::vector<PathPoint> pentagon{{0.72543429226738831, 0.247841449972136},
                                          {0.21452298876457948, 0.75303286597600461},
                                          {0.19975224781551676, 0.73001892295935034},
                                          {-0.80147549039997668, 0.13056979601945731},
                                          {-0.048589039183195765, -0.77013352442932925}};
    for (double d : {0.45, 0.47, 0.5, 0.691}) {
        RegionPtr r = region_of(pentagon);
        RegionList out{path_region_offset(r.get(), -d, nullptr, nullptr)};
        EXPECT_EQ(out.count(), d < 0.4842 ? 1 : 0) << "d " << d;
        EXPECT_EQ(out.area() > 0.0, d < 0.4842) << "d " << d;
    }
}

TEST_F(RegionOffsetTest, RegionWithAHole)
{
    // A 10 x 10 square with a 4 x 4 hole: growing shrinks the hole, and
    // shrinking far enough lets the hole meet the outline.
    auto make = [] {
        PathList* chains = path_list_new();
        path_list_append(chains, polygon(square_pts(10)).release());
        path_list_append(chains, polygon(reversed({{3, 3}, {7, 3}, {7, 7}, {3, 7}})).release());
        return RegionPtr(path_region_new(chains));
    };
    {
        RegionPtr r = make();
        RegionList out{path_region_offset(r.get(), 1.0, nullptr, nullptr)};
        ASSERT_EQ(out.count(), 1);
        ASSERT_EQ(out.at(0)->chains->count, 2);
        EXPECT_NEAR(out.area(), 140.0 + kPi - 4.0, 1e-9);
    }
    {
        RegionPtr r = make();
        RegionList out{path_region_offset(r.get(), -1.0, nullptr, nullptr)};
        ASSERT_EQ(out.count(), 1);
        ASSERT_EQ(out.at(0)->chains->count, 2);
        EXPECT_NEAR(out.area(), 64.0 - (16.0 + 16.0 + kPi), 1e-9);
    }
    {
        // Shrunk by 1.4 the outline still encloses the grown hole: a frame.
        RegionPtr r = make();
        RegionList out{path_region_offset(r.get(), -1.4, nullptr, nullptr)};
        ASSERT_EQ(out.count(), 1);
        ASSERT_EQ(out.at(0)->chains->count, 2);
        EXPECT_NEAR(out.area(), 7.2 * 7.2 - (16.0 + 16.0 * 1.4 + kPi * 1.4 * 1.4), 1e-9);
    }
    {
        // Shrunk by 1.6 the outline crosses the grown hole: four corner
        // pieces are left, each the corner square of side 1.4 outside the
        // hole's corner arc of radius 1.6.
        RegionPtr r = make();
        RegionList out{path_region_offset(r.get(), -1.6, nullptr, nullptr)};
        ASSERT_EQ(out.count(), 4);
        const double a = 1.6;
        const double s = 1.4;
        const double u0 = std::sqrt(a * a - s * s);
        auto prim = [a](double u) { return 0.5 * (u * std::sqrt(a * a - u * u) + a * a * std::asin(u / a)); };
        const double inside = s * u0 + prim(s) - prim(u0);
        EXPECT_NEAR(out.area(), 4.0 * (s * s - inside), 1e-9);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(path_chain_orientation(first_chain(out.at(i))), 0);
    }
    {
        // Shrunk by 2.5 nothing is left.
        RegionPtr r = make();
        RegionList out{path_region_offset(r.get(), -2.5, nullptr, nullptr)};
        EXPECT_EQ(out.count(), 0);
    }
}

TEST_F(RegionOffsetTest, OpenChains)
{
    // An open line offset by d gives the line moved to its right (the caps
    // only bound the pieces), returned as a single-chain region.
    RegionPtr r(path_region_of_chain(polygon({{0, 0}, {4, 0}}, false).release()));
    RegionList out{path_region_offset(r.get(), 1.0, nullptr, nullptr)};
    ASSERT_EQ(out.count(), 1);
    const PathChain* c = first_chain(out.at(0));
    EXPECT_FALSE(c->closed);
    EXPECT_POINT_NEAR(start_of(edge_at(c, 0)), (PathPoint{0, -1}), 1e-12);
    PathPoint e{};
    path_chain_end_point(c, &e);
    EXPECT_POINT_NEAR(e, (PathPoint{4, -1}), 1e-12);
    // To the left with a negative distance, in the line's own direction.
    RegionPtr r2(path_region_of_chain(polygon({{0, 0}, {4, 0}, {4, 3}}, false).release()));
    RegionList left{path_region_offset(r2.get(), -1.0, nullptr, nullptr)};
    ASSERT_EQ(left.count(), 1);
    const PathChain* l = first_chain(left.at(0));
    EXPECT_POINT_NEAR(start_of(edge_at(l, 0)), (PathPoint{0, 1}), 1e-12);
    PathPoint le{};
    path_chain_end_point(l, &le);
    EXPECT_POINT_NEAR(le, (PathPoint{3, 3}), 1e-12);
}

TEST_F(RegionOffsetTest, PerEdgeDistances)
{
    // The bottom side of a 10 x 10 square moves out by 2, the others by 1.
    // Where the distances differ, the smaller offset is extended straight
    // and a corner of the smaller radius bridges to the larger one.
    struct Case {
        const char* name;
        int32_t mode;
        double area;
    };
    const Case cases[] = {{"round", 0, 152.0 + kPi}, {"sharp", 1, 156.0}};
    for (const Case& c : cases) {
        RegionPtr r = region_of(square_pts(10));
        PathChain* chain = first_chain(r);
        SpecPtr options{path_offset_spec_set_mode(nullptr, c.mode)};
        options.options->distances = path_list_new();
        ASSERT_TRUE(path_offset_spec_add(edge_at(chain, 0), nullptr, 2.0, options.options->distances));
        RegionList out{path_region_offset(r.get(), 1.0, options.options, nullptr)};
        ASSERT_EQ(out.count(), 1) << c.name;
        EXPECT_NEAR(out.area(), c.area, 1e-9) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ(count_kind(first_chain(out.at(0)), PATH_ARC), 0) << c.name;
        }
        // Inward the same way: the bottom side comes in by 2.
        RegionPtr r2 = region_of(square_pts(10));
        SpecPtr spec2{path_offset_spec_set_mode(nullptr, c.mode)};
        spec2.options->distances = path_list_new();
        path_offset_spec_add(edge_at(first_chain(r2), 0), nullptr, 2.0, spec2.options->distances);
        RegionList in{path_region_offset(r2.get(), -1.0, spec2.options, nullptr)};
        ASSERT_EQ(in.count(), 1) << c.name;
        EXPECT_NEAR(in.area(), 8.0 * 7.0, 1e-9) << c.name;
    }
}

TEST_F(RegionOffsetTest, JoinPiecesOfDifferentDistances)
{
    // A: the bottom side offset by 1, B: the right side offset by 2.
    struct Case {
        const char* name;
        int32_t mode;
        int32_t a_edges;
        int32_t a_arcs;
    };
    const Case cases[] = {{"round", 0, 3, 1}, {"sharp", 1, 4, 0}, {"bevelled", 2, 5, 0}};
    for (const Case& c : cases) {
        ChainPtr a = polygon({{0, -1}, {10, -1}}, false);
        ChainPtr b = polygon({{12, 0}, {12, 10}}, false);
        SpecPtr options{path_offset_spec_set_mode(nullptr, c.mode)};
        path_offset_join_pieces(a.get(), b.get(), 1.0, 2.0, options.options);
        EXPECT_EQ(a->edges->count, c.a_edges) << c.name;
        EXPECT_EQ(count_kind(a.get(), PATH_ARC), c.a_arcs) << c.name;
        EXPECT_EQ(b->edges->count, 1) << c.name;
        PathPoint e{};
        path_chain_end_point(a.get(), &e);
        EXPECT_POINT_NEAR(e, (PathPoint{12, 0}), 1e-12);
        // The straight extension of A by 1.
        EXPECT_POINT_NEAR(end_of(edge_at(a.get(), 1)), (PathPoint{11, -1}), 1e-12);
    }
    // Equal distances, or ends that already meet: nothing to do.
    ChainPtr a = polygon({{0, -1}, {10, -1}}, false);
    ChainPtr b = polygon({{11, 0}, {11, 10}}, false);
    path_offset_join_pieces(a.get(), b.get(), 1.0, 1.0, nullptr);
    EXPECT_EQ(a->edges->count, 1);
}

TEST_F(RegionOffsetTest, DistanceLookups)
{
    PathListPtr list(path_list_new());
    int key1 = 0;
    int key2 = 0;
    path_edge_distance_add(list.get(), &key1, nullptr, -3.0);
    path_edge_distance_add(list.get(), &key2, nullptr, 1.5);
    double d = 0.0;
    EXPECT_TRUE(path_offset_distance_in_list(list.get(), &key1, 2.0, &d));
    EXPECT_EQ(d, 3.0);  // the entry's size, the default's sign
    EXPECT_TRUE(path_offset_distance_in_list(list.get(), &key1, -2.0, &d));
    EXPECT_EQ(d, -3.0);
    EXPECT_TRUE(path_offset_distance_in_list(list.get(), &key1, 0.0, &d));
    EXPECT_EQ(d, -3.0);  // as stored when the default is 0
    EXPECT_FALSE(path_offset_distance_in_list(list.get(), &d, 2.0, &d));
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(path_offset_max_in_list(1.0, list.get()), 3.0);
    EXPECT_EQ(path_offset_max_in_list(-1.0, list.get()), -3.0);
    EXPECT_EQ(path_offset_max_in_list(0.0, list.get()), -3.0);
    EXPECT_EQ(path_offset_max_in_list(5.0, list.get()), 5.0);
    EXPECT_EQ(path_offset_max_in_list(2.0, nullptr), 2.0);
    for (PathNode* n = list->head; n; n = n->next)
        path_mem_free(n->data);
    EXPECT_EQ(path_offset_max_distance(-2.0, nullptr), -2.0);
}

// --- stages of the chain offset ---------------------------------------------------------

TEST_F(RegionOffsetTest, OpenLineGetsCapsAndHalfCircles)
{
    ChainPtr line = polygon({{0, 0}, {4, 0}}, false);
    PathListPtr co(path_list_new());
    PathListPtr po(path_list_new());
    PathList* copies = path_offset_copy_edges(line.get(), 1.0, nullptr, co.get());
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->count, 3);
    const auto* cap0 = static_cast<const PathEdge*>(copies->head->data);
    const auto* cap1 = static_cast<const PathEdge*>(copies->tail->data);
    EXPECT_EQ(cap0->flags & PATH_EDGE_CAP, PATH_EDGE_CAP);
    EXPECT_EQ(cap1->flags & PATH_EDGE_CAP, PATH_EDGE_CAP);
    EXPECT_EQ(cap0->path->kind, PATH_CORNER);
    PathList* pieces = path_offset_split_at_corners(line.get(), copies, 1.0, co.get(), po.get());
    ASSERT_TRUE(pieces);
    ChainList offs{path_offset_chains(pieces, 1.0, nullptr, po.get())};
    ASSERT_EQ(offs.count(), 1);
    const PathChain* c = offs.at(0);
    ASSERT_EQ(c->edges->count, 3);
    // Half circle, the moved line, half circle: from left of the start
    // round the back to the right side, along, and round the front.
    EXPECT_EQ(edge_at(c, 0)->path->kind, PATH_ARC);
    EXPECT_EQ(edge_at(c, 1)->path->kind, PATH_LINE);
    EXPECT_EQ(edge_at(c, 2)->path->kind, PATH_ARC);
    EXPECT_POINT_NEAR(start_of(edge_at(c, 0)), (PathPoint{0, 1}), 1e-12);
    EXPECT_POINT_NEAR(start_of(edge_at(c, 1)), (PathPoint{0, -1}), 1e-12);
    EXPECT_POINT_NEAR(end_of(edge_at(c, 2)), (PathPoint{4, 1}), 1e-12);
}

TEST_F(RegionOffsetTest, OffsetPiecesAreTheOffsetsOfTheirEdges)
{
    // The offset of the pieces reuses the records of line edges that name
    // their source: every edge must come out as path_offset_edge makes it
    // from the piece's edge (then the gap repair), to the last bit, for
    // lines in either direction, over part of their body or a longer range,
    // tagged and flagged, beside corners and lines without a source.
    ChainPtr input = polygon({{0, 0}, {4, 0}, {4, 4}}, false);
    struct PieceEdge {
        PathPoint a, b;     // line ends (a corner at a when `corner`)
        int32_t direction;  // of the edge
        double t0, t1;      // parameter range of a line
        bool sourced;       // names an input edge as its source
        bool corner;        // a corner edge turning from (1, 0) to (0, 1)
    };
    struct Case {
        const char* name;
        double distance;
        std::vector<std::vector<PieceEdge>> pieces;
    };
    const Case cases[] = {
        {"one line", 1.0, {{{{0, 0}, {4, 0}, 1, 0.0, 1.0, true, false}}}},
        {"reversed line",
         0.5,
         {{{{4, 0}, {0, 0}, -1, 0.0, 1.0, true, false}, {{0, 0}, {0, 3}, -1, 0.0, 1.0, true, false}}}},
        {"line over part of its body and a long range",
         2.0,
         {{{{0, 0}, {8, 0}, 1, 0.0, 0.5, true, false}, {{4, 0}, {4, 2}, 1, 0.0, 2.0, true, false}}}},
        {"corner between lines",
         1.0,
         {{{{0, 0}, {4, 0}, 1, 0.0, 1.0, true, false},
           {{4, 0}, {0, 0}, 1, 0.0, 1.0, false, true},
           {{4, 0}, {4, 4}, 1, 0.0, 1.0, true, false}}}},
        {"line without a source", 1.0, {{{{0, 0}, {4, 0}, 1, 0.0, 1.0, false, false}}}},
        {"almost tangent lines with a gap to repair",
         1.0,
         {{{{0, 0}, {4, 0}, 1, 0.0, 1.0, true, false}, {{4, 0}, {8, 4e-4}, 1, 0.0, 1.0, true, false}},
          {{{8, 4e-4}, {12, 1e-3}, 1, 0.0, 1.0, true, false}}}},
    };
    auto make_pieces = [&](const Case& k) {
        PathList* pieces = path_list_new();
        int32_t i = 0;
        for (const auto& piece_edges : k.pieces) {
            PathList* edges = path_list_new();
            for (const PieceEdge& pe : piece_edges) {
                PathObj* path = pe.corner ? path_corner_new(pe.a, {1, 0}, {0, 1}) : path_line_new(pe.a, pe.b);
                if (!pe.corner) {
                    path->start = PathParam{pe.t0, 0};
                    path->end = PathParam{pe.t1, 0};
                    path_update_box(path);
                }
                path->tag = static_cast<uint32_t>(10 + i);
                PathEdge* e = path_edge_new(nullptr, path, pe.direction);
                e->source = pe.sourced ? edge_at(input.get(), i % 2) : nullptr;
                e->flags = (i % 2) ? PATH_EDGE_SIDE_1 : 0;
                e->convexity = (i % 3) ? PATH_CORNER_TANGENT : PATH_CORNER_CONVEX;
                path_list_append(edges, e);
                ++i;
            }
            PathChain* piece = path_chain_new(nullptr, edges);
            for (PathNode* n = edges->head; n; n = n->next)
                static_cast<PathEdge*>(n->data)->chain = piece;
            path_list_append(pieces, piece);
        }
        return pieces;
    };
    for (const Case& k : cases) {
        // Edge by edge from a second set of the same pieces.
        PathList* twins = make_pieces(k);
        ChainList expected{path_list_new()};
        for (PathNode* n = twins->head; n; n = n->next) {
            auto* piece = static_cast<PathChain*>(n->data);
            PathList* fresh = path_list_new();
            for (PathNode* en = piece->edges->head; en; en = en->next)
                ASSERT_TRUE(path_offset_edge(static_cast<const PathEdge*>(en->data), k.distance, nullptr, fresh))
                    << k.name;
            PathChain* chain = path_chain_new(nullptr, fresh);
            for (PathNode* en = fresh->head; en; en = en->next)
                static_cast<PathEdge*>(en->data)->chain = chain;
            expected.add(chain);
        }
        path_chains_gap_repair(expected.list, k.distance * 0.000174532925199433);
        ChainList got{path_offset_chains(make_pieces(k), k.distance, nullptr, nullptr)};
        ASSERT_EQ(got.count(), expected.count()) << k.name;
        for (int c = 0; c < got.count(); ++c) {
            const PathList* ge = got.at(c)->edges;
            const PathList* ee = expected.at(c)->edges;
            ASSERT_EQ(ge->count, ee->count) << k.name;
            for (PathNode *g = ge->head, *e = ee->head; g && e; g = g->next, e = e->next) {
                const auto* a = static_cast<const PathEdge*>(g->data);
                const auto* b = static_cast<const PathEdge*>(e->data);
                EXPECT_EQ(a->direction, b->direction) << k.name;
                EXPECT_EQ(a->flags, b->flags) << k.name;
                EXPECT_EQ(a->convexity, b->convexity) << k.name;
                // A source-less piece edge is named by the new edge, so the
                // two sets name different records then.
                EXPECT_TRUE(a->source && b->source) << k.name;
                if (a->source == edge_at(input.get(), 0) || a->source == edge_at(input.get(), 1)) {
                    EXPECT_EQ(a->source, b->source) << k.name;
                }
                ASSERT_EQ(a->path->kind, b->path->kind) << k.name;
                EXPECT_EQ(a->path->tag, b->path->tag) << k.name;
                auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
                EXPECT_TRUE(same(a->path->start.t, b->path->start.t) && a->path->start.span == b->path->start.span)
                    << k.name;
                EXPECT_TRUE(same(a->path->end.t, b->path->end.t) && a->path->end.span == b->path->end.span) << k.name;
                EXPECT_TRUE(same(a->path->box, b->path->box)) << k.name;
                if (a->path->kind == PATH_LINE) {
                    EXPECT_TRUE(same(*path_line_body_of(a->path), *path_line_body_of(b->path))) << k.name;
                }
            }
        }
        path_list_free(twins, path_chain_free);
    }
}

TEST_F(RegionOffsetTest, ConcaveCornerSplitsThePieces)
{
    // An L run: a right turn (concave for an offset to the right) between
    // the two sides, then a left turn.
    ChainPtr run = polygon({{0, 0}, {4, 0}, {4, -4}, {8, -4}}, false);
    PathListPtr co(path_list_new());
    PathListPtr po(path_list_new());
    PathList* copies = path_offset_copy_edges(run.get(), 1.0, nullptr, co.get());
    ChainList pieces{path_offset_split_at_corners(run.get(), copies, 1.0, co.get(), po.get())};
    ASSERT_EQ(pieces.count(), 2);
    // The first piece: start cap and the first side; the second the rest,
    // with a corner edge at the left turn.
    EXPECT_EQ(pieces.at(0)->edges->count, 2);
    EXPECT_EQ(pieces.at(1)->edges->count, 4);
    EXPECT_EQ(edge_at(pieces.at(0), 1)->convexity, PATH_CORNER_CONCAVE);
    EXPECT_EQ(pieces.at(0)->origin, run.get());
}

TEST_F(RegionOffsetTest, DifferentDistancesAreNeverJoinedByACorner)
{
    RegionPtr r = region_of(square_pts(10));
    PathChain* chain = first_chain(r);
    PathListPtr overrides(path_list_new());
    path_edge_distance_add(overrides.get(), edge_at(chain, 1), nullptr, 2.0);
    PathListPtr co(path_list_new());
    PathListPtr po(path_list_new());
    PathList* copies = path_offset_copy_edges(chain, 1.0, overrides.get(), co.get());
    EXPECT_EQ(co->count, 1);
    ChainList pieces{path_offset_split_at_corners(chain, copies, 1.0, co.get(), po.get())};
    // Split before and after the side with its own distance.
    ASSERT_EQ(pieces.count(), 3);
    EXPECT_EQ(pieces.at(1)->edges->count, 1);
    EXPECT_EQ(edge_at(pieces.at(1), 0)->path->kind, PATH_LINE);
    double d = 0.0;
    EXPECT_TRUE(path_offset_distance_in_list(po.get(), pieces.at(1), 1.0, &d));
    EXPECT_EQ(d, 2.0);
    for (PathList* l : {overrides.get(), co.get(), po.get()})
        for (PathNode* n = l->head; n; n = n->next)
            path_mem_free(n->data);
}

TEST_F(RegionOffsetTest, CornerPolygons)
{
    // A quarter arc bulging to the lower right from (10, -1) to (11, 0).
    PathObjPtr quarter(path_arc_new_bulge({10, -1}, {11, 0}, std::tan(kPi / 8.0)));
    PathPoint pts[4];
    ASSERT_EQ(path_arc_corner_points(quarter.get(), 3, pts), 3);
    EXPECT_POINT_NEAR(pts[1], (PathPoint{11, -1}), 1e-12);
    ASSERT_EQ(path_arc_corner_points(quarter.get(), 4, pts), 4);
    EXPECT_NEAR(pts[1].y, -1.0, 1e-12);
    EXPECT_NEAR(pts[2].x, 11.0, 1e-12);
    // Half a turn cannot have a sharp corner: the bevel comes instead.
    PathObjPtr half(path_arc_new_bulge({0, 0}, {2, 0}, 1.0));
    EXPECT_EQ(path_arc_corner_points(half.get(), 3, pts), 4);
    PathObjPtr line(path_line_new({0, 0}, {1, 0}));
    EXPECT_EQ(path_arc_corner_points(line.get(), 3, pts), 0);
}

TEST_F(RegionOffsetTest, SquareCornerStylesAtTheEdgeLevel)
{
    struct Case {
        const char* name;
        int32_t mode;
        int32_t lines;
        int32_t arcs;
    };
    const Case cases[] = {{"round", 0, 4, 4}, {"sharp", 1, 12, 0}, {"bevelled", 2, 16, 0}};
    for (const Case& c : cases) {
        RegionPtr r = region_of(square_pts(10));
        SpecPtr options{path_offset_spec_set_mode(nullptr, c.mode)};
        ChainList out{path_chain_offset(first_chain(r), 1.0, options.options, nullptr)};
        ASSERT_EQ(out.count(), 1) << c.name;
        EXPECT_EQ(count_kind(out.at(0), PATH_LINE), c.lines) << c.name;
        EXPECT_EQ(count_kind(out.at(0), PATH_ARC), c.arcs) << c.name;
    }
}

TEST_F(RegionOffsetTest, DistanceCheck)
{
    ChainPtr sq = polygon(square_pts(10));
    struct Case {
        const char* name;
        PathPoint p;
        bool ok;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {{"beside a side", {5, -1}, true},
                          {"beside a side, too far", {5, -1.5}, false},
                          {"beside a side, on the wrong side", {5, 1}, false},
                          {"round a corner", {10 + s, -s}, true},
                          {"round a corner, too near", {10.5, -0.5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(path_offset_distance_ok(sq.get(), 1.0, nullptr, c.p), c.ok) << c.name;
}

// A wavy ring of `count` vertices about the origin, radius 5 with `lobes`
// waves of `wave`, each vertex moved by up to 0.05 at random.
ChainPtr wavy_ring(std::mt19937& rng, int count, int lobes, double wave)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<PathPoint> pts;
    for (int k = 0; k < count; ++k) {
        const double a = 2 * kPi * k / count;
        const double r = 5.0 + wave * std::sin(lobes * a) + 0.05 * u(rng);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return polygon(pts);
}

TEST_F(RegionOffsetTest, IndexedNearestPointMatchesThePlainSearch)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ChainPtr c = wavy_ring(rng, 400, 9, 0.5);
    PathOffsetNearestScope scope(c.get());
    for (int i = 0; i < 500; ++i) {
        const PathPoint p{7.0 * u(rng), 7.0 * u(rng)};
        for (bool ends : {false, true}) {
            EdgeMark m1{};
            EdgeMark m2{};
            PathPoint f1{};
            PathPoint f2{};
            ASSERT_TRUE(path_chain_nearest_point(c.get(), p, ends, &m1, &f1));
            ASSERT_TRUE(path_offset_nearest_point(c.get(), p, ends, &m2, &f2));
            EXPECT_EQ(m1.edge, m2.edge);
            EXPECT_EQ(m1.param.t, m2.param.t);
            EXPECT_EQ(f1.x, f2.x);
            EXPECT_EQ(f1.y, f2.y);
        }
    }
}

// A scope's index answers for the chain only in the order and sense it was
// built in: reversed, the chain is searched afresh (or by the index of a
// scope opened then); turned back, the first index serves again. A scope
// opened on a chain an outer one covers shares its index.
TEST_F(RegionOffsetTest, IndexedNearestPointFollowsTheChainsSense)
{
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ChainPtr c = wavy_ring(rng, 300, 8, 0.6);
    struct Case {
        const char* name;
        int reversals;     // of the chain after the outer scope opened
        bool inner_scope;  // a scope opened on the chain as it is then
    };
    const Case cases[] = {{"as built", 0, false},
                          {"reversed", 1, false},
                          {"reversed, with a scope of its own", 1, true},
                          {"turned back", 2, false},
                          {"turned back, inner scope sharing the index", 2, true}};
    // Ring vertices and points near them: the nearest point of many lies
    // on a joint, where the order of the search decides the edge.
    std::vector<PathPoint> points;
    for (PathNode* n = path_list_first(c->edges); n; n = n->next) {
        PathPoint s{};
        ASSERT_TRUE(path_edge_start_point(static_cast<const PathEdge*>(n->data), &s));
        points.push_back({1.1 * s.x, 1.1 * s.y});
    }
    for (int i = 0; i < 200; ++i)
        points.push_back({7.0 * u(rng), 7.0 * u(rng)});
    for (const Case& k : cases) {
        PathOffsetNearestScope outer(c.get());
        for (int r = 0; r < k.reversals; ++r)
            path_chain_reverse(c.get());
        std::optional<PathOffsetNearestScope> inner;
        if (k.inner_scope)
            inner.emplace(c.get());
        for (const PathPoint& p : points) {
            for (bool ends : {false, true}) {
                EdgeMark m1{};
                EdgeMark m2{};
                PathPoint f1{};
                PathPoint f2{};
                ASSERT_TRUE(path_chain_nearest_point(c.get(), p, ends, &m1, &f1)) << k.name;
                ASSERT_TRUE(path_offset_nearest_point(c.get(), p, ends, &m2, &f2)) << k.name;
                EXPECT_EQ(m1.edge, m2.edge) << k.name << " at " << p.x << ", " << p.y;
                EXPECT_EQ(m1.param.t, m2.param.t) << k.name;
                EXPECT_EQ(f1.x, f2.x) << k.name;
                EXPECT_EQ(f1.y, f2.y) << k.name;
            }
        }
        inner.reset();
        if (k.reversals % 2 != 0)
            path_chain_reverse(c.get());
    }
}

// The same for the distance check with sharp and bevelled corners, which
// reads the edges before and after the nearest one: on the reversed chain
// they are the other way round.
TEST_F(RegionOffsetTest, DistanceCheckThroughAnIndexFollowsTheChainsSense)
{
    ChainPtr sq = polygon(square_pts(10));
    auto turn = [&](int times) {
        for (int r = 0; r < times; ++r)
            path_chain_reverse(sq.get());
    };
    // Corner tips, and points beside the sides and the corners.
    std::vector<PathPoint> points;
    for (double a : {-1.0, 0.0, 1.0, 9.0, 10.0, 11.0}) {
        for (double b : {-1.0, 0.0, 5.0, 10.0, 11.0}) {
            points.push_back({a, b});
            points.push_back({b, a});
        }
    }
    for (int32_t mode : {1, 2}) {
        SpecPtr options{path_offset_spec_set_mode(nullptr, mode)};
        for (int reversals : {0, 1, 2}) {
            for (double d : {1.0, -1.0}) {
                for (const PathPoint& p : points) {
                    // The plain search on the chain as it will be.
                    turn(reversals);
                    const bool plain = path_offset_distance_ok(sq.get(), d, options.options, p);
                    turn(reversals);
                    // The index of a scope opened before the reversals.
                    PathOffsetNearestScope scope(sq.get());
                    turn(reversals);
                    EXPECT_EQ(path_offset_distance_ok(sq.get(), d, options.options, p), plain)
                        << "mode " << mode << ", reversed " << reversals << " times, distance " << d << " at " << p.x
                        << ", " << p.y;
                    turn(reversals);
                }
            }
        }
    }
}

// A ring of `count` vertices about the origin, radius 5 with `lobes` waves
// of `wave`.
std::vector<PathPoint> lobed_points(int count, int lobes, double wave)
{
    std::vector<PathPoint> pts;
    for (int k = 0; k < count; ++k) {
        const double a = 2 * kPi * k / count;
        const double r = 5.0 + wave * std::sin(lobes * a);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

// A polyline through the points, with an arc through each third point from
// `arcs_from` on (every point a plain vertex when it is past the end).
PathObj* run_through(const std::vector<PathPoint>& pts, std::size_t arcs_from = ~std::size_t{0})
{
    PathObj* run = path_poly_new(pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (i >= arcs_from && i + 1 < pts.size() && i % 3 == 0) {
            run = path_poly_add_arc_3pt(run, pts[i], pts[i + 1]);
            ++i;
        } else {
            run = path_poly_add_vertex(run, pts[i]);
        }
    }
    return run;
}

// The nearest point through the index of a chain of runs: the index has a
// place for every segment of a run (and answers with the edge the segment
// explodes into), and makes the boxes of its lowest levels again on each
// search. Its answers are those it gave when it kept every box, held here
// as a hash of their bits. A ring held as
// one run of 200000 vertices, and a ring mixing runs (one held reversed, one
// with arcs among its segments) with lines and an arc.
TEST_F(RegionOffsetTest, IndexedNearestPointOverRunsAnswersAsBefore)
{
    struct Case {
        std::string name;
        ChainPtr chain;
        int probes;
        uint64_t hash;
    };
    std::vector<Case> cases;
    {
        std::vector<PathPoint> pts = lobed_points(200000, 40, 0.3);
        pts.push_back(pts.front());
        cases.push_back({"one run of 200000 vertices", chain_of({{path_poly_from_points(pts.data(), 200001), 1}}), 12,
                         0x07093bbda0975ac9ull});
    }
    // Runs of a third of the ring each, the second held reversed and the
    // last with arcs from its middle on, a line and an arc between them: small
    // enough for the index to keep every box, and large enough for it not to.
    for (const auto& [n, hash] : {std::pair<std::size_t, uint64_t>{600, 0x6f5ccff4a0c6e751ull},
                                  std::pair<std::size_t, uint64_t>{90000, 0xccf976627a64cfcdull}}) {
        const std::vector<PathPoint> pts = lobed_points(static_cast<int>(n), 9, 0.5);
        auto stretch = [&](std::size_t from, std::size_t to) {
            std::vector<PathPoint> out;
            for (std::size_t i = from; i <= to; ++i)
                out.push_back(pts[i % pts.size()]);
            return out;
        };
        const std::size_t third = n / 3;
        std::vector<PathPoint> back = stretch(third + 1, 2 * third);
        std::reverse(back.begin(), back.end());
        cases.push_back({"runs, lines and an arc, " + std::to_string(n) + " vertices",
                         chain_of({{run_through(stretch(0, third)), 1},
                                   {path_line_new(pts[third], pts[third + 1]), 1},
                                   {run_through(back), -1},
                                   {path_arc_new_3pt(pts[2 * third], pts[2 * third + 1], pts[2 * third + 2]), 1},
                                   {run_through(stretch(2 * third + 2, n), 2 * third + third / 2), 1}}),
                         300, hash});
    }
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (Case& c : cases) {
        std::vector<PathPoint> points;
        for (int i = 0; i < c.probes; ++i)
            points.push_back({7.0 * u(rng), 7.0 * u(rng)});
        // Beside vertices, where the search decides between joints.
        const std::vector<PathPoint> near = lobed_points(c.probes, 40, 0.3);
        for (const PathPoint& p : near)
            points.push_back({1.02 * p.x, 1.02 * p.y});
        struct Answer {
            PathParam param;
            int32_t kind;
            int32_t direction;
            PathPoint foot;
        };
        std::vector<Answer> answers;
        {
            PathOffsetNearestScope scope(c.chain.get());
            uint64_t hash = 0xcbf29ce484222325ull;
            auto mix = [&hash](const auto& v) {
                unsigned char bytes[sizeof v];
                std::memcpy(bytes, &v, sizeof v);
                for (unsigned char b : bytes)
                    hash = (hash ^ b) * 0x100000001b3ull;
            };
            for (const PathPoint& p : points) {
                for (bool ends : {false, true}) {
                    EdgeMark m{};
                    PathPoint f{};
                    ASSERT_TRUE(path_offset_nearest_point(c.chain.get(), p, ends, &m, &f)) << c.name;
                    ASSERT_TRUE(m.edge && m.edge->path) << c.name;
                    mix(m.param.t);
                    mix(m.param.span);
                    mix(m.edge->path->kind);
                    mix(m.edge->direction);
                    mix(f.x);
                    mix(f.y);
                    answers.push_back({m.param, m.edge->path->kind, m.edge->direction, f});
                }
            }
            EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
        }
        // A scope's first search reads the places without building the
        // tree: asked first in a scope of its own, each point gets the
        // answer the tree gave it, to the bit.
        for (std::size_t k = 0; k < std::min<std::size_t>(points.size(), 24); ++k) {
            for (int ends = 0; ends < 2; ++ends) {
                PathOffsetNearestScope fresh(c.chain.get());
                EdgeMark m{};
                PathPoint f{};
                ASSERT_TRUE(path_offset_nearest_point(c.chain.get(), points[k], ends == 1, &m, &f)) << c.name;
                const Answer& a = answers[2 * k + static_cast<std::size_t>(ends)];
                EXPECT_TRUE(std::memcmp(&m.param.t, &a.param.t, sizeof(double)) == 0 && m.param.span == a.param.span &&
                            m.edge->path->kind == a.kind && m.edge->direction == a.direction &&
                            std::memcmp(&f, &a.foot, sizeof f) == 0)
                    << c.name << ", point " << k << (ends == 1 ? " with ends" : "");
            }
        }
    }
}

TEST_F(RegionOffsetTest, NearerThanAgreesWithTheNearestPoint)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ChainPtr c = wavy_ring(rng, 300, 7, 0.8);
    // Through the index and through the plain search.
    for (bool indexed : {true, false}) {
        std::optional<PathOffsetNearestScope> scope;
        if (indexed)
            scope.emplace(c.get());
        for (int i = 0; i < 400; ++i) {
            const PathPoint p{7.0 * u(rng), 7.0 * u(rng)};
            PathPoint foot{};
            ASSERT_TRUE(path_chain_nearest_point(c.get(), p, true, nullptr, &foot));
            const double d = std::hypot(p.x - foot.x, p.y - foot.y);
            for (double limit : {0.5 * d, d - 1e-6, d + 1e-6, 2.0 * d + 0.1}) {
                EXPECT_EQ(path_offset_nearer_than(c.get(), p, limit), std::optional<bool>(d < limit))
                    << (indexed ? "indexed " : "plain ") << p.x << ", " << p.y << " limit " << limit;
            }
        }
        EXPECT_EQ(path_offset_nearer_than(c.get(), PathPoint{5.0, 0.0}, 0.0), std::optional<bool>(false));
        // A search that may look at no edge tells nothing, one that needs
        // to look at none tells.
        if (indexed) {
            EXPECT_EQ(path_offset_nearer_than(c.get(), PathPoint{0.0, 0.0}, 100.0, 0), std::nullopt);
            EXPECT_EQ(path_offset_nearer_than(c.get(), PathPoint{50.0, 0.0}, 1.0, 0), std::optional<bool>(false));
        }
    }
}

// --- hits -------------------------------------------------------------------------------

TEST_F(RegionOffsetTest, HitsOfTwoCrossingSquares)
{
    PathList* chains = path_list_new();
    path_list_append(chains, polygon(square_pts(1)).release());
    ChainPtr b = polygon(square_pts(1));
    translate_chain(b.get(), {0.5, 0.5});
    path_list_append(chains, b.release());
    path_chains_find_hits(chains, false, false);
    for (PathNode* n = chains->head; n; n = n->next) {
        auto* c = static_cast<PathChain*>(n->data);
        ASSERT_TRUE(c->hits);
        ASSERT_EQ(c->hits->count, 2);
        int leaves = 0;
        int enters = 0;
        for (PathNode* h = c->hits->head; h; h = h->next) {
            const auto* hit = static_cast<const EdgeHit*>(h->data);
            ASSERT_TRUE(hit->partner);
            EXPECT_EQ(hit->partner->partner, hit);
            leaves += hit->flags == (PATH_HIT_BEFORE_0 | PATH_HIT_AFTER_1);
            enters += hit->flags == (PATH_HIT_BEFORE_1 | PATH_HIT_AFTER_0);
        }
        EXPECT_EQ(leaves, 1);
        EXPECT_EQ(enters, 1);
    }
    path_list_free(chains, path_chain_free);
}

TEST_F(RegionOffsetTest, NoHitsAtTheVerticesOfOneChain)
{
    PathList* chains = path_list_new();
    path_list_append(chains, polygon({{0, 0}, {4, 0}, {4, 1}, {2, 3}, {0, 1}}).release());
    path_chains_find_hits(chains, true, true);
    const auto* c = static_cast<const PathChain*>(chains->head->data);
    EXPECT_TRUE(!c->hits || c->hits->count == 0);
    path_list_free(chains, path_chain_free);
}

TEST_F(RegionOffsetTest, SharedStretches)
{
    struct Case {
        const char* name;
        PathPoint b0;
        PathPoint b1;
        int32_t a_first;
        int32_t a_second;
        int32_t b_at_1;
        int32_t b_at_2;
    };
    const Case cases[] = {{"same direction",
                           {1, 0},
                           {3, 0},
                           PATH_HIT_SAME_START,
                           PATH_HIT_SAME_END,
                           PATH_HIT_SAME_START,
                           PATH_HIT_SAME_END},
                          {"opposite directions",
                           {3, 0},
                           {1, 0},
                           PATH_HIT_OPPOSITE_START,
                           PATH_HIT_OPPOSITE_END,
                           PATH_HIT_OPPOSITE_END,
                           PATH_HIT_OPPOSITE_START}};
    for (const Case& c : cases) {
        PathList* chains = path_list_new();
        path_list_append(chains, polygon({{0, 0}, {2, 0}}, false).release());
        path_list_append(chains, polygon({c.b0, c.b1}, false).release());
        path_chains_find_hits(chains, false, false);
        const auto* a = static_cast<const PathChain*>(chains->head->data);
        const auto* b = static_cast<const PathChain*>(chains->tail->data);
        ASSERT_TRUE(a->hits && b->hits) << c.name;
        ASSERT_EQ(a->hits->count, 2) << c.name;
        ASSERT_EQ(b->hits->count, 2) << c.name;
        const auto* a0 = static_cast<const EdgeHit*>(a->hits->head->data);
        const auto* a1 = static_cast<const EdgeHit*>(a->hits->tail->data);
        EXPECT_POINT_NEAR(a0->point, (PathPoint{1, 0}), 1e-12);
        EXPECT_EQ(a0->flags, c.a_first) << c.name;
        EXPECT_EQ(a1->flags, c.a_second) << c.name;
        // On B, by place.
        for (PathNode* h = b->hits->head; h; h = h->next) {
            const auto* hit = static_cast<const EdgeHit*>(h->data);
            EXPECT_EQ(hit->flags, hit->point.x < 1.5 ? c.b_at_1 : c.b_at_2) << c.name;
        }
        path_list_free(chains, path_chain_free);
    }
}

// A chain searched against itself gives the hits of every pair of its edges
// searched in turn, p before q: the pairs the search passes over (an edge
// with itself, a line with the next one where they can meet only at their
// shared end, boxes apart) would have made none.
TEST_F(RegionOffsetTest, SelfSearchGivesTheHitsOfEveryEdgePair)
{
    using Make = ChainPtr (*)();
    struct Case {
        const char* name;
        Make make;
        int32_t hits;  // in the chain's list, -1 where not checked
    };
    static const auto circle_pts = [](int n, double r, const PathPoint& c) {
        std::vector<PathPoint> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n;
            pts.push_back(PathPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        return pts;
    };
    const Case cases[] = {
        {"fine circle",
         [] {
             return polygon(circle_pts(400, 10.0, {0, 0}));
         },
         0},
        {"fine circle far from the origin",
         [] {
             return polygon(circle_pts(400, 10.0, {3e8, -7e8}));
         },
         0},
        {"pentagram",
         [] {
             return polygon({{0, 10}, {5.88, -8.09}, {-9.51, 3.09}, {9.51, 3.09}, {-5.88, -8.09}});
         },
         10},
        {"pentagram, bodies stored backward",
         [] {
             return polygon_reversed_bodies({{0, 10}, {5.88, -8.09}, {-9.51, 3.09}, {9.51, 3.09}, {-5.88, -8.09}});
         },
         10},
        {"folding back along itself",
         [] {
             return polygon({{0, 0}, {2, 0}, {1, 0}}, false);
         },
         4},
        {"folding back within the point tolerance",
         [] {
             return polygon({{0, 0}, {2, 0}, {1, 4e-6}}, false);
         },
         4},
        {"folding back at a slant",
         [] {
             return polygon({{0, 0}, {2, 0}, {1, 1e-3}}, false);
         },
         0},
        {"a turn of a hundredth of the tolerance",
         [] {
             return polygon({{0, 0}, {1, 0}, {2, 1e-7}, {3, 3e-7}}, false);
         },
         0},
        {"edges shorter than the point tolerance",
         [] {
             return polygon({{0, 0}, {1, 0}, {1 + 3e-6, 0}, {1 + 6e-6, 1e-6}, {1 + 4e-6, 2e-6}, {2, 1}}, false);
         },
         -1},
        {"an edge of no length",
         [] {
             return polygon({{0, 0}, {1, 0}, {1, 0}, {2, 0}}, false);
         },
         -1},
        {"ends a little apart",
         [] {
             return chain_of({Piece{path_line_new({0, 0}, {1, 0}), 1},
                              Piece{path_line_new({1 + 1e-12, 0}, {0.5, 0}), 1},
                              Piece{path_line_new({0.5, 0}, {0.5, 1}), 1}});
         },
         -1},
        {"a long chain folding back along itself",
         [] {
             std::vector<PathPoint> pts = circle_pts(200, 10.0, {0, 0});
             pts.resize(60);
             for (int i = 58; i > 30; --i)
                 pts.push_back(pts[static_cast<std::size_t>(i)]);
             return polygon(pts, false);
         },
         -1},
        {"a long chain crossing itself",
         [] {
             std::vector<PathPoint> pts;
             for (int i = 0; i <= 300; ++i) {
                 const double a = 2.0 * kPi * i / 300;
                 pts.push_back(PathPoint{10.0 * std::sin(a), 6.0 * std::sin(a) * std::cos(a)});
             }
             return polygon(pts, false);
         },
         8},
        {"a polyline crossing itself",
         [] {
             const PathPoint pts[] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, -1}};
             return chain_of({Piece{path_poly_from_points(pts, 5), 1}, Piece{path_line_new({1, -1}, {0, -2}), 1}});
         },
         2},
        {"folding back past its start",
         [] {
             return polygon({{0, 0}, {1, 0}, {-1, 0}}, false);
         },
         4},
        {"ends overlapping a little, at an obtuse angle",
         [] {
             return chain_of(
                 {Piece{path_line_new({0, 0}, {1, 0}), 1}, Piece{path_line_new({1 - 1e-6, 0}, {1.5 - 1e-6, 1}), 1}});
         },
         2},
        {"an edge stored backward, the next one starting at its start",
         [] {
             return chain_of({Piece{path_line_new({0, 0}, {1, 0}), -1}, Piece{path_line_new({1, 0}, {1.5, 1}), 1}});
         },
         2},
        // P0 + (P1 - P0) rounds two micrometres away from P1: the crossing
        // of the two lines is not taken for their joint.
        {"a joint far out, missed by the rounding",
         [] {
             const PathPoint a{-5772559729.826639, 0.0};
             const PathPoint b{12479820666.192318, 0.0};
             return chain_of({Piece{path_line_new(a, b), 1}, Piece{path_line_new(b, {b.x + 1e10, 1e10}), 1}});
         },
         2},
        {"fine circle where coordinates are ten micrometres apart",
         [] {
             return polygon(circle_pts(400, 10.0, {1e11, -1e11}));
         },
         -1},
    };
    const auto hits_of = hit_rows;
    for (const Case& c : cases) {
        ChainPtr searched = c.make();
        ChainPtr pairwise = c.make();
        path_chain_pair_hits(searched.get(), searched.get(), 0, nullptr);
        const int32_t n = pairwise->edges->count;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t k = i; k < n; ++k)
                path_edge_pair_hits(edge_at(pairwise.get(), i), edge_at(pairwise.get(), k), 0, nullptr);
        }
        const auto got = hits_of(searched.get());
        EXPECT_EQ(got, hits_of(pairwise.get())) << c.name;
        if (c.hits >= 0) {
            EXPECT_EQ(static_cast<int32_t>(got.size()), c.hits) << c.name;
        }
    }
}

// The search over a list of chains gives the hits of every edge pair of
// every pair of chains whose boxes come near, searched in turn: chain pairs
// in order, each chain with itself when asked, and within a chain pair its
// edge pairs in order, with the junction of consecutive chains.
// A line and a round corner tangent to it at their joint (the offset of an
// edge and its corner arc): the search over the chain, which passes over
// such pairs when they can only meet at the joint, gives what searching
// every edge pair gives, on the edge cases of the pair.
TEST_F(RegionOffsetTest, TangentLineAndArcPairsAgreeWithThePairwiseSearch)
{
    struct Case {
        const char* name;
        bool line_first;
        double turn;  // signed sweep of the arc, counter-clockwise positive
        double r;
        double length;       // of the line
        PathPoint joint;     // J
        double heading;      // direction of travel at J
        double tilt;         // of the line against the arc's tangent
        int nudge;           // ulps the arc's end at J lies off the line's
        int stored_back;     // bodies stored backward, edges reversed: 1 both, 2 the arc's only
        bool closing_round;  // a closed outline of such pairs instead
    };
    const double kNearlyFull = 2.0 * kPi - 1e-3;
    const Case cases[] = {
        {"corner after a line", true, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 0, 0, false},
        {"corner before a line", false, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 0, 0, false},
        {"clockwise corner after a line", true, -0.6, 1.0, 1.0, {-3.0, 2.0}, 2.0, 0.0, 0, 0, false},
        {"clockwise corner before a line", false, -0.6, 1.0, 1.0, {-3.0, 2.0}, 2.0, 0.0, 0, 0, false},
        {"tiny arc after a line", true, 1e-6, 1.0, 0.04, {95.0, 31.0}, 1.1, 0.0, 0, 0, false},
        {"tiny arc before a line", false, 1e-6, 1.0, 0.04, {95.0, 31.0}, 1.1, 0.0, 0, 0, false},
        {"arc of one micro-radian sweep on a tiny line", true, 1e-6, 1.0, 1e-6, {1.0, 1.0}, 0.0, 0.0, 0, 0, false},
        {"tiny line after an arc", false, 0.4, 1.0, 1e-6, {1.0, 1.0}, 0.0, 0.0, 0, 0, false},
        {"line of a few base tolerances", true, 0.4, 1.0, 7e-8, {1.0, 1.0}, 0.7, 0.0, 0, 0, false},
        {"sweep near zero", true, 5e-8, 1.0, 1.0, {2.0, -1.0}, 0.2, 0.0, 0, 0, false},
        {"sweep at the limit of the rule", true, 4.0 * std::atan(0.5), 1.0, 1.0, {2.0, 5.0}, 0.2, 0.0, 0, 0, false},
        {"half turn", true, kPi, 1.0, 1.0, {2.0, 5.0}, 0.2, 0.0, 0, 0, false},
        {"nearly a full turn after a line", true, kNearlyFull, 1.0, 3.0, {2.0, 5.0}, 0.2, 0.0, 0, 0, false},
        {"nearly a full turn before a line", false, kNearlyFull, 1.0, 3.0, {2.0, 5.0}, 0.2, 0.0, 0, 0, false},
        {"full turn back across a tilted line", true, kNearlyFull, 1.0, 3.0, {2.0, 5.0}, 0.2, 1e-3, 0, 0, false},
        {"full turn back across, other tilt", true, kNearlyFull, 1.0, 3.0, {2.0, 5.0}, 0.2, -1e-3, 0, 0, false},
        {"full turn ending across a tilted line", false, kNearlyFull, 1.0, 3.0, {2.0, 5.0}, 0.2, 1e-3, 0, 0, false},
        {"full turn ending across, other tilt", false, kNearlyFull, 1.0, 3.0, {2.0, 5.0}, 0.2, -1e-3, 0, 0, false},
        {"huge radius", true, 2e-4, 5e3, 3.0, {7.0, 1.0}, 0.9, 0.0, 0, 0, false},
        {"huge radius before a line", false, -2e-4, 5e3, 3.0, {7.0, 1.0}, 0.9, 0.0, 0, 0, false},
        {"long chord past the rule", true, 0.5, 40.0, 1.0, {0.5, 0.5}, 0.0, 0.0, 0, 0, false},
        {"far from the origin", true, 0.6, 1.0, 1.0, {3e5, -2e5}, 0.3, 0.0, 0, 0, false},
        {"line tilted across the arc", true, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 1e-5, 0, 0, false},
        {"line tilted away from the arc", true, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, -1e-5, 0, 0, false},
        {"line tilted within the rounding", false, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 1e-15, 0, 0, false},
        {"joint off by an ulp after a line", true, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 1, 0, false},
        {"joint off by an ulp before a line", false, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, -1, 0, false},
        {"bodies stored backward", true, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 0, 1, false},
        {"the arc's body stored backward", true, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 0, 2, false},
        {"the arc's body stored backward, arc first", false, -0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 0, 2, false},
        {"bodies stored backward, arc first", false, 0.6, 1.0, 1.0, {3.0, 2.0}, 0.3, 0.0, 0, 1, false},
        {"outline of rounded corners", true, 0.0, 0.5, 0.0, {0.0, 0.0}, 0.0, 0.0, 0, 0, true},
    };
    auto rot = [](const PathPoint& v, double a) {
        return PathPoint{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
    };
    auto make = [&rot](const Case& c) {
        if (c.closing_round) {
            std::vector<PathPoint> pts;
            for (int i = 0; i < 40; ++i) {
                const double a = 2.0 * kPi * i / 40;
                const double rr = 10.0 + 3.0 * std::sin(5.0 * a);
                pts.push_back(PathPoint{rr * std::cos(a), rr * std::sin(a)});
            }
            std::vector<int> round;
            for (int i = 0; i < 40; ++i)
                round.push_back(i);
            return filleted(pts, round, c.r);
        }
        const PathPoint u{std::cos(c.heading), std::sin(c.heading)};
        const PathPoint left{-u.y, u.x};
        const double side = c.turn < 0.0 ? -1.0 : 1.0;
        const PathPoint centre{c.joint.x + side * c.r * left.x, c.joint.y + side * c.r * left.y};
        const PathPoint jc{c.joint.x - centre.x, c.joint.y - centre.y};
        const PathPoint far = c.line_first ? rot(jc, c.turn) : rot(jc, -c.turn);
        const PathPoint a{centre.x + far.x, centre.y + far.y};
        const PathPoint lu = rot(u, c.tilt);
        const PathPoint l{c.joint.x + (c.line_first ? -c.length : c.length) * lu.x,
                          c.joint.y + (c.line_first ? -c.length : c.length) * lu.y};
        PathPoint ja = c.joint;
        for (int i = 0; i < std::abs(c.nudge); ++i)
            ja.x = std::nextafter(ja.x, c.nudge > 0 ? 1e300 : -1e300);
        const double bulge = std::tan(c.turn / 4.0);
        std::vector<Piece> pieces;
        if (c.line_first) {
            pieces.push_back(c.stored_back == 1 ? Piece{path_line_new(c.joint, l), -1}
                                                : Piece{path_line_new(l, c.joint), 1});
            pieces.push_back(c.stored_back != 0 ? Piece{path_arc_new_bulge(a, ja, -bulge), -1}
                                                : Piece{path_arc_new_bulge(ja, a, bulge), 1});
        } else {
            pieces.push_back(c.stored_back != 0 ? Piece{path_arc_new_bulge(ja, a, -bulge), -1}
                                                : Piece{path_arc_new_bulge(a, ja, bulge), 1});
            pieces.push_back(c.stored_back == 1 ? Piece{path_line_new(l, c.joint), -1}
                                                : Piece{path_line_new(c.joint, l), 1});
        }
        return chain_of(pieces);
    };
    const auto hits_of = hit_rows;
    for (const Case& c : cases) {
        ChainPtr searched = make(c);
        ChainPtr pairwise = make(c);
        ASSERT_TRUE(searched && pairwise) << c.name;
        path_chain_pair_hits(searched.get(), searched.get(), 0, nullptr);
        const int32_t n = pairwise->edges->count;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t k = i; k < n; ++k)
                path_edge_pair_hits(edge_at(pairwise.get(), i), edge_at(pairwise.get(), k), 0, nullptr);
        }
        EXPECT_EQ(hits_of(searched.get()), hits_of(pairwise.get())) << c.name;
    }
}

TEST_F(RegionOffsetTest, ChainListSearchGivesTheHitsOfEveryEdgePair)
{
    using Make = std::vector<ChainPtr> (*)();
    struct Case {
        const char* name;
        Make make;
        bool include_self;
        bool input_closed;
    };
    static const auto wavy = [](int n, double from, double to, double wave) {
        std::vector<PathPoint> pts;
        for (int i = 0; i <= n; ++i) {
            const double a = from + (to - from) * i / n;
            const double r = 10.0 + wave * std::sin(9.0 * a);
            pts.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
        }
        return pts;
    };
    // The curve cut into pieces of `each` edges, the last piece ending where
    // the first begins.
    static const auto pieces = [](const std::vector<PathPoint>& pts, int each) {
        std::vector<ChainPtr> out;
        for (std::size_t i = 0; i + 1 < pts.size(); i += static_cast<std::size_t>(each)) {
            const std::size_t end = std::min(pts.size() - 1, i + static_cast<std::size_t>(each));
            out.push_back(polygon(std::vector<PathPoint>(pts.begin() + static_cast<std::ptrdiff_t>(i),
                                                         pts.begin() + static_cast<std::ptrdiff_t>(end) + 1),
                                  false));
        }
        return out;
    };
    const Case cases[] = {
        {"pieces of a closed wavy curve", [] { return pieces(wavy(300, 0.0, 2.0 * kPi, 0.5), 7); }, true, true},
        {"pieces of a wavy curve crossing itself", [] { return pieces(wavy(300, 0.0, 2.4 * kPi, 0.5), 11); }, true,
         false},
        {"pieces of a wavy curve, not each with itself", [] { return pieces(wavy(300, 0.0, 2.4 * kPi, 0.5), 11); },
         false, false},
        {"one long closed chain",
         [] {
             std::vector<ChainPtr> out;
             out.push_back(polygon(wavy(400, 0.0, 2.0 * kPi, 3.0)));
             return out;
         },
         true, true},
        {"pieces folding back along themselves",
         [] {
             std::vector<PathPoint> pts = wavy(200, 0.0, kPi, 0.5);
             for (int i = 199; i > 120; --i)
                 pts.push_back(pts[static_cast<std::size_t>(i)]);
             return pieces(pts, 9);
         },
         true, false},
        {"two long chains crossing",
         [] {
             std::vector<ChainPtr> out;
             out.push_back(polygon(wavy(250, 0.0, 2.0 * kPi, 0.5)));
             std::vector<PathPoint> other = wavy(250, 0.0, 2.0 * kPi, 0.5);
             for (PathPoint& p : other)
                 p = PathPoint{p.x + 3.0, p.y - 2.0};
             out.push_back(polygon(other));
             return out;
         },
         false, false},
    };
    auto hits_of = [](const std::vector<ChainPtr>& chains) {
        std::vector<std::vector<double>> out;
        for (std::size_t c = 0; c < chains.size(); ++c) {
            for (PathNode* n = path_list_first(chains[c]->hits); n; n = n->next) {
                const auto* h = static_cast<const EdgeHit*>(n->data);
                std::vector<double> row{static_cast<double>(c), h->param.t, h->point.x, h->point.y,
                                        static_cast<double>(h->flags)};
                for (std::size_t d = 0; d < chains.size(); ++d) {
                    for (int i = 0; i < chains[d]->edges->count; ++i) {
                        if (edge_at(chains[d].get(), i) == h->edge)
                            row.push_back(i);
                        if (h->partner && edge_at(chains[d].get(), i) == h->partner->edge)
                            row.insert(row.end(), {-1.0 - static_cast<double>(d), -1.0 - i, h->partner->param.t});
                    }
                }
                out.push_back(row);
            }
        }
        return out;
    };
    for (const Case& c : cases) {
        std::vector<ChainPtr> searched = c.make();
        std::vector<ChainPtr> pairwise = c.make();
        PathList* list = path_list_new();
        for (ChainPtr& chain : searched)
            path_list_append(list, chain.get());
        path_chains_find_hits(list, c.include_self, c.input_closed);
        path_list_delete(list);
        const auto n = static_cast<int32_t>(pairwise.size());
        PathPoint first_start{};
        ASSERT_TRUE(path_chain_start_point(pairwise.front().get(), &first_start));
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i; j < n; ++j) {
                PathChain* a = pairwise[static_cast<std::size_t>(i)].get();
                PathChain* b = pairwise[static_cast<std::size_t>(j)].get();
                if ((i == j && !c.include_self) || !path_box_overlap_by(a->box, b->box, 100.0 * path_tol_point()))
                    continue;
                int32_t junction = 0;
                if (j == i + 1 && !a->closed)
                    junction |= PATH_JUNCTION_FOLLOWS;
                PathPoint end{};
                if (i == 0 && j == n - 1 && (i != j || n == 1) && (i == j || !b->closed) &&
                    (c.input_closed || (path_chain_end_point(b, &end) && std::fabs(end.x - first_start.x) <= 1e-5 &&
                                        std::fabs(end.y - first_start.y) <= 1e-5)))
                    junction |= PATH_JUNCTION_CLOSING;
                for (int32_t p = 0; p < a->edges->count; ++p) {
                    for (int32_t q = i == j ? p : 0; q < b->edges->count; ++q)
                        path_edge_pair_hits(edge_at(a, p), edge_at(b, q), junction, nullptr);
                }
            }
        }
        const auto got = hits_of(searched);
        EXPECT_EQ(got, hits_of(pairwise)) << c.name;
        EXPECT_FALSE(got.empty()) << c.name;
    }
}

TEST_F(RegionOffsetTest, HitOrderAlongAChain)
{
    PathToleranceScope fine(10.0, 1e-12);
    ChainPtr c = polygon({{0, 0}, {1, 0}, {1, 1}}, false);
    PathEdge* e0 = edge_at(c.get(), 0);
    PathEdge* e1 = edge_at(c.get(), 1);
    EdgeHit* h1 = path_edge_hit_new(e0, PathParam{0.3, 1}, {0.3, 0}, PATH_HIT_CROSS);
    EdgeHit* h2 = path_edge_hit_new(e0, PathParam{0.3 + 1e-13, 1}, {0.3, 0}, PATH_HIT_CROSS);
    EdgeHit* h3 = path_edge_hit_new(e0, PathParam{0.7, 1}, {0.7, 0}, PATH_HIT_CROSS);
    EdgeHit* h4 = path_edge_hit_new(e1, PathParam{0.0, 1}, {1, 0}, PATH_HIT_CROSS);
    EdgeHit* h5 = path_edge_hit_new(e0, PathParam{1.0, 1}, {1, 0}, PATH_HIT_CROSS);
    EXPECT_EQ(path_hit_compare(h1, h2), 0);
    EXPECT_EQ(path_hit_compare(h1, h3), 1);
    EXPECT_EQ(path_hit_compare(h3, h1), -1);
    EXPECT_EQ(path_hit_compare(h3, h4), 1);
    EXPECT_EQ(path_hit_compare(h5, h4), 0);  // end of one edge, start of the next
    // Inserted out of order, kept in order (equal ones in arrival order).
    for (EdgeHit* h : {h4, h3, h1, h2})
        ASSERT_TRUE(path_chain_insert_hit(c.get(), h));
    std::vector<EdgeHit*> order;
    for (PathNode* n = c->hits->head; n; n = n->next)
        order.push_back(static_cast<EdgeHit*>(n->data));
    EXPECT_EQ(order, (std::vector<EdgeHit*>{h1, h2, h3, h4}));
    path_edge_hit_free(h5);
    // Reversed edge: larger parameters come first.
    e0->direction = -1;
    EXPECT_EQ(path_hit_compare(h1, h3), -1);
}

TEST_F(RegionOffsetTest, DroppingDiscardedHits)
{
    PathList* chains = path_list_new();
    path_list_append(chains, polygon(square_pts(1)).release());
    ChainPtr b = polygon(square_pts(1));
    translate_chain(b.get(), {0.5, 0.5});
    path_list_append(chains, b.release());
    path_chains_find_hits(chains, false, false);
    auto* ca = static_cast<PathChain*>(chains->head->data);
    auto* cb = static_cast<PathChain*>(chains->tail->data);
    auto* h = static_cast<EdgeHit*>(ca->hits->head->data);
    // Without partners: the partner survives and loses its link.
    EdgeHit* partner = h->partner;
    path_hit_discard(h, false);
    path_chain_drop_discarded(ca, false);
    EXPECT_EQ(ca->hits->count, 1);
    EXPECT_EQ(cb->hits->count, 2);
    EXPECT_EQ(partner->partner, nullptr);
    // With partners: both go.
    auto* h2 = static_cast<EdgeHit*>(ca->hits->head->data);
    path_hit_discard(h2, false);
    path_chain_drop_discarded(ca, true);
    EXPECT_EQ(ca->hits->count, 0);
    EXPECT_EQ(cb->hits->count, 1);
    path_list_free(chains, path_chain_free);
}

TEST_F(RegionOffsetTest, RegionClassification)
{
    // Two crossing squares: each hit has one side inside the other chain
    // and one outside, and is kept.
    PathList* chains = path_list_new();
    path_list_append(chains, polygon(square_pts(1)).release());
    ChainPtr b = polygon(square_pts(1));
    translate_chain(b.get(), {0.5, 0.5});
    path_list_append(chains, b.release());
    path_region_resolve_hits(chains);
    for (PathNode* n = chains->head; n; n = n->next) {
        const auto* c = static_cast<const PathChain*>(n->data);
        // Two crossings and the two end markers.
        ASSERT_EQ(c->hits->count, 4);
    }
    ChainList out{path_list_new()};
    path_region_finish(chains, out.list);
    ASSERT_EQ(out.count(), 1);  // the overlap, inside both
    EXPECT_NEAR(path_chain_signed_area(out.at(0)), 0.25, 1e-12);
    path_list_free(chains, path_chain_free);

    // A closed chain with a single hit loses it.
    ChainPtr lone = polygon(square_pts(1));
    ChainPtr other = polygon({{5, 5}, {6, 5}}, false);
    EdgeHit* h = path_hit_pair_new(edge_at(lone.get(), 0), PathParam{0.5, 1}, edge_at(other.get(), 0),
                                   PathParam{0.5, 1}, PATH_HIT_TYPE_CROSS, nullptr);
    ASSERT_TRUE(h);
    path_hit_classify_region(lone->hits->head, nullptr);
    EXPECT_TRUE(h->flags & PATH_HIT_DISCARD);
    EXPECT_TRUE(h->partner->flags & PATH_HIT_DISCARD);
}

TEST_F(RegionOffsetTest, ProbesBesideAHit)
{
    ChainPtr c = polygon({{0, 0}, {4, 0}, {4, 4}}, false);
    PathEdge* e0 = edge_at(c.get(), 0);
    PathEdge* e1 = edge_at(c.get(), 1);
    path_hit_pair_new(e0, PathParam{0.5, 1}, nullptr, PathParam{0, 0}, PATH_HIT_TYPE_CROSS, nullptr);
    path_hit_pair_new(e1, PathParam{0.5, 1}, nullptr, PathParam{0, 0}, PATH_HIT_TYPE_CROSS, nullptr);
    PathPoint p{};
    // Before the first hit: the mean of the edge start and the hit.
    ASSERT_TRUE(path_hit_probe_before(c->hits->head, &p));
    EXPECT_POINT_NEAR(p, (PathPoint{1, 0}), 1e-12);
    // After the first hit the next one lies on another edge: the end of
    // the hit's edge.
    ASSERT_TRUE(path_hit_probe_after(c->hits->head, &p));
    EXPECT_POINT_NEAR(p, (PathPoint{4, 0}), 1e-12);
    // After the last hit: the mean of the hit and the edge's end.
    ASSERT_TRUE(path_hit_probe_after(c->hits->tail, &p));
    EXPECT_POINT_NEAR(p, (PathPoint{4, 3}), 1e-12);
    // At the very start of an open chain there is nothing before.
    path_hit_pair_new(e0, PathParam{0.0, 1}, nullptr, PathParam{0, 0}, PATH_HIT_TYPE_CROSS, nullptr);
    EXPECT_FALSE(path_hit_probe_before(c->hits->head, &p));
}

// --- assembly -----------------------------------------------------------------------------

// A chain over one line with hits at its two ends, flagged for the offset
// rule, giving one piece over the whole line.
ChainPtr piece_line(const PathPoint& a, const PathPoint& b)
{
    ChainPtr c = polygon({a, b}, false);
    PathEdge* e = edge_at(c.get(), 0);
    path_hit_pair_new(e, e->path->start, nullptr, PathParam{0, 0}, PATH_HIT_TYPE_LEAVES_16, nullptr);
    path_hit_pair_new(e, e->path->end, nullptr, PathParam{0, 0}, PATH_HIT_TYPE_ENTERS, nullptr);
    return c;
}

TEST_F(RegionOffsetTest, AssemblyPrefersEndsThatMeet)
{
    const double pt = path_tol_point();
    ChainPtr first = piece_line({0, 0}, {1, 0});
    ChainPtr meets = piece_line({1 + 0.05 * pt, 0}, {2, 0});   // within 0.1 pt, listed first
    ChainPtr nearer = piece_line({1 + 0.01 * pt, 0}, {2, 5});  // nearer, listed later
    std::vector<ChainPiece> pieces;
    for (PathChain* c : {first.get(), meets.get(), nearer.get()})
        path_chain_collect_pieces(c, PATH_PIECE_RULE_OFFSET, &pieces);
    ASSERT_EQ(pieces.size(), 3u);
    ChainList out{path_list_new()};
    path_pieces_assemble(&pieces, out.list);
    ASSERT_EQ(out.count(), 2);
    ASSERT_EQ(out.at(0)->edges->count, 2);
    EXPECT_POINT_NEAR(end_of(edge_at(out.at(0), 1)), (PathPoint{2, 0}), 1e-12);
    EXPECT_FALSE(out.at(0)->closed);
    // Without a meeting end the nearest start within the gap is taken.
    ChainPtr f2 = piece_line({0, 0}, {1, 0});
    ChainPtr n1 = piece_line({1 + 50 * pt, 0}, {2, 0});
    ChainPtr n2 = piece_line({1 + 20 * pt, 0}, {2, 5});
    std::vector<ChainPiece> p2;
    for (PathChain* c : {f2.get(), n1.get(), n2.get()})
        path_chain_collect_pieces(c, PATH_PIECE_RULE_OFFSET, &p2);
    ChainList out2{path_list_new()};
    path_pieces_assemble(&p2, out2.list);
    ASSERT_EQ(out2.count(), 2);
    EXPECT_POINT_NEAR(end_of(edge_at(out2.at(0), 1)), (PathPoint{2, 5}), 1e-12);
}

TEST_F(RegionOffsetTest, AssemblyDropsClosedResultsWithoutArea)
{
    PathToleranceScope small(1000.0, 1e-14);  // point tolerance 1e-11
    // A triangle of area 1e-12 made of three pieces.
    const PathPoint a{0, 0};
    const PathPoint b{2e-6, 0};
    const PathPoint c{0, 1e-6};
    ChainPtr p1 = piece_line(a, b);
    ChainPtr p2 = piece_line(b, c);
    ChainPtr p3 = piece_line(c, a);
    std::vector<ChainPiece> pieces;
    for (PathChain* ch : {p1.get(), p2.get(), p3.get()})
        path_chain_collect_pieces(ch, PATH_PIECE_RULE_OFFSET, &pieces);
    ChainList out{path_list_new()};
    path_pieces_assemble(&pieces, out.list);
    EXPECT_EQ(out.count(), 0);
    // Ten times larger it stays, closed.
    ChainPtr q1 = piece_line(a, {2e-5, 0});
    ChainPtr q2 = piece_line({2e-5, 0}, {0, 1e-5});
    ChainPtr q3 = piece_line({0, 1e-5}, a);
    std::vector<ChainPiece> more;
    for (PathChain* ch : {q1.get(), q2.get(), q3.get()})
        path_chain_collect_pieces(ch, PATH_PIECE_RULE_OFFSET, &more);
    ChainList kept{path_list_new()};
    path_pieces_assemble(&more, kept.list);
    ASSERT_EQ(kept.count(), 1);
    EXPECT_TRUE(kept.at(0)->closed);
}

TEST_F(RegionOffsetTest, KeepRules)
{
    ChainPtr c = polygon({{0, 0}, {1, 0}}, false);
    PathEdge* e = edge_at(c.get(), 0);
    EdgeHit* h1 = path_edge_hit_new(e, PathParam{0.2, 1}, {0.2, 0}, 0);
    EdgeHit* h2 = path_edge_hit_new(e, PathParam{0.6, 1}, {0.6, 0}, 0);
    struct Case {
        int32_t f1;
        int32_t f2;
        bool region;
        bool offset;
    };
    const Case cases[] = {{PATH_HIT_AFTER_0, PATH_HIT_BEFORE_0, true, false},
                          {PATH_HIT_OPPOSITE_START, PATH_HIT_OPPOSITE_END, true, false},
                          {PATH_HIT_OPPOSITE_START, PATH_HIT_AFTER_0, true, false},
                          {PATH_HIT_BEFORE_0, PATH_HIT_OPPOSITE_END, true, false},
                          {PATH_HIT_AFTER_1, PATH_HIT_BEFORE_1, false, true},
                          {PATH_HIT_AFTER_1, PATH_HIT_SAME_START, false, true},
                          {PATH_HIT_SAME_END, PATH_HIT_BEFORE_1, false, true},
                          {PATH_HIT_AFTER_1, PATH_HIT_OPPOSITE_START, false, true},
                          {PATH_HIT_OPPOSITE_END, PATH_HIT_BEFORE_1, false, true},
                          {PATH_HIT_SAME_START, PATH_HIT_SAME_END, false, true},
                          {PATH_HIT_AFTER_0, PATH_HIT_BEFORE_1, false, false}};
    for (const Case& k : cases) {
        h1->flags = k.f1;
        h2->flags = k.f2;
        EXPECT_EQ(path_piece_keep(PATH_PIECE_RULE_REGION, h1, h2), k.region) << k.f1 << " " << k.f2;
        EXPECT_EQ(path_piece_keep(PATH_PIECE_RULE_OFFSET, h1, h2), k.offset) << k.f1 << " " << k.f2;
    }
    // Never a piece of no length.
    h2->param.t = 0.2;
    h1->flags = PATH_HIT_AFTER_1;
    h2->flags = PATH_HIT_BEFORE_1;
    EXPECT_FALSE(path_piece_keep(PATH_PIECE_RULE_OFFSET, h1, h2));
    path_edge_hit_free(h1);
    path_edge_hit_free(h2);
}

TEST_F(RegionOffsetTest, NestingWithTheAreasKnownGivesTheSameRegions)
{
    struct Case {
        const char* name;
        std::vector<std::vector<PathPoint>> chains;
    };
    const Case cases[] = {
        {"an outline with a hole, and a hole without one",
         {reversed({{2, 2}, {4, 2}, {4, 4}, {2, 4}}),
          square_pts(10),
          reversed({{20, 0}, {22, 0}, {22, 2}, {20, 2}}),
          {{20.5, 0.5}, {21, 0.5}, {21, 1}, {20.5, 1}}}},
        {"an island in a hole", {square_pts(10), reversed(square_pts(1, 1, 8)), square_pts(3, 3, 2)}},
        {"two outlines side by side",
         {square_pts(0, 0, 1), square_pts(5, 0, 1), reversed(square_pts(5.25, 0.25, 0.5))}},
    };
    auto nest = [](const std::vector<std::vector<PathPoint>>& loops, bool known) {
        PathList* chains = path_list_new();
        PathChainAreas areas;
        for (const std::vector<PathPoint>& pts : loops) {
            PathChain* c = polygon(pts).release();
            path_list_append(chains, c);
            areas[c] = path_chain_signed_area(c);
        }
        RegionList out{path_list_new()};
        path_chains_to_regions(chains, out.list, known ? &areas : nullptr);
        path_list_delete(chains);
        std::vector<std::vector<double>> shape;
        for (PathNode* n = path_list_first(out.list); n; n = n->next) {
            std::vector<double> region;
            for (PathNode* m = path_list_first(static_cast<PathRegion*>(n->data)->chains); m; m = m->next)
                region.push_back(path_chain_signed_area(static_cast<const PathChain*>(m->data)));
            shape.push_back(region);
        }
        return shape;
    };
    for (const Case& k : cases) {
        const auto plain = nest(k.chains, false);
        EXPECT_FALSE(plain.empty()) << k.name;
        EXPECT_EQ(nest(k.chains, true), plain) << k.name;
    }
}

TEST_F(RegionOffsetTest, NestingClosedChains)
{
    PathList* chains = path_list_new();
    path_list_append(chains, polygon(reversed({{2, 2}, {4, 2}, {4, 4}, {2, 4}})).release());  // a hole
    path_list_append(chains, polygon(square_pts(10)).release());                              // its outline
    path_list_append(chains, polygon(reversed({{20, 0}, {22, 0}, {22, 2}, {20, 2}})).release());
    path_list_append(chains, polygon({{20.5, 0.5}, {21, 0.5}, {21, 1}, {20.5, 1}}).release());
    RegionList out{path_list_new()};
    path_chains_to_regions(chains, out.list);
    EXPECT_EQ(chains->count, 0);
    path_list_delete(chains);
    // The hole far right has no outline: it goes with the chain inside it.
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.at(0)->chains->count, 2);
    EXPECT_NEAR(out.area(), 96.0, 1e-12);
}

}  // namespace
