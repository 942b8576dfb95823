// Offsets whose raw pieces hold runs: every stage of the winding count reads
// them in place, and the results are those of the pieces as records, to the
// bit once their runs are exploded, with the same status; on outlines users
// draw, alone and with holes, grown and shrunk, from a few hundred vertices
// to ones sampled finely enough that their pieces are long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"
#include "tests/core/geometry/path/region/PieceRuns.h"

namespace {

void free_region(void* region)
{
    path_region_free(static_cast<PathRegion*>(region));
}

struct RegionsFree {
    void operator()(PathList* list) const { path_list_free(list, free_region); }
};
using RegionsPtr = std::unique_ptr<PathList, RegionsFree>;

using ChainsPtr = piece_runs::PiecesPtr;

struct Offset {
    region_test::RegionPtr input;  // kept alive: the results' sources are its edges
    RegionsPtr regions;
    PathOffsetStatus status = PathOffsetStatus::Done;
    int32_t runs = 0;  // polyline edges in the results
};

Offset offset_of(const region_geos::Shape& shape, double distance, PathPieceForm form)
{
    PathOffsetPieceFormScope scope(form);
    Offset out;
    out.input.reset(region_geos::run_region_of(shape));
    out.regions.reset(path_region_offset(out.input.get(), distance, nullptr, nullptr, &out.status));
    for (PathNode* r = path_list_first(out.regions.get()); r; r = r->next) {
        for (PathNode* c = path_list_first(static_cast<PathRegion*>(r->data)->chains); c; c = c->next)
            out.runs += region_test::polyline_edges(static_cast<PathChain*>(c->data));
    }
    return out;
}

// The chains of the regions, in order, copied with their runs exploded.
ChainsPtr exploded_chains(const PathList* regions)
{
    PathList* chains = path_list_new();
    for (PathNode* r = path_list_first(regions); r; r = r->next)
        for (PathNode* c = path_list_first(static_cast<const PathRegion*>(r->data)->chains); c; c = c->next)
            path_list_append(chains, c->data);
    ChainsPtr copy(piece_runs::copy_pieces(chains));
    path_list_delete(chains);
    piece_runs::explode_pieces(copy.get());
    return copy;
}

// A square plate of side 100 with nine square holes of side 20, 10 apart
// and 10 from its sides, every side cut into 300 collinear pieces: its
// offsets' pieces are long runs. Shrunk by 5 the holes touch one another
// and the outline along whole sides; by 6 they overlap.
region_geos::Shape plate_of_square_holes()
{
    auto contour = [](std::vector<PathPoint> corners) {
        region_geos::Contour c;
        c.points = piece_runs::subdivided(corners, 300);
        c.bulges.assign(c.points.size(), 0.0);
        return c;
    };
    region_geos::Shape plate;
    plate.outer = contour({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    for (const double x : {10.0, 40.0, 70.0}) {
        for (const double y : {10.0, 40.0, 70.0})
            plate.holes.push_back(contour({{x, y}, {x, y + 20}, {x + 20, y + 20}, {x + 20, y}}));
    }
    return plate;
}

class OffsetPieceRunsTest : public path_test::PathFixture {};

TEST_F(OffsetPieceRunsTest, ResultsOfPiecesHoldingRunsAreThoseOfTheirRecords)
{
    struct Case {
        std::string name;
        region_geos::Shape shape;
        std::vector<double> distances;
    };
    std::vector<Case> cases;
    for (const piece_runs::Case& c : piece_runs::outlines()) {
        region_geos::Contour contour;
        contour.points = c.points;
        contour.bulges.assign(c.points.size(), 0.0);
        cases.push_back(Case{c.name, region_geos::Shape{contour, {}}, {c.reversed ? -c.distance : c.distance}});
    }
    cases.push_back(Case{"lobed 40k", region_geos::lobed_ring(40000, false, PathPoint{0, 0}, 0.0), {1.0, -1.0, 10.0}});
    // With holes: apart from the outline and one another (the finish reads
    // the runs in place), and grown into one another (-10 and -0.5: the
    // finish explodes them first).
    cases.push_back(Case{
        "lobed 20k with holes", region_geos::lobed_ring(20000, true, PathPoint{0, 0}, 0.0), {1.0, -1.0, 10.0, -10.0}});
    cases.push_back(Case{"plate of square holes", plate_of_square_holes(), {2.0, -2.0, -5.0, -6.0}});
    cases.push_back(Case{"toothed ring 20k", region_geos::toothed_ring(20000), {0.5, -0.5}});
    cases.push_back(Case{"toothed 20k with holes", region_geos::toothed_with_holes(20000), {0.2, -0.2, -0.5}});
    int32_t runs = 0;
    for (const Case& c : cases) {
        for (const double d : c.distances) {
            const std::string name = c.name + " by " + std::to_string(d);
            const Offset records = offset_of(c.shape, d, PathPieceForm::Records);
            const Offset held = offset_of(c.shape, d, PathPieceForm::Runs);
            EXPECT_EQ(held.status, records.status) << name;
            ASSERT_TRUE(records.regions && held.regions) << name;
            ASSERT_EQ(held.regions->count, records.regions->count) << name;
            runs += held.runs;
            const ChainsPtr got = exploded_chains(held.regions.get());
            const ChainsPtr want = exploded_chains(records.regions.get());
            piece_runs::expect_same_pieces(got.get(), want.get(), name, piece_runs::Sources::Apart);
        }
    }
    // Results of lone outlines keep their runs.
    EXPECT_GT(runs, 0);
}

}  // namespace
