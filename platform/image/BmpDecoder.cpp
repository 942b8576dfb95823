// Windows and OS/2 bitmap files: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, run-length (8 and 4 bits) or with bit-field masks.

#include "platform/image/ByteReader.h"
#include "platform/image/ImageDecoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// Turns pixels per metre into pixels per inch: 2835 becomes about 72.
constexpr double kInchesPerMetre = 0.0254;

DecodedImage Fail(const std::string& text)
{
    return DecodedImage::Failure("BMP: " + text);
}

// One channel of a masked pixel scaled to 0-255.
uint8_t MaskChannel(uint32_t value, uint32_t mask)
{
    // An empty mask would make the shift 32 and the divisor 0.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t bits = mask >> shift;
    // 64 bits keep the product with 255 from overflowing for wide masks. For mask 0x7C00 the shift
    // is 10 and the full value 31, so 31 gives 255 and 16 gives 131.
    const uint64_t v = (value & mask) >> shift;
    return static_cast<uint8_t>(v * 255 / bits);
}

}  // namespace

// Reads the headers, checks that depth, compression and direction fit together, loads the colour
// table, and checks the data size before allocating the bitmap. Then either the run-length loop or
// the plain row loop fills it. Each failure returns a message and no partial picture.
DecodedImage DecodeBmp(std::span<const uint8_t> bytes)
{
    CByteReader in(bytes);
    uint16_t magic = 0;
    uint32_t fileSize = 0, reserved = 0, offBits = 0, headerSize = 0;
    if (!in.U16(magic) || magic != 0x4D42)
        return Fail("the file does not start with \"BM\"");
    // The last field already belongs to the next header; its size decides which layout follows.
    // The file size is read only to move on and is not checked.
    if (!in.U32(fileSize) || !in.U32(reserved) || !in.U32(offBits) || !in.U32(headerSize))
        return Fail("the file header is cut short");

    int32_t width = 0, height = 0;
    uint16_t planes = 0, bitCount = 0;
    uint32_t compression = kRgb, colorsUsed = 0;
    int32_t xppm = 0;
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    std::size_t paletteEntrySize = 4;
    // This short header has unsigned 16-bit sides, no compression field and colour entries of 3
    // bytes instead of 4.
    if (headerSize == kCoreHeaderSize) {
        uint16_t w = 0, h = 0;
        if (!in.U16(w) || !in.U16(h) || !in.U16(planes) || !in.U16(bitCount))
            return Fail("the bitmap header is cut short");
        width = w;
        height = h;
        paletteEntrySize = 3;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= 124) {
        uint32_t sizeImage = 0, colorsImportant = 0;
        int32_t yppm = 0;
        if (!in.I32(width) || !in.I32(height) || !in.U16(planes) || !in.U16(bitCount) || !in.U32(compression) ||
            !in.U32(sizeImage) || !in.I32(xppm) || !in.I32(yppm) || !in.U32(colorsUsed) || !in.U32(colorsImportant))
            return Fail("the bitmap header is cut short");
        // The longer headers hold the masks; a plain one is followed by them.
        if (headerSize >= 52)
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
                in.U32(masks[static_cast<std::size_t>(i)]);
        // Skips the fields of longer headers that are not used. It also catches masks cut short
        // above, whose read results are not tested, because they lie inside the header.
        if (!in.Seek(kFileHeaderSize + headerSize))
            return Fail("the bitmap header is cut short");
        if (headerSize == kInfoHeaderSize && (compression == kBitFields || compression == kAlphaBitFields))
            for (int i = 0; i < (compression == kAlphaBitFields ? 4 : 3); ++i)
                if (!in.U32(masks[static_cast<std::size_t>(i)]))
                    return Fail("the colour masks are cut short");
    } else {
        return Fail("a bitmap header of " + std::to_string(headerSize) + " bytes is not known");
    }
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return Fail("the size " + std::to_string(width) + " x " + std::to_string(height) + " is not valid");
    // A negative height means the first row in the file is the top one: -2 is two rows, top first.
    const bool topDown = height < 0;
    const uint32_t rows = topDown ? static_cast<uint32_t>(-height) : static_cast<uint32_t>(height);
    const std::array<uint16_t, 6> depths = {1, 4, 8, 16, 24, 32};
    if (std::find(depths.begin(), depths.end(), bitCount) == depths.end())
        return Fail(std::to_string(bitCount) + " bits per pixel are not supported");
    const bool rle = compression == kRle8 || compression == kRle4;
    if (compression == kRle8 && bitCount != 8)
        return Fail("run-length 8 needs 8 bits per pixel");
    if (compression == kRle4 && bitCount != 4)
        return Fail("run-length 4 needs 4 bits per pixel");
    if ((compression == kBitFields || compression == kAlphaBitFields) && bitCount != 16 && bitCount != 32)
        return Fail("bit-field masks need 16 or 32 bits per pixel");
    if (compression != kRgb && !rle && compression != kBitFields && compression != kAlphaBitFields)
        return Fail("compression " + std::to_string(compression) + " is not supported");
    if (rle && topDown)
        return Fail("a run-length bitmap cannot be top-down");

    // The colour table.
    std::vector<RgbaPixel> palette;
    if (bitCount <= 8) {
        const uint32_t most = 1u << bitCount;
        // A count of 0 stands for the full table, and a larger count than the depth allows is cut
        // down to it.
        uint32_t count = colorsUsed == 0 ? most : std::min(colorsUsed, most);
        if (headerSize == kCoreHeaderSize)
            count = most;
        const std::span<const uint8_t> table = in.Take(uint64_t{count} * paletteEntrySize);
        if (table.empty())
            return Fail("the colour table of " + std::to_string(count) + " entries is cut short");
        // The palette always has an entry for every value a pixel can hold, so later lookups need
        // no range test. With 5 colours at 4 bits, entries 5 to 15 are opaque black.
        palette.resize(most, RgbaPixel{0, 0, 0, 255});
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = table.data() + i * paletteEntrySize;
            // The file stores blue, green, red; a fourth byte is ignored.
            palette[i] = RgbaPixel{e[2], e[1], e[0], 255};
        }
    }
    // Shared ending of both pixel loops. A resolution that is not positive is reported as 0, and
    // the palette stays empty above 8 bits per pixel.
    const auto finish = [&](std::optional<CRgbaBitmap> bitmap) {
        DecodedImage out;
        out.bitmap = std::move(bitmap);
        out.dpi = xppm > 0 ? xppm * kInchesPerMetre : 0.0;
        for (const RgbaPixel& p : palette)
            out.palette.push_back(PackRgb(p));
        return out;
    };
    // The offset counts from the start of the file. With 0 the reader stays put, so the pixels
    // follow directly after the headers, masks and colour table.
    if (offBits != 0 && !in.Seek(offBits))
        return Fail("the pixel data starts beyond the end of the file");
    const std::span<const uint8_t> data = in.Rest();

    // Masks count only for bit-field bitmaps; the others have fixed layouts.
    if (compression == kRgb)
        masks = {};
    // The default is 5 bits per channel. The zero alpha mask makes the pixels opaque, as it does
    // for the 32-bit default below.
    if (bitCount == 16 && masks[0] == 0 && masks[1] == 0 && masks[2] == 0)
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (bitCount == 32 && masks[0] == 0 && masks[1] == 0 && masks[2] == 0)
        masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};

    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits need 30 bytes and take 32.
    // The 64-bit arithmetic keeps large widths from overflowing.
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bitCount + 31) / 32 * 4;
    if (!rle) {
        // The last row may lack its padding.
        const uint64_t lastRow = (uint64_t{static_cast<uint32_t>(width)} * bitCount + 7) / 8;
        // Two such rows need 32 + 30 = 62 bytes. There is at least one row, so the subtraction
        // cannot wrap. The row loop below relies on this check and reads without further tests.
        const uint64_t need = stride * (rows - 1) + lastRow;
        if (need > data.size())
            return Fail("the pixels need " + std::to_string(need) + " bytes, " + std::to_string(data.size()) +
                        " are left");
    }
    // Must come before the allocation, so that a refused size takes no memory. Run-length data has
    // had no size check up to here.
    if (std::string e = CheckPixelBudget("BMP", static_cast<uint32_t>(width), rows, data.size()); !e.empty())
        return DecodedImage::Failure(e);
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(width, static_cast<int32_t>(rows));
    if (!bitmap)
        return Fail("no memory for the pixels");
    // Bottom-up files start with the lowest row: of 3 rows, file row 0 lands in picture row 2.
    const auto rowOf = [&](uint32_t fileRow) { return static_cast<int32_t>(topDown ? fileRow : rows - 1 - fileRow); };

    if (rle) {
        // Pixels the runs skip stay transparent.
        CByteReader r(data);
        uint32_t x = 0, y = 0;
        // Pixels outside the picture are dropped, but x still advances, so a run that is too long
        // does not wrap into the next row.
        const auto put = [&](uint8_t index) {
            if (x < static_cast<uint32_t>(width) && y < rows)
                bitmap->Set(static_cast<int32_t>(x), rowOf(y), palette[index]);
            ++x;
        };
        // Files often end without the end mark, but a file whose runs stop
        // before its last row is cut short, not a picture to show.
        const auto cutShort = [&] { return !(y >= rows || (y + 1 == rows && x >= static_cast<uint32_t>(width))); };
        while (y < rows) {
            uint8_t count = 0, value = 0;
            if (!r.U8(count) || !r.U8(value)) {
                if (cutShort())
                    return Fail("the run-length data ends in row " + std::to_string(y + 1) + " of " +
                                std::to_string(rows));
                break;
            }
            if (count > 0) {
                // At 4 bits the two halves of the byte alternate, high half first: count 5 with
                // value 0x12 gives 1, 2, 1, 2, 1.
                for (int i = 0; i < count; ++i)
                    put(compression == kRle8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                // The end mark is accepted in any row; the rest of the picture stays transparent.
                break;
            } else if (value == 2) {
                // The move is relative to the current position, and y counts rows in file order,
                // so it goes up in the picture. Passing the last row ends the loop.
                uint8_t dx = 0, dy = 0;
                if (!r.U8(dx) || !r.U8(dy))
                    return Fail("a run-length move passes the end of the data");
                x += dx;
                y += dy;
            } else {
                const uint32_t n = value;
                const uint32_t size = compression == kRle8 ? n : (n + 1) / 2;
                // Literal runs are padded to an even number of bytes: 5 pixels at 4 bits fill 3
                // bytes and take 4. The count is at least 3 here, so an empty span can only mean
                // missing data.
                const std::span<const uint8_t> run = r.Take(size + (size & 1));
                if (run.empty())
                    return Fail("a literal run passes the end of the data");
                for (uint32_t i = 0; i < n; ++i)
                    put(compression == kRle8 ? run[i] : (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F));
            }
        }
        return finish(std::move(bitmap));
    }

    const bool alpha = masks[3] != 0;
    for (uint32_t fy = 0; fy < rows; ++fy) {
        const uint8_t* src = data.data() + stride * fy;
        uint8_t* dst = bitmap->Row(rowOf(fy));
        for (int32_t x = 0; x < width; ++x, dst += 4) {
            RgbaPixel p{0, 0, 0, 255};
            switch (bitCount) {
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: p = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: p = palette[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F]; break;
            case 8: p = palette[src[x]]; break;
            case 24: p = RgbaPixel{src[x * 3 + 2], src[x * 3 + 1], src[x * 3], 255}; break;
            case 16:
            case 32: {
                // The pixel is put together low byte first. At 32 bits each byte is widened to
                // unsigned before shifting, so the top one cannot run into a sign bit.
                uint32_t v = 0;
                if (bitCount == 16)
                    v = static_cast<uint32_t>(src[x * 2] | src[x * 2 + 1] << 8);
                else
                    v = static_cast<uint32_t>(src[x * 4]) | static_cast<uint32_t>(src[x * 4 + 1]) << 8 |
                        static_cast<uint32_t>(src[x * 4 + 2]) << 16 | static_cast<uint32_t>(src[x * 4 + 3]) << 24;
                p = RgbaPixel{MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]),
                              alpha ? MaskChannel(v, masks[3]) : uint8_t{255}};
                break;
            }
            default: break;
            }
            dst[0] = p.r;
            dst[1] = p.g;
            dst[2] = p.b;
            dst[3] = p.a;
        }
    }
    return finish(std::move(bitmap));
}
