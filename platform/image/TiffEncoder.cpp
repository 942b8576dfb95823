// A TIFF writer of our own for the one layout we store (the raster images of
// drawings), and the resolution read through libtiff.

#include "platform/image/TiffEncoder.h"

#include "platform/image/ImageDecoders.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Resolutions are stored as a fraction over this denominator.
constexpr uint32_t kResolutionDenominator = 100;
constexpr uint32_t kUnitNone = 1;
constexpr uint32_t kUnitInch = 2;

bool HasResolution(double dpi)
{
    // NaN fails the comparison with zero; infinity passes it and is stopped by isfinite.
    return dpi > 0.0 && std::isfinite(dpi);
}

// The stored fraction's numerator: the dots per inch, or 1:1 pixels without
// a unit when the image states no resolution.
uint32_t ResolutionNumerator(double dpi)
{
    // Rounds to hundredths: 300 dpi gives 30000 over 100, and 72.009 gives 7201 over 100. Without
    // a resolution, 1.0 gives 100 over 100, the plain ratio that goes with kUnitNone.
    return static_cast<uint32_t>(std::lround((HasResolution(dpi) ? dpi : 1.0) * kResolutionDenominator));
}

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// Appends to one growing buffer and adds no alignment of its own. The encoders compute every
// offset before writing, so the bytes put must match those sums in size and order. Numbers are
// copied as they lie in memory, which agrees with the II byte-order mark on a little-endian host.
class Writer {
public:
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void Put(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // Writes one 12-byte directory entry: tag, type, count and a four-byte value field. A single
    // short fills the first two bytes of that field and zeros the rest; otherwise the field takes
    // a long, or the offset of data too big for it, such as a resolution or the colour map.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        U16(tag);
        U16(type);
        U32(count);
        if (type == kShort && count == 1) {
            U16(static_cast<uint16_t>(value));
            U16(0);
        } else {
            U32(value);
        }
    }
    std::vector<uint8_t> out;
};

}  // namespace

namespace {

// One strip of direct colour: 4 samples (RGBA, unassociated alpha) or 3 (RGB,
// the alpha dropped).
std::vector<uint8_t> EncodeDirectTiff(const CRgbaBitmap& bitmap, double dpi, uint16_t samples)
{
    if (bitmap.IsEmpty())
        return {};
    const bool alpha = samples == 4;
    const auto w = static_cast<uint32_t>(bitmap.Width());
    const auto h = static_cast<uint32_t>(bitmap.Height());
    const uint32_t pixelBytes = w * h * samples;
    const uint32_t resolution = ResolutionNumerator(dpi);
    // Layout: header, pixels (padded to a word), bits per sample (four words),
    // two resolutions, the directory.
    const uint32_t pixelsAt = 8;
    // The odd byte keeps what follows on an even offset. A 3 by 1 RGB picture has 9 pixel bytes,
    // so the bits start at 8 + 9 + 1 = 18, the resolutions at 26 and 34, and the directory at 42.
    const uint32_t bitsAt = pixelsAt + pixelBytes + (pixelBytes & 1);
    const uint32_t xResAt = bitsAt + 8;
    const uint32_t yResAt = xResAt + 8;
    const uint32_t ifdAt = yResAt + 8;
    Writer t;
    t.Put("II", 2);
    t.U16(42);
    t.U32(ifdAt);
    // RGBA goes out in one copy, since the bitmap already holds its samples in file order; RGB
    // takes the first three of each four bytes.
    if (alpha) {
        t.Put(bitmap.Bytes().data(), pixelBytes);
    } else {
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = bitmap.Row(static_cast<int32_t>(y));
            for (uint32_t x = 0; x < w; ++x)
                t.Put(row + x * 4, 3);
        }
    }
    if (pixelBytes & 1)
        t.Put("", 1);
    // Four words are written even for RGB, because xResAt counts on 8 bytes here. The fourth is
    // then 0 and lies outside the count of 3 given in the directory.
    for (uint16_t i = 0; i < 4; ++i)
        t.U16(i < samples ? 8 : 0);
    t.U32(resolution);
    t.U32(kResolutionDenominator);
    t.U32(resolution);
    t.U32(kResolutionDenominator);
    // Must equal the number of Entry calls below, the extra-samples entry making the fourteenth.
    // TIFF wants entries in ascending tag order, so a new one goes in at its place, not at the
    // end.
    const uint16_t entries = alpha ? 14 : 13;
    t.U16(entries);
    t.Entry(256, kLong, 1, w);              // image width
    t.Entry(257, kLong, 1, h);              // image length
    t.Entry(258, kShort, samples, bitsAt);  // bits per sample
    t.Entry(259, kShort, 1, 1);             // no compression
    t.Entry(262, kShort, 1, 2);             // RGB
    t.Entry(273, kLong, 1, pixelsAt);       // strip offset
    t.Entry(277, kShort, 1, samples);       // samples per pixel
    t.Entry(278, kLong, 1, h);              // rows per strip
    t.Entry(279, kLong, 1, pixelBytes);     // strip byte count
    t.Entry(282, kRational, 1, xResAt);     // x resolution
    t.Entry(283, kRational, 1, yResAt);     // y resolution
    t.Entry(284, kShort, 1, 1);             // chunky
    t.Entry(296, kShort, 1, HasResolution(dpi) ? kUnitInch : kUnitNone);
    if (alpha)
        t.Entry(338, kShort, 1, 2);  // unassociated alpha
    // A next-directory offset of zero ends the chain: the file holds one image.
    t.U32(0);
    return std::move(t.out);
}

}  // namespace

std::vector<uint8_t> EncodeTiff(const CRgbaBitmap& bitmap, double dpi)
{
    return EncodeDirectTiff(bitmap, dpi, 4);
}

std::vector<uint8_t> EncodeRgbTiff(const CRgbaBitmap& bitmap, double dpi)
{
    return EncodeDirectTiff(bitmap, dpi, 3);
}

std::vector<uint8_t> EncodePaletteTiff(std::span<const uint8_t> indexes, int32_t width, int32_t height,
                                       const std::vector<uint32_t>& palette, double dpi)
{
    // The sign checks come first, so the casts in the size comparison only see positive numbers.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
        indexes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    // Two colours go as a bilevel image, more as 8 bits per pixel.
    const uint32_t bits = palette.size() <= 2 ? 1 : 8;
    // The colour map's length follows from the bits, not from the palette: 2 or 256 entries a
    // channel.
    const uint32_t entries = 1u << bits;
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    // Bilevel rows end on a byte boundary: 10 pixels take (10 + 7) / 8 = 2 bytes.
    const uint32_t rowBytes = bits == 1 ? (w + 7) / 8 : w;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(rowBytes) * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t v = indexes[static_cast<std::size_t>(y) * w + x];
            if (bits == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row.
                // The buffer starts zeroed, so only ones are written and the spare bits at a row's
                // end stay 0.
                if (v & 1)
                    pixels[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                pixels[y * rowBytes + x] = v;
            }
        }
    const auto pixelBytes = static_cast<uint32_t>(pixels.size());
    const uint32_t resolution = ResolutionNumerator(dpi);
    const uint32_t pixelsAt = 8;
    const uint32_t mapAt = pixelsAt + pixelBytes + (pixelBytes & 1);
    // Three channels of 16-bit entries: 12 bytes for a bilevel image, 1536 for 8 bits.
    const uint32_t xResAt = mapAt + 3 * entries * 2;
    const uint32_t yResAt = xResAt + 8;
    const uint32_t ifdAt = yResAt + 8;
    Writer t;
    t.Put("II", 2);
    t.U16(42);
    t.U32(ifdAt);
    t.Put(pixels.data(), pixelBytes);
    if (pixelBytes & 1)
        t.Put("", 1);
    // The map is stored by channel, all reds, then all greens, then all blues; the shift is 16, 8
    // and 0 in turn. Entries beyond the palette are black.
    for (int channel = 0; channel < 3; ++channel)
        for (std::size_t i = 0; i < entries; ++i) {
            const uint32_t c = i < palette.size() ? palette[i] : 0;
            const uint32_t v = (c >> (16 - 8 * channel)) & 0xff;
            // Widens 8 bits to 16 by repeating the byte: 0x80 becomes 0x8080 and 255 becomes
            // 65535. ReadTiffPalette gets the same value back from the high byte.
            t.U16(static_cast<uint16_t>(v * 257));
        }
    t.U32(resolution);
    t.U32(kResolutionDenominator);
    t.U32(resolution);
    t.U32(kResolutionDenominator);
    t.U16(13);
    t.Entry(256, kLong, 1, w);
    t.Entry(257, kLong, 1, h);
    t.Entry(258, kShort, 1, bits);
    t.Entry(259, kShort, 1, 1);
    t.Entry(262, kShort, 1, 3);  // palette
    t.Entry(273, kLong, 1, pixelsAt);
    t.Entry(277, kShort, 1, 1);
    t.Entry(278, kLong, 1, h);
    t.Entry(279, kLong, 1, pixelBytes);
    t.Entry(282, kRational, 1, xResAt);
    t.Entry(283, kRational, 1, yResAt);
    t.Entry(296, kShort, 1, HasResolution(dpi) ? kUnitInch : kUnitNone);
    t.Entry(320, kShort, 3 * entries, mapAt);  // colour map
    t.U32(0);
    return std::move(t.out);
}

namespace {

// A view of the caller's bytes with a read position. libtiff keeps a pointer to it as its handle,
// so it must outlive the TIFF opened on it.
struct Source {
    std::span<const uint8_t> bytes;
    uint64_t pos = 0;
};

tmsize_t SourceRead(thandle_t h, void* buffer, tmsize_t size)
{
    auto* s = static_cast<Source*>(h);
    if (size < 0 || s->pos >= s->bytes.size())
        return 0;
    // A request running past the end is cut short, and the smaller count tells libtiff so.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), s->bytes.size() - s->pos);
    std::memcpy(buffer, s->bytes.data() + s->pos, static_cast<std::size_t>(n));
    s->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t SourceWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SourceSeek(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<Source*>(h);
    uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->bytes.size() : 0;
    // Refuses a sum that would wrap round, leaving the position alone. A position past the end is
    // accepted, and SourceRead then returns 0.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    s->pos = base + offset;
    return s->pos;
}

int SourceClose(thandle_t)
{
    return 0;
}

toff_t SourceSize(thandle_t h)
{
    return static_cast<Source*>(h)->bytes.size();
}

// Returning 1 marks the message as handled, so libtiff does not pass it on to its global handlers.
int Silent(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

}  // namespace

namespace {

// Opens for reading, with "m" turning file mapping off, which is why the map callbacks can be
// null. The result is null when libtiff cannot open the bytes; otherwise the caller closes it.
TIFF* OpenSource(Source& s)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFF* tif = TIFFClientOpenExt("raster", "rm", &s, SourceRead, SourceWrite, SourceSeek, SourceClose, SourceSize,
                                  nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

}  // namespace

std::vector<uint32_t> ReadTiffPalette(std::span<const uint8_t> bytes)
{
    Source s{bytes, 0};
    TIFF* tif = OpenSource(s);
    if (!tif)
        return {};
    std::vector<uint32_t> out;
    uint16_t photometric = 0, bits = 0, samples = 1;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // One sample of at most 8 bits keeps the palette within 256 entries.
    const bool known = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1 &&
                       TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) == 1 && bits >= 1 && bits <= 8 &&
                       TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) == 1 && samples == 1;
    if (known && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)) {
        // Grey and bilevel images: their grey levels, from black up, whichever
        // way round the file counts them.
        out = GreyPalette(bits);
    } else if (known && photometric == PHOTOMETRIC_PALETTE &&
               TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) == 1) {
        // Entry i is the colour of sample value i. The three arrays belong to the TIFF handle, so
        // they are copied out before it is closed.
        const std::size_t n = std::size_t{1} << bits;
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = (uint32_t{static_cast<uint8_t>(red[i] >> 8)} << 16) |
                     (uint32_t{static_cast<uint8_t>(green[i] >> 8)} << 8) | static_cast<uint8_t>(blue[i] >> 8);
    }
    TIFFClose(tif);
    return out;
}

double ReadTiffDpi(std::span<const uint8_t> bytes)
{
    Source s{bytes, 0};
    TIFF* tif = OpenSource(s);
    if (!tif)
        return 0.0;
    float x = 0.0f;
    uint16_t unit = RESUNIT_INCH;
    double dpi = 0.0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 && x > 0.0f) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        // 100 dots per centimetre give 254 per inch. Without a unit the number is only an aspect
        // ratio, so it reads as 0, matching what the encoders write for an image with no
        // resolution.
        dpi = unit == RESUNIT_CENTIMETER ? x * 2.54 : unit == RESUNIT_NONE ? 0.0 : x;
    }
    TIFFClose(tif);
    return dpi;
}
