// Two entries of the drawing window's menus, chosen as a user chooses them:
// "Clean screen" (the View menu and Ctrl+0) hides the main frame's bars and
// caption and gives them back, and "Apply modified styles to Texts" lays out
// again the texts whose style was changed, undone in one step.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"

#include "app/CMainFrame.h"
#include "app/MainFrameStatusBar.h"
#include "app/MainFrameToolBars.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/ui/views/TypedEntries.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class CleanScreenAndTextRegen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
        m_frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
    }

    CViewCad* View() const { return m_child->GetView(); }
    CCadDrawing& Drawing() const { return *m_child->GetDocument()->GetDrawing(); }
    CQVKCurves& Curves() const { return *Drawing().GetCurves(); }

    // Which of the bars the clean screen hides are shown now.
    std::map<int, bool> ShownBars() const
    {
        std::map<int, bool> shown;
        for (int id : CMainFrame::kCleanScreenBars) {
            if (id == CMainFrame::kStatusBarId)
                shown[id] = !m_frame.StatusBar()->isHidden();
            else if (const QWidget* bar = m_frame.ToolBar(id))
                shown[id] = !bar->isHidden();
        }
        return shown;
    }
    bool Frameless() const { return m_frame.windowFlags().testFlag(Qt::FramelessWindowHint); }
    void Settle() { ASSERT_TRUE(WaitForStableSizes({&m_frame, m_child, View()->viewport()})); }
    // Typed into the drawing window, the frame active again after a menu.
    void Type(const std::vector<std::string>& actions)
    {
        m_frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
        View()->setFocus();
        typed_entries::Run(*View(), actions);
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
};

TEST_F(CleanScreenAndTextRegen, CleanScreenHidesTheBarsOnceAndGivesBackWhatItHid)
{
    const std::map<int, bool> before = ShownBars();
    ASSERT_TRUE(before.at(CMainFrame::kStatusBarId));
    ASSERT_FALSE(Frameless());

    // View > Clean screen: every bar and the status bar go, with the caption.
    shell_test::ChooseCommand(m_frame, {"CadMenu_View"}, 33755, {.mustBeEnabled = true, .beforeClick = {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_frame.IsCleanScreen(); }));
    ASSERT_NO_FATAL_FAILURE(Settle());
    for (const auto& [id, shown] : ShownBars())
        EXPECT_FALSE(shown) << "bar " << id;
    EXPECT_TRUE(Frameless());
    EXPECT_TRUE(m_child->isMaximized());

    // A second ON (typed) changes nothing: OFF still gives back the bars shown before.
    Type({"CLEANSCREENON"});
    EXPECT_TRUE(m_frame.IsCleanScreen());
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_0, Qt::ControlModifier);  // the menu's key: the mode decides the word
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_frame.IsCleanScreen(); }));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(ShownBars(), before);
    EXPECT_FALSE(Frameless());

    // OFF without ON changes nothing and the command line is free again.
    Type({"CLEANSCREENOFF"});
    EXPECT_FALSE(m_frame.IsCleanScreen());
    EXPECT_EQ(ShownBars(), before);
    Type({"CLEANSCREENON"});
    EXPECT_TRUE(m_frame.IsCleanScreen());

    // Closing the drawing window leaves the clean screen first.
    m_child->GetDocument()->SetModifiedFlag(false);
    m_child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_frame.IsCleanScreen(); }));
    EXPECT_TRUE(m_frame.StatusBar()->isVisible());
}

TEST_F(CleanScreenAndTextRegen, ModifiedStylesReachTheirTextsInOneUndoStep)
{
    for (const char* name : {"Title", "Notes"}) {
        CTextStyle style;
        style.name = name;
        style.fontFace = "DejaVu Sans";
        style.height = 0.0f;  // not fixed: texts keep their own height
        Curves().GetTextStyleTable()->Add(style);
    }
    std::vector<CCurve*> texts;
    for (const char* style : {"Title", "Title", "Notes"}) {
        CCurve* c = Curves().AddNewCurve(nullptr);
        TextParams p;
        p.content = "Ab";
        p.height = 5.0;
        p.insertPoint = CPoint2D(10.0, 20.0 * static_cast<double>(texts.size()));
        p.style = Curves().FindTextStyle(style);
        MakeText(*c, p);
        texts.push_back(c);
    }
    Curves().RecalcExtents(false);
    CDrawingUndoHistory& history = Drawing().GetUndoHistory();

    // Nothing changed yet: no undo step.
    std::size_t steps = history.UndoCount();
    shell_test::ChooseCommand(m_frame, {"CadMenu_Draw", "CadMenu_Draw_Text"}, 33840,
                              {.mustBeEnabled = true, .beforeClick = {}});
    QApplication::processEvents();
    EXPECT_EQ(history.UndoCount(), steps);

    // The style's face changes in the table: its two texts follow, the third stays.
    Curves().GetTextStyleTable()->FindByName("Title")->fontFace = "DejaVu Serif";
    shell_test::ChooseCommand(m_frame, {"CadMenu_Draw", "CadMenu_Draw_Text"}, 33840,
                              {.mustBeEnabled = true, .beforeClick = {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.UndoCount() == steps + 1; }));
    EXPECT_EQ(texts[0]->GetTextData()->style.fontFace, "DejaVu Serif");
    EXPECT_EQ(texts[1]->GetTextData()->style.fontFace, "DejaVu Serif");
    EXPECT_EQ(texts[2]->GetTextData()->style.fontFace, "DejaVu Sans");
    EXPECT_FLOAT_EQ(texts[0]->GetTextData()->style.height, 5.0f);
    EXPECT_EQ(history.GetUndoCaption(), "Applying Text Style modification to 2 texts");

    // One undo (typed, as a user would) gives both texts their old face back.
    Type({"U"});
    EXPECT_EQ(history.UndoCount(), steps);
    EXPECT_EQ(texts[0]->GetTextData()->style.fontFace, "DejaVu Sans");
    EXPECT_EQ(texts[1]->GetTextData()->style.fontFace, "DejaVu Sans");
}

}  // namespace
