#include "platform/image/PaletteImage.h"

#include "platform/image/ImageDecoders.h"

#include <unordered_map>

namespace {
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
// Mean colour byte from which an entry counts as light.
constexpr uint32_t kLightFrom = 128;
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

void ReducePaletteToTwoColours(PaletteImage& image)
{
    if (image.palette.empty())
        return;
    std::vector<uint8_t> to(kMaxPaletteEntries, 0);
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        const uint32_t c = image.palette[i];
        const uint32_t mean = (((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff)) / 3;
        to[i] = mean >= kLightFrom ? 1 : 0;
    }
    for (uint8_t& i : image.indexes)
        i = to[i];
    image.palette = {kBlack, kWhite};
}
