// The shared small dialogs through their real buttons, keys and drop-down.

#include "ui/framework/CDialComboChooser.h"
#include "ui/framework/CDialHtml.h"
#include "ui/framework/CDialOkCancelModify.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

// Enter has an answer of its own, kModify, and must not act as OK; Cancel and Escape share one
// answer.
TEST(OkCancelModify, EnterModifiesAndEachButtonHasItsAnswer)
{
    struct Case {
        const char* press;  // "enter", "ok", "cancel", "escape"
        int result;
    };
    const Case cases[] = {{"enter", CDialOkCancelModify::kModify},
                          {"ok", QDialog::Accepted},
                          {"cancel", QDialog::Rejected},
                          {"escape", QDialog::Rejected}};
    for (const Case& c : cases) {
        CDialOkCancelModify dialog("Rectangular array");
        // exec() blocks, so the press is queued beforehand and runs once the dialog's own event
        // loop starts. The press then ends that loop and exec() returns.
        QTimer::singleShot(0, &dialog, [&] {
            // Copied into a string so that == compares the text and not two pointers.
            const std::string press = c.press;
            if (press == "enter")
                QTest::keyClick(&dialog, Qt::Key_Return);
            else if (press == "ok")
                QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            else if (press == "cancel")
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), c.result) << c.press;
        EXPECT_EQ(dialog.windowTitle(), "Rectangular array");
    }
}

TEST(ComboChooser, PickingAnEntryOrClosingTheListEndsWithOk)
{
    const std::vector<std::string> choices{"Dotted", "Dashed", "Center"};
    {
        CDialComboChooser chooser;
        // The chooser gets only a pointer, so the list has to outlive it.
        chooser.m_choices = &choices;
        chooser.m_rect = QRect(50, 60, 120, 22);
        // Works both ways: it selects the entry on show and holds the answer afterwards.
        chooser.m_chosen = "Dotted";
        chooser.show();
        QComboBox* combo = chooser.Combo();
        EXPECT_EQ(combo->itemText(0), "Center");  // sorted
        EXPECT_EQ(combo->currentText(), "Dotted");
        EXPECT_EQ(combo->width(), 120);
        // The height comes out 2 less than the 22 of the rectangle, while the width is taken as it
        // is.
        EXPECT_EQ(combo->height(), 20);
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // Sorted, the rows are Center, Dashed and Dotted, so row 1 is Dashed although it is also
        // second in the unsorted list.
        const QPoint dashed = view->visualRect(view->model()->index(1, 0)).center();
        ASSERT_TRUE(view->isVisible());
        QTest::qWait(QApplication::doubleClickInterval() + 50);  // the list ignores the opening click's release
        QTest::mouseMove(view->viewport(), dashed);
        view->setCurrentIndex(view->model()->index(1, 0));  // what the hover does on a real screen
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, dashed);
        // Lets work queued by the closing list run before the result is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.m_chosen, "Dashed");
    }
    {
        CDialComboChooser chooser;  // no choices: an empty list, the typed text comes back
        chooser.m_rect = QRect(0, 0, 100, 22);
        chooser.show();
        QTest::keyClicks(chooser.Combo()->lineEdit(), "typed");
        chooser.Combo()->showPopup();
        // Closing the list without a pick still accepts, and the typed text becomes the answer.
        chooser.Combo()->hidePopup();
        QCoreApplication::processEvents();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.m_chosen, "typed");
    }
    {
        CDialComboChooser chooser;
        chooser.m_choices = &choices;
        chooser.show();
        // The list is not open here, so Escape reaches the dialog and rejects it.
        QTest::keyClick(chooser.Combo(), Qt::Key_Escape);
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
    }
}

TEST(HtmlPage, ReopensWhereItWasClosed)
{
    std::filesystem::create_directories(GetDataFolder());
    const auto page = TestHome() / "COMPUTE.HTM";
    WriteBytes(page, "<html><body><p>Compute</p></body></html>");
    {
        CDialHtml dialog;
        dialog.m_address = QString::fromStdString(page.string());
        dialog.show();
        // Showing the dialog loads the page; -1 would mean that the word is not in it.
        EXPECT_NE(dialog.Browser()->toPlainText().indexOf("Compute"), -1);
        // Set after show(), so that this is the geometry in force when Escape closes the page and
        // it is stored.
        dialog.setGeometry(30, 40, 320, 240);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    const IniFilePath settings;
    EXPECT_EQ(settings.IniReadInt("DialHtml", "set", 0), 1);
    // The edges are stored, not the size, and right is one past the last pixel: from 30 with a
    // width of 320 it is 350, where QRect::right() would give 349.
    EXPECT_EQ(settings.IniReadInt("DialHtml", "right", 0) - settings.IniReadInt("DialHtml", "left", 0), 320);
    CDialHtml again;
    again.m_address = QString::fromStdString(page.string());
    again.show();
    // A second dialog takes its size from the stored edges; its position is not compared.
    EXPECT_EQ(again.geometry().size(), QSize(320, 240));
}
