// The drafting toggles of the main window's status bar with two drawing
// windows: the bar always shows the active window's switches, and its
// buttons switch that window only.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"

#include "app/CMainFrame.h"
#include "app/MainFrameStatusBar.h"
#include "ui/views/CDraftingStatusBar.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class DraftingBarViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        m_first = m_frame.FileNew();
        m_second = m_frame.FileNew();
        ASSERT_NE(m_first, nullptr);
        ASSERT_NE(m_second, nullptr);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        GetCadProgramState().defaultSheetWidth = 0;
        GetCadProgramState().defaultSheetHeight = 0;
    }
    CDraftingStatusBar* Bar() const
    {
        return dynamic_cast<CDraftingStatusBar*>(m_frame.StatusBar()->findChild<QWidget*>("DraftingStatusBar"));
    }
    void Activate(CChildFrameCad* child)
    {
        m_frame.MdiArea()->setActiveSubWindow(child);
        QApplication::processEvents();
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_first = nullptr;
    CChildFrameCad* m_second = nullptr;
};

TEST_F(DraftingBarViews, ActivatingTheOtherWindowShowsItsSwitches)
{
    ViewSwitches& first = m_first->GetView()->GetCore().Switches();
    ViewSwitches& second = m_second->GetView()->GetCore().Switches();
    Activate(m_first);
    ASSERT_NE(Bar(), nullptr);
    // Object snap on in the first window only, with the bar's own button.
    if (first.objectSnap != 0)
        m_first->GetView()->OnCommand(cad_cmd::kObjectSnap);
    if (second.objectSnap != 0)
        m_second->GetView()->OnCommand(cad_cmd::kObjectSnap);
    QApplication::processEvents();
    QTest::mouseClick(Bar()->Button(cad_cmd::kObjectSnap), Qt::LeftButton);
    EXPECT_NE(first.objectSnap, 0);
    EXPECT_EQ(second.objectSnap, 0);
    EXPECT_TRUE(Bar()->Button(cad_cmd::kObjectSnap)->isChecked());

    Activate(m_second);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->Button(cad_cmd::kObjectSnap)->isChecked());
    EXPECT_TRUE(Bar()->Button(cad_cmd::kObjectSnap)->styleSheet().contains("rgb(0, 0, 0)"));
    // Grid snap from this window's bar stays in this window.
    const int32_t firstGrid = first.gridSnap;
    QTest::mouseClick(Bar()->Button(cad_cmd::kGridSnap), Qt::LeftButton);
    EXPECT_EQ(first.gridSnap, firstGrid);
    EXPECT_EQ(Bar()->Button(cad_cmd::kGridSnap)->isChecked(), second.gridSnap != 0);

    Activate(m_first);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->Button(cad_cmd::kObjectSnap)->isChecked());
    EXPECT_TRUE(Bar()->Button(cad_cmd::kObjectSnap)->styleSheet().contains("rgb(0, 0, 255)"));
    EXPECT_EQ(Bar()->Button(cad_cmd::kGridSnap)->isChecked(), firstGrid != 0);
}

}  // namespace
