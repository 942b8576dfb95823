// After a fault: the user is told, modified drawings are kept under new names with
// the originals untouched, a second fault within a minute only reaches the log and
// the status bar, exceptions out of event handlers are caught, a fatal signal writes
// log.txt, and crash recovery opens a copy of a backup.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CDocCad.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "app/MainFrameStatusBar.h"
#include "app/OmbrixApplication.h"
#include "app/ShellFaults.h"
#include "platform/base/CaughtException.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// A command whose work throws, caught as the views catch theirs.
QPushButton* ThrowingCommand()
{
    // The button has no parent, so the caller owns it; the test below holds it in a unique_ptr.
    auto* button = new QPushButton("Throw");
    QObject::connect(button, &QPushButton::clicked, [] {
        try {
            throw std::runtime_error("broken geometry");
        } catch (const std::exception& error) {
            // The exception has to end inside the slot, because Qt does not support exceptions
            // that travel through its signal delivery.
            HandleCaughtException("CViewCad::OnTestCommand", error);
        }
    });
    button->show();
    return button;
}

// The same button is clicked at 0, 30 and 61 seconds of a clock that the test moves itself. The
// first fault shows the boxes and keeps the drawing, the second shows no box, and the third asks
// again but is declined.
TEST(ShellFaults, AThrowingCommandKeepsTheModifiedDrawingUnderANewName)
{
    // The log lines are counted exactly further down, so lines left by earlier tests must go
    // first.
    ClearErrorLog();
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path original = WriteDrawing(TestHome() / "Wing.vk1", 2);
    WriteBytes(TestHome() / "Wing.bck1", "backup bytes");
    const std::string originalBytes = ReadBytes(original);
    CChildFrameCad* child = frame.OpenDocumentFile(original.string());
    ASSERT_NE(child, nullptr);
    child->GetDocument()->SetModifiedFlag(true);

    CShellFaultHandler faults(frame, TestHome() / "Temp");
    auto now = std::chrono::steady_clock::now();
    // The lambda holds a reference to now, so adding seconds to the variable moves the handler's
    // clock without waiting.
    faults.clock = [&now] { return now; };
    faults.Install();
    std::unique_ptr<QPushButton> command(ThrowingCommand());

    std::vector<int> shown;
    // The reactions are registered before the click, because the boxes are modal and are answered
    // while the click is still being delivered. Ok dismisses 63916, Yes to 63922 keeps the
    // drawing, and No to 63919 declines the report.
    for (int id : {63916, 63922, 63919})
        WhenModal(QString("Message%1").arg(id), [id, &shown](QWidget* box) {
            shown.push_back(id);
            auto* message = qobject_cast<QMessageBox*>(box);
            QTest::mouseClick(message->button(id == 63916   ? QMessageBox::Ok
                                              : id == 63922 ? QMessageBox::Yes
                                                            : QMessageBox::No),
                              Qt::LeftButton);
        });
    QTest::mouseClick(command.get(), Qt::LeftButton);
    // Comparing the whole vector checks the order of the boxes and that each came up once.
    EXPECT_EQ(shown, (std::vector<int>{63916, 63922, 63919}));

    const fs::path recovered = TestHome() / "Wing_recovered.vk1";
    ASSERT_TRUE(fs::exists(recovered));
    EXPECT_EQ(ReadBytes(original), originalBytes);
    EXPECT_EQ(ReadBytes(TestHome() / "Wing.bck1"), "backup bytes");
    // Keeping the copy cleared the modified flag, which is why the flag is set again before the
    // second click.
    EXPECT_FALSE(child->GetDocument()->IsModified());
    // Opening the copy in a fresh document shows that it is a readable drawing and not just a file
    // with the right name.
    CDocCad reread;
    std::string path = recovered.string();
    EXPECT_TRUE(reread.OnOpenDocument(path));

    // 30 seconds on: no box, the log and the status bar have it.
    now += std::chrono::seconds(30);
    child->GetDocument()->SetModifiedFlag(true);
    QTest::mouseClick(command.get(), Qt::LeftButton);
    // Gives a box that was only queued the chance to appear before its absence is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(frame.StatusBar()->PaneText(CPaneControlStatusBar::kMessagePaneId).contains("broken geometry"));
    // Wing_recovered.vk1 is already taken, so a second copy would have been named
    // Wing_recovered_1.vk1.
    EXPECT_FALSE(fs::exists(TestHome() / "Wing_recovered_1.vk1"));
    const auto lines = ErrorLogLines();
    // One line for each of the two clicks so far: the silent fault is logged like the first one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CViewCad::OnTestCommand: broken geometry"), 2);

    // Past the minute the user is told again; declining keeps nothing new.
    now += std::chrono::seconds(31);
    // This click is 30 + 31 = 61 seconds after the first fault but only 31 after the silent one,
    // so the minute must count from the fault the user was told about.
    AnswerMessage(63916, QMessageBox::Ok);
    AnswerMessage(63922, QMessageBox::No);
    AnswerMessage(63919, QMessageBox::No);
    QTest::mouseClick(command.get(), Qt::LeftButton);
    // The drawing is still flagged as modified here, so the No to 63922 is what prevents another
    // copy.
    EXPECT_FALSE(fs::exists(TestHome() / "Wing_recovered_1.vk1"));
}

TEST(ShellFaults, TheReportWritesLogTxtAndHandsItToTheMailProgram)
{
    ClearErrorLog();
    AddLogLine("LINE");
    AddLogLine("ESC");
    CMainFrame frame("Ombrix");
    CShellFaultHandler faults(frame, TestHome() / "Temp");
    QString attached;
    // Replaces the mail step, so the test sees the attachment's path and no mail program is
    // started; returning true reports success.
    faults.sendMail = [&attached](const QString&, const QString&, const QString& attachment) {
        attached = attachment;
        return true;
    };
    AnswerMessage(63919, QMessageBox::Yes);
    AnswerMessage(63920, QMessageBox::Ok);
    faults.OfferErrorReport();
    EXPECT_EQ(attached.toStdString(), (TestHome() / "Temp" / "log.txt").string());
    const std::string log = ReadBytes(TestHome() / "Temp" / "log.txt");
    // rfind with position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(log.rfind("Ombrix 3DM v3 - 3.03c\n", 0), 0u) << log;
    EXPECT_NE(log.find("LINE\nESC\n"), std::string::npos);
}

TEST(ShellFaults, AnExceptionOutOfAnEventHandlerReachesTheHandler)
{
    std::vector<std::string> places;
    // The test's handler refers to the local vector, so the previous handler must be put back
    // before the vector goes out of scope.
    const auto previous =
        SetCaughtExceptionHandler([&places](std::string_view place, std::string_view what, std::vector<fs::path>*) {
            places.push_back(std::string(place) + "|" + std::string(what));
        });
    QObject target;
    QEvent event(QEvent::User);
    const bool handled = NotifyGuarded(
        &target, &event, [](QObject*, QEvent*, void*) -> bool { throw std::logic_error("bad state"); }, nullptr);
    SetCaughtExceptionHandler(previous);
    EXPECT_FALSE(handled);
    EXPECT_EQ(places, std::vector<std::string>{"COmbrixApp-origine sconosciuta|bad state"});
}

TEST(ShellFaults, AChildDereferencingNullWritesTheLogAndEnds)
{
    const fs::path log = TestHome() / "Temp" / "log.txt";
    WriteBytes(TestHome() / "Part.bck1", "backup of the part");
    // The fault happens in a forked child, so the test process survives it and can examine how the
    // child ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child starts with a copy of the parent's log lines; they are dropped because the
        // file is compared as a whole.
        ClearErrorLog();
        AddLogLine("Open DXF: part.dxf");
        InstallFatalSignalHandlers(log);
        // An address in the unmapped first page, as a null member access reaches
        // (a plain null store would be stopped by the undefined-behaviour checks first).
        volatile std::uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
        // Reached only if the store did not fault. The child then leaves at once without running
        // the rest of the tests, and the parent sees a normal exit, which fails the signal check.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child's end also makes sure that it has finished writing the log before the
    // file is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must still die of SIGSEGV after the log is written. WTERMSIG has a meaning only
    // when WIFSIGNALED is true, hence the order.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    const std::string text = ReadBytes(log);
    EXPECT_EQ(text, "Open DXF: part.dxf\nEXCEPTION code: EXCEPTION_ACCESS_VIOLATION\n");
    EXPECT_EQ(ReadBytes(TestHome() / "Part.bck1"), "backup of the part");
}

TEST(ShellFaults, SignalNames)
{
    struct Case {
        int signal;
        int code;
        const char* name;
    };
    // The signal alone does not decide the name: SIGFPE gives three different ones by its code,
    // and SIGILL with ILL_ILLOPC falls back to the unknown name.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, "EXCEPTION_ACCESS_VIOLATION"},
        {SIGFPE, FPE_INTDIV, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTDIV, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, "EXCEPTION_FLT_INVALID_OPERATION"},
        {SIGBUS, BUS_ADRALN, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, "EXCEPTION_IN_PAGE_ERROR"},
        {SIGILL, ILL_PRVOPC, "EXCEPTION_PRIV_INSTRUCTION"},
        {SIGILL, ILL_ILLOPC, "UNKNOWN_EXCEPTION"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FatalSignalName(c.signal, c.code), c.name) << c.signal << "/" << c.code;
}

TEST(ShellFaults, RecoveryNames)
{
    // This file occupies the first name for a.vk1, which pushes that drawing on to
    // a_recovered_1.vk1, while b.vk1 gets the plain suffix.
    WriteBytes(TestHome() / "a_recovered.vk1", "x");
    EXPECT_EQ(RecoveryFileName((TestHome() / "b.vk1").string(), TestHome()), TestHome() / "b_recovered.vk1");
    EXPECT_EQ(RecoveryFileName((TestHome() / "a.vk1").string(), TestHome()), TestHome() / "a_recovered_1.vk1");
    EXPECT_EQ(RecoveryFileName((TestHome() / "c.dxf").string(), TestHome()), TestHome() / "c_recovered.dxf");
    // A drawing without a path has no name to build on, so a fixed name in the given folder is
    // used.
    EXPECT_EQ(RecoveryFileName("", TestHome() / "Docs"), TestHome() / "Docs" / "Recovered.vk1");
}

TEST(ShellCrashRecovery, ABackupOpensAsANumberedCopy)
{
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path drawing = WriteDrawing(TestHome() / "drawing.vk1", 2);
    const fs::path backup = TestHome() / "a.bck1";
    // The backup is a byte copy of a real drawing, so it can be opened despite its extension.
    fs::copy_file(drawing, backup);
    const std::string bytes = ReadBytes(backup);
    CChildFrameCad* first = RecoverDrawingFromBackup(frame, backup);
    ASSERT_NE(first, nullptr);
    // The backup's full name is kept and a number and .vk1 are appended: a.bck1 becomes
    // a.bck1_1.vk1, and the second recovery takes _2 because _1 is in use.
    EXPECT_EQ(fs::path(first->GetDocument()->GetPathName()).filename(), "a.bck1_1.vk1");
    CChildFrameCad* second = RecoverDrawingFromBackup(frame, backup);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fs::path(second->GetDocument()->GetPathName()).filename(), "a.bck1_2.vk1");
    EXPECT_EQ(ReadBytes(backup), bytes);
    EXPECT_EQ(RecoverDrawingFromBackup(frame, TestHome() / "missing.bck1"), nullptr);
}

}  // namespace
