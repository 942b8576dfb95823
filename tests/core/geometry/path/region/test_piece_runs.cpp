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

using piece_runs::PiecesPtr;

class PieceRunsTest : public path_test::PathFixture {};

// The runs of a piece list and their segment counts, in order.
std::vector<int32_t> run_lengths(const PathList* pieces)
{
    std::vector<int32_t> out;
    for (PathNode* p = path_list_first(pieces); p; p = p->next) {
        for (PathNode* e = path_list_first(static_cast<const PathChain*>(p->data)->edges); e; e = e->next) {
            const auto* edge = static_cast<const PathEdge*>(e->data);
            if (edge->path->kind == PATH_POLYLINE)
                out.push_back(path_edge_segment_count(edge));
        }
    }
    return out;
}

TEST_F(PieceRunsTest, PackedPiecesExplodeIntoTheirRecordsWithTheirHits)
{
    const std::vector<piece_runs::Case> cases = piece_runs::outlines();
    int32_t runs_seen = 0;
    int32_t hits_on_runs = 0;
    for (const piece_runs::Case& c : cases) {
        for (const int32_t longest : {0, 2, 5}) {
            const std::string name = c.name + ", longest " + std::to_string(longest);
            region_test::ChainPtr input = piece_runs::input_of(c);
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

// The raw offset that writes runs gives the packed records: the same
// records once exploded, in the same runs (the stretches long enough), and
// the same boxes.
TEST_F(PieceRunsTest, RawOffsetWritesTheRunsOfItsRecords)
{
    int32_t runs_seen = 0;
    for (const piece_runs::Case& c : piece_runs::outlines()) {
        region_test::ChainPtr input = piece_runs::input_of(c);
        PiecesPtr records(piece_runs::raw_pieces(input.get(), c.distance));
        PiecesPtr runs(piece_runs::raw_pieces(input.get(), c.distance, PathPieceForm::Runs));
        ASSERT_TRUE(records && runs) << c.name;
        piece_runs::expect_same_pieces(runs.get(), records.get(), c.name);
        piece_runs::pack_piece_runs(records.get(), 0, kPathPieceShortestRun);
        EXPECT_EQ(run_lengths(runs.get()), run_lengths(records.get())) << c.name;
        runs_seen += static_cast<int32_t>(run_lengths(runs.get()).size());
    }
    EXPECT_GT(runs_seen, 0);
}

}  // namespace
