// Targa files: colour-mapped, true-colour and grey images, uncompressed or
// run-length, 8 to 32 bits per pixel, any of the four origins.

#include "platform/image/ByteReader.h"
#include "platform/image/ImageDecoders.h"

#include <vector>

namespace {

// A run-length packet of at least two bytes gives at most 128 pixels.
constexpr uint64_t kRlePixelsPerByte = 64;

DecodedImage Fail(const std::string& text)
{
    return DecodedImage::Failure("TGA: " + text);
}

// A 15- or 16-bit value: five bits each of red, green and blue, then an attribute bit.
RgbaPixel From16(uint16_t v, bool attributeIsAlpha)
{
    // The top three bits are repeated at the bottom so that the full range is reached: 31 becomes
    // 248 + 7 = 255, 16 becomes 132, and 0 stays 0.
    const auto five = [](int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    return RgbaPixel{five((v >> 10) & 0x1F), five((v >> 5) & 0x1F), five(v & 0x1F),
                     static_cast<uint8_t>(attributeIsAlpha && (v & 0x8000) == 0 ? 0 : 255)};
}

}  // namespace

// Reads the header, the optional id and the colour map in file order, then sends each pixel
// through two helpers: colour turns its stored bytes into RGBA, and place turns its running number
// into a position.
DecodedImage DecodeTga(std::span<const uint8_t> bytes)
{
    CByteReader in(bytes);
    uint8_t idLength = 0, mapType = 0, imageType = 0, mapDepth = 0, depth = 0, descriptor = 0;
    uint16_t mapFirst = 0, mapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    if (!in.U8(idLength) || !in.U8(mapType) || !in.U8(imageType) || !in.U16(mapFirst) || !in.U16(mapLength) ||
        !in.U8(mapDepth) || !in.U16(xOrigin) || !in.U16(yOrigin) || !in.U16(width) || !in.U16(height) ||
        !in.U8(depth) || !in.U8(descriptor))
        return Fail("the header is cut short");
    // Types 9 to 11 are the run-length forms of 1 to 3, so type 10 has base 2, true colour.
    const bool rle = imageType >= 9;
    const int base = rle ? imageType - 8 : imageType;
    if (base < 1 || base > 3 || (imageType > 3 && imageType < 9) || imageType > 11)
        return Fail("image type " + std::to_string(imageType) + " is not supported");
    if (mapType > 1)
        return Fail("colour map type " + std::to_string(mapType) + " is not known");
    if (base == 1 && mapType != 1)
        return Fail("a colour-mapped image has no colour map");
    if (base == 1   ? (depth != 8 && depth != 16)
        : base == 2 ? (depth != 15 && depth != 16 && depth != 24 && depth != 32)
                    : (depth != 8 && depth != 16))
        return Fail(std::to_string(depth) + " bits per pixel do not suit image type " + std::to_string(imageType));
    if (width == 0 || height == 0)
        return Fail("the image has no pixels");
    if (!in.Skip(idLength))
        return Fail("the image id is cut short");
    // The low four bits count the alpha bits of a pixel. When they are zero the image is drawn
    // opaque, whatever its fourth byte or attribute bit holds.
    const uint8_t alphaBits = descriptor & 0x0F;

    std::vector<RgbaPixel> map;
    // A map is read even when the image does not use it, because the pixel data starts after it.
    if (mapType == 1) {
        if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
            return Fail("colour map entries of " + std::to_string(mapDepth) + " bits are not supported");
        // Rounded up to whole bytes: 15 bits take 2.
        const std::size_t entry = (mapDepth + 7) / 8;
        const std::span<const uint8_t> table = in.Take(uint64_t{mapLength} * entry);
        // An empty span means failure only when entries were expected; a map of length zero is
        // accepted, and its indexes all draw black.
        if (table.empty() && mapLength > 0)
            return Fail("the colour map of " + std::to_string(mapLength) + " entries is cut short");
        map.reserve(mapLength);
        for (std::size_t i = 0; i < mapLength; ++i) {
            const uint8_t* e = table.data() + i * entry;
            // Two-byte values have the low byte first; longer entries are stored blue, green, red
            // and then alpha.
            if (entry == 2)
                map.push_back(From16(static_cast<uint16_t>(e[0] | e[1] << 8), mapDepth == 16 && alphaBits > 0));
            else
                map.push_back(RgbaPixel{e[2], e[1], e[0], entry == 4 && alphaBits > 0 ? e[3] : uint8_t{255}});
        }
    }

    const std::size_t pixelBytes = (depth + 7) / 8;
    const uint64_t pixels = uint64_t{width} * height;
    // This check lets the uncompressed branch of the loop below take its bytes without testing
    // each time. Run-length data cannot be measured beforehand and is tested packet by packet.
    if (!rle && pixels * pixelBytes > in.Left())
        return Fail("the pixels need " + std::to_string(pixels * pixelBytes) + " bytes, " + std::to_string(in.Left()) +
                    " are left");
    if (std::string e = CheckPixelBudget("TGA", width, height, in.Left(), rle ? kRlePixelsPerByte : 1); !e.empty())
        return DecodedImage::Failure(e);
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(width, height);
    if (!bitmap)
        return Fail("no memory for the pixels");

    // Also used at the end to build the palette, so that the table and the pixels agree.
    const auto colour = [&](const uint8_t* p) -> RgbaPixel {
        if (base == 1) {
            // The map may start at a number above zero: with mapFirst 16, index 20 is map[4]. The
            // lower bound is tested first because the unsigned subtraction would wrap.
            const uint32_t index = depth == 8 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8);
            // An index outside the map draws black.
            return index >= mapFirst && index - mapFirst < map.size() ? map[index - mapFirst] : RgbaPixel{0, 0, 0, 255};
        }
        // The second byte of a 16-bit grey pixel is its alpha.
        if (base == 3)
            return RgbaPixel{p[0], p[0], p[0], depth == 16 && alphaBits > 0 ? p[1] : uint8_t{255}};
        if (pixelBytes == 2)
            return From16(static_cast<uint16_t>(p[0] | p[1] << 8), depth == 16 && alphaBits > 0);
        return RgbaPixel{p[2], p[1], p[0], pixelBytes == 4 && alphaBits > 0 ? p[3] : uint8_t{255}};
    };
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    // Pixels are numbered in file order, and the flags mirror them. In a 10 x 4 image, number 23
    // is column 3 of stored row 2; without flags it lands in row 4 - 1 - 2 = 1, and rightToLeft
    // moves it to column 6.
    const auto place = [&](uint64_t i, RgbaPixel p) {
        const auto x = static_cast<int32_t>(i % width);
        const auto y = static_cast<int32_t>(i / width);
        bitmap->Set(rightToLeft ? width - 1 - x : x, topDown ? y : height - 1 - y, p);
    };

    uint64_t i = 0;
    while (i < pixels) {
        if (!rle) {
            place(i, colour(in.Take(pixelBytes).data()));
            ++i;
            continue;
        }
        uint8_t head = 0;
        if (!in.U8(head))
            return Fail("the run-length data ends early");
        // The low seven bits hold the count less one, so 0x82 repeats a pixel three times. The
        // count is capped at the pixels still missing, which keeps place inside the bitmap; a
        // packet may run on into the next row.
        const uint64_t count = std::min<uint64_t>((head & 0x7F) + 1, pixels - i);
        if (head & 0x80) {
            const std::span<const uint8_t> value = in.Take(pixelBytes);
            if (value.empty())
                return Fail("the run-length data ends early");
            // Converted once for the whole run.
            const RgbaPixel p = colour(value.data());
            for (uint64_t k = 0; k < count; ++k)
                place(i++, p);
        } else {
            // Without the high bit, count separate pixels follow. They are taken in one piece, so
            // a packet that is cut short fails before any of it is drawn.
            const std::span<const uint8_t> values = in.Take(count * pixelBytes);
            if (values.empty())
                return Fail("the run-length data ends early");
            for (uint64_t k = 0; k < count; ++k)
                place(i++, colour(values.data() + k * pixelBytes));
        }
    }
    DecodedImage out;
    out.bitmap = std::move(bitmap);
    // 8-bit indexes reach a table of 256 entries (black outside the map);
    // 8-bit grey has the grey levels. The format states no resolution.
    if (base == 1 && depth == 8)
        for (uint8_t k = 0;; ++k) {
            // At depth 8 colour reads a single byte, so the counter itself can stand in for pixel
            // data.
            out.palette.push_back(PackRgb(colour(&k)));
            // The loop has to stop here: a uint8_t would wrap from 255 to 0 and never end.
            if (k == 255)
                break;
        }
    else if (base == 3 && depth == 8)
        out.palette = GreyPalette(8);
    return out;
}
