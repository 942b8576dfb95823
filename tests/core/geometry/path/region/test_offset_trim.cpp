// Offsets whose pieces are joined at the crossings of concave corners before
// the winding count: every result must be the one the count gives with each
// such crossing left to it, vertex for vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"
#include "tests/core/geometry/path/region/PieceRuns.h"

namespace {

using path_test::kPi;
using path_test::PathFixture;
using region_geos::Contour;
using region_geos::Shape;
using region_test::RegionList;
using region_test::RegionPtr;

// What a result is made of, in order: per region its chains, per chain its
// closed flag and edges, per edge its kind, direction, start, middle and end.
std::vector<double> outline_of(const PathList* regions)
{
    std::vector<double> v;
    v.push_back(regions ? regions->count : -1);
    for (PathNode* rn = path_list_first(regions); rn; rn = rn->next) {
        const auto* region = static_cast<const PathRegion*>(rn->data);
        v.push_back(region->chains ? region->chains->count : -1);
        for (PathNode* cn = path_list_first(region->chains); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            v.push_back(chain->closed);
            v.push_back(chain->edges ? chain->edges->count : -1);
            for (PathNode* en = path_list_first(chain->edges); en; en = en->next) {
                const auto* e = static_cast<const PathEdge*>(en->data);
                v.push_back(e->direction);
                v.push_back(e->path ? e->path->kind : -1);
                PathPoint s{};
                PathPoint m{};
                PathPoint f{};
                path_edge_start_point(e, &s);
                path_edge_mid_point(e, &m);
                path_edge_end_point(e, &f);
                for (const PathPoint& p : {s, m, f}) {
                    v.push_back(p.x);
                    v.push_back(p.y);
                }
            }
        }
    }
    return v;
}

struct Offset {
    std::vector<double> outline;
    double area = 0.0;
    int32_t regions = 0;
};

Offset offset_of(const Shape& shape, double distance, bool trimmed)
{
    std::unique_ptr<PathOffsetUntrimmedScope> untrimmed;
    if (!trimmed)
        untrimmed = std::make_unique<PathOffsetUntrimmedScope>();
    RegionPtr r{region_geos::region_of(shape)};
    RegionList out{path_region_offset(r.get(), distance, nullptr, nullptr)};
    return Offset{outline_of(out.list), out.area(), out.count()};
}

Contour lines(std::vector<PathPoint> points)
{
    Contour c;
    c.bulges.assign(points.size(), 0.0);
    c.points = std::move(points);
    return c;
}

class OffsetTrimTest : public PathFixture {
protected:
    // The offset the same with and without joining at concave corners.
    static void expect_same(const Shape& shape, double distance, const std::string& what)
    {
        const Offset trimmed = offset_of(shape, distance, true);
        const Offset untrimmed = offset_of(shape, distance, false);
        EXPECT_GT(untrimmed.regions, 0) << what;
        EXPECT_EQ(trimmed.regions, untrimmed.regions) << what;
        EXPECT_EQ(trimmed.area, untrimmed.area) << what;
        EXPECT_EQ(trimmed.outline, untrimmed.outline) << what;
    }
};

// A block whose top sags: from its top right corner `k` + 1 sides of
// length `side` run left, turning right by `turn` at each of the `k`
// corners between them (all concave), first down, then up again.
Contour sag(int k, double turn, double side)
{
    std::vector<PathPoint> top{{0.0, 0.0}};
    double heading = kPi + 0.5 * k * turn;
    for (int j = 0; j <= k; ++j, heading -= turn) {
        const PathPoint& p = top.back();
        top.push_back(PathPoint{p.x + side * std::cos(heading), p.y + side * std::sin(heading)});
    }
    const double left = top.back().x;
    std::vector<PathPoint> points{{left, -2.0}, {0.0, -2.0}};
    points.insert(points.end(), top.begin(), top.end());
    return lines(points);
}

// A lobed ring sampled at n vertices, counter-clockwise.
Contour lobed(int n, double radius, double lobe, int lobes)
{
    std::vector<PathPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = radius + lobe * std::sin(lobes * a);
        points.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    return lines(points);
}

// The pieces of the offset of a closed chain as the offset stages make them,
// before their crossings are resolved.
struct Pieces {
    PathList* list = nullptr;
    PathList* copy_overrides = path_list_new();
    PathList* piece_overrides = path_list_new();
    Pieces(PathChain* chain, double distance)
    {
        PathList* copies = path_offset_copy_edges(chain, distance, nullptr, copy_overrides);
        PathList* pieces = path_offset_split_at_corners(chain, copies, distance, copy_overrides, piece_overrides);
        list = path_offset_chains(pieces, distance, nullptr, piece_overrides);
    }
    ~Pieces()
    {
        path_list_free(list, path_chain_free_data);
        path_list_delete(copy_overrides);
        path_list_delete(piece_overrides);
    }
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
};

TEST_F(OffsetTrimTest, PiecesAreJoinedAtTheCrossingsOfConcaveCorners)
{
    // Five sides of the sag meet at four concave corners: the four pieces
    // between them become one, each joint the crossing of the two offset
    // lines, at the distance from both input sides.
    const double d = 0.2;
    const Contour shape = sag(4, 0.15, 1.0);
    RegionPtr r{region_geos::region_of(Shape{shape, {}})};
    PathChain* chain = region_test::first_chain(r);
    Pieces untrimmed(chain, d);
    Pieces trimmed(chain, d);
    ASSERT_NE(untrimmed.list, nullptr);
    ASSERT_NE(trimmed.list, nullptr);
    ASSERT_EQ(untrimmed.list->count, 5);
    path_offset_trim_concave_joins(trimmed.list, d);
    ASSERT_EQ(trimmed.list->count, 3);
    const auto* joined = static_cast<const PathChain*>(trimmed.list->head->next->data);
    ASSERT_EQ(joined->edges->count, 3);
    // Sides 3 to 5 of the contour (from point 3 to point 6) lie under the
    // joined piece.
    int side = 3;
    for (PathNode* n = joined->edges->head; n && n->next; n = n->next, ++side) {
        PathPoint end{};
        PathPoint start{};
        ASSERT_TRUE(path_edge_end_point(static_cast<const PathEdge*>(n->data), &end));
        ASSERT_TRUE(path_edge_start_point(static_cast<const PathEdge*>(n->next->data), &start));
        EXPECT_LT(std::hypot(end.x - start.x, end.y - start.y), 1e-12) << side;
        for (int s : {side, side + 1}) {
            const PathPoint& a = shape.points[static_cast<std::size_t>(s)];
            const PathPoint& b = shape.points[static_cast<std::size_t>(s + 1)];
            const double off =
                ((end.x - a.x) * (b.y - a.y) - (end.y - a.y) * (b.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
            EXPECT_NEAR(off, d, 1e-12) << side << " " << s;
        }
    }
    // The piece before keeps its edges.
    EXPECT_EQ(static_cast<const PathChain*>(trimmed.list->head->data)->edges->count,
              static_cast<const PathChain*>(untrimmed.list->head->data)->edges->count);
}

TEST_F(OffsetTrimTest, CornersWhoseLoopOthersCrossAreLeftAlone)
{
    // Nine sides of 0.3 turning by 0.2 at each corner: a sag of radius 1.5.
    // Offset by less, the seven pieces between its corners become one; by
    // more, each corner's loop is crossed by the offsets of the sides
    // farther along, and every corner stays for the winding count.
    struct Case {
        double d;
        int32_t pieces;
    };
    for (const Case& c : {Case{0.5, 3}, Case{2.0, 9}}) {
        RegionPtr r{region_geos::region_of(Shape{sag(8, 0.2, 0.3), {}})};
        PathChain* chain = region_test::first_chain(r);
        Pieces pieces(chain, c.d);
        ASSERT_NE(pieces.list, nullptr);
        ASSERT_EQ(pieces.list->count, 9) << c.d;
        path_offset_trim_concave_joins(pieces.list, c.d);
        EXPECT_EQ(pieces.list->count, c.pieces) << c.d;
    }
}

TEST_F(OffsetTrimTest, CornersOfSmallAndLargeTurnsInAndOut)
{
    struct Case {
        int k;
        double turn;
        double side;
    };
    const Case cases[] = {{8, 0.001, 1.0}, {6, 0.05, 1.0}, {5, 0.2, 1.0}, {3, 0.6, 1.0}, {3, 1.0, 1.0}, {2, 1.2, 1.0}};
    for (const Case& c : cases) {
        for (double d : {0.3, -0.3, 0.05, -0.05, 0.001}) {
            expect_same(Shape{sag(c.k, c.turn, c.side), {}}, d,
                        "k " + std::to_string(c.k) + " turn " + std::to_string(c.turn) + " d " + std::to_string(d));
        }
    }
}

TEST_F(OffsetTrimTest, PiecesCrossingNearATrimmedCorner)
{
    // A sag curved tighter than the distance: the offsets of its sides fold
    // over one another, each crossing many others about the corners.
    for (double d : {0.5, 1.4, 1.5, 1.6, 2.0, 4.0}) {
        expect_same(Shape{sag(8, 0.2, 0.3), {}}, d, "d " + std::to_string(d));
    }
    // A notch narrower than twice the distance at the bottom of a sag.
    const Contour notch = lines({{-6.0, -2.0},
                                 {0.0, -2.0},
                                 {0.0, 0.0},
                                 {-1.0, -0.05},
                                 {-2.0, -0.08},
                                 {-2.0, -1.0},
                                 {-2.4, -1.0},
                                 {-2.4, -0.08},
                                 {-3.4, -0.05},
                                 {-4.4, 0.0},
                                 {-6.0, 0.0}});
    for (double d : {0.15, 0.199, 0.2, 0.201, 0.3, -0.15})
        expect_same(Shape{notch, {}}, d, "notch d " + std::to_string(d));
}

TEST_F(OffsetTrimTest, ArcsBesideLines)
{
    Contour shape = sag(5, 0.1, 1.0);
    shape.bulges[1] = 0.2;    // the right side
    shape.bulges[4] = -0.05;  // a side of the sag, bent inwards
    for (double d : {0.3, -0.3, 0.05})
        expect_same(Shape{shape, {}}, d, "d " + std::to_string(d));
}

// Pieces of different distances meet through a bridging corner, not at a
// crossing: the same result (and outcome) either way.
TEST_F(OffsetTrimTest, DistancesDifferingAtACorner)
{
    for (double d : {0.3, -0.3}) {
        for (int side : {4, 5}) {
            auto offset = [&](bool trimmed) {
                std::unique_ptr<PathOffsetUntrimmedScope> untrimmed;
                if (!trimmed)
                    untrimmed = std::make_unique<PathOffsetUntrimmedScope>();
                RegionPtr r{region_geos::region_of(Shape{sag(6, 0.1, 1.0), {}})};
                OffsetSpec* spec = path_offset_spec_set_mode(nullptr, 0);
                spec->distances = path_list_new();
                path_offset_spec_add(region_test::edge_at(region_test::first_chain(r), side), nullptr, 0.35,
                                     spec->distances);
                PathOffsetStatus status = PathOffsetStatus::Done;
                RegionList out{path_region_offset(r.get(), d, spec, nullptr, &status)};
                path_offset_spec_free(spec);
                return std::make_pair(Offset{outline_of(out.list), out.area(), out.count()}, status);
            };
            const auto [trimmed, trimmed_status] = offset(true);
            const auto [untrimmed, untrimmed_status] = offset(false);
            EXPECT_EQ(trimmed_status, untrimmed_status) << d << " " << side;
            EXPECT_EQ(trimmed.regions, untrimmed.regions) << d << " " << side;
            EXPECT_EQ(trimmed.area, untrimmed.area) << d << " " << side;
            EXPECT_EQ(trimmed.outline, untrimmed.outline) << d << " " << side;
        }
    }
}

TEST_F(OffsetTrimTest, FinelySampledLobedRings)
{
    for (int n : {2000, 20000}) {
        for (double d : {1.0, -1.0, 0.1}) {
            Shape ring{lobed(n, 120.0, 6.0, 7), {}};
            expect_same(ring, d, "n " + std::to_string(n) + " d " + std::to_string(d));
        }
    }
    // With a hole: its own offset is joined the same way.
    Shape holed{lobed(4000, 120.0, 6.0, 7), {region_geos::reversed(lobed(2000, 60.0, 3.0, 5))}};
    for (double d : {1.0, -1.0})
        expect_same(holed, d, "holed d " + std::to_string(d));
}

// A star whose inward offset crosses itself at every tip.
TEST_F(OffsetTrimTest, StarTipsInwardsAndNotchesOutwards)
{
    const Shape star{lines({{0.85660038744709888, 0.055058520939345303},
                            {-0.13929480525838053, 0.60164193337495209},
                            {-0.51755200900990717, 0.46799335710497608},
                            {-0.6541649461528446, 0.15896997370570332},
                            {-0.97926058216972922, 0.076175128256800423},
                            {-0.8900911091897451, -0.44383261685746689},
                            {-0.50702628715267528, -0.2668417799541265},
                            {-0.091822213672404951, -0.96472355269974386},
                            {0.73528259641581162, -0.012675503102324201}}),
                     {}};
    for (double d : {0.22586222855364707, -0.22586222855364707})
        expect_same(star, d, "star " + std::to_string(d));
}

using piece_runs::PiecesPtr;

// Pieces holding runs are trimmed as their records: the turns of the runs
// before a corner and the edges near its loop read segment by segment.
TEST_F(OffsetTrimTest, PiecesHoldingRunsAreTrimmedAsTheirRecords)
{
    int32_t trimmed = 0;
    for (const piece_runs::Case& c : piece_runs::outlines()) {
        for (const int32_t longest : {0, 2, 5}) {
            const std::string name = c.name + ", longest " + std::to_string(longest);
            region_test::ChainPtr input = piece_runs::input_of(c);
            PiecesPtr records(piece_runs::raw_pieces(input.get(), c.distance));
            PiecesPtr packed(piece_runs::raw_pieces(input.get(), c.distance));
            ASSERT_TRUE(records && packed) << name;
            piece_runs::pack_piece_runs(packed.get(), longest);
            const int32_t before = records->count;
            path_offset_trim_concave_joins(records.get(), c.distance);
            path_offset_trim_concave_joins(packed.get(), c.distance);
            trimmed += before - records->count;
            piece_runs::expect_same_pieces(packed.get(), records.get(), name);
        }
    }
    EXPECT_GT(trimmed, 0);
}

// A corner the trim would join, at (-2, -1) offset by 0.2, whose loop the
// middle of another piece's run of lines crosses: it stays for the count.
TEST_F(OffsetTrimTest, CornerWhoseLoopARunCrossesIsLeftAlone)
{
    auto piece = [](std::vector<PathPoint> points, bool run) {
        PathChain* chain = path_chain_new(nullptr, path_list_new());
        auto add = [chain](PathObj* path) { path_list_append(chain->edges, path_edge_new(chain, path, 1)); };
        const std::size_t n = points.size();
        add(path_line_new(points[0], points[1]));
        if (run) {
            add(path_poly_from_points(points.data() + 1, static_cast<int32_t>(n - 2)));
        } else {
            for (std::size_t i = 1; i + 2 < n; ++i)
                add(path_line_new(points[i], points[i + 1]));
        }
        add(path_line_new(points[n - 2], points[n - 1]));
        path_chain_update_box(chain);
        return chain;
    };
    for (const bool crossed : {true, false}) {
        for (const bool run : {false, true}) {
            PiecesPtr pieces(path_list_new());
            // Down the right wall and along the bottom, the corner between
            // them concave.
            PathChain* a = piece({{-2.2, 1.0}, {-2.2, 0.5}, {-2.2, 0.0}, {-2.2, -1.0}}, false);
            static_cast<PathEdge*>(a->edges->tail->data)->convexity = PATH_CORNER_CONCAVE;
            PathChain* b = piece({{-2.12, -0.84}, {-2.92, -1.44}, {-3.72, -2.04}, {-4.52, -2.64}}, false);
            // A run across the loop, or a step below it.
            std::vector<PathPoint> across;
            const double y = crossed ? -0.95 : -1.2;
            for (int32_t i = 0; i <= 12; ++i)
                across.push_back(PathPoint{-1.0 - 0.125 * i, y});
            PathChain* c = piece(across, run);
            for (PathChain* p : {a, b, c})
                path_list_append(pieces.get(), p);
            path_offset_trim_concave_joins(pieces.get(), 0.2);
            EXPECT_EQ(pieces->count, crossed ? 3 : 2) << crossed << run;
        }
    }
}

}  // namespace
