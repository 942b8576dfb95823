#include "app/ShellFolders.h"

#include "core/settings/FileUtils.h"
#include "platform/base/Folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The folder of a copy is free when nobody holds its lock. A folder without a lock
// file is one a copy is just making, or one left by a crash before its lock: the
// lock file decides, so only folders whose lock we can take are removed.
bool IsLeftOver(const fs::path& folder)
{
    const fs::path lock = folder / kCopyLockName;
    std::error_code ec;
    if (fs::symlink_status(lock, ec).type() != fs::file_type::regular)
        return !ec && fs::is_empty(folder, ec) && !ec;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

CCopyTempFolder::~CCopyTempFolder()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool CCopyTempFolder::Open(const fs::path& tempRoot)
{
    std::error_code ec;
    fs::create_directories(tempRoot, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(tempRoot, ec)) {
        const fs::file_status status = entry.symlink_status(ec);
        if (status.type() == fs::file_type::symlink) {
            fs::remove(entry.path(), ec);  // the link only
            continue;
        }
        if (status.type() == fs::file_type::directory && IsLeftOver(entry.path()))
            fs::remove_all(entry.path(), ec);  // removes links inside, never follows them
    }
    const fs::path own = tempRoot / std::to_string(::getpid());
    fs::remove_all(own, ec);  // a folder of an ended copy with our process number
    if (!fs::create_directories(own, ec))
        return false;
    m_lockFd = ::open((own / kCopyLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        fs::remove_all(own, ec);
        return false;
    }
    m_path = own;
    return true;
}

void CCopyTempFolder::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_path.clear();
}

InstallResult InstallDataFile(const fs::path& programFolder, const fs::path& dataFolder, const std::string& name,
                              bool always, fs::path* backup)
{
    const fs::path source = programFolder / name;
    const fs::path target = dataFolder / name;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return InstallResult::Missing;
    const bool exists = fs::exists(target, ec);
    if (exists && !always)
        return InstallResult::KeptExisting;
    bool backedUp = false;
    if (exists) {
        if (ReadAll(source) == ReadAll(target))
            return InstallResult::Unchanged;
        // The user's edit stays as the first free numbered name.
        const fs::path kept = MakeUniqueFileName(target);
        fs::rename(target, kept, ec);
        if (ec)
            return InstallResult::Failed;
        if (backup)
            *backup = kept;
        backedUp = true;
    }
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec))
        return InstallResult::Failed;
    return backedUp ? InstallResult::BackedUpAndCopied : InstallResult::Copied;
}

std::vector<fs::path> InstallProgramDataFiles(const fs::path& programFolder, const fs::path& dataFolder)
{
    struct DataFile {
        std::string name;
        bool always;
    };
    // The dimension arrowheads go with the others: every DXF export merges them
    // from the data folder.
    const DataFile files[] = {{GetProfileName() + ".ini", false},
                              {"CadFun.ini", false},
                              {"CadComm.cmd", true},
                              {"Ombrix.uni", false},
                              {"PSize.ini", false},
                              {"DimArrows.dxf", false}};
    std::vector<fs::path> kept;
    for (const DataFile& file : files) {
        fs::path backup;
        if (InstallDataFile(programFolder, dataFolder, file.name, file.always, &backup) ==
            InstallResult::BackedUpAndCopied)
            kept.push_back(backup);
    }
    return kept;
}

bool CreateAndSeedFolder(const fs::path& folder, const fs::path& source)
{
    std::error_code ec;
    if (fs::exists(folder, ec))
        return false;
    if (!fs::create_directories(folder, ec))
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::skip_existing, ec);
    }
    return true;
}
