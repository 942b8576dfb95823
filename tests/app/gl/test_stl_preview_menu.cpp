// Cutting > "3D Preview of an STL file..." through the mouse: the file chosen
// opens in the 3D preview with its solid, tree, axes and letters; and the
// check mark of "Disable 3D" follows the program-wide switch, which the
// program reads at its start and keeps at its exit.

// The model's headers first (the shell helpers bring them): one of their
// members is named like a Qt keyword macro.
#include "tests/app/ShellTestSupport.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CStlFile.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "app/UiLanguage.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::filesystem::path WriteCube()
{
    CStlFile file;
    mesh_test::MakeBoxSolid(*file.solids.AddNewSolid(), 40, 40, 40);
    const std::filesystem::path path = TestHome() / "cube.stl";
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

}  // namespace

TEST(StlPreviewMenu, TheChosenFileShowsInThePreview)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const std::filesystem::path file = WriteCube();
    frame.chooseStlFile = [&] { return file.string(); };
    bool seen = false;
    bool drawn = false;
    QString groupText;
    int solids = 0;
    shell_test::WhenDialogOpens<CDial3DPreview>(
        [&](CDial3DPreview& dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            C3DPreviewWnd* window = dialog.Window();
            ASSERT_NE(window, nullptr);
            const QImage picture = window->grabFramebuffer();
            drawn = picture.pixelColor(picture.width() / 2, picture.height() / 2) != QColor(Qt::white);
            groupText = dialog.Tree()->topLevelItem(0)->text(0);
            solids = dialog.Tree()->topLevelItem(0)->childCount();
            // The yellow axes and red letters are drawn over the solid.
            bool red = false, yellow = false;
            for (int y = 0; y < picture.height(); y += 2)
                for (int x = 0; x < picture.width(); x += 2) {
                    const QColor c = picture.pixelColor(x, y);
                    red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
                    yellow = yellow || (c.red() > 200 && c.green() > 200 && c.blue() < 60);
                }
            EXPECT_TRUE(red) << "the axis letters";
            EXPECT_TRUE(yellow) << "the axes";
        },
        seen, shell_test::OnReject::Quietly);
    shell_test::ChooseFromMenus(frame, {"CuttingMenu"}, "Preview3DStlFile");
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 20000));
    EXPECT_TRUE(drawn);
    EXPECT_EQ(groupText, "STL");
    EXPECT_EQ(solids, 1);
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << ": " << m.text;
}

TEST(StlPreviewMenu, DisableThreeDTogglesWithACheckMark)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    shell_test::ChooseCommand(frame, {"CuttingMenu"}, 32820);
    EXPECT_TRUE(C3DPreviewWnd::Disable3DSwitch());
    QAction* item = frame.findChild<QAction*>("Cmd32820");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Disable 3D (DirectX9 not available)");
    shell_test::OpenBarMenu(frame, frame.findChild<QMenu*>("CuttingMenu"));
    EXPECT_TRUE(item->isChecked());
    frame.findChild<QMenu*>("CuttingMenu")->close();
    shell_test::ChooseCommand(frame, {"CuttingMenu"}, 32820);
    EXPECT_FALSE(C3DPreviewWnd::Disable3DSwitch());
}

// The switch as the last run left it: read from the settings at the start,
// turned by the menu, written back at the exit and read again by the next run.
TEST(StlPreviewMenu, DisableThreeDIsKeptFromOneRunToTheNext)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    IniFilePath().IniWriteInt(COmbrixApp::kSettingsSection, COmbrixApp::kDisable3DKey, 1);
    C3DPreviewWnd::Disable3DSwitch() = false;
    ASSERT_TRUE(StoreLanguage(1));  // the language is asked once, before the frame
    ShellOptions options;
    options.startupPanel = false;
    {
        COmbrixApp shell(options);
        ASSERT_TRUE(shell.InitInstance());
        CMainFrame& frame = *shell.MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_TRUE(C3DPreviewWnd::Disable3DSwitch()) << "read at the start";
        shell_test::ChooseCommand(frame, {"CuttingMenu"}, 32820);
        EXPECT_FALSE(C3DPreviewWnd::Disable3DSwitch());
        frame.close();
        shell.ExitInstance();
    }
    EXPECT_EQ(IniFilePath().IniReadInt(COmbrixApp::kSettingsSection, COmbrixApp::kDisable3DKey, -1), 0);

    C3DPreviewWnd::Disable3DSwitch() = true;  // the next run takes the stored 0
    COmbrixApp shell(options);
    ASSERT_TRUE(shell.InitInstance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.MainFrame()));
    EXPECT_FALSE(C3DPreviewWnd::Disable3DSwitch());
    shell_test::ChooseCommand(*shell.MainFrame(), {"CuttingMenu"}, 32820);
    shell.MainFrame()->close();
    shell.ExitInstance();
    EXPECT_EQ(IniFilePath().IniReadInt(COmbrixApp::kSettingsSection, COmbrixApp::kDisable3DKey, -1), 1);
    C3DPreviewWnd::Disable3DSwitch() = false;
}
