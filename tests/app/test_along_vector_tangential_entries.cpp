// The Along-vector cut from the drawing window's foam cutting menu and the
// Tangential cut from the main frame's Cutting menu, through the mouse: the
// selected polyline reaches the dialog in millimetres, its path is made and
// its controller file is read back; the tangential arc is written as G-code.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialAlongVectorCut.h"
#include "ui/cam/CDialTangentialCut.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

class AlongVectorTangentialEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(IniFilePath().GetPath().parent_path());
        TestReporter().messages.clear();
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        m_child = m_frame.FileNew();
        ASSERT_NE(m_child, nullptr);
    }
    CQVKCurves& Curves() { return *m_child->GetDocument()->GetDrawing()->GetCurves(); }

    // Opens a menu of the bar with the mouse and clicks the entry; the modal
    // dialog it opens is handed to inDialog, then closed when still open.
    template <class D>
    void Choose(QMenu* menu, QAction* item, std::function<void(D&)> inDialog)
    {
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(item, nullptr);
        shell_test::OpenBarMenu(m_frame, menu);
        if (HasFatalFailure())
            return;
        shell_test::WhenDialogOpens<D>(std::move(inDialog), m_dialogSeen, shell_test::OnReject::Quietly);
        shell_test::ClickMenuEntry(menu, item);
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
    bool m_dialogSeen = false;
};

using shell_test::ClickControl;
using shell_test::Control;

}  // namespace

TEST_F(AlongVectorTangentialEntries, CutAlongVectorTakesTheSelectedPolylineToItsControllerFile)
{
    // An open L in a drawing of centimetres: the dialog works in millimetres.
    Curves().SetUnits("centimeter", "cm", 10.0);
    CCurve* l = Curves().AddNewCurve(nullptr);
    l->BeginPolyline(10, 10);
    l->AddPoint(15, 10);
    l->AddPoint(15, 12);
    l->SetSelected(true, 1);
    Curves().RecalcExtents(false);
    const int before = Curves().CountLive();
    IniFilePath().IniWriteInt("FoamCuttingWizard", "IndController", 0);
    const fs::path written = TestHome() / "out" / "along.nc";
    fs::create_directories(written.parent_path());
    std::string blockText;
    int pathSize = -1;
    CPoint2D start, end;
    QMenu* foam = m_frame.findChild<QMenu*>("CadMenu_Foam_cutting");
    ASSERT_NE(foam, nullptr);
    Choose<CDialAlongVectorCut>(foam, foam->findChild<QAction*>("Cmd34219"), [&](CDialAlongVectorCut& d) {
        blockText = Control<QLabel>(d, 1196)->text().toStdString();
        ClickControl(d, 2250);
        pathSize = d.Logic().Engine().GetPath().GetSize();
        if (pathSize == 1) {
            d.Logic().Engine().GetPath().GetAt(0)->GetEndPoint(0, start);
            d.Logic().Engine().GetPath().GetAt(0)->GetEndPoint(1, end);
        }
        d.chooseSaveFile = [&](const std::string&, const std::string&) { return written.string(); };
        ClickControl(d, 1918);
        ClickControl(d, 2);
    });
    ASSERT_TRUE(m_dialogSeen);
    EXPECT_EQ(blockText, "Minimal foam block size = 51 mm x 21 mm");
    ASSERT_EQ(pathSize, 1);
    // From home to home, through the placed L.
    EXPECT_LT(PointDistance(start, CPoint2D(0, 0)), 1e-9);
    EXPECT_LT(PointDistance(end, CPoint2D(0, 0)), 1e-9);
    ASSERT_TRUE(fs::exists(written));
    // The drawing is as it was.
    EXPECT_EQ(Curves().CountLive(), before);
    CPoint2D first;
    l->GetEndPoint(0, first);
    EXPECT_LT(PointDistance(first, CPoint2D(10, 10)), 1e-12);
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(written, "X Y U V");
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    const std::vector<std::pair<double, double>> corners = {{0, 0}, {10, 10}, {60, 10}, {60, 30}, {0, 0}};
    EXPECT_EQ(replay.left, corners);
    EXPECT_EQ(replay.right, replay.left);
}

TEST_F(AlongVectorTangentialEntries, TangentialCutFromTheCuttingMenuWritesItsGCode)
{
    const fs::path written = TestHome() / "out" / "arc.nc";
    fs::create_directories(written.parent_path());
    TestReporter().chosenSaveFile = written.string();
    std::string sizeText;
    QMenu* cutting = m_frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(cutting, nullptr);
    Choose<CDialTangentialCut>(cutting, m_frame.findChild<QAction*>("TangentialCut"), [&](CDialTangentialCut& d) {
        sizeText = Control<QLabel>(d, 1196)->text().toStdString();
        ClickControl(d, 1246);
        ClickControl(d, 2);
    });
    TestReporter().chosenSaveFile.clear();
    ASSERT_TRUE(m_dialogSeen);
    EXPECT_EQ(sizeText, "Minimal Foam size: dx = 460 mm - dy = 230 mm");
    ASSERT_TRUE(fs::exists(written));
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(written, "X Y A Z");
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    EXPECT_GT(replay.lines, 10);
}
