#pragma once
// Encoders for the image tests: the image libraries' own writers for PNG, JPEG,
// TIFF and GIF, and byte builders for BMP, TGA and PCX files of chosen layouts.

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A small picture of distinct colours, alpha 255 unless withAlpha.
CRgbaBitmap TestPicture(int32_t width, int32_t height, bool withAlpha = false);
// At most 16 distinct colours, for the palette formats.
CRgbaBitmap TestPalettePicture(int32_t width, int32_t height, int colours);

Bytes EncodePng(const CRgbaBitmap& image);
Bytes EncodeJpeg(const CRgbaBitmap& image, int quality);
Bytes EncodeTiff(const CRgbaBitmap& image, bool deflate);
// Palette of the picture's colours; the colour at transparentIndex (or none for -1) is transparent.
Bytes EncodeGif(const CRgbaBitmap& image, int transparentIndex, bool interlaced);

enum class BmpLayout { Rgb24BottomUp, Rgb24TopDown, Pal8, Pal4Rle, Pal1, Bitfields32Alpha, Rgb16, Core24 };
Bytes EncodeBmp(const CRgbaBitmap& image, BmpLayout layout);

enum class TgaLayout { Rgb24, Rgba32Rle, Mapped8, Grey8Rle, Rgb24TopRight };
Bytes EncodeTga(const CRgbaBitmap& image, TgaLayout layout);

enum class PcxLayout { Pal8Rle, Rgb24Planes, Ega4Planes, Raw8 };
Bytes EncodePcx(const CRgbaBitmap& image, PcxLayout layout);

// The palette of a palette picture, in order of first appearance.
std::vector<RgbaPixel> PaletteOf(const CRgbaBitmap& image);
