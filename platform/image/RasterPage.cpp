/*
 * Stores a page either as palette indexes or as an RGBA bitmap, and serves pixel reads, palette
 * changes and colour sums from whichever it has. Copies share pixel storage through shared
 * pointers, while each has its own palette vector. The RGBA form of an indexed page lives in a
 * shared holder that is filled once. A change of palette or indexes therefore has to give the page
 * a new holder, or Rgba() would go on returning what was made before.
 */
#include "platform/image/RasterPage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kMaxPaletteEntries = 256;

// The RGBA bytes of each palette entry, opaque; entries past the palette black.
std::array<std::array<uint8_t, 4>, kMaxPaletteEntries> ColourTable(const std::vector<uint32_t>& palette)
{
    std::array<std::array<uint8_t, 4>, kMaxPaletteEntries> table{};
    for (auto& entry : table)
        entry = {0, 0, 0, 255};
    for (std::size_t i = 0; i < palette.size() && i < kMaxPaletteEntries; ++i) {
        const uint32_t c = palette[i];
        // 0x00FF8000 becomes the bytes 255, 128, 0, 255.
        table[i] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
    }
    return table;
}

}  // namespace

// A once_flag can be neither copied nor reset, so pages share this through a pointer and replace
// it whole when their colours change.
struct CRasterPage::Expansion {
    std::once_flag made;
    std::optional<CRgbaBitmap> rgba;
};

// The size members are declared before m_bitmap, so they are read before the bitmap is moved from.
CRasterPage::CRasterPage(CRgbaBitmap bitmap)
    : m_width(bitmap.Width()), m_height(bitmap.Height()),
      m_bitmap(std::make_shared<const CRgbaBitmap>(std::move(bitmap)))
{
}

std::optional<CRasterPage> CRasterPage::Indexed(int32_t width, int32_t height, std::vector<uint32_t> palette,
                                                PageIndexes indexes)
{
    // The sides are widened before they are multiplied, so a large page cannot overflow 32 bits.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > kMaxPaletteEntries ||
        indexes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return std::nullopt;
    // With all 256 entries present no byte can be out of range, and the scan is skipped. At()
    // relies on this check when it looks up colours.
    if (palette.size() < kMaxPaletteEntries &&
        std::any_of(indexes.begin(), indexes.end(), [n = palette.size()](uint8_t i) { return i >= n; }))
        return std::nullopt;
    CRasterPage page;
    page.m_width = width;
    page.m_height = height;
    page.m_palette = std::move(palette);
    page.m_indexes = std::make_shared<PageIndexes>(std::move(indexes));
    page.m_expansion = std::make_shared<Expansion>();
    return page;
}

std::span<const uint8_t> CRasterPage::Indexes() const
{
    return m_indexes ? std::span<const uint8_t>(*m_indexes) : std::span<const uint8_t>();
}

RgbaPixel CRasterPage::At(int32_t x, int32_t y) const
{
    if (m_bitmap)
        return m_bitmap->At(x, y);
    // The caller keeps x and y inside a page that is not empty. At width 10, pixel (3, 2) is index
    // 23.
    const uint32_t c = m_palette[(*m_indexes)[static_cast<std::size_t>(y) * m_width + x]];
    return RgbaPixel{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
}

const CRgbaBitmap& CRasterPage::Rgba() const
{
    if (m_bitmap)
        return *m_bitmap;
    static const CRgbaBitmap kNone;
    if (!m_expansion)
        return kNone;
    // Threads that ask at the same time wait for one to fill the holder. A failed allocation also
    // counts as done: later calls get the empty bitmap and do not try again.
    std::call_once(m_expansion->made, [this] {
        std::optional<CRgbaBitmap> rgba = CRgbaBitmap::CreateForWriting(m_width, m_height);
        if (rgba) {
            const auto table = ColourTable(m_palette);
            const uint8_t* from = m_indexes->data();
            for (int32_t y = 0; y < m_height; ++y) {
                uint8_t* out = rgba->Row(y);
                for (int32_t x = 0; x < m_width; ++x, out += 4)
                    std::memcpy(out, table[*from++].data(), 4);
            }
        }
        m_expansion->rgba = std::move(rgba);
    });
    return m_expansion->rgba ? *m_expansion->rgba : kNone;
}

CRasterPage CRasterPage::WithPalette(std::vector<uint32_t> palette) const
{
    // An equal entry count keeps every stored index valid without another scan.
    if (!m_indexes || palette.size() != m_palette.size())
        return *this;
    CRasterPage page = *this;
    page.m_palette = std::move(palette);
    page.m_expansion = std::make_shared<Expansion>();
    return page;
}

bool CRasterPage::SwapEntries(uint8_t a, uint8_t b)
{
    if (!m_indexes || a >= m_palette.size() || b >= m_palette.size())
        return false;
    if (a == b)
        return true;
    std::swap(m_palette[a], m_palette[b]);
    // Pixels another page shares are copied first: that page keeps the old ones.
    if (m_indexes.use_count() > 1)
        m_indexes = std::make_shared<PageIndexes>(*m_indexes);
    // Each pixel is decided from its old value, so nothing is swapped back: with a = 2 and b = 5,
    // 2 becomes 5, 5 becomes 2 and 7 stays.
    for (uint8_t& i : *m_indexes)
        i = i == a ? b : i == b ? a : i;
    // A reference taken earlier from Rgba() lasts only while another page still holds the old
    // expansion.
    m_expansion = std::make_shared<Expansion>();
    return true;
}

uint64_t CRasterPage::ColourSum() const
{
    uint64_t sum = 0;
    if (m_bitmap) {
        for (int32_t y = 0; y < m_height; ++y) {
            const uint8_t* row = m_bitmap->Row(y);
            for (int32_t x = 0; x < m_width; ++x)
                sum += static_cast<uint64_t>(row[4 * x]) + row[4 * x + 1] + row[4 * x + 2];
        }
        return sum;
    }
    if (!m_indexes)
        return 0;
    // Counted by entry: one pass over a byte a pixel.
    std::array<uint64_t, kMaxPaletteEntries> count{};
    for (uint8_t i : *m_indexes)
        ++count[i];
    const auto table = ColourTable(m_palette);
    // 1000 pixels of 0x00102030 add 1000 * (16 + 32 + 48) = 96000.
    for (std::size_t i = 0; i < kMaxPaletteEntries; ++i)
        sum += count[i] * (uint64_t{table[i][0]} + table[i][1] + table[i][2]);
    return sum;
}

double MeanGreyLevel(const CRasterPage& page)
{
    if (page.IsEmpty())
        return 0.0;
    // One white and one black pixel give 765 / (3 * 2) = 127.5.
    return static_cast<double>(page.ColourSum()) / (3.0 * static_cast<double>(page.Width()) * page.Height());
}
