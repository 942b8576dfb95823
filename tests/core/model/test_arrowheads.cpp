/*
 * Checks arrowheads from lookup to output: the catalog maps kind numbers to keywords and back,
 * DrawArrowhead turns a kind into device calls, and WriteArrowheadSolid emits a DXF solid. The
 * drawing tests share a fixture that joins a recording device and a view mapping in one draw
 * context, then compare the recorded calls as text. Exact strings pin rounding, brush colours and
 * the brush being put back, so a change in call order also fails.
 */
#include "core/model/annotation/Arrowheads.h"
#include "core/model/entities/CDrawContext.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/core/model/RecordingDxfSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Arrowheads, KeywordsFallBackToClosedFilled)
{
    const CArrowheadCatalog catalog;
    struct Case {
        int16_t kind;
        const char* keyword;
    };
    const Case cases[] = {{0, "CLOSEDFILLED"}, {-3, "CLOSEDFILLED"}, {20, "CLOSEDFILLED"},
                          {12, "DOTBLANK"},    {19, "NONE"},         {7, "ORIGIN"}};
    for (const Case& c : cases)
        EXPECT_EQ(catalog.GetKeyword(c.kind), c.keyword) << c.kind;

    struct Find {
        const char* name;
        int kind;
    };
    // The search ignores case and answers 0 for an unknown name, so a result of 0 can't tell
    // CLOSEDFILLED from no match.
    const Find finds[] = {{"dotblank", 12}, {"DotBlank", 12}, {"NONE", 19}, {"no such arrow", 0}, {"", 0}};
    for (const Find& f : finds)
        EXPECT_EQ(catalog.FindKeyword(f.name), f.kind) << f.name;
    for (int k = 0; k < catalog.GetCount(); ++k)
        EXPECT_EQ(catalog.FindKeyword(catalog.GetKeyword(static_cast<int16_t>(k))), k);
}

// The other ids listed are the kind plus 431 (6 gives 437, 19 gives 450); 7 and 8 trade places,
// 439 and 438.
TEST(Arrowheads, PicturesOfTheOriginKindsAreSwapped)
{
    EXPECT_EQ(CArrowheadCatalog::GetBitmapId(6), 437);
    EXPECT_EQ(CArrowheadCatalog::GetBitmapId(7), 439);
    EXPECT_EQ(CArrowheadCatalog::GetBitmapId(8), 438);
    EXPECT_EQ(CArrowheadCatalog::GetBitmapId(19), 450);
    EXPECT_EQ(CArrowheadCatalog().GetDisplayName(9), "Right angle");
}

struct ArrowFixture : ::testing::Test {
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    ArrowFixture()
    {
        mapping.scaleX = 10.0;
        mapping.scaleY = -10.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.backgroundColor = DeviceRgb(0, 0, 64);
    }
    // Size 2.0 at 10 pixels per unit gives the 20 pixel body. Clearing first keeps the calls of an
    // earlier kind out of the result.
    std::vector<std::string> Draw(uint32_t kind)
    {
        device.Clear();
        DrawArrowhead(dc, kind, 2.0, CPoint2D(1.0, 1.0), 0.0, DeviceRgb(255, 0, 0));
        return device.Calls();
    }
};

TEST_F(ArrowFixture, EveryKindDrawsItsShape)
{
    // Hollow kinds 1 and 12 fill with the background, blue 64 being hex 40, to cover what lies
    // beneath. Kind 25 is out of range and draws nothing, although the keyword lookup falls back
    // to kind 0.
    struct Case {
        uint32_t kind;
        std::vector<std::string> calls;
    };
    // Tip at device (10, -9) (y rounds up); the body lies toward -x, 20 pixels
    // long; the recording device starts with a white brush.
    const Case cases[] = {
        {0, {"SetBrush solid #ff0000", "Polygon 4 10 -9 -9 -6 -9 -12 10 -9", "SetBrush solid #ffffff"}},
        {1, {"SetBrush solid #000040", "Polygon 4 10 -9 -9 -6 -9 -12 10 -9", "SetBrush solid #ffffff"}},
        {2, {"Polyline 4 10 -9 -9 -6 -9 -12 10 -9"}},
        {3, {"SetBrush solid #ff0000", "Ellipse 0 -19 20 0", "SetBrush solid #ffffff"}},
        {5, {"MoveTo 1 1", "LineTo 19 -20"}},
        {6, {"MoveTo -9 -6", "LineTo 10 -9", "LineTo -9 -12"}},
        {7, {"Arc 0 -19 20 0 20 -9 20 -9"}},
        {9, {}},
        {11, {"SetBrush solid #ff0000", "Ellipse 8 -11 12 -7", "SetBrush solid #ffffff"}},
        {12, {"SetBrush solid #000040", "Ellipse 0 -19 20 0", "SetBrush solid #ffffff"}},
        {19, {}},
        {25, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.kind), c.calls) << "kind " << c.kind;
}

TEST_F(ArrowFixture, ShapesWithManyCornersAndArcs)
{
    struct Case {
        uint32_t kind;
        const char* call;
        int count;
    };
    const Case cases[] = {{4, "Polygon", 1},  {8, "Arc", 2},      {10, "LineTo", 2},
                          {13, "Ellipse", 1}, {14, "Polygon", 1}, {15, "Polygon", 1},
                          {16, "Polygon", 1}, {17, "Polygon", 1}, {18, "Arc", 2}};
    for (const Case& c : cases) {
        const auto calls = Draw(c.kind);
        EXPECT_EQ(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(c.call, 0) == 0; }),
            c.count)
            << "kind " << c.kind;
    }
}

// When printing, the hollow fill turns white instead of taking the dark screen background set in
// the fixture.
TEST_F(ArrowFixture, HollowKindsAreWhiteOnPaper)
{
    dc.printing1 = true;
    for (const uint32_t kind : {1u, 12u, 13u, 14u, 16u}) {
        const auto calls = Draw(kind);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "SetBrush solid #ffffff") << "kind " << kind;
    }
}

// A DXF solid has four corners, so the triangle repeats its tip as the last one.
TEST(Arrowheads, SolidCornersLieNineDegreesBehindTheTip)
{
    RecordingSink sink;
    WriteArrowheadSolid(sink, 1.0, CPoint2D(0.0, 0.0), 0.0);
    // Corners at 189 and 171 degrees: cos -0.98769, sin -0.15643 and 0.15643.
    EXPECT_EQ(sink.out, std::vector<std::string>{"SOLID 0.0000 0.0000 -0.9877 -0.1564 -0.9877 0.1564 0.0000 0.0000"});
}

}  // namespace
