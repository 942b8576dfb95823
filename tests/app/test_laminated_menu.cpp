// The Cutting menu opens the Laminated cut, through the real widgets.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "app/CMainFrame.h"
#include "app/CuttingMenu.h"
#include "cam/hotwire/LaminatedCutLogic.h"
#include "core/settings/IniFilePath.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialLaminatedCut.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

TEST(CuttingMenuLaminated, TheMenuEntryOpensTheLaminatedCut)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    int elements = -1;
    QString title;
    shell_test::OpenFromMenus<CDialLaminatedCut>(
        frame, {"CuttingMenu"}, "CutLaminatedParts",
        [&](CDialLaminatedCut& d) {
            title = d.windowTitle();
            shell_test::ClickControl(d, 2364);
            elements = d.Logic().Engine().GetPath().GetSize();
        },
        2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(title, "Laminated cut");
    EXPECT_GT(elements, 0);
}
