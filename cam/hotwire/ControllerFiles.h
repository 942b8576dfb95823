#pragma once
// The G-code file handed to the outside program that the cut dialogs share
// (setting "IndController"): its name in the Temp folder and its writing.

#include <filesystem>

class CCuttingPath;
class IniFilePath;

namespace controller_file {
inline constexpr const char* kSection = "FoamCuttingWizard";
inline constexpr const char* kKey = "IndController";
inline constexpr int kPlanetCnc = 2;
inline constexpr bool IsKnown(int application)
{
    return application >= 0 && application <= kPlanetCnc;
}
}  // namespace controller_file

// A new file name in the documents' Temp folder for that application.
std::filesystem::path ControllerTempFile(int application);

// The application's G-code of engine's path into file, with the material's
// lower-left corner at (originX, originY). 1 written, 0 not. The application
// is stored as the controller setting only after a written file; an unknown
// application writes nothing and stores -1.
int WriteControllerFile(CCuttingPath& engine, int application, double originX, double originY,
                        const std::filesystem::path& file, const IniFilePath& store);
