/*
 * Exercises the preparation of the Tessaro data folder against a temporary home. Each case builds
 * a program folder of small shipped files, runs PrepareTessaroFolders or InstallTessaroDataFiles
 * into the data folder, then compares the returned entries with the bytes on disk. The entries
 * come back in a fixed order, and several cases pick them by index. The last case covers the
 * installation values in the registry file, read back through the crudini command rather than the
 * program's own reader.
 */
#include "meshtools/app/install/TessaroInstall.h"

#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"
#include "tests/meshtools/app/TessaroTestHome.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInstallOrder = {"TessaroTools.ini", "CadFun.ini", "CadComm.cmd", "TessaroTools.uni",
                                                "PSize.ini"};

// The files as they lie beside the program.
fs::path MakeProgramFolder()
{
    const fs::path program = TestHome() / "program";
    // Each file's bytes contain its own name, so a copy that lands under the wrong name is caught
    // by the content check.
    for (const std::string& name : kInstallOrder)
        WriteBytes(program / name, "shipped " + name + "\r\n");
    return program;
}

std::vector<std::string> Names(const std::vector<InstalledDataFile>& files)
{
    std::vector<std::string> names;
    for (const InstalledDataFile& f : files)
        names.push_back(f.name);
    return names;
}

// Reads one key through an outside INI reader. The path is put in single quotes but section and
// key are not, so both must be plain shell words. Error output is discarded, so a missing key
// shows up as an empty string.
std::string Crudini(const fs::path& ini, const std::string& section, const std::string& key)
{
    std::string out = CommandOutput("crudini --get '" + ini.string() + "' " + section + " " + key + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace

TEST(TessaroInstall, FreshHomeGetsEveryFileInOrderAndTheSharedFolder)
{
    TessaroTestHome home;
    const fs::path program = MakeProgramFolder();
    const fs::path data = GetDataFolder();
    const TessaroFolderPreparation done = PrepareTessaroFolders(ReadStartArgument(std::nullopt), program, data);
    EXPECT_EQ(Names(done.files), kInstallOrder);
    for (const InstalledDataFile& f : done.files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.result, InstallResult::Copied);
        EXPECT_EQ(ReadBytes(data / f.name), "shipped " + f.name + "\r\n");
    }
    EXPECT_EQ(done.sharedFolder, data.parent_path() / "TessaroToolsShared");
    EXPECT_TRUE(fs::is_directory(done.sharedFolder));
    // Only the folder itself is made; none of the shipped files go into it.
    EXPECT_TRUE(fs::is_empty(done.sharedFolder));
}

TEST(TessaroInstall, ToolStartsInstallNothing)
{
    TessaroTestHome home;
    const fs::path program = MakeProgramFolder();
    const fs::path data = GetDataFolder();
    // All four give a tool number other than 0. 13 matters most: it still runs the startup panel,
    // yet installs nothing.
    for (const char* argument : {"9", "12M", "1", "13m"}) {
        SCOPED_TRACE(argument);
        const StartChoice choice = ReadStartArgument(std::string(argument));
        const TessaroFolderPreparation done = PrepareTessaroFolders(choice, program, data);
        EXPECT_TRUE(done.files.empty());
        EXPECT_TRUE(done.sharedFolder.empty());
    }
    // fs::is_empty throws for a path that does not exist, so this also needs the data folder
    // itself to be there.
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_FALSE(fs::exists(data.parent_path() / "TessaroToolsShared"));
    // "abc" reads as tool 0: a start without a tool.
    EXPECT_EQ(PrepareTessaroFolders(ReadStartArgument(std::string("abc")), program, data).files.size(), 5u);
}

TEST(TessaroInstall, EditedCommandCatalogueIsKeptAsNumberedBackup)
{
    TessaroTestHome home;
    const fs::path program = MakeProgramFolder();
    const fs::path data = GetDataFolder();
    InstallTessaroDataFiles(program, data);
    // Both files are edited, because the second install treats them differently: the catalogue is
    // replaced after a backup, the settings file is kept as the user left it.
    WriteBytes(data / "CadComm.cmd", "my own commands\r\n");
    WriteBytes(data / "TessaroTools.ini", "[Options]\r\nmine=1\r\n");

    const std::vector<InstalledDataFile> second = InstallTessaroDataFiles(program, data);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second[0].result, InstallResult::KeptExisting);
    EXPECT_EQ(ReadBytes(data / "TessaroTools.ini"), "[Options]\r\nmine=1\r\n");
    EXPECT_EQ(second[2].result, InstallResult::BackedUpAndCopied);
    EXPECT_EQ(ReadBytes(data / "CadComm.cmd"), "shipped CadComm.cmd\r\n");
    // An empty backup path means no backup was made, so this has to hold before the path is read
    // below.
    ASSERT_FALSE(second[2].backup.empty());
    EXPECT_NE(second[2].backup, data / "CadComm.cmd");
    EXPECT_EQ(ReadBytes(second[2].backup), "my own commands\r\n");

    // An unedited catalogue is left alone: no further backup.
    const std::vector<InstalledDataFile> third = InstallTessaroDataFiles(program, data);
    EXPECT_EQ(third[2].result, InstallResult::Unchanged);
    EXPECT_TRUE(third[2].backup.empty());
    int backups = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(data))
        backups += entry.path().filename().string().rfind("CadComm", 0) == 0 ? 1 : 0;
    // Two after three installs: the catalogue itself and the single backup from the second run.
    EXPECT_EQ(backups, 2);
}

TEST(TessaroInstall, MissingShippedFileIsSkipped)
{
    TessaroTestHome home;
    const fs::path program = MakeProgramFolder();
    fs::remove(program / "CadFun.ini");
    const fs::path data = GetDataFolder();
    const std::vector<InstalledDataFile> done = InstallTessaroDataFiles(program, data);
    // A missing source still gets its entry, so the list keeps five and index 4 is still
    // PSize.ini.
    ASSERT_EQ(done.size(), 5u);
    EXPECT_EQ(done[1].result, InstallResult::Missing);
    EXPECT_FALSE(fs::exists(data / "CadFun.ini"));
    EXPECT_EQ(done[4].result, InstallResult::Copied);
}

TEST(TessaroInstall, InstallationValuesAreWrittenToTheRegistry)
{
    TessaroTestHome home;
    const fs::path program = TestHome() / "opt" / "tessaro";
    ASSERT_TRUE(WriteTessaroInstallation(GetRegistryFile(), program, "TessaroTools"));
    // Path ends in a slash, while ExeFileName is the full path of the program without one.
    EXPECT_EQ(Crudini(GetRegistryFile(), "Installazione", "Path"), program.string() + "/");
    EXPECT_EQ(Crudini(GetRegistryFile(), "Installazione", "ExeFileName"), (program / "TessaroTools").string());
}
