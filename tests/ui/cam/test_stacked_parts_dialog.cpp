// The stacked parts dialogs through their widgets: parts added from a ".pstl"
// and a ".PTW" file, Move up, Apply, Save and Open, the lathe cut dialog with
// its both-sides option for an odd last section count and "Create GCode", the
// formatter's settings dialog, and the question before unsaved work is left.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/model/collection/CQVKCurves.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/settings/IniFilePath.h"

#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/PartDialogFixture.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialCutLathe.h"
#include "ui/cam/CDialGCodeStackedSettings.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "cam/parts3d/LatheCut.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace stacked_test;
using namespace part_dialog_test;

// Drives the stacked parts dialogs through their widgets: each test shows a dialog, types into or
// clicks controls found by number, then checks the stack, the list, the preview curves, the files
// written or the stored settings. No real file chooser or message box is answered by hand.
// TestReporter() holds the next chosen file and the yes or no answer, so both must be set before
// the click that needs them, and it collects the messages shown. The fixture writes the two part
// files that the stack building tests pick.
class StackedPartsDialog : public PartDialogTest {
protected:
    void SetUp() override
    {
        PartDialogTest::SetUp();
        // The two part files the user picks: an STL part of 5 rotations and a
        // TwistRot part saved under a name in capitals.
        stl = TestHome() / "box.pstl";
        twist = TestHome() / "TWIST.PTW";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // part file that could not be written.
        ASSERT_TRUE(MakeStlPart(5)->SaveFile(stl));
        ASSERT_TRUE(MakeTwistRot()->SaveToArchive(twist));
    }
    // The file names matter beyond the path: their stems, "box" and "TWIST", are the names
    // expected in the list after the parts are added.
    fs::path stl, twist;
};

}  // namespace

TEST_F(StackedPartsDialog, BuildsSavesOpensAndCutsAStackThroughItsWidgets)
{
    CDialStackedParts dialog;
    dialog.resize(1000, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(WaitForStableSizes({&dialog}));
    EXPECT_EQ(dialog.windowTitle(), "Stacked Parts management");
    QTreeWidget* list = dialog.List();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(Control(dialog, 2421)->isEnabled()) << "nothing to cut";
    EXPECT_FALSE(dialog.MenuAction(57603)->isEnabled());

    // A ".pstl", then a ".PTW": the list shows the top of the stack first.
    TestReporter().chosenFile = stl.string();
    // The same button adds both kinds of part. The kind follows from the chosen file, and the
    // capitals in ".PTW" check that the extension is matched whatever its case.
    Click(dialog, 1579);
    TestReporter().chosenFile = twist.string();
    Click(dialog, 1579);
    ASSERT_EQ(dialog.Stack().GetSize(), 2);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "TWIST");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "box");
    EXPECT_EQ(dialog.Scene().groups.GetSize(), 2) << "the scene has its groups without 3D too";
    EXPECT_TRUE(dialog.IsModified());

    // Move the STL part up: it becomes the top of the stack.
    ClickTreeRow(list, 1);
    // List rows run against the stack order: row = size - 1 - index. With two parts, row 1 is
    // index 0, the bottom of the stack.
    EXPECT_EQ(dialog.GetSelectedPartIndex(), 0);
    EXPECT_FALSE(Control(dialog, 1584)->isEnabled()) << "the bottom part cannot go down";
    // The selection has to follow the moved part from index 0 to 1, because the fields typed next
    // are applied to whichever part is selected.
    Click(dialog, 1581);
    EXPECT_EQ(dialog.Stack().GetAt(1)->name, "box");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "box");
    EXPECT_EQ(dialog.GetSelectedPartIndex(), 1);

    // Apply the typed fields to the selected part.
    Retype(Control<QLineEdit>(dialog, 1002), "Top box");
    Retype(Control<QLineEdit>(dialog, 2417), "5");
    Retype(Control<QLineEdit>(dialog, 1755), "30");
    Click(dialog, 1026);
    const CStackedPartEntry& top = *dialog.Stack().GetAt(1);
    EXPECT_EQ(top.name, "Top box");
    EXPECT_DOUBLE_EQ(top.dz_mm, 5.0);
    // The field takes degrees and the stack keeps radians: 30 becomes about 0.5236.
    EXPECT_NEAR(top.angle, 30.0 * 0.017453292519943295, 1e-12);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Top box");

    // Save: no file name yet, so the save dialog asks.
    const fs::path saved = TestHome() / "stack.spt";
    // Saving has its own answer, chosenSaveFile. The chosenFile left from adding the parts plays
    // no role here.
    TestReporter().chosenSaveFile = saved.string();
    dialog.MenuAction(57603)->trigger();
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_FALSE(dialog.IsModified());

    // The lathe: the last part has 5 sections, so both sides cannot go in one step.
    bool answered = false;
    const fs::path nc = TestHome() / "cut.nc";
    // Set up before the click on 2421 that opens the cut dialog. The checks inside run only if
    // that dialog appears, so "answered" is tested afterwards; without it a dialog that never
    // opened would pass unnoticed.
    AnswerDialog<CDialCutLathe>(
        &dialog,
        [&](CDialCutLathe& cut) {
            EXPECT_EQ(cut.windowTitle(), "Cut by Lathe");
            // This rests on the Move up above: it made the STL part, with its 5 sections, the last
            // one in the stack.
            auto* both = Control<QCheckBox>(cut, 1031);
            EXPECT_FALSE(both->isEnabled());
            EXPECT_FALSE(both->isChecked());
            EXPECT_FALSE(Control(cut, 1141)->isEnabled());
            EXPECT_GT(cut.PreviewCurves().GetSize(), 2);
            // Replaces the stack's save path before 2336 asks where to write the GCode; otherwise
            // the answer would still be stack.spt.
            TestReporter().chosenSaveFile = nc.string();
            Click(cut, 2336);
            Click(cut, 1);
        },
        answered);
    Click(dialog, 2421);
    EXPECT_TRUE(answered);
    ASSERT_TRUE(fs::exists(nc));
    EXPECT_NE(ReadBytes(nc).find("G94"), std::string::npos);
    EXPECT_TRUE(fs::exists(TestHome() / "Preview.stl"));

    // Open the saved stack into a fresh dialog.
    CDialStackedParts other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    TestReporter().chosenFile = saved.string();
    other.MenuAction(57601)->trigger();
    // The second dialog shares no stack with the first, so the renamed part and the count can only
    // have come from the file.
    ASSERT_EQ(other.Stack().GetSize(), 2);
    EXPECT_EQ(other.Stack().GetAt(1)->name, "Top box");
    EXPECT_EQ(other.List()->topLevelItemCount(), 2);
    EXPECT_EQ(other.FileName(), saved);
    EXPECT_FALSE(other.IsModified());
    // Nothing is modified after opening, so this close needs no answer about unsaved work.
    other.reject();

    // Cancel after an edit asks first; No keeps the dialog.
    Click(dialog, 1026);
    // Drops earlier messages so that the count of 1 below stands for the closing question alone.
    TestReporter().messages.clear();
    TestReporter().answer = false;
    Click(dialog, 2);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64773);
    EXPECT_TRUE(dialog.isVisible());
    TestReporter().answer = true;
    Click(dialog, 2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(StackedPartsDialog, WrongPartFileTypeIsRefusedAndNothingChanges)
{
    CDialStackedParts dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const fs::path other = TestHome() / "drawing.vk1";
    // One file serves two refusals: its extension is wrong for a part, and its content does not
    // read as a stack.
    WriteBytes(other, "not a part");
    TestReporter().chosenFile = other.string();
    Click(dialog, 1579);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, CDialStackedParts::kWrongFileType);
    EXPECT_EQ(dialog.Stack().GetSize(), 0);
    EXPECT_FALSE(dialog.IsModified());
    // A stack file that does not read leaves the stack and says why.
    TestReporter().chosenFile = stl.string();
    // Adds a valid part first, so that the failed Open has something it could wrongly discard.
    Click(dialog, 1579);
    TestReporter().messages.clear();
    TestReporter().chosenFile = other.string();
    dialog.MenuAction(57601)->trigger();
    EXPECT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(dialog.Stack().GetSize(), 1);
    // The failed Open must not take over the path either, or a later save would go to the file
    // that was refused.
    EXPECT_TRUE(dialog.FileName().empty());
}

TEST_F(StackedPartsDialog, FormatterSettingsKeepTheirMachineSection)
{
    CDialGCodeStackedSettings dialog(StackedMachine::Table);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.windowTitle().endsWith("Table type"));
    auto* threeAxes = Control<QCheckBox>(dialog, 1141);
    ASSERT_TRUE(threeAxes->isChecked());
    EXPECT_FALSE(Control(dialog, 1764)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(dialog, 1764)->currentText(), "X") << "linked carriages show the left names";
    // Unchecking three axes unlinks the carriages, which frees the name field that was locked to
    // the left one.
    Click(dialog, 1141);
    EXPECT_TRUE(Control(dialog, 1764)->isEnabled());
    Click(dialog, 1649);
    Click(dialog, 1650);
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1649)->isChecked()) << "the two blank options exclude each other";
    // Zero lies below the permitted speed, so kStackedMinRpm is what gets stored rather than the
    // typed value.
    Retype(Control<QLineEdit>(dialog, 1189), "0");
    Click(dialog, 1);
    // A new settings object starts without the dialog's values, so what it holds after
    // LoadSettings was really written by OK.
    CDialGCodeStacked stored(StackedMachine::Table);
    stored.LoadSettings();
    EXPECT_EQ(stored.Modo3Assi, 0);
    EXPECT_EQ(stored.AddSpazioDopoG, 1);
    EXPECT_DOUBLE_EQ(stored.VelocitaRotRpM, kStackedMinRpm);
    // Three axes was switched off for the table only. A section shared by both machines would give
    // 0 here.
    CDialGCodeStacked lathe(StackedMachine::Lathe);
    lathe.LoadSettings();
    EXPECT_EQ(lathe.Modo3Assi, 1) << "the lathe keeps its own";
}

namespace {

// Keeps the order of the collection, so an index into the result tells which matching curve was
// drawn first. The pointers are borrowed from the collection and must not be used after the
// preview is rebuilt; the test therefore filters again after switching the display.
std::vector<const CCurve*> CurvesWhere(const CQVKCurves& curves, const std::function<bool(const CCurve&)>& keep)
{
    std::vector<const CCurve*> out;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (keep(*curves.GetAt(i)))
            out.push_back(curves.GetAt(i));
    return out;
}

}  // namespace

TEST_F(StackedPartsDialog, CutPreviewFillsTheStackAndTheSectionsAndDrawsTheHomeLegs)
{
    CStackedParts stack;
    MakeTwoPartStack(stack);
    // Both home points are set before the dialog is built on this stack, and all four coordinates
    // differ so that a swapped pair would show.
    stack.lathe.ApplyHomeIn = 1;
    stack.lathe.XHomeInMM = -50.0;
    stack.lathe.YHomeInMM = -40.0;
    stack.lathe.ApplyHomeOut = 1;
    stack.lathe.XHomeOutMM = 120.0;
    stack.lathe.YHomeOutMM = -30.0;
    CDialCutLathe cut(stack, StackedMachine::Lathe);
    cut.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cut));
    const CQVKCurves& preview = cut.PreviewCurves();
    const auto regions = CurvesWhere(preview, [](const CCurve& c) { return c.GetKind() == CurveKind::Region; });
    ASSERT_EQ(regions.size(), 2u + static_cast<std::size_t>(stack.GetSize()))
        << "the side view, the box and the first section of each part";
    EXPECT_EQ(GetFillColor(*regions[0]), kStackedSideViewColour);
    EXPECT_EQ(GetFillColor(*regions[1]), kStackedBoxColour);
    for (const CCurve* r : regions)
        EXPECT_EQ(GetFillTransparency(*r), kStackedPreviewFillTransparency);
    // The side view turned onto the lathe: (x, y) -> (y + Xoff, -x + Yoff).
    const CRect2D side = stack.GetSideViewRect();
    // The turn swaps the sides of the rectangle. With zero offsets, x 0..100 and y 10..30 become x
    // 10..30 and y -100..0, so left comes from bottom and the new bottom from minus right.
    const CRect2D drawn = const_cast<CCurve*>(regions[0])->GetExtents();
    EXPECT_NEAR(drawn.left, side.bottom + stack.lathe.XOffsetMM, 1e-9);
    EXPECT_NEAR(drawn.right, side.top + stack.lathe.XOffsetMM, 1e-9);
    EXPECT_NEAR(drawn.bottom, -side.right + stack.lathe.YOffsetMM, 1e-9);
    // The table mirrors it instead: (x, y) -> (-x + Xoff, y + Yoff).
    {
        // Two different offsets show which axis each one moves. A side view of x 0..100 and y
        // 10..30 lands on x -93..7 and y 13..33.
        stack.table.XOffsetMM = 7.0;
        stack.table.YOffsetMM = 3.0;
        CDialCutTable table(stack);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        const CCurve* onTable = table.PreviewCurves().GetAt(0);
        ASSERT_EQ(onTable->GetKind(), CurveKind::Region);
        const CRect2D mirrored = const_cast<CCurve*>(onTable)->GetExtents();
        EXPECT_NEAR(mirrored.left, -side.right + 7.0, 1e-9);
        EXPECT_NEAR(mirrored.right, -side.left + 7.0, 1e-9);
        EXPECT_NEAR(mirrored.bottom, side.bottom + 3.0, 1e-9);
        EXPECT_NEAR(mirrored.top, side.top + 3.0, 1e-9);
        Click(table, 1);
    }
    // Two legs at each end, each a line of the leg colour and a thick copy.
    const auto legs = CurvesWhere(
        preview, [](const CCurve& c) { return c.GetKind() == CurveKind::Line && c.color == kStackedHomeLegColour; });
    // Drawing order is relied on here: legs[0] and legs[1] lead in, legs[2] and legs[3] lead out.
    // The path must therefore start at the home-in point and end at the home-out point.
    ASSERT_EQ(legs.size(), 4u);
    CPoint2D start;
    ASSERT_TRUE(const_cast<CCurve*>(legs[0])->GetEndPoint(0, start));
    EXPECT_DOUBLE_EQ(start.x, -50.0);
    EXPECT_DOUBLE_EQ(start.y, -40.0);
    CPoint2D end;
    ASSERT_TRUE(const_cast<CCurve*>(legs[3])->GetEndPoint(1, end));
    EXPECT_DOUBLE_EQ(end.x, 120.0);
    EXPECT_DOUBLE_EQ(end.y, -30.0);
    // Colour alone would not do: the pen width sets the thick copies apart from other lines in the
    // wire colour.
    const auto thick = CurvesWhere(preview, [](const CCurve& c) {
        return c.GetKind() == CurveKind::Line && c.color == kStackedWireColour &&
               c.GetCutAttributes().penWidth == kStackedThickPen;
    });
    EXPECT_EQ(thick.size(), 4u);

    // The whole path instead: no section fills and no legs of their own.
    Click(cut, 1144);
    // The two regions left are the side view and the box; the fills for the sections of the parts
    // are gone.
    EXPECT_EQ(CurvesWhere(preview, [](const CCurve& c) { return c.GetKind() == CurveKind::Region; }).size(), 2u);
    EXPECT_TRUE(CurvesWhere(preview, [](const CCurve& c) {
                    return c.GetKind() == CurveKind::Line && c.color == kStackedHomeLegColour;
                }).empty());
    Click(cut, 1);
}

TEST_F(StackedPartsDialog, PreviewSettingsAxisOffsetComesBackIntoTheCutDialog)
{
    for (const StackedMachine machine : {StackedMachine::Lathe, StackedMachine::Table}) {
        const bool lathe = machine == StackedMachine::Lathe;
        SCOPED_TRACE(lathe ? "lathe" : "table");
        CStackedParts stack;
        MakeTwoPartStack(stack);
        CDialCutLathe cut(stack, machine);
        cut.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cut));
        // The axis, x = 0 in the side view, lands at the Y offset on the lathe and at the X offset
        // on the table, so each machine has its own field to follow.
        const int field = lathe ? 2247 : 2246;
        // A reference, so later reads see what the dialog applies, while "stored" below is a copy
        // taken before anything is typed.
        const StackedCutSettings& s = lathe ? stack.lathe : stack.table;
        const double stored = lathe ? s.YOffsetMM : s.XOffsetMM;
        // Typed but not applied: the field says 12 while the stack keeps its old offset, and the
        // settings dialog must open on the field's value.
        Retype(Control<QLineEdit>(cut, field), "12");
        const auto settings = [&](const QString& typed) {
            bool answered = false;
            AnswerDialog<RotaryPreviewSettingDialog>(
                &cut,
                [&](RotaryPreviewSettingDialog& d) {
                    auto* offset = Control<QLineEdit>(d, 1495);
                    EXPECT_DOUBLE_EQ(offset->text().toDouble(), 12.0) << "opens on the dialog's offset";
                    Retype(offset, typed);
                    Click(d, 1);
                },
                answered);
            Click(cut, 1248);
            EXPECT_TRUE(answered);
        };
        // A change of 0.1 or less changes nothing.
        TestReporter().messages.clear();
        // Sits on the limit: 12 to 12.1 is a change of 0.1, so the field stays at 12 and the next
        // call opens on 12 again.
        settings("12.1");
        EXPECT_TRUE(TestReporter().messages.empty());
        EXPECT_EQ(Control<QLineEdit>(cut, field)->text().toDouble(), 12.0);
        EXPECT_DOUBLE_EQ(lathe ? s.YOffsetMM : s.XOffsetMM, stored) << "nothing applied yet";
        // A larger one is said, taken into the field and applied.
        settings("30");
        // The change is now 18, well over the limit. The count is exact because the messages were
        // cleared in this pass; the lathe pass leaves one behind for the table pass.
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 64807);
        EXPECT_NE(TestReporter().messages[0].text.find(lathe ? "from the Y offset" : "from the X offset"),
                  std::string::npos);
        EXPECT_EQ(Control<QLineEdit>(cut, field)->text().toDouble(), 30.0);
        EXPECT_DOUBLE_EQ(lathe ? s.YOffsetMM : s.XOffsetMM, 30.0);
        // The fallback is 0, so reading 30 proves that the entry was written under the section and
        // key of this machine.
        EXPECT_DOUBLE_EQ(
            IniFilePath().IniReadDouble(lathe ? "CutLathe" : "CutTable", lathe ? "YOffsetMM" : "XOffsetMM", 0.0), 30.0)
            << "Apply stores the values";
        Click(cut, 1);
    }
}
