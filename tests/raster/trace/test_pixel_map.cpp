// The pixel map: conversion to and from two-colour images, the zone
// operations (borders, erosion, dilation, thinning) and the contour follower.

#include "TraceFixtures.h"
#include "raster/trace/CPixelMap.h"
#include "raster/trace/CPixelMapThinner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using tracefix::FromRows;
using tracefix::ToRows;

namespace {

// x1 and y1 are one past the last column and row, so the zone of a 9 x 9 image is 0, 0, 9, 9.
PixelZone Whole(const CTraceImage& image)
{
    return PixelZone{0, 0, image.width, image.height};
}

// Eight-connected groups of foreground pixels.
int CountComponents(const CTraceImage& image)
{
    // seen has one entry per pixel, in the same row order as the indexes.
    std::vector<int> seen(image.image.indexes.size(), 0);
    int groups = 0;
    for (int32_t r = 0; r < image.height; ++r)
        for (int32_t c = 0; c < image.width; ++c) {
            if (!tracefix::IsSet(image, c, r) || seen[static_cast<std::size_t>(r * image.width + c)])
                continue;
            ++groups;
            // The group is filled with a list of open pixels instead of recursion, so a large
            // group cannot exhaust the call stack. A pixel is marked when it is put on the list,
            // not when it is taken off, so it is listed once at most.
            std::vector<PixelPoint> todo{{c, r}};
            seen[static_cast<std::size_t>(r * image.width + c)] = 1;
            while (!todo.empty()) {
                const PixelPoint p = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int32_t x = p.col + dx;
                        const int32_t y = p.row + dy;
                        if (x < 0 || y < 0 || x >= image.width || y >= image.height || !tracefix::IsSet(image, x, y))
                            continue;
                        int& s = seen[static_cast<std::size_t>(y * image.width + x)];
                        if (!s) {
                            s = 1;
                            todo.push_back({x, y});
                        }
                    }
            }
        }
    return groups;
}

// Borders as their rule reads, pixel by pixel: inside the zone's inner
// pixels, a pixel of the kind bordered (set, or clear for outer borders) with
// one to seven of its eight neighbours set; every other pixel clear.
std::vector<uint8_t> BordersByRule(const std::vector<uint8_t>& set, int32_t w, int32_t h, const PixelZone& z,
                                   bool outer)
{
    std::vector<uint8_t> out(set.size(), 0);
    const auto at = [&](int32_t c, int32_t r) { return set[static_cast<std::size_t>(r) * w + c]; };
    // The outermost line of the zone and that of the image are both left out, so the eight
    // neighbours read below exist. In a picture 9 wide with a zone from 0 to 9, columns 1 to 7 are
    // visited. A zone too narrow or turned round makes the loop empty.
    for (int32_t r = std::max(z.y0 + 1, 1); r < std::min(z.y1 - 1, h - 1); ++r)
        for (int32_t c = std::max(z.x0 + 1, 1); c < std::min(z.x1 - 1, w - 1); ++c) {
            int n = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    n += (dr != 0 || dc != 0) && at(c + dc, r + dr) == 1 ? 1 : 0;
            // No set neighbour means an isolated pixel or open background, and eight mean the
            // inside of a shape or a one-pixel hole; neither is a border.
            if (at(c, r) == (outer ? 0 : 1) && n >= 1 && n <= 7)
                out[static_cast<std::size_t>(r) * w + c] = 1;
        }
    return out;
}

}  // namespace

TEST(PixelMap, BordersFromIndexesFollowTheRuleInOnePass)
{
    // Palette pictures of noise of several densities (so that every count of
    // neighbours occurs, in runs of eight pixels and in the tails of rows),
    // some indexes marked as foreground by a table; zones whole, inside,
    // crossing the edges and too small to have inner pixels.
    std::mt19937 random(73);
    const struct {
        int32_t w, h;
        int density;  // per cent of pixels with a marked index
    } pictures[] = {{1, 1, 50}, {3, 3, 90}, {9, 4, 50}, {17, 11, 20}, {64, 23, 50}, {67, 31, 85}, {101, 7, 97}};
    const auto zones = [](int32_t w, int32_t h) {
        // The third zone starts above the picture and ends beyond its right edge. The last three
        // have no inner pixels: one is two columns wide, one is empty and lies at the far corner,
        // and one ends before it starts. For these the expected map is blank.
        return std::vector<PixelZone>{{0, 0, w, h}, {1, 2, w - 3, h - 1}, {w / 3, -5, w + 9, h / 2},
                                      {5, 1, 7, h}, {w, h, w, h},         {2, 2, 1, 1}};
    };
    CPixelMap::IndexTable table{};
    for (int i : {1, 4, 200})
        table[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);  // any value other than 0 marks
    // Unmarked indexes are not just 0: 2, 3 and 255 lie next to or beyond marked ones, so the mark
    // has to come from the table and not from the index being other than 0.
    const uint8_t marked[] = {1, 4, 200}, unmarked[] = {0, 2, 3, 255};
    CPixelMap map;  // one map for all: its block is used again
    for (const auto& p : pictures) {
        std::vector<uint8_t> indexes(static_cast<std::size_t>(p.w) * p.h), set(indexes.size());
        // set holds the expected foreground and indexes the same picture in palette form. The
        // generator has a fixed seed and is used without a distribution, so the pictures are the
        // same on every standard library.
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            set[i] = static_cast<int>(random() % 100) < p.density ? 1 : 0;
            indexes[i] = set[i] ? marked[random() % 3] : unmarked[random() % 4];
        }
        for (const PixelZone& z : zones(p.w, p.h))
            for (bool outer : {false, true}) {
                const std::string name = std::to_string(p.w) + "x" + std::to_string(p.h) + " zone " +
                                         std::to_string(z.x0) + "," + std::to_string(z.y0) + "-" +
                                         std::to_string(z.x1) + "," + std::to_string(z.y1) + (outer ? " outer" : "");
                ASSERT_TRUE(map.BordersFromIndexes(p.w, p.h, indexes, table, z, outer)) << name;
                EXPECT_EQ(map.Data(), BordersByRule(set, p.w, p.h, z, outer)) << name;
                EXPECT_EQ(map.Width(), p.w);
                EXPECT_EQ(map.ForegroundIndex(), 1);
                // The same on a two-colour image.
                CTraceImage image;
                image.width = p.w;
                image.height = p.h;
                image.image.palette = {0xffffff, 0x000000};
                // set can serve as the index array because its values 0 and 1 are the background
                // and foreground entries of this palette.
                image.image.indexes = set;
                ASSERT_TRUE(CPixelMap::Borders(image, z, outer)) << name;
                EXPECT_EQ(image.image.indexes, map.Data()) << name;
            }
        // The table marks with 1, 4 and 200, yet the map must equal set, so marks of any size are
        // stored as 1.
        ASSERT_TRUE(map.FromIndexes(p.w, p.h, indexes, table));
        EXPECT_EQ(map.Data(), set);
    }
    // Indexes that are not width x height leave the map as it was.
    const std::vector<uint8_t> before = map.Data();
    // The first call has 15 indexes for 16 pixels. The second has none for a width of 0, where the
    // count does agree, so a size of 0 is refused for its own sake.
    EXPECT_FALSE(map.BordersFromIndexes(4, 4, std::vector<uint8_t>(15, 1), table, PixelZone{0, 0, 4, 4}, false));
    EXPECT_FALSE(map.FromIndexes(0, 4, {}, table));
    EXPECT_EQ(map.Data(), before);
}

TEST(PixelMap, ImagesConvertBothWaysWithTheDarkerEntryAsForeground)
{
    CTraceImage image = FromRows({"....", ".##.", "...."});
    CPixelMap map;
    ASSERT_TRUE(map.FromImage(image));
    EXPECT_EQ(map.ForegroundIndex(), 1);
    EXPECT_EQ(map.Get(1, 1), 1);
    EXPECT_EQ(map.Get(0, 0), 0);
    // The palette the other way round: the dark entry is still the foreground.
    CTraceImage swapped = image;
    // The indexes stay as they were, so index 0 is now the dark colour: the former background
    // reads as set, and the foreground index becomes 0.
    swapped.image.palette = {0x000000, 0xffffff};
    ASSERT_TRUE(map.FromImage(swapped));
    EXPECT_EQ(map.ForegroundIndex(), 0);
    EXPECT_EQ(map.Get(0, 0), 1);

    // Images without exactly two colours, or of another size, are refused.
    CTraceImage three = image;
    three.image.palette.push_back(0x808080);
    EXPECT_FALSE(map.FromImage(three));
    // The map is loaded again because it still holds the swapped picture, in which foreground and
    // background are exchanged.
    ASSERT_TRUE(map.FromImage(image));
    CTraceImage other = tracefix::Blank(5, 3);
    EXPECT_FALSE(map.ToImage(other));

    // ToImage writes untraced pixels only; ToImageAll keeps the walked ones.
    map.Set(2, 1, 2);
    // The map value 2 stands for a walked pixel. Setting it at (2, 1) leaves (1, 1) as the one
    // untraced pixel, and ResetMarks later turns the 2 back into 1.
    CTraceImage out = tracefix::Blank(4, 3);
    ASSERT_TRUE(map.ToImage(out));
    EXPECT_EQ(ToRows(out), (std::vector<std::string>{"....", ".#..", "...."}));
    ASSERT_TRUE(map.ToImageAll(out));
    EXPECT_EQ(ToRows(out), (std::vector<std::string>{"....", ".##.", "...."}));
    map.ResetMarks();
    EXPECT_EQ(map.Get(2, 1), 1);
    // Column 4 is the first one past the picture's width of 4. Unlike Get, which is used here on
    // inside pixels, GetChecked is asked for places outside and answers them with 0.
    EXPECT_EQ(map.GetChecked(-1, 0), 0);
    EXPECT_EQ(map.GetChecked(4, 0), 0);
}

// The weights double clockwise from north, 1, 2, 4 up to 128, so a code names exactly one set of
// neighbours. The middle pixel adds nothing: with all nine pixels set the code is 255, the sum of
// the eight weights.
TEST(PixelMap, NeighbourCodesWeighEachDirection)
{
    const struct {
        const char* name;
        std::vector<std::string> rows;
        int code;
    } cases[] = {
        {"none", {"...", ".#.", "..."}, 0},         {"north", {".#.", ".#.", "..."}, 1},
        {"north-east", {"..#", ".#.", "..."}, 2},   {"east", {"...", ".##", "..."}, 4},
        {"south-east", {"...", ".#.", "..#"}, 8},   {"south", {"...", ".#.", ".#."}, 16},
        {"south-west", {"...", ".#.", "#.."}, 32},  {"west", {"...", "##.", "..."}, 64},
        {"north-west", {"#..", ".#.", "..."}, 128}, {"all", {"###", "###", "###"}, 255},
    };
    for (const auto& c : cases) {
        CPixelMap map;
        ASSERT_TRUE(map.FromImage(FromRows(c.rows)));
        EXPECT_EQ(map.NeighbourCode(1, 1), c.code) << c.name;
    }
}

TEST(PixelMap, NearestSetPixelSearchesSquareRingsWithoutTheirCorners)
{
    // Seen from the start at (5, 5), the first pixel lies on ring 3. The second is four columns
    // and four rows away, exactly a corner of ring 4. A radius of 10 reaches past the picture on
    // all sides and must still give the nearer pixel.
    CTraceImage image = tracefix::Blank(11, 11);
    tracefix::SetPixel(image, 8, 5, true);  // 3 to the east
    tracefix::SetPixel(image, 1, 1, true);  // a ring corner at distance 4
    CPixelMap map;
    ASSERT_TRUE(map.FromImage(image));
    const struct {
        int32_t radius;
        std::optional<PixelPoint> found;
    } cases[] = {{0, std::nullopt}, {2, std::nullopt}, {3, PixelPoint{8, 5}}, {10, PixelPoint{8, 5}}};
    for (const auto& c : cases)
        EXPECT_EQ(map.FindNearestSet(5, 5, c.radius), c.found) << c.radius;
    // Corners of the rings are never probed.
    CPixelMap cornerOnly;
    CTraceImage corner = tracefix::Blank(11, 11);
    tracefix::SetPixel(corner, 1, 1, true);
    ASSERT_TRUE(cornerOnly.FromImage(corner));
    EXPECT_FALSE(cornerOnly.FindNearestSet(5, 5, 4));
    // Radius 0 looks at the start alone, so a set start is its own nearest pixel; the same radius
    // at the clear pixel (5, 5) finds nothing above.
    EXPECT_EQ(cornerOnly.FindNearestSet(1, 1, 0), (PixelPoint{1, 1}));
}

TEST(PixelMap, ContourFollowerCases)
{
    // In the chain case the walk is started at column 4, between the ends at columns 1 and 8, and
    // still the corners are the two ends in order. A start in the middle must therefore not split
    // a chain in two.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        PixelPoint start;
        bool followed;
        std::vector<PixelPoint> corners;  // empty: checked by the test below
        std::size_t dense;
    } cases[] = {
        {"two pixels", {"......", "..##..", "......"}, {2, 1}, true, {{2, 1}, {3, 1}}, 1},
        {"straight chain gives its two ends",
         {"..........", ".########.", ".........."},
         {4, 1},
         true,
         {{1, 1}, {8, 1}},
         6},
        {"isolated start is refused", {".....", "..#..", "....."}, {2, 1}, false, {}, 0},
        {"empty neighbourhood of a background pixel", {".....", ".....", "....."}, {2, 1}, false, {}, 0},
    };
    for (const auto& c : cases) {
        CPixelMap map;
        ASSERT_TRUE(map.FromImage(FromRows(c.rows)));
        CPixelPointArray dense, corners, stack;
        EXPECT_EQ(map.FollowContour(c.start.col, c.start.row, dense, corners, stack), c.followed) << c.name;
        // After a refusal the arrays are not looked at, so no promise is tested about what they
        // hold.
        if (!c.followed)
            continue;
        EXPECT_EQ(corners, c.corners) << c.name;
        EXPECT_EQ(dense.size(), c.dense) << c.name;
        // Only junctions are pushed for later, and these shapes have none.
        EXPECT_TRUE(stack.empty()) << c.name;
    }
}

TEST(PixelMap, ClosedSquareStartsAndEndsAtOneCorner)
{
    CTraceImage image = FromRows({
        "..........",
        ".#######..",
        ".#.....#..",
        ".#.....#..",
        ".#.....#..",
        ".#######..",
        "..........",
    });
    CPixelMap map;
    ASSERT_TRUE(map.FromImage(image));
    CPixelPointArray dense, corners, stack;
    // The walk starts in the middle of the top side, yet the start must not appear among the
    // corners.
    ASSERT_TRUE(map.FollowContour(4, 1, dense, corners, stack));
    // A closed contour repeats its first corner at the end, so four corners give five entries; the
    // set below drops the repeat before comparing. The outline has 2 * 7 + 2 * 3 = 20 pixels, each
    // marked 2 once walked.
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_EQ(corners.front(), corners.back());
    const std::set<std::pair<int, int>> expected{{1, 1}, {7, 1}, {7, 5}, {1, 5}};
    std::set<std::pair<int, int>> got;
    for (const PixelPoint& p : corners)
        got.insert({p.col, p.row});
    EXPECT_EQ(got, expected);
    // Every pixel of the outline was walked.
    EXPECT_EQ(std::count(map.Data().begin(), map.Data().end(), uint8_t{2}), 20);
}

TEST(PixelMap, TJunctionWalksStraightAndPushesTheJunction)
{
    CTraceImage image = FromRows({
        "...........",
        ".#########.",
        ".....#.....",
        ".....#.....",
        ".....#.....",
        "...........",
    });
    CPixelMap map;
    ASSERT_TRUE(map.FromImage(image));
    CPixelPointArray dense, corners, stack;
    ASSERT_TRUE(map.FollowContour(1, 1, dense, corners, stack));
    EXPECT_EQ(corners, (CPixelPointArray{{1, 1}, {9, 1}}));
    ASSERT_EQ(stack.size(), 1u);
    // The bar is walked to its end without turning at column 5, and the pixel where the stem
    // begins is pushed for a later walk. It carries the value 3 instead of 2, while the stem's
    // first pixel still has the untraced value 1.
    EXPECT_EQ(stack[0], (PixelPoint{5, 1}));
    EXPECT_EQ(map.Get(5, 1), 3);
    EXPECT_EQ(map.Get(5, 2), 1);
    // The pushed pixel then starts the stem.
    CPixelPointArray dense2, corners2, stack2;
    // The pixels of the bar beside the junction are already marked as walked, so this second walk
    // can only go down the stem, from row 1 to row 4.
    ASSERT_TRUE(map.FollowContour(5, 1, dense2, corners2, stack2));
    EXPECT_EQ(corners2, (CPixelPointArray{{5, 1}, {5, 4}}));
}

TEST(PixelMap, DiagonalStepsMarkTheirCornerPixel)
{
    CTraceImage image = FromRows({
        "........",
        ".###....",
        "....###.",
        "........",
    });
    CPixelMap map;
    ASSERT_TRUE(map.FromImage(image));
    CPixelPointArray dense, corners, stack;
    // The chain steps from (3, 1) to (4, 2). The pixel at (4, 1) fills the corner of that step and
    // is clear in the picture, but it must be marked as well.
    ASSERT_TRUE(map.FollowContour(1, 1, dense, corners, stack));
    EXPECT_EQ(corners.front(), (PixelPoint{1, 1}));
    EXPECT_EQ(corners.back(), (PixelPoint{6, 2}));
    // The background pixel of the diagonal step counts as walked.
    EXPECT_EQ(map.Get(4, 1), 2);
    PixelPoint taken;
    CPixelPointArray took;
    // The neighbours of (1, 1) have been walked by now, and a walked pixel is not there to be
    // taken, so the call fails.
    EXPECT_FALSE(map.TakeFirstNeighbour(1, 1, taken, took));
}

TEST(PixelMap, TakeFirstNeighbourClearsWhatItTakes)
{
    CPixelMap map;
    ASSERT_TRUE(map.FromImage(FromRows({"....", ".##.", "..#.", "...."})));
    CPixelPointArray walk;
    PixelPoint p;
    // Both (2, 1) and (2, 2) touch the start, so the answer also fixes the search order: east
    // comes before south-east. Clearing the pixel that was taken keeps a repeated search from
    // finding it again.
    ASSERT_TRUE(map.TakeFirstNeighbour(1, 1, p, walk));
    EXPECT_EQ(p, (PixelPoint{2, 1}));
    EXPECT_EQ(map.Get(2, 1), 0);
    ASSERT_TRUE(map.TakeFirstNeighbour(2, 1, p, walk));
    EXPECT_EQ(p, (PixelPoint{2, 2}));
    // The same array goes into both calls, so each call has to append its pixel and not start the
    // array afresh.
    EXPECT_EQ(walk.size(), 2u);
}

TEST(PixelMap, BordersErosionAndDilationOnZones)
{
    // The square is 5 x 5 with two clear lines around it. That leaves room for one ring outside it
    // without reaching the edge of the picture, which the zone operations do not visit.
    const std::vector<std::string> square = {
        ".........", ".........", "..#####..", "..#####..", "..#####..",
        "..#####..", "..#####..", ".........", ".........",
    };
    // Expected sizes follow from the 5 x 5 square: erosion takes one pixel from each side per
    // step, giving 3 x 3 and then a single pixel, and one dilation gives 7 x 7. External borders
    // lie on the background, so the square itself disappears and a 7 x 7 ring remains.
    const struct {
        const char* name;
        std::function<bool(CTraceImage&, const PixelZone&)> op;
        std::vector<std::string> expected;
    } cases[] = {
        {"inner borders",
         [](CTraceImage& i, const PixelZone& z) { return CPixelMap::Borders(i, z, false); },
         {".........", ".........", "..#####..", "..#...#..", "..#...#..", "..#...#..", "..#####..", ".........",
          "........."}},
        {"external borders",
         [](CTraceImage& i, const PixelZone& z) { return CPixelMap::Borders(i, z, true); },
         {".........", ".#######.", ".#.....#.", ".#.....#.", ".#.....#.", ".#.....#.", ".#.....#.", ".#######.",
          "........."}},
        {"erode 1",
         [](CTraceImage& i, const PixelZone& z) { return CPixelMap::Erode(i, 1, z); },
         {".........", ".........", ".........", "...###...", "...###...", "...###...", ".........", ".........",
          "........."}},
        {"erode 2",
         [](CTraceImage& i, const PixelZone& z) { return CPixelMap::Erode(i, 2, z); },
         {".........", ".........", ".........", ".........", "....#....", ".........", ".........", ".........",
          "........."}},
        {"dilate 1",
         [](CTraceImage& i, const PixelZone& z) { return CPixelMap::Dilate(i, 1, z); },
         {".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.",
          "........."}},
    };
    for (const auto& c : cases) {
        CTraceImage image = FromRows(square);
        // The operations change the image in place, which is why each case begins with a new copy
        // of the square.
        ASSERT_TRUE(c.op(image, Whole(image))) << c.name;
        EXPECT_EQ(ToRows(image), c.expected) << c.name;
    }
    // A zone of width 2 visits nothing, and all outside the zone is blank.
    CTraceImage image = FromRows(square);
    // Columns 2 and 3 are both edge columns of this zone, so there is no inner pixel to write. The
    // call still succeeds, and even the square's own pixels are cleared.
    ASSERT_TRUE(CPixelMap::Dilate(image, 1, PixelZone{2, 2, 4, 9}));
    EXPECT_EQ(CountComponents(image), 0);
    // Three colours are refused and the image stays.
    CTraceImage three = FromRows(square);
    three.image.palette.push_back(0x808080);
    EXPECT_FALSE(CPixelMap::Borders(three, Whole(three), false));
    EXPECT_FALSE(CPixelMap::Erode(three, 1, Whole(three)));
}

TEST(PixelMap, ExternalBordersOfARingAreTwoRings)
{
    CTraceImage ring = tracefix::FromShape(60, 60, [](double x, double y) {
        const double d = std::hypot(x - 30, y - 30);
        return d >= 10 && d <= 20;
    });
    ASSERT_EQ(CountComponents(ring), 1);
    // The band has background on both sides, outside and in its hole, so external borders arise
    // along both edges. The two rings are about ten pixels apart and cannot join into one group.
    ASSERT_TRUE(CPixelMap::Borders(ring, Whole(ring), true));
    EXPECT_EQ(CountComponents(ring), 2);
}

TEST(PixelMapThinner, SkeletonsAreOnePixelWideAndClosedOnlyKeepsLoops)
{
    // A thick "O" (a ring) and a thick "C" (the ring with a gap on the right).
    auto ring = [](double x, double y) {
        const double d = std::hypot(x - 30, y - 30);
        return d >= 12 && d <= 20;
    };
    // The cut goes through the right half of the ring over rows 24 to 35, which leaves two free
    // ends. With closedOnly a line with free ends must vanish completely, so that case expects 0
    // groups, while the full ring keeps its loop.
    auto cShape = [&ring](double x, double y) { return ring(x, y) && !(x > 30 && std::fabs(y - 30) < 6); };
    const struct {
        const char* name;
        std::function<bool(double, double)> shape;
        bool closedOnly;
        int components;
    } cases[] = {
        {"O, all mean lines", ring, false, 1},
        {"O, closed mean lines", ring, true, 1},
        {"C, all mean lines", cShape, false, 1},
        {"C, closed mean lines", cShape, true, 0},
    };
    for (const auto& c : cases) {
        CTraceImage image = tracefix::FromShape(60, 60, c.shape);
        CPixelMapThinner thinner;
        // The flag starts as true so that the check for false below proves that Skeletonize sets
        // it, even in a run that nobody stops.
        bool aborted = true;
        ASSERT_TRUE(thinner.Skeletonize(image, Whole(image), c.closedOnly, aborted)) << c.name;
        EXPECT_FALSE(aborted);
        EXPECT_EQ(CountComponents(image), c.components) << c.name;
        // One pixel wide: no 2 x 2 block of foreground is left.
        for (int32_t r = 0; r + 1 < image.height; ++r)
            for (int32_t x = 0; x + 1 < image.width; ++x)
                ASSERT_FALSE(tracefix::IsSet(image, x, r) && tracefix::IsSet(image, x + 1, r) &&
                             tracefix::IsSet(image, x, r + 1) && tracefix::IsSet(image, x + 1, r + 1))
                    << c.name << " at " << x << "," << r;
    }
}

TEST(PixelMapThinner, EscapeStopsTheRunAndTheAnswerDecidesWhatIsKept)
{
    const auto disc = [](double x, double y) { return std::hypot(x - 20, y - 20) <= 15; };
    // The same stop is played through with both answers, and each round starts from its own disc
    // because the thinner works in place.
    for (bool keep : {true, false}) {
        CTraceImage image = tracefix::FromShape(40, 40, disc);
        const CTraceImage before = image;
        int polls = 0;
        // The hooks stand in for the keyboard and the question to the user. polls is captured by
        // reference, so the count carries on from one call to the next.
        CPixelMapThinner::AbortHooks hooks;
        // The first poll forgets an earlier press; the second finds one.
        hooks.escapePressed = [&polls]() { return ++polls == 2; };
        hooks.keepPartialResult = [keep]() { return keep; };
        CPixelMapThinner thinner;
        bool aborted = false;
        // The return value follows the answer: true when the partial result is kept, false when it
        // is dropped. aborted is true either way, so a caller needs both to know whether the run
        // was stopped and whether the image has changed.
        EXPECT_EQ(thinner.Skeletonize(image, Whole(image), false, aborted, hooks), keep);
        EXPECT_TRUE(aborted);
        // A kept partial result must differ from the disc, which shows that some thinning took
        // place before the stop. A dropped one must give back the original indexes exactly.
        if (keep)
            EXPECT_NE(image.image.indexes, before.image.indexes);
        else
            EXPECT_EQ(image.image.indexes, before.image.indexes);
    }
}
