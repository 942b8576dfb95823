// The drawing window's foam cutting entries through the mouse: the selected
// squares reach the Simple cut dialog, whose path, start-point drag, undo,
// close question and controller file are driven through its own widgets.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/views/previews/PreviewInput.h"
#include "ui/cam/CDialGridCut.h"
#include "ui/cam/CDialSimpleCut.h"
#include "ui/framework/CContextDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

// Drives the foam cutting menu with mouse clicks on curves that each test draws and selects
// itself. Choose clicks an entry and, where a dialog is expected, arranges beforehand for a
// callback to work its widgets while the click is still in progress. The callbacks copy what they
// see into locals of the test, which are checked once the dialog has closed. Entries that open no
// dialog are judged by the reporter's messages, the view's switch, the help handler or the curves
// in the drawing. The reporter's message list is shared state, so tests clear it before counting.
class FoamCutEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(IniFilePath().GetPath().parent_path());
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        m_child = m_frame.FileNew();
        ASSERT_NE(m_child, nullptr);
    }
    CQVKCurves& Curves() { return *m_child->GetDocument()->GetDrawing()->GetCurves(); }
    // Closed 10 x 10 squares (polylines) at these x, selected.
    void AddSquares(std::initializer_list<double> xs)
    {
        // The fifth point repeats the first and so closes the outline: x = 20 gives a square from
        // 20 to 30.
        for (double x : xs) {
            CCurve* c = Curves().AddNewCurve(nullptr);
            c->BeginPolyline(x, 0);
            c->AddPoint(x + 10, 0);
            c->AddPoint(x + 10, 10);
            c->AddPoint(x, 10);
            c->AddPoint(x, 0);
            c->SetSelected(true, 1);
        }
        Curves().RecalcExtents(false);
    }
    // Opens the foam cutting menu with the mouse and clicks the entry; a
    // dialog it opens is handed to inDialog, which must close it.
    void Choose(int id, std::function<void(CDialSimpleCut&)> inDialog = {})
    {
        // Cleared on each call, so the flag tells only of the dialog this entry opened.
        m_dialogSeen = false;
        // The callback is armed just before the click on the entry, since a modal dialog holds
        // that click until it closes. Without a callback nothing is armed and m_dialogSeen stays
        // false.
        shell_test::ChooseCommand(m_frame, {"CadMenu_Foam_cutting"}, id, {.beforeClick = [&] {
                                      if (inDialog)
                                          shell_test::WhenDialogOpens(std::move(inDialog), m_dialogSeen,
                                                                      shell_test::OnReject::AnswerYes);
                                  }});
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
    bool m_dialogSeen = false;
};

using shell_test::ClickControl;
using shell_test::Control;

using preview_test::DragMarker;

}  // namespace

TEST_F(FoamCutEntries, SimpleCutOfTwoSquaresMakesTheEnginesPathAndTheControllerFile)
{
    const int before = Curves().CountLive();
    AddSquares({0, 20});
    // Written before the dialog opens; the read at the end defaults to -1, so a lost key cannot
    // pass for index 0.
    IniFilePath().IniWriteInt("FoamCuttingWizard", "IndController", 0);
    const fs::path written = TestHome() / "out" / "cut.nc";
    fs::create_directories(written.parent_path());
    // Each of these starts with a value the checks below reject, so a callback that never ran or
    // stopped early cannot pass.
    int pathSize = -1;
    std::string blockText;
    bool undoAfterDrag = false, undoBefore = true, escapeKeptOpen = false, noKeptOpen = false;
    int closeQuestions = 0;
    Choose(34192, [&](CDialSimpleCut& d) {
        blockText = Control<QLabel>(d, 1196)->text().toStdString();
        // Kerf off, shortest path.
        if (Control<QCheckBox>(d, 1141)->isChecked())
            ClickControl(d, 1141);
        EXPECT_FALSE(Control<QCheckBox>(d, 1141)->isChecked());
        // Kerf and path choice are settled before the click on 2250, and the path is read only
        // after it.
        Control<QComboBox>(d, 2215)->setCurrentIndex(0);
        ClickControl(d, 2250);
        pathSize = d.Logic().Engine().GetPath().GetSize();
        undoBefore = Control(d, 1449)->isEnabled();
        // Escape does not close the dialog.
        QTest::keyClick(&d, Qt::Key_Escape);
        escapeKeptOpen = d.isVisible();
        // Edit mode: drag the home marker.
        ClickControl(d, 1142);
        // The marker is picked up at the engine's own home point, so the drag starts on it
        // wherever the path has put it; it moves by 4 and 2 in drawing units.
        const CPoint2D home = d.Logic().Engine().GetHomePoint();
        DragMarker(*d.Preview(), home, CPoint2D(home.x + 4, home.y + 2));
        undoAfterDrag = Control(d, 1449)->isEnabled();
        // Closing asks first; No keeps the dialog.
        TestReporter().answer = false;
        ClickControl(d, 2);
        // Counted here, before the second close, so that only the question answered with No is in
        // the number.
        for (const ReportedMessage& m : TestReporter().messages)
            closeQuestions += m.id == 64598 && m.question ? 1 : 0;
        noKeptOpen = d.isVisible();
        // The controller file.
        d.chooseSaveFile = [&](const std::string&, const std::string&) { return written.string(); };
        ClickControl(d, 1918);
        TestReporter().answer = true;
        // With the answer now Yes this click closes the dialog, which lets Choose return.
        ClickControl(d, 2);
    });
    ASSERT_TRUE(m_dialogSeen);
    // The squares span 0 to 30 by 0 to 10; the block is 2 mm larger each way, 32 by 12.
    EXPECT_EQ(blockText, "Minimal foam block size = 32 mm x 12 mm");
    EXPECT_EQ(pathSize, 7);
    EXPECT_FALSE(undoBefore);
    EXPECT_TRUE(escapeKeptOpen);
    EXPECT_TRUE(undoAfterDrag);
    EXPECT_EQ(closeQuestions, 1);
    EXPECT_TRUE(noKeptOpen);
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(IniFilePath().IniReadInt("FoamCuttingWizard", "IndController", -1), 0);
    // The drawing is as it was.
    EXPECT_EQ(Curves().CountLive(), before + 2);
    // The skip ends the test, so it stands after the checks that need no reader.
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(written, "X Y U V");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    // Keeps two empty replays from passing as equal in the next check.
    EXPECT_FALSE(replay.left.empty());
    EXPECT_EQ(replay.left, replay.right);
}

TEST_F(FoamCutEntries, SelectionsThatGiveNoPartsOpenNoDialog)
{
    struct Case {
        const char* name;
        bool autoParts;
        int id;
        const char* message;
    };
    // The order matters: the first two cases need the selected line, and the third deselects it
    // and selects a point instead.
    const Case cases[] = {
        {"lines only, automatic generation off", false, 34192, "No valid Parts selected"},
        {"lines only, automatic generation on", true, 34192, "No valid Parts selected or created"},
        {"a point for the along-vector cut", true, 34219,
         "You must select a Polyline, Spline, Region, Arc, Circle, Ellipse, Elliptic Arc, Smart Shape"},
    };
    CCurve* line = Curves().AddNewCurve(nullptr);
    // One open segment encloses no area, so no part can come of it even with automatic generation
    // on.
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 5), CurveKind::Line);
    line->SetSelected(true, 1);
    for (const Case& c : cases) {
        if (c.id == 34219) {
            line->SetSelected(false, 1);
            CCurve* point = Curves().AddNewCurve(nullptr);
            point->SetAsPoint(3, 3, 0, 0, 5.0, "", 0);
            point->SetSelected(true, 1);
        }
        m_child->GetView()->useAutoParts = c.autoParts;
        // Cleared for each case, so that the count of one below belongs to this case alone.
        TestReporter().messages.clear();
        Choose(c.id);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
        // Fatal, because front() on the next line needs a message to be there.
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestReporter().messages.front().text, c.message) << c.name;
    }
}

TEST_F(FoamCutEntries, UseAutomaticPartsIsASwitchWithACheckMark)
{
    QMenu* menu = m_frame.findChild<QMenu*>("CadMenu_Foam_cutting");
    ASSERT_NE(menu, nullptr);
    QAction* item = menu->findChild<QAction*>("Cmd34208");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(m_child->GetView()->useAutoParts);
    // Each choice flips the switch: on at the start, off after the first, on again after the
    // second, when the check mark must agree.
    Choose(34208);
    EXPECT_FALSE(m_child->GetView()->useAutoParts);
    Choose(34208);
    EXPECT_TRUE(m_child->GetView()->useAutoParts);
    EXPECT_TRUE(item->isChecked());
}

TEST_F(FoamCutEntries, AutomaticGenerationBuildsPartsFromTheLinesOnlyAsOneUndoStep)
{
    // A selected region and four selected lines closing a square beside it.
    CCurve& region = AddSquare(Curves(), 0, 0, 10);
    region.SetSelected(true, 1);
    const CPoint2D corners[] = {{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    for (int i = 0; i < 4; ++i) {
        CCurve* line = Curves().AddNewCurve(nullptr);
        // The remainder closes the ring: for i = 3 the end is corners[0], so the last line runs
        // from (20, 10) back to (20, 0).
        line->MakeSegment(corners[i], corners[(i + 1) % 4], CurveKind::Line);
        line->SetSelected(true, 1);
    }
    Curves().RecalcExtents(false);
    // Taken after the region and the four lines are in, so before + 1 means one new curve and the
    // lines still live.
    const int before = Curves().CountLive();
    int regionsBefore = 0;
    for (int i = 0; i < Curves().GetSize(); ++i)
        regionsBefore += Curves().GetAt(i)->GetKind() == CurveKind::Region ? 1 : 0;
    TestReporter().messages.clear();
    Choose(34206);
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(Curves().CountLive(), before + 1);
    int regions = 0;
    for (int i = 0; i < Curves().GetSize(); ++i) {
        CCurve* c = Curves().GetAt(i);
        if (c->GetKind() != CurveKind::Region)
            continue;
        ++regions;
        // The address tells the old region from the new one, whose left edge at 20 shows that it
        // came from the lines and not from the region at 0.
        if (c != &region) {
            EXPECT_NEAR(c->GetExtents().left, 20, 1e-9);
        }
    }
    EXPECT_EQ(regions, regionsBefore + 1);
    EXPECT_FALSE(region.IsSelected());
    // Nothing left to build parts from: a message and no change.
    for (int i = 0; i < Curves().GetSize(); ++i)
        Curves().GetAt(i)->SetSelected(false, 1);
    Choose(34206);
    // The list was empty after the first run, so this one message comes from the second.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "No valid Parts created");
    EXPECT_EQ(Curves().CountLive(), before + 1);
}

TEST_F(FoamCutEntries, TheSimpleCutsGridButtonRepeatsItsPathInAGrid)
{
    AddSquares({0, 20});
    int partPath = -1, cellCopies = -1;
    std::string gridWidth;
    bool gridSeen = false;
    Choose(34192, [&](CDialSimpleCut& d) {
        // A click toggles the box, so it is clicked only when checked.
        if (Control<QCheckBox>(d, 1141)->isChecked())
            ClickControl(d, 1141);
        Control<QComboBox>(d, 2215)->setCurrentIndex(0);
        ClickControl(d, 2250);
        partPath = d.Logic().Engine().GetPath().GetSize();
        // Started before the click on 2264, which does not return while the grid dialog is open;
        // the timer fires inside that dialog's loop. If another widget or none is modal by then,
        // gridSeen stays false and the test fails below.
        QTimer::singleShot(50, [&] {
            auto* grid = qobject_cast<CDialGridCut*>(QApplication::activeModalWidget());
            if (grid == nullptr)
                return;
            gridSeen = true;
            gridWidth = Control<QLabel>(*grid, 1169)->text().toStdString();
            // Read while the grid dialog still exists; the click on 2 then closes it and hands
            // control back to the simple cut.
            cellCopies = grid->Logic().CellPath().GetSize();
            ClickControl(*grid, 2);
        });
        ClickControl(d, 2264);
        TestReporter().answer = true;
        ClickControl(d, 2);
    });
    ASSERT_TRUE(m_dialogSeen);
    ASSERT_TRUE(gridSeen);
    // The two squares' path joined to each cell's upper-left corner; cells 10 wider than it.
    EXPECT_EQ(cellCopies, partPath + 2);
    EXPECT_FALSE(gridWidth.empty());
}

TEST_F(FoamCutEntries, FastCommandsHelpOpensItsPage)
{
    QString page;
    // The handler is shared by all context dialogs and this one refers to the local page, so the
    // previous one is put back before the checks and before page goes away.
    const auto previous = CContextDialog::SetHelpHandler([&](const QString& p) { page = p; });
    Choose(34244);
    CContextDialog::SetHelpHandler(previous);
    // Only the end is compared, so the folder of the help pages does not matter.
    EXPECT_TRUE(page.endsWith("AUG.80.041.htm")) << page.toStdString();
    // "::/" divides a compiled help file's name from the page inside it; the handler must get a
    // plain page path.
    EXPECT_FALSE(page.contains("::/"));
}
