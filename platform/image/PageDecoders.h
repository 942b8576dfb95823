#pragma once
// Images decoded for a drawing's raster: a palette picture as its palette
// indexes, any other as its RGBA bitmap. A TIFF palette or grey picture in
// strips goes from its samples straight to indexes, never through RGBA.

#include "platform/image/ImageDecoders.h"
#include "platform/image/RasterPage.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// A picture decoded for a drawing: a palette picture whose every colour is
// an entry of its palette as indexes (the first entry of a colour that
// appears twice), any other as its RGBA bitmap, alpha as the file gives it.
struct DecodedPage {
    std::optional<CRasterPage> indexed;
    std::optional<CRgbaBitmap> bitmap;
    std::vector<uint32_t> palette;  // of an indexed page; empty otherwise
    double dpi = 0.0;
    std::string error;  // empty on success

    bool Ok() const { return indexed.has_value() || bitmap.has_value(); }
    int32_t Width() const { return indexed ? indexed->Width() : bitmap ? bitmap->Width() : 0; }
    int32_t Height() const { return indexed ? indexed->Height() : bitmap ? bitmap->Height() : 0; }
};

// The page of a decoded image.
DecodedPage PageFromImage(DecodedImage image);
// The page of a TIFF file: palette and grey pictures in strips are unpacked
// to indexes without their RGBA; the same page as PageFromImage(DecodeTiff).
DecodedPage DecodeTiffPage(std::span<const uint8_t> bytes);
// By format; Unknown is an error.
DecodedPage DecodePage(std::span<const uint8_t> bytes, ImageFormat format);
