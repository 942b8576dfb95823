#pragma once
// A bitmap of 8-bit red, green, blue and alpha values, rows top-down with no
// padding, alpha not premultiplied. Decoded images and blit sources take this
// form.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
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

// Leaves the bytes a vector grows by as they are: a bitmap about to be
// written whole is not cleared first (on a page of many megabytes that pass
// costs as much as the writing).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class CRgbaBitmap {
public:
    using PixelBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

    // Empty for a side that is not positive or more than kMaxBitmapPixels in
    // all; pixels start transparent black.
    static std::optional<CRgbaBitmap> Create(int32_t width, int32_t height);
    // As Create, for a caller that writes every pixel next: the pixels start
    // undefined.
    static std::optional<CRgbaBitmap> CreateForWriting(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }

    RgbaPixel At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, RgbaPixel p);
    // Rows of width x 4 bytes.
    uint8_t* Row(int32_t y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width * 4; }
    const uint8_t* Row(int32_t y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width * 4; }
    const PixelBytes& Bytes() const { return m_pixels; }

    bool operator==(const CRgbaBitmap&) const = default;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    PixelBytes m_pixels;

    static std::optional<CRgbaBitmap> Make(int32_t width, int32_t height, bool clear);
};
