/*
 * Checks the header, colour table, channel masks and serialized info block that CreateDibSection
 * and CreateDibSectionWithColors build for each depth, and the 256-entry default palette that
 * eight-bit sections copy. In the cases here the info block is the 40-byte header followed by four
 * bytes per table entry or per mask. A refused request gives a result that tests false.
 */
#include "platform/gdi/DibSection.h"

#include <gtest/gtest.h>

#include <array>

TEST(DibSection, TwentyFourBitsHaveNoTable)
{
    const auto dib = CreateDibSection(10, 10, 24);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->header.biSize, 40u);
    EXPECT_EQ(dib->header.biCompression, BI_RGB);
    EXPECT_EQ(dib->header.biPlanes, 1);
    EXPECT_EQ(dib->header.biClrUsed, 0u);
    EXPECT_TRUE(dib->colors.empty());
    EXPECT_EQ(dib->InfoBlockSize(), 40u);
    EXPECT_EQ(dib->InfoBlock().size(), 40u);
    EXPECT_FALSE(dib->IsTopDown());
    EXPECT_EQ(dib->Stride(), 32u);  // 30 bytes padded to 4
    // Ten rows of the padded 32 bytes, so the pixel buffer includes the row padding.
    EXPECT_EQ(dib->bits.size(), 320u);
}

TEST(DibSection, EightBitsTopDownCarryTheDefaultPalette)
{
    // A negative height asks for the top row first. Height() still gives the positive row count,
    // so the direction is told by IsTopDown() alone.
    const auto dib = CreateDibSection(10, -10, 8);
    ASSERT_TRUE(dib);
    EXPECT_TRUE(dib->IsTopDown());
    EXPECT_EQ(dib->Height(), 10);
    EXPECT_EQ(dib->header.biClrUsed, 256u);
    const auto palette = CreateDefaultPalette();
    ASSERT_TRUE(palette);
    ASSERT_EQ(dib->colors.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        const PaletteEntry& e = palette->entries[i];
        // The palette holds red first and the colour table blue first, so the channels are swapped
        // on the way and the fourth byte is 0.
        EXPECT_EQ(dib->colors[i], (RgbQuad{e.blue, e.green, e.red, 0})) << i;
    }
    const std::vector<uint8_t> block = dib->InfoBlock();
    // The table starts at byte 40 with four bytes per entry, so entry 10 begins at 40 + 10 * 4 =
    // 80.
    ASSERT_EQ(block.size(), 40u + 1024u);
    // Entry 10 in the file's blue, green, red order.
    EXPECT_EQ(block[40 + 40], 212);
    EXPECT_EQ(block[40 + 41], 240);
    EXPECT_EQ(block[40 + 42], 255);
}

TEST(DibSection, TablesMasksAndUsedColoursByDepth)
{
    struct Case {
        int bits;
        uint32_t compression;
        std::size_t table;
        // Differs from the table size on purpose: depths 1, 2 and 7 carry a table yet leave
        // biClrUsed at 0.
        uint32_t used;
        std::size_t block;
        std::array<uint32_t, 3> masks;
    };
    // The block follows from the table or the masks: 7 bits give 40 + 128 * 4 = 552, and 16 bits
    // give 40 + 3 * 4 = 52.
    const Case cases[] = {
        {1, BI_RGB, 2, 0, 48, {}},
        {2, BI_RGB, 4, 0, 56, {}},
        {4, BI_RGB, 16, 16, 104, {}},
        {7, BI_RGB, 128, 0, 552, {}},
        {16, BI_BITFIELDS, 0, 0, 52, {0x7C00, 0x03E0, 0x001F}},
        {32, BI_BITFIELDS, 0, 0, 52, {0xFF0000, 0xFF00, 0xFF}},
    };
    for (const Case& c : cases) {
        const auto dib = CreateDibSection(3, 2, c.bits);
        ASSERT_TRUE(dib) << c.bits;
        EXPECT_EQ(dib->header.biCompression, c.compression) << c.bits;
        EXPECT_EQ(dib->colors.size(), c.table) << c.bits;
        EXPECT_EQ(dib->header.biClrUsed, c.used) << c.bits;
        EXPECT_EQ(dib->InfoBlockSize(), c.block) << c.bits;
        EXPECT_EQ(dib->InfoBlock().size(), c.block) << c.bits;
        EXPECT_EQ(dib->masks, c.masks) << c.bits;
    }
    const auto mono = CreateDibSection(3, 2, 1);
    EXPECT_EQ(mono->colors[1], (RgbQuad{255, 255, 255, 0}));
    const auto four = CreateDibSection(3, 2, 4);
    EXPECT_EQ(four->colors[1], (RgbQuad{128, 0, 0, 0}));  // (0, 0, 128) is dark blue
    EXPECT_EQ(four->colors[12], (RgbQuad{0, 0, 255, 0}));
}

TEST(DibSection, CallersTableAndRefusedSections)
{
    std::vector<RgbQuad> table(256);
    // Blue rises while green falls, so an entry copied from the wrong index would show.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = RgbQuad{uint8_t(i), uint8_t(255 - i), 7, 99};
    const auto eight = CreateDibSectionWithColors(4, 4, 8, table);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->colors[3], (RgbQuad{3, 252, 7, 0}));  // reserved written as 0
    // One bit takes just the first two of the 256 entries offered.
    const auto mono = CreateDibSectionWithColors(4, 4, 1, table);
    ASSERT_EQ(mono->colors.size(), 2u);
    EXPECT_EQ(mono->colors[1], (RgbQuad{1, 254, 7, 0}));
    // Four bits ignore the caller's table.
    const auto four = CreateDibSectionWithColors(4, 4, 4, table);
    EXPECT_EQ(four->colors, CreateDibSection(4, 4, 4)->colors);
    // A table too short for the depth is refused.
    EXPECT_FALSE(CreateDibSectionWithColors(4, 4, 8, std::span<const RgbQuad>(table.data(), 255)));
    EXPECT_FALSE(CreateDibSectionWithColors(4, 4, 1, std::span<const RgbQuad>(table.data(), 1)));

    EXPECT_FALSE(CreateDibSection(0, 10, 24));
    EXPECT_FALSE(CreateDibSection(10, 0, 24));
    EXPECT_FALSE(CreateDibSection(10, 10, 12));
    EXPECT_FALSE(CreateDibSection(10, 10, 0));
    // The product is 10,000,000,000, which does not fit in 32 bits.
    EXPECT_FALSE(CreateDibSection(100000, 100000, 32));  // more pixels than a section may take
}

TEST(DefaultPalette, EntriesOfEveryBand)
{
    const auto p = CreateDefaultPalette();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->version, 0x300);
    EXPECT_EQ(p->numEntries, 256);
    struct Case {
        int index;
        PaletteEntry rgb;
    };
    // Indices 0, 9, 246, 247 and 255 are among the twenty static Windows colours at the two ends;
    // the others sample the shades between them.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},         {9, {166, 202, 240, 0}},   {10, {255, 240, 212, 0}},  {21, {80, 50, 0, 0}},
        {40, {254, 0, 0, 0}},      {45, {80, 0, 0, 0}},       {226, {242, 242, 242, 0}}, {245, {14, 14, 14, 0}},
        {246, {255, 251, 240, 0}}, {247, {160, 160, 164, 0}}, {255, {255, 255, 255, 0}}, {15, {255, 170, 37, 0}},
        {16, {255, 170, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p->entries[c.index], c.rgb) << c.index;
    // The first shade of a half-tone hue keeps 255.
    EXPECT_EQ(p->entries[22 + 6], (PaletteEntry{255, 85, 0, 0}));
}
