// The one-pass offset of closed chains of straight edges: the same offsets as
// the piece-by-piece engine, what it hands back, and the curves it leaves to
// the pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathOffsetArrangement.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

using Points = std::vector<PathPoint>;

// Each edge of the closed chain begins where the one before it ends, to the
// bit.
void expect_closed_to_the_bit(const PathChain* r)
{
    PathPoint before = end_of(static_cast<const PathEdge*>(r->edges->tail->data));
    for (PathNode* n = path_list_first(r->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        const PathPoint s = start_of(edge);
        EXPECT_EQ(s.x, before.x);
        EXPECT_EQ(s.y, before.y);
        before = end_of(edge);
    }
}

// A ring of n vertices whose radius waves `lobes` times by `amplitude`,
// from the angle `start` on.
Points lobed(int n, double radius, double amplitude, int lobes, double start = 0.0)
{
    Points p;
    for (int i = 0; i < n; ++i) {
        const double a = start + 2.0 * kPi * i / n;
        const double r = radius + amplitude * std::sin(lobes * a);
        p.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// A comb: `teeth` teeth of width w with gaps g between them, h high on a
// base b high, counter-clockwise.
Points comb(int teeth, double w, double g, double h, double b)
{
    const double length = teeth * w + (teeth - 1) * g;
    Points p{{0.0, 0.0}, {length, 0.0}};
    for (int t = teeth - 1; t >= 0; --t) {
        const double x0 = t * (w + g);
        p.push_back(PathPoint{x0 + w, b + h});
        p.push_back(PathPoint{x0, b + h});
        if (t > 0)
            p.push_back(PathPoint{x0, b});
        if (t > 0)
            p.push_back(PathPoint{x0 - g, b});
    }
    return p;
}

// A lobed ring with rounded teeth, n vertices from the angle `start` on:
// its teeth's bends are tighter than a unit, finely sampled.
Points toothed(int n, double start = 0.0)
{
    Points p;
    for (int i = 0; i < n; ++i) {
        const double a = start + 2.0 * kPi * i / n;
        const double r = 12.0 + 1.5 * std::sin(5.0 * a) + 2.5 * std::tanh(3.0 * std::sin(8.0 * a));
        p.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

Points star(int points, double outer, double inner)
{
    Points p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = kPi * i / points;
        const double r = i % 2 == 0 ? outer : inner;
        p.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

Points reversed_points(Points p)
{
    return reversed(std::move(p));
}

// The distance from the point to the closed outline through the points.
double distance_to(const Points& pts, const PathPoint& p)
{
    double best = INFINITY;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[(i + 1) % pts.size()];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

struct Offset {
    double area = 0.0;
    int32_t regions = 0;
    PathOffsetStatus status = PathOffsetStatus::Failed;
};

// The closed outline through the points as one polyline edge.
PathChain* run_of(const Points& pts)
{
    return region_geos::run_chain_of(region_geos::Contour{pts, std::vector<double>(pts.size(), 0.0)});
}

Offset offset_of(const Points& pts, double d, bool run = false)
{
    RegionPtr r = run ? RegionPtr(path_region_of_chain(run_of(pts))) : region_of(pts);
    Offset o;
    RegionList out{path_region_offset(r.get(), d, nullptr, nullptr, &o.status)};
    o.area = out.area();
    o.regions = out.count();
    return o;
}

class OffsetArrangementTest : public PathFixture {};

// Outlines users draw, offset both ways by distances from a hair to nearly
// their size: the one-pass offset takes each of them and gives the areas and
// parts the pieces give, with every vertex at the distance.
TEST_F(OffsetArrangementTest, AgreesWithThePieceByPieceOffset)
{
    struct Case {
        std::string what;
        Points pts;
        std::vector<double> distances;
        bool run = false;  // held as one polyline edge, not a line edge a segment
    };
    const std::vector<Case> cases = {
        {"square", square_pts(10.0), {0.01, 1.0, 30.0, -1.0, -4.9}},
        {"clockwise square", reversed_points(square_pts(10.0)), {1.0, -1.0, 4.0}},
        {"L", {{0, 0}, {8, 0}, {8, 2}, {2, 2}, {2, 6}, {0, 6}}, {0.5, 3.0, -0.4, -0.9}},
        {"star", star(7, 10.0, 4.0), {0.3, 2.0, -0.3, -1.5}},
        {"comb", comb(6, 1.0, 1.5, 4.0, 2.0), {0.2, 0.6, -0.2, -0.45}},
        {"squares meeting at a corner", {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}}, {0.5, 0.8}},
        {"lobed ring", lobed(2000, 120.0, 6.0, 7), {1.0, 10.0, -1.0, -10.0}},
        {"tight lobes", lobed(3000, 20.0, 2.0, 13), {0.5, -0.5}},
        {"finely sampled lobed ring", lobed(60000, 120.0, 6.0, 7), {1.0, -1.0}},
        // Bends tighter than the distance: each run of concave corners there
        // is cut back as a whole, its tails past the run across the flanks'
        // lines and join arcs.
        {"toothed ring", toothed(2000), {1.0, -1.0, 0.6, -0.6}},
        {"toothed ring begun inside a bend", toothed(2000, 2.0 * kPi * 0.0595), {1.0, -1.0}},
        {"finely sampled toothed ring", toothed(16000), {1.0, -1.0}},
        // Sampled finer than the join distance, as one polyline: its runs of
        // concave corners are broken by corners that turn too little to
        // tell, their tails run across hundreds of segments, and a whole run
        // may be cut away between its two tails.
        {"toothed ring sampled finer than the join distance", toothed(160000), {1.0, -1.0}, true},
        {"small lobed ring", lobed(400, 1.4, 0.3, 4), {1.0, -0.5}},
        // Begun by a bend tighter than the distance: the tails of the run
        // there reach round past the first corner, so the corners' order
        // begins again far from every concave one.
        {"small lobed ring begun by a bend", lobed(400, 1.4, 0.3, 4, 2.0 * kPi * 30.0 / 160.0), {1.0}},
        // Its order begun afresh: each segment's joints placed with its own
        // direction, not that of the segment the order begins at.
        {"outline with a thin spike",
         {{0.1051623744246316, 0.85743980428906119},
          {-0.68410070938856704, 0.39531307509270597},
          {-0.75226579488612488, -0.10938172877498815},
          {-0.36177418375951109, -0.38531939899108969},
          {0.14808527104865141, -0.49232641046333347},
          {0.38742441391739502, -0.81508016925474525},
          {0.48453216762544432, -0.78551646757809646},
          {0.66918623603993077, -0.43753169379199303},
          {0.71635851372371306, -0.35009682822665489},
          {0.92661244566403789, -0.36476504607358717},
          {0.59548160344609324, -0.17662621472482912}},
         {-0.11135537890127992}},
        {"finely sampled small lobed ring begun by a bend",
         lobed(4000, 1.4, 0.3, 4, 2.0 * kPi * 30.0 / 160.0),
         {1.0},
         true},
        // Grown past its bends, each run's lines all cut away: the curves
        // either side of the run meet each other, the pieces before it that
        // the run's lines cut away on the way met again, at join arcs too,
        // and at the end of an arc where a line crosses within a hair of the
        // start of the line after it.
        {"small lobed ring swallowing its bends", lobed(400, 1.4, 0.3, 4, 1.4), {1.0}},
        {"small lobed ring swallowing its bends, begun elsewhere", lobed(400, 1.4, 0.3, 4, 0.6), {1.0}},
        {"finely sampled small lobed ring swallowing its bends", lobed(4000, 1.4, 0.3, 4, 0.7), {1.0}, true},
        {"finely sampled small lobed ring swallowing its bends, begun elsewhere",
         lobed(4000, 1.4, 0.3, 4, 2.8),
         {1.0},
         true},
        {"finely sampled small lobed ring swallowing its bends, begun a third way",
         lobed(4000, 1.4, 0.3, 4, 0.3),
         {1.0},
         true},
    };
    const double tol = path_tol_point();
    for (const Case& c : cases) {
        for (const double d : c.distances) {
            SCOPED_TRACE(c.what + " by " + std::to_string(d));
            // Taken by the arrangement, every vertex at the distance (a
            // few thousand of them spread along a long outline).
            const Points& pts = d > 0.0 ? c.pts : reversed_points(c.pts);
            ChainPtr chain = c.run ? ChainPtr(run_of(pts)) : polygon(pts);
            PathList* made = path_list_new();
            PathChainAreas areas;
            ASSERT_EQ(path_offset_by_arrangement(chain.get(), std::fabs(d), tol, made, &areas), PathArrangement::Made);
            for (PathNode* n = made->head; n; n = n->next) {
                const auto* r = static_cast<const PathChain*>(n->data);
                EXPECT_NEAR(areas.at(r), path_chain_signed_area(r), 1e-9 * std::fabs(areas.at(r)) + tol);
                // Fewer about the finest outline: each is measured to every segment.
                const int32_t checks = c.pts.size() > 100000 ? 200 : 2000;
                const int32_t stride = std::max(1, r->edges->count / checks);
                int32_t k = 0;
                for (PathNode* e = path_list_first(r->edges); e; e = e->next, ++k) {
                    if (k % stride != 0)
                        continue;
                    const PathPoint p = start_of(static_cast<const PathEdge*>(e->data));
                    EXPECT_NEAR(distance_to(c.pts, p), std::fabs(d), tol) << p.x << ", " << p.y;
                }
            }
            path_list_free(made, path_chain_free_data);

            const Offset arranged = offset_of(c.pts, d, c.run);
            Offset pieces;
            {
                PathOffsetArrangementOffScope off;
                pieces = offset_of(c.pts, d, c.run);
            }
            EXPECT_EQ(arranged.status, PathOffsetStatus::Done);
            EXPECT_EQ(arranged.status, pieces.status);
            EXPECT_EQ(arranged.regions, pieces.regions);
            // Both within the point tolerance of the distance all along.
            double perimeter = 2.0 * kPi * std::fabs(d);
            for (std::size_t i = 0; i < c.pts.size(); ++i)
                perimeter += std::hypot(c.pts[(i + 1) % c.pts.size()].x - c.pts[i].x,
                                        c.pts[(i + 1) % c.pts.size()].y - c.pts[i].y);
            EXPECT_NEAR(arranged.area, pieces.area, tol * perimeter);
        }
    }
}

// What the results hold: each moved line keeps its input edge as source and
// its word, each join arc is its own source, each edge begins where the one
// before ends, and the chain descends from its input.
TEST_F(OffsetArrangementTest, ResultsKeepTheirSources)
{
    ChainPtr chain = polygon({{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 5}, {0, 5}});
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next)
        static_cast<PathEdge*>(n->data)->path->tag = 7;
    PathList* made = path_list_new();
    ASSERT_EQ(path_offset_by_arrangement(chain.get(), 0.5, path_tol_point(), made, nullptr), PathArrangement::Made);
    ASSERT_EQ(made->count, 1);
    const auto* r = static_cast<const PathChain*>(made->head->data);
    EXPECT_EQ(r->origin, chain.get());
    EXPECT_TRUE(r->closed);
    expect_closed_to_the_bit(r);
    int32_t lines = 0;
    int32_t arcs = 0;
    for (PathNode* e = path_list_first(r->edges); e; e = e->next) {
        const auto* edge = static_cast<const PathEdge*>(e->data);
        if (edge->path->kind == PATH_LINE) {
            ++lines;
            EXPECT_EQ(edge->path->tag, 7u);
            ASSERT_NE(edge->source, nullptr);
            EXPECT_EQ(edge->source->chain, chain.get());
        } else {
            ++arcs;
            EXPECT_EQ(edge->path->kind, PATH_ARC);
            EXPECT_EQ(edge->source, edge);
        }
    }
    // Six sides, five convex corners rounded, the concave one trimmed.
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(arcs, 5);
    EXPECT_NEAR(path_chain_signed_area(r),
                6 * 3 + 3 * 2 + 0.5 * (6 + 3 + 3 + 2 + 3 + 5) - 0.25 + 5.0 / 4.0 * kPi * 0.25, 1e-9);
    path_list_free(made, path_chain_free_data);
}

// Curves out of general position go to the pieces untouched: strands that
// run along each other, a spike, an arc, an open chain; and an outline of
// very many edges, whose offset is a record per edge either way.
TEST_F(OffsetArrangementTest, LeavesOtherCurvesToThePieces)
{
    struct Case {
        const char* what;
        ChainPtr chain;
        double distance;
    };
    std::vector<Case> cases;
    // A slot two wide shrunk by one: its long sides' offsets lie on one line.
    cases.push_back({"slot shrunk to a line", polygon(reversed_points({{0, 0}, {10, 0}, {10, 2}, {0, 2}})), 1.0});
    // A comb grown by more than half its gaps: the links through the two
    // corners of a gap's floor run along it, one over the other.
    cases.push_back({"comb grown past its gaps", polygon(comb(6, 1.0, 1.5, 4.0, 2.0)), 2.0});
    cases.push_back({"spike", polygon({{0, 0}, {10, 0}, {10, 5}, {5, 5.05}, {10, 5.1}, {10, 8}, {0, 8}}), 0.5});
    cases.push_back(
        {"arc edge",
         chain_of({Piece{path_line_new({0, 0}, {4, 0}), 1}, Piece{path_arc_new_bulge({4, 0}, {0, 0}, 1.0), 1}}), 0.5});
    cases.push_back({"open", polygon({{0, 0}, {4, 0}, {4, 4}}, false), 0.5});
    cases.push_back({"70,000 edges", polygon(lobed(70000, 120.0, 6.0, 7)), 1.0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathList* made = path_list_new();
        PathChainAreas areas;
        EXPECT_EQ(path_offset_by_arrangement(c.chain.get(), c.distance, path_tol_point(), made, &areas),
                  PathArrangement::Declined);
        EXPECT_EQ(made->count, 0);
        EXPECT_TRUE(areas.empty());
        path_list_delete(made);
    }
}

// An outline of one run sampled finer than its corners turn: moved by a
// little, the lines between its join arcs meet at tangent corners, and each
// long stretch of them comes out as one run of the input's source and word,
// whose segments meet end to end as the records would; the outline's first
// and last edges stay records.
TEST_F(OffsetArrangementTest, SmoothStretchesComeOutAsRuns)
{
    Points pts = lobed(200000, 120.0, 6.0, 7);
    pts.push_back(pts.front());
    PathObj* poly = path_poly_from_points(pts.data(), static_cast<int32_t>(pts.size()));
    ASSERT_NE(poly, nullptr);
    poly->tag = 9;
    ChainPtr chain = chain_of({Piece{poly, 1}});
    for (const double d : {1.0, -1.0}) {
        SCOPED_TRACE(d);
        if (d < 0.0)
            path_chain_reverse(chain.get());
        PathList* made = path_list_new();
        PathChainAreas areas;
        ASSERT_EQ(path_offset_by_arrangement(chain.get(), 1.0, path_tol_point(), made, &areas), PathArrangement::Made);
        ASSERT_EQ(made->count, 1);
        const auto* r = static_cast<const PathChain*>(made->head->data);
        EXPECT_NE(static_cast<const PathEdge*>(r->edges->head->data)->path->kind, PATH_POLYLINE);
        EXPECT_NE(static_cast<const PathEdge*>(r->edges->tail->data)->path->kind, PATH_POLYLINE);
        expect_closed_to_the_bit(r);
        int32_t runs = 0;
        int32_t run_segments = 0;
        for (PathNode* n = path_list_first(r->edges); n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            if (edge->path->kind != PATH_POLYLINE)
                continue;
            ++runs;
            EXPECT_EQ(edge->direction, 1);
            EXPECT_EQ(edge->path->tag, 9u);
            ASSERT_NE(edge->source, nullptr);
            EXPECT_EQ(edge->source->chain, chain.get());
            const PathVertexBlock* block = path_poly_body_of(edge->path);
            run_segments += block->count - 1;
            PathBox box{block->vertices[0].x, block->vertices[0].y, block->vertices[0].x, block->vertices[0].y};
            for (int32_t i = 0; i < block->count; ++i) {
                EXPECT_EQ(block->vertices[i].bulge, 0.0);
                path_box_add_point(&box, PathPoint{block->vertices[i].x, block->vertices[i].y});
            }
            EXPECT_EQ(edge->path->box.xmin, box.xmin);
            EXPECT_EQ(edge->path->box.ymax, box.ymax);
        }
        EXPECT_GT(runs, 0);
        EXPECT_GT(run_segments, 100000);
        EXPECT_NEAR(areas.at(r), path_chain_signed_area(r), 1e-9 * std::fabs(areas.at(r)));
        path_list_free(made, path_chain_free_data);
    }
}

// An outline of one run whose corners turn too much for the moved lines to
// meet: each run of the result holds the lines and, as bulges, the join arcs
// about the convex corners between them, its lines cut where concave corners
// were trimmed; every vertex lies at the distance and each arc is the one
// about its input vertex. Where the input has a word of its own, which a
// join arc's record does not take, the arcs stay records of their own
// source, and no run holds one.
TEST_F(OffsetArrangementTest, JoinArcsAndTrimmedCornersGoOnRuns)
{
    const Points pts = lobed(2000, 120.0, 6.0, 7);
    Points closed = pts;
    closed.push_back(pts.front());
    for (const uint32_t tag : {0u, 9u}) {
        for (const double d : {1.0, -1.0}) {
            SCOPED_TRACE("word " + std::to_string(tag) + ", by " + std::to_string(d));
            PathObj* poly = path_poly_from_points(closed.data(), static_cast<int32_t>(closed.size()));
            ASSERT_NE(poly, nullptr);
            poly->tag = tag;
            ChainPtr chain = chain_of({Piece{poly, 1}});
            if (d < 0.0)
                path_chain_reverse(chain.get());
            PathList* made = path_list_new();
            PathChainAreas areas;
            ASSERT_EQ(path_offset_by_arrangement(chain.get(), 1.0, path_tol_point(), made, &areas),
                      PathArrangement::Made);
            ASSERT_EQ(made->count, 1);
            const auto* r = static_cast<const PathChain*>(made->head->data);
            expect_closed_to_the_bit(r);
            EXPECT_NEAR(areas.at(r), path_chain_signed_area(r), 1e-9 * std::fabs(areas.at(r)));
            int32_t bulged = 0;
            int32_t arc_records = 0;
            int32_t run_segments = 0;
            for (PathNode* n = path_list_first(r->edges); n; n = n->next) {
                const auto* edge = static_cast<const PathEdge*>(n->data);
                if (edge->path->kind == PATH_ARC) {
                    ++arc_records;
                    EXPECT_EQ(edge->source, edge);
                    continue;
                }
                if (edge->path->kind != PATH_POLYLINE)
                    continue;
                EXPECT_EQ(edge->path->tag, tag);
                ASSERT_NE(edge->source, nullptr);
                EXPECT_EQ(edge->source->chain, chain.get());
                const PathVertexBlock* block = path_poly_body_of(edge->path);
                run_segments += block->count - 1;
                for (int32_t i = 0; i < block->count; ++i) {
                    const PathPoint p{block->vertices[i].x, block->vertices[i].y};
                    EXPECT_NEAR(distance_to(pts, p), 1.0, path_tol_point());
                    EXPECT_GE(p.x, edge->path->box.xmin);
                    EXPECT_LE(p.x, edge->path->box.xmax);
                    EXPECT_GE(p.y, edge->path->box.ymin);
                    EXPECT_LE(p.y, edge->path->box.ymax);
                    if (i + 1 == block->count || block->vertices[i].bulge == 0.0)
                        continue;
                    ++bulged;
                    // The arc turns the way the outline goes round, less
                    // than a half turn; its middle lies at the distance too.
                    const double bulge = block->vertices[i].bulge;
                    EXPECT_GT(bulge, 0.0);
                    EXPECT_LT(bulge, 1.0);
                    const PathPoint q{block->vertices[i + 1].x, block->vertices[i + 1].y};
                    const double half_chord = 0.5 * std::hypot(q.x - p.x, q.y - p.y);
                    const PathPoint m{0.5 * (p.x + q.x) + bulge * (q.y - p.y) / 2.0,
                                      0.5 * (p.y + q.y) - bulge * (q.x - p.x) / 2.0};
                    EXPECT_GT(half_chord, 0.0);
                    EXPECT_NEAR(distance_to(pts, m), 1.0, path_tol_point());
                }
            }
            if (tag == 0) {
                EXPECT_GT(run_segments, 1000);
                EXPECT_LT(r->edges->count, 10);
                EXPECT_GT(bulged, 100);
            } else {
                EXPECT_EQ(bulged, 0);
                EXPECT_GT(arc_records, 100);
            }
            path_list_free(made, path_chain_free_data);
        }
    }
}

// Shrunk by more than the radius of a disc of its area, an outline leaves
// nothing, told before any crossing is looked for; shrunk by less, it may
// leave something, and the region offset says what.
TEST_F(OffsetArrangementTest, ShrinkingPastEveryInnerCircleLeavesNothing)
{
    ChainPtr square = polygon(reversed_points(square_pts(10.0)));
    PathList* made = path_list_new();
    double area = 0.0;
    EXPECT_EQ(path_offset_by_arrangement(square.get(), 5.65, path_tol_point(), made, nullptr, &area),
              PathArrangement::Empty);
    EXPECT_EQ(made->count, 0);
    EXPECT_DOUBLE_EQ(area, -100.0);
    EXPECT_EQ(path_offset_by_arrangement(square.get(), 4.0, path_tol_point(), made, nullptr), PathArrangement::Made);
    EXPECT_EQ(made->count, 1);
    path_list_free(made, path_chain_free_data);
    for (const double d : {-5.01, -5.65, -20.0}) {
        const Offset o = offset_of(square_pts(10.0), d);
        EXPECT_EQ(o.status, PathOffsetStatus::Done) << d;
        EXPECT_EQ(o.regions, 0) << d;
    }
}

}  // namespace
