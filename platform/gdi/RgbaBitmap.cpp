#include "platform/gdi/RgbaBitmap.h"

#include <new>

std::optional<CRgbaBitmap> CRgbaBitmap::Create(int32_t width, int32_t height)
{
    return Make(width, height, true);
}

std::optional<CRgbaBitmap> CRgbaBitmap::CreateForWriting(int32_t width, int32_t height)
{
    return Make(width, height, false);
}

std::optional<CRgbaBitmap> CRgbaBitmap::Make(int32_t width, int32_t height, bool clear)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxBitmapPixels)
        return std::nullopt;
    CRgbaBitmap bitmap;
    try {
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (clear)
            bitmap.m_pixels.assign(bytes, 0);
        else
            bitmap.m_pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    bitmap.m_width = width;
    bitmap.m_height = height;
    return bitmap;
}

RgbaPixel CRgbaBitmap::At(int32_t x, int32_t y) const
{
    const uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 4;
    return RgbaPixel{p[0], p[1], p[2], p[3]};
}

void CRgbaBitmap::Set(int32_t x, int32_t y, RgbaPixel p)
{
    uint8_t* q = Row(y) + static_cast<std::size_t>(x) * 4;
    q[0] = p.r;
    q[1] = p.g;
    q[2] = p.b;
    q[3] = p.a;
}
