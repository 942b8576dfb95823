// The Cutting menu opens "Mill Stl Part" and the milling G-code format of the
// lathe, through the real widgets.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "app/CMainFrame.h"
#include "app/CuttingMenu.h"
#include "core/settings/IniFilePath.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialGCodeMillSettings.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CDialStlPart.h"
#include "cam/parts3d/CStackedParts.h"

#include <QAction>
#include <QApplication>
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

TEST(CuttingMenuMilling, TheMenuEntriesOpenTheMillingDialogAndItsFormat)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QString millTitle;
    shell_test::ChooseFromMenus(frame, {"CuttingMenu"}, "MillStlPart", {.beforeClick = [&] {
                                    WhenModalOf<CDialMillStlPart>([&](CDialMillStlPart* d) {
                                        millTitle = d->windowTitle();
                                        ClickControl(*d, 2);
                                    });
                                }});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !millTitle.isEmpty(); }, 10000));
    EXPECT_EQ(millTitle, "Mill Stl Part");

    QString formatTitle;
    int templateId = 0;
    shell_test::ChooseFromMenus(frame, {"CuttingMenu"}, "CustomizeGCodeMillingLathe", {.beforeClick = [&] {
                                    WhenModalOf<CDialGCodeMillSettings>([&](CDialGCodeMillSettings* d) {
                                        formatTitle = d->windowTitle();
                                        templateId = d->kTemplateId;
                                        ClickControl(*d, 2);
                                    });
                                }});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formatTitle.isEmpty(); }, 10000));
    EXPECT_EQ(formatTitle, "G-code file creation settings for Stacked Parts foam Milling Lathe type");
    EXPECT_EQ(templateId, 609);
}

TEST(CuttingMenuMilling, TheStlPartDialogsMillCommandMillsACopyOfItsPart)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    // The frame's Cutting menu installs the part dialogs' cut commands.
    CMainFrame frame("Ombrix");
    CDialStlPart part;
    QAction* mill = part.findChild<QAction*>(QStringLiteral("cmd%1").arg(static_cast<int>(StlCutCommand::Mill)));
    ASSERT_NE(mill, nullptr);
    std::string name;
    int entries = -1;
    WhenModalOf<CDialMillStlPart>([&](CDialMillStlPart* d) {
        entries = d->Stack().GetSize();
        name = d->Stack().GetAt(0) ? d->Stack().GetAt(0)->name : std::string();
        ClickControl(*d, 2);
    });
    mill->trigger();
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(name, "New Stl Part");
}
