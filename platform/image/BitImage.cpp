#include "platform/image/BitImage.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

std::optional<CBitImage> CBitImage::Create(int32_t width, int32_t height, ColorRef color0, ColorRef color1,
                                           uint8_t fill)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
        return std::nullopt;
    CBitImage image;
    try {
        image.m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              static_cast<uint8_t>(fill & 1));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    image.m_width = width;
    image.m_height = height;
    image.m_palette = {color0, color1};
    return image;
}

uint8_t CBitImage::GetIndex(int32_t x, int32_t y) const
{
    if (!Contains(x, y))
        return 0;
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void CBitImage::SetIndex(int32_t x, int32_t y, uint8_t index)
{
    if (Contains(x, y))
        m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] =
            static_cast<uint8_t>(index & 1);
}

void CBitImage::Fill(uint8_t index)
{
    std::fill(m_pixels.begin(), m_pixels.end(), static_cast<uint8_t>(index & 1));
}

uint8_t CBitImage::GetNearestIndex(ColorRef color) const
{
    auto distance = [color](ColorRef c) {
        const int dr = RedOf(c) - RedOf(color), dg = GreenOf(c) - GreenOf(color), db = BlueOf(c) - BlueOf(color);
        return dr * dr + dg * dg + db * db;
    };
    return distance(m_palette[1]) < distance(m_palette[0]) ? 1 : 0;
}

int CBitImage::Brightness(uint8_t index) const
{
    const ColorRef c = m_palette[index & 1];
    // Integer luma weights (sum 1000).
    return (RedOf(c) * 299 + GreenOf(c) * 587 + BlueOf(c) * 114) / 1000;
}

uint8_t CBitImage::GetDarkIndex() const
{
    return Brightness(1) < Brightness(0) ? 1 : 0;
}

bool CBitImage::RankFilter(int32_t kernel, bool takeDark)
{
    if (kernel < 1 || kernel > kMaxKernel)
        return false;
    if (!IsValid())
        return true;
    const uint8_t winner = takeDark ? GetDarkIndex() : static_cast<uint8_t>(GetDarkIndex() ^ 1);
    const int32_t lo = -(kernel / 2), hi = kernel - kernel / 2 - 1;
    const std::size_t w = static_cast<std::size_t>(m_width);
    // A rectangular window separates into a pass along rows and one along
    // columns; a running count of winners keeps each pass linear.
    std::vector<uint8_t> rows(m_pixels.size());
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* src = m_pixels.data() + static_cast<std::size_t>(y) * w;
        uint8_t* dst = rows.data() + static_cast<std::size_t>(y) * w;
        int count = 0;
        for (int32_t x = lo; x <= hi - 1; ++x)
            if (x >= 0 && x < m_width && src[x] == winner)
                ++count;
        for (int32_t x = 0; x < m_width; ++x) {
            const int32_t in = x + hi, out = x + lo - 1;
            if (in >= 0 && in < m_width && src[in] == winner)
                ++count;
            if (out >= 0 && out < m_width && src[out] == winner)
                --count;
            dst[x] = count > 0 ? winner : src[x];
        }
    }
    for (int32_t x = 0; x < m_width; ++x) {
        int count = 0;
        auto at = [&](int32_t y) { return rows[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)]; };
        for (int32_t y = lo; y <= hi - 1; ++y)
            if (y >= 0 && y < m_height && at(y) == winner)
                ++count;
        for (int32_t y = 0; y < m_height; ++y) {
            const int32_t in = y + hi, out = y + lo - 1;
            if (in >= 0 && in < m_height && at(in) == winner)
                ++count;
            if (out >= 0 && out < m_height && at(out) == winner)
                --count;
            m_pixels[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = count > 0 ? winner : at(y);
        }
    }
    return true;
}

bool CBitImage::Erode(int32_t kernel)
{
    return RankFilter(kernel, true);
}

bool CBitImage::Dilate(int32_t kernel)
{
    return RankFilter(kernel, false);
}

bool CBitImage::FloodFill(int32_t x, int32_t y, ColorRef color, int tolerance)
{
    if (!Contains(x, y))
        return false;
    const ColorRef seed = GetPixelColor(x, y);
    auto matches = [&](uint8_t index) {
        const ColorRef c = m_palette[index];
        const int d = std::max({std::abs(RedOf(c) - RedOf(seed)), std::abs(GreenOf(c) - GreenOf(seed)),
                                std::abs(BlueOf(c) - BlueOf(seed))});
        return d <= tolerance;
    };
    const bool fillable[2] = {matches(0), matches(1)};
    const uint8_t target = GetNearestIndex(color);
    // Pixels already of the target index are not filled again, so the walk
    // ends even when the target itself matches.
    std::vector<uint8_t> seen(m_pixels.size(), 0);
    std::vector<std::pair<int32_t, int32_t>> stack{{x, y}};
    const std::size_t w = static_cast<std::size_t>(m_width);
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        const std::size_t row = static_cast<std::size_t>(sy) * w;
        auto open = [&](int32_t px) {
            const std::size_t i = row + static_cast<std::size_t>(px);
            return !seen[i] && fillable[m_pixels[i]];
        };
        if (!open(sx))
            continue;
        int32_t left = sx, right = sx;
        while (left > 0 && open(left - 1))
            --left;
        while (right + 1 < m_width && open(right + 1))
            ++right;
        for (int32_t px = left; px <= right; ++px) {
            seen[row + static_cast<std::size_t>(px)] = 1;
            m_pixels[row + static_cast<std::size_t>(px)] = target;
        }
        for (const int32_t ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= m_height)
                continue;
            const std::size_t nrow = static_cast<std::size_t>(ny) * w;
            bool inRun = false;
            for (int32_t px = left; px <= right; ++px) {
                const std::size_t i = nrow + static_cast<std::size_t>(px);
                const bool o = !seen[i] && fillable[m_pixels[i]];
                if (o && !inRun)
                    stack.emplace_back(px, ny);
                inRun = o;
            }
        }
    }
    return true;
}

void CBitImage::EdgeFilter()
{
    if (!IsValid())
        return;
    const int b[2] = {Brightness(0), Brightness(1)};
    auto nearest = [&](int v) -> uint8_t {
        const int to0 = std::abs(v - b[0]), to1 = std::abs(v - b[1]);
        return to1 < to0 ? 1 : 0;
    };
    std::vector<uint8_t> out(m_pixels.size());
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            int sum = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t qx = std::clamp(x + dx, 0, m_width - 1), qy = std::clamp(y + dy, 0, m_height - 1);
                    const int v = b[GetIndex(qx, qy)];
                    sum += (dx == 0 && dy == 0) ? 8 * v : -v;
                }
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] =
                nearest(std::clamp(sum, 0, 255));
        }
    m_pixels = std::move(out);
}
