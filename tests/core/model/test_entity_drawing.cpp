/*
 * Draws entities into a recording device and checks the calls it noted down, as text with device
 * coordinates. A test builds an entity and hands it to the fixture's Draw, which runs one complete
 * drawing pass and returns the pen movements and pixels of that pass. Entities keep prepared
 * primitives or outlines from one pass to the next, so some tests draw the same entity repeatedly,
 * or compare it with a freshly built one. The view, the palette, the layers and the patterns
 * belong to the fixture, and tests that change the view restore it for their next case.
 */
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/CColorPalette.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The drawing context holds plain pointers to the members declared above it. Members are destroyed
// in reverse order, so the context goes before the things it points to; keep it below them.
struct EntityFixture : ::testing::Test {
    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CLayerTable layers;
    CLinePatternTable patterns;
    CDrawContext dc;
    // Initialised before the constructor body runs, so it catches the global tolerance before it
    // is overwritten. The destructor puts it back for the tests that follow.
    double savedTolerance = LengthTolerance;

    EntityFixture()
    {
        LengthTolerance = 1e-6;
        mapping.scaleX = 10.0;
        // The negative factor turns y over: the point (1, 1) lands on device position (10, -10).
        mapping.scaleY = -10.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
        dc.linePatterns = &patterns;
        CLinePattern dashed;
        dashed.solid = 0;
        dashed.penSteps.RemoveAll();
        // A dash of 2 units, then a gap of 1. The derived values are updated after the steps are
        // in place and before the pattern enters the table.
        dashed.penSteps.AddPoint(2.0, 0.0, 1);
        dashed.penSteps.AddPoint(1.0, 0.0, 0);
        dashed.UpdateDerived();
        patterns.Add(dashed);
        // This layer ends up at index 1, after the layer 0 that the tests also use, so the table
        // counts two. It is switched off for the screen but may be printed.
        CLayer off("off");
        off.on = 0;
        off.print = 1;
        layers.AddLayer(off, false);
    }
    ~EntityFixture() override { LengthTolerance = savedTolerance; }
    std::vector<std::string> Draw(CCurve& e)
    {
        dc.Begin();
        dc.layers = &layers;
        // Cleared after Begin, so the record holds just what follows from here and nothing from an
        // earlier pass.
        device.Clear();
        e.Draw(dc);
        dc.End();
        std::vector<std::string> drawn;
        // Keeps the calls that start with one of the three drawing names. Pen changes and the like
        // are left out, and a test that needs them reads the device's own list, which stays until
        // the next pass.
        for (const std::string& c : device.Calls())
            if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0 || c.rfind("SetPixel", 0) == 0)
                drawn.push_back(c);
        return drawn;
    }
};

std::unique_ptr<CCurve> MakeLine(double x1, double y1, double x2, double y2)
{
    auto e = std::make_unique<CCurve>();
    e->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
    // Colour 1 is the one that appears as #ff0000 in the expected calls.
    e->color = 1;
    e->layer = 0;
    e->linePattern = -3;
    return e;
}

TEST_F(EntityFixture, LayersDecideVisibility)
{
    struct Case {
        const char* name;
        int16_t layer;
        bool printing;
        bool drawn;
    };
    // The switched-off layer is skipped on screen, yet drawn when printing because it is
    // printable. Index 2 equals the layer count and is the first one out of range; it is treated
    // like layer 0, as is 300.
    const Case cases[] = {
        {"layer 0 on screen", 0, false, true},
        {"layer off on screen", 1, false, false},
        {"layer off, printable, printing", 1, true, true},
        {"index at the layer count is drawn as layer 0", 2, false, true},
        {"index far beyond", 300, false, true},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(0.0, 0.0, 10.0, 10.0);
        line->layer = c.layer;
        dc.printing1 = c.printing;
        EXPECT_EQ(!Draw(*line).empty(), c.drawn) << c.name;
        // The fallback to layer 0 applies to the drawing only and must not be written back into
        // the entity.
        EXPECT_EQ(line->layer, c.layer) << c.name << ": drawing stores no layer";
        // The flag has to follow the outcome, so an entity that was skipped is not marked as
        // drawn.
        EXPECT_EQ((line->flags & CurveFlag::Drawn) != 0, c.drawn) << c.name;
    }
}

TEST_F(EntityFixture, TinyAndThinEntities)
{
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        std::vector<std::string> drawn;
    };
    // At 10 pixels a unit, 0.1 is one pixel, so the first line shrinks to a dot. The second has no
    // height: y = 1 maps to -10, while the expected calls fix the row at -9 and the direction from
    // right to left.
    const Case cases[] = {
        {"under 2 x 2 pixels: one pixel", 0.0, 0.0, 0.1, 0.1, {"SetPixel 0 0 #ff0000"}},
        {"horizontal, under a pixel high", 0.0, 1.0, 20.0, 1.0, {"MoveTo 200 -9", "LineTo 0 -9"}},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Draw(*line), c.drawn) << c.name;
    }
    auto selected = MakeLine(0.0, 0.0, 0.1, 0.1);
    selected->flags |= CurveFlag::Selected;
    const auto calls = Draw(*selected);
    // When selected, the same tiny line is no longer a single pixel but a stroke of two calls,
    // drawn with a dotted pen. That pen is looked up in the full record because Draw filters it
    // out.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("MoveTo", 0), 0u);
    EXPECT_NE(std::find(device.Calls().begin(), device.Calls().end(), "SetPen dot 0 #ff0000"), device.Calls().end());
}

TEST_F(EntityFixture, ConstructionLinesNeedAVisibleBox)
{
    auto line = MakeLine(0.0, 0.0, 10.0, 10.0);
    line->kind = CurveKind::ConstructionLine;
    // The same geometry is drawn when it is an ordinary line. The context has been given no
    // visible box here, so a construction line yields nothing.
    EXPECT_TRUE(Draw(*line).empty());
}

TEST_F(EntityFixture, DashedLinesAreBuiltOnceAndReplayed)
{
    // The half unit of rise is 5 pixels, which keeps the line clear of the shortcut for lines
    // under a pixel high.
    auto line = MakeLine(0.0, 0.0, 10.0, 0.5);
    line->linePattern = 0;
    const auto first = Draw(*line);
    ASSERT_NE(line->GetPrimitives(), nullptr);
    // The line is about 10.01 long and the pattern repeats every 3, so dashes begin at 0, 3, 6 and
    // 9. Four dashes with a MoveTo and a LineTo each make the eight calls.
    EXPECT_EQ(line->GetPrimitives()->GetCount(), 4);
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(Draw(*line), first);
}

TEST_F(EntityFixture, CirclesAndPolylinesAreFlattened)
{
    CCurve circle;
    circle.MakeCircle(0.0, 0.0, 10.0);
    circle.kind = CurveKind::Circle;
    circle.color = 1;
    circle.linePattern = -3;
    const auto calls = Draw(circle);
    ASSERT_GT(calls.size(), 16u);
    // The radius of 10 becomes 100 pixels. The outline starts at angle 0 and must come back to the
    // very same pixel, or the circle would show a gap.
    EXPECT_EQ(calls.front(), "MoveTo 100 0");
    EXPECT_EQ(calls.back(), "LineTo 100 0");
}

// Arcs and arc segments of polylines turning either way are drawn along
// their circle from their start to their end: every point within a pixel of
// the circle (10 pixels a unit, radius 20 units about device 500,500), the
// last one on the end.
TEST_F(EntityFixture, ArcsOfBothDirectionsFollowTheirCircle)
{
    // Four points at distance 20 from (50, -50), which maps to device (500, 500). The long
    // clockwise case goes from bottom through left and top to right, 270 degrees.
    const CPoint2D left(30, -50), top(50, -30), right(70, -50), bottom(50, -70);
    const struct Case {
        const char* name;
        std::function<void(CCurve&)> make;
        CPoint2D start, end;
    } cases[] = {
        {"counter-clockwise arc", [&](CCurve& e) { ASSERT_TRUE(e.MakeArc3Points(right, top, left)); }, right, left},
        {"clockwise arc", [&](CCurve& e) { ASSERT_TRUE(e.MakeArc3Points(left, top, right)); }, left, right},
        {"clockwise arc over three quarters", [&](CCurve& e) { ASSERT_TRUE(e.MakeArc3Points(bottom, left, right)); },
         bottom, right},
        {"clockwise arc of a polyline",
         [&](CCurve& e) {
             e.BeginPolyline(20, -50);
             e.AddPoint(left.x, left.y);
             e.AddArc3(left, top, right);
             e.AddPoint(80, -50);
         },
         CPoint2D(20, -50), CPoint2D(80, -50)},
        {"counter-clockwise arc of a polyline",
         [&](CCurve& e) {
             e.BeginPolyline(20, -50);
             e.AddPoint(left.x, left.y);
             e.AddArc3(left, bottom, right);
             e.AddPoint(80, -50);
         },
         CPoint2D(20, -50), CPoint2D(80, -50)},
    };
    for (const Case& c : cases) {
        CCurve e;
        c.make(e);
        e.color = 1;
        e.linePattern = -3;
        const auto calls = Draw(e);
        EXPECT_GT(calls.size(), 20u) << c.name;
        // The expectation above has already recorded the failure; taking the first and last
        // element of an empty list would be undefined. A failed ASSERT inside a make function
        // leaves that function only, so this loop still runs on.
        if (calls.empty())
            continue;
        char first[32], last[32];
        std::snprintf(first, sizeof first, "MoveTo %d %d", mapping.ToDeviceX(c.start.x), mapping.ToDeviceY(c.start.y));
        std::snprintf(last, sizeof last, "LineTo %d %d", mapping.ToDeviceX(c.end.x), mapping.ToDeviceY(c.end.y));
        EXPECT_EQ(calls.front(), first) << c.name;
        EXPECT_EQ(calls.back(), last) << c.name;
        for (const std::string& call : calls) {
            int x = 0, y = 0;
            // Both "MoveTo " and "LineTo " are seven characters long, so the numbers start at the
            // same offset.
            ASSERT_EQ(std::sscanf(call.c_str() + 7, "%d %d", &x, &y), 2) << call;
            // The straight pieces of the polylines lie on the centre's row, outside the circle.
            if (y == 500 && std::abs(x - 500) >= 200)
                continue;
            EXPECT_NEAR(std::hypot(x - 500, y - 500), 200.0, 1.0) << c.name << ": " << call;
        }
    }
}

// Moves a path's points along x in its record, as an edit that forgets to
// tell its entity would.
void ShiftPath(PathObj* p, double dx)
{
    ASSERT_NE(p, nullptr);
    if (p->kind == PATH_ARC) {
        PathArcBody& b = *path_arc_body_of(p);
        // Moving the two end points is enough to move the arc. The other values of the segment
        // stay, and the result must draw like an arc built dx further along.
        b.seg.p0.x += dx;
        b.seg.p1.x += dx;
    } else {
        // Any other kind of path ends the helper with a failure instead of reading the record as
        // the wrong type.
        ASSERT_EQ(p->kind, PATH_POLYLINE);
        PathPolyBody& b = *path_poly_body_of(p);
        for (int32_t i = 0; i < b.count; ++i)
            b.vertices[i].x += dx;
    }
}

// Outlines of arcs, circles, polylines and texts below their minimum height
// are flattened once and replayed while the view and the path stay as they
// are; another view, or a path changed in place without the entity being
// told, draws what a fresh entity draws.
TEST_F(EntityFixture, OutlinesAreReplayedUntilTheViewOrThePathChanges)
{
    // Each maker takes an offset, so that an entity shifted in place can be compared with one
    // built at the shifted position.
    const auto makeArc = [](double dx) {
        auto e = std::make_unique<CCurve>();
        e->MakeArcCenterRadiusAngles(CPoint2D(5.0 + dx, 5.0), 4.0, 0.3, 2.5);
        return e;
    };
    const auto makeCircle = [](double dx) {
        auto e = std::make_unique<CCurve>();
        e->MakeCircle(dx, 0.0, 6.0);
        e->kind = CurveKind::Circle;
        return e;
    };
    const auto makePolyline = [](double dx) {
        auto e = std::make_unique<CCurve>();
        e->BeginPolyline(dx, 0.0);
        e->AddPoint(4.0 + dx, 6.0);
        e->AddPoint(8.0 + dx, 0.0);
        return e;
    };
    const auto makeText = [](double dx) {
        auto e = std::make_unique<CCurve>();
        TextParams p;
        p.content = "AB";
        p.insertPoint = CPoint2D(dx, 1.0);
        p.height = 0.3;  // 3 pixels: drawn as its box
        MakeText(*e, p);
        return e;
    };
    const struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>(double)> make;
        // Moves the geometry by the amount straight in the path record.
        std::function<void(CCurve&, double)> shift;
    } cases[] = {
        {"arc", makeArc, [](CCurve& e, double dx) { ShiftPath(e.path.get(), dx); }},
        {"circle", makeCircle, [](CCurve& e, double dx) { ShiftPath(e.path.get(), dx); }},
        {"polyline", makePolyline, [](CCurve& e, double dx) { ShiftPath(e.path.get(), dx); }},
        {"small text", makeText, [](CCurve& e, double dx) { ShiftPath(e.GetPath(1), dx); }},
    };
    for (const Case& c : cases) {
        const auto make = [&](double dx) {
            auto e = c.make(dx);
            e->color = 1;
            e->linePattern = -3;
            return e;
        };
        // This entity lives through the whole case and carries its stored outline along, while the
        // entities it is compared with are built anew and have none.
        auto e = make(0.0);
        const auto first = Draw(*e);
        ASSERT_GT(first.size(), 2u) << c.name;
        ASSERT_NE(e->GetDeviceOutline(), nullptr) << c.name;
        EXPECT_EQ(Draw(*e), first) << c.name << ": replayed";

        mapping.scaleX = 7.0;
        mapping.scaleY = -7.0;
        // A fresh entity gives the expected calls for 7 pixels a unit. They must differ from the
        // first ones, otherwise replaying a stale outline would go unnoticed.
        const auto zoomed = Draw(*make(0.0));
        EXPECT_NE(zoomed, first) << c.name;
        EXPECT_EQ(Draw(*e), zoomed) << c.name << ": another view";
        mapping.scaleX = 10.0;
        mapping.scaleY = -10.0;

        // Writes to the path record directly, without any call that would tell the entity. Two
        // units are 20 pixels, so the expected calls cannot equal the first ones.
        c.shift(*e, 2.0);
        const auto expected = Draw(*make(2.0));
        EXPECT_NE(expected, first) << c.name;
        EXPECT_EQ(Draw(*e), expected) << c.name << ": path changed in place";

        e->FreeCache();
        EXPECT_EQ(e->GetDeviceOutline(), nullptr) << c.name;
    }
}

TEST_F(EntityFixture, BoxedEllipsesDrawTheirAxisRectangle)
{
    // Unrotated and turned by 90 degrees: the rectangle follows the axes
    // (device y grows downward; the axes come back from the curve to within a pixel).
    struct Case {
        double rotation;
        int corners[5][2];
    } cases[] = {
        {0.0, {{40, -20}, {-40, -20}, {-40, 20}, {40, 20}, {40, -20}}},
        {1.5707963267948966, {{-20, -40}, {-20, 40}, {20, 40}, {20, -40}, {-20, -40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        CCurve ellipse;
        ellipse.MakeEllipse(0.0, 0.0, 4.0, 2.0, c.rotation);
        ellipse.color = 1;
        ellipse.linePattern = -3;
        EXPECT_GT(Draw(ellipse).size(), 8u);
        ellipse.SetBoxDisplay(1);
        // The copy is drawn in place of the original, so the box setting has to travel with Copy.
        CCurve copy;
        copy.Copy(ellipse);
        const auto boxed = Draw(copy);
        // One MoveTo and four LineTo calls make the closed rectangle, against more than eight
        // calls for the curve itself.
        ASSERT_EQ(boxed.size(), 5u);
        EXPECT_EQ(boxed[0].rfind("MoveTo", 0), 0u);
        for (int i = 0; i < 5; ++i) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(boxed[i].c_str() + 7, "%d %d", &x, &y), 2) << boxed[i];
            EXPECT_NEAR(x, c.corners[i][0], 1) << i;
            EXPECT_NEAR(y, c.corners[i][1], 1) << i;
        }
    }
}

TEST_F(EntityFixture, PointsDrawACrossAndKeepTheirRecord)
{
    CCurve point;
    point.SetAsPoint(1.0, 1.0, 1, 0, 5.0, "NO SUCH SYMBOL", 0.0);
    point.color = 1;
    point.linePattern = -3;
    const auto calls = Draw(point);
    // Two strokes of a MoveTo and a LineTo each form the cross. The symbol name matches nothing,
    // and drawing must leave it and the display mode in the record as they were.
    EXPECT_EQ(calls.size(), 4u);
    ASSERT_NE(point.GetPointData(), nullptr);
    EXPECT_EQ(point.GetPointData()->displayMode, 1);
    EXPECT_EQ(point.GetPointData()->label, "NO SUCH SYMBOL");
}

}  // namespace
