#pragma once
// What a program does after a fault: the caught ones are told to the user, who
// may keep the modified drawings under new names (originals and backups stay as
// they are) and send the error log; fatal signals write the log and end the program.
// Ombrix's handler works on its main frame; a program of modal dialogs only
// (TessaroTools) has no frame and no drawings to keep.

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CMainFrame;
class QWidget;

// What the boxes and the error report say of the program they belong to.
struct FaultReportProgram {
    enum class ProductLinePlace { First, Last };

    std::string title;        // of every box
    std::string problemText;  // 63916
    std::string reportText;   // 63919
    // Heads the system lines of the report, or ends them.
    std::string productLine;
    ProductLinePlace productLinePlace = ProductLinePlace::First;
    std::string supportAddress;
    std::string mailSubject;
    std::string mailNote;
};

// Ombrix's texts and support mailbox.
FaultReportProgram OmbrixFaultReport();

class CShellFaultHandler {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kMsgProblem = 63916;
    static constexpr int kMsgSaveModified = 63922;
    static constexpr int kMsgSendReport = 63919;
    static constexpr int kMsgThanks = 63920;
    // Within this time of a handled fault a further one is only logged and noted in
    // the status bar.
    static constexpr std::chrono::seconds kQuietTime{60};

    // logFolder receives "log.txt". Ombrix's, on its frame.
    CShellFaultHandler(CMainFrame& frame, std::filesystem::path logFolder);
    // A program without a main frame: the boxes open over its active dialog, a
    // fault in the quiet time only reaches the log, and there are no drawings to keep.
    CShellFaultHandler(FaultReportProgram program, std::filesystem::path logFolder);
    ~CShellFaultHandler();
    CShellFaultHandler(const CShellFaultHandler&) = delete;
    CShellFaultHandler& operator=(const CShellFaultHandler&) = delete;

    // Becomes the handler of HandleCaughtException; the previous one comes back
    // when this object goes.
    void Install();

    void Handle(std::string_view place, std::string_view what, std::vector<std::filesystem::path>* savedFiles);
    // After Yes to 63922: each modified drawing saved under a new name; their paths.
    std::vector<std::filesystem::path> SaveModifiedDrawings();
    // 63919; on Yes log.txt is written and handed to the mail program.
    void OfferErrorReport();
    // The log with the system lines at its head, as written to log.txt.
    std::vector<std::string> ReportLines() const;
    std::filesystem::path LogFile() const { return m_logFolder / "log.txt"; }

    Clock clock = [] { return std::chrono::steady_clock::now(); };
    // The mail program: receives subject, note and attachment; false when it could not start.
    std::function<bool(const QString& subject, const QString& note, const QString& attachment)> sendMail;

private:
    QWidget* BoxParent() const;

    CMainFrame* m_frame = nullptr;
    FaultReportProgram m_program;
    std::filesystem::path m_logFolder;
    bool m_installed = false;
    bool m_handledOnce = false;
    std::chrono::steady_clock::time_point m_lastHandled{};
};

// The name a modified drawing is kept under after a fault: beside the original as
// name_recovered.vk1 (then _recovered_1 ...), a drawing without a file in folder.
std::filesystem::path RecoveryFileName(const std::string& originalPath, const std::filesystem::path& folder);

// The log line of a fatal signal: "EXCEPTION code: EXCEPTION_ACCESS_VIOLATION" for
// SIGSEGV and so on ("UNKNOWN_EXCEPTION" for the others).
const char* FatalSignalName(int signal, int code);

// SIGSEGV, SIGBUS, SIGFPE and SIGILL write the error log and the fault's line to
// logFile from a stack of their own (a stack overflow has none left), then end the
// program with the signal.
void InstallFatalSignalHandlers(const std::filesystem::path& logFile);
