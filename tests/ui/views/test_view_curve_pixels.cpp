// Curves on screen follow their true shape: an arc made by typed points in
// the real view, zoomed in with the wheel, is drawn within a pixel of its
// circle along its whole sweep, and nothing is drawn along its chord.

#include "tests/ui/views/OpenViewFixture.h"

#include <QImage>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace {

// The drawn pixels: those that differ from the picture before.
bool DrawnNear(const QImage& before, const QImage& after, QPointF at, int reach)
{
    const int cx = static_cast<int>(std::lround(at.x())), cy = static_cast<int>(std::lround(at.y()));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (after.rect().contains(x, y) && after.pixel(x, y) != before.pixel(x, y))
                return true;
    return false;
}

class CurvePixels : public OpenViewTest {
protected:
    // The exact device point of a world point.
    QPointF Exact(double x, double y) const
    {
        const CPoint2D a = m_view->ClientToWorld(QPoint(0, 0));
        const CPoint2D b = m_view->ClientToWorld(QPoint(1000, 1000));
        return QPointF((x - a.x) * 1000.0 / (b.x - a.x), (y - a.y) * 1000.0 / (b.y - a.y));
    }
    void WheelIn(QPoint at)
    {
        QWheelEvent in(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &in);
        QApplication::processEvents();
    }
};

TEST_F(CurvePixels, TypedArcIsDrawnAlongItsCircleWhenZoomed)
{
    // A view of 350,-30 to 450,60, about where the arc goes.
    auto curves = std::make_unique<CQVKCurves>();
    Line(*curves, 350, -30, 351, -30);
    Line(*curves, 449, 60, 450, 60);
    Open(std::move(curves));
    // Through 380,0, 400,30 and 420,0: centre 400,25/3, radius 65/3.
    const double cx = 400.0, cy = 25.0 / 3.0, r = 65.0 / 3.0;
    WheelIn(At(cx, 10));
    QTest::mouseMove(&m_pane, m_pane.rect().center());
    const QImage before = m_view->PaintNow();
    Type("ARC");
    Type("380,0");
    Type("400,30");
    Type("420,0");
    ASSERT_EQ(Live(CurveKind::Arc).size(), 1u);
    const QImage after = m_view->PaintNow();
    ASSERT_EQ(after.size(), before.size());
    // The arc fills much of the view: more than a hundred pixels of radius.
    const QPointF centre = Exact(cx, cy);
    ASSERT_GT(Exact(cx, cy + r).y(), -1.0);
    ASSERT_GT(std::abs(Exact(cx + r, cy).x() - centre.x()), 100.0);
    const double start = std::atan2(0.0 - cy, 380.0 - cx);
    // Clockwise over the top.
    const double end = std::atan2(0.0 - cy, 420.0 - cx) - 2.0 * std::numbers::pi;
    int missing = 0, seen = 0;
    for (int i = 0; i <= 200; ++i) {
        const double a = start + (end - start) * i / 200.0;
        const QPointF p = Exact(cx + r * std::cos(a), cy + r * std::sin(a));
        // The zoom may put the arc's sides past the window's edges.
        if (!QRectF(after.rect()).adjusted(2, 2, -2, -2).contains(p))
            continue;
        ++seen;
        if (!DrawnNear(before, after, p, 1)) {
            ++missing;
            ADD_FAILURE() << "nothing drawn within a pixel of " << p.x() << "," << p.y();
            if (missing > 5)
                break;
        }
    }
    EXPECT_GT(seen, 150);
    // Along the chord from 380,0 to 420,0, away from the ends, nothing.
    for (int i = 1; i < 20; ++i) {
        const QPointF p = Exact(380.0 + 40.0 * i / 20.0, 0.0);
        EXPECT_FALSE(DrawnNear(before, after, p, 1)) << "drawn on the chord at " << p.x() << "," << p.y();
    }
}

}  // namespace
