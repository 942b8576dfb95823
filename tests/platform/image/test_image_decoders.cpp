/*
 * Encodes small pictures in memory, decodes the bytes and compares the pixels, then feeds damaged
 * bytes to the same decoders and expects a refusal. TIFF results are also held against libtiff's
 * own RGBA reader, so there the two must agree even on files that fail. The last tests cover how a
 * format is chosen from a name or a signature, and the image object that keeps the encoded bytes
 * beside the decoded picture. The larger tests run from tables, and SCOPED_TRACE puts the row's
 * name into a failure message.
 */
#include "ImageWriters.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PageDecoders.h"
#include "platform/image/RasterImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace {

// Largest channel difference between two pictures of one size.
int MaxDifference(const CRgbaBitmap& a, const CRgbaBitmap& b, bool alpha)
{
    // The loops follow the size of the first picture, so callers must have checked that the second
    // has the same size.
    int most = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) {
            // The 8-bit channels are widened to int before they are subtracted, so a negative
            // difference is kept and std::abs gives its true size.
            const RgbaPixel p = a.At(x, y), q = b.At(x, y);
            most = std::max(
                {most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), alpha ? std::abs(p.a - q.a) : 0});
        }
    return most;
}

// One row of the round-trip table. The picture and its encoder are kept as functions, so the work
// is done when the row runs and under its trace.
struct RoundTrip {
    const char* name;
    ImageFormat format;
    std::function<CRgbaBitmap()> picture;
    std::function<Bytes(const CRgbaBitmap&)> encode;
    int tolerance;  // per channel
    bool alpha;     // compare alpha too
};

}  // namespace

// Every layout of every format comes back as the picture that was written.
TEST(ImageDecoders, EveryLayoutDecodesToThePictureWritten)
{
    // The odd widths are deliberate test values: 7 pixels of 24 bits take 21 bytes, which BMP pads
    // to 24, and 9 pixels of 1 bit use a single bit of their second byte. A decoder that skips
    // padding wrongly shifts the following rows.
    const auto rgb = [] { return TestPicture(7, 5); };
    const auto rgba = [] { return TestPicture(7, 5, true); };
    const auto pal = [](int n) { return [n] { return TestPalettePicture(9, 5, n); }; };
    // Lossless layouts allow no difference. JPEG gets a picture of one colour and a tolerance of
    // 3, and the 16-bit BMP gets 8, because a channel cut to five bits can lose up to 7. The
    // interlaced GIF is 19 rows high, so each of the four interlace passes has rows to deliver.
    // The pictures of 40 x 3 in three colours are there for the repeat runs of the RLE codes.
    const RoundTrip cases[] = {
        {"png rgba", ImageFormat::Png, rgba, EncodePng, 0, true},
        {"jpeg", ImageFormat::Jpeg, [] { return TestPalettePicture(16, 16, 1); },
         [](const CRgbaBitmap& i) { return EncodeJpeg(i, 95); }, 3, true},
        {"tiff raw", ImageFormat::Tiff, rgb, [](const CRgbaBitmap& i) { return EncodeTiff(i, false); }, 0, true},
        {"tiff deflate", ImageFormat::Tiff, rgb, [](const CRgbaBitmap& i) { return EncodeTiff(i, true); }, 0, true},
        {"gif", ImageFormat::Gif, pal(16), [](const CRgbaBitmap& i) { return EncodeGif(i, -1, false); }, 0, true},
        {"gif interlaced", ImageFormat::Gif, [] { return TestPalettePicture(5, 19, 7); },
         [](const CRgbaBitmap& i) { return EncodeGif(i, -1, true); }, 0, true},
        {"bmp 24 bottom-up", ImageFormat::Bmp, rgb, [](auto& i) { return EncodeBmp(i, BmpLayout::Rgb24BottomUp); }, 0,
         true},
        {"bmp 24 top-down", ImageFormat::Bmp, rgb, [](auto& i) { return EncodeBmp(i, BmpLayout::Rgb24TopDown); }, 0,
         true},
        {"bmp 8", ImageFormat::Bmp, pal(16), [](auto& i) { return EncodeBmp(i, BmpLayout::Pal8); }, 0, true},
        {"bmp 8 rle", ImageFormat::Bmp, pal(16), [](auto& i) { return EncodeBmp(i, BmpLayout::Pal8Rle); }, 0, true},
        {"bmp 8 rle repeats", ImageFormat::Bmp, [] { return TestPalettePicture(40, 3, 3); },
         [](auto& i) { return EncodeBmp(i, BmpLayout::Pal8Rle); }, 0, true},
        {"bmp 4 rle", ImageFormat::Bmp, pal(16), [](auto& i) { return EncodeBmp(i, BmpLayout::Pal4Rle); }, 0, true},
        {"bmp 1", ImageFormat::Bmp, pal(2), [](auto& i) { return EncodeBmp(i, BmpLayout::Pal1); }, 0, true},
        {"bmp 32 fields", ImageFormat::Bmp, rgba, [](auto& i) { return EncodeBmp(i, BmpLayout::Bitfields32Alpha); }, 0,
         true},
        {"bmp 16", ImageFormat::Bmp, rgb, [](auto& i) { return EncodeBmp(i, BmpLayout::Rgb16); }, 8, true},
        {"bmp os2", ImageFormat::Bmp, rgb, [](auto& i) { return EncodeBmp(i, BmpLayout::Core24); }, 0, true},
        {"tga 24", ImageFormat::Tga, rgb, [](auto& i) { return EncodeTga(i, TgaLayout::Rgb24); }, 0, true},
        {"tga 32 rle", ImageFormat::Tga, [] { return TestPalettePicture(40, 3, 3); },
         [](auto& i) { return EncodeTga(i, TgaLayout::Rgba32Rle); }, 0, true},
        {"tga 32 rle alpha", ImageFormat::Tga, rgba, [](auto& i) { return EncodeTga(i, TgaLayout::Rgba32Rle); }, 0,
         true},
        {"tga mapped", ImageFormat::Tga, pal(16), [](auto& i) { return EncodeTga(i, TgaLayout::Mapped8); }, 0, true},
        {"tga top-right", ImageFormat::Tga, rgb, [](auto& i) { return EncodeTga(i, TgaLayout::Rgb24TopRight); }, 0,
         true},
        {"pcx 8 rle", ImageFormat::Pcx, pal(16), [](auto& i) { return EncodePcx(i, PcxLayout::Pal8Rle); }, 0, true},
        {"pcx 8 raw", ImageFormat::Pcx, pal(5), [](auto& i) { return EncodePcx(i, PcxLayout::Raw8); }, 0, true},
        {"pcx 24", ImageFormat::Pcx, rgb, [](auto& i) { return EncodePcx(i, PcxLayout::Rgb24Planes); }, 0, true},
        {"pcx ega", ImageFormat::Pcx, pal(16), [](auto& i) { return EncodePcx(i, PcxLayout::Ega4Planes); }, 0, true},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const CRgbaBitmap picture = c.picture();
        const Bytes bytes = c.encode(picture);
        const DecodedImage decoded = DecodeImage(bytes, c.format);
        // The assertions on success and size come before the comparison because it reads the
        // bitmap and uses the same coordinates in both pictures.
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        ASSERT_EQ(decoded.bitmap->Width(), picture.Width());
        ASSERT_EQ(decoded.bitmap->Height(), picture.Height());
        EXPECT_LE(MaxDifference(*decoded.bitmap, picture, c.alpha), c.tolerance);
    }
}

// One-sample pictures, unpacked from their strips by the decoder itself,
// come out as libtiff's RGBA reader gives them: every bit depth, codec and
// strip height, both fill orders, colour maps of 16 and of 8 bits, grey
// counted from black and from white; and a layout left to the reader
// (another orientation) and damaged files give what the reader gives.
TEST(ImageDecoders, OneSampleTiffsDecodeAsTheRgbaReaderGivesThem)
{
    // Neither size divides evenly: 21 samples of 1 bit fill two bytes and five bits of a third,
    // and 11 rows in strips of 3 leave a last strip of two rows.
    constexpr int32_t kWidth = 21, kHeight = 11;
    // Layout members left out of a row keep the defaults of OneSampleTiff, so a short row means
    // uncompressed, one strip, high bit first and top row first.
    const struct {
        const char* name;
        OneSampleTiff layout;
        std::size_t garbled;  // bytes of the strips written over, up to the directory
    } cases[] = {
        {"palette 1 bit", {PHOTOMETRIC_PALETTE, 1}, 0},
        {"palette 2 bits", {PHOTOMETRIC_PALETTE, 2}, 0},
        {"palette 4 bits", {PHOTOMETRIC_PALETTE, 4}, 0},
        {"palette 8 bits", {PHOTOMETRIC_PALETTE, 8}, 0},
        {"palette 8 bits lzw, 3 rows a strip", {PHOTOMETRIC_PALETTE, 8, COMPRESSION_LZW, 3}, 0},
        {"palette 4 bits packbits, a row a strip", {PHOTOMETRIC_PALETTE, 4, COMPRESSION_PACKBITS, 1}, 0},
        {"palette 1 bit deflate, 5 rows a strip", {PHOTOMETRIC_PALETTE, 1, COMPRESSION_ADOBE_DEFLATE, 5}, 0},
        {"palette 2 bits lzw, 2 rows a strip", {PHOTOMETRIC_PALETTE, 2, COMPRESSION_LZW, 2}, 0},
        {"palette 1 bit, low bit first", {PHOTOMETRIC_PALETTE, 1, COMPRESSION_NONE, 4, true}, 0},
        {"palette 8 bits, 8-bit map", {PHOTOMETRIC_PALETTE, 8, COMPRESSION_NONE, 0, false, true}, 0},
        {"palette 4 bits, 8-bit map", {PHOTOMETRIC_PALETTE, 4, COMPRESSION_LZW, 4, false, true}, 0},
        {"grey from black 1 bit", {PHOTOMETRIC_MINISBLACK, 1}, 0},
        {"grey from black 2 bits", {PHOTOMETRIC_MINISBLACK, 2}, 0},
        {"grey from black 4 bits", {PHOTOMETRIC_MINISBLACK, 4, COMPRESSION_PACKBITS, 3}, 0},
        {"grey from black 8 bits", {PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_ADOBE_DEFLATE, 2}, 0},
        {"grey from white 1 bit, group 4 fax", {PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4}, 0},
        {"grey from white 2 bits", {PHOTOMETRIC_MINISWHITE, 2}, 0},
        {"grey from white 4 bits", {PHOTOMETRIC_MINISWHITE, 4, COMPRESSION_LZW, 6}, 0},
        {"grey from white 8 bits", {PHOTOMETRIC_MINISWHITE, 8}, 0},
        {"bottom row first", {PHOTOMETRIC_PALETTE, 4, COMPRESSION_NONE, 0, false, false, ORIENTATION_BOTLEFT}, 0},
        {"palette 8 bits lzw, the last strip garbled", {PHOTOMETRIC_PALETTE, 8, COMPRESSION_LZW, 4}, 30},
        {"palette 4 bits deflate, garbled", {PHOTOMETRIC_PALETTE, 4, COMPRESSION_ADOBE_DEFLATE, 0}, 12},
        {"grey 1 bit fax, garbled", {PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4}, 6},
    };
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing row fails
    // again with the same samples.
    std::mt19937 random(73);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> samples(static_cast<std::size_t>(kWidth) * kHeight);
        // The remainder keeps a sample within its depth: with 2 bits it is taken modulo 4 and
        // gives 0 to 3.
        for (uint8_t& v : samples)
            v = static_cast<uint8_t>(random() % (1u << c.layout.bits));
        Bytes tiff = EncodeOneSampleTiff(samples, kWidth, kHeight, c.layout);
        if (c.garbled != 0) {
            // libtiff writes the strips before the directory.
            const uint32_t directory = static_cast<uint32_t>(tiff[4]) | static_cast<uint32_t>(tiff[5]) << 8 |
                                       static_cast<uint32_t>(tiff[6]) << 16 | static_cast<uint32_t>(tiff[7]) << 24;
            // The offset above was read as little-endian, which holds for files marked II. It must
            // be checked before the offset is used as an index.
            ASSERT_EQ(tiff[0], 'I');
            // Keeps the eight header bytes out of the overwritten range and the subtraction below
            // from wrapping round.
            ASSERT_GT(directory, 8 + c.garbled);
            // Damages the end of the strip data and leaves the directory readable, so the file
            // still opens and the failure comes while unpacking. With the directory at 300 and 30
            // garbled bytes, 270 to 299 are overwritten.
            for (std::size_t i = directory - c.garbled; i < directory; ++i)
                tiff[i] = i % 2 ? 0xff : 0x5a;
        }
        const std::optional<CRgbaBitmap> expected = ReadThroughLibtiffRgba(tiff);
        const DecodedImage decoded = DecodeTiff(tiff);
        // A damaged file may fail or give pixels, but both readers must do the same. When both
        // fail there is nothing further to compare.
        ASSERT_EQ(decoded.Ok(), expected.has_value()) << decoded.error;
        if (expected) {
            EXPECT_EQ(decoded.bitmap->Bytes(), expected->Bytes());
        }
    }
}

// Tiled files, 40 x 24 pixels in tiles of 16 x 16 (the last column and row
// of tiles partly outside the picture), uncompressed: a palette picture of
// four colours in blocks of 10 x 12 and a true-colour ramp. Both read whole,
// as the RGBA reader reading the file itself gives them, and as pages.
TEST(ImageDecoders, TiledTiffsDecodeWhole)
{
    // Each row states its pixels as a formula, which gives an expected picture that does not
    // depend on any TIFF reader.
    const struct {
        const char* file;
        std::function<RgbaPixel(int32_t, int32_t)> pixel;
        bool indexed;  // a page keeps it as palette indexes
    } cases[] = {
        {"tiled_palette.tif",
         [](int32_t x, int32_t y) {
             static const RgbaPixel colours[] = {
                 {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
             // Blocks of 10 x 12 do not line up with tiles of 16 x 16, so a misplaced tile shows
             // up as a wrong colour. At the last pixel, 39 and 23, the sum is 3 + 1 and wraps
             // round to white.
             return colours[(x / 10 + y / 12) % 4];
         },
         true},
        {"tiled_rgb.tif",
         [](int32_t x, int32_t y) {
             // The largest values are 39 * 6 = 234, 23 * 10 = 230 and 62 * 3 = 186, so the casts
             // lose nothing within 40 x 24.
             return RgbaPixel{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 10),
                              static_cast<uint8_t>((x + y) * 3), 255};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = ReadBytes(TestDataFolder() / "raster" / c.file);
        const Bytes tiff(text.begin(), text.end());
        // Stops at a test file that gave no bytes, before the decoder would report it as a bad
        // TIFF.
        ASSERT_FALSE(tiff.empty());
        const DecodedImage decoded = DecodeTiff(tiff);
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        ASSERT_EQ(decoded.bitmap->Width(), 40);
        ASSERT_EQ(decoded.bitmap->Height(), 24);
        // The formula is checked first, pixel by pixel, so a failure names its place; the
        // comparison with libtiff below covers the raw bytes in one go.
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(decoded.bitmap->At(x, y), c.pixel(x, y)) << x << ", " << y;
        const std::optional<CRgbaBitmap> expected = ReadThroughLibtiffRgba(tiff);
        ASSERT_TRUE(expected);
        EXPECT_EQ(decoded.bitmap->Bytes(), expected->Bytes());
        const DecodedPage page = DecodePage(tiff, ImageFormat::Tiff);
        ASSERT_TRUE(page.Ok()) << page.error;
        EXPECT_EQ(page.indexed.has_value(), c.indexed);
        // A page comes either as palette indexes or as a bitmap. Both go through CRasterPage, so
        // the colours are compared in the same form.
        const CRasterPage whole = page.indexed ? *page.indexed : CRasterPage(*page.bitmap);
        EXPECT_EQ(whole.Rgba().Bytes(), decoded.bitmap->Bytes());
    }
}

// The library gives alpha premultiplied: colours come back within what the alpha keeps of them.
TEST(ImageDecoders, TiffAlphaStaysStraight)
{
    const CRgbaBitmap picture = TestPicture(7, 5, true);
    const DecodedImage decoded = DecodeTiff(EncodeTiff(picture, true));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            const RgbaPixel p = decoded.bitmap->At(x, y), q = picture.At(x, y);
            ASSERT_EQ(p.a, q.a);
            // With alpha 0 the premultiplied colour is 0 whatever it was before, so there is no
            // colour left to compare.
            if (q.a == 0)
                continue;
            // Premultiplied values are whole numbers, and one step there becomes 255 / alpha steps
            // when divided back. Alpha 255 gives a slack of 2 and alpha 100 a slack of 3, while
            // alpha 1 gives 256 and accepts any colour.
            const int slack = 255 / q.a + 1;
            EXPECT_NEAR(p.r, q.r, slack);
            EXPECT_NEAR(p.g, q.g, slack);
            EXPECT_NEAR(p.b, q.b, slack);
        }
}

TEST(ImageDecoders, GreyTargaRunsGiveGreyPixels)
{
    const CRgbaBitmap picture = TestPalettePicture(6, 4, 3);
    const DecodedImage decoded = DecodeTga(EncodeTga(picture, TgaLayout::Grey8Rle));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const RgbaPixel p = decoded.bitmap->At(x, y);
            // The grey file holds the red bytes of the picture, so red is expected in the three
            // colour channels, and the picture's green and blue play no part.
            EXPECT_EQ(p, (RgbaPixel{picture.At(x, y).r, picture.At(x, y).r, picture.At(x, y).r, 255}));
        }
}

TEST(ImageDecoders, AGifTransparentIndexGivesAKeyColourAndClearPixels)
{
    const CRgbaBitmap picture = TestPalettePicture(6, 4, 4);
    // Index 2 below means the third colour to appear in the picture. This relies on EncodeGif
    // numbering its colours in the same order as PaletteOf.
    const std::vector<RgbaPixel> palette = PaletteOf(picture);
    const DecodedImage decoded = DecodeGif(EncodeGif(picture, 2, false));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    ASSERT_TRUE(decoded.transparentColor.has_value());
    // The key colour is reported besides the cleared alpha, so a caller can use either; the pixels
    // of the other three colours stay opaque.
    EXPECT_EQ(*decoded.transparentColor, DeviceRgb(palette[2].r, palette[2].g, palette[2].b));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(decoded.bitmap->At(x, y).a, picture.At(x, y) == palette[2] ? 0 : 255);
}

namespace {

// Overwrites a header field with the low byte first, the order of BMP, TGA and PCX. Both bytes
// must lie inside the buffer, as nothing here checks it.
void Patch16(Bytes& b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The 32-bit form of Patch16: 60000, or 0xEA60, is stored as 60 EA 00 00 in hexadecimal. All four
// bytes must lie inside the buffer.
void Patch32(Bytes& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Shortens its own copy, so the caller's file stays whole for the next cut. The minimum matters
// because resize would otherwise pad a short file with zeros.
Bytes Cut(Bytes b, std::size_t keep)
{
    b.resize(std::min(keep, b.size()));
    return b;
}

// The bytes are built by a function when the row runs. Several of these functions refer to the
// test's local pictures, which therefore have to outlive the table.
struct BadInput {
    const char* name;
    ImageFormat format;
    std::function<Bytes()> bytes;
    const char* errorPart;  // a piece of the error text
};

}  // namespace

// Bad bytes give an error naming what is wrong, and no pixels; sizes beyond the
// bytes left are refused before anything is allocated.
TEST(ImageDecoders, BadInputIsRefusedWithAClearError)
{
    // Declared before the table because its lambdas hold references to both pictures.
    const CRgbaBitmap rgb = TestPicture(7, 5);
    const CRgbaBitmap pal = TestPalettePicture(9, 5, 16);
    const BadInput cases[] = {
        {"empty bmp", ImageFormat::Bmp, [] { return Bytes{}; }, "BM"},
        {"bmp cut in the header", ImageFormat::Bmp, [&] { return Cut(EncodeBmp(rgb, BmpLayout::Rgb24BottomUp), 20); },
         "cut short"},
        {"bmp cut in the pixels", ImageFormat::Bmp, [&] { return Cut(EncodeBmp(rgb, BmpLayout::Rgb24BottomUp), 80); },
         "are left"},
        {"bmp of 60000 x 60000", ImageFormat::Bmp,
         [&] {
             // Bytes 18 and 22 of a BMP hold the width and height. The stated picture needs
             // 10,800,000,000 bytes of pixels, which overflows 32-bit arithmetic, so the size
             // check has to be made in a wider type.
             Bytes b = EncodeBmp(rgb, BmpLayout::Rgb24BottomUp);
             Patch32(b, 18, 60000);
             Patch32(b, 22, 60000);
             return b;
         },
         "are left"},
        {"bmp 2 bits", ImageFormat::Bmp,
         [&] {
             // Byte 28 holds the bits per pixel; the rest of the header stays valid, so the depth
             // is what gets refused.
             Bytes b = EncodeBmp(rgb, BmpLayout::Rgb24BottomUp);
             Patch16(b, 28, 2);
             return b;
         },
         "bits per pixel"},
        {"bmp pixels beyond the end", ImageFormat::Bmp,
         [&] {
             // Byte 10 holds the offset of the pixels, set here to the largest signed 32-bit
             // value.
             Bytes b = EncodeBmp(rgb, BmpLayout::Rgb24BottomUp);
             Patch32(b, 10, 0x7FFFFFFF);
             return b;
         },
         "beyond the end"},
        {"bmp rle of 4000 x 4000", ImageFormat::Bmp,
         [&] {
             // A run-length file has no fixed size to compare with, so its 16,000,000 stated
             // pixels are judged against what so few bytes could yield.
             Bytes b = EncodeBmp(pal, BmpLayout::Pal4Rle);
             Patch32(b, 18, 4000);
             Patch32(b, 22, 4000);
             return b;
         },
         "cannot come from"},
        {"tga of 65535 x 65535", ImageFormat::Tga,
         [&] {
             // Bytes 12 and 14 of a TGA hold the width and height. At three bytes a pixel this
             // size also passes 32 bits.
             Bytes b = EncodeTga(rgb, TgaLayout::Rgb24);
             Patch16(b, 12, 65535);
             Patch16(b, 14, 65535);
             return b;
         },
         "are left"},
        {"tga rle of 4000 x 4000", ImageFormat::Tga,
         [&] {
             // A TGA run packet gives at most 128 pixels, here from 5 bytes, so 4000 x 4000 would
             // need at least 625,000 bytes. The file encodes 7 x 5 pixels.
             Bytes b = EncodeTga(rgb, TgaLayout::Rgba32Rle);
             Patch16(b, 12, 4000);
             Patch16(b, 14, 4000);
             return b;
         },
         "cannot come from"},
        {"tga rle cut", ImageFormat::Tga, [&] { return Cut(EncodeTga(rgb, TgaLayout::Rgba32Rle), 40); }, "ends early"},
        {"tga type 5", ImageFormat::Tga,
         [&] {
             // Byte 2 of a TGA states the image type, and the error is expected to repeat the
             // number.
             Bytes b = EncodeTga(rgb, TgaLayout::Rgb24);
             b[2] = 5;
             return b;
         },
         "image type 5"},
        {"tga colour map cut", ImageFormat::Tga, [&] { return Cut(EncodeTga(pal, TgaLayout::Mapped8), 30); },
         "colour map"},
        {"pcx of 65535 x 65535", ImageFormat::Pcx,
         [&] {
             // Bytes 8 and 10 of a PCX hold the last column and row, counted inclusively, so 65534
             // means 65535 pixels when the first is 0. The bytes per line at 66 are raised too, or
             // the file would fail for too short a line, which is the next case.
             Bytes b = EncodePcx(pal, PcxLayout::Pal8Rle);
             Patch16(b, 8, 65534);
             Patch16(b, 10, 65534);
             Patch16(b, 66, 65535);
             return b;
         },
         "cannot give"},
        {"pcx line too short", ImageFormat::Pcx,
         [&] {
             // Two bytes per line cannot hold nine pixels of one byte each.
             Bytes b = EncodePcx(pal, PcxLayout::Pal8Rle);
             Patch16(b, 66, 2);
             return b;
         },
         "cannot hold"},
        {"pcx cut", ImageFormat::Pcx, [&] { return Cut(EncodePcx(rgb, PcxLayout::Rgb24Planes), 140); }, "ends early"},
        {"pcx wrong maker", ImageFormat::Pcx,
         [&] {
             // The format is given by the caller here, so the PCX decoder itself has to check the
             // first byte.
             Bytes b = EncodePcx(pal, PcxLayout::Pal8Rle);
             b[0] = 0x0B;
             return b;
         },
         "0x0A"},
        {"png cut", ImageFormat::Png, [&] { return Cut(EncodePng(rgb), 60); }, "PNG"},
        {"png of 1000000 x 1000000", ImageFormat::Png,
         [&] {
             // The sizes sit in the header chunk, whose check sum must then be made again.
             Bytes b = EncodePng(rgb);
             // PNG stores numbers with the high byte first: 00 0F 42 40 is 1,000,000. The width
             // sits at 16 to 19 and the height at 20 to 23.
             b[16] = 0x00, b[17] = 0x0F, b[18] = 0x42, b[19] = 0x40;
             b[20] = 0x00, b[21] = 0x0F, b[22] = 0x42, b[23] = 0x40;
             uint32_t crc = 0xFFFFFFFF;
             // The check sum covers the chunk's type and data but not its length: 4 + 13 bytes,
             // from 12 to 28. Left stale, it would have the file refused for its check sum and the
             // size would go untested.
             for (std::size_t i = 12; i < 29; ++i) {
                 crc ^= b[i];
                 // Handles one bit a turn, low bit first. The subtraction gives a mask of ones
                 // when the low bit is set and zero otherwise, so the polynomial is mixed in
                 // without a branch.
                 for (int k = 0; k < 8; ++k)
                     crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
             }
             crc = ~crc;
             b[29] = static_cast<uint8_t>(crc >> 24), b[30] = static_cast<uint8_t>(crc >> 16);
             b[31] = static_cast<uint8_t>(crc >> 8), b[32] = static_cast<uint8_t>(crc);
             return b;
         },
         "PNG"},
        {"png chunk longer than the file", ImageFormat::Png,
         [&] {
             // A chunk after the header that states 1.8 GB.
             Bytes b = EncodePng(rgb);
             // The first four bytes are the length, high byte first, then come the type and four
             // zero bytes. No such amount of data follows in the file.
             const Bytes chunk = {0x70, 0x48, 0xC0, 0x59, 's', 'P', 'L', 'T', 0, 0, 0, 0};
             // The header chunk ends at 33: 8 bytes of signature, then 4 of length, 4 of type, 13
             // of data and 4 of check sum.
             b.insert(b.begin() + 33, chunk.begin(), chunk.end());
             return b;
         },
         "passes the end"},
        {"jpeg header only", ImageFormat::Jpeg, [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}; }, "JPEG"},
        {"jpeg empty", ImageFormat::Jpeg, [] { return Bytes{}; }, "empty"},
        {"tiff cut", ImageFormat::Tiff, [&] { return Cut(EncodeTiff(rgb, false), 12); }, "TIFF"},
        {"gif cut", ImageFormat::Gif, [&] { return Cut(EncodeGif(pal, -1, false), 30); }, "GIF"},
        {"gif without image", ImageFormat::Gif,
         [&] {
             // Keeps the 13 bytes of header and screen descriptor and the colour table of 16
             // entries at 3 bytes each.
             Bytes b = Cut(EncodeGif(pal, -1, false), 13 + 48);
             // The trailer byte closes the file properly, so the missing image is the one thing to
             // complain about.
             b.push_back(0x3B);
             return b;
         },
         "no image"},
        {"unknown format", ImageFormat::Unknown, [&] { return EncodePng(rgb); }, "not known"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage decoded = DecodeImage(c.bytes(), c.format);
        EXPECT_FALSE(decoded.Ok());
        // Looking for a piece of the text shows that the intended check refused the file and not
        // some other one; the full text is printed on a mismatch.
        EXPECT_NE(decoded.error.find(c.errorPart), std::string::npos) << decoded.error;
    }
}

namespace {

// Unlike the tables above, this one holds finished bytes, because one file is cut many times.
struct WholeFile {
    const char* name;
    ImageFormat format;
    Bytes bytes;
};

}  // namespace

// A file cut anywhere, down to nothing, is refused with an error or, when all
// its pixels came before the cut, gives the whole picture: never a picture
// with made-up or missing parts reported as loaded.
TEST(ImageDecoders, ACutFileIsRefusedOrWhole)
{
    const CRgbaBitmap rgb = TestPicture(24, 16);
    const CRgbaBitmap pal = TestPalettePicture(24, 16, 16);
    // Three colours over 40 columns are meant for the repeat codes, which the picture of 16
    // colours may hardly use.
    const CRgbaBitmap runs = TestPalettePicture(40, 12, 3);
    JpegHeader grey;
    grey.grey = true;
    const WholeFile files[] = {
        {"png", ImageFormat::Png, EncodePng(rgb)},
        {"png palette", ImageFormat::Png, EncodePalettePng(pal)},
        {"jpeg", ImageFormat::Jpeg, EncodeJpeg(rgb, 90)},
        {"jpeg grey", ImageFormat::Jpeg, EncodeJpeg(rgb, 90, grey)},
        {"gif", ImageFormat::Gif, EncodeGif(pal, -1, false)},
        {"gif interlaced", ImageFormat::Gif, EncodeGif(pal, 3, true)},
        {"tiff raw", ImageFormat::Tiff, EncodeTiff(rgb, false)},
        {"tiff deflate", ImageFormat::Tiff, EncodeTiff(rgb, true)},
        {"bmp 24", ImageFormat::Bmp, EncodeBmp(rgb, BmpLayout::Rgb24BottomUp)},
        {"bmp 24 top-down", ImageFormat::Bmp, EncodeBmp(rgb, BmpLayout::Rgb24TopDown)},
        {"bmp 8", ImageFormat::Bmp, EncodeBmp(pal, BmpLayout::Pal8)},
        {"bmp 8 rle", ImageFormat::Bmp, EncodeBmp(pal, BmpLayout::Pal8Rle)},
        {"bmp 8 rle repeats", ImageFormat::Bmp, EncodeBmp(runs, BmpLayout::Pal8Rle)},
        {"bmp 4 rle", ImageFormat::Bmp, EncodeBmp(pal, BmpLayout::Pal4Rle)},
        {"bmp 1", ImageFormat::Bmp, EncodeBmp(TestPalettePicture(24, 16, 2), BmpLayout::Pal1)},
        {"bmp 16", ImageFormat::Bmp, EncodeBmp(rgb, BmpLayout::Rgb16)},
        {"bmp 32 fields", ImageFormat::Bmp, EncodeBmp(rgb, BmpLayout::Bitfields32Alpha)},
        {"bmp os2", ImageFormat::Bmp, EncodeBmp(rgb, BmpLayout::Core24)},
        {"tga 24", ImageFormat::Tga, EncodeTga(rgb, TgaLayout::Rgb24)},
        {"tga 32 rle", ImageFormat::Tga, EncodeTga(runs, TgaLayout::Rgba32Rle)},
        {"tga mapped", ImageFormat::Tga, EncodeTga(pal, TgaLayout::Mapped8)},
        {"tga grey rle", ImageFormat::Tga, EncodeTga(runs, TgaLayout::Grey8Rle)},
        {"pcx 8 rle", ImageFormat::Pcx, EncodePcx(pal, PcxLayout::Pal8Rle)},
        {"pcx 8 raw", ImageFormat::Pcx, EncodePcx(pal, PcxLayout::Raw8)},
        {"pcx 24", ImageFormat::Pcx, EncodePcx(rgb, PcxLayout::Rgb24Planes)},
        {"pcx ega", ImageFormat::Pcx, EncodePcx(pal, PcxLayout::Ega4Planes)},
    };
    // Cuts spread over the file, the first and last bytes each.
    constexpr std::size_t kSpread = 60, kEnds = 12;
    for (const WholeFile& f : files) {
        SCOPED_TRACE(f.name);
        // The cuts are compared with this decoded picture and not with the source, since JPEG does
        // not give back the exact colours.
        const DecodedImage whole = DecodeImage(f.bytes, f.format);
        ASSERT_TRUE(whole.Ok()) << whole.error;
        std::vector<std::size_t> cuts;
        // Adds a cut near the start and one near the end per turn: the first turn keeps 0 bytes
        // and all but one, the twelfth keeps 11 and all but 12. The uncut length is not among
        // them.
        for (std::size_t i = 0; i < kEnds && i < f.bytes.size(); ++i) {
            cuts.push_back(i);
            cuts.push_back(f.bytes.size() - 1 - i);
        }
        // Multiplying before dividing keeps the cuts evenly spread: a file of 600 bytes is cut at
        // 10, 20 and so on up to 590. In short files some cuts repeat, which does no harm.
        for (std::size_t i = 1; i < kSpread; ++i)
            cuts.push_back(f.bytes.size() * i / kSpread);
        for (const std::size_t keep : cuts) {
            SCOPED_TRACE(keep);
            const DecodedImage cut = DecodeImage(Cut(f.bytes, keep), f.format);
            if (cut.Ok())
                EXPECT_TRUE(*cut.bitmap == *whole.bitmap) << "a shortened picture was loaded";
            else
                EXPECT_FALSE(cut.error.empty());
        }
    }
}

TEST(ImageDecoders, APixelBudgetFollowsTheInputSize)
{
    // An empty text means the size is accepted: 10,000 pixels from 2 bytes pass, while the next
    // line asks for 40,000 pixels per byte and is refused.
    EXPECT_EQ(CheckPixelBudget("X", 100, 100, 2), "");
    EXPECT_NE(CheckPixelBudget("X", 2000, 2000, 100).find("cannot come from 100 bytes"), std::string::npos);
    // Here the input holds four bytes for each of the 268,435,456 pixels, so the refusal must come
    // from a fixed ceiling and not from the ratio.
    EXPECT_NE(CheckPixelBudget("X", 1u << 14, 1u << 14, 1u << 30).find("too large"), std::string::npos);
    EXPECT_NE(CheckPixelBudget("X", 0, 5, 100).find("no pixels"), std::string::npos);
}

TEST(ImageFormats, ExtensionsAndSignatures)
{
    // Upper and lower case are treated alike, and the longer spelling .jpeg is not recognised.
    const std::pair<const char*, ImageFormat> extensions[] = {
        {"a.jpg", ImageFormat::Jpeg}, {"B.TIF", ImageFormat::Tiff},     {"c.Gif", ImageFormat::Gif},
        {"d.pcx", ImageFormat::Pcx},  {"e.tga", ImageFormat::Tga},      {"f.bmp", ImageFormat::Bmp},
        {"g.png", ImageFormat::Png},  {"h.jpeg", ImageFormat::Unknown}, {"noext", ImageFormat::Unknown},
    };
    for (const auto& [name, format] : extensions)
        EXPECT_EQ(ImageFormatFromExtension(name), format) << name;
    const CRgbaBitmap rgb = TestPicture(3, 2);
    EXPECT_EQ(SniffImageFormat(EncodePng(rgb)), ImageFormat::Png);
    EXPECT_EQ(SniffImageFormat(EncodeJpeg(rgb, 80)), ImageFormat::Jpeg);
    EXPECT_EQ(SniffImageFormat(EncodeTiff(rgb, false)), ImageFormat::Tiff);
    EXPECT_EQ(SniffImageFormat(EncodeGif(TestPalettePicture(3, 2, 2), -1, false)), ImageFormat::Gif);
    EXPECT_EQ(SniffImageFormat(EncodeBmp(rgb, BmpLayout::Rgb24BottomUp)), ImageFormat::Bmp);
    // TGA has no signature at its start and PCX is not recognised by its bytes either, so for
    // these two the format must come from the name.
    EXPECT_EQ(SniffImageFormat(EncodeTga(rgb, TgaLayout::Rgb24)), ImageFormat::Unknown);
    EXPECT_EQ(SniffImageFormat(EncodePcx(rgb, PcxLayout::Rgb24Planes)), ImageFormat::Unknown);
}

// The bytes an image came from stay as they were, decoded or not, so that they
// are written back unchanged.
TEST(RasterImage, KeepsItsBytesVerbatim)
{
    const Bytes png = EncodePng(TestPicture(7, 5, true));
    // The same object is decoded into three times, so the test also shows that one result leaves
    // nothing behind in the next.
    CRasterImage image;
    // The signature wins over a wrong name.
    ASSERT_TRUE(image.Decode(png, ImageFormat::Jpeg)) << image.LastError();
    EXPECT_EQ(image.Format(), ImageFormat::Png);
    EXPECT_EQ(image.EncodedBytes(), png);
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 5);

    Bytes broken = png;
    // 40 bytes keep the signature and the header chunk, which end at 33, but no pixels. The file
    // is still known as PNG and fails in the decoder.
    broken.resize(40);
    EXPECT_FALSE(image.Decode(broken, ImageFormat::Png));
    // The picture decoded before must be gone, while the broken bytes are kept in place of the old
    // ones.
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.EncodedBytes(), broken);
    EXPECT_NE(image.LastError().find("PNG"), std::string::npos);

    // Without a signature the name decides.
    const Bytes tga = EncodeTga(TestPicture(4, 3), TgaLayout::Rgb24);
    ASSERT_TRUE(image.Decode(tga, ImageFormat::Tga)) << image.LastError();
    EXPECT_EQ(image.Format(), ImageFormat::Tga);
    EXPECT_EQ(image.EncodedBytes(), tga);
}

TEST(RasterImage, LoadsAFileByItsExtensionAndReportsAMissingOne)
{
    const Bytes pcx = EncodePcx(TestPalettePicture(9, 5, 16), PcxLayout::Pal8Rle);
    // PCX is not found by signature, so loading depends on the extension, written in capitals here
    // to show that case does not matter.
    const std::filesystem::path file = TestHome() / "scan.PCX";
    // The string is built from a range and not from a pointer, so zero bytes in the file do not
    // end it.
    WriteBytes(file, std::string(pcx.begin(), pcx.end()));
    CRasterImage image;
    ASSERT_TRUE(image.LoadFile(file)) << image.LastError();
    EXPECT_EQ(image.Format(), ImageFormat::Pcx);
    EXPECT_EQ(image.EncodedBytes(), pcx);
    EXPECT_FALSE(image.TransparentColor().has_value());

    // Uses the object that still holds the PCX. A file that cannot be read clears the old bytes as
    // well, whereas a failed decode keeps the bytes it was given.
    EXPECT_FALSE(image.LoadFile(TestHome() / "missing.png"));
    EXPECT_FALSE(image.IsValid());
    EXPECT_TRUE(image.EncodedBytes().empty());
    EXPECT_FALSE(image.LastError().empty());
}
