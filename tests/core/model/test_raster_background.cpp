// The raster under a drawing as the screen shows it: what DrawRaster hands
// the device for each image kind, grey level and size of the view is the
// picture the per-pixel loader drew (the decoded picture made opaque, a
// palette picture tinted entry by entry through every pixel), and the
// tracer's result drawing shows the page it shares as its own decoding
// showed it.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/FileIO.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PaletteImage.h"
#include "platform/image/TiffEncoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives 0 for black and 765 for white. The three bytes weigh the same, so the sum does not depend
// on whether red is the high or the low byte.
int ByteSum(uint32_t c)
{
    return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff));
}

// The screen form as the per-pixel loader made it for a grey level.
CRgbaBitmap PerPixelScreenForm(const std::vector<uint8_t>& bytes, ImageFormat format, int greyLevel)
{
    const DecodedImage image = DecodeImage(bytes, format);
    EXPECT_TRUE(image.Ok()) << image.error;
    CRgbaBitmap picture = *image.bitmap;
    // Alpha is forced to 255 before the palette lookup below, so the indexes are found from the
    // opaque colours.
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            RgbaPixel p = picture.At(x, y);
            p.a = 255;
            picture.Set(x, y, p);
        }
    // No indexes means the picture is not a palette picture. It is returned opaque but untinted,
    // and the grey level has no effect on it.
    PaletteImage palette{image.palette, PaletteIndexes(picture, image.palette)};
    if (palette.indexes.empty())
        return picture;
    // Only a two-entry palette with the strictly darker entry first is swapped. This comes before
    // the tint table is built, because that table is read from the palette as the swap leaves it.
    if (palette.palette.size() == 2 && ByteSum(palette.palette[0]) < ByteSum(palette.palette[1]))
        SwapPaletteIndexes(palette, 0, 1);
    // Only the low byte of the level counts, and it serves as red, green and blue alike, so the
    // tint is a neutral grey.
    const uint32_t level = static_cast<uint32_t>(greyLevel) & 0xff;
    const double r = level, g = level, b = level;
    const double grey = (r + g + b) * 0.3333333333333333;
    const double k = (255.0 - grey) / 255.0;
    std::vector<RgbaPixel> tinted(palette.palette.size());
    // Each entry is tinted once and the pixels look it up. At level 0 an entry becomes its own
    // mean brightness: 0x3080c0 sums to 368, and 368 / 3 gives 122 in all three channels. At level
    // 90 black gives v = 165 and 255 - (165 / 255) * 165 = 148.2, cut to 148. At level 255 the
    // factor 1 - r / 255 is zero, so every entry ends up white.
    for (std::size_t i = 0; i < tinted.size(); ++i) {
        const int lum = ByteSum(palette.palette[i]) / 3;
        const double v = 255.0 - (grey + (static_cast<int>(std::trunc(lum * k)) & 0xff));
        tinted[i] = RgbaPixel{static_cast<uint8_t>(std::trunc(255.0 - (1.0 - r / 255.0) * v)),
                              static_cast<uint8_t>(std::trunc(255.0 - (1.0 - g / 255.0) * v)),
                              static_cast<uint8_t>(std::trunc(255.0 - (1.0 - b / 255.0) * v)), 255};
    }
    std::optional<CRgbaBitmap> out = CRgbaBitmap::Create(picture.Width(), picture.Height());
    // The indexes lie row by row from the first row, so one running counter matches them to the
    // pixels as long as y is the outer loop.
    std::size_t n = 0;
    for (int32_t y = 0; y < out->Height(); ++y)
        for (int32_t x = 0; x < out->Width(); ++x)
            out->Set(x, y, tinted[palette.indexes[n++]]);
    return *out;
}

// Keeps every bitmap handed over for drawing, with its rectangles.
class CapturingDevice : public CRecordingDevice {
public:
    // The members are values, not references, so the test can compare them after DrawRaster has
    // returned and its own objects are gone.
    struct Blit {
        DeviceRect target;
        CRgbaBitmap bitmap;
        DeviceRect source;
    };
    void StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect) override
    {
        CRecordingDevice::StretchBlt(destination, source, sourceRect);
        // Blits are kept in call order. The test pairs them with the expected tiles by position,
        // so the order of drawing is checked too.
        blits.push_back(Blit{destination, source, sourceRect});
    }
    std::vector<Blit> blits;
};

// A 1-bit bitmap file: black then white in its palette, 5 x 3 pixels.
std::vector<uint8_t> BilevelBmp()
{
    std::vector<uint8_t> b;
    // BMP numbers are little-endian: u16 writes the low byte first, and u32 writes the low half
    // first.
    const auto u16 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    u16(0x4D42);
    // The file size is 74 bytes: a 14-byte file header, a 40-byte info header, two 4-byte palette
    // entries and three 4-byte rows.
    u32(14 + 40 + 8 + 12);
    u32(0);
    // The pixels start at byte 62, right after the palette. This must change together with the
    // palette size.
    u32(14 + 40 + 8);
    // Info header size, width and height. A positive height means that the rows are stored from
    // the bottom up.
    for (uint32_t v : {40u, 5u, 3u})
        u32(v);
    u16(1);
    u16(1);
    // No compression, 12 bytes of pixels, no resolution given, two colours used, then the palette
    // entries themselves.
    for (uint32_t v : {0u, 12u, 0u, 0u, 2u, 0u, 0x000000u, 0xffffffu})
        u32(v);
    // Five pixels fill the top five bits of one byte, and a set bit picks entry 1, white. BMP rows
    // are padded to a multiple of four bytes, hence the three zeros.
    for (uint8_t row : {0b10100000, 0b01110000, 0b11011000})
        b.insert(b.end(), {row, 0, 0, 0});
    return b;
}

struct ImageCase {
    const char* name;
    // A function rather than the bytes themselves, so a fixture is read or a picture encoded only
    // when its case runs.
    std::function<std::vector<uint8_t>()> bytes;
    ImageFormat format;
};

std::vector<uint8_t> FixtureBytes(const char* name)
{
    const std::string text = ReadBytes(TestDataFolder() / "raster" / name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<ImageCase> ImageCases()
{
    return {
        {"palette png", [] { return FixtureBytes("two_rings.png"); }, ImageFormat::Png},
        {"tiled palette tiff", [] { return FixtureBytes("tiled_palette.tif"); }, ImageFormat::Tiff},
        {"tiled true-colour tiff", [] { return FixtureBytes("tiled_rgb.tif"); }, ImageFormat::Tiff},
        {"palette tiff, dark entry first",
         [] {
             // Black stands in the palette twice, as entries 0 and 3, and both are used by pixels,
             // so a duplicate colour is covered.
             return EncodePaletteTiff({0, 1, 1, 2, 3, 0, 1, 3}, 4, 2, {0x000000, 0xffffff, 0x3080c0, 0x000000}, 254);
         },
         ImageFormat::Tiff},
        {"two-colour tiff, dark entry first",
         [] {
             // The sums 0 and 765 put the darker entry first in a palette of two, the order that
             // PerPixelScreenForm swaps.
             return EncodePaletteTiff({0, 1, 1, 0, 1, 0}, 3, 2, {0x000000, 0xffffff}, 0);
         },
         ImageFormat::Tiff},
        {"bilevel bmp", [] { return BilevelBmp(); }, ImageFormat::Bmp},
        {"true colour with alpha",
         [] {
             std::optional<CRgbaBitmap> b = CRgbaBitmap::Create(3, 2);
             // The middle column has alpha 128, so this case shows whether the drawn picture is
             // made opaque as the expected one is.
             for (int32_t y = 0; y < 2; ++y)
                 for (int32_t x = 0; x < 3; ++x)
                     b->Set(x, y, RgbaPixel{uint8_t(80 * x), uint8_t(100 * y), 40, uint8_t(x == 1 ? 128 : 255)});
             return EncodeTiff(*b, 0);
         },
         ImageFormat::Tiff},
    };
}

std::string Extension(ImageFormat f)
{
    return f == ImageFormat::Png ? ".png" : f == ImageFormat::Bmp ? ".bmp" : ".tif";
}

}  // namespace

TEST(RasterBackground, TheDrawnPictureIsThePerPixelLoadersPicture)
{
    // Small enough for one blit, and far enough in for tiles.
    const DeviceRect views[] = {{10, 20, 410, 220}, {30000, 0, 36000, 900}};
    for (const ImageCase& c : ImageCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.bytes();
        // The name depends only on the format, so cases of the same format overwrite each other's
        // file. Each case must write its file before loading it.
        const fs::path file = TestHome() / (std::string("under") + Extension(c.format));
        ASSERT_TRUE(WriteFileAtomic(file, bytes.data(), bytes.size()));
        CCadDrawing drawing;
        drawing.Attach("", nullptr);
        drawing.rasterFile = file.string();
        ASSERT_EQ(drawing.LoadRaster(true), 1);
        // Level 0 keeps the brightness of the palette entries, 90 mixes, and 255 turns every
        // palette entry white.
        for (int grey : {0, 90, 255}) {
            // Built from the encoded bytes and not from the drawing, so the drawing's own loading
            // and tinting are under test.
            const CRgbaBitmap expected = PerPixelScreenForm(bytes, c.format, grey);
            for (const DeviceRect& view : views) {
                CapturingDevice device;
                drawing.DrawRaster(device, view, grey);
                CRecordingDevice reference;
                // The first view ends at 410 and is expected as one blit of the whole picture. The
                // second ends at 36000 and takes its tiles from ComputeRasterTiles, so here the
                // test checks that DrawRaster follows that layout, not the layout itself.
                const std::vector<CCadDrawing::RasterTile> tiles =
                    view.right < 32000
                        ? std::vector<CCadDrawing::RasterTile>{{{0, 0, expected.Width(), expected.Height()}, view}}
                        : CCadDrawing::ComputeRasterTiles(expected.Width(), expected.Height(), view);
                // Has to be an ASSERT, since the loop below indexes blits by tile number.
                ASSERT_EQ(device.blits.size(), tiles.size()) << grey;
                for (std::size_t i = 0; i < tiles.size(); ++i) {
                    EXPECT_EQ(device.blits[i].target, tiles[i].target) << grey;
                    EXPECT_EQ(device.blits[i].source, tiles[i].source) << grey;
                    // Every blit carries the whole picture; only its source rectangle picks the
                    // part for the tile.
                    EXPECT_EQ(device.blits[i].bitmap, expected) << grey;
                }
            }
        }
        // The screen form let go (a view idle for long) draws the picture untinted.
        drawing.rasterBitmap.reset();
        // Level 255 would turn a palette picture white, so equality with rasterImage below shows
        // that no tint was applied.
        CapturingDevice device;
        drawing.DrawRaster(device, views[0], 255);
        ASSERT_EQ(device.blits.size(), 1u);
        EXPECT_EQ(device.blits[0].bitmap, drawing.rasterImage->Rgba());
        for (int32_t y = 0; y < device.blits[0].bitmap.Height(); ++y)
            for (int32_t x = 0; x < device.blits[0].bitmap.Width(); ++x)
                ASSERT_EQ(device.blits[0].bitmap.At(x, y), drawing.rasterImage->At(x, y));
    }
}

// The result drawing read from the source's stream shares its palette page
// and shows what its own decoding of the stored image shows.
TEST(RasterBackground, AResultDrawingSharesThePageAndShowsItTheSame)
{
    for (const ImageCase& c : ImageCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.bytes();
        const fs::path file = TestHome() / (std::string("source") + Extension(c.format));
        ASSERT_TRUE(WriteFileAtomic(file, bytes.data(), bytes.size()));
        CCadDrawing source;
        source.Attach("", nullptr);
        source.rasterFile = file.string();
        ASSERT_EQ(source.LoadRaster(true), 1);
        // Tinted before the fields are copied, so that both result drawings start from a
        // rasterTint that was really set.
        source.TintRaster(0x2060a0);
        CCadDrawing shared, decoded;
        // Both drawings get the same file name, stream, frame and tint. They differ only in the
        // load call that follows, so any difference found below comes from there.
        for (CCadDrawing* d : {&shared, &decoded}) {
            d->Attach("", nullptr);
            d->rasterFile = source.rasterFile;
            d->rasterBytes = source.rasterBytes;
            d->rasterFrame = source.rasterFrame;
            d->rasterTint = source.rasterTint;
        }
        ASSERT_EQ(shared.LoadRasterOf(source), 1);
        ASSERT_EQ(decoded.LoadRaster(false), 1);
        // Compares addresses, not contents: the page has to be the very same memory. A picture
        // without indexes has no such page to share.
        if (source.rasterImage->IsIndexed()) {
            EXPECT_EQ(shared.RasterIndexes().data(), source.RasterIndexes().data());
        }
        EXPECT_EQ(shared.rasterPalette, decoded.rasterPalette);
        EXPECT_EQ(shared.rasterWidth, decoded.rasterWidth);
        EXPECT_EQ(shared.rasterHeight, decoded.rasterHeight);
        EXPECT_EQ(shared.rasterDpi, decoded.rasterDpi);
        EXPECT_EQ(shared.rasterUnitsPerPixel, decoded.rasterUnitsPerPixel);
        EXPECT_EQ(shared.savedPalette, decoded.savedPalette);
        EXPECT_EQ(shared.rasterImage->Rgba(), decoded.rasterImage->Rgba());
        EXPECT_EQ(shared.rasterBitmap->Rgba(), decoded.rasterBitmap->Rgba());
        // Tinting one drawing leaves the other's picture as it was.
        const CRgbaBitmap before = source.rasterBitmap->Rgba();
        // With one index page behind both drawings, a tint written into that page would show up in
        // the source as well.
        shared.TintRaster(0xffffff);
        EXPECT_EQ(source.rasterBitmap->Rgba(), before);
    }
}
