#include "platform/image/PaletteImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
