// Where the two programs' 3D windows differ on screen: a translucent
// double-sided surface keeps its back faces in TessaroTools (its surfaces cull
// by the switch alone) and loses them in Ombrix; and TessaroTools' window
// takes a wheel turn wherever the cursor is, Ombrix's only over the window.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/model/base/ProgramVariant.h"

#include "tests/mesh/MeshFixtures.h"
#include "ui/cam/C3DPreviewWnd.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A 100 x 100 square in the XY plane as one surface, wound one way or the
// other, drawn at the scene's opacity.
struct SquareScene {
    CDati3DView scene;
    SquareScene(bool reversed, int32_t alpha)
    {
        C3DSurfaceObject& s = *scene.groups.FindOrAdd("S", true)->AddSurface();
        s.color = 0x0000FF;
        s.doubleSided = 1;
        const C3DPoint a(0, 0, 0), b(100, 0, 0), c(100, 100, 0), d(0, 100, 0);
        if (reversed) {
            s.triangles.AddTriangle(a, c, b);
            s.triangles.AddTriangle(a, d, c);
        } else {
            s.triangles.AddTriangle(a, b, c);
            s.triangles.AddTriangle(a, c, d);
        }
        scene.ComputeExtents();
        scene.Refresh();
        scene.SetAlpha(alpha);
    }
};

// The colour in the middle of the square as the window draws it.
QColor Middle(SquareScene& square)
{
    C3DPreviewWnd window(&square.scene);
    window.resize(300, 300);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage frame = window.grabFramebuffer();
    return frame.pixelColor(frame.width() / 2, frame.height() / 2);
}

}  // namespace

TEST(Preview3DVariants, TranslucentDoubleSidedSurfaceKeepsItsBackOnlyInTessaroTools)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    struct Case {
        ProgramVariant variant;
        int32_t alpha;
        int shownWindings;  // of the two windings, how many show in the middle
    };
    const Case cases[] = {
        {ProgramVariant::Ombrix, 255, 2},
        {ProgramVariant::Ombrix, 128, 1},
        {ProgramVariant::TessaroTools, 255, 2},
        {ProgramVariant::TessaroTools, 128, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant == ProgramVariant::Ombrix ? "Ombrix" : "TessaroTools");
        SCOPED_TRACE(c.alpha);
        ProgramVariantScope variant(c.variant);
        int shown = 0;
        for (const bool reversed : {false, true}) {
            SquareScene square(reversed, c.alpha);
            if (Middle(square) != QColor(Qt::white))
                ++shown;
        }
        EXPECT_EQ(shown, c.shownWindings);
    }
}

TEST(Preview3DVariants, AWheelTurnOutsideTheWindowZoomsOnlyInTessaroTools)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    for (const ProgramVariant v : {ProgramVariant::Ombrix, ProgramVariant::TessaroTools}) {
        ProgramVariantScope variant(v);
        SquareScene square(false, 255);
        C3DPreviewWnd window(&square.scene);
        window.resize(300, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        const float before = window.Camera().TranslationMatrix()[3][2];
        // Below and right of the window, as a turn the window receives while
        // it holds the mouse.
        const QPointF outside(window.width() + 40.0, window.height() + 40.0);
        QWheelEvent notch(outside, window.mapToGlobal(outside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &notch);
        const float moved = window.Camera().TranslationMatrix()[3][2] - before;
        if (v == ProgramVariant::TessaroTools)
            EXPECT_NE(moved, 0.0f);
        else
            EXPECT_EQ(moved, 0.0f);
    }
}
