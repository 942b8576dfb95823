// TIFF through libtiff from memory: the first image, in any of the layouts and
// codecs libtiff reads, to 8-bit RGBA.

#include "platform/image/ImageDecoders.h"
#include "platform/image/TiffEncoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

}  // namespace

DecodedImage DecodeTiff(std::span<const uint8_t> bytes)
{
    MemoryFile file{bytes, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return DecodedImage::Failure("TIFF: no memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &file);
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    const auto fail = [&](const std::string& fallback) {
        return DecodedImage::Failure("TIFF: " + (file.error.empty() ? fallback : file.error));
    };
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
    std::vector<uint32_t> raster;
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!bitmap) {
        TIFFClose(tif);
        return DecodedImage::Failure("TIFF: no memory for the pixels");
    }
    raster.resize(static_cast<std::size_t>(width) * height);
    const int ok = TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok)
        return fail("the pixels cannot be read");
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* dst = bitmap->Row(static_cast<int32_t>(y));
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
    DecodedImage out;
    out.bitmap = std::move(bitmap);
    out.dpi = ReadTiffDpi(bytes);
    out.palette = ReadTiffPalette(bytes);
    return out;
}
