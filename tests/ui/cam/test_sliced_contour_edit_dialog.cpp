// "Edit Contours of the selected Part" of the tapered cutting dialog through
// its widgets: the selected part's sides go out through the curve-editing
// port (the test's hook stands in for the drawing program), the edited
// regions come back as the part's sides, and results that add or delete a
// region are refused with the part unchanged.

// The model's headers first: one of their members is named like a Qt keyword
// macro.
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "tests/cam/parts3d/SlicedBoxPart.h"
#include "tests/core/model/EntityShapes.h"

#include "tests/support/PartDialogFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialStlPartSliceTapered.h"
#include "ui/cam/CadCurvesEditPort.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace part_dialog_test;

// Square regions of the given sides centred on the origin.
void AddSquares(CQVKCurves& list, std::initializer_list<double> sides)
{
    for (double s : sides) {
        auto polyline = entity_test::Square(-s / 2.0, -s / 2.0, s);
        ASSERT_EQ(MakeRegion(*list.AddNewCurve(nullptr), *polyline, true, false, false), 1);
    }
}

bool PreviewHoldsWidth(CQVKCurves& preview, double width)
{
    for (int i = 0; i < preview.GetSize(); ++i)
        if (std::abs(preview.GetAt(i)->GetExtents().Width() - width) < 1e-9)
            return true;
    return false;
}

class SlicedContourEdit : public PartDialogTest {
protected:
    void TearDown() override
    {
        EditCurvesInCadPort() = EditCurvesInCad();
        PartDialogTest::TearDown();
    }
};

}  // namespace

TEST_F(SlicedContourEdit, EditedRegionsBecomeThePartsSidesAndOtherResultsAreRefused)
{
    CPartStlSlice part;
    slice_test::MakeSlicedBox(part);
    CDialStlPartSliceTapered dialog(part);
    dialog.resize(1200, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.ItemCount(), 3);
    // The second part, by the keyboard from the first.
    dialog.Tree()->setFocus();
    QTest::keyClick(dialog.Tree(), Qt::Key_Down);
    ASSERT_EQ(dialog.SelectedKey()->slice, 1);
    CTaperedPart& tapered = *part.slices[1].Outlines().taperedParts.GetAt(0);
    const double area0 = GetArea(tapered.GetStoredSide(0));

    // What the drawing program gets and gives back.
    std::vector<int> handedOver;
    std::function<void(CQVKCurves&)> draw;
    QWidget* behind = nullptr;
    EditCurvesInCadPort() = [&](QWidget* window, CQVKCurves& curves) {
        behind = window;
        handedOver.push_back(curves.GetSize());
        for (int i = 0; i < curves.GetSize(); ++i)
            EXPECT_EQ(curves.GetAt(i)->GetKind(), CurveKind::Region) << i;
        if (!draw)
            return false;
        draw(curves);
        return true;
    };

    // The program closed without handing anything back: nothing changes.
    Click(dialog, CDialStlPartSliceTapered::kEditContours);
    EXPECT_EQ(behind, &dialog);
    EXPECT_DOUBLE_EQ(GetArea(tapered.GetStoredSide(0)), area0);
    EXPECT_TRUE(TestReporter().messages.empty());

    // A region deleted: refused, the part and the modified flag as they were.
    draw = [](CQVKCurves& curves) { curves.RemoveCurveAt(1); };
    Click(dialog, CDialStlPartSliceTapered::kEditContours);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, CDialStlPartSliceTapered::kEditContoursRefused);
    EXPECT_EQ(TestReporter().messages[0].text,
              "Error in Parts editing.\nThe Regions can be modified, but not deleted or added.");
    EXPECT_DOUBLE_EQ(GetArea(tapered.GetStoredSide(0)), area0);
    EXPECT_FALSE(dialog.IsModified());

    // Both regions redrawn larger: they become the sides, and the preview shows them.
    draw = [](CQVKCurves& curves) {
        curves.RemoveAllCurves();
        AddSquares(curves, {50.0, 46.0});
    };
    Click(dialog, CDialStlPartSliceTapered::kEditContours);
    EXPECT_EQ(handedOver, (std::vector<int>{2, 2, 2}));
    EXPECT_NEAR(GetArea(tapered.GetStoredSide(0)), 2500.0, 1e-9);
    EXPECT_NEAR(GetArea(tapered.GetStoredSide(1)), 46.0 * 46.0, 1e-9);
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_TRUE(PreviewHoldsWidth(dialog.Preview2D(), 50.0));
    EXPECT_TRUE(PreviewHoldsWidth(dialog.Preview2D(), 46.0));
    EXPECT_EQ(TestReporter().messages.size(), 1u);

    // Forced untapered: only the first side goes out, one region comes back as both.
    Click(dialog, CDialStlPartSliceTapered::kForceUntapered);
    ASSERT_EQ(part.slices[1].ForceToUntapered, 1);
    CTaperedPart& forced = *part.slices[1].Outlines().taperedParts.GetAt(0);
    draw = [](CQVKCurves& curves) {
        curves.RemoveAllCurves();
        AddSquares(curves, {36.0});
    };
    Click(dialog, CDialStlPartSliceTapered::kEditContours);
    EXPECT_EQ(handedOver.back(), 1);
    EXPECT_NEAR(GetArea(forced.GetStoredSide(0)), 36.0 * 36.0, 1e-9);
    EXPECT_NEAR(GetArea(forced.GetStoredSide(1)), 36.0 * 36.0, 1e-9);

    // The edits live in this dialog only: closing asks first.
    TestReporter().answer = false;
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(TestReporter().messages.back().id, CDialStlPartSliceTapered::kAskClose);
    TestReporter().answer = true;
    dialog.reject();
}
