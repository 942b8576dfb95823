/*
 * Exercises palette images, where each pixel is a one-byte index into a list of 0xRRGGBB colours.
 * The tests build small images and check finding indexes from colours, swapping two indexes,
 * reducing to black and white or to 256 colours, and averaging areas while resampling. Swapping
 * and palette reduction change the image in place, so their loops build a fresh one for each case;
 * the other functions return a new result.
 */
#include "platform/image/PaletteImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

// One opaque row of pixels; the casts keep the low eight bits, so 0x123456 gives 0x12, 0x34 and
// 0x56.
CRgbaBitmap Row(const std::vector<uint32_t>& colours)
{
    CRgbaBitmap image = *CRgbaBitmap::Create(static_cast<int32_t>(colours.size()), 1);
    for (std::size_t x = 0; x < colours.size(); ++x) {
        const uint32_t c = colours[x];
        image.Set(static_cast<int32_t>(x), 0,
                  RgbaPixel{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255});
    }
    return image;
}

}  // namespace

TEST(PaletteImage, IndexesAreFoundThroughTheColours)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> palette;
        std::vector<uint8_t> expected;  // empty: refused
    };
    // One entry more than a byte can index. The case's pixel is in this palette, so the length
    // alone is the reason for refusal.
    const std::vector<uint32_t> tooLong(257, 0);
    const Case cases[] = {
        {"each colour once", {0xff0000, 0x00ff00, 0xff0000}, {0x00ff00, 0xff0000}, {1, 0, 1}},
        {"a colour twice takes the first", {0x123456}, {0, 0x123456, 0x123456}, {1}},
        {"a colour not in the palette", {0xff0000, 0x0000ff}, {0xff0000}, {}},
        {"no palette", {0xff0000}, {}, {}},
        {"more than 256 entries", {0}, tooLong, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteIndexes(Row(c.pixels), c.palette), c.expected) << c.name;
}

TEST(PaletteImage, IndexesOfManyColoursOverManyRows)
{
    // A full palette of colours that share the low bits of their channels
    // (so that remembered colours push each other out), one entry given
    // twice, pixels of every alpha in runs and alone, rows of odd length;
    // each index is the first entry of the pixel's colour, alpha aside.
    std::mt19937 random(73);
    std::vector<uint32_t> palette;
    while (palette.size() < 255) {
        // The mask leaves sixteen values per channel and the low digits are fixed at 1, 2 and 3,
        // so 4096 different colours are possible, ample for 255.
        const uint32_t c = (random() & 0xf0f0f0) | 0x010203;
        if (std::find(palette.begin(), palette.end(), c) == palette.end())
            palette.push_back(c);
    }
    // Entry 255 repeats entry 17, so a pixel drawn from either must come back as 17.
    palette.push_back(palette[17]);
    const int32_t w = 37, h = 29;
    CRgbaBitmap image = *CRgbaBitmap::Create(w, h);
    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Every fifth pixel is random; the four after it share x / 5 and so form a run: on row
            // 2, x from 6 to 9 takes entry 14 + 1 = 15.
            const std::size_t entry = x % 5 == 0 ? random() % palette.size() : (y * 7 + x / 5) % palette.size();
            const uint32_t c = palette[entry];
            image.Set(x, y,
                      RgbaPixel{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                                static_cast<uint8_t>(random())});
            expected.push_back(static_cast<uint8_t>(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        }
    EXPECT_EQ(PaletteIndexes(image, palette), expected);
    // One pixel of a colour not in the palette, in the last row, refuses all.
    image.Set(w - 2, h - 1, RgbaPixel{1, 2, 4, 255});
    // The colour 0x010204 cannot be in the palette, since each entry there has 3 as the low digit
    // of its blue byte.
    EXPECT_TRUE(PaletteIndexes(image, palette).empty());
}

// Swapping exchanges the two palette entries and renumbers the pixels to match: for 0 and 2, the
// indexes {1, 0, 2, 1} become {1, 2, 0, 1}. Index 3 in a palette of three is refused, and the
// image stays as it was.
TEST(PaletteImage, SwappingTwoIndexesKeepsThePicture)
{
    struct Case {
        const char* name;
        uint8_t a, b;
        bool ok;
        std::vector<uint32_t> palette;
        std::vector<uint8_t> indexes;
    };
    const Case cases[] = {
        {"first two", 0, 1, true, {0xffffff, 0x000000, 0xff0000}, {0, 1, 2, 0}},
        {"first and last", 0, 2, true, {0xff0000, 0xffffff, 0x000000}, {1, 2, 0, 1}},
        {"an index with itself", 1, 1, true, {0x000000, 0xffffff, 0xff0000}, {1, 0, 2, 1}},
        {"an index beyond the palette", 0, 3, false, {0x000000, 0xffffff, 0xff0000}, {1, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        PaletteImage image{{0x000000, 0xffffff, 0xff0000}, {1, 0, 2, 1}};
        EXPECT_EQ(SwapPaletteIndexes(image, c.a, c.b), c.ok) << c.name;
        EXPECT_EQ(image.palette, c.palette) << c.name;
        EXPECT_EQ(image.indexes, c.indexes) << c.name;
        for (std::size_t i = 0; i < 4; ++i)  // every pixel keeps its colour
            EXPECT_EQ(image.palette[image.indexes[i]],
                      (std::vector<uint32_t>{0xffffff, 0x000000, 0xff0000, 0xffffff})[i])
                << c.name << " " << i;
    }
}

// Each entry turns black or white by the mean of its three bytes: 0xff0000 has 85 and becomes
// black, 0xffff00 has 170 and becomes white. The new palette has black first, so pixels are
// renumbered even when the image already had just these two colours in the other order. An empty
// palette stays empty.
TEST(PaletteImage, ReductionGivesBlackAndWhiteByLightness)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> palette;
        std::vector<uint8_t> indexes;
        std::vector<uint32_t> palette2;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"greys either side of the middle",
         {0x7f7f7f, 0x808080, 0x000000, 0xffffff},
         {0, 1, 2, 3},
         {0x000000, 0xffffff},
         {0, 1, 0, 1}},
        {"colours by the mean of their bytes",
         {0xff0000, 0xffff00, 0x0000ff, 0x00ffff},
         {3, 2, 1, 0},
         {0x000000, 0xffffff},
         {1, 0, 1, 0}},
        {"a bilevel image with white first stays as it looks",
         {0xffffff, 0x000000},
         {0, 1, 1},
         {0x000000, 0xffffff},
         {1, 0, 0}},
        {"no palette changes nothing", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        PaletteImage image{c.palette, c.indexes};
        ReducePaletteToTwoColours(image);
        EXPECT_EQ(image.palette, c.palette2) << c.name;
        EXPECT_EQ(image.indexes, c.expected) << c.name;
    }
}

// An entry exactly as light as the threshold is already white: 0xc8 is 200, so it is white at 200
// and black at 201.
TEST(PaletteImage, ReductionThresholdIsTheLightnessFromWhichEntriesAreWhite)
{
    const struct {
        int threshold;
        std::vector<uint8_t> expected;
    } cases[] = {{128, {0, 0, 1, 1}}, {64, {0, 1, 1, 1}}, {200, {0, 0, 0, 1}}, {201, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        PaletteImage image{{0x101010, 0x404040, 0x808080, 0xc8c8c8}, {0, 1, 2, 3}};
        ReducePaletteToTwoColours(image, c.threshold);
        EXPECT_EQ(image.indexes, c.expected) << c.threshold;
    }
}

TEST(PaletteImage, ThresholdAndMeanOfTrueColourBitmaps)
{
    std::optional<CRgbaBitmap> b = CRgbaBitmap::Create(4, 1);
    ASSERT_TRUE(b);
    const uint8_t greys[] = {0, 100, 150, 255};
    for (int x = 0; x < 4; ++x)
        b->Set(x, 0, RgbaPixel{greys[x], greys[x], greys[x], 255});
    EXPECT_DOUBLE_EQ(MeanGreyLevel(*b), (0 + 100 + 150 + 255) / 4.0);
    const PaletteImage two = ThresholdToTwoColours(*b, 128);
    EXPECT_EQ(two.palette, (std::vector<uint32_t>{0x000000, 0xffffff}));
    EXPECT_EQ(two.indexes, (std::vector<uint8_t>{0, 0, 1, 1}));
}

TEST(PaletteImage, AreaResamplingAveragesTheCoveredPixels)
{
    std::optional<CRgbaBitmap> b = CRgbaBitmap::Create(4, 2);
    ASSERT_TRUE(b);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // A checkerboard of 0 and 200, so any block of 2 by 2 averages to 100.
            const uint8_t v = (x + y) % 2 ? 200 : 0;
            b->Set(x, y, RgbaPixel{v, v, v, 255});
        }
    const std::optional<CRgbaBitmap> half = ResampleArea(*b, 2, 1);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->Width(), 2);
    EXPECT_EQ(half->At(0, 0), (RgbaPixel{100, 100, 100, 255}));
    EXPECT_EQ(half->At(1, 0), (RgbaPixel{100, 100, 100, 255}));
    // A third of the width: each target pixel covers 4/3 source pixels.
    const std::optional<CRgbaBitmap> odd = ResampleArea(*b, 3, 2);
    ASSERT_TRUE(odd);
    // The first target pixel covers source pixel 0, which is black, and a third of pixel 1, which
    // is 200: (200 / 3) / (4 / 3) = 50.
    EXPECT_EQ(odd->At(0, 0).r, static_cast<uint8_t>(std::lround(200.0 * (1.0 / 3) / (4.0 / 3))));
    // A target without width gives no bitmap.
    EXPECT_FALSE(ResampleArea(*b, 0, 1));
}

// Single pixels of the flat colour may land on a palette entry that is a little off, but the mean
// over all 4096 must stay within 4 levels in each channel.
TEST(PaletteImage, EightBitsKeepTheMeanColourOfAnArea)
{
    std::optional<CRgbaBitmap> b = CRgbaBitmap::Create(64, 64);
    ASSERT_TRUE(b);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b->Set(x, y, RgbaPixel{90, 140, 200, 255});
    const PaletteImage eight = ReduceToEightBits(*b);
    ASSERT_EQ(eight.palette.size(), 256u);
    double r = 0, g = 0, bl = 0;
    // Summing over the pixels, not the palette, weights each entry by how often it is used.
    for (uint8_t i : eight.indexes) {
        r += (eight.palette[i] >> 16) & 0xff;
        g += (eight.palette[i] >> 8) & 0xff;
        bl += eight.palette[i] & 0xff;
    }
    const double n = static_cast<double>(eight.indexes.size());
    // The diffused error keeps the area's mean within a few levels.
    EXPECT_NEAR(r / n, 90, 4);
    EXPECT_NEAR(g / n, 140, 4);
    EXPECT_NEAR(bl / n, 200, 4);
}
