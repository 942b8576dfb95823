// TIFF through libtiff from memory: the first image, in any of the layouts and
// codecs libtiff reads, to 8-bit RGBA. Palette and grey pictures of one
// sample per pixel in strips, top row first (the layout drawings store their
// rasters in), are unpacked here strip by strip, in one pass and with the
// colours libtiff's RGBA reader gives them; every other layout, and a file
// whose strips do not all read, goes through that reader.

#include "platform/image/ImageDecoders.h"
#include "platform/image/PageDecoders.h"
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

// Tiled files are opened mapped: read through the callbacks, the library
// refuses uncompressed tiles ("Invalid tile byte count"). The mapping is the
// bytes themselves, which the library only reads.
Opened OpenMemoryFile(MemoryFile& file, bool mapped = false)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return Opened{nullptr, true};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &file);
    TIFF* tif =
        TIFFClientOpenExt("memory", mapped ? "r" : "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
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

// Bytes of samples unpacked into pixels, span bytes of pixels a byte of
// samples; a known span copies as a word rather than through a call.
template <std::size_t Span>
void ExpandBytes(const uint8_t* in, uint32_t n, const uint8_t* expand, uint8_t* out)
{
    for (uint32_t i = 0; i < n; ++i, out += Span)
        std::memcpy(out, expand + std::size_t{in[i]} * Span, Span);
}

void ExpandBytes(std::size_t span, const uint8_t* in, uint32_t n, const uint8_t* expand, uint8_t* out)
{
    switch (span) {
    case 1: ExpandBytes<1>(in, n, expand, out); return;
    case 2: ExpandBytes<2>(in, n, expand, out); return;
    case 4: ExpandBytes<4>(in, n, expand, out); return;
    case 8: ExpandBytes<8>(in, n, expand, out); return;
    case 16: ExpandBytes<16>(in, n, expand, out); return;
    case 32: ExpandBytes<32>(in, n, expand, out); return;
    default:
        for (uint32_t i = 0; i < n; ++i, out += span)
            std::memcpy(out, expand + std::size_t{in[i]} * span, span);
    }
}

// The strips unpacked row by row into rows of pixels of pixelBytes bytes:
// each byte of samples goes through a table of the bytes of its pixels, the
// bytes of sample value v being valueBytes[v * pixelBytes ...]. False as
// soon as a strip does not read whole.
template <class RowOf>
bool UnpackStrips(TIFF* tif, uint32_t bits, uint32_t width, uint32_t height, std::size_t pixelBytes,
                  std::span<const uint8_t> valueBytes, RowOf rowOf)
{
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::min(rowsPerStrip, height);
    const auto rowBytes = static_cast<std::size_t>((uint64_t{width} * bits + 7) / 8);
    if (rowsPerStrip == 0 || TIFFScanlineSize64(tif) != rowBytes)
        return false;
    const uint32_t perByte = 8 / bits, mask = (1u << bits) - 1;
    const std::size_t byteSpan = std::size_t{perByte} * pixelBytes;
    std::vector<uint8_t> expand(256 * byteSpan);
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t k = 0; k < perByte; ++k)
            std::memcpy(expand.data() + b * byteSpan + k * pixelBytes,
                        valueBytes.data() + ((b >> (8 - bits * (k + 1))) & mask) * pixelBytes, pixelBytes);
    const uint32_t wholeBytes = width / perByte, rest = width % perByte;
    std::vector<uint8_t> strip(rowBytes * rowsPerStrip);
    for (uint32_t row = 0; row < height; row += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - row);
        const auto wanted = static_cast<tmsize_t>(rowBytes * rows);
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), strip.data(), wanted) != wanted)
            return false;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* in = strip.data() + r * rowBytes;
            uint8_t* out = rowOf(row + r);
            ExpandBytes(byteSpan, in, wholeBytes, expand.data(), out);
            out += std::size_t{wholeBytes} * byteSpan;
            if (rest != 0)
                std::memcpy(out, expand.data() + in[wholeBytes] * byteSpan, std::size_t{rest} * pixelBytes);
        }
    }
    return true;
}

// The strips unpacked into the bitmap, with the colours of the layout.
bool ReadIndexedStrips(TIFF* tif, const IndexedStrips& layout, uint32_t width, uint32_t height, CRgbaBitmap& bitmap)
{
    std::array<uint8_t, 256 * 4> colours{};
    for (std::size_t v = 0; v < layout.colours.size(); ++v) {
        const RgbaPixel& p = layout.colours[v];
        colours[v * 4] = p.r;
        colours[v * 4 + 1] = p.g;
        colours[v * 4 + 2] = p.b;
        colours[v * 4 + 3] = p.a;
    }
    return UnpackStrips(tif, layout.bits, width, height, 4, colours,
                        [&bitmap](uint32_t y) { return bitmap.Row(static_cast<int32_t>(y)); });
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
    if (TIFFIsTiled(tif)) {
        TIFFClose(tif);
        file.pos = 0;
        tif = OpenMemoryFile(file, true).tif;
        if (tif == nullptr)
            return fail("the file cannot be opened");
    }
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
        TIFFClose(tif);
        return fail(message);
    }
    // Every pixel is written by the reader that succeeds.
    std::optional<CRgbaBitmap> bitmap =
        CRgbaBitmap::CreateForWriting(static_cast<int32_t>(width), static_cast<int32_t>(height));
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

DecodedPage DecodeTiffPage(std::span<const uint8_t> bytes)
{
    // Palette and grey pictures in strips go straight from their samples to
    // palette indexes; every other file, and one whose strips do not all
    // read, is decoded to RGBA and its indexes found from the colours.
    std::vector<uint32_t> palette = ReadTiffPalette(bytes);
    if (!palette.empty() && palette.size() <= 256) {
        MemoryFile file{bytes, 0, {}};
        TIFF* tif = OpenMemoryFile(file).tif;
        if (tif != nullptr) {
            uint32_t width = 0, height = 0;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
            char message[1024] = {};
            IndexedStrips layout;
            bool indexable =
                CheckPixelBudget("TIFF", width, height, bytes.size()).empty() && TIFFRGBAImageOK(tif, message);
            if (indexable) {
                const std::optional<IndexedStrips> strips = IndexedStripLayout(tif);
                indexable = strips.has_value();
                if (indexable)
                    layout = *strips;
            }
            // Each sample value's index: the first entry of its colour, as
            // the indexes of the decoded colours would be.
            std::array<uint8_t, 256> toIndex{};
            for (uint32_t v = 0; indexable && v < (1u << layout.bits); ++v) {
                const uint32_t colour = PackRgb(layout.colours[v]);
                const auto at = std::find(palette.begin(), palette.end(), colour);
                indexable = at != palette.end();
                if (indexable)
                    toIndex[v] = static_cast<uint8_t>(at - palette.begin());
            }
            PageIndexes indexes;
            bool read = false;
            if (indexable) {
                indexes.resize(static_cast<std::size_t>(width) * height);
                read = UnpackStrips(tif, layout.bits, width, height, 1, toIndex, [&indexes, width](uint32_t y) {
                    return indexes.data() + static_cast<std::size_t>(y) * width;
                });
            }
            TIFFClose(tif);
            if (read) {
                DecodedPage out;
                out.indexed = CRasterPage::Indexed(static_cast<int32_t>(width), static_cast<int32_t>(height), palette,
                                                   std::move(indexes));
                if (out.indexed) {
                    out.palette = std::move(palette);
                    out.dpi = ReadTiffDpi(bytes);
                    return out;
                }
            }
        }
    }
    return PageFromImage(DecodeTiff(bytes));
}
