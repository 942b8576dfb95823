#pragma once
// Baseline TIFF files of RGBA bitmaps (uncompressed, one strip, straight
// alpha) with their resolution, and the resolution a TIFF file states.

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

// Empty for an empty bitmap. dpi 0 or less (an image that states no
// resolution) writes square pixels without a unit, which reads back as none.
std::vector<uint8_t> EncodeTiff(const CRgbaBitmap& bitmap, double dpi);
// The same without the alpha channel: 8-bit RGB.
std::vector<uint8_t> EncodeRgbTiff(const CRgbaBitmap& bitmap, double dpi);

// An 8-bit palette image: one index per pixel, rows top-down; palette
// entries 0x00RRGGBB (at most 256). Empty when the sizes do not fit.
std::vector<uint8_t> EncodePaletteTiff(std::span<const uint8_t> indexes, int32_t width, int32_t height,
                                       const std::vector<uint32_t>& palette, double dpi);
inline std::vector<uint8_t> EncodePaletteTiff(const std::vector<uint8_t>& indexes, int32_t width, int32_t height,
                                              const std::vector<uint32_t>& palette, double dpi)
{
    return EncodePaletteTiff(std::span<const uint8_t>(indexes), width, height, palette, dpi);
}

// The colour map of a palette image (0x00RRGGBB entries, 2 to the bits per
// sample of them); empty for other images or a file that cannot be read.
std::vector<uint32_t> ReadTiffPalette(std::span<const uint8_t> bytes);

// Horizontal dots per inch of the first image; 0 when the file states none
// or cannot be read.
double ReadTiffDpi(std::span<const uint8_t> bytes);
