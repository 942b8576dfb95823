/*
 * Exercises a primitive list by filling it through its Add methods and then reading it back,
 * drawing it, turning it into curves or writing it to a DXF sink. The fixture joins a recording
 * device, a mapping and a palette in one draw context, and the drawing tests judge the result by
 * the text of the recorded calls. The mapping gives ten pixels per drawing unit with y flipped,
 * and the pixel figures in the tests rest on that. The length tolerance is a global, so the
 * fixture saves it before the change and puts it back afterwards.
 */
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CColorPalette.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/core/model/RecordingDxfSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ListFixture : ::testing::Test {
    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;
    // The initializer runs before the constructor body, so this holds the value from before the
    // body overwrites the global.
    double savedTolerance = LengthTolerance;

    ListFixture()
    {
        LengthTolerance = 1e-6;
        mapping.scaleX = 10.0;
        mapping.scaleY = -10.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
        dc.Begin();
        // Drops whatever Begin recorded, so that counts start from zero.
        device.Clear();
    }
    ~ListFixture() override
    {
        dc.End();
        LengthTolerance = savedTolerance;
    }
    int Count(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test.
        return static_cast<int>(std::count_if(device.Calls().begin(), device.Calls().end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ListFixture, OriginComesFromTheFirstPointAddedNotFromPenChanges)
{
    CPrimitiveList list;
    list.AddPen(3, 25);
    EXPECT_FALSE(list.HasOrigin());
    list.AddLine(5.0, 6.0, 7.0, 8.0, 1, false);
    list.AddCircle(10.0, 6.0, 1.0, 1);
    ASSERT_TRUE(list.HasOrigin());
    EXPECT_DOUBLE_EQ(list.Origin().x, 5.0);
    EXPECT_DOUBLE_EQ(list.Origin().y, 6.0);
    // Item 0 is the pen, so the line is item 1. Coordinates are kept relative to the origin: 7 - 5
    // = 2, and for the circle 10 - 5 = 5.
    EXPECT_FLOAT_EQ(list.Items()[1].f3, 2.0f);
    EXPECT_FLOAT_EQ(list.Items()[2].f1, 5.0f);

    CPrimitiveList copy;
    copy.CopyFrom(list);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_DOUBLE_EQ(copy.Origin().x, 5.0);
}

TEST_F(ListFixture, BoundaryColourIsNudgedOneStepOfRed)
{
    struct Case {
        ColorRef in, out;
    };
    // The three pairs agree with flipping the lowest bit of red, so the value stays within 0 to
    // 255: 0 becomes 1, 255 becomes 254 and 1 becomes 0.
    const Case cases[] = {{DeviceRgb(0, 0, 0), DeviceRgb(1, 0, 0)},
                          {DeviceRgb(255, 10, 20), DeviceRgb(254, 10, 20)},
                          {DeviceRgb(1, 1, 1), DeviceRgb(0, 1, 1)}};
    for (const Case& c : cases)
        EXPECT_EQ(CPrimitiveList::NudgeBoundaryColor(c.in), c.out);
}

TEST_F(ListFixture, FillsNeedAnAreaAboveThreePixelsAndAClosedBoundary)
{
    struct Case {
        const char* name;
        double boundaryRadius;  // 0: no boundary arc before the fill
        double w, h;            // drawing units (10 px each)
        int floods;
    };
    // The second case covers 30 square pixels and is still refused, so the limit applies to the
    // shorter side, and exactly 3 pixels is not enough.
    const Case cases[] = {
        {"4 x 4 pixels", 0.0, 0.4, 0.4, 1},
        {"3 x 10 pixels", 0.0, 0.3, 1.0, 0},
        {"after a boundary of one pixel", 0.1, 1.0, 1.0, 0},
        {"after a good boundary", 2.0, 1.0, 1.0, 1},
    };
    for (const Case& c : cases) {
        device.Clear();
        CPrimitiveList list;
        if (c.boundaryRadius > 0.0)
            list.AddArc(0.0, 0.0, c.boundaryRadius, 0.0, 6.283185307179586, 1, true);
        list.AddFill(0.0, 0.0, 2, c.w, c.h);
        list.Draw(dc, nullptr);
        EXPECT_EQ(Count("FloodFill"), c.floods) << c.name;
    }
}

TEST_F(ListFixture, FillsAreSkippedInExclusiveOrMode)
{
    device.SetROP2(RasterOp::XorPen);
    // SetROP2 comes before the clear so that only the drawing is counted. The fill is 50 x 50
    // pixels, so its size cannot be what stops it.
    device.Clear();
    CPrimitiveList list;
    list.AddFill(0.0, 0.0, 2, 5.0, 5.0);
    list.Draw(dc, nullptr);
    EXPECT_EQ(Count("FloodFill"), 0);
}

TEST_F(ListFixture, ArcOfOnePixelDrawsOnePixel)
{
    CPrimitiveList list;
    list.AddArc(0.0, 0.0, 0.1, 0.0, 1.0, 1, false);
    list.Draw(dc, nullptr);
    EXPECT_EQ(Count("SetPixel"), 1);
    EXPECT_EQ(Count("LineTo"), 0);
}

TEST_F(ListFixture, ArcsAreFlattenedWithinHalfAPixel)
{
    CPrimitiveList list;
    // A quarter turn of 1.5708 rad divided by steps of 0.2 gives 7.85, rounded up to 8 chords.
    list.AddArc(0.0, 0.0, 10.0, 0.0, 1.5707963267948966, 1, false);
    list.Draw(dc, nullptr);
    // 100 pixels of radius: steps of 2 acos(1 - 0.5 / 100) = 0.2 rad, 8 chords.
    EXPECT_EQ(Count("LineTo"), 8);
    // The arc ends at (0, 10) in drawing units, which the flipped y scale maps to -100.
    const DevicePoint end = device.GetCurrentPosition();
    EXPECT_EQ(end.x, 0);
    EXPECT_NEAR(end.y, -100, 1);
}

TEST_F(ListFixture, ExplodeSkipsPiecesShorterThanTheTolerance)
{
    CQVKCurves target;
    CPrimitiveList list;
    list.AddLine(0.0, 0.0, 10.0, 0.0, 2, false);
    // This piece is 1e-8 long, below the fixture's tolerance of 1e-6, so it yields no curve. The
    // character yields none either, which leaves four.
    list.AddLineTo(10.0, 1e-8);
    list.AddLineTo(10.0, 5.0);
    list.AddPen(4, 35);
    list.AddArc(0.0, 0.0, 3.0, 0.5, -1.0, 1, false);
    list.AddCircle(0.0, 0.0, 2.0, 1);
    list.AddChar('A', 0.0, 0.0, 0.0);
    EXPECT_EQ(list.ToCurves(target, 2, 0, 25), 4);
    ASSERT_EQ(target.GetSize(), 4);
    EXPECT_EQ(target.GetAt(0)->GetKind(), CurveKind::Line);
    EXPECT_EQ(target.GetAt(1)->GetKind(), CurveKind::Line);
    EXPECT_EQ(target.GetAt(2)->GetKind(), CurveKind::Arc);
    // The pen added before the arc decides here, not the arc's own argument of 1.
    EXPECT_EQ(target.GetAt(2)->color, 4);
    EXPECT_EQ(target.GetAt(2)->lineweight, 35);
    EXPECT_EQ(target.GetAt(3)->GetKind(), CurveKind::Circle);
}

TEST_F(ListFixture, DxfOutputOfArcsLinesPensAndCharacters)
{
    CPrimitiveList list;
    // The last angle is a sweep, not an end angle: 0.5 rad with -1.0 runs back to -0.5, written as
    // -28.6479 to 28.6479 degrees. With +1.0 it runs on to 1.5 rad, 85.9437 degrees.
    list.AddArc(0.0, 0.0, 2.0, 0.5, -1.0, 3, false);
    list.AddArc(0.0, 0.0, 2.0, 0.5, 1.0, 3, false);
    list.AddPen(-1, 50);
    list.AddLine(0.0, 0.0, 1.0, 0.0, 1, false);
    // Ends where the pen already stands, so no second LINE is expected.
    list.AddLineTo(1.0, 0.0);
    list.AddChar('X', 1.0, 1.0, 1.5707963267948966);
    CTextStyle style;
    style.height = 3.0f;
    style.widthFactor = 0.8f;
    RecordingSink sink;
    list.WriteDxf(sink, 5, &style);
    const std::vector<std::string> expected = {"COLOR 3",
                                               "ARC 0.0000 0.0000 2.0000 -28.6479 28.6479",
                                               "COLOR 3",
                                               "ARC 0.0000 0.0000 2.0000 28.6479 85.9437",
                                               "COLOR -1",
                                               "COLOR 5",
                                               "WIDTH 10",
                                               "COLOR 1",
                                               "LINE 0.0000 0.0000 1.0000 0.0000",
                                               "COLOR -1",
                                               "TEXT X 1.0000 1.0000 2.0000 90.0000 0.8000"};
    EXPECT_EQ(sink.out, expected);

    RecordingSink noText;
    list.WriteDxf(noText, 5, nullptr);
    EXPECT_EQ(std::count_if(noText.out.begin(), noText.out.end(),
                            [](const std::string& s) { return s.rfind("TEXT", 0) == 0; }),
              0);
}

TEST_F(ListFixture, PrimitiveColoursAndOverrides)
{
    dc.primitiveColor = DeviceRgb(10, 20, 30);
    CPrimitiveList list;
    list.AddLine(0.0, 0.0, 1.0, 0.0, -1, false);
    list.AddLine(0.0, 0.0, 1.0, 1.0, 1, true);
    list.Draw(dc, nullptr);
    EXPECT_EQ(Count("SetPen solid 0 #0a141e"), 1);
    const ColorRef red = palette.GetPaletteColor(1);
    EXPECT_EQ(CPrimitiveList::LastBoundaryColor(), CPrimitiveList::NudgeBoundaryColor(red));

    device.Clear();
    // The override replaces both line colours, yet the boundary line is still nudged: red goes
    // from 0 to 1, giving #0100ff.
    dc.colorOverride = DeviceRgb(0, 0, 255);
    list.Draw(dc, nullptr);
    EXPECT_EQ(Count("SetPen solid 0 #0000ff"), 1);
    EXPECT_EQ(Count("SetPen solid 0 #0100ff"), 1);
}

}  // namespace
