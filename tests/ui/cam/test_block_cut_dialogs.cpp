// The Grid and Laminated cut dialogs and the two picture questions through
// their widgets: typed values, clicks and keys as the user gives them.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/LaminatedCutLogic.h"
#include "core/model/drawing/CCadDrawing.h"
#include "tests/cam/hotwire/HotwireFixtures.h"

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialGridCut.h"
#include "ui/cam/CDialLaminatedCut.h"
#include "ui/cam/PictureDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the grid and laminated cut dialogs and two picture questions by control number with
// simulated clicks and keys, then checks their labels, enabled states, results and stored
// settings. The dialogs share the global options, the unit of measure, the settings file and the
// test reporter, so the fixture resets the options, unit code, messages and answers before a test.
// With the answer reset to false, a question gets No until a test sets it to true. Values that a
// dialog reads on opening are set before it is shown, and controls are touched after that.
class BlockCutDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
        std::filesystem::create_directories(GetDataFolder());
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
    }
    void TearDown() override { GetOptions() = COpzioni(); }
    template <class D>
    static void Show(D& d)
    {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
};

using dialog_test::Control;
using dialog_test::Type;

// The assertion leaves this helper alone, not the calling test, so after a missing button the test
// goes on and its later checks run without that click.
void Click(QWidget& dialog, int id)
{
    auto* w = Control<QAbstractButton>(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    // A check box takes clicks on its box and text only, at its left.
    const bool box = qobject_cast<QCheckBox*>(w) != nullptr;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, box ? QPoint(8, w->height() / 2) : w->rect().center());
}

// A missing control returns false but also records a failure, so a check that expects a disabled
// control cannot pass because the number is wrong.
bool Enabled(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    EXPECT_NE(w, nullptr) << id;
    return w != nullptr && w->isEnabled();
}

}  // namespace

TEST_F(BlockCutDialogs, GridOpensWithItsPathGrowsASmallBlockAndAsksFromTheButton)
{
    // The width has to be in the settings file before the dialog is built. 20 mm is less than one
    // 22 mm cell, which forces the block to grow on opening.
    IniFilePath().IniWriteDouble("GridCut", "XSizeMM", 20);
    // Starts at 1 so that both changes can be seen: 0 while the dialog exists, and 1 again once
    // the inner scope has destroyed it.
    GetOptions().MOSTRA_INDICE_VERTICI = 1;
    {
        CDialGridCut d;
        AddSquareWithLeads(d.Logic().PartDrawing(), d.Logic().PartPath());
        EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 0);
        Show(d);
        // Cells of 22 x 20: the grid is 44 x 40, the block grew to 45 without a question.
        EXPECT_EQ(Control<QLineEdit>(d, 2262)->text(), "45.00");
        // Two cells each way: 2 x 22 = 44 and 2 x 20 = 40.
        EXPECT_EQ(Control<QLabel>(d, 1169)->text(), "44 mm");
        EXPECT_EQ(Control<QLabel>(d, 1168)->text(), "40 mm");
        EXPECT_TRUE(TestReporter().messages.empty());
        for (int id : {2258, 1917, 1918, 1919})
            EXPECT_TRUE(Enabled(d, id)) << id;

        // Three columns need 3 x 22 = 66 mm, more than the 45 mm block, so this time the button
        // asks before it enlarges. The grid label moves to 66 even when the answer is No.
        Type(d, 1023, "3");
        Click(d, 2250);
        ASSERT_EQ(TestReporter().messages.size(), 1U);
        EXPECT_EQ(TestReporter().messages[0].id, 64697);
        EXPECT_EQ(Control<QLineEdit>(d, 2262)->text(), "45.00") << "No keeps the block";
        EXPECT_EQ(Control<QLabel>(d, 1169)->text(), "66 mm");
        TestReporter().answer = true;
        // The block is still 45 after the No, so the same click asks again. Yes gives the 66 mm
        // grid a block 1 mm wider, as 44 gave 45 on opening.
        Click(d, 2250);
        EXPECT_EQ(Control<QLineEdit>(d, 2262)->text(), "67.00") << "Yes enlarges it";
        EXPECT_EQ(IniFilePath().IniReadInt("GridCut", "XNum", 0), 3);

        // Arrows on the path's polylines follow their box at once.
        Click(d, 1027);
        // Checked without a click on 2250, since the box acts on the preview directly.
        EXPECT_EQ(d.Preview()->showPolylinePoints, 0);
        Click(d, 1027);
        EXPECT_EQ(d.Preview()->showPolylinePoints, 1);

        // Escape is sent to the dialog and to an edit inside it, because a key the edit leaves
        // unhandled travels up to the dialog. Neither these nor Alt+F4 may close it; button 2
        // does.
        QTest::keyClick(&d, Qt::Key_Escape);
        QTest::keyClick(Control(d, 2246), Qt::Key_Escape);
        QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(d.isVisible());
        Click(d, 2);
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 1);
}

TEST_F(BlockCutDialogs, GridWritesTheControllerFileForTheChosenApplication)
{
    CDialGridCut d;
    AddSquareWithLeads(d.Logic().PartDrawing(), d.Logic().PartPath());
    std::string proposed;
    const auto file = TestHome() / "grid.nc";
    // Takes the place of the file chooser and keeps the proposed name. It captures by reference,
    // so both variables must live as long as the dialog may call it.
    d.chooseSaveFile = [&](const std::string& p, const std::string&) {
        proposed = p;
        return file.string();
    };
    Show(d);
    Control<QComboBox>(d, 1916)->setCurrentIndex(2);
    Type(d, 2246, "30");
    Click(d, 1918);
    EXPECT_NE(proposed.find("Untitled.nc"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The default of -1 is no row index, so a key that was never written cannot pass for the
    // chosen row.
    EXPECT_EQ(IniFilePath().IniReadInt("FoamCuttingWizard", "IndController", -1), 2);
    // Button 2250 was not clicked after typing, so the export itself has to read the 30 from the
    // edit.
    EXPECT_EQ(d.Logic().Engine().GetMaterialOriginX(), 30.0);
    Click(d, 2);
}

TEST_F(BlockCutDialogs, LaminatedEnablesItsGroupsAndBuildsThePathOnlyFromTheButton)
{
    CDialLaminatedCut d;
    Show(d);
    EXPECT_FALSE(d.Logic().HasPath()) << "no path on opening";
    for (int id : {2258, 1917, 1918, 1919})
        EXPECT_FALSE(Enabled(d, id)) << id;
    // The block and the axes are shown.
    EXPECT_EQ(d.Logic().Preview().GetCurves()->GetSize(), 3);

    struct Case {
        int click;
        std::vector<std::pair<int, bool>> enabled;
    };
    // The clicks add up: each row starts from the state the rows before it left, and 0 checks the
    // opening state without a click. The second 1008 shows that 2252 and 2253 come back, because
    // 1009 and 1010 kept their state while disabled.
    const Case cases[] = {
        {0, {{2245, true}, {1009, true}, {1010, true}, {2250, true}, {2255, true}, {2252, false}, {2253, false}}},
        {1141, {{2245, false}}},
        {1009, {{2252, true}, {2253, false}}},
        {1010, {{2253, true}}},
        {1008, {{1009, false}, {1010, false}, {2250, false}, {2252, false}, {2253, false}, {2255, false}}},
        {1008, {{2252, true}, {2253, true}}},
        {1013, {{2259, true}, {2257, false}}},
        {1011, {{1012, false}, {1013, false}, {2256, false}, {2257, false}, {2259, false}, {2261, false}}},
    };
    for (const Case& c : cases) {
        if (c.click != 0)
            Click(d, c.click);
        for (auto [id, on] : c.enabled)
            EXPECT_EQ(Enabled(d, id), on) << "after " << c.click << ": " << id;
    }
    // These five were clicked once in the table and get their second click here, while 1008
    // already had two. The path size below depends on the resulting state, so a click added to the
    // table may need its counterpart here.
    Click(d, 1011);
    Click(d, 1141);
    Click(d, 1009);
    Click(d, 1010);
    Click(d, 1013);
    Click(d, 2364);
    EXPECT_EQ(d.Logic().Engine().GetPath().GetSize(), 41) << "7 sheets across, 8 standing, moves";
    for (int id : {2258, 1917, 1918, 1919})
        EXPECT_TRUE(Enabled(d, id)) << id;
    EXPECT_EQ(IniFilePath().IniReadInt("LaminatedCut", "VertApply", -1), 1);

    // With both groups switched off the build has nothing to lay out, so the earlier path must go
    // and the buttons that need one are disabled again.
    Click(d, 1008);
    Click(d, 1011);
    Click(d, 2364);
    EXPECT_FALSE(d.Logic().HasPath());
    for (int id : {2258, 1917, 1918, 1919})
        EXPECT_FALSE(Enabled(d, id)) << id;
    // Thicknesses below half a millimetre are corrected when read.
    Click(d, 1008);
    Type(d, 2250, "0.1");
    Click(d, 2364);
    EXPECT_EQ(Control<QLineEdit>(d, 2250)->text(), "0.50");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    Click(d, 2);
}

TEST_F(BlockCutDialogs, PictureQuestionAnswersByItsButtonsOnly)
{
    CQVKCurves curves;
    AddSquare(curves, 0, 0, 10);
    struct Case {
        int button;
        int answer;
        bool accepted;
    };
    // The answer number is neither the button number nor tied to acceptance: button 1 gives 2 and
    // accepts, button 4 gives 1 and rejects.
    for (const Case& c : {Case{1, 2, true}, Case{2, 0, false}, Case{3, 3, true}, Case{4, 1, false}}) {
        CDialPictureQuestion d(&curves);
        d.caption = "Open contour";
        d.question = "The contour in the 2D Preview is opened.";
        Show(d);
        EXPECT_EQ(d.windowTitle(), "Open contour");
        EXPECT_EQ(Control<QLabel>(d, 2240)->text(), "The contour in the 2D Preview is opened.");
        QTest::keyClick(&d, Qt::Key_Escape);
        QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        // A direct close() is refused as well, so code that wants the dialog gone has to go
        // through one of its buttons.
        d.close();
        EXPECT_TRUE(d.isVisible()) << "Escape and Alt+F4 do nothing";
        Click(d, c.button);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.answer, c.answer) << c.button;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.button;
    }
    CDialPictureQuestion d(&curves);
    // Set before showing, since it decides whether buttons 3 and 4 appear.
    d.nextCasesAllowed = 0;
    Show(d);
    for (int id : {1, 2, 2263, 9})
        EXPECT_TRUE(Control(d, id)->isVisible()) << id;
    for (int id : {3, 4})
        EXPECT_FALSE(Control(d, id)->isVisible()) << id;
    // The picture is a copy: the caller's later changes do not reach it.
    curves.RemoveAllCurves();
    EXPECT_EQ(d.Drawing().GetCurves()->GetSize(), 1);
    Click(d, 2);
}

TEST_F(BlockCutDialogs, UnresolvedGeometryShowsThePrecisionOnlyForApplyChoices)
{
    CQVKCurves curves;
    AddSquare(curves, 0, 0, 10);
    CDialUnresolvedGeometry d(&curves);
    d.choice = 2;
    d.precision = 3;
    Show(d);
    auto* choices = Control<QComboBox>(d, 2477);
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(Control<QComboBox>(d, 2478)->currentIndex(), 3);
    // The first row selects the choice that is already current, so no change is signalled and it
    // checks the state set on opening. The last row leaves choice 3 selected, which is the value
    // expected after accepting.
    for (auto [choice, shown] : {std::pair{2, true}, {0, false}, {1, false}, {3, true}}) {
        choices->setCurrentIndex(choice);
        EXPECT_EQ(Control(d, 2478)->isVisible(), shown) << choice;
        EXPECT_EQ(Control(d, 2015)->isVisible(), shown) << choice;
    }
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    Control<QComboBox>(d, 2478)->setCurrentIndex(4);
    Click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.choice, 3);
    EXPECT_EQ(d.precision, 4);
}
