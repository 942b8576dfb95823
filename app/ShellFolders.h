#pragma once
// The start-up's work on the user's folders: the Temp folder of this copy, the
// data files installed beside the program and the seeded style folders.

#include <filesystem>
#include <string>
#include <vector>

// The Temp subfolder of one running copy. Each copy works in its own numbered
// subfolder and holds a lock on it for its whole life, so a copy never empties
// the folder of another one (a CAD-dialog copy its parent waits for included).
class CCopyTempFolder {
public:
    CCopyTempFolder() = default;
    ~CCopyTempFolder();
    CCopyTempFolder(const CCopyTempFolder&) = delete;
    CCopyTempFolder& operator=(const CCopyTempFolder&) = delete;

    // Removes the subfolders of tempRoot left by copies that have ended (their lock
    // is free; links are removed, never followed), then makes and locks this copy's
    // own. False when it could not be made; Path() is then empty.
    bool Open(const std::filesystem::path& tempRoot);
    // Removes this copy's folder and releases the lock.
    void Remove();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_lockFd = -1;
};

// Name of the lock file inside a copy's Temp subfolder.
inline constexpr const char* kCopyLockName = ".copy.lock";

enum class InstallResult { Copied, KeptExisting, BackedUpAndCopied, Unchanged, Missing, Failed };

// Copies programFolder/name to dataFolder/name. Without always an existing target is
// kept. With always the installed copy replaces the target; a target the user edited
// (its bytes differ) is first kept as name_1, name_2 ... (backup receives its path).
InstallResult InstallDataFile(const std::filesystem::path& programFolder, const std::filesystem::path& dataFolder,
                              const std::string& name, bool always, std::filesystem::path* backup = nullptr);

// Installs the data files every start-up needs from programFolder into dataFolder:
// the command catalogue at every start, the others only when missing (the user's
// edits of them stay). Returns the user's edits it kept under a new name.
std::vector<std::filesystem::path> InstallProgramDataFiles(const std::filesystem::path& programFolder,
                                                           const std::filesystem::path& dataFolder);

// Creates folder when missing; a folder that had to be created is filled with the
// files (not subfolders) of source, overwriting nothing. True when it was created.
bool CreateAndSeedFolder(const std::filesystem::path& folder, const std::filesystem::path& source);
