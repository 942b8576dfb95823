/*
 * Hands a file to a running CAD program over a local socket or, when none is running, starts the
 * installed one with the file as its argument. The user is warned when the file was not handed
 * over. The socket name and the registry both derive from the same data folder, so that folder
 * decides which copy is found.
 */
#include "app/CCadProgramLink.h"

#include "app/HandOver.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include <QLocalSocket>
#include <QProcess>

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A running copy that does not connect within this time is taken for none.
constexpr int kProbeMs = 300;

bool IsProgramFile(const fs::path& path)
{
    // With the error code, a path that cannot be examined counts as no program file and throws
    // nothing.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

CCadProgramLink::CCadProgramLink(fs::path cadDataFolder, fs::path handOverFolder, std::vector<fs::path> searchFolders)
    : m_cadDataFolder(std::move(cadDataFolder)), m_handOverFolder(std::move(handOverFolder)),
      m_searchFolders(std::move(searchFolders))
{
    startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

std::vector<fs::path> CCadProgramLink::DefaultSearchFolders(const fs::path& programFolder)
{
    std::vector<fs::path> folders{programFolder};
    if (const char* path = std::getenv("PATH")) {
        const std::string all(path);
        std::size_t start = 0;
        // For "/usr/bin:/bin" the first pass ends at 8 and the next starts at 9, where no colon is
        // found and the loop stops. Empty entries are dropped, not read as the current folder.
        while (start <= all.size()) {
            const std::size_t end = all.find(':', start);
            const std::string folder = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!folder.empty())
                folders.emplace_back(folder);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return folders;
}

bool CCadProgramLink::FindRunningCadProgram() const
{
    QLocalSocket probe;
    probe.connectToServer(HandOverServerName(m_cadDataFolder));
    const bool running = probe.waitForConnected(kProbeMs);
    probe.abort();
    return running;
}

std::optional<fs::path> CCadProgramLink::FindInstalledCadProgram() const
{
    const fs::path registered =
        IniFilePath(m_cadDataFolder / "Registry.ini").IniReadString("Installazione", "ExeFileName", "");
    // Without a registry entry the path is empty, which fails this test and leads on to the search
    // folders.
    if (IsProgramFile(registered))
        return registered;
    for (const fs::path& folder : m_searchFolders)
        if (IsProgramFile(folder / kCadProgramName))
            return folder / kCadProgramName;
    return std::nullopt;
}

bool CCadProgramLink::IsAvailable()
{
    return FindRunningCadProgram() || FindInstalledCadProgram().has_value();
}

bool CCadProgramLink::OpenFile(const fs::path& file)
{
    const QString path = QString::fromStdString(file.string());
    switch (OfferFileToRunningCopy(path, timeoutMs, HandOverServerName(m_cadDataFolder))) {
    case HandOverResult::Taken: return true;
    case HandOverResult::Refused: break;  // it answered: it could not open the file
    case HandOverResult::NoRunningCopy:
        // An installed copy is started only when nothing answered; a running copy that refused the
        // file is not followed by a second one.
        if (const std::optional<fs::path> program = FindInstalledCadProgram())
            if (startDetached && startDetached(QString::fromStdString(program->string()), {path}))
                return true;
        break;
    }
    GetReporter().ShowMessage(0, QString(kNotHandedOver).arg(path).toStdString(), MessageType::Warning);
    return false;
}
