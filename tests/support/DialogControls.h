#pragma once
// The controls of a dialog by their number, as the gui tests find and click
// them: every control's object name is "ctl" + its number.

#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace dialog_test {

// The control of dialog named "ctl<id>", or null.
template <class W = QWidget>
W* Control(QWidget& dialog, int id)
{
    return dialog.findChild<W*>(QStringLiteral("ctl%1").arg(id));
}

// Clicks the control "ctl<id>" of dialog with the mouse once it is shown and
// enabled.
inline void ClickControl(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    // A check box takes clicks on its box and text only, at its left.
    const bool box = qobject_cast<QCheckBox*>(w) != nullptr;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, box ? QPoint(8, w->height() / 2) : w->rect().center());
}

// Types text into the line edit "ctl<id>" of dialog over all it holds, as a
// user who selects it first.
inline void Type(QWidget& dialog, int id, const QString& text)
{
    auto* line = Control<QLineEdit>(dialog, id);
    ASSERT_NE(line, nullptr) << id;
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
}

}  // namespace dialog_test
