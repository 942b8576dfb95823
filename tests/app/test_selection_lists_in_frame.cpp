// The selection lists as the program opens them from a drawing window of the
// main window: the chooser of a click on two entities, and the named view
// list behind "?" typed into the command line.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/CDialSelectSingleObject.h"
#include "ui/dialogs/CDialSelectView.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the first modal dialog of kind D that opens.
template <class D>
std::shared_ptr<bool> WhenOpen(QObject* owner, std::function<void(D&)> act)
{
    // Shared by the timer's lambda and the caller, so the flag stays valid whichever of them goes
    // first. It remains false if no such dialog opens.
    auto answered = std::make_shared<bool>(false);
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    // While no modal widget is active, or one of another kind, the cast gives null and the polling
    // goes on.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answered, act] {
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before act runs, since act may handle events itself and a second tick would then
        // answer the same dialog twice.
        poll->stop();
        *answered = true;
        act(*dialog);
    });
    // Call this before the action that opens the dialog: the ticks arrive through the dialog's own
    // event loop while the caller is blocked.
    poll->start();
    return answered;
}

// If FileNew fails, all three pointers stay null, so a test must check child before it touches
// drawing or view.
struct FrameWithDrawing {
    CMainFrame frame{"Ombrix"};
    CChildFrameCad* child = nullptr;
    CCadDrawing* drawing = nullptr;
    CViewCad* view = nullptr;

    FrameWithDrawing()
    {
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        frame.show();
        child = frame.FileNew();
        if (!child)
            return;
        drawing = child->GetDocument()->GetDrawing();
        view = child->GetView();
    }
    void Type(const char* text)
    {
        QTest::keyClicks(view->GetEditPanel(), text);
        QTest::keyClick(view->GetEditPanel(), Qt::Key_Return);
    }
};

TEST(SelectionListsInFrame, AClickOnTwoEntitiesOpensTheChooser)
{
    NoDoubleClicks();
    FrameWithDrawing f;
    ASSERT_NE(f.child, nullptr);
    CQVKCurves& curves = *f.drawing->GetCurves();
    CCurve* a = curves.AddNewCurve(nullptr);
    // The two lines cross at (50, 50), so one click there hits both.
    a->MakeSegment(CPoint2D(0, 50), CPoint2D(100, 50), CurveKind::Line);
    CCurve* b = curves.AddNewCurve(nullptr);
    b->MakeSegment(CPoint2D(50, 0), CPoint2D(50, 100), CurveKind::Line);
    curves.RecalcExtents(false);
    f.view->ZoomToRect(CRect2D(0, 100, 100, 0));
    // Zoom and paint are finished before WorldToClient turns (50, 50) into pixels, so the click
    // lands where the lines are drawn.
    f.view->PaintNow();
    QApplication::processEvents();
    auto answered = WhenOpen<CDialSelectSingleObject>(&f.frame, [](CDialSelectSingleObject& d) {
        EXPECT_EQ(d.List()->topLevelItemCount(), 2);
        d.List()->setCurrentItem(d.List()->topLevelItem(1));
        d.accept();
    });
    const QPoint at = f.view->WorldToClient(50, 50);
    QTest::mouseMove(f.view->viewport(), at);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // No wait is needed: the click returns only after the chooser has been answered.
    ASSERT_TRUE(*answered);
    EXPECT_EQ(curves.CountSelected(), 1);
}

TEST(SelectionListsInFrame, QuestionMarkOpensTheNamedViewList)
{
    FrameWithDrawing f;
    ASSERT_NE(f.child, nullptr);
    // Saved as "wide" then "corner", but "corner" is expected in the first row, so the list is in
    // order of name and not of saving. OK is pressed without picking a row and takes that first
    // one.
    f.drawing->SaveNamedView("wide", CRect2D(0, 100, 200, 0));
    f.drawing->SaveNamedView("corner", CRect2D(0, 10, 10, 0));
    QApplication::processEvents();
    auto answered = WhenOpen<CDialSelectView>(&f.frame, [](CDialSelectView& d) {
        ASSERT_EQ(d.List()->count(), 2);
        EXPECT_EQ(d.List()->item(0)->text(), "corner");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    f.Type("RESTOREVIEW");
    f.Type("?");
    ASSERT_TRUE(*answered);
    const CRect2D shown = f.view->GetVisibleWindow();
    // The window may be wider than the saved view to suit its own shape, so it only has to hold x
    // from 0 to 10. A width under 50 rules out "wide", which spans 200.
    EXPECT_LE(shown.left, 1e-6);
    EXPECT_GE(shown.right, 10.0 - 1e-6);
    EXPECT_LT(shown.Width(), 50.0);
}

}  // namespace
