/*
 * Turns decoded images into pages, preferring palette indexes to RGBA. A TIFF goes to its own page
 * decoder; the other formats pass through DecodeImage and then PageFromImage, which tries the
 * indexed form and falls back to the bitmap.
 */
#include "platform/image/PageDecoders.h"

#include "platform/image/PaletteImage.h"

DecodedPage PageFromImage(DecodedImage image)
{
    DecodedPage out;
    out.error = std::move(image.error);
    out.dpi = image.dpi;
    if (!image.Ok())
        return out;
    // The result is empty when there is no usable palette or when some pixel's colour is missing
    // from it; the picture then stays RGBA.
    const std::vector<uint8_t> indexes = PaletteIndexes(*image.bitmap, image.palette);
    if (!indexes.empty())
        out.indexed = CRasterPage::Indexed(image.bitmap->Width(), image.bitmap->Height(), image.palette,
                                           PageIndexes(indexes.begin(), indexes.end()));
    // Decided by the page itself, so a failure to build it also falls back to the bitmap. The
    // palette may be moved only now, because Indexed was given it above.
    if (out.indexed)
        out.palette = std::move(image.palette);
    else
        out.bitmap = std::move(image.bitmap);
    return out;
}

DecodedPage DecodePage(std::span<const uint8_t> bytes, ImageFormat format)
{
    if (format == ImageFormat::Tiff)
        return DecodeTiffPage(bytes);
    return PageFromImage(DecodeImage(bytes, format));
}
