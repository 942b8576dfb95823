// The placement controls the insert dialogs share, clicked on a dialog of
// their own: which edits each check leaves typed, and the values read back
// as they were written (the angle in radians behind degrees).

#include "ui/dialogs/InsertPlacementControls.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The dialog is declared before the controls because members are built in that order and the
// controls are given its address. They are also destroyed first, while the dialog still exists.
struct PlacementDialog {
    QDialog dialog;
    CInsertPlacementControls controls{&dialog};
    PlacementDialog()
    {
        // The layout is created with the dialog as its parent, so Qt deletes it with the dialog.
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(controls.TakeGroupsRow());
        layout->addWidget(controls.UnitBox());
        dialog.show();
    }
};

// A check box reacts only over its mark and text, and a click without a position goes to the
// middle of the widget. In a wide box that may be empty space, so the click is placed 4 pixels
// from the left edge.
void Click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
}

TEST(InsertPlacementControls, EachCheckLeavesTypedOnlyWhatIsNotGivenOnScreen)
{
    // The first four flags are clicks, not final states. The point check starts on, so clicking it
    // frees the point edits, while a click on one of the other three switches it on.
    struct Case {
        const char* name;
        bool point, scale, uniform, rotation;  // checks clicked on
        bool pointTyped, scaleXTyped, scaleYTyped, angleTyped;
    };
    // The controls start with the point given on screen.
    const Case cases[] = {
        {"as opened", false, false, false, false, false, true, true, true},
        {"point typed", true, false, false, false, true, true, true, true},
        {"uniform", false, false, true, false, false, true, false, true},
        {"scale on screen", false, true, false, false, false, false, false, true},
        {"scale on screen and uniform", false, true, true, false, false, false, false, true},
        {"rotation on screen", true, false, false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own dialog, since clicks toggle and would otherwise add up from case
        // to case.
        PlacementDialog d;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
        CInsertPlacementControls& p = d.controls;
        if (c.point)
            Click(p.PointOnScreen());
        if (c.scale)
            Click(p.ScaleOnScreen());
        // This click comes after the one on the scale check, so the case with both also shows that
        // the uniform check can still be switched while the scale is given on screen.
        if (c.uniform)
            Click(p.UniformCheck());
        if (c.rotation)
            Click(p.RotationOnScreen());
        EXPECT_EQ(p.PointXEdit()->isEnabled(), c.pointTyped);
        EXPECT_EQ(p.PointYEdit()->isEnabled(), c.pointTyped);
        // X is closed only by the scale check, but Y by either the scale or the uniform check, as
        // a uniform scale needs one typed number.
        EXPECT_EQ(p.ScaleXEdit()->isEnabled(), c.scaleXTyped);
        EXPECT_EQ(p.ScaleYEdit()->isEnabled(), c.scaleYTyped);
        EXPECT_EQ(p.AngleEdit()->isEnabled(), c.angleTyped);
        const InsertPlacementValues v = p.Values();
        EXPECT_EQ(v.pointOnScreen, !c.point);
        EXPECT_EQ(v.scaleOnScreen, c.scale);
        EXPECT_EQ(v.uniform, c.uniform);
        EXPECT_EQ(v.rotationOnScreen, c.rotation);
    }
}

TEST(InsertPlacementControls, TypedValuesReadBackWithTheAngleInRadians)
{
    PlacementDialog d;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
    CInsertPlacementControls& p = d.controls;
    InsertPlacementValues v;
    v.pointOnScreen = false;
    v.point = CPoint2D(12.3456, -7.0);
    v.scaleX = 2.5;
    v.scaleY = 0.123456;
    v.angle = 0.0;
    p.SetValues(v);
    // The edits hold rounded text: 12.3456 is shown as 12.346, and that is the value read back
    // below.
    EXPECT_EQ(p.PointXEdit()->text().toStdString(), "12.346");
    EXPECT_EQ(p.ScaleYEdit()->text().toStdString(), "0.12346");
    // 90 typed in the angle edit.
    p.AngleEdit()->setFocus();
    // Selecting the old text first lets the typed 90 replace it instead of joining it.
    p.AngleEdit()->selectAll();
    QTest::keyClicks(p.AngleEdit(), "90");
    const InsertPlacementValues read = p.Values();
    // 90 degrees are 90 * pi / 180 = 1.5707963267948966. The comparison is exact, with no
    // tolerance for rounding.
    EXPECT_EQ(read.angle, 1.5707963267948966);
    EXPECT_DOUBLE_EQ(read.point.x, 12.346);
    EXPECT_DOUBLE_EQ(read.scaleX, 2.5);
    p.SetValues(read);
    EXPECT_EQ(p.AngleEdit()->text().toStdString(), "90.00");
    p.ShowUnit("inch", "25.400000");
    EXPECT_EQ(p.UnitText()->text().toStdString(), "inch");
    EXPECT_EQ(p.UnitFactorText()->text().toStdString(), "25.400000");
    p.ShowUnit({}, {});
    EXPECT_TRUE(p.UnitFactorText()->text().isEmpty());
}

}  // namespace
