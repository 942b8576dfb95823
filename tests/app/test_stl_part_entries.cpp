// The STL part entries of the program: the Cutting menu's "Cut Stl part"
// and the start-up panel's button open "Stl Part management" on a new part.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "cam/parts3d/CStlPart.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPart.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

}  // namespace

// The dialog's handler is registered first and runs while the menu click is still being handled.
// It copies what it saw into locals, which are checked after the dialog has closed.
TEST(StlPartEntries, TheCuttingMenuOpensThePartDialog)
{
    using namespace shell_test;
    // The switch outlives the test, so it is set back at the end.
    C3DPreviewWnd::Disable3DSwitch() = true;
    TestReporter().messages.clear();
    TestReporter().answer = true;
    CMainFrame frame("Ombrix");
    CChildFrameCad* child = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowWithNewDrawing(frame, child));
    auto* menu = frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(menu, nullptr);
    auto* entry = menu->findChild<QAction*>("CutStlPart");
    if (entry == nullptr)
        entry = frame.findChild<QAction*>("CutStlPart");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Cut Stl part");
    QString title;
    // Stays at -1 if the dialog never opens.
    int triangles = -1;
    WhenModalOf<CDialStlPart>([&](CDialStlPart* dialog) {
        title = dialog->windowTitle();
        // The path must be in place before the action is triggered, since loading takes its file
        // from the reporter.
        TestReporter().chosenFile = (TestDataFolder() / "mesh" / "cube10.stl").string();
        dialog->findChild<QAction*>("cmd34385")->trigger();
        triangles = dialog->Part().solid.triangles.GetSize();
        dialog->reject();
    });
    OpenBarMenu(frame, menu);
    // A fatal failure in OpenBarMenu returns only from that helper, so it is checked before
    // clicking.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ClickMenuEntry(menu, entry);
    EXPECT_EQ(title, "Stl Part management");
    // Six faces of two triangles each.
    EXPECT_EQ(triangles, 12);
    C3DPreviewWnd::Disable3DSwitch() = false;
}

// RunOmbrix blocks until the program exits, so all the steps are queued beforehand as nested
// handlers: language, panel, part dialog, closing the panel, then FileExit.
TEST(StlPartEntries, TheStartupPanelsButtonOpensThePartDialog)
{
    using namespace shell_test;
    bool seen = false;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        // Registered before the button click below, which opens the dialog.
        WhenModalOf<CDialStlPart>([&, panel](CDialStlPart* dialog) {
            seen = dialog->windowTitle() == "Stl Part management";
            dialog->reject();
            // The delay lets the part dialog finish closing before the panel gets its next click.
            QTimer::singleShot(100, [panel] {
                ClickButton(panel, "Button2");
                // FileExit waits again, until the panel is gone, and ends the run.
                QTimer::singleShot(300, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* frame = dynamic_cast<CMainFrame*>(w))
                            frame->findChild<QAction*>("FileExit")->trigger();
                });
            });
        });
        ClickButton(panel, "Button2375");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_TRUE(seen);
}
