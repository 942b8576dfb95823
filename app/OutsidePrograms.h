#pragma once
// Outside programs the shell starts: the DWG/DXF converter, the second program
// and the CAD-dialog copy of this one. Each gets its arguments as a list (no
// quoting by hand), and waiting keeps the event loop running behind a disabled
// main window, so timers fire and the window repaints.

#include "platform/base/ProcessStarter.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// Starts program with arguments in workingFolder (empty: the current one) through
// the installed process starter and waits for it, pumping events; behind is disabled
// meanwhile. timeoutMs < 0 waits without limit; a program that outlives it is asked
// to end, then killed after a second.
RunResult RunProgramAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                            int timeoutMs, QWidget* behind);

// The outside converter of DWG files and other DXF versions.
class CDwgDxfConverter {
public:
    static constexpr int kMsgTimeout = 64683;

    // Reads "DwgDxfConverter": "NomeFileExeConverter", "TimeoutSec" (30), "HIDE" (1).
    explicit CDwgDxfConverter(std::filesystem::path tempFolder);
    // Writes the three settings back and empties both work folders.
    ~CDwgDxfConverter();

    const std::string& ConverterProgram() const { return m_program; }
    void SetConverterProgram(const std::string& path) { m_program = path; }
    int TimeoutSeconds() const { return m_timeoutSeconds; }
    void SetTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    bool HidesWindow() const { return m_hide != 0; }
    void SetHidesWindow(bool hide) { m_hide = hide ? 1 : 0; }

    bool IsConverterPresent() const;
    // Both work folders ("ConvertFrom", "ConvertTo" in the temp folder) exist and are empty.
    bool PrepareWorkFolders();
    void ClearWorkFolders();
    const std::filesystem::path& InputFolder() const { return m_inputFolder; }
    const std::filesystem::path& OutputFolder() const { return m_outputFolder; }

    // The arguments of an import: source folder, output work folder, "ACAD12",
    // "DXF", "0", "0", source file name.
    QStringList ImportArguments(const std::filesystem::path& source) const;
    // The arguments of an export to target of the type (0 DWG, 1 DXF, 2 binary DXF)
    // and version index: input work folder, target folder, version word, type word,
    // "0", "0", the target's name with ".dxf".
    QStringList ExportArguments(const std::filesystem::path& target, int typeCode, int versionIndex) const;

    // Runs the converter; false (after message 64683 for a time-out) when it did not
    // end in time or could not start.
    bool RunConverter(const QStringList& arguments, QWidget* behind);
    // The R12 DXF the converter made of source (DWG or any DXF), or nothing.
    std::optional<std::filesystem::path> ConvertToDxf(const std::filesystem::path& source, QWidget* behind);

    // The version index of a filter of an export file dialog (0-based filter index).
    static int VersionIndexOfFilter(int typeCode, int filterIndex);
    static const char* TypeName(int typeCode);
    static const char* VersionName(int versionIndex);

    // Says the time-out to the user; tests answer it.
    std::function<void(const QString& text)> reportTimeout;

private:
    std::string m_program;
    int m_timeoutSeconds = 30;
    int m_hide = 1;
    std::filesystem::path m_tempFolder;
    std::filesystem::path m_inputFolder;
    std::filesystem::path m_outputFolder;
};

// Starts the second program from folder with "0m" or "0i" and waits for it. When it
// cannot start an error box names the folder and the program file. False then.
bool StartStlTools(const std::filesystem::path& folder, bool inch, QWidget* behind);
inline constexpr const char* kStlToolsProgram = "TessaroTools";
