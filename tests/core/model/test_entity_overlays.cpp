// Overlays of entity drawing, placed and collection drawing, snap markers.

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionDrawing.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/collection/CSymbol.h"
#include "core/settings/CColorPalette.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Draws into a recording device, so tests compare the text of device calls instead of pixels. The
// context holds plain pointers to the device, mapping and palette beside it, so these must stay
// alive as long as it is used.
struct OverlayFixture : ::testing::Test {
    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;
    // Display settings are shared by the whole program. This copy is taken before a test body can
    // change them, and the destructor puts it back, also when an ASSERT ends the test early.
    CEntityDisplaySettings saved = EntityDisplay();

    OverlayFixture()
    {
        // Ten pixels to a unit, with y turned over because device rows grow downwards. The world
        // origin lands on 500 500 and (1, 2) on 510 480; the expected strings below follow from
        // this.
        mapping.scaleX = 10.0;
        mapping.scaleY = -10.0;
        // Device coordinates stay positive: (x + 50) x 10, (50 - y) x 10.
        mapping.originX = -50.0;
        mapping.originY = 50.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
    }
    ~OverlayFixture() override { EntityDisplay() = saved; }

    // Clearing after Begin keeps whatever Begin sends to the device out of the record. The record
    // stays until the next Clear, so after one Draw a test can call Filter again for other kinds
    // of calls.
    std::vector<std::string> Draw(CCurve& e, const std::string& prefix)
    {
        dc.Begin();
        device.Clear();
        e.Draw(dc);
        dc.End();
        return Filter(prefix);
    }
    std::vector<std::string> Filter(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the very front only, which makes this a
        // starts-with test. An empty prefix lets each call through.
        for (const std::string& c : device.Calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
};

// Needs at least one point, since the first is read without a check.
std::unique_ptr<CCurve> MakePolyline(const std::vector<CPoint2D>& points)
{
    auto c = std::make_unique<CCurve>();
    c->BeginPolyline(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        c->AddPoint(points[i].x, points[i].y);
    c->color = 1;
    c->linePattern = -3;
    return c;
}

// With few segments each gets one mark at its middle; with more, seven marks divide the whole
// length into eighths. Three segments give 0.5, 1.5 and 2.5, while six segments with a length of 6
// give steps of 0.75. The change therefore lies somewhere above three and no later than six.
TEST_F(OverlayFixture, DirectionMarksByPathShape)
{
    struct Case {
        const char* name;
        int segments;
        std::vector<double> expectedX;  // along a straight run from x = 0, 1 unit per segment
    };
    const Case cases[] = {
        {"eight segments: eighths of the length", 8, {1, 2, 3, 4, 5, 6, 7}},
        {"three segments: their middles", 3, {0.5, 1.5, 2.5}},
        {"six segments: eighths", 6, {0.75, 1.5, 2.25, 3.0, 3.75, 4.5, 5.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vertices zigzag by 1e-9 around the x axis. That is far below the 1e-6 allowed for
        // the marks, and too flat a slope to show in the whole number held by tag1.
        std::vector<CPoint2D> pts;
        for (int i = 0; i <= c.segments; ++i)
            pts.emplace_back(i, (i % 2) * 1e-9);
        const auto owner = MakePolyline(pts);
        CCurve& poly = *owner;
        CPointList marks;
        poly.BuildDirectionMarks(dc, poly.path.get(), marks, false);
        ASSERT_EQ(marks.GetSize(), static_cast<int>(c.expectedX.size()));
        for (int i = 0; i < marks.GetSize(); ++i) {
            EXPECT_NEAR(marks.GetAt(i)->x, c.expectedX[static_cast<std::size_t>(i)], 1e-6);
            EXPECT_EQ(marks.GetAt(i)->tag1, 0);  // pointing along +x
        }
    }
}

TEST_F(OverlayFixture, DirectionMarksAreBuiltOnceAndShownAsArrows)
{
    auto polyOwner = MakePolyline({{0, 0}, {10, 0}, {10, 10}});
    CCurve& poly = *polyOwner;
    dc.directions = true;
    EntityDisplay().overlayMarkerHalf = 3;
    const auto polygons = Draw(poly, "Polygon");
    EXPECT_EQ(polygons.size(), 2u);
    ASSERT_EQ(poly.GetMarkerPoints().GetSize(), 2);
    // The angle is kept in thousandths of a radian, cut to a whole number: the upward segment
    // gives 1570.
    EXPECT_EQ(poly.GetMarkerPoints().GetAt(1)->tag1, static_cast<int32_t>(std::numbers::pi / 2 * 1000));
    // Were the marks built again, this x would return to 5, the middle of the first segment.
    poly.MarkerPoints().GetAt(0)->x = 99.0;  // a built list is reused as it is
    Draw(poly, "Polygon");
    EXPECT_EQ(poly.GetMarkerPoints().GetAt(0)->x, 99.0);
}

// The grip at (1, 1) maps to 510 490 and its square reaches 6 pixels to either side. Labels stand
// 10 pixels lower: the second grip at 550 490 has its number at 550 500, and the first has the
// extra shift to the left, giving 500 500.
TEST_F(OverlayFixture, GripNumbersSitBelowTheirGrips)
{
    auto polyOwner = MakePolyline({{1, 1}, {5, 1}, {5, 4}});
    CCurve& poly = *polyOwner;
    poly.flags |= CurveFlag::Grips;
    EntityDisplay().showGripNumbers = true;
    const auto texts = Draw(poly, "TextOut");
    // The vertices, then the second family (segment middles); the first label
    // of each list sits 10 pixels further left.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "TextOut 500 500 \"1\"");
    EXPECT_EQ(texts[1], "TextOut 550 500 \"2\"");
    EXPECT_EQ(texts[2], "TextOut 550 470 \"3\"");
    const auto squares = Filter("Rectangle");
    ASSERT_GE(squares.size(), 3u);
    EXPECT_EQ(squares[0], "Rectangle 504 484 516 496");
    // The entity is listed once, however many grips it shows.
    EXPECT_EQ(dc.gripList.size(), 1u);
}

TEST_F(OverlayFixture, ArcsShowDirectionGrips)
{
    CCurve arc;
    arc.MakeArcCenterRadiusAngles(CPoint2D(0, 0), 10.0, 0.0, std::numbers::pi);
    arc.color = 1;
    arc.linePattern = -3;
    arc.flags |= CurveFlag::Grips;
    const auto polygons = Draw(arc, "Polygon");
    EXPECT_EQ(polygons.size(), 4u);  // two triangles for each of the two grips
    dc.printing1 = true;             // never while printing
    EXPECT_TRUE(Draw(arc, "Polygon").empty());
}

// These lines have no end of their own, so the visible box supplies one, and without a box nothing
// is drawn. The diagonal runs from x = -10 to x = 10 and so reaches y = -10 and 10, beyond the
// box's 5: it is not cut again at top and bottom. The ray starts at its own point, 500 500, and
// goes on to the right side.
TEST_F(OverlayFixture, ConstructionLinesSpanTheVisibleBox)
{
    CCurve xline;
    xline.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::ConstructionLine);
    CCurve ray;
    ray.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Ray);
    EXPECT_TRUE(Draw(xline, "LineTo").empty());  // no visible box
    const CRect2D box(-10, 5, 10, -5);
    dc.visibleBox = &box;
    // At 45 degrees the x extent decides: the left and right sides.
    EXPECT_EQ(Draw(xline, "MoveTo"), std::vector<std::string>{"MoveTo 400 600"});
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 600 400"});
    EXPECT_EQ(Draw(ray, "MoveTo"), std::vector<std::string>{"MoveTo 500 500"});
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 600 500"});
}

TEST_F(OverlayFixture, StartPointsAreMarkedBySecondBrush)
{
    CCurve line;
    line.MakeSegment(CPoint2D(1, 2), CPoint2D(8, 2), CurveKind::Line);
    line.color = 1;
    line.linePattern = -3;
    dc.startPoints = true;
    EntityDisplay().overlayMarkerHalf = 2;
    const auto squares = Draw(line, "Rectangle");
    // The start (1, 2) maps to 510 480, and a half size of 2 gives 508 to 512 by 478 to 482. The
    // full list is compared, so the end at (8, 2) must get no square.
    EXPECT_EQ(squares, std::vector<std::string>{"Rectangle 508 478 512 482"});
}

// Drawing also offers entities to the collector. Line b has the same geometry as a but sits on
// layer 1, the one added with snap switched off, so its layer alone keeps it out.
TEST_F(OverlayFixture, SnappableEntitiesAreOfferedToTheCollector)
{
    CLayerTable layers;
    CLayer noSnap("nosnap");
    noSnap.snap = 0;
    layers.AddLayer(noSnap, false);
    auto collector = CQVKCurves::CreateLimited(10);
    CCurve a, b;
    a.MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    b.MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    b.layer = 1;
    dc.Begin();
    dc.layers = &layers;
    dc.snapCollector = collector.get();
    a.Draw(dc);
    b.Draw(dc);
    dc.End();
    ASSERT_EQ(collector->GetSize(), 1);
    // The very same object is expected, not a copy. Both lines live on the stack and go before the
    // collector does, so it may refer to them but must not own them.
    EXPECT_EQ(collector->GetAt(0), &a);
}

// A point's symbol can be sized relative to the screen or in world units; the fourth argument of
// SetAsPoint is 0 for the first kind and 1 for the second.
TEST_F(OverlayFixture, RelativePointSymbolsTakeAShareOfTheScreen)
{
    CSymbol symbol;
    symbol.name = "BAR";
    CCurve* bar = symbol.curves.AddNewCurve(nullptr);
    bar->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    bar->color = 1;
    bar->linePattern = -3;
    // The context asks for symbols by name. An unknown name gives null, and the symbol is captured
    // by reference, so it has to outlive the drawing.
    dc.symbolLibrary = [&symbol](const std::string& n) { return n == "BAR" ? &symbol : nullptr; };
    const CRect2D box(-100, 100, 100, -100);
    dc.visibleBox = &box;
    CCurve point;
    point.SetAsPoint(1.0, 1.0, 1, 0, 2.0, "BAR", 0.0);
    point.color = 1;
    point.linePattern = -3;
    Draw(point, "");
    // 1024 x 768: trunc(1792 x 2 x 0.005 + 0.5) = 18 pixels across the bar.
    EXPECT_EQ(Filter("MoveTo"), std::vector<std::string>{"MoveTo 528 490"});
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 510 490"});
    // Drawing writes the resulting size back to the point in world units: 18 pixels at 10 pixels
    // to a unit are 1.8.
    EXPECT_NEAR(point.GetPointData()->value5, 1.8, 1e-12);
    // Absolute sizes are cached as primitives and scaled in world units.
    CCurve big;
    big.SetAsPoint(1.0, 1.0, 1, 1, 3.0, "BAR", std::numbers::pi / 2);
    big.color = 1;
    Draw(big, "");
    ASSERT_NE(big.GetPrimitives(), nullptr);
    ASSERT_EQ(big.GetPrimitives()->GetCount(), 1);
    // Size 3 turned by a quarter runs from (1, 1) up to (1, 4), which maps to 510 460. The screen
    // size plays no part here.
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 510 460"});
}

TEST_F(OverlayFixture, DimensionPointsFollowThePenWidth)
{
    dc.Begin();
    device.Clear();
    CCurve c;
    c.DrawDimensionPoint(dc, CPoint2D(2, 3));
    // With the pen the device starts with, the point is a single pixel at 520 470.
    EXPECT_EQ(Filter("SetPixel"), std::vector<std::string>{"SetPixel 520 470 #000000"});
    device.SetPen(Pen{PenStyle::Solid, 3, 0});
    // Empties the record but must leave the pen just set in place, since its width of 3 is what
    // makes the point a line ending on its own position instead of a pixel.
    device.Clear();
    c.DrawDimensionPoint(dc, CPoint2D(2, 3));
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 520 470"});
    dc.End();
}

// The x of each line equals its erase mark, so the recorded positions tell which ones were drawn:
// 500 is mark 0, 490 is mark -1, and 510 for mark 1 must be missing. Marks 0 and -1 are thus both
// drawn.
TEST_F(OverlayFixture, CollectionsSkipErasedEntitiesAndLendTheirLayers)
{
    CQVKCurves curves;
    for (const int16_t mark : {int16_t{0}, int16_t{1}, int16_t{-1}}) {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(mark, 0), CPoint2D(mark, 5), CurveKind::Line);
        c->color = 1;
        c->linePattern = -3;
        c->eraseMark = mark;
    }
    dc.Begin();
    device.Clear();
    CLayerTable outer;
    dc.layers = &outer;
    curves.DrawAll(dc);
    // The collection puts its own layers into the context while drawing; the caller's table has to
    // be back afterwards.
    EXPECT_EQ(dc.layers, &outer);
    EXPECT_EQ(Filter("MoveTo"), (std::vector<std::string>{"MoveTo 500 500", "MoveTo 490 500"}));
    device.Clear();
    // A quarter turn about the origin takes (-1, 0) to (0, -1), which maps to 500 510.
    curves.DrawAllRotated(dc, std::numbers::pi / 2);
    EXPECT_EQ(Filter("MoveTo"), (std::vector<std::string>{"MoveTo 500 500", "MoveTo 500 510"}));
    device.Clear();
    // Scaled by 2 and moved by 100, x = -1 becomes 98 and maps to 1480.
    curves.DrawTransformed(dc, CPoint2D(100, 0), 2.0, 1.0, 0.0);
    EXPECT_EQ(Filter("MoveTo"), (std::vector<std::string>{"MoveTo 1500 500", "MoveTo 1480 500"}));
    dc.End();
}

TEST_F(OverlayFixture, TheActivePrintSheetIsDrawnLastOnce)
{
    CQVKCurves curves;
    CCurve* sheet = curves.AddNewCurve(nullptr);
    sheet->MakeSegment(CPoint2D(7, 0), CPoint2D(7, 1), CurveKind::Line);
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(1, 0), CPoint2D(1, 1), CurveKind::Line);
    dc.Begin();
    device.Clear();
    dc.printLayouts = true;
    dc.activeSheetId = sheet->id;
    curves.DrawAll(dc);
    // The sheet at x = 7 is drawn in its normal turn and once more after the others, so 570
    // appears at both ends with the plain line's 510 between.
    EXPECT_EQ(Filter("MoveTo"), (std::vector<std::string>{"MoveTo 570 500", "MoveTo 510 500", "MoveTo 570 500"}));
    EXPECT_TRUE(dc.printLayouts);
    // With no sheet active, DrawAll switches the layout flag off in the context itself, where the
    // call before left it on.
    dc.activeSheetId = 0;
    curves.DrawAll(dc);
    EXPECT_FALSE(dc.printLayouts);
    dc.End();
}

// From 350 to 10 degrees the short way crosses 0 and covers 20 degrees, or 0.349 rad. Going the
// other way would take 340 degrees and some 593 steps, so the number of lines shows which way was
// taken. Coordinates are rounded: the end's y of 482.6 becomes 483.
TEST_F(OverlayFixture, GuideArcsTakeTheShorterWay)
{
    const CPoint2D centre(0, 0);
    const double a = 350.0 * std::numbers::pi / 180.0, b = 10.0 * std::numbers::pi / 180.0;
    DrawArcBetween(device, mapping, CPoint2D(10 * std::cos(a), 10 * std::sin(a)),
                   CPoint2D(10 * std::cos(b), 10 * std::sin(b)), centre);
    const auto lines = Filter("LineTo");
    // 20 degrees in steps of 0.01 rad: 34 steps and the end point.
    EXPECT_EQ(lines.size(), 35u);
    EXPECT_EQ(Filter("MoveTo"), std::vector<std::string>{"MoveTo 598 517"});
    EXPECT_EQ(lines.back(), "LineTo 598 483");
}

// The snap type, written as a number, is the name of the layer whose entities form the marker. The
// snap point (10, 10) maps to 600 400, and size 5 puts the ends of the shape 5 pixels to either
// side of it.
TEST_F(OverlayFixture, SnapMarkersDrawTheirLayerAndGuides)
{
    CQVKCurves markers;
    CLayerTable* layers = markers.GetLayerTable();
    ASSERT_NE(layers, nullptr);
    layers->AddLayer(CLayer("1"), false);
    CCurve* shape = markers.AddNewCurve(nullptr);
    shape->MakeSegment(CPoint2D(-5, 0), CPoint2D(5, 0), CurveKind::Line);
    // Index 1 is the layer added above, whose name happens to be "1" as well. The lookup goes by
    // name, the entity refers to it by index.
    shape->layer = 1;
    SnapMarker snap;
    snap.point = CPoint2D(10, 10);
    snap.type = 1;
    DrawSnapMarker(markers, device, mapping, snap, 5, DeviceRgb(255, 0, 0));
    EXPECT_EQ(Filter("MoveTo"), std::vector<std::string>{"MoveTo 605 400"});
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 595 400"});
    device.Clear();
    snap.type = 256;  // no layer of that name: guides only
    snap.guides[0].reference = CPoint2D(0, 10);
    snap.guides[1].reference = CPoint2D(10, 0);
    DrawSnapMarker(markers, device, mapping, snap, 5, DeviceRgb(255, 0, 0));
    // Each guide starts at its reference point: (0, 10) maps to 500 400 and (10, 0) to 600 500.
    EXPECT_EQ(Filter("MoveTo"), (std::vector<std::string>{"MoveTo 500 400", "MoveTo 600 500"}));
    const auto pens = Filter("SetPen");
    EXPECT_NE(std::find(pens.begin(), pens.end(), "SetPen dot 0 #ffbf7f"), pens.end());
    EXPECT_NE(pens.back(), "SetPen dot 0 #ffbf7f");  // put back afterwards
}

// This way of drawing takes device pixels directly and bypasses the mapping. The size is the
// extent of the whole symbol, not a factor: the bar is 2 units long and size 20 makes it 20
// pixels, from 50 to 70.
TEST_F(OverlayFixture, SymbolsDrawAtADevicePointWithTheirMark)
{
    CSymbol symbol;
    CCurve* bar = symbol.curves.AddNewCurve(nullptr);
    bar->MakeSegment(CPoint2D(0, 0), CPoint2D(2, 0), CurveKind::Line);
    bar->color = 1;
    symbol.Draw(device, 50, 60, 20, 0.0, true);
    // A horizontal bar under a pixel high is one device line from its right end.
    EXPECT_EQ(Filter("MoveTo").front(), "MoveTo 70 60");
    EXPECT_EQ(Filter("LineTo").front(), "LineTo 50 60");
    EXPECT_EQ(Filter("LineTo").size(), 3u);  // the bar and the two arms of the mark
    device.Clear();
    symbol.Draw(device, 50, 60, 0, 0.0, true);  // size 0: nothing
    // Size 0 leaves out the mark as well, although it is asked for.
    EXPECT_TRUE(Filter("LineTo").empty());
    dc.Begin();
    device.Clear();
    // Here the size is in world units: the 2-unit bar becomes 4 long and, turned upwards from (1,
    // 1), ends at (1, 5), which maps to 510 450. A factor of 4 would have reached 510 410.
    symbol.DrawTransformed(dc, CPoint2D(1, 1), 4.0, std::numbers::pi / 2);
    EXPECT_EQ(Filter("LineTo"), std::vector<std::string>{"LineTo 510 450"});
    dc.End();
}

}  // namespace
