/*
 * Checks how a draw context turns entity attributes into device state: colours, pen widths, fonts
 * and the text transform. PassFixture wires the context to a recording device, and the tests work
 * between Begin and End, then compare return values or recorded calls. Begin resets the block
 * colour and lineweight, so a test that wants its own block colour assigns it after Begin, while
 * background and printing flag are set before.
 */
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CLineweightTable.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The context holds raw pointers to its neighbours here, so it is declared last and destroyed
// first. The layer table is left unconnected; tests that need it set dc.layers.
struct PassFixture {
    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CLineweightTable lineweights;
    CLayerTable layers;
    CDrawContext dc;

    PassFixture()
    {
        mapping.scaleX = 10.0;  // 10 pixels per millimetre
        // Negative because device y grows downwards while model y grows upwards.
        mapping.scaleY = -10.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
        dc.lineweights = &lineweights;
    }
    // With position 0, rfind can match at the start of the call text alone, so this is a prefix
    // test.
    int CountCalls(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(device.Calls().begin(), device.Calls().end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

TEST(DrawContext, BackgroundDarknessDecidesContrastAndPaletteEntries)
{
    struct Case {
        ColorRef background;
        bool dark;
    };
    // The middle rows mark the border: channel sums 382 (127+127+128) and 383 lie either side of
    // half of 765, and the first counts as dark, the second as light.
    const Case cases[] = {
        {DeviceRgb(0, 0, 0), true},
        {DeviceRgb(127, 127, 128), true},
        {DeviceRgb(127, 128, 128), false},
        {DeviceRgb(255, 255, 255), false},
    };
    for (const Case& c : cases) {
        PassFixture f;
        f.dc.backgroundColor = c.background;
        ASSERT_EQ(f.dc.Begin(), 1);
        EXPECT_EQ(f.dc.darkBackground, c.dark) << c.background;
        const ColorRef expected = c.dark ? DeviceRgb(255, 255, 255) : DeviceRgb(0, 0, 0);
        EXPECT_EQ(f.dc.blackOrWhite, expected);
        // Begin rewrites entries 0 and 7 of the connected palette, so a palette shared between
        // passes follows the last background.
        EXPECT_EQ(f.palette.GetPaletteColor(0), expected);
        EXPECT_EQ(f.palette.GetPaletteColor(7), expected);
        f.dc.End();
    }
}

TEST(DrawContext, SecondBeginIsRefusedAndEndRestoresTheDevice)
{
    PassFixture f;
    EXPECT_EQ(f.dc.Begin(), 1);
    EXPECT_EQ(f.dc.Begin(), 0);
    f.dc.SelectPen(PenStyle::Solid, 3, DeviceRgb(255, 0, 0));
    f.dc.End();
    EXPECT_FALSE(f.dc.InPass());
    // The red pen selected above must not outlive the pass; the device is back at a default pen.
    EXPECT_EQ(f.device.GetPen(), Pen{});
    EXPECT_EQ(f.dc.Begin(), 1);
    f.dc.End();
}

TEST(DrawContext, ColourResolution)
{
    struct Case {
        const char* name;
        int16_t entityColor;
        int16_t entityLayer;
        int16_t blockColor;  // -99: leave Begin's value
        bool insideInsert;
        bool primitiveColorOn;
        int64_t override;
        ColorRef expected;
    };
    CColorPalette reference;
    // Has to give entry 7 the colour Begin gives it for the fixture's default background, or the
    // rows expecting entry 7 fail.
    reference.SetWhiteBlackEntries(false);
    // The indexes 5, 3 and 4 are repeated below as the colours of the layers; change both places
    // together.
    const ColorRef layer1 = reference.GetPaletteColor(5);
    const ColorRef layer0 = reference.GetPaletteColor(3);
    const ColorRef insertLayer = reference.GetPaletteColor(4);
    // Entity colour -2 means by block and -1 by layer. A block colour of by layer leads to the
    // insert's layer inside an insert and to entry 7 outside. Layer 42 falls back to layer 0, and
    // the primitive colour beats the override, which beats an index.
    const Case cases[] = {
        {"by block outside an insert", -2, 0, -99, false, false, -1, reference.GetPaletteColor(7)},
        {"by block, block by layer", -2, 0, -1, true, false, -1, insertLayer},
        {"by block, block by layer, no insert", -2, 0, -1, false, false, -1, reference.GetPaletteColor(7)},
        {"by block, block by block", -2, 0, -2, true, false, -1, reference.GetPaletteColor(7)},
        {"by block, block colour 2", -2, 0, 2, true, false, -1, reference.GetPaletteColor(2)},
        {"by layer", -1, 1, -99, false, false, -1, layer1},
        {"by layer beyond the table", -1, 42, -99, false, false, -1, layer0},
        {"by layer, primitive colour wins over override", -1, 1, -99, false, true, DeviceRgb(1, 2, 3),
         DeviceRgb(9, 9, 9)},
        {"index with override", 6, 0, -99, false, false, DeviceRgb(1, 2, 3), DeviceRgb(1, 2, 3)},
        {"index 300 is black", 300, 0, -99, false, false, -1, DeviceRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        PassFixture f;
        f.layers.GetLayer(0)->colour = 3;
        CLayer extra("walls");
        extra.colour = 5;
        f.layers.AddLayer(extra, false);
        CLayer insert("insert");
        insert.colour = 4;
        ASSERT_EQ(f.dc.Begin(), 1);
        f.dc.layers = &f.layers;
        if (c.blockColor != -99)
            f.dc.blockColor = c.blockColor;
        f.dc.insideInsert = c.insideInsert;
        f.dc.insertLayer = &insert;
        f.dc.primitiveColorOn = c.primitiveColorOn;
        f.dc.primitiveColor = DeviceRgb(9, 9, 9);
        f.dc.colorOverride = c.override;
        CCurve e;
        e.color = c.entityColor;
        e.layer = c.entityLayer;
        EXPECT_EQ(f.dc.GetEntityColor(e), c.expected) << c.name;
        EXPECT_EQ(e.layer, c.entityLayer) << c.name << ": drawing keeps the stored layer";
        f.dc.End();
    }
}

TEST(DrawContext, LineweightsBecomePixelWidths)
{
    struct Case {
        int16_t lineweight;
        bool printing;
        int32_t pixels;
    };
    // Codes are hundredths of a millimetre: 100 is 1 mm, or 10 pixels. 211 is 21.1 pixels, which
    // printing cuts to 21 while the screen gets 20.
    const Case cases[] = {{100, false, 10}, {211, false, 20}, {211, true, 21}, {0, false, 0}};
    for (const Case& c : cases) {
        PassFixture f;
        f.dc.printing2 = c.printing;
        ASSERT_EQ(f.dc.Begin(), 1);
        CCurve e;
        e.lineweight = c.lineweight;
        EXPECT_EQ(f.dc.GetEntityPenWidth(e), c.pixels) << c.lineweight << (c.printing ? " printing" : "");
        f.dc.End();
    }
}

TEST(DrawContext, SpecialLineweightCodes)
{
    PassFixture f;
    f.layers.GetLayer(0)->lineweight = 50;
    f.lineweights.m_defaultCode = 30;
    ASSERT_EQ(f.dc.Begin(), 1);
    f.dc.layers = &f.layers;
    CCurve e;
    e.layer = 0;
    // Negative codes take the weight from elsewhere: -1 from the layer (50, so 0.5 mm), -3 from
    // the table's default code (30, so 0.3 mm).
    e.lineweight = -1;
    EXPECT_DOUBLE_EQ(f.dc.GetEntityLineweightMM(e), 0.5);
    e.lineweight = -3;
    EXPECT_DOUBLE_EQ(f.dc.GetEntityLineweightMM(e), 0.3);
    e.lineweight = -2;  // block lineweight 0 after Begin
    EXPECT_DOUBLE_EQ(f.dc.GetEntityLineweightMM(e), 0.0);
    e.lineweight = -4;  // a continuous entity has no pattern
    EXPECT_DOUBLE_EQ(f.dc.GetEntityLineweightMM(e), 0.0);
    f.dc.End();

    // With the screen switch off, code 100, which gave 10 pixels above, becomes width 0.
    f.lineweights.m_applyToScreen = 0;
    ASSERT_EQ(f.dc.Begin(), 1);
    e.lineweight = 100;
    EXPECT_EQ(f.dc.GetEntityPenWidth(e), 0);
    f.dc.End();
}

TEST(DrawContext, PensAreCachedAndPreviewPensAreDotted)
{
    PassFixture f;
    ASSERT_EQ(f.dc.Begin(), 1);
    // Drops what Begin recorded, so the count covers the two equal selections below.
    f.device.Clear();
    f.dc.SelectPen(PenStyle::Solid, 2, DeviceRgb(255, 0, 0));
    f.dc.SelectPen(PenStyle::Solid, 2, DeviceRgb(255, 0, 0));
    EXPECT_EQ(f.CountCalls("SetPen"), 1);
    f.dc.previewPen = true;
    f.dc.SelectPen(PenStyle::Solid, 5, DeviceRgb(0, 255, 0));
    // Preview replaces style and width, here solid 5 by dotted 0, and keeps the requested colour.
    EXPECT_EQ(f.device.GetPen(), (Pen{PenStyle::Dot, 0, DeviceRgb(0, 255, 0)}));
    f.dc.End();
}

TEST(DrawContext, FontsAreCutCachedAndRefusedWhenTooTall)
{
    PassFixture f;
    ASSERT_EQ(f.dc.Begin(), 1);
    CTextStyle style;
    style.fontFace = std::string(40, 'F');
    style.height = 2.0f;
    style.fontStyle = 3;
    f.device.Clear();
    EXPECT_EQ(f.dc.SelectFont(style), 1);
    // A GDI face name field has 32 characters including the terminator, so 40 are cut to 31.
    EXPECT_EQ(f.dc.FontDescription().lfFaceName.size(), 31u);
    EXPECT_EQ(f.dc.FontDescription().lfWeight, 900);
    EXPECT_EQ(f.dc.FontDescription().lfItalic, 1);
    // In GDI a negative height asks for character height, a positive one for cell height.
    EXPECT_LT(f.dc.FontDescription().lfHeight, 0);
    EXPECT_EQ(f.dc.SelectFont(style), 1);
    EXPECT_EQ(f.CountCalls("SetFont"), 1);

    CTextStyle huge = style;
    huge.height = 2000.0f;  // 20000 pixels
    EXPECT_EQ(f.dc.SelectFont(huge), 0);
    // The count stays at 1 because the refused font never reaches the device.
    EXPECT_EQ(f.CountCalls("SetFont"), 1);
    f.dc.End();
}

TEST(DrawContext, TextTransformPlacesTextAtTheMappedPoint)
{
    PassFixture f;
    ASSERT_EQ(f.dc.Begin(), 1);
    CTextStyle style;
    style.widthFactor = 0.5f;
    f.dc.currentTextStyle = &style;
    // Through the mapping 3 * 10 gives 30 and -2 * -10 gives 20; at angle 0 the width factor alone
    // is the horizontal scale.
    f.dc.SetTextTransform(3.0, -2.0, 0.0);
    const WorldTransform t = f.device.GetWorldTransform();
    EXPECT_DOUBLE_EQ(t.eM11, 0.5);
    EXPECT_DOUBLE_EQ(t.eDx, 30.0);
    EXPECT_DOUBLE_EQ(t.eDy, 20.0);
    f.dc.ResetTransform();
    EXPECT_TRUE(f.device.GetWorldTransform().IsIdentity());
    f.dc.End();
}

}  // namespace
