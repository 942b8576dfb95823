#pragma once
// Decoders of image bytes into RGBA bitmaps. Every decoder takes bytes from
// outside: it checks each size against the bytes left before it allocates, and
// bad input gives an error text and no bitmap, never a crash.

#include "platform/gdi/RenderDevice.h"
#include "platform/gdi/RgbaBitmap.h"
#include "platform/image/ImageFormat.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct DecodedImage {
    std::optional<CRgbaBitmap> bitmap;
    // The colour of pixels meant to be left out (a GIF's transparent index);
    // those pixels also have alpha 0.
    std::optional<ColorRef> transparentColor;
    std::string error;  // empty on success
    // Horizontal dots per inch the file states; 0 when it states none.
    double dpi = 0.0;
    // The colour table of a palette or grey image (0x00RRGGBB, at most 256
    // entries, every pixel's colour among them); empty for true-colour images.
    std::vector<uint32_t> palette;

    bool Ok() const { return bitmap.has_value(); }
    static DecodedImage Failure(std::string text)
    {
        DecodedImage d;
        d.error = std::move(text);
        return d;
    }
};

// Compressed formats may not claim more pixels than this many per byte of
// input: well above what real files reach, low enough that a few bytes cannot
// make a large allocation.
inline constexpr uint64_t kMaxPixelsPerInputByte = 8192;

// Empty when width x height pixels are allowed for input of that many bytes
// at that expansion; otherwise the error text, naming the format.
std::string CheckPixelBudget(std::string_view format, uint64_t width, uint64_t height, uint64_t inputBytes,
                             uint64_t pixelsPerByte = kMaxPixelsPerInputByte);

DecodedImage DecodeBmp(std::span<const uint8_t> bytes);
DecodedImage DecodeTga(std::span<const uint8_t> bytes);
DecodedImage DecodePcx(std::span<const uint8_t> bytes);
DecodedImage DecodePng(std::span<const uint8_t> bytes);
DecodedImage DecodeJpeg(std::span<const uint8_t> bytes);
DecodedImage DecodeTiff(std::span<const uint8_t> bytes);
// The first image of the file.
DecodedImage DecodeGif(std::span<const uint8_t> bytes);

// 0x00RRGGBB of a pixel.
inline uint32_t PackRgb(const RgbaPixel& p)
{
    return (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b;
}
// The table of 2 to the bits grey levels, black to white (1 to 8 bits).
std::vector<uint32_t> GreyPalette(int bits);

// By format; Unknown is an error.
DecodedImage DecodeImage(std::span<const uint8_t> bytes, ImageFormat format);
