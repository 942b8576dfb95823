/*
 * Exercises the calculator at two levels: statements run directly on the logic object, and the
 * same kind of statements run through the dialog's edits and buttons. Failures are observed
 * through the shared TestReporter, whose message counts are compared exactly, so the tests that
 * check them need it to be empty at their start. The dialog tests also use the application-wide
 * clipboard and help handler, which outlive any single dialog.
 */
#include "ui/dialogs/CDialCalculator.h"
#include "ui/dialogs/CalculatorLogic.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Replaces the whole statement and runs it by a real button click, so the button's signal wiring
// is tested along with the evaluation.
void Execute(CDialCalculator& dialog, const QString& statement)
{
    dialog.CommandEdit()->setText(statement);
    QTest::mouseClick(dialog.ExecuteButton(), Qt::LeftButton);
}

// Finds a button by its "controlId" property and returns the first match, or nullptr. A button
// without that property reads as 0, so looking up id 0 could match an unrelated one.
QPushButton* ButtonWithId(CDialCalculator& dialog, int id)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->property("controlId").toInt() == id)
            return b;
    }
    return nullptr;
}

}  // namespace

TEST(CalculatorLogic, ResultHasTwelveDecimalsAndIsEmptyAfterAnError)
{
    CalculatorLogic logic;
    EXPECT_FALSE(logic.CanPaste());
    // Division must group from the left: (8/4)/2 is 1, whereas 8/(4/2) would give 4.
    logic.Command() = "8/4/2";
    logic.Execute();
    EXPECT_EQ(logic.Result(), "1.000000000000");
    EXPECT_TRUE(logic.CanPaste());

    logic.Command() = "1/0";
    logic.Execute();
    EXPECT_EQ(logic.Result(), "");
    EXPECT_FALSE(logic.CanPaste());
    // Stops the test here if the count is wrong, because the next line indexes the first message.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "1/0\n\nMathematic error 2001 : Division by 0");

    // An empty statement shows nothing and leaves no result.
    logic.Command() = "2";
    // Leaves a valid result behind, so the empty statement that follows has something to clear.
    logic.Execute();
    logic.Command() = "";
    logic.Execute();
    EXPECT_EQ(logic.Result(), "");
    EXPECT_EQ(TestReporter().messages.size(), 1u);

    // Copying without a result keeps the statement.
    logic.Command() = "1/0";
    logic.Execute();
    logic.CopyResultToCommand();
    EXPECT_EQ(logic.Command(), "1/0");
    logic.Command() = "2+3";
    logic.Execute();
    logic.CopyResultToCommand();
    EXPECT_EQ(logic.Command(), "5.000000000000");
}

TEST(CalculatorDialog, TypedTextBecomesUpperCase)
{
    CDialCalculator dialog;
    dialog.show();
    // Keyboard focus takes effect only in an active window, so activation is awaited before the
    // edit is focused and typed into.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.CommandEdit()->setFocus();
    QTest::keyClicks(dialog.CommandEdit(), "sin(30)");
    EXPECT_EQ(dialog.CommandEdit()->text(), "SIN(30)");
    // Enter runs Execute.
    QTest::keyClick(dialog.CommandEdit(), Qt::Key_Return);
    // The sine of 30 is 0.5 only when the argument is taken in degrees.
    EXPECT_EQ(dialog.ResultEdit()->text(), "0.500000000000");
    EXPECT_TRUE(dialog.isVisible());
}

TEST(CalculatorDialog, AnswersLastWhileTheDialogIsOpen)
{
    {
        // The inner scope destroys this dialog before the next is built. Until then ANS(1) yields
        // the earlier 5, so ANS(1)*2 gives 10.
        CDialCalculator dialog;
        Execute(dialog, "2+3");
        EXPECT_EQ(dialog.ResultEdit()->text(), "5.000000000000");
        Execute(dialog, "ANS(1)*2");
        EXPECT_EQ(dialog.ResultEdit()->text(), "10.000000000000");
    }
    CDialCalculator reopened;
    Execute(reopened, "ANS(1)");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 6001);
    EXPECT_EQ(reopened.ResultEdit()->text(), "");
}

TEST(CalculatorDialog, ExitAndPasteNeedsAResult)
{
    // Known text makes an unwanted clipboard write by the refused OnOK visible.
    QGuiApplication::clipboard()->setText("earlier");
    CDialCalculator dialog;
    EXPECT_FALSE(dialog.ExitAndPasteButton()->isEnabled());
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");

    Execute(dialog, "2*3");
    EXPECT_TRUE(dialog.ExitAndPasteButton()->isEnabled());
    // The incomplete statement must also discard the 6 from the previous run, disabling both
    // buttons that depend on a result.
    Execute(dialog, "2*");
    EXPECT_EQ(dialog.ResultEdit()->text(), "");
    EXPECT_FALSE(dialog.ExitAndPasteButton()->isEnabled());
    EXPECT_FALSE(dialog.CopyResultButton()->isEnabled());

    Execute(dialog, "8/4/2");
    ASSERT_TRUE(dialog.ExitAndPasteButton()->isEnabled());
    QTest::mouseClick(dialog.ExitAndPasteButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1.000000000000");
}

TEST(CalculatorDialog, ButtonsEditTheStatement)
{
    CDialCalculator dialog;
    Execute(dialog, "2+3");
    QTest::mouseClick(dialog.CopyResultButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.CommandEdit()->text(), "5.000000000000");

    QPushButton* sin = ButtonWithId(dialog, 1799);
    ASSERT_NE(sin, nullptr);
    EXPECT_EQ(sin->text(), "SIN (expr)");
    dialog.CommandEdit()->setText("2*");
    // Puts the cursor at the end with no selection, so the button's text is added after "2*".
    dialog.CommandEdit()->end(false);
    QTest::mouseClick(sin, Qt::LeftButton);
    EXPECT_EQ(dialog.CommandEdit()->text(), "2*SIN(");
    // With everything selected, the inserted text replaces the statement instead of extending it.
    dialog.CommandEdit()->selectAll();
    QTest::mouseClick(ButtonWithId(dialog, 1815), Qt::LeftButton);
    EXPECT_EQ(dialog.CommandEdit()->text(), "POW(");
}

TEST(CalculatorDialog, HelpOpensTheCalculatorPage)
{
    QString shown;
    // The handler captures a local by reference, so the previous one must be put back before this
    // test returns.
    const auto previous = CContextDialog::SetHelpHandler([&](const QString& page) { shown = page; });
    CDialCalculator dialog;
    dialog.OnHelp();
    CContextDialog::SetHelpHandler(previous);
    EXPECT_TRUE(shown.endsWith("HtmlHelp/COMPUTE.HTM")) << shown.toStdString();
}
