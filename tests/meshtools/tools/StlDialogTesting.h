#pragma once
// What the STL tool dialog tests share: a tool run as the program runs it,
// with checks on its dialog once shown, and clicks on its real widgets.

#include "core/model/base/ProgramVariant.h"

#include "meshtools/tools/CDialStlPreview.h"
#include "meshtools/tools/StlToolCommands.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "tests/mesh/tools/ToolFixtures.h"
#include "tests/support/SettledLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace dialog_test {

// Files are read and written in millimetres without a question.
inline void MillimetreFiles()
{
    tools_test::WriteSetting("InputUnitType", "2");
    tools_test::WriteSetting("OutputUnitType", "1");
}

// Runs tool number toolNumber as "TessaroTools n" does; check gets its
// dialog once shown and settled, which is then closed.
template <class Dialog, class Check>
void RunTool(int toolNumber, Check check)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        WaitForStableSizes({dialog});
        checked = true;
        check(*dialog);
        dialog->reject();
    });
    EXPECT_EQ(RunStlTool(toolNumber), std::optional<int>(QDialog::Rejected));
    EXPECT_TRUE(checked);
}

// Checks the modal dialog that the next action opens, then closes it.
template <class Dialog, class Check>
void OnNextModal(bool& seen, Check check)
{
    QTimer::singleShot(0, [&seen, check] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        check(*dialog);
        dialog->reject();
    });
}

inline void Click(QPushButton* button, int times = 1)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
}

inline void ClickRadio(CDialStlPreview& dialog, int id)
{
    QRadioButton* radio = dialog.Radio(id);
    ASSERT_NE(radio, nullptr);
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
    ASSERT_TRUE(radio->isChecked());
}

// The tree's item of the object (or of the group itself with object -1)
// in the group of that name; null when there is none.
inline QTreeWidgetItem* TreeItem(CDialStlPreview& dialog, const QString& group, int object)
{
    CCheckTreeCtrl* tree = dialog.Tree();
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* item = tree->topLevelItem(g);
        if (item->text(0) != group)
            continue;
        if (object < 0)
            return item;
        return object < item->childCount() ? item->child(object) : nullptr;
    }
    return nullptr;
}

// Selects the item as a click on its text does.
inline void ClickTreeItem(CDialStlPreview& dialog, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    CCheckTreeCtrl* tree = dialog.Tree();
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(tree->currentItem(), item);
}

// Picks a combo box entry by keys, as a user with the focus on it does.
inline void ChooseByKeys(QComboBox* combo, int index)
{
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index);
}

// A tool whose file cannot be read shows no dialog and says why; a cancelled
// choice shows nothing at all.
inline void ExpectNoDialogForBadFiles(int toolNumber)
{
    TestReporter().chosenFile.clear();
    const std::size_t before = TestReporter().messages.size();
    EXPECT_EQ(RunStlTool(toolNumber), std::optional<int>(0));
    EXPECT_EQ(TestReporter().messages.size(), before);
    struct Bad {
        const char* name;
        std::string bytes;
    };
    // A binary header that promises 12 triangles in 300 bytes, nothing, and a "solid" of garbage.
    std::string truncated(300, '\0');
    truncated[80] = 12;
    const Bad cases[] = {{"truncated.stl", truncated}, {"empty.stl", ""}, {"garbage.stl", "solid x\n@@ 1 2 3 ##\n"}};
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto path = TestHome() / bad.name;
        WriteBytes(path, bad.bytes);
        TestReporter().chosenFile = path.string();
        TestReporter().messages.clear();
        EXPECT_EQ(RunStlTool(toolNumber), std::optional<int>(0));
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64678);
        EXPECT_NE(TestReporter().messages.back().text.find(path.string()), std::string::npos);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace dialog_test
