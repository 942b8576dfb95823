// The box index answers exactly the items whose grown boxes meet the query
// box, in ascending order, whichever cells it builds: plain cells over the
// extent, or cells fitted to the items of a long, finely sampled outline.
// The runs of a sequence of boxes name the same pairs for the sequence
// searched against itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathBoxIndex.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::kPi;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PathBox grown(const PathBox& b, double m)
{
    return PathBox{b.xmin - m, b.ymin - m, b.xmax + m, b.ymax + m};
}

bool finite(const PathBox& b)
{
    return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) && std::isfinite(b.ymax);
}

// What every query must answer, read off all the boxes.
std::vector<int32_t> expected(const std::vector<PathBox>& boxes, double margin, const PathBox& q)
{
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PathBox b = grown(boxes[i], margin);
        const bool meets = !(b.xmax < q.xmin || q.xmax < b.xmin || b.ymax < q.ymin || q.ymax < b.ymin);
        if (!finite(q) || !finite(b) || meets)
            out.push_back(static_cast<int32_t>(i));
    }
    return out;
}

// The boxes of the segments of a lobed outline of n vertices.
std::vector<PathBox> outline(int n, double r, const PathPoint& centre)
{
    std::vector<PathBox> boxes;
    auto at = [&](int i) {
        const double a = 2.0 * kPi * i / n;
        const double rho = r + 0.05 * r * std::sin(7.0 * a);
        return PathPoint{centre.x + rho * std::cos(a), centre.y + rho * std::sin(a)};
    };
    for (int i = 0; i < n; ++i) {
        const PathPoint p = at(i);
        const PathPoint q = at(i + 1);
        boxes.push_back(PathBox{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
    }
    return boxes;
}

struct IndexCase {
    std::string name;
    std::vector<PathBox> boxes;
    double margin;
};

std::vector<IndexCase> cases()
{
    std::vector<IndexCase> out;
    out.push_back({"few boxes", outline(40, 10.0, {0, 0}), 1e-6});
    out.push_back({"fine outline", outline(6000, 100.0, {0, 0}), 1e-6});
    out.push_back({"fine outline far from the origin", outline(6000, 100.0, {1e6, -2e6}), 1e-6});
    // Long bars across a fine outline: a few are tested on every query;
    // with many the fitted cells grow until they hold them.
    for (int bars : {50, 300}) {
        std::vector<PathBox> b = outline(6000, 100.0, {0, 0});
        for (int k = 0; k < bars; ++k)
            b.push_back(PathBox{-150.0, -100.0 + 180.0 * k / bars, 150.0, -100.0 + 180.0 * k / bars});
        out.push_back({"fine outline crossed by " + std::to_string(bars) + " long bars", b, 1e-6});
    }
    {
        // Half the boxes eight times the size of the others: the fitted
        // cells grow rather than register the larger ones many times over.
        std::vector<PathBox> b = outline(3000, 100.0, {0, 0});
        for (const PathBox& t : outline(3000, 80.0, {0, 0}))
            b.push_back(PathBox{t.xmin, t.ymin, t.xmin + 8.0 * (t.xmax - t.xmin) + 1.5,
                                t.ymin + 8.0 * (t.ymax - t.ymin) + 1.5});
        out.push_back({"small and middling boxes", b, 1e-6});
    }
    {
        // Upright bars of every height over a fine outline: the ray bands
        // hold them at several levels.
        std::vector<PathBox> b = outline(4000, 100.0, {0, 0});
        for (int k = 0; k < 200; ++k)
            b.push_back(PathBox{-100.0 + k, -100.0 + 0.5 * k, -100.0 + k, -100.0 + 0.5 * k + 0.37 * k * (k % 7)});
        out.push_back({"fine outline with upright bars", b, 1e-6});
    }
    {
        std::vector<PathBox> b = outline(3000, 50.0, {0, 0});
        b[7] = PathBox{kNaN, 0.0, 1.0, 1.0};
        b[2500] = PathBox{0.0, 0.0, std::numeric_limits<double>::infinity(), 1.0};
        out.push_back({"fine outline with boxes that are not finite", b, 1e-6});
    }
    {
        // Boxes turned inside out (top below bottom, right left of left)
        // meet nothing, though they lie within the extent of the others.
        std::vector<PathBox> b = outline(3000, 50.0, {0, 0});
        for (std::size_t i = 5; i < b.size(); i += 97)
            b[i] = PathBox{b[i].xmin, b[i].ymax + 0.5, b[i].xmax, b[i].ymin - 0.5};
        for (std::size_t i = 11; i < b.size(); i += 89)
            b[i] = PathBox{b[i].xmax + 0.5, b[i].ymin, b[i].xmin - 0.5, b[i].ymax};
        out.push_back({"fine outline with boxes turned inside out", b, 1e-6});
    }
    {
        // Every box on one horizontal line: an extent of no height.
        std::vector<PathBox> b;
        for (int i = 0; i < 3000; ++i)
            b.push_back(PathBox{0.01 * i, 5.0, 0.01 * i + 0.01, 5.0});
        out.push_back({"boxes along a line", b, 0.0});
    }
    {
        // A dense cloud: the plain cells already fit.
        std::vector<PathBox> b;
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 60; ++j)
                b.push_back(PathBox{1.0 * i, 1.0 * j, 1.0 * i + 0.9, 1.0 * j + 0.9});
        out.push_back({"a grid of squares", b, 0.05});
    }
    return out;
}

// Queries: every item's own box, a few wide and narrow boxes, points, and
// boxes that are not finite.
std::vector<PathBox> queries(const std::vector<PathBox>& boxes)
{
    std::vector<PathBox> q;
    for (std::size_t i = 0; i < boxes.size(); i += 7)
        q.push_back(boxes[i]);
    q.push_back(PathBox{-1e9, -1e9, 1e9, 1e9});
    q.push_back(PathBox{-30.0, -30.0, 30.0, 30.0});
    q.push_back(PathBox{90.0, -5.0, 110.0, 5.0});
    q.push_back(PathBox{100.0, 0.0, 100.0, 0.0});
    q.push_back(PathBox{0.305, 5.0, 0.305, 5.0});
    q.push_back(PathBox{1e6 + 95.0, -2e6 - 10.0, 1e6 + 105.0, -2e6 + 10.0});
    q.push_back(PathBox{kNaN, 0.0, 1.0, 1.0});
    return q;
}

TEST(PathBoxIndexTest, QueriesAnswerEveryMeetingBoxInOrder)
{
    for (const IndexCase& c : cases()) {
        PathBoxIndex plain;
        plain.build(c.boxes, c.margin);
        PathBoxIndex fitted;
        fitted.build_fitted(c.boxes, c.margin);
        std::vector<int32_t> got;
        for (const PathBox& q : queries(c.boxes)) {
            const std::vector<int32_t> want = expected(c.boxes, c.margin, q);
            plain.query(q, &got);
            EXPECT_EQ(got, want) << c.name << " (plain cells)";
            fitted.query(q, &got);
            EXPECT_EQ(got, want) << c.name << " (fitted cells)";
        }
    }
}

// The tree over the same boxes (grown by the margin first) answers what the
// index answers, in the same order; of boxes that are not finite, one with
// NaN is met by every query and one with an infinite side by those it
// reaches.
TEST(PathBoxIndexTest, TreeOfRunsAnswersAsTheIndex)
{
    std::vector<int32_t> got;
    for (const IndexCase& c : cases()) {
        if (!std::all_of(c.boxes.begin(), c.boxes.end(), finite))
            continue;
        std::vector<PathBox> boxes;
        for (const PathBox& b : c.boxes)
            boxes.push_back(grown(b, c.margin));
        PathBoxTree tree;
        tree.build(boxes);
        ASSERT_EQ(tree.count(), static_cast<int32_t>(boxes.size()));
        for (const PathBox& q : queries(c.boxes)) {
            tree.query(q, &got);
            EXPECT_EQ(got, expected(c.boxes, c.margin, q)) << c.name;
        }
    }
    std::vector<PathBox> boxes = outline(300, 50.0, {0, 0});
    boxes[7] = PathBox{kNaN, 0.0, 1.0, 1.0};
    boxes[200] = PathBox{0.0, 0.0, std::numeric_limits<double>::infinity(), 1.0};
    PathBoxTree tree;
    tree.build(boxes);
    tree.query(PathBox{-60.0, -60.0, -55.0, -55.0}, &got);
    EXPECT_EQ(got, std::vector<int32_t>{7});
    tree.query(PathBox{1e300, 0.5, 1e300, 0.5}, &got);
    EXPECT_EQ(got, (std::vector<int32_t>{7, 200}));
    tree.build({});
    tree.query(PathBox{0.0, 0.0, 1.0, 1.0}, &got);
    EXPECT_TRUE(got.empty());
}

// The tree keeps no leaves past its items, yet reads as the full tree of a
// power of two of leaves: each node the union of its two children, the
// leaves past the items (and items never set) empty, a box with NaN the
// whole plane. Counts at, just past and short of a power of two, one item
// and none.
TEST(PathBoxIndexTest, TreeReadsAsTheFullTreeOverItsLeaves)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const PathBox empty{inf, inf, -inf, -inf};
    for (int32_t count : {0, 1, 2, 3, 5, 7, 8, 9, 300, 1025}) {
        std::vector<PathBox> boxes = outline(std::max(count, 1), 50.0, {0, 0});
        boxes.resize(static_cast<std::size_t>(count));
        if (count > 2)
            boxes[1] = PathBox{kNaN, 0.0, 1.0, 1.0};
        if (count > 4)
            boxes[4] = PathBox{3.0, 3.0, -3.0, -3.0};  // inside out
        const int32_t unset = count > 6 ? count - 2 : -1;
        PathBoxTree tree;
        tree.reset(count);
        for (int32_t i = 0; i < count; ++i) {
            if (i != unset)
                tree.set(i, boxes[static_cast<std::size_t>(i)]);
        }
        tree.finish();
        int32_t leaves = 1;
        while (leaves < count)
            leaves *= 2;
        ASSERT_EQ(tree.count(), count);
        ASSERT_EQ(tree.leaves(), leaves);
        std::vector<PathBox> full(static_cast<std::size_t>(2 * leaves), empty);
        for (int32_t i = 0; i < count; ++i) {
            const PathBox& b = boxes[static_cast<std::size_t>(i)];
            if (i != unset)
                full[static_cast<std::size_t>(leaves + i)] = std::isnan(b.xmin) ? PathBox{-inf, -inf, inf, inf} : b;
        }
        for (int32_t k = leaves - 1; k >= 1; --k)
            path_box_union(full[static_cast<std::size_t>(2 * k)], full[static_cast<std::size_t>(2 * k + 1)],
                           &full[static_cast<std::size_t>(k)]);
        for (int32_t k = 1; k < 2 * leaves; ++k)
            EXPECT_TRUE(region_test::same_bits(tree.node(k), full[static_cast<std::size_t>(k)]))
                << count << " items, node " << k;
    }
}

// The top of the tree, which keeps only the nodes from some levels above
// the leaves up and makes the others again from the items' boxes, reads node
// for node as the full tree over the same boxes, bit for bit: signed zeros
// whose union depends on the order of its two sides, a box with NaN, one
// inside out, an empty one; counts at, past and short of a power of two, a
// 200000-item outline; no level dropped, some, all; with the nodes made
// kept once read, and built again. Building reads each item once, in
// ascending order.
TEST(PathBoxIndexTest, TreeTopReadsAsTheFullTree)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int32_t count : {0, 1, 2, 3, 5, 7, 8, 9, 17, 300, 1025, 200000}) {
        std::vector<PathBox> boxes = outline(std::max(count, 1), 50.0, {0, 0});
        boxes.resize(static_cast<std::size_t>(count));
        if (count > 1)
            boxes[1] = PathBox{kNaN, 0.0, 1.0, 1.0};
        if (count > 3) {
            boxes[2] = PathBox{-0.0, 0.0, 0.0, -0.0};
            boxes[3] = PathBox{0.0, -0.0, -0.0, 0.0};
        }
        if (count > 4)
            boxes[4] = PathBox{3.0, 3.0, -3.0, -3.0};  // inside out
        if (count > 6)
            boxes[static_cast<std::size_t>(count - 2)] = PathBox{inf, inf, -inf, -inf};
        if (count > 8) {
            boxes[7] = PathBox{0.0, 0.0, 0.0, 0.0};
            boxes[8] = PathBox{-0.0, -0.0, -0.0, -0.0};
        }
        PathBoxTree tree;
        tree.build(boxes);
        auto box_of = [&](int32_t i) { return boxes[static_cast<std::size_t>(i)]; };
        for (int32_t dropped : {0, 1, 2, 4, 30}) {
            std::vector<int32_t> reads;
            PathBoxTreeTop top;
            top.build(count, dropped, [&](int32_t i) {
                reads.push_back(i);
                return box_of(i);
            });
            std::vector<int32_t> ascending(static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                ascending[static_cast<std::size_t>(i)] = i;
            EXPECT_EQ(reads, ascending) << count << " items, " << dropped << " levels dropped";
            ASSERT_EQ(top.count(), count);
            ASSERT_EQ(top.leaves(), tree.leaves());
            int32_t levels = 0;
            while ((1 << levels) < top.leaves())
                ++levels;
            // The nodes from the lowest level kept up, to the last over an item.
            const int32_t d = std::min(dropped, levels);
            EXPECT_EQ(top.kept(), static_cast<std::size_t>((top.leaves() >> d) + ((count + (1 << d) - 1) >> d)));
            int32_t wrong = 0;
            for (int32_t k = 1; k < 2 * top.leaves(); ++k) {
                if (!region_test::same_bits(top.node(k, box_of), tree.node(k)) && wrong++ < 5)
                    ADD_FAILURE() << count << " items, " << dropped << " levels dropped, node " << k;
            }
            EXPECT_EQ(wrong, 0) << count << " items, " << dropped << " levels dropped";
            // Keeping what it makes, read twice, last node first and then
            // first node first: every read the full tree's node.
            PathBoxTreeTop keeping;
            keeping.build(count, dropped, box_of);
            keeping.keep_made(true);
            for (int32_t pass = 0; pass < 2; ++pass) {
                for (int32_t j = 1; j < 2 * keeping.leaves(); ++j) {
                    const int32_t k = pass == 0 ? 2 * keeping.leaves() - j : j;
                    if (!region_test::same_bits(keeping.node(k, box_of), tree.node(k)) && wrong++ < 5)
                        ADD_FAILURE() << count << " items kept as made, " << dropped << " levels dropped, node " << k;
                }
            }
            // Built again over other boxes, it forgets the nodes it made.
            if (count > 0 && dropped > 0) {
                std::vector<PathBox> moved = boxes;
                for (PathBox& b : moved)
                    b = PathBox{b.xmin + 7.0, b.ymin - 3.0, b.xmax + 7.0, b.ymax - 3.0};
                PathBoxTree moved_tree;
                moved_tree.build(moved);
                auto moved_of = [&](int32_t i) { return moved[static_cast<std::size_t>(i)]; };
                keeping.build(count, dropped, moved_of);
                for (int32_t k = 1; k < 2 * keeping.leaves(); ++k) {
                    if (!region_test::same_bits(keeping.node(k, moved_of), moved_tree.node(k)) && wrong++ < 5)
                        ADD_FAILURE() << count << " items built again, " << dropped << " levels dropped, node " << k;
                }
            }
            EXPECT_EQ(wrong, 0) << count << " items, " << dropped << " levels dropped";
        }
    }
}

TEST(PathBoxIndexTest, RebuildingForgetsTheFormerCells)
{
    // A fitted index built again as a plain one over other boxes, and back.
    const std::vector<PathBox> fine = outline(6000, 100.0, {0, 0});
    const std::vector<PathBox> few = outline(40, 10.0, {3, 3});
    PathBoxIndex index;
    std::vector<int32_t> got;
    const PathBox q{-200.0, -1.0, 200.0, 1.0};
    index.build_fitted(fine, 1e-6);
    index.query(q, &got);
    EXPECT_EQ(got, expected(fine, 1e-6, q));
    index.build(few, 1e-6);
    index.query(q, &got);
    EXPECT_EQ(got, expected(few, 1e-6, q));
    index.build_fitted(fine, 1e-6);
    index.query(q, &got);
    EXPECT_EQ(got, expected(fine, 1e-6, q));
}

// What every ray query must answer: the items whose grown boxes reach the
// ray from (x, y) towards +x, or all of them for a point that is not finite.
std::vector<int32_t> expected_ray(const std::vector<PathBox>& boxes, double margin, double x, double y)
{
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PathBox b = grown(boxes[i], margin);
        const bool reaches = !(b.xmax < x) && !(y < b.ymin) && !(b.ymax < y);
        if (!std::isfinite(x) || !std::isfinite(y) || !finite(b) || reaches)
            out.push_back(static_cast<int32_t>(i));
    }
    return out;
}

TEST(PathBoxIndexTest, RaysAnswerEveryReachedBoxInOrder)
{
    for (const IndexCase& c : cases()) {
        PathBoxIndex index;
        index.build(c.boxes, c.margin);
        std::vector<PathPoint> from;
        // From the corners and middles of some boxes (rays along their
        // edges and through their ends), and from points outside them all.
        for (std::size_t i = 0; i < c.boxes.size(); i += 11) {
            const PathBox b = grown(c.boxes[i], c.margin);
            from.push_back({b.xmin, b.ymin});
            from.push_back({b.xmax, b.ymax});
            from.push_back({(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2});
        }
        from.push_back({-1e9, 0.0});
        from.push_back({0.0, 1e9});
        from.push_back({1e9, 0.0});
        from.push_back({kNaN, 0.0});
        std::vector<int32_t> got;
        for (const PathPoint& p : from) {
            index.query_ray(p.x, p.y, &got);
            EXPECT_EQ(got, expected_ray(c.boxes, c.margin, p.x, p.y)) << c.name << " from " << p.x << ", " << p.y;
        }
    }
}

TEST(PathBoxIndexTest, RaysThroughRunsOfItemsAnswerAsTheBands)
{
    // The first rays read runs of consecutive items, the later ones the
    // bands: item counts about the run and group sizes, boxes that are not
    // finite or turned inside out at the ends of runs, rays along the runs'
    // own sides. Each index is asked the same rays twice over, so that the
    // second round goes through the bands.
    struct RunCase {
        std::string name;
        int count;
        std::vector<std::pair<int, PathBox>> replaced;
    };
    const double inf = std::numeric_limits<double>::infinity();
    auto not_finite = [](int first, int count) {
        std::vector<std::pair<int, PathBox>> out;
        for (int i = first; i < first + count; ++i)
            out.emplace_back(i, PathBox{kNaN, 0.0, 0.0, 0.0});
        return out;
    };
    const std::vector<RunCase> table = {
        {"one item", 1, {}},
        {"one run less one", 15, {}},
        {"one run", 16, {}},
        {"one run and one", 17, {}},
        {"a group and one", 257, {}},
        {"many groups", 5000, {}},
        {"not finite first in a run", 100, {{16, PathBox{kNaN, kNaN, kNaN, kNaN}}}},
        {"not finite last in a group", 600, {{255, PathBox{0.0, -inf, 1.0, 0.0}}}},
        {"not finite alone in the last run", 33, {{32, PathBox{kNaN, 0.0, 1.0, 1.0}}}},
        {"every item of a run not finite", 48, not_finite(16, 16)},
        {"inside out at a run's end", 300, {{47, PathBox{60.0, 9.0, -60.0, -9.0}}}},
    };
    for (const RunCase& c : table) {
        std::vector<PathBox> boxes = outline(std::max(c.count, 3), 50.0, {0, 0});
        boxes.resize(static_cast<std::size_t>(c.count));
        for (const auto& [i, b] : c.replaced)
            boxes[static_cast<std::size_t>(i)] = b;
        std::vector<PathPoint> from;
        for (const PathBox& b : boxes) {
            if (finite(b)) {
                from.push_back({b.xmax, b.ymin});
                from.push_back({b.xmin, b.ymax});
                from.push_back({(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2});
            }
        }
        from.push_back({0.0, 0.0});
        from.push_back({-100.0, 50.0});
        from.push_back({100.0, -50.0});
        from.push_back({0.5, 0.0});
        PathBoxIndex index;
        index.build(boxes, 0.0);
        std::vector<int32_t> got;
        for (int round = 0; round < 2; ++round) {
            for (const PathPoint& p : from) {
                index.query_ray(p.x, p.y, &got);
                EXPECT_EQ(got, expected_ray(boxes, 0.0, p.x, p.y))
                    << c.name << " from " << p.x << ", " << p.y << ", round " << round;
            }
        }
    }
}

TEST(PathBoxIndexTest, PlainQueriesAnswerAsTheCellsAndBands)
{
    // The first queries read every box, the later ones go through the cells
    // and bands made then: box and ray queries take turns, so that each
    // kind switches over while the other is still plain or already indexed.
    struct Plain {
        int32_t limit;
        bool fitted;
    };
    const Plain plains[] = {{1, false}, {3, false}, {3, true}, {1000000, false}};
    for (const IndexCase& c : cases()) {
        for (const Plain& plain : plains) {
            PathBoxIndex index;
            index.set_plain_queries(plain.limit);
            for (int round = 0; round < 2; ++round) {
                // A second build starts plain again.
                if (plain.fitted)
                    index.build_fitted(c.boxes, c.margin);
                else
                    index.build(c.boxes, c.margin);
                // The wide, narrow and not finite queries first, then some
                // of the items' own boxes.
                std::vector<PathBox> q = queries(c.boxes);
                std::rotate(q.begin(), q.end() - 7, q.end());
                std::vector<int32_t> got;
                for (std::size_t k = 0; k < q.size() && k < 14; ++k) {
                    const std::string what = c.name + ", limit " + std::to_string(plain.limit) + ", query " +
                                             std::to_string(k) + ", round " + std::to_string(round);
                    index.query(q[k], &got);
                    EXPECT_EQ(got, expected(c.boxes, c.margin, q[k])) << what;
                    const double x = q[k].xmin;
                    const double y = (q[k].ymin + q[k].ymax) / 2;
                    index.query_ray(x, y, &got);
                    EXPECT_EQ(got, expected_ray(c.boxes, c.margin, x, y)) << what << " (ray)";
                }
            }
        }
    }
}

TEST(PathBoxIndexTest, RayQueriesDoNotNeedTheCells)
{
    const std::vector<PathBox> fine = outline(6000, 100.0, {0, 0});
    PathBoxIndex index;
    index.build_fitted(fine, 0.0);
    std::vector<int32_t> got;
    index.query_ray(0.0, 0.0, &got);
    std::vector<int32_t> want;
    for (std::size_t i = 0; i < fine.size(); ++i) {
        if (!(fine[i].xmax < 0.0) && fine[i].ymin <= 0.0 && fine[i].ymax >= 0.0)
            want.push_back(static_cast<int32_t>(i));
    }
    EXPECT_EQ(got, want);
    EXPECT_FALSE(want.empty());
}

// Boxes of the segments through the points, in order.
std::vector<PathBox> segment_boxes(const std::vector<PathPoint>& pts)
{
    std::vector<PathBox> boxes;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const PathPoint& p = pts[i];
        const PathPoint& q = pts[i + 1];
        boxes.push_back(PathBox{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
    }
    return boxes;
}

// Every pair (i, k), i <= k, whose grown box k meets box i, read off all the
// boxes.
std::vector<std::pair<int32_t, int32_t>> expected_self_pairs(const std::vector<PathBox>& boxes, double margin)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (int32_t k : expected(boxes, margin, boxes[i])) {
            if (k >= static_cast<int32_t>(i))
                out.emplace_back(static_cast<int32_t>(i), k);
        }
    }
    return out;
}

TEST(PathBoxRunsTest, SelfPairsAreThoseOfTheIndex)
{
    struct Case {
        std::string name;
        std::vector<PathBox> boxes;
        double margin;
        bool runs;  // long enough runs to be made
    };
    std::vector<Case> cases;
    cases.push_back({"fine outline", outline(3000, 100.0, {0, 0}), 1e-6, true});
    cases.push_back({"fine outline far from the origin", outline(3000, 100.0, {1e6, -2e6}), 1e-6, true});
    cases.push_back({"few boxes", outline(40, 10.0, {0, 0}), 1e-6, true});
    {
        // A figure of eight: runs far apart along the sequence cross.
        std::vector<PathPoint> pts;
        for (int i = 0; i <= 2000; ++i) {
            const double a = 2.0 * kPi * i / 2000;
            pts.push_back(PathPoint{100.0 * std::sin(a), 60.0 * std::sin(a) * std::cos(a)});
        }
        cases.push_back({"figure of eight", segment_boxes(pts), 1e-6, true});
    }
    {
        // A hairpin: the way back runs beside the way out within the margin.
        std::vector<PathPoint> pts;
        for (int i = 0; i <= 600; ++i)
            pts.push_back(PathPoint{0.01 * i, 0.0});
        for (int i = 600; i >= 0; --i)
            pts.push_back(PathPoint{0.01 * i + 0.003, 0.5e-6});
        cases.push_back({"hairpin within the margin", segment_boxes(pts), 1e-6, true});
    }
    {
        // A spiral whose turns lie a margin apart, and just over it.
        for (double gap : {1e-3, 1e-3 + 1e-9}) {
            std::vector<PathPoint> pts;
            for (int i = 0; i <= 2400; ++i) {
                const double a = 2.0 * kPi * i / 600;
                const double r = 1.0 + gap * a / (2.0 * kPi);
                pts.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
            }
            cases.push_back({"spiral, turns " + std::to_string(gap) + " apart", segment_boxes(pts), 1e-3, true});
        }
    }
    {
        // A staircase whose steps' boxes touch at corners, boxes of no size
        // and repeated boxes: runs with sides that stay put.
        std::vector<PathBox> b;
        for (int i = 0; i < 300; ++i) {
            const double x = std::floor(i / 2.0);
            const double y = std::floor((i + 1) / 2.0);
            b.push_back(i % 2 ? PathBox{x, y - 1.0, x, y} : PathBox{x - 1.0, y, x, y});
        }
        for (int i = 0; i < 40; ++i)
            b.push_back(PathBox{150.0, 150.0, 150.0, 150.0});
        for (int i = 0; i < 40; ++i)
            b.push_back(PathBox{150.0, 150.0, 151.0, 152.0});
        cases.push_back({"staircase, points and repeats", b, 0.0, true});
        cases.push_back({"staircase, points and repeats, grown", b, 0.5, true});
    }
    {
        // Two rows of boxes, out along y = 0 and back along y = 1: grown by
        // exactly the rows' distance they touch, by a little less they do not.
        std::vector<PathBox> b;
        for (int i = 0; i < 100; ++i)
            b.push_back(PathBox{1.0 * i, 0.0, 1.0 * i + 1.0, 0.0});
        b.push_back(PathBox{100.0, 0.0, 100.0, 1.0});
        for (int i = 99; i >= 0; --i)
            b.push_back(PathBox{1.0 * i, 1.0, 1.0 * i + 1.0, 1.0});
        cases.push_back({"two rows grown to touch", b, 1.0, true});
        cases.push_back({"two rows grown not to touch", b, 0.999, true});
    }
    {
        // A long row out along y = 0, then teeth coming back over it whose
        // tips reach down to it: one long run met by hundreds of short ones,
        // each beside a few of its boxes.
        std::vector<PathPoint> pts;
        for (int i = 0; i <= 2000; ++i)
            pts.push_back(PathPoint{0.5 * i, 0.0});
        pts.push_back(PathPoint{1000.0, 3.0});
        for (int i = 499; i >= 0; --i) {
            pts.push_back(PathPoint{2.0 * i + 1.0, i % 3 ? 1e-7 : 0.5});
            pts.push_back(PathPoint{2.0 * i, 3.0});
        }
        cases.push_back({"teeth over a long row", segment_boxes(pts), 1e-6, true});
    }
    {
        // Dashes with gaps as wide as the margin, in one run.
        std::vector<PathBox> b;
        for (int i = 0; i < 200; ++i)
            b.push_back(PathBox{2.0 * i, 0.5 * i, 2.0 * i + 1.0, 0.5 * i});
        cases.push_back({"dashes a margin apart", b, 1.0, true});
    }
    {
        // Boxes growing both ways in y: no two make a run.
        std::vector<PathBox> b;
        for (int i = 0; i < 200; ++i)
            b.push_back(PathBox{1.0 * i, -1.0 * i, 1.0 * i + 1.0, 1.0 * i});
        cases.push_back({"boxes growing up and down", b, 0.0, false});
    }
    {
        // Teeth of two depths: the boxes' bottoms go down and up again every
        // three boxes, runs too short.
        const double depth[] = {0.0, 1.0, 0.5, 1.0};
        std::vector<PathPoint> pts;
        for (int i = 0; i <= 500; ++i)
            pts.push_back(PathPoint{0.1 * i, depth[i % 4]});
        cases.push_back({"zigzag", segment_boxes(pts), 1e-6, false});
    }
    {
        std::vector<PathBox> b = outline(300, 50.0, {0, 0});
        b[7] = PathBox{kNaN, 0.0, 1.0, 1.0};
        cases.push_back({"a box that is not a number", b, 1e-6, false});
        b[7] = PathBox{0.0, 0.0, std::numeric_limits<double>::infinity(), 1.0};
        cases.push_back({"an infinite box", b, 1e-6, false});
        cases.push_back({"boxes grown beyond the largest number", outline(300, 1e299, {1e300, 0}),
                         std::numeric_limits<double>::max(), false});
    }
    cases.push_back({"no boxes", {}, 1e-6, false});
    for (const Case& c : cases) {
        PathBoxRuns runs;
        ASSERT_EQ(runs.build(c.boxes, c.margin), c.runs) << c.name;
        if (!c.runs)
            continue;
        std::vector<std::pair<int32_t, int32_t>> got;
        runs.self_pairs(&got);
        const std::vector<std::pair<int32_t, int32_t>> all = expected_self_pairs(c.boxes, c.margin);
        EXPECT_EQ(got, all) << c.name << ", " << runs.runs() << " runs";
        // The pairs between groups of consecutive items: one group, thirds
        // (whose bounds fall inside runs), and every item its own.
        const auto n = static_cast<int32_t>(c.boxes.size());
        for (const int32_t groups : {1, 3, n}) {
            std::vector<int32_t> group(c.boxes.size());
            for (int32_t i = 0; i < n; ++i)
                group[static_cast<std::size_t>(i)] = static_cast<int32_t>(static_cast<int64_t>(i) * groups / n);
            std::vector<std::pair<int32_t, int32_t>> between;
            for (const auto& [i, k] : all) {
                if (group[static_cast<std::size_t>(i)] != group[static_cast<std::size_t>(k)])
                    between.emplace_back(i, k);
            }
            runs.pairs_between(group, &got);
            EXPECT_EQ(got, between) << c.name << ", " << groups << " groups";
        }
    }
}

// Runs over boxes read where they lie name the pairs of runs over copies of
// the same boxes, and refuse the same sequences.
TEST(PathBoxRunsTest, BoxesInPlaceNameThePairsOfCopies)
{
    struct Case {
        std::string name;
        std::vector<PathBox> boxes;
        double margin;
    };
    std::vector<Case> cases;
    cases.push_back({"outline of 200000 boxes", outline(200000, 100.0, {0, 0}), 1e-6});
    cases.push_back({"outline far from the origin", outline(3000, 100.0, {1e6, -2e6}), 1e-6});
    {
        std::vector<PathPoint> pts;
        for (int i = 0; i <= 2000; ++i) {
            const double a = 2.0 * kPi * i / 2000;
            pts.push_back(PathPoint{100.0 * std::sin(a), 60.0 * std::sin(a) * std::cos(a)});
        }
        cases.push_back({"figure of eight", segment_boxes(pts), 1e-6});
    }
    {
        std::vector<PathBox> b;
        for (int i = 0; i < 200; ++i)
            b.push_back(PathBox{1.0 * i, -1.0 * i, 1.0 * i + 1.0, 1.0 * i});
        cases.push_back({"boxes growing up and down", b, 0.0});
    }
    {
        std::vector<PathBox> b = outline(300, 50.0, {0, 0});
        b[7] = PathBox{kNaN, 0.0, 1.0, 1.0};
        cases.push_back({"a box that is not a number", b, 1e-6});
    }
    cases.push_back({"no boxes", {}, 1e-6});
    for (const Case& c : cases) {
        PathBoxRuns copies;
        const bool made = copies.build(c.boxes, c.margin);
        std::vector<const PathBox*> at;
        for (const PathBox& b : c.boxes)
            at.push_back(&b);
        PathBoxRuns in_place;
        ASSERT_EQ(in_place.build_in_place(at, c.margin), made) << c.name;
        EXPECT_EQ(in_place.runs(), copies.runs()) << c.name;
        if (!made)
            continue;
        std::vector<std::pair<int32_t, int32_t>> expected_pairs;
        std::vector<std::pair<int32_t, int32_t>> got;
        copies.self_pairs(&expected_pairs);
        in_place.self_pairs(&got);
        EXPECT_EQ(got, expected_pairs) << c.name;
    }
}

}  // namespace
