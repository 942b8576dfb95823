// PNG through libpng's simplified reader, always to 8-bit RGBA (transparency
// chunks become alpha).

#include "platform/image/ImageDecoders.h"

#include <png.h>

#include <cstring>

DecodedImage DecodePng(std::span<const uint8_t> bytes)
{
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
    return DecodedImage{std::move(bitmap), std::nullopt, {}};
}
