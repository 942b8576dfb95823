// Ctrl+C in one drawing window and Ctrl+V in another, through the real main
// frame and its windows: the pasted entities land with the lower-left corner
// of their extents at the click, survive a save and a reopening, and read the
// same through a DXF export by an independent reader (python3-ezdxf).

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "cad/commands/edit/TransferFile.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "exchange/dxf/DxfExport.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path WriteDrawing(const std::string& name, const std::vector<std::array<double, 4>>& lines)
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    for (const auto& l : lines) {
        CCurve* c = curves->AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(l[0], l[1]), CPoint2D(l[2], l[3]), CurveKind::Line);
    }
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

// A key press as the platform delivers it to the active window.
void Press(QKeyCombination keys)
{
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
    QApplication::processEvents();
}

CChildFrameCad* OnScreen(const CMainFrame& frame)
{
    auto* active = dynamic_cast<CChildFrameCad*>(frame.MdiArea()->activeSubWindow());
    return active && active->isVisible() ? active : nullptr;
}

void ClickAt(CViewCad* view, double x, double y)
{
    QTest::mouseMove(view->viewport(), view->WorldToClient(x, y));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->WorldToClient(x, y));
    QApplication::processEvents();
}

CRect2D LowerLeftOfLines(CQVKCurves& curves)
{
    curves.RecalcExtents(false);
    return curves.GetExtentsRect();
}

TEST(ClipboardBetweenDrawings, CtrlCInOneAndCtrlVInTheOtherPastesAtTheClick)
{
    fs::remove(TransferFilePath());
    CMainFrame frame("Ombrix");
    frame.showMaximized();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // A: three lines with the extents' lower-left corner at (10, 20), and one more.
    const fs::path fileA =
        WriteDrawing("A.vk1", {{10, 20, 30, 20}, {40, 30, 40, 60}, {15, 70, 25, 90}, {80, 80, 90, 95}});
    const fs::path fileB = WriteDrawing("B.vk1", {{0, 0, 100, 100}});
    fs::path next = fileA;
    frame.chooseOpenFile = [&next] { return next.string(); };
    Press(Qt::CTRL | Qt::Key_O);
    next = fileB;
    Press(Qt::CTRL | Qt::Key_O);
    ASSERT_EQ(frame.MdiArea()->subWindowList().size(), 2);
    CChildFrameCad* b = OnScreen(frame);
    ASSERT_NE(b, nullptr);
    Press(Qt::CTRL | Qt::Key_Tab);
    CChildFrameCad* a = OnScreen(frame);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a, b);
    ASSERT_EQ(a->GetDocument()->GetPathName(), fileA.string());

    // Select the three lines by clicking them, then Ctrl+C.
    CViewCad* viewA = a->GetView();
    viewA->PaintNow();
    ClickAt(viewA, 20, 20);
    ClickAt(viewA, 40, 45);
    ClickAt(viewA, 20, 80);
    CQVKCurves* curvesA = a->GetDocument()->GetDrawing()->GetCurves();
    ASSERT_EQ(curvesA->CountSelected(), 3);
    Press(Qt::CTRL | Qt::Key_C);
    ASSERT_TRUE(fs::exists(TransferFilePath()));

    // In B: Ctrl+V and a click.
    Press(Qt::CTRL | Qt::Key_Tab);
    ASSERT_EQ(OnScreen(frame), b);
    CViewCad* viewB = b->GetView();
    viewB->PaintNow();
    QTest::mouseMove(viewB->viewport(), viewB->WorldToClient(60, 30));
    QApplication::processEvents();
    Press(Qt::CTRL | Qt::Key_V);
    ASSERT_EQ(viewB->GetCore().GetStep(), 161);
    ClickAt(viewB, 50, 60);
    const CPoint2D click = viewB->GetCore().State().clickPoint;
    EXPECT_NEAR(click.x, 50, 1.0);
    EXPECT_NEAR(click.y, 60, 1.0);
    CQVKCurves* curvesB = b->GetDocument()->GetDrawing()->GetCurves();
    ASSERT_EQ(curvesB->CountLive(), 4);

    // Saved and reopened, the three pasted lines keep their place.
    Press(Qt::CTRL | Qt::Key_S);
    CCadDrawing reopened;
    ASSERT_NE(reopened.LoadFile(fileB.string()), 0);
    ASSERT_EQ(reopened.GetCurves()->CountLive(), 4);
    CQVKCurves pasted;
    for (int i = 1; i < reopened.GetCurves()->GetSize(); ++i)
        pasted.InsertCurveCopy(reopened.GetCurves()->GetAt(i), nullptr, 0);
    const CRect2D box = LowerLeftOfLines(pasted);
    EXPECT_NEAR(box.left, click.x, 1e-9);
    EXPECT_NEAR(box.bottom, click.y, 1e-9);
    EXPECT_NEAR(box.right - box.left, 30, 1e-9);
    EXPECT_NEAR(box.top - box.bottom, 70, 1e-9);

    // The DXF export of the reopened drawing, read by ezdxf: the same corner.
    if (CommandOutput("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null").find('1') == std::string::npos)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path dxf = TestHome() / "B.dxf";
    ASSERT_TRUE(DxfExportCurves(*reopened.GetCurves(), dxf, DxfExportOptions{}));
    const std::string script = "import ezdxf,sys\n"
                               "d=ezdxf.readfile(sys.argv[1])\n"
                               "ls=[e for e in d.modelspace() if e.dxftype()=='LINE']\n"
                               "xs=[p[0] for e in ls[1:] for p in (e.dxf.start,e.dxf.end)]\n"
                               "ys=[p[1] for e in ls[1:] for p in (e.dxf.start,e.dxf.end)]\n"
                               "print(len(ls),repr(min(xs)),repr(min(ys)))\n";
    const fs::path py = TestHome() / "read_lines.py";
    {
        std::ofstream out(py);
        out << script;
    }
    std::istringstream read(CommandOutput("/usr/bin/python3 " + py.string() + " " + dxf.string() + " 2>/dev/null"));
    int count = 0;
    double x = 0, y = 0;
    ASSERT_TRUE(read >> count >> x >> y);
    EXPECT_EQ(count, 4);
    // The DXF file holds coordinates to six decimals.
    EXPECT_NEAR(x, click.x, 1e-6);
    EXPECT_NEAR(y, click.y, 1e-6);
}

}  // namespace
