#include "platform/gdi/MemoryDevice.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/support/TestSupport.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);
constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr ColorRef kRed = DeviceRgb(255, 0, 0);
constexpr ColorRef kBlue = DeviceRgb(0, 0, 255);

ColorRef At(CQImageDevice& d, int x, int y)
{
    const QRgb v = d.Image().pixel(x, y);
    return DeviceRgb(qRed(v), qGreen(v), qBlue(v));
}

int Count(CQImageDevice& d, ColorRef c)
{
    int n = 0;
    for (int y = 0; y < d.Image().height(); ++y)
        for (int x = 0; x < d.Image().width(); ++x)
            n += At(d, x, y) == c;
    return n;
}

bool SameImage(CQImageDevice& a, CQImageDevice& b)
{
    return a.Image() == b.Image();
}

// The fixture font under every face name.
std::string FixtureFamily()
{
    static const std::string family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QString::fromStdString((TestDataFolder() / "fonts" / "DejaVuSans.ttf").string()));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? std::string() : families.front().toStdString();
    }();
    return family;
}

LogFont Font(int32_t height)
{
    LogFont f;
    f.lfFaceName = "Arial";
    f.lfHeight = height;
    return f;
}

}  // namespace

// Lines are aliased and leave their end point undrawn, as lines to a point do.
TEST(QImageDevice, ThinLinesAreAliasedAndStopBeforeTheirEnd)
{
    CQImageDevice d(30, 20);
    d.SetPen({PenStyle::Solid, 0, kBlack});
    d.MoveTo(2, 5);
    d.LineTo(12, 5);
    for (int x = 2; x < 12; ++x)
        EXPECT_EQ(At(d, x, 5), kBlack) << x;
    EXPECT_EQ(At(d, 12, 5), kWhite);
    EXPECT_EQ(At(d, 1, 5), kWhite);
    EXPECT_EQ(Count(d, kBlack) + Count(d, kWhite), 30 * 20) << "no grey pixels";
    EXPECT_EQ(d.GetCurrentPosition(), (DevicePoint{12, 5}));
}

TEST(QImageDevice, WidePatternedPensDrawSolid)
{
    CQImageDevice dotted(40, 10), wide(40, 10);
    dotted.SetPen({PenStyle::Dot, 1, kBlack});
    dotted.MoveTo(0, 5);
    dotted.LineTo(40, 5);
    EXPECT_GT(Count(dotted, kWhite), 40 * 10 - 30) << "one pixel dotted";
    wide.SetPen({PenStyle::Dot, 4, kBlack});
    wide.MoveTo(0, 5);
    wide.LineTo(40, 5);
    for (int x = 2; x < 38; ++x)
        EXPECT_EQ(At(wide, x, 5), kBlack) << x;
}

// Exclusive-or drawing twice leaves the picture as it was.
TEST(QImageDevice, XorDrawingUndoesItself)
{
    CQImageDevice d(30, 30);
    d.FillSolidRect({0, 0, 15, 30}, kBlue);
    const QImage before = d.Image().copy();
    d.SetROP2(RasterOp::XorPen);
    d.SetPen({PenStyle::Solid, 0, kWhite});
    d.SetBrush({});
    for (int pass = 0; pass < 2; ++pass) {
        d.MoveTo(0, 10);
        d.LineTo(30, 10);
        d.Rectangle({5, 5, 25, 25});
        if (pass == 0) {
            EXPECT_EQ(At(d, 20, 10), kBlack) << "white on white gives black";
            EXPECT_EQ(At(d, 3, 10), DeviceRgb(255, 255, 0)) << "white on blue gives yellow";
        }
    }
    EXPECT_EQ(d.Image(), before);
}

TEST(QImageDevice, FloodFillStopsAtTheBorderColour)
{
    CQImageDevice d(40, 40);
    d.SetPen({PenStyle::Solid, 0, kRed});
    d.SetBrush({});
    d.Rectangle({5, 5, 30, 30});
    d.SetBrush(Brush::Solid(kBlue));
    EXPECT_TRUE(d.FloodFill(10, 10, kRed));
    EXPECT_EQ(Count(d, kBlue), 24 * 24);
    EXPECT_EQ(At(d, 6, 6), kBlue);
    EXPECT_EQ(At(d, 29, 29), kBlue);
    EXPECT_EQ(At(d, 2, 2), kWhite);
    EXPECT_EQ(At(d, 30, 30), kRed);
    EXPECT_FALSE(d.FloodFill(5, 5, kRed)) << "seed on the border";
    EXPECT_FALSE(d.FloodFill(100, 5, kRed)) << "seed outside";
    EXPECT_EQ(d.GetPixel(6, 6), kBlue);
    EXPECT_EQ(d.GetPixel(40, 0), std::nullopt);
}

// The checkerboard mark: 0 bits in the text colour, 1 bits in the background
// colour, exclusive-or onto the picture; twice gives the picture back.
TEST(QImageDevice, PatternInvertPaintsTheCheckerboardAndUndoesItself)
{
    CQImageDevice d(16, 16);
    d.SetTextColor(kWhite);
    d.SetBkColor(DeviceRgb(96, 96, 96));
    d.SetBrush(Brush::Hatch(kCheckerPattern));
    d.PatBlt({0, 0, 8, 8}, PatternOp::PatInvert);
    // Row 0 is 0xAA: the left pixel is a 1 bit.
    EXPECT_EQ(At(d, 0, 0), DeviceRgb(159, 159, 159));
    EXPECT_EQ(At(d, 1, 0), kBlack);
    EXPECT_EQ(At(d, 0, 1), kBlack);
    EXPECT_EQ(At(d, 8, 0), kWhite) << "outside the rectangle";
    d.PatBlt({0, 0, 8, 8}, PatternOp::PatInvert);
    EXPECT_EQ(Count(d, kWhite), 16 * 16);
}

TEST(QImageDevice, ArcsRunCounterClockwiseFromStartToEnd)
{
    CQImageDevice d(50, 50);
    d.SetPen({PenStyle::Solid, 0, kBlack});
    // From the right (angle 0) to the top (90 degrees): the upper right quarter.
    d.Arc({5, 5, 45, 45}, {45, 25}, {25, 5});
    int upperRight = 0, elsewhere = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (At(d, x, y) == kBlack)
                (x >= 24 && y <= 26 ? upperRight : elsewhere)++;
    EXPECT_GT(upperRight, 20);
    EXPECT_EQ(elsewhere, 0);
}

// Text placed by each alignment lands where the baseline-left output of the
// same text does, moved by the text's extent, ascent or descent.
TEST(QImageDevice, TextAlignmentMovesTheTextByItsMetrics)
{
    ASSERT_FALSE(FixtureFamily().empty());
    CQImageDevice probe(10, 10);
    probe.SetFaceSubstitute(FixtureFamily());
    probe.SetFont(Font(-40));
    const DeviceSize extent = probe.GetTextExtent("Hg\u00B0");
    const DeviceTextMetrics metrics = probe.GetTextMetrics();
    ASSERT_GT(extent.cx, 0);
    EXPECT_EQ(extent.cy, metrics.Height());
    EXPECT_NEAR(metrics.Height(), 40 * (1901 + 483) / 2048.0, 1.0) << "the fixture's cell at a 40-pixel em";

    struct Case {
        TextAlign align;
        int dx, dy;  // output point relative to the baseline-left one
    };
    const Case cases[] = {
        {{TextHAlign::Right, TextVAlign::Baseline, false}, extent.cx, 0},
        {{TextHAlign::Center, TextVAlign::Baseline, false}, extent.cx / 2, 0},
        {{TextHAlign::Left, TextVAlign::Top, false}, 0, -metrics.ascent},
        {{TextHAlign::Left, TextVAlign::Bottom, false}, 0, metrics.descent},
    };
    const auto draw = [&](CQImageDevice& d, const TextAlign& align, int x, int y) {
        d.SetFaceSubstitute(FixtureFamily());
        d.SetFont(Font(-40));
        d.SetBkMode(BackgroundMode::Transparent);
        d.SetTextAlign(align);
        d.TextOut(x, y, "Hg\u00B0");
    };
    CQImageDevice reference(200, 100);
    draw(reference, {TextHAlign::Left, TextVAlign::Baseline, false}, 40, 60);
    EXPECT_GT(Count(reference, kBlack), 50);
    for (const Case& c : cases) {
        CQImageDevice d(200, 100);
        draw(d, c.align, 40 + c.dx, 60 + c.dy);
        EXPECT_TRUE(SameImage(d, reference)) << c.dx << " " << c.dy;
    }
    // From the current position, which moves to the end of the text.
    CQImageDevice cp(200, 100);
    cp.MoveTo(40, 60);
    draw(cp, {TextHAlign::Left, TextVAlign::Baseline, true}, 0, 0);
    EXPECT_TRUE(SameImage(cp, reference));
    EXPECT_EQ(cp.GetCurrentPosition(), (DevicePoint{40 + extent.cx, 60}));
}

// A text's outline as clip: a fill reaches only the glyph's inside.
TEST(QImageDevice, AClipPathFromATextLimitsLaterFills)
{
    CQImageDevice d(100, 100);
    d.SetFaceSubstitute(FixtureFamily());
    d.SetFont(Font(-90));
    d.SetTextAlign({TextHAlign::Left, TextVAlign::Top, false});
    const int level = d.SaveDC();
    d.BeginPath();
    d.TextOut(10, 0, "I");
    d.EndPath();
    EXPECT_EQ(Count(d, kWhite), 100 * 100) << "a path paints nothing";
    ASSERT_TRUE(d.SelectClipPath());
    d.FillSolidRect({0, 0, 100, 100}, kBlue);
    const int inside = Count(d, kBlue);
    EXPECT_GT(inside, 300);
    EXPECT_LT(inside, 2000);
    EXPECT_EQ(At(d, 90, 90), kWhite);
    ASSERT_TRUE(d.RestoreDC(level));
    d.FillSolidRect({0, 0, 100, 100}, kBlue);
    EXPECT_EQ(Count(d, kBlue), 100 * 100) << "restoring drops the clip";
}

TEST(QImageDevice, WorldTransformAndClipRectangle)
{
    CQImageDevice moved(40, 40), plain(40, 40);
    moved.SetPen({PenStyle::Solid, 0, kBlack});
    moved.SetWorldTransform({1, 0, 0, 1, 10, 5});
    moved.MoveTo(0, 0);
    moved.LineTo(20, 20);
    plain.SetPen({PenStyle::Solid, 0, kBlack});
    plain.MoveTo(10, 5);
    plain.LineTo(30, 25);
    EXPECT_TRUE(SameImage(moved, plain));

    CQImageDevice clipped(40, 40);
    clipped.IntersectClipRect({10, 10, 20, 30});
    clipped.IntersectClipRect({0, 0, 15, 40});
    clipped.FillSolidRect({0, 0, 40, 40}, kRed);
    EXPECT_EQ(Count(clipped, kRed), 5 * 20);
    EXPECT_EQ(At(clipped, 10, 10), kRed);
    EXPECT_EQ(At(clipped, 15, 10), kWhite);
}

TEST(QImageDevice, BlitsStretchKeyOutAndBlend)
{
    CRgbaBitmap source = *CRgbaBitmap::Create(2, 2);
    source.Set(0, 0, {255, 0, 0, 255});
    source.Set(1, 0, {0, 0, 255, 255});
    source.Set(0, 1, {0, 255, 0, 0});  // alpha counts only in blends
    source.Set(1, 1, {255, 0, 255, 255});

    CQImageDevice d(40, 40);
    d.StretchBlt({0, 0, 20, 20}, source, {0, 0, 2, 2});
    EXPECT_EQ(At(d, 2, 2), kRed);
    EXPECT_EQ(At(d, 17, 2), kBlue);
    EXPECT_EQ(At(d, 2, 17), DeviceRgb(0, 255, 0));
    EXPECT_EQ(At(d, 17, 17), DeviceRgb(255, 0, 255));
    EXPECT_EQ(At(d, 20, 20), kWhite);
    // A negative width mirrors.
    d.StretchBlt({40, 20, 20, 40}, source, {0, 0, 2, 2});
    EXPECT_EQ(At(d, 22, 22), kBlue);
    EXPECT_EQ(At(d, 37, 22), kRed);

    CQImageDevice keyed(20, 20);
    keyed.TransparentBlt({0, 0, 20, 20}, source, {0, 0, 2, 2}, DeviceRgb(255, 0, 255));
    EXPECT_EQ(At(keyed, 17, 17), kWhite);
    EXPECT_EQ(At(keyed, 2, 2), kRed);

    CQImageDevice blended(20, 20);
    blended.AlphaBlend({0, 0, 20, 20}, source, {0, 0, 2, 2}, 128, true);
    const ColorRef half = At(blended, 2, 2);
    EXPECT_NEAR(RedOf(half), 255, 1);
    EXPECT_NEAR(GreenOf(half), 127, 2);
    EXPECT_EQ(At(blended, 2, 17), kWhite) << "alpha 0 leaves the picture";
}

TEST(QImageDevice, DeviceCaps)
{
    const CQImageDevice d(1920, 1080, 96);
    EXPECT_EQ(d.GetDeviceCaps(DeviceCap::HorzRes), 1920);
    EXPECT_EQ(d.GetDeviceCaps(DeviceCap::VertRes), 1080);
    EXPECT_EQ(d.GetDeviceCaps(DeviceCap::HorzSize), 508);
}

TEST(QPdfDevice, WritesPagesAndReadsNoPixels)
{
    const std::filesystem::path file = TestHome() / "print.pdf";
    {
        CQPdfDevice pdf(file, 210, 297, 300);
        ASSERT_TRUE(pdf.IsOpen());
        EXPECT_EQ(pdf.GetDeviceCaps(DeviceCap::HorzRes), 2480);
        EXPECT_EQ(pdf.GetDeviceCaps(DeviceCap::VertSize), 297);
        pdf.SetPen({PenStyle::Solid, 5, kBlack});
        pdf.MoveTo(100, 100);
        pdf.LineTo(2000, 3000);
        pdf.SetROP2(RasterOp::XorPen);
        pdf.Rectangle({10, 10, 500, 500});
        EXPECT_FALSE(pdf.FloodFill(50, 50, kBlack));
        EXPECT_EQ(pdf.GetPixel(50, 50), std::nullopt);
        ASSERT_TRUE(pdf.NewPage());
        EXPECT_EQ(pdf.GetROP2(), RasterOp::CopyPen) << "a new page starts fresh";
        pdf.TextOut(100, 100, "Page 2");
        pdf.Finish();
    }
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    std::size_t pages = 0;
    for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
         at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);
}

// Drawing code below the painters asks for a memory device by size.
TEST(MemoryDevice, TheInstalledMakerGivesImageDevicesThatReadBack)
{
    SetMemoryDeviceMaker({});
    EXPECT_EQ(CreateMemoryDevice(10, 10), nullptr);
    InstallImageDeviceMaker();
    EXPECT_EQ(CreateMemoryDevice(0, 10), nullptr);
    EXPECT_EQ(CreateMemoryDevice(1 << 20, 1 << 20), nullptr);
    std::unique_ptr<IRenderDevice> device = CreateMemoryDevice(12, 8);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceCaps(DeviceCap::HorzRes), 12);
    EXPECT_EQ(device->GetPixel(3, 3), kWhite);
    device->SetPixel(3, 3, kBlack);
    EXPECT_EQ(device->GetPixel(3, 3), kBlack);
    SetMemoryDeviceMaker({});
}
