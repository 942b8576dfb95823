// ARRAY and POLAR_ARRAY through the real view and the real array dialogs,
// offscreen: the keyword typed into the pane, the entity picked with the
// mouse, the dialog filled with QTest key and mouse events.

#include "tests/ui/views/OpenViewFixture.h"

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/modify/ArrayJobs.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/UndoHistory.h"
#include "ui/dialogs/CDialArrays.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs the array commands from keyword to finished entities. The constructor installs dialog ports
// that open the real modal dialogs; a test opens a small drawing, queues callbacks with
// WhenDialogsOpen, then types the keyword. The queueing has to come first, because exec() blocks
// inside the typing or the click, and the callbacks run from timers in the dialog's own event
// loop. Afterwards m_stepsDone tells how many callbacks ran, so a dialog that did not open cannot
// pass unnoticed.
class ViewArrays : public OpenViewTest {
protected:
    ViewArrays()
    {
        GetCommandDialogs().gridArray = [this](CadViewCore&, GridArrayJob& job) {
            CDialGridArray dialog(job, m_view.get());
            // Accepted does not mean OK alone: the button that asks for a pick on the drawing
            // closes the dialog too, and Answer() tells the command which it was. Any other way of
            // closing becomes Cancel.
            return dialog.exec() == QDialog::Accepted ? dialog.Answer() : ArrayDialogAnswer::Cancel;
        };
        GetCommandDialogs().polarArray = [this](CadViewCore&, PolarArrayJob& job) {
            CDialPolarArray dialog(job, m_view.get());
            return dialog.exec() == QDialog::Accepted ? dialog.Answer() : ArrayDialogAnswer::Cancel;
        };
    }
    // The ports are global and their lambdas hold this fixture, so they are reset before it goes.
    ~ViewArrays() override { GetCommandDialogs() = CommandDialogs{}; }

    std::vector<CCurve*> Live(int16_t kind)
    {
        // Collects in list order and passes over null slots and erased entities. An erased entity
        // can still be in the list, so GetSize() would count too many.
        std::vector<CCurve*> out;
        CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
        for (int i = 0; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i); e && !e->IsErased() && e->kind == kind)
                out.push_back(e);
        return out;
    }
    // A drawing with its corners marked by two circles, and one line from (x1, y1) to (x2, y2).
    void OpenWithLine(double x1, double y1, double x2, double y2)
    {
        auto curves = std::make_unique<CQVKCurves>();
        curves->AddNewCurve(nullptr)->MakeCircle(-100, -80, 1);
        curves->AddNewCurve(nullptr)->MakeCircle(100, 80, 1);
        // The corner marks are circles, so Live(CurveKind::Line) counts just this line and its
        // copies.
        curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        Open(std::move(curves));
    }
    // The steps run in order, each once a modal dialog of type Dialog is open.
    template <class Dialog>
    void WhenDialogsOpen(std::vector<std::function<void(Dialog&)>> steps)
    {
        m_steps = steps.size();
        auto shared = std::make_shared<std::vector<std::function<void(Dialog&)>>>(std::move(steps));
        // 400 tries, 10 ms apart, give each dialog at least 4 seconds to open. The vector needs at
        // least one step, as Poll indexes it before it looks at its size.
        Poll<Dialog>(shared, 0, 400);
    }
    template <class Dialog>
    void Poll(std::shared_ptr<std::vector<std::function<void(Dialog&)>>> steps, std::size_t next, int triesLeft)
    {
        // Each try is a new single-shot timer and not a loop, so the event loop stays free to open
        // and paint the dialog. The shared pointer keeps the steps alive from one timer to the
        // next.
        QTimer::singleShot(10, [this, steps, next, triesLeft] {
            // Each opening is a new dialog; one already served is marked.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("served").toBool()) {
                // When the tries run out, polling just stops without a failure; the test notices
                // by comparing m_stepsDone.
                if (triesLeft > 0)
                    Poll<Dialog>(steps, next, triesLeft - 1);
                return;
            }
            // Marked before the step runs, because the step may close the dialog. The mark sits on
            // the object, so the next dialog starts without it.
            dialog->setProperty("served", true);
            (*steps)[next](*dialog);
            // An ASSERT that fails in a step leaves that lambda only, so the step is still counted
            // here.
            ++m_stepsDone;
            // The next step is armed after this one has returned and gets the full number of tries
            // again.
            if (next + 1 < steps->size())
                Poll<Dialog>(steps, next + 1, 400);
        });
    }
    static void Retype(QLineEdit* edit, const char* text)
    {
        // keyClicks inserts into what is there, so the old text goes first. Real key events also
        // emit textEdited, which setText would not.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool PaneHas(const std::string& s) const { return m_pane.GetText().find(s) != std::string::npos; }

    std::size_t m_steps = 0;
    std::size_t m_stepsDone = 0;
};

TEST_F(ViewArrays, GridTypedFilledAndConfirmedIsOneUndoStep)
{
    OpenWithLine(0, 0, 5, 0);
    ClickAt(2.5, 0);
    ASSERT_EQ(m_doc.GetDrawing()->GetCurves()->CountSelected(), 1);
    // Taken after the selecting click, so that the later difference measures the array alone.
    const std::size_t steps = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    WhenDialogsOpen<CDialGridArray>({
        [](CDialGridArray& d) {
            EXPECT_EQ(d.RowsEdit()->text(), "4");
            EXPECT_EQ(d.RowOffsetEdit()->text(), "10.000");
            EXPECT_EQ(d.RowAngleEdit()->text(), "0.00");
            Retype(d.RowsEdit(), "2");
            Retype(d.ColumnsEdit(), "3");
            Retype(d.RowOffsetEdit(), "0");
            Retype(d.ColumnOffsetEdit(), "10");
            // A zero row offset with two rows: refused, the dialog stays and the edit takes the focus.
            TestReporter().messages.clear();
            Press(d.OkButton());
            EXPECT_TRUE(d.isVisible());
            // An ASSERT, since messages[0] is read next.
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(TestReporter().messages[0].id, 63567);
            EXPECT_EQ(TestReporter().messages[0].text, "Enter a not null value for 'Row offset'");
            EXPECT_EQ(d.focusWidget(), d.RowOffsetEdit());
            Retype(d.RowOffsetEdit(), "20");
            Press(d.OkButton());
            EXPECT_FALSE(d.isVisible());
        },
    });
    // Returns once the dialog is closed, so the checks below see the finished command.
    Type("ARRAY");
    EXPECT_EQ(m_stepsDone, m_steps);
    const std::vector<CCurve*> lines = Live(CurveKind::Line);
    // 2 rows by 3 columns make 6 with the source line included: x is 0, 10 or 20 and y is 0 or 20.
    ASSERT_EQ(lines.size(), 6u);
    for (double x : {0.0, 10.0, 20.0})
        for (double y : {0.0, 20.0})
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](CCurve* c) {
                                        CPoint2D p;
                                        c->GetEndPoint(0, p);
                                        // Each expected start point is searched among the lines,
                                        // so their order does not matter.
                                        return PointDistance(p, CPoint2D(x, y)) < 1e-9;
                                    }))
                << x << ", " << y;
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Rectangular array");
    EXPECT_TRUE(PaneHas("Rectangular array inserted"));
    EXPECT_EQ(Core().GetCommandId(), 0);
    // One undo takes the five copies away and leaves the source line.
    Type("U");
    EXPECT_EQ(Live(CurveKind::Line).size(), 1u);
}

TEST_F(ViewArrays, PolarWithTheCentrePickedOnTheView)
{
    OpenWithLine(20, 0, 30, 0);
    ClickAt(25, 0);
    ASSERT_EQ(m_doc.GetDrawing()->GetCurves()->CountSelected(), 1);
    WhenDialogsOpen<CDialPolarArray>({
        [](CDialPolarArray& d) {
            // The first opening: 4 items over 360 degrees, 90 between them, method 0.
            EXPECT_EQ(d.ItemsEdit()->text(), "4");
            EXPECT_EQ(d.FillAngleEdit()->text(), "360.00");
            EXPECT_EQ(d.StepAngleEdit()->text(), "90.00");
            EXPECT_EQ(d.MethodCombo()->currentIndex(), 0);
            EXPECT_TRUE(d.RotateCheck()->isChecked());
            EXPECT_FALSE(d.StepAngleEdit()->isEnabled());
            // Method 2 leaves the number of items out, method 1 the angle to fill.
            d.MethodCombo()->setCurrentIndex(2);
            EXPECT_FALSE(d.ItemsEdit()->isEnabled());
            d.MethodCombo()->setCurrentIndex(1);
            EXPECT_FALSE(d.FillAngleEdit()->isEnabled());
            EXPECT_TRUE(d.ItemsEdit()->isEnabled());
            // One item is refused.
            Retype(d.ItemsEdit(), "1");
            TestReporter().messages.clear();
            Press(d.OkButton());
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(d.focusWidget(), d.ItemsEdit());
            d.MethodCombo()->setCurrentIndex(0);
            Retype(d.ItemsEdit(), "4");
            Press(d.Button(1926));  // pick the centre on the drawing
        },
        [](CDialPolarArray& d) {
            // Back from the pick with the clicked centre; the typed values kept.
            EXPECT_EQ(d.ItemsEdit()->text(), "4");
            Retype(d.BaseEdit(0), "20");
            Retype(d.BaseEdit(1), "0");
            Press(d.OkButton());
        },
    });
    Type("POLAR_ARRAY");
    // The first dialog has closed and the command waits for a point, while the second step is
    // already polling for the dialog that follows the click.
    ASSERT_EQ(m_stepsDone, 1u);
    EXPECT_EQ(Core().GetCurrentPrompt(), "Specify central point: ");
    const std::size_t steps = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    ClickAt(0, 0);
    // A click lands on a whole pixel, so the centre is near (0, 0) but seldom exact; hence the
    // wide tolerance.
    EXPECT_LT(PointDistance(Core().KeptRecord<PolarArrayJob>().centre, CPoint2D(0, 0)), 1.0);
    EXPECT_EQ(m_stepsDone, 2u);
    const std::vector<CCurve*> lines = Live(CurveKind::Line);
    ASSERT_EQ(lines.size(), 4u);
    // The picked centre as the dialog showed it (3 decimals) turns the line by 90 degrees.
    const CPoint2D c = Core().KeptRecord<PolarArrayJob>().centre;
    // A quarter turn about c takes (x, y) to (c.x - (y - c.y), c.y + (x - c.x)). The base point
    // typed was the line's start (20, 0), so with c at (0, 0) the copy would start at (0, 20).
    const CPoint2D expected(c.x - (0 - c.y), c.y + (20 - c.x));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](CCurve* e) {
        CPoint2D p;
        e->GetEndPoint(0, p);
        return PointDistance(p, expected) < 1e-9;
    }));
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Polar Array");
    EXPECT_EQ(Core().GetCommandId(), 0);
}

TEST_F(ViewArrays, NothingSelectedKeepsOkAndPreviewOff)
{
    // No click follows, so the command starts with an empty selection.
    OpenWithLine(0, 0, 5, 0);
    WhenDialogsOpen<CDialGridArray>({
        [](CDialGridArray& d) {
            EXPECT_FALSE(d.OkButton()->isEnabled());
            EXPECT_FALSE(d.Button(CDialArrayBase::kPreviewId)->isEnabled());
            EXPECT_TRUE(d.Button(CDialArrayBase::kSelectObjectsId)->isEnabled());
            // A typed count is lost by Select objects; the record is shown again.
            Retype(d.RowsEdit(), "7");
            Press(d.Button(CDialArrayBase::kSelectObjectsId));
        },
    });
    Type("ARRAY");
    EXPECT_EQ(m_stepsDone, 1u);
    EXPECT_EQ(Core().KeptRecord<PolarArrayJob>().items, 4);
    // 7 was typed, yet the kept record still holds 4: the edits are not written back when the
    // dialog closes for a selection.
    EXPECT_EQ(Core().KeptRecord<GridArrayJob>().rows, 4);
    EXPECT_NE(Core().GetCurrentPrompt().find("Array"), std::string::npos);
}

}  // namespace
