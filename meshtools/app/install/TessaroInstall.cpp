/*
 * Prepares the user's folders at start-up and records where the program is installed.
 * PrepareTessaroFolders decides by the start choice: either it returns an empty result, or it
 * makes the shared folder and then installs the listed files one by one. A shared folder that
 * cannot be made comes back as an empty path, a failed registry write as false.
 */
#include "meshtools/app/install/TessaroInstall.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"

#include <system_error>

namespace fs = std::filesystem;

std::vector<TessaroDataFile> TessaroDataFiles()
{
    return {{GetProfileName() + ".ini", false},
            {"CadFun.ini", false},
            {"CadComm.cmd", true},
            {"TessaroTools.uni", false},
            {"PSize.ini", false}};
}

std::vector<InstalledDataFile> InstallTessaroDataFiles(const fs::path& programFolder, const fs::path& dataFolder)
{
    std::vector<InstalledDataFile> installed;
    for (const TessaroDataFile& file : TessaroDataFiles()) {
        InstalledDataFile done;
        done.name = file.name;
        // The outcome is recorded per file and not tested here, so a file that is missing does not
        // stop the ones after it.
        done.result = InstallDataFile(programFolder, dataFolder, file.name, file.always, &done.backup);
        installed.push_back(std::move(done));
    }
    return installed;
}

fs::path MakeTessaroSharedFolder(const fs::path& dataFolder)
{
    // A data folder "/u/Data/Tools" gives "/u/Data/TessaroToolsShared". With a trailing slash
    // parent_path() would be the data folder itself, and the shared one would land inside it.
    const fs::path shared = dataFolder.parent_path() / kTessaroSharedFolderName;
    std::error_code ec;
    fs::create_directories(shared, ec);
    // create_directories() also returns false for a folder that already exists, so the folder
    // itself is tested.
    return fs::is_directory(shared, ec) ? shared : fs::path();
}

TessaroFolderPreparation PrepareTessaroFolders(const StartChoice& choice, const fs::path& programFolder,
                                               const fs::path& dataFolder)
{
    TessaroFolderPreparation done;
    if (!choice.InstallsDataFiles())
        return done;
    done.sharedFolder = MakeTessaroSharedFolder(dataFolder);
    done.files = InstallTessaroDataFiles(programFolder, dataFolder);
    return done;
}

bool WriteTessaroInstallation(const fs::path& registryFile, const fs::path& programFolder,
                              const std::string& programName)
{
    std::string folder = programFolder.string();
    // "/opt/tools" becomes "/opt/tools/"; an empty folder stays empty instead of turning into the
    // root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const IniFilePath registry(registryFile);
    const bool path = registry.IniWriteString("Installazione", "Path", folder);
    // Written even when the first value failed; the result is true only if both succeeded.
    const bool exe = registry.IniWriteString("Installazione", "ExeFileName", (programFolder / programName).string());
    return path && exe;
}
