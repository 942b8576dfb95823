#pragma once
// Encoders for the image tests: the image libraries' own writers for PNG, JPEG,
// TIFF and GIF, and byte builders for BMP, TGA and PCX files of chosen layouts.

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A small picture of distinct colours, alpha 255 unless withAlpha.
CRgbaBitmap TestPicture(int32_t width, int32_t height, bool withAlpha = false);
// At most 16 distinct colours, for the palette formats.
CRgbaBitmap TestPalettePicture(int32_t width, int32_t height, int colours);

Bytes EncodePng(const CRgbaBitmap& image);
Bytes EncodeJpeg(const CRgbaBitmap& image, int quality);
// A palette PNG of the picture's colours (libpng picks the bits per pixel).
Bytes EncodePalettePng(const CRgbaBitmap& image);
// An 8-bit grey PNG of the pictures's red bytes.
Bytes EncodeGreyPng(const CRgbaBitmap& image);
// The PNG with a pHYs chunk of that many pixels per unit (1 metre, 0 none)
// after its header.
Bytes WithPngResolution(Bytes png, uint32_t pixelsPerUnit, uint8_t unit);

struct JpegHeader {
    uint8_t densityUnit = 0;  // 0 none, 1 per inch, 2 per centimetre
    uint16_t density = 1;
    Bytes exif;  // an APP1 block when not empty
    bool grey = false;
};
Bytes EncodeJpeg(const CRgbaBitmap& image, int quality, const JpegHeader& header);
// An EXIF block whose first directory states the horizontal resolution
// numerator / denominator in unit (2 inch, 3 centimetre).
Bytes ExifResolution(bool bigEndian, uint32_t numerator, uint32_t denominator, uint16_t unit);
// A one-sample grey TIFF of 1 or 8 bits, black or white counting as 0.
Bytes EncodeGreyTiff(const std::vector<uint8_t>& samples, int32_t width, int32_t height, int bits, bool minIsWhite);
Bytes EncodeTiff(const CRgbaBitmap& image, bool deflate);

// One sample per pixel (a palette index or a grey level) in a TIFF of the
// layout given, written by libtiff.
struct OneSampleTiff {
    uint16_t photometric = 3;  // PHOTOMETRIC_PALETTE
    int bits = 8;
    uint16_t compression = 1;   // COMPRESSION_NONE
    uint32_t rowsPerStrip = 0;  // 0: one strip
    bool lowBitFirst = false;   // fill order
    bool eightBitMap = false;   // colour map entries below 256
    uint16_t orientation = 1;   // ORIENTATION_TOPLEFT
};
Bytes EncodeOneSampleTiff(const std::vector<uint8_t>& samples, int32_t width, int32_t height,
                          const OneSampleTiff& layout);
// What libtiff's RGBA reader makes of the file, alpha straight (as the
// decoder gives it); none when the reader fails.
std::optional<CRgbaBitmap> ReadThroughLibtiffRgba(const Bytes& tiff);
// Palette of the picture's colours; the colour at transparentIndex (or none for -1) is transparent.
Bytes EncodeGif(const CRgbaBitmap& image, int transparentIndex, bool interlaced);

// Pal8Rle codes runs of equal pixels as repeats and the rest as literal runs.
enum class BmpLayout { Rgb24BottomUp, Rgb24TopDown, Pal8, Pal8Rle, Pal4Rle, Pal1, Bitfields32Alpha, Rgb16, Core24 };
Bytes EncodeBmp(const CRgbaBitmap& image, BmpLayout layout);

enum class TgaLayout { Rgb24, Rgba32Rle, Mapped8, Grey8Rle, Rgb24TopRight };
Bytes EncodeTga(const CRgbaBitmap& image, TgaLayout layout);

enum class PcxLayout { Pal8Rle, Rgb24Planes, Ega4Planes, Raw8 };
Bytes EncodePcx(const CRgbaBitmap& image, PcxLayout layout);

// The palette of a palette picture, in order of first appearance.
std::vector<RgbaPixel> PaletteOf(const CRgbaBitmap& image);
