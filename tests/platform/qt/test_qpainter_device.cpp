/*
 * Draws with the image and PDF devices and checks what comes out: single pixels, counts of a
 * colour, whole images or the bytes of the written file. Image tests set pen, brush, font or clip
 * first, draw, then read the picture through the helpers at the top, which compare colours
 * exactly. Where the device sets pixels itself, the expected picture is painted by a plain
 * QPainter with a matching pen. Fonts come from one file registered with Qt once per process, and
 * the maker of memory devices is a global that its test clears again.
 */
#include "platform/gdi/MemoryDevice.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/support/TestSupport.h"

#include <QFontDatabase>
#include <QPainter>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);
constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr ColorRef kRed = DeviceRgb(255, 0, 0);
constexpr ColorRef kBlue = DeviceRgb(0, 0, 255);

// Reads one pixel and repacks it as a ColorRef, so it compares directly with the constants above.
// The point must lie inside the image.
ColorRef At(CQImageDevice& d, int x, int y)
{
    const QRgb v = d.Image().pixel(x, y);
    return DeviceRgb(qRed(v), qGreen(v), qBlue(v));
}

// Only exact matches count, so a blended edge pixel is found under neither the ink nor the paper
// colour. Tests use this to show that nothing was antialiased.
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
    // The static initialiser registers the file once, however many tests ask. If Qt can't load it
    // the family list is empty and so is the returned name, which callers check before relying on
    // it.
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
    // A negative height gives the em size and not the cell height, as in GDI; -40 means a 40-pixel
    // em.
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
    // Black and white together must account for all 600 pixels, so a single grey one makes the sum
    // fall short.
    EXPECT_EQ(Count(d, kBlack) + Count(d, kWhite), 30 * 20) << "no grey pixels";
    EXPECT_EQ(d.GetCurrentPosition(), (DevicePoint{12, 5}));
}

// The same dotted style breaks up a line one pixel wide but has no effect at width 4.
TEST(QImageDevice, WidePatternedPensDrawSolid)
{
    CQImageDevice dotted(40, 10), wide(40, 10);
    dotted.SetPen({PenStyle::Dot, 1, kBlack});
    dotted.MoveTo(0, 5);
    dotted.LineTo(40, 5);
    // The line could cover 40 pixels. More than 370 white ones means fewer than 30 were painted,
    // so there are gaps.
    EXPECT_GT(Count(dotted, kWhite), 40 * 10 - 30) << "one pixel dotted";
    wide.SetPen({PenStyle::Dot, 4, kBlack});
    wide.MoveTo(0, 5);
    wide.LineTo(40, 5);
    // Two columns at each end are left out, so the check doesn't depend on how the wide line is
    // capped.
    for (int x = 2; x < 38; ++x)
        EXPECT_EQ(At(wide, x, 5), kBlack) << x;
}

// Exclusive-or drawing twice leaves the picture as it was.
TEST(QImageDevice, XorDrawingUndoesItself)
{
    CQImageDevice d(30, 30);
    // The left half is blue and the rest white, so the same strokes meet two different colours.
    d.FillSolidRect({0, 0, 15, 30}, kBlue);
    const QImage before = d.Image().copy();
    d.SetROP2(RasterOp::XorPen);
    d.SetPen({PenStyle::Solid, 0, kWhite});
    d.SetBrush({});
    for (int pass = 0; pass < 2; ++pass) {
        d.MoveTo(0, 10);
        d.LineTo(30, 10);
        d.Rectangle({5, 5, 25, 25});
        // The middle state is checked because a device that drew nothing at all would also end
        // with the starting picture. White over blue (0, 0, 255) flips each channel to (255, 255,
        // 0).
        if (pass == 0) {
            EXPECT_EQ(At(d, 20, 10), kBlack) << "white on white gives black";
            EXPECT_EQ(At(d, 3, 10), DeviceRgb(255, 255, 0)) << "white on blue gives yellow";
        }
    }
    EXPECT_EQ(d.Image(), before);
}

// The fill spreads from the seed over whatever isn't the border colour, so the red outline is what
// holds it in.
TEST(QImageDevice, FloodFillStopsAtTheBorderColour)
{
    CQImageDevice d(40, 40);
    d.SetPen({PenStyle::Solid, 0, kRed});
    d.SetBrush({});
    d.Rectangle({5, 5, 30, 30});
    d.SetBrush(Brush::Solid(kBlue));
    EXPECT_TRUE(d.FloodFill(10, 10, kRed));
    // The outline lies on rows and columns 5 and 30, which leaves 6 to 29 inside: 24 pixels each
    // way.
    EXPECT_EQ(Count(d, kBlue), 24 * 24);
    EXPECT_EQ(At(d, 6, 6), kBlue);
    EXPECT_EQ(At(d, 29, 29), kBlue);
    EXPECT_EQ(At(d, 2, 2), kWhite);
    EXPECT_EQ(At(d, 30, 30), kRed);
    EXPECT_FALSE(d.FloodFill(5, 5, kRed)) << "seed on the border";
    EXPECT_FALSE(d.FloodFill(100, 5, kRed)) << "seed outside";
    EXPECT_EQ(d.GetPixel(6, 6), kBlue);
    // Column 40 is the first one past the image, and reading there gives no value instead of a
    // colour.
    EXPECT_EQ(d.GetPixel(40, 0), std::nullopt);
}

// The checkerboard mark: 0 bits in the text colour, 1 bits in the background
// colour, exclusive-or onto the picture; twice gives the picture back.
TEST(QImageDevice, PatternInvertPaintsTheCheckerboardAndUndoesItself)
{
    CQImageDevice d(16, 16);
    // On white paper a 0 bit gives 255 xor 255 = 0, black, and a 1 bit gives 255 xor 96 = 159,
    // grey.
    d.SetTextColor(kWhite);
    d.SetBkColor(DeviceRgb(96, 96, 96));
    d.SetBrush(Brush::Hatch(kCheckerPattern));
    d.PatBlt({0, 0, 8, 8}, PatternOp::PatInvert);
    // Row 0 is 0xAA: the left pixel is a 1 bit.
    EXPECT_EQ(At(d, 0, 0), DeviceRgb(159, 159, 159));
    EXPECT_EQ(At(d, 1, 0), kBlack);
    EXPECT_EQ(At(d, 0, 1), kBlack);
    EXPECT_EQ(At(d, 8, 0), kWhite) << "outside the rectangle";
    // The second call must use the same colours, brush and rectangle, since only the identical
    // pattern cancels the first.
    d.PatBlt({0, 0, 8, 8}, PatternOp::PatInvert);
    EXPECT_EQ(Count(d, kWhite), 16 * 16);
}

// The box has its centre at (25, 25) and a radius of 20. Taking the start and end in the wrong
// direction would draw the other three quarters instead.
TEST(QImageDevice, ArcsRunCounterClockwiseFromStartToEnd)
{
    CQImageDevice d(50, 50);
    d.SetPen({PenStyle::Solid, 0, kBlack});
    // From the right (angle 0) to the top (90 degrees): the upper right quarter.
    d.Arc({5, 5, 45, 45}, {45, 25}, {25, 5});
    // The quarter is widened by one pixel past the centre lines to allow for rounding at the arc's
    // ends. Its length is about 31 pixels, so more than 20 shows that it was really drawn.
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
    // 40 * 2384 / 2048 is about 46.6, and the tolerance of one pixel leaves room for rounding to
    // whole pixels.
    EXPECT_NEAR(metrics.Height(), 40 * (1901 + 483) / 2048.0, 1.0) << "the fixture's cell at a 40-pixel em";

    struct Case {
        TextAlign align;
        int dx, dy;  // output point relative to the baseline-left one
    };
    // Device y grows downwards. Top alignment puts the output point at the top of the cell, so it
    // must lie one ascent above the baseline point, hence the minus sign; bottom alignment needs
    // one descent below it.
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
    // Without some ink in the reference, blank pictures would compare equal and the loop would
    // prove nothing.
    EXPECT_GT(Count(reference, kBlack), 50);
    for (const Case& c : cases) {
        CQImageDevice d(200, 100);
        draw(d, c.align, 40 + c.dx, 60 + c.dy);
        EXPECT_TRUE(SameImage(d, reference)) << c.dx << " " << c.dy;
    }
    // From the current position, which moves to the end of the text.
    CQImageDevice cp(200, 100);
    cp.MoveTo(40, 60);
    // With the last alignment flag set, the output point passed here is ignored. Were it used, the
    // text would land at (0, 0) and not at (40, 60).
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
    // The state is saved before the clip is set, because later clips only narrow the region; going
    // back to this level is how the test gets the full area again.
    const int level = d.SaveDC();
    // Between BeginPath and EndPath the text is recorded as an outline and not painted. The clip
    // can be taken from it only after EndPath.
    d.BeginPath();
    d.TextOut(10, 0, "I");
    d.EndPath();
    EXPECT_EQ(Count(d, kWhite), 100 * 100) << "a path paints nothing";
    ASSERT_TRUE(d.SelectClipPath());
    d.FillSolidRect({0, 0, 100, 100}, kBlue);
    const int inside = Count(d, kBlue);
    // No clip at all would give 10000 blue pixels and an empty one none. The bounds between them
    // suit a narrow letter without depending on its exact shape.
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
    // The last two numbers shift the drawing: (0, 0) lands on (10, 5) and (20, 20) on (30, 25),
    // the very line the plain device draws.
    moved.SetWorldTransform({1, 0, 0, 1, 10, 5});
    moved.MoveTo(0, 0);
    moved.LineTo(20, 20);
    plain.SetPen({PenStyle::Solid, 0, kBlack});
    plain.MoveTo(10, 5);
    plain.LineTo(30, 25);
    EXPECT_TRUE(SameImage(moved, plain));

    CQImageDevice clipped(40, 40);
    clipped.IntersectClipRect({10, 10, 20, 30});
    // A second clip narrows the first instead of replacing it. What remains is x from 10 to 15 and
    // y from 10 to 30, right and bottom excluded, so 5 * 20 pixels.
    clipped.IntersectClipRect({0, 0, 15, 40});
    clipped.FillSolidRect({0, 0, 40, 40}, kRed);
    EXPECT_EQ(Count(clipped, kRed), 5 * 20);
    EXPECT_EQ(At(clipped, 10, 10), kRed);
    EXPECT_EQ(At(clipped, 15, 10), kWhite);
}

// Thin solid lines are set into the image by the device itself; every pixel
// must be the one the painter sets for the same line on its own, in every
// octant, for lines of no length, and where clipping or a transform hand the
// line back to the painter.
TEST(QImageDevice, ThinLinesSetTheSamePixelsAsThePainter)
{
    const struct Case {
        const char* name;
        DevicePoint from;
        DevicePoint to;
    } cases[] = {
        {"horizontal right", {3, 20}, {50, 20}}, {"horizontal left", {50, 21}, {3, 21}},
        {"vertical down", {7, 2}, {7, 55}},      {"vertical up", {8, 55}, {8, 2}},
        {"diagonal", {2, 2}, {40, 40}},          {"anti-diagonal up", {2, 50}, {45, 7}},
        {"shallow right", {1, 10}, {57, 23}},    {"shallow left", {57, 30}, {1, 22}},
        {"steep down", {20, 1}, {31, 58}},       {"steep up", {33, 58}, {21, 1}},
        {"one step", {10, 10}, {11, 11}},        {"two pixels", {30, 30}, {32, 31}},
        {"no length", {25, 40}, {25, 40}},       {"to the last column", {0, 0}, {59, 59}},
        {"partly outside", {-20, 10}, {30, 70}}, {"wholly outside", {-20, -5}, {-3, -40}},
    };
    // The three channels differ, so an exchange of red and blue shows up in the comparison.
    constexpr ColorRef kInk = DeviceRgb(10, 20, 30);
    for (const Case& c : cases) {
        for (const bool clip : {false, true}) {
            CQImageDevice ours(60, 60);
            if (clip)
                ours.IntersectClipRect({5, 5, 40, 45});
            ours.SetPen({PenStyle::Solid, 0, kInk});
            ours.MoveTo(c.from.x, c.from.y);
            ours.LineTo(c.to.x, c.to.y);

            // QImage equality compares the format as well as the pixels, so this must be the
            // format the device's image uses.
            QImage expected(60, 60, QImage::Format_RGB32);
            expected.fill(Qt::white);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, false);
            // QRect takes a width and a height where the device takes right and bottom edges: 40 -
            // 5 = 35 and 45 - 5 = 40.
            if (clip)
                painter.setClipRect(QRect(5, 5, 35, 40));
            QPen pen(QColor(10, 20, 30));
            pen.setWidth(0);
            pen.setCosmetic(true);
            // Flat caps keep the painter from setting the end pixel, as the device leaves it
            // undrawn too.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPoint(c.from.x, c.from.y), QPoint(c.to.x, c.to.y));
            painter.end();
            EXPECT_TRUE(ours.Image() == expected) << c.name << (clip ? " clipped" : "");
            // The current position is the requested end point, even when clipping or the image's
            // edge cut the line short.
            EXPECT_EQ(ours.GetCurrentPosition(), c.to) << c.name;
        }
    }
}

// Runs of lines drawn one after another (an arc's chords) match the painter
// drawing each line alone, whatever their turns.
TEST(QImageDevice, ChainsOfLinesMatchThePainterLineByLine)
{
    CQImageDevice ours(80, 80);
    QImage expected(80, 80, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    QPen pen(QColor(200, 0, 0));
    pen.setWidth(0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    ours.SetPen({PenStyle::Solid, 1, DeviceRgb(200, 0, 0)});
    // A zigzag that reverses in both axes, with repeated points.
    const DevicePoint points[] = {{5, 5},   {40, 9}, {12, 30}, {12, 30}, {60, 70},
                                  {61, 20}, {3, 75}, {3, 40},  {77, 41}, {77, 41}};
    ours.MoveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < std::size(points); ++i) {
        ours.LineTo(points[i].x, points[i].y);
        // The device starts each line from its current position, while the painter is given both
        // ends, so a position that drifts shows as a difference.
        painter.drawLine(QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
    }
    painter.end();
    EXPECT_TRUE(ours.Image() == expected);
}

// Pixels set straight into the image keep to the clip and the transform.
TEST(QImageDevice, SinglePixelsKeepToTheClipAndTheTransform)
{
    CQImageDevice d(20, 20);
    const int level = d.SaveDC();
    d.IntersectClipRect({5, 5, 10, 10});
    d.SetPixel(4, 7, kRed);
    d.SetPixel(10, 7, kRed);
    d.SetPixel(5, 9, kRed);
    EXPECT_EQ(At(d, 4, 7), kWhite) << "left of the clip";
    EXPECT_EQ(At(d, 10, 7), kWhite) << "the clip's right edge is outside";
    EXPECT_EQ(At(d, 5, 9), kRed);
    // A thin line across the clip is cut by it as well.
    d.SetPen({PenStyle::Solid, 0, kBlue});
    d.MoveTo(0, 6);
    d.LineTo(20, 6);
    // The clip covers columns 5 to 9 of row 6, so five pixels of the line survive.
    EXPECT_EQ(Count(d, kBlue), 5);
    d.RestoreDC(level);
    d.SetPixel(4, 7, kRed);
    EXPECT_EQ(At(d, 4, 7), kRed) << "restoring drops the clip";
    d.SetWorldTransform({1, 0, 0, 1, 3, 2});
    d.SetPixel(1, 1, kBlue);
    EXPECT_EQ(At(d, 4, 3), kBlue);
    // The point is judged after the shift by (3, 2): (-1, -1) lands on (2, 1) and is set, while
    // (25, 3) lands on (28, 5), outside the image, and is dropped.
    d.SetPixel(-1, -1, kBlue);
    d.SetPixel(25, 3, kBlue);
    EXPECT_EQ(At(d, 2, 1), kBlue);
    // Five pixels from the clipped line and two from the shifted points; the dropped one adds
    // none.
    EXPECT_EQ(Count(d, kBlue), 5 + 2);
}

// Exclusive-or lines still go through the painter and undo themselves.
TEST(QImageDevice, XorLinesOverDirectLinesUndoThemselves)
{
    CQImageDevice d(40, 40);
    d.SetPen({PenStyle::Solid, 0, kBlack});
    d.MoveTo(2, 2);
    d.LineTo(35, 30);
    const QImage before = d.Image().copy();
    d.SetROP2(RasterOp::XorPen);
    d.SetPen({PenStyle::Solid, 0, DeviceRgb(255, 255, 255)});
    // The lines cross near x = 16, so the exclusive-or pen meets both black and white pixels and
    // must restore both.
    for (int pass = 0; pass < 2; ++pass) {
        d.MoveTo(0, 20);
        d.LineTo(39, 5);
    }
    EXPECT_TRUE(d.Image() == before);
}

// Four differently coloured source pixels show where each corner lands under plain copying,
// mirroring, colour keying and blending.
TEST(QImageDevice, BlitsStretchKeyOutAndBlend)
{
    CRgbaBitmap source = *CRgbaBitmap::Create(2, 2);
    source.Set(0, 0, {255, 0, 0, 255});
    source.Set(1, 0, {0, 0, 255, 255});
    source.Set(0, 1, {0, 255, 0, 0});  // alpha counts only in blends
    source.Set(1, 1, {255, 0, 255, 255});

    CQImageDevice d(40, 40);
    // Each source pixel becomes a block of 10 by 10. The samples at 2 and 17 keep well away from
    // the seam at 10.
    d.StretchBlt({0, 0, 20, 20}, source, {0, 0, 2, 2});
    EXPECT_EQ(At(d, 2, 2), kRed);
    EXPECT_EQ(At(d, 17, 2), kBlue);
    EXPECT_EQ(At(d, 2, 17), DeviceRgb(0, 255, 0));
    EXPECT_EQ(At(d, 17, 17), DeviceRgb(255, 0, 255));
    EXPECT_EQ(At(d, 20, 20), kWhite);
    // A negative width mirrors.
    d.StretchBlt({40, 20, 20, 40}, source, {0, 0, 2, 2});
    // The destination runs from x = 40 back to 20, so the source's left column, red on top, ends
    // up on the right.
    EXPECT_EQ(At(d, 22, 22), kBlue);
    EXPECT_EQ(At(d, 37, 22), kRed);

    CQImageDevice keyed(20, 20);
    keyed.TransparentBlt({0, 0, 20, 20}, source, {0, 0, 2, 2}, DeviceRgb(255, 0, 255));
    // The source pixel here equals the key colour, so the white paper stays.
    EXPECT_EQ(At(keyed, 17, 17), kWhite);
    EXPECT_EQ(At(keyed, 2, 2), kRed);

    CQImageDevice blended(20, 20);
    blended.AlphaBlend({0, 0, 20, 20}, source, {0, 0, 2, 2}, 128, true);
    // An opaque red pixel at strength 128 of 255 over white keeps red at 255, and leaves green at
    // 255 * 127 / 255 = 127.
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
    // 1920 pixels at 96 per inch are 20 inches, and 20 * 25.4 = 508 millimetres.
    EXPECT_EQ(d.GetDeviceCaps(DeviceCap::HorzSize), 508);
}

// The PDF device takes the page in millimetres and draws in dots: 210 / 25.4 * 300 is 2480.3,
// reported as 2480. There is no picture to read back, so calls that need pixels report failure.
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
    // The file is read only after the block above has finished and destroyed the device, so that
    // the whole document is on disk.
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    std::size_t pages = 0;
    // The newline in the search text matters: without it the page tree's "/Type /Pages" entry
    // would be counted as a page too.
    for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
         at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);
}

// Drawing code below the painters asks for a memory device by size.
TEST(MemoryDevice, TheInstalledMakerGivesImageDevicesThatReadBack)
{
    // The maker is global. Clearing it first shows that without one a request gives null, whatever
    // earlier tests installed.
    SetMemoryDeviceMaker({});
    EXPECT_EQ(CreateMemoryDevice(10, 10), nullptr);
    InstallImageDeviceMaker();
    EXPECT_EQ(CreateMemoryDevice(0, 10), nullptr);
    // Each side is 1048576, about 10^12 pixels in all. A size that can't be met must come back as
    // null, as an empty one does.
    EXPECT_EQ(CreateMemoryDevice(1 << 20, 1 << 20), nullptr);
    std::unique_ptr<IRenderDevice> device = CreateMemoryDevice(12, 8);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceCaps(DeviceCap::HorzRes), 12);
    EXPECT_EQ(device->GetPixel(3, 3), kWhite);
    device->SetPixel(3, 3, kBlack);
    EXPECT_EQ(device->GetPixel(3, 3), kBlack);
    // Cleared again so that later tests don't find a maker they haven't installed.
    SetMemoryDeviceMaker({});
}
