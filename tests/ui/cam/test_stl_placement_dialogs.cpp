// The move and rotate dialogs over the STL part dialog, through their widgets:
// steps change only the preview until "OK" puts them on the part's solid;
// "Cancel" drops them.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CStlPart.h"

#include "tests/support/DialogControls.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlMoveRotate.h"
#include "ui/cam/CDialStlPart.h"
#include "ui/framework/EditControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Allowed error for the sides of a box and the shift of the preview; the 45 degree test uses a
// wider one.
constexpr double kTol = 1e-6;

using dialog_test::Control;

// A failed assert leaves just this helper. Inside a modal dialog the driver then goes on, and the
// dialog is still closed at its end.
void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// A check box takes clicks on its box and its text only: click its box.
void ClickBox(QWidget& dialog, int id)
{
    auto* box = Control<QCheckBox>(dialog, id);
    ASSERT_NE(box, nullptr) << id;
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << id;
    // Half the height in both directions lands in the square at the left end, whereas the centre
    // of a wide check box may lie beyond its text.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
}

// Drives the next modal dialog of type D once its layout has settled; closes
// it with Cancel when the driver left it open, so a failed step never hangs.
template <class D>
void OnNextModal(std::function<void(D&)> drive)
{
    // Must be called before the click that opens the dialog, because that click blocks until the
    // dialog closes. The zero timer then runs in the dialog's own event loop. References captured
    // by the driver stay valid for the same reason: the caller is still waiting in its click.
    QTimer::singleShot(0, [drive] {
        D* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            return dialog != nullptr && dialog->isVisible();
        });
        // A dialog of another type would keep the caller blocked, so it is closed and the test
        // fails instead of hanging.
        if (!shown) {
            ADD_FAILURE() << "no modal dialog";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        // Clicks are aimed at positions computed from widget sizes, so they wait until the layout
        // has stopped moving.
        EXPECT_TRUE(WaitForStableSizes({dialog}));
        drive(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The expected boxes are written as plain lists, so the order of these fields matters: minimum
// then maximum, for X, Y and Z.
struct Box {
    double minX, maxX, minY, maxY, minZ, maxZ;
};

// Reads the solid itself, which doesn't include the steps still waiting in the preview transform.
Box Extents(CStlPart& part)
{
    const C3DBox b = part.solid.GetExtents();
    return {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ};
}

void ExpectBox(const Box& got, const Box& want, const char* what)
{
    EXPECT_NEAR(got.minX, want.minX, kTol) << what;
    EXPECT_NEAR(got.maxX, want.maxX, kTol) << what;
    EXPECT_NEAR(got.minY, want.minY, kTol) << what;
    EXPECT_NEAR(got.maxY, want.maxY, kTol) << what;
    EXPECT_NEAR(got.minZ, want.minZ, kTol) << what;
    EXPECT_NEAR(got.maxZ, want.maxZ, kTol) << what;
}

bool IsIdentity(const CTransform3D& t)
{
    // Three rows of four columns: the first three must form the unit matrix. The fourth holds the
    // shift and must be zero, since r and c never match there.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(t.m[r][c] - (r == c ? 1.0 : 0.0)) > 1e-12)
                return false;
    return true;
}

class StlPlacementDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = true;
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        TestReporter().chosenFile.clear();
        dialog = std::make_unique<CDialStlPart>();
        ASSERT_TRUE(ShowSettled(*dialog, {1400, 900}, dialog->Preview2D()));
    }
    void TearDown() override { C3DPreviewWnd::Disable3DSwitch() = false; }
    void ImportCube()
    {
        // Set before the trigger, since the import asks for the file while it runs.
        TestReporter().chosenFile = (TestDataFolder() / "mesh" / "cube10.stl").string();
        auto* action = dialog->findChild<QAction*>(QStringLiteral("cmd34385"));
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_EQ(dialog->Part().solid.triangles.GetSize(), 12);
    }
    std::unique_ptr<CDialStlPart> dialog;
};

}  // namespace

TEST_F(StlPlacementDialogs, ButtonsWaitForASolid)
{
    // Both the rotate button 2414 and the move button 2415 are tied to the solid.
    for (int id : {2414, 2415})
        EXPECT_FALSE(Control(*dialog, id)->isEnabled()) << id;
    ImportCube();
    for (int id : {2414, 2415})
        EXPECT_TRUE(Control(*dialog, id)->isEnabled()) << id;
}

TEST_F(StlPlacementDialogs, MoveStepsTheSolidOnOkOnly)
{
    ImportCube();
    CStlPart& part = dialog->Part();
    const Box start = Extents(part);
    // Button 2453 moves by 15 steps, so a step of 2 gives 30. It goes towards plus X but towards
    // minus Y. The last case ends with Cancel and so expects no shift of the solid.
    const struct {
        const char* name;
        int radio;
        int okOrCancel;
        double dx, dy;
    } cases[] = {
        {">>> step 2 along X, OK", 2447, 1, 30.0, 0.0},
        {">>> step 2 along Y, OK", 2446, 1, 0.0, -30.0},
        {">>> step 2 along X, Cancel", 2447, 2, 0.0, 0.0},
    };
    // The cases build on each other: the second starts from the box the first one left behind.
    Box before = start;
    for (const auto& c : cases) {
        OnNextModal<CDialStlMove>([this, &c, &part, before](CDialStlMove& move) {
            EXPECT_EQ(Control<QLabel>(move, 1643)->text(), "mm") << c.name;
            // It starts on a 1 mm step and the first radio button.
            EXPECT_NEAR(Control<CEditLengthPositive>(move, 2325)->GetValue(), 1.0, kTol) << c.name;
            EXPECT_TRUE(Control<QRadioButton>(move, 2446)->isChecked()) << c.name;
            // The axis and the step size must be set first; the step button applies them at once
            // to the preview.
            Click(move, c.radio);
            Retype(Control<CEditLengthPositive>(move, 2325), "2");
            Click(move, 2453);
            // Only the preview moved so far.
            ExpectBox(Extents(part), before, c.name);
            // Transforming the origin leaves just the shift of the preview, without any turn.
            C3DPoint origin(0, 0, 0);
            dialog->PreviewTransform().TransformPoint(origin);
            // Compared by axis and not by c.dx, because the preview moves by 30 in the Cancel case
            // too, where c.dx is 0.
            EXPECT_NEAR(origin.x, c.radio == 2447 ? 30.0 : 0.0, kTol) << c.name;
            EXPECT_NEAR(origin.y, c.radio == 2446 ? -30.0 : 0.0, kTol) << c.name;
            Click(move, c.okOrCancel);
        });
        // Returns once the driver has closed the move dialog, so the solid can be measured right
        // after it.
        Click(*dialog, 2415);
        ASSERT_FALSE(QApplication::activeModalWidget()) << c.name;
        const Box after = Extents(part);
        ExpectBox(
            after,
            {before.minX + c.dx, before.maxX + c.dx, before.minY + c.dy, before.maxY + c.dy, before.minZ, before.maxZ},
            c.name);
        // The preview must be back at the start after OK as well as Cancel. A shift that stayed
        // after OK would show on top of the one now in the solid.
        EXPECT_TRUE(IsIdentity(dialog->PreviewTransform())) << c.name;
        before = after;
    }
}

TEST_F(StlPlacementDialogs, StepZeroDoesNothing)
{
    ImportCube();
    CStlPart& part = dialog->Part();
    const Box start = Extents(part);
    OnNextModal<CDialStlMove>([this](CDialStlMove& move) {
        Click(move, 2447);
        Retype(Control<CEditLengthPositive>(move, 2325), "0");
        // All six step buttons are pressed, since each multiplies the same zero step, and OK then
        // has nothing to put on the solid.
        for (int id : {2448, 2449, 2450, 2451, 2452, 2453})
            Click(move, id);
        EXPECT_TRUE(IsIdentity(dialog->PreviewTransform()));
        Click(move, 1);
    });
    Click(*dialog, 2415);
    ExpectBox(Extents(part), start, "step 0");
}

TEST_F(StlPlacementDialogs, RotateBackThenForwardLeavesTheSolid)
{
    ImportCube();
    CStlPart& part = dialog->Part();
    const Box start = Extents(part);
    // The same round trip for each of the two axes, X first.
    for (int radio : {2444, 2445}) {
        OnNextModal<CDialStlRotate>([this, radio](CDialStlRotate& rotate) {
            EXPECT_EQ(Control<QLineEdit>(rotate, 1360)->text(), "0.50");
            Click(rotate, radio);
            Retype(Control<CEditRealPositive>(rotate, 1360), "10");
            Click(rotate, 1359);
            // Checked halfway so that two clicks that did nothing can't pass as a turn and its
            // reversal.
            EXPECT_FALSE(IsIdentity(dialog->PreviewTransform())) << radio;
            Click(rotate, 1361);
            EXPECT_TRUE(IsIdentity(dialog->PreviewTransform())) << radio;
            Click(rotate, 1);
        });
        Click(*dialog, 2414);
        ASSERT_FALSE(QApplication::activeModalWidget()) << radio;
        ExpectBox(Extents(part), start, radio == 2444 ? "about X" : "about Y");
    }
}

TEST_F(StlPlacementDialogs, RotateTurnsTheSolidOnOk)
{
    ImportCube();
    CStlPart& part = dialog->Part();
    const Box start = Extents(part);
    // A quarter turn of the cube about X maps its box onto itself; 45 degrees widens it in Y and Z.
    OnNextModal<CDialStlRotate>([](CDialStlRotate& rotate) {
        // Button 1363 turns by 15 steps: 15 x 3 = 45 degrees. No radio button is clicked, so the
        // turn is about the axis the dialog starts with, X.
        Retype(Control<CEditRealPositive>(rotate, 1360), "3");
        Click(rotate, 1363);
        Click(rotate, 1);
    });
    Click(*dialog, 2414);
    const Box turned = Extents(part);
    EXPECT_NEAR(turned.maxX - turned.minX, start.maxX - start.minX, kTol);
    // A square of side s turned by 45 degrees is s cos 45 + s sin 45 wide, that is s times the
    // root of 2. A side of 10 becomes about 14.142, while the X size stays.
    EXPECT_NEAR(turned.maxY - turned.minY, (start.maxY - start.minY) * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(turned.maxZ - turned.minZ, (start.maxZ - start.minZ) * std::sqrt(2.0), 1e-4);
    EXPECT_TRUE(IsIdentity(dialog->PreviewTransform()));
}

TEST_F(StlPlacementDialogs, OrthogonalBoxTogglesTheOwner)
{
    ImportCube();
    OnNextModal<CDialStlMove>([this](CDialStlMove& move) {
        auto* box = Control<QCheckBox>(move, 1458);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        ClickBox(move, 1458);
        // The box acts on the owner at once and doesn't wait for OK. The second click takes it
        // back, so the Cancel at the end has nothing to undo.
        EXPECT_TRUE(dialog->IsOrthogonal());
        EXPECT_TRUE(box->isChecked());
        ClickBox(move, 1458);
        EXPECT_FALSE(dialog->IsOrthogonal());
        EXPECT_FALSE(box->isChecked());
        Click(move, 2);
    });
    Click(*dialog, 2415);
}

TEST(StlPlacementDialogWithoutOwner, ShowsButDoesNothing)
{
    // Built without an owner, and shown without blocking, so the clicks can follow directly with
    // no timer.
    CDialStlMove move;
    ASSERT_TRUE(ShowSettled(move));
    EXPECT_EQ(move.Owner(), nullptr);
    Click(move, 2447);
    Retype(Control<CEditLengthPositive>(move, 2325), "2");
    // With no owner there is no preview to move and no flag to toggle. These clicks must pass
    // without touching it, and OK must still close with Accepted.
    Click(move, 2453);
    ClickBox(move, 1458);
    Click(move, 1);
    EXPECT_EQ(move.result(), QDialog::Accepted);
}
