#pragma once
// A picture as a drawing holds it under its entities. A palette picture keeps
// one palette index per pixel (a byte, where its RGBA would take four); a
// true-colour picture keeps its RGBA bitmap. Copies share the pixels, so the
// drawings of one page (a drawing and the tracer's result drawing) hold it
// once. The RGBA of a palette picture is made only when a device has to be
// handed a bitmap, once, and is then kept with the copies that share it.

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The indexes of a palette page, one byte a pixel.
using PageIndexes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

class CRasterPage {
public:
    CRasterPage() = default;
    // A true-colour page. Implicit: a bitmap stands wherever a page is asked for.
    CRasterPage(CRgbaBitmap bitmap);
    // A palette page of width x height indexes, rows top-down; each pixel
    // has the colour of its palette entry (0x00RRGGBB), opaque. None when the
    // count of indexes is not width x height, the palette is empty or longer
    // than 256 entries, or an index is past its end.
    static std::optional<CRasterPage> Indexed(int32_t width, int32_t height, std::vector<uint32_t> palette,
                                              PageIndexes indexes);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }
    bool IsIndexed() const { return m_indexes != nullptr; }
    // Empty for a true-colour page.
    std::span<const uint8_t> Indexes() const;
    const std::vector<uint32_t>& Palette() const { return m_palette; }

    RgbaPixel At(int32_t x, int32_t y) const;
    // The whole page as RGBA: made at the first call on a palette page.
    const CRgbaBitmap& Rgba() const;

    // The same indexes seen through another palette of as many entries: the
    // pixels are shared, not copied. The page itself for a true-colour page.
    CRasterPage WithPalette(std::vector<uint32_t> palette) const;
    // Entries a and b of the palette swapped, and the two indexes in every
    // pixel, so that the picture looks the same; the indexes are copied first
    // when another page shares them. False (nothing changed) when a or b is
    // not an entry.
    bool SwapEntries(uint8_t a, uint8_t b);

    // The sum of the red, green and blue values of all pixels.
    uint64_t ColourSum() const;

private:
    // The RGBA of a palette page, made once for all copies of the page.
    struct Expansion;

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_palette;
    std::shared_ptr<PageIndexes> m_indexes;       // written only while no other page shares them
    std::shared_ptr<const CRgbaBitmap> m_bitmap;  // a true-colour page
    std::shared_ptr<Expansion> m_expansion;       // a palette page
};

// The mean of all colour bytes of all pixels (0 to 255; 0 for an empty page).
double MeanGreyLevel(const CRasterPage& page);
