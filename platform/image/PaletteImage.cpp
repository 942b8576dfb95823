/*
 * Converts between RGBA bitmaps and pictures of one-byte palette indexes, and measures or rescales
 * bitmaps. PaletteIndexes is exact and gives up on a colour the palette lacks, while
 * ThresholdToTwoColours and ReduceToEightBits approximate and so accept any colour. Two functions
 * edit a PaletteImage in place and must keep its palette and indexes in step. Index buffers are
 * row by row without padding, width times height bytes.
 */
#include "platform/image/PaletteImage.h"

#include "platform/image/ImageDecoders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace {
// As many entries as a one-byte index can address.
constexpr std::size_t kMaxPaletteEntries = 256;
// Slots of the colours a palette lookup remembers (a power of two), and the
// mark of an empty one (not a colour: colours have 24 bits).
constexpr std::size_t kSeenColours = 1024;
constexpr uint32_t kNoColour = 0xffffffffu;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
}  // namespace

// Returns one index per pixel, or nothing when the palette is unusable or lacks a colour. Alpha is
// not compared, so pixels that differ only in alpha share an index.
std::vector<uint8_t> PaletteIndexes(const CRgbaBitmap& bitmap, const std::vector<uint32_t>& palette)
{
    if (palette.empty() || palette.size() > kMaxPaletteEntries)
        return {};
    std::unordered_map<uint32_t, uint8_t> index;
    // emplace leaves an existing key alone, so a colour listed at 3 and again at 9 maps to 3.
    for (std::size_t i = 0; i < palette.size(); ++i)
        index.emplace(palette[i], static_cast<uint8_t>(i));
    // Colours seen lately, by a few bits of each channel: scans repeat a few
    // colours, so the table is asked once for each colour a slot holds.
    struct Seen {
        uint32_t colour = kNoColour;
        uint8_t index = 0;
    };
    std::array<Seen, kSeenColours> seen{};
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    uint8_t* to = out.data();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = bitmap.Row(y);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            // Folds the 24-bit colour into a slot number from 0 to 1023: black lands in slot 0,
            // white in slot 1023. Different colours may share a slot, so the full colour is
            // compared before the slot is used, and a mismatch overwrites it.
            Seen& slot = seen[((colour >> 12) ^ (colour >> 6) ^ colour) & (kSeenColours - 1)];
            if (slot.colour != colour) {
                const auto it = index.find(colour);
                if (it == index.end())
                    return {};
                slot = Seen{colour, it->second};
            }
            *to++ = slot.index;
        }
    }
    return out;
}

// Exchanges two palette entries and renumbers the pixels to match, so the picture looks the same.
// An index outside the palette returns false and changes nothing.
bool SwapPaletteIndexes(PaletteImage& image, uint8_t a, uint8_t b)
{
    if (a >= image.palette.size() || b >= image.palette.size())
        return false;
    if (a == b)
        return true;
    std::swap(image.palette[a], image.palette[b]);
    // The else matters: with two separate tests, a pixel just changed from a to b would be changed
    // straight back.
    for (uint8_t& i : image.indexes)
        if (i == a)
            i = b;
        else if (i == b)
            i = a;
    return true;
}

// Each palette entry becomes black (0) or white (1), and the pixels follow through a lookup table
// without their colours being computed one by one. The palette may hold at most 256 entries, the
// size of that table.
void ReducePaletteToTwoColours(PaletteImage& image, int threshold)
{
    if (image.palette.empty())
        return;
    // Full size whatever the palette length, so a pixel index beyond the palette still finds an
    // entry and becomes black.
    std::vector<uint8_t> to(kMaxPaletteEntries, 0);
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        const uint32_t c = image.palette[i];
        // Plain mean of the channels, rounded down: 0x804020 gives (128 + 64 + 32) / 3 = 74, which
        // is white at threshold 74 and black at 75. MeanByte rounds the same way, so both
        // two-colour functions agree on a colour.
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

// Mean of all three channels over all pixels, 0 to 255; one black and one white pixel give 765 / 6
// = 127.5. Alpha plays no part.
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

// A mean equal to the threshold counts as white. A threshold of 0 or less therefore makes
// everything white, and one above 255 everything black.
PaletteImage ThresholdToTwoColours(const CRgbaBitmap& bitmap, int threshold)
{
    PaletteImage out;
    out.palette = {kBlack, kWhite};
    out.indexes.resize(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
    uint8_t* to = out.indexes.data();
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, p += 4)
            *to++ = MeanByte(RgbaPixel{p[0], p[1], p[2], p[3]}) >= threshold ? 1 : 0;
    }
    return out;
}

// Each target pixel is the mean of the source rectangle it covers, with partly covered pixels
// weighted by the covered share. Going from 3 pixels to 2, the first target spans 0 to 1.5: source
// values 0 and 90 weigh 1 and 0.5 and give 45 / 1.5 = 30. Enlarging works the same way with
// rectangles smaller than a pixel.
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
        // The product may round to just above the source height; the limit keeps the loop below
        // from asking for a row that does not exist. The same holds for x1.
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
            // Dividing by the summed weights, not a precomputed fx * fy, keeps the weights adding
            // up to one at the edges too. Adding 0.5 rounds to nearest.
            auto byte = [area](double v) { return static_cast<uint8_t>(std::clamp(v / area + 0.5, 0.0, 255.0)); };
            out->Set(tx, ty, RgbaPixel{byte(acc[0]), byte(acc[1]), byte(acc[2]), byte(acc[3])});
        }
    }
    return out;
}

// Maps to a fixed palette of 8 red, 8 green and 4 blue levels, passing each pixel's rounding error
// on to neighbours not yet visited (Floyd-Steinberg dithering), so that areas keep their average
// colour.
PaletteImage ReduceToEightBits(const CRgbaBitmap& image)
{
    PaletteImage out;
    out.palette.resize(256);
    for (uint32_t i = 0; i < 256; ++i) {
        // The index is the bit pattern rrrgggbb. Index 182 is 101 101 10, so red and green are 5 *
        // 255 / 7 = 182 and blue is 2 * 255 / 3 = 170.
        const uint32_t r = (i >> 5) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
        out.palette[i] = (r << 16) | (g << 8) | b;
    }
    const int32_t w = image.Width(), h = image.Height();
    out.indexes.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Two rows of carried error per channel.
    std::vector<float> here(static_cast<std::size_t>(w + 2) * 3, 0.0f), next(here.size(), 0.0f);
    // Carried error can push a value below 0 or above 255, so the level is clamped to stay within
    // its bits of the index.
    const auto nearest = [](float v, int levels) {
        const int step = std::clamp(static_cast<int>(std::lround(v * (levels - 1) / 255.0f)), 0, levels - 1);
        return step;
    };
    // Column x uses slot x + 1 of the error rows. The spare slot at each end takes the error that
    // falls outside the picture, so the edges need no special case.
    for (int32_t y = 0; y < h; ++y) {
        std::fill(next.begin(), next.end(), 0.0f);
        for (int32_t x = 0; x < w; ++x) {
            const RgbaPixel p = image.At(x, y);
            const float in[3] = {p.r + here[(x + 1) * 3], p.g + here[(x + 1) * 3 + 1], p.b + here[(x + 1) * 3 + 2]};
            const int levels[3] = {8, 8, 4};
            int q[3];
            for (int c = 0; c < 3; ++c) {
                q[c] = nearest(in[c], levels[c]);
                // Measured against the value the palette really holds, with the same integer
                // division. Red 100 takes level 3, which is 109, so the error is -9 and the pixel
                // to the right receives about -3.9.
                const float err = in[c] - static_cast<float>(q[c] * 255 / (levels[c] - 1));
                // The shares 7, 3, 5 and 1 sixteenths add up to one: right, then below left, below
                // and below right.
                here[(x + 2) * 3 + c] += err * 7.0f / 16.0f;
                next[x * 3 + c] += err * 3.0f / 16.0f;
                next[(x + 1) * 3 + c] += err * 5.0f / 16.0f;
                next[(x + 2) * 3 + c] += err * 1.0f / 16.0f;
            }
            out.indexes[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>((q[0] << 5) | (q[1] << 2) | q[2]);
        }
        // The errors gathered for the row below become the current ones; the old row is cleared at
        // the top of the loop before it is filled again.
        std::swap(here, next);
    }
    return out;
}
