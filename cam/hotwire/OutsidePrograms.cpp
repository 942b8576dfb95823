/*
 * Hands a finished cutting file to another program: a controller or the cut simulator. Controllers
 * are located through the settings, the registry file or a file dialog, and the path found is
 * remembered; the simulator is expected in the outside program folder and receives a scrambled
 * copy. Both roads end in StartWithFile, which starts the program detached and reports a failed
 * start.
 */
#include "cam/hotwire/OutsidePrograms.h"

#include "cam/hotwire/MachineFileMessages.h"
#include "core/settings/ShellUtils.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/RegistryFile.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessStarter.h"

#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "FoamCuttingWizard";

struct ControllerInfo {
    const char* settingKey;
    const char* registryKey;  // null: none
    const char* fileName;     // offered in the file dialog; null: the last path tried
    const char* filter;
};

// The order matters: RunFoamCuttingController uses its index 0 or 1 directly here, and
// RunPlanetCncController takes entry 2.
constexpr ControllerInfo kControllers[] = {
    {"KestruneFoam", "Software\\VarnokTeam software\\KestruneFoam\\Installazione", "KestruneFoam.exe",
     "kestrune Foam application (*.exe)|*.exe||"},
    {"KestruneFoamLE", "Software\\VarnokTeam software\\KestruneFoamLE\\Installazione", "KestruneFoamLE.exe",
     "kestrune Foam LE application (*.exe)|*.exe||"},
    {"PlanetcncExe", nullptr, nullptr, "CNCUSBController (*.exe)|*.exe||"},
};

// Unset means the folder of the running executable; a folder that was set wins, even an empty one.
std::optional<fs::path> g_programFolder;

bool IsExistingFile(const fs::path& path)
{
    // The error_code overload does not throw, so a path that cannot be examined counts as not
    // existing.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Found, or the user chose one: the path; nothing when not found and not chosen.
std::optional<fs::path> LocateProgram(const ControllerInfo& info)
{
    const IniFilePath ini;
    fs::path path = ini.IniReadString(kSection, info.settingKey, "");
    // The program-files folder of the original platform has no counterpart here.
    if (info.registryKey != nullptr && !IsExistingFile(path)) {
        // A path from the registry replaces the saved one even if its file is gone; the next test
        // decides whether the user must be asked.
        const IniFilePath registry(GetRegistryFile());
        const std::string stored = registry.IniReadString(info.registryKey, "ExeFileName", "");
        if (!stored.empty())
            path = stored;
    }
    if (!IsExistingFile(path)) {
        if (info.fileName != nullptr)
            path = info.fileName;
        const std::string chosen = GetReporter().ChooseFileToOpen(path.string(), info.filter);
        if (chosen.empty() || !IsExistingFile(chosen))
            return std::nullopt;
        path = chosen;
    }
    // Reached only with an existing file, so the next call finds it without a dialog. A cancelled
    // dialog leaves the stored setting untouched.
    ini.IniWriteString(kSection, info.settingKey, path.string());
    return path;
}

bool StartWithFile(const fs::path& program, const fs::path& file)
{
    if (!program.empty() && GetProcessStarter().StartDetached(program, {file.string()}))
        return true;
    ReportMachineFileMessage(IDS_CANNOT_RUN, {program.string()}, MessageType::Error);
    return false;
}

bool RunLocated(const ControllerInfo& info, const fs::path& file)
{
    const std::optional<fs::path> program = LocateProgram(info);
    // Not finding a program and choosing none ends without a message, unlike a failed start.
    if (!program)
        return false;
    return StartWithFile(*program, file);
}

}  // namespace

bool RunFoamCuttingController(const fs::path& file, int controllerIndex)
{
    // An unknown index passes an empty program, which StartWithFile does not try to start but
    // reports as one that cannot run.
    if (controllerIndex != 0 && controllerIndex != 1)
        return StartWithFile({}, file);
    return RunLocated(kControllers[controllerIndex], file);
}

bool RunPlanetCncController(const fs::path& file)
{
    return RunLocated(kControllers[2], file);
}

fs::path GetOutsideProgramFolder()
{
    if (g_programFolder)
        return *g_programFolder;
    std::error_code ec;
    // On Linux this link points to the running executable; if it cannot be read the folder is
    // empty.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

void SetOutsideProgramFolder(const fs::path& folder)
{
    g_programFolder = folder;
}

bool RunCutSimulator(const fs::path& file)
{
    const fs::path simulator = GetOutsideProgramFolder() / kSimulatorFileName;
    // Checked before the copy, so that nothing is scrambled or removed for nothing.
    if (!IsExistingFile(simulator)) {
        ReportMachineFileMessage(IDS_SIMULATOR_MISSING, {simulator.string(), file.string()}, MessageType::Error);
        return false;
    }
    const std::string base = file.stem().string();
    // The key is the last character of the name without its extension: "wing7.cut" gives '7', and
    // the copy is "Ewing7.cut" in the same folder. Renaming the file therefore can change the key.
    const char key = base.empty() ? '\0' : base.back();
    const fs::path copy = file.parent_path() / ("E" + file.filename().string());
    if (!ScrambleCopyFile(file, copy, true, static_cast<unsigned char>(key))) {
        ReportMachineFileMessage(IDS_SCRAMBLED_COPY_FAILED, {copy.string(), file.string()}, MessageType::Error);
        return false;
    }
    return StartWithFile(simulator, copy);
}
