// The TwistRot part entries of the program: Cutting > "Cut TwistRot part" and
// the start-up panel's button 2374 open "TwistRot Part management" on a new
// part.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/TwistRotPartEditor.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialTwistRotPart.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(TwistRotEntries, TheCuttingMenuOpensThePartDialog)
{
    // The switch is a reference to shared state, set before any window exists; neither test here
    // sets it back.
    C3DPreviewWnd::Disable3DSwitch() = true;
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* cutting = frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(cutting, nullptr);
    auto* entry = frame.findChild<QAction*>("CutTwistRotPart");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Cut TwistRot part");
    bool seen = false;
    QString title;
    int levels = 0;
    // The title and level count are copied out while the dialog is open, since the checks on them
    // run after it has been dismissed.
    shell_test::WhenDialogOpens<CDialTwistRotPart>(
        [&](CDialTwistRotPart& dialog) {
            title = dialog.windowTitle();
            levels = dialog.Editor().Part().GetLevelCount();
            // A part started from the menu belongs to the dialog's editor, not to a caller.
            EXPECT_TRUE(dialog.Editor().OwnsPart());
        },
        seen, shell_test::OnReject::Quietly);
    shell_test::OpenBarMenu(frame, cutting);
    shell_test::ClickMenuEntry(cutting, entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }));
    EXPECT_EQ(title, "TwistRot Part management");
    EXPECT_EQ(levels, 400);
}

// The whole program runs inside RunOmbrix, so every step is armed beforehand and each handler
// prepares the next: language dialog, start-up panel, part dialog, then exit.
TEST(TwistRotEntries, TheStartupPanelButtonOpensThePartDialog)
{
    using namespace shell_test;
    C3DPreviewWnd::Disable3DSwitch() = true;
    bool seen = false;
    QString title;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        // Armed before Button2374 is clicked, because that click is what opens the part dialog.
        WhenModalOf<CDialTwistRotPart>([&, panel](CDialTwistRotPart* dialog) {
            seen = true;
            title = dialog->windowTitle();
            QTest::mouseClick(dialog->findChild<QWidget*>("ctl2"), Qt::LeftButton);
            // The delay lets the click that closes the part dialog finish before the panel is
            // answered. Another 300 ms later the main frame is looked up and FileExit triggered,
            // which lets RunOmbrix return. The panel pointer is captured by value because this
            // runs after the handler has returned.
            QTimer::singleShot(100, [panel] {
                ClickButton(panel, "Button2");
                QTimer::singleShot(300, [] {
                    if (CMainFrame* frame = FindFrame())
                        frame->findChild<QAction*>("FileExit")->trigger();
                });
            });
        });
        ClickButton(panel, "Button2374");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    // Written before the run, as the program is given this folder through its options.
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(title, "TwistRot Part management");
}
