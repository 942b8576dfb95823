// The rules of the raster dialogs apart from their windows: first threshold,
// background image sizes and checks, rescale factors, and the import tracer
// (loading in memory, resampling, speck filters, bad files).

#include "TraceFixtures.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CRasterCalibration.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PaletteImage.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/CRasterImportTracer.h"
#include "raster/trace/RasterDialogRules.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// The iterator range copies all the bytes, zeros included, so binary image data reaches WriteBytes
// whole; a C string would stop at the first zero.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Encodes the palette indexes of a trace image, not colours, and writes them under the test's
// home. A dpi of 0.0 stands for a picture without a resolution. Reusing a name replaces the
// earlier picture.
std::filesystem::path WriteTiff(const CTraceImage& image, double dpi, const std::string& name)
{
    const std::filesystem::path file = TestHome() / name;
    WriteFile(file, EncodePaletteTiff(image.image.indexes, image.width, image.height, image.image.palette, dpi));
    return file;
}

// Bad image files: what the image layer says about each is the reason shown.
std::vector<std::pair<std::string, std::filesystem::path>> BadFiles()
{
    // Each file gets to a decoder in a different bad state: data that breaks off, a header that
    // promises far more than follows, and no bytes at all.
    const std::filesystem::path png = TestHome() / "cut.png";
    CommandOutput("/usr/bin/convert -size 64x64 xc:gray " + png.string());
    std::string bytes = ReadBytes(png);
    // Only the second half is dropped, so the file still opens with a PNG signature and the fault
    // is met later, in its content.
    WriteBytes(png, bytes.substr(0, bytes.size() / 2));
    // A TIFF that claims 100,000 x 100,000 pixels and holds a few bytes.
    const std::filesystem::path huge = TestHome() / "huge.tif";
    std::vector<uint8_t> tiff = EncodePaletteTiff(std::vector<uint8_t>(16, 1), 4, 4, {0xffffff, 0x000000}, 0.0);
    const std::filesystem::path small = TestHome() / "small.tif";
    WriteFile(small, tiff);
    // The script follows the offset at byte 4 to the first TIFF directory and walks its 12-byte
    // entries. Tags 256 and 257, the image width and length, are patched in place and marked as
    // type 4, a 32-bit value. The pixel data stays that of the 4 x 4 picture.
    CommandOutput("/usr/bin/python3 -c \"import struct,sys; b=bytearray(open(sys.argv[1],'rb').read());"
                  "o=struct.unpack('<I',b[4:8])[0]; n=struct.unpack('<H',b[o:o+2])[0];\n"
                  "for i in range(n):\n"
                  " p=o+2+12*i; t=struct.unpack('<H',b[p:p+2])[0]; ty=struct.unpack('<H',b[p+2:p+4])[0]\n"
                  " if t in (256,257):\n"
                  "  b[p+8:p+12]=struct.pack('<I',100000) if ty==4 else struct.pack('<HH',100000%65536,0)\n"
                  "  b[p+2:p+4]=struct.pack('<H',4)\n"
                  "open(sys.argv[2],'wb').write(b)\" " +
                  small.string() + " " + huge.string());
    const std::filesystem::path empty = TestHome() / "empty.png";
    WriteBytes(empty, "");
    return {{"truncated PNG", png}, {"TIFF of 100,000 x 100,000 pixels", huge}, {"empty file", empty}};
}

}  // namespace

// ImageMagick draws each picture and also measures its mean, so the grey level under test is
// compared with a figure from outside the program.
TEST(RasterDialogRules, FirstThresholdSitsJustUnderTheMeanGreyLevel)
{
    const struct {
        const char* name;
        const char* picture;  // ImageMagick's recipe
        EnhanceMode mode;
    } cases[] = {{"dark gradient", "-size 120x80 gradient:black-gray", EnhanceMode::Borders},
                 {"light page with a dark disc", "-size 200x200 xc:white -fill black -draw 'circle 100,100 100,130'",
                  EnhanceMode::AllMeanLines},
                 {"mid grey", "-size 50x50 xc:gray50", EnhanceMode::Borders}};
    for (const auto& c : cases) {
        const std::filesystem::path file = TestHome() / "picture.png";
        CommandOutput(std::string("/usr/bin/convert ") + c.picture + " -type TrueColor " + file.string());
        // The fx mean runs from 0 to 1, hence the factor 255 below. The 0.01 allowed there covers
        // the rounding of the printed number.
        const double mean =
            std::stod(CommandOutput("/usr/bin/convert " + file.string() + " -format '%[fx:mean]' info:"));
        std::vector<uint8_t> bytes;
        const std::string data = ReadBytes(file);
        bytes.assign(data.begin(), data.end());
        const DecodedImage image = DecodeImage(bytes, ImageFormat::Png);
        ASSERT_TRUE(image.Ok()) << c.name;
        EXPECT_NEAR(MeanGreyLevel(*image.bitmap), mean * 255.0, 0.01) << c.name;
        const AutotraceStart s = AutotraceStartValues(*image.bitmap);
        // The threshold is 99 % of the mean, cut to a whole number: a mean of 127 gives 125.73 and
        // so 125. The 1e-9 keeps a product that should be whole, such as 99, from dropping to 98
        // through floating-point rounding.
        EXPECT_EQ(s.threshold, static_cast<int32_t>(std::trunc(0.99 * mean * 255.0 + 1e-9))) << c.name;
        EXPECT_EQ(s.mode, c.mode) << c.name;
    }
}

// The steps depend on their order: the calibration stored for scan.tif stays in force, so the
// sizes taken from its resolution have to be checked before it is set.
TEST(RasterDialogRules, BackgroundImageSizeFromResolutionOrCalibration)
{
    // 1000 pixels at 100 dots per inch are 10 inches, or 254 mm; 500 pixels are 127 mm. The second
    // argument of the preview is the number of millimetres in a unit, so 10.0 turns 254.00 into
    // 25.40.
    const std::filesystem::path file = WriteTiff(tracefix::Blank(1000, 500), 100.0, "scan.tif");
    std::string reason;
    std::optional<BackgroundImageSize> s = PreviewBackgroundImage(file, 1.0, reason);
    ASSERT_TRUE(s) << reason;
    EXPECT_EQ(FormatImageSize(s->width), "254.00");
    EXPECT_EQ(FormatImageSize(s->height), "127.00");
    // In centimetres.
    s = PreviewBackgroundImage(file, 10.0, reason);
    ASSERT_TRUE(s);
    EXPECT_EQ(FormatImageSize(s->width), "25.40");
    // A calibration wins over the resolution.
    std::filesystem::create_directories(CRasterCalibration().GetPath().parent_path());
    // The calibration is kept by the file's path and gives the size of one pixel: 1000 pixels of
    // 0.5 make 500.00. The picture written next has another path and is not touched by it.
    ASSERT_TRUE(CRasterCalibration().SetPixelDimension(file.string(), 0.5));
    s = PreviewBackgroundImage(file, 1.0, reason);
    ASSERT_TRUE(s);
    EXPECT_EQ(FormatImageSize(s->width), "500.00");
    // Without a resolution one pixel is a millimetre.
    const std::filesystem::path plain = WriteTiff(tracefix::Blank(30, 20), 0.0, "plain.tif");
    s = PreviewBackgroundImage(plain, 1.0, reason);
    ASSERT_TRUE(s);
    EXPECT_EQ(FormatImageSize(s->width), "30.00");
    EXPECT_TRUE(IsUsableImageFile(file));
    EXPECT_FALSE(IsUsableImageFile(TestHome() / "missing.tif"));
    EXPECT_FALSE(IsUsableImageFile(""));
}

// The same bad files go through both ways in, the background preview and the import tracer. Both
// must return a failure with a reason, but only the tracer's message is checked here.
TEST(RasterDialogRules, UndecodableFilesGiveTheImageLayersReason)
{
    for (const auto& [name, file] : BadFiles()) {
        std::string reason;
        EXPECT_FALSE(PreviewBackgroundImage(file, 1.0, reason)) << name;
        EXPECT_FALSE(reason.empty()) << name;
        CRasterImportTracer tracer(TestHome() / "settings.ini");
        std::string importReason;
        // The reporter is shared and gathers messages, so those of the previous file must go
        // before exactly one is expected.
        TestReporter().messages.clear();
        EXPECT_FALSE(tracer.LoadRasterFile(file, RasterImportMode::Polylines, false, importReason)) << name;
        EXPECT_FALSE(importReason.empty()) << name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << name;
        EXPECT_EQ(TestReporter().messages[0].id, 64703) << name;
        // The reason handed back to the caller is also the second line of the message, after the
        // fixed sentence.
        EXPECT_EQ(TestReporter().messages[0].text, "Impossible to load this image (too big?).\n" + importReason)
            << name;
        EXPECT_EQ(tracer.Source(), nullptr) << name;
    }
}

// With a tolerance of 0.02 the smallest size is 2.0, and the limit itself passes while 1.99 does
// not. Only the side that the mode names is looked at, so a zero height is no obstacle to a given
// width. The other two modes ignore both sizes, even negative ones.
TEST(RasterDialogRules, GivenSizesMustBeAHundredTolerances)
{
    const struct {
        BackgroundImageMode mode;
        double width;
        double height;
        int result;
    } cases[] = {
        {BackgroundImageMode::GivenWidth, 1.99, 0.0, 64007},  {BackgroundImageMode::GivenWidth, 2.0, 0.0, 0},
        {BackgroundImageMode::GivenHeight, 0.0, 1.99, 64008}, {BackgroundImageMode::GivenHeight, 0.0, 2.0, 0},
        {BackgroundImageMode::ImageDpi, 0.0, 0.0, 0},         {BackgroundImageMode::ManualCalibration, -1.0, -1.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBackgroundImageSize(c.mode, c.width, c.height, 0.02), c.result)
            << static_cast<int>(c.mode) << " " << c.width << " " << c.height;
}

// The factor is the typed size over the element's size: 100 / 50 = 2 and 20 / 80 = 0.25. When
// either size is zero there is no usable ratio, and the last argument, 1.5, comes back instead.
TEST(RasterDialogRules, RescaleFactorFromATypedSize)
{
    const struct {
        double element;
        double typed;
        double factor;
    } cases[] = {{50.0, 100.0, 2.0}, {50.0, 0.0, 1.5}, {0.0, 10.0, 1.5}, {80.0, 20.0, 0.25}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RescaleFactor(c.element, c.typed, 1e-6, 1.5), c.factor) << c.element << " " << c.typed;
}

TEST(RasterImportTracer, LargeScansAreResampledInMemory)
{
    // Both sides shrink by the same factor and are cut to whole pixels: 10000 x 5000 times 0.7071
    // gives 7071 x 3535, just under 25 million pixels. A picture of exactly 25 million keeps its
    // size.
    EXPECT_EQ(CRasterImportTracer::SampledSize(10000, 5000), (std::pair<int32_t, int32_t>{7071, 3535}));
    EXPECT_EQ(CRasterImportTracer::SampledSize(5000, 5000), (std::pair<int32_t, int32_t>{5000, 5000}));
    CTraceImage page = tracefix::Blank(10000, 5000);
    for (int32_t r = 2000; r < 3000; ++r)
        for (int32_t c = 4000; c < 6000; ++c)
            tracefix::SetPixel(page, c, r, true);
    const std::filesystem::path file = WriteTiff(page, 300.0, "page.tif");
    page = CTraceImage();
    // The test's home holds the data and documents folders, temporary folder included.
    const auto countTemp = []() {
        return std::distance(std::filesystem::recursive_directory_iterator(TestHome()), {});
    };
    // Counted after the page is written and before the tracer exists, so any file left behind by
    // loading changes the number. The kept copy may only be written once the counts have been
    // compared.
    const auto before = countTemp();
    CRasterImportTracer tracer(TestHome() / "settings.ini");
    std::string reason;
    ASSERT_TRUE(tracer.LoadRasterFile(file, RasterImportMode::Regions, false, reason)) << reason;
    EXPECT_EQ(countTemp(), before) << "nothing is written to the temporary folder";
    ASSERT_NE(tracer.Source(), nullptr);
    EXPECT_EQ(tracer.Source()->rasterWidth, 7071);
    EXPECT_EQ(tracer.Source()->rasterHeight, 3535);
    // The kept copy is a TIFF file that an independent reader takes.
    const std::filesystem::path copy = TestHome() / "kept.tif";
    WriteFile(copy, tracer.Source()->rasterBytes);
    // Error output is joined to the text, so a failed check prints the reader's complaints as
    // well.
    const std::string info = CommandOutput("tiffinfo " + copy.string() + " 2>&1");
    EXPECT_NE(info.find("Image Width: 7071 Image Length: 3535"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
}

TEST(RasterImportTracer, PresetsAndSpeckFilters)
{
    // A long bar and a short stroke; the stroke is a speck only when shorter
    // than 0.4 % of the result's width plus height.
    const struct {
        // At 25.4 dots per inch a pixel is one millimetre. The bar is about 1000 long and the
        // stroke lies some 33 rows from its middle, so the limit is near 0.004 x 1033 = 4.1. A
        // stroke of 4 pixels falls below it and one of 30 is well above.
        const char* name;
        int speckLength;
        int paths;
    } cases[] = {{"speck dropped", 4, 1}, {"stroke kept", 30, 2}};
    for (const auto& c : cases) {
        CTraceImage image = tracefix::Blank(1100, 80);
        for (int32_t r = 20; r < 25; ++r)
            for (int32_t x = 50; x < 1050; ++x)
                tracefix::SetPixel(image, x, r, true);
        for (int32_t x = 500; x < 500 + c.speckLength; ++x)
            tracefix::SetPixel(image, x, 55, true);
        const std::filesystem::path file = WriteTiff(image, 25.4, "bar.tif");
        CRasterImportTracer tracer(TestHome() / "settings.ini");
        std::string reason;
        ASSERT_TRUE(tracer.LoadRasterFile(file, RasterImportMode::Polylines, false, reason)) << reason;
        // The polyline preset follows mean lines, so the bar, five pixels thick, comes out as one
        // path and not as an outline.
        EXPECT_EQ(tracer.Engine().enhanceMode, EnhanceMode::AllMeanLines);
        EXPECT_FALSE(tracer.Engine().erodeOn);
        ASSERT_TRUE(tracer.TraceAll()) << c.name;
        CQVKCurves* result = tracer.GetResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetSize(), c.paths) << c.name;
    }
    // Regions: erosion on, external borders, and the result rescaled about the origin.
    CTraceImage square = tracefix::Blank(200, 200);
    for (int32_t r = 50; r < 150; ++r)
        for (int32_t x = 50; x < 150; ++x)
            tracefix::SetPixel(square, x, r, true);
    const std::filesystem::path file = WriteTiff(square, 25.4, "square.tif");
    CRasterImportTracer tracer(TestHome() / "settings.ini");
    std::string reason;
    ASSERT_TRUE(tracer.LoadRasterFile(file, RasterImportMode::Regions, true, reason));
    EXPECT_TRUE(tracer.Engine().erodeOn);
    EXPECT_EQ(tracer.Engine().enhanceMode, EnhanceMode::ExternalBorders);
    ASSERT_TRUE(tracer.TraceAll());
    ASSERT_EQ(tracer.Engine().Result()->GetCurves()->GetSize(), 1);
    // Read from the engine's own result, before any rescaling, and kept as a number to compare
    // with the rescaled curve.
    const double w = tracer.Engine().Result()->GetCurves()->GetAt(0)->GetExtents().right;
    // Typing 100 for an element of 50 stores the factor 2. The zero size that follows is refused
    // and must leave that factor alone.
    EXPECT_TRUE(tracer.RescaleTo(50.0, 100.0));
    EXPECT_FALSE(tracer.RescaleTo(50.0, 0.0));
    EXPECT_DOUBLE_EQ(tracer.rescaleFactor, 2.0);
    // The factor takes effect in the result handed out here. Scaling about the origin moves the
    // right edge from w to 2w; scaling about the square's centre would not.
    CQVKCurves* result = tracer.GetResult();
    EXPECT_NEAR(result->GetAt(0)->GetExtents().right, 2 * w, 1e-6);
}
