#pragma once
// Where the program keeps its data and documents, and how its own files are found.

#include <filesystem>
#include <string>

// Profile name under which data and documents live ("Ombrix3DM").
const std::string& GetProfileName();
void SetProfileName(const std::string& profile);

// Name of the running program without folder and extension ("Ombrix").
const std::string& GetProgramName();
void SetProgramName(const std::string& name);

// $OMBRIX_HOME/<profile> when OMBRIX_HOME is set, else $XDG_CONFIG_HOME/<profile>
// (default ~/.config/<profile>). Not created here.
std::filesystem::path GetDataFolder();

// $OMBRIX_HOME/Documents/<profile> when OMBRIX_HOME is set, else ~/Documents/<profile>.
std::filesystem::path GetDocumentsFolder();

// The existing entry of folder whose name equals name without regard to case
// (an exact match wins); folder/name when there is none.
std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name);

// A path stored by the original platform ("C:\Parts\a.vk1", "Sub\b.dxf") in the
// form of this one: backslashes become slashes and a drive letter is dropped.
std::filesystem::path NormalizeStoredPath(const std::string& stored);
