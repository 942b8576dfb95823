// The picking previews through the real widgets offscreen: raster points and
// rectangles, points the host offers to snap to, and point entities moved
// onto the host's snap list.

// The previews' model headers come before any Qt header.
#include "cad/views/previews/CChildCadViewerPickers.h"
#include "core/model/drawing/CCadDrawing.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
