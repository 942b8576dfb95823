// PNG through libpng's simplified reader, always to 8-bit RGBA (transparency
// chunks become alpha).

#include "platform/image/ImageDecoders.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr uint8_t kPaletteColourType = 3;
constexpr uint8_t kGreyColourType = 0;
constexpr uint8_t kUnitMetre = 1;
constexpr double kInchesPerMetre = 0.0254;

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The resolution (pHYs in pixels per metre) and the palette (PLTE of a
// palette image, the grey levels of a grey image up to 8 bits) from the
// chunks before the pixel data. The library has checked the file already;
// a chunk that does not fit ends the walk.
void ReadChunks(std::span<const uint8_t> bytes, DecodedImage& out)
{
    uint8_t depth = 0, colourType = 0xff;
    std::size_t pos = kSignatureSize;
    while (bytes.size() - pos >= 12) {
        const uint32_t length = BigEndian32(bytes.data() + pos);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + pos + 4), 4);
        if (length > bytes.size() - pos - 12 || type == "IDAT" || type == "IEND")
            break;
        const uint8_t* data = bytes.data() + pos + 8;
        if (type == "IHDR" && length >= 13) {
            depth = data[8];
            colourType = data[9];
        } else if (type == "PLTE" && colourType == kPaletteColourType) {
            out.palette.clear();
            for (uint32_t i = 0; i + 3 <= length && out.palette.size() < 256; i += 3)
                out.palette.push_back(uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2]);
        } else if (type == "pHYs" && length >= 9 && data[8] == kUnitMetre) {
            out.dpi = BigEndian32(data) * kInchesPerMetre;
        }
        pos += 12 + std::size_t{length};
    }
    if (colourType == kGreyColourType && depth <= 8)
        out.palette = GreyPalette(depth);
    // Pixel indexes beyond a short table are drawn black by the library.
    if (colourType == kPaletteColourType && !out.palette.empty())
        out.palette.resize(std::size_t{1} << std::min<uint8_t>(depth, 8), 0);
}

// Empty when every chunk up to the end mark lies within the bytes; otherwise
// the error. The library would allocate a chunk's stated length, up to 2 GB,
// before it finds the bytes missing.
std::string CheckChunkLengths(std::span<const uint8_t> bytes)
{
    std::size_t pos = kSignatureSize;
    while (bytes.size() > pos && bytes.size() - pos >= 8) {
        const uint32_t length = BigEndian32(bytes.data() + pos);
        const bool end = std::memcmp(bytes.data() + pos + 4, "IEND", 4) == 0;
        if (length > bytes.size() - pos - 8 || bytes.size() - pos - 8 - length < 4)
            return "PNG: a chunk of " + std::to_string(length) + " bytes at " + std::to_string(pos) +
                   " passes the end of the file (" + std::to_string(bytes.size()) + " bytes)";
        if (end)
            break;
        pos += 12 + std::size_t{length};
    }
    return {};
}

}  // namespace

DecodedImage DecodePng(std::span<const uint8_t> bytes)
{
    if (std::string e = CheckChunkLengths(bytes); !e.empty())
        return DecodedImage::Failure(e);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return DecodedImage::Failure(std::string("PNG: ") + image.message);
    // The pixel budget holds before the rows are allocated.
    if (std::string e = CheckPixelBudget("PNG", image.width, image.height, bytes.size()); !e.empty()) {
        png_image_free(&image);
        return DecodedImage::Failure(e);
    }
    image.format = PNG_FORMAT_RGBA;
    std::optional<CRgbaBitmap> bitmap =
        CRgbaBitmap::Create(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    if (!bitmap) {
        png_image_free(&image);
        return DecodedImage::Failure("PNG: no memory for the pixels");
    }
    if (!png_image_finish_read(&image, nullptr, bitmap->Row(0), 0, nullptr)) {
        DecodedImage failed = DecodedImage::Failure(std::string("PNG: ") + image.message);
        png_image_free(&image);
        return failed;
    }
    png_image_free(&image);
    DecodedImage out;
    out.bitmap = std::move(bitmap);
    ReadChunks(bytes, out);
    return out;
}
