#pragma once
// Typing into the foam-cutting wizard's pages and pressing its buttons, as a
// user does: the wizard tests of the dialog and of the program's entries.

#include "tests/support/DialogControls.h"
#include "ui/cam/CWizardFoamCutting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace foam_wizard_test {

// Replaces the text of the page's edit "ctl<id>": all selected, deleted, the
// text typed.
inline void Type(QWidget& page, int id, const QString& text)
{
    auto* edit = dialog_test::Control<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Clicks a button of the sheet (Back, Next, Finish, Cancel) once it is shown
// and enabled.
inline void SheetButton(CWizardFoamCuttingSheet& sheet, int id)
{
    QPushButton* b = sheet.Button(id);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace foam_wizard_test
