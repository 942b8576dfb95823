// The inner joints of a run whose vertices lie in one block are made on its
// vertex array; a run in several blocks goes through segment records, and a
// run the walk cannot take (bulges, signed zeros, coordinates that are not
// finite) is exploded first. Every way must give what the exploded chain
// gives, bit for bit, on drawn outlines read either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::PathFixture;
using region_test::ChainPtr;
using region_test::Piece;
using region_test::polyline_edges;
using region_test::same_bits;

constexpr double kJoin = 1e-4;

// A closed outline: its vertices, the last one repeating the first; whether
// the walk takes its run as it is (else the run is exploded first).
struct Outline {
    const char* name;
    std::vector<PathVertex> vertices;
    bool walked = true;
};

std::vector<PathVertex> closed(std::vector<PathPoint> pts)
{
    std::vector<PathVertex> v;
    for (const PathPoint& p : pts)
        v.push_back(PathVertex{p.x, p.y, 0.0});
    v.push_back(v.front());
    return v;
}

std::vector<PathVertex> rectangle(double x0, double y0, double x1, double y1)
{
    return closed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A slot: two straight sides and two half circles (bulge 1).
std::vector<PathVertex> slot()
{
    return {{0.0, 0.0, 0.0}, {20.0, 0.0, 1.0}, {20.0, 4.0, 0.0}, {0.0, 4.0, 1.0}, {0.0, 0.0, 0.0}};
}

// Teeth along the top of a bar.
std::vector<PathVertex> comb()
{
    std::vector<PathPoint> pts{{0.0, 0.0}, {35.0, 0.0}, {35.0, 20.0}};
    for (int k = 6; k >= 0; --k) {
        const double x = 5.0 * k;
        pts.push_back({x + 3.0, 20.0});
        pts.push_back({x + 3.0, 5.0});
        pts.push_back({x, 5.0});
        if (k > 0)
            pts.push_back({x, 20.0});
    }
    return closed(pts);
}

// Two squares meeting at one corner, drawn as one outline through it.
std::vector<PathVertex> touching_corners()
{
    return closed(
        {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}, {20.0, 20.0}, {10.0, 20.0}, {10.0, 10.0}, {0.0, 10.0}});
}

// A side walked out and back over itself (lines doubling back), then the
// rest of a rectangle.
std::vector<PathVertex> shared_edge()
{
    return closed({{0.0, 0.0}, {10.0, 0.0}, {10.0, 5.0}, {14.0, 5.0}, {10.0, 5.0}, {10.0, 10.0}, {0.0, 10.0}});
}

// A finely sampled ring, as outlines come from a drawing.
std::vector<PathVertex> lobed(int n)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * path_test::kPi * i / n;
        const double r = 10.0 + 1.5 * std::cos(7.0 * a);
        pts.push_back({r * std::cos(a) + 0.37, r * std::sin(a) - 0.21});
    }
    return closed(pts);
}

std::vector<Outline> outlines()
{
    const double nz = -0.0;
    std::vector<PathVertex> not_finite = rectangle(0.0, 0.0, 20.0, 10.0);
    not_finite[2].y = std::numeric_limits<double>::infinity();
    return {
        {"rectangle", rectangle(0.0, 0.0, 20.0, 10.0)},
        {"rectangle round the origin", rectangle(-3.0, -2.0, 5.0, 4.0)},
        {"slot", slot(), false},
        {"comb", comb()},
        {"touching corners", touching_corners()},
        {"shared edge", shared_edge()},
        // The top's two sides nearly in line: their joint, the highest point,
        // stays where they meet.
        {"top nearly in line", closed({{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {5.0, 10.0 + 1e-7}, {0.0, 10.0}})},
        {"signed zero x", closed({{nz, 1.0}, {20.0, 1.0}, {20.0, 10.0}, {nz, 10.0}}), false},
        {"signed zero y", closed({{1.0, 2.0}, {20.0, nz}, {21.0, 10.0}, {3.0, 10.0}}), false},
        {"coordinate not finite", not_finite, false},
        {"lobed ring", lobed(20000)},
    };
}

// The outline's vertices read backward, each segment's bulge with them.
std::vector<PathVertex> backward(std::vector<PathVertex> v)
{
    std::reverse(v.begin(), v.end());
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        v[i].bulge = -v[i + 1].bulge;
    v.back().bulge = 0.0;
    return v;
}

// The polyline of vertices [from, to] of v in `blocks` blocks.
PathObj* polyline(const std::vector<PathVertex>& v, std::size_t from, std::size_t to, int blocks)
{
    std::vector<std::vector<PathVertex>> parts;
    const std::size_t segments = to - from;
    const std::size_t per = std::max<std::size_t>(1, segments / static_cast<std::size_t>(blocks));
    for (std::size_t at = from; at < to;) {
        const std::size_t take =
            parts.size() + 1 == static_cast<std::size_t>(blocks) ? to - at : std::min(per, to - at);
        parts.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(at),
                           v.begin() + static_cast<std::ptrdiff_t>(at + take + 1));
        at += take;
    }
    PathObj* path = path_test::multi_block_polyline(parts);
    path_update_box(path);
    return path;
}

PathObj* segment_path(const PathVertex& a, const PathVertex& b)
{
    const PathPoint p{a.x, a.y};
    const PathPoint q{b.x, b.y};
    return a.bulge != 0.0 ? path_arc_new_bulge(p, q, a.bulge) : path_line_new(p, q);
}

enum class Layout {
    RunAlone,     // the whole outline one run
    LineThenRun,  // the first segment a line edge, the others one run
    Open,         // as LineThenRun, without the last segment: no closing joint
    // A line within the join distance into the outline's start, then the
    // outline but its last segment one run (open): the merge takes the line
    // away, and the run becomes the head.
    TinyLineThenRun,
    PointThenRun,  // a line of length zero, then the whole outline one run
};

// The length of TinyLineThenRun's line.
constexpr double kTinyLine = 0.03 * kJoin;

// The outline as a chain holding a run (stored forward for direction 1,
// backward for -1, and read in `direction`) and as the chain of its segments;
// one box for both.
struct BothForms {
    ChainPtr runs;
    ChainPtr exploded;
};

BothForms build(const std::vector<PathVertex>& outline, int32_t direction, int blocks, Layout layout)
{
    // Either way the edges go round the outline in its own order; the
    // segments the chain holds are [lo, hi) in stored order.
    const std::vector<PathVertex> v = direction == 1 ? outline : backward(outline);
    const std::size_t n = v.size() - 1;
    const bool open = layout == Layout::Open || layout == Layout::TinyLineThenRun;
    const std::size_t lo = open && direction == -1 ? 1 : 0;
    const std::size_t hi = open && direction == 1 ? n - 1 : n;
    std::vector<Piece> with_runs;
    std::vector<Piece> exploded;
    for (std::size_t i = lo; i < hi; ++i)
        exploded.push_back(Piece{segment_path(v[i], v[i + 1]), direction});
    if (direction == -1)
        std::reverse(exploded.begin(), exploded.end());
    if (layout == Layout::TinyLineThenRun || layout == Layout::PointThenRun) {
        // Its end at the outline's start in the edge order.
        const PathPoint q{v[direction == 1 ? lo : hi].x, v[direction == 1 ? lo : hi].y};
        const double d = layout == Layout::TinyLineThenRun ? kTinyLine : 0.0;
        const PathPoint p{q.x - 0.6 * d, q.y - 0.8 * d};
        auto line = [&]() { return Piece{direction == 1 ? path_line_new(p, q) : path_line_new(q, p), direction}; };
        exploded.insert(exploded.begin(), line());
        with_runs.push_back(line());
    }
    if (layout == Layout::RunAlone || layout == Layout::TinyLineThenRun || layout == Layout::PointThenRun) {
        with_runs.push_back(Piece{polyline(v, lo, hi, blocks), direction});
    } else if (direction == 1) {
        with_runs.push_back(Piece{segment_path(v[lo], v[lo + 1]), 1});
        with_runs.push_back(Piece{polyline(v, lo + 1, hi, blocks), 1});
    } else {
        // The edge order's first segment is the stored last.
        with_runs.push_back(Piece{segment_path(v[hi - 1], v[hi]), -1});
        with_runs.push_back(Piece{polyline(v, lo, hi - 1, blocks), -1});
    }
    BothForms out{region_test::chain_of(with_runs), region_test::chain_of(exploded)};
    path_chain_update_box(out.exploded.get());
    out.runs->box = out.exploded->box;
    out.runs->closed = out.exploded->closed;
    return out;
}

void put(std::vector<uint64_t>* out, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    out->push_back(bits);
}

// Every segment's kind, direction, body and range (and box, when asked),
// then the chain's box, as bits.
std::vector<uint64_t> record(const PathChain* chain, bool boxes)
{
    std::vector<uint64_t> r;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        path_edge_for_each_segment(static_cast<const PathEdge*>(n->data), [&](const PathObj& s, int32_t direction) {
            r.push_back(static_cast<uint64_t>(s.kind));
            r.push_back(static_cast<uint64_t>(static_cast<int64_t>(direction)));
            if (s.kind == PATH_LINE) {
                const PathLineBody& b = *path_line_body_of(&s);
                for (double c : {b.p0.x, b.p0.y, b.p1.x, b.p1.y})
                    put(&r, c);
            } else if (s.kind == PATH_ARC) {
                const PathArcBody& a = *path_arc_body_of(&s);
                for (double c : {a.seg.p0.x, a.seg.p0.y, a.seg.bulge, a.seg.p1.x, a.seg.p1.y})
                    put(&r, c);
            }
            for (double c : {s.start.t, s.end.t})
                put(&r, c);
            if (boxes) {
                for (double c : {s.box.xmin, s.box.ymin, s.box.xmax, s.box.ymax})
                    put(&r, c);
            }
        });
    }
    for (double c : {chain->box.xmin, chain->box.ymin, chain->box.xmax, chain->box.ymax})
        put(&r, c);
    return r;
}

class RunVertexJointsTest : public PathFixture {};

TEST_F(RunVertexJointsTest, RunsInOneBlockOrSeveralJoinAsTheExplodedChain)
{
    for (const Outline& o : outlines()) {
        for (const int32_t direction : {1, -1}) {
            for (const int blocks : {1, 3}) {
                for (const Layout layout : {Layout::RunAlone, Layout::LineThenRun, Layout::Open,
                                            Layout::TinyLineThenRun, Layout::PointThenRun}) {
                    const char* form = layout == Layout::RunAlone          ? ", run alone"
                                       : layout == Layout::LineThenRun     ? ", line then run"
                                       : layout == Layout::Open            ? ", open"
                                       : layout == Layout::TinyLineThenRun ? ", tiny line then run"
                                                                           : ", point then run";
                    SCOPED_TRACE(std::string(o.name) + (direction == 1 ? ", forward" : ", backward") + ", " +
                                 std::to_string(blocks) + " blocks" + form);
                    BothForms both = build(o.vertices, direction, blocks, layout);
                    const double gap_runs = path_chain_measure_joints(both.runs.get(), kJoin);
                    const double gap_exploded = path_chain_measure_joints(both.exploded.get(), kJoin);
                    EXPECT_TRUE(same_bits(gap_runs, gap_exploded)) << gap_runs << " against " << gap_exploded;
                    EXPECT_EQ(record(both.runs.get(), false), record(both.exploded.get(), false));
                    EXPECT_EQ(polyline_edges(both.runs.get()) > 0, o.walked);
                    ASSERT_TRUE(path_chain_explode_runs(both.runs.get()));
                    EXPECT_EQ(record(both.runs.get(), true), record(both.exploded.get(), true));
                }
            }
        }
    }
}

// A finely sampled outline held as a run, every segment shorter than the
// join distance. Where short runs are kept, the walk leaves each vertex
// where it was drawn, and a line meeting the run across a gap still goes as
// tiny; else the short segments merge and go edge by edge, as on the
// exploded chain.
TEST_F(RunVertexJointsTest, ShortSegmentsOfARunKeptWhereAsked)
{
    constexpr double kCoarseJoin = 0.01;  // above every segment of the ring
    const std::vector<PathVertex> ring = lobed(20000);
    for (const int32_t direction : {1, -1}) {
        for (const Layout layout : {Layout::RunAlone, Layout::TinyLineThenRun}) {
            SCOPED_TRACE(std::string(direction == 1 ? "forward" : "backward") +
                         (layout == Layout::RunAlone ? ", run alone" : ", tiny line then run"));
            // The segments as drawn: the open layout holds those of the run
            // after the tiny line, one by one.
            const BothForms drawn = build(ring, direction, 1, layout == Layout::RunAlone ? layout : Layout::Open);
            const std::vector<uint64_t> as_drawn = record(drawn.exploded.get(), false);

            BothForms kept = build(ring, direction, 1, layout);
            const double gap =
                path_chain_measure_joints(kept.runs.get(), kCoarseJoin, PathRuns::Keep, PathShortRuns::Keep);
            EXPECT_EQ(polyline_edges(kept.runs.get()), 1);
            const std::vector<uint64_t> after = record(kept.runs.get(), false);
            if (layout == Layout::RunAlone) {
                EXPECT_EQ(after, as_drawn);
                EXPECT_EQ(gap, 0.0);
            } else {
                // The tiny line is gone, and the closing joint meets the
                // outline's ends across its missing last segment: the
                // segments between are as drawn.
                constexpr std::size_t kPerSegment = 8;
                ASSERT_EQ(after.size(), as_drawn.size());
                EXPECT_TRUE(std::equal(after.begin() + kPerSegment, after.end() - 4 - kPerSegment,
                                       as_drawn.begin() + kPerSegment));
            }

            BothForms merged = build(ring, direction, 1, layout);
            path_chain_measure_joints(merged.runs.get(), kCoarseJoin);
            path_chain_measure_joints(merged.exploded.get(), kCoarseJoin);
            EXPECT_EQ(record(merged.runs.get(), false), record(merged.exploded.get(), false));
            EXPECT_LT(record(merged.runs.get(), false).size(), as_drawn.size() / 2);
        }
    }
}

TEST_F(RunVertexJointsTest, SignedZeroFromTheJointAfterARun)
{
    // A line doubling back from the end of a run, their ends a few
    // subnormals either side of x = 0: the middle of the ends has x = -0,
    // which the run's last vertex takes (the line's start +0). The run's
    // own vertices hold no signed zero, so it is walked as it is, and gives
    // what its exploded segments give.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<PathVertex> run{{10.0, 3.0, 0.0}, {10.0, -5.0, 0.0}, {tiny, -5.0, 0.0}, {tiny, 0.0, 0.0}};
    const PathPoint from{-2.0 * tiny, 0.0};
    const PathPoint to{-2.0 * tiny, -4.0};
    for (const int blocks : {1, 2}) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        std::vector<Piece> exploded;
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            exploded.push_back(Piece{segment_path(run[i], run[i + 1]), 1});
        exploded.push_back(Piece{path_line_new(from, to), 1});
        ChainPtr runs = region_test::chain_of(
            {Piece{polyline(run, 0, run.size() - 1, blocks), 1}, Piece{path_line_new(from, to), 1}});
        ChainPtr plain = region_test::chain_of(exploded);
        const double gap_runs = path_chain_measure_joints(runs.get(), kJoin);
        const double gap_exploded = path_chain_measure_joints(plain.get(), kJoin);
        EXPECT_TRUE(same_bits(gap_runs, gap_exploded)) << gap_runs << " against " << gap_exploded;
        ASSERT_EQ(polyline_edges(runs.get()), 1);
        const PathLineBody& last =
            *path_line_body_of(static_cast<const PathEdge*>(plain->edges->tail->prev->data)->path);
        const PathLineBody& line = *path_line_body_of(static_cast<const PathEdge*>(plain->edges->tail->data)->path);
        EXPECT_TRUE(last.p1.x == 0.0 && std::signbit(last.p1.x));
        EXPECT_TRUE(line.p0.x == 0.0 && !std::signbit(line.p0.x));
        EXPECT_EQ(record(runs.get(), false), record(plain.get(), false));
        ASSERT_TRUE(path_chain_explode_runs(runs.get()));
        path_chain_update_box(plain.get());
        EXPECT_EQ(record(runs.get(), true), record(plain.get(), true));
    }
}

}  // namespace
