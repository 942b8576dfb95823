// PROPERTY typed into the command line of a drawing window of the main
// window: the dialog the program's port opens on the selection, a colour
// applied with Apply and OK, and the one undo step it leaves.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/views/CChildFrameCad.h"
#include "cad/views/CDocCad.h"
#include "cad/views/CViewCad.h"
#include "cad/views/CViewCad_EditPanel.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/CDialProperties.h"
#include "ui/framework/CObjectPropertiesTree.h"
#include "ui/framework/PropertyTreeEditors.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PropertiesCommand, TypedInTheMainWindowItRecoloursTheSelectionInOneStep)
{
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    CMainFrame frame("Ombrix");
    frame.show();
    CChildFrameCad* child = frame.FileNew();
    ASSERT_NE(child, nullptr);
    CCadDrawing* drawing = child->GetDocument()->GetDrawing();
    CQVKCurves& curves = *drawing->GetCurves();
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(50, 0), CurveKind::Line);
    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(20, 20, 5);
    curves.RecalcExtents(false);
    line->SetSelected(true, 0);
    circle->SetSelected(true, 0);
    QApplication::processEvents();
    TestReporter().answers = {true};  // apply

    bool answered = false;
    auto* poll = new QTimer(&frame);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &answered] {
        auto* dialog = dynamic_cast<CDialProperties*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        answered = true;
        EXPECT_EQ(dialog->GroupCombo()->itemText(0), "All selected objects (2)");
        auto* colour = dynamic_cast<CPropertyComboItem*>(dialog->Row(PropertyIndex::Color));
        ASSERT_NE(colour, nullptr);
        dialog->Tree()->SetFocusedItem(colour);
        dialog->Tree()->Relayout();
        QTest::mouseClick(dialog->Tree()->ListView()->viewport(), Qt::LeftButton, {}, colour->ValueRect().center());
        colour->Combo()->setCurrentIndex(colour->Combo()->findData(1));
        colour->CommitChanges();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    poll->start();
    CViewCad_EditPanel* pane = child->GetView()->GetEditPanel();
    ASSERT_NE(pane, nullptr);
    const std::size_t steps = drawing->GetUndoHistory().UndoCount();
    QTest::keyClicks(pane, "PROPERTY");
    QTest::keyClick(pane, Qt::Key_Return);
    EXPECT_TRUE(answered);
    EXPECT_EQ(line->color, 1);
    EXPECT_EQ(circle->color, 1);
    EXPECT_EQ(drawing->GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(drawing->GetUndoHistory().GetUndoCaption(), "Modifed 2 objects");
}

}  // namespace
