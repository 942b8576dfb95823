/*
 * Checks how a printed area is divided into overlapping pages: how many are needed in each
 * direction, how far one page advances to the next and where the first one starts. A helper fills
 * in the constructor arguments that stay the same, so each test varies only sizes, overlaps and
 * the centring and fanfold switches. Across and down follow the same rule independently of each
 * other.
 */
#include "core/geometry/CPageTiling.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Fixes the area's centre at (10, 20) and the margins at 3 and 4; the later tests rely on these
// numbers.
CPageTiling Tiling(double areaW, double areaH, double pageW, double pageH, double overlapX, double overlapY,
                   bool centred = true, bool fanfold = false, int32_t feed = 0)
{
    return CPageTiling(CPoint2D(10, 20), areaW, areaH, pageW, pageH, feed, overlapX, overlapY, fanfold, centred, 3, 4);
}

}  // namespace

TEST(PageTiling, PagesAndOffsets)
{
    // A page advances by page - overlap, and the count is (area - overlap) / step + 0.99 cut to an
    // integer, at least 1. For 400 on 200 with 10 that is 390 / 190 + 0.99 = 3.04, so 3 pages.
    // They cover 3 * 190 + 10 = 580, and centring gives (400 - 580) / 2 = -90.
    struct Case {
        const char* name;
        double area, page, overlap;
        int pages;
        double offset;
    } cases[] = {
        {"400 on 200 with 10", 400, 200, 10, 3, -90},
        {"380 on 200 with 10", 380, 200, 10, 2, -5},
        {"area smaller than a page", 50, 200, 10, 1, -75},
        {"exactly one page", 200, 200, 10, 1, 0},
        {"no overlap", 600, 200, 0, 3, 0},
        {"empty area", 0, 200, 10, 1, -100},
    };
    for (const auto& c : cases) {
        // The same numbers across and down.
        const CPageTiling t = Tiling(c.area, c.area, c.page, c.page, c.overlap, c.overlap);
        EXPECT_EQ(t.PagesAcross(), c.pages) << c.name;
        EXPECT_EQ(t.PagesDown(), c.pages) << c.name;
        EXPECT_DOUBLE_EQ(t.StepX(), c.page - c.overlap) << c.name;
        EXPECT_DOUBLE_EQ(t.OffsetX(), c.offset) << c.name;
        EXPECT_DOUBLE_EQ(t.OffsetY(), c.offset) << c.name;
    }
}

TEST(PageTiling, DirectionsAreIndependent)
{
    const CPageTiling t = Tiling(400, 380, 200, 200, 10, 10);
    EXPECT_EQ(t.PagesAcross(), 3);
    EXPECT_EQ(t.PagesDown(), 2);
    EXPECT_DOUBLE_EQ(t.OffsetX(), -90);
    EXPECT_DOUBLE_EQ(t.OffsetY(), -5);
    const CPageTiling wide = Tiling(400, 380, 300, 100, 10, 20);
    EXPECT_DOUBLE_EQ(wide.StepX(), 290);
    EXPECT_DOUBLE_EQ(wide.StepY(), 80);
    EXPECT_EQ(wide.PagesAcross(), 2);  // 390 / 290 + 0.99
    EXPECT_EQ(wide.PagesDown(), 5);    // 360 / 80 + 0.99
}

TEST(PageTiling, MarginsWhenNotCentred)
{
    const CPageTiling t = Tiling(400, 400, 200, 200, 10, 10, false);
    // Without centring the offsets are simply the two margins; the page count does not change.
    EXPECT_EQ(t.OffsetX(), 3);
    EXPECT_EQ(t.OffsetY(), 4);
    EXPECT_EQ(t.PagesAcross(), 3);
}

TEST(PageTiling, FanfoldDropsTheOverlapAlongTheFeed)
{
    // Feed 1 clears the overlap in x and feed 0 the one in y, but only with fanfold on.
    const CPageTiling feedX = Tiling(400, 400, 200, 200, 10, 15, true, true, 1);
    EXPECT_EQ(feedX.GetOverlapX(), 0);
    EXPECT_EQ(feedX.GetOverlapY(), 15);
    EXPECT_EQ(feedX.PagesAcross(), 2);  // 400 / 200 + 0.99
    const CPageTiling feedY = Tiling(400, 400, 200, 200, 10, 15, true, true, 0);
    EXPECT_EQ(feedY.GetOverlapX(), 10);
    EXPECT_EQ(feedY.GetOverlapY(), 0);
    const CPageTiling plain = Tiling(400, 400, 200, 200, 10, 15, true, false, 1);
    EXPECT_EQ(plain.GetOverlapX(), 10);
    EXPECT_EQ(plain.GetOverlapY(), 15);
}

TEST(PageTiling, AreaAndGetters)
{
    const CPageTiling t = Tiling(400, 300, 210, 297, 10, 10);
    CRect2D area;
    t.GetArea(area);
    // The point given is the middle of the area: 10 - 400 / 2 = -190 and 20 - 300 / 2 = -130.
    EXPECT_EQ(area.left, -190);
    EXPECT_EQ(area.right, 210);
    EXPECT_EQ(area.bottom, -130);
    EXPECT_EQ(area.top, 170);
    EXPECT_EQ(t.GetPageWidth(), 210);
    EXPECT_EQ(t.GetPageHeight(), 297);
}

TEST(PageTiling, PagesThatDoNotAdvanceGiveOnePage)
{
    // A page no larger than its overlap would divide by zero or count backwards.
    EXPECT_EQ(Tiling(400, 400, 10, 10, 10, 10).PagesAcross(), 1);
    // Here the step is negative, 10 - 20 = -10.
    EXPECT_EQ(Tiling(400, 400, 10, 10, 20, 20).PagesDown(), 1);
    // The quotient exceeds even the range of a double, so the count has to be capped before it is
    // converted to an integer.
    EXPECT_EQ(Tiling(1e300, 1e300, 1e-10, 1e-10, 0, 0).PagesAcross(), INT_MAX);
}
