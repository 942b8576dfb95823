// The test support that packs raw offset pieces into runs: packed and then
// exploded, the pieces and their hits are the records they were, to the
// bit, on outlines users draw, packed into the longest runs and into short
// ones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/region/PieceRuns.h"

namespace {

struct PiecesFree {
    void operator()(PathList* list) const { path_list_free(list, path_chain_free_data); }
};
using PiecesPtr = std::unique_ptr<PathList, PiecesFree>;

class PieceRunsTest : public path_test::PathFixture {};

TEST_F(PieceRunsTest, PackedPiecesExplodeIntoTheirRecordsWithTheirHits)
{
    struct Case {
        std::string name;
        std::vector<PathPoint> points;
        double distance;
        bool reversed;
    };
    std::vector<Case> cases;
    for (const int n : {400, 3000}) {
        cases.push_back(Case{"lobed " + std::to_string(n) + " grown",
                             region_geos::lobed_ring(n, false, PathPoint{0, 0}, 0.0).outer.points, 1.0, false});
        cases.push_back(Case{"lobed " + std::to_string(n) + " shrunk",
                             region_geos::lobed_ring(n, false, PathPoint{0, 0}, 0.0).outer.points, 1.0, true});
    }
    // Grown past the valleys' radius, the offset of each valley crosses
    // itself inside its long stretches.
    cases.push_back(
        Case{"lobed far grown", region_geos::lobed_ring(3000, false, PathPoint{0, 0}, 0.0).outer.points, 95.0, false});
    cases.push_back(Case{"toothed far grown",
                         region_geos::toothed(PathPoint{0, 0}, 60, 3, 5, 1.5, 40, 4000, true).points, 4.0, false});
    // A cross of straight sides each cut into many short collinear pieces:
    // grown, the offsets of the sides at each inner corner cross a few
    // pieces back from it, inside their stretches; shrunk, at the outer ones.
    const std::vector<PathPoint> cross = piece_runs::subdivided(
        {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}, 40);
    cases.push_back(Case{"cross grown", cross, 0.1, false});
    cases.push_back(Case{"cross shrunk", cross, 0.1, true});
    cases.push_back(
        Case{"toothed grown", region_geos::toothed(PathPoint{0, 0}, 60, 3, 5, 1.5, 40, 4000, true).points, 1.0, false});
    cases.push_back(Case{"comb shrunk", region_geos::comb_outline(12, 1.0, 6.0, 2.0).points, 0.3, true});
    int32_t runs_seen = 0;
    int32_t hits_on_runs = 0;
    for (const Case& c : cases) {
        for (const int32_t longest : {0, 2, 5}) {
            const std::string name = c.name + ", longest " + std::to_string(longest);
            region_test::ChainPtr input = piece_runs::run_ring(c.points);
            if (c.reversed)
                path_chain_reverse(input.get());
            PiecesPtr records(piece_runs::raw_pieces(input.get(), c.distance));
            PiecesPtr packed(piece_runs::raw_pieces(input.get(), c.distance));
            ASSERT_TRUE(records && packed) << name;
            ASSERT_TRUE(piece_runs::resolve_hits(input.get(), c.distance, records.get())) << name;
            ASSERT_TRUE(piece_runs::resolve_hits(input.get(), c.distance, packed.get())) << name;
            const int32_t made = piece_runs::pack_piece_runs(packed.get(), longest);
            runs_seen += made;
            for (PathNode* p = path_list_first(packed.get()); p; p = p->next) {
                for (PathNode* h = path_list_first(static_cast<PathChain*>(p->data)->hits); h; h = h->next) {
                    const auto* hit = static_cast<const EdgeHit*>(h->data);
                    hits_on_runs += hit->edge->path->kind == PATH_POLYLINE ? 1 : 0;
                }
            }
            piece_runs::expect_same_pieces(packed.get(), records.get(), name + ", packed");
            piece_runs::expect_same_hits(packed.get(), records.get(), name + ", packed");
            PiecesPtr copy(piece_runs::copy_pieces(packed.get()));
            piece_runs::expect_same_pieces(copy.get(), records.get(), name + ", copied");
            piece_runs::explode_pieces(packed.get());
            piece_runs::expect_same_pieces(packed.get(), records.get(), name + ", exploded");
            piece_runs::expect_same_hits(packed.get(), records.get(), name + ", exploded");
        }
    }
    // The cases pack runs and put hits on them.
    EXPECT_GT(runs_seen, 0);
    EXPECT_GT(hits_on_runs, 0);
}

}  // namespace
