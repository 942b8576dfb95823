// Chains holding polyline edges (runs) against the same chains with every
// polyline exploded into its line and arc edges: joints, area, reversal and
// the explode itself must come out bit for bit as on the exploded chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::PathFixture;
using region_test::ChainPtr;
using region_test::Piece;
using region_test::polyline_edges;
using region_test::same_bits;

// ---------------------------------------------------------------------------
// Building one chain both ways
// ---------------------------------------------------------------------------

// One piece of a closed loop: `segments` consecutive segments of the loop as
// one line or arc edge (segments 1, run false) or as one polyline edge.
struct PieceLayout {
    int32_t segments = 1;
    bool run = false;
    int32_t direction = 1;   // -1: the polyline is stored backward and read with direction -1
    int32_t blocks = 1;      // blocks of the polyline body
    double cut_start = 0.0;  // fraction of the first segment cut off the range
    double cut_end = 0.0;    // fraction of the last segment cut off the range
    double gap = 0.0;        // the piece's first vertex moved along x by this much
    // A one-segment piece made short (within the join distance) and in line
    // with the segment after it (lead) or before it (trail), so that the
    // merge takes it into its neighbour.
    bool lead = false;
    bool trail = false;
    // A one-segment piece whose end is pulled to this distance from its
    // start (0: a line of length zero), the segment after it starting there;
    // negative for none.
    double shrink = -1.0;
};

struct LoopLayout {
    std::vector<PieceLayout> pieces;
    uint32_t seed = 1;
    double max_bulge = 0.0;
    // Inner vertices of runs placed this close after the one before (a short
    // segment); 0 for none.
    double short_segment = 0.0;
    // A comb whose teeth reach to the right instead of a ring: most tips at
    // one x, some a hair short of it, some well short; the loop begins this
    // many vertices into its teeth. Negative for a ring.
    int32_t comb_start = -1;
};

int32_t total_segments(const LoopLayout& layout)
{
    int32_t n = 0;
    for (const PieceLayout& p : layout.pieces)
        n += p.segments;
    return n;
}

constexpr double kJoinForShortPieces = 1e-4;

// A comb of straight teeth reaching right from a spine at x = -10: tips at
// x = 10 (equal x on many teeth, at both ends of each tip), every fifth a
// hair short (1e-13) and every seventh well short (1e-3), closed down the
// spine; rotated to begin comb_start vertices in.
std::vector<PathVertex> comb(const LoopLayout& layout)
{
    const int32_t n = total_segments(layout);
    std::vector<PathVertex> v;
    for (int32_t t = 0; static_cast<int32_t>(v.size()) + 4 <= n - 2; ++t) {
        const double tip = t % 7 == 3 ? 10.0 - 1e-3 : t % 5 == 2 ? 10.0 - 1e-13 : 10.0;
        const double y = 0.5 * t;
        v.push_back(PathVertex{8.0, y, 0.0});
        v.push_back(PathVertex{tip, y + 0.1, 0.0});
        v.push_back(PathVertex{tip, y + 0.3, 0.0});
        v.push_back(PathVertex{8.0, y + 0.4, 0.0});
    }
    // Back along an arch over the teeth to the spine.
    const double top = v.empty() ? 1.0 : v.back().y + 0.1;
    const int32_t arch = n - 2 - static_cast<int32_t>(v.size());
    for (int32_t k = 1; k <= arch; ++k) {
        const double f = static_cast<double>(k) / (arch + 1);
        v.push_back(PathVertex{8.0 - 18.0 * f, top + 4.0 * f * (1.0 - f), 0.0});
    }
    v.push_back(PathVertex{-10.0, top, 0.0});
    v.push_back(PathVertex{-10.0, -1.0, 0.0});
    std::rotate(v.begin(), v.begin() + std::min<int32_t>(layout.comb_start, n - 1), v.end());
    v.push_back(v.front());
    return v;
}

// Vertices of a wobbly ring round the origin with a bulge per segment.
std::vector<PathVertex> ring(const LoopLayout& layout)
{
    const int32_t n = total_segments(layout);
    if (layout.comb_start >= 0)
        return comb(layout);
    std::mt19937 rng(layout.seed);
    std::uniform_real_distribution<double> radius(8.0, 12.0);
    std::uniform_real_distribution<double> bulge(-layout.max_bulge, layout.max_bulge);
    std::vector<PathVertex> v(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * path_test::kPi * (i + 0.5 * std::uniform_real_distribution<double>(0, 1)(rng)) / n;
        // Long rings are smooth: their joints are nearly in line, and the
        // joint moves nearly every vertex.
        const double r = n > 400 ? 10.0 + 1e-6 * radius(rng) : radius(rng);
        v[i] = PathVertex{r * std::cos(a) + 0.37, r * std::sin(a) - 0.21, layout.max_bulge > 0.0 ? bulge(rng) : 0.0};
    }
    v[n] = v[0];
    const double short_length = 0.4 * kJoinForShortPieces;
    int32_t place = 0;
    for (const PieceLayout& p : layout.pieces) {
        if (p.lead && place > 0 && place + 2 <= n) {
            const PathVertex& a = v[place + 1];
            const PathVertex& b = v[place + 2];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            v[place].x = a.x - (b.x - a.x) / len * short_length;
            v[place].y = a.y - (b.y - a.y) / len * short_length;
        }
        if (p.trail && place > 0 && place + 1 < n) {
            const PathVertex& a = v[place - 1];
            const PathVertex& b = v[place];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            v[place + 1].x = b.x + (b.x - a.x) / len * short_length;
            v[place + 1].y = b.y + (b.y - a.y) / len * short_length;
        }
        if (p.shrink >= 0.0 && place + 1 < n) {
            const PathVertex& a = v[place];
            PathVertex& b = v[place + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double dx = (b.x - a.x) / len * p.shrink;
            const double dy = (b.y - a.y) / len * p.shrink;
            b.x = a.x + dx;
            b.y = a.y + dy;
        }
        place += p.segments;
    }
    if (layout.short_segment > 0.0) {
        // Inside each run, its second vertex pulled next to its first.
        int32_t at = 0;
        for (const PieceLayout& p : layout.pieces) {
            if (p.run && p.segments >= 3) {
                PathVertex& w = v[at + 1];
                const PathVertex& u = v[at];
                const double dx = w.x - u.x;
                const double dy = w.y - u.y;
                const double len = std::hypot(dx, dy);
                w.x = u.x + dx / len * layout.short_segment;
                w.y = u.y + dy / len * layout.short_segment;
            }
            at += p.segments;
        }
    }
    return v;
}

// The polyline of vertices [from, from + count] (backward for direction -1),
// its body split into blocks, its range cut as the piece says.
PathObj* run_path(const std::vector<PathVertex>& ring_vertices, int32_t from, const PieceLayout& p)
{
    std::vector<PathVertex> v(ring_vertices.begin() + from, ring_vertices.begin() + from + p.segments + 1);
    if (p.direction == -1) {
        std::reverse(v.begin(), v.end());
        // Segment i of the reversed run is segment n-1-i read backward.
        for (size_t i = 0; i + 1 < v.size(); ++i)
            v[i].bulge = -v[i + 1].bulge;
        v.back().bulge = 0.0;
    }
    std::vector<std::vector<PathVertex>> blocks;
    const int32_t per = std::max(1, p.segments / std::max(1, p.blocks));
    int32_t at = 0;
    while (at < p.segments) {
        const int32_t take =
            blocks.size() + 1 == static_cast<size_t>(p.blocks) ? p.segments - at : std::min(per, p.segments - at);
        blocks.emplace_back(v.begin() + at, v.begin() + at + take + 1);
        at += take;
    }
    PathObj* path = path_test::multi_block_polyline(blocks);
    // A cut at the edge's start lies at the path's end for direction -1.
    const double cut_path_start = p.direction == -1 ? p.cut_end : p.cut_start;
    const double cut_path_end = p.direction == -1 ? p.cut_start : p.cut_end;
    path->start.t += cut_path_start;
    path->end.t -= cut_path_end;
    path->tag = 0x5eed0000u + static_cast<uint32_t>(from);
    path_update_box(path);
    return path;
}

struct BothForms {
    ChainPtr runs;
    ChainPtr exploded;
};

// The loop as a chain with polyline edges and as the chain of their exploded
// pieces (tags copied as the chaining copies them), with one box.
BothForms build_both(const LoopLayout& layout)
{
    std::vector<PathVertex> v = ring(layout);
    std::vector<Piece> with_runs;
    std::vector<Piece> exploded;
    int32_t at = 0;
    for (const PieceLayout& p : layout.pieces) {
        std::vector<PathVertex> local = v;
        local[at].x += p.gap;
        if (p.run) {
            PathObj* path = run_path(local, at, p);
            PathList* pieces = path_poly_explode(path, nullptr);
            std::vector<Piece> mine;
            for (PathNode* n = path_list_first(pieces); n; n = n->next) {
                auto* piece = static_cast<PathObj*>(n->data);
                path_copy_tag(path, piece);
                mine.push_back(Piece{piece, p.direction});
            }
            path_list_delete(pieces);
            if (p.direction == -1)
                std::reverse(mine.begin(), mine.end());
            exploded.insert(exploded.end(), mine.begin(), mine.end());
            with_runs.push_back(Piece{path, p.direction});
        } else {
            const PathPoint a{local[at].x, local[at].y};
            const PathPoint b{local[at + 1].x, local[at + 1].y};
            const double bulge = local[at].bulge;
            auto make = [&]() {
                if (std::fabs(bulge) > 0.0)
                    return p.direction == -1 ? path_arc_new_bulge(b, a, -bulge) : path_arc_new_bulge(a, b, bulge);
                return p.direction == -1 ? path_line_new(b, a) : path_line_new(a, b);
            };
            with_runs.push_back(Piece{make(), p.direction});
            exploded.push_back(Piece{make(), p.direction});
        }
        at += p.segments;
    }
    BothForms out{region_test::chain_of(with_runs), region_test::chain_of(exploded)};
    path_chain_update_box(out.exploded.get());
    out.runs->box = out.exploded->box;
    out.runs->closed = out.exploded->closed;
    return out;
}

// ---------------------------------------------------------------------------
// Bit records of chains, segment by segment
// ---------------------------------------------------------------------------

enum class Boxes { Compare, Skip };

void put(std::vector<uint64_t>* out, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    out->push_back(bits);
}

void put(std::vector<uint64_t>* out, const PathPoint& p)
{
    put(out, p.x);
    put(out, p.y);
}

// Per segment: kind, direction, body, range and (optionally) box, exact bits.
std::vector<std::vector<uint64_t>> records(const PathChain* chain, Boxes boxes)
{
    std::vector<std::vector<uint64_t>> out;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        path_edge_for_each_segment(edge, [&](const PathObj& s, int32_t direction) {
            std::vector<uint64_t> r;
            r.push_back(static_cast<uint64_t>(s.kind));
            r.push_back(static_cast<uint64_t>(static_cast<int64_t>(direction)));
            r.push_back(static_cast<uint64_t>(edge->flags));
            // A segment stands with its edge's tag (the chaining copies a
            // polyline's tag to its pieces).
            r.push_back(edge->path->tag);
            if (s.kind == PATH_LINE) {
                put(&r, path_line_body_of(&s)->p0);
                put(&r, path_line_body_of(&s)->p1);
            } else if (s.kind == PATH_ARC) {
                const PathArcBody& a = *path_arc_body_of(&s);
                put(&r, a.seg.p0);
                put(&r, a.seg.bulge);
                put(&r, a.seg.p1);
                r.push_back(a.degenerate);
            }
            put(&r, s.start.t);
            r.push_back(static_cast<uint64_t>(s.start.span));
            put(&r, s.end.t);
            r.push_back(static_cast<uint64_t>(s.end.span));
            if (boxes == Boxes::Compare) {
                put(&r, s.box.xmin);
                put(&r, s.box.ymin);
                put(&r, s.box.xmax);
                put(&r, s.box.ymax);
            }
            out.push_back(std::move(r));
        });
    }
    return out;
}

std::vector<uint64_t> chain_box(const PathChain* chain)
{
    std::vector<uint64_t> r;
    put(&r, chain->box.xmin);
    put(&r, chain->box.ymin);
    put(&r, chain->box.xmax);
    put(&r, chain->box.ymax);
    return r;
}

// Empty when equal; else where the first difference lies.
std::string compare(const PathChain* a, const PathChain* b, Boxes boxes)
{
    const auto ra = records(a, boxes);
    const auto rb = records(b, boxes);
    if (ra.size() != rb.size())
        return "segment counts " + std::to_string(ra.size()) + " and " + std::to_string(rb.size());
    for (size_t i = 0; i < ra.size(); ++i) {
        if (ra[i] != rb[i]) {
            std::string words;
            for (size_t w = 0; w < std::min(ra[i].size(), rb[i].size()); ++w) {
                if (ra[i][w] != rb[i][w])
                    words += " " + std::to_string(w);
            }
            return "segment " + std::to_string(i) + " of " + std::to_string(ra.size()) + " differs at words" + words;
        }
    }
    if (chain_box(a) != chain_box(b))
        return "chain boxes differ";
    return {};
}

// ---------------------------------------------------------------------------
// Cases
// ---------------------------------------------------------------------------

constexpr double kJoin = kJoinForShortPieces;

struct Case {
    const char* name;
    LoopLayout layout;
    bool runs_stay;  // the joints walk the runs without exploding them
};

PieceLayout run(int32_t segments, int32_t direction = 1, int32_t blocks = 1)
{
    PieceLayout p;
    p.segments = segments;
    p.run = true;
    p.direction = direction;
    p.blocks = blocks;
    return p;
}

PieceLayout single(int32_t direction = 1)
{
    PieceLayout p;
    p.direction = direction;
    return p;
}

PieceLayout with_gap(PieceLayout p, double gap)
{
    p.gap = gap;
    return p;
}

PieceLayout leading(PieceLayout p)
{
    p.lead = true;
    return p;
}

PieceLayout trailing(PieceLayout p)
{
    p.trail = true;
    return p;
}

PieceLayout shrunk(PieceLayout p, double length)
{
    p.shrink = length;
    return p;
}

PieceLayout cut(PieceLayout p, double start, double end)
{
    p.cut_start = start;
    p.cut_end = end;
    return p;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    auto add = [&](const char* name, std::vector<PieceLayout> pieces, uint32_t seed, bool stay, double bulge = 0.0,
                   double short_segment = 0.0) {
        Case c{name, LoopLayout{}, stay};
        c.layout.pieces = std::move(pieces);
        c.layout.seed = seed;
        c.layout.max_bulge = bulge;
        c.layout.short_segment = short_segment;
        out.push_back(std::move(c));
    };
    add("one segment runs", {single(), run(1), single(), run(1, -1), single()}, 11, true);
    add("two segment runs", {single(), run(2), single(-1), run(2, -1), single()}, 12, true);
    add("fifty segment runs", {single(), run(50), single(), run(50, -1, 3), single(-1), run(50, 1, 4)}, 13, true);
    add("runs side by side", {run(30), run(20, -1), run(40, 1, 2), single()}, 14, true);
    add("run at the head", {run(40), single(), run(9, -1)}, 15, true);
    add("run at the tail", {single(), single(), run(40, -1, 2)}, 16, true);
    add("run alone", {run(60, 1, 3)}, 17, true);
    add("reversed run alone", {run(60, -1, 2)}, 18, true);
    add("long run", {single(), run(20000, 1, 7), single()}, 19, true);
    add("long reversed run", {run(20000, -1, 5), single(-1)}, 20, true);
    add("exact gap 0", {single(), with_gap(run(30), 0.0), with_gap(single(), 0.0)}, 21, true);
    add("gap 1e-12", {single(), with_gap(run(30), 1e-12), with_gap(single(), 1e-12)}, 22, true);
    add("gap within join distance", {single(), with_gap(run(30), 0.5 * kJoin), with_gap(run(5, -1), 0.3 * kJoin)}, 23,
        true);
    add("gap beyond join distance", {single(), with_gap(run(30), 3.0 * kJoin), with_gap(single(), 5.0 * kJoin)}, 24,
        true);
    add("bulges", {single(), run(30), single(), run(20, -1, 2)}, 25, false, 0.5);
    add("small bulges", {single(), run(30, 1, 2), run(20, -1)}, 26, false, 0.05);
    add("cut ranges", {single(), cut(run(30), 0.25, 0.4), single(), cut(run(20, -1, 2), 0.3, 0.1)}, 27, false);
    // Merges across a run's ends: the run is exploded where the merge
    // reaches it.
    add("short line in line before a run",
        {single(), leading(single()), run(30), single(), leading(single()), run(20, -1, 2)}, 29, false);
    add("short line in line after a run",
        {single(), run(30), trailing(single()), run(20, -1, 2), trailing(single(-1)), single()}, 30, false);
    add("short inner segments", {single(), run(30), single(), run(20, -1, 2)}, 28, false, 0.0, 0.5 * kJoin);
    // A head edge within the join distance goes: the run after it becomes
    // the head.
    add("tiny line before a run at the head", {shrunk(single(), 0.4 * kJoin), run(30), single(), run(20, -1, 2)}, 31,
        true);
    add("tiny backward line before a reversed run at the head",
        {shrunk(single(-1), 0.4 * kJoin), run(30, -1, 2), with_gap(single(), 0.3 * kJoin)}, 32, true);
    add("zero-length line before a reversed run at the head",
        {shrunk(single(), 0.0), run(30, -1), with_gap(single(-1), 0.3 * kJoin)}, 33, true);
    add("zero-length backward line before a run at the head",
        {shrunk(single(-1), 0.0), run(30, 1, 3), with_gap(single(), 0.3 * kJoin)}, 34, true);
    // The rightmost point where many runs reach one x: the first to reach it
    // wins, whatever the walk passes over.
    for (const int32_t start : {0, 6, 41}) {
        add("comb of runs", {run(12), single(), run(37, -1, 2), single(), run(9), run(40, 1, 3), single()}, 35, true);
        out.back().layout.comb_start = start;
    }
    return out;
}

class ChainRunsTest : public PathFixture {};

TEST_F(ChainRunsTest, JointsComeOutAsOnTheExplodedChain)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        const double gap_runs = path_chain_measure_joints(both.runs.get(), kJoin);
        const double gap_exploded = path_chain_measure_joints(both.exploded.get(), kJoin);
        EXPECT_TRUE(same_bits(gap_runs, gap_exploded)) << gap_runs << " against " << gap_exploded;
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Skip), "");
        if (c.runs_stay) {
            EXPECT_GT(polyline_edges(both.runs.get()), 0);
        }
        // Exploded afterwards, the edges are the exploded chain's, boxes
        // included.
        ASSERT_TRUE(path_chain_explode_runs(both.runs.get()));
        EXPECT_EQ(polyline_edges(both.runs.get()), 0);
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Compare), "");
        EXPECT_EQ(both.runs->edges->count, both.exploded->edges->count);
    }
}

TEST_F(ChainRunsTest, AreaSumsAsOnTheExplodedChain)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        EXPECT_TRUE(same_bits(path_chain_signed_area(both.runs.get()), path_chain_signed_area(both.exploded.get())));
        path_chain_measure_joints(both.runs.get(), kJoin);
        path_chain_measure_joints(both.exploded.get(), kJoin);
        EXPECT_TRUE(same_bits(path_chain_signed_area(both.runs.get()), path_chain_signed_area(both.exploded.get())));
        path_chain_reverse(both.runs.get());
        path_chain_reverse(both.exploded.get());
        EXPECT_TRUE(same_bits(path_chain_signed_area(both.runs.get()), path_chain_signed_area(both.exploded.get())));
    }
}

TEST_F(ChainRunsTest, AreaTermsAboutTwoPointsHaveTheBitsOfEach)
{
    // The chaining sums a closed chain's area about its start (the sliver
    // test) and about its box's centre (the nesting) in one walk: each sum
    // must have the bits of the walk about its point alone, runs, lines and
    // arcs, either way round.
    auto sums_agree = [](const PathChain* chain) {
        PathPoint start{};
        PathPoint centre{};
        path_chain_start_point(chain, &start);
        path_box_centre(chain->box, &centre);
        double about_start = 0.0;
        double about_centre = 0.0;
        double both_start = 0.0;
        double both_centre = 0.0;
        for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            path_edge_add_area_terms(edge, start, &about_start);
            path_edge_add_area_terms(edge, centre, &about_centre);
            path_edge_add_area_terms(edge, start, &both_start, centre, &both_centre);
        }
        return same_bits(about_start, both_start) && same_bits(about_centre, both_centre) &&
               same_bits(about_centre, path_chain_signed_area(chain));
    };
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        for (PathChain* chain : {both.runs.get(), both.exploded.get()}) {
            EXPECT_TRUE(sums_agree(chain));
            path_chain_reverse(chain);
            EXPECT_TRUE(sums_agree(chain));
        }
    }
}

TEST_F(ChainRunsTest, ReversalFlipsARunOnce)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        const int32_t runs_before = polyline_edges(both.runs.get());
        path_chain_reverse(both.runs.get());
        path_chain_reverse(both.exploded.get());
        EXPECT_EQ(polyline_edges(both.runs.get()), runs_before);
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Compare), "");
        // And the joints of the reversed chains agree too.
        path_chain_measure_joints(both.runs.get(), kJoin);
        path_chain_measure_joints(both.exploded.get(), kJoin);
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Skip), "");
    }
}

TEST_F(ChainRunsTest, ExplodeGivesTheChainBuiltExploded)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        ASSERT_TRUE(path_chain_explode_runs(both.runs.get()));
        EXPECT_EQ(polyline_edges(both.runs.get()), 0);
        EXPECT_EQ(both.runs->edges->count, both.exploded->edges->count);
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Compare), "");
        // Each new edge keeps the run's chain and has its own path.
        for (PathNode* n = path_list_first(both.runs->edges); n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            EXPECT_EQ(edge->chain, both.runs.get());
        }
    }
}

// Some segments of each run taken out as records, the stretches between kept
// as runs of their own: the first and last segments, a stretch in the middle
// and every seventh. Exploded the rest of the way, the chain is the chain
// built exploded, boxes and all.
TEST_F(ChainRunsTest, ExplodingMarkedSegmentsLeavesRunsOfTheRest)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        int32_t runs_before = polyline_edges(both.runs.get());
        int32_t stretches = 0;
        for (PathNode* n = path_list_first(both.runs->edges); n;) {
            PathNode* next = n->next;
            const auto* edge = static_cast<const PathEdge*>(n->data);
            const int32_t count = path_edge_segment_count(edge);
            if (edge->path->kind != PATH_POLYLINE || count < 1) {
                n = next;
                continue;
            }
            std::vector<char> marks(static_cast<std::size_t>(count), 0);
            for (int32_t i = 0; i < count; ++i)
                marks[static_cast<std::size_t>(i)] =
                    i == 0 || i == count - 1 || i % 7 == 3 || (i >= count / 3 && i < count / 3 + 2);
            for (int32_t i = 0; i < count; ++i)
                stretches += !marks[static_cast<std::size_t>(i)] && (i == 0 || marks[static_cast<std::size_t>(i) - 1]);
            ASSERT_NE(path_edge_list_explode_run_segments(both.runs->edges, n, marks), nullptr);
            n = next;
        }
        EXPECT_EQ(polyline_edges(both.runs.get()), stretches);
        EXPECT_GT(runs_before, 0);
        ASSERT_TRUE(path_chain_explode_runs(both.runs.get()));
        EXPECT_EQ(both.runs->edges->count, both.exploded->edges->count);
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Compare), "");
    }
}

}  // namespace

namespace {

// The exploded chain's edge index of each (run edge, segment in path order).
struct ExplodedPlace {
    const PathEdge* edge;
    int32_t segment;  // path order, from the range start; 0 for a line or arc edge
};

std::vector<ExplodedPlace> exploded_places(const PathChain* runs)
{
    std::vector<ExplodedPlace> out;
    for (PathNode* n = path_list_first(runs->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        const int32_t count = path_edge_segment_count(edge);
        for (int32_t k = 0; k < count; ++k)
            out.push_back(
                ExplodedPlace{edge, edge->path->kind == PATH_POLYLINE && edge->direction < 0 ? count - 1 - k : k});
    }
    return out;
}

int32_t edge_index(const PathChain* chain, const PathEdge* edge)
{
    int32_t i = 0;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next, ++i) {
        if (n->data == edge)
            return i;
    }
    return -1;
}

// Points round and on the loop: vertices, segment middles, points just
// inside and outside them, and a grid over the box.
std::vector<PathPoint> probe_points(const PathChain* chain)
{
    std::vector<PathPoint> out;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        path_edge_for_each_segment(static_cast<const PathEdge*>(n->data), [&](const PathObj& s, int32_t) {
            PathPoint a{};
            PathPoint m{};
            path_start_point(&s, &a);
            path_mid_point(&s, &m);
            out.push_back(a);
            out.push_back(m);
            out.push_back(PathPoint{m.x * 0.999, m.y * 0.999});
            out.push_back(PathPoint{m.x * 1.001, m.y * 1.001});
        });
        if (out.size() > 4000)
            break;
    }
    const PathBox& b = chain->box;
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j)
            out.push_back(PathPoint{b.xmin + (b.xmax - b.xmin) * i / 20.0, b.ymin + (b.ymax - b.ymin) * j / 20.0});
    }
    return out;
}

TEST_F(ChainRunsTest, RightmostPointAndInsideAnswersAsOnTheExplodedChain)
{
    for (bool joined : {false, true}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + (joined ? ", joints made" : ""));
            BothForms both = build_both(c.layout);
            if (joined) {
                path_chain_measure_joints(both.runs.get(), kJoin);
                path_chain_measure_joints(both.exploded.get(), kJoin);
            }
            EdgeMark run_mark{};
            EdgeMark exploded_mark{};
            const double xr = path_chain_rightmost_point(both.runs.get(), &run_mark);
            const double xe = path_chain_rightmost_point(both.exploded.get(), &exploded_mark);
            EXPECT_TRUE(same_bits(xr, xe)) << xr << " against " << xe;
            // The exploded mark follows from the run's: the edge holding the
            // segment, and the parameter i + f read back as f.
            const std::vector<ExplodedPlace> places = exploded_places(both.runs.get());
            const int32_t k = edge_index(both.exploded.get(), exploded_mark.edge);
            ASSERT_GE(k, 0);
            ASSERT_LT(static_cast<size_t>(k), places.size());
            EXPECT_EQ(run_mark.edge, places[k].edge);
            if (run_mark.edge && run_mark.edge->path->kind == PATH_POLYLINE) {
                const int32_t j = run_mark.edge->path->start.span + places[k].segment;
                EXPECT_EQ(run_mark.param.span, j);
                EXPECT_TRUE(same_bits(run_mark.param.t, j + exploded_mark.param.t));
            } else {
                EXPECT_TRUE(same_bits(run_mark.param.t, exploded_mark.param.t));
                EXPECT_EQ(run_mark.param.span, exploded_mark.param.span);
            }
            const std::vector<PathPoint> points = probe_points(both.exploded.get());
            const std::vector<int32_t> in_runs = path_chain_points_inside_geometric(both.runs.get(), points);
            const std::vector<int32_t> in_exploded = path_chain_points_inside_geometric(both.exploded.get(), points);
            EXPECT_EQ(in_runs, in_exploded);
            int32_t differ = 0;
            for (size_t i = 0; i < points.size() && i < 200; ++i) {
                differ += path_chain_point_inside_geometric(both.runs.get(), points[i]) !=
                          path_chain_point_inside_geometric(both.exploded.get(), points[i]);
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// The one-pass question whether points come within a reach of the chain:
// every point that does is named, on the runs as on their exploded pieces,
// and none named lies farther than 2.5 times the reach. The points lie
// round the segments' middles, across them at fractions of the reach.
TEST_F(ChainRunsTest, PointsNearTheChainAreNamedInOnePass)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        std::vector<const PathObj*> segments;
        for (PathNode* n = path_list_first(both.exploded->edges); n; n = n->next)
            segments.push_back(static_cast<const PathEdge*>(n->data)->path);
        for (const double reach : {path_tol_point(), 0.05}) {
            std::vector<PathPoint> points;
            for (std::size_t k = 0; k < segments.size() && points.size() < 3000; ++k) {
                PathPoint m{};
                PathParam mid{};
                PathPoint d1{};
                if (!path_mid_param(segments[k], &mid) || !path_eval_tangent(segments[k], mid, &m, &d1))
                    continue;
                const double len = std::hypot(d1.x, d1.y);
                if (!(len > 0.0))
                    continue;
                const PathPoint normal{-d1.y / len, d1.x / len};
                for (const double f : {0.5, 0.999, 1.001, 2.0, -0.5, -1.5})
                    points.push_back(PathPoint{m.x + f * reach * normal.x, m.y + f * reach * normal.y});
            }
            points.push_back(PathPoint{NAN, 0.0});
            const std::vector<uint8_t> on_runs = path_chain_points_near(both.runs.get(), points, reach);
            const std::vector<uint8_t> on_pieces = path_chain_points_near(both.exploded.get(), points, reach);
            ASSERT_EQ(on_runs.size(), points.size());
            EXPECT_EQ(on_runs, on_pieces);
            int32_t missed = 0;
            int32_t beyond = 0;
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                // The distance to the nearest point of a piece: its foot on
                // it, or one of its ends.
                double nearest = INFINITY;
                for (const PathObj* seg : segments) {
                    PathParam at{};
                    PathPoint foot{};
                    PathPoint a{};
                    PathPoint b{};
                    if (path_project_point(seg, points[i], &at, &foot))
                        nearest = std::min(nearest, path_point_dist(foot, points[i]));
                    if (path_start_point(seg, &a) && path_end_point(seg, &b))
                        nearest = std::min({nearest, path_point_dist(a, points[i]), path_point_dist(b, points[i])});
                }
                missed += nearest <= reach && !on_runs[i];
                beyond += on_runs[i] && nearest > 2.5 * reach;
            }
            EXPECT_EQ(missed, 0);
            EXPECT_EQ(beyond, 0);
            EXPECT_EQ(on_runs.back(), 1);  // not a number: may lie anywhere
        }
    }
    EXPECT_TRUE(path_chain_points_near(nullptr, {{0.0, 0.0}}, 1.0) == std::vector<uint8_t>{0});
}

// An arc wins the rightmost point only by the point tolerance, so what wins
// hangs on the running value: an inner straight segment short of the largest
// x by half the tolerance (A), segments farther left, an arc reaching 0.4 of
// the tolerance past that x (B), then the segment at the largest x (C). The
// walk keeps C; passing over A would let B win. The arc inside the run, and
// the arc as an edge of its own between two runs.
TEST_F(ChainRunsTest, RightmostPointHeldByTheRunningValueBeforeAnArc)
{
    const double pt = path_tol_point();
    const double a = 10.0 - 0.5 * pt;
    // B: a chord of 2 at x = 9 with a sagitta of 1 + 0.4 pt (bulge = 2 s / chord).
    const double bulge = 1.0 + 0.4 * pt;
    // A vertex's bulge belongs to the segment it starts.
    const std::vector<PathVertex> w = {{-1.0, -1.0, 0.0}, {0.0, 0.0, 0.0},  {a, 1.0, 0.0},   {0.0, 1.5, 0.0},
                                       {9.0, 2.0, bulge}, {9.0, 4.0, 0.0},  {5.0, 4.5, 0.0}, {10.0, 5.0, 0.0},
                                       {0.0, 6.0, 0.0},   {-1.0, -1.0, 0.0}};
    PathObj* whole = path_test::multi_block_polyline({w});
    path_update_box(whole);
    PathList* pieces = path_poly_explode(whole, nullptr);
    std::vector<PathObj*> segs;
    for (PathNode* n = path_list_first(pieces); n; n = n->next)
        segs.push_back(static_cast<PathObj*>(n->data));
    path_list_delete(pieces);
    ASSERT_EQ(segs.size(), 9u);
    ASSERT_EQ(segs[4]->kind, PATH_ARC);
    ASSERT_GT(segs[4]->box.xmax, 10.0 + 0.3 * pt);
    ASSERT_LT(segs[4]->box.xmax, 10.0 + 0.5 * pt);

    std::vector<Piece> exploded;
    for (PathObj* s : segs)
        exploded.push_back(Piece{path_clone(s), 1});
    ChainPtr reference = region_test::chain_of(exploded);
    EdgeMark want{};
    const double want_x = path_chain_rightmost_point(reference.get(), &want);
    PathNode* c = path_list_first(reference->edges);
    for (int32_t k = 0; k < 6; ++k)
        c = c->next;
    ASSERT_EQ(want.edge, static_cast<PathEdge*>(c->data));

    ChainPtr in_run = region_test::chain_of({Piece{whole, 1}});
    std::vector<PathVertex> head(w.begin(), w.begin() + 5);
    head.back().bulge = 0.0;
    PathObj* before = path_test::multi_block_polyline({head});
    PathObj* after = path_test::multi_block_polyline({std::vector<PathVertex>(w.begin() + 5, w.end())});
    // Paths keep their boxes: the walk passes over a run by its box.
    path_update_box(before);
    path_update_box(after);
    ChainPtr arc_edge = region_test::chain_of({Piece{before, 1}, Piece{path_clone(segs[4]), 1}, Piece{after, 1}});
    for (PathObj* s : segs)
        path_free(s);
    struct Form {
        const char* name;
        const PathChain* chain;
        int32_t edge;    // the edge holding C
        double param_t;  // C's end on it
    };
    for (const Form& f : {Form{"arc in the run", in_run.get(), 0, 7.0}, Form{"arc edge", arc_edge.get(), 2, 2.0}}) {
        SCOPED_TRACE(f.name);
        EdgeMark mark{};
        const double x = path_chain_rightmost_point(f.chain, &mark);
        EXPECT_TRUE(same_bits(x, want_x)) << x << " against " << want_x;
        PathNode* n = path_list_first(f.chain->edges);
        for (int32_t k = 0; k < f.edge; ++k)
            n = n->next;
        EXPECT_EQ(mark.edge, static_cast<PathEdge*>(n->data));
        EXPECT_TRUE(same_bits(mark.param.t, f.param_t)) << mark.param.t;
    }
}

// After the joints a run's box is the box of its vertices as they stand:
// made again where a joint moved one (a gap closed), kept where none moved.
TEST_F(ChainRunsTest, RunBoxesAfterTheJointsAreTheBoxesOfTheirVertices)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BothForms both = build_both(c.layout);
        path_chain_measure_joints(both.runs.get(), kJoin);
        for (PathNode* n = path_list_first(both.runs->edges); n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            if (edge->path->kind != PATH_POLYLINE)
                continue;
            PathObj* fresh = path_clone(edge->path);
            ASSERT_NE(fresh, nullptr);
            path_update_box(fresh);
            EXPECT_EQ(std::memcmp(&fresh->box, &edge->path->box, sizeof(PathBox)), 0)
                << edge->path->box.xmin << " " << edge->path->box.ymin << " " << edge->path->box.xmax << " "
                << edge->path->box.ymax << " against " << fresh->box.xmin << " " << fresh->box.ymin << " "
                << fresh->box.xmax << " " << fresh->box.ymax;
            path_free(fresh);
        }
    }
}

// The largest vertex x of the inner segments of the chain's runs, read off
// their vertices; none where the chain holds an arc or a bulged segment.
std::optional<double> inner_runs_right(const PathChain* chain)
{
    std::optional<double> right;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (edge->path->kind == PATH_ARC)
            return std::nullopt;
        if (edge->path->kind != PATH_POLYLINE)
            continue;
        const int32_t count = path_edge_segment_count(edge);
        PathSegReader reader(edge->path);
        for (int32_t i = 0; i < count; ++i) {
            PathPoint p0{}, p1{};
            double bulge = 0.0;
            if (!reader.data(i, &p0, &p1, &bulge) || std::fabs(bulge) > path_tol_base())
                return std::nullopt;
            if (i > 0 && i + 1 < count)
                right = std::max(right.value_or(-HUGE_VAL), std::max(p0.x, p1.x));
        }
    }
    return right;
}

// The nesting's area walk gathers what the rightmost point's walk reads of
// the runs before it steps: given it, the walk answers as it does alone, and
// the area keeps its bits. Joints made or not, either way round.
TEST_F(ChainRunsTest, RightmostPointReadsWhatTheAreaWalkGathered)
{
    for (bool joined : {false, true}) {
        for (bool turned : {false, true}) {
            for (const Case& c : cases()) {
                SCOPED_TRACE(std::string(c.name) + (joined ? ", joints made" : "") + (turned ? ", reversed" : ""));
                BothForms both = build_both(c.layout);
                PathChain* chain = both.runs.get();
                if (joined)
                    path_chain_measure_joints(chain, kJoin);
                if (turned)
                    path_chain_reverse(chain);
                PathPoint centre{};
                path_box_centre(chain->box, &centre);
                double plain = 0.0;
                double gathering = 0.0;
                PathRunsRight runs;
                for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
                    const auto* edge = static_cast<const PathEdge*>(n->data);
                    path_edge_add_area_terms(edge, centre, &plain);
                    path_edge_add_area_terms(edge, centre, &gathering, &runs);
                }
                EXPECT_TRUE(same_bits(plain, gathering)) << plain << " against " << gathering;
                ASSERT_TRUE(runs.known());
                // Given what a walk gathered, the rightmost point's walk
                // answers as it does alone.
                auto answers_as_alone = [&](const PathRunsRight& gathered) {
                    EdgeMark alone{};
                    EdgeMark given{};
                    const double x_alone = path_chain_rightmost_point(chain, &alone);
                    const double x_given = path_chain_rightmost_point(chain, &given, &gathered);
                    EXPECT_TRUE(same_bits(x_alone, x_given)) << x_alone << " against " << x_given;
                    EXPECT_EQ(alone.edge, given.edge);
                    EXPECT_TRUE(same_bits(alone.param.t, given.param.t));
                    EXPECT_EQ(alone.param.span, given.param.span);
                };
                // The sliver test's walk sums about two points and tells only
                // whether the chain holds an arc: the rightmost point's walk
                // answers the same with it.
                {
                    PathPoint start{};
                    ASSERT_TRUE(path_chain_start_point(chain, &start));
                    double about_start = 0.0;
                    double about_start_plain = 0.0;
                    double about_centre = 0.0;
                    double about_centre_plain = 0.0;
                    PathRunsRight arcs;
                    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
                        const auto* edge = static_cast<const PathEdge*>(n->data);
                        path_edge_add_area_terms(edge, start, &about_start, centre, &about_centre, &arcs);
                        path_edge_add_area_terms(edge, start, &about_start_plain, centre, &about_centre_plain);
                    }
                    EXPECT_TRUE(same_bits(about_start, about_start_plain));
                    EXPECT_TRUE(same_bits(about_centre, about_centre_plain));
                    EXPECT_TRUE(same_bits(about_centre, plain));
                    EXPECT_EQ(arcs.arc_free(), !runs.ruled_out());
                    EXPECT_FALSE(arcs.right().has_value());
                    answers_as_alone(arcs);
                }
                const std::optional<double> want = inner_runs_right(chain);
                ASSERT_EQ(runs.right().has_value(), want.has_value());
                if (want)
                    EXPECT_EQ(*runs.right(), *want);
                answers_as_alone(runs);
                // A chain of runs with bulged segments has no bound to give.
                if (c.layout.max_bulge > 0.1)
                    EXPECT_TRUE(runs.ruled_out());
            }
        }
    }
}

}  // namespace

namespace {

// A closed walk through one point twice (two loops meeting at the origin),
// cut into pieces of the given sizes (negative: a polyline read backward),
// with polylines and exploded.
BothForms figure_eight(const std::vector<int32_t>& sizes)
{
    const std::vector<PathPoint> walk = {{0, 0},  {2, -1},    {3, 0.5},     {1.5, 1.5}, {0, 0},
                                         {-2, 1}, {-3, -0.5}, {-1.5, -1.5}, {0, 0}};
    std::vector<Piece> with_runs;
    std::vector<Piece> exploded;
    int32_t at = 0;
    for (int32_t size : sizes) {
        const int32_t n = std::abs(size);
        std::vector<PathPoint> pts(walk.begin() + at, walk.begin() + at + n + 1);
        const int32_t direction = size < 0 ? -1 : 1;
        if (direction == -1)
            std::reverse(pts.begin(), pts.end());
        auto lines = [&]() {
            std::vector<Piece> out;
            for (int32_t i = 0; i < n; ++i)
                out.push_back(Piece{path_line_new(pts[i], pts[i + 1]), direction});
            if (direction == -1)
                std::reverse(out.begin(), out.end());
            return out;
        };
        const std::vector<Piece> mine = lines();
        exploded.insert(exploded.end(), mine.begin(), mine.end());
        if (n == 1) {
            with_runs.push_back(lines()[0]);
        } else {
            PathObj* poly = path_poly_from_points(pts.data(), n + 1);
            path_update_box(poly);
            with_runs.push_back(Piece{poly, direction});
        }
        at += n;
    }
    BothForms out{region_test::chain_of(with_runs), region_test::chain_of(exploded)};
    for (PathChain* c : {out.runs.get(), out.exploded.get()}) {
        path_chain_update_box(c);
        path_chain_update_closed(c);
    }
    return out;
}

TEST_F(ChainRunsTest, RepeatedInnerVertexSplitsAsOnTheExplodedChain)
{
    const std::vector<std::vector<int32_t>> arrangements = {
        {8}, {-8}, {3, 5}, {4, 4}, {5, -3}, {1, 6, 1}, {2, 1, -2, 3}, {1, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& sizes : arrangements) {
        SCOPED_TRACE(::testing::PrintToString(sizes));
        BothForms both = figure_eight(sizes);
        std::vector<PathChain*> loops_runs;
        std::vector<PathChain*> loops_exploded;
        path_chain_split_at_repeated_points(both.runs.get(), 1e-6, &loops_runs);
        path_chain_split_at_repeated_points(both.exploded.get(), 1e-6, &loops_exploded);
        ASSERT_EQ(loops_runs.size(), loops_exploded.size());
        EXPECT_EQ(loops_exploded.size(), 1u);
        EXPECT_EQ(compare(both.runs.get(), both.exploded.get(), Boxes::Compare), "");
        for (size_t i = 0; i < loops_runs.size(); ++i) {
            EXPECT_EQ(compare(loops_runs[i], loops_exploded[i], Boxes::Compare), "");
            EXPECT_EQ(loops_runs[i]->closed, loops_exploded[i]->closed);
            path_chain_free(loops_runs[i]);
            path_chain_free(loops_exploded[i]);
        }
    }
}

TEST_F(ChainRunsTest, RunsWithoutRepeatedPointsStayWhole)
{
    LoopLayout layout;
    layout.pieces = {single(), run(40), run(30, -1, 2)};
    layout.seed = 41;
    BothForms both = build_both(layout);
    path_chain_update_closed(both.runs.get());
    std::vector<PathChain*> loops;
    path_chain_split_at_repeated_points(both.runs.get(), 1e-6, &loops);
    EXPECT_TRUE(loops.empty());
    EXPECT_EQ(polyline_edges(both.runs.get()), 2);
}

}  // namespace

// What the chaining keeps of a polyline path (its first and last segment
// where the range cuts them, a run over the whole segments between) reads,
// segment for segment and bit for bit, as the path's explode: whole or cut
// ranges, within one segment or two, bulges, several blocks, either way.
TEST_F(ChainRunsTest, RunsKeptForTheChainingReadAsThePathsExplode)
{
    struct RangeCase {
        const char* name;
        PieceLayout piece;
        double bulge;
    };
    const RangeCase table[] = {
        {"whole", run(40), 0.0},
        {"whole, three blocks", run(40, 1, 3), 0.0},
        {"first segment cut", cut(run(40), 0.3, 0.0), 0.0},
        {"last segment cut", cut(run(40), 0.0, 0.6), 0.0},
        {"both cut, several blocks", cut(run(40, 1, 4), 0.25, 0.4), 0.0},
        {"both cut, stored backward", cut(run(40, -1, 2), 0.7, 0.2), 0.0},
        {"two segments both cut", cut(run(2), 0.5, 0.5), 0.0},
        {"three segments both cut", cut(run(3), 0.1, 0.9), 0.0},
        {"one segment cut at both ends", cut(run(1), 0.2, 0.3), 0.0},
        {"one segment cut at its end", cut(run(1), 0.0, 0.3), 0.0},
        {"one whole segment", run(1), 0.0},
        {"two whole segments", run(2), 0.0},
        {"arcs, both cut", cut(run(30, 1, 2), 0.4, 0.3), 0.4},
        {"long, both cut", cut(run(20000, 1, 5), 0.125, 0.875), 0.0},
    };
    for (const RangeCase& c : table) {
        LoopLayout layout;
        layout.pieces = {c.piece, single()};
        layout.max_bulge = c.bulge;
        layout.seed = 40;
        const std::vector<PathVertex> v = ring(layout);
        PathObj* path = run_path(v, 0, c.piece);
        PathList* exploded = path_poly_explode(path, nullptr);
        PathList* kept = path_poly_runs_for_chaining(path);
        ASSERT_TRUE(kept && exploded) << c.name;
        const bool path_kept = path_list_find(kept, path) != nullptr;
        std::vector<Piece> kept_pieces;
        std::vector<Piece> exploded_pieces;
        for (PathNode* n = path_list_first(kept); n; n = n->next)
            kept_pieces.push_back(Piece{static_cast<PathObj*>(n->data), 1});
        for (PathNode* n = path_list_first(exploded); n; n = n->next) {
            auto* piece = static_cast<PathObj*>(n->data);
            path_copy_tag(path, piece);
            exploded_pieces.push_back(Piece{piece, 1});
        }
        // At most one run, between the cut segments, its range its whole
        // body.
        int32_t runs = 0;
        for (const Piece& p : kept_pieces) {
            if (p.path->kind != PATH_POLYLINE)
                continue;
            ++runs;
            EXPECT_EQ(p.path->start.t, 0.0) << c.name;
            EXPECT_EQ(p.path->end.t, static_cast<double>(poly_body_vertex_count(path_poly_body_of(p.path)) - 1))
                << c.name;
        }
        EXPECT_LE(runs, 1) << c.name;
        EXPECT_LE(static_cast<int32_t>(kept_pieces.size()), 3) << c.name;
        path_list_delete(kept);
        path_list_delete(exploded);
        ChainPtr a = region_test::chain_of(kept_pieces);
        ChainPtr b = region_test::chain_of(exploded_pieces);
        path_chain_update_box(a.get());
        path_chain_update_box(b.get());
        EXPECT_EQ(compare(a.get(), b.get(), Boxes::Compare), "") << c.name;
        // More than one whole segment: the path itself is the run.
        EXPECT_EQ(path_kept, runs == 1) << c.name;
        if (!path_kept)
            path_free(path);
    }
}

// A drawn polyline chained as a run explodes into the chain of its segments:
// closed rings of lines, with arcs, with a vertex doubled, with its last
// vertex a hair off the first, in several vertex blocks, an open line, and a
// ring too short to be kept as a run.
TEST_F(ChainRunsTest, PolylineChainedAsARunExplodesIntoItsSegmentsChain)
{
    auto ring_of = [](int n, double bulge, double off) {
        std::vector<PathVertex> v;
        for (int i = 0; i <= n; ++i) {
            const double a = 2.0 * path_test::kPi * (i % n) / n;
            const double r = 10.0 + 0.7 * std::sin(5.0 * a);
            v.push_back(PathVertex{r * std::cos(a), r * std::sin(a), i % 3 == 0 ? bulge : 0.0});
        }
        v.back().bulge = 0.0;
        v.back().x += off;
        return v;
    };
    struct Shape {
        const char* name;
        std::vector<std::vector<PathVertex>> blocks;
        bool run;  // the chain keeps a run (arcs and doubled vertices split it up)
    };
    std::vector<PathVertex> doubled = ring_of(400, 0.0, 0.0);
    doubled.insert(doubled.begin() + 7, doubled[7]);
    std::vector<PathVertex> open = ring_of(600, 0.0, 0.0);
    open.resize(300);
    const std::vector<PathVertex> long_ring = ring_of(3000, 0.0, 0.0);
    const Shape shapes[] = {
        {"lines", {ring_of(400, 0.0, 0.0)}, true},
        {"lines and arcs", {ring_of(600, 0.2, 0.0)}, false},
        {"doubled vertex", {doubled}, false},
        {"closing vertex off", {ring_of(500, 0.0, 1e-9)}, true},
        {"blocks",
         {std::vector<PathVertex>(long_ring.begin(), long_ring.begin() + 1001),
          std::vector<PathVertex>(long_ring.begin() + 1000, long_ring.end())},
         true},
        {"open", {open}, true},
        {"short", {ring_of(100, 0.0, 0.0)}, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        PathObj* path = path_test::multi_block_polyline(s.blocks);
        ASSERT_TRUE(path);
        path->tag = 77;
        ChainPtr runs{path_chain_from_polyline(nullptr, path, PathRuns::Keep)};
        ChainPtr exploded{path_chain_from_polyline(nullptr, path)};
        path_free(path);
        ASSERT_TRUE(runs);
        ASSERT_TRUE(exploded);
        EXPECT_EQ(polyline_edges(runs.get()) > 0, s.run);
        EXPECT_EQ(runs->closed, exploded->closed);
        ASSERT_TRUE(path_chain_explode_runs(runs.get()));
        EXPECT_EQ(compare(runs.get(), exploded.get(), Boxes::Compare), "");
    }
}
