// A drawing of arcs, a dashed polyline, every arrowhead, a raster image and a
// selected entity with numbered grips, drawn by the painter device, against
// the stored picture.

#include "core/geometry/GeometryTolerances.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/settings/CColorPalette.h"
#include "platform/gdi/MemoryDevice.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/platform/qt/FixtureFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Sets the three drawing properties together. The pattern is either an index into the line pattern
// table or the fixed value -3 that the undashed entities here use.
void Style(CCurve& c, int16_t colour, int16_t pattern)
{
    c.color = colour;
    c.linePattern = pattern;
    c.lineweight = 0;
}

void BuildFixture(CQVKCurves& curves, int16_t dashes)
{
    // Three arcs around one centre with radii 20, 32 and 44. Start and sweep both change from one
    // to the next: the last runs from 0.4 to 1.2 pi radians, past the half circle.
    for (int i = 0; i < 3; ++i) {
        CCurve* arc = curves.AddNewCurve(nullptr);
        arc->MakeArcCenterRadiusAngles(CPoint2D(60, 210), 20.0 + 12.0 * i, 0.2 * i, std::numbers::pi * (0.6 + 0.3 * i));
        Style(*arc, static_cast<int16_t>(1 + i), -3);
    }
    CCurve* dashed = curves.AddNewCurve(nullptr);
    dashed->BeginPolyline(130, 180);
    dashed->AddPoint(180, 250);
    dashed->AddPoint(230, 180);
    dashed->AddPoint(280, 250);
    Style(*dashed, 5, dashes);
    // The picture is decoded from bytes read here and marked as embedded, so the file name stored
    // with it is not what supplies the pixels.
    const std::string png = ReadBytes(TestDataFolder() / "render" / "picture.png");
    auto image = std::make_unique<CRasterImageData>();
    image->reference = CPoint2D(340, 215);
    image->width = 80;
    image->height = 60;
    image->fileName = "picture.png";
    image->embedded = 1;
    image->image.Decode(std::vector<uint8_t>(png.begin(), png.end()), ImageFormat::Png);
    CCurve* picture = curves.AddNewCurve(nullptr);
    // The entity takes over the image data; the local pointer is empty after this call.
    MakeRasterImage(*picture, std::move(image));
    Style(*picture, 7, -3);
    CCurve* selected = curves.AddNewCurve(nullptr);
    selected->BeginPolyline(40, 40);
    selected->AddPoint(120, 60);
    selected->AddPoint(90, 120);
    Style(*selected, 1, -3);
    selected->flags |= CurveFlag::Selected | CurveFlag::Grips;
    // Texts aligned left, centred and right on one point, and a fitted one.
    const struct {
        const char* content;
        int32_t alignment;
        double y;
        double angle;
    } texts[] = {{"Left 10%%d", 2, 150, 0.0}, {"Centre", 3, 130, 0.0}, {"Right", 5, 110, 0.0}, {"Turned", 2, 110, 0.4}};
    for (const auto& t : texts) {
        CCurve* text = curves.AddNewCurve(nullptr);
        TextParams p;
        p.content = t.content;
        p.insertPoint = CPoint2D(250, t.y);
        p.height = 12.0;
        p.alignment = t.alignment;
        p.angle = t.angle;
        MakeText(*text, p);
        Style(*text, 4, -3);
    }
    // A vertical line through x = 250, the insertion point of all four texts, makes any shift in
    // their alignment easy to see in the picture.
    CCurve* mark = curves.AddNewCurve(nullptr);
    mark->MakeSegment(CPoint2D(250, 100), CPoint2D(250, 165), CurveKind::Line);
    Style(*mark, 8, -3);
}

TEST(RenderFixture, DrawingMatchesTheStoredPicture)
{
    const double savedTolerance = LengthTolerance;
    LengthTolerance = 1e-6;
    // This is a copy, taken before the global display settings are changed below, so they can be
    // put back whole after drawing.
    const CEntityDisplaySettings savedDisplay = EntityDisplay();
    EntityDisplay().showGripNumbers = true;
    EntityDisplay().gripHalfSize = 3;
    CQVKCurves curves;
    CLinePattern dashes;
    // One repeat is 12 units long: a step of 8 with the pen down and one of 4 with it up. The
    // derived values must be brought up to date after the steps are added and before the pattern
    // goes into the table.
    dashes.solid = 0;
    dashes.penSteps.RemoveAll();
    dashes.penSteps.AddPoint(8.0, 0.0, 1);
    dashes.penSteps.AddPoint(4.0, 0.0, 0);
    dashes.UpdateDerived();
    const FixtureFontScope font;
    ASSERT_TRUE(font.servicesReady);
    // Adding the pattern gives its index, which the dashed polyline stores. The context must
    // therefore be given the table of this same collection, or the index would mean nothing.
    BuildFixture(curves, static_cast<int16_t>(curves.GetLinePatternTable()->Add(dashes)));

    CQImageDevice device(kWidth, kHeight);
    ASSERT_FALSE(font.face.empty());
    device.SetFaceSubstitute(font.face);
    CViewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originY = kHeight;
    CColorPalette palette;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    dc.linePatterns = curves.GetLinePatternTable();
    const CRect2D box(0, kHeight, kWidth, 0);
    dc.visibleBox = &box;
    dc.Begin();
    curves.DrawAll(dc);
    // Twenty kinds in two rows of ten: kind 13 stands at x = 180 + 60 = 240, y = 90 and takes
    // palette colour 1 + 13 % 6 = 2. They are drawn after the curves, inside Begin and End, as
    // they use the same context.
    for (uint32_t kind = 0; kind < 20; ++kind) {
        const double x = 180 + 20.0 * (kind % 10), y = 40 + 50.0 * (kind / 10);
        DrawArrowhead(dc, kind, 8.0, CPoint2D(x, y), std::numbers::pi / 2, palette.GetPaletteColor(1 + kind % 6));
    }
    dc.End();
    // Both globals are put back before the comparison, so a picture that differs can't affect the
    // tests that follow.
    EntityDisplay() = savedDisplay;
    LengthTolerance = savedTolerance;

    const ImageCompareResult r = CompareWithReference(device.Image(), TestDataFolder() / "render" / "fixture.png",
                                                      std::filesystem::temp_directory_path() / "ombrix-render");
    EXPECT_TRUE(r.matches) << r.message;
}

TEST(RenderFixture, SymbolPreviewsDrawOnTheImageDevice)
{
    CSymbol symbol;
    CCurve* bar = symbol.curves.AddNewCurve(nullptr);
    bar->MakeSegment(CPoint2D(-10, 0), CPoint2D(10, 3), CurveKind::Line);
    Style(*bar, 7, -3);
    // The preview is rendered through a memory device, so a maker has to be installed first. It
    // can be cleared straight afterwards, because the checks read the preview's own pixels.
    InstallImageDeviceMaker();
    CPreviewBitmap preview;
    // A margin of 4 leaves 24 of the 32 pixels for a bar 20 units wide, a scale of 1.2. Its left
    // end at (-10, 0) is then 12 pixels left of the centre, on row 16.
    ASSERT_TRUE(symbol.RenderPreview(preview, 32, 32, 4));
    SetMemoryDeviceMaker({});
    // The bar from the margin (x = 16 - 12 = 4) rising to the right, the red mark on top.
    EXPECT_EQ(preview.GetPixel(4, 16), DeviceRgb(0, 0, 0));
    EXPECT_EQ(preview.GetPixel(16, 12), DeviceRgb(255, 0, 0));
    EXPECT_EQ(preview.GetPixel(16, 20), DeviceRgb(255, 0, 0));
    EXPECT_EQ(preview.GetPixel(2, 2), DeviceRgb(255, 255, 255));
    // The red mark spans rows 12 to 20 in column 16, nine pixels. Two such arms sharing their
    // centre make 9 + 9 - 1 = 17.
    EXPECT_EQ(preview.CountPixels(DeviceRgb(255, 0, 0)), 17);
}

}  // namespace
