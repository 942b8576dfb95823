// The stacked parts dialog's 3D view on a real OpenGL context: the parts'
// "PartId<n>" groups are drawn where the stack places them.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/StackedPartsScene.h"
#include "core/settings/IniFilePath.h"

#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CStacked3DPanel.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace stacked_test;

TEST(StackedPartsScene, PartGroupsRenderInTheView)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CDialStackedParts dialog;
    MakeTwoPartStack(dialog.Stack());
    dialog.resize(1000, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    ASSERT_EQ(dialog.Scene().groups.GetSize(), 2);
    EXPECT_EQ(dialog.Scene().groups.GetAt(0)->name, FormatPartPreviewGroupName(dialog.Stack().GetAt(0)->partId));
    C3DPreviewWnd* window = dialog.Panel()->Window();
    ASSERT_NE(window, nullptr);
    window->Redraw();
    QApplication::processEvents();
    const QImage drawn = window->grabFramebuffer();
    ASSERT_FALSE(drawn.isNull());
    const QColor background = drawn.pixelColor(2, drawn.height() - 3);
    int parts = 0;
    for (int y = 0; y < drawn.height(); y += 4)
        for (int x = 0; x < drawn.width(); x += 4)
            parts += drawn.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(parts, 100) << "the parts cover part of the view";
    // Hiding both groups leaves the background (and the grid) only.
    for (int i = 0; i < dialog.Scene().groups.GetSize(); ++i)
        dialog.Scene().groups.GetAt(i)->visible = 0;
    window->Redraw();
    QApplication::processEvents();
    const QImage hidden = window->grabFramebuffer();
    int left = 0;
    for (int y = 0; y < hidden.height(); y += 4)
        for (int x = 0; x < hidden.width(); x += 4)
            left += hidden.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_LT(left, parts);
    dialog.reject();
}
