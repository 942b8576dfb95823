#pragma once
// The first-run work of TessaroTools on the user's folders: its default
// configuration files copied from beside the program, the shared folder it leaves
// for the other programs of the family, and the registry values that tell Ombrix
// where it is installed.

#include "app/ShellFolders.h"
#include "meshtools/app/StartArgument.h"

#include <filesystem>
#include <string>
#include <vector>

struct InstalledDataFile {
    std::string name;
    InstallResult result = InstallResult::Missing;
    std::filesystem::path backup;  // the user's edit kept under a numbered name, if any
};

// The files a start without a tool installs, in this order, and whether each one
// replaces the installed copy (the command catalogue does, keeping an edited one
// as a numbered backup; the others are kept once they exist). The first is the
// profile's own settings file.
struct TessaroDataFile {
    std::string name;
    bool always = false;
};
std::vector<TessaroDataFile> TessaroDataFiles();

// Installs TessaroDataFiles() from programFolder into dataFolder, in order.
std::vector<InstalledDataFile> InstallTessaroDataFiles(const std::filesystem::path& programFolder,
                                                       const std::filesystem::path& dataFolder);

// The folder beside the data folder that the programs of the family share
// (created empty here); empty when it cannot be made.
std::filesystem::path MakeTessaroSharedFolder(const std::filesystem::path& dataFolder);
inline constexpr const char* kTessaroSharedFolderName = "TessaroToolsShared";

// What a start prepares in the user's folders before its first dialog: only a
// start without a tool makes the shared folder and installs the data files; a
// tool started by its number finds everything as it is.
struct TessaroFolderPreparation {
    std::filesystem::path sharedFolder;  // empty when not made
    std::vector<InstalledDataFile> files;
};
TessaroFolderPreparation PrepareTessaroFolders(const StartChoice& choice, const std::filesystem::path& programFolder,
                                               const std::filesystem::path& dataFolder);

// Writes "Installazione" / "Path" (the program folder, ending in a slash) and
// "Installazione" / "ExeFileName" (the program file) into registryFile, as every
// start does. False when the file cannot be written.
bool WriteTessaroInstallation(const std::filesystem::path& registryFile, const std::filesystem::path& programFolder,
                              const std::string& programName);
