#pragma once
// Device-independent bitmaps of 1 to 32 bits per pixel with a complete header
// and colour table, and the program's default 256-colour palette. A bitmap is a
// plain record that owns its pixels; creation gives null when it cannot be made.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_BITFIELDS = 3;

struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // positive: bottom-up rows
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// A colour table entry, in the order the bitmap stores it.
struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    bool operator==(const RgbQuad&) const = default;
};

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

struct LogPalette {
    uint16_t version = 0x300;
    uint16_t numEntries = 256;
    std::array<PaletteEntry, 256> entries{};
};

class CDibSection {
public:
    BitmapInfoHeader header;
    // The colour table, empty for 16, 24 and 32 bits.
    std::vector<RgbQuad> colors;
    // Red, green and blue masks of 16 and 32 bits (BI_BITFIELDS); zero otherwise.
    std::array<uint32_t, 3> masks{};
    // Rows padded to 4 bytes, bottom-up when the height is positive.
    std::vector<uint8_t> bits;

    int32_t Width() const { return header.biWidth; }
    int32_t Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
    bool IsTopDown() const { return header.biHeight < 0; }
    std::size_t Stride() const;
    // Size of the header with its table: 40, plus 4 per table entry, plus 12 for masks.
    std::size_t InfoBlockSize() const;
    // Header and table as the little-endian block that bitmap files carry.
    std::vector<uint8_t> InfoBlock() const;
};

// Sections with the program's colour tables. Null for a width that is not
// positive, a zero height, a bit count other than 1 to 8, 16, 24 or 32, or
// pixels that cannot be allocated.
std::unique_ptr<CDibSection> CreateDibSection(int32_t width, int32_t height, int32_t bitsPerPixel);
// The same with the caller's table for 1 bit (2 entries) and 8 bits (256
// entries); null when the table is shorter. Other depths ignore it.
std::unique_ptr<CDibSection> CreateDibSectionWithColors(int32_t width, int32_t height, int32_t bitsPerPixel,
                                                        std::span<const RgbQuad> colors);
// The default 256-colour palette; null when it cannot be allocated.
std::unique_ptr<LogPalette> CreateDefaultPalette();
