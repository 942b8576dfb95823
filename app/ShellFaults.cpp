// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"

#include "app/ShellFaults.h"

#include "app/CMainFrame.h"
#include "app/MainFrameStatusBar.h"
#include "core/settings/FileUtils.h"
#include "platform/base/CaughtException.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessStarter.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProblemText = "The application reported an execution problem.\n\nYou can now save your open "
                                     "drawings, we suggest you to restart the application then.";
constexpr const char* kSaveText = "Will you save the modified files?\n\nWe suggest you to save them with a new name, "
                                  "for maximum safety of your documents.";
constexpr const char* kReportText =
    "To improve Ombrix's performances the Ombrix Team asks for your help.\nYou can help us to fix this problem by "
    "sending an email compiled by Ombrix with a log about the involved problem.\n\nWill you send us the email with "
    "the report log about this problem ?\nThanks in advance for your cooperation!";
constexpr const char* kSupportAddress = "support@ombrix.example";

// The object name carries the message id, so a box can be found by number, whatever its text.
// Escape counts as No, and callers go ahead only on Yes.
QMessageBox::StandardButton Ask(QWidget* parent, const std::string& title, int id, const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QString("Message%1").arg(id));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Tell(QWidget* parent, const std::string& title, int id, QMessageBox::Icon icon, const std::string& text)
{
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok, parent);
    box.setObjectName(QString("Message%1").arg(id));
    box.exec();
}

}  // namespace

// /d/wing.vk1 becomes /d/wing_recovered.vk1, and /d/wing without an extension gets .vk1 as well. A
// drawing that never had a path becomes Recovered.vk1 in folder, which is not used otherwise.
// MakeUniqueFileName then has the last word on the name.
fs::path RecoveryFileName(const std::string& originalPath, const fs::path& folder)
{
    fs::path original(originalPath);
    const fs::path base = originalPath.empty()
                              ? folder / "Recovered.vk1"
                              : original.parent_path() /
                                    (original.stem().string() + "_recovered" +
                                     (original.has_extension() ? original.extension().string() : std::string(".vk1")));
    return MakeUniqueFileName(base);
}

FaultReportProgram OmbrixFaultReport()
{
    FaultReportProgram program;
    program.title = "Ombrix";
    program.problemText = kProblemText;
    program.reportText = kReportText;
    program.productLine = "Ombrix 3DM v3 - 3.03c";
    program.productLinePlace = FaultReportProgram::ProductLinePlace::First;
    program.supportAddress = kSupportAddress;
    program.mailSubject = "Ombrix: error report log";
    program.mailNote = "Ombrix: error report log - here attached the log file";
    return program;
}

CShellFaultHandler::CShellFaultHandler(CMainFrame& frame, fs::path logFolder)
    : CShellFaultHandler(OmbrixFaultReport(), std::move(logFolder))
{
    // A delegating constructor cannot initialise members itself, so the frame is set here. Without
    // a frame the handler still shows its boxes and offers the report, but saves no drawings and
    // writes nothing to a status bar.
    m_frame = &frame;
}

CShellFaultHandler::CShellFaultHandler(FaultReportProgram program, fs::path logFolder)
    : m_program(std::move(program)), m_logFolder(std::move(logFolder))
{
    // The address is read from m_program, because the parameter has already been moved from.
    // sendMail is a replaceable member; this default starts the user's mail program with the log
    // attached and does not wait for the message to be sent.
    sendMail = [address = m_program.supportAddress](const QString& subject, const QString& note,
                                                    const QString& attachment) {
        return GetProcessStarter().StartDetached("xdg-email",
                                                 {"--subject", subject.toStdString(), "--body", note.toStdString(),
                                                  "--attach", attachment.toStdString(), address});
    };
}

// Without a main window the box belongs to the active modal dialog if there is one, so that it is
// not blocked behind it. The result may be null, which gives a box without a parent.
QWidget* CShellFaultHandler::BoxParent() const
{
    if (m_frame != nullptr)
        return m_frame;
    return QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                        : QApplication::activeWindow();
}

CShellFaultHandler::~CShellFaultHandler()
{
    // Only a handler that installed itself clears the slot; otherwise it would remove one that
    // somebody else had set.
    if (m_installed)
        SetCaughtExceptionHandler({});
}

void CShellFaultHandler::Install()
{
    // The closure holds this, so the object must stay at its address until its destructor takes
    // the handler away.
    SetCaughtExceptionHandler([this](std::string_view place, std::string_view what, std::vector<fs::path>* saved) {
        Handle(place, what, saved);
    });
    m_installed = true;
}

void CShellFaultHandler::Handle(std::string_view place, std::string_view what, std::vector<fs::path>* savedFiles)
{
    // Only the user-interface thread may show boxes and save drawings.
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    const auto now = clock();
    // The quiet time counts from the last fault that showed boxes; faults reported in the status
    // bar do not extend it. A fault exactly kQuietTime later gets the boxes again, because the
    // comparison is strict.
    if (m_handledOnce && now - m_lastHandled < kQuietTime) {
        // Logged already by HandleCaughtException; the user sees it without a box.
        if (CPaneControlStatusBar* bar = m_frame != nullptr ? m_frame->StatusBar() : nullptr)
            bar->SetPaneText(CPaneControlStatusBar::kMessagePaneId,
                             QString("An execution problem was logged: %1: %2")
                                 .arg(QString::fromUtf8(place.data(), static_cast<int>(place.size())),
                                      QString::fromUtf8(what.data(), static_cast<int>(what.size()))));
        return;
    }
    // Both are set before the first box opens. Boxes run an event loop in which further faults can
    // arrive, and these must take the quiet path above instead of stacking boxes.
    m_handledOnce = true;
    m_lastHandled = now;
    Tell(BoxParent(), m_program.title, kMsgProblem, QMessageBox::Warning, m_program.problemText);
    // Saving comes before the report, so the user's work is on disk before anything else is
    // attempted.
    const std::vector<fs::path> saved = SaveModifiedDrawings();
    // The caller may pass null when it does not need the names. Otherwise they are added after
    // whatever the list already holds.
    if (savedFiles)
        savedFiles->insert(savedFiles->end(), saved.begin(), saved.end());
    OfferErrorReport();
}

std::vector<fs::path> CShellFaultHandler::SaveModifiedDrawings()
{
    std::vector<fs::path> saved;
    if (m_frame == nullptr)
        return saved;
    // The modified drawings are collected first, so the user is not asked when there is nothing to
    // save.
    std::vector<CDocCad*> modified;
    for (QMdiSubWindow* window : m_frame->MdiArea()->subWindowList())
        if (auto* child = dynamic_cast<CChildFrameCad*>(window))
            if (child->GetDocument() && child->GetDocument()->IsModified())
                modified.push_back(child->GetDocument());
    if (modified.empty() || Ask(m_frame, m_program.title, kMsgSaveModified, kSaveText) != QMessageBox::Yes)
        return saved;
    for (CDocCad* document : modified) {
        // A new name: the drawing on disk and its backups stay as they were, in
        // case the one in memory is what the fault damaged.
        const fs::path target = RecoveryFileName(document->GetPathName(), GetDocumentsFolder());
        std::error_code ec;
        // The target folder may not exist yet. If it cannot be created the error is ignored here,
        // and the save that follows decides.
        fs::create_directories(target.parent_path(), ec);
        // A drawing that fails to save is left out of the list, and the loop goes on to the next
        // one.
        if (document->OnSaveDocument(target.string())) {
            saved.push_back(target);
            AddLogLine("Saved after the fault: " + target.string());
        }
    }
    // All titles are refreshed once after the last save, including those of drawings that were not
    // saved.
    for (QMdiSubWindow* window : m_frame->MdiArea()->subWindowList())
        if (auto* child = dynamic_cast<CChildFrameCad*>(window))
            child->UpdateTitle();
    return saved;
}

std::vector<std::string> CShellFaultHandler::ReportLines() const
{
    using Place = FaultReportProgram::ProductLinePlace;
    std::vector<std::string> lines;
    if (m_program.productLinePlace == Place::First)
        lines.push_back(m_program.productLine);
    lines.push_back("Number of CPU(s): " + std::to_string(QThread::idealThreadCount()));
    // Without a screen the resolution and colour lines are left out and the rest of the report is
    // unchanged.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        lines.push_back("Screen resolution: " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        lines.push_back("Color depth: " + std::to_string(screen->depth()) + " Bits per pixel.");
    }
    // Last means after the machine's data but still before the error log, which always ends the
    // report.
    if (m_program.productLinePlace == Place::Last)
        lines.push_back(m_program.productLine);
    for (const std::string& line : ErrorLogLines())
        lines.push_back(line);
    return lines;
}

void CShellFaultHandler::OfferErrorReport()
{
    if (Ask(BoxParent(), m_program.title, kMsgSendReport, m_program.reportText) != QMessageBox::Yes)
        return;
    std::error_code ec;
    fs::create_directories(m_logFolder, ec);
    // Each report replaces the previous one, as the file is truncated when opened.
    std::ofstream out(LogFile(), std::ios::trunc);
    if (!out)
        return;  // a log that cannot be written ends the report silently
    for (const std::string& line : ReportLines())
        out << line << '\n';
    // Closing flushes the text to the file before the mail program is given its name; otherwise
    // the attachment could be incomplete.
    out.close();
    // An empty sendMail is allowed and ends the report with the file written. Thanks are shown
    // only when the call reports success.
    if (sendMail && sendMail(QString::fromStdString(m_program.mailSubject), QString::fromStdString(m_program.mailNote),
                             QString::fromStdString(LogFile().string())))
        Tell(BoxParent(), m_program.title, kMsgThanks, QMessageBox::Information, "Thank you for your cooperation!");
}

// The result is a string literal, so the signal handler can call this without allocating. The code
// matters only for SIGBUS, SIGFPE and SIGILL: SIGFPE with FPE_INTDIV gives
// "EXCEPTION_INT_DIVIDE_BY_ZERO", while a SIGFPE with a code not listed gives "UNKNOWN_EXCEPTION".
const char* FatalSignalName(int signal, int code)
{
    switch (signal) {
    case SIGSEGV: return "EXCEPTION_ACCESS_VIOLATION";
    case SIGBUS: return code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF: return "EXCEPTION_INT_OVERFLOW";
        case FPE_FLTDIV: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF: return "EXCEPTION_FLT_OVERFLOW";
        case FPE_FLTUND: return "EXCEPTION_FLT_UNDERFLOW";
        case FPE_FLTRES: return "EXCEPTION_FLT_INEXACT_RESULT";
        case FPE_FLTINV: return "EXCEPTION_FLT_INVALID_OPERATION";
        default: return "UNKNOWN_EXCEPTION";
        }
    case SIGILL: return code == ILL_PRVOPC ? "EXCEPTION_PRIV_INSTRUCTION" : "UNKNOWN_EXCEPTION";
    default: return "UNKNOWN_EXCEPTION";
    }
}

namespace {

// Everything the handler needs is ready before a fault: it may not allocate.
char g_fatalLogPath[4096];
// A stack overflow arrives as SIGSEGV with no room left on the normal stack, so the handler needs
// these 65536 bytes of its own.
alignas(16) char g_alternateStack[64 * 1024];

void WriteText(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        // write may take only part of the text: if 60 of 100 bytes are accepted, the next round
        // starts at byte 60 with 40 left. On an error or zero the rest is dropped, since a handler
        // has nobody to report to.
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Matches the callback form of VisitErrorLogUnlocked; context must point to the open file
// descriptor.
void WriteLogLine(const char* text, std::size_t size, void* context)
{
    const int fd = *static_cast<int*>(context);
    WriteText(fd, text, size);
    WriteText(fd, "\n", 1);
}

// Writes the log lines first and the name of the exception last. If the file cannot be opened,
// only the writing is skipped and the signal is still raised again. The raised signal stays
// blocked until this function returns, and then ends the program.
void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    int fd = ::open(g_fatalLogPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The log is visited without locking: if the interrupted code held a lock, waiting for it
        // here would never end.
        VisitErrorLogUnlocked(&WriteLogLine, &fd);
        const char* prefix = "EXCEPTION code: ";
        WriteText(fd, prefix, std::strlen(prefix));
        const char* name = FatalSignalName(signal, info ? info->si_code : 0);
        WriteText(fd, name, std::strlen(name));
        WriteText(fd, "\n", 1);
        ::close(fd);
    }
    // The default action ends the program as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void InstallFatalSignalHandlers(const fs::path& logFile)
{
    const std::string path = logFile.string();
    std::error_code ec;
    // The folder is made now because the handler itself does no more than open the file.
    fs::create_directories(logFile.parent_path(), ec);
    // At most 4095 bytes are copied into a zero-filled static buffer, so the path always ends in a
    // zero; a longer one is cut.
    std::strncpy(g_fatalLogPath, path.c_str(), sizeof(g_fatalLogPath) - 1);
    stack_t stack{};
    // sigaltstack applies to the calling thread only, so this function belongs on the thread whose
    // stack overflows are to be logged.
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    // SA_ONSTACK selects the stack registered above, and SA_SIGINFO delivers the code that
    // FatalSignalName needs. SA_RESETHAND restores the default action on entry, so a second fault
    // of the same kind inside the handler ends the program instead of starting it again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(signal, &action, nullptr);
}
