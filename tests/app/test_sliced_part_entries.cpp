// The sliced STL part entries of the program: the Cutting menu's "Cut Sliced
// Stl part" and the start-up panel's button open "Stl Part management for
// Sliced cutting" on a new part.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "cam/parts3d/CPartStlSlice.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPartSlice.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(SlicedPartEntries, TheCuttingMenuOpensTheSlicedPartDialog)
{
    using namespace shell_test;
    C3DPreviewWnd::Disable3DSwitch() = true;
    TestReporter().messages.clear();
    TestReporter().answer = true;
    CMainFrame frame("Ombrix");
    CChildFrameCad* child = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowWithNewDrawing(frame, child));
    auto* menu = frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(menu, nullptr);
    auto* entry = menu->findChild<QAction*>("CutSlicedStlPart");
    if (entry == nullptr)
        entry = frame.findChild<QAction*>("CutSlicedStlPart");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Cut Sliced Stl part");
    QString title;
    int lines = -1, triangles = -1, slices = -1;
    WhenModalOf<CDialStlPartSlice>([&](CDialStlPartSlice* dialog) {
        title = dialog->windowTitle();
        TestReporter().chosenFile = (TestDataFolder() / "mesh" / "cube10.stl").string();
        dialog->findChild<QAction*>("cmd34385")->trigger();
        lines = dialog->SliceList()->count();
        triangles = dialog->Part().solid.triangles.GetSize();
        slices = dialog->Part().slices.GetSize();
        dialog->reject();
    });
    OpenBarMenu(frame, menu);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ClickMenuEntry(menu, entry);
    EXPECT_EQ(title, "Stl Part management for Sliced cutting");
    // A 10 mm cube at the first thickness of 10 mm is one slice: no plane to list.
    EXPECT_EQ(triangles, 12);
    EXPECT_EQ(slices, 1);
    EXPECT_EQ(lines, 0);
    C3DPreviewWnd::Disable3DSwitch() = false;
}

TEST(SlicedPartEntries, TheStartupPanelsButtonOpensTheSlicedPartDialog)
{
    using namespace shell_test;
    bool seen = false;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        WhenModalOf<CDialStlPartSlice>([&, panel](CDialStlPartSlice* dialog) {
            seen = dialog->windowTitle() == "Stl Part management for Sliced cutting";
            dialog->reject();
            QTimer::singleShot(100, [panel] {
                ClickButton(panel, "Button2");
                QTimer::singleShot(300, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* frame = dynamic_cast<CMainFrame*>(w))
                            frame->findChild<QAction*>("FileExit")->trigger();
                });
            });
        });
        ClickButton(panel, "Button2384");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_TRUE(seen);
}
