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
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using shell_test::ClickControl;
using shell_test::WhenModalOf;

TEST(CuttingMenuMilling, TheMenuEntriesOpenTheMillingDialogAndItsFormat)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QString millTitle;
    shell_test::OpenFromMenus<CDialMillStlPart>(
        frame, {"CuttingMenu"}, "MillStlPart", [&](CDialMillStlPart& d) { millTitle = d.windowTitle(); }, 2);
    // Assertions that fail inside the helper or its callback end only those functions, so the test
    // has to ask for the failure and stop here.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(millTitle, "Mill Stl Part");

    QString formatTitle;
    // Starts at a value other than the expected 609, so a callback that did not run cannot pass
    // for a good result.
    int templateId = 0;
    shell_test::OpenFromMenus<CDialGCodeMillSettings>(
        frame, {"CuttingMenu"}, "CustomizeGCodeMillingLathe",
        [&](CDialGCodeMillSettings& d) {
            formatTitle = d.windowTitle();
            templateId = d.kTemplateId;
        },
        2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(formatTitle, "G-code file creation settings for Stacked Parts foam Milling Lathe type");
    EXPECT_EQ(templateId, 609);
}

TEST(CuttingMenuMilling, TheStlPartDialogsMillCommandMillsACopyOfItsPart)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    // The frame's Cutting menu installs the part dialogs' cut commands.
    CMainFrame frame("Ombrix");
    // Made after the frame, whose menu has to install the commands first. No part is loaded, so
    // the command works on the dialog's initial one.
    CDialStlPart part;
    // The action is found by its object name, "cmd" followed by the command's numeric value.
    QAction* mill = part.findChild<QAction*>(QStringLiteral("cmd%1").arg(static_cast<int>(StlCutCommand::Mill)));
    ASSERT_NE(mill, nullptr);
    std::string name;
    int entries = -1;
    // Set up before the trigger, because trigger() does not return until the modal dialog is
    // closed.
    WhenModalOf<CDialMillStlPart>([&](CDialMillStlPart* d) {
        entries = d->Stack().GetSize();
        // The name is copied out while the dialog is still open; an empty stack entry gives an
        // empty name instead of a null access.
        name = d->Stack().GetAt(0) ? d->Stack().GetAt(0)->name : std::string();
        // Closes the dialog, which lets the trigger below return and the results be checked.
        ClickControl(*d, 2);
    });
    mill->trigger();
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(name, "New Stl Part");
}
