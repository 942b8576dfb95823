// The move dialog over the STL part dialog on a real OpenGL context: its steps
// reach the solid's mesh in the 3D preview, its radio buttons pick the view,
// its check box the projection, and Cancel shows the solid as it was.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartPreview.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"

#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlMoveRotate.h"
#include "ui/cam/CDialStlPart.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using dialog_test::Control;

// A hidden or disabled control fails here instead of swallowing the click unnoticed. The
// assertions end this helper only, and the caller continues.
void ClickAt(QWidget* w, QPoint at)
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible() && w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

// The point is taken by value because TransformPoint changes it in place. Mapping the origin gives
// the translation the transform holds.
C3DPoint Mapped(const CTransform3D& t, C3DPoint p)
{
    t.TransformPoint(p);
    return p;
}

}  // namespace

TEST(StlPlacementPreview3D, MoveStepsReachTheMeshAndCancelDropsThem)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    TestReporter().messages.clear();
    CStlPart part;
    part.solid.MakeBox(40, 40, 60);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
    ASSERT_TRUE(part.Compute());
    const C3DBox start = part.solid.GetExtents();

    CDialStlPart dialog(&part);
    dialog.resize(1200, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    C3DPreviewWnd* window = dialog.Preview3D();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY(window->isVisible() && window->width() > 50);
    C3DMeshObject* mesh = StlPartMeshObject(dialog.Scene());
    ASSERT_NE(mesh, nullptr);

    // The click on 2415 below does not return while the modal move dialog is open, so the steps
    // inside that dialog are queued first and run from its event loop. They capture locals by
    // reference, which stay alive because the click is still on the stack.
    QTimer::singleShot(0, [&] {
        CDialStlMove* move = nullptr;
        const bool shown = QTest::qWaitFor([&move] {
            move = qobject_cast<CDialStlMove*>(QApplication::activeModalWidget());
            return move != nullptr && move->isVisible();
        });
        if (!shown) {
            ADD_FAILURE() << "no move dialog";
            return;
        }
        EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Front);
        const auto centre = [](QWidget* w) { return w->rect().center(); };
        ClickAt(Control(*move, 2447), centre(Control(*move, 2447)));
        EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Left);
        Retype(Control<CEditLengthPositive>(*move, 2325), "2");
        ClickAt(Control(*move, 2453), centre(Control(*move, 2453)));
        // The step is read from the mesh while the move dialog is still open, so it has reached
        // the preview before anything is confirmed.
        const C3DPoint moved = Mapped(mesh->transform, {0, 0, 0});
        EXPECT_NEAR(moved.x, 30.0, 1e-9);
        EXPECT_NEAR(moved.y, 0.0, 1e-9);
        ClickAt(Control(*move, 2446), centre(Control(*move, 2446)));
        EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Front);
        auto* box = Control<QCheckBox>(*move, 1458);
        // The click lands half a height from the left edge, on the box itself, as the middle of a
        // wide check box can lie beyond its text.
        ClickAt(box, QPoint(box->height() / 2, box->height() / 2));
        EXPECT_TRUE(window->GetOrthogonal());
        ClickAt(box, QPoint(box->height() / 2, box->height() / 2));
        EXPECT_FALSE(window->GetOrthogonal());
        ClickAt(Control(*move, 2), centre(Control(*move, 2)));
        // If the click on Cancel did not close the dialog, it is rejected here; left open, it
        // would keep the outer click from returning and hang the test.
        if (move->isVisible())
            move->reject();
    });
    ClickAt(Control(dialog, 2415), Control(dialog, 2415)->rect().center());

    // By now the move dialog is closed. The mesh must be back at the origin, the camera back in
    // the free view, and the part's own solid must have its starting extents.
    const C3DPoint shown = Mapped(mesh->transform, {0, 0, 0});
    EXPECT_NEAR(shown.x, 0.0, 1e-12);
    EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Free);
    const C3DBox after = part.solid.GetExtents();
    EXPECT_DOUBLE_EQ(after.minX, start.minX);
    EXPECT_DOUBLE_EQ(after.maxY, start.maxY);
    dialog.reject();
}
