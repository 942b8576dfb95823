// The small CAD views' zoom arithmetic, read-outs and polar tracking, the CAD
// view's zoom engine and its command-state rules, all without a window.

#include "ui/views/ViewCommandStates.h"
#include "ui/views/ViewZoomEngine.h"
#include "ui/views/previews/PolarTracking.h"
#include "ui/views/previews/PreviewReadouts.h"
#include "ui/views/previews/PreviewZoom.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace preview_zoom;

// Radians in one degree, pi / 180.
constexpr double kDeg = 0.017453292519943295;

// The first case along x, with kZoomIn = 1.5: the cursor is at 100 + 200 = 300 in the scroll area,
// which moves to 450. The new scroll must be 450 - 200 = 250, and (250 + 200) / 1.5 gives 300
// again.
TEST(PreviewZoom, AboutTheCursorKeepsTheWorldPointUnderIt)
{
    struct Case {
        const char* name;
        double factor;
        IntPoint scroll;
        IntPoint cursor;
        int border;
    };
    const Case cases[] = {
        {"in at the middle", kZoomIn, {100, 80}, {200, 150}, 0},
        {"in at a corner", kZoomIn, {0, 0}, {3, 290}, 0},
        {"out by the wheel", kWheelZoomOut, {900, 700}, {120, 40}, 0},
        {"in with a window border", kZoomIn, {250, 10}, {390, 7}, 2},
    };
    for (const Case& c : cases) {
        ScrollZoomInput in{.totalWidth = 2000,
                           .totalHeight = 1500,
                           .scroll = c.scroll,
                           .windowWidth = 400 + 2 * c.border,
                           .windowHeight = 300 + 2 * c.border,
                           .clientWidth = 400,
                           .clientHeight = 300};
        // The cursor is given from the window's top-left corner, border included.
        const IntPoint fromWindow{c.cursor.x + c.border, c.cursor.y + c.border};
        const ScrollZoomResult r = ZoomScrollArea(in, c.factor, fromWindow);
        ASSERT_EQ(r.outcome, ScrollZoomOutcome::Zoomed) << c.name;
        // Scroll-area pixels scale with the area: the cursor's world point was
        // at (scroll + cursor) and is now at (new scroll + cursor) / factor.
        for (int axis = 0; axis < 2; ++axis) {
            const double before = axis ? c.scroll.y + c.cursor.y : c.scroll.x + c.cursor.x;
            const double after = (axis ? r.scroll.y + c.cursor.y : r.scroll.x + c.cursor.x) / c.factor;
            // The difference is in pixels of the old area; times the factor it is in new ones,
            // where rounding the scroll may cost up to one. In the corner case 3 x 1.5 = 4.5 calls
            // for a scroll of 1.5, which no integer can hold.
            EXPECT_LE(std::fabs(after - before) * c.factor, 1.0) << c.name << " axis " << axis;
        }
    }
}

// An enlarged area must stay below 32000: 21332 x 1.5 = 31998 passes, 21334 x 1.5 = 32001 does
// not, and 16000 x 2 = 32000 is already too much.
TEST(PreviewZoom, LimitsOfTheScrollArea)
{
    struct Case {
        const char* name;
        int total;
        int window;
        int client;
        double factor;
        ScrollZoomOutcome outcome;
    };
    const Case cases[] = {
        {"out below the window fits", 420, 400, 396, kWheelZoomOut, ScrollZoomOutcome::FitInstead},
        {"out to the window keeps zooming", 620, 400, 396, kWheelZoomOut, ScrollZoomOutcome::Zoomed},
        {"in to 32001 changes nothing", 21334, 400, 396, kZoomIn, ScrollZoomOutcome::Unchanged},
        {"in to 31998 zooms", 21332, 400, 396, kZoomIn, ScrollZoomOutcome::Zoomed},
        {"to exactly 32000 changes nothing", 16000, 400, 396, 2.0, ScrollZoomOutcome::Unchanged},
        // A window not placed yet has no size: only the half-client rule holds.
        {"at most half the client changes nothing", 500, 0, 800, kButtonZoomOut, ScrollZoomOutcome::Unchanged},
    };
    for (const Case& c : cases) {
        ScrollZoomInput in{.totalWidth = c.total,
                           .totalHeight = c.total,
                           .scroll = {5, 5},
                           .windowWidth = c.window,
                           .windowHeight = c.window,
                           .clientWidth = c.client,
                           .clientHeight = c.client};
        const ScrollZoomResult r = ZoomScrollArea(in, c.factor, std::nullopt);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        // A zoom that was not carried out hands back the total and scroll it was given.
        if (c.outcome != ScrollZoomOutcome::Zoomed) {
            EXPECT_EQ(r.totalWidth, c.total) << c.name;
            EXPECT_EQ(r.scroll.x, 5) << c.name;
        }
    }
}

TEST(PreviewZoom, WheelAndDragRules)
{
    EXPECT_EQ(WheelFactor(120), kZoomIn);
    EXPECT_EQ(WheelFactor(-120), kWheelZoomOut);
    // A delta of 0 falls on the zoom-out side.
    EXPECT_EQ(WheelFactor(0), kWheelZoomOut);
    // The delta is a signed 16-bit value: 0xFF88 is -120.
    EXPECT_EQ(WheelFactor(0xFF88), kWheelZoomOut);
    struct Case {
        IntPoint to;
        bool pans;
    };
    // Each axis is tested alone, without its sign, and pans from 5 pixels on. (4, 4) is about 5.7
    // pixels from the press and still does not pan.
    const Case cases[] = {{{4, 0}, false}, {{5, 0}, true},  {{0, -4}, false},
                          {{0, -5}, true}, {{4, 4}, false}, {{-5, 1}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(StartsPan({100, 100}, {100 + c.to.x, 100 + c.to.y}), c.pans) << c.to.x << "," << c.to.y;
}

TEST(PreviewReadouts, Texts)
{
    using namespace preview_text;
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const CPoint2D o(0, 0);
    // OrthoPoint keeps the larger offset and zeroes the other: (10, 3) becomes (10, 0). The
    // measured alpha grows counter-clockwise, with 90 straight up; the angle mode grows clockwise,
    // with 90 straight down, and writes 360 on the positive x axis. The z is scaled before the
    // unit change: 50.8 / 2.0 = 25.4 mm, or 1.00 in. The child view texts take a unit label and
    // convert nothing, so 1.5 stays 1.500.
    const Case cases[] = {
        {"shift measure, flat", MeasureText(o, OrthoPoint(o, {10, 3}), false),
         "dx = 10.00 mm, dy = 0.00 mm, d = 10.00 mm, alpha = 0.00\u00b0"},
        {"shift measure, steep", MeasureText(o, OrthoPoint(o, {3, 10}), false),
         "dx = 0.00 mm, dy = 10.00 mm, d = 10.00 mm, alpha = 90.00\u00b0"},
        {"inches", MeasureText(o, {25.4, 0}, true), "dx = 1.00 in, dy = 0.00 in, d = 1.00 in, alpha = 0.00\u00b0"},
        {"coordinates in inches", CoordinatesText({25.4, -50.8}, true), "x = 1.00 in, y = -2.00 in"},
        {"angle right of the origin", AngleModeText({5, 0}, false), "x = 5.00 mm, y = 0.00 mm, alpha = 360.00\u00b0"},
        {"angle below", AngleModeText({0, -5}, false), "x = 0.00 mm, y = -5.00 mm, alpha = 90.00\u00b0"},
        {"angle above", AngleModeText({0, 5}, false), "x = 0.00 mm, y = 5.00 mm, alpha = 270.00\u00b0"},
        {"angle and z in inches", AngleZText({90, 50.8}, 1.0, 2.0, true), "alpha = 90.00\u00b0, z = 1.00 in"},
        {"child view measure", ChildMeasureText(o, {3, 4}, "mm"),
         "dx = 3.000 mm, dy = 4.000 mm, d = 5.000 mm, alpha = 53.13\u00b0"},
        {"child view coordinates", ChildCoordinatesText({1.5, -2}, "in"), "1.500 in, -2.000 in"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(PolarTracking, SnapsNearTheRays)
{
    struct Case {
        const char* name;
        CPoint2D cursor;
        double tolerance;
        std::vector<double> extra;
        std::optional<double> angleDeg;
    };
    // The tolerance is a distance from the ray, not an angle. (10, 3) lies at 16.7 degrees and
    // 10.44 from the base, so about 0.31 from the 15 degree ray: within 1.0 but outside 0.1. An
    // extra ray at 17 degrees is nearer, about 0.05, and wins.
    const Case cases[] = {
        {"near 0", {10, 0.5}, 1.0, {}, 0.0},
        {"near 15", {10, 3}, 1.0, {}, 15.0},
        {"too far off", {10, 3}, 0.1, {}, std::nullopt},
        {"an extra angle closer", {10, 3}, 1.0, {17 * kDeg}, 17.0},
        {"an extra angle no closer", {10, 3}, 1.0, {40 * kDeg}, 15.0},
        {"near 345 from below", {10, -2.9}, 1.0, {}, 345.0},
        {"on the base", {0, 0}, 1.0, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        PolarSettings s{.increment = 15 * kDeg, .baseAngle = 0.0, .useAdditional = true, .additional = c.extra};
        const auto p = TrackPolar({0, 0}, c.cursor, s, c.tolerance);
        ASSERT_EQ(p.has_value(), c.angleDeg.has_value()) << c.name;
        if (!p)
            continue;
        // atan2 gives -180 to 180, so the ray at 345 comes back as -15 and needs 360 added. The
        // small margin keeps a ray at 0 that rounds to just below zero from turning into 360.
        double a = std::atan2(p->y, p->x) / kDeg;
        if (a < -1e-9)
            a += 360.0;
        EXPECT_NEAR(a, *c.angleDeg, 1e-9) << c.name;
        // The point is turned onto the ray at the cursor's own distance from the base; a
        // perpendicular foot would lie closer in.
        EXPECT_NEAR(std::hypot(p->x, p->y), std::hypot(c.cursor.x, c.cursor.y), 1e-9) << c.name;
    }
    // Without an increment nothing tracks.
    EXPECT_FALSE(TrackPolar({0, 0}, {10, 0}, PolarSettings{}, 1.0));
}

// A view of 1000 x 800 pixels over a scroll area of 15,000 with a limit of 20,000.
struct EngineFixture {
    // The engine changes this state in place, so results are read here even after the engine is
    // gone.
    ViewZoomState state;
    ViewZoomEngine::Window window{.clientWidth = 1000, .clientHeight = 800, .windowWidth = 1000, .windowHeight = 800};
    EngineFixture(int total, CRect2D area)
    {
        state.totalWidth = state.totalHeight = total;
        state.workingArea = area;
        state.scrollLimit = 20000;
    }
};

// 15000 x 1.5 = 22500 would pass the limit of 20000, so the scroll area keeps its size and the
// working area shrinks from 1500 to 1000 wide, around the centre of what was visible. Along x a
// pixel is 0.1 units, which puts that centre at (7000 + 500) x 0.1 = 750.
TEST(ViewZoomEngine, DeepZoomShrinksTheWorkingAreaAndComesBackExactly)
{
    EngineFixture f(15000, CRect2D(0, 1500, 1500, 0));
    f.state.scrollX = 7000;
    f.state.scrollY = 7000;
    f.state.atExtents = true;
    const CRect2D saved = f.state.workingArea;
    CRect2D visible;
    {
        ViewZoomEngine e(f.state, f.window);
        visible = e.GetVisibleRect();
        e.ZoomBy(1.5, std::nullopt);
    }
    EXPECT_TRUE(f.state.deepZoom);
    EXPECT_FALSE(f.state.atExtents);
    EXPECT_EQ(f.state.totalWidth, 15000);
    EXPECT_EQ(f.state.totalHeight, 15000);
    EXPECT_NEAR(f.state.deepZoomScale, 1.5, 1e-12);
    EXPECT_NEAR(f.state.workingArea.Width(), saved.Width() / 1.5, 1e-9);
    EXPECT_NEAR(f.state.workingArea.Center().x, visible.Center().x, 1e-9);
    EXPECT_NEAR(f.state.workingArea.Center().y, visible.Center().y, 1e-9);
    {
        // A second engine on the same state reverses the zoom, so what is needed to come back is
        // held by the state.
        ViewZoomEngine e(f.state, f.window);
        e.ZoomBy(1.0 / 1.5, std::nullopt);
    }
    EXPECT_FALSE(f.state.deepZoom);
    EXPECT_EQ(f.state.deepZoomScale, 1.0);
    // Compared exactly, unlike the zoomed area: rounding left from scaling down and up again would
    // fail here.
    EXPECT_EQ(f.state.workingArea.left, saved.left);
    EXPECT_EQ(f.state.workingArea.top, saved.top);
    EXPECT_EQ(f.state.workingArea.right, saved.right);
    EXPECT_EQ(f.state.workingArea.bottom, saved.bottom);
}

// The scroll area is already as small as the window, and 1000 x 2/3 = 667 pixels would not fill
// it. The total therefore stays, and the working area doubles to 2000 x 1600, still centred on x =
// 500.
TEST(ViewZoomEngine, ZoomOutAtWindowSizeEnlargesTheWorkingArea)
{
    EngineFixture f(1000, CRect2D(0, 1000, 1000, 0));
    f.state.totalHeight = 800;
    f.state.workingArea = CRect2D(0, 800, 1000, 0);
    {
        ViewZoomEngine e(f.state, f.window);
        e.ZoomBy(2.0 / 3.0, std::make_pair(500, 400));
    }
    EXPECT_EQ(f.state.totalWidth, 1000);
    EXPECT_NEAR(f.state.workingArea.Width(), 2000.0, 1e-9);
    EXPECT_NEAR(f.state.workingArea.Height(), 1600.0, 1e-9);
    EXPECT_NEAR(f.state.workingArea.Center().x, 500.0, 1e-9);
    EXPECT_NEAR(f.state.pendingZoom, 2.0 / 3.0 * 0.8, 1e-12);
}

TEST(ViewZoomEngine, DrawingLimits)
{
    EngineFixture f(1000, CRect2D(0, 800, 1000, 0));
    f.state.totalHeight = 800;
    f.state.limits = CRect2D(0, 800, 1000, 0);
    const ViewZoomState before = f.state;
    struct Case {
        const char* name;
        CRect2D target;
    };
    // The rectangles give left, top, right, bottom, with y upwards. Each target steps over one
    // side of the 1000 x 800 limits by 1, and the refusal must leave total and scroll alone.
    const Case beyond[] = {{"left", CRect2D(-1, 500, 500, 0)},
                           {"right", CRect2D(500, 500, 1001, 0)},
                           {"top", CRect2D(0, 801, 500, 0)},
                           {"bottom", CRect2D(0, 500, 500, -1)}};
    for (const Case& c : beyond) {
        ViewZoomEngine e(f.state, f.window);
        EXPECT_FALSE(e.ZoomToRect(c.target)) << c.name;
        EXPECT_EQ(f.state.totalWidth, before.totalWidth) << c.name;
        EXPECT_EQ(f.state.scrollX, before.scrollX) << c.name;
    }
    ViewZoomEngine e(f.state, f.window);
    // Half the current width and height are to fill the window, so the total doubles.
    EXPECT_TRUE(e.ZoomToRect(CRect2D(0, 400, 500, 0)));
    EXPECT_EQ(f.state.totalWidth, 2000);
    EXPECT_EQ(f.state.totalHeight, 1600);
    // Growing beyond the limits asks for the Extents zoom; up to them it grows.
    EXPECT_FALSE(e.EnlargeWorkingArea(60));
    EXPECT_EQ(f.state.pendingZoom, 1.0);
    // A marker value: the accepted growth must leave 0.5 alone, and the refusal after it must
    // write 1.0 again.
    f.state.pendingZoom = 0.5;
    EXPECT_TRUE(e.EnlargeWorkingArea(50));
    EXPECT_EQ(f.state.pendingZoom, 0.5);
    EXPECT_FALSE(e.EnlargeWorkingArea(60));
    EXPECT_EQ(f.state.pendingZoom, 1.0);
}

TEST(ViewCommandStates, UndoRegionAndSnapRules)
{
    CCadDrawing d;
    CDrawingUndoHistory& h = d.GetUndoHistory();
    // The base record alone: nothing to undo.
    d.PushUndo();
    ASSERT_EQ(h.UndoCount(), 1u);
    CommandUiState undo = UndoCommandState(h);
    EXPECT_EQ(undo.enabled, false);
    EXPECT_EQ(undo.text, "Undo\tCtrl+Z");
    EXPECT_EQ(RedoCommandState(h).text, "Redo\tCtrl+Y");
    d.SetUndoAction(UndoAction::Snapshot);
    // The first record is the state to return to, so undo becomes available with the second.
    d.PushUndo();
    h.SetCaption("Splitting region");
    undo = UndoCommandState(h);
    EXPECT_EQ(undo.enabled, true);
    EXPECT_EQ(undo.text, "Undo: Splitting region\tCtrl+Z");
    EXPECT_FALSE(undo.checked);

    CQVKCurves curves;
    EXPECT_EQ(FastCreateRegionState(nullptr).enabled, false);
    curves.AddNewCurve(nullptr)->MakeSegment({0, 0}, {1, 0}, CurveKind::Line);
    EXPECT_EQ(FastCreateRegionState(&curves).enabled, false);
    // One line does not enable region creation; a second one from the same corner does, while the
    // boolean command stays disabled.
    curves.AddNewCurve(nullptr)->MakeSegment({0, 0}, {0, 1}, CurveKind::Line);
    EXPECT_EQ(FastCreateRegionState(&curves).enabled, true);
    EXPECT_EQ(FastRegionBooleanState(&curves).enabled, false);

    struct Case {
        const char* name;
        SnapSwitches snaps;
        bool none;
    };
    // The entry is checked when the mask is 0 and all five switches are off. Each case after the
    // first turns on one source alone, so a source the rule left out would show up by name.
    const Case cases[] = {{"all off", {}, true},
                          {"one mask bit", {.objectSnapMask = 1u << 14}, false},
                          {"raster", {.rasterSnap = true}, false},
                          {"grid", {.gridSnap = true}, false},
                          {"polar", {.polarSnap = true}, false},
                          {"ortho", {.orthoSnap = true}, false},
                          {"smart polar", {.smartPolarSnap = true}, false}};
    for (const Case& c : cases) {
        const CommandUiState s = NoSnapState(c.snaps);
        EXPECT_EQ(s.checked, c.none) << c.name;
        EXPECT_FALSE(s.enabled) << c.name;
    }
}

}  // namespace
