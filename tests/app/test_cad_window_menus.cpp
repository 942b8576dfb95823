// The drawing window's menus in the main window, chosen with the mouse as a
// user chooses them: zoom in, extents, previous and a two-click zoom window,
// the layer combo of the format bar, Shift+A and the right-click menu.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadFormatCombos.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/CHotKeyTable.h"

#include "app/CMainFrame.h"
#include "app/MainFrameStatusBar.h"
#include "ui/views/CDraftingStatusBar.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/CDialArrays.h"
#include "ui/dialogs/CDialCalculator.h"
#include "ui/dialogs/CDialSelectionFilter.h"
#include "ui/framework/EditControls.h"
#include "core/model/collection/UndoHistory.h"
#include "ui/framework/CContextDialog.h"
#include "ui/styles/CDialLineweights.h"
#include "ui/styles/CDialSelectColor.h"
#include "ui/styles/CFormatCombos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Drives the drawing window's menus, format bar, status bar and dialogs through a real main frame,
// then checks the view, the core and the drawing for the effect. The fixture gives each test a
// fresh frame with one drawing of three lines, zoomed to its extents. Most commands come in
// through the menu bar by mouse, some straight through OnCommand. A command that opens a modal
// dialog does not return until the dialog closes, so the code that answers it is set up before the
// command is chosen.
class CadWindowMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the helper returns only from the helper. The macro stops SetUp
        // as well, which would otherwise go on with m_child still null.
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
        CQVKCurves& curves = *m_child->GetDocument()->GetDrawing()->GetCurves();
        for (int i = 0; i < 3; ++i) {
            CCurve* c = curves.AddNewCurve(nullptr);
            // The lines run from (0, 0), (0, 20) and (0, 40) to (200, 50), (200, 70) and (200,
            // 90), so the extents are 200 by 90.
            c->MakeSegment(CPoint2D(0, 20.0 * i), CPoint2D(200, 20.0 * i + 50), CurveKind::Line);
        }
        // The curves were added directly and not by a command, so the extents are brought up to
        // date before the zoom below uses them.
        curves.RecalcExtents(false);
        QApplication::processEvents();
        View()->OnCommand(cad_cmd::kExtents);
        // The table is shared by the whole process. It is emptied here and again in TearDown, so
        // that a shortcut one test sets cannot reach the next.
        GetHotKeyTable().Clear();
    }
    void TearDown() override { GetHotKeyTable().Clear(); }
    CViewCad* View() const { return m_child->GetView(); }
    double Scale() const { return View()->GetViewMapping().scaleX; }
    QMenu* Menu(const char* name) const { return m_frame.findChild<QMenu*>(name); }
    // Opens the menu bar's menu, then the submenus, and clicks the item, all with the mouse.
    void Choose(std::vector<const char*> menus, int id)
    {
        // The names go from the outermost menu inwards, and the id picks the entry in the last
        // one.
        shell_test::ChooseCommand(m_frame, menus, id, {.mustBeEnabled = true});
    }

    CMainFrame m_frame{"Ombrix"};
    // Filled by ShowWithNewDrawing. Tests that close this window go on through m_frame alone
    // afterwards.
    CChildFrameCad* m_child = nullptr;
};

TEST_F(CadWindowMenus, TheMenusCarryTheTablesKeywordsAndShowOnlyWithADrawing)
{
    QMenu* modify = Menu("CadMenu_Modify_Shear");
    ASSERT_NE(modify, nullptr);
    // Menu actions are found by object name, "Cmd" followed by the command's number.
    QAction* shearX = modify->findChild<QAction*>("Cmd34001");
    ASSERT_NE(shearX, nullptr);
    EXPECT_EQ(shearX->text(), "Shear X axis (constant area)");
    EXPECT_EQ(FindCadCommand(34001)->keyword, "SHEAR_Y");
    // The menu's action tells whether the bar shows the entry. The QMenu itself is visible only
    // while it is popped up.
    EXPECT_TRUE(Menu("CadMenu_View")->menuAction()->isVisible());
    m_child->close();
    QApplication::processEvents();
    EXPECT_FALSE(Menu("CadMenu_View")->menuAction()->isVisible());
}

TEST_F(CadWindowMenus, ZoomInExtentsPreviousAndWindowFromTheViewMenu)
{
    // The view's timer records the view at most every 2 seconds, and may have
    // recorded the new drawing's sheet before the extents: the opened view is
    // recorded once the timer has come round to it.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const CViewRect* newest = View()->GetZoomHistory().GetAt(0);
            return newest != nullptr && newest->IsSameView(CViewRect(View()->GetVisibleWindow()));
        },
        10000));
    // Read only after the wait, because Previous below has to come back to exactly this view.
    const double opened = Scale();
    const CRect2D openedWindow = View()->GetVisibleWindow();
    Choose({"CadMenu_View", "CadMenu_View_Zoom"}, cad_cmd::kZoomIn);
    EXPECT_NEAR(Scale() / opened, 1.5, 1e-6);
    Choose({"CadMenu_View", "CadMenu_View_Zoom"}, cad_cmd::kPrevious);
    // Compared within a thousandth of the opened width, since the view is restored from a recorded
    // window.
    EXPECT_NEAR(View()->GetVisibleWindow().Width(), openedWindow.Width(), openedWindow.Width() * 1e-3);
    Choose({"CadMenu_View", "CadMenu_View_Zoom"}, cad_cmd::kZoomIn);
    Choose({"CadMenu_View", "CadMenu_View_Zoom"}, cad_cmd::kExtents);
    // SetUp ended with the same extents command, so the scale must return to about where it began.
    EXPECT_NEAR(Scale() / opened, 1.0, 0.02);

    Choose({"CadMenu_View", "CadMenu_View_Zoom"}, cad_cmd::kZoomWindow);
    QWidget* port = View()->viewport();
    // The corners become whole pixels here, so the picked window differs slightly from 100 by 50
    // in world units. The tolerances below allow for that.
    const QPoint a = View()->WorldToClient(50, 10), b = View()->WorldToClient(150, 60);
    QTest::mouseMove(port, a);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(port, b);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, b);
    const CRect2D v = View()->GetVisibleWindow();
    EXPECT_NEAR(v.Center().x, 100.0, 1.0);
    EXPECT_NEAR(v.Center().y, 35.0, 1.0);
    // The view must hold the picked window with a tenth to spare: 100 by 50 becomes 110 by 55,
    // less half a unit for pixel rounding.
    EXPECT_GE(v.Width(), 110.0 - 0.5);
    EXPECT_GE(v.Height(), 55.0 - 0.5);
    // The viewport's proportions rarely match the window's, so one side may be much wider than
    // asked. The other must fit closely, within a further tenth: 110 * 1.1 = 121 and 55 * 1.1 =
    // 60.5.
    EXPECT_TRUE(v.Width() < 121.0 || v.Height() < 60.5) << v.Width() << " x " << v.Height();
}

TEST_F(CadWindowMenus, TheLayerComboMovesTheSelectionToItsLayer)
{
    CCadDrawing* d = m_child->GetDocument()->GetDrawing();
    CLayerTable& layers = *d->GetCurves()->GetLayerTable();
    const int parts = layers.AddLayer(CLayer("Parts"), false);
    ASSERT_GE(parts, 0);
    // The layer went straight into the table, so the combos are filled again to offer it.
    View()->FillFormatCombos();
    CCurve* first = d->GetCurves()->GetAt(0);
    first->SetSelected(true, 1);
    View()->ShowSelectionFormat(0);
    QComboBox* box = m_frame.FormatCombos()->Combo(format_combo::kLayer);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(m_frame.FormatBar()->isVisible());
    // Looks the row up by its stored layer index, not by its position. The row must be at least 1
    // because the test starts from the row above it.
    const int row = box->findData(parts);
    ASSERT_GE(row, 1);
    {
        // Placing the combo one row above must not count as a choice. With signals blocked, only
        // the Down key below reaches the handlers.
        const QSignalBlocker block(box);
        box->setCurrentIndex(row - 1);
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(first->GetLayer(), parts);
    EXPECT_NE(layers.GetCurrentLayer(), parts) << "the current layer stays";
    EXPECT_EQ(d->GetUndoHistory().GetUndoCaption(), "Modified Linetype in 1 objects");
}

TEST_F(CadWindowMenus, ShiftAAndTheRightClickMenu)
{
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(11, false, true, false), "PLINE");
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ShiftModifier);
    // A command id of 0 means that no command is running, so the shortcut must have started one.
    ASSERT_NE(View()->GetCore().GetCommandId(), 0);
    QWidget* port = View()->viewport();
    for (const auto& p : {CPoint2D(0, 0), CPoint2D(100, 0), CPoint2D(100, 50)}) {
        const QPoint at = View()->WorldToClient(p.x, p.y);
        QTest::mouseMove(port, at);
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Fatal on mismatch, because the popup below is operated by position and relies on Close being
    // the second option.
    ASSERT_EQ(View()->GetCore().GetCurrentPrompt(),
              "Specify next point or [Arc/Close/close H-v/close v-H/Length/Undo]: ");
    // Taken while the polyline is still being drawn. Closing it must add exactly one curve.
    const size_t before = m_child->GetDocument()->GetDrawing()->GetCurves()->GetSize();
    // The real popup, chosen with the keyboard once it shows ("Close" is its second item).
    View()->runContextMenu = [](QMenu* menu, const QPoint& global) {
        QAction* chosen = nullptr;
        // popup() returns at once and reports no choice, unlike exec(), so the triggered action is
        // caught through the signal.
        QObject::connect(menu, &QMenu::triggered, menu, [&chosen](QAction* a) { chosen = a; });
        menu->popup(global);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return 0;
        // Nothing is highlighted when the popup opens: the first Down reaches the first item, the
        // second reaches Close.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // 0 stands for no choice, the same answer as when the popup never shows.
        return chosen ? chosen->data().toInt() : 0;
    };
    const QPoint at = View()->WorldToClient(150, 80);
    QTest::mouseMove(port, at);
    QTest::mouseClick(port, Qt::RightButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_EQ(View()->GetCore().GetCommandId(), 0) << "Close ends the polyline";
    EXPECT_EQ(m_child->GetDocument()->GetDrawing()->GetCurves()->GetSize(), before + 1);
}

// Presses OK as a user would, so the dialog's own acceptance runs. It returns void because ASSERT
// macros need that.
void ClickOk(QDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

TEST_F(CadWindowMenus, ColoursAndLineweightsFromTheFormatMenuBecomeTheCurrentValues)
{
    bool answered = false;
    AnswerDialog<CDialSelectColor>(
        &m_frame,
        [](CDialSelectColor& dialog) {
            // Selecting the old text first makes the typed digit replace it instead of being added
            // to it.
            dialog.IndexEdit()->selectAll();
            QTest::keyClicks(dialog.IndexEdit(), "5");
            ClickOk(dialog);
        },
        answered);
    Choose({"CadMenu_Format"}, 33742);
    EXPECT_TRUE(answered);
    EXPECT_EQ(View()->ScreenContext().currentColor, 5);
    EXPECT_EQ(m_frame.FormatCombos()->SelectedValue(format_combo::kColour), 5);
    EXPECT_TRUE(m_child->GetDocument()->IsModified());

    // Reset so that the second dialog has to prove for itself that it opened.
    answered = false;
    int chosen = 0;
    AnswerDialog<CDialLineweights>(
        &m_frame,
        [&chosen](CDialLineweights& dialog) {
            QListWidget* codes = dialog.CodeList();
            // The last weight of the list, clicked.
            QListWidgetItem* item = codes->item(codes->count() - 1);
            // The row codes are in the list's order, so the last code belongs to the last item.
            chosen = dialog.Logic().GetRowCodes().back();
            // The item's rectangle is in viewport coordinates, and that is where the list takes
            // its mouse events.
            QTest::mouseClick(codes->viewport(), Qt::LeftButton, Qt::NoModifier, codes->visualItemRect(item).center());
            ClickOk(dialog);
        },
        answered);
    Choose({"CadMenu_Format"}, 33745);
    EXPECT_TRUE(answered);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(View()->ScreenContext().currentLineweight, chosen);
    EXPECT_EQ(m_frame.FormatCombos()->SelectedValue(format_combo::kLineweight), chosen);
}

TEST_F(CadWindowMenus, TheCalculatorPastesItsResultIntoTheCommandLine)
{
    bool answered = false;
    AnswerDialog<CDialCalculator>(
        &m_frame,
        [](CDialCalculator& dialog) {
            QTest::keyClicks(dialog.CommandEdit(), "2+3");
            QTest::mouseClick(dialog.ExecuteButton(), Qt::LeftButton);
            QTest::mouseClick(dialog.ExitAndPasteButton(), Qt::LeftButton);
        },
        answered);
    Choose({"CadMenu_Edit"}, 33574);
    EXPECT_TRUE(answered);
    const std::string pane = View()->GetCore().Pane().GetText();
    // Only the pane's last line is compared. Without a line break rfind gives npos, and npos + 1
    // wraps to 0, so the whole text is taken.
    EXPECT_EQ(pane.substr(pane.rfind('\n') + 1), "Command: 5.000000000000");
}

TEST_F(CadWindowMenus, HelpOpensTheContentsAtIdleAndTheCommandsPageWhileItRuns)
{
    std::vector<QString> pages;
    // The handler writes to the local vector, so the previous one is kept and put back before the
    // test ends.
    const auto previous = CContextDialog::SetHelpHandler([&pages](const QString& page) { pages.push_back(page); });
    Choose({"CadMenu_?"}, 57670);
    View()->OnCommand(33171);  // Line
    Choose({"CadMenu_?"}, 57670);
    CContextDialog::SetHelpHandler(previous);
    const QString folder = CContextDialog::HelpFolder();
    // The whole list is compared, so a missing, extra or swapped page fails.
    EXPECT_EQ(pages, (std::vector<QString>{folder + "/index.htm", folder + "/ACR.LINE.htm"}));
}

TEST_F(CadWindowMenus, TheStatusBarsTogglesFollowTheSnapsAndSwitchThem)
{
    auto* bar = dynamic_cast<CDraftingStatusBar*>(m_frame.StatusBar()->findChild<QWidget*>("DraftingStatusBar"));
    ASSERT_NE(bar, nullptr);
    // A reference, so later reads see the switches as they are after each click.
    ViewSwitches& s = View()->GetCore().Switches();
    Choose({"CadMenu_Tools"}, 33210);
    EXPECT_EQ(s.gridSnap, 1);
    EXPECT_TRUE(bar->Button(33210)->isChecked());
    // Its own button switches the view's object snap, which the menu then shows.
    const int32_t objectSnap = s.objectSnap;
    QTest::mouseClick(bar->Button(33757), Qt::LeftButton);
    // The starting state is not assumed, only that the click changed it.
    EXPECT_NE(s.objectSnap, objectSnap);
    EXPECT_EQ(View()->GetCommandUi(33757).checked, s.objectSnap != 0);
    EXPECT_EQ(bar->Button(33757)->isChecked(), s.objectSnap != 0);
    // The bar belongs to the active drawing window.
    m_child->close();
    QApplication::processEvents();
    // Looked up afresh, since the earlier pointer may not be used once the window is closed.
    EXPECT_EQ(m_frame.StatusBar()->findChild<QWidget*>("DraftingStatusBar"), nullptr);
}

// The program's own dialogs answer the array and filter entries of the
// drawing window's menus.
TEST_F(CadWindowMenus, GridArrayAndTheSelectionFilterOpenTheirDialogs)
{
    CQVKCurves& curves = *m_child->GetDocument()->GetDrawing()->GetCurves();
    curves.SelectAll(true, 0);
    bool served = false;
    // The timer fires inside the dialog's own event loop, while OnCommand below is still waiting.
    // A failed assertion leaves only the lambda, so served shows the outer test whether the dialog
    // was reached.
    QTimer::singleShot(50, [&] {
        auto* d = qobject_cast<CDialGridArray*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        served = true;
        for (auto [edit, text] : {std::pair<QLineEdit*, const char*>{d->RowsEdit(), "1"},
                                  {d->ColumnsEdit(), "2"},
                                  {d->ColumnOffsetEdit(), "300"}}) {
            // Each field is emptied first, so its default cannot mix with the typed number.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    View()->OnCommand(33884);
    EXPECT_TRUE(served);
    int live = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        live += !curves.GetAt(i)->IsErased() && curves.GetAt(i)->kind == CurveKind::Line ? 1 : 0;
    // One row by two columns of three lines gives 3 * 2 = 6. Erased curves stay in the container
    // and are left out of the count.
    EXPECT_EQ(live, 6);
    EXPECT_EQ(m_child->GetDocument()->GetDrawing()->GetUndoHistory().GetUndoCaption(), "Rectangular array");

    served = false;
    QTimer::singleShot(50, [&] {
        auto* d = dynamic_cast<CDialSelectionFilter*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        served = true;
        // Everything is switched off first, so the one button clicked next decides the whole mask.
        QTest::mouseClick(qobject_cast<QPushButton*>(d->Item(CDialSelectionFilter::kDisableAllId)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(d->Item(1)), Qt::LeftButton);
    });
    View()->OnCommand(33828);
    EXPECT_TRUE(served);
    EXPECT_EQ(curves.filterMask, 0x4000000);
    // The view's state must carry the same mask as the curves.
    EXPECT_EQ(View()->GetCore().State().selectionFilter, 0x4000000);
}

}  // namespace
