/*
 * Tests the recording device, which turns drawing calls into lines of text and answers queries
 * about state, pixels, text size and capabilities from what it has been told. Saved states form
 * numbered levels, a path must be begun and ended before it can clip, and text is measured by a
 * font service handed in by pointer. Colours are packed with red in the lowest byte but described
 * in red, green, blue order.
 */
#include "platform/gdi/FontService.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

TEST(RenderDeviceColors, ChannelsRoundTrip)
{
    const ColorRef c = DeviceRgb(127, 128, 255);
    // The packed value is 0xFF807F, while the description reads #7f80ff. The channels 127 and 128
    // lie on either side of a byte's sign bit, so a sign extension in the unpacking would show.
    EXPECT_EQ(c, 127u + 256u * 128u + 65536u * 255u);
    EXPECT_EQ(RedOf(c), 127);
    EXPECT_EQ(GreenOf(c), 128);
    EXPECT_EQ(BlueOf(c), 255);
    EXPECT_EQ(DescribeColor(c), "#7f80ff");
}

// Each call leaves one line with its arguments, in order.
TEST(RecordingDevice, CallsAreWrittenDownWithTheirArguments)
{
    const auto bitmap = CRgbaBitmap::Create(4, 2);
    ASSERT_TRUE(bitmap.has_value());
    // The first point is repeated at the end, and the device records all four points as given.
    const DevicePoint tri[] = {{0, 0}, {10, 0}, {5, 8}, {0, 0}};
    const DevicePoint bez[] = {{0, 0}, {1, 2}, {3, 4}, {5, 6}};
    struct Case {
        std::function<void(IRenderDevice&)> call;
        std::string line;
    };
    // Several lambdas hold the bitmap and the point arrays by reference, so those locals have to
    // outlive the loop that runs the cases.
    const std::vector<Case> cases = {
        {[](IRenderDevice& d) {
             d.SetPen({PenStyle::Dot, 0, DeviceRgb(255, 0, 0)});
         },
         "SetPen dot 0 #ff0000"},
        {[](IRenderDevice& d) { d.SetBrush(Brush::Solid(DeviceRgb(0, 0, 255))); }, "SetBrush solid #0000ff"},
        {[](IRenderDevice& d) { d.SetBrush(Brush::Hatch(kCheckerPattern)); },
         "SetBrush pattern aa 55 aa 55 aa 55 aa 55"},
        {[](IRenderDevice& d) {
             d.SetTextAlign({TextHAlign::Center, TextVAlign::Baseline, false});
         },
         "SetTextAlign center baseline"},
        {[](IRenderDevice& d) {
             // The third member asks for output at the current position and appears as a trailing
             // updatecp; when false it leaves no word.
             d.SetTextAlign({TextHAlign::Left, TextVAlign::Bottom, true});
         },
         "SetTextAlign left bottom updatecp"},
        {[](IRenderDevice& d) { d.SetROP2(RasterOp::XorPen); }, "SetROP2 xorpen"},
        {[](IRenderDevice& d) { d.SetBkMode(BackgroundMode::Transparent); }, "SetBkMode transparent"},
        {[](IRenderDevice& d) {
             // Whole numbers are written without a decimal point, so 1.0 reads as 1.
             d.SetWorldTransform({0.5, 1, -1, 0.5, 100.25, -3});
         },
         "SetWorldTransform 0.5 1 -1 0.5 100.25 -3"},
        {[](IRenderDevice& d) { d.MoveTo(-3, 4); }, "MoveTo -3 4"},
        {[](IRenderDevice& d) { d.LineTo(7, 8); }, "LineTo 7 8"},
        {[&](IRenderDevice& d) { d.Polygon(tri); }, "Polygon 4 0 0 10 0 5 8 0 0"},
        {[&](IRenderDevice& d) { d.Polyline(std::span(tri, 2)); }, "Polyline 2 0 0 10 0"},
        {[&](IRenderDevice& d) { d.PolyBezier(bez); }, "PolyBezier 4 0 0 1 2 3 4 5 6"},
        {[](IRenderDevice& d) {
             d.Rectangle({1, 2, 3, 4});
         },
         "Rectangle 1 2 3 4"},
        {[](IRenderDevice& d) {
             d.Ellipse({-5, -5, 5, 5});
         },
         "Ellipse -5 -5 5 5"},
        {[](IRenderDevice& d) {
             // The start and end points coincide, which in GDI means the full ellipse; the line
             // still records both.
             d.Arc({-5, -5, 5, 5}, {5, 0}, {5, 0});
         },
         "Arc -5 -5 5 5 5 0 5 0"},
        {[](IRenderDevice& d) { d.TextOut(3, 4, "12\u00B0"); }, "TextOut 3 4 \"12\u00B0\""},
        {[](IRenderDevice& d) {
             d.FillSolidRect({0, 0, 8, 8}, DeviceRgb(255, 255, 255));
         },
         "FillSolidRect 0 0 8 8 #ffffff"},
        {[](IRenderDevice& d) {
             d.PatBlt({0, 0, 8, 8}, PatternOp::PatInvert);
         },
         "PatBlt 0 0 8 8 patinvert"},
        {[&](IRenderDevice& d) {
             // The line gives the target rectangle, the bitmap's size as 4x2, then the source
             // rectangle.
             d.StretchBlt({0, 0, 40, 20}, *bitmap, {0, 0, 4, 2});
         },
         "StretchBlt 0 0 40 20 4x2 0 0 4 2"},
        {[&](IRenderDevice& d) {
             d.TransparentBlt({0, 0, 40, 20}, *bitmap, {0, 0, 4, 2}, DeviceRgb(255, 0, 255));
         },
         "TransparentBlt 0 0 40 20 4x2 0 0 4 2 #ff00ff"},
        {[&](IRenderDevice& d) {
             d.AlphaBlend({0, 0, 40, 20}, *bitmap, {0, 0, 4, 2}, 128, false);
         },
         "AlphaBlend 0 0 40 20 4x2 0 0 4 2 128"},
        {[](IRenderDevice& d) { d.SetPixel(2, 3, DeviceRgb(1, 2, 3)); }, "SetPixel 2 3 #010203"},
        {[](IRenderDevice& d) { d.FloodFill(6, 6, DeviceRgb(0, 0, 0)); }, "FloodFill 6 6 #000000"},
        {[](IRenderDevice& d) {
             d.IntersectClipRect({0, 0, 100, 50});
         },
         "IntersectClipRect 0 0 100 50"},
    };
    for (const Case& c : cases) {
        // A fresh device for each case, so the count of one also shows that construction records
        // nothing.
        CRecordingDevice device;
        c.call(device);
        // Stops the test before Calls()[0] would be read from an empty list.
        ASSERT_EQ(device.Calls().size(), 1u) << c.line;
        EXPECT_EQ(device.Calls()[0], c.line);
    }
}

TEST(RecordingDevice, RestoringALevelBringsBackItsStateAndDropsLaterLevels)
{
    CRecordingDevice device;
    const Pen red{PenStyle::Solid, 3, DeviceRgb(255, 0, 0)};
    device.SetPen(red);
    // The red pen is set before this save and so belongs to the level; the changes below come
    // after it and must vanish.
    const int first = device.SaveDC();
    device.SetPen({PenStyle::Dot, 0, 0});
    device.SetWorldTransform({2, 0, 0, 2, 5, 5});
    device.SetTextAlign({TextHAlign::Right, TextVAlign::Top, false});
    const int second = device.SaveDC();
    EXPECT_EQ(second, first + 1);
    device.SetROP2(RasterOp::NotXorPen);
    // Goes back two levels in one call, undoing the changes made after the second save as well as
    // those before it.
    EXPECT_TRUE(device.RestoreDC(first));
    EXPECT_EQ(device.GetPen(), red);
    EXPECT_TRUE(device.GetWorldTransform().IsIdentity());
    EXPECT_EQ(device.GetTextAlign(), TextAlign{});
    EXPECT_EQ(device.GetROP2(), RasterOp::CopyPen);
    // The second level went with the first.
    EXPECT_FALSE(device.RestoreDC(second));
    // Levels returned by SaveDC are the valid arguments; 0 names none.
    EXPECT_FALSE(device.RestoreDC(0));
}

TEST(RecordingDevice, PixelsReadBackWhatWasSetAndThePaperElsewhere)
{
    CRecordingDevice device(20, 10);
    device.SetPaper(DeviceRgb(0, 0, 0));
    device.SetPixel(4, 5, DeviceRgb(255, 0, 0));
    EXPECT_EQ(device.GetPixel(4, 5), DeviceRgb(255, 0, 0));
    EXPECT_EQ(device.GetPixel(5, 5), DeviceRgb(0, 0, 0));
    // Columns run from 0 to 19, so 20 is the first one outside. An empty result keeps an outside
    // pixel apart from black, whose value is 0.
    EXPECT_EQ(device.GetPixel(20, 5), std::nullopt);
    EXPECT_EQ(device.GetPixel(-1, 0), std::nullopt);
    // A seed on the border colour floods nothing.
    EXPECT_FALSE(device.FloodFill(4, 5, DeviceRgb(255, 0, 0)));
    // This seed lies on paper, not on the border colour, so the fill is accepted.
    EXPECT_TRUE(device.FloodFill(6, 5, DeviceRgb(255, 0, 0)));
}

TEST(RecordingDevice, AClipPathNeedsAClosedPath)
{
    CRecordingDevice device;
    EXPECT_FALSE(device.SelectClipPath());
    device.BeginPath();
    device.TextOut(0, 0, "A");
    // The path was begun but not ended, so it cannot be selected yet.
    EXPECT_FALSE(device.SelectClipPath());
    // Begins the path anew; only after EndPath does the selection succeed, and it can succeed once
    // per path.
    device.BeginPath();
    device.TextOut(0, 0, "A");
    device.EndPath();
    EXPECT_TRUE(device.SelectClipPath());
    // Used up.
    EXPECT_FALSE(device.SelectClipPath());
}

TEST(RecordingDevice, TextsAreMeasuredByTheFontServiceWithTheCharacterExtra)
{
    CFreeTypeFontService fonts(false);
    ASSERT_TRUE(fonts.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.ttf"));
    // The font service is declared before the device that points to it, so it is destroyed after
    // it.
    CRecordingDevice device(1024, 768, 96, &fonts);
    EXPECT_EQ(device.GetTextExtent("abc"), DeviceSize{}) << "no font selected yet";
    LogFont font;
    font.lfFaceName = "Arial";
    font.lfHeight = -100;
    ASSERT_TRUE(device.SetFont(font));
    const DeviceSize plain = device.GetTextExtent("1\u00B0\u00B1");
    // With no character extra set, the device gives exactly the service's measure for the same
    // font and text.
    EXPECT_EQ(plain, *fonts.GetTextExtent(font, "1\u00B0\u00B1"));
    EXPECT_EQ(device.GetTextMetrics(), *fonts.GetMetrics(font));
    device.SetTextCharacterExtra(5);
    // Three characters in five bytes: three extras.
    EXPECT_EQ(device.GetTextExtent("1\u00B0\u00B1").cx, plain.cx + 15);
    // Output at the current position moves it by the text's width.
    device.SetTextAlign({TextHAlign::Left, TextVAlign::Baseline, true});
    device.MoveTo(10, 20);
    // The coordinates 0, 0 are ignored because the alignment asks for the current position, so the
    // text starts at 10, 20.
    device.TextOut(0, 0, "1\u00B0\u00B1");
    // Moves on by the plain width plus 3 * 5 = 15 for the extras, and stays on the same y.
    EXPECT_EQ(device.GetCurrentPosition(), (DevicePoint{10 + plain.cx + 15, 20}));
}

TEST(RecordingDevice, DeviceCapsFollowSizeAndResolution)
{
    const CRecordingDevice device(1920, 1080, 96);
    EXPECT_EQ(device.GetDeviceCaps(DeviceCap::HorzRes), 1920);
    EXPECT_EQ(device.GetDeviceCaps(DeviceCap::VertRes), 1080);
    EXPECT_EQ(device.GetDeviceCaps(DeviceCap::LogPixelsY), 96);
    // The width in millimetres: 1920 pixels / 96 per inch * 25.4 = 508.
    EXPECT_EQ(device.GetDeviceCaps(DeviceCap::HorzSize), 508);
}
