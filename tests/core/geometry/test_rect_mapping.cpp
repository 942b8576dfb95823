/*
 * Pins down the numeric edge cases of 2D rectangles and of the mapping between world and device
 * coordinates: border tolerances, rounding, degenerate input and the stored byte layout.
 * Rectangles are built as left, top, right, bottom, with top the larger y. The mapping tests set
 * scales and origins through Init, by hand or by a fit, and then check the conversions that read
 * them.
 */
#include <cmath>
#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

TEST(Point2D, EveryConstructionFillsTheDefaults)
{
    const CPoint2D a;
    const CPoint2D b(1.0, 2.0);
    const CPoint2D c = CRect2D(0, 4, 2, 0).Center();
    for (const CPoint2D& p : {a, b, c}) {
        EXPECT_EQ(p.flag, 1);
        EXPECT_EQ(p.tag1, -1);
        EXPECT_EQ(p.tag2, -1);
        EXPECT_EQ(p.tag3, -1);
        EXPECT_EQ(p.value, 0.0);
    }
    EXPECT_EQ(c.x, 1.0);
    EXPECT_EQ(c.y, 2.0);
    CPoint3D q{1, 2, 3, 4};
    q.Clear();
    EXPECT_EQ(q.x + q.y + q.z + q.n, 0);
}

TEST(Rect2D, OverlapToleratesBarelySeparatedRects)
{
    struct Case {
        const char* name;
        double gap;
        bool overlaps;
    } cases[] = {{"touching", 0.0, true}, {"0.00005 apart", 0.00005, true}, {"0.0002 apart", 0.0002, false}};
    for (const auto& c : cases) {
        const CRect2D a(0, 1, 1, 0);
        const CRect2D b(1 + c.gap, 1, 2, 0);
        EXPECT_EQ(a.Overlaps(b), c.overlaps) << c.name;
        EXPECT_EQ(b.Overlaps(a), c.overlaps) << c.name;
        // Starts non-null, so IsNull after a failed Intersect shows that the call itself cleared
        // the result.
        CRect2D r(9, 9, 9, 9);
        EXPECT_EQ(r.Intersect(a, b), c.overlaps) << c.name;
        if (!c.overlaps) {
            EXPECT_TRUE(r.IsNull()) << c.name;
        } else if (c.gap == 0.0) {
            EXPECT_EQ(r.Width(), 0.0);
        }
    }
}

TEST(Rect2D, ContainmentGrowsTheBorderStrictly)
{
    const CRect2D r(0, 10, 10, 0);
    EXPECT_TRUE(r.ContainsPoint(10, 5));
    EXPECT_TRUE(r.ContainsPoint(10.0009, 5));
    EXPECT_FALSE(r.ContainsPoint(10.001, 5));
    EXPECT_FALSE(r.ContainsPoint(5, -0.0011));
    // Only the lower-left and upper-right corners count.
    EXPECT_TRUE(r.ContainsRect(CRect2D(1, 9, 9, 1)));
    EXPECT_FALSE(r.ContainsRect(CRect2D(1, 11, 9, 1)));
}

TEST(Rect2D, EmptyNullInflateUnion)
{
    // Zero width and height make a rectangle empty, but it is null only if its coordinates are
    // zero too.
    const CRect2D flat(5, 2, 5, 2);
    EXPECT_TRUE(flat.IsEmpty());
    EXPECT_FALSE(flat.IsNull());
    CRect2D r(0, 50, 100, 0);
    // Each side moves by a tenth of its own dimension: 10 for the width of 100, 5 for the height
    // of 50.
    r.InflatePercent(10);
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.top, 55);
    EXPECT_EQ(r.bottom, -5);
    CRect2D u;
    // The default rectangle is not skipped as empty; it takes part as the point (0, 0) and pulls
    // left and bottom to 0.
    u.Union(CRect2D(), CRect2D(2, 5, 4, 3));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.bottom, 0);
    EXPECT_EQ(u.top, 5);
    CRect2D s;
    s.SetFromCorners(3, -1, -2, 4);
    EXPECT_EQ(s.left, -2);
    EXPECT_EQ(s.right, 3);
    EXPECT_EQ(s.top, 4);
    EXPECT_EQ(s.bottom, -1);
}

TEST(Rect2D, FileFormIsLeftRightBottomTop)
{
    CMioMemFile f;
    const CRect2D r(1, 4, 2, 3);
    EXPECT_TRUE(r.Write(f));
    ASSERT_EQ(f.GetLength(), 32u);
    const double* d = reinterpret_cast<const double*>(f.Data());
    EXPECT_EQ(d[0], 1);  // left
    EXPECT_EQ(d[1], 2);  // right
    EXPECT_EQ(d[2], 3);  // bottom
    EXPECT_EQ(d[3], 4);  // top
    // Writing left the position at the end, so the read needs a rewind.
    f.SeekToBegin();
    CRect2D back;
    EXPECT_TRUE(back.Read(f));
    EXPECT_EQ(back.left, 1);
    EXPECT_EQ(back.top, 4);
    EXPECT_EQ(back.right, 2);
    EXPECT_EQ(back.bottom, 3);
    // A short block is refused and leaves the rectangle alone.
    CMioMemFile shortFile(std::vector<uint8_t>(24, 0), 0);
    // 24 bytes hold three of the four doubles.
    EXPECT_FALSE(back.Read(shortFile));
    EXPECT_EQ(back.left, 1);
}

TEST(ViewMapping, DeviceRoundingTruncatesAfterTheBias)
{
    CViewMapping m;
    m.Init();
    EXPECT_EQ(m.ToDeviceX(10.6), 11);
    // -10.6 + 0.49999 = -10.10001, which truncates toward zero to -10, not to the nearest -11.
    EXPECT_EQ(m.ToDeviceX(-10.6), -10);
    EXPECT_EQ(m.ToDeviceY(0.5), 0);  // 0.99999 truncates
    // The length bias follows the sign of the scale, not of the product.
    EXPECT_EQ(m.LengthToDevice(-2.7), -2);
    m.scaleX = -1.0;
    // The negative scale turns the bias negative: -2.7 - 0.49999 = -3.19999, truncated to -3.
    EXPECT_EQ(m.LengthToDevice(2.7), -3);
}

TEST(ViewMapping, DegenerateWorldLeavesTheMappingAlone)
{
    CViewMapping m;
    m.scaleX = 3;
    m.originX = 7;
    m.FitRect({0, 0, 200, 100}, CRect2D(5, 5, 5, 5), true);
    EXPECT_EQ(m.scaleX, 3);
    EXPECT_EQ(m.originX, 7);
    // Zero width alone is enough to refuse the fit, although the height here is 8.
    m.FitRect2(CRect2D(0, 0, 200, 100), CRect2D(5, 9, 5, 1), false);
    EXPECT_EQ(m.scaleX, 3);
}

TEST(ViewMapping, KeepAspectCentresHorizontally)
{
    CViewMapping m;
    // The smaller of 200/100 and 100/100 wins, so the scale is 1 and the spare 100 units of width
    // are split into 50 per side. World y runs up and device y down, hence the negative scaleY.
    m.FitRect({0, 0, 200, 100}, CRect2D(0, 100, 100, 0), true);
    EXPECT_DOUBLE_EQ(m.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleY, -1.0);
    EXPECT_EQ(m.ToDeviceX(0), 50);
    EXPECT_EQ(m.ToDeviceX(100), 150);
    EXPECT_EQ(m.ToDeviceY(0), 100);
    EXPECT_EQ(m.ToDeviceY(100), 0);
    const CDeviceRect d = m.WorldToDevice(CRect2D(0, 100, 100, 0));
    EXPECT_LE(d.top, d.bottom);
    EXPECT_EQ(d.left, 50);
}

TEST(ViewMapping, HorizontalLineIsFittedAsASquare)
{
    CViewMapping m;
    m.FitRect({0, 0, 200, 100}, CRect2D(0, 0, 100, 0), true);
    EXPECT_DOUBLE_EQ(std::fabs(m.scaleX), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(m.scaleY), 1.0);
    EXPECT_EQ(m.ToDeviceY(0), 50);  // centred vertically
}

TEST(ViewMapping, OffsetPutsTheWorldBottomBelowTheDeviceBottom)
{
    CViewMapping m;
    // World y 0 would land on 100 without the offset; the 10 pushes it to 110.
    m.FitRectWithOffset({0, 0, 200, 100}, CRect2D(0, 100, 100, 0), true, 10);
    EXPECT_EQ(m.ToDeviceY(0), 110);
}

TEST(ViewMapping, RectangleConversionsRoundTrip)
{
    CViewMapping m;
    m.FitRect({0, 0, 400, 300}, CRect2D(-20, 30, 20, 0), true);
    const CRect2D exact = m.WorldToDeviceExact(CRect2D(-20, 30, 20, 0));
    EXPECT_LE(exact.bottom, exact.top);
    // The scale is 10, so rounding to whole device units costs about 0.1 world units; 0.2 leaves
    // room for that.
    const CRect2D back = m.DeviceToWorld(m.WorldToDevice(CRect2D(-20, 30, 20, 0)));
    EXPECT_NEAR(back.left, -20, 0.2);
    EXPECT_NEAR(back.top, 30, 0.2);
    EXPECT_NEAR(back.bottom, 0, 0.2);
}
