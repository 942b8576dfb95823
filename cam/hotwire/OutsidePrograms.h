#pragma once
// Handing a machine file to an outside program: the maker's foam-cutting controller
// (full edition, index 0, or LE, index 1), the Planet CNC controller and the
// simulator. The program is found from its setting (section "FoamCuttingWizard"),
// then the registry store, then a file dialog; the choice is remembered. It is
// started with the file as one argument, never through a shell and never with
// raised rights. Each returns true when the program was started.

#include <filesystem>
#include <string>

bool RunFoamCuttingController(const std::filesystem::path& file, int controllerIndex);
bool RunPlanetCncController(const std::filesystem::path& file);
// Scrambles file into "E" + its name in the same folder (the key is the last
// character of its base name), removes file and starts the simulator with the copy.
// A missing simulator or a copy that cannot be written is said and file is kept.
bool RunCutSimulator(const std::filesystem::path& file);

// The folder the simulator is looked for in (the program's own folder unless set).
std::filesystem::path GetOutsideProgramFolder();
void SetOutsideProgramFolder(const std::filesystem::path& folder);

// "brennic.exe"
inline constexpr const char* kSimulatorFileName = "brennic.exe";
