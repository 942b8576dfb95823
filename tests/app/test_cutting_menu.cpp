// The Cutting menu of the main frame through the mouse: a cutting path of two
// squares lands on its own layer as one undo step, and the default advanced
// path settings are edited in their dialog.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "cam/hotwire/CCuttingPath.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "app/CuttingMenu.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CDialCutText.h"
#include "ui/cam/CDialSimpleCut.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Two closed 10 x 10 squares at (0, 0) and (20, 0), and an open line.
fs::path WriteTwoSquares()
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    shell_test::AddTwoSquares(*curves);
    curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 30), CPoint2D(30, 40), CurveKind::Line);
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    const fs::path path = TestHome() / "SQUARES.VK1";
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

// Opens a menu of the bar, or a submenu, by a mouse click on its entry.
QMenu* OpenMenu(QWidget* owner, QMenu* menu, const QRect& entry)
{
    QTest::mouseClick(owner, Qt::LeftButton, {}, entry.center());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    return menu;
}

void ChooseCuttingItem(CMainFrame& frame, const char* item, bool inMakeMenu)
{
    QMenuBar* bar = frame.menuBar();
    auto* cutting = frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(cutting, nullptr);
    OpenMenu(bar, cutting, bar->actionGeometry(cutting->menuAction()));
    QMenu* menu = cutting;
    if (inMakeMenu) {
        auto* make = frame.findChild<QMenu*>("MakeCuttingPathMenu");
        ASSERT_NE(make, nullptr);
        const QRect entry = cutting->actionGeometry(make->menuAction());
        QTest::mouseMove(cutting, entry.center());
        OpenMenu(cutting, make, entry);
        menu = make;
    }
    auto* action = frame.findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
}

int CountOnLayer(CQVKCurves& curves, const char* name)
{
    bool found = false;
    const int layer = curves.GetLayerTable()->FindIndex(name, found);
    if (!found)
        return 0;
    int n = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (!curves.GetAt(i)->IsErased() && curves.GetAt(i)->GetLayer() == layer)
            ++n;
    return n;
}

}  // namespace

TEST(CuttingMenu, MakeCuttingPathInlineAddsThePathAsOneUndoStep)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const fs::path file = WriteTwoSquares();
    frame.chooseOpenFile = [&] { return file.string(); };
    frame.findChild<QAction*>("FileOpen")->trigger();
    CChildFrameCad* child = frame.ActiveCadFrame();
    ASSERT_NE(child, nullptr);
    CQVKCurves& curves = *child->GetDocument()->GetDrawing()->GetCurves();
    const int before = curves.CountLive();

    ChooseCuttingItem(frame, "MakeCuttingPathInline", true);
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << ": " << m.text;
    EXPECT_EQ(CountOnLayer(curves, kCuttingPathLayer), 7);
    EXPECT_EQ(curves.CountLive(), before + 7);
    EXPECT_TRUE(child->GetDocument()->IsModified());
    // Cuts in colour 1, links in colour 3.
    bool found = false;
    const int layer = curves.GetLayerTable()->FindIndex(kCuttingPathLayer, found);
    int cuts = 0, links = 0;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (c->GetLayer() != layer)
            continue;
        if (c->GetCutAttributes().role >= 0 && c->color == 1)
            ++cuts;
        if (c->GetCutAttributes().role < 0 && c->color == 3)
            ++links;
    }
    EXPECT_EQ(cuts, 3);
    EXPECT_EQ(links, 4);
    // The document keeps the engine and its path.
    ASSERT_NE(child->GetDocument()->GetCuttingPath(), nullptr);
    const CQVKCurves& path = child->GetDocument()->GetCuttingPath()->GetPath();
    ASSERT_EQ(path.GetSize(), 7);
    // The Simple cut's frame and kerf (the stored defaults): from the home point
    // at the machine's origin to the first square, which starts at the parts
    // offset 10 plus the block's margin 4, cut 1 outside it (half the kerf of 2).
    CPoint2D start, entry;
    path.GetAt(0)->GetEndPoint(0, start);
    path.GetAt(0)->GetEndPoint(1, entry);
    EXPECT_NEAR(start.x, 0.0, 1e-9);
    EXPECT_NEAR(start.y, 0.0, 1e-9);
    const double outX = std::max({14.0 - entry.x, 0.0, entry.x - 24.0});
    const double outY = std::max({14.0 - entry.y, 0.0, entry.y - 24.0});
    EXPECT_NEAR(std::hypot(outX, outY), 1.0, 1e-6);
    // The drawing shows the path over the squares: its start 14 left of and
    // below them.
    for (int i = 0; i < curves.GetSize(); ++i) {
        if (curves.GetAt(i)->GetLayer() != layer)
            continue;
        CPoint2D drawn;
        ASSERT_TRUE(curves.GetAt(i)->GetEndPoint(0, drawn));
        EXPECT_NEAR(drawn.x, -14.0, 1e-9);
        EXPECT_NEAR(drawn.y, -14.0, 1e-9);
        break;
    }

    // One undo step takes the whole path away.
    child->GetDocument()->GetDrawing()->Undo();
    EXPECT_EQ(CountOnLayer(curves, kCuttingPathLayer), 0);
    EXPECT_EQ(curves.CountLive(), before);
}

TEST(CuttingMenu, DefaultAdvancedPathSettingsWritesTheDefaults)
{
    IniFilePath store;
    std::filesystem::create_directories(store.GetPath().parent_path());
    std::filesystem::remove(store.GetPath());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDialAdvancedPathSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_TRUE(dialog->ApplyAsDefaultCheck()->isChecked());
        EXPECT_FALSE(dialog->ApplyAsDefaultCheck()->isEnabled());
        QTest::mouseClick(dialog->ApplyHomeOutCheck(), Qt::LeftButton, {},
                          QPoint(5, dialog->ApplyHomeOutCheck()->height() / 2));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    ChooseCuttingItem(frame, "DefaultAdvancedPathSettings", false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(store.IniReadInt("AdvancedPathSettings_Default", "APPLY_HOME_OUT", 0), 1);
    EXPECT_EQ(store.IniReadString("AdvancedPathSettings_Default", "kx0", ""), "1.00000000");
    EXPECT_EQ(CAdvancedPathSettings().m_applyHomeOut, 1);
}

// Cutting > Cut a Text opens the dialog with its letters built; Exit keeps the
// typed text for the next time.
TEST(CuttingMenu, CutATextOpensTheLettersDialog)
{
    IniFilePath store;
    std::filesystem::create_directories(store.GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    bool seen = false, simpleCutSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CDialCutText*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_NE(dialog->Drawing(), nullptr);
        auto* text = dialog->findChild<QPlainTextEdit*>("Text");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, "FOAM");
        // Simple Cutting takes the typed letters to the simple cut dialog.
        QTimer::singleShot(0, [&] {
            auto* cut = dynamic_cast<CDialSimpleCut*>(QApplication::activeModalWidget());
            ASSERT_NE(cut, nullptr);
            simpleCutSeen = true;
            cut->reject();
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>("SimpleCutting"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>("Exit"), Qt::LeftButton);
    });
    ChooseCuttingItem(frame, "CutAText", false);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(simpleCutSeen);
    EXPECT_EQ(store.IniReadString("Testo", "Testo", ""), "FOAM");
}
