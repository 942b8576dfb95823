// The "Windows" dialog: drawing windows listed by title, OK only with exactly
// one chosen, the chosen window's view handed back.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CWindowListDialog.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Creates a document, puts a frame for it into the area, shows it and gives it the title that the
// dialog will list. The returned frame belongs to the area, so callers must not delete it.
CChildFrameCad* AddWindow(QMdiArea& area, const QString& title)
{
    // The program state is shared by the whole process. The sheet size is set before OnNewDocument
    // and put to 0 again at the end, so it does not carry over into other tests.
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    auto document = std::make_unique<CDocCad>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a pointer.
    EXPECT_TRUE(document->OnNewDocument());
    auto* frame = new CChildFrameCad(std::move(document));
    area.addSubWindow(frame);
    frame->show();
    frame->setWindowTitle(title);
    GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0;
    return frame;
}

// The item rectangle is in viewport coordinates, so the click has to go to the viewport and not to
// the list widget.
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
}

TEST(WindowListDialog, ListsByTitleAndTakesExactlyOneWindow)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // B is added before A, so the order checked below can only come from sorting by title, not
    // from the order of creation.
    CChildFrameCad* b = AddWindow(area, "B");
    CChildFrameCad* a = AddWindow(area, "A");
    CWindowListDialog dialog(&area);
    dialog.show();
    QListWidget* list = dialog.List();
    auto* ok = dialog.findChild<QPushButton*>("Ok");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "A");
    EXPECT_EQ(list->item(1)->text(), "B");
    EXPECT_FALSE(ok->isEnabled());

    // Row 1 is B. Choosing it also makes its window the active one in the area.
    ClickRow(list, 1);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(area.activeSubWindow(), b);
    // Control adds A to the selection, and with two rows chosen OK is disabled again.
    ClickRow(list, 0, Qt::ControlModifier);
    EXPECT_EQ(list->selectedItems().size(), 2);
    EXPECT_FALSE(ok->isEnabled());

    // A second Control click takes B out, which leaves A alone; the view handed back must
    // therefore be A's, although B was clicked last.
    ClickRow(list, 1, Qt::ControlModifier);
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenView(), a->GetView());
    // The windows go before their area does.
    area.closeAllSubWindows();
    QApplication::processEvents();
}

TEST(WindowListDialog, WithoutDrawingWindowsNothingCanBeChosen)
{
    QMdiArea area;
    CWindowListDialog dialog(&area);
    dialog.show();
    EXPECT_EQ(dialog.List()->count(), 0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("Ok")->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.ChosenView(), nullptr);
}

}  // namespace
