// The style managers from the drawing window's Format menu and format bar, as
// a user opens them: what OK hands back to the view, what Cancel leaves.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadFormatCombos.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/ProgramStyleTables.h"

#include "app/CMainFrame.h"
#include "platform/base/Folders.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/WidgetInput.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialHatchStylesManager.h"
#include "ui/styles/CDialLinetypesManager.h"
#include "ui/styles/CFormatCombos.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/CDialTextStylesManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// Returns the names sorted, because directory_iterator gives entries in no specified order and two
// listings of the same folder could otherwise compare unequal.
std::vector<std::string> FileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The drawing and its frame are new for each test, but the program's text style table is reached
// through a global accessor and outlives them, so SetUp has to bring it back to a known state.
class StyleManagerMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
        QApplication::processEvents();
        CTextStyleTable& global = GetProgramStyleTables().textStyles;
        // Emptying the table before EnsureStandard leaves Standard as its one style, whatever an
        // earlier test added. The Cancel test counts on this when it expects a size of 1.
        global.RemoveAll();
        global.EnsureStandard();
        m_folder = GetDocumentsFolder() / "TextStyles";
        ASSERT_TRUE(global.SaveFolder(m_folder));
    }
    CViewCad* View() const { return m_child->GetView(); }
    CTextStyleTable& Drawing() const { return *View()->GetDrawing()->GetCurves()->GetTextStyleTable(); }
    void Choose(const char* menuName, int id) { shell_test::ChooseCommand(m_frame, {menuName}, id); }

    CMainFrame m_frame{"Ombrix"};
    // Null until ShowWithNewDrawing fills it in SetUp. View() and Drawing() dereference it
    // unchecked, so they can be used only after that call.
    CChildFrameCad* m_child = nullptr;
    fs::path m_folder;
};

}  // namespace

TEST_F(StyleManagerMenus, TextStylesCancelLeavesTheFolderAndBothListsAsTheyWere)
{
    // The file names and the drawing's style count are taken before the dialog opens and compared
    // again after Cancel.
    const auto files = FileNames(m_folder);
    const int drawingSize = Drawing().GetSize();
    bool answered = false;
    float width = 0, oblique = 0;
    // The answer is set up before Choose, since the dialog runs inside that call and the test gets
    // control back only once it has closed.
    AnswerDialog<CDialTextStylesManager>(
        [&](CDialTextStylesManager& d) {
            bool edited = false;
            // The inner answer must be waiting before button 1001 is clicked: the style dialog
            // opens and closes within that click, and edited is checked right after it.
            AnswerDialog<CDialTextStyle>(
                [](CDialTextStyle& s) {
                    Retype(s.NameEdit(), "Narrow");
                    // Both entries lie outside the accepted range, so the stored values show the
                    // limits: a width of 0.05 becomes 0.1, and an oblique angle of 75 degrees
                    // becomes 60, kept in radians as about 1.0472.
                    Retype(s.WidthEdit(), "0.05");
                    Retype(s.ObliqueEdit(), "75");
                    ClickButtonBox(s, QDialogButtonBox::Ok);
                },
                edited);
            QTest::mouseClick(d.Button(1001), Qt::LeftButton);
            ASSERT_TRUE(edited);
            // The new style is already in the program's table while the manager is still open, so
            // Cancel has a real change to take back.
            const CTextStyle* narrow = GetProgramStyleTables().textStyles.FindByName("Narrow");
            ASSERT_NE(narrow, nullptr);
            width = narrow->widthFactor;
            oblique = narrow->obliqueAngle;
            // Standard is selected again before each click on 1005, so both copies come from it.
            // The first pass writes Standard_1.tst and the second Standard_2.tst, on disk before
            // the manager is answered.
            for (int i = 0; i < 2; ++i) {
                ClickItem(d.GlobalList(), "Standard");
                EXPECT_FALSE(d.Button(1004)->isEnabled());
                QTest::mouseClick(d.Button(1005), Qt::LeftButton);
            }
            EXPECT_TRUE(fs::exists(m_folder / "Standard_1.tst"));
            EXPECT_TRUE(fs::exists(m_folder / "Standard_2.tst"));
            ClickItem(d.DrawingList(), "Standard");
            QTest::mouseClick(d.Button(1007), Qt::LeftButton);
            ClickButtonBox(d, QDialogButtonBox::Cancel);
        },
        answered);
    Choose("CadMenu_Format", 33833);
    EXPECT_TRUE(answered);
    EXPECT_NEAR(width, 0.1, 1e-6);
    EXPECT_NEAR(oblique, 60 * 0.017453292519943295, 1e-6);
    EXPECT_EQ(FileNames(m_folder), files);
    // Only the Standard of SetUp remains: Narrow and both copies are gone from the table, as their
    // files are from the folder.
    EXPECT_EQ(GetProgramStyleTables().textStyles.GetSize(), 1);
    EXPECT_EQ(Drawing().GetSize(), drawingSize);
}

TEST_F(StyleManagerMenus, TextStylesOkMakesTheChosenStyleCurrent)
{
    CTextStyle notes;
    notes.name = "Notes";
    // Added before the menu command, so that the manager finds the style in the drawing's list
    // when it opens.
    Drawing().Add(notes);
    bool answered = false;
    AnswerDialog<CDialTextStylesManager>(
        [](CDialTextStylesManager& d) {
            ClickItem(d.DrawingList(), "Notes");
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    Choose("CadMenu_Format", 33833);
    EXPECT_TRUE(answered);
    EXPECT_EQ(View()->ScreenContext().currentTextStyleName, "Notes");
    EXPECT_TRUE(m_child->GetDocument()->IsModified());
}

TEST_F(StyleManagerMenus, LinetypesOkHandsTheScalesAndThePatternToTheView)
{
    CLinePattern dashed("Dashed");
    dashed.SetFromDefinition("4,-2");
    CQVKCurves& curves = *View()->GetDrawing()->GetCurves();
    // The index is kept because the view records its current line pattern by position in the
    // table, whereas the text style is recorded by name.
    const int at = curves.GetLinePatternTable()->Add(dashed);
    bool answered = false;
    AnswerDialog<CDialLinetypesManager>(
        [](CDialLinetypesManager& d) {
            // The global scale loses its sign, -2 becoming 2.0, and the object scale is raised
            // from 0.00005 to 0.0001. The first ends up in the drawing's curves, the second in the
            // view's screen context.
            Retype(d.GlobalScaleEdit(), "-2");
            Retype(d.ObjectScaleEdit(), "0.00005");
            ClickItem(d.DrawingList(), "Dashed");
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    Choose("CadMenu_Format", 33570);
    EXPECT_TRUE(answered);
    EXPECT_DOUBLE_EQ(curves.globalPatternScale, 2.0);
    EXPECT_NEAR(View()->ScreenContext().currentPatternScale, 0.0001, 1e-9);
    EXPECT_EQ(View()->ScreenContext().currentLinePattern, at);
}

TEST_F(StyleManagerMenus, HatchStylesFromTheFormatBarSetTheCurrentStyleAngleAndScale)
{
    CQVKCurves& curves = *View()->GetDrawing()->GetCurves();
    CHatchStyleTable& drawing = *curves.GetHatchStyleTable();
    // Starting from an empty table puts Brick at index 0 and Sand at 1, the index expected as the
    // current hatch style at the end.
    drawing.RemoveAll();
    for (const char* name : {"Brick", "Sand"}) {
        CHatchStyle s;
        s.name = name;
        drawing.Add(s);
    }
    View()->FillFormatCombos();
    QComboBox* box = m_frame.FormatCombos()->Combo(format_combo::kHatchStyle);
    ASSERT_NE(box, nullptr);
    const int more = box->findData(format_combo::kMoreLinetypes);
    // At least one row must stand above the entry that opens the manager, because the test steps
    // down onto it from there.
    ASSERT_GE(more, 1);
    bool answered = false;
    AnswerDialog<CDialHatchStylesManager>(
        [](CDialHatchStylesManager& d) {
            Retype(d.AngleEdit(), "30");
            Retype(d.ScaleEdit(), "2.5");
            ClickItem(d.DrawingList(), "Sand");
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    {
        // With signals blocked, moving to the row above does not count as a choice. The blocker
        // ends with this scope, so the Down key that follows is noticed and opens the manager.
        const QSignalBlocker block(box);
        box->setCurrentIndex(more - 1);
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(answered);
    EXPECT_EQ(View()->ScreenContext().currentHatchStyle, 1);
    // The angle is typed in degrees and kept in radians, 30 becoming about 0.5236.
    EXPECT_NEAR(View()->ScreenContext().currentHatchAngle, 30 * 0.017453292519943295, 1e-12);
    EXPECT_DOUBLE_EQ(View()->ScreenContext().currentHatchScale, 2.5);
}
