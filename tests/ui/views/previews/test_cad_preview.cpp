// The embedded CAD preview and its full-screen dialog through the real
// widgets offscreen: moving a selected point entity with the vertex snap,
// the beep on an unselected point, the double click, measuring, panning,
// and saving the shown geometry.

// The preview's model headers come before any Qt header.
#include "ui/views/previews/CDialCadPreview.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Shows a 400 x 400 preview of one point entity and two polylines, and counts the beeps and picks
// it reports. The view keeps a bare pointer to the drawing, so m_drawing is declared before m_view
// and outlives it. m_point is bare too: the curve belongs to the collection handed to the drawing.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest()
    {
        auto curves = std::make_unique<CQVKCurves>();
        m_point = curves->AddNewCurve(nullptr);
        m_point->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 0), CurveKind::Point);
        // Two polylines with vertices 0.3 apart near (50, 50): the later one decides.
        CCurve* a = curves->AddNewCurve(nullptr);
        a->BeginPolyline(0, 50);
        a->AddPoint(50, 50);
        a->AddPoint(100, 0);
        CCurve* b = curves->AddNewCurve(nullptr);
        b->BeginPolyline(50.3, 50.3);
        b->AddPoint(100, 100);
        curves->RecalcExtents(false);
        m_drawing.Attach("", std::move(curves));
        m_view.drawing = &m_drawing;
        m_view.showHelpLine = 0;
        m_view.StopTips();
        m_view.pointMoveMode = 1;
        m_view.beep = [this] { ++m_beeps; };
        m_view.onPicked = [this] { ++m_picked; };
        m_view.resize(400, 400);
        m_view.show();
        // The pending show and resize events are handled before the zoom, so that the drawing is
        // fitted to the size the viewport really has.
        QApplication::processEvents();
        m_view.ZoomExtents();
        m_view.PaintNow();
    }
    // Maps with the zoom and scroll of the moment, so a pixel taken before a zoom or pan no longer
    // names the same world point.
    QPoint At(double x, double y) const { return m_view.WorldToClient(CPoint2D(x, y)); }
    void Click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseMove(m_view.viewport(), p);
        QTest::mouseClick(m_view.viewport(), Qt::LeftButton, m, p);
    }

    CCadDrawing m_drawing;
    CChildCadViewer2 m_view;
    CCurve* m_point = nullptr;
    int m_beeps = 0;
    int m_picked = 0;
};

// The second click, at (50.1, 50.1), is about 0.14 from the first polyline's vertex (50, 50) and
// about 0.28 from the later one's (50.3, 50.3), yet the later one wins. The tolerance of 1e-9
// shows that the vertex's own coordinates are taken, not those of the clicked pixel.
TEST_F(PreviewTest, ASelectedPointMovesToTheLaterPolylinesVertex)
{
    m_point->SetSelected(true, 0);
    Click(At(0, 0));
    EXPECT_EQ(m_view.MeasureState(), 2);
    EXPECT_EQ(m_view.pickedId, m_point->id);
    EXPECT_EQ(m_beeps, 0);
    QTest::mouseMove(m_view.viewport(), At(40, 40));
    Click(At(50.1, 50.1));
    EXPECT_EQ(m_picked, 1);
    EXPECT_NEAR(m_view.pickedTo.x, 50.3, 1e-9);
    EXPECT_NEAR(m_view.pickedTo.y, 50.3, 1e-9);
    EXPECT_EQ(m_view.pickedTag, -1);
    EXPECT_EQ(m_view.MeasureState(), 0);
}

TEST_F(PreviewTest, AnUnselectedPointBeepsAndStaysIdle)
{
    Click(At(0, 0));
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(m_view.MeasureState(), 0);
    EXPECT_EQ(m_picked, 0);
}

TEST_F(PreviewTest, ShiftHoldsTheMoveOrthogonal)
{
    m_point->SetSelected(true, 0);
    m_view.snapToVertices = 0;
    Click(At(0, 0));
    const QPoint to = At(10, 3);
    Click(to, Qt::ShiftModifier);
    // The expected x goes through the pixel, because At gives whole pixels and not exactly (10,
    // 3). The offset along x is the larger, 10 against 3, so the move keeps y at 0.
    const CPoint2D w = m_view.ClientToWorld(to);
    EXPECT_NEAR(m_view.pickedTo.x, w.x, 1e-9);
    EXPECT_NEAR(m_view.pickedTo.y, 0.0, 1e-9);
}

TEST_F(PreviewTest, MeasuringAndADragOfFourPixelsDoesNotPan)
{
    m_view.pointMoveMode = 0;
    // Enlarges the drawing so that there is room to scroll.
    m_view.ZoomByFactor(1.5, false);
    const QPoint scroll = m_view.GetScrollPosition();
    QWidget* vp = m_view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(104, 100));
    // Built by hand to state the buttons: none changes, and the left one stays down during the
    // move.
    QMouseEvent held(QEvent::MouseMove, QPointF(104, 100), vp->mapToGlobal(QPointF(104, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &held);
    EXPECT_FALSE(m_view.IsDragging());
    EXPECT_EQ(m_view.GetScrollPosition(), scroll);
    // x = 95 is 5 pixels from the press at 100, one more than the 4 tried before, so panning
    // starts. The scroll changes by 5, counted from the press; counted from the last move at 104
    // it would be 9.
    QMouseEvent further(QEvent::MouseMove, QPointF(95, 100), vp->mapToGlobal(QPointF(95, 100)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &further);
    EXPECT_TRUE(m_view.IsDragging());
    EXPECT_EQ(m_view.GetScrollPosition(), scroll + QPoint(5, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(95, 100));
    // The release that ends a pan is not taken as a first measuring click.
    EXPECT_EQ(m_view.MeasureState(), 0);
    // Two clicks measure.
    Click(At(0, 0));
    EXPECT_EQ(m_view.MeasureState(), 1);
    QTest::mouseMove(vp, At(30, 40));
    EXPECT_NE(m_view.ReadoutText().find("alpha ="), std::string::npos);
    Click(At(30, 40));
    EXPECT_EQ(m_view.MeasureState(), 0);
    EXPECT_NE(m_view.ReadoutText().find("dx = "), std::string::npos);
}

TEST_F(PreviewTest, DoubleClickOpensTheFullScreenPreviewWhichOpensNothing)
{
    m_view.pointMoveMode = 0;
    bool checked = false;
    int nestedOpens = 0;
    // Queued before the double click, because that call does not return while the modal dialog
    // runs. The dialog's own event loop fires the timer, and reject() then ends the loop. The
    // checked flag proves that the lambda got through to a real dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CDialCadPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        checked = true;
        EXPECT_EQ(dialog->Preview().drawing, &m_drawing);
        EXPECT_EQ(dialog->Preview().allowFullScreen, 0);
        // No raster image: no transparency slider.
        EXPECT_FALSE(dialog->Slider().isVisible());
        EXPECT_FALSE(dialog->SliderLabel().isVisible());
        EXPECT_EQ(dialog->Slider().minimum(), 0);
        EXPECT_EQ(dialog->Slider().maximum(), 255);
        EXPECT_EQ(dialog->Slider().value(), 128);
        EXPECT_EQ(dialog->Preview().rasterLevel, 128);
        dialog->Preview().openFullScreen = [&](CChildCadViewer&) { ++nestedOpens; };
        QWidget* vp = dialog->Preview().viewport();
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        dialog->reject();
    });
    QTest::mouseDClick(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, At(20, 20));
    QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, At(20, 20));
    EXPECT_TRUE(checked);
    EXPECT_EQ(nestedOpens, 0);
}

TEST_F(PreviewTest, TheSliderShowsForARasterImage)
{
    m_drawing.rasterImage = CRgbaBitmap::Create(4, 4);
    m_drawing.rasterFrame = CRect2D(0, 10, 10, 0);
    CDialCadPreview dialog;
    dialog.Preview().drawing = &m_drawing;
    // A Qt child widget reports itself visible only when its window is shown, hence show() ahead
    // of the slider check.
    dialog.show();
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.Slider().isVisible());
    EXPECT_EQ(dialog.Slider().value(), 128);
    m_drawing.rasterImage.reset();
}

TEST_F(PreviewTest, SaveImageCancelledWritesNothingAndInchesReadBack)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_preview_save";
    // Clears what an aborted run may have left, so that the emptiness check means something.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Picture.vk1";
    m_view.chooseSaveFile = [] { return std::string(); };
    EXPECT_FALSE(m_view.SaveImage());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    CUnitOfMeasure& unit = GetUnitOfMeasure();
    // The unit is shared by the program. It is put back right after the save, before an ASSERT can
    // leave the test, so later tests find the former unit.
    const CUnitOfMeasure kept = unit;
    unit.SetCode(1);
    m_view.chooseSaveFile = [&] { return file.string(); };
    const bool saved = m_view.SaveImage();
    unit = kept;
    ASSERT_TRUE(saved);
    CCadDrawing back;
    ASSERT_GT(back.ReadFile(file.string(), false), 0);
    ASSERT_NE(back.GetCurves(), nullptr);
    EXPECT_DOUBLE_EQ(back.GetCurves()->unitFactor, 25.4);
    EXPECT_EQ(back.GetCurves()->unitName, "inch");
    EXPECT_EQ(back.GetCurves()->unitAbbrev, "in");
    // Recomputed from the curves read back, so the check covers the saved coordinates: the right
    // edge at 100 mm becomes 100 x 0.03937 = 3.937 inches.
    back.GetCurves()->RecalcExtents(false);
    EXPECT_NEAR(back.GetCurves()->GetExtentsRect().right, 100.0 * 0.03937007874015748, 1e-9);
    // The shown drawing itself is untouched.
    EXPECT_EQ(m_drawing.GetCurves()->unitAbbrev, "mm");
    std::filesystem::remove_all(folder);
}

}  // namespace
