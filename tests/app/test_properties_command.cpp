// PROPERTY typed into the command line of a drawing window of the main
// window: the dialog the program's port opens on the selection, a colour
// applied with Apply and OK, and the one undo step it leaves; the style,
// dimension style and tolerance dialogs the tree's buttons open, whose OK
// changes the object through Apply and whose Cancel changes nothing.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CTextStyle.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/CDialProperties.h"
#include "ui/framework/CObjectPropertiesTree.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/PropertyTreeEditors.h"
#include "ui/styles/CDialGeomTolerance.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/CStileQuotaSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace P = PropertyIndex;

// The command is typed and the dialog worked from one thread. Return at the end of the typing
// opens a modal dialog and comes back only once that dialog has closed, so the dialog is driven
// from a timer that ticks inside its event loop. The checks after the typing therefore see the
// finished result.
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

    // Set only inside the timer's callback. Without the check on it after the typing, a dialog
    // that never opened would skip the expectations in the callback unnoticed.
    bool answered = false;
    auto* poll = new QTimer(&frame);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &answered] {
        // The cast gives null both when no modal window is up and when it is another kind of
        // window; either way the next tick looks again.
        auto* dialog = dynamic_cast<CDialProperties*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is worked, so that a tick delivered while the steps below run
        // events cannot work it a second time.
        poll->stop();
        answered = true;
        EXPECT_EQ(dialog->GroupCombo()->itemText(0), "All selected objects (2)");
        auto* colour = dynamic_cast<CPropertyComboItem*>(dialog->Row(PropertyIndex::Color));
        ASSERT_NE(colour, nullptr);
        dialog->Tree()->SetFocusedItem(colour);
        // The layout is brought up to date after the focus change, because the click below takes
        // its position from the row's rectangle.
        dialog->Tree()->Relayout();
        QTest::mouseClick(dialog->Tree()->ListView()->viewport(), Qt::LeftButton, {}, colour->ValueRect().center());
        // The entry is found by the data stored with it, not by its place in the list; 1 is the
        // value expected in the color field of both curves afterwards.
        colour->Combo()->setCurrentIndex(colour->Combo()->findData(1));
        colour->CommitChanges();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    poll->start();
    CViewCad_EditPanel* pane = child->GetView()->GetEditPanel();
    ASSERT_NE(pane, nullptr);
    // Counted after both curves are made and selected, so that only what the dialog adds makes a
    // difference.
    const std::size_t steps = drawing->GetUndoHistory().UndoCount();
    QTest::keyClicks(pane, "PROPERTY");
    QTest::keyClick(pane, Qt::Key_Return);
    EXPECT_TRUE(answered);
    EXPECT_EQ(line->color, 1);
    EXPECT_EQ(circle->color, 1);
    // Two objects change but one step is expected: a step for each object would give steps + 2.
    EXPECT_EQ(drawing->GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(drawing->GetUndoHistory().GetUndoCaption(), "Modifed 2 objects");
}

// The OK or Cancel button of a dialog, as the user sees it.
QPushButton* DialogButton(QWidget* dialog, bool ok)
{
    // Standard button boxes are asked first. A box without the wanted button returns null and the
    // search goes on to the next one; dialogs that use plain push buttons are left to the search
    // by text below.
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel))
            return b;
    const QString text = ok ? QStringLiteral("OK") : QStringLiteral("Cancel");
    // The mnemonic mark is taken out before comparing, so "&OK" matches "OK". text() returns a
    // copy, so the button's own label keeps its mark.
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove('&') == text)
            return b;
    // Null means that neither search found the button; the caller asserts on it before clicking.
    return nullptr;
}

// Replaces the text through key events instead of setText, because QLineEdit emits textEdited only
// for edits made by the user. A widget that is null or not a line edit fails the test and ends
// this function only; the caller goes on.
void Retype(QWidget* widget, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting everything before Delete empties the field; otherwise typing "2" into a field that
    // holds "1" could give "12".
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A drawing window of the main window with one object made by make, selected.
class PropertyButtons : public ::testing::Test {
public:
    void SetUp() override
    {
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        // The reporter is shared by the whole test program, so answers and messages left by an
        // earlier test are dropped here.
        TestReporter().answers.clear();
        TestReporter().messages.clear();
        m_frame.show();
        m_child = m_frame.FileNew();
        // A fatal failure in SetUp makes gtest skip the test body, so the body can use m_child and
        // m_drawing without checking them.
        ASSERT_NE(m_child, nullptr);
        m_drawing = m_child->GetDocument()->GetDrawing();
    }
    CQVKCurves& Curves() { return *m_drawing->GetCurves(); }
    // The curve joins the drawing's collection before make fills it in; the extents are recomputed
    // and the curve selected only once it has its shape. The events are then run so that pending
    // updates are handled before a command is typed. The caller does not delete the returned
    // pointer.
    CCurve* Add(const std::function<void(CCurve&)>& make)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        make(*c);
        Curves().RecalcExtents(false);
        c->SetSelected(true, 0);
        QApplication::processEvents();
        return c;
    }
    const CDimensionStyle& FirstDimensionStyle()
    {
        CDimensionStyleTable* table = Curves().GetDimensionStyleTable();
        EXPECT_TRUE(table && table->GetSize() > 0);
        return *table->GetAt(0);
    }
    // PROPERTY typed into the command line; the properties dialog presses the
    // button of the row, sub works the dialog it opens, and then the
    // properties dialog gets Apply (when it is enabled) and OK. True when
    // every step ran.
    bool RunProperty(int row, const std::function<void(QWidget*)>& sub)
    {
        // 0 waits for the properties dialog, 1 for the dialog opened by the row's button, 2 for
        // the properties dialog to be the active one again, and 3 is the end. Each branch moves
        // the stage on before it does its work, so a tick that arrives meanwhile does not repeat
        // it.
        int stage = 0;
        auto* poll = new QTimer(&m_frame);
        poll->setInterval(20);
        // The locals and parameters are captured by reference. That holds because the function
        // stays inside the Return key click while the dialogs are open, and stops the timer before
        // it returns.
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* properties = dynamic_cast<CDialProperties*>(modal);
            if (stage == 0 && properties) {
                stage = 1;
                auto* button = dynamic_cast<CPropertyButtonItem*>(properties->Row(row));
                if (!button) {
                    ADD_FAILURE() << "no button row " << row;
                    stage = 3;
                    // Closing the dialog is what lets the Return key click come back; left open,
                    // it would block the test.
                    QTest::mouseClick(properties->CancelButton(), Qt::LeftButton);
                    return;
                }
                properties->Tree()->Relayout();
                properties->Tree()->SetFocusedItem(button);
                properties->Tree()->Relayout();
                // The dialog it opens runs its own loop: the click comes
                // after this tick, so that the poll goes on meanwhile.
                QTimer::singleShot(0, button->Button(),
                                   [b = button->Button()] { QTest::mouseClick(b, Qt::LeftButton); });
            } else if (stage == 1 && modal && !properties) {
                // Waiting for the window and working it both run events, so the timer may tick
                // while this dialog is still up. With stage 2 and a modal window that is not the
                // properties dialog, no branch matches and sub runs once.
                stage = 2;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
                // sub has to close the dialog as well as edit it: the last stage starts only when
                // the properties dialog is the active modal window again.
                sub(modal);
            } else if (stage == 2 && properties) {
                stage = 3;
                poll->stop();
                // Read before the click, since applying may change the button's state. The test
                // uses it to tell whether the inner dialog reported a change.
                m_applyWasEnabled = properties->ApplyButton()->isEnabled();
                if (m_applyWasEnabled)
                    QTest::mouseClick(properties->ApplyButton(), Qt::LeftButton);
                QTest::mouseClick(properties->OkButton(), Qt::LeftButton);
            }
        });
        poll->start();
        CViewCad_EditPanel* pane = m_child->GetView()->GetEditPanel();
        // ASSERT_NE returns without a value and cannot be used in a function that returns bool,
        // hence the expectation followed by a plain return.
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return false;
        QTest::keyClicks(pane, "PROPERTY");
        QTest::keyClick(pane, Qt::Key_Return);
        // Needed when the dialogs did not get as far as the last stage: the timer belongs to
        // m_frame, which outlives this call, and a later tick would use references to locals that
        // are gone.
        poll->stop();
        return stage == 3;
    }

    CMainFrame m_frame{"Ombrix"};
    // Both pointers are set in SetUp and point at objects reached through m_frame; the fixture
    // does not delete them.
    CChildFrameCad* m_child = nullptr;
    CCadDrawing* m_drawing = nullptr;
    bool m_applyWasEnabled = false;
};

// Each button: its row, what the object is, what the user changes in the
// dialog the button opens, and what the object says afterwards.
struct ButtonCase {
    const char* name;
    int row;
    std::function<void(PropertyButtons&, CCurve&)> make;
    // Changes the dialog's fields but leaves OK or Cancel to the test, so that the same edit
    // serves both runs.
    std::function<void(QWidget*)> edit;
    // The value the edit changes, read from the object.
    std::function<std::string(const CCurve&)> value;
    // Compared as text with what value returns, so it must be formatted the same way:
    // std::to_string(2.5) gives "2.500000", not "2.5".
    std::string changed;
};

// Runs each case twice, first with Cancel and then with OK, on a new object each time. Both runs
// make the same edit; only the button that closes the inner dialog differs.
TEST_F(PropertyButtons, EachButtonsDialogChangesTheObjectOnOkAndNothingOnCancel)
{
    const std::vector<ButtonCase> cases = {
        {"text style", P::TextStyleButton,
         [](PropertyButtons& t, CCurve& c) {
             TextParams params;
             params.content = "Label";
             params.insertPoint = CPoint2D(10, 10);
             params.height = 2.5;
             params.style = t.Curves().FindTextStyle("Standard");
             MakeText(c, params);
         },
         [](QWidget* modal) {
             auto* dialog = dynamic_cast<CDialTextStyle*>(modal);
             // A failed assertion leaves only this lambda. The test still goes on to press the
             // dialog's button, so the modal loops can end.
             ASSERT_NE(dialog, nullptr) << "the text style dialog opens";
             Retype(dialog->WidthEdit(), "2");
         },
         [](const CCurve& c) {
             const CTextStyle* s = GetTextStyleRef(c);
             // "none" cannot equal a formatted number, so an object without a style fails the
             // comparison instead of being dereferenced.
             return s ? std::to_string(s->widthFactor) : std::string("none");
         },
         std::to_string(2.0f)},
        {"dimension style", P::DimensionStyleButton,
         [](PropertyButtons& t, CCurve& c) {
             LinearDimParams params;
             params.DefPoint1 = CPoint2D(0, 0);
             params.DefPoint2 = CPoint2D(40, 0);
             params.LinePoint = CPoint2D(20, 10);
             params.Orientation = LinearOrientation::Horizontal;
             params.Style = &t.FirstDimensionStyle();
             MakeLinearDimensionFull(c, params);
         },
         [](QWidget* modal) {
             auto* sheet = dynamic_cast<CStileQuotaSheet*>(modal);
             ASSERT_NE(sheet, nullptr) << "the dimension style sheet opens";
             QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
             // The tab is clicked as a user would, and the events are run afterwards, so that the
             // page is the current one before its field gets focus and keys.
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(CStileQuotaSheet::Fit).center());
             QApplication::processEvents();
             Retype(sheet->Control(CStileQuotaSheet::Fit, 1977), "2.5");
         },
         [](const CCurve& c) {
             const CDimensionStyle* s = GetDimensionStyle(c);
             return s ? std::to_string(s->featureScale) : std::string("none");
         },
         std::to_string(2.5)},
        {"tolerance", P::ToleranceSettings,
         [](PropertyButtons& t, CCurve& c) {
             CToleranceFrameData grid;
             grid.rowSymbol = {'j', 0};
             grid.toleranceValue[0][0] = "0.05";
             grid.datum[0][0] = "A";
             MakeTolerance(c, CPoint2D(20, 110), 0.5, grid, t.FirstDimensionStyle());
         },
         [](QWidget* modal) {
             auto* dialog = dynamic_cast<CDialGeomTolerance*>(modal);
             ASSERT_NE(dialog, nullptr) << "the geometric tolerance dialog opens";
             auto* value = qobject_cast<QLineEdit*>(dialog->Control(2004));
             ASSERT_NE(value, nullptr);
             // Checked before retyping: it shows that the dialog was filled from the selected
             // object, whose first tolerance value was made as "0.05".
             EXPECT_EQ(value->text(), "0.05") << "the dialog shows the object's frame";
             Retype(value, "0.2");
         },
         [](const CCurve& c) { return GetToleranceGrid(c).toleranceValue[0][0]; }, "0.2"},
    };
    for (const ButtonCase& k : cases) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (ok ? " OK" : " Cancel"));
            // Clears what earlier runs left selected, so that the command works on the new object
            // alone and the caption counts one object.
            Curves().SelectAll(false, 0);
            CCurve* c = Add([&](CCurve& made) { k.make(*this, made); });
            const std::string before = k.value(*c);
            const CPoint2D at = GetToleranceInsertionPoint(*c);
            const double angle = GetToleranceAngle(*c);
            // If the object already had the target value, the OK run could pass without the dialog
            // changing anything.
            ASSERT_NE(before, k.changed);
            const std::size_t steps = m_drawing->GetUndoHistory().UndoCount();
            // Set afresh for each run, so that an answer not used up by a Cancel run does not
            // carry over into the next.
            TestReporter().answers = {true};  // apply
            TestReporter().messages.clear();
            const bool ran = RunProperty(k.row, [&](QWidget* modal) {
                k.edit(modal);
                QPushButton* button = DialogButton(modal, ok);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            });
            EXPECT_TRUE(ran);
            // After Cancel nothing is pending and Apply stays disabled; after OK the change waits
            // in the properties dialog and Apply is enabled.
            EXPECT_EQ(m_applyWasEnabled, ok);
            EXPECT_EQ(k.value(*c), ok ? k.changed : before);
            // The object stays where it was.
            EXPECT_EQ(GetToleranceInsertionPoint(*c).x, at.x);
            EXPECT_EQ(GetToleranceInsertionPoint(*c).y, at.y);
            EXPECT_EQ(GetToleranceAngle(*c), angle);
            // RunProperty presses Apply and then OK after a change, yet one step is expected: the
            // closing OK must not record the same change again.
            EXPECT_EQ(m_drawing->GetUndoHistory().UndoCount(), steps + (ok ? 1 : 0));
            // After Cancel the latest caption belongs to whatever was recorded before this run, so
            // it is checked only for OK.
            if (ok) {
                EXPECT_EQ(m_drawing->GetUndoHistory().GetUndoCaption(), "Modifed 1 objects");
            }
            c->SetSelected(false, 0);
        }
    }
}

}  // namespace
