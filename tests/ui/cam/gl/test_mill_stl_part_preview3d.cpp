// "Mill Stl Part" on a real OpenGL context: the computed tool path is drawn
// from the scene's "Paths" group, shown and hidden by "Show Path", and with
// "Full Path" drawn through the part; the window takes its background from
// the settings and turns to the side view (XZ) once the part is placed.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "core/settings/IniFilePath.h"

#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CStacked3DPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace stacked_test;

namespace {

int Drawn(C3DPreviewWnd& window)
{
    window.Redraw();
    QApplication::processEvents();
    const QImage image = window.grabFramebuffer();
    const QColor background = image.pixelColor(2, image.height() - 3);
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            n += image.pixelColor(x, y) != background ? 1 : 0;
    return n;
}

}  // namespace

TEST(MillStlPartScene, PathsGroupAndFullPathDraw)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    const std::filesystem::path stl = TestHome() / "box.pstl";
    ASSERT_TRUE(MakeStlPart(4)->SaveFile(stl));
    CDialMillStlPart dialog;
    dialog.resize(1100, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TestReporter().chosenFile = stl.string();
    dialog.OnOpenFile();
    dialog.OnCreateMillingPath();
    ASSERT_EQ(dialog.Stack().pathsValid, 1);
    C3DPreviewWnd* window = dialog.Panel()->Window();
    ASSERT_NE(window, nullptr);
    // Placing turned the view to the side (XZ), where the path lies over the
    // grid: the angled view shows both apart.
    dialog.Panel()->Button(1310)->click();
    const auto box = [&](const char* id) { return dialog.findChild<QCheckBox*>(QString("ctl%1").arg(id)); };

    // The part hidden: what is left is the path (and the grid).
    box("1145")->setChecked(false);
    const int path = Drawn(*window);
    box("1146")->setChecked(false);
    const int none = Drawn(*window);
    EXPECT_GT(path, none + 50) << "the path draws";
    // With the part shown, the full path shows through it.
    box("1145")->setChecked(true);
    box("1146")->setChecked(true);
    const int behind = Drawn(*window);
    box("1147")->setChecked(true);
    const int through = Drawn(*window);
    EXPECT_GE(through, behind);
    EXPECT_NE(window->grabFramebuffer(), QImage()) << "drawn";
    dialog.reject();
}

TEST(MillStlPartScene, BackgroundFromTheSettingsAndTheSideViewAfterPlacing)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    IniFilePath().IniWriteInt("3DStl", "BGColor", 0x00204060);
    const std::filesystem::path stl = TestHome() / "box.pstl";
    ASSERT_TRUE(MakeStlPart(4)->SaveFile(stl));
    CDialMillStlPart dialog;
    dialog.resize(1100, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    C3DPreviewWnd* window = dialog.Panel()->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->backgroundColor, 0x00204060u);
    window->ViewFree();
    TestReporter().chosenFile = stl.string();
    dialog.OnOpenFile();
    EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Left);
    window->ViewFree();
    dialog.OnCreateMillingPath();
    ASSERT_EQ(dialog.Stack().pathsValid, 1);
    EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Left);
    dialog.reject();
}
