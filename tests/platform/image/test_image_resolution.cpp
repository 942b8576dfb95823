/*
 * Encodes small pictures in memory, decodes them again and checks the dots per inch, the palette
 * size and that the palette holds the colour of every pixel. Each table row carries a function
 * that writes its bytes, so one loop serves BMP, PNG, JPEG, GIF, PCX, TGA and TIFF alike. Two
 * further tests cover grey palettes, including a bilevel file that counts from white, and damaged
 * EXIF blocks, where the image must still decode with a resolution of 0.
 */
#include "ImageWriters.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PaletteImage.h"
#include "platform/image/TiffEncoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Metres in one inch, so dots per metre times this gives dots per inch: 2835 * 0.0254 is 72.009.
constexpr double kInchesPerMetre = 0.0254;

struct ResolutionCase {
    const char* name;
    ImageFormat format;
    std::function<Bytes()> bytes;
    double dpi;                  // 0: the file states none
    std::size_t paletteEntries;  // 0: no palette
};

// Patches the resolution, low byte first, into header bytes 12 and 13: 150 becomes 0x96, 0x00. The
// input must hold at least 14 bytes.
Bytes PcxWithDpi(Bytes pcx, uint16_t dpi)
{
    pcx[12] = static_cast<uint8_t>(dpi);
    pcx[13] = static_cast<uint8_t>(dpi >> 8);
    return pcx;
}

CRgbaBitmap GreyPicture()
{
    CRgbaBitmap image = *CRgbaBitmap::Create(4, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // All twelve levels differ, and the largest, 3 * 60 + 2 * 20 = 220, still fits a byte.
            const auto v = static_cast<uint8_t>(x * 60 + y * 20);
            image.Set(x, y, RgbaPixel{v, v, v, 255});
        }
    return image;
}

}  // namespace

// Each kind states its resolution and palette the way its format keeps them;
// every pixel of a palette image has its colour in the palette.
TEST(ImageResolution, EveryKindGivesItsResolutionAndPalette)
{
    // The last argument is the number of colours, which the PNG cases expect back as the palette
    // size; other formats report a full table for the same picture, such as 256 for `four` in an
    // 8-bit BMP.
    const CRgbaBitmap four = TestPalettePicture(5, 3, 4);
    const CRgbaBitmap two = TestPalettePicture(9, 2, 2);
    const CRgbaBitmap sixteen = TestPalettePicture(8, 4, 16);
    const CRgbaBitmap colour = TestPicture(4, 3);
    const CRgbaBitmap grey = GreyPicture();
    // The functions capture the pictures above by reference, so those must stay alive until the
    // loop has run.
    const ResolutionCase cases[] = {
        {"BMP 8-bit", ImageFormat::Bmp, [&] { return EncodeBmp(four, BmpLayout::Pal8); }, 2835 * kInchesPerMetre, 256},
        {"BMP 1-bit", ImageFormat::Bmp, [&] { return EncodeBmp(two, BmpLayout::Pal1); }, 2835 * kInchesPerMetre, 2},
        {"BMP 4-bit runs", ImageFormat::Bmp, [&] { return EncodeBmp(four, BmpLayout::Pal4Rle); },
         2835 * kInchesPerMetre, 16},
        {"BMP 24-bit", ImageFormat::Bmp, [&] { return EncodeBmp(colour, BmpLayout::Rgb24BottomUp); },
         2835 * kInchesPerMetre, 0},
        {"BMP core header", ImageFormat::Bmp, [&] { return EncodeBmp(colour, BmpLayout::Core24); }, 0, 0},
        {"PNG true colour", ImageFormat::Png, [&] { return EncodePng(colour); }, 0, 0},
        {"PNG palette at 300 dpi", ImageFormat::Png,
         [&] { return WithPngResolution(EncodePalettePng(four), 11811, 1); }, 11811 * kInchesPerMetre, 4},
        {"PNG 1-bit palette", ImageFormat::Png, [&] { return EncodePalettePng(two); }, 0, 2},
        {"PNG 16 colours", ImageFormat::Png, [&] { return EncodePalettePng(sixteen); }, 0, 16},
        {"PNG aspect ratio only", ImageFormat::Png, [&] { return WithPngResolution(EncodePng(colour), 3, 0); }, 0, 0},
        {"PNG grey", ImageFormat::Png, [&] { return WithPngResolution(EncodeGreyPng(grey), 3937, 1); },
         3937 * kInchesPerMetre, 256},
        {"JPEG per inch", ImageFormat::Jpeg,
         [&] {
             return EncodeJpeg(colour, 95, JpegHeader{1, 200, {}, false});
         },
         200, 0},
        {"JPEG per centimetre", ImageFormat::Jpeg,
         [&] {
             // 100 dots per centimetre times 2.54 is 254 per inch.
             return EncodeJpeg(colour, 95, JpegHeader{2, 100, {}, false});
         },
         254, 0},
        {"JPEG aspect ratio only", ImageFormat::Jpeg, [&] { return EncodeJpeg(colour, 95, JpegHeader{}); }, 0, 0},
        {"JPEG with EXIF, little-endian, inch", ImageFormat::Jpeg,
         [&] {
             // The JPEG header itself states no density unit here, so the result must come from
             // EXIF: 600 / 2 = 300, with unit 2 for inches.
             return EncodeJpeg(colour, 95, JpegHeader{0, 1, ExifResolution(false, 600, 2, 2), false});
         },
         300, 0},
        {"JPEG with EXIF, big-endian, centimetre", ImageFormat::Jpeg,
         [&] {
             // Unit 3 is centimetres, so 118 / 1 is multiplied by 2.54, giving 299.72.
             return EncodeJpeg(colour, 95, JpegHeader{0, 1, ExifResolution(true, 118, 1, 3), false});
         },
         118 * 2.54, 0},
        {"JPEG with EXIF of no unit", ImageFormat::Jpeg,
         [&] {
             // Unit 1 names no length, so the 72 cannot be turned into dots per inch.
             return EncodeJpeg(colour, 95, JpegHeader{0, 1, ExifResolution(false, 72, 1, 1), false});
         },
         0, 0},
        {"JPEG with EXIF of zero denominator", ImageFormat::Jpeg,
         [&] {
             // 72 / 0 has no value and must count as no resolution.
             return EncodeJpeg(colour, 95, JpegHeader{0, 1, ExifResolution(false, 72, 0, 2), false});
         },
         0, 0},
        {"JPEG grey", ImageFormat::Jpeg,
         [&] {
             return EncodeJpeg(grey, 95, JpegHeader{1, 150, {}, true});
         },
         150, 256},
        {"GIF", ImageFormat::Gif, [&] { return EncodeGif(four, -1, false); }, 0, 4},
        {"GIF with a transparent index", ImageFormat::Gif, [&] { return EncodeGif(sixteen, 3, true); }, 0, 16},
        {"PCX 8-bit", ImageFormat::Pcx, [&] { return PcxWithDpi(EncodePcx(four, PcxLayout::Pal8Rle), 150); }, 150, 256},
        {"PCX four planes", ImageFormat::Pcx, [&] { return EncodePcx(sixteen, PcxLayout::Ega4Planes); }, 0, 16},
        {"PCX colour planes", ImageFormat::Pcx,
         [&] { return PcxWithDpi(EncodePcx(colour, PcxLayout::Rgb24Planes), 96); }, 96, 0},
        {"TGA colour-mapped", ImageFormat::Tga, [&] { return EncodeTga(four, TgaLayout::Mapped8); }, 0, 256},
        {"TGA grey", ImageFormat::Tga, [&] { return EncodeTga(grey, TgaLayout::Grey8Rle); }, 0, 256},
        {"TGA true colour", ImageFormat::Tga, [&] { return EncodeTga(colour, TgaLayout::Rgb24); }, 0, 0},
        {"TIFF true colour", ImageFormat::Tiff, [&] { return EncodeTiff(colour, 254.0); }, 254, 0},
        {"TIFF palette", ImageFormat::Tiff,
         [&] {
             return EncodePaletteTiff({0, 1, 2, 1}, 2, 2, {0xff0000, 0x00ff00, 0x0000ff}, 96);
         },
         96, 256},
        {"TIFF bilevel, white is zero", ImageFormat::Tiff,
         [&] {
             return EncodeGreyTiff({0, 1, 1, 0, 0, 1}, 3, 2, 1, true);
         },
         0, 2},
        {"TIFF grey", ImageFormat::Tiff,
         [&] {
             return EncodeGreyTiff({0, 40, 80, 255}, 2, 2, 8, false);
         },
         0, 256},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.bytes();
        const DecodedImage d = DecodeImage(bytes, c.format);
        // Ends the test on failure, since the bitmap is dereferenced below.
        ASSERT_TRUE(d.Ok()) << d.error;
        EXPECT_NEAR(d.dpi, c.dpi, 1e-9);
        ASSERT_EQ(d.palette.size(), c.paletteEntries);
        if (c.paletteEntries > 0) {
            // PaletteIndexes returns an empty list when even one pixel's colour is missing, so a
            // filled list proves that the palette covers the picture.
            EXPECT_FALSE(PaletteIndexes(*d.bitmap, d.palette).empty());
        }
    }
}

// Grey levels run from black to white, whichever way a bilevel file counts.
TEST(ImageResolution, GreyPalettesRunFromBlackToWhite)
{
    EXPECT_EQ(GreyPalette(1), (std::vector<uint32_t>{0x000000, 0xffffff}));
    // Two bits give four levels, 255 / 3 = 85 or 0x55 apart.
    EXPECT_EQ(GreyPalette(2), (std::vector<uint32_t>{0x000000, 0x555555, 0xaaaaaa, 0xffffff}));
    EXPECT_EQ(GreyPalette(8).size(), 256u);
    EXPECT_EQ(GreyPalette(8)[128], 0x808080u);
    // Depths of 0 and 16 bits get no palette at all, which shows as an empty list.
    EXPECT_TRUE(GreyPalette(0).empty());
    EXPECT_TRUE(GreyPalette(16).empty());
    const DecodedImage white = DecodeTiff(EncodeGreyTiff({0, 1}, 2, 1, 1, true));
    ASSERT_TRUE(white.Ok());
    EXPECT_EQ(white.bitmap->At(0, 0), (RgbaPixel{255, 255, 255, 255}));
    // Sample 0 is white in this file, but the palette still starts with black, so the first pixel
    // gets index 1.
    EXPECT_EQ(PaletteIndexes(*white.bitmap, white.palette), (std::vector<uint8_t>{1, 0}));
}

// A damaged chunk or block around the pixels costs the resolution, never the image.
TEST(ImageResolution, DamagedResolutionRecordsAreIgnored)
{
    const CRgbaBitmap colour = TestPicture(3, 2);
    Bytes exif = ExifResolution(false, 300, 1, 2);
    exif[14] = 0xff;  // the directory offset points far beyond the block
    const DecodedImage jpeg = DecodeJpeg(EncodeJpeg(colour, 95, JpegHeader{0, 1, exif, false}));
    ASSERT_TRUE(jpeg.Ok()) << jpeg.error;
    // With no density unit in the header, the damaged block is the only possible source, so 0
    // shows that it was dropped.
    EXPECT_EQ(jpeg.dpi, 0.0);
    Bytes cut = ExifResolution(true, 300, 1, 2);
    // A rational takes eight bytes, so only two of them are left.
    cut.resize(cut.size() - 6);  // the rational is cut short
    const DecodedImage short_ = DecodeJpeg(EncodeJpeg(colour, 95, JpegHeader{0, 1, cut, false}));
    ASSERT_TRUE(short_.Ok()) << short_.error;
    EXPECT_EQ(short_.dpi, 0.0);
}
