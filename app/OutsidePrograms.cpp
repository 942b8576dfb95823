/*
 * Runs outside programs and waits for them while the window behind is disabled. An import goes
 * through ConvertToDxf, which checks for the converter, empties the work folders, builds the
 * arguments, runs the program and then looks for the expected file. An export is put together by
 * the caller in the same order: PrepareWorkFolders, a DXF placed in the input folder, then
 * ExportArguments and RunConverter. The converter's settings are read at construction and written
 * back at destruction.
 */
#include "app/OutsidePrograms.h"

#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace fs = std::filesystem;

namespace {

QString NativeFolder(const fs::path& folder)
{
    // The converter takes folders without their trailing separator.
    std::string text = folder.string();
    // The size test keeps the root folder "/" from becoming empty; "/tmp/a//" becomes "/tmp/a".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return QString::fromStdString(text);
}

}  // namespace

RunResult RunProgramAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                            int timeoutMs, QWidget* behind)
{
    std::vector<std::string> list;
    for (const QString& argument : arguments)
        list.push_back(argument.toStdString());
    // Only a window that was enabled is touched, so one that was already disabled stays disabled
    // afterwards. Events run during the wait and may destroy the window; the QPointer is then null
    // and the re-enabling is skipped.
    QPointer<QWidget> disabled = behind && behind->isEnabled() ? behind : nullptr;
    if (disabled)
        disabled->setEnabled(false);
    const RunResult result =
        GetProcessStarter().RunAndWait(program.toStdString(), list, workingFolder.toStdString(), timeoutMs);
    if (disabled)
        disabled->setEnabled(true);
    return result;
}

CDwgDxfConverter::CDwgDxfConverter(fs::path tempFolder) : m_tempFolder(std::move(tempFolder))
{
    const IniFilePath settings;
    m_program = settings.IniReadString("DwgDxfConverter", "NomeFileExeConverter", "");
    m_timeoutSeconds = settings.IniReadInt("DwgDxfConverter", "TimeoutSec", 30);
    m_hide = settings.IniReadInt("DwgDxfConverter", "HIDE", 1);
    reportTimeout = [](const QString& text) { QMessageBox::warning(nullptr, "Ombrix", text); };
}

CDwgDxfConverter::~CDwgDxfConverter()
{
    const IniFilePath settings;
    settings.IniWriteString("DwgDxfConverter", "NomeFileExeConverter", m_program);
    settings.IniWriteInt("DwgDxfConverter", "TimeoutSec", m_timeoutSeconds);
    settings.IniWriteInt("DwgDxfConverter", "HIDE", m_hide);
    ClearWorkFolders();
}

bool CDwgDxfConverter::IsConverterPresent() const
{
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as absent instead of
    // throwing.
    return !m_program.empty() && fs::is_regular_file(m_program, ec);
}

bool CDwgDxfConverter::PrepareWorkFolders()
{
    m_inputFolder = m_tempFolder / "ConvertFrom";
    m_outputFolder = m_tempFolder / "ConvertTo";
    std::error_code ec;
    fs::create_directories(m_inputFolder, ec);
    fs::create_directories(m_outputFolder, ec);
    // The errors of the two creations are not looked at, because this test alone decides whether
    // the folders can be used.
    if (!fs::is_directory(m_inputFolder, ec) || !fs::is_directory(m_outputFolder, ec))
        return false;
    ClearWorkFolders();
    return true;
}

void CDwgDxfConverter::ClearWorkFolders()
{
    // Both paths stay empty until PrepareWorkFolders has run, so destroying a converter that was
    // never used deletes nothing.
    for (const fs::path& folder : {m_inputFolder, m_outputFolder})
        if (!folder.empty())
            DeleteFilesByPattern(folder, "*.*");
}

QStringList CDwgDxfConverter::ImportArguments(const fs::path& source) const
{
    return {NativeFolder(source.parent_path()),
            NativeFolder(m_outputFolder),
            "ACAD12",
            "DXF",
            "0",
            "0",
            QString::fromStdString(source.filename().string())};
}

QStringList CDwgDxfConverter::ExportArguments(const fs::path& target, int typeCode, int versionIndex) const
{
    // For the target /d/wing.dwg the last argument is wing.dxf: it names the file to read in the
    // input folder, not the file to be made.
    fs::path dxfName = target.filename();
    dxfName.replace_extension(".dxf");
    return {NativeFolder(m_inputFolder),
            NativeFolder(target.parent_path()),
            VersionName(versionIndex),
            TypeName(typeCode),
            "0",
            "0",
            QString::fromStdString(dxfName.string())};
}

int CDwgDxfConverter::VersionIndexOfFilter(int typeCode, int filterIndex)
{
    // The filter lists start at R12 (DWG), R9 (DXF) and R10 (binary DXF).
    const int first = typeCode == 0 ? 2 : typeCode == 2 ? 1 : 0;
    // The result is 1-based, as VersionName expects. The first DWG filter gives 0 + 1 + 2 = 3,
    // "ACAD12"; the first DXF filter gives 1, "ACAD9".
    return filterIndex + 1 + first;
}

const char* CDwgDxfConverter::TypeName(int typeCode)
{
    switch (typeCode) {
    case 0: return "DWG";
    case 2: return "DXB";
    default: return "DXF";
    }
}

const char* CDwgDxfConverter::VersionName(int versionIndex)
{
    static constexpr const char* kNames[] = {"ACAD9",    "ACAD10",   "ACAD12",   "ACAD13",  "ACAD14",
                                             "ACAD2000", "ACAD2004", "ACAD2007", "ACAD2010"};
    // Index 3 reads kNames[2], "ACAD12". An index outside 1 to 9 falls through to "ACAD2013", so
    // 10 needs no entry in the table.
    if (versionIndex >= 1 && versionIndex <= 9)
        return kNames[versionIndex - 1];
    return "ACAD2013";
}

bool CDwgDxfConverter::RunConverter(const QStringList& arguments, QWidget* behind)
{
    const fs::path program(m_program);
    const RunResult result =
        RunProgramAndWait(QString::fromStdString(program.string()), arguments,
                          QString::fromStdString(program.parent_path().string()), m_timeoutSeconds * 1000, behind);
    if (result.status == RunStatus::TimedOut && reportTimeout)
        reportTimeout(QString("ODA Converter running time exceeded %1 seconds.\nOperation aborted.\nYou can increase "
                              "this value by the menu \"File - Setup ODA converter...\"")
                          .arg(m_timeoutSeconds));
    // Finished says only that the program ended by itself in time. Whether it produced anything
    // must be checked by looking for the file, as ConvertToDxf does.
    return result.status == RunStatus::Finished;
}

// The returned file lies in the output work folder, so it must be used before the next
// PrepareWorkFolders or the destructor deletes it.
std::optional<fs::path> CDwgDxfConverter::ConvertToDxf(const fs::path& source, QWidget* behind)
{
    if (!IsConverterPresent() || !PrepareWorkFolders())
        return std::nullopt;
    // The converter keeps the base name: wing.dwg is expected as wing.dxf in the output folder.
    fs::path dxf = m_outputFolder / source.filename();
    dxf.replace_extension(".dxf");
    if (!RunConverter(ImportArguments(source), behind))
        return std::nullopt;
    std::error_code ec;
    // The folder was emptied before the run, so a file found here is not left over from an earlier
    // conversion.
    if (!fs::is_regular_file(dxf, ec))
        return std::nullopt;
    return dxf;
}

bool StartStlTools(const fs::path& folder, bool inch, QWidget* behind)
{
    const QString program = QString::fromStdString((folder / kStlToolsProgram).string());
    // The wait has no time limit, since the user works in this program for as long as needed.
    const RunResult result = RunProgramAndWait(program, {inch ? "0i" : "0m"}, {}, -1, behind);
    if (result.status == RunStatus::FailedToStart) {
        QMessageBox box(QMessageBox::Critical, "Ombrix",
                        QString("Impossible to start the program\n%1%2")
                            .arg(QString::fromStdString(folder.string() + "/"), kStlToolsProgram),
                        QMessageBox::Ok, behind);
        box.setObjectName("StlToolsMissing");
        box.exec();
        return false;
    }
    // Any outcome other than a failed start counts as success, whatever the program did
    // afterwards.
    return true;
}
