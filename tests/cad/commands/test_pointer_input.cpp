// Pointer input of the command engine through a scripted window: the snapping
// rules and pipeline, clicks against drags and double clicks, the right click,
// selection by pick and by window, grip and drag editing with their undo
// steps, the cursor tooltip and reference lines, and the object snap search
// on the timer.

#include "CommandTestHost.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/model/collection/ObjectSnap.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CRegion.h"
#include "platform/gdi/RgbaBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// A window of 80.5 x 40.5 units over the 805 x 405 pixel client: a pixel is
// 0.1 units and the world origin lies at pixel (400, 200). The pick distance
// is 7 pixels (0.7), the capture distance of the snaps 12 pixels (1.2).
struct PointerFixture : CommandFixture {
    PointerFixture()
    {
        host.zooms.push_back(CRect2D(-40, 20, 40.5, -20.5));
        ResetObjectSnapMemory();
        // Saves a minute apart hold the same time stamps.
        drawing.clock = [] { return 1700000000; };
    }

    static ViewPixel Px(double x, double y)
    {
        return ViewPixel{static_cast<int32_t>(std::lround((x + 40) * 10)),
                         static_cast<int32_t>(std::lround((20 - y) * 10))};
    }
    void Move(ViewPixel at, int flags = 0) { core->PointerControl().OnMouseMove(flags, at.x, at.y); }
    void Press(ViewPixel at, int flags = 0)
    {
        host.leftHeld = true;
        core->PointerControl().OnLButtonDown(flags | MouseFlag::Left, at.x, at.y);
    }
    void Release(ViewPixel at, int flags = 0)
    {
        host.leftHeld = false;
        core->PointerControl().OnLButtonUp(flags, at.x, at.y);
    }
    // A click as the mouse makes it: a move there, a press and a release.
    void Click(ViewPixel at, int flags = 0)
    {
        host.shift = (flags & MouseFlag::Shift) != 0;
        Move(at, flags);
        Press(at, flags);
        Release(at, flags);
        host.tick += 1000;  // the next press is no double click
        host.shift = false;
    }
    void ClickAt(double x, double y, int flags = 0) { Click(Px(x, y), flags); }
    CCurve& OnLayer(CCurve& c, const std::string& name, bool locked)
    {
        CLayer layer(name);
        layer.lock = locked ? 1 : 0;
        const int index = Curves().GetLayerTable()->AddLayer(layer, false);
        c.SetLayer(static_cast<int16_t>(index));
        return c;
    }
    // The drawing as its file holds it.
    std::string Saved()
    {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("ombrix_pointer_" + std::to_string(getpid()) + ".cvk");
        EXPECT_TRUE(drawing.SaveFile(path.string(), false));
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
        return bytes;
    }
    static void ExpectPoint(const CPoint2D& p, double x, double y, double tol = 1e-9)
    {
        EXPECT_NEAR(p.x, x, tol);
        EXPECT_NEAR(p.y, y, tol);
    }
    std::string Tooltip() const { return core->Tooltip().Labels().empty() ? "" : core->Tooltip().Labels()[0].lines[0]; }
};

// --- the snapping rules ------------------------------------------------------------------------------

TEST(SnapRules, GridRoundsHalfAStepAwayFromZero)
{
    struct Case {
        CPoint2D in, out;
    };
    const Case cases[] = {{{14.9, -5.0}, {10, -10}}, {{15, 5}, {20, 10}}, {{-15, -4.9}, {-20, 0}}, {{4.9, 5}, {0, 10}}};
    for (const Case& c : cases) {
        CPoint2D p = c.in;
        EXPECT_TRUE(SnapToGrid(p, GridSnapSettings{}));
        EXPECT_NEAR(p.x, c.out.x, 1e-12) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(p.y, c.out.y, 1e-12) << c.in.x << "," << c.in.y;
    }
    // A turned and offset grid: nodes lie along the turned axes.
    CPoint2D p(1 + 7.2, 1 + 7.0);
    EXPECT_TRUE(SnapToGrid(p, GridSnapSettings{10, 10, 1, 1, std::numbers::pi / 4}));
    EXPECT_NEAR(p.x, 1.0 + 5.0 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(p.y, 1.0 + 5.0 * std::sqrt(2.0), 1e-9);
    CPoint2D q(3, 3);
    EXPECT_FALSE(SnapToGrid(q, GridSnapSettings{0, 10}));
}

TEST(SnapRules, PolarSnapsOnlyWithinTheCaptureDistance)
{
    struct Case {
        double capture;
        bool snaps;
    };
    // d x deviation = 10.0125 x 0.04996 = 0.500208.
    const Case cases[] = {{0.5003, true}, {0.50021, true}, {0.50020, false}, {0.1, false}};
    const double d = std::hypot(10.0, 0.5);
    EXPECT_NEAR(d * std::atan2(0.5, 10.0), 0.500208, 1e-6);
    for (const Case& c : cases) {
        CPoint2D p(10, 0.5);
        PolarSnapSettings polar;
        polar.step = std::numbers::pi / 4;
        EXPECT_EQ(SnapPolar(p, CPoint2D(0, 0), polar, c.capture), c.snaps) << c.capture;
        if (c.snaps) {
            EXPECT_NEAR(p.x, 10.0125, 1e-4);
            EXPECT_NEAR(p.y, 0.0, 1e-12);
        } else {
            EXPECT_EQ(p.x, 10.0);
            EXPECT_EQ(p.y, 0.5);
        }
    }
    // A further angle nearer than the steps wins.
    CPoint2D p(10, 3.7);
    PolarSnapSettings polar;
    polar.step = std::numbers::pi / 4;
    polar.moreAngles = {20.0 * std::numbers::pi / 180.0};
    EXPECT_TRUE(SnapPolar(p, CPoint2D(0, 0), polar, 1.0));
    EXPECT_NEAR(std::atan2(p.y, p.x), 20.0 * std::numbers::pi / 180.0, 1e-12);
}

TEST(SnapRules, OrthoKeepsTheDistanceAndTurnsTheDirection)
{
    struct Case {
        CPoint2D in;
        double angle;
        CPoint2D out;
    };
    const double r = std::hypot(10.0, 3.0);
    const Case cases[] = {{{10, 3}, 0.0, {r, 0}},
                          {{3, 10}, 0.0, {0, r}},
                          {{-10, -3}, 0.0, {-r, 0}},
                          {{3, -10}, 0.0, {0, -r}},
                          {{10, 10.5},
                           std::numbers::pi / 4,
                           {r * 0 + std::hypot(10, 10.5) / std::sqrt(2.0), std::hypot(10, 10.5) / std::sqrt(2.0)}}};
    for (const Case& c : cases) {
        CPoint2D p = c.in;
        EXPECT_TRUE(SnapOrtho(p, CPoint2D(0, 0), c.angle));
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.in.x << "," << c.in.y;
    }
    EXPECT_NEAR(r, 10.44, 0.001);
}

TEST(SnapRules, RadialPullsToTheNearestRingWithinTheCapture)
{
    struct Case {
        double distance, capture;
        bool snaps;
        double radius;
    };
    const Case cases[] = {{3, 7, true, 10},  {3, 6.9, false, 3},   {14.9, 4.9, true, 10},
                          {15, 5, true, 20}, {15, 4.9, false, 15}, {21, 1, true, 20}};
    for (const Case& c : cases) {
        const double a = 0.0;
        CPoint2D p(c.distance * std::cos(a), c.distance * std::sin(a));
        EXPECT_EQ(SnapRadial(p, CPoint2D(0, 0), 10, c.capture), c.snaps) << c.distance << " " << c.capture;
        EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, 1e-9) << c.distance;
        EXPECT_NEAR(std::atan2(p.y, p.x), a, 1e-12);
    }
}

TEST(SnapRules, ParallelFollowsTheDirectionOrItsOpposite)
{
    CPoint2D p(10, 10.5);
    EXPECT_TRUE(SnapParallel(p, CPoint2D(0, 0), std::numbers::pi / 4 + std::numbers::pi, 1.0));
    EXPECT_NEAR(p.x, p.y, 1e-9);
    CPoint2D exact(10, 10);
    EXPECT_FALSE(SnapParallel(exact, CPoint2D(0, 0), std::numbers::pi / 4, 1.0));
    CPoint2D far(10, 14);
    EXPECT_FALSE(SnapParallel(far, CPoint2D(0, 0), std::numbers::pi / 4, 1.0));
}

// A white image of w x h pixels with the given pixels set to a grey level (0 black).
struct DarkPixel {
    int x, y;
    uint8_t level = 0;
};
CRgbaBitmap RasterFixture(int w, int h, const std::vector<DarkPixel>& dark)
{
    CRgbaBitmap image = *CRgbaBitmap::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y, RgbaPixel{255, 255, 255, 255});
    for (const DarkPixel& d : dark)
        image.Set(d.x, d.y, RgbaPixel{d.level, d.level, d.level, 255});
    return image;
}

std::vector<DarkPixel> Row(int y, int fromX, int toX)
{
    std::vector<DarkPixel> out;
    for (int x = fromX; x <= toX; ++x)
        out.push_back({x, y});
    return out;
}

TEST(SnapRules, RasterTakesTheCentreOfTheDarkestNeighbourhood)
{
    // Pixels of one unit over the world from (0, 0) up: pixel (i, j) of an
    // image ten pixels high has its centre at (i + 0.5, 9.5 - j), rows
    // running down from the top.
    std::vector<DarkPixel> corner = Row(5, 2, 8);  // a line along row 5 ...
    for (int y = 0; y < 5; ++y)
        corner.push_back({2, y});  // ... meeting one down column 2 at (2, 5)
    std::vector<DarkPixel> twoLines = Row(2, 0, 9);
    for (const DarkPixel& d : Row(7, 0, 9))
        twoLines.push_back(d);
    struct Case {
        const char* name;
        std::vector<DarkPixel> dark;
        CPoint2D cursor;
        double pick;
        std::optional<CPoint2D> snapped;
        int width = 10;
    };
    const Case cases[] = {
        {"an empty image", {}, {3.5, 4.5}, 2.5, std::nullopt},
        {"one pixel within the radius", {{5, 4}}, {3.5, 5.5}, 2.5, CPoint2D(5.5, 5.5)},
        {"one pixel beyond the radius", {{5, 4}}, {3.5, 5.5}, 0.5, std::nullopt},
        // The corner pixel scores 52 x 765 + 10; inner pixels of the lines
        // 52 x 765, those next to the corner 49 x 765.
        {"a corner", corner, {3.5, 5.5}, 2.5, CPoint2D(2.5, 4.5)},
        // Along a line the pixels score alike: the one on the cursor's column wins.
        {"a line, the cursor above it", Row(5, 0, 9), {4.5, 6.5}, 2.5, CPoint2D(4.5, 4.5)},
        {"a line, the cursor on it", Row(5, 0, 9), {6.2, 4.7}, 2.5, CPoint2D(6.5, 4.5)},
        // Equal lone pixels: one on the cursor's row beats one found before it.
        {"a tie off and on the row", {{2, 2}, {7, 4}}, {4.5, 5.5}, 2.5, CPoint2D(7.5, 5.5)},
        {"a tie off the row and column", {{2, 2}, {6, 6}}, {4.5, 5.5}, 2.5, CPoint2D(2.5, 7.5)},
        // Two lines within reach score alike: the one met first, above.
        {"between two lines", twoLines, {4.5, 5.5}, 2.5, CPoint2D(4.5, 7.5)},
        // A black pixel two away outscores the grey one under the cursor.
        {"black beats grey", {{4, 4, 200}, {6, 4, 0}}, {4.5, 5.5}, 2.5, CPoint2D(6.5, 5.5)},
        {"a pixel in the image's corner", {{0, 0}}, {1.5, 8.5}, 1.5, CPoint2D(0.5, 9.5)},
        {"the cursor off the image", {{0, 0}}, {-1.5, 10.5}, 2.5, CPoint2D(0.5, 9.5)},
        {"far off the image", {{0, 0}}, {-1e12, 1e12}, 2.5, std::nullopt},
        // The radius stops at twenty pixels however large the pick distance.
        {"the radius is at most twenty", {{0, 0}}, {21.5, 9.5}, 100.0, std::nullopt, 30},
        {"twenty pixels are within it", {{0, 0}}, {20.5, 9.5}, 100.0, CPoint2D(0.5, 9.5), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRgbaBitmap image = RasterFixture(c.width, 10, c.dark);
        CPoint2D p = c.cursor;
        EXPECT_EQ(SnapToRaster(p, image, CRect2D(0, 10, c.width, 0), c.pick), c.snapped.has_value());
        const CPoint2D expected = c.snapped.value_or(c.cursor);
        PointerFixture::ExpectPoint(p, expected.x, expected.y);
    }
}

// --- the pipeline --------------------------------------------------------------------------------------

TEST(SnapPipeline, GridAppliesWhilePointsAreAsked)
{
    PointerFixture f;
    f.Switches().gridSnap = 1;
    // Idle: no point is asked, the grid does not apply.
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(14.9, -5), false), 14.9, -5);
    f.core->RunCommandString("LINE");
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(14.9, -5), false), 10, -10);
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(15, 5), false), 20, 10);
    // The device point follows the snapped point.
    ViewPixel device = PointerFixture::Px(14.9, -5);
    CPoint2D world;
    f.core->PointerControl().SnapCursor(world, device, false);
    PointerFixture::ExpectPoint(world, 10, -10);
    EXPECT_EQ(device.x, PointerFixture::Px(10, -10).x);
    EXPECT_EQ(device.y, PointerFixture::Px(10, -10).y);
}

// A second point of LINE: the test's step takes the first click and asks for the next.
TEST(SnapPipeline, RasterSnapNeedsTheSwitchAndTheDrawingsPicture)
{
    // The pick distance of 0.7 units is under one image pixel of one unit:
    // the search reaches one pixel around the cursor's.
    struct Case {
        const char* name;
        bool switchOn;
        bool picture;
        std::string file;
        CPoint2D clicked;
    };
    const Case cases[] = {
        {"on", true, true, "scan.png", CPoint2D(5.5, 5.5)},
        {"switched off", false, true, "scan.png", CPoint2D(4.6, 5.4)},
        {"no picture loaded", true, false, "scan.png", CPoint2D(4.6, 5.4)},
        {"no image file", true, true, "", CPoint2D(4.6, 5.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerFixture f;
        f.drawing.rasterFile = c.file;
        if (c.picture)
            f.drawing.rasterImage = RasterFixture(10, 10, {{5, 4}});
        f.drawing.rasterFrame = CRect2D(0, 10, 10, 0);
        f.Switches().rasterSnap = c.switchOn ? 1 : 0;
        f.core->RunCommandString("POINT");
        f.ClickAt(4.6, 5.4);
        ASSERT_EQ(f.Curves().GetSize(), 1);
        CPoint2D at;
        f.Curves().GetAt(0)->GetEndPoint(0, at);
        PointerFixture::ExpectPoint(at, c.clicked.x, c.clicked.y, 1e-6);
    }
}

void StartLineAt(PointerFixture& f, double x, double y)
{
    ScriptedSteps steps;
    steps.click = [](CadViewCore& core, const CPoint2D& p) {
        core.SetLastPoint(p);
        core.SetStep(5, "Specify next point: ", 0);
    };
    steps.move = [](CadViewCore& core, const CPoint2D& p) {
        if (core.GetStep() == 5)
            core.CurvaDin1.MakeSegment(core.State().pickedPoint, p, CurveKind::Line);
    };
    f.ScriptCommand("LINE", steps);
    f.core->RunCommandString("LINE");
    f.ClickAt(x, y);
}

TEST(SnapPipeline, PolarOrthoAndRadialFromTheLastPoint)
{
    struct Case {
        const char* name;
        int32_t ViewSwitches::*sw;
        CPoint2D in, out;
    };
    const double r = std::hypot(10.0, 3.0);
    const Case cases[] = {{"ortho", &ViewSwitches::ortho, {10, 3}, {r, 0}},
                          {"radial 3", &ViewSwitches::radialSnap, {3 * 0.8, 3 * 0.6}, {8, 6}},
                          {"radial 14.9", &ViewSwitches::radialSnap, {14.9 * 0.8, 14.9 * 0.6}, {8, 6}},
                          {"radial 15", &ViewSwitches::radialSnap, {15 * 0.8, 15 * 0.6}, {16, 12}}};
    for (const Case& c : cases) {
        PointerFixture f;
        // Radial captures within 12 pixels: a window of 805 units makes it 12 units.
        f.host.zooms.push_back(CRect2D(-400, 200, 405, -205));
        StartLineAt(f, 0, 0);
        ASSERT_EQ(f.core->GetStep(), 5) << c.name;
        PointerFixture::ExpectPoint(f.State().lastPoint, 0, 0);
        f.Switches().*c.sw = 1;
        PointerFixture::ExpectPoint(f.core->SnapPoint(c.in, false), c.out.x, c.out.y, 1e-9);
    }
    // Polar 45 degrees: (10, 0.5) needs a capture distance of 0.5002.
    for (const auto& [width, snaps] : {std::pair{0.5003 / 12 * 805, true}, std::pair{0.5001 / 12 * 805, false}}) {
        PointerFixture f;
        f.host.zooms.push_back(CRect2D(-width / 2, 20, width / 2, -20));
        StartLineAt(f, 0, 0);
        f.State().lastPoint = CPoint2D(0, 0);
        f.Switches().polarSnap = 1;
        const CPoint2D p = f.core->SnapPoint(CPoint2D(10, 0.5), false);
        EXPECT_EQ(p.y == 0.0, snaps) << width;
        EXPECT_EQ(f.core->Snaps().Outcome().polarSnapped, snaps);
    }
}

TEST(SnapPipeline, HeldShiftIsOrthoAndAGuideRayMarksTheTrackedPoint)
{
    PointerFixture f;
    StartLineAt(f, 0, 0);
    f.host.shift = true;
    const CPoint2D p = f.core->SnapPoint(CPoint2D(10, 3), false);
    PointerFixture::ExpectPoint(p, std::hypot(10.0, 3.0), 0);
    EXPECT_EQ(f.Switches().ortho, 0);
    EXPECT_TRUE(f.core->Snaps().Outcome().orthoActive);
    // A ray and the marker's three pieces.
    ASSERT_EQ(f.core->guideCollection.GetSize(), 4);
    EXPECT_EQ(f.core->guideCollection.GetAt(0)->GetKind(), CurveKind::Ray);
}

TEST(SnapPipeline, FirstPointGuidesMeetAtTheClick)
{
    PointerFixture f;
    f.Switches().smartPolar = 1;
    f.core->RunCommandString("LINE");
    f.ClickAt(0, 0);
    ASSERT_GE(f.core->Snaps().TrackingGuides().GetSize(), 2);
    // Near both guides: their meeting point.
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(0.3, 0.4), false), 0, 0);
    EXPECT_EQ(f.core->Snaps().GuideText(), "Inters: Ortho/Ortho");
    EXPECT_TRUE(f.core->Snaps().Outcome().guideSnapped);
    // Near one guide: onto it.
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(5, 0.4), false), 5, 0);
    EXPECT_EQ(f.core->Snaps().GuideText(), "Ortho");
    // Far from both: untouched; smart polar off: untouched.
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(5, 5), false), 5, 5);
    f.Switches().smartPolar = 0;
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(0.3, 0.4), false), 0.3, 0.4);
    // Ctrl switches the guide snap on for the moment.
    f.host.ctrl = true;
    PointerFixture::ExpectPoint(f.core->SnapPoint(CPoint2D(0.3, 0.4), false), 0, 0);
}

// --- presses, releases and the right button ------------------------------------------------------------

TEST(MouseRouting, PressesCloseInTimeAndPlaceAreADoubleClick)
{
    struct Case {
        int dx, dy;
        bool twice;
    };
    for (const Case& c : {Case{19, 19, true}, Case{20, 0, false}, Case{0, 20, false}, Case{-20, 5, false}}) {
        PointerFixture f;
        f.AddLine(-10, 0, 10, 0);
        f.host.RefreshView(false);
        const ViewPixel a = PointerFixture::Px(0, 0);
        f.Move(a);
        f.Press(a);
        f.Release(a);
        ASSERT_EQ(f.State().commandId, 0);
        f.host.tick += 100;
        const ViewPixel b{a.x + c.dx, a.y + c.dy};
        f.Move(b);
        f.Press(b);
        f.Release(b);
        EXPECT_EQ(f.PaneHas("PROPERTY"), c.twice) << c.dx << "," << c.dy;
    }
    // Too late for a double click.
    PointerFixture f;
    f.AddLine(-10, 0, 10, 0);
    f.host.RefreshView(false);
    f.ClickAt(0, 0);
    f.host.tick += 500;
    f.ClickAt(0, 0);
    EXPECT_FALSE(f.PaneHas("PROPERTY"));
}

TEST(MouseRouting, AReleaseThirtyFivePixelsAwayIsADrag)
{
    struct Case {
        int dx, dy;
        bool click;
    };
    for (const Case& c : {Case{34, 34, true}, Case{35, 0, false}, Case{0, 35, false}, Case{-34, -34, true}}) {
        PointerFixture f;
        f.core->RunCommandString("LINE");
        const ViewPixel a = PointerFixture::Px(0, 0);
        f.Move(a);
        f.Press(a);
        const ViewPixel b{a.x + c.dx, a.y + c.dy};
        f.Move(b, MouseFlag::Left);
        f.Release(b);
        // A click reaches the step; a drag only the gesture frame.
        const CPoint2D expected = f.host.DeviceToWorld(b);
        if (c.click)
            PointerFixture::ExpectPoint(f.State().clickPoint, expected.x, expected.y);
        else
            PointerFixture::ExpectPoint(f.State().clickPoint, 0, 0);
        EXPECT_EQ(f.State().pointGiven, 1);
    }
}

TEST(MouseRouting, AQuickRightClickIsEnterUnlessShiftOrSlow)
{
    struct Case {
        int32_t enterOption;
        uint32_t held;
        bool shift;
        bool enter;
    };
    const Case cases[] = {{1, 150, false, true}, {1, 250, false, false}, {1, 150, true, false}, {0, 150, false, false}};
    for (const Case& c : cases) {
        PointerFixture f;
        f.options.APPLICA_RIGHTCLICK_ENTER = c.enterOption;
        f.options.RitardoPopUpMenuMillisec = 200;
        f.core->RunCommandString("LINE");
        f.core->PointerControl().OnRButtonDown(MouseFlag::Right, 100, 100);
        f.host.tick += c.held;
        f.core->PointerControl().OnRButtonUp(c.shift ? MouseFlag::Shift : 0, 100, 100);
        EXPECT_EQ(f.State().commandId == 0, c.enter) << c.held;
        EXPECT_EQ(f.host.contextMenus, c.enter ? 0 : 1) << c.held;
    }
    // Two right presses in quick succession beep.
    PointerFixture f;
    f.core->PointerControl().OnRButtonDown(MouseFlag::Right, 10, 10);
    f.host.tick += 100;
    f.core->PointerControl().OnRButtonDown(MouseFlag::Right, 10, 10);
    EXPECT_EQ(f.host.beeps, 1);
}

TEST(MouseRouting, MiddleButtonPansAndItsDoubleClickZoomsToTheExtents)
{
    PointerFixture f;
    f.AddLine(0, 0, 10, 5);
    f.core->RunCommandString("LINE");
    const size_t zooms = f.host.zooms.size();
    // A middle click without moving leaves the command alone.
    f.core->PointerControl().OnMButtonDown(MouseFlag::Middle, 100, 100);
    f.core->PointerControl().OnMButtonUp(0, 100, 100);
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_EQ(f.host.zooms.size(), zooms);
    // A held middle button pans by the move.
    f.host.tick += 1000;
    f.core->PointerControl().OnMButtonDown(MouseFlag::Middle, 100, 100);
    f.core->PointerControl().OnMouseMove(MouseFlag::Middle, 130, 90);
    f.core->PointerControl().OnMButtonUp(0, 130, 90);
    ViewPixel moved;
    for (const ViewPixel& p : f.host.pans) {
        moved.x += p.x;
        moved.y += p.y;
    }
    EXPECT_EQ(moved.x, -30);
    EXPECT_EQ(moved.y, 10);
    EXPECT_EQ(f.State().commandId, 9);
    // Twice within the double-click time: the extents.
    f.host.tick += 1000;
    f.core->PointerControl().OnMButtonDown(MouseFlag::Middle, 100, 100);
    f.host.tick += 100;
    f.core->PointerControl().OnMButtonDown(MouseFlag::Middle, 100, 100);
    EXPECT_EQ(f.host.zooms.size(), zooms + 1);
}

TEST(MouseRouting, TheReadOutShowsTheCursorAndItsOffsetFromTheLastClick)
{
    PointerFixture f;
    f.Move(PointerFixture::Px(1.5, -2));
    EXPECT_EQ(f.host.statusText, "x = 1.5000 mm, y = -2.0000 mm");
    StartLineAt(f, 1, 1);
    f.Move(PointerFixture::Px(4, 5));
    EXPECT_EQ(f.host.statusText,
              "x = 4.0000 mm, y = 5.0000 mm; dx = 3.0000 mm, dy = 4.0000 mm, d = 5.0000 mm, alpha = 53.13\xC2\xB0");
}

TEST(MouseRouting, ADragNearTheWindowsEdgeOrPastAnEndOfTheRangeScrollsByLines)
{
    // The client of 805 x 405 pixels with bars of 17 pixels on the right and
    // at the bottom, scrolled to the middle of a range of 0 ... 1000.
    const auto middle = [] {
        ViewScrollState v;
        v.right = 822;
        v.bottom = 422;
        v.verticalBarWidth = v.horizontalBarHeight = 17;
        v.position = ViewPixel{500, 500};
        v.maximum = ViewPixel{1000, 1000};
        return v;
    };
    const auto at = [&](int x, int y) {
        ViewScrollState v = middle();
        v.position = ViewPixel{x, y};
        return v;
    };
    struct Case {
        const char* name;
        std::optional<ViewScrollState> view;
        bool middleButton;
        ViewPixel to;  // the drag starts at (400, 200)
        std::optional<EdgeScroll> line;
    };
    const Case cases[] = {
        {"left edge", middle(), false, {10, 200}, EdgeScroll{ScrollCode::LineRight, 10}},
        {"out past the left edge", middle(), false, {-5, 200}, EdgeScroll{ScrollCode::LineRight, 25}},
        {"right edge before the bar", middle(), false, {790, 200}, EdgeScroll{ScrollCode::LineLeft, 5}},
        {"just clear of the right edge", middle(), false, {785, 200}, std::nullopt},
        {"top edge", middle(), false, {400, 10}, EdgeScroll{ScrollCode::LineDown, 10}},
        {"bottom edge", middle(), false, {400, 395}, EdgeScroll{ScrollCode::LineUp, 10}},
        {"a corner takes the horizontal rule", middle(), false, {10, 10}, EdgeScroll{ScrollCode::LineRight, 10}},
        {"inside: a pan", middle(), false, {450, 250}, std::nullopt},
        {"at the right end pulling left", at(1000, 500), false, {350, 200}, EdgeScroll{ScrollCode::LineRight, 50}},
        {"at the right end pulling right", at(1000, 500), false, {450, 200}, std::nullopt},
        {"at the left end pulling right", at(0, 500), false, {450, 200}, EdgeScroll{ScrollCode::LineLeft, 50}},
        {"at the bottom end pulling up", at(500, 1000), false, {400, 150}, EdgeScroll{ScrollCode::LineDown, 50}},
        {"at the top end pulling down", at(500, 0), false, {400, 250}, EdgeScroll{ScrollCode::LineUp, 50}},
        {"the middle button too", middle(), true, {10, 200}, EdgeScroll{ScrollCode::LineRight, 10}},
        {"a window that cannot tell pans", std::nullopt, false, {10, 200}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerFixture f;
        f.host.scrollState = c.view;
        const ViewPixel from{400, 200};
        f.Move(from);
        int held = 0;
        if (c.middleButton) {
            held = MouseFlag::Middle;
            f.host.middleHeld = true;
            f.core->PointerControl().OnMButtonDown(held, from.x, from.y);
        } else {
            held = MouseFlag::Left;
            f.Press(from);
        }
        f.Move(c.to, held);
        if (c.line) {
            ASSERT_EQ(f.host.scrollLines.size(), 1u);
            EXPECT_EQ(f.host.scrollLines[0].code, c.line->code);
            EXPECT_EQ(f.host.scrollLines[0].pixels, c.line->pixels);
            EXPECT_TRUE(f.host.pans.empty());
            EXPECT_EQ(f.State().commandId, GestureId::Idle);
        } else {
            EXPECT_TRUE(f.host.scrollLines.empty());
            ASSERT_EQ(f.host.pans.size(), 1u);
            EXPECT_EQ(f.host.pans[0].x, from.x - c.to.x);
            EXPECT_EQ(f.host.pans[0].y, from.y - c.to.y);
            EXPECT_EQ(f.State().commandId, GestureId::Pan);
        }
        // The next step of the drag measures from here.
        EXPECT_EQ(f.core->Pointer().dragAnchorDevice.x, c.to.x);
        EXPECT_EQ(f.core->Pointer().dragAnchorDevice.y, c.to.y);
        EXPECT_TRUE(f.core->Pointer().viewMoving);
    }
}

// --- selection ---------------------------------------------------------------------------------------

// A line inside the window (2..8 x 1..4), one crossing its outline and a circle around it all.
struct WindowFixture : PointerFixture {
    CCurve* inside = nullptr;
    CCurve* crossing = nullptr;
    CCurve* around = nullptr;
    WindowFixture()
    {
        inside = &AddLine(3, 2, 7, 2);
        crossing = &AddLine(5, 3, 5, 10);
        around = &Curves().AddNewCurve(nullptr)[0];
        around->MakeCircle(5, 2.5, 15);
        host.RefreshView(false);
    }
};

TEST(Selection, WindowTakesEnclosedEntitiesCrossingAlsoCrossingOnes)
{
    struct Case {
        CPoint2D first, second;
        bool crossing;
    };
    for (const Case& c : {Case{{2, 1}, {8, 4}, false}, Case{{8, 4}, {2, 1}, true}, Case{{8, 1}, {2, 4}, true}}) {
        WindowFixture f;
        f.ClickAt(c.first.x, c.first.y);
        ASSERT_EQ(f.State().commandId, 4);
        ASSERT_EQ(f.State().step, 2);
        f.Move(PointerFixture::Px(c.second.x, c.second.y));
        // A translucent region: crossing fill 1 in the selected look, window fill 5.
        CCurve& region = f.core->windowRegion;
        EXPECT_EQ(region.GetKind(), CurveKind::Region);
        EXPECT_EQ(GetFillColor(region), c.crossing ? 1 : 5);
        EXPECT_EQ(GetFillTransparency(region), 85);
        EXPECT_EQ(region.IsSelected(), c.crossing);
        EXPECT_EQ(region.GetExtents().Width(), std::fabs(c.second.x - c.first.x));
        f.ClickAt(c.second.x, c.second.y);
        EXPECT_EQ(f.State().commandId, 0);
        EXPECT_TRUE(f.inside->IsSelected());
        EXPECT_EQ(f.crossing->IsSelected(), c.crossing);
        EXPECT_FALSE(f.around->IsSelected());
        EXPECT_TRUE(f.PaneHas(c.crossing ? "Selected 2 objects" : "Selected 1 objects"));
    }
}

TEST(Selection, ShiftTogglesPicksAndWindows)
{
    WindowFixture f;
    // Off the grips (the ends and the middle).
    f.ClickAt(4, 2);
    EXPECT_TRUE(f.inside->IsSelected());
    f.ClickAt(4, 2, MouseFlag::Shift);
    EXPECT_FALSE(f.inside->IsSelected());
    f.crossing->SetSelected(true, 1);
    f.ClickAt(8, 4, MouseFlag::Shift);
    f.ClickAt(2, 1, MouseFlag::Shift);
    EXPECT_TRUE(f.inside->IsSelected());
    EXPECT_FALSE(f.crossing->IsSelected());
}

TEST(Selection, AtMostTenEntitiesKeepTheirGrips)
{
    for (int count : {10, 11}) {
        PointerFixture f;
        std::vector<CCurve*> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(&f.AddLine(1, i * 0.5 - 5, 3, i * 0.5 - 5));
        f.host.RefreshView(false);
        f.ClickAt(0, -6);
        f.ClickAt(4, 6);
        for (CCurve* c : lines) {
            EXPECT_TRUE(c->IsSelected());
            EXPECT_EQ(c->IsSelectedWithGrips(), count <= 10) << count;
        }
    }
}

TEST(Selection, AClickOnTwoLinesOpensTheChooser)
{
    PointerFixture f;
    CCurve& a = f.AddLine(-5, -5, 5, 5);
    CCurve& b = f.AddLine(-5, 5, 5, -5);
    CCurve& alone = f.AddLine(10, 0, 15, 0);
    f.host.RefreshView(false);
    f.ClickAt(12, 0);
    EXPECT_TRUE(alone.IsSelected());
    EXPECT_TRUE(f.host.chooserOffers.empty());
    f.host.chooserAnswer = 1;
    f.ClickAt(0, 0);
    ASSERT_EQ(f.host.chooserOffers.size(), 1u);
    EXPECT_EQ(f.host.chooserOffers[0], (std::vector<int32_t>{a.id, b.id}));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
}

TEST(Selection, CtrlMagnifiesThePickDistance)
{
    PointerFixture f;
    f.options.MagnifyFactor = 3;
    EXPECT_NEAR(f.core->PickDistance(), 0.7, 1e-9);
    f.host.ctrl = true;
    EXPECT_NEAR(f.core->PickDistance(), 2.1, 1e-9);
}

TEST(Selection, PolygonsTakeInsideOrCrossingEntitiesAndNeedThreeVertices)
{
    struct Case {
        const char* keyword;
        std::vector<CPoint2D> vertices;
        bool inside, crossing;
    };
    const std::vector<CPoint2D> triangle{{-10, -10}, {10, -10}, {0, 10}};
    const Case cases[] = {{"WPOLYGON", triangle, true, false},
                          {"CPOLYGON", triangle, true, true},
                          {"WPOLYGON", {{-10, -10}, {10, -10}}, false, false},
                          {"CPOLYGON", {{-10, -10}, {10, -10}}, false, false}};
    for (const Case& c : cases) {
        PointerFixture f;
        CCurve& inside = f.AddLine(-2, -5, 2, -5);
        CCurve& crossing = f.AddLine(0, 0, 0, 15);
        f.host.RefreshView(false);
        f.core->RunCommandString(c.keyword);
        ASSERT_EQ(f.State().step, 194) << c.keyword;
        for (const CPoint2D& v : c.vertices)
            f.ClickAt(v.x, v.y);
        EXPECT_EQ(f.core->Punti.GetSize(), static_cast<int>(c.vertices.size()));
        f.core->RunCommandString("");
        EXPECT_EQ(f.State().commandId, 0) << c.keyword;
        EXPECT_EQ(inside.IsSelected(), c.inside) << c.keyword << " " << c.vertices.size();
        EXPECT_EQ(crossing.IsSelected(), c.crossing) << c.keyword << " " << c.vertices.size();
    }
    // U takes the last vertex back, but never the first.
    PointerFixture f;
    f.core->RunCommandString("WPOLYGON");
    f.ClickAt(1, 1);
    f.ClickAt(5, 1);
    f.core->RunCommandString("U");
    EXPECT_EQ(f.core->Punti.GetSize(), 1);
    PointerFixture::ExpectPoint(f.State().lastPoint, 1, 1);
    f.core->RunCommandString("U");
    EXPECT_EQ(f.core->Punti.GetSize(), 1);
    EXPECT_EQ(f.State().step, 194);
}

// --- grips and drags -----------------------------------------------------------------------------------

TEST(GripEditing, ASharedGripMovesBothEndsAsOneUndoStep)
{
    PointerFixture f;
    CCurve& a = f.AddLine(0, 0, 10, 0, true);
    CCurve& b = f.AddLine(10, 0, 15, 5, true);
    f.host.RefreshView(false);
    const std::string before = f.Saved();
    f.ClickAt(10, 0);
    EXPECT_EQ(f.State().commandId, 8);
    // The copies follow the cursor; the drawing waits for the drop.
    f.Move(PointerFixture::Px(10, 3));
    CPoint2D end;
    ASSERT_TRUE(a.GetEndPoint(1, end));
    PointerFixture::ExpectPoint(end, 10, 0);
    f.ClickAt(10, 5);
    EXPECT_EQ(f.State().commandId, 0);
    ASSERT_TRUE(a.GetEndPoint(1, end));
    PointerFixture::ExpectPoint(end, 10, 5);
    ASSERT_TRUE(b.GetEndPoint(0, end));
    PointerFixture::ExpectPoint(end, 10, 5);
    EXPECT_TRUE(f.PaneHas("Moved 2 vertices"));
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Moving 2 vertices");
    f.core->RunCommandString("U");
    ASSERT_TRUE(a.GetEndPoint(1, end));
    PointerFixture::ExpectPoint(end, 10, 0);
    EXPECT_EQ(f.Saved(), before);
}

TEST(GripEditing, DraggingTheSelectionSkipsLockedLayers)
{
    PointerFixture f;
    CCurve& free = f.AddLine(0, 0, 5, 0, true);
    CCurve& locked = f.OnLayer(f.AddLine(0, 2, 5, 2, true), "Locked", true);
    f.host.RefreshView(false);
    // Off the grips (the ends and the middle).
    f.Move(PointerFixture::Px(1.5, 0));
    f.Press(PointerFixture::Px(1.5, 0));
    EXPECT_TRUE(f.PaneHas("1 objects of 2 selected have Layer with 'Edit=off' state"));
    f.Move(PointerFixture::Px(6, 0), MouseFlag::Left);
    f.Move(PointerFixture::Px(6.5, 3), MouseFlag::Left);
    EXPECT_EQ(f.State().commandId, 6);
    f.Release(PointerFixture::Px(6.5, 3));
    EXPECT_EQ(f.State().commandId, 0);
    CPoint2D p;
    ASSERT_TRUE(free.GetEndPoint(0, p));
    PointerFixture::ExpectPoint(p, 5, 3);
    ASSERT_TRUE(locked.GetEndPoint(0, p));
    PointerFixture::ExpectPoint(p, 0, 2);
    EXPECT_TRUE(f.PaneHas("Moved 1 objects"));
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Moving 1 objects");
    f.core->RunCommandString("U");
    ASSERT_TRUE(free.GetEndPoint(0, p));
    PointerFixture::ExpectPoint(p, 0, 0);
}

TEST(GripEditing, AClosedPolylineDraggedByItsFirstVertexStaysClosed)
{
    PointerFixture f;
    CCurve& square = *f.Curves().AddNewCurve(nullptr);
    square.BeginPolyline(0, 0);
    square.AddPoint(8, 0);
    square.AddPoint(8, 8);
    square.AddPoint(0, 8);
    square.AddPoint(0, 0);
    ASSERT_TRUE(square.IsClosed());
    square.SetSelected(true, 1);
    f.host.RefreshView(false);
    f.ClickAt(0, 0);
    ASSERT_EQ(f.State().commandId, 8);
    f.Move(PointerFixture::Px(-2, -1));
    f.ClickAt(-2, -1);
    EXPECT_TRUE(square.IsClosed());
    CPoint2D start;
    ASSERT_TRUE(square.GetEndPoint(0, start));
    PointerFixture::ExpectPoint(start, -2, -1);
}

// --- nothing lost on bad input ------------------------------------------------------------------------

// A fault just before a drop's change closes takes it back whole: the file
// as it was and no undo step, for the grip drop and the dragged selection.
TEST(PointerBadInput, AFaultBeforeADropClosesLeavesTheFileAsItWas)
{
    for (const bool grips : {true, false}) {
        SCOPED_TRACE(grips ? "grips" : "selection");
        PointerFixture f;
        f.AddLine(0, 0, 10, 0, true);
        f.AddLine(10, 0, 15, 5, true);
        f.host.RefreshView(false);
        const std::string before = f.Saved();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.host.faultBeforeCommit = true;
        try {
            if (grips) {
                f.ClickAt(10, 0);
                f.Move(PointerFixture::Px(10, 3));
                f.ClickAt(10, 5);
            } else {
                f.Move(PointerFixture::Px(1.5, 0));
                f.Press(PointerFixture::Px(1.5, 0));
                f.Move(PointerFixture::Px(6, 0), MouseFlag::Left);
                f.Move(PointerFixture::Px(6.5, 3), MouseFlag::Left);
                f.Release(PointerFixture::Px(6.5, 3));
            }
        } catch (const std::runtime_error&) {
        }
        f.host.faultBeforeCommit = false;
        EXPECT_GE(f.host.faults, 1);  // the drop reached its commit
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
        EXPECT_EQ(f.Saved(), before);
    }
}

TEST(PointerBadInput, CancelsAndEmptyDropsLeaveTheFileAsItWas)
{
    PointerFixture f;
    CCurve& a = f.AddLine(-5, -5, 5, 5, false);
    f.AddLine(-5, 5, 5, -5, false);
    f.OnLayer(f.AddLine(10, 0, 15, 0, true), "Locked", true);
    f.host.RefreshView(false);
    const std::string before = f.Saved();
    // A cancelled chooser.
    f.ClickAt(0, 0);
    EXPECT_EQ(f.host.chooserOffers.size(), 1u);
    EXPECT_FALSE(a.IsSelected());
    // A press on a locked entity: consumed, nothing dragged.
    f.Move(PointerFixture::Px(12, 0));
    f.Press(PointerFixture::Px(12, 0));
    f.Move(PointerFixture::Px(12, 6), MouseFlag::Left);
    f.Release(PointerFixture::Px(12, 6));
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.Saved(), before);
    // Esc in a grip drag and in a selection window.
    a.SetSelected(true, 1);
    f.ClickAt(5, 5);
    ASSERT_EQ(f.State().commandId, 8);
    f.Move(PointerFixture::Px(7, 7));
    f.core->OnChar(27, true);
    EXPECT_EQ(f.State().commandId, 0);
    f.ClickAt(-20, -10);
    ASSERT_EQ(f.State().commandId, 4);
    f.core->OnChar(27, true);
    EXPECT_EQ(f.State().commandId, 0);
    // A drag dropped where it started.
    a.SetSelected(true, 1);
    f.Move(PointerFixture::Px(2, 2));
    f.Press(PointerFixture::Px(2, 2));
    f.Move(PointerFixture::Px(2, 9), MouseFlag::Left);
    f.Move(PointerFixture::Px(2, 2), MouseFlag::Left);
    f.Release(PointerFixture::Px(2, 2));
    EXPECT_EQ(f.State().commandId, 0);
    f.core->UnselectAll(0);
    EXPECT_EQ(f.Saved(), before);
}

// --- tooltip and reference lines ------------------------------------------------------------------------

TEST(EditingTooltip, DistanceAndAngleWithTheSnapAid)
{
    PointerFixture f;
    StartLineAt(f, 0, 0);
    f.Move(PointerFixture::Px(3, 4));
    EXPECT_EQ(f.Tooltip(), "5.0000 < 53.13\xC2\xB0");
    f.Switches().ortho = 1;
    f.Move(PointerFixture::Px(3, 4));
    EXPECT_EQ(f.Tooltip(), "Ortho Snap : 5.0000 < 90.00\xC2\xB0");
    f.Switches().ortho = 0;
    f.Switches().radialSnap = 1;
    f.options.RadialSnapSpace = 5;
    f.Move(PointerFixture::Px(3, 4));
    EXPECT_EQ(f.Tooltip(), "Radial Snap : 5.0000 < 53.13\xC2\xB0");
    // Switched off: no label.
    f.Switches().radialSnap = 0;
    f.options.VisualizzaTooltipSuCursore = 0;
    f.Move(PointerFixture::Px(3, 4));
    EXPECT_EQ(f.core->Tooltip().Labels().size(), 2u);  // the reference lines' labels only
}

TEST(EditingTooltip, ReferenceLinesNeedALengthOfAFewThousandthsOfTheView)
{
    PointerFixture f;
    StartLineAt(f, 0, 0);
    // 0.005 x 80.5 = 0.4025: a cursor 0.3 away has no reference lines.
    f.Move(PointerFixture::Px(0.3, 0));
    EXPECT_EQ(f.core->Tooltip().ReferenceLines().GetSize(), 0);
    f.Move(PointerFixture::Px(3, 0));
    // Straight right: no horizontal line and no arc; three lines and three markers.
    EXPECT_EQ(f.core->Tooltip().ReferenceLines().GetSize(), 6);
    ASSERT_EQ(f.core->Tooltip().Labels().size(), 3u);
    EXPECT_EQ(f.core->Tooltip().Labels()[1].lines[0], "3.0000");
    EXPECT_EQ(f.core->Tooltip().Labels()[2].lines[0], "0.00\xC2\xB0");
    f.Move(PointerFixture::Px(3, 4));
    EXPECT_EQ(f.core->Tooltip().ReferenceLines().GetSize(), 8);
    // A step that asks for no point shows neither.
    f.core->ResetCommand(0, 0, 0, 0);
    f.Move(PointerFixture::Px(3, 4));
    EXPECT_TRUE(f.core->Tooltip().Labels().empty());
    EXPECT_EQ(f.core->Tooltip().ReferenceLines().GetSize(), 0);
}

// --- object snap on the timer -------------------------------------------------------------------------

TEST(ObjectSnapTimer, ARestingCursorSnapsTheNextClickToTheEnd)
{
    PointerFixture f;
    CCurve& line = f.AddLine(-10, 0, 5, 3);
    f.host.RefreshView(false);
    f.host.snapCollection->AddCurveLimited(&line, false);
    f.core->RunCommandString("ENDP");
    f.core->RunCommandString("LINE");
    // Before the tick: the click lands where the mouse is.
    f.ClickAt(5.4, 3.3);
    PointerFixture::ExpectPoint(f.State().clickPoint, 5.4, 3.3);
    f.core->RunCommandString("LINE");
    f.Move(PointerFixture::Px(5.4, 3.3));
    f.core->SearchForOSnap();
    EXPECT_GT(f.host.snapCollection->GetSnapCandidates().GetSize(), 0);
    f.ClickAt(5.4, 3.3);
    PointerFixture::ExpectPoint(f.State().clickPoint, 5, 3, 0);
    // NON: nothing is searched.
    f.core->RunCommandString("NON");
    f.core->RunCommandString("LINE");
    f.Move(PointerFixture::Px(5.4, 3.3));
    f.core->SearchForOSnap();
    EXPECT_EQ(f.host.snapCollection->GetSnapCandidates().GetSize(), 0);
}

TEST(ObjectSnapTimer, TheTooltipNamesTheCandidate)
{
    PointerFixture f;
    CCurve& line = f.AddLine(-10, 0, 5, 3);
    f.host.RefreshView(false);
    f.host.snapCollection->AddCurveLimited(&line, false);
    f.core->RunCommandString("ENDP");
    f.core->RunCommandString("LINE");
    f.Move(PointerFixture::Px(5.4, 3.3));
    f.core->SearchForOSnap();
    f.Move(PointerFixture::Px(5.4, 3.3));
    EXPECT_EQ(f.Tooltip().rfind("End point Snap : ", 0), 0u) << f.Tooltip();
    EXPECT_EQ(f.core->Snaps().Outcome().objectSnapKind, SNAP_END);
}

// A tangent or perpendicular asked for before the first point is known: the
// click keeps the entity, and while the cursor moves the line's start is the
// tangent point or the foot from the cursor, the one nearest the click.
TEST(ObjectSnapTimer, ADeferredTangentOrPerpendicularFollowsTheCursor)
{
    struct Case {
        const char* name;
        const char* snap;
        bool circle;
        CPoint2D click;
        CPoint2D cursor;
        CPoint2D start;
    };
    const double t = 5.0 * std::sqrt(375.0) / 20.0;
    const Case cases[] = {
        {"tangent, upper side", "TAN", true, {0.3, 5.2}, {20, 0}, {1.25, t}},
        {"tangent, lower side", "TAN", true, {0.3, -5.2}, {20, 0}, {1.25, -t}},
        {"perpendicular, far side", "PER", true, {-5.2, 0.3}, {20, 0}, {-5, 0}},
        {"perpendicular to a line", "PER", false, {2, 0.2}, {3, 7}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerFixture f;
        CCurve& e = c.circle ? *f.Curves().AddNewCurve(nullptr) : f.AddLine(-10, 0, 10, 0);
        if (c.circle)
            e.MakeCircle(0, 0, 5);
        f.host.RefreshView(false);
        f.host.snapCollection->AddCurveLimited(&e, false);
        f.core->RunCommandString(c.snap);
        f.core->RunCommandString("LINE");
        f.Move(PointerFixture::Px(c.click.x, c.click.y));
        f.core->SearchForOSnap();
        f.ClickAt(c.click.x, c.click.y);
        ASSERT_NE(f.core->Snaps().DeferredKind(), 0);
        f.Move(PointerFixture::Px(c.cursor.x, c.cursor.y));
        PointerFixture::ExpectPoint(f.State().pickedPoint, c.start.x, c.start.y, 1e-9);
        PointerFixture::ExpectPoint(f.State().lastPoint, c.start.x, c.start.y, 1e-9);
    }
}

// STRETCH started with nothing selected: its crossing window selects what it
// encloses and catches the vertices of what it crosses, and both survive the
// Enter that starts the stretch on them.
// Shift-presses on grips pick vertices; a press on a grip then stretches
// them: the copies follow the cursor, the click moves the picked vertices
// only (one undo step), "B" takes another base point first, Esc changes
// nothing.
TEST(VertexStretch, PickedVerticesFollowThePressAndTheClickPutsThemDown)
{
    struct Case {
        const char* name;
        std::vector<std::string> typedBeforeBase;  // typed once the stretch runs
        std::optional<CPoint2D> newBase;           // clicked after "B"
        CPoint2D final;
        CPoint2D expectedEnd;  // the shared vertex afterwards
        bool cancelled;
    };
    const Case cases[] = {
        {"from the press", {}, std::nullopt, {12, 3}, {12, 3}, false},
        {"from a new base", {"B"}, CPoint2D(0, 5), {1, 7}, {11, 2}, false},
        {"cancelled", {"ESC"}, std::nullopt, {12, 3}, {10, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerFixture f;
        CCurve& a = f.AddLine(0, 0, 10, 0, true);
        CCurve& b = f.AddLine(10, 0, 15, 5, true);
        f.host.RefreshView(false);
        const std::string before = f.Saved();
        f.ClickAt(10, 0, MouseFlag::Shift);
        ASSERT_EQ(f.core->Pointer().pickedVertices.GetSize(), 2);
        // The press on the grip starts the stretch; its release is no click.
        f.Move(PointerFixture::Px(10, 0));
        f.Press(PointerFixture::Px(10, 0));
        f.Release(PointerFixture::Px(10, 0));
        f.host.tick += 1000;
        EXPECT_EQ(f.State().commandId, GestureId::VertexStretch);
        EXPECT_EQ(f.core->GetStep(), 316);
        for (const std::string& entry : c.typedBeforeBase)
            f.core->RunCommandString(entry);
        if (c.cancelled) {
            EXPECT_EQ(f.State().commandId, 0);
            EXPECT_EQ(f.Saved(), before);
            continue;
        }
        if (c.newBase) {
            EXPECT_EQ(f.core->GetStep(), 317);
            f.ClickAt(c.newBase->x, c.newBase->y);
            EXPECT_EQ(f.core->GetStep(), 316);
        }
        // The preview moves the copies, not the drawing: the two caught
        // entities' records, the selected ones not moved whole.
        f.Move(PointerFixture::Px(c.final.x, c.final.y));
        ASSERT_EQ(f.core->movePreview1.GetSize(), 2);
        CPoint2D end;
        ASSERT_TRUE(f.core->movePreview1.GetAt(0)->GetEndPoint(1, end));
        PointerFixture::ExpectPoint(end, c.expectedEnd.x, c.expectedEnd.y);
        ASSERT_TRUE(f.core->movePreview1.GetAt(0)->GetEndPoint(0, end));
        PointerFixture::ExpectPoint(end, 0, 0);
        ASSERT_TRUE(a.GetEndPoint(1, end));
        PointerFixture::ExpectPoint(end, 10, 0);
        f.ClickAt(c.final.x, c.final.y);
        EXPECT_EQ(f.State().commandId, 0);
        ASSERT_TRUE(a.GetEndPoint(1, end));
        PointerFixture::ExpectPoint(end, c.expectedEnd.x, c.expectedEnd.y);
        ASSERT_TRUE(b.GetEndPoint(0, end));
        PointerFixture::ExpectPoint(end, c.expectedEnd.x, c.expectedEnd.y);
        ASSERT_TRUE(a.GetEndPoint(0, end));
        PointerFixture::ExpectPoint(end, 0, 0);
        EXPECT_TRUE(f.PaneHas("Stretch 0 full objects and 2 vertices")) << f.Text();
        EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Stretching 0 full objects and 2 vertices");
        EXPECT_EQ(f.core->Pointer().pickedVertices.GetSize(), 0);
        f.core->RunCommandString("U");
        EXPECT_EQ(f.Saved(), before);
    }
}

TEST(StretchSelection, TheWindowsVerticesReachTheStretch)
{
    PointerFixture f;
    const int32_t line = f.AddLine(0, 0, 10, 0).id;
    CCurve& circle = *f.Curves().AddNewCurve(nullptr);
    circle.MakeCircle(20, 0, 2);
    f.host.RefreshView(false);
    f.core->RunCommandString("STRETCH");
    ASSERT_TRUE(f.core->Pointer().stretchSelection);
    f.ClickAt(25, 3);
    f.ClickAt(8, -3);
    EXPECT_EQ(f.core->Pointer().pickedVertices.GetSize(), 1);
    EXPECT_TRUE(circle.IsSelected());
    for (const char* entry : {"", "0,0", "5,1"})
        f.core->RunCommandString(entry);
    EXPECT_TRUE(f.PaneHas("Stretch 1 full objects and 1 vertices")) << f.Text();
    CCurve& l = *f.Curves().FindCurveById(line);
    CPoint2D start;
    CPoint2D end;
    ASSERT_TRUE(l.GetEndPoint(0, start));
    ASSERT_TRUE(l.GetEndPoint(1, end));
    EXPECT_NEAR(start.x, 0, 1e-12);
    EXPECT_NEAR(end.x, 15, 1e-12);
    EXPECT_NEAR(end.y, 1, 1e-12);
    // The stretch ended: its vertices are gone with it.
    EXPECT_EQ(f.core->Pointer().pickedVertices.GetSize(), 0);
}

}  // namespace
