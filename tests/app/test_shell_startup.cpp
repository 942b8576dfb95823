// The real start of the program in a fresh home: the Language dialog, the bars of
// a first run, the start-up panel, the drawing named on the command line, Exit;
// a second start; and a second copy that hands its file to the running one.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CadDialogExchange.h"
#include "app/COmbrixApp.h"
#include "app/HandOver.h"
#include "app/MainFrameToolBars.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"

#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// The installed data files beside a stand-in program folder.
fs::path MakeProgramFolder(const std::string& catalogue)
{
    // The catalogue text is a parameter so that a test can tell one installation from the next.
    // The other files have fixed contents, and LinePatterns stands for the style folders that a
    // first start copies to the documents.
    const fs::path folder = TestHome() / "program";
    WriteBytes(folder / "CadComm.cmd", catalogue);
    WriteBytes(folder / "CadFun.ini", "[Functions]\n");
    WriteBytes(folder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    WriteBytes(folder / "PSize.ini", "[A4]\n");
    WriteBytes(folder / "Ombrix3DM.ini", "[Options]\n");
    WriteBytes(folder / "LinePatterns" / "dash.lin", "*DASH\n");
    return folder;
}

std::set<int> VisibleBars(const CMainFrame& frame)
{
    std::set<int> ids;
    // isHidden tells whether the bar itself was hidden. isVisible would also be false for a bar
    // whose frame is not on the screen, and would depend on the moment of the call.
    for (int id : frame.ToolBarIds())
        if (!frame.ToolBar(id)->isHidden())
            ids.insert(id);
    return ids;
}

// What the handlers see while RunOmbrix is running. It is noted there and checked after the
// return. The starting values differ from the expected ones, so a handler that never ran makes the
// test fail.
struct FirstStartSeen {
    std::set<int> barsAtPanel;
    Qt::ToolBarArea drawArea = Qt::NoToolBarArea;
    Qt::ToolBarArea modifyArea = Qt::NoToolBarArea;
    bool panelClosed = false;
    int windows = -1;
    bool maximised = false;
    QString title;
    fs::path temp;
};

TEST(ShellStartup, FirstStartThenSecondStartOfAFreshHome)
{
    const fs::path program = MakeProgramFolder("CATALOGUE 1\n");
    const fs::path drawing = WriteDrawing(TestHome() / "fixture" / "Part.vk1", 3);
    FirstStartSeen seen;

    // RunOmbrix returns only when the program ends, so both dialogs need their handlers
    // beforehand. The language comes first, then the panel.
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        CMainFrame* frame = FindFrame();
        ASSERT_NE(frame, nullptr);
        // Taken before the button is pressed, so it shows the bars as they are while the panel is
        // still open.
        seen.barsAtPanel = VisibleBars(*frame);
        seen.drawArea = frame->toolBarArea(frame->ToolBar(293));
        seen.modifyArea = frame->toolBarArea(frame->ToolBar(294));
        ClickButton(panel, "Button2");
        // The panel is still on the call stack here and can only finish closing once this handler
        // returns. The delay lets it do so and lets the drawing open before the windows are looked
        // at.
        QTimer::singleShot(300, [&seen, frame] {
            seen.panelClosed = QApplication::activeModalWidget() == nullptr;
            seen.windows = frame->MdiArea()->subWindowList().size();
            if (QMdiSubWindow* w = frame->MdiArea()->activeSubWindow()) {
                seen.maximised = w->isMaximized();
                seen.title = w->windowTitle();
            }
            QAction* exit = frame->findChild<QAction*>("FileExit");
            ASSERT_NE(exit, nullptr);
            // Ends the program's event loop in the user's way. Without it RunOmbrix would not
            // return and the checks below would never be reached.
            exit->trigger();
        });
    });
    ShellOptions options;
    options.programFolder = program;
    options.arguments = {QString::fromStdString(drawing.string())};
    const int result = RunOmbrix(*qApp, options);

    EXPECT_EQ(result, 0);
    // The language goes to the registry file, while the toolbar entry checked below is in the
    // settings file. The two are separate IniFilePath objects, and -1 would mean that no language
    // was stored.
    EXPECT_EQ(IniFilePath(GetRegistryFile()).IniReadInt("Impostazioni", "CodLingua", -1), 1);
    EXPECT_EQ(seen.barsAtPanel, std::set<int>{602});
    EXPECT_EQ(seen.drawArea, Qt::LeftToolBarArea);
    EXPECT_EQ(seen.modifyArea, Qt::RightToolBarArea);
    EXPECT_TRUE(seen.panelClosed);
    EXPECT_EQ(seen.windows, 1);
    EXPECT_TRUE(seen.maximised);
    EXPECT_TRUE(seen.title.contains("Part")) << seen.title.toStdString();
    // The settings file as an independent reader sees it.
    const std::string settings = IniFilePath().GetPath().string();
    // The single quotes keep a path with blanks whole in the shell. The expected text ends in a
    // line feed because the command's output is compared as printed.
    EXPECT_EQ(CommandOutput("crudini --get '" + settings + "' Toolbars 'ShowToolbar#295'"), "0\n");
    // Exit removed this copy's Temp folder and nothing else of Temp.
    const fs::path tempRoot = GetDocumentsFolder() / "Temp";
    // Must be an ASSERT: fs::is_empty throws when the folder does not exist.
    ASSERT_TRUE(fs::is_directory(tempRoot));
    EXPECT_TRUE(fs::is_empty(tempRoot));
    // The first start installed every data file and seeded the style folders.
    for (const char* name : {"CadComm.cmd", "CadFun.ini", "Ombrix.uni", "PSize.ini", "Ombrix3DM.ini"})
        EXPECT_TRUE(fs::exists(GetDataFolder() / name)) << name;
    EXPECT_TRUE(fs::exists(GetDocumentsFolder() / "LinePatterns" / "dash.lin"));

    // Second start: the user edited two data files, the installation brings a new catalogue.
    WriteBytes(GetDataFolder() / "CadComm.cmd", "MY OWN CATALOGUE\n");
    WriteBytes(GetDataFolder() / "CadFun.ini", "[Mine]\n");
    WriteBytes(program / "CadComm.cmd", "CATALOGUE 2\n");
    // The folder itself stays and only its file goes, so the check at the end can tell "seeded
    // when the folder is missing" from "filled up at each start".
    fs::remove(GetDocumentsFolder() / "LinePatterns" / "dash.lin");
    bool languageAsked = false;
    QTimer watch;
    // This dialog must not appear, so the test polls for it instead of expecting it. Rejecting it
    // keeps a wrongly shown dialog from blocking the test, and the flag then reports it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "LanguageDialog") {
            languageAsked = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    watch.start(10);
    WhenModal("StartupPanel", [&](QWidget* panel) {
        ClickButton(panel, "Button2");
        QTimer::singleShot(300, [] { FindFrame()->findChild<QAction*>("FileExit")->trigger(); });
    });
    // No drawing is named this time; the program folder in the options stays the same, now with
    // the new catalogue in it.
    options.arguments.clear();
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_FALSE(languageAsked);
    // Two installation rules side by side: the catalogue is always replaced, with the user's text
    // kept as CadComm_1.cmd, while an edited CadFun.ini is left alone.
    EXPECT_EQ(ReadBytes(GetDataFolder() / "CadComm.cmd"), "CATALOGUE 2\n");
    EXPECT_EQ(ReadBytes(GetDataFolder() / "CadComm_1.cmd"), "MY OWN CATALOGUE\n");
    EXPECT_EQ(ReadBytes(GetDataFolder() / "CadFun.ini"), "[Mine]\n");
    // A seeded folder that exists is not filled again.
    EXPECT_FALSE(fs::exists(GetDocumentsFolder() / "LinePatterns" / "dash.lin"));
}

TEST(ShellStartup, ACadDialogCopyDrawsFromTheExchangeFileAndWritesItBack)
{
    DefaultSheet resetAfterwards;
    fs::create_directories(GetDataFolder());
    // A language that is already stored keeps the Language dialog away. Here no handler would
    // close it, and InitInstance would wait for ever.
    IniFilePath(GetRegistryFile()).IniWriteInt("Impostazioni", "CodLingua", 1);
    {
        // The block destroys the given curves before the program starts, so the exchange file is
        // the only way they can reach the drawing.
        CQVKCurves given;
        given.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(7, 0), CurveKind::Line);
        ASSERT_TRUE(WriteExchangeFile(given));
    }
    ShellOptions options;
    options.programFolder = MakeProgramFolder("CATALOGUE\n");
    options.arguments = {"MODO_CAD_DIALOG"};
    // The application object is used directly instead of RunOmbrix, so that the test can work on
    // the open drawing between InitInstance and ExitInstance.
    COmbrixApp shell(options);
    ASSERT_TRUE(shell.InitInstance());
    EXPECT_TRUE(shell.CadDialogMode());
    // No panel, one drawing holding the given curve.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(shell.MainFrame()->MdiArea()->subWindowList().size(), 1);
    auto* child = dynamic_cast<CChildFrameCad*>(shell.MainFrame()->MdiArea()->subWindowList().front());
    ASSERT_NE(child, nullptr);
    CQVKCurves* curves = child->GetDocument()->GetDrawing()->GetCurves();
    ASSERT_EQ(curves->GetSize(), 1);
    // The user draws a second line and closes the window: both go back.
    curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 5), CPoint2D(9, 5), CurveKind::Line);
    // With the flag cleared the document has no unsaved change to ask about when its window
    // closes. The curves go back all the same: the exchange file is read below.
    child->GetDocument()->SetModifiedFlag(false);
    child->close();
    QApplication::processEvents();
    CQVKCurves back;
    ASSERT_TRUE(ReadExchangeFile(back));
    // The one line that was given and the one drawn here. A file left as it was before the start
    // would give 1.
    EXPECT_EQ(back.GetSize(), 2);
    shell.MainFrame()->close();
    shell.ExitInstance();
}

// Runs the built program as a child with one argument while this process is the
// running copy; its exit code.
int RunChildCopy(const QString& argument)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() + "/Ombrix");
    child.setArguments({argument});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child needs answers from the server in this same process, so this side must keep
    // handling events. A blocking waitForFinished would leave both waiting for each other.
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    // The guard against a child that never ends. With the loop as the context object, the timer is
    // dropped when the function returns earlier.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    child.start();
    // Each way to fail has its own negative code: -100 not started, -200 still running after 60
    // seconds, -300 crashed. A test that expects 0 thus shows which one happened.
    if (!child.waitForStarted(10000))
        return -100;
    loop.exec();
    // Still running means that the guard ended the loop and not the child. Waiting after the kill
    // makes sure the process is gone before its QProcess object is destroyed.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return -200;
    }
    // Qt gives a meaningful exit code only after a normal exit.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -300;
}

TEST(ShellHandOver, ASecondCopyHandsItsFileToTheRunningOne)
{
    CMainFrame frame("Ombrix");
    frame.show();
    // The server calls back into the frame by reference. The frame is declared first and is
    // therefore destroyed last, so the callback never outlives it.
    CHandOverServer server([&frame](const QString& path) { return frame.OpenHandedOverFile(path.toStdString()); });
    ASSERT_TRUE(server.Listen());

    const fs::path drawing = WriteDrawing(TestHome() / "Handed.vk1");
    WriteBytes(TestHome() / "x.txt", "not a drawing\n");
    // The file handed over and the total number of windows afterwards, not the number added.
    struct Case {
        QString argument;
        int windowsAfter;
    };
    // Only the first file opens a window. The text file and the missing one add none, so the total
    // stays 1, yet the child must still end with 0 because the hand-over itself succeeded.
    const Case cases[] = {
        {QString::fromStdString(drawing.string()), 1},
        {QString::fromStdString((TestHome() / "x.txt").string()), 1},
        {QString::fromStdString((TestHome() / "Missing.vk1").string()), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunChildCopy(c.argument), 0) << c.argument.toStdString();
        QApplication::processEvents();
        EXPECT_EQ(frame.MdiArea()->subWindowList().size(), c.windowsAfter) << c.argument.toStdString();
    }
    // Protects front(), which must not be called on an empty list.
    ASSERT_FALSE(frame.MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(frame.MdiArea()->subWindowList().front()->windowTitle().contains("Handed"));
}

TEST(ShellHandOver, NobodyListeningMeansNoRunningCopy)
{
    // No server is started in this test, so the offer must come back as NoRunningCopy; that answer
    // tells the caller to go on as the first copy.
    EXPECT_EQ(OfferFileToRunningCopy("/tmp/a.vk1", 500), HandOverResult::NoRunningCopy);
}

}  // namespace
