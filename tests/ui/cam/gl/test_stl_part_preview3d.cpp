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
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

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
    const auto visibleRibbons = [&] {
        int shown = 0;
        for (int k = 0; k < part.rotations.GetSize(); ++k) {
            C3DPolylineObject* ribbon = StlPlaneObject(dialog.Scene(), k);
            EXPECT_NE(ribbon, nullptr);
            if (ribbon == nullptr)
                continue;
            EXPECT_EQ(ribbon->points.GetSize(), 6 * kStlPlaneStrips);
            shown += ribbon->visible;
        }
        return shown;
    };
    EXPECT_EQ(visibleRibbons(), 1);
    EXPECT_EQ(StlPlaneObject(dialog.Scene(), 0)->visible, 1);
    dialog.RotationSlider()->setValue(2);
    EXPECT_EQ(visibleRibbons(), 1);
    EXPECT_EQ(StlPlaneObject(dialog.Scene(), 2)->visible, 1);

    const QImage frame = window->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const QColor corner = frame.pixelColor(2, frame.height() - 3);
    const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_NE(middle, corner) << "the solid over the background";
    dialog.reject();
}
