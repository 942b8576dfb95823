// The STL part dialog's 3D preview on a real OpenGL context: the solid drawn
// in the middle of the window, and of the twisted rotations' ribbons only the
// current one shown.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartPreview.h"
#include "core/geometry/3d/C3DPolylineObject.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"

#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPart.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QMouseEvent>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

// Two tests build a box part in code, open the part dialog on it and compare what the scene holds
// with what the window draws. The first steps the rotation slider and counts the ribbons left
// visible; the second presses the view buttons and reads back the camera mode, the projection, the
// wireframe flag and the colours stored in the plane's vertices. In both the part is computed
// before the dialog gets its address, and the dialog must be exposed and laid out before a frame
// is grabbed.
TEST(StlPartPreview3D, TheSolidAndOneRibbonAreDrawn)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    TestReporter().messages.clear();
    CStlPart part;
    part.solid.MakeBox(40, 40, 60);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
    part.rotations.custom = 1;
    part.rotations.twisted = 1;
    // Each rotation gets two twist points, at its own angle and 0.4 further on, so the first goes
    // from 0.3 to 0.7. Their second argument runs from 0 to 60, the third size given to the box.
    for (double a : {0.3, 2.4, 4.5}) {
        CStlRotation* r = part.rotations.AddNew();
        r->angle = a;
        r->AddTwistPoint(a, 0.0, 60.0);
        r->AddTwistPoint(a + 0.4, 60.0, 60.0);
    }
    ASSERT_TRUE(part.Compute());

    CDialStlPart dialog(&part);
    dialog.resize(1200, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    C3DPreviewWnd* window = dialog.Preview3D();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY(window->isVisible() && window->width() > 50);

    ASSERT_NE(StlPartMeshObject(dialog.Scene()), nullptr);
    // The visible fields are summed, so a result of 1 means one ribbon is shown however many
    // exist. A missing ribbon is reported and skipped, since a fatal assertion cannot be used in a
    // lambda that returns a value.
    const auto visibleRibbons = [&] {
        int shown = 0;
        for (int k = 0; k < part.rotations.GetSize(); ++k) {
            C3DPolylineObject* ribbon = StlPlaneObject(dialog.Scene(), k);
            EXPECT_NE(ribbon, nullptr);
            if (ribbon == nullptr)
                continue;
            // Six points a strip are what two triangles need.
            EXPECT_EQ(ribbon->points.GetSize(), 6 * kStlPlaneStrips);
            shown += ribbon->visible;
        }
        return shown;
    };
    EXPECT_EQ(visibleRibbons(), 1);
    EXPECT_EQ(StlPlaneObject(dialog.Scene(), 0)->visible, 1);
    // The slots connected to the slider run inside setValue, so the scene can be read at once. A
    // count of 1 together with ribbon 2 being visible proves that ribbon 0 was hidden.
    dialog.RotationSlider()->setValue(2);
    EXPECT_EQ(visibleRibbons(), 1);
    EXPECT_EQ(StlPlaneObject(dialog.Scene(), 2)->visible, 1);

    const QImage frame = window->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    // A pixel close to the bottom left corner stands for the background, away from the solid in
    // the middle.
    const QColor corner = frame.pixelColor(2, frame.height() - 3);
    const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_NE(middle, corner) << "the solid over the background";
    dialog.reject();
}

// The view buttons move the camera and switch the projection and the
// wireframe of the real window; the solid seen from the top differs from the
// free view.
TEST(StlPartPreview3D, ViewButtonsDriveTheWindow)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    CStlPart part;
    // Three different sides give the solid a different outline along each axis, which the
    // comparison of the top view with the free one relies on.
    part.solid.MakeBox(40, 20, 60);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
    part.rotationsNumber = 4;
    ASSERT_TRUE(part.Compute());
    CDialStlPart dialog(&part);
    dialog.resize(1200, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    C3DPreviewWnd* window = dialog.Preview3D();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY(window->isVisible() && window->width() > 50);
    // Buttons are found by object name, "ctl" and the number. Events are processed after the click
    // so that the window has repainted before a frame is grabbed. The assertion leaves only the
    // lambda, so the test goes on after a missing button.
    const auto click = [&](int id) {
        auto* b = dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        QApplication::processEvents();
    };
    EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Free);
    const QImage free = window->grabFramebuffer();
    // The free view comes last, so the steps after the loop start from it again.
    const struct {
        int id;
        C3DPreviewWnd::ViewMode mode;
    } presets[] = {{1307, C3DPreviewWnd::ViewMode::Top},
                   {1308, C3DPreviewWnd::ViewMode::Left},
                   {1309, C3DPreviewWnd::ViewMode::Front},
                   {1310, C3DPreviewWnd::ViewMode::Free}};
    QImage top;
    for (const auto& p : presets) {
        click(p.id);
        EXPECT_EQ(window->GetViewMode(), p.mode) << p.id;
        EXPECT_FALSE(window->GetLockRotation()) << p.id;
        if (p.id == 1307)
            top = window->grabFramebuffer();
    }
    EXPECT_NE(top, free);
    // The plane drawn by the window; a colour changed since its block was
    // built shows once "Orto" or the splitter writes the colours again.
    C3DPolylineObject* plane = StlPlaneObject(dialog.Scene());
    ASSERT_NE(plane, nullptr);
    // The vertex block may still be empty here, and front() on an empty vector is undefined, so
    // the test waits until it is filled.
    QTRY_VERIFY(!plane->triangleVertexData.empty());
    plane->color = 0x00FF00;
    const uint32_t green = VertexColor3D(0x00FF00, plane->brightness, kStlPlaneAlpha);
    // Setting the colour alone must leave the stored vertices as they were; otherwise the check
    // after the click would prove nothing.
    ASSERT_NE(plane->triangleVertexData.front().diffuse, green);
    click(2527);
    EXPECT_TRUE(window->GetOrthogonal());
    EXPECT_EQ(plane->triangleVertexData.front().diffuse, green);
    // A third colour, so the green written by the button cannot satisfy the check after the drag.
    plane->color = 0xFF0000;
    auto* split = dialog.findChild<QSplitter*>(QStringLiteral("ctl2531"));
    ASSERT_NE(split, nullptr);
    QSplitterHandle* handle = split->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // QSplitterHandle ignores a move unless the left button is among the held ones, so the event
    // is built by hand with that state. It drags the handle 40 pixels to the left.
    QMouseEvent drag(QEvent::MouseMove, QPointF(grip + QPoint(-40, 0)),
                     handle->mapToGlobal(QPointF(grip + QPoint(-40, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(-40, 0));
    QApplication::processEvents();
    EXPECT_EQ(plane->triangleVertexData.front().diffuse, VertexColor3D(0xFF0000, plane->brightness, kStlPlaneAlpha));
    click(2527);
    EXPECT_FALSE(window->GetOrthogonal());
    click(2528);
    EXPECT_TRUE(window->wireframe);
    click(2528);
    EXPECT_FALSE(window->wireframe);
    dialog.reject();
}
