/*
 * Builds bitmap records in memory, and the default 256-colour palette. Both public creators for
 * bitmaps go through Create, which checks size and depth, fills the header, picks a colour table
 * or channel masks by depth, and allocates the zeroed pixels last. The palette also supplies the
 * table of 8-bit bitmaps made without a caller's table. InfoBlock serialises header and table, and
 * InfoBlockSize has to branch on depth and compression in the same way to agree with it.
 */
#include "platform/gdi/DibSection.h"

#include <new>

namespace {

// Largest pixel block a section may take, as the screen driver would refuse more.
constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 31;

// Rows are red, green, blue; Create swaps them into the blue-first order of RgbQuad. The row
// number is the 4-bit pixel value, so reordering rows recolours existing pixels.
constexpr std::array<std::array<uint8_t, 3>, 16> kSixteenColours = {{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

constexpr std::array<std::array<uint8_t, 3>, 10> kFirstStatic = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {192, 220, 192},
    {166, 202, 240},
}};

constexpr std::array<std::array<uint8_t, 3>, 10> kLastStatic = {{
    {255, 251, 240},
    {160, 160, 164},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Each hue yields 12 palette entries, so 18 hues fill 216. Components may only be 0, 85, 170 or
// 255, because Tint and Shade switch on those values and treat any other as 0.
constexpr std::array<std::array<uint8_t, 3>, 18> kHues = {{
    {255, 170, 0},
    {255, 85, 0},
    {255, 0, 0},
    {255, 0, 85},
    {255, 0, 170},
    {255, 0, 255},
    {170, 0, 255},
    {85, 0, 255},
    {0, 0, 255},
    {0, 85, 255},
    {0, 170, 255},
    {0, 255, 255},
    {0, 255, 170},
    {0, 255, 85},
    {0, 255, 0},
    {85, 255, 0},
    {170, 255, 0},
    {255, 255, 0},
}};

// Lightens one component; t runs from 0 (lightest) to 5. A component of 0 goes from 212 down to
// 37, 85 from 227 to 87 and 170 from 240 to 170, while 255 stays.
int Tint(int v, int t)
{
    switch (v) {
    case 255: return 255;
    case 170: return 170 + 14 * (5 - t);
    case 85: return 87 + 28 * (5 - t);
    default: return 37 + 35 * (5 - t);
    }
}

// Darkens one component; s runs from 0 (the hue itself) to 5. At s = 5, 255 has become 80, 170 has
// become 50 and 85 has become 25.
int Shade(int v, int s)
{
    switch (v) {
    case 255: return 255 - 35 * s;
    case 170: return 170 - 24 * s;
    case 85: return 85 - 12 * s;
    default: return 0;
    }
}

PaletteEntry Entry(int r, int g, int b)
{
    return PaletteEntry{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

bool ValidDepth(int32_t bits)
{
    return (bits >= 1 && bits <= 8) || bits == 16 || bits == 24 || bits == 32;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::unique_ptr<CDibSection> Create(int32_t width, int32_t height, int32_t bits, std::span<const RgbQuad> caller,
                                    bool withCallerTable)
{
    if (width <= 0 || height == 0 || !ValidDepth(bits))
        return nullptr;
    // Checked up front, since the copies below take 2 or 256 entries without looking at the size
    // again.
    if (withCallerTable && ((bits == 1 && caller.size() < 2) || (bits == 8 && caller.size() < 256)))
        return nullptr;
    // Widened before the negation, because -2^31 has no positive int32_t counterpart.
    const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    // Bits per row rounded up to whole 32-bit words, in bytes: 5 pixels of 24 bits are 120 bits,
    // (120 + 31) / 32 = 4 words, 16 bytes. Even the largest width and height keep stride * rows
    // within 64 bits.
    const uint64_t stride = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
    // The smallest stride is 4, so more than 2^29 rows never pass, and the negation in Height()
    // stays in range.
    if (stride * rows > kMaxPixelBytes)
        return nullptr;

    std::unique_ptr<CDibSection> dib(new (std::nothrow) CDibSection);
    if (!dib)
        return nullptr;
    BitmapInfoHeader& h = dib->header;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biCompression = (bits == 16 || bits == 32) ? BI_BITFIELDS : BI_RGB;

    switch (bits) {
    case 1:
        if (withCallerTable)
            dib->colors.assign(caller.begin(), caller.begin() + 2);
        else
            dib->colors = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
        break;
    case 4:
        for (const auto& c : kSixteenColours)
            dib->colors.push_back(RgbQuad{c[2], c[1], c[0], 0});
        h.biClrUsed = 16;
        break;
    case 8:
        if (withCallerTable) {
            dib->colors.assign(caller.begin(), caller.begin() + 256);
        } else {
            const std::unique_ptr<LogPalette> palette = CreateDefaultPalette();
            if (!palette)
                return nullptr;
            for (const PaletteEntry& e : palette->entries)
                dib->colors.push_back(RgbQuad{e.blue, e.green, e.red, 0});
        }
        h.biClrUsed = 256;
        break;
    case 16: dib->masks = {0x7C00, 0x03E0, 0x001F}; break;
    case 32: dib->masks = {0xFF0000, 0xFF00, 0xFF}; break;
    case 24: break;
    default:  // 2, 3, 5, 6, 7 bits: a table of black entries
        dib->colors.assign(std::size_t{1} << bits, RgbQuad{});
        break;
    }
    for (RgbQuad& c : dib->colors)
        c.reserved = 0;

    try {
        dib->bits.assign(static_cast<std::size_t>(stride * rows), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return dib;
}

}  // namespace

std::size_t CDibSection::Stride() const
{
    return (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
}

// Gives 40 + 4 * 256 = 1064 bytes for 8 bits, 52 for 16 or 32 bits with masks and 40 for 24 bits.
std::size_t CDibSection::InfoBlockSize() const
{
    std::size_t size = header.biSize;
    if (header.biBitCount <= 8)
        size += 4 * (std::size_t{1} << header.biBitCount);
    else if (header.biCompression == BI_BITFIELDS)
        size += 12;
    return size;
}

std::vector<uint8_t> CDibSection::InfoBlock() const
{
    std::vector<uint8_t> out;
    out.reserve(InfoBlockSize());
    PutU32(out, header.biSize);
    PutU32(out, static_cast<uint32_t>(header.biWidth));
    PutU32(out, static_cast<uint32_t>(header.biHeight));
    PutU16(out, header.biPlanes);
    PutU16(out, header.biBitCount);
    PutU32(out, header.biCompression);
    PutU32(out, header.biSizeImage);
    PutU32(out, static_cast<uint32_t>(header.biXPelsPerMeter));
    PutU32(out, static_cast<uint32_t>(header.biYPelsPerMeter));
    PutU32(out, header.biClrUsed);
    PutU32(out, header.biClrImportant);
    if (header.biBitCount <= 8) {
        // A table shorter than the depth's (4 bits: always 16) is padded with black.
        const std::size_t n = std::size_t{1} << header.biBitCount;
        for (std::size_t i = 0; i < n; ++i) {
            const RgbQuad c = i < colors.size() ? colors[i] : RgbQuad{};
            out.insert(out.end(), {c.blue, c.green, c.red, 0});
        }
    } else if (header.biCompression == BI_BITFIELDS) {
        for (uint32_t m : masks)
            PutU32(out, m);
    }
    return out;
}

std::unique_ptr<CDibSection> CreateDibSection(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    return Create(width, height, bitsPerPixel, {}, false);
}

std::unique_ptr<CDibSection> CreateDibSectionWithColors(int32_t width, int32_t height, int32_t bitsPerPixel,
                                                        std::span<const RgbQuad> colors)
{
    return Create(width, height, bitsPerPixel, colors, true);
}

// Fills the entries with one running index: 10 + 18 * 12 + 20 + 10 = 256, exactly the array's
// size. Changing a table's length or a loop bound without balancing another would write past the
// array or leave black entries.
std::unique_ptr<LogPalette> CreateDefaultPalette()
{
    std::unique_ptr<LogPalette> palette(new (std::nothrow) LogPalette);
    if (!palette)
        return nullptr;
    auto& e = palette->entries;
    std::size_t n = 0;
    for (const auto& c : kFirstStatic)
        e[n++] = Entry(c[0], c[1], c[2]);
    for (const auto& hue : kHues) {
        bool primary = true;  // only 0 and 255 in the full colour
        for (uint8_t v : hue)
            primary = primary && (v == 0 || v == 255);
        for (int t = 0; t < 6; ++t)
            e[n++] = Entry(Tint(hue[0], t), Tint(hue[1], t), Tint(hue[2], t));
        for (int s = 0; s < 6; ++s) {
            std::array<int, 3> v{};
            // Shade 0 of a pure hue would repeat an entry of kLastStatic, so 254 replaces 255:
            // {255, 0, 0} becomes {254, 0, 0}.
            for (int k = 0; k < 3; ++k)
                v[k] = (s == 0 && primary && hue[k] == 255) ? 254 : Shade(hue[k], s);
            e[n++] = Entry(v[0], v[1], v[2]);
        }
    }
    for (int k = 0; k < 20; ++k) {
        const int g = 242 - 12 * k;
        e[n++] = Entry(g, g, g);
    }
    for (const auto& c : kLastStatic)
        e[n++] = Entry(c[0], c[1], c[2]);
    return palette;
}
