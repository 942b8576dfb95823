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
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

TEST(CuttingMenuStacked, TheMenuEntriesOpenTheStackAndBothFormats)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QString stackTitle;
    shell_test::OpenFromMenus<CDialStackedParts>(
        frame, {"CuttingMenu"}, "CutStackedParts", [&](CDialStackedParts& d) { stackTitle = d.windowTitle(); }, 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(stackTitle, "Stacked Parts management");
    for (const char* entry : {"CustomizeGCodeStackedLathe", "CustomizeGCodeStackedTable"}) {
        SCOPED_TRACE(entry);
        QString title;
        shell_test::OpenFromMenus<CDialGCodeStackedSettings>(
            frame, {"CuttingMenu"}, entry, [&](CDialGCodeStackedSettings& d) { title = d.windowTitle(); }, 2);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(title.startsWith("G-code file creation settings for Stacked Parts foam cutting - "))
            << title.toStdString();
        EXPECT_TRUE(title.endsWith(std::string(entry).ends_with("Lathe") ? "Lathe type" : "Table type"));
    }
}
