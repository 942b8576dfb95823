// TessaroTools' embedded CAD viewers through the real widgets offscreen:
// measuring read-outs (with Shift held vertical), clicks taken on the press,
// no panning by dragging, the picture saved in inches; the second viewer's
// marking of a point, its context menu and its read-out beside the cursor.

// The model's headers come before any Qt header.
#include "meshtools/CTessaroCadViewers.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/base/ProgramVariant.h"
#include "core/settings/CUnitOfMeasure.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A viewer of the kind on a square of the side, shown and settled.
template <class View>
class SquareViewerTest : public ::testing::Test {
protected:
    explicit SquareViewerTest(double side)
    {
        auto curves = std::make_unique<CQVKCurves>();
        CCurve* square = curves->AddNewCurve(nullptr);
        square->BeginPolyline(0, 0);
        for (auto [x, y] : {std::pair{side, 0.0}, {side, side}, {0.0, side}, {0.0, 0.0}})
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
    View m_view;
};

// The viewer on an inch square.
class TessaroViewerTest : public SquareViewerTest<CTessaroCadViewer> {
protected:
    TessaroViewerTest() : SquareViewerTest(25.4) {}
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
    if (std::fabs(dx - 10) < 1e-9 && std::fabs(dy - 10) < 1e-9) {
        EXPECT_EQ(m_view.ReadoutText(), "dx = 10.00 mm, dy = 10.00 mm, d = 14.14 mm, alpha = 45.00\u00b0");
    }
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

namespace {

// The second viewer on a 100 x 100 square, shown and settled.
class TessaroViewer2Test : public SquareViewerTest<CTessaroCadViewer2> {
protected:
    TessaroViewer2Test() : SquareViewerTest(100.0) {}
};

}  // namespace

TEST_F(TessaroViewer2Test, MarksAPointForItsOwner)
{
    m_view.markerSize = 10;
    int marked = 0;
    m_view.onMarked = [&] { ++marked; };
    m_view.StartMarking();
    EXPECT_EQ(m_view.MeasureState(), CTessaroCadViewer2::kMarking);
    QWidget* vp = m_view.viewport();
    const QPoint at = At(30, 40);
    QTest::mouseMove(vp, at);
    const CPoint2D cursor = m_view.ClientToWorld(at);
    // A circle of radius 5 and two lines 7.5 to each side, centred on the cursor.
    const CQVKCurves& marker = m_view.Markers();
    ASSERT_EQ(marker.GetSize(), 3);
    struct Expected {
        int16_t kind;
        double halfWidth, halfHeight;
    };
    const Expected expected[] = {{CurveKind::Circle, 5, 5}, {CurveKind::Line, 7.5, 0}, {CurveKind::Line, 0, 7.5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CCurve* c = marker.GetAt(i);
        EXPECT_EQ(c->GetKind(), expected[i].kind);
        const CRect2D box = c->GetExtents();
        EXPECT_NEAR((box.left + box.right) / 2, cursor.x, 1e-9);
        EXPECT_NEAR((box.top + box.bottom) / 2, cursor.y, 1e-9);
        EXPECT_NEAR(box.Width() / 2, expected[i].halfWidth, 1e-6);
        EXPECT_NEAR(std::fabs(box.Height()) / 2, expected[i].halfHeight, 1e-6);
    }
    // The press marks the point; the owner leaves the state.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(marked, 1);
    EXPECT_NEAR(m_view.markedPoint.x, cursor.x, 1e-9);
    EXPECT_NEAR(m_view.markedPoint.y, cursor.y, 1e-9);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(m_view.MeasureState(), CTessaroCadViewer2::kMarking);
    m_view.StopMarking();
    EXPECT_EQ(m_view.MeasureState(), 0);
    EXPECT_EQ(m_view.Markers().GetSize(), 0);
    // Clicks measure again and leave the marked point alone.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, At(60, 60));
    EXPECT_EQ(m_view.MeasureState(), 1);
    EXPECT_EQ(marked, 1);
}

TEST_F(TessaroViewer2Test, ContextMenuKeepsSavingWhileEditingPoints)
{
    struct Case {
        int allowFullScreen;
        int showCoordinates;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {1,
         1,
         {"Fit to screen", "Zoom In", "Zoom Out", "Save Image to .vk1 file (varnok file)", "Fast Fullscreen preview",
          "Show Tip message", "Show cursor coordinates [x]"}},
        {0,
         0,
         {"Fit to screen", "Zoom In", "Zoom Out", "Save Image to .vk1 file (varnok file)", "Show Tip message",
          "Show cursor coordinates"}},
    };
    m_view.pointMoveMode = 1;
    for (const Case& c : cases) {
        m_view.allowFullScreen = c.allowFullScreen;
        m_view.showCoordinates = c.showCoordinates;
        std::vector<std::string> shown;
        // The menu is read once it is up, however long a loaded machine takes
        // to show it (a menu that never opens returns from the event at once).
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            reader.stop();
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    shown.push_back(a->text().toStdString() + (a->isChecked() ? " [x]" : ""));
            menu->close();
        });
        reader.start(20);
        // The right button's menu event, as the window system delivers it.
        QWidget* vp = m_view.viewport();
        QTest::mouseMove(vp, At(50, 50));
        QContextMenuEvent right(QContextMenuEvent::Mouse, At(50, 50), vp->mapToGlobal(At(50, 50)));
        QApplication::sendEvent(vp, &right);
        reader.stop();
        EXPECT_EQ(shown, c.items);
    }
}

TEST_F(TessaroViewer2Test, CursorReadOutStandsBesideTheCursor)
{
    QWidget* vp = m_view.viewport();
    const QPoint at = At(40, 60);
    QTest::mouseMove(vp, at);
    const QImage without = vp->grab().toImage();
    m_view.OnCommand(32796);  // Show cursor coordinates
    ASSERT_EQ(m_view.showCoordinates, 1);
    const QImage with = vp->grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    // The read-out's black text on white is all that changed: just right of
    // and below the cursor, one line of the small font high.
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    const QPoint cursor = at * vp->devicePixelRatio();
    EXPECT_GE(changed.left(), cursor.x() + 4);
    EXPECT_LE(changed.left(), cursor.x() + 10);
    EXPECT_GE(changed.top(), cursor.y() + 1);
    EXPECT_LE(changed.top(), cursor.y() + 8);
    EXPECT_LE(changed.height(), 18);
    const std::string text = m_view.ReadoutText();
    EXPECT_TRUE(text.empty()) << text;  // no measure: the coordinates are shown
}
