// The offset's assembly on pieces holding runs: the raw pieces of an offset,
// their hits set by the winding count on their records, packed into runs
// (the hits moved onto them), assemble into chains that hold runs where the
// pieces' stretches are kept, and those chains, exploded, are the chains
// the records assemble into to the bit, with the same areas; nested into
// regions, they give the same regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegionAssemble.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"
#include "tests/core/geometry/path/region/PieceRuns.h"

namespace {

using ChainsPtr = piece_runs::PiecesPtr;

class OffsetAssembleRunsTest : public path_test::PathFixture {};

bool is_run(const PathEdge* e)
{
    return e && e->path && e->path->kind == PATH_POLYLINE;
}

// A ring of `waves` waves about the origin sampled at n points, clockwise
// when `ccw` is false.
std::vector<PathPoint> wavy_ring(int32_t n, int32_t waves, double r, double amplitude)
{
    std::vector<PathPoint> points;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * path_test::kPi * i / n;
        const double rho = r + amplitude * std::sin(waves * a);
        points.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    return points;
}

// A slot: two half circles of radius r, sampled at m points each, joined by
// straight sides of length `length`, each cut into `pieces` collinear pieces.
std::vector<PathPoint> slot(double length, double r, int32_t m, int32_t pieces)
{
    std::vector<PathPoint> points;
    for (int32_t k = 0; k < pieces; ++k)
        points.push_back(PathPoint{length * k / pieces, -r});
    for (int32_t k = 0; k < m; ++k) {
        const double a = -0.5 * path_test::kPi + path_test::kPi * k / m;
        points.push_back(PathPoint{length + r * std::cos(a), r * std::sin(a)});
    }
    for (int32_t k = 0; k < pieces; ++k)
        points.push_back(PathPoint{length - length * k / pieces, r});
    for (int32_t k = 0; k < m; ++k) {
        const double a = 0.5 * path_test::kPi + path_test::kPi * k / m;
        points.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    return points;
}

// Where the hits on runs lie: inside a segment, at one of its ends, and how
// many name a segment past the second (whose parameter on the polyline would
// no longer hold the fraction's bits).
struct RunHits {
    int32_t inside = 0;
    int32_t at_vertex = 0;
    int32_t far = 0;
};

RunHits run_hits(const PathList* pieces)
{
    RunHits out;
    for (PathNode* p = path_list_first(pieces); p; p = p->next) {
        for (PathNode* h = path_list_first(static_cast<const PathChain*>(p->data)->hits); h; h = h->next) {
            const auto* hit = static_cast<const EdgeHit*>(h->data);
            if (!is_run(hit->edge))
                continue;
            if (hit->param.t > 0.0 && hit->param.t < 1.0)
                ++out.inside;
            else
                ++out.at_vertex;
            if (hit->param.span >= 2)
                ++out.far;
        }
    }
    return out;
}

// Expectations on the form of every run of the chains: a polyline of
// straight segments over its whole single block, two segments at least, its
// box the union of its segments' boxes, never a chain's first or last edge.
// Answers the runs seen.
int32_t expect_plain_runs(const PathList* chains, const std::string& name)
{
    int32_t runs = 0;
    int32_t ci = 0;
    for (PathNode* c = path_list_first(chains); c; c = c->next, ++ci) {
        const auto* chain = static_cast<const PathChain*>(c->data);
        const std::string at = name + ", chain " + std::to_string(ci);
        EXPECT_FALSE(is_run(path_chain_first_edge(chain))) << at;
        EXPECT_FALSE(is_run(path_chain_last_edge(chain))) << at;
        for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
            const auto* e = static_cast<const PathEdge*>(n->data);
            if (!is_run(e))
                continue;
            ++runs;
            const PathObj* p = e->path;
            const PathPolyBody* body = path_poly_body_of(p);
            const int32_t segments = path_edge_segment_count(e);
            EXPECT_GE(segments, 2) << at;
            EXPECT_EQ(body->more, nullptr) << at;
            EXPECT_EQ(p->start.span, 0) << at;
            EXPECT_EQ(p->start.t, 0.0) << at;
            EXPECT_EQ(p->end.t, static_cast<double>(body->count - 1)) << at;
            EXPECT_EQ(segments, body->count - 1) << at;
            PathBox box{};
            bool first = true;
            path_run_for_each_segment(e, false, [&](PathSegmentEdge& segment) {
                EXPECT_EQ(segment.path()->kind, PATH_LINE) << at;
                if (first)
                    box = segment.path()->box;
                else
                    path_box_merge(&box, segment.path()->box);
                first = false;
                return true;
            });
            EXPECT_TRUE(region_test::same_bits(box, p->box)) << at;
        }
    }
    return runs;
}

// The chains `got` (holding runs) exploded, against `want` (records): alike
// to the bit, where a record cut from a run's segment or ending a run's
// stretch reads an unknown corner for the convex, tangent or unknown one the
// record it stands for has (a run's inner corners are not kept). An edge
// copied from a piece's edge that had no source has that edge for its
// source, on each side its own: such sources are read alike where neither
// is an edge of the input.
void expect_same_chains(const PathList* got, const PathList* want, const PathChain* input, const std::string& name)
{
    auto of_input = [&](const PathEdge* e) { return path_chain_edge_node(input, e) != nullptr; };
    ChainsPtr exploded(piece_runs::copy_pieces(got));
    ChainsPtr wanted(piece_runs::copy_pieces(want));
    piece_runs::explode_pieces(exploded.get());
    ASSERT_EQ(exploded->count, wanted->count) << name;
    for (PathNode *g = exploded->head, *w = wanted->head; g && w; g = g->next, w = w->next) {
        const auto* a = static_cast<const PathChain*>(g->data);
        const auto* b = static_cast<const PathChain*>(w->data);
        if (a->edges->count != b->edges->count)
            continue;  // expect_same_pieces tells
        for (PathNode *x = a->edges->head, *y = b->edges->head; x && y; x = x->next, y = y->next) {
            const auto* ex = static_cast<const PathEdge*>(x->data);
            auto* ey = static_cast<PathEdge*>(y->data);
            if (ex->convexity == PATH_CORNER_UNKNOWN && ey->convexity != PATH_CORNER_CONCAVE)
                ey->convexity = PATH_CORNER_UNKNOWN;
            if (!of_input(ex->source) && !of_input(ey->source)) {
                EXPECT_NE(ex->source, nullptr) << name;
                EXPECT_NE(ey->source, nullptr) << name;
                const_cast<PathEdge*>(ex)->source = nullptr;
                ey->source = nullptr;
            }
        }
    }
    piece_runs::expect_same_pieces(exploded.get(), wanted.get(), name);
}

// The areas of the chains by their place in the list, NaN for a chain with
// none recorded.
std::vector<double> areas_in_order(const PathList* chains, const PathChainAreas& areas)
{
    std::vector<double> out;
    for (PathNode* c = path_list_first(chains); c; c = c->next) {
        const auto it = areas.find(static_cast<const PathChain*>(c->data));
        out.push_back(it == areas.end() ? NAN : it->second);
    }
    return out;
}

// The pieces the offset rule keeps, with their probe points, of every piece
// of the list.
struct Collected {
    std::vector<ChainPiece> pieces;
    std::vector<PathPoint> probes;
};

Collected collected(PathList* pieces)
{
    Collected out;
    for (PathNode* c = path_list_first(pieces); c; c = c->next)
        path_chain_collect_pieces(static_cast<PathChain*>(c->data), PATH_PIECE_RULE_OFFSET, &out.pieces);
    for (const ChainPiece& p : out.pieces) {
        PathPoint probe{NAN, NAN};
        path_piece_probe_point(p, &probe);
        out.probes.push_back(probe);
    }
    return out;
}

// The points in the other order: offset to the right, the ring shrinks,
// and its lines still run forward (an input chain reversed reads its lines
// backward, and its pieces hold no runs).
std::vector<PathPoint> reversed(std::vector<PathPoint> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

// The shared outlines, and more: rings sampled finely enough that their
// offsets join their segments without arcs, in long runs, grown and shrunk;
// wavy rings; a slot; a comb grown; a cross shrunk nearly to nothing.
std::vector<piece_runs::Case> cases()
{
    using piece_runs::Case;
    std::vector<Case> out = piece_runs::outlines();
    for (const int32_t n : {20000, 40000}) {
        const std::vector<PathPoint> lobed = region_geos::lobed_ring(n, false, PathPoint{0, 0}, 0.0).outer.points;
        out.push_back(Case{"lobed " + std::to_string(n) + " grown", lobed, 1.0, false});
        out.push_back(Case{"lobed " + std::to_string(n) + " shrunk", reversed(lobed), 1.0, false});
    }
    out.push_back(Case{"lobed 3000 shrunk forward",
                       reversed(region_geos::lobed_ring(3000, false, PathPoint{0, 0}, 0.0).outer.points), 1.0, false});
    for (const int32_t n : {600, 20000}) {
        const std::vector<PathPoint> wavy = wavy_ring(n, 24, 50.0, 3.0);
        out.push_back(Case{"wavy " + std::to_string(n) + " grown", wavy, 2.5, false});
        out.push_back(Case{"wavy " + std::to_string(n) + " shrunk", reversed(wavy), 2.5, false});
    }
    out.push_back(Case{"comb grown", region_geos::comb_outline(12, 1.0, 6.0, 2.0).points, 0.6, false});
    out.push_back(
        Case{"comb shrunk forward", reversed(region_geos::comb_outline(12, 1.0, 6.0, 2.0).points), 0.3, false});
    const std::vector<PathPoint> slotted = slot(20.0, 1.0, 60, 200);
    out.push_back(Case{"slot grown", slotted, 0.5, false});
    out.push_back(Case{"slot shrunk", reversed(slotted), 0.9, false});
    const std::vector<PathPoint> cross = piece_runs::subdivided(
        {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}, 40);
    out.push_back(Case{"cross shrunk forward", reversed(cross), 0.1, false});
    out.push_back(Case{"cross far shrunk", reversed(cross), 0.45, false});
    return out;
}

// The assembly reads the runs of the pieces in place: on the raw pieces of
// offsets of outlines users draw, their hits set on records, then packed
// into runs of every length from the longest down to two segments, the
// pieces it keeps start and end where the records' do and probe the same
// points, and the chains it makes hold runs and explode into the chains the
// records make, with the same areas, nesting into the same regions.
TEST_F(OffsetAssembleRunsTest, ChainsOfPiecesHoldingRunsExplodeIntoTheChainsOfTheirRecords)
{
    RunHits seen;
    int32_t runs_made = 0;
    int32_t runs_kept = 0;
    for (const piece_runs::Case& c : cases()) {
        for (const int32_t longest : {0, 2, 3, 7}) {
            const std::string name = c.name + ", longest " + std::to_string(longest);
            region_test::ChainPtr input = piece_runs::input_of(c);
            ChainsPtr records(piece_runs::raw_pieces(input.get(), c.distance));
            ChainsPtr packed(piece_runs::raw_pieces(input.get(), c.distance));
            ASSERT_TRUE(records && packed) << name;
            const bool resolved = piece_runs::resolve_hits(input.get(), c.distance, records.get());
            ASSERT_EQ(piece_runs::resolve_hits(input.get(), c.distance, packed.get()), resolved) << name;
            if (!resolved)
                continue;
            runs_made += piece_runs::pack_piece_runs(packed.get(), longest);
            const RunHits hits = run_hits(packed.get());
            seen.inside += hits.inside;
            seen.at_vertex += hits.at_vertex;
            seen.far += hits.far;

            // The kept pieces and their probes.
            const Collected want_pieces = collected(records.get());
            const Collected got_pieces = collected(packed.get());
            ASSERT_EQ(got_pieces.pieces.size(), want_pieces.pieces.size()) << name;
            for (std::size_t i = 0; i < got_pieces.pieces.size(); ++i) {
                const ChainPiece& g = got_pieces.pieces[i];
                const ChainPiece& w = want_pieces.pieces[i];
                const std::string at = name + ", piece " + std::to_string(i);
                EXPECT_TRUE(region_test::same_bits(g.start, w.start)) << at;
                EXPECT_TRUE(region_test::same_bits(g.end, w.end)) << at;
                EXPECT_TRUE(region_test::same_bits(g.first_param.t, w.first_param.t)) << at;
                EXPECT_TRUE(region_test::same_bits(g.last_param.t, w.last_param.t)) << at;
                EXPECT_EQ(g.across_edge == nullptr, w.across_edge == nullptr) << at;
                EXPECT_TRUE(region_test::same_bits(got_pieces.probes[i], want_pieces.probes[i])) << at;
            }

            ChainsPtr want(path_list_new());
            ChainsPtr got(path_list_new());
            PathChainAreas want_areas;
            PathChainAreas got_areas;
            path_offset_assemble(records.get(), want.get(), true, &want_areas);
            path_offset_assemble(packed.get(), got.get(), true, &got_areas);
            runs_kept += expect_plain_runs(got.get(), name);
            expect_same_chains(got.get(), want.get(), input.get(), name);
            const std::vector<double> ga = areas_in_order(got.get(), got_areas);
            const std::vector<double> wa = areas_in_order(want.get(), want_areas);
            ASSERT_EQ(ga.size(), wa.size()) << name;
            EXPECT_EQ(got_areas.size(), want_areas.size()) << name;
            for (std::size_t i = 0; i < ga.size(); ++i)
                EXPECT_TRUE(region_test::same_bits(ga[i], wa[i])) << name << ", area " << i;

            // Nested into regions, the closed chains give the same regions.
            region_test::RegionList want_regions{path_list_new()};
            region_test::RegionList got_regions{path_list_new()};
            path_chains_to_regions(want.get(), want_regions.list, &want_areas);
            path_chains_to_regions(got.get(), got_regions.list, &got_areas);
            ASSERT_EQ(got_regions.count(), want_regions.count()) << name;
            int32_t ri = 0;
            for (PathNode *g = got_regions.list->head, *w = want_regions.list->head; g && w;
                 g = g->next, w = w->next, ++ri)
                expect_same_chains(static_cast<const PathRegion*>(g->data)->chains,
                                   static_cast<const PathRegion*>(w->data)->chains, input.get(),
                                   name + ", region " + std::to_string(ri));
        }
    }
    // The cases pack runs, cut them inside their segments (past the second
    // too) and at their vertices, and keep stretches of them as runs.
    EXPECT_GT(runs_made, 0);
    EXPECT_GT(runs_kept, 0);
    EXPECT_GT(seen.inside, 0);
    EXPECT_GT(seen.at_vertex, 0);
    EXPECT_GT(seen.far, 0);
}

// A closed square of side 8 whose sides are cut into 8 lines each (32 line
// records, counter-clockwise from the origin), every edge with `source` for
// its source, with a hit on each given record at the given fraction, each
// hit's pieces on both sides kept by the offset rule, in the order given
// (not the chain's: pieces from a later hit to an earlier one run round the
// chain's end).
struct Place {
    int32_t record;
    double f;
};

PathList* square_with_hits(const std::vector<Place>& places, PathEdge* source)
{
    const PathPoint corners[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    PathList* edges = path_list_new();
    for (int32_t side = 0; side < 4; ++side) {
        const PathPoint& a = corners[side];
        const PathPoint& b = corners[(side + 1) % 4];
        for (int32_t k = 0; k < 8; ++k) {
            const PathPoint p0{a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8};
            const PathPoint p1{a.x + (b.x - a.x) * (k + 1) / 8, a.y + (b.y - a.y) * (k + 1) / 8};
            PathEdge* e = path_edge_new(nullptr, path_line_new(p0, p1), 1);
            e->source = source;
            path_list_append(edges, e);
        }
    }
    PathChain* chain = path_chain_new(nullptr, edges);
    chain->hits = path_list_new();
    for (const Place& at : places) {
        PathNode* n = path_list_first(edges);
        for (int32_t k = 0; k < at.record; ++k)
            n = n->next;
        auto* e = static_cast<PathEdge*>(n->data);
        const PathParam param{at.f, 1};
        PathPoint point{};
        path_edge_point_at(e, param, &point);
        path_list_append(chain->hits, path_edge_hit_new(e, param, point, PATH_HIT_AFTER_1 | PATH_HIT_BEFORE_1));
    }
    PathList* pieces = path_list_new();
    path_list_append(pieces, chain);
    return pieces;
}

// A sliver of a moved line within the base tolerance of a point among the
// raw pieces, as two crossings at nearly one place cut one: the winding
// count leaves it out (it has no direction to be joined back to the input
// by) and the offset assembles into the chains and areas it has without it.
TEST_F(OffsetAssembleRunsTest, ASliverAmongThePiecesLeavesTheOffsetAsItIs)
{
    int32_t compared = 0;
    for (const piece_runs::Case& c : cases()) {
        region_test::ChainPtr input = piece_runs::input_of(c);
        ChainsPtr plain(piece_runs::raw_pieces(input.get(), c.distance));
        ChainsPtr with_sliver(piece_runs::raw_pieces(input.get(), c.distance));
        ASSERT_TRUE(plain && with_sliver) << c.name;
        if (with_sliver->count < 2)
            continue;
        path_offset_trim_concave_joins(plain.get(), c.distance);
        path_offset_trim_concave_joins(with_sliver.get(), c.distance);
        // From the end of the first piece on along its way.
        PathNode* after = with_sliver->head;
        PathPoint end{};
        PathPoint tangent{};
        ASSERT_TRUE(path_chain_end_eval(static_cast<PathChain*>(after->data), &end, &tangent)) << c.name;
        const double length = std::hypot(tangent.x, tangent.y);
        const double sliver = 0.5 * path_tol_base();
        PathList* edges = path_list_new();
        path_list_append(edges, path_edge_new(nullptr,
                                              path_line_new(end, PathPoint{end.x + sliver * tangent.x / length,
                                                                           end.y + sliver * tangent.y / length}),
                                              1));
        path_list_insert_after(with_sliver.get(), after, path_chain_new(nullptr, edges));

        const bool resolved = path_offset_resolve_hits_by_winding(input.get(), c.distance, plain.get());
        ASSERT_EQ(path_offset_resolve_hits_by_winding(input.get(), c.distance, with_sliver.get()), resolved) << c.name;
        if (!resolved)
            continue;
        ++compared;
        EXPECT_EQ(with_sliver->count, plain->count) << c.name;
        ChainsPtr want(path_list_new());
        ChainsPtr got(path_list_new());
        PathChainAreas want_areas;
        PathChainAreas got_areas;
        path_offset_assemble(plain.get(), want.get(), true, &want_areas);
        path_offset_assemble(with_sliver.get(), got.get(), true, &got_areas);
        expect_same_chains(got.get(), want.get(), input.get(), c.name);
        const std::vector<double> ga = areas_in_order(got.get(), got_areas);
        const std::vector<double> wa = areas_in_order(want.get(), want_areas);
        ASSERT_EQ(ga.size(), wa.size()) << c.name;
        for (std::size_t i = 0; i < ga.size(); ++i)
            EXPECT_TRUE(region_test::same_bits(ga[i], wa[i])) << c.name << ", area " << i;
    }
    EXPECT_GT(compared, 10);
}

// Pieces cut inside a run's segments, at its vertices, from a run round the
// chain's end into another, from one segment round the whole chain back to
// it, on one segment, with an end piece that comes to nothing: the chains of
// the packed pieces, their edges moved over or copied, explode into those of
// the records.
TEST_F(OffsetAssembleRunsTest, PiecesCutAnywhereOnRunsAssembleAsTheirRecords)
{
    struct Case {
        std::string name;
        std::vector<Place> places;
    };
    const std::vector<Case> table{
        {"inside segments, in order", {{5, 0.25}, {17, 0.5}, {27, 0.75}}},
        {"round the chain's end", {{26, 0.4}, {6, 0.6}}},
        {"round the chain back to one segment", {{12, 0.7}, {12, 0.2}}},
        {"round the chain back into one run", {{14, 0.5}, {11, 0.5}}},
        {"within one segment", {{12, 0.2}, {12, 0.7}}},
        {"at vertices", {{8, 0.0}, {15, 1.0}, {22, 0.0}}},
        {"from the chain's first record to its last", {{0, 0.5}, {31, 0.5}}},
        {"a start that comes to nothing", {{9, 1.0}, {20, 0.5}}},
        {"an end that comes to nothing", {{5, 0.5}, {20, 0.0}}},
        {"across one vertex", {{9, 1.0}, {10, 0.0}, {13, 0.5}}},
        {"the same fraction on two segments of a run", {{5, 0.5}, {20, 0.5}}},
    };
    region_test::ChainPtr input = piece_runs::run_ring({{0, 0}, {8, 0}, {8, 8}});
    PathEdge* source = path_chain_first_edge(input.get());
    int32_t runs_kept = 0;
    for (const Case& c : table) {
        for (const int32_t longest : {0, 3}) {
            for (const bool take : {true, false}) {
                const std::string name =
                    c.name + ", longest " + std::to_string(longest) + (take ? ", edges taken" : ", edges copied");
                ChainsPtr records(square_with_hits(c.places, source));
                ChainsPtr packed(square_with_hits(c.places, source));
                ASSERT_GT(piece_runs::pack_piece_runs(packed.get(), longest), 0) << name;
                ChainsPtr want(path_list_new());
                ChainsPtr got(path_list_new());
                path_offset_assemble(records.get(), want.get(), take);
                path_offset_assemble(packed.get(), got.get(), take);
                runs_kept += expect_plain_runs(got.get(), name);
                expect_same_chains(got.get(), want.get(), input.get(), name);
            }
        }
    }
    EXPECT_GT(runs_kept, 0);
}

}  // namespace

namespace {

// Each straight run of the chains turned to be read backwards: its vertices
// stored from its last, the edge's direction -1, the curve the chain follows
// unchanged.
void read_runs_backwards(PathList* chains)
{
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        for (PathNode* en = path_list_first(static_cast<PathChain*>(n->data)->edges); en; en = en->next) {
            auto* e = static_cast<PathEdge*>(en->data);
            if (!is_run(e) || e->direction != 1)
                continue;
            PathVertexBlock* block = path_poly_body_of(e->path);
            ASSERT_TRUE(path_poly_one_block(path_poly_body_of(e->path)));
            ASSERT_EQ(e->path->start.t, 0.0);
            ASSERT_EQ(e->path->end.t, static_cast<double>(block->count - 1));
            for (int32_t i = 0; i < block->count; ++i)
                ASSERT_EQ(block->vertices[i].bulge, 0.0);
            std::reverse(block->vertices, block->vertices + block->count);
            e->direction = -1;
        }
    }
}

// A square from (x, y) of the side, each side cut into 300 collinear lines:
// counter-clockwise, or clockwise for a hole.
std::vector<PathPoint> cut_square(double x, double y, double side, bool ccw)
{
    std::vector<PathPoint> corners{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (!ccw)
        corners = region_test::reversed(corners);
    return piece_runs::subdivided(corners, 300);
}

}  // namespace

// The region finish of several offset results: chains apart keep their runs
// (no crossing found segment by segment), chains that meet are read as
// their records where they lie beside one another and keep their runs
// elsewhere; either way the results and their areas are those of the
// records, to the bit once exploded, and nest into the same regions. The
// chains are a plate's outline and holes as users draw them: apart,
// overlapping, sharing a side, touching at a corner, a hole in a hole, an
// island in a hole, a hole across the outline.
TEST_F(OffsetAssembleRunsTest, FinishOfChainsHoldingRunsIsThatOfTheirRecords)
{
    struct Square {
        double x, y, side;
        bool ccw;
    };
    struct Case {
        std::string name;
        std::vector<Square> squares;
        bool apart;
    };
    const Square outline{0, 0, 100, true};
    std::vector<Square> nine{outline};
    for (const double x : {10.0, 40.0, 70.0}) {
        for (const double y : {10.0, 40.0, 70.0})
            nine.push_back(Square{x, y, 20, false});
    }
    const std::vector<Case> cases{
        {"nine holes apart", nine, true},
        {"holes overlapping", {outline, {10, 10, 20, false}, {25, 15, 20, false}}, false},
        {"holes sharing a side", {outline, {10, 10, 20, false}, {30, 10, 20, false}}, false},
        {"holes touching at a corner", {outline, {10, 10, 20, false}, {30, 30, 20, false}}, false},
        {"a hole in a hole", {outline, {10, 10, 50, false}, {20, 20, 10, false}}, true},
        {"an island in a hole", {outline, {10, 10, 50, false}, {20, 20, 10, true}}, true},
        {"a hole across the outline", {outline, {90, 40, 20, false}}, false},
    };
    const region_test::ChainPtr input = region_test::polygon(region_test::unit_square());
    for (const Case& c : cases) {
        ChainsPtr records(path_list_new());
        for (const Square& s : c.squares) {
            region_test::ChainPtr chain = region_test::polygon(cut_square(s.x, s.y, s.side, s.ccw));
            // As an offset's results: edges made from an input edge, one
            // for all here (a run takes a stretch of one source).
            for (PathNode* n = path_list_first(chain->edges); n; n = n->next)
                static_cast<PathEdge*>(n->data)->source = path_chain_first_edge(input.get());
            path_chain_measure_joints(chain.get(), path_gap_factor() * path_tol_point());
            path_list_append(records.get(), chain.release());
        }
        ChainsPtr packed(piece_runs::copy_pieces(records.get()));
        ASSERT_GT(piece_runs::pack_piece_runs(packed.get()), 0) << c.name;
        // The same chains with each run read backwards, its vertices stored
        // the other way round: the same curves, meeting where they did.
        ChainsPtr turned(piece_runs::copy_pieces(packed.get()));
        read_runs_backwards(turned.get());

        ChainsPtr want(path_list_new());
        ChainsPtr got(path_list_new());
        ChainsPtr got_turned(path_list_new());
        PathChainAreas want_areas;
        PathChainAreas got_areas;
        PathChainAreas turned_areas;
        // The line and arc edges the runs' chains hold, before and after.
        auto records_of = [](const PathList* chains) {
            int32_t n = 0;
            for (PathNode* c = path_list_first(chains); c; c = c->next) {
                const auto* chain = static_cast<const PathChain*>(c->data);
                n += chain->edges->count - region_test::polyline_edges(chain);
            }
            return n;
        };
        const int32_t records_before = records_of(packed.get());
        path_region_finish(records.get(), want.get(), true, &want_areas);
        path_region_finish(packed.get(), got.get(), true, &got_areas);
        path_region_finish(turned.get(), got_turned.get(), true, &turned_areas);
        {
            const std::vector<double> ta = areas_in_order(got_turned.get(), turned_areas);
            const std::vector<double> wa = areas_in_order(want.get(), want_areas);
            ASSERT_EQ(ta.size(), wa.size()) << c.name << ", runs read backwards";
            for (std::size_t i = 0; i < ta.size(); ++i)
                EXPECT_NEAR(ta[i], wa[i], 1e-9 * std::fabs(wa[i])) << c.name << ", runs read backwards, area " << i;
        }
        // Runs stay runs away from where the chains meet; where they meet,
        // their segments are read as records.
        int32_t kept = 0;
        for (PathNode* n = path_list_first(got.get()); n; n = n->next)
            kept += region_test::polyline_edges(static_cast<const PathChain*>(n->data));
        EXPECT_GT(kept, 0) << c.name;
        EXPECT_EQ(records_of(got.get()) > records_before, !c.apart) << c.name;
        ChainsPtr exploded(piece_runs::copy_pieces(got.get()));
        piece_runs::explode_pieces(exploded.get());
        piece_runs::expect_same_pieces(exploded.get(), want.get(), c.name);
        const std::vector<double> ga = areas_in_order(got.get(), got_areas);
        const std::vector<double> wa = areas_in_order(want.get(), want_areas);
        ASSERT_EQ(ga.size(), wa.size()) << c.name;
        for (std::size_t i = 0; i < ga.size(); ++i)
            EXPECT_TRUE(region_test::same_bits(ga[i], wa[i])) << c.name << ", area " << i;

        region_test::RegionList want_regions{path_list_new()};
        region_test::RegionList got_regions{path_list_new()};
        path_chains_to_regions(want.get(), want_regions.list, &want_areas);
        path_chains_to_regions(got.get(), got_regions.list, &got_areas);
        ASSERT_EQ(got_regions.count(), want_regions.count()) << c.name;
        int32_t ri = 0;
        for (PathNode *g = got_regions.list->head, *w = want_regions.list->head; g && w;
             g = g->next, w = w->next, ++ri) {
            ChainsPtr region_chains(piece_runs::copy_pieces(static_cast<const PathRegion*>(g->data)->chains));
            piece_runs::explode_pieces(region_chains.get());
            piece_runs::expect_same_pieces(region_chains.get(), static_cast<const PathRegion*>(w->data)->chains,
                                           c.name + ", region " + std::to_string(ri));
        }
    }
}
