// Plotter units and pens of the HPGL files.

#include <gtest/gtest.h>

#include "exchange/hpgl/HpglUnits.h"

TEST(HpglUnits, MillimetresToPlotterUnits)
{
    // One millimetre is 40 units. 0.0125 mm is 0.5 units and goes up to 1, while -1.02 mm is -40.8
    // units and gives -40, not the nearest -41. Values too large stop at INT32_MAX.
    const struct {
        double mm;
        int32_t units;
    } cases[] = {{0.0, 0}, {10.0, 400}, {-0.01, 0}, {0.0125, 1}, {-1.02, -40}, {0.25, 10}, {1e12, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(MmToPlotterUnits(c.mm), c.units) << c.mm;
}

TEST(HpglUnits, PenOfAColour)
{
    // (250, 10, 10) misses red's sum of 255 by 15 and purple's by 14, so purple wins.
    const struct {
        HpglRgb color;
        int pen;
    } cases[] = {
        {{0, 0, 0}, 1},       {{255, 0, 0}, 2},   {{0, 128, 0}, 3},
        {{0, 255, 255}, 7},   {{250, 10, 10}, 6},  // channel sum 270: purple's 256 is nearest
        {{255, 255, 255}, 4},                      // yellow and cyan tie at 510: the lower pen
    };
    for (const auto& c : cases)
        EXPECT_EQ(HpglPenFromColor(c.color), c.pen) << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
}

TEST(HpglUnits, NearestPlotterUnits)
{
    // Here -40.8 gives -41, and halves go away from zero on both sides.
    const struct {
        double mm;
        int32_t units;
    } cases[] = {{0.0, 0}, {-3.33, -133}, {-1.02, -41}, {3.33, 133}, {0.0125, 1}, {-0.0125, -1}, {-1e12, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(MmToNearestPlotterUnits(c.mm), c.units) << c.mm;
}
