// The CAD view offscreen: painting at extents against a stored picture, the
// two layers (a mouse move repaints only the dynamic one), the bounded
// creation of the static bitmap, zoom, pan and scroll geometry, and the
// characters typed into the view.

#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/MarkerCatalogue.h"
#include "ui/views/ViewBitmap.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/settings/COpzioni.h"
#include "tests/ui/views/ViewFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/OneToOneGrab.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QMdiArea>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::filesystem::path MarkerFile()
{
    return TestDataFolder().parent_path().parent_path() / "ui" / "views" / "data" / kMarkerFileName;
}

// Whether the colour is at the point or a pixel next to it (curves are
// rasterised a pixel either side of their mapped points).
bool ColourNear(const QImage& image, const QPoint& p, const QColor& colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(p.x() + dx, p.y() + dy);
            if (image.valid(q) && image.pixelColor(q) == colour)
                return true;
        }
    return false;
}

// Shows the view with a window (the part inside the scroll bars) of the given size.
void ShowWithClient(CViewCad& view, int width, int height)
{
    view.resize(width, height);
    view.show();
    QApplication::processEvents();
    const QSize bars = view.size() - view.viewport()->size();
    view.resize(width + bars.width(), height + bars.height());
    QApplication::processEvents();
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadMarkerCatalogue({MarkerFile()}));
        m_doc.GetDrawing()->Attach("", MakeFixtureCurves());
        m_view = std::make_unique<CViewCad>(&m_doc);
        m_view->shiftHeld = [] { return false; };
        m_view->SetEditPanel(&m_pane);
        ShowWithClient(*m_view, kWidth, kHeight);
        m_view->OnInitialUpdate();
    }

    CDocCad m_doc;
    CViewCad_EditPanel m_pane;
    std::unique_ptr<CViewCad> m_view;
};

TEST_F(ViewTest, FixtureAtExtentsMatchesTheStoredPicture)
{
    const QImage picture = m_view->PaintNow();
    ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
    ImageCompareOptions exact;
    exact.channelTolerance = 0;
    exact.maxOffShare = 0.0;
    const ImageCompareResult r =
        CompareWithReference(picture, FixtureFolder() / "fixture_extents.png", TestHome().parent_path(), exact);
    EXPECT_TRUE(r.matches) << r.message;

    // Probes placed by the view mapping: each entity's colour where it runs.
    struct Probe {
        double x, y;
        QColor colour;
    };
    const Probe probes[] = {
        {100, 0, QColor(255, 0, 0)},   // bottom line, colour 1
        {0, 50, QColor(0, 255, 0)},    // left line, colour 3
        {100, 80, QColor(0, 0, 255)},  // top of the circle, colour 5

        {185, 50, QColor(255, 0, 255)},  // arc end, colour 6
    };
    for (const Probe& p : probes) {
        const QPoint at = m_view->WorldToClient(p.x, p.y);
        EXPECT_TRUE(ColourNear(picture, at, p.colour)) << p.x << "," << p.y << " at " << at.x() << "," << at.y();
    }
    // Inside the circle there is only the background.
    const QPoint inside = m_view->WorldToClient(100, 50);
    EXPECT_EQ(picture.pixelColor(inside), QColor(255, 255, 255));
}

TEST_F(ViewTest, ExtentsFillTheWindowInsideItsMargins)
{
    const CRect2D visible = m_view->GetVisibleWindow();
    // The fixture runs from (0, 0) to (200, 100) and sits in the middle.
    EXPECT_NEAR((visible.left + visible.right) / 2, 100, 0.5);
    EXPECT_NEAR((visible.top + visible.bottom) / 2, 50, 0.5);
    EXPECT_LE(visible.left, 0);
    EXPECT_GE(visible.right, 200);
    const QPoint left = m_view->WorldToClient(0, 0), right = m_view->WorldToClient(200, 0);
    EXPECT_GT(left.x(), 0);
    EXPECT_LT(right.x(), kWidth);
    // The drawing's width is the tight side: the margins are what is left.
    EXPECT_NEAR(left.x(), kWidth - 1 - right.x(), 2);
}

TEST_F(ViewTest, ResizeFitsTheDrawingAgainUntilTheUserMovesTheView)
{
    ShowWithClient(*m_view, 800, 600);
    EXPECT_NEAR(m_view->WorldToClient(0, 0).x(), 17, 2);
    EXPECT_NEAR(m_view->WorldToClient(200, 0).x(), 800 - 18, 2);
    // After a zoom of the user's a new size keeps the scale and the middle.
    m_view->ZoomByFactor(2.0);
    const double scale = m_view->GetViewMapping().scaleX;
    const CPoint2D middle = m_view->ClientToWorld(QPoint(400, 300));
    ShowWithClient(*m_view, 700, 500);
    EXPECT_NEAR(m_view->GetViewMapping().scaleX, scale, scale * 0.01);
    const CPoint2D now = m_view->ClientToWorld(QPoint(350, 250));
    EXPECT_NEAR(now.x, middle.x, 2 / scale);
    EXPECT_NEAR(now.y, middle.y, 2 / scale);
}

// A window grown larger than the screen (the picture behind it was made for
// the screen) is painted to its edges.
TEST_F(ViewTest, AWindowLargerThanTheScreenIsPaintedToItsEdges)
{
    m_view->PaintNow();
    const QSize screen = m_view->screen()->size();
    const QSize client = screen + QSize(120, 90);
    ShowWithClient(*m_view, client.width(), client.height());
    ASSERT_EQ(m_view->viewport()->size(), client);
    const QImage picture = m_view->PaintNow();
    ASSERT_EQ(picture.size(), client);
    const QColor background = picture.pixelColor(2, 2);
    for (const QPoint p : {QPoint(client.width() - 3, 2), QPoint(2, client.height() - 3),
                           QPoint(client.width() - 3, client.height() - 3)})
        EXPECT_EQ(picture.pixelColor(p), background) << p.x() << ", " << p.y();
    // The drawing is fitted to the whole window: its bottom line runs on past the old screen's width.
    const QPoint right = m_view->WorldToClient(200, 0);
    EXPECT_GT(right.x(), screen.width());
    EXPECT_TRUE(ColourNear(picture, right - QPoint(3, 0), QColor(255, 0, 0)));
}

TEST_F(ViewTest, MouseMoveAddsAPaintNotAStaticRedraw)
{
    const QImage before = m_view->PaintNow();
    const int paints = m_view->PaintCount(), redraws = m_view->StaticRedrawCount();
    m_view->OnMouseMove(QPoint(kWidth / 3, kHeight / 3));
    const QImage after = m_view->PaintNow();
    EXPECT_EQ(m_view->PaintCount(), paints + 1);
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
    // The cross-hair is drawn over the picture, the cursor point unsnapped.
    EXPECT_NE(before, after);
    const CPoint2D cursor = m_view->GetCursorPoint();
    const QPoint back = m_view->WorldToClient(cursor.x, cursor.y);
    EXPECT_EQ(back, QPoint(kWidth / 3, kHeight / 3));
    EXPECT_EQ(after.pixelColor(QPoint(kWidth / 3 + 40, kHeight / 3)), QColor(0, 0, 0));
    // A change of the drawing redraws the static layer once.
    m_view->RefreshView(true);
    m_view->PaintNow();
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws + 1);
}

TEST_F(ViewTest, RubberBandIsDrawnOnTheDynamicLayerOnly)
{
    m_view->PaintNow();
    const int redraws = m_view->StaticRedrawCount();
    CCurve& band = m_view->GetCore().CurvaDin1;
    band.MakeSegment(CPoint2D(20, 20), CPoint2D(180, 60), CurveKind::Line);
    band.SetColor(4);
    band.linePattern = -3;
    band.lineweight = 0;
    const QImage with = m_view->PaintNow();
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
    const QPoint mid = m_view->WorldToClient(100, 40);
    EXPECT_TRUE(ColourNear(with, mid, QColor(0, 255, 255))) << mid.x() << "," << mid.y();
    band.Clear(false, false);
    const QImage without = m_view->PaintNow();
    EXPECT_FALSE(ColourNear(without, mid, QColor(0, 255, 255)));
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
}

// A mouse move copies back only what the last paint drew over the kept
// picture; every frame must still be the one a full paint gives, with the
// cross-hair solid or dashed, along the axes or turned, alone or with a rubber
// band that comes and goes, and near the window's edges.
TEST_F(ViewTest, MouseMovesShowWhatAFullPaintShows)
{
    struct Case {
        const char* name;
        int32_t pattern;
        double angle;
        bool band;
    };
    const Case cases[] = {
        {"solid", 0, 0.0, false},
        {"dashed", 2, 0.0, false},
        {"turned", 0, 0.5, false},
        {"with a rubber band", 0, 0.0, true},
    };
    const QPoint moves[] = {{kWidth / 3, kHeight / 3},
                            {kWidth / 3 + 1, kHeight / 3 + 1},
                            {kWidth / 3 + 1, kHeight / 3 + 1},
                            {0, 0},
                            {kWidth - 1, kHeight - 1},
                            {kWidth / 2, 2},
                            {3, kHeight / 2}};
    COpzioni& options = GetOptions();
    const COpzioni kept = options;
    CCurve& band = m_view->GetCore().CurvaDin1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.TipoPatternCursor = c.pattern;
        options.CosCursor = std::cos(c.angle);
        options.SinCursor = std::sin(c.angle);
        m_view->PaintNow();
        int i = 0;
        for (const QPoint& at : moves) {
            SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
            // The band shows on every other move only.
            if (c.band && i % 2 == 0)
                band.MakeSegment(CPoint2D(20, 20), CPoint2D(180, 60), CurveKind::Line);
            else
                band.Clear(false, false);
            ++i;
            const int redraws = m_view->StaticRedrawCount();
            m_view->OnMouseMove(at);
            const QImage moved = m_view->PaintNow();
            EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
            m_view->RefreshView(false);
            const QImage full = m_view->PaintNow();
            EXPECT_EQ(moved, full);
            m_view->PaintNow();
        }
        band.Clear(false, false);
    }
    options = kept;
}

// Object snap searches what the last redraw drew: the drawing's own entities,
// lent, not copied. A change of the drawing takes them back at once, so that
// an entity deleted before the next redraw is never searched.
TEST_F(ViewTest, SnapCollectionLendsTheDrawnEntitiesUntilTheDrawingChanges)
{
    struct Case {
        const char* name;
        bool showObjects;
        bool deleteFirst;
        int expected;
    };
    const Case cases[] = {
        {"every entity drawn", true, false, 5},
        {"one deleted", true, true, 4},
        {"objects hidden", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.GetDrawing()->Attach("", MakeFixtureCurves());
        m_view->m_showObjects = c.showObjects;
        m_view->RefreshView(true);
        m_view->PaintNow();
        CQVKCurves& curves = *m_doc.GetDrawing()->GetCurves();
        CQVKCurves& snap = m_view->GetSnapCollection();
        if (c.deleteFirst) {
            ASSERT_EQ(snap.GetSize(), curves.GetSize());
            curves.RemoveCurveAt(0);
            m_view->RefreshView(false);
            EXPECT_EQ(snap.GetSize(), 0);
            m_view->PaintNow();
        }
        ASSERT_EQ(snap.GetSize(), c.expected);
        for (int i = 0; i < snap.GetSize(); ++i)
            EXPECT_EQ(snap.GetAt(i), curves.GetAt(i));
        // A mouse move paints the dynamic layer only: the lent entities stay.
        m_view->OnMouseMove(QPoint(kWidth / 2, kHeight / 2));
        m_view->PaintNow();
        EXPECT_EQ(snap.GetSize(), c.expected);
        m_view->RefreshView(false);
        EXPECT_EQ(snap.GetSize(), 0);
    }
}

// The cross-hair's arms set straight into the screen picture: the same pixels
// as the painter's exclusive-or with a one-pixel pen, inside, across and
// beyond the picture's edges, either way round; slanted and empty lines are
// left to the painter.
TEST(ViewBitmapXor, AxisLinesMatchThePainter)
{
    struct Case {
        const char* name;
        QPoint a, b;
        bool direct;
    };
    constexpr int kW = 64, kH = 48;
    const Case cases[] = {
        {"vertical inside", {10, 5}, {10, 40}, true},
        {"vertical upwards", {10, 40}, {10, 5}, true},
        {"horizontal across the left edge", {-20, 7}, {30, 7}, true},
        {"cross-hair arm beyond both edges", {2000 + 5, 20}, {5 - 2000, 20}, true},
        {"last column", {kW - 1, -2000}, {kW - 1, 2000}, true},
        {"last row", {0, kH - 1}, {kW, kH - 1}, true},
        {"outside on the left", {-3, 0}, {-3, kH}, true},
        {"below the picture", {0, kH + 4}, {kW, kH + 4}, true},
        {"slanted", {0, 0}, {30, 20}, false},
        {"no length", {5, 5}, {5, 5}, false},
    };
    QImage noise(kW, kH, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    const ColorRef colour = DeviceRgb(200, 30, 77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CViewBitmap direct(kW, kH), painted(kW, kH);
        for (CViewBitmap* b : {&direct, &painted})
            b->GetPainter().drawImage(QPoint(0, 0), noise);
        const int calls = direct.DrawCalls();
        EXPECT_EQ(direct.XorAxisLine(c.a, c.b, colour), c.direct);
        EXPECT_EQ(direct.DrawCalls(), calls);
        if (!c.direct) {
            EXPECT_EQ(direct.GetImage(), noise);
            continue;
        }
        painted.SetROP2(RasterOp::XorPen);
        painted.SetPen(Pen{PenStyle::Solid, 0, colour});
        painted.MoveTo(c.a.x(), c.a.y());
        painted.LineTo(c.b.x(), c.b.y());
        EXPECT_GT(painted.DrawCalls(), calls);
        EXPECT_EQ(direct.GetImage(), painted.GetImage());
    }
}

TEST(StaticBitmap, CreationShrinksAFewTimesThenGivesUp)
{
    struct Case {
        double factor;
        int failures;  // creations that fail before one works
        std::optional<double> chosen;
        int attempts;
    };
    const Case cases[] = {
        {1.5, 0, 1.5, 1},
        {1.5, 1, 1.125, 2},
        // Three quarters again would be smaller than the window.
        {1.5, 2, std::nullopt, 2},
        {5.0, 3, 5.0 * 0.75 * 0.75 * 0.75, 4},
        {5.0, 1000, std::nullopt, CViewCad::kBitmapAttempts},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const auto maker = [&](int w, int h) -> std::unique_ptr<CViewBitmap> {
            if (calls++ < c.failures)
                return nullptr;
            return std::make_unique<CViewBitmap>(w, h);
        };
        const auto choice = CreateStaticBitmap(100, 80, c.factor, maker);
        EXPECT_EQ(calls, c.attempts) << c.factor << "/" << c.failures;
        ASSERT_EQ(choice.has_value(), c.chosen.has_value()) << c.factor << "/" << c.failures;
        if (choice) {
            EXPECT_DOUBLE_EQ(choice->factor, *c.chosen);
            EXPECT_EQ(choice->bitmap->Width(), static_cast<int>(100 * *c.chosen));
        }
    }
}

TEST_F(ViewTest, WithoutRoomForTheCacheThePictureIsStillDrawn)
{
    const QImage cached = m_view->PaintNow();
    // A new view that has its screen picture (the window's size, at least the
    // screen's) but no bitmap for the cache.
    CViewCad view(&m_doc);
    view.shiftHeld = [] { return false; };
    int calls = 0;
    view.bitmapMaker = [&](int w, int h) -> std::unique_ptr<CViewBitmap> {
        ++calls;
        if (QSize(w, h) != view.viewport()->size().expandedTo(view.screen()->size()))
            return nullptr;
        return std::make_unique<CViewBitmap>(w, h);
    };
    ShowWithClient(view, kWidth, kHeight);
    // Counted at the window's final size: while it was shown it may have been
    // painted at another (the scroll bars came after), and each size tries anew.
    calls = 0;
    view.OnInitialUpdate();
    const QImage picture = view.PaintNow();
    EXPECT_FALSE(view.HasStaticBitmap());
    EXPECT_LE(calls, 1 + CViewCad::kBitmapAttempts);
    const ImageCompareResult r =
        CompareWithReference(picture, FixtureFolder() / "fixture_extents.png", TestHome().parent_path());
    EXPECT_TRUE(r.matches) << r.message;
    EXPECT_EQ(picture.size(), cached.size());
    // Every paint draws the drawing again, and tries no further bitmaps.
    const int tried = calls, redraws = view.StaticRedrawCount();
    view.PaintNow();
    EXPECT_EQ(view.StaticRedrawCount(), redraws + 1);
    EXPECT_EQ(calls, tried);
}

TEST_F(ViewTest, ZoomByFactorKeepsThePivotInPlace)
{
    const CRect2D before = m_view->GetVisibleWindow();
    struct Case {
        double factor;
        QPoint pivot;
    };
    const Case cases[] = {{2.0, QPoint(kWidth / 2, kHeight / 2)}, {1.5, QPoint(100, 50)}, {0.5, QPoint(600, 400)}};
    for (const Case& c : cases) {
        m_view->ZoomToRect(before);
        const CRect2D start = m_view->GetVisibleWindow();
        const CPoint2D under = m_view->ClientToWorld(c.pivot);
        m_view->ZoomByFactor(c.factor, c.pivot);
        const CRect2D v = m_view->GetVisibleWindow();
        EXPECT_NEAR(v.Width(), start.Width() / c.factor, start.Width() * 0.01) << c.factor;
        const CPoint2D now = m_view->ClientToWorld(c.pivot);
        const double pixel = 1.0 / m_view->GetViewMapping().scaleX;
        EXPECT_NEAR(now.x, under.x, 2 * pixel) << c.factor;
        EXPECT_NEAR(now.y, under.y, 2 * pixel) << c.factor;
    }
}

TEST_F(ViewTest, TimerRecordsTheVisibleWindowAtMostEveryTwoSeconds)
{
    EXPECT_TRUE(m_view->GetZoomHistory().IsEmpty());
    m_view->OnTimer(1);
    ASSERT_EQ(m_view->GetZoomHistory().GetCount(), 1u);
    m_view->ZoomByFactor(2.0);
    m_view->OnTimer(1);
    m_view->OnTimer(2);
    EXPECT_EQ(m_view->GetZoomHistory().GetCount(), 1u);
}

TEST_F(ViewTest, WheelZoomsInAndOut)
{
    const double width = m_view->GetVisibleWindow().Width();
    const QPointF at(kWidth / 2.0, kHeight / 2.0);
    QWheelEvent in(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &in);
    EXPECT_NEAR(m_view->GetVisibleWindow().Width(), width / CViewCad::kWheelZoomIn, width * 0.01);
    // One message zooms by one factor, however far the wheel turned.
    QWheelEvent out(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &out);
    EXPECT_NEAR(m_view->GetVisibleWindow().Width(), width / CViewCad::kWheelZoomIn / CViewCad::kWheelZoomOut,
                width * 0.01);
}

TEST_F(ViewTest, ZoomedInTheScrollBarsReachTheDrawing)
{
    m_view->ZoomToRect(CRect2D(90, 60, 110, 40));
    const CRect2D v = m_view->GetVisibleWindow();
    EXPECT_LE(v.left, 90 + 1e-6);
    EXPECT_GE(v.right, 110 - 1e-6);
    // The tight side shows the rectangle and the margins (17 pixels each with the default options).
    const double margins = 2 * 17 / m_view->GetViewMapping().scaleX;
    EXPECT_NEAR(std::min(v.Width(), v.Height()), 20 + margins, 0.1);
    // Scrolling home shows the drawing's top-left corner.
    m_view->OnKeyDown(Qt::Key_Home);
    m_view->ScrollViewSetPos(0, 0);
    const CRect2D home = m_view->GetVisibleWindow();
    EXPECT_LE(home.left, 0);
    EXPECT_GE(home.top, 100);
}

TEST_F(ViewTest, PanBeyondTheCachedPictureRedrawsIt)
{
    m_view->ZoomByFactor(1.5);
    m_view->PaintNow();
    const int redraws = m_view->StaticRedrawCount();
    const double left = m_view->GetVisibleWindow().left;
    // A small pan stays inside the static picture.
    m_view->PanByPixels(10, 0);
    m_view->PaintNow();
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
    const double pixel = 1.0 / m_view->GetViewMapping().scaleX;
    EXPECT_NEAR(m_view->GetVisibleWindow().left, left + 10 * pixel, pixel);
    // A third of the width leaves it.
    m_view->PanByPixels(kWidth / 3, 0);
    m_view->PaintNow();
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws + 1);
    EXPECT_NEAR(m_view->GetVisibleWindow().left, left + (10 + kWidth / 3) * pixel, 2 * pixel);
}

TEST(ViewInitialUpdate, TallDrawingGetsAWiderWindowWithTheSameHeightAndCentre)
{
    CDocCad doc;
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* c = curves->AddNewCurve(nullptr);
    c->MakeSegment(CPoint2D(0, 0), CPoint2D(100, 400), CurveKind::Line);
    curves->RecalcExtents(false);
    doc.GetDrawing()->Attach("", std::move(curves));
    CViewCad view(&doc);
    ShowWithClient(view, kWidth, kHeight);
    view.OnInitialUpdate();
    const CRect2D v = view.GetVisibleWindow();
    EXPECT_NEAR((v.left + v.right) / 2, 50, 0.5);
    EXPECT_NEAR((v.top + v.bottom) / 2, 200, 0.5);
    // The height is the tight side (the margins aside); the width follows the window.
    EXPECT_NEAR(v.Height(), 400, 400 * 0.1);
    EXPECT_NEAR(v.Width() / v.Height(), static_cast<double>(kWidth) / kHeight, 0.01);
}

TEST(ViewTimer, StartsTheBackupWhenItIsDue)
{
    for (const int enabled : {1, 0}) {
        const std::filesystem::path file = TestHome() / ("timer" + std::to_string(enabled) + ".vk1");
        CDocCad doc;
        CCadDrawing& d = *doc.GetDrawing();
        const int32_t now = 2000000;
        d.clock = [now] { return now; };
        d.Attach(file.string(), MakeFixtureCurves());
        d.SetModified();
        d.lastBackupTime = now - 121;
        GetOptions().CAD_BACKUP = enabled;
        GetOptions().SecondsBetweenBackupsCad = 120;
        {
            CViewCad view(&doc);
            view.OnTimer(1);
            view.OnTimer(2);
        }
        EXPECT_EQ(doc.AutoSavesStarted(), enabled);
        EXPECT_TRUE(doc.OnCloseDocument());
        EXPECT_EQ(std::filesystem::exists(CCadDrawing::GetBackupPath(file.string())), enabled == 1);
    }
    GetOptions().CAD_BACKUP = COpzioni().CAD_BACKUP;
}

TEST(ViewTyping, CharactersGoToTheCommandLine)
{
    struct Case {
        const char* name;
        std::string typed;
        bool multiToken;
        std::string expected;
    };
    const std::string prompt = "Command: ";
    const Case cases[] = {
        {"letters upper-cased", "li", true, prompt + "LI"},
        {"backspace drops one character", "li\b", true, prompt + "L"},
        {"backspace never eats the prompt", "l\b\b\b", true, prompt},
        {"space and others change nothing", "a b~", true, prompt + "AB"},
        {"letters stay out without multi-token", "li", false, prompt},
        {"backspace still works without multi-token", "\b", false, prompt},
    };
    for (const Case& c : cases) {
        CDocCad doc;
        CViewCad view(&doc);
        CViewCad_EditPanel pane;
        view.SetEditPanel(&pane);
        view.GetCore().SetMultiTokenMode(c.multiToken ? 1 : 0);
        for (char ch : c.typed)
            view.OnChar(static_cast<unsigned char>(ch));
        EXPECT_EQ(view.GetCore().Pane().GetText(), c.expected) << c.name;
        EXPECT_EQ(pane.GetText(), c.expected) << c.name;
    }
}

TEST(ViewTyping, EnterRunsTheTypedCommand)
{
    CDocCad doc;
    doc.GetDrawing()->Attach("", MakeFixtureCurves());
    CViewCad view(&doc);
    CViewCad_EditPanel pane;
    view.SetEditPanel(&pane);
    for (char ch : std::string("line\r"))
        view.OnChar(static_cast<unsigned char>(ch));
    EXPECT_EQ(view.GetCore().GetCommandId(), 9);
    EXPECT_EQ(view.GetCore().GetStep(), 4);
    EXPECT_NE(pane.GetText().find("Specify first point: "), std::string::npos) << pane.GetText();
}

TEST(ViewTyping, KeysTypedIntoThePaneReachTheEngine)
{
    CDocCad doc;
    CViewCad view(&doc);
    CViewCad_EditPanel pane;
    view.SetEditPanel(&pane);
    QTest::keyClicks(&pane, "zo");
    EXPECT_EQ(pane.GetText(), "Command: ZO");
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClick(&pane, Qt::Key_Backspace);
    EXPECT_EQ(pane.GetText(), "Command: ");
}

TEST_F(ViewTest, PointerMovesAndClicksReachTheStep)
{
    m_view->PaintNow();
    const QPoint at(200, 150);
    m_view->OnMouseMove(at);
    const CPoint2D world = m_view->ClientToWorld(at);
    const CPoint2D& cursor = m_view->GetCore().State().cursorPoint;
    EXPECT_DOUBLE_EQ(cursor.x, world.x);
    EXPECT_DOUBLE_EQ(cursor.y, world.y);
    // A click with LINE running goes to its step as the first point.
    m_view->GetCore().RunCommandString("LINE");
    ASSERT_EQ(m_view->GetCore().GetCommandId(), 9);
    const QPoint click(300, 200);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    const CPoint2D expected = m_view->ClientToWorld(click);
    const CPoint2D& given = m_view->GetCore().State().clickPoint;
    EXPECT_DOUBLE_EQ(given.x, expected.x);
    EXPECT_DOUBLE_EQ(given.y, expected.y);
}

// A point typed beyond the range a drawing file holds is refused on the
// command line with a message and never reaches the running command; points
// within the range are taken. The drawing's file then saves and opens again
// with every entity.
TEST_F(ViewTest, TypedPointBeyondTheStoredRangeIsRefusedOnTheCommandLine)
{
    CadViewCore& core = m_view->GetCore();
    QTest::keyClicks(&m_pane, "line");
    QTest::keyClick(&m_pane, Qt::Key_Return);
    ASSERT_EQ(core.GetCommandId(), 9);
    struct Case {
        const char* typed;
        bool taken;
        double x, y;
    };
    const Case cases[] = {
        {"2000000000000,0", false, 0, 0},
        {"0,-1500000000000", false, 0, 0},
        {"3000000000000<45", false, 0, 0},
        {"@2000000000000,0", false, 0, 0},
        {"10,0", true, 10, 0},
        {"1000000000000,-1000000000000", true, 1e12, -1e12},
    };
    const CPoint2D untouched(-7, -7);
    const auto refusals = [&] {
        const std::string text = m_pane.GetText();
        const std::string message = "Point beyond the largest coordinate a drawing holds";
        int n = 0;
        for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
            ++n;
        return n;
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.typed);
        core.State().clickPoint = untouched;
        const int before = refusals();
        QTest::keyClicks(&m_pane, t.typed);
        QTest::keyClick(&m_pane, Qt::Key_Return);
        EXPECT_EQ(core.GetCommandId(), 9);
        const CPoint2D expected = t.taken ? CPoint2D(t.x, t.y) : untouched;
        EXPECT_EQ(core.GetClickPoint().x, expected.x);
        EXPECT_EQ(core.GetClickPoint().y, expected.y);
        EXPECT_EQ(refusals(), before + (t.taken ? 0 : 1)) << m_pane.GetText();
    }
    CCadDrawing* drawing = m_doc.GetDrawing();
    const int count = drawing->GetCurves()->GetSize();
    const std::filesystem::path path = TestHome() / "typed.vk1";
    ASSERT_TRUE(drawing->SaveFile(path.string(), false));
    CCadDrawing reopened;
    ASSERT_EQ(reopened.LoadFile(path.string()), 1);
    EXPECT_EQ(reopened.GetCurves()->GetSize(), count);
}

TEST(PageScrollView, PrinterPageAndTiles)
{
    CPageScrollView view;
    double w = 0, h = 0;
    view.GetPrinterPageSize(w, h);
    EXPECT_DOUBLE_EQ(w, 278);
    EXPECT_DOUBLE_EQ(h, 203);
    EXPECT_EQ(view.m_landscape, 0);

    // Portrait with a continuous sheet: no overlap down the sheet, pages run down first.
    view.tiling = TilingSettings{5.0, 7.0, true};
    view.GetPrinterPageSize(w, h);
    EXPECT_DOUBLE_EQ(view.m_overlapX, 5.0);
    EXPECT_DOUBLE_EQ(view.m_overlapY, 0.0);
    view.m_pagesAcross = 2;
    view.m_pagesDown = 3;
    const std::pair<int, int> downFirst[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (int page = 1; page <= 6; ++page) {
        view.m_currentPage = page;
        int column = -1, row = -1;
        view.GetTileOfPage(column, row);
        EXPECT_EQ(std::make_pair(column, row), downFirst[page - 1]) << page;
    }
    // Landscape: rows across first, no overlap across.
    view.printDialogPage = [] { return std::optional<PrinterPageInfo>(PrinterPageInfo{297, 210, true}); };
    view.GetPrinterPageSize(w, h);
    EXPECT_DOUBLE_EQ(w, 297);
    EXPECT_EQ(view.m_landscape, 1);
    EXPECT_DOUBLE_EQ(view.m_overlapX, 0.0);
    EXPECT_DOUBLE_EQ(view.m_overlapY, 7.0);
    const std::pair<int, int> acrossFirst[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    for (int page = 1; page <= 6; ++page) {
        view.m_currentPage = page;
        int column = -1, row = -1;
        view.GetTileOfPage(column, row);
        EXPECT_EQ(std::make_pair(column, row), acrossFirst[page - 1]) << page;
    }
}

TEST(PageScrollView, FitAndMirror)
{
    CPageScrollView view;
    view.m_viewWidth = 210;
    view.m_viewHeight = 110;
    view.m_pageWidth = 400;
    view.m_pageHeight = 100;
    view.FitPageToClient();
    EXPECT_DOUBLE_EQ(view.m_scaleX, 0.5);
    EXPECT_DOUBLE_EQ(view.m_scaleY, 0.5);
    EXPECT_EQ(view.WorldToDeviceX(0), 5);
    EXPECT_EQ(view.WorldToDeviceX(400), 205);
    view.m_mirrorX = 1;
    EXPECT_EQ(view.WorldToDeviceX(0), 205);
    EXPECT_EQ(view.WorldToDeviceX(400), 5);
    view.m_mirrorX = 0;
    view.m_printing = 1;
    view.FitPageToClient();
    EXPECT_DOUBLE_EQ(view.m_scaleX, 10);
    EXPECT_DOUBLE_EQ(view.m_scaleY, -10);
    EXPECT_EQ(view.WorldToDeviceY(20), -200);
}

TEST(PageScrollView, PaperBackgroundAndItsGrid)
{
    struct Case {
        double pixelsPerMm;
        bool grid;
    };
    // Grid steps of 10 mm: 5 and 10 pixels draw no grid, 20 pixels do.
    const Case cases[] = {{0.5, false}, {1.0, false}, {2.0, true}};
    for (const Case& c : cases) {
        CPageScrollView view;
        CViewBitmap device(300, 200);
        view.m_device = &device;
        view.m_viewWidth = 300;
        view.m_viewHeight = 200;
        view.m_pageWidth = 140;
        view.m_pageHeight = 90;
        view.FitPageToClient();
        view.m_showGrid = 1;
        view.m_paperMapping.scaleX = c.pixelsPerMm;
        view.m_paperMapping.scaleY = -c.pixelsPerMm;
        view.DrawPaperBackground();
        const QImage& image = device.GetImage();
        // Grey around the page, white on it, the shadow black.
        EXPECT_EQ(image.pixelColor(1, 1), QColor(192, 192, 192));
        const int midX = view.WorldToDeviceX(70), midY = view.WorldToDeviceY(45);
        EXPECT_NE(image.pixelColor(midX, midY), QColor(192, 192, 192));
        EXPECT_EQ(image.pixelColor(view.WorldToDeviceX(140) + 2, midY), QColor(0, 0, 0));
        int gridPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                gridPixels += image.pixelColor(x, y) == QColor(0xC4, 0xC4, 0xC4) ? 1 : 0;
        EXPECT_EQ(gridPixels > 0, c.grid) << c.pixelsPerMm;
    }
}

TEST(MarkerCatalogueFile, HoldsEverySymbolTheViewsDraw)
{
    ASSERT_TRUE(LoadMarkerCatalogue({TestHome() / "missing.dxf", MarkerFile()}));
    CQVKCurves& markers = MarkerCatalogue();
    const char* names[] = {"1",     "2",     "4",     "8",     "16",    "32",     "64",
                           "128",   "256",   "512",   "1024",  "2048",  "4096",   "8192",
                           "16384", "32768", "65536", "ORTHO", "POLAR", "RADIAL", "ORIGINE"};
    for (const char* name : names) {
        int pieces = 0;
        for (int i = 0; i < markers.GetSize(); ++i)
            pieces += markers.GetLayerName(markers.GetAt(i)->GetLayer()) == name ? 1 : 0;
        EXPECT_GT(pieces, 0) << name;
    }
    // Every symbol keeps to the box the views fit about the point.
    const CRect2D box = markers.GetExtents(false);
    EXPECT_GE(box.left, -5);
    EXPECT_LE(box.right, 5);
    EXPECT_GE(box.bottom, -5);
    EXPECT_LE(box.top, 5);
    EXPECT_FALSE(LoadMarkerCatalogue({TestHome() / "missing.dxf"}));
    EXPECT_EQ(MarkerCatalogue().GetSize(), 0);
}

TEST(ChildFrame, ViewAboveThePromptAndMaximised)
{
    auto doc = std::make_unique<CDocCad>();
    doc->GetDrawing()->Attach("", MakeFixtureCurves());
    doc->SetTitle("Untitled");
    CChildFrameCad frame(std::move(doc));
    frame.ActivateFrame();
    QApplication::processEvents();
    EXPECT_TRUE(frame.isMaximized());
    ASSERT_TRUE(frame.SplitterCreated());
    EXPECT_LT(frame.GetView()->geometry().bottom(), frame.GetEditPanel()->geometry().top());
    EXPECT_EQ(frame.GetEditPanel()->GetText(), "Command: ");
    EXPECT_EQ(frame.windowTitle(), "Untitled");
    EXPECT_EQ(frame.GetDocument()->GetViewCount(), 1);
}

// Clicking the tab of another drawing's window makes that drawing's precision
// the program-wide length tolerance (never below its floor).
TEST(ChildFrame, ActivatingADrawingWindowSetsTheLengthTolerance)
{
    const double saved = LengthTolerance;
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    area.resize(kWidth, kHeight);
    const double precisions[] = {0.01, 0.0};
    std::vector<CChildFrameCad*> frames;
    for (const double precision : precisions) {
        auto doc = std::make_unique<CDocCad>();
        doc->GetDrawing()->Attach("", MakeFixtureCurves());
        doc->GetDrawing()->precision.m_precision = precision;
        doc->SetTitle(precision > 0.0 ? "Fine" : "Unset");
        frames.push_back(new CChildFrameCad(std::move(doc)));
        area.addSubWindow(frames.back());
        frames.back()->show();
    }
    area.show();
    QApplication::processEvents();
    QTabBar* tabs = area.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    // Back and forth, starting with the window that is not active.
    const double expected[] = {0.01, geometry_tol::kMinLength};
    int tab = area.activeSubWindow() == frames[0] ? 1 : 0;
    for (int click = 0; click < 3; ++click, tab = 1 - tab) {
        LengthTolerance = 0.5;
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        QApplication::processEvents();
        EXPECT_EQ(area.activeSubWindow(), frames[static_cast<std::size_t>(tab)]) << tab;
        EXPECT_EQ(LengthTolerance, expected[tab]) << tab;
    }
    LengthTolerance = saved;
}

// The path tolerances follow the drawing whose window is active: opening a
// large drawing and then clicking the tab of a small one gives the small one's,
// and back again.
TEST(ChildFrame, ActivatingADrawingWindowSizesThePathTolerances)
{
    const PathToleranceScope savedPath;
    const double savedLength = LengthTolerance;
    // The large drawing comes from a file, opened while the small one is shown.
    const std::filesystem::path largeFile = TestHome() / "large.vk1";
    {
        CCadDrawing large;
        large.Attach("", MakeFixtureCurves());
        large.curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(4e5, 3e5), CurveKind::Line);
        large.precision.m_precision = 0.001;
        ASSERT_TRUE(large.SaveFile(largeFile.string(), false));
    }
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    area.resize(kWidth, kHeight);
    std::vector<CChildFrameCad*> frames;
    for (const bool large : {false, true}) {
        auto doc = std::make_unique<CDocCad>();
        if (large) {
            ASSERT_EQ(doc->GetDrawing()->LoadFile(largeFile.string()), 1);
        } else {
            doc->GetDrawing()->Attach("", MakeFixtureCurves());
            doc->GetDrawing()->precision.m_precision = 0.01;
        }
        doc->SetTitle(large ? "Large" : "Small");
        frames.push_back(new CChildFrameCad(std::move(doc)));
        area.addSubWindow(frames.back());
        frames.back()->show();
    }
    area.show();
    QApplication::processEvents();
    // What each drawing sizes the tolerances to when it is the one in hand.
    struct Sized {
        double factor;
        double base;
    } sized[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const PathToleranceScope scope;
        frames[i]->GetDocument()->GetDrawing()->ResizeTolerances();
        sized[i] = {path_tol_get_point_factor(), path_tol_get()};
    }
    ASSERT_NE(sized[0].factor, sized[1].factor);
    QTabBar* tabs = area.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    int tab = area.activeSubWindow() == frames[0] ? 1 : 0;
    for (int click = 0; click < 3; ++click, tab = 1 - tab) {
        // Whatever was read in between.
        path_tol_set_point_factor(1e13);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        QApplication::processEvents();
        ASSERT_EQ(area.activeSubWindow(), frames[static_cast<std::size_t>(tab)]) << tab;
        EXPECT_DOUBLE_EQ(path_tol_get_point_factor(), sized[tab].factor) << tab;
        EXPECT_DOUBLE_EQ(path_tol_get(), sized[tab].base) << tab;
    }
    LengthTolerance = savedLength;
}

// The mouse leaves the view onto the command line or out of the window: the
// cross-hair goes with it and the lines it crossed are the drawing's again.
TEST(ChildFrame, CrossHairGoesWhenTheMouseLeavesTheView)
{
    ASSERT_TRUE(LoadMarkerCatalogue({MarkerFile()}));
    struct Case {
        const char* name;
        bool ontoCommandLine;
    };
    for (const Case& c : {Case{"onto the command line", true}, Case{"out of the window", false}}) {
        auto doc = std::make_unique<CDocCad>();
        doc->GetDrawing()->Attach("", MakeFixtureCurves());
        CChildFrameCad frame(std::move(doc));
        frame.ActivateFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame)) << c.name;
        CViewCad* view = frame.GetView();
        // The view's mapping follows its size: the points are placed once it has settled.
        ASSERT_TRUE(WaitForStableSizes({&frame, view->viewport()})) << c.name;
        const QImage drawing = view->PaintNow();
        // On the bottom line and on the left one: the arms of the cross-hair run along both.
        const QPoint corner = view->WorldToClient(0, 0);
        const QPoint bottom = view->WorldToClient(100, 0);
        // By way of a second point: the pointer may stand on the corner already.
        MovePointer(view->viewport(), corner + QPoint(30, -30));
        MovePointer(view->viewport(), corner);
        const QImage crossed = view->PaintNow();
        EXPECT_NE(crossed.pixelColor(bottom), drawing.pixelColor(bottom)) << c.name;
        if (c.ontoCommandLine)
            MovePointer(frame.GetEditPanel(), frame.GetEditPanel()->rect().center());
        else
            MovePointer(&frame, QPoint(frame.width() + 50, frame.height() + 50));
        const QImage left = view->PaintNow();
        EXPECT_EQ(left.pixelColor(bottom), drawing.pixelColor(bottom)) << c.name;
        EXPECT_EQ(left, drawing) << c.name;
        // The window's own paint shows the same.
        EXPECT_EQ(GrabAtOneToOne(*view->viewport()).convertToFormat(drawing.format()), drawing) << c.name;
    }
}

}  // namespace

namespace {

// Every redraw counts as slow: zooms and pans show previews first.
class SlowViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        m_view->slowRedrawMs = -1.0;
        m_view->PaintNow();
    }
};

TEST_F(SlowViewTest, ZoomShowsAStretchedPictureUntilTheTimerRedraws)
{
    const int redraws = m_view->StaticRedrawCount();
    m_view->ZoomByFactor(2.0);
    const QImage preview = m_view->PaintNow();
    EXPECT_TRUE(m_view->ApproximateImageShown());
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
    // The stretched picture already shows the circle where the new mapping puts it.
    const QPoint top = m_view->WorldToClient(100, 80);
    ASSERT_TRUE(preview.valid(top));
    // A stretched picture is only near: two pixels either side, mostly blue.
    bool blue = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = preview.pixelColor(top + QPoint(dx, dy));
            blue = blue || (c.blue() > 200 && c.red() < 80 && c.green() < 80);
        }
    EXPECT_TRUE(blue) << top.x() << "," << top.y();
    m_view->OnTimer(1);
    m_view->PaintNow();
    EXPECT_FALSE(m_view->ApproximateImageShown());
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws + 1);
}

TEST_F(SlowViewTest, ShiftKeepsThePreviewUntilHalfASecondHasPassed)
{
    bool shift = true;
    m_view->shiftHeld = [&] { return shift; };
    // The view's own clock, stepped by hand: a busy machine cannot move it.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    m_view->previewClock = [&] { return now; };
    m_view->ZoomByFactor(1.5);
    m_view->PaintNow();
    ASSERT_TRUE(m_view->ApproximateImageShown());
    const int redraws = m_view->StaticRedrawCount();
    // Each step counts from the approximate picture painted after the one
    // before: up to half a second, the last right on it, the preview stays;
    // the first tick past it redraws.
    struct Tick {
        int sincePaintMs;
        bool preview;
    };
    const Tick ticks[] = {
        {0, true}, {100, true}, {CViewCad::kShiftPreviewMs, true}, {CViewCad::kShiftPreviewMs + 1, false}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.sincePaintMs);
        now += std::chrono::milliseconds(t.sincePaintMs);
        m_view->OnTimer(1);
        m_view->PaintNow();
        EXPECT_EQ(m_view->ApproximateImageShown(), t.preview);
        EXPECT_EQ(m_view->StaticRedrawCount(), t.preview ? redraws : redraws + 1);
    }
}

TEST_F(SlowViewTest, DraggingAScrollBarMovesTheLastPicture)
{
    m_view->ZoomByFactor(3.0);
    m_view->PaintNow();
    m_view->OnTimer(1);
    const QImage before = m_view->PaintNow();
    ASSERT_FALSE(m_view->ApproximateImageShown());
    const int redraws = m_view->StaticRedrawCount();
    QScrollBar* bar = m_view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setSliderDown(true);
    bar->setValue(bar->value() + 40);
    // Drawn anew the client would leave the cached picture: force that case.
    m_view->RefreshView(false);
    const QImage moved = m_view->PaintNow();
    bar->setSliderDown(false);
    EXPECT_TRUE(m_view->ApproximateImageShown());
    EXPECT_EQ(m_view->StaticRedrawCount(), redraws);
    // The old picture, 40 pixels to the left; the uncovered strip is background.
    EXPECT_EQ(moved.copy(0, 0, kWidth - 40, kHeight), before.copy(40, 0, kWidth - 40, kHeight));
    EXPECT_EQ(moved.pixelColor(kWidth - 10, kHeight / 2), QColor(255, 255, 255));
}

}  // namespace

namespace {

TEST_F(ViewTest, PansGoOnPastTheDrawing)
{
    m_view->ZoomByFactor(1.5);
    m_view->PaintNow();
    const double pixel = 1.0 / m_view->GetViewMapping().scaleX;
    for (int direction : {1, -1}) {
        for (int step = 0; step < 4; ++step) {
            const double left = m_view->GetVisibleWindow().left;
            const int redraws = m_view->StaticRedrawCount();
            m_view->PanByPixels(direction * kWidth / 3, 0);
            m_view->PaintNow();
            EXPECT_NEAR(m_view->GetVisibleWindow().left, left + direction * (kWidth / 3) * pixel, 2 * pixel)
                << direction << "/" << step;
            EXPECT_EQ(m_view->StaticRedrawCount(), redraws + 1) << direction << "/" << step;
        }
    }
}

}  // namespace
