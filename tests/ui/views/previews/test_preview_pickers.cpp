// The picking previews through the real widgets offscreen: raster points and
// rectangles, points the host offers to snap to, and point entities moved
// onto the host's snap list.

// The previews' model headers come before any Qt header.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDisplay.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// A drawing of one line from (0, 0) to (100, 50), and a point entity at (20, 20).
CCurve* FillDrawing(CCadDrawing& drawing)
{
    auto curves = std::make_unique<CQVKCurves>();
    curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(100, 50), CurveKind::Line);
    CCurve* point = curves->AddNewCurve(nullptr);
    point->MakeSegment(CPoint2D(20, 20), CPoint2D(20, 20), CurveKind::Point);
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    return point;
}

template <typename View>
void Show(View& view, CCadDrawing& drawing)
{
    view.drawing = &drawing;
    view.showHelpLine = 0;
    view.StopTips();
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    view.ZoomExtents();
    view.PaintNow();
}

template <typename View>
QPoint At(View& view, double x, double y)
{
    return view.WorldToClient(CPoint2D(x, y));
}

template <typename View>
void Press(View& view, QPoint p)
{
    QTest::mouseMove(view.viewport(), p);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

TEST(RasterPreview, PointsAndRectanglesGiveTheirPixels)
{
    CCadDrawing drawing;
    FillDrawing(drawing);
    CChildCadViewer3 view;
    view.viewExtents = CRect2D(0, 50, 100, 0);
    int picked = 0, done = 0;
    view.onPicked = [&] { ++picked; };
    view.onDone = [&] { ++done; };
    Show(view, drawing);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::BlankCursor);

    // Without a raster image a point is still reported, its pixel unchanged,
    // and a rectangle pick does not advance.
    Press(view, At(view, 10.5, 40.5));
    EXPECT_EQ(picked, 1);
    EXPECT_NEAR(view.pickedPoint.x, 10.5, 0.5);
    EXPECT_EQ(view.pickedPixel, (std::pair<int, int>(0, 0)));
    view.rectanglePickMode = 1;
    Press(view, At(view, 10.5, 40.5));
    EXPECT_EQ(view.PickState(), 0);
    EXPECT_EQ(done, 0);
    view.EndRectanglePick();

    // A 100 x 50 image over the same rectangle: one pixel per unit, rows from the top.
    drawing.rasterImage = CRgbaBitmap::Create(100, 50);
    drawing.rasterWidth = 100;
    drawing.rasterHeight = 50;
    drawing.rasterFrame = CRect2D(0, 50, 100, 0);
    struct Case {
        double x, y;
        std::pair<int, int> pixel;
    } cases[] = {{10.5, 40.5, {10, 9}}, {0.5, 0.5, {0, 49}}, {99.5, 49.5, {99, 0}}};
    for (const Case& c : cases) {
        const auto pixel = RasterPixelOf(drawing, CPoint2D(c.x, c.y));
        ASSERT_TRUE(pixel);
        EXPECT_EQ(*pixel, c.pixel) << c.x << ", " << c.y;
    }
    view.Redraw();
    const QPoint first = At(view, 10.5, 40.5);
    Press(view, first);
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(view.pickedPixel, RasterPixelOf(drawing, view.ClientToWorld(first)).value());

    view.rectanglePickMode = 1;
    Press(view, At(view, 20, 10));
    EXPECT_EQ(view.PickState(), 1);
    QTest::mouseMove(view.viewport(), At(view, 60, 30));
    Press(view, At(view, 60, 30));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(view.rectanglePickMode, 0);
    EXPECT_EQ(view.PickState(), 0);
    EXPECT_NEAR(view.rectStart.x, 20, 0.5);
    EXPECT_NEAR(view.rectEnd.y, 30, 0.5);
    EXPECT_EQ(view.rectEndPixel, RasterPixelOf(drawing, view.rectEnd).value());
    // The next click is a point pick again: a second rectangle needs the mode set again.
    Press(view, At(view, 50, 25));
    EXPECT_EQ(picked, 3);
    EXPECT_EQ(done, 1);
}

TEST(SnapPointPreview, TheCursorJumpsOntoHostPointsForPicksAndMeasures)
{
    CCadDrawing drawing;
    FillDrawing(drawing);
    CChildCadViewer4 view;
    view.unitText = "cm";
    view.snapPoints.AddPoint(0, 0);
    view.snapPoints.AddPoint(30, 40);
    int picked = 0;
    view.onPicked = [&] { ++picked; };
    Show(view, drawing);
    const double pixel = 1.0 / view.GetViewMapping().scaleX;

    // Measuring between two offered points, in the host's unit, unconverted.
    Press(view, At(view, 0.2 * pixel, 0));
    EXPECT_EQ(view.MeasureState(), 1);
    QTest::mouseMove(view.viewport(), At(view, 30 + 0.3 * pixel, 40));
    EXPECT_EQ(view.ReadoutText(), "dx = 30.00 cm, dy = 40.00 cm, d = 50.00 cm, alpha = 53.13\u00b0");
    Press(view, At(view, 30, 40));
    EXPECT_EQ(view.MeasureState(), 0);
    EXPECT_EQ(picked, 0);

    view.pickMode = CChildCadViewer4::PickMode::Pick;
    Press(view, At(view, 30 + 0.4 * pixel, 40 - 0.4 * pixel));
    EXPECT_EQ(picked, 1);
    EXPECT_DOUBLE_EQ(view.pickedPoint.x, 30.0);
    EXPECT_DOUBLE_EQ(view.pickedPoint.y, 40.0);
    // Away from the points the click takes the cursor's own point.
    Press(view, At(view, 80, 10));
    EXPECT_EQ(picked, 2);
    EXPECT_NEAR(view.pickedPoint.x, 80, 2 * pixel);
}

TEST(SnapPointPreview, DraggingDoesNotPan)
{
    CCadDrawing drawing;
    FillDrawing(drawing);
    CChildCadViewer4 view;
    Show(view, drawing);
    view.ZoomByFactor(1.5, false);
    const QPoint scroll = view.GetScrollPosition();
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent held(QEvent::MouseMove, QPointF(80, 100), vp->mapToGlobal(QPointF(80, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &held);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(80, 100));
    EXPECT_FALSE(view.IsDragging());
    EXPECT_EQ(view.GetScrollPosition(), scroll);
}

// Pixels that differ between two pictures inside the client rectangle of a world box.
int DifferingIn(const QImage& a, const QImage& b, const CChildCadViewer& view, const CRect2D& box)
{
    const QPoint p = view.WorldToClient(CPoint2D(box.left, box.top));
    const QPoint q = view.WorldToClient(CPoint2D(box.right, box.bottom));
    int n = 0;
    for (int y = std::max(0, std::min(p.y(), q.y())); y <= std::min(a.height() - 1, std::max(p.y(), q.y())); ++y)
        for (int x = std::max(0, std::min(p.x(), q.x())); x <= std::min(a.width() - 1, std::max(p.x(), q.x())); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Each class sets the draw context's marker options: beside the plain control
// on the same drawing, its markers show on the polyline or the region only
// where its options ask for them.
TEST(PreviewMarkers, EachClassDrawsTheMarkersItsOptionsAskFor)
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* polyline = curves->AddNewCurve(nullptr);
    polyline->BeginPolyline(0, 0);
    polyline->AddPoint(60, 0);
    polyline->AddPoint(60, 40);
    CCurve outline(-1);
    outline.BeginPolyline(80, 0);
    outline.AddPoint(110, 0);
    outline.AddPoint(110, 30);
    outline.AddPoint(80, 30);
    outline.AddPoint(80, 0);
    ASSERT_EQ(MakeRegion(*curves->AddNewCurve(nullptr), outline, true, false, false), 1);
    curves->RecalcExtents(false);
    const CRect2D extents = curves->GetExtentsRect();
    drawing.Attach("", std::move(curves));
    const CRect2D polylineBox(-3, 45, 66, -5), regionBox(75, 35, 115, -5);

    // The markers' size is the program's (none until set); the test gives them one.
    struct MarkerSize {
        CEntityDisplaySettings saved = EntityDisplay();
        MarkerSize() { EntityDisplay().overlayMarkerHalf = 3; }
        ~MarkerSize() { EntityDisplay() = saved; }
    } markerSize;
    CChildCadViewer plain;
    Show(plain, drawing);
    const QImage base = plain.PaintNow();

    const auto vertexMarkers = [&](int on) {
        auto v = std::make_unique<CChildCadViewer3>();
        v->viewExtents = extents;
        v->showVertexMarkers = on;
        return std::unique_ptr<CChildCadViewer>(std::move(v));
    };
    const auto regionOptions = [](std::array<int, 3> options) {
        auto v = std::make_unique<CChildCadViewer4>();
        v->regionOptions = options;
        return std::unique_ptr<CChildCadViewer>(std::move(v));
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CChildCadViewer>()> make;
        bool onPolyline;
        bool onRegion;
    };
    const Case cases[] = {
        {"class 3, vertex markers off", [&] { return vertexMarkers(0); }, false, false},
        {"class 3, vertex markers on", [&] { return vertexMarkers(1); }, true, true},
        // The region's start point shows whatever the host's options.
        {"class 4, region options off",
         [&] {
             return regionOptions({0, 0, 0});
         },
         false, true},
        {"class 4, region options on",
         [&] {
             return regionOptions({1, 1, 1});
         },
         false, true},
        {"class 5", [] { return std::unique_ptr<CChildCadViewer>(std::make_unique<CChildCadViewer5>()); }, true, false},
    };
    std::map<std::string, QImage> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CChildCadViewer> view = c.make();
        Show(*view, drawing);
        ASSERT_EQ(view->WorldToClient(CPoint2D(60, 40)), plain.WorldToClient(CPoint2D(60, 40)));
        const QImage picture = view->PaintNow();
        EXPECT_EQ(DifferingIn(picture, base, *view, polylineBox) > 0, c.onPolyline);
        EXPECT_EQ(DifferingIn(picture, base, *view, regionBox) > 0, c.onRegion);
        pictures[c.name] = picture;
    }
    // The host's options add the region's grips and direction arrows.
    EXPECT_GT(
        DifferingIn(pictures["class 4, region options on"], pictures["class 4, region options off"], plain, regionBox),
        0);
}

TEST(SnapListPreview, ASelectedPointMovesOntoTheHostsList)
{
    CCadDrawing drawing;
    CCurve* point = FillDrawing(drawing);
    CChildCadViewer5 view;
    view.pointMoveMode = 1;
    int picked = 0, taken = 0;
    view.onDone = [&] {
        ++taken;
        view.snapList.AddPoint(60, 30);
        view.Redraw();
    };
    view.onPicked = [&] { ++picked; };
    Show(view, drawing);
    const double pixel = 1.0 / view.GetViewMapping().scaleX;

    // Not selected: the control stays idle, silently.
    Press(view, At(view, 20, 20));
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(view.MeasureState(), 0);

    point->SetSelected(true, 0);
    Press(view, At(view, 20, 20));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(view.MeasureState(), 2);
    EXPECT_EQ(view.pickedId, point->id);
    EXPECT_EQ(view.snapList.GetSize(), 1);
    QTest::mouseMove(view.viewport(), At(view, 40, 25));
    Press(view, At(view, 60 + 0.5 * pixel, 30 - 0.5 * pixel));
    EXPECT_EQ(picked, 1);
    EXPECT_DOUBLE_EQ(view.pickedTo.x, 60.0);
    EXPECT_DOUBLE_EQ(view.pickedTo.y, 30.0);
    EXPECT_EQ(view.snapList.GetSize(), 0);
    EXPECT_EQ(view.MeasureState(), 0);
    EXPECT_EQ(view.pickedTag, -1);

    // With the point tool off the presses measure.
    view.pointMoveMode = 0;
    Press(view, At(view, 0, 0));
    EXPECT_EQ(view.MeasureState(), 1);
    QTest::mouseMove(view.viewport(), At(view, 50, 0));
    EXPECT_NE(view.ReadoutText().find("dx = "), std::string::npos) << view.ReadoutText();
    Press(view, At(view, 50, 0));
    EXPECT_EQ(view.MeasureState(), 0);
}

}  // namespace
