// The two roads from a contour to G-code through the main frame, on one airfoil
// with a round hole and the same stored settings: the Simple cut of the
// selected parts, and Cutting > Make cutting path followed by the Cutting menu's
// export. Both apply the kerf and write the same program in the same frame, as
// the independent G-code readers replay it.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "cam/hotwire/CCuttingPath.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "app/CuttingExportMenu.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialSimpleCut.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using shell_test::ClickControl;
using shell_test::Control;

// tests/data/hotwire/airfoil_hole.dxf: a closed symmetric airfoil of chord 200
// (x 0 to 200, y -12.001 to 12.001) and a circle of radius 5 at (60, 0).
constexpr double kAirfoilBottom = -12.001;
constexpr double kHoleX = 60.0;
constexpr double kHoleRadius = 5.0;

class CuttingRoutes : public ::testing::Test {
protected:
    void SetUp() override
    {
        const IniFilePath store;
        fs::create_directories(store.GetPath().parent_path());
        store.IniWriteInt("SimpleCut", "ApplyKerf", 1);
        store.IniWriteDouble("SimpleCut", "KerfMM", 2.0);
        store.IniWriteDouble("SimpleCut", "XOffsetMM", 10.0);
        store.IniWriteDouble("SimpleCut", "YOffsetMM", 10.0);
        store.IniWriteDouble("SimpleCut", "XHomeMM", 0.0);
        store.IniWriteDouble("SimpleCut", "YHomeMM", 0.0);
        LastOutputFolder() = TestHome();
        AddCuttingExportMenu(m_frame);  // as the program's start does
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        const fs::path drawing = TestHome() / "airfoil_hole.dxf";
        fs::copy_file(TestDataFolder() / "hotwire" / "airfoil_hole.dxf", drawing, fs::copy_options::overwrite_existing);
        m_frame.chooseOpenFile = [drawing] { return drawing.string(); };
        m_frame.findChild<QAction*>("FileOpen")->trigger();
        ASSERT_NE(m_frame.ActiveCadFrame(), nullptr);
        ASSERT_EQ(Curves().CountLive(), 2);
    }
    void TearDown() override { GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0; }

    CQVKCurves& Curves() { return *m_frame.ActiveCadFrame()->GetDocument()->GetDrawing()->GetCurves(); }

    // The Simple cut of the selected contour and hole: a path of the shortest
    // kind, exported from the dialog's Export menu to 2-axis G-code at file.
    void SimpleCutRoute(const fs::path& file)
    {
        for (int i = 0; i < Curves().GetSize(); ++i)
            Curves().GetAt(i)->SetSelected(true, 1);
        bool seen = false;
        shell_test::ChooseCommand(m_frame, {"CadMenu_Foam_cutting"}, 34192, {.beforeClick = [&] {
                                      shell_test::WhenDialogOpens<CDialSimpleCut>(
                                          [&](CDialSimpleCut& d) {
                                              EXPECT_TRUE(Control<QCheckBox>(d, 1141)->isChecked());
                                              Control<QComboBox>(d, 2215)->setCurrentIndex(0);
                                              ClickControl(d, 2250);
                                              ASSERT_GT(d.Logic().Engine().GetPath().GetSize(), 0);
                                              TestReporter().chosenSaveFile = file.string();
                                              ClickExportItem(d, "ctl2251");
                                              ClickControl(d, 2);
                                          },
                                          seen, shell_test::OnReject::AnswerYes);
                                  }});
        ASSERT_TRUE(seen);
        for (int i = 0; i < Curves().GetSize(); ++i)
            Curves().GetAt(i)->SetSelected(false, 1);
    }

    // Cutting > Make cutting path > Shorter Path, then Cutting > Export Path to
    // 2 Axes Gcode at file.
    void MenuRoute(const fs::path& file)
    {
        shell_test::ChooseFromMenus(m_frame, {"CuttingMenu", "MakeCuttingPathMenu"}, "MakeCuttingPathInline");
        TestReporter().chosenSaveFile = file.string();
        shell_test::ChooseFromMenus(m_frame, {"CuttingMenu"}, "ExportGCode2", {.mustBeEnabled = true});
    }

    // Opens the dialog's Export menu with its button and clicks the item.
    static void ClickExportItem(CDialSimpleCut& d, const char* item)
    {
        auto* menu = d.findChild<QMenu*>("menu562Export");
        ASSERT_NE(menu, nullptr);
        ClickControl(d, 1919);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        auto* action = menu->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        shell_test::ClickMenuEntry(menu, action);
    }

    CMainFrame m_frame{"Ombrix"};
};

}  // namespace

TEST_F(CuttingRoutes, MenuPathAppliesTheKerfAndWritesTheSimpleCutsProgram)
{
    const fs::path dialogFile = TestHome() / "routes" / "simple.nc";
    const fs::path menuFile = TestHome() / "routes" / "menu.nc";
    fs::create_directories(dialogFile.parent_path());
    SimpleCutRoute(dialogFile);
    MenuRoute(menuFile);
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << ": " << m.text;
    ASSERT_TRUE(fs::exists(dialogFile));
    ASSERT_TRUE(fs::exists(menuFile));
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay dialog = ReadReplay(dialogFile);
    const Replay menu = ReadReplay(menuFile);
    ASSERT_TRUE(dialog.unread.empty()) << dialog.unread.front();
    ASSERT_TRUE(menu.unread.empty()) << menu.unread.front();
    ASSERT_FALSE(dialog.left.empty());

    // One program: the same moves in the same frame, from the machine's origin.
    ASSERT_EQ(menu.left.size(), dialog.left.size());
    for (std::size_t i = 0; i < menu.left.size(); ++i) {
        EXPECT_NEAR(menu.left[i].first, dialog.left[i].first, 1e-3) << i;
        EXPECT_NEAR(menu.left[i].second, dialog.left[i].second, 1e-3) << i;
    }
    EXPECT_NEAR(menu.left.front().first, 0.0, 1e-3);
    EXPECT_NEAR(menu.left.front().second, 0.0, 1e-3);
    for (const auto& [x, y] : menu.left) {
        EXPECT_GE(x, -1e-3);
        EXPECT_GE(y, -1e-3);
    }

    // The kerf: with 2 mm the wire runs 1 mm outside the airfoil and 1 mm inside
    // the hole. The parts' frame starts at the parts offset (10) plus the
    // block's margin (kerf + 2).
    const double origin = 10.0 + 2.0 + 2.0;
    const CPoint2D hole(origin + kHoleX, origin - kAirfoilBottom);
    int onHole = 0;
    double left = 1e9;
    for (const auto& [x, y] : menu.left) {
        const double r = PointDistance(CPoint2D(x, y), hole);
        if (r < kHoleRadius + 0.5) {
            ++onHole;
            EXPECT_NEAR(r, kHoleRadius - 1.0, 1e-3) << x << " " << y;
        }
        if (y > origin - kAirfoilBottom - 3 && y < origin - kAirfoilBottom + 3)
            left = std::min(left, x);
    }
    EXPECT_GT(onHole, 8);
    EXPECT_NEAR(left, origin - 1.0, 0.05);
}
