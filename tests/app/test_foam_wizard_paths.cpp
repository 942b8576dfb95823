// The foam-cutting wizard as the user reaches it, through the real widgets:
// Cutting > Cut a Text with "FOAM" typed, Advanced Cutting, five copies of
// every letter nested into 600 x 300 blocks and the first block's path
// written as 4-axis G-code that independent readers take; the drawing
// window's selected parts and "Cut Nested Parts" of the start-up panel open
// it too.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/FoamWizard.h"
#include "cam/hotwire/GridCutLogic.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/support/FixtureTextFonts.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/cam/FoamWizardInput.h"
#include "ui/cam/CDialCutText.h"
#include "ui/cam/CDialGridCut.h"
#include "ui/cam/CWizardFoamCutting.h"
#include "ui/cam/CWizardFoamCuttingPage3.h"
#include "ui/framework/EditControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

namespace fs = std::filesystem;
using shell_test::WhenModalOf;

using shell_test::ClickControl;
using shell_test::Control;

using foam_wizard_test::SheetButton;
using foam_wizard_test::Type;

// Opens a menu of the bar by a click on its entry and clicks the item.
void ChooseMenuItem(CMainFrame& frame, const char* menuName, const QString& item)
{
    auto* menu = frame.findChild<QMenu*>(menuName);
    ASSERT_NE(menu, nullptr) << menuName;
    shell_test::OpenBarMenu(frame, menu);
    if (::testing::Test::HasFatalFailure())
        return;
    auto* action = menu->findChild<QAction*>(item);
    if (action == nullptr)
        action = frame.findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    shell_test::ClickMenuEntry(menu, action);
}

// Clicks an item of a popped-up command menu of the page.
void ClickPopupItem(QMenu& menu, int id)
{
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    auto* action = menu.findChild<QAction*>(QStringLiteral("ctl%1").arg(id));
    ASSERT_NE(action, nullptr) << id;
    const QPoint at = menu.actionGeometry(action).center();
    QTest::mouseMove(&menu, at);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
}

// Shows frame with a new drawing window holding two selected 10 x 10 squares.
void ShowTwoSelectedSquares(CMainFrame& frame, CQVKCurves*& curves)
{
    fs::create_directories(IniFilePath().GetPath().parent_path());
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CChildFrameCad* child = frame.FileNew();
    ASSERT_NE(child, nullptr);
    curves = child->GetDocument()->GetDrawing()->GetCurves();
    shell_test::AddTwoSquares(*curves);
    for (int i = 0; i < curves->GetSize(); ++i)
        curves->GetAt(i)->SetSelected(true, 1);
    curves->RecalcExtents(false);
}

struct Seen {
    int parts = -1;
    int blocks = -1;
    double width = 0, height = 0;
    int pathSize = -1;
    int copiesPerPart = -1;
    bool finished = false;
    std::string blockText;
    // The regions of the first block drawing.
    CRect2D nested;
    bool anyNested = false;
    // What the first block's cut contours span.
    CRect2D cut;
};

}  // namespace

TEST(FoamWizardPaths, TypedFoamIsNestedAndItsFirstBlockWrittenAsGCode)
{
    FixtureTextFonts fonts;
    ASSERT_TRUE(fonts.ready);
    IniFilePath store;
    fs::create_directories(store.GetPath().parent_path());
    store.IniWriteString("Font", "FontName", "DejaVu Sans");
    store.IniWriteDouble("WizardFoamCutting", "BlockWidthMM", 600.0);
    store.IniWriteDouble("WizardFoamCutting", "BlockHeightMM", 300.0);
    const fs::path written = TestHome() / "out" / "FOAM_block1.nc";
    fs::create_directories(written.parent_path());
    fs::remove(written);
    TestReporter().chosenSaveFile = written.string();
    TestReporter().messages.clear();

    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Seen seen;
    WhenModalOf<CDialCutText>([&](CDialCutText* dialog) {
        auto* text = dialog->findChild<QPlainTextEdit*>("Text");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, "FOAM");
        WhenModalOf<CWizardFoamCuttingSheet>([&, dialog](CWizardFoamCuttingSheet* sheet) {
            seen.parts = sheet->Data().parts.GetSize();
            CWizardFoamCuttingPage1& parts = *sheet->Page1();
            Type(parts, 2269, "5");
            ClickControl(parts, 2268);
            seen.copiesPerPart = sheet->Data().parts.GetAt(0)->partQuantity;
            SheetButton(*sheet, CContextPropertySheet::kNextId);
            CWizardFoamCuttingPage2& nesting = *sheet->Page2();
            seen.width = Control<CEditLengthPositive>(nesting, 1753)->GetValue();
            seen.height = Control<CEditLengthPositive>(nesting, 1754)->GetValue();
            ClickControl(nesting, 2270);
            seen.blocks = sheet->Data().blocks.GetSize();
            SheetButton(*sheet, CContextPropertySheet::kNextId);
            CWizardFoamCuttingPage3& paths = *sheet->Page3();
            ClickControl(paths, 2250);
            seen.pathSize = paths.Paths().HasPath() ? paths.Paths().Engine()->GetPath().GetSize() : 0;
            seen.blockText = Control<QLabel>(paths, 1196)->text().toStdString();
            if (paths.Paths().Engine() != nullptr)
                seen.cut = paths.Paths().Engine()->GetBubblesExtents();
            CQVKCurves& first = *sheet->Data().blocks.GetAt(0)->GetCurves();
            for (int i = 0; i < first.GetSize(); ++i) {
                CCurve* c = first.GetAt(i);
                if (c->IsErased() || c->GetKind() != CurveKind::Region)
                    continue;
                if (seen.anyNested)
                    seen.nested.Union(seen.nested, c->GetExtents());
                else
                    seen.nested = c->GetExtents();
                seen.anyNested = true;
            }
            ClickControl(paths, 1919);
            ClickPopupItem(*paths.ExportMenu(), 2252);
            SheetButton(*sheet, CContextPropertySheet::kFinishId);
            seen.finished = !sheet->isVisible();
            QTimer::singleShot(
                0, [dialog] { QTest::mouseClick(dialog->findChild<QPushButton*>("Exit"), Qt::LeftButton); });
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>("AdvancedCutting"), Qt::LeftButton);
    });
    ChooseMenuItem(frame, "CuttingMenu", "CutAText");

    EXPECT_EQ(seen.parts, 4);
    EXPECT_EQ(seen.copiesPerPart, 5);
    EXPECT_DOUBLE_EQ(seen.width, 600.0);
    EXPECT_DOUBLE_EQ(seen.height, 300.0);
    EXPECT_GE(seen.blocks, 1);
    EXPECT_GT(seen.pathSize, 0);
    EXPECT_TRUE(seen.finished);
    // The nested letters keep half the minimum space (5) from the block's edges,
    // and the size named is the span of their cut (the kerf's contours), rounded
    // up: it fits the block they were nested into.
    ASSERT_TRUE(seen.anyNested);
    EXPECT_GE(seen.nested.left, 2.5 - 1e-6);
    EXPECT_GE(seen.nested.bottom, 2.5 - 1e-6);
    EXPECT_LE(seen.nested.right, 600.0 - 2.5 + 1e-6);
    EXPECT_LE(seen.nested.top, 300.0 - 2.5 + 1e-6);
    int shownWidth = 0, shownHeight = 0;
    ASSERT_EQ(std::sscanf(seen.blockText.c_str(), "Minimal foam block size = %d mm x %d mm", &shownWidth, &shownHeight),
              2)
        << seen.blockText;
    EXPECT_GT(seen.cut.Width(), seen.nested.Width());
    EXPECT_EQ(shownWidth, static_cast<int>(std::ceil(seen.cut.Width() - 1e-6))) << seen.blockText;
    EXPECT_EQ(shownHeight, static_cast<int>(std::ceil(seen.cut.Height() - 1e-6))) << seen.blockText;
    EXPECT_LE(shownWidth, 600);
    EXPECT_LE(shownHeight, 300);
    for (const ReportedMessage& m : TestReporter().messages)
        EXPECT_NE(m.id, 64992) << m.text;
    ASSERT_TRUE(fs::exists(written));
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(written);
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    ASSERT_FALSE(replay.left.empty());
    EXPECT_EQ(replay.left, replay.right);
    // The wire stays within the block and its offset and home moves.
    for (auto [x, y] : replay.left) {
        EXPECT_GE(x, -1.0);
        EXPECT_LE(x, 600.0 + 10.0 + 1.0);
        EXPECT_GE(y, -1.0);
        EXPECT_LE(y, 300.0 + 10.0 + 1.0);
    }
}

// The drawing window's "Advanced Foam cutting" entry hands its selected
// parts to the wizard.
TEST(FoamWizardPaths, SelectedPartsOfTheDrawingWindowOpenTheWizard)
{
    CMainFrame frame("Ombrix");
    CQVKCurves* shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTwoSelectedSquares(frame, shown));
    CQVKCurves& curves = *shown;
    const int before = curves.CountLive();
    int parts = -1;
    WhenModalOf<CWizardFoamCuttingSheet>([&](CWizardFoamCuttingSheet* sheet) {
        parts = sheet->Data().parts.GetSize();
        QTest::mouseClick(sheet->Button(2), Qt::LeftButton);
    });
    ChooseMenuItem(frame, "CadMenu_Foam_cutting", "Cmd34193");
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(curves.CountLive(), before);
}

// "Cut Nested Parts" of the start-up panel: the regions of a plot go to the
// wizard, one part each.
TEST(FoamWizardPaths, CutNestedPartsOfTheStartupPanelOpensTheWizardOnAFile)
{
    using namespace shell_test;
    // Two 10 x 10 squares 10 apart, in plotter units (40 a millimetre).
    const fs::path plot = TestHome() / "fixture" / "nested.plt";
    WriteBytes(plot, "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU800,0;PD1200,0,1200,400,800,400,800,0;PU;\n");
    int parts = -1;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        WhenModal("ImportFileDialog", [&](QWidget* window) { ChoosePlotFile(window, plot); });
        WhenModalOf<CWizardFoamCuttingSheet>([&, panel](CWizardFoamCuttingSheet* sheet) {
            parts = sheet->Data().parts.GetSize();
            QTest::mouseClick(sheet->Button(2), Qt::LeftButton);
            QTimer::singleShot(100, [panel] {
                ClickButton(panel, "Button2");
                QTimer::singleShot(300, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* frame = dynamic_cast<CMainFrame*>(w))
                            frame->findChild<QAction*>("FileExit")->trigger();
                });
            });
        });
        ClickButton(panel, "Button2359");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_EQ(parts, 2);
}

// Page 3's "Export Picture to .VK1" writes a drawing with the block's parts on
// a locked layer and the path; its grid cut opens on the block's regions and
// path, the cells joined corner to corner.
TEST(FoamWizardPaths, PageThreeExportsItsPictureAndOpensTheGridCutOnTheBlock)
{
    const fs::path picture = TestHome() / "pictures" / "block.vk1";
    fs::create_directories(picture.parent_path());
    fs::remove(picture);
    CMainFrame frame("Ombrix");
    CQVKCurves* curves = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTwoSelectedSquares(frame, curves));
    IniFilePath store;
    store.IniWriteDouble("WizardFoamCutting", "BlockWidthMM", 200.0);
    store.IniWriteDouble("WizardFoamCutting", "BlockHeightMM", 100.0);

    int pathSize = -1;
    int gridParts = -1;
    int gridPath = -1;
    bool gridSeen = false;
    WhenModalOf<CWizardFoamCuttingSheet>([&](CWizardFoamCuttingSheet* sheet) {
        SheetButton(*sheet, CContextPropertySheet::kNextId);
        ClickControl(*sheet->Page2(), 2270);
        SheetButton(*sheet, CContextPropertySheet::kNextId);
        CWizardFoamCuttingPage3& paths = *sheet->Page3();
        ClickControl(paths, 2250);
        pathSize = paths.Paths().HasPath() ? paths.Paths().Engine()->GetPath().GetSize() : 0;
        TestReporter().chosenSaveFile = picture.string();
        ClickControl(paths, 2476);
        QTimer::singleShot(50, [&] {
            auto* grid = qobject_cast<CDialGridCut*>(QApplication::activeModalWidget());
            if (grid == nullptr)
                return;
            gridSeen = true;
            gridParts = grid->Logic().PartDrawing().GetSize();
            gridPath = grid->Logic().CellPath().GetSize();
            ClickControl(*grid, 2);
        });
        ClickControl(paths, 2264);
        TestReporter().answer = true;
        QTest::mouseClick(sheet->Button(2), Qt::LeftButton);
    });
    ChooseMenuItem(frame, "CadMenu_Foam_cutting", "Cmd34193");

    ASSERT_GT(pathSize, 0);
    CCadDrawing written;
    ASSERT_NE(written.LoadFile(picture.string()), 0);
    CQVKCurves& shown = *written.GetCurves();
    CLayer* locked = shown.GetLayerTable()->FindLayer(CCuttingPath::kPictureLockedLayer);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->lock, 1);
    EXPECT_EQ(locked->add, 0);
    int onLocked = 0;
    int regionsOnLocked = 0;
    for (int i = 0; i < shown.GetSize(); ++i) {
        const CCurve* c = shown.GetAt(i);
        if (c->IsErased() || shown.GetLayerTable()->GetLayer(c->layer) != locked)
            continue;
        ++onLocked;
        regionsOnLocked += c->kind == CurveKind::Region ? 1 : 0;
    }
    // The block drawing's entities (its parts among them) and the block's outline
    // are locked; the path alone is on the current layer.
    EXPECT_GE(regionsOnLocked, 2);
    EXPECT_EQ(shown.CountLive() - onLocked, 1);

    ASSERT_TRUE(gridSeen);
    EXPECT_EQ(gridParts, 2);
    EXPECT_EQ(gridPath, pathSize + 2);
}
