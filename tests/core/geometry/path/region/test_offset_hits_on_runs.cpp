// The crossings of a closed offset's raw pieces and the winding count's
// queries about the parts between them, found on pieces that hold runs of
// their straight lines: to the bit what the pieces exploded into records
// give, on outlines whose pieces cross inside long runs and at their ends,
// packed into the longest runs and into short ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/region/PieceRuns.h"

namespace {

using piece_runs::PiecesPtr;

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_bits(const PathPoint& a, const PathPoint& b)
{
    return same_bits(a.x, b.x) && same_bits(a.y, b.y);
}

// A ring round the origin of radius r with `waves` bumps of the depth,
// sampled at n points, counter-clockwise.
std::vector<PathPoint> wavy_ring(int32_t n, int32_t waves, double r, double depth)
{
    std::vector<PathPoint> out;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        const double rho = r + depth * std::sin(waves * a);
        out.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    return out;
}

// The edges of each piece in order, and for each the position of its first
// segment in the piece exploded.
struct Flat {
    std::vector<std::vector<const PathEdge*>> edges;
    std::vector<std::vector<int32_t>> first;
};

Flat flat_of(const PathList* pieces)
{
    Flat f;
    for (PathNode* n = path_list_first(pieces); n; n = n->next) {
        f.edges.emplace_back();
        f.first.emplace_back();
        int32_t at = 0;
        for (PathNode* e = path_list_first(static_cast<const PathChain*>(n->data)->edges); e; e = e->next) {
            const auto* edge = static_cast<const PathEdge*>(e->data);
            f.edges.back().push_back(edge);
            f.first.back().push_back(at);
            at += path_edge_segment_count(edge);
        }
    }
    return f;
}

// The place of every hit: its piece and its index in the piece's list.
std::map<const EdgeHit*, std::pair<int32_t, int32_t>> hit_places(const PathList* pieces)
{
    std::map<const EdgeHit*, std::pair<int32_t, int32_t>> out;
    int32_t ci = 0;
    for (PathNode* n = path_list_first(pieces); n; n = n->next, ++ci) {
        int32_t hi = 0;
        for (PathNode* h = path_list_first(static_cast<const PathChain*>(n->data)->hits); h; h = h->next)
            out[static_cast<const EdgeHit*>(h->data)] = {ci, hi++};
    }
    return out;
}

// The parts and queries of pieces holding runs against those of the records:
// the same parts between the same hits, each query on the same piece and
// position, its point and tangent to the bit, its edge the run that holds
// the record's segment (or the record itself).
void expect_same_parts(const PathList* got_pieces, const PathOffsetWindingParts& got, const PathList* want_pieces,
                       const PathOffsetWindingParts& want, const std::string& name)
{
    ASSERT_EQ(got.queries.size(), want.queries.size()) << name;
    ASSERT_EQ(got.bounds.size(), got.queries.size()) << name;
    ASSERT_EQ(want.bounds.size(), want.queries.size()) << name;
    const auto got_places = hit_places(got_pieces);
    const auto want_places = hit_places(want_pieces);
    const Flat gf = flat_of(got_pieces);
    const Flat wf = flat_of(want_pieces);
    for (std::size_t i = 0; i < got.queries.size(); ++i) {
        const std::string at = name + ", part " + std::to_string(i);
        const PathOffsetWinding::Query& g = got.queries[i];
        const PathOffsetWinding::Query& w = want.queries[i];
        EXPECT_EQ(got_places.at(got.bounds[i].first), want_places.at(want.bounds[i].first)) << at;
        EXPECT_EQ(got_places.at(got.bounds[i].second), want_places.at(want.bounds[i].second)) << at;
        ASSERT_EQ(g.chain, w.chain) << at;
        ASSERT_EQ(g.position, w.position) << at;
        EXPECT_TRUE(same_bits(g.point, w.point)) << at;
        EXPECT_TRUE(same_bits(g.tangent, w.tangent)) << at;
        const auto c = static_cast<std::size_t>(w.chain);
        ASSERT_LT(static_cast<std::size_t>(w.position), wf.edges[c].size()) << at;
        EXPECT_EQ(w.own, wf.edges[c][static_cast<std::size_t>(w.position)]) << at;
        // The edge that holds the position in the piece holding runs.
        const PathEdge* holder = nullptr;
        for (std::size_t k = 0; k < gf.edges[c].size(); ++k) {
            if (gf.first[c][k] <= g.position && g.position < gf.first[c][k] + path_edge_segment_count(gf.edges[c][k]))
                holder = gf.edges[c][k];
        }
        EXPECT_EQ(g.own, holder) << at;
    }
}

class OffsetHitsOnRunsTest : public path_test::PathFixture {};

TEST_F(OffsetHitsOnRunsTest, HitsPartsAndQueriesOnRunsAreThoseOfTheRecords)
{
    using Case = piece_runs::Case;
    std::vector<Case> cases = piece_runs::outlines();
    const std::vector<PathPoint> lobed = region_geos::lobed_ring(20000, false, PathPoint{0, 0}, 0.0).outer.points;
    cases.push_back(Case{"lobed 20000 grown", lobed, 1.0, false});
    cases.push_back(Case{"lobed 20000 shrunk", lobed, 1.0, true});
    // Shrunk past the bumps' radius of curvature, the offsets of the bumps
    // cross themselves and the offsets of their neighbours, many times.
    for (const int n : {600, 20000}) {
        const std::vector<PathPoint> wavy = wavy_ring(n, 24, 10.0, 0.6);
        cases.push_back(Case{"wavy " + std::to_string(n) + " shrunk", wavy, 1.5, true});
        cases.push_back(Case{"wavy " + std::to_string(n) + " grown", wavy, 1.5, false});
    }
    cases.push_back(
        Case{"toothed shrunk", region_geos::toothed(PathPoint{0, 0}, 60, 3, 5, 1.5, 40, 4000, true).points, 2.0, true});
    cases.push_back(Case{"comb grown", region_geos::comb_outline(12, 1.0, 6.0, 2.0).points, 0.6, false});
    // A block with a slot cut into it, its sides cut into many collinear
    // pieces: grown, the offsets of the slot's sides pass each other and
    // cross the offset of its floor and of the block's top inside their runs.
    const std::vector<PathPoint> slot =
        piece_runs::subdivided({{0, 0}, {10, 0}, {10, 4}, {5.5, 4}, {5.5, 1}, {4.5, 1}, {4.5, 4}, {0, 4}}, 30);
    cases.push_back(Case{"slot grown", slot, 0.6, false});
    cases.push_back(Case{"slot shrunk", slot, 0.3, true});
    // A star of twelve points, its sides likewise: the offsets of the sides
    // at each inner corner cross far back from it.
    std::vector<PathPoint> star_corners;
    for (int32_t i = 0; i < 24; ++i) {
        const double a = std::numbers::pi * i / 12.0;
        const double r = i % 2 == 0 ? 10.0 : 6.0;
        star_corners.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    const std::vector<PathPoint> star = piece_runs::subdivided(star_corners, 25);
    cases.push_back(Case{"star grown", star, 1.0, false});
    cases.push_back(Case{"star shrunk", star, 1.0, true});
    const std::vector<PathPoint> teeth = piece_runs::subdivided(region_geos::comb(6, false).points, 12);
    cases.push_back(Case{"comb subdivided grown", teeth, 0.3, false});
    cases.push_back(Case{"comb subdivided shrunk", teeth, 0.3, true});
    // A chevron of sides cut into a few pieces, grown far: its pieces have
    // fewer edges than the box runs take, so the search goes chain by chain,
    // and the offsets of the sides cross inside their runs.
    for (const int32_t k : {4, 5}) {
        const std::vector<PathPoint> chevron = piece_runs::subdivided({{0, 0}, {2, 1}, {4, 0}, {2, 3}}, k);
        cases.push_back(Case{"chevron " + std::to_string(k) + " grown", chevron, 1.5, false});
    }
    int32_t runs_seen = 0;
    int32_t hits_inside_runs = 0;  // on a run segment neither its first nor its last
    int32_t parts_on_runs = 0;
    for (const Case& c : cases) {
        // Packed into runs of at most `longest` segments (0: as long as
        // they go), or (-1) as the raw walk writes them.
        for (const int32_t longest : {0, 2, 3, 7, -1}) {
            const std::string name = c.name + ", longest " + std::to_string(longest);
            region_test::ChainPtr input = piece_runs::input_of(c);
            const int32_t turn = path_chain_orientation(input.get());
            ASSERT_NE(turn, 2) << name;
            const bool emitted = longest < 0;
            PiecesPtr records(piece_runs::raw_pieces(input.get(), c.distance));
            PiecesPtr packed(piece_runs::raw_pieces(input.get(), c.distance,
                                                    emitted ? PathPieceForm::Runs : PathPieceForm::Records));
            ASSERT_TRUE(records && packed) << name;
            path_offset_trim_concave_joins(records.get(), c.distance);
            path_offset_trim_concave_joins(packed.get(), c.distance);
            if (!emitted)
                runs_seen += piece_runs::pack_piece_runs(packed.get(), longest);
            const PathOffsetWindingParts want = path_offset_winding_parts(records.get());
            const PathOffsetWindingParts got = path_offset_winding_parts(packed.get());
            piece_runs::expect_same_hits(packed.get(), records.get(), name);
            expect_same_parts(packed.get(), got, records.get(), want, name);
            for (PathNode* p = path_list_first(packed.get()); p; p = p->next) {
                for (PathNode* h = path_list_first(static_cast<PathChain*>(p->data)->hits); h; h = h->next) {
                    const auto* hit = static_cast<const EdgeHit*>(h->data);
                    if (hit->edge->path->kind == PATH_POLYLINE && hit->param.span > 0 &&
                        hit->param.span + 1 < path_edge_segment_count(hit->edge))
                        ++hits_inside_runs;
                }
            }
            for (const PathOffsetWinding::Query& q : got.queries)
                parts_on_runs += q.own->path->kind == PATH_POLYLINE ? 1 : 0;
            // The count itself on the pieces exploded, the queries' edges
            // the records at their positions: the same classes as the
            // records'.
            piece_runs::explode_pieces(packed.get());
            PathOffsetWindingParts mapped = got;
            const Flat flat = flat_of(packed.get());
            for (PathOffsetWinding::Query& q : mapped.queries)
                q.own = flat.edges[static_cast<std::size_t>(q.chain)][static_cast<std::size_t>(q.position)];
            ASSERT_TRUE(path_offset_class_parts_by_winding(turn, c.distance, records.get(), want)) << name;
            ASSERT_TRUE(path_offset_class_parts_by_winding(turn, c.distance, packed.get(), mapped)) << name;
            piece_runs::expect_same_hits(packed.get(), records.get(), name + ", classed");
        }
    }
    // The cases pack runs, cross inside them and probe parts on them.
    EXPECT_GT(runs_seen, 0);
    EXPECT_GT(hits_inside_runs, 0);
    EXPECT_GT(parts_on_runs, 0);
}

// The stage as a whole keeps its answers on pieces of records: the classes
// it sets are those of its two halves run in turn.
TEST_F(OffsetHitsOnRunsTest, WholeStageIsItsTwoHalves)
{
    region_test::ChainPtr input = piece_runs::run_ring(wavy_ring(600, 24, 10.0, 0.6));
    path_chain_reverse(input.get());
    PiecesPtr whole(piece_runs::raw_pieces(input.get(), 1.5));
    PiecesPtr halves(piece_runs::raw_pieces(input.get(), 1.5));
    ASSERT_TRUE(whole && halves);
    ASSERT_TRUE(piece_runs::resolve_hits(input.get(), 1.5, whole.get()));
    path_offset_trim_concave_joins(halves.get(), 1.5);
    const PathOffsetWindingParts parts = path_offset_winding_parts(halves.get());
    ASSERT_TRUE(path_offset_class_parts_by_winding(path_chain_orientation(input.get()), 1.5, halves.get(), parts));
    piece_runs::expect_same_hits(halves.get(), whole.get(), "wavy shrunk");
}

}  // namespace
