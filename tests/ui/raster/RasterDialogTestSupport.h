#pragma once
// What the raster dialogs' gui tests do alike: show a dialog at the tests'
// size, click its buttons and boxes, type into its edits, and check that
// Cancel asks before dropping listed elements.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

// The dialog shown at 1000 x 700 and settled.
inline void ShowForTest(QWidget& dialog)
{
    dialog.resize(1000, 700);
    dialog.show();
    QApplication::processEvents();
}

// The same, then the preview zoomed to all it shows.
inline void ShowFitted(QWidget& dialog, CChildCadViewer3& preview)
{
    ShowForTest(dialog);
    preview.ZoomExtents();
    QApplication::processEvents();
}

// A click on an enabled button or box, events processed.
inline void Click(QAbstractButton* b)
{
    ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
    // Radio buttons and check boxes take clicks on their indicator and text only.
    if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b))
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
    else
        QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// The edit's text replaced by typed keys.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// With elements listed, Cancel asks (64620, the only message) and, answered
// No, leaves the dialog open; Escape never closes it.
inline void ExpectCancelAsksAndEscapeStays(QDialog& dialog, QAbstractButton* cancel)
{
    TestReporter().answer = false;
    Click(cancel);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64620);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}
