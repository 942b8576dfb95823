// The road of a new user through the main frame: a square drawing, a cutting
// path made from the Cutting menu, and "Export Path to 4 Axes Gcode" to a ".nc"
// file that an independent G-code reader replays.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "cam/hotwire/CCuttingPath.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "core/geometry/PointDistance.h"
#include "core/model/styles/CLayerTable.h"

#include "app/CMainFrame.h"
#include "app/CuttingExportMenu.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path WriteSquare()
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* c = curves->AddNewCurve(nullptr);
    c->BeginPolyline(10, 10);
    c->AddPoint(50, 10);
    c->AddPoint(50, 50);
    c->AddPoint(10, 50);
    c->AddPoint(10, 10);
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    const fs::path path = TestHome() / "SQUARE.VK1";
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

QMenu* OpenMenu(QWidget* owner, QMenu* menu, const QRect& entry)
{
    QTest::mouseClick(owner, Qt::LeftButton, {}, entry.center());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    return menu;
}

// Clicks an item of the Cutting menu (or of its "Make cutting path" submenu);
// whether the item was enabled.
bool ChooseCuttingItem(CMainFrame& frame, const char* item, bool inMakeMenu)
{
    QMenuBar* bar = frame.menuBar();
    auto* cutting = frame.findChild<QMenu*>("CuttingMenu");
    EXPECT_NE(cutting, nullptr);
    if (cutting == nullptr)
        return false;
    OpenMenu(bar, cutting, bar->actionGeometry(cutting->menuAction()));
    QMenu* menu = cutting;
    if (inMakeMenu) {
        auto* make = frame.findChild<QMenu*>("MakeCuttingPathMenu");
        shell_test::OpenSubmenu(cutting, make);
        menu = make;
    }
    auto* action = frame.findChild<QAction*>(item);
    EXPECT_NE(action, nullptr) << item;
    if (action == nullptr)
        return false;
    const bool enabled = action->isEnabled();
    shell_test::ClickMenuEntry(menu, action);
    if (menu->isVisible())
        cutting->close();
    return enabled;
}

}  // namespace

TEST(CuttingExportMenu, SquarePathExportedToFourAxisGCode)
{
    fs::create_directories(IniFilePath().GetPath().parent_path());
    LastOutputFolder() = TestHome();
    CMainFrame frame("Ombrix");
    AddCuttingExportMenu(frame);  // as the program's start does
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const fs::path drawing = WriteSquare();
    frame.chooseOpenFile = [&] { return drawing.string(); };
    frame.findChild<QAction*>("FileOpen")->trigger();
    ASSERT_NE(frame.ActiveCadFrame(), nullptr);

    const fs::path nc = TestHome() / "cuts" / "square.nc";
    fs::create_directories(nc.parent_path());
    TestReporter().chosenSaveFile = nc.string();
    // No path yet: nothing is offered.
    EXPECT_FALSE(ChooseCuttingItem(frame, "ExportGCode4", false));
    EXPECT_FALSE(fs::exists(nc));

    ChooseCuttingItem(frame, "MakeCuttingPathInline", true);
    EXPECT_TRUE(ChooseCuttingItem(frame, "ExportGCode4", false));
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << ": " << m.text;
    ASSERT_TRUE(fs::exists(nc));
    const std::string text = ReadBytes(nc);
    EXPECT_EQ(text.substr(0, 15), "G21\r\nG17\r\nG90\r\n");
    EXPECT_NE(text.find("\r\nM5\r\n"), std::string::npos);

    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(nc);
    ASSERT_TRUE(replay.unread.empty()) << replay.unread.front();
    ASSERT_FALSE(replay.left.empty());
    EXPECT_EQ(replay.left, replay.right);
    // The Simple cut's frame and kerf (the stored defaults): from the machine's
    // origin, round the square placed at the parts offset 10 plus the block's
    // margin 4, 1 outside it (half the kerf of 2).
    EXPECT_NEAR(replay.left.front().first, 0.0, 1e-4);
    EXPECT_NEAR(replay.left.front().second, 0.0, 1e-4);
    double right = -1e9, top = -1e9, left = 1e9;
    for (const auto& [x, y] : replay.left) {
        right = std::max(right, x);
        top = std::max(top, y);
        if (x > 1.0 || y > 1.0)  // not the home point
            left = std::min(left, x);
    }
    EXPECT_NEAR(right, 55.0, 1e-4);
    EXPECT_NEAR(top, 55.0, 1e-4);
    EXPECT_NEAR(left, 13.0, 1e-4);
}

TEST(CuttingExportMenu, PictureOfTheCutOpensAgainWithThePartLockedUnderItsPath)
{
    fs::create_directories(IniFilePath().GetPath().parent_path());
    LastOutputFolder() = TestHome();
    CMainFrame frame("Ombrix");
    AddCuttingExportMenu(frame);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const fs::path drawing = WriteSquare();
    frame.chooseOpenFile = [&] { return drawing.string(); };
    frame.findChild<QAction*>("FileOpen")->trigger();
    ASSERT_NE(frame.ActiveCadFrame(), nullptr);

    const fs::path picture = TestHome() / "pictures" / "square.vk1";
    fs::create_directories(picture.parent_path());
    TestReporter().chosenSaveFile = picture.string();
    TestReporter().proposedSaveFiles.clear();
    EXPECT_FALSE(ChooseCuttingItem(frame, "ExportPicture", false));
    EXPECT_FALSE(fs::exists(picture));

    ChooseCuttingItem(frame, "MakeCuttingPathInline", true);
    EXPECT_TRUE(ChooseCuttingItem(frame, "ExportPicture", false));
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << ": " << m.text;
    ASSERT_FALSE(TestReporter().proposedSaveFiles.empty());
    EXPECT_EQ(fs::path(TestReporter().proposedSaveFiles.back()).filename(), "Picture.vk1");
    ASSERT_TRUE(fs::exists(picture));

    // The program opens the picture as a drawing of its own.
    frame.chooseOpenFile = [&] { return picture.string(); };
    frame.findChild<QAction*>("FileOpen")->trigger();
    CChildFrameCad* child = frame.ActiveCadFrame();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(fs::path(child->GetDocument()->GetPathName()).filename(), "square.vk1");
    CQVKCurves& curves = *child->GetDocument()->GetDrawing()->GetCurves();
    ASSERT_EQ(curves.CountLive(), 3);
    bool found = false;
    const int locked = curves.GetLayerTable()->FindIndex("NoEdit", found);
    ASSERT_TRUE(found);
    EXPECT_EQ(curves.GetLayerTable()->GetLayer(locked)->lock, 1);
    EXPECT_EQ(curves.GetLayerTable()->GetLayer(locked)->select, 0);
    // The machine's frame, as the Simple cut's picture with the stored
    // defaults: the part at the parts offset 10 plus the block's margin 4, the
    // block from the parts offset 3 beyond the kerf's cut, and the path from
    // the home point at the origin round the part, 1 outside it, and back.
    const CRect2D part = curves.GetAt(0)->GetExtents();
    EXPECT_EQ(curves.GetAt(0)->GetLayer(), locked);
    EXPECT_NEAR(part.left, 14, 1e-7);
    EXPECT_NEAR(part.bottom, 14, 1e-7);
    EXPECT_NEAR(part.right, 54, 1e-7);
    EXPECT_NEAR(part.top, 54, 1e-7);
    const CRect2D block = curves.GetAt(1)->GetExtents();
    EXPECT_EQ(curves.GetAt(1)->GetLayer(), locked);
    EXPECT_NEAR(block.left, 10, 1e-7);
    EXPECT_NEAR(block.bottom, 10, 1e-7);
    EXPECT_NEAR(block.right, 58, 1e-7);
    EXPECT_NEAR(block.top, 58, 1e-7);
    CCurve& path = *curves.GetAt(2);
    EXPECT_NE(path.GetLayer(), locked);
    EXPECT_EQ(path.color, 1);
    CPoint2D start, end;
    ASSERT_TRUE(path.GetEndPoint(0, start));
    ASSERT_TRUE(path.GetEndPoint(1, end));
    EXPECT_LT(PointDistance(start, CPoint2D(0, 0)), 1e-7);
    EXPECT_LT(PointDistance(end, CPoint2D(0, 0)), 1e-7);
    EXPECT_NEAR(path.GetExtents().right, 55, 1e-6);
    EXPECT_NEAR(path.GetExtents().top, 55, 1e-6);
}
