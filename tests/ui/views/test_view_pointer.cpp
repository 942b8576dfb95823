// The mouse on the real CAD view, offscreen: an end-point snap found by the
// view's timer pulls the next click onto the exact end, two clicks select by
// window, and a grip press followed by a click moves the end.

#include "ui/views/CViewCad.h"

#include "ui/dialogs/CDialSelectSingleObject.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/ObjectSnap.h"
#include "tests/ui/views/OpenViewFixture.h"
#include "platform/gdi/RgbaBitmap.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include "core/geometry/CSnapCandidateList.h"
#include "tests/support/WidgetInput.h"

namespace {

class ViewPointerTest : public OpenViewTest {
protected:
    void SetUp() override
    {
        GetCadViewDialogs().selectSingleObject = [](CViewCad& view, const std::vector<int32_t>& ids) {
            return ChooseSingleObjectDialog(view, ids);
        };
        ResetObjectSnapMemory();
        NoDoubleClicks();
        Open(MakeFixtureCurves());
    }

    void TearDown() override { GetCadViewDialogs().selectSingleObject = nullptr; }
    CQVKCurves& Curves() { return *m_doc.GetDrawing()->GetCurves(); }
    CCurve& Entity(int index) { return *Curves().GetAt(index); }
    void Click(const QPoint& p)
    {
        MovePointer(m_view->viewport(), p);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
};

TEST_F(ViewPointerTest, ARestingCursorSnapsTheClickOntoTheLineEnd)
{
    // End points only, whatever kinds a fresh start ticks.
    Core().RunCommandString("NON");
    Core().RunCommandString("ENDP");
    Core().RunCommandString("LINE");
    ASSERT_EQ(Core().GetCommandId(), 9);
    // The bottom line ends at (200, 0); the mouse rests 4 and 3 pixels off.
    const QPoint end = At(200, 0);
    const QPoint rest = end + QPoint(-4, 3);
    // Before a timer tick the click lands where the mouse is (the view's own
    // timer may have ticked while the events were processed: its finds go).
    CSnapCandidateList& candidates = m_view->GetSnapCollection().GetSnapCandidates();
    MovePointer(m_view->viewport(), rest);
    candidates.RemoveAll();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rest);
    const CPoint2D raw = m_view->ClientToWorld(rest);
    EXPECT_DOUBLE_EQ(Core().State().clickPoint.x, raw.x);
    EXPECT_DOUBLE_EQ(Core().State().clickPoint.y, raw.y);

    Core().RunCommandString("LINE");
    m_view->PaintNow();
    MovePointer(m_view->viewport(), rest + QPoint(1, 0));
    MovePointer(m_view->viewport(), rest);
    candidates.RemoveAll();
    const QImage beforeTick = m_view->PaintNow();
    m_view->OnTimer(1);
    EXPECT_GT(candidates.GetSize(), 0);
    const QImage afterTick = m_view->PaintNow();
    // The marker (its outline 10 pixels about the end) is painted.
    bool markerShown = false;
    for (int dy = -12; dy <= 12 && !markerShown; ++dy)
        for (int dx = -12; dx <= 12 && !markerShown; ++dx)
            markerShown = beforeTick.pixelColor(end + QPoint(dx, dy)) != afterTick.pixelColor(end + QPoint(dx, dy));
    EXPECT_TRUE(markerShown);
    Click(rest);
    EXPECT_EQ(Core().State().clickPoint.x, 200.0);
    EXPECT_EQ(Core().State().clickPoint.y, 0.0);
}

TEST_F(ViewPointerTest, TwoClicksOnEmptySpaceSelectByWindow)
{
    // Around the polyline only (it runs from (20, 90) to (140, 100)).
    const QImage before = m_view->PaintNow();
    Click(At(10, 85));
    EXPECT_EQ(Core().GetCommandId(), 4);
    MovePointer(m_view->viewport(), At(80, 95));
    // The window under way is a translucent fill, not only an outline.
    const QImage during = m_view->PaintNow();
    EXPECT_NE(before.pixelColor(At(45, 87)), during.pixelColor(At(45, 87)));
    EXPECT_EQ(before.pixelColor(At(100, 87)), during.pixelColor(At(100, 87)));
    Click(At(150, 106));
    EXPECT_EQ(Core().GetCommandId(), 0);
    for (int i = 0; i < Curves().GetSize(); ++i)
        EXPECT_EQ(Entity(i).IsSelected(), Entity(i).GetKind() == CurveKind::Polyline) << i;
    EXPECT_NE(m_pane.GetText().find("Selected 1 objects"), std::string::npos);
}

TEST_F(ViewPointerTest, AGripPressAndAClickMoveTheEnd)
{
    CCurve& vertical = Entity(1);
    vertical.SetSelected(true, 1);
    m_view->RefreshView(true);
    m_view->PaintNow();
    Click(At(0, 100));
    EXPECT_EQ(Core().GetCommandId(), 8);
    const QPoint target = At(30, 120);
    MovePointer(m_view->viewport(), target + QPoint(-5, 5));
    Click(target);
    EXPECT_EQ(Core().GetCommandId(), 0);
    CPoint2D end;
    ASSERT_TRUE(vertical.GetEndPoint(1, end));
    const CPoint2D expected = m_view->ClientToWorld(target);
    EXPECT_DOUBLE_EQ(end.x, expected.x);
    EXPECT_DOUBLE_EQ(end.y, expected.y);
    EXPECT_NE(m_pane.GetText().find("Moved 1 vertices"), std::string::npos);
}

TEST_F(ViewPointerTest, AShiftPickedVertexIsStretchedByAGripPressAndAClick)
{
    CCurve& vertical = Entity(1);
    vertical.SetSelected(true, 1);
    m_view->RefreshView(true);
    m_view->PaintNow();
    const QPoint grip = At(0, 100);
    MovePointer(m_view->viewport(), grip);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier, grip);
    ASSERT_EQ(Core().Pointer().pickedVertices.GetSize(), 1);
    // The press on the grip starts the stretch; its release is no click.
    Click(grip);
    EXPECT_EQ(Core().GetCommandId(), GestureId::VertexStretch);
    EXPECT_NE(m_pane.GetText().find("Specify final point or [Base point]: "), std::string::npos);
    const QPoint target = At(30, 120);
    MovePointer(m_view->viewport(), target + QPoint(-5, 5));
    Click(target);
    EXPECT_EQ(Core().GetCommandId(), 0);
    CPoint2D start, end;
    ASSERT_TRUE(vertical.GetEndPoint(0, start));
    ASSERT_TRUE(vertical.GetEndPoint(1, end));
    const CPoint2D from = m_view->ClientToWorld(grip), to = m_view->ClientToWorld(target);
    EXPECT_NEAR(end.x, 0 + to.x - from.x, 1e-9);
    EXPECT_NEAR(end.y, 100 + to.y - from.y, 1e-9);
    EXPECT_EQ(start.x, 0.0);
    EXPECT_EQ(start.y, 0.0);
    EXPECT_NE(m_pane.GetText().find("Stretch 0 full objects and 1 vertices"), std::string::npos);
}

TEST_F(ViewPointerTest, AHeldButtonShowsTheHandAndTheCrossHairComesBack)
{
    const QPoint from = At(10, 85);
    MovePointer(m_view->viewport(), from);
    EXPECT_EQ(m_view->viewport()->cursor().shape(), Qt::BlankCursor);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_view->viewport(), from + QPoint(3, 2));
    EXPECT_EQ(m_view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
    // The view's timer keeps it while the button is held.
    m_view->OnTimer(1);
    EXPECT_EQ(m_view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(3, 2));
    MovePointer(m_view->viewport(), from + QPoint(6, 4));
    EXPECT_EQ(m_view->viewport()->cursor().shape(), Qt::BlankCursor);
}

// A held drag pans inside the window; dragged into the margin along its
// left edge it scrolls by the short line of how far in the margin the
// pointer is, not by the whole drag, and goes on while the mouse rests there.
TEST_F(ViewPointerTest, ADragIntoTheWindowsEdgeScrollsByLines)
{
    const auto pixelsMoved = [this](const CRect2D& before) {
        const CRect2D after = m_view->GetVisibleWindow();
        const double pixel = after.Width() / m_view->viewport()->width();
        return static_cast<int>(std::lround((after.left - before.left) / pixel));
    };
    // Empty space between the left line and the circle.
    const QPoint from = At(40, 30);
    MovePointer(m_view->viewport(), from);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // Inside the window the contents follow the pointer: at the end of the
    // scroll range by a line, which grows the working area by a page, then
    // by a pan.
    CRect2D before = m_view->GetVisibleWindow();
    QTest::mouseMove(m_view->viewport(), from + QPoint(50, 0));
    EXPECT_EQ(pixelsMoved(before), -50);
    before = m_view->GetVisibleWindow();
    const QPoint inside = from + QPoint(80, 0);
    QTest::mouseMove(m_view->viewport(), inside);
    EXPECT_EQ(pixelsMoved(before), -30);
    EXPECT_EQ(Core().GetCommandId(), 5);
    // Eight pixels from the left edge: a line to the right of the margin's
    // width less those pixels (the window's frame counts into the margin).
    const int frame = m_view->viewport()->x();
    const QPoint edge(8, inside.y());
    before = m_view->GetVisibleWindow();
    QTest::mouseMove(m_view->viewport(), edge);
    const int line = 20 - frame - edge.x();
    EXPECT_EQ(pixelsMoved(before), line);
    // Resting there, the view's timer moves the pointer again: one more line.
    before = m_view->GetVisibleWindow();
    m_view->OnTimer(1);
    EXPECT_EQ(pixelsMoved(before), line);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    // Released, the timer leaves the view where it is.
    before = m_view->GetVisibleWindow();
    m_view->OnTimer(1);
    EXPECT_EQ(pixelsMoved(before), 0);
    // The drag changed no entity.
    EXPECT_EQ(Curves().CountSelected(), 0);
}

// With the Raster Snap menu switch on, a click near a dark pixel of the
// drawing's background image lands on the centre of that pixel; off, where
// the mouse is.
TEST_F(ViewPointerTest, RasterSnapPullsTheClickOntoTheDarkPixel)
{
    // Ten by ten image pixels of two units each over the empty square (30, 40) ... (50, 60).
    CCadDrawing& drawing = *m_doc.GetDrawing();
    CRgbaBitmap image = *CRgbaBitmap::Create(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.Set(x, y, RgbaPixel{255, 255, 255, 255});
    image.Set(5, 5, RgbaPixel{0, 0, 0, 255});
    drawing.rasterFile = "scan.png";
    drawing.rasterImage = image;
    drawing.rasterFrame = CRect2D(30, 60, 50, 40);
    m_view->OnCommand(cad_cmd::kRasterSnap);
    ASSERT_TRUE(m_view->GetCommandUi(cad_cmd::kRasterSnap).checked);
    // The switch is all the menu entry does: the command line stays as it was.
    EXPECT_EQ(m_pane.GetText(), "Command: ");

    // The mouse over the pixel left of and above the dark one.
    const QPoint near = At(39.2, 50.5);
    Core().RunCommandString("LINE");
    Click(near);
    EXPECT_NEAR(Core().State().clickPoint.x, 41.0, 1e-9);
    EXPECT_NEAR(Core().State().clickPoint.y, 49.0, 1e-9);
    Core().CancelCommand(0);

    m_view->OnCommand(cad_cmd::kRasterSnap);
    EXPECT_FALSE(m_view->GetCommandUi(cad_cmd::kRasterSnap).checked);
    Core().RunCommandString("LINE");
    Click(near);
    const CPoint2D raw = m_view->ClientToWorld(near);
    EXPECT_DOUBLE_EQ(Core().State().clickPoint.x, raw.x);
    EXPECT_DOUBLE_EQ(Core().State().clickPoint.y, raw.y);
}

TEST_F(ViewPointerTest, AClickWhereTwoLinesMeetAsksWhichOneInADialog)
{
    // The bottom and the left line start at the origin.
    struct Case {
        int row;  // -1: cancelled
    };
    for (const Case& c : {Case{-1}, Case{1}}) {
        // Answers the dialog once it is open (moves process events before the click).
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&answer, &c] {
            auto* dialog = dynamic_cast<CDialSelectSingleObject*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            EXPECT_EQ(dialog->List()->topLevelItemCount(), 2);
            if (c.row < 0) {
                dialog->reject();
                return;
            }
            dialog->List()->setCurrentItem(dialog->List()->topLevelItem(c.row));
            dialog->accept();
        });
        answer.start();
        Click(At(0, 0));
        EXPECT_FALSE(Entity(0).IsSelected()) << c.row;
        EXPECT_EQ(Entity(1).IsSelected(), c.row == 1);
        EXPECT_EQ(Core().GetCommandId(), 0);
        MovePointer(m_view->viewport(), At(60, 60));
    }
}

}  // namespace
