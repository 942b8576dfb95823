#pragma once
// The program's start and end: language, splash, folders and data files, the
// main frame with its bars, the tables read at start-up, the hand-over of files
// between copies, fault handling, and the start-up panel.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CChildFrameCad;
class CCopyTempFolder;
class CHandOverServer;
class CMainFrame;
class CShellFaultHandler;
class CStartSplash;
class QApplication;
class QTranslator;

struct ShellOptions {
    // Where the installed data files are ("CadComm.cmd" ...); empty: the program file's folder.
    std::filesystem::path programFolder;
    // The command line after the program's name.
    QStringList arguments;
    bool splash = true;
    // Off only where the start itself is measured.
    bool startupPanel = true;
};

class CScriptPorts;
class COmbrixApp {
public:
    static constexpr int kLanguageEnglish = 1;
    static constexpr const char* kVersionText = "Ombrix 3DM 3.03c";
    // The settings value of the switch that keeps 3D off.
    static constexpr const char* kSettingsSection = "Settings";
    static constexpr const char* kDisable3DKey = "DISABILITA_3D";

    explicit COmbrixApp(ShellOptions options);
    ~COmbrixApp();
    COmbrixApp(const COmbrixApp&) = delete;
    COmbrixApp& operator=(const COmbrixApp&) = delete;

    // The whole start up to the start-up panel (or the one drawing of the CAD
    // dialog mode), then the file of the command line. False: the program ends.
    bool InitInstance();
    // Settings written back, this copy's Temp folder removed.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    int LanguageCode() const { return m_language; }
    bool CadDialogMode() const { return m_cadDialogMode; }
    const std::filesystem::path& ProgramFolder() const { return m_options.programFolder; }
    const std::filesystem::path& TempFolder() const;
    // The Temp folder of all copies; log.txt lives here so that it outlives the copy.
    std::filesystem::path TempRoot() const;
    CShellFaultHandler* FaultHandler() const { return m_faults.get(); }
    // The file named on the command line, if any.
    const QString& FileArgument() const { return m_fileArgument; }

    // Crash recovery: backup is copied to backup_1.vk1 (the first free number) beside
    // it and the copy opened; the backup itself is never changed.
    CChildFrameCad* RecoverFromBackup(const std::filesystem::path& backup);
    // The start-up panel, modal.
    void ShowStartupPanel();
    void ShowAbout();
    // The tip of the day of the program's language, modal.
    void ShowTipOfDay();
    // Another language: stored, this copy closed (its drawings asked about) and the
    // program started again, which then speaks it. False when the code is the current
    // one or no language, or when a drawing's question was cancelled (this copy then
    // goes on; the stored language waits for the next start).
    bool SwitchLanguage(int code);
    // This copy has closed for a new start.
    bool Ended() const { return m_ended; }
    // The translation in use; null in English or without the language's file.
    const QTranslator* Translator() const { return m_translator.get(); }

private:
    void PrepareFolders();
    void OpenExchangeDrawing(CChildFrameCad& child);
    void LoadTables();
    int ReadLanguage();

    ShellOptions m_options;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CCopyTempFolder> m_temp;
    std::unique_ptr<CHandOverServer> m_handOver;
    std::unique_ptr<CShellFaultHandler> m_faults;
    std::unique_ptr<CScriptPorts> m_scripts;
    std::unique_ptr<QTranslator> m_translator;
    std::function<void(uint32_t context, uint32_t command)> m_previousHelpHook;
    bool m_helpHookInstalled = false;
    bool m_ended = false;
    bool m_starting = false;
    CStartSplash* m_splash = nullptr;
    QString m_fileArgument;
    int m_language = kLanguageEnglish;
    bool m_cadDialogMode = false;
    bool m_cadDialogInch = false;
    bool m_startupComplete = false;
    int m_savedBar539 = 1;
};

// Crash recovery: backup is copied to backup_1.vk1 (the first free number) beside it
// and the copy opened; the backup itself is never changed. Null when it does not open.
CChildFrameCad* RecoverDrawingFromBackup(CMainFrame& frame, const std::filesystem::path& backup);

// What main runs: a file argument goes to a running copy when there is one (the
// result is then 0 at once); otherwise the start, the event loop and the end.
int RunOmbrix(QApplication& application, ShellOptions options);
