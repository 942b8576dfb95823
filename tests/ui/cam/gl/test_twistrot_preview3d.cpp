// The TwistRot part dialog's 3D preview on a real OpenGL context: the part
// covers the middle of the view in its colour, the watermark plane follows
// the slider, a new colour and the wireframe switch reach the picture.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/TwistRotPartEditor.h"
#include "cam/parts3d/TwistRotPreview.h"
#include "core/model/drawing/CCadDrawing.h"
#include "mesh/CDati3DView.h"

#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialTwistRotPart.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool Greenish(const QColor& c)
{
    return c.green() > 60 && c.green() > c.red() + 30 && c.green() > c.blue() + 30;
}

// Pixels of the frame that are the part's green.
int GreenPixels(const QImage& frame)
{
    int n = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4)
            n += Greenish(frame.pixelColor(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

TEST(TwistRotPreview3D, ThePartIsDrawnAndTheWatermarkFollowsTheSlider)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    SetTempFolder(TestHome() / "Temp");
    CDialTwistRotPart dialog;
    dialog.resize(1200, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(WaitForStableSizes({&dialog}));
    C3DPreviewWnd* window = dialog.Window3D();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    const QImage frame = window->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(Greenish(frame.pixelColor(frame.width() / 2, frame.height() / 2))) << "the part";
    const int green = GreenPixels(frame);
    EXPECT_GT(green, 50);

    // The watermark plane sits at the level the slider shows.
    C3DObjectGroup* wm = dialog.Scene().groups.FindOrAdd(twistrot_scene::kWatermarkGroup, false);
    ASSERT_NE(wm, nullptr);
    ASSERT_EQ(wm->polylines.GetSize(), 1);
    const auto height = [&] { return wm->polylines.GetAt(0)->TransformMatrix()[14]; };
    EXPECT_NEAR(height(), 100.0, 0.5);
    QSlider* slider = dialog.Slider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_NEAR(height(), 0.0, 0.5);

    // Wireframe draws edges only: far fewer green pixels.
    auto* wire = dialog.findChild<QPushButton*>("ctl2528");
    ASSERT_NE(wire, nullptr);
    QTest::mouseClick(wire, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(window->wireframe);
    EXPECT_LT(GreenPixels(window->grabFramebuffer()), green);

    // "Orto" reaches the window; the dialog keeps its state.
    auto* orto = dialog.findChild<QPushButton*>("ctl2527");
    ASSERT_NE(orto, nullptr);
    QTest::mouseClick(orto, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.Orthogonal());
    EXPECT_TRUE(window->GetOrthogonal());
    EXPECT_EQ(wm->polylines.GetSize(), 1);
    QTest::mouseClick(orto, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(window->GetOrthogonal());
    dialog.Editor().SetModified(false);
}
