// The File menu over CAD documents: Open shows a drawing maximised above the
// command line, refused files make no window, New takes the default sheet,
// Save as writes where the dialog says, Close closes the window.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "ui/views/CadFormatCombos.h"

#include "app/CMainFrame.h"
#include "app/MainFrameToolBars.h"
#include "ui/styles/CFormatCombos.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path WriteDrawing(const std::string& name, int lines = 1)
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    for (int i = 0; i < lines; ++i) {
        CCurve* c = curves->AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(0, 10.0 * i), CPoint2D(100, 50 + 10.0 * i), CurveKind::Line);
    }
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

void Trigger(CMainFrame& frame, const char* action)
{
    QAction* a = frame.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

TEST(FileMenu, OpenShowsTheDrawingMaximisedAboveTheCommandLine)
{
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path file = WriteDrawing("PART.VK1");
    frame.chooseOpenFile = [&] { return file.string(); };
    Trigger(frame, "FileOpen");
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* child = dynamic_cast<CChildFrameCad*>(windows[0]);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isMaximized());
    EXPECT_EQ(child->windowTitle(), "PART.VK1");
    CViewCad* view = child->GetView();
    CViewCad_EditPanel* pane = child->GetEditPanel();
    ASSERT_TRUE(view && pane);
    EXPECT_LT(view->mapTo(child, QPoint(0, view->height())).y(), pane->mapTo(child, QPoint(0, 0)).y() + 1);
    EXPECT_EQ(pane->GetText(), "Command: ");
    EXPECT_EQ(view->GetDrawing()->GetCurves()->GetSize(), 1);
    // The drawing fills the window as it is once laid out, inside margins of 17 pixels.
    const QSize client = view->viewport()->size();
    const QPoint low = view->WorldToClient(0, 0), high = view->WorldToClient(100, 50);
    const bool widthTight = std::abs(low.x() - 17) <= 2 && std::abs(high.x() - (client.width() - 18)) <= 2;
    const bool heightTight = std::abs(high.y() - 17) <= 2 && std::abs(low.y() - (client.height() - 18)) <= 2;
    EXPECT_TRUE(widthTight || heightTight) << low.x() << "," << low.y() << " " << high.x() << "," << high.y();
    // The drawing is painted in the window.
    const QImage picture = view->PaintNow();
    const QPoint mid = view->WorldToClient(50, 25);
    EXPECT_NE(picture.pixelColor(mid), QColor(255, 255, 255));
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(FileMenu, RefusedFilesOpenNoWindow)
{
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path whole = WriteDrawing("whole.vk1");
    const std::string bytes = ReadBytes(whole);
    WriteBytes(TestHome() / "x.txt", "text");
    // Cut short inside the entities.
    WriteBytes(TestHome() / "cut.vk1", bytes.substr(0, 40));
    const std::pair<const char*, bool> cases[] = {{"x.txt", true}, {"cut.vk1", false}};
    for (const auto& [name, formatMessage] : cases) {
        TestReporter().messages.clear();
        frame.chooseOpenFile = [&, n = name] { return (TestHome() / n).string(); };
        Trigger(frame, "FileOpen");
        EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty()) << name;
        ASSERT_FALSE(TestReporter().messages.empty()) << name;
        EXPECT_EQ(TestReporter().messages[0].text == "Invalid file format", formatMessage) << name;
    }
    // A cancelled dialog opens nothing and says nothing.
    TestReporter().messages.clear();
    frame.chooseOpenFile = [] { return std::string(); };
    Trigger(frame, "FileOpen");
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(FileMenu, NewSaveAsAndClose)
{
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    CMainFrame frame("Ombrix");
    frame.show();
    Trigger(frame, "FileNew");
    CChildFrameCad* child = frame.ActiveCadFrame();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "Untitled");
    EXPECT_DOUBLE_EQ(child->GetDocument()->GetDrawing()->limits.right, 270);
    std::string proposed;
    const fs::path target = TestHome() / "saved.vk1";
    frame.chooseSaveFile = [&](const std::string& name, const std::string&) {
        proposed = name;
        return target.string();
    };
    Trigger(frame, "FileSaveAs");
    EXPECT_EQ(proposed, "Untitled.vk1");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(child->GetDocument()->GetPathName(), target.string());
    Trigger(frame, "FileClose");
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0;
}

// A key press as the platform delivers it to the active window: shortcuts
// first, then the widget with the keyboard focus.
void Press(QKeyCombination keys)
{
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
    QApplication::processEvents();
}

// A command of the File menu as the mouse picks it: the menu bar's "File",
// then the item.
void ChooseFromFileMenu(CMainFrame& frame, const char* name)
{
    QMenuBar* bar = frame.menuBar();
    auto* menu = frame.findChild<QMenu*>("FileMenu");
    auto* action = frame.findChild<QAction*>(name);
    ASSERT_TRUE(menu && action) << name;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << name;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
}

// The drawing window the user sees: the active one of the area, shown.
CChildFrameCad* OnScreen(const CMainFrame& frame)
{
    auto* active = dynamic_cast<CChildFrameCad*>(frame.MdiArea()->activeSubWindow());
    return active && active->isVisible() ? active : nullptr;
}

// Stands in for a file dialog: a window of its own over the frame takes the
// keyboard while it is open, as the real one does, and is gone when the
// answer is given.
void PassThroughADialog(QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setWindowTitle("Dialog");
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.close();
    QApplication::processEvents();
}

// The main frame shown and active, with two drawings opened through Ctrl+O:
// FIRST.VK1 (one line) and SECOND.VK1 (two lines), the second on screen.
class TwoDrawings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame.showMaximized();
        m_frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
        m_firstFile = WriteDrawing("FIRST.VK1", 1);
        m_secondFile = WriteDrawing("SECOND.VK1", 2);
        m_secondBytes = ReadBytes(m_secondFile);
        m_frame.chooseOpenFile = [this] {
            ++m_openDialogs;
            PassThroughADialog(&m_frame);
            return m_nextOpen.string();
        };
        m_frame.chooseSaveFile = [this](const std::string& proposed, const std::string&) {
            m_proposed.push_back(proposed);
            PassThroughADialog(&m_frame);
            return m_nextSave.string();
        };
        m_nextOpen = m_firstFile;
        Press(Qt::CTRL | Qt::Key_O);
        m_nextOpen = m_secondFile;
        Press(Qt::CTRL | Qt::Key_O);
        ASSERT_EQ(m_openDialogs, 2);
        ASSERT_EQ(m_frame.MdiArea()->subWindowList().size(), 2);
        for (QMdiSubWindow* w : m_frame.MdiArea()->subWindowList()) {
            auto* child = dynamic_cast<CChildFrameCad*>(w);
            ASSERT_NE(child, nullptr);
            (child->GetDocument()->GetPathName() == m_firstFile.string() ? m_first : m_second) = child;
        }
        ASSERT_TRUE(m_first && m_second);
        m_nextOpen.clear();
    }

    CMainFrame m_frame{"Ombrix"};
    fs::path m_firstFile, m_secondFile, m_nextOpen, m_nextSave;
    std::string m_secondBytes;
    int m_openDialogs = 0;
    std::vector<std::string> m_proposed;
    CChildFrameCad* m_first = nullptr;
    CChildFrameCad* m_second = nullptr;
};

TEST_F(TwoDrawings, TheLastOpenedIsOnScreenAndNamedInTheTitle)
{
    EXPECT_EQ(OnScreen(m_frame), m_second);
    EXPECT_EQ(m_frame.ActiveCadFrame(), m_second);
    EXPECT_TRUE(m_frame.windowTitle().contains("SECOND.VK1")) << m_frame.windowTitle().toStdString();
}

// Ctrl+Tab wherever the keyboard is: in the command line (where a drawing
// window puts it) or in the drawing (where the mouse over it puts it).
TEST_F(TwoDrawings, CtrlTabBringsTheOtherDrawingForwardFromTheCommandLineOrTheDrawing)
{
    ASSERT_EQ(QApplication::focusWidget(), m_second->GetEditPanel());
    Press(Qt::CTRL | Qt::Key_Tab);
    ASSERT_EQ(OnScreen(m_frame), m_first);
    // Two places: the pointer may stand on either one already.
    QTest::mouseMove(m_first->GetView()->viewport(), QPoint(20, 20));
    QTest::mouseMove(m_first->GetView()->viewport(), QPoint(40, 40));
    ASSERT_EQ(QApplication::focusWidget(), m_first->GetView());
    const std::string commandLine = m_first->GetEditPanel()->GetText();
    Press(Qt::CTRL | Qt::Key_Tab);
    EXPECT_EQ(OnScreen(m_frame), m_second);
    EXPECT_TRUE(m_frame.windowTitle().contains("SECOND.VK1")) << m_frame.windowTitle().toStdString();
    // The key was no typing.
    EXPECT_EQ(m_first->GetEditPanel()->GetText(), commandLine);
}

// The format combos stand in the customisable bars; each switch of drawing refills
// them with the drawing brought forward and leaves it in front.
TEST_F(TwoDrawings, CtrlTabRefillsTheFormatCombosInTheBarsAndKeepsTheDrawingInFront)
{
    const std::pair<int, int> places[] = {{format_combo::kLayer, 325},       {format_combo::kColour, 325},
                                          {format_combo::kLinetype, 325},    {format_combo::kLineweight, 325},
                                          {format_combo::kHatchColour, 326}, {format_combo::kHatchStyle, 326},
                                          {format_combo::kTextStyle, 367}};
    for (const auto& [combo, bar] : places) {
        QComboBox* box = m_frame.FormatCombos()->Combo(combo);
        ASSERT_NE(box, nullptr) << combo;
        EXPECT_EQ(box->parentWidget(), m_frame.ToolBar(bar)) << combo;
        EXPECT_EQ(m_frame.ToolBar(bar)->Control(combo), box) << combo;
    }
    EXPECT_EQ(m_frame.findChild<QToolBar*>("FormatBar"), nullptr) << "no second format bar";
    ASSERT_GE(m_first->GetDocument()->GetDrawing()->GetCurves()->GetLayerTable()->AddLayer(CLayer("Parts"), false), 0);
    QComboBox* layers = m_frame.FormatCombos()->Combo(format_combo::kLayer);
    ASSERT_TRUE(layers->isVisible());
    EXPECT_EQ(layers->findText("Parts"), -1);
    for (int round = 0; round < 3; ++round) {
        Press(Qt::CTRL | Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(OnScreen(m_frame), m_first) << round;
        EXPECT_GE(layers->findText("Parts"), 0) << round;
        Press(Qt::CTRL | Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(OnScreen(m_frame), m_second) << round;
        EXPECT_EQ(layers->findText("Parts"), -1) << round;
    }
}

TEST_F(TwoDrawings, CtrlTabThenSaveAsWritesTheDrawingOnScreen)
{
    Press(Qt::CTRL | Qt::Key_Tab);
    ASSERT_EQ(OnScreen(m_frame), m_first);
    EXPECT_EQ(m_frame.ActiveCadFrame(), m_first);
    EXPECT_TRUE(m_frame.windowTitle().contains("FIRST.VK1")) << m_frame.windowTitle().toStdString();
    EXPECT_FALSE(m_frame.windowTitle().contains("SECOND")) << m_frame.windowTitle().toStdString();

    m_nextSave = TestHome() / "copy.vk1";
    ChooseFromFileMenu(m_frame, "FileSaveAs");
    ASSERT_EQ(m_proposed.size(), 1u);
    EXPECT_EQ(m_proposed[0], m_firstFile.string());
    // The first drawing went to the new file, the second file is as it was.
    EXPECT_EQ(m_first->GetDocument()->GetPathName(), m_nextSave.string());
    EXPECT_EQ(m_second->GetDocument()->GetPathName(), m_secondFile.string());
    EXPECT_EQ(ReadBytes(m_secondFile), m_secondBytes);
    CCadDrawing written;
    ASSERT_NE(written.LoadFile(m_nextSave.string()), 0);
    EXPECT_EQ(written.GetCurves()->GetSize(), 1);
    // The window and the frame now name the drawing by its new file.
    EXPECT_EQ(m_first->windowTitle(), "copy.vk1");
    EXPECT_TRUE(m_frame.windowTitle().contains("copy.vk1")) << m_frame.windowTitle().toStdString();
    EXPECT_EQ(OnScreen(m_frame), m_first);
}

// Ctrl+S while the auto-save of the same drawing runs on its thread: the save
// waits for the backup's pass through the drawing (or the backup for the save),
// and both files come out whole.
TEST_F(TwoDrawings, CtrlSSavesWhileAnAutoSaveRuns)
{
    CDocCad* doc = m_second->GetDocument();
    CCadDrawing* drawing = doc->GetDrawing();
    drawing->BeginRead();
    CCurve* added = drawing->GetCurves()->AddNewCurve(nullptr);
    added->MakeSegment(CPoint2D(0, 0), CPoint2D(30, 40), CurveKind::Line);
    drawing->SetModified();
    drawing->EndRead();
    ASSERT_TRUE(doc->StartAutoSaveIfDue(true, -1));
    Press(Qt::CTRL | Qt::Key_S);
    EXPECT_TRUE(m_proposed.empty());  // a named drawing saves without a dialog
    ASSERT_TRUE(QTest::qWaitFor([doc] { return !doc->IsAutoSaveRunning(); }));
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(drawing->changesSinceSave, 0);
    EXPECT_EQ(doc->GetPathName(), m_secondFile.string());
    for (const std::string& written : {m_secondFile.string(), CCadDrawing::GetBackupPath(m_secondFile.string())}) {
        CCadDrawing r;
        ASSERT_NE(r.LoadFile(written), 0) << written;
        EXPECT_EQ(r.GetCurves()->GetSize(), 3) << written;
    }
}

TEST_F(TwoDrawings, AfterSaveAsTheNextShortcutReachesTheFrame)
{
    m_nextSave = TestHome() / "copy.vk1";
    ChooseFromFileMenu(m_frame, "FileSaveAs");
    ASSERT_EQ(m_proposed.size(), 1u);
    EXPECT_EQ(m_proposed[0], m_secondFile.string());
    // The keyboard is back in the drawing on screen.
    EXPECT_EQ(QApplication::focusWidget(), m_second->GetView());
    const std::string commandLine = m_second->GetEditPanel()->GetText();
    Press(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(m_openDialogs, 3);
    EXPECT_EQ(m_second->GetEditPanel()->GetText(), commandLine);
    // The dialog was cancelled: nothing more is open.
    EXPECT_EQ(m_frame.MdiArea()->subWindowList().size(), 2);
}

// Each key belongs to one command of the frame: a second action with the same
// key in a drawing window makes Qt refuse both or pick the wrong window.
TEST_F(TwoDrawings, EveryShortcutHasOneOwner)
{
    std::map<QString, std::vector<QString>> owners;
    for (QAction* action : m_frame.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            if (!keys.isEmpty())
                owners[keys.toString()].push_back(action->objectName() + " " + action->text());
    for (const auto& [keys, actions] : owners)
        EXPECT_EQ(actions.size(), 1u) << keys.toStdString() << ": " << actions.front().toStdString() << " and "
                                      << actions.back().toStdString();
}

TEST_F(TwoDrawings, CtrlWClosesTheDrawingOnScreenAndOnlyIt)
{
    const QPointer<CChildFrameCad> first = m_first, second = m_second;
    Press(Qt::CTRL | Qt::Key_W);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    ASSERT_EQ(m_frame.MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(OnScreen(m_frame), first.data());
    EXPECT_TRUE(m_frame.windowTitle().contains("FIRST.VK1")) << m_frame.windowTitle().toStdString();
    // The next Ctrl+W closes the one left; the frame is then empty.
    Press(Qt::CTRL | Qt::Key_W);
    EXPECT_FALSE(first);
    EXPECT_TRUE(m_frame.MdiArea()->subWindowList().isEmpty());
}

TEST_F(TwoDrawings, CtrlTabThenCtrlWClosesTheOneBroughtForward)
{
    const QPointer<CChildFrameCad> first = m_first, second = m_second;
    Press(Qt::CTRL | Qt::Key_Tab);
    ASSERT_EQ(OnScreen(m_frame), m_first);
    Press(Qt::CTRL | Qt::Key_W);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(OnScreen(m_frame), second.data());
}

TEST(FileMenu, FilterOfTheDialogs)
{
    EXPECT_EQ(DialogFilter("Varnok Cad file VK1 (*.vk1)|*.vk1||"), "Varnok Cad file VK1 (*.vk1)");
    EXPECT_EQ(DialogFilter("A (*.a)|*.a|B (*.b)|*.b||"), "A (*.a);;B (*.b)");
}

}  // namespace
