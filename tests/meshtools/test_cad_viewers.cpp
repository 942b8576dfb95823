// TessaroTools' embedded CAD viewers through the real widgets offscreen:
// measuring read-outs (with Shift held vertical), clicks taken on the press,
// no panning by dragging, and the picture saved in inches.

// The model's headers come before any Qt header.
#include "meshtools/CTessaroCadViewers.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/base/ProgramVariant.h"
#include "core/settings/CUnitOfMeasure.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class TessaroViewerTest : public ::testing::Test {
protected:
    TessaroViewerTest()
    {
        auto curves = std::make_unique<CQVKCurves>();
        CCurve* square = curves->AddNewCurve(nullptr);
        square->BeginPolyline(0, 0);
        for (auto [x, y] : {std::pair{25.4, 0.0}, {25.4, 25.4}, {0.0, 25.4}, {0.0, 0.0}})
            square->AddPoint(x, y);
        curves->RecalcExtents(false);
        m_drawing.Attach("", std::move(curves));
        m_view.drawing = &m_drawing;
        m_view.showHelpLine = 0;
        m_view.StopTips();
        m_view.resize(400, 400);
        m_view.show();
        EXPECT_TRUE(WaitForStableSizes({&m_view, m_view.viewport()}));
        m_view.ZoomExtents();
        m_view.PaintNow();
    }
    QPoint At(double x, double y) const { return m_view.WorldToClient(CPoint2D(x, y)); }
    // Where the pointer really lands, as the viewer reads it back.
    CPoint2D Landed(double x, double y) const { return m_view.ClientToWorld(At(x, y)); }

    ProgramVariantScope m_variant{ProgramVariant::TessaroTools};
    CCadDrawing m_drawing;
    CTessaroCadViewer m_view;
};

}  // namespace

TEST_F(TessaroViewerTest, MeasuresBetweenTwoPressesWithTheReadOut)
{
    QWidget* vp = m_view.viewport();
    QTest::mouseMove(vp, At(0, 0));
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, At(0, 0));
    // The press alone starts the measure.
    EXPECT_EQ(m_view.MeasureState(), 1);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, At(0, 0));
    EXPECT_EQ(m_view.MeasureState(), 1);
    // From the landed start to a point 10, 10 further on the pixel grid.
    const CPoint2D start = Landed(0, 0);
    const QPoint end = m_view.WorldToClient(CPoint2D(start.x + 10, start.y + 10));
    QTest::mouseMove(vp, end);
    const CPoint2D landed = m_view.ClientToWorld(end);
    char expected[160];
    const double dx = landed.x - start.x, dy = landed.y - start.y;
    std::snprintf(expected, sizeof expected, "dx = %.2f mm, dy = %.2f mm, d = %.2f mm, alpha = %.2f\u00b0", dx, dy,
                  std::hypot(dx, dy), std::atan2(dy, dx) * 57.29577951308232);
    EXPECT_EQ(m_view.ReadoutText(), expected);
    // A view scaled one pixel to a unit lands exactly: the figures of the case.
    if (std::fabs(dx - 10) < 1e-9 && std::fabs(dy - 10) < 1e-9)
        EXPECT_EQ(m_view.ReadoutText(), "dx = 10.00 mm, dy = 10.00 mm, d = 14.14 mm, alpha = 45.00\u00b0");
    // Shift makes the line vertical when it climbs more than it runs.
    const QPoint steep = m_view.WorldToClient(CPoint2D(start.x + 3, start.y + 10));
    QTest::mouseMove(vp, steep, 0);
    QMouseEvent shifted(QEvent::MouseMove, QPointF(steep), vp->mapToGlobal(QPointF(steep)), Qt::NoButton, Qt::NoButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(vp, &shifted);
    EXPECT_EQ(m_view.ReadoutText().rfind("dx = 0.00 mm", 0), 0u) << m_view.ReadoutText();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, steep);
    EXPECT_EQ(m_view.MeasureState(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, steep);
    EXPECT_EQ(m_view.MeasureState(), 0);
}

TEST_F(TessaroViewerTest, DraggingDoesNotPan)
{
    m_view.ZoomByFactor(1.5, false);
    const QPoint scroll = m_view.GetScrollPosition();
    QWidget* vp = m_view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent held(QEvent::MouseMove, QPointF(60, 100), vp->mapToGlobal(QPointF(60, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &held);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(60, 100));
    EXPECT_FALSE(m_view.IsDragging());
    EXPECT_EQ(m_view.GetScrollPosition(), scroll);
}

TEST_F(TessaroViewerTest, InInchesTheSquareSavesAsOneByOne)
{
    const std::filesystem::path file = TestHome() / "Picture.vk1";
    CUnitOfMeasure& unit = GetUnitOfMeasure();
    const CUnitOfMeasure kept = unit;
    unit.SetCode(1);
    m_view.chooseSaveFile = [&] { return file.string(); };
    const bool saved = m_view.SaveImage();
    unit = kept;
    ASSERT_TRUE(saved);
    CCadDrawing back;
    ASSERT_GT(back.ReadFile(file.string(), false), 0);
    ASSERT_NE(back.GetCurves(), nullptr);
    EXPECT_EQ(back.GetCurves()->unitName, "inch");
    back.GetCurves()->RecalcExtents(false);
    const CRect2D box = back.GetCurves()->GetExtentsRect();
    EXPECT_NEAR(box.Width(), 1.0, 1e-9);
    EXPECT_NEAR(box.Height(), 1.0, 1e-9);
}

TEST(TessaroViewer2, PicksAndPlacesASelectedPointOnThePress)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* point = curves->AddNewCurve(nullptr);
    point->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 0), CurveKind::Point);
    CCurve* line = curves->AddNewCurve(nullptr);
    line->BeginPolyline(0, 50);
    line->AddPoint(50, 50);
    line->AddPoint(100, 0);
    curves->RecalcExtents(false);
    CCadDrawing drawing;
    drawing.Attach("", std::move(curves));
    CTessaroCadViewer2 view;
    view.drawing = &drawing;
    view.showHelpLine = 0;
    view.StopTips();
    view.pointMoveMode = 1;
    int picked = 0;
    view.onPicked = [&] { ++picked; };
    view.resize(400, 400);
    view.show();
    EXPECT_TRUE(WaitForStableSizes({&view, view.viewport()}));
    view.ZoomExtents();
    view.PaintNow();
    point->SetSelected(true, 0);
    QWidget* vp = view.viewport();
    const QPoint at = view.WorldToClient(CPoint2D(0, 0));
    QTest::mouseMove(vp, at);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(view.MeasureState(), 2);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(view.MeasureState(), 2);
    const QPoint to = view.WorldToClient(CPoint2D(50, 50));
    QTest::mouseMove(vp, to);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(view.MeasureState(), 0);
    EXPECT_NEAR(view.pickedTo.x, 50, 1e-9);
    EXPECT_NEAR(view.pickedTo.y, 50, 1e-9);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(picked, 1);
}

namespace {

// The viewer's read-out of two given points, without the pixel grid between.
struct ReadoutProbe : CTessaroCadViewer {
    using CTessaroCadViewer::MeasureReadout;
};

}  // namespace

TEST(TessaroViewerReadout, TenByTenInMillimetresAndInches)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    ReadoutProbe probe;
    EXPECT_EQ(probe.MeasureReadout(CPoint2D(0, 0), CPoint2D(10, 10)),
              "dx = 10.00 mm, dy = 10.00 mm, d = 14.14 mm, alpha = 45.00\u00b0");
    CUnitOfMeasure& unit = GetUnitOfMeasure();
    const CUnitOfMeasure kept = unit;
    unit.SetCode(1);
    const std::string inches = probe.MeasureReadout(CPoint2D(0, 0), CPoint2D(25.4, 0));
    unit = kept;
    EXPECT_EQ(inches, "dx = 1.00 in, dy = 0.00 in, d = 1.00 in, alpha = 0.00\u00b0");
}
