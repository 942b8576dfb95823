/*
 * Holds what the format decoders share: the size check to make before allocating, the grey colour
 * table, and the dispatch from a format value to its decoder. Nothing here keeps state, and
 * failures come back as values: an error text, an empty table or a failed DecodedImage.
 */
#include "platform/image/ImageDecoders.h"

// An empty string means the size is accepted. pixelsPerByte must not be 0, since it is a divisor.
std::string CheckPixelBudget(std::string_view format, uint64_t width, uint64_t height, uint64_t inputBytes,
                             uint64_t pixelsPerByte)
{
    const std::string name(format);
    if (width == 0 || height == 0)
        return name + ": the image has no pixels";
    // Both sides fit in 32 bits wherever this is called, so the product cannot overflow.
    const uint64_t pixels = width * height;
    if (pixels > kMaxBitmapPixels)
        return name + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
    // The division rounds down, so the limit is slightly generous: at 8192 pixels per byte, 100
    // bytes allow 827391 pixels and refuse 827392. Dividing also avoids a product of inputBytes
    // that could overflow.
    if (pixels / pixelsPerByte > inputBytes)
        return name + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot come from " +
               std::to_string(inputBytes) + " bytes";
    return {};
}

// The caller's format is taken as given; the bytes are not sniffed here. A value outside the
// enumerators also ends at the failure below.
DecodedImage DecodeImage(std::span<const uint8_t> bytes, ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return DecodeBmp(bytes);
    case ImageFormat::Gif: return DecodeGif(bytes);
    case ImageFormat::Jpeg: return DecodeJpeg(bytes);
    case ImageFormat::Png: return DecodePng(bytes);
    case ImageFormat::Tiff: return DecodeTiff(bytes);
    case ImageFormat::Tga: return DecodeTga(bytes);
    case ImageFormat::Pcx: return DecodePcx(bytes);
    case ImageFormat::Unknown: break;
    }
    return DecodedImage::Failure("the image format is not known");
}

std::vector<uint32_t> GreyPalette(int bits)
{
    if (bits < 1 || bits > 8)
        return {};
    const uint32_t n = 1u << bits;
    std::vector<uint32_t> out(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Spreads the levels over 0 to 255 with both ends exact: 2 bits give 0, 85, 170 and 255,
        // and 8 bits give v equal to i. The range check above keeps n - 1 at 1 or more.
        const uint32_t v = i * 255 / (n - 1);
        out[i] = (v << 16) | (v << 8) | v;
    }
    return out;
}
