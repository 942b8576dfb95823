// A TIFF writer of our own for the one layout we store (the raster images of
// drawings), and the resolution read through libtiff.

#include "platform/image/TiffEncoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double kDefaultDpi = 72.0;
// Resolutions are stored as a fraction over this denominator.
constexpr uint32_t kResolutionDenominator = 100;

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

class Writer {
public:
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void Put(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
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

std::vector<uint8_t> EncodeTiff(const CRgbaBitmap& bitmap, double dpi)
{
    if (bitmap.IsEmpty())
        return {};
    const auto w = static_cast<uint32_t>(bitmap.Width());
    const auto h = static_cast<uint32_t>(bitmap.Height());
    const uint32_t pixelBytes = w * h * 4;
    const uint32_t resolution = static_cast<uint32_t>(
        std::lround((dpi > 0.0 && std::isfinite(dpi) ? dpi : kDefaultDpi) * kResolutionDenominator));
    // Layout: header, pixels, bits per sample, two resolutions, the directory.
    const uint32_t pixelsAt = 8;
    const uint32_t bitsAt = pixelsAt + pixelBytes;
    const uint32_t xResAt = bitsAt + 8;
    const uint32_t yResAt = xResAt + 8;
    const uint32_t ifdAt = yResAt + 8;
    Writer t;
    t.Put("II", 2);
    t.U16(42);
    t.U32(ifdAt);
    t.Put(bitmap.Bytes().data(), pixelBytes);
    for (int i = 0; i < 4; ++i)
        t.U16(8);
    t.U32(resolution);
    t.U32(kResolutionDenominator);
    t.U32(resolution);
    t.U32(kResolutionDenominator);
    const uint16_t entries = 14;
    t.U16(entries);
    t.Entry(256, kLong, 1, w);           // image width
    t.Entry(257, kLong, 1, h);           // image length
    t.Entry(258, kShort, 4, bitsAt);     // bits per sample
    t.Entry(259, kShort, 1, 1);          // no compression
    t.Entry(262, kShort, 1, 2);          // RGB
    t.Entry(273, kLong, 1, pixelsAt);    // strip offset
    t.Entry(277, kShort, 1, 4);          // samples per pixel
    t.Entry(278, kLong, 1, h);           // rows per strip
    t.Entry(279, kLong, 1, pixelBytes);  // strip byte count
    t.Entry(282, kRational, 1, xResAt);  // x resolution
    t.Entry(283, kRational, 1, yResAt);  // y resolution
    t.Entry(284, kShort, 1, 1);          // chunky
    t.Entry(296, kShort, 1, 2);          // inches
    t.Entry(338, kShort, 1, 2);          // unassociated alpha
    t.U32(0);
    return std::move(t.out);
}

namespace {

struct Source {
    std::span<const uint8_t> bytes;
    uint64_t pos = 0;
};

tmsize_t SourceRead(thandle_t h, void* buffer, tmsize_t size)
{
    auto* s = static_cast<Source*>(h);
    if (size < 0 || s->pos >= s->bytes.size())
        return 0;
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

int Silent(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

}  // namespace

double ReadTiffDpi(std::span<const uint8_t> bytes)
{
    Source s{bytes, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFF* tif = TIFFClientOpenExt("raster", "rm", &s, SourceRead, SourceWrite, SourceSeek, SourceClose, SourceSize,
                                  nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return 0.0;
    float x = 0.0f;
    uint16_t unit = RESUNIT_INCH;
    double dpi = 0.0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 && x > 0.0f) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        dpi = unit == RESUNIT_CENTIMETER ? x * 2.54 : unit == RESUNIT_NONE ? 0.0 : x;
    }
    TIFFClose(tif);
    return dpi;
}
