// The transform commands on the real view, offscreen: keywords typed into
// the command line, points clicked and the cursor moved with QTest. ROTATE's
// copies follow the cursor on the dynamic layer, and a MOVE by two clicks
// moves the selection by the distance between them.

#include "tests/ui/views/OpenViewFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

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

class TransformViewTest : public OpenViewTest {
protected:
    void SetUp() override { Open(MakeFixtureCurves()); }

    void Click(double x, double y) { QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y)); }
    void MoveTo(double x, double y)
    {
        MovePointer(m_view->viewport(), At(x, y));
        QApplication::processEvents();
    }
    CCurve& Entity(int index) { return *m_doc.GetDrawing()->GetCurves()->GetAt(index); }
};

TEST_F(TransformViewTest, RotatedCopiesFollowTheCursor)
{
    CadViewCore& core = m_view->GetCore();
    Entity(0).SetSelected(true, 1);  // the red line (0,0)-(200,0)
    const QColor red(255, 0, 0);
    const QImage before = m_view->PaintNow();
    ASSERT_FALSE(ColourNear(before, At(150, 50), red));
    Type("rotate");
    ASSERT_EQ(core.GetCommandId(), 65);
    Click(100, 0);
    Type("c");
    // The cursor up and to the right at 45 degrees: the copy turns with it.
    MoveTo(130, 30);
    const CPoint2D cursor = m_view->GetCursorPoint();
    const double angle = std::atan2(cursor.y, cursor.x - 100);
    ASSERT_EQ(core.movePreview1.GetSize(), 1);
    CPoint2D end;
    ASSERT_TRUE(core.movePreview1.GetAt(0)->GetEndPoint(1, end));
    EXPECT_NEAR(end.x, 100 + 100 * std::cos(angle), 1e-6);
    EXPECT_NEAR(end.y, 100 * std::sin(angle), 1e-6);
    const QPoint onCopy = At(100 + 50 * std::cos(angle), 50 * std::sin(angle));
    EXPECT_TRUE(ColourNear(m_view->PaintNow(), onCopy, red));
    // The cursor goes on: the copy with it, the picture of the drawing stays.
    MoveTo(100, 60);
    ASSERT_TRUE(core.movePreview1.GetAt(0)->GetEndPoint(1, end));
    EXPECT_NEAR(end.x, 100, 1e-6);
    EXPECT_FALSE(ColourNear(m_view->PaintNow(), onCopy, red));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, At(100, 60));
    ASSERT_EQ(m_doc.GetDrawing()->GetCurves()->GetSize(), 6);
    EXPECT_TRUE(Entity(0).IsSelected());
    EXPECT_FALSE(Entity(5).IsSelected());
    ASSERT_TRUE(Entity(5).GetEndPoint(1, end));
    EXPECT_NEAR(end.x, 100, 1e-6);
    EXPECT_NEAR(end.y, 100, 1e-6);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Copying and rotating 1 objects");
    EXPECT_EQ(core.movePreview1.GetSize(), 0);
}

TEST_F(TransformViewTest, MoveByTwoClicks)
{
    CadViewCore& core = m_view->GetCore();
    CCurve& circle = Entity(2);  // centre (100, 50)
    circle.SetSelected(true, 1);
    const CRect2D box = circle.GetExtents();
    Type("move");
    ASSERT_EQ(core.GetCommandId(), 64);
    Click(100, 50);
    const CPoint2D base = core.State().clickPoint;
    MoveTo(140, 20);
    const CPoint2D cursor = m_view->GetCursorPoint();
    ASSERT_EQ(core.movePreview1.GetSize(), 1);
    const CRect2D preview = core.movePreview1.GetAt(0)->GetExtents();
    EXPECT_NEAR(preview.left - box.left, cursor.x - base.x, 1e-9);
    Click(140, 20);
    const CPoint2D second = core.State().clickPoint;
    EXPECT_EQ(core.GetCommandId(), 0);
    const CRect2D moved = Entity(2).GetExtents();
    EXPECT_NEAR(moved.left - box.left, second.x - base.x, 1e-9);
    EXPECT_NEAR(moved.top - box.top, second.y - base.y, 1e-9);
    EXPECT_NE(m_pane.GetText().find("Moved 1 objects"), std::string::npos);
}

}  // namespace
