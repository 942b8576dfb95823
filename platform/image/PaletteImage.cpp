#include "platform/image/PaletteImage.h"

#include "platform/image/ImageDecoders.h"

#include <algorithm>
#include <unordered_map>

namespace {
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
}  // namespace

std::vector<uint8_t> PaletteIndexes(const CRgbaBitmap& bitmap, const std::vector<uint32_t>& palette)
{
    if (palette.empty() || palette.size() > kMaxPaletteEntries)
        return {};
    std::unordered_map<uint32_t, uint8_t> index;
    for (std::size_t i = 0; i < palette.size(); ++i)
        index.emplace(palette[i], static_cast<uint8_t>(i));
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()));
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const auto it = index.find(PackRgb(bitmap.At(x, y)));
            if (it == index.end())
                return {};
            out.push_back(it->second);
        }
    return out;
}

bool SwapPaletteIndexes(PaletteImage& image, uint8_t a, uint8_t b)
{
    if (a >= image.palette.size() || b >= image.palette.size())
        return false;
    if (a == b)
        return true;
    std::swap(image.palette[a], image.palette[b]);
    for (uint8_t& i : image.indexes)
        if (i == a)
            i = b;
        else if (i == b)
            i = a;
    return true;
}

void ReducePaletteToTwoColours(PaletteImage& image, int threshold)
{
    if (image.palette.empty())
        return;
    std::vector<uint8_t> to(kMaxPaletteEntries, 0);
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        const uint32_t c = image.palette[i];
        const uint32_t mean = (((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff)) / 3;
        to[i] = static_cast<int>(mean) >= threshold ? 1 : 0;
    }
    for (uint8_t& i : image.indexes)
        i = to[i];
    image.palette = {kBlack, kWhite};
}

namespace {
int MeanByte(RgbaPixel p)
{
    return (p.r + p.g + p.b) / 3;
}
}  // namespace

double MeanGreyLevel(const CRgbaBitmap& bitmap)
{
    if (bitmap.IsEmpty())
        return 0.0;
    // Whole sums per row keep a large page exact before the one division.
    uint64_t sum = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            sum += static_cast<uint64_t>(row[4 * x]) + row[4 * x + 1] + row[4 * x + 2];
    }
    return static_cast<double>(sum) / (3.0 * static_cast<double>(bitmap.Width()) * bitmap.Height());
}

PaletteImage ThresholdToTwoColours(const CRgbaBitmap& bitmap, int threshold)
{
    PaletteImage out;
    out.palette = {kBlack, kWhite};
    out.indexes.resize(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
    std::size_t i = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            out.indexes[i++] = MeanByte(bitmap.At(x, y)) >= threshold ? 1 : 0;
    return out;
}

std::optional<CRgbaBitmap> ResampleArea(const CRgbaBitmap& bitmap, int32_t width, int32_t height)
{
    if (bitmap.IsEmpty() || width <= 0 || height <= 0)
        return std::nullopt;
    std::optional<CRgbaBitmap> out = CRgbaBitmap::Create(width, height);
    if (!out)
        return std::nullopt;
    const double fx = static_cast<double>(bitmap.Width()) / width;
    const double fy = static_cast<double>(bitmap.Height()) / height;
    for (int32_t ty = 0; ty < height; ++ty) {
        const double y0 = ty * fy;
        const double y1 = std::min<double>(bitmap.Height(), (ty + 1) * fy);
        for (int32_t tx = 0; tx < width; ++tx) {
            const double x0 = tx * fx;
            const double x1 = std::min<double>(bitmap.Width(), (tx + 1) * fx);
            double acc[4] = {0, 0, 0, 0};
            double area = 0.0;
            for (int32_t sy = static_cast<int32_t>(y0); sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int32_t sx = static_cast<int32_t>(x0); sx < x1; ++sx) {
                    const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const RgbaPixel p = bitmap.At(sx, sy);
                    acc[0] += w * p.r;
                    acc[1] += w * p.g;
                    acc[2] += w * p.b;
                    acc[3] += w * p.a;
                    area += w;
                }
            }
            auto byte = [area](double v) { return static_cast<uint8_t>(std::clamp(v / area + 0.5, 0.0, 255.0)); };
            out->Set(tx, ty, RgbaPixel{byte(acc[0]), byte(acc[1]), byte(acc[2]), byte(acc[3])});
        }
    }
    return out;
}

PaletteImage DiffuseTo256Colours(const CRgbaBitmap& bitmap)
{
    PaletteImage out;
    out.palette.resize(kMaxPaletteEntries);
    auto level = [](int v, int steps) { return v * 255 / (steps - 1); };
    for (uint32_t i = 0; i < kMaxPaletteEntries; ++i)
        out.palette[i] = (static_cast<uint32_t>(level(static_cast<int>(i >> 5), 8)) << 16) |
                         (static_cast<uint32_t>(level(static_cast<int>((i >> 2) & 7), 8)) << 8) |
                         static_cast<uint32_t>(level(static_cast<int>(i & 3), 4));
    const int32_t w = bitmap.Width();
    const int32_t h = bitmap.Height();
    out.indexes.resize(static_cast<std::size_t>(w) * h);
    // Errors of this row and the next, three channels, one pixel of margin each side.
    std::vector<int> errThis(static_cast<std::size_t>(w + 2) * 3, 0);
    std::vector<int> errNext(errThis.size(), 0);
    for (int32_t y = 0; y < h; ++y) {
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int32_t x = 0; x < w; ++x) {
            const RgbaPixel p = bitmap.At(x, y);
            const int want[3] = {p.r, p.g, p.b};
            const int steps[3] = {8, 8, 4};
            int q[3];
            int got[3];
            for (int c = 0; c < 3; ++c) {
                const int v = std::clamp(want[c] + errThis[(x + 1) * 3 + c] / 16, 0, 255);
                q[c] = (v * (steps[c] - 1) + 127) / 255;
                got[c] = level(q[c], steps[c]);
                const int e = v - got[c];
                errThis[(x + 2) * 3 + c] += e * 7;
                errNext[x * 3 + c] += e * 3;
                errNext[(x + 1) * 3 + c] += e * 5;
                errNext[(x + 2) * 3 + c] += e;
            }
            out.indexes[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>((q[0] << 5) | (q[1] << 2) | q[2]);
        }
        std::swap(errThis, errNext);
    }
    return out;
}
