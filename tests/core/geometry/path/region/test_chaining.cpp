// Chaining of loose paths into chains and regions: joins by end code,
// closing within the chain tolerance, nesting of closed chains into regions,
// the single-region builder, polyline chains and dissolving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

// A list of paths that frees whatever is left in it.
struct Paths {
    PathList* list = path_list_new();
    ~Paths() { path_list_free(list, path_free); }
    void add(PathObj* p) { path_list_append(list, p); }
};

// The four sides of an axis-aligned square as loose lines.
void add_square(Paths* paths, double x, double y, double side)
{
    const std::vector<PathPoint> p = square_pts(x, y, side);
    for (std::size_t i = 0; i < 4; ++i)
        paths->add(path_line_new(p[i], p[(i + 1) % 4]));
}

// Builds chains of the paths `fill` makes in one go (the ends of long lists
// indexed) and one chain at a time with the plain list scan: the same chains
// (edges, directions, start points), and the same paths left in the caller's
// list in the same order, whether open chains are kept or given back.
void expect_build_matches_scan(const std::function<void(Paths*)>& fill, bool dissolve_open)
{
    Paths a;
    fill(&a);
    ChainList built{path_chain_build_all(nullptr, a.list, nullptr, dissolve_open, 1e-7)};
    // The reference: one chain at a time, closed ones first, the open
    // ones then kept or given back in order.
    Paths b;
    fill(&b);
    std::vector<ChainPtr> closed_chains;
    std::vector<ChainPtr> open_chains;
    while (b.list->count > 0) {
        ChainPtr c(path_chain_build_one(nullptr, b.list, nullptr, 1e-7));
        ASSERT_TRUE(c);
        (c->closed ? closed_chains : open_chains).push_back(std::move(c));
    }
    std::vector<PathChain*> expected;
    for (const ChainPtr& c : closed_chains)
        expected.push_back(c.get());
    for (ChainPtr& c : open_chains) {
        if (dissolve_open)
            path_chain_dissolve(c.release(), b.list);
        else
            expected.push_back(c.get());
    }
    ASSERT_EQ(built.list->count, static_cast<int32_t>(expected.size()));
    std::size_t k = 0;
    for (PathNode* n = built.list->head; n; n = n->next, ++k) {
        const auto* c = static_cast<const PathChain*>(n->data);
        ASSERT_EQ(c->edges->count, expected[k]->edges->count);
        EXPECT_EQ(c->closed, expected[k]->closed);
        for (int i = 0; i < c->edges->count; ++i) {
            EXPECT_EQ(edge_at(c, i)->direction, edge_at(expected[k], i)->direction);
            EXPECT_POINT_NEAR(start_of(edge_at(c, i)), start_of(edge_at(expected[k], i)), 0.0);
        }
    }
    ASSERT_EQ(a.list->count, b.list->count);
    for (PathNode *na = a.list->head, *nb = b.list->head; na && nb; na = na->next, nb = nb->next) {
        PathPoint pa{};
        PathPoint pb{};
        ASSERT_TRUE(path_start_point(static_cast<const PathObj*>(na->data), &pa));
        ASSERT_TRUE(path_start_point(static_cast<const PathObj*>(nb->data), &pb));
        EXPECT_POINT_NEAR(pa, pb, 0.0);
    }
}

// Outlines and strands of lines cut into runs, the paths of each run
// listed one after the other: each path, and whether it runs against its
// outline.
enum class RunSense { Forward, FirstReversed, Random };
struct RunCase {
    const char* name;
    int closed;             // closed outlines of 60 paths
    int open;               // open strands of 40 paths
    int run;                // paths per run; 0: 1 to 8 at random
    bool scrambled;         // runs listed in random order, else along the outlines
    bool backwards;         // every run listed from its last path to its first
    RunSense sense;         // which paths run against their outline
    bool dissolve_open;     // open chains given back
    bool touching = false;  // every outline and strand passes the origin in the middle of a run
    bool near = false;      // the joint in the middle of every outline and strand meets only nearly
    bool dot = false;       // a line of zero length in the middle of every outline and strand
    bool graze = false;     // a line of its own, listed first, ending just off a joint of every outline
};
const RunCase kRunCases[] = {
    {"each outline one run", 3, 0, 1000, false, false, RunSense::Forward, false},
    {"each outline one run, its first path reversed", 3, 0, 1000, false, false, RunSense::FirstReversed, false},
    {"each outline one run, listed backwards", 3, 0, 1000, false, true, RunSense::Forward, false},
    {"each outline one run, backwards, first path reversed", 3, 0, 1000, false, true, RunSense::FirstReversed, false},
    {"runs of one path", 3, 0, 1, true, false, RunSense::Random, false},
    {"runs of two paths, backwards", 3, 0, 2, true, true, RunSense::Random, false},
    {"runs of any length, scrambled", 3, 2, 0, true, false, RunSense::Random, false},
    {"runs of any length, scrambled, backwards", 3, 2, 0, true, true, RunSense::Random, true},
    {"runs with the first path of each reversed", 2, 2, 5, true, false, RunSense::FirstReversed, false},
    {"runs touching at a vertex", 3, 2, 0, true, false, RunSense::Random, true, true},
    {"long runs touching at a vertex", 3, 0, 1000, false, false, RunSense::Forward, false, true},
    {"runs with a joint that meets only nearly", 3, 2, 0, true, false, RunSense::Random, false, false, true},
    {"long runs with a joint that meets only nearly", 3, 0, 1000, false, true, RunSense::FirstReversed, false, false,
     true},
    {"runs with a line of zero length", 3, 2, 0, true, false, RunSense::Random, true, false, false, true},
    {"long runs grazed by a line", 3, 0, 1000, false, false, RunSense::Forward, false, false, false, false, true},
    {"runs grazed by a line, scrambled", 3, 2, 0, true, true, RunSense::Random, true, false, false, false, true},
};

using RunSegment = std::pair<PathPoint, PathPoint>;

std::vector<std::pair<RunSegment, bool>> run_paths(const RunCase& tc)
{
    std::mt19937 rng(7);
    std::vector<std::vector<RunSegment>> runs;
    for (int k = 0; k < tc.closed + tc.open; ++k) {
        const bool closed = k < tc.closed;
        const int n = closed ? 60 : 40;
        const double r = 3.0 + 5.0 * k;
        auto at = [&](int i) {
            const double a = (closed ? 2.0 : 1.5) * kPi * (i - n / 2) / n;
            const double rho = r + 0.3 * std::sin(7 * a);
            if (tc.touching)  // on a circle through the origin, reached at i = n / 2
                return PathPoint{rho - rho * std::cos(a), rho * std::sin(a)};
            return PathPoint{rho * std::cos(a), rho * std::sin(a)};
        };
        std::vector<RunSegment> outline;
        for (int i = 0; i < n; ++i) {
            PathPoint to = closed && i == n - 1 ? outline.front().first : at(i + 1);
            if (tc.near && i == n / 2)
                to = PathPoint{to.x + 3e-8, to.y - 2e-8};
            outline.push_back({at(i), to});
            if (tc.dot && i == n / 2)
                outline.push_back({to, to});
        }
        for (std::size_t i = 0; i < outline.size();) {
            const auto len =
                static_cast<std::size_t>(tc.run > 0 ? tc.run : std::uniform_int_distribution<int>(1, 8)(rng));
            std::vector<RunSegment> run(outline.begin() + static_cast<std::ptrdiff_t>(i),
                                        outline.begin() +
                                            static_cast<std::ptrdiff_t>(std::min(i + len, outline.size())));
            if (tc.backwards)
                std::reverse(run.begin(), run.end());
            runs.push_back(run);
            i += len;
        }
        if (tc.graze && closed) {
            const PathPoint j = at(n / 4);
            runs.insert(runs.begin(), {{PathPoint{j.x + 0.5, j.y + 0.5}, PathPoint{j.x + 5e-8, j.y}}});
        }
    }
    if (tc.scrambled)
        std::shuffle(runs.begin(), runs.end(), rng);
    std::vector<std::pair<RunSegment, bool>> listed;  // each path and whether it runs against its outline
    for (const std::vector<RunSegment>& run : runs) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            const bool against = tc.sense == RunSense::FirstReversed ? i == 0
                                 : tc.sense == RunSense::Random      ? (rng() % 3 == 0)
                                                                     : false;
            listed.push_back({run[i], against});
        }
    }
    return listed;
}

// Adds the paths (a line against its outline runs from its end to its start).
void add_run_paths(Paths* paths, const std::vector<std::pair<RunSegment, bool>>& listed)
{
    for (const auto& [seg, against] : listed)
        paths->add(against ? path_line_new(seg.second, seg.first) : path_line_new(seg.first, seg.second));
}

// Chains the paths into regions, listed as given and listed with a stray
// line after every path (far off, an open chain of its own, so that no two
// of the paths follow one another in the list): the same regions.
void expect_regions_as_apart(const std::vector<std::pair<RunSegment, bool>>& listed)
{
    Paths runs;
    add_run_paths(&runs, listed);
    Paths apart;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        add_run_paths(&apart, {listed[i]});
        const double x = 1.0e4 + 10.0 * static_cast<double>(i);
        apart.add(path_line_new(PathPoint{x, 0.0}, PathPoint{x + 1.0, 1.0}));
    }
    RegionList got{path_list_chain(runs.list, nullptr, 1e-7, nullptr)};
    RegionList want{path_list_chain(apart.list, nullptr, 1e-7, nullptr)};
    ASSERT_TRUE(got.list && want.list);
    ASSERT_EQ(got.list->count, want.list->count);
    for (PathNode *ng = got.list->head, *nw = want.list->head; ng && nw; ng = ng->next, nw = nw->next) {
        const auto* rg = static_cast<const PathRegion*>(ng->data);
        const auto* rw = static_cast<const PathRegion*>(nw->data);
        ASSERT_EQ(rg->chains->count, rw->chains->count);
        for (PathNode *cg = rg->chains->head, *cw = rw->chains->head; cg && cw; cg = cg->next, cw = cw->next) {
            const auto* a = static_cast<const PathChain*>(cg->data);
            const auto* b = static_cast<const PathChain*>(cw->data);
            ASSERT_EQ(a->edges->count, b->edges->count);
            for (int i = 0; i < a->edges->count; ++i) {
                EXPECT_EQ(edge_at(a, i)->direction, edge_at(b, i)->direction);
                EXPECT_POINT_NEAR(start_of(edge_at(a, i)), start_of(edge_at(b, i)), 0.0);
            }
        }
    }
}

class ChainingTest : public PathFixture {};

TEST_F(ChainingTest, SquareFromScrambledLines)
{
    // Sides given in a scrambled order; read from the first one, which runs
    // along the top to the left, only the bottom side runs against the
    // (counter-clockwise) chain.
    Paths paths;
    paths.add(path_line_new({1, 1}, {0, 1}));
    paths.add(path_line_new({1, 0}, {0, 0}));
    paths.add(path_line_new({0, 1}, {0, 0}));
    paths.add(path_line_new({1, 0}, {1, 1}));
    RegionList out{path_list_chain(paths.list, nullptr, 1e-7, nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(paths.list->count, 0);
    const PathRegion* r = out.at(0);
    ASSERT_EQ(r->chains->count, 1);
    PathChain* c = chain_at(r, 0);
    EXPECT_EQ(c->edges->count, 4);
    EXPECT_TRUE(c->closed);
    EXPECT_EQ(path_chain_orientation(c), 0);
    EXPECT_NEAR(path_chain_signed_area(c), 1.0, 1e-12);
    // Consecutive edges meet, and the edge directions follow the chain.
    int reversed = 0;
    for (int i = 0; i < 4; ++i) {
        const PathEdge* e = edge_at(c, i);
        EXPECT_POINT_NEAR(end_of(e), start_of(edge_at(c, (i + 1) % 4)), 1e-12);
        reversed += e->direction == -1;
        EXPECT_EQ(e->chain, c);
    }
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(edge_at(c, 2)->direction, -1);
}

TEST_F(ChainingTest, FullCircleIsCutInHalves)
{
    Paths paths;
    paths.add(path_circle_new({2, 3}, 1.5));
    RegionList out{path_list_chain(paths.list, nullptr, 1e-7, nullptr)};
    ASSERT_EQ(out.count(), 1);
    PathChain* c = chain_at(out.at(0), 0);
    ASSERT_EQ(c->edges->count, 2);
    EXPECT_EQ(edge_at(c, 0)->path->kind, PATH_ARC);
    EXPECT_EQ(edge_at(c, 1)->path->kind, PATH_ARC);
    EXPECT_NEAR(path_chain_signed_area(c), kPi * 1.5 * 1.5, 1e-9);
}

TEST_F(ChainingTest, NestedSquaresGiveTwoRegions)
{
    Paths paths;
    add_square(&paths, 1, 1, 2);  // innermost first, to test the ordering
    add_square(&paths, 0, 0, 4);
    add_square(&paths, -2, -2, 8);
    RegionList out{path_list_chain(paths.list, nullptr, 1e-7, nullptr)};
    ASSERT_EQ(out.count(), 2);
    // The big square with the middle one as hole, then the innermost one.
    const PathRegion* big = out.at(0);
    ASSERT_EQ(big->chains->count, 2);
    EXPECT_NEAR(path_chain_signed_area(chain_at(big, 0)), 64.0, 1e-9);
    EXPECT_NEAR(path_chain_signed_area(chain_at(big, 1)), -16.0, 1e-9);
    const PathRegion* inner = out.at(1);
    ASSERT_EQ(inner->chains->count, 1);
    EXPECT_NEAR(path_chain_signed_area(chain_at(inner, 0)), 4.0, 1e-9);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(chain_at(out.at(i), 0)->region, out.at(i));

    // Centre, edge and outside points over every chain of both regions.
    PathListPtr all(path_list_new());
    for (int i = 0; i < 2; ++i)
        for (PathNode* n = out.at(i)->chains->head; n; n = n->next)
            path_list_append(all.get(), n->data);
    struct Case {
        const char* name;
        PathPoint p;
        int32_t expected;
    };
    const Case cases[] = {{"centre", {2, 2}, PATH_INSIDE},
                          {"on the middle square", {4, 2}, PATH_ON_BOUNDARY},
                          {"between middle and outer", {5, 2}, PATH_INSIDE},
                          {"in the hole", {0.5, 2}, PATH_OUTSIDE},
                          {"outside", {9, 2}, PATH_OUTSIDE}};
    for (const Case& c : cases)
        EXPECT_EQ(path_chains_point_inside(all.get(), c.p), c.expected) << c.name;
}

// A chain starting on the outer chain touches it there: which side of the
// outer chain it lies on its start does not tell. A square standing on the
// outline's top edge or touching its corner (what a union leaves where two
// pieces meet at a vertex) was nested as a hole, and the union lost both the
// square and as much again.
TEST_F(ChainingTest, ChainsStartingOnTheOuterChainLieOnTheirOwnSide)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> touching;  // starts on the outline [0, 4] x [0, 2]
        int32_t regions;
        double area;
    };
    const Case cases[] = {
        {"a square on the top edge", {{1, 2}, {2, 2}, {2, 3}, {1, 3}}, 2, 9.0},
        {"a square at a corner, drawn clockwise", {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}}, 2, 9.0},
        {"a square on the top edge, at a corner", {{4, 2}, {3, 2}, {3, 3}, {4, 3}}, 2, 9.0},
        {"a hole touching the bottom edge", {{2, 0}, {3, 1}, {2, 1.5}, {1, 1}}, 1, 8.0 - 1.5},
    };
    for (const Case& c : cases) {
        Paths paths;
        const std::vector<PathPoint> outline{{0, 0}, {4, 0}, {4, 2}, {0, 2}};
        for (std::size_t i = 0; i < 4; ++i)
            paths.add(path_line_new(outline[i], outline[(i + 1) % 4]));
        const std::size_t n = c.touching.size();
        for (std::size_t i = 0; i < n; ++i)
            paths.add(path_line_new(c.touching[i], c.touching[(i + 1) % n]));
        RegionList out{path_list_chain(paths.list, nullptr, 1e-9, nullptr)};
        EXPECT_EQ(out.count(), c.regions) << c.name;
        EXPECT_NEAR(out.area(), c.area, 1e-9) << c.name;
    }
}

// A hole of many edges asked about the starts of several chains (what
// overlapping holes leave in a Boolean's result): those inside it come out
// as islands of their own, one of them touching it at a vertex, and those
// beside it as holes of the outline, whichever chain was asked first.
TEST_F(ChainingTest, ChainsInsideAHoleOfManyEdgesAreIslands)
{
    auto fill = [](Paths* paths, bool islands_first) {
        std::vector<std::vector<PathPoint>> loops;
        std::vector<PathPoint> gon;
        for (int k = 0; k < 64; ++k)
            gon.push_back({10.0 + 6.0 * std::cos(2.0 * kPi * k / 64), 10.0 + 6.0 * std::sin(2.0 * kPi * k / 64)});
        const std::vector<std::vector<PathPoint>> islands = {
            square_pts(8, 8, 1), square_pts(11, 9, 1), square_pts(9, 11.5, 1), {{16, 10}, {15, 10.5}, {15, 9.5}}};
        if (islands_first)
            loops = islands;
        loops.push_back(square_pts(0, 0, 20));
        loops.push_back(gon);
        for (const auto& corner : {square_pts(1, 1, 1), square_pts(17, 2, 1), square_pts(2, 17, 1)})
            loops.push_back(corner);
        if (!islands_first)
            loops.insert(loops.end(), islands.begin(), islands.end());
        for (const auto& loop : loops) {
            for (std::size_t i = 0; i < loop.size(); ++i)
                paths->add(path_line_new(loop[i], loop[(i + 1) % loop.size()]));
        }
    };
    const double gon_area = 0.5 * 64 * 36.0 * std::sin(2.0 * kPi / 64);
    for (const bool islands_first : {true, false}) {
        Paths paths;
        fill(&paths, islands_first);
        RegionList out{path_list_chain(paths.list, nullptr, 1e-9, nullptr)};
        ASSERT_EQ(out.count(), 5) << islands_first;
        int outlines_with_holes = 0;
        for (int i = 0; i < out.count(); ++i) {
            const PathRegion* r = out.at(i);
            if (r->chains->count > 1) {
                ++outlines_with_holes;
                EXPECT_EQ(r->chains->count, 5) << islands_first;  // the hole of many edges and three squares
            }
        }
        EXPECT_EQ(outlines_with_holes, 1) << islands_first;
        EXPECT_NEAR(out.area(), 400.0 - gon_area - 3.0 + 3.0 + 0.5, 1e-9) << islands_first;
    }
}

TEST_F(ChainingTest, HolesComeOutClockwiseWhicheverWayTheyWereGiven)
{
    // An outer square with holes whose sides are handed over running either
    // way round; a hole's area may lie within the point tolerance and still
    // decides its direction.
    struct Hole {
        double x, y, side;
        bool clockwise;  // the sides as handed over
    };
    struct Case {
        const char* name;
        bool outer_clockwise;
        std::vector<Hole> holes;
    };
    const double tiny = std::sqrt(path_tol_point()) / 4.0;
    const Case cases[] = {
        {"a hole given counter-clockwise", false, {{1, 1, 2, false}}},
        {"a hole given clockwise", false, {{1, 1, 2, true}}},
        {"an outer given clockwise, holes either way", true, {{1, 1, 2, true}, {5, 5, 1, false}}},
        {"a hole smaller than the point tolerance, given counter-clockwise", false, {{3, 3, tiny, false}}},
        {"a hole smaller than the point tolerance, given clockwise", false, {{3, 3, tiny, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paths paths;
        auto add = [&](double x, double y, double side, bool clockwise) {
            const std::vector<PathPoint> p = square_pts(x, y, side);
            for (std::size_t i = 0; i < 4; ++i)
                paths.add(clockwise ? path_line_new(p[(i + 1) % 4], p[i]) : path_line_new(p[i], p[(i + 1) % 4]));
        };
        add(0, 0, 8, c.outer_clockwise);
        for (const Hole& h : c.holes)
            add(h.x, h.y, h.side, h.clockwise);
        RegionList out{path_list_chain(paths.list, nullptr, 1e-9, nullptr)};
        ASSERT_EQ(out.count(), 1);
        const PathRegion* r = out.at(0);
        ASSERT_EQ(r->chains->count, static_cast<int32_t>(c.holes.size()) + 1);
        EXPECT_NEAR(path_chain_signed_area(chain_at(r, 0)), 64.0, 1e-9);
        for (int32_t i = 1; i < r->chains->count; ++i)
            EXPECT_LT(path_chain_signed_area(chain_at(r, i)), 0.0) << i;
    }
}

TEST_F(ChainingTest, HoleStartsAreTestedAgainstTheOuterChainTogether)
{
    // The starts of the chains that may be holes are tested against the
    // outer chain in one pass; each must get the answer of its own test, on
    // short and long outer chains (the latter once read through an index),
    // for starts inside, on the outer chain, just outside it and far off.
    struct Loop {
        std::vector<PathPoint> pts;
        bool clockwise = false;
    };
    auto ngon = [](double cx, double cy, double r, int n) {
        std::vector<PathPoint> p;
        for (int i = 0; i < n; ++i)
            p.push_back({cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n)});
        return p;
    };
    auto grid = [](int k, double from, double step, double side) {
        std::vector<Loop> loops;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                loops.push_back({square_pts(from + i * step, from + j * step, side)});
        return loops;
    };
    struct Case {
        const char* name;
        Loop outer;
        std::vector<Loop> others;
        std::vector<int32_t> chains_per_region;  // in the order the regions come out
    };
    const std::vector<PathPoint> square = square_pts(0, 0, 8);
    const std::vector<PathPoint> round = ngon(4, 4, 5, 96);
    const std::vector<Loop> manyHoles = grid(6, 1.4, 0.9, 0.5);
    auto with_island = [](std::vector<Loop> loops, const Loop& island) {
        loops.push_back(island);
        return loops;
    };
    const Case cases[] = {
        {"square, holes inside", {square}, {{square_pts(1, 1, 2)}, {square_pts(5, 5, 2)}}, {3}},
        {"long outer, holes inside", {round}, {{square_pts(1, 1, 2)}, {square_pts(5, 5, 2), true}}, {3}},
        {"a hole whose corner lies on the outer chain", {square}, {{{{8, 4}, {6, 5}, {6, 3}}}}, {2}},
        {"a hole whose corner lies on the long outer chain", {round}, {{{{9, 4}, {7, 5}, {7, 3}}}}, {2}},
        {"a chain just outside, its box overlapping the outer's",
         {round},
         {{{{8.9, 7.2}, {9.5, 7.2}, {9.5, 7.8}}}},
         {1, 1}},
        {"a chain far off to the left", {round}, {{square_pts(-20, 0, 1)}}, {1, 1}},
        {"an island in a hole", {square}, {{square_pts(1, 1, 6)}, {square_pts(3, 3, 2)}}, {2, 1}},
        // An island touching its hole at its start (a cell left out of a
        // grid, its corners on the hole round the cells) lies in the hole,
        // as its edges tell, and is no second hole of the outer chain.
        {"an island starting on the hole's corner",
         {square},
         {{square_pts(1, 1, 6)}, {{{1, 1}, {3, 2}, {2, 3}}}},
         {2, 1}},
        {"an island starting on the hole's side",
         {square},
         {{square_pts(1, 1, 6)}, {{{4, 1}, {5, 3}, {3, 3}}}},
         {2, 1}},
        {"many holes in a long outer", {round}, manyHoles, {37}},
        {"many holes in a long outer, an island starting on one's corner",
         {round},
         with_island(manyHoles, {{{1.4, 1.4}, {1.7, 1.5}, {1.5, 1.7}}}),
         {37, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paths paths;
        auto add = [&paths](const Loop& loop) {
            const std::size_t n = loop.pts.size();
            for (std::size_t i = 0; i < n; ++i)
                paths.add(loop.clockwise ? path_line_new(loop.pts[(i + 1) % n], loop.pts[i])
                                         : path_line_new(loop.pts[i], loop.pts[(i + 1) % n]));
        };
        add(c.outer);
        for (const Loop& l : c.others)
            add(l);
        RegionList out{path_list_chain(paths.list, nullptr, 1e-9, nullptr)};
        ASSERT_EQ(out.count(), static_cast<int32_t>(c.chains_per_region.size()));
        for (int32_t i = 0; i < out.count(); ++i) {
            const PathRegion* r = out.at(i);
            EXPECT_EQ(r->chains->count, c.chains_per_region[static_cast<std::size_t>(i)]) << i;
            // Each hole's start, tested alone, lies in the outer chain's
            // material or on it.
            for (int32_t h = 1; h < r->chains->count; ++h) {
                PathPoint p{};
                ASSERT_TRUE(path_chain_start_point(chain_at(r, h), &p));
                const int32_t side = path_chain_point_inside(chain_at(r, 0), p);
                EXPECT_TRUE(side == PATH_INSIDE || side == PATH_ON_BOUNDARY) << i << " " << h;
            }
        }
    }
}

TEST_F(ChainingTest, OpenPolylineMakesNoRegion)
{
    const PathPoint pts[] = {{0, 0}, {2, 0}, {2, 1}, {1, 2}};
    {
        Paths paths;
        paths.add(path_poly_from_points(pts, 4));
        RegionList out{path_list_chain(paths.list, nullptr, 1e-7, nullptr)};
        EXPECT_EQ(out.count(), 0);
        EXPECT_EQ(paths.list->count, 0);  // the pieces went into the freed open chain
    }
    {
        Paths paths;
        paths.add(path_poly_from_points(pts, 4));
        RegionPtr r(path_region_from_paths(paths.list, nullptr, 1e-7));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->chains->count, 1);
        PathChain* c = chain_at(r.get(), 0);
        EXPECT_FALSE(c->closed);
        EXPECT_EQ(c->edges->count, 3);
    }
}

TEST_F(ChainingTest, GapOfExactlyTheToleranceJoins)
{
    const double tol = 1.0 / 1024.0;  // exact in binary, so the gap is exact
    struct Case {
        const char* name;
        double gap;
        int32_t regions;
    };
    const Case cases[] = {{"gap equal to tolerance", tol, 1}, {"gap above tolerance", tol * 1.01, 0}};
    for (const Case& c : cases) {
        Paths paths;
        paths.add(path_line_new({0, 0}, {1, 0}));
        paths.add(path_line_new({1, 0}, {1, 1}));
        paths.add(path_line_new({1, 1}, {0, 1}));
        paths.add(path_line_new({0, 1}, {0, c.gap}));
        RegionList out{path_list_chain(paths.list, nullptr, tol, nullptr)};
        EXPECT_EQ(out.count(), c.regions) << c.name;
    }
}

TEST_F(ChainingTest, NearestEndTies)
{
    // S = (0, 0), E = (1, 0): the first path's start and the second path's
    // start lie at the same distance from E; the earlier path wins.
    Paths paths;
    paths.add(path_line_new({1, 1}, {5, 5}));
    paths.add(path_line_new({1, -1}, {5, -5}));
    PathPoint p0{};
    PathPoint p1{};
    double d = 0.0;
    int32_t code = -1;
    PathNode* n = path_list_nearest_end(paths.list, {0, 0}, {1, 0}, &p0, &p1, &d, &code);
    ASSERT_TRUE(n);
    EXPECT_EQ(n, paths.list->head);
    EXPECT_EQ(code, 10);
    EXPECT_DOUBLE_EQ(d, 1.0);
    // Within one path the order 10, 11, 0, 1 decides between equal distances.
    Paths one;
    one.add(path_line_new({0, 1}, {1, 1}));  // start 1 from S, end 1 from E
    n = path_list_nearest_end(one.list, {0, 0}, {1, 0}, &p0, &p1, &d, &code);
    ASSERT_TRUE(n);
    EXPECT_EQ(code, 11);
}

TEST_F(ChainingTest, AttachByEndCode)
{
    struct Case {
        const char* name;
        PathPoint a;
        PathPoint b;
        int32_t direction;
        bool at_back;
        PathPoint s;
        PathPoint e;
    };
    // The chain runs (0, 0) -> (1, 0).
    const Case cases[] = {{"10 start at E", {1, 0}, {2, 0}, 1, true, {0, 0}, {2, 0}},
                          {"11 end at E", {2, 0}, {1, 0}, -1, true, {0, 0}, {2, 0}},
                          {"0 start at S", {0, 0}, {-1, 0}, -1, false, {-1, 0}, {1, 0}},
                          {"1 end at S", {-1, 0}, {0, 0}, 1, false, {-1, 0}, {1, 0}}};
    for (const Case& c : cases) {
        ChainPtr chain(path_chain_new(nullptr, nullptr));
        PathPoint s{};
        PathPoint e{};
        ASSERT_TRUE(
            path_chain_attach_path(chain.get(), path_line_new({0, 0}, {1, 0}), PATH_END_CODE_ANY, 1e-7, &s, &e));
        PathEdge* edge = path_chain_attach_path(chain.get(), path_line_new(c.a, c.b), PATH_END_CODE_ANY, 1e-7, &s, &e);
        ASSERT_TRUE(edge) << c.name;
        EXPECT_EQ(edge->direction, c.direction) << c.name;
        EXPECT_EQ(c.at_back ? path_chain_last_edge(chain.get()) : path_chain_first_edge(chain.get()), edge) << c.name;
        EXPECT_POINT_NEAR(s, c.s, 0.0);
        EXPECT_POINT_NEAR(e, c.e, 0.0);
    }
    // Nothing within the tolerance: refused, the path stays with the caller.
    ChainPtr chain(path_chain_new(nullptr, nullptr));
    PathPoint s{};
    PathPoint e{};
    path_chain_attach_path(chain.get(), path_line_new({0, 0}, {1, 0}), PATH_END_CODE_ANY, 1e-7, &s, &e);
    PathObjPtr far(path_line_new({5, 5}, {6, 6}));
    EXPECT_FALSE(path_chain_attach_path(chain.get(), far.get(), PATH_END_CODE_ANY, 1e-7, &s, &e));
    EXPECT_EQ(chain->edges->count, 1);
}

TEST_F(ChainingTest, IndexedGrowthMatchesTheListScan)
{
    // Many loose segments of a few closed wavy outlines, scrambled and half
    // of them reversed: the chain builder (which indexes the ends of long
    // lists) must give what growing with the plain list scan gives.
    std::mt19937 rng(11);
    std::vector<std::pair<PathPoint, PathPoint>> segs;
    for (int k = 0; k < 3; ++k) {
        const int n = 60;
        for (int i = 0; i < n; ++i) {
            const double a0 = 2 * kPi * i / n;
            const double a1 = 2 * kPi * (i + 1) / n;
            const double r0 = (3 + k * 5) + 0.3 * std::sin(7 * a0);
            const double r1 = (3 + k * 5) + 0.3 * std::sin(7 * a1);
            PathPoint p{r0 * std::cos(a0), r0 * std::sin(a0)};
            PathPoint q{r1 * std::cos(a1), r1 * std::sin(a1)};
            if (i == n - 1)
                q = segs[segs.size() - static_cast<std::size_t>(n - 1)].first;
            segs.push_back({p, q});
        }
    }
    std::shuffle(segs.begin(), segs.end(), rng);
    auto fill = [&](Paths* paths) {
        for (std::size_t i = 0; i < segs.size(); ++i)
            paths->add(i % 2 ? path_line_new(segs[i].second, segs[i].first)
                             : path_line_new(segs[i].first, segs[i].second));
    };
    Paths a;
    fill(&a);
    ChainList built{path_chain_build_all(nullptr, a.list, nullptr, false, 1e-7)};
    Paths b;
    fill(&b);
    std::vector<ChainPtr> grown;
    while (b.list->count > 0)
        grown.emplace_back(path_chain_build_one(nullptr, b.list, nullptr, 1e-7));
    ASSERT_EQ(built.list->count, static_cast<int32_t>(grown.size()));
    std::size_t k = 0;
    for (PathNode* n = built.list->head; n; n = n->next, ++k) {
        const auto* c = static_cast<const PathChain*>(n->data);
        ASSERT_EQ(c->edges->count, grown[k]->edges->count);
        EXPECT_TRUE(c->closed);
        for (int i = 0; i < c->edges->count; ++i) {
            EXPECT_EQ(edge_at(c, i)->direction, edge_at(grown[k].get(), i)->direction);
            EXPECT_POINT_NEAR(start_of(edge_at(c, i)), start_of(edge_at(grown[k].get(), i)), 0.0);
        }
    }
}

TEST_F(ChainingTest, IndexedBuildLeavesWhatTheListScanLeaves)
{
    // Scrambled segments of closed outlines and of open strands (a strand's
    // ends meet nothing), built in one go (the ends indexed) and grown one
    // chain at a time with the plain list scan: the same chains, and the
    // same paths left in the caller's list in the same order, whether open
    // chains are kept or given back.
    struct Case {
        const char* name;
        int closed;  // closed outlines of 60 segments
        int open;    // open strands of 40 segments
        bool dissolve_open;
        bool touching;      // every outline and strand starts at the origin: many ends meet there exactly
        bool dots = false;  // a line of zero length at the far end of every strand
        // Joints of every outline and strand that meet within the tolerance,
        // not exactly: none, the middle one, every one.
        enum class Near { None, One, All } near = Near::None;
    };
    const Case cases[] = {
        {"closed only", 3, 0, false, false},
        {"open strands kept", 2, 3, false, false},
        {"open strands given back", 2, 3, true, false},
        {"open strands only, given back", 0, 4, true, false},
        {"outlines touching at one vertex", 3, 0, false, true},
        {"outlines and strands touching at one vertex", 2, 2, true, true},
        {"strands ending in a line of zero length", 2, 3, false, false, true},
        {"outlines and strands with a joint that meets only nearly", 3, 3, false, false, false, Case::Near::One},
        {"outlines with a joint that meets only nearly, touching", 4, 0, false, true, false, Case::Near::One},
        {"outlines and strands whose joints all meet only nearly", 3, 3, true, false, false, Case::Near::All},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::mt19937 rng(5);
        std::vector<std::pair<PathPoint, PathPoint>> segs;
        for (int k = 0; k < tc.closed + tc.open; ++k) {
            const bool closed = k < tc.closed;
            const int n = closed ? 60 : 40;
            const double r = 3.0 + 5.0 * k;
            auto at = [&](int i) {
                const double a = (closed ? 2.0 : 1.5) * kPi * i / n;
                const double rho = r + 0.3 * std::sin(7 * a);
                if (tc.touching)  // round the origin, on a circle through it
                    return i == 0 ? PathPoint{0.0, 0.0} : PathPoint{rho - rho * std::cos(a), rho * std::sin(a)};
                return PathPoint{rho * std::cos(a), rho * std::sin(a)};
            };
            const std::size_t first = segs.size();
            for (int i = 0; i < n; ++i) {
                PathPoint to = closed && i == n - 1 ? segs[first].first : at(i + 1);
                if (tc.near == Case::Near::All || (tc.near == Case::Near::One && i == n / 2))
                    to = PathPoint{to.x + 3e-8, to.y - 2e-8};
                segs.push_back({at(i), to});
            }
            if (!closed && tc.dots)
                segs.push_back({at(n), at(n)});
        }
        std::shuffle(segs.begin(), segs.end(), rng);
        auto fill = [&](Paths* paths) {
            for (std::size_t i = 0; i < segs.size(); ++i)
                paths->add(i % 3 ? path_line_new(segs[i].first, segs[i].second)
                                 : path_line_new(segs[i].second, segs[i].first));
        };
        expect_build_matches_scan(fill, tc.dissolve_open);
    }
}

TEST_F(ChainingTest, RunsOfFollowingPathsBuildAsTheListScanDoes)
{
    // The paths of a Boolean's result mostly come as runs: paths that follow
    // one another along an outline, listed one after the other, the runs in
    // any order. Whatever the runs, the indexed build must give what growing
    // with the plain list scan gives: where a chain starts, which way it
    // runs, where it closes and what is left over.
    for (const RunCase& tc : kRunCases) {
        SCOPED_TRACE(tc.name);
        const auto listed = run_paths(tc);
        expect_build_matches_scan([&](Paths* paths) { add_run_paths(paths, listed); }, tc.dissolve_open);
    }
}

TEST_F(ChainingTest, RunsOfFollowingPathsMakeTheRegionsTheirPathsMakeApart)
{
    // The same runs chained into regions, where more than two ends meet
    // paired by side: the regions must be those of the paths listed apart.
    for (const RunCase& tc : kRunCases) {
        SCOPED_TRACE(tc.name);
        const auto listed = run_paths(tc);
        expect_regions_as_apart(listed);
    }
}

TEST_F(ChainingTest, RunClosingBesideAJointInsideAnotherRunMeetsItAsApart)
{
    // An outline listed as one run whose first path runs against it closes
    // at a joint inside the run; a hole of it, listed as another run, has a
    // joint of its own just off that point. The search there (the ends are
    // looked up by cell: the outline listed first has no joint that meets
    // exactly) must meet the hole's paths as it meets them listed apart.
    auto ring = [](const PathPoint& c, double r, double from, int n, std::vector<std::pair<RunSegment, bool>>* out,
                   bool first_against, PathPoint shift) {
        auto at = [&](int i) {
            const double a = from + 2.0 * kPi * i / n;
            return PathPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        };
        for (int i = 0; i < n; ++i) {
            PathPoint to = i == n - 1 ? at(0) : at(i + 1);
            if (shift.x != 0.0 || shift.y != 0.0)
                to = PathPoint{to.x + shift.x, to.y + shift.y};
            out->push_back({{at(i), to}, first_against && i == 0});
        }
    };
    const double t = 2.0 * kPi * 59.0 / 60.0;
    const PathPoint u{std::cos(t), std::sin(t)};
    std::vector<std::pair<RunSegment, bool>> listed;
    ring(PathPoint{100.0, 0.0}, 3.0, 0.0, 60, &listed, false, PathPoint{3e-8, -2e-8});  // no joint meets exactly
    ring(PathPoint{0.0, 0.0}, 3.0, 0.0, 60, &listed, true, PathPoint{0.0, 0.0});
    // The hole's sides leave the point at other angles than the outline's.
    const double inner = 3.0 - 1.0 - 5e-8;
    ring(PathPoint{inner * u.x, inner * u.y}, 1.0, t + kPi, 40, &listed, false, PathPoint{0.0, 0.0});
    expect_regions_as_apart(listed);
}

TEST_F(ChainingTest, RegionFromPathsKeepsChainsInsideTheOuter)
{
    Paths paths;
    add_square(&paths, 0, 0, 10);
    add_square(&paths, 2, 2, 2);   // inside: a hole
    add_square(&paths, 20, 0, 1);  // outside but further right: the outer
    add_square(&paths, 5, 5, 1);   // inside the first square only
    RegionPtr r(path_region_from_paths(paths.list, nullptr, 1e-7));
    ASSERT_TRUE(r);
    // The rightmost chain is the outer boundary; the others lie outside it
    // and go back to the list as loose paths.
    ASSERT_EQ(r->chains->count, 1);
    EXPECT_NEAR(path_chain_signed_area(chain_at(r.get(), 0)), 1.0, 1e-12);
    EXPECT_EQ(paths.list->count, 12);

    Paths again;
    add_square(&again, 0, 0, 10);
    add_square(&again, 2, 2, 2);
    add_square(&again, 5, 5, 1);
    RegionPtr r2(path_region_from_paths(again.list, nullptr, 1e-7));
    ASSERT_TRUE(r2);
    ASSERT_EQ(r2->chains->count, 3);
    EXPECT_NEAR(path_chains_total_area(r2->chains), 100.0 - 4.0 - 1.0, 1e-9);
    EXPECT_EQ(again.list->count, 0);
}

TEST_F(ChainingTest, NothingToChain)
{
    Paths empty;
    RegionList out{path_list_chain(empty.list, nullptr, 1e-7, nullptr)};
    ASSERT_TRUE(out.list);
    EXPECT_EQ(out.count(), 0);
    EXPECT_EQ(path_region_from_paths(empty.list, nullptr, 1e-7), nullptr);
    RegionList none{path_list_chain(nullptr, nullptr, 1e-7, nullptr)};
    EXPECT_EQ(none.count(), 0);
}

TEST_F(ChainingTest, ChainFromPolylineAndDissolve)
{
    const PathPoint pts[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}};
    PathObjPtr poly(path_poly_from_points(pts, 5));
    ChainPtr c(path_chain_from_polyline(nullptr, poly.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->edges->count, 4);
    EXPECT_TRUE(c->closed);
    EXPECT_NEAR(std::fabs(path_chain_signed_area(c.get())), 6.0, 1e-12);
    PathObjPtr line(path_line_new({0, 0}, {1, 1}));
    EXPECT_EQ(path_chain_from_polyline(nullptr, line.get()), nullptr);

    Paths back;
    PathChain* raw = c.release();
    path_chain_dissolve(raw, back.list);
    ASSERT_EQ(back.list->count, 4);
    // The paths come back in edge order.
    PathPoint p{};
    path_start_point(static_cast<PathObj*>(back.list->head->data), &p);
    EXPECT_POINT_NEAR(p, (PathPoint{0, 0}), 1e-12);
}

TEST_F(ChainingTest, SortOrderOfClosedChains)
{
    ChainPtr right = polygon({{5, 0}, {6, 0}, {6, 1}, {5, 1}});
    ChainPtr left = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ChainPtr same_x_ccw = polygon({{5, 2}, {6, 2}, {6, 3}, {5, 3}});
    ChainPtr same_x_cw = polygon(reversed({{5, 4}, {6, 4}, {6, 5}, {5, 5}}));
    std::vector<ChainSortRecord> records = {path_chain_sort_record(left.get()), path_chain_sort_record(same_x_cw.get()),
                                            path_chain_sort_record(right.get()),
                                            path_chain_sort_record(same_x_ccw.get())};
    path_chain_sort_records(&records);
    // Rightmost first; of equal x and equal size the counter-clockwise ones
    // first; the chain furthest left last.
    EXPECT_EQ(records[0].ccw, 1);
    EXPECT_EQ(records[1].ccw, 1);
    EXPECT_EQ(records[2].chain, same_x_cw.get());
    EXPECT_EQ(records[3].chain, left.get());
    EXPECT_DOUBLE_EQ(records[0].right, 6.0);
}

// Records the order cannot tell apart (clockwise, of one rightmost point and
// one area) keep the order they come in; the others go where the order puts
// them. An exchange sort swapped such a pair on every pass (here B before A),
// and took as many passes as there were records over a union's thousand
// equal holes.
TEST_F(ChainingTest, SortKeepsTheOrderOfRecordsItCannotTellApart)
{
    ChainPtr a = polygon(reversed({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    ChainPtr b = polygon(reversed({{0, 3}, {1, 3}, {1, 4}, {0, 4}}));
    ChainPtr c = polygon(reversed({{1, 6}, {2, 6}, {2, 7}, {1, 7}}));
    ChainPtr d = polygon({{-1, 9}, {1, 9}, {1, 10}, {-1, 10}});
    std::vector<ChainSortRecord> records = {path_chain_sort_record(a.get()), path_chain_sort_record(b.get()),
                                            path_chain_sort_record(c.get()), path_chain_sort_record(d.get())};
    path_chain_sort_records(&records);
    ASSERT_EQ(records.size(), 4u);
    const PathChain* order[] = {c.get(), d.get(), a.get(), b.get()};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(records[k].chain, order[k]) << k;
}

TEST_F(ChainingTest, SortRecordsMeasureWhatTheChainMeasuresGive)
{
    // A record takes a chain's area and rightmost point from one walk of its
    // edges where they are all lines: to the last bit what the area and the
    // rightmost-point queries give, mark included, on ties, reversed edges,
    // other ranges, boxes left behind their bodies, arcs and missing paths.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto over = [](const PathPoint& p0, const PathPoint& p1, double t0, double t1) {
        PathObj* line = path_line_new(p0, p1);
        const PathParam a{t0, 0};
        const PathParam b{t1, 0};
        path_set_range(line, &a, &b);
        return line;
    };
    struct Case {
        const char* name;
        std::function<ChainPtr()> chain;
    };
    const Case cases[] = {
        {"counter-clockwise square", [] { return polygon(square_pts(1, 1, 2)); }},
        {"clockwise square", [] { return polygon(reversed(square_pts(1, 1, 2))); }},
        {"the rightmost x reached by three vertices",
         [] {
             return polygon({{0, 0}, {3, 0}, {3, 1}, {1, 2}, {3, 3}, {0, 3}});
         }},
        {"the rightmost x at the first edge's start",
         [] {
             return polygon({{3, 1}, {0, 2}, {0, 0}});
         }},
        {"reversed edges over other ranges",
         [&] {
             return chain_of({{over({4, 0}, {0, 0}, 0.0, 1.0), -1},
                              {over({4, -4}, {4, 4}, 0.5, 1.0), -1},
                              {over({-4, 4}, {4, 4}, 0.5, 1.0), -1},
                              {over({0, 8}, {0, 0}, 0.5, 1.0), -1}});
         }},
        {"a box left behind its line",
         [] {
             ChainPtr c = polygon({{0, 0}, {2, 0}, {5, 1}, {2, 2}, {0, 2}});
             static_cast<PathEdge*>(c->edges->head->next->data)->path->box = PathBox{0, 0, 1, 1};
             return c;
         }},
        {"a NaN in a line's box",
         [nan] {
             ChainPtr c = polygon({{0, 0}, {2, 0}, {5, 1}, {2, 2}});
             static_cast<PathEdge*>(c->edges->head->next->data)->path->box.xmax = nan;
             return c;
         }},
        {"an arc after the rightmost line",
         [] {
             return chain_of({{path_line_new({0, 0}, {2, 0}), 1},
                              {path_arc_new({2, 1}, 1.0, -kPi / 2, kPi, 1), 1},
                              {path_line_new({2, 2}, {0, 0}), 1}});
         }},
        {"an edge without a path at the head",
         [] {
             return chain_of({{nullptr, 1}, {path_line_new({0, 0}, {1, 0}), 1}, {path_line_new({1, 0}, {0, 1}), 1}});
         }},
        {"an edge without a path inside",
         [] {
             return chain_of({{path_line_new({0, 0}, {1, 0}), 1}, {nullptr, 1}, {path_line_new({1, 0}, {0, 1}), 1}});
         }},
        {"no edges", [] { return ChainPtr(path_chain_new(nullptr, nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainPtr chain = c.chain();
        const ChainSortRecord r = path_chain_sort_record(chain.get());
        const double area = path_chain_signed_area(chain.get());
        EdgeMark mark{nullptr, PathParam{0.0, 0}};
        const double right = path_chain_rightmost_point(chain.get(), &mark);
        EXPECT_EQ(std::memcmp(&r.area, &area, sizeof area), 0) << r.area << " " << area;
        EXPECT_EQ(std::memcmp(&r.right, &right, sizeof right), 0) << r.right << " " << right;
        EXPECT_EQ(r.rightmost.edge, mark.edge);
        EXPECT_EQ(std::memcmp(&r.rightmost.param.t, &mark.param.t, sizeof mark.param.t), 0);
        EXPECT_EQ(r.rightmost.param.span, mark.param.span);
    }
}

}  // namespace
