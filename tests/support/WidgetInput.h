#pragma once
// Typing and clicking on the real widgets of a dialog, as a user does.

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QString>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "tests/support/SettledLayout.h"

// Makes every click of a test a click of its own, never the second half of a
// double click, however close together the machine runs two of them: no
// interval between two presses is shorter than none. (A short interval is
// not enough: two presses can fall within the same millisecond.)
inline void NoDoubleClicks()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
}

// Replaces the text of the edit by typing, as a user who selects it all first.
inline void Retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Clicks a standard button of the dialog's button box.
inline void ClickButtonBox(QWidget& dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// Clicks the one row of the list that shows the text.
inline void ClickItem(QListWidget* list, const QString& text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->scrollToItem(items[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items[0]).center());
}

// Clicks a row of the tree with the mouse: once the window's layout has
// settled (a larger font takes more rounds), scrolled into the list.
inline void ClickTreeRow(QTreeWidget* tree, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = tree->topLevelItem(row);
    ASSERT_NE(item, nullptr) << row;
    ASSERT_TRUE(WaitForStableSizes({tree->window(), tree->viewport()}));
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    ASSERT_TRUE(tree->viewport()->rect().contains(r.center())) << "row " << row << " is not in view";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, r.center());
}

// Moves the mouse, no button held, onto pos of widget as the window system
// reports a move: to widget's window, in that window's own pixels. A point
// outside widget's window is a move out of it: the window hears the pointer
// leave. (QTest's move without a button sets the cursor's position instead,
// which the offscreen platform hands on without the screen's device pixel
// ratio: at a ratio other than 1 the move lands elsewhere, or in no window.)
inline void MovePointer(QWidget* widget, QPoint pos)
{
    ASSERT_NE(widget, nullptr);
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint local = window->mapFromGlobal(widget->mapToGlobal(pos));
    ASSERT_FALSE(local.isNull()) << "QTest reads a window's corner as its middle";
    if (QRect(QPoint(), window->size()).contains(local)) {
        QTest::mouseMove(window, local);
        return;
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    QCoreApplication::processEvents();
}
