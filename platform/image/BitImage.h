#pragma once
// A two-colour picture: one palette index (0 or 1) per pixel, rows top-down,
// a two-entry palette and an optional transparent index. Line drawings are
// rasterised into it, cleaned with the morphological filters below and then
// traced back into outlines.

#include "platform/gdi/RenderDevice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CBitImage {
public:
    // Most pixels one image may hold; larger requests fail so that the caller
    // can retry at a coarser resolution.
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 26;
    // Largest kernel of the erode and dilate filters.
    static constexpr int32_t kMaxKernel = 64;

    // Every pixel index `fill`; none for a side that is not positive, too many
    // pixels, or memory that cannot be had.
    static std::optional<CBitImage> Create(int32_t width, int32_t height, ColorRef color0, ColorRef color1,
                                           uint8_t fill = 0);

    bool IsValid() const { return m_width > 0 && m_height > 0; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Outside the picture: 0.
    uint8_t GetIndex(int32_t x, int32_t y) const;
    // Outside the picture: nothing.
    void SetIndex(int32_t x, int32_t y, uint8_t index);
    ColorRef GetPixelColor(int32_t x, int32_t y) const { return m_palette[GetIndex(x, y)]; }
    void Fill(uint8_t index);

    ColorRef GetPaletteColor(int index) const { return m_palette[index & 1]; }
    void SetPaletteColor(int index, ColorRef color) { m_palette[index & 1] = color; }
    // The entry nearest to the colour (sum of squared channel differences;
    // the lower index on a tie).
    uint8_t GetNearestIndex(ColorRef color) const;
    // The entry of lower brightness (index 0 when both are equal).
    uint8_t GetDarkIndex() const;
    // -1: none.
    int GetTransparentIndex() const { return m_transparent; }
    void SetTransparentIndex(int index) { m_transparent = index < 0 ? -1 : (index & 1); }

    // Minimum filter: each pixel takes the darkest entry of the kernel x kernel
    // window from -kernel/2 to kernel - kernel/2 - 1 about it (dark strokes
    // grow). False for a kernel outside 1 .. kMaxKernel.
    bool Erode(int32_t kernel);
    // Maximum filter over the same window: light areas grow.
    bool Dilate(int32_t kernel);
    // Gives the 4-connected area of pixels whose colour lies within tolerance
    // (largest channel difference) of the start pixel's the entry nearest to
    // the colour. False for a start outside the picture.
    bool FloodFill(int32_t x, int32_t y, ColorRef color, int tolerance);
    // 3 x 3 edge kernel (8 at the centre, -1 around it) on brightness, the
    // border repeated outwards; each result takes the nearest entry. Light
    // pixels that touch a dark one stay light, every other pixel turns dark.
    void EdgeFilter();

    bool operator==(const CBitImage&) const = default;

private:
    CBitImage() = default;
    int Brightness(uint8_t index) const;
    // Window filter: dark wins when takeDark, light otherwise.
    bool RankFilter(int32_t kernel, bool takeDark);

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::array<ColorRef, 2> m_palette{};
    int m_transparent = -1;
    std::vector<uint8_t> m_pixels;
};
