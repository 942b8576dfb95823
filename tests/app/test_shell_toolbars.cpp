// The main frame's bars, tabs, status bar and drops: the remembered visibility of
// each show mode, the bars that always come back, customising and Reset, combos
// on a side bar, tabs of two windows, and dropped files.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "tests/app/ShellTestSupport.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"

#include "app/CMainFrame.h"
#include "app/MainFrameStatusBar.h"
#include "app/MainFrameToolBars.h"
#include "app/MdiTabBar.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/RegistryFile.h"

#include <memory>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// Each row sets both states of bar 278, the remembered flag and the actual visibility, then calls
// ShowToolBar once and checks both states plus the ini entry. The two can disagree, so some rows
// start from a bar that is remembered as shown but hidden, or the reverse.
TEST(ShellToolBars, ShowModesKeepTheRememberedVisibility)
{
    struct Case {
        int mode;
        int rememberedBefore;
        bool visibleBefore;
        int rememberedAfter;
        bool visibleAfter;
    };
    // As the rows show: 1 shows and 0 hides, and both are remembered. -1 hides only a bar that is
    // both remembered and visible, otherwise it shows it. -2 makes the visibility follow the
    // memory. -3 hides and 7 shows without touching the memory. 2 clears the memory and leaves the
    // bar as it is.
    const Case cases[] = {
        {1, 0, false, 1, true},  {0, 1, true, 0, false},  {-1, 1, true, 0, false}, {-1, 0, true, 1, true},
        {-1, 1, false, 1, true}, {-2, 0, true, 0, false}, {-2, 1, false, 1, true}, {-3, 1, true, 1, false},
        {2, 1, true, 0, true},   {2, 1, false, 0, false}, {7, 0, false, 0, true},
    };
    CMainFrame frame("Ombrix");
    frame.show();
    for (const Case& c : cases) {
        // Both states are forced before each call, so no row depends on the result of the row
        // before.
        SetToolBarShown(278, c.rememberedBefore);
        frame.ToolBar(278)->setVisible(c.visibleBefore);
        frame.ShowToolBar(278, c.mode, true);
        EXPECT_EQ(IsToolBarShown(278), c.rememberedAfter) << "mode " << c.mode;
        // isHidden() reads the bar's own flag, so the check does not depend on whether the frame
        // itself is on screen.
        EXPECT_EQ(!frame.ToolBar(278)->isHidden(), c.visibleAfter) << "mode " << c.mode;
        // The default of -9 is no valid flag, so a missing entry cannot pass for 0 or 1.
        EXPECT_EQ(IniFilePath().IniReadInt("Toolbars", "ShowToolbar#278", -9), c.rememberedAfter);
    }
}

// Five bars are hidden with mode 0, which also clears their flags. Bar 295 is the counterexample
// that must stay at 0.
TEST(ShellToolBars, FourBarsComeBackOnRestartOthersStayHidden)
{
    {
        // The inner scope destroys the first frame before the flags are read and before the second
        // frame is built.
        CMainFrame frame("Ombrix");
        frame.show();
        for (int id : {602, 279, 292, 291, 295})
            frame.ShowToolBar(id, 0, true);
        frame.close();
    }
    // Read before the second frame exists, so the four flags must already be back at 1 once the
    // first frame is gone.
    for (int id : {602, 279, 292, 291})
        EXPECT_EQ(IsToolBarShown(id), 1) << id;
    EXPECT_EQ(IsToolBarShown(295), 0);
    CMainFrame again("Ombrix");
    again.show();
    // The first run must have left a layout that the second frame finds.
    EXPECT_FALSE(again.NoSavedLayout());
    EXPECT_FALSE(again.ToolBar(602)->isHidden());
}

TEST(ShellToolBars, CustomizeThenResetGivesTheBuiltButtonsWithoutLabels)
{
    CMainFrame frame("Ombrix");
    frame.show();
    CToolBarEx* draw = frame.ToolBar(293);
    const std::vector<int> built = draw->ShownButtons();
    // More than three buttons make sure that dropping the first still leaves a real list to
    // compare.
    ASSERT_GT(built.size(), 3u);

    // Leave out the first button and ask for text labels.
    WhenModal("CustomizeToolBar", [](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("Buttons");
        ASSERT_NE(list, nullptr);
        list->item(0)->setCheckState(Qt::Unchecked);
        auto* labels = dialog->findChild<QComboBox*>("TextOptions");
        // Entry 0 is the one that gives TextUnder, as the label mode check after the dialog shows.
        labels->setCurrentIndex(0);
        ClickButton(dialog, "Ok");
    });
    // The handler has to be registered before this call, because the dialog is answered while the
    // call is still running.
    frame.CustomizeToolBar(293);
    EXPECT_EQ(draw->ShownButtons(), std::vector<int>(built.begin() + 1, built.end()));
    EXPECT_EQ(draw->LabelMode(), ToolBarLabelMode::TextUnder);
    EXPECT_EQ(draw->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The layout must also reach the settings store, not just the live bar. On a mismatch the
    // whole string is printed.
    const std::string kept = IniFilePath(GetRegistryFile()).IniReadString("Settings", "ToolBarEx7", "");
    EXPECT_EQ(kept.substr(0, 4), "0;0;") << kept;

    WhenModal("CustomizeToolBar", [](QWidget* dialog) {
        ClickButton(dialog, "Reset");
        ClickButton(dialog, "Ok");
    });
    // This second round starts from the changed bar, so Reset has to undo both the missing button
    // and the label mode.
    frame.CustomizeToolBar(293);
    EXPECT_EQ(draw->ShownButtons(), built);
    EXPECT_EQ(draw->LabelMode(), ToolBarLabelMode::NoText);
    EXPECT_EQ(draw->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST(ShellToolBars, FormatBarOnASideHidesItsCombos)
{
    CMainFrame frame("Ombrix");
    std::array<QWidget*, 9> combos{};
    for (QWidget*& combo : combos)
        combo = new QComboBox;
    // The combos are handed over before the frame and the format bar are shown; the bar then finds
    // the first one under id 33750.
    frame.SetFormatCombos(combos);
    frame.show();
    frame.ShowToolBar(325, 1, true);
    QApplication::processEvents();
    CToolBarEx* format = frame.ToolBar(325);
    EXPECT_EQ(format->Control(33750), combos[0]);
    EXPECT_TRUE(combos[0]->isVisible());
    EXPECT_TRUE(combos[3]->isVisible());

    // Adding a bar the frame already holds moves it. On the left it becomes vertical, and the
    // first four combos must disappear until it is back on top.
    frame.addToolBar(Qt::LeftToolBarArea, format);
    // Events are processed first because isVisible() reports the effective state, which the new
    // layout decides.
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(combos[i]->isVisible()) << i;

    frame.addToolBar(Qt::TopToolBarArea, format);
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(combos[i]->isVisible()) << i;
}

TEST(ShellToolBars, TabsFollowTheDrawingWindows)
{
    // Declared before the frame, so it is destroyed after it.
    DefaultSheet sheet;
    CMainFrame frame("Ombrix");
    frame.show();
    CMdiTabBar* tabs = frame.TabBar();
    frame.FileNew();
    QApplication::processEvents();
    // One window needs no tabs; the bar appears with the second.
    EXPECT_FALSE(tabs->isVisible());
    frame.FileNew();
    QApplication::processEvents();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->WindowOfTab(tabs->currentIndex()), frame.MdiArea()->activeSubWindow());

    // A click on the first tab brings its window to the front.
    QMdiSubWindow* first = tabs->WindowOfTab(0);
    // The second window is active at this point, so the click has a real change to make.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QApplication::processEvents();
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), first);

    // A closed window takes only its own tab away.
    frame.FileNew();
    QApplication::processEvents();
    ASSERT_EQ(tabs->count(), 3);
    // The pointers are taken before the close because the indexes shift: the window of tab 2 must
    // end up at tab 1.
    QMdiSubWindow* last = tabs->WindowOfTab(2);
    QMdiSubWindow* middle = tabs->WindowOfTab(1);
    middle->close();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->WindowOfTab(0), first);
    EXPECT_EQ(tabs->WindowOfTab(1), last);
}

TEST(ShellToolBars, ADropOfFiveFilesWithTwoMissingOpensThree)
{
    CMainFrame frame("Ombrix");
    frame.show();
    QList<QUrl> urls;
    for (int i = 0; i < 5; ++i) {
        const fs::path path = TestHome() / ("Drop" + std::to_string(i) + ".vk1");
        // Files 1 and 3 are never written, but their URLs are still dropped. Files 0, 2 and 4
        // exist, which gives the three windows expected below.
        if (i != 1 && i != 3)
            WriteDrawing(path);
        urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers a drop only to a target that accepted the drag, so the enter event goes first
    // and must be accepted even with missing files in the list.
    QApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    QApplication::processEvents();
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 3);
}

TEST(ShellToolBars, BarsOfADrawingWindowAndOfNone)
{
    DefaultSheet sheet;
    CMainFrame frame("Ombrix");
    frame.show();
    // Bar 295 is remembered as hidden, so opening a drawing must show 293 and 294 but leave it
    // alone.
    SetToolBarShown(295, 0);
    frame.FileNew();
    QApplication::processEvents();
    EXPECT_FALSE(frame.ToolBar(293)->isHidden());
    EXPECT_FALSE(frame.ToolBar(294)->isHidden());
    EXPECT_TRUE(frame.ToolBar(295)->isHidden());
    EXPECT_TRUE(frame.ToolBar(602)->isHidden());
    // Without a drawing the sets swap: 602 returns and 293 goes.
    frame.MdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_FALSE(frame.ToolBar(602)->isHidden());
    EXPECT_TRUE(frame.ToolBar(293)->isHidden());
}

TEST(ShellToolBars, AButtonRunsItsCommandInTheDrawing)
{
    DefaultSheet sheet;
    CMainFrame frame("Ombrix");
    frame.show();
    QAction* fileNew = frame.ToolBar(602)->ButtonAction(CMainFrame::kCmdFileNew);
    ASSERT_NE(fileNew, nullptr);
    // The click goes to the bar's real button widget, not to the action, so the whole path from
    // mouse to command is covered.
    QWidget* button = frame.ToolBar(602)->widgetForAction(fileNew);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
}

// Buttons of commands the view handles itself (no keyword) work from the bar as
// from the menu: zoom in, zoom out and extents change the view's scale.
TEST(ShellToolBars, HandlerButtonsRunTheViewsOwnCommands)
{
    DefaultSheet sheet;
    CMainFrame frame("Ombrix");
    CChildFrameCad* child = nullptr;
    ShowWithNewDrawing(frame, child);
    // A fatal failure inside the helper leaves only the helper, so child could still be null here.
    if (HasFatalFailure())
        return;
    CViewCad* view = child->GetView();
    // Extents gives a known starting scale, the reference for all ratios.
    view->OnCommand(cad_cmd::kExtents);
    // The zoom in drawing units: how much of the drawing the window shows.
    const auto shown = [view] { return view->GetVisibleWindow().Width(); };
    const double opened = shown();
    struct Case {
        int id;
        double ratio;  // of the scale after the click to the opened one
    };
    // The rows build on each other and must keep their order: 1.5, then 1.5 x 1.5 = 2.25, then
    // extents back to 1, then one step out to 1 / 1.5.
    const Case cases[] = {
        {cad_cmd::kZoomIn, 1.5}, {cad_cmd::kZoomIn, 2.25}, {cad_cmd::kExtents, 1.0}, {cad_cmd::kZoomOut, 1.0 / 1.5}};
    CToolBarEx* bar = frame.ToolBar(278);
    ASSERT_FALSE(bar->isHidden());
    for (const Case& c : cases) {
        ASSERT_EQ(FindCadCommand(c.id)->kind, CadCommandKind::Handler);
        QAction* action = bar->ButtonAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_TRUE(button && button->isVisible()) << c.id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // The visible width shrinks as the scale grows, so the opened width divided by the current
        // one is the zoom factor.
        EXPECT_NEAR(opened / shown(), c.ratio, 0.02) << c.id;
        EXPECT_EQ(QApplication::focusWidget(), view) << "the keyboard goes back to the drawing";
    }
}

TEST(ShellStatusBar, PanesAndTheirControls)
{
    CPaneControlStatusBar bar;
    // The only pane cannot go; unknown ids and bad indexes change nothing.
    EXPECT_FALSE(bar.DeletePane(CPaneControlStatusBar::kMessagePaneId));
    EXPECT_FALSE(bar.DeletePane(77));
    // With one pane, 1 is the last valid index, so 3 is refused; the next line is refused for its
    // duplicate id.
    EXPECT_FALSE(bar.InsertPane(5, 3));
    EXPECT_FALSE(bar.InsertPane(CPaneControlStatusBar::kMessagePaneId, 1));
    EXPECT_TRUE(bar.InsertPane(5, 1));
    EXPECT_TRUE(bar.InsertPane(6, 2));
    EXPECT_EQ(bar.PaneCount(), 3);
    // A refused control stays the caller's.
    auto refused = std::make_unique<QLabel>("x");
    // Pane 99 does not exist, so the label is still owned by the unique_ptr, which deletes it.
    EXPECT_FALSE(bar.AttachPaneControl(refused.get(), 99, true));

    QPointer<QLabel> destroyed = new QLabel("goes");
    QPointer<QLabel> kept = new QLabel("stays");
    // The last argument decides the control's fate when its pane goes: true destroys it, false
    // hides it and leaves it to the caller. The QPointers turn null on deletion and so show which
    // happened.
    EXPECT_TRUE(bar.AttachPaneControl(destroyed, 5, true));
    EXPECT_TRUE(bar.AttachPaneControl(kept, 6, false));
    EXPECT_TRUE(bar.DeletePane(5));
    EXPECT_TRUE(bar.DeletePane(6));
    EXPECT_TRUE(destroyed.isNull());
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(kept->isVisible());
    // The surviving label belongs to the test again, so it is deleted here.
    delete kept.data();
    EXPECT_EQ(bar.PaneCount(), 1);
    EXPECT_GE(bar.minimumHeight(), 28);
}

}  // namespace
