// PC Paintbrush files: 1, 2, 4 and 8 bits per pixel in one to four planes,
// run-length coded, with the 16-colour header palette or the 256-colour one at
// the end of the file.

#include "platform/image/ByteReader.h"
#include "platform/image/ImageDecoders.h"

#include <vector>

namespace {

// The fields read below take up the first 68 bytes; the reader then seeks here, where the pixel
// data starts.
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kEndPaletteSize = 769;  // marker 0x0C and 256 entries
constexpr uint8_t kVersionWithEndPalette = 5;
// A run of two bytes gives at most 63 bytes.
constexpr uint64_t kRleBytesPerByte = 32;

DecodedImage Fail(const std::string& text)
{
    return DecodedImage::Failure("PCX: " + text);
}

}  // namespace

// Checks the header first, then unpacks all lines into one buffer, chooses a palette from the
// bits, planes and version, and finally puts the pixels together. Sizes are held against the bytes
// left before the buffer or the bitmap is allocated.
DecodedImage DecodePcx(std::span<const uint8_t> bytes)
{
    CByteReader in(bytes);
    uint8_t maker = 0, version = 0, encoding = 0, bits = 0;
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, hDpi = 0, vDpi = 0;
    if (!in.U8(maker) || !in.U8(version) || !in.U8(encoding) || !in.U8(bits) || !in.U16(xMin) || !in.U16(yMin) ||
        !in.U16(xMax) || !in.U16(yMax) || !in.U16(hDpi) || !in.U16(vDpi))
        return Fail("the header is cut short");
    const std::span<const uint8_t> headerPalette = in.Take(48);
    uint8_t reserved = 0, planes = 0;
    uint16_t bytesPerLine = 0;
    if (headerPalette.empty() || !in.U8(reserved) || !in.U8(planes) || !in.U16(bytesPerLine) || !in.Seek(kHeaderSize))
        return Fail("the header is cut short");
    if (maker != 0x0A)
        return Fail("the file does not start with byte 0x0A");
    if (encoding > 1)
        return Fail("encoding " + std::to_string(encoding) + " is not known");
    // In the forms that use a palette, bits times planes is at most 8, so an index built below
    // stays within the 256 entries.
    const bool supported = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1) ||
                           (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!supported)
        return Fail(std::to_string(bits) + " bits in " + std::to_string(planes) + " planes are not supported");
    if (xMax < xMin || yMax < yMin)
        return Fail("the window " + std::to_string(xMin) + "," + std::to_string(yMin) + " to " + std::to_string(xMax) +
                    "," + std::to_string(yMax) + " is empty");
    // The window's edges are inclusive: 0 to 639 is 640 pixels. Sixteen-bit edges give at most
    // 65536, which fits the int32_t casts below.
    const uint32_t width = uint32_t{xMax} - xMin + 1u;
    const uint32_t height = uint32_t{yMax} - yMin + 1u;
    // Keeps the reads of each line within its plane: at 1 bit, 10 pixels need 2 bytes, so a line
    // of 1 byte is refused.
    if (uint64_t{bytesPerLine} * 8 < uint64_t{width} * bits)
        return Fail("lines of " + std::to_string(bytesPerLine) + " bytes cannot hold " + std::to_string(width) +
                    " pixels");
    // A line holds its planes one after the other, each bytesPerLine long with any padding. Four
    // planes of the largest size pass 4 GB, hence 64 bits.
    const uint64_t lineBytes = uint64_t{planes} * bytesPerLine;
    const uint64_t total = lineBytes * height;
    const uint64_t left = in.Left();
    // Two coded bytes give at most 63, or 31.5 for each, rounded up to 32: 1000 bytes left allow a
    // total of up to 32000. This stops a tiny file from claiming a huge buffer.
    if (encoding == 0 ? total > left : total > left * kRleBytesPerByte)
        return Fail("the pixels need " + std::to_string(total) + " bytes, which " + std::to_string(left) +
                    " bytes cannot give");
    // An unpacked byte holds up to eight 1-bit pixels, so a coded byte is allowed 32 * 8 = 256
    // pixels.
    if (std::string e = CheckPixelBudget("PCX", width, height, left, kRleBytesPerByte * 8); !e.empty())
        return DecodedImage::Failure(e);

    std::vector<uint8_t> data(static_cast<std::size_t>(total));
    std::size_t n = 0;
    if (encoding == 0) {
        const std::span<const uint8_t> raw = in.Take(total);
        std::copy(raw.begin(), raw.end(), data.begin());
        n = raw.size();
    } else {
        // Runs may carry on from one line into the next.
        while (n < data.size()) {
            uint8_t b = 0;
            if (!in.U8(b))
                return Fail("the pixel data ends early");
            std::size_t count = 1;
            // Two high bits set mark a run, with its length in the low six: 0xC5 0x00 gives five
            // zeros. A plain value of 0xC0 or more therefore has to be coded as a run of one. A
            // length of zero writes nothing, but its two bytes are still consumed.
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                if (!in.U8(b))
                    return Fail("the pixel data ends early");
            }
            // A run that passes the last line is cut off at the end of the buffer.
            for (std::size_t k = 0; k < count && n < data.size(); ++k)
                data[n++] = b;
        }
    }

    std::vector<RgbaPixel> palette(256, RgbaPixel{0, 0, 0, 255});
    if (bits == 8 && planes == 1) {
        // The 256-colour palette at the end of the file; without one, greys.
        // Version 5 files always end with it after the pixels: one without is
        // cut short, and greys in place of its colours are no picture.
        const bool endPalette = in.Left() >= kEndPaletteSize && bytes[bytes.size() - kEndPaletteSize] == 0x0C;
        if (version >= kVersionWithEndPalette && !endPalette)
            return Fail("the 256-colour palette at the end of the file is cut short");
        if (endPalette) {
            // Counted from the end of the file, so bytes between the pixels and the palette do no
            // harm; the + 1 steps over the marker.
            const uint8_t* p = bytes.data() + bytes.size() - kEndPaletteSize + 1;
            for (std::size_t i = 0; i < 256; ++i)
                palette[i] = RgbaPixel{p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 255};
        } else {
            for (std::size_t i = 0; i < 256; ++i)
                palette[i] = RgbaPixel{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 255};
        }
    } else if (bits == 1 && planes == 1) {
        // The header palette is not used for a single 1-bit plane: 0 is black and 1 is white.
        palette[0] = RgbaPixel{0, 0, 0, 255};
        palette[1] = RgbaPixel{255, 255, 255, 255};
    } else {
        for (std::size_t i = 0; i < 16; ++i)
            palette[i] = RgbaPixel{headerPalette[i * 3], headerPalette[i * 3 + 1], headerPalette[i * 3 + 2], 255};
    }

    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!bitmap)
        return Fail("no memory for the pixels");
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = data.data() + lineBytes * y;
        for (uint32_t x = 0; x < width; ++x) {
            RgbaPixel p;
            if (bits == 8 && planes >= 3) {
                // Red, green, blue and, with four planes, alpha lie bytesPerLine apart within the
                // line.
                p = RgbaPixel{line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x],
                              planes == 4 ? line[3 * bytesPerLine + x] : uint8_t{255}};
            } else if (bits == 8) {
                p = palette[line[x]];
            } else if (bits == 1) {
                uint32_t index = 0;
                // Each plane gives one bit of the index, plane 0 the lowest: bits set in planes 0
                // and 2 make index 5. Pixel 10 is in byte 1, shifted right by 5.
                for (uint32_t plane = 0; plane < planes; ++plane)
                    index |= ((line[plane * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << plane;
                p = palette[index];
            } else {
                // The leftmost pixel is in the high bits. At 2 bits, pixel 5 is the second in byte
                // 1, so the shift is (4 - 1 - 1) * 2 = 4.
                const uint32_t perByte = 8 / bits;
                const uint32_t shift = (perByte - 1 - x % perByte) * bits;
                p = palette[(line[x / perByte] >> shift) & ((1u << bits) - 1)];
            }
            bitmap->Set(static_cast<int32_t>(x), static_cast<int32_t>(y), p);
        }
    }
    DecodedImage out;
    out.bitmap = std::move(bitmap);
    out.dpi = hDpi;
    // Colour-plane images of 24 and 32 bits have no palette; the others use
    // as many entries as their index bits reach.
    if (!(bits == 8 && planes >= 3))
        for (std::size_t i = 0; i < (std::size_t{1} << (bits * planes)); ++i)
            out.palette.push_back(PackRgb(palette[i]));
    return out;
}
