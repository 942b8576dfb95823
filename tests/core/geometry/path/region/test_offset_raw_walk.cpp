// The raw offset of a chain in one walk: path_offset_raw_chains copies,
// splits and offsets a closed chain at one distance edge by edge as its runs
// are read, and must give, to the last bit, the chains that
// path_offset_copy_edges, path_offset_split_at_corners and
// path_offset_chains give one after the other: on runs of lines and of lines
// and arcs, runs read backward, runs beside plain edges, convex and concave
// corners, every corner style, a segment of no length whose offset fails,
// and the open chains it hands to the three stages. And the nearest-point
// index the offset's checks search, which is built on its first search over
// the chain as its scope found it. And the walk on values that offsets a
// closed chain of straight edges with round corners: the chains of the
// record walk and its gap repair, to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

struct ListFree {
    void operator()(PathList* list) const { path_list_free(list, path_chain_free_data); }
};
using ChainsPtr = std::unique_ptr<PathList, ListFree>;

struct OverridesFree {
    void operator()(PathList* list) const { path_list_free(list, path_mem_free); }
};
using OverridesPtr = std::unique_ptr<PathList, OverridesFree>;

// Vertices of a wavy ring round (0.3, -0.2): `waves` bumps deep enough to
// make concave corners between the convex ones, `bulge` on every other
// segment (alternating in sign), the last vertex the first again.
std::vector<PathVertex> wavy_ring(int32_t n, int32_t waves, double depth, double bulge)
{
    std::vector<PathVertex> v(static_cast<std::size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        const double r = 2.0 + depth * std::sin(waves * a) + 0.01 * std::sin(37.0 * a);
        const double b = i % 2 == 0 ? (i % 4 == 0 ? bulge : -bulge) : 0.0;
        v[static_cast<std::size_t>(i)] = PathVertex{0.3 + r * std::cos(a), -0.2 + r * std::sin(a), b};
    }
    v.back() = v.front();
    v.back().bulge = 0.0;
    return v;
}

// A polyline path over the vertices.
PathObj* run_path(const std::vector<PathVertex>& v)
{
    std::vector<PathPoint> pts;
    for (const PathVertex& p : v)
        pts.push_back(PathPoint{p.x, p.y});
    PathObj* path = path_poly_from_points(pts.data(), static_cast<int32_t>(pts.size()));
    PathVertex* w = path_poly_body_of(path)->vertices;
    for (std::size_t i = 0; i < v.size(); ++i)
        w[i].bulge = v[i].bulge;
    path_update_box(path);
    return path;
}

// The vertices from..to read the other way: each segment's bulge goes with
// it, negated.
std::vector<PathVertex> backward(const std::vector<PathVertex>& v, std::size_t from, std::size_t to)
{
    std::vector<PathVertex> out;
    for (std::size_t i = to + 1; i-- > from;)
        out.push_back(PathVertex{v[i].x, v[i].y, i > from ? -v[i - 1].bulge : 0.0});
    return out;
}

std::vector<PathVertex> slice(const std::vector<PathVertex>& v, std::size_t from, std::size_t to)
{
    std::vector<PathVertex> out(v.begin() + static_cast<std::ptrdiff_t>(from),
                                v.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    out.back().bulge = 0.0;
    return out;
}

PathEdge* edge_over(PathObj* path, int32_t direction, uint32_t tag)
{
    path->tag = tag;
    return path_edge_new(nullptr, path, direction);
}

// The ring as one run.
ChainPtr one_run(const std::vector<PathVertex>& v)
{
    PathList* edges = path_list_new();
    path_list_append(edges, edge_over(run_path(v), 1, 7));
    return ChainPtr(path_chain_new(nullptr, edges));
}

// The ring as a line, a run, a run read backward and the closing line.
ChainPtr mixed(const std::vector<PathVertex>& v)
{
    const std::size_t n = v.size() - 1;
    const std::size_t k = n / 2;
    PathList* edges = path_list_new();
    path_list_append(edges, edge_over(path_line_new({v[0].x, v[0].y}, {v[1].x, v[1].y}), 1, 3));
    path_list_append(edges, edge_over(run_path(slice(v, 1, k)), 1, 4));
    path_list_append(edges, edge_over(run_path(backward(v, k, n - 1)), -1, 5));
    path_list_append(edges, edge_over(path_line_new({v[n - 1].x, v[n - 1].y}, {v[n].x, v[n].y}), 1, 6));
    return ChainPtr(path_chain_new(nullptr, edges));
}

// An open run: the ring without its last segment.
ChainPtr open_run(const std::vector<PathVertex>& v)
{
    return one_run(slice(v, 0, v.size() - 2));
}

// The offsets of the three stages one after the other.
PathList* staged(PathChain* chain, double distance, const OffsetSpec* options)
{
    OverridesPtr copy_overrides(path_list_new());
    OverridesPtr stretch_overrides(path_list_new());
    PathList* copies = path_offset_copy_edges(chain, distance, nullptr, copy_overrides.get());
    PathList* stretches =
        path_offset_split_at_corners(chain, copies, distance, copy_overrides.get(), stretch_overrides.get());
    return path_offset_chains(stretches, distance, options, stretch_overrides.get());
}

PathList* walked(PathChain* chain, double distance, const OffsetSpec* options)
{
    OverridesPtr copy_overrides(path_list_new());
    OverridesPtr stretch_overrides(path_list_new());
    return path_offset_raw_chains(chain, distance, options, nullptr, copy_overrides.get(), stretch_overrides.get());
}

bool same_path(const PathObj* x, const PathObj* y)
{
    if (x->kind != y->kind || x->tag != y->tag || !same_bits(x->start.t, y->start.t) ||
        !same_bits(x->end.t, y->end.t) || x->start.span != y->start.span || x->end.span != y->end.span ||
        !same_bits(x->box, y->box))
        return false;
    if (x->kind == PATH_LINE)
        return same_bits(*path_line_body_of(x), *path_line_body_of(y));
    if (x->kind == PATH_ARC)
        return same_bits(path_arc_body_of(x)->seg, path_arc_body_of(y)->seg) &&
               path_arc_body_of(x)->degenerate == path_arc_body_of(y)->degenerate;
    return true;
}

// Both lists alike to the last bit, but for the records' addresses: the
// sources are the input's own edges in both.
void expect_same_chains(const PathList* got, const PathList* want, const PathChain* input, const std::string& name)
{
    ASSERT_TRUE(got && want) << name;
    ASSERT_EQ(got->count, want->count) << name;
    std::unordered_set<const PathEdge*> inputs;
    for (PathNode* n = path_list_first(input->edges); n; n = n->next)
        inputs.insert(static_cast<const PathEdge*>(n->data));
    int32_t ci = 0;
    for (PathNode *g = got->head, *w = want->head; g && w; g = g->next, w = w->next, ++ci) {
        const auto* a = static_cast<const PathChain*>(g->data);
        const auto* b = static_cast<const PathChain*>(w->data);
        const std::string at = name + ", chain " + std::to_string(ci);
        EXPECT_EQ(a->closed, b->closed) << at;
        EXPECT_TRUE(same_bits(a->box, b->box)) << at;
        EXPECT_EQ(a->origin == input, b->origin == input) << at;
        ASSERT_EQ(a->edges->count, b->edges->count) << at;
        int32_t ei = 0;
        for (PathNode *ge = a->edges->head, *we = b->edges->head; ge && we; ge = ge->next, we = we->next, ++ei) {
            const auto* x = static_cast<const PathEdge*>(ge->data);
            const auto* y = static_cast<const PathEdge*>(we->data);
            const std::string edge_at = at + ", edge " + std::to_string(ei);
            EXPECT_EQ(x->chain, a) << edge_at;
            EXPECT_EQ(x->direction, y->direction) << edge_at;
            EXPECT_EQ(x->flags, y->flags) << edge_at;
            EXPECT_EQ(x->convexity, y->convexity) << edge_at;
            EXPECT_EQ(inputs.count(x->source), inputs.count(y->source)) << edge_at;
            if (inputs.count(y->source)) {
                EXPECT_EQ(x->source, y->source) << edge_at;
            } else {
                // A corner's arc is its own source in both.
                EXPECT_EQ(x->source == x, y->source == y) << edge_at;
            }
            EXPECT_TRUE(same_path(x->path, y->path)) << edge_at;
        }
    }
}

struct Shape {
    const char* name;
    std::function<ChainPtr()> make;
};

class OffsetRawWalkTest : public PathFixture {};

TEST_F(OffsetRawWalkTest, WalkGivesTheStagesOffsetsBitForBit)
{
    const std::vector<PathVertex> lines = wavy_ring(240, 7, 0.4, 0.0);
    const std::vector<PathVertex> arcs = wavy_ring(240, 7, 0.4, 0.08);
    const std::vector<PathVertex> fine = wavy_ring(4000, 5, 0.3, 0.0);
    // A repeated vertex: a segment of no length, whose offset fails and
    // sends the chains from there on to be chained again by proximity.
    std::vector<PathVertex> repeated = lines;
    repeated.insert(repeated.begin() + 60, repeated[60]);
    repeated[60].bulge = 0.0;
    const Shape shapes[] = {
        {"one run of lines", [&] { return one_run(lines); }},
        {"one run of lines and arcs", [&] { return one_run(arcs); }},
        {"a finely sampled run", [&] { return one_run(fine); }},
        {"lines and runs both ways", [&] { return mixed(lines); }},
        {"lines and runs of arcs both ways", [&] { return mixed(arcs); }},
        {"a run with a segment of no length", [&] { return one_run(repeated); }},
        {"an open run", [&] { return open_run(arcs); }},
        {"a square of lines",
         [] {
             return polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
         }},
    };
    struct Way {
        const char* name;
        bool reversed;  // the chain turned clockwise: convex and concave corners swap
        bool joined;    // the joints measured first, as the offset does
    };
    const Way ways[] = {{"as drawn", false, false}, {"joined", false, true}, {"clockwise, joined", true, true}};
    for (const Shape& shape : shapes) {
        for (const Way& way : ways) {
            for (const double distance : {0.05, 0.3, 1.5}) {
                for (const int32_t mode : {-1, 0, 1, 2}) {
                    ChainPtr chain = shape.make();
                    if (way.reversed)
                        path_chain_reverse(chain.get());
                    if (way.joined)
                        path_chain_measure_joints(chain.get(), path_gap_factor() * path_tol_point());
                    OffsetSpec corners{nullptr, mode};
                    const OffsetSpec* options = mode < 0 ? nullptr : &corners;
                    ChainsPtr want(staged(chain.get(), distance, options));
                    ChainsPtr got(walked(chain.get(), distance, options));
                    expect_same_chains(got.get(), want.get(), chain.get(),
                                       std::string(shape.name) + ", " + way.name + ", distance " +
                                           std::to_string(distance) + ", corners " + std::to_string(mode));
                }
            }
        }
    }
}

// The vertices of a closed contour, the first again at the end.
std::vector<PathVertex> ring_of(const std::vector<PathPoint>& points)
{
    std::vector<PathVertex> v;
    for (const PathPoint& p : points)
        v.push_back(PathVertex{p.x, p.y, 0.0});
    v.push_back(v.front());
    return v;
}

// The ring started at its k-th vertex: each corner in turn is the closing one.
std::vector<PathVertex> turned(const std::vector<PathVertex>& v, std::size_t k)
{
    const std::size_t n = v.size() - 1;
    std::vector<PathVertex> out;
    for (std::size_t i = 0; i <= n; ++i)
        out.push_back(v[(i + k) % n]);
    return out;
}

// The ring as line edges, every third on the first side and every fifth on
// the second (the corner edges take their sides from the edges beside them).
ChainPtr lines_of(const std::vector<PathVertex>& v)
{
    PathList* edges = path_list_new();
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        PathEdge* e = edge_over(path_line_new({v[i].x, v[i].y}, {v[i + 1].x, v[i + 1].y}), 1, 9);
        e->flags = (i % 3 == 0 ? PATH_EDGE_SIDE_1 : 0) | (i % 5 == 0 ? PATH_EDGE_SIDE_2 : 0);
        path_list_append(edges, e);
    }
    return ChainPtr(path_chain_new(nullptr, edges));
}

// The ring as line edges each of which but the last ends a little beside the
// next one's start (by 2.2e-5 to 9e-5, in turn): the offset's join arcs, made
// about the middle of each gap, then miss the lines beside them by half as
// much, within the gap repair's reach at the larger distances and beyond it
// at the smallest. The repair moves a line alone where the arc is less than
// a tenth of its length (a tiny turn, a small distance) and else rebuilds the
// arc too, through its middle point, once from each side.
ChainPtr gapped_lines_of(const std::vector<PathVertex>& v)
{
    PathList* edges = path_list_new();
    const std::size_t n = v.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double g = i + 1 < n ? 2e-5 * static_cast<double>(1 + i % 4) : 0.0;
        const PathPoint end{v[i + 1].x + g, v[i + 1].y - 0.5 * g};
        path_list_append(edges, edge_over(path_line_new({v[i].x, v[i].y}, end), 1, 9));
    }
    return ChainPtr(path_chain_new(nullptr, edges));
}

// The ring as line edges read backward: each line's body runs against the
// chain.
ChainPtr backward_lines_of(const std::vector<PathVertex>& v)
{
    PathList* edges = path_list_new();
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        path_list_append(edges, edge_over(path_line_new({v[i + 1].x, v[i + 1].y}, {v[i].x, v[i].y}), -1, 2));
    return ChainPtr(path_chain_new(nullptr, edges));
}

// The ring as one run over three blocks of vertices, each after the first
// beginning with the last vertex of the one before.
ChainPtr run_in_blocks(const std::vector<PathVertex>& v)
{
    const std::size_t a = v.size() / 3;
    const std::size_t b = 2 * v.size() / 3;
    PathObj* path = path_test::multi_block_polyline(
        {std::vector<PathVertex>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(a) + 1),
         std::vector<PathVertex>(v.begin() + static_cast<std::ptrdiff_t>(a),
                                 v.begin() + static_cast<std::ptrdiff_t>(b) + 1),
         std::vector<PathVertex>(v.begin() + static_cast<std::ptrdiff_t>(b), v.end())});
    path_update_box(path);
    PathList* edges = path_list_new();
    path_list_append(edges, edge_over(path, 1, 8));
    return ChainPtr(path_chain_new(nullptr, edges));
}

// The ring as a run whose range begins halfway along its first segment, and
// the line from its last vertex to that point: the run's first copy is cut.
ChainPtr cut_run(const std::vector<PathVertex>& v)
{
    PathObj* run = run_path(v);
    const PathParam start{0.5, 0};
    path_set_range(run, &start, nullptr);
    path_update_box(run);
    const PathPoint half{0.5 * (v[0].x + v[1].x), 0.5 * (v[0].y + v[1].y)};
    PathList* edges = path_list_new();
    path_list_append(edges, edge_over(run, 1, 6));
    path_list_append(edges, edge_over(path_line_new({v[0].x, v[0].y}, half), 1, 5));
    return ChainPtr(path_chain_new(nullptr, edges));
}

// A contour of the shapes the region tests race against GEOS.
std::vector<PathPoint> points_of(const region_geos::Contour& c)
{
    return c.points;
}

// The value walk's chains against the record walk's (the copies split,
// offset and gap-repaired one after the other), to the last bit: every
// coordinate, range, box, flag, direction, convexity and closed flag, and the
// number of chains. Each ring is walked as line edges, as lines read
// backward, as lines whose ends miss the next ones by a little (the repair
// then moves and rebuilds join arcs), as one run, as lines and runs read both
// ways, turned clockwise (the shrinking offset), over blocks of vertices,
// cut, with its joints measured first and without; the small ones from every
// vertex, so that each corner is the closing one once.
TEST_F(OffsetRawWalkTest, WalkOnValuesGivesTheRecordWalksChainsBitForBit)
{
    // A thin spike of material: up along x = 2 and back down a hair to its
    // left, its tangents within the angle tolerance of opposite, so that only
    // the points beside its tip tell it from a notch.
    const std::vector<PathPoint> spike{{0, 0}, {4, 0}, {4, 1}, {2, 1}, {2, 5}, {1.99995, 1}, {0, 1}};
    // A notch of the same shape cut into the outline, its way out to the
    // right of the way in.
    const std::vector<PathPoint> notch{{0, 0}, {4, 0}, {4, 1}, {2.00005, 1}, {2, -3}, {1.99995, 1}, {0, 1}};
    // A slot: two half circles of eight lines each and the straights between.
    std::vector<PathPoint> slot;
    for (int32_t i = 0; i <= 8; ++i) {
        const double a = -0.5 * std::numbers::pi + std::numbers::pi * i / 8;
        slot.push_back(PathPoint{3.0 + std::cos(a), std::sin(a)});
    }
    for (int32_t i = 0; i <= 8; ++i) {
        const double a = 0.5 * std::numbers::pi + std::numbers::pi * i / 8;
        slot.push_back(PathPoint{std::cos(a), std::sin(a)});
    }
    // Lines that meet almost tangent, their offsets' joints bridged by the
    // gap repair: an arc of radius 100 sampled in steps that turn the chain
    // by less than the angle tolerance, one of them over ten times as long as
    // those beside it (the repair then moves the long one alone), closed by
    // the two radii of its ends.
    std::vector<PathPoint> almost_round{{0, 0}};
    double angle = 0.3;
    almost_round.push_back(PathPoint{100.0 * std::cos(angle), 100.0 * std::sin(angle)});
    for (const double step :
         {2e-4, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 2e-4, 1e-5, 1e-5, 1e-5, 1.5e-4, 1.5e-4, 1.5e-4}) {
        angle += step;
        almost_round.push_back(PathPoint{100.0 * std::cos(angle), 100.0 * std::sin(angle)});
    }
    // Turns just past the angle tolerance either way and pieces far shorter
    // than the distance: join arcs of tiny turn, whose chords are shorter
    // than the join distance, beside long lines, and arcs many times as
    // long as the pieces they join.
    const std::vector<PathPoint> tiny_turns{
        {0, 0}, {1, 0}, {2, 2e-4},   {2.002, 2e-4},    {2.0025, 2.5e-4},  {3, 2.5e-4},
        {4, 0}, {4, 4}, {2, 4.0003}, {1.9995, 4.0003}, {1.9994, 4.00025}, {0, 4}};
    const std::vector<PathVertex> wavy = wavy_ring(240, 7, 0.4, 0.0);
    std::vector<PathVertex> repeated = wavy;
    repeated.insert(repeated.begin() + 60, repeated[60]);
    std::vector<PathVertex> not_finite = wavy;
    not_finite[100].x = std::numeric_limits<double>::quiet_NaN();
    struct Ring {
        const char* name;
        std::vector<PathVertex> vertices;
        bool every_start;  // walked from each of its vertices
        std::vector<double> distances;
    };
    const std::vector<double> small{0.05, 0.3, 1.5};
    const std::vector<double> fine{0.3, 1.0};
    const Ring rings[] = {
        {"a square", ring_of({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), true, small},
        {"a thin spike", ring_of(spike), true, {0.05, 0.3}},
        {"a thin notch", ring_of(notch), true, {0.05, 0.3}},
        {"there and back", ring_of({{0, 0}, {3, 1}}), true, small},
        {"a slot", ring_of(slot), true, small},
        {"tiny turns and short pieces", ring_of(tiny_turns), true, small},
        {"almost round", ring_of(almost_round), true, small},
        {"a comb", ring_of(points_of(region_geos::comb_outline(6, 0.5, 2.0, 1.0))), true, small},
        {"a comb across", ring_of(points_of(region_geos::comb(4, true))), false, small},
        {"a sawtooth", ring_of(points_of(region_geos::sawtooth(5, 1.0, 0.8, 0.5, false))), true, small},
        {"a ratchet", ring_of(points_of(region_geos::sawtooth(5, 1.0, 0.8, 0.5, true))), false, small},
        {"a wavy ring", wavy, false, small},
        {"a wavy ring finely sampled", wavy_ring(4000, 5, 0.3, 0.0), false, fine},
        {"a segment of no length", repeated, false, {0.3}},
        {"a coordinate not a number", not_finite, false, {0.3}},
        {"a lobed ring of 2,000",
         ring_of(points_of(region_geos::lobed_ring(2000, false, {0, 0}, 0.0).outer)),
         false,
         {1.0, 5.0}},
        {"a lobed ring of 20,000",
         ring_of(points_of(region_geos::lobed_ring(20000, false, {3, 1}, 0.4).outer)),
         false,
         {1.0}},
        {"a toothed ring of 20,000", ring_of(points_of(region_geos::toothed_ring(20000).outer)), false, fine},
        {"a toothed outline of 20,000", ring_of(points_of(region_geos::toothed_with_holes(20000).outer)), false, {1.0}},
        {"a toothed hole", ring_of(points_of(region_geos::toothed_ring(20000).holes.front())), false, {1.0}},
    };
    struct Form {
        const char* name;
        ChainPtr (*make)(const std::vector<PathVertex>&);
    };
    const Form forms[] = {
        {"lines", lines_of},
        {"lines read backward", backward_lines_of},
        {"lines with gaps", gapped_lines_of},
        {"one run", one_run},
        {"lines and runs both ways", mixed},
        {"one run in blocks", run_in_blocks},
        {"a cut run and a line", cut_run},
    };
    for (const Ring& ring : rings) {
        const std::size_t starts = ring.every_start ? ring.vertices.size() - 1 : 1;
        for (std::size_t k = 0; k < starts; ++k) {
            const std::vector<PathVertex> v = turned(ring.vertices, k);
            for (const Form& form : forms) {
                if ((form.make == mixed || form.make == run_in_blocks) && v.size() < 5)
                    continue;
                for (const bool clockwise : {false, true}) {
                    for (const bool joined : {false, true}) {
                        for (const double distance : ring.distances) {
                            for (const int32_t mode : {-1, 0}) {
                                const std::string name = std::string(ring.name) + " from vertex " + std::to_string(k) +
                                                         ", " + form.name + (clockwise ? ", clockwise" : "") +
                                                         (joined ? ", joined" : "") + ", distance " +
                                                         std::to_string(distance) + ", corners " + std::to_string(mode);
                                ChainPtr chain = form.make(v);
                                if (clockwise)
                                    path_chain_reverse(chain.get());
                                if (joined)
                                    path_chain_measure_joints(chain.get(), path_gap_factor() * path_tol_point());
                                OffsetSpec corners{nullptr, mode};
                                const OffsetSpec* options = mode < 0 ? nullptr : &corners;
                                ChainsPtr want;
                                {
                                    PathOffsetRecordWalkScope records;
                                    want.reset(walked(chain.get(), distance, options));
                                }
                                ChainsPtr got(walked(chain.get(), distance, options));
                                expect_same_chains(got.get(), want.get(), chain.get(), name);
                            }
                        }
                    }
                }
            }
        }
    }
}

// The one walk over chains that path_chain_take_edges takes and
// path_chains_gap_repair then repairs: the same closed flags, boxes and
// edges, across chains and round from the last to the first, for chains of
// one edge and of several.
TEST_F(OffsetRawWalkTest, TakeAndRepairInOneWalkAsInTwo)
{
    // Lines whose ends miss each other by less than the gap tolerance.
    const double g = 2e-5;
    auto chains_of = [&](const std::vector<std::vector<std::pair<PathPoint, PathPoint>>>& layout) {
        PathList* list = path_list_new();
        for (const auto& part : layout) {
            PathList* edges = path_list_new();
            for (const auto& [a, b] : part)
                path_list_append(edges, path_edge_new(nullptr, path_line_new(a, b), 1));
            PathChain* chain = path_chain_new(nullptr, nullptr);
            chain->edges = edges;
            path_list_append(list, chain);
        }
        return ChainsPtr(list);
    };
    const std::vector<std::vector<std::vector<std::pair<PathPoint, PathPoint>>>> layouts = {
        {{{{0, 0}, {1, 0}}, {{1, g}, {2, 0.1}}, {{2, 0.1 + g}, {2, 1}}, {{2 + g, 1}, {g, g}}}},
        {{{{0, 0}, {1, 0}}}, {{{1, g}, {2, 0.1}}}, {{{2, 0.1 + g}, {g, 0}}}},
        {{{{0, 0}, {1, 0}}, {{1, g}, {2, 0.1}}}, {{{2, 0.1 + g}, {2, 1}}}, {{{2 + g, 1}, {1, 2}}, {{1, 2}, {0, g}}}},
        {{{{0, 0}, {1, 0}}}},
    };
    int32_t i = 0;
    for (const auto& layout : layouts) {
        ChainsPtr two = chains_of(layout);
        ChainsPtr one = chains_of(layout);
        for (PathNode* n = two->head; n; n = n->next) {
            auto* chain = static_cast<PathChain*>(n->data);
            path_chain_take_edges(chain, chain->edges);
        }
        path_chains_gap_repair(two.get(), 1e-4);
        path_chains_take_edges_gap_repair(one.get(), 1e-4);
        ASSERT_EQ(one->count, two->count);
        for (PathNode *a = one->head, *b = two->head; a && b; a = a->next, b = b->next) {
            const auto* x = static_cast<const PathChain*>(a->data);
            const auto* y = static_cast<const PathChain*>(b->data);
            EXPECT_EQ(x->closed, y->closed) << "layout " << i;
            EXPECT_TRUE(same_bits(x->box, y->box)) << "layout " << i;
            ASSERT_EQ(x->edges->count, y->edges->count);
            for (PathNode *ea = x->edges->head, *eb = y->edges->head; ea && eb; ea = ea->next, eb = eb->next) {
                const auto* p = static_cast<const PathEdge*>(ea->data);
                const auto* q = static_cast<const PathEdge*>(eb->data);
                EXPECT_EQ(p->chain, x) << "layout " << i;
                EXPECT_EQ(p->direction, q->direction) << "layout " << i;
                EXPECT_TRUE(same_path(p->path, q->path)) << "layout " << i;
            }
        }
        ++i;
    }
}

// A scope's index is built on the first search that reads it, over the
// chain turned as it was when the scope opened: searched first while the
// chain is reversed (plainly, or through a scope opened then), it serves
// the chain once it is turned back, with the plain search's answers.
TEST_F(OffsetRawWalkTest, IndexBuiltOnFirstSearchServesTheChainAsOpened)
{
    std::vector<PathPoint> pts;
    for (const PathVertex& v : wavy_ring(300, 8, 0.6, 0.0))
        pts.push_back(PathPoint{v.x, v.y});
    pts.pop_back();
    ChainPtr c = polygon(pts);
    std::vector<PathPoint> probes;
    for (std::size_t i = 0; i < pts.size(); i += 7)
        probes.push_back(PathPoint{1.1 * pts[i].x - 0.03, 1.1 * pts[i].y + 0.02});
    probes.push_back(PathPoint{0.3, -0.2});
    auto expect_plain_answers = [&](const char* name) {
        for (const PathPoint& p : probes) {
            for (bool ends : {false, true}) {
                EdgeMark m1{};
                EdgeMark m2{};
                PathPoint f1{};
                PathPoint f2{};
                ASSERT_TRUE(path_chain_nearest_point(c.get(), p, ends, &m1, &f1)) << name;
                ASSERT_TRUE(path_offset_nearest_point(c.get(), p, ends, &m2, &f2)) << name;
                EXPECT_EQ(m1.edge, m2.edge) << name;
                EXPECT_TRUE(same_bits(m1.param.t, m2.param.t)) << name;
                EXPECT_TRUE(same_bits(f1, f2)) << name;
            }
            const std::optional<bool> near = path_offset_nearer_than(c.get(), p, 0.5);
            PathPoint foot{};
            ASSERT_TRUE(path_chain_nearest_point(c.get(), p, true, nullptr, &foot)) << name;
            if (near) {
                EXPECT_EQ(*near, std::hypot(foot.x - p.x, foot.y - p.y) < 0.5) << name;
            }
        }
    };
    for (const bool inner_scope : {false, true}) {
        PathOffsetNearestScope outer(c.get());
        path_chain_reverse(c.get());
        {
            std::optional<PathOffsetNearestScope> inner;
            if (inner_scope)
                inner.emplace(c.get());
            expect_plain_answers(inner_scope ? "reversed, a scope of its own" : "reversed");
        }
        path_chain_reverse(c.get());
        expect_plain_answers(inner_scope ? "turned back after a scope of its own" : "turned back");
    }
}

}  // namespace
