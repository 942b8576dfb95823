#pragma once
// A bitmap of 8-bit red, green, blue and alpha values, rows top-down with no
// padding, alpha not premultiplied. Decoded images and blit sources take this
// form.

#include <cstdint>
#include <optional>
#include <vector>

// Most pixels one bitmap may hold (a 256 MB block).
inline constexpr uint64_t kMaxBitmapPixels = uint64_t{1} << 26;

struct RgbaPixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    bool operator==(const RgbaPixel&) const = default;
};

class CRgbaBitmap {
public:
    // Empty for a side that is not positive or more than kMaxBitmapPixels in
    // all; pixels start transparent black.
    static std::optional<CRgbaBitmap> Create(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }

    RgbaPixel At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, RgbaPixel p);
    // Rows of width x 4 bytes.
    uint8_t* Row(int32_t y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width * 4; }
    const uint8_t* Row(int32_t y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width * 4; }
    const std::vector<uint8_t>& Bytes() const { return m_pixels; }

    bool operator==(const CRgbaBitmap&) const = default;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_pixels;
};
