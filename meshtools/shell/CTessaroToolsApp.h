#pragma once
// TessaroTools' application: its start prepares the profile, the language's help,
// the folders and configuration files, the options, the unit of measure and the
// tolerances, then runs exactly one modal dialog: the start-up panel, or the tool
// the command line names. The program ends when that dialog closes.

#include "app/ShellFolders.h"
#include "meshtools/app/StartArgument.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTranslator;
class QWidget;
class CStartSplash;
class CCadProgramLink;
class CShellFaultHandler;
class ICadProgramLink;

struct TessaroStartOptions {
    std::filesystem::path programFolder;  // empty: the folder of the program file
    std::vector<std::string> arguments;   // the command line without the program
    bool splash = true;                   // the splash window of a start without a tool
};

class CTessaroToolsApp {
public:
    static constexpr const char* kProfile = "TessaroTools";

    explicit CTessaroToolsApp(TessaroStartOptions options);
    ~CTessaroToolsApp();
    CTessaroToolsApp(const CTessaroToolsApp&) = delete;
    CTessaroToolsApp& operator=(const CTessaroToolsApp&) = delete;

    // The whole start, then the first dialog; returns once it has closed.
    void InitInstance();
    // Stores the options and removes this copy's Temp folder (another running
    // copy's stays).
    void ExitInstance();

    // The start-up panel, modal until it is closed.
    void OnStartup();
    // Runs tool toolNumber modally over parent's window; a tool without a dialog in
    // this build tells the user so. False for such a tool.
    bool RunTool(int toolNumber);
    void ShowUnits(QWidget* parent);
    void ShowAbout(QWidget* parent);

    const StartChoice& Start() const { return m_start; }
    int Language() const { return m_language; }
    // The folder of the manual's pages of the language; whether its translation is in use.
    const std::filesystem::path& ManualFolder() const { return m_manualFolder; }
    bool Translated() const { return m_translator != nullptr; }
    const std::filesystem::path& TempFolder() const { return m_temp.Path(); }
    const std::filesystem::path& ProgramFolder() const { return m_options.programFolder; }
    // Null before the start has made it.
    CShellFaultHandler* Faults() const { return m_faults.get(); }

    // Shown when a tool number has no dialog here.
    static constexpr const char* kToolNotAvailable = "This tool is not available in this build of TessaroTools.";

private:
    void PrepareFolders();

    TessaroStartOptions m_options;
    StartChoice m_start;
    int m_language = 1;
    std::filesystem::path m_manualFolder;
    std::unique_ptr<QTranslator> m_translator;
    CCopyTempFolder m_temp;
    CStartSplash* m_splash = nullptr;
    std::unique_ptr<CCadProgramLink> m_cadLink;
    ICadProgramLink* m_previousCadLink = nullptr;
    bool m_helpHookInstalled = false;
    std::unique_ptr<CShellFaultHandler> m_faults;
    std::string m_previousTitleText;
    std::optional<std::string> m_previousDateFormat;
};

// main's work once the application object exists: start, the dialog, the end.
// The exit code: 0.
int RunTessaroTools(TessaroStartOptions options);
