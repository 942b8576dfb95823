// TIFF through libtiff from memory: the first image, in any of the layouts and
// codecs libtiff reads, to 8-bit RGBA. Palette and grey pictures of one
// sample per pixel in strips, top row first (the layout drawings store their
// rasters in), are unpacked here strip by strip, in one pass and with the
// colours libtiff's RGBA reader gives them; every other layout, and a file
// whose strips do not all read, goes through that reader.

#include "platform/image/ImageDecoders.h"
#include "platform/image/TiffEncoder.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Largest single block libtiff may allocate while decoding.
constexpr tmsize_t kMaxTiffAlloc = tmsize_t{1} << 28;

struct MemoryFile {
    std::span<const uint8_t> bytes;
    uint64_t pos = 0;
    std::string error;
};

tmsize_t Read(thandle_t h, void* buffer, tmsize_t size)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (size < 0 || f->pos >= f->bytes.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), f->bytes.size() - f->pos);
    std::memcpy(buffer, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t Seek(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->bytes.size();
    // Seeking past the end is allowed; reads there give nothing.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    f->pos = base + offset;
    return f->pos;
}

int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->bytes.size();
}

int Map(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->bytes.data());
    *size = f->bytes.size();
    return 1;
}

void Unmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        f->error = (module != nullptr ? std::string(module) + ": " : std::string()) + text;
    }
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct Opened {
    TIFF* tif = nullptr;
    bool noMemory = false;  // for the open's options
};

Opened OpenMemoryFile(MemoryFile& file)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return Opened{nullptr, true};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &file);
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    return Opened{tif, false};
}

// A one-sample picture in strips: its bits per sample and the colour of each
// sample value.
struct IndexedStrips {
    uint32_t bits = 0;
    std::array<RgbaPixel, 256> colours{};
};

// The layout unpacked here, with the colours the RGBA reader gives: grey
// levels spread evenly from black to white (white to black for a picture
// counting from white), and a colour map taken as 16 bits a channel unless
// all its entries fit in 8. None for any other layout.
std::optional<IndexedStrips> IndexedStripLayout(TIFF* tif)
{
    uint16_t photometric = 0, bits = 0, samples = 0, format = 0, orientation = 0, extra = 0;
    uint16_t* extraKinds = nullptr;
    if (TIFFIsTiled(tif) || TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        return std::nullopt;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraKinds);
    if (samples != 1 || extra != 0 || format != SAMPLEFORMAT_UINT || orientation != ORIENTATION_TOPLEFT ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return std::nullopt;
    IndexedStrips layout;
    layout.bits = bits;
    const uint32_t values = 1u << bits, top = values - 1;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        for (uint32_t v = 0; v < values; ++v) {
            const auto level = static_cast<uint8_t>((photometric == PHOTOMETRIC_MINISWHITE ? top - v : v) * 255 / top);
            layout.colours[v] = RgbaPixel{level, level, level, 255};
        }
        return layout;
    case PHOTOMETRIC_PALETTE: {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1)
            return std::nullopt;
        bool wide = false;
        for (uint32_t v = 0; v < values; ++v)
            wide = wide || red[v] >= 256 || green[v] >= 256 || blue[v] >= 256;
        const auto channel = [wide](uint16_t c) { return static_cast<uint8_t>(wide ? c >> 8 : c); };
        for (uint32_t v = 0; v < values; ++v)
            layout.colours[v] = RgbaPixel{channel(red[v]), channel(green[v]), channel(blue[v]), 255};
        return layout;
    }
    default: return std::nullopt;
    }
}

// The strips unpacked into the bitmap, each byte of samples through a table
// of the RGBA bytes of its pixels; false as soon as a strip does not read
// whole.
bool ReadIndexedStrips(TIFF* tif, const IndexedStrips& layout, uint32_t width, uint32_t height, CRgbaBitmap& bitmap)
{
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::min(rowsPerStrip, height);
    const auto rowBytes = static_cast<std::size_t>((uint64_t{width} * layout.bits + 7) / 8);
    if (rowsPerStrip == 0 || TIFFScanlineSize64(tif) != rowBytes)
        return false;
    const uint32_t perByte = 8 / layout.bits, mask = (1u << layout.bits) - 1;
    const std::size_t byteSpan = std::size_t{perByte} * 4;
    std::vector<uint8_t> expand(256 * byteSpan);
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t k = 0; k < perByte; ++k) {
            const RgbaPixel& p = layout.colours[(b >> (8 - layout.bits * (k + 1))) & mask];
            uint8_t* to = expand.data() + b * byteSpan + k * 4;
            to[0] = p.r;
            to[1] = p.g;
            to[2] = p.b;
            to[3] = p.a;
        }
    const uint32_t wholeBytes = width / perByte, rest = width % perByte;
    std::vector<uint8_t> strip(rowBytes * rowsPerStrip);
    for (uint32_t row = 0; row < height; row += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - row);
        const auto wanted = static_cast<tmsize_t>(rowBytes * rows);
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), strip.data(), wanted) != wanted)
            return false;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* in = strip.data() + r * rowBytes;
            uint8_t* out = bitmap.Row(static_cast<int32_t>(row + r));
            for (uint32_t i = 0; i < wholeBytes; ++i, out += byteSpan)
                std::memcpy(out, expand.data() + in[i] * byteSpan, byteSpan);
            if (rest != 0)
                std::memcpy(out, expand.data() + in[wholeBytes] * byteSpan, std::size_t{rest} * 4);
        }
    }
    return true;
}

// Through the RGBA reader: every layout it knows.
bool ReadThroughRgba(TIFF* tif, uint32_t width, uint32_t height, CRgbaBitmap& bitmap)
{
    std::vector<uint32_t> raster(static_cast<std::size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* dst = bitmap.Row(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < width; ++x, dst += 4) {
            const uint32_t v = raster[static_cast<std::size_t>(y) * width + x];
            // The library hands over alpha premultiplied; bitmaps keep it straight.
            const uint32_t a = TIFFGetA(v);
            const auto straight = [a](uint32_t c) {
                return static_cast<uint8_t>(a == 0 || a == 255 ? c : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            dst[0] = straight(TIFFGetR(v));
            dst[1] = straight(TIFFGetG(v));
            dst[2] = straight(TIFFGetB(v));
            dst[3] = static_cast<uint8_t>(a);
        }
    }
    return true;
}

}  // namespace

DecodedImage DecodeTiff(std::span<const uint8_t> bytes)
{
    MemoryFile file{bytes, 0, {}};
    Opened opened = OpenMemoryFile(file);
    if (opened.noMemory)
        return DecodedImage::Failure("TIFF: no memory");
    const auto fail = [&](const std::string& fallback) {
        return DecodedImage::Failure("TIFF: " + (file.error.empty() ? fallback : file.error));
    };
    TIFF* tif = opened.tif;
    if (tif == nullptr)
        return fail("the file cannot be opened");
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (std::string e = CheckPixelBudget("TIFF", width, height, bytes.size()); !e.empty()) {
        TIFFClose(tif);
        return DecodedImage::Failure(e);
    }
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
        TIFFClose(tif);
        return fail(message);
    }
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!bitmap) {
        TIFFClose(tif);
        return DecodedImage::Failure("TIFF: no memory for the pixels");
    }
    bool read = false;
    if (const std::optional<IndexedStrips> layout = IndexedStripLayout(tif)) {
        read = ReadIndexedStrips(tif, *layout, width, height, *bitmap);
        if (!read) {
            // The RGBA reader decides what a damaged file gives, from a fresh start.
            TIFFClose(tif);
            file.pos = 0;
            file.error.clear();
            tif = OpenMemoryFile(file).tif;
            if (tif == nullptr)
                return fail("the file cannot be opened");
        }
    }
    if (!read)
        read = ReadThroughRgba(tif, width, height, *bitmap);
    TIFFClose(tif);
    if (!read)
        return fail("the pixels cannot be read");
    DecodedImage out;
    out.bitmap = std::move(bitmap);
    out.dpi = ReadTiffDpi(bytes);
    out.palette = ReadTiffPalette(bytes);
    return out;
}
