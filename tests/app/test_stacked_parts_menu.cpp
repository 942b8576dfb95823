// The Cutting menu opens the stacked parts management and the stacked G-code
// settings of both machines, through the real widgets.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "app/CMainFrame.h"
#include "app/CuttingMenu.h"
#include "core/settings/IniFilePath.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialGCodeStackedSettings.h"
#include "ui/cam/CDialStackedParts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs action on the shown window of type W once it is up.
template <class W>
void WhenModalOf(std::function<void(W*)> action, int triesLeft = 300)
{
    QTimer::singleShot(10, [action, triesLeft] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<W*>(w); shown != nullptr && shown->isVisible()) {
                action(shown);
                return;
            }
        }
        if (triesLeft > 0)
            WhenModalOf<W>(action, triesLeft - 1);
        else
            ADD_FAILURE() << "no modal window";
    });
}

void ClickControl(QWidget& dialog, int id)
{
    auto* b = dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

TEST(CuttingMenuStacked, TheMenuEntriesOpenTheStackAndBothFormats)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QString stackTitle;
    shell_test::ChooseFromMenus(frame, {"CuttingMenu"}, "CutStackedParts", {.beforeClick = [&] {
                                    WhenModalOf<CDialStackedParts>([&](CDialStackedParts* d) {
                                        stackTitle = d->windowTitle();
                                        ClickControl(*d, 2);
                                    });
                                }});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stackTitle.isEmpty(); }, 10000));
    EXPECT_EQ(stackTitle, "Stacked Parts management");
    for (const char* entry : {"CustomizeGCodeStackedLathe", "CustomizeGCodeStackedTable"}) {
        SCOPED_TRACE(entry);
        QString title;
        shell_test::ChooseFromMenus(frame, {"CuttingMenu"}, entry, {.beforeClick = [&] {
                                        WhenModalOf<CDialGCodeStackedSettings>([&](CDialGCodeStackedSettings* d) {
                                            title = d->windowTitle();
                                            ClickControl(*d, 2);
                                        });
                                    }});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 10000));
        EXPECT_TRUE(title.startsWith("G-code file creation settings for Stacked Parts foam cutting - "))
            << title.toStdString();
        EXPECT_TRUE(title.endsWith(std::string(entry).ends_with("Lathe") ? "Lathe type" : "Table type"));
    }
}
