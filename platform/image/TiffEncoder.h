#pragma once
// Baseline TIFF files of RGBA bitmaps (uncompressed, one strip, straight
// alpha) with their resolution, and the resolution a TIFF file states.

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

// Empty for an empty bitmap. dpi 0 or less writes 72 dots per inch.
std::vector<uint8_t> EncodeTiff(const CRgbaBitmap& bitmap, double dpi);

// Horizontal dots per inch of the first image; 0 when the file states none
// or cannot be read.
double ReadTiffDpi(std::span<const uint8_t> bytes);
