#pragma once
// Handing a scene to the outside 3D viewer: the scene stream (written with
// vertex data) in the shared block "/ClipboardPellucor2", as a 32-bit length
// (the stream's length plus 4), the stream and a 32-bit zero; then the viewer
// is started, its path from the settings. The block stays until the next
// hand-over makes a new one, so a viewer started later still finds it.

#include <cstdint>
#include <filesystem>
#include <string>

class CDati3DView;
class IniFilePath;

inline constexpr const char* kViewerBlockName = "/ClipboardPellucor2";
inline constexpr const char* kViewerSection = "Pellucor";
inline constexpr const char* kViewerPathKey = "ViewerPath";
inline constexpr const char* kViewerProgramName = "Pellucor";

// The viewer that could not be started (the path follows).
inline constexpr int IDS_VIEWER_NOT_STARTED = 64035;
inline constexpr const char* kViewerNotStartedText = "The 3D viewer '%s' could not be started.";
// The block that could not be made (the reason follows).
inline constexpr int IDS_VIEWER_BLOCK_FAILED = 64036;
inline constexpr const char* kViewerBlockFailedText = "The scene could not be handed to the 3D viewer: %s.";

// Makes the block from the scene; false (and the user told why) when it
// cannot be made.
bool CopySceneToViewerMapping(CDati3DView& scene);
// Unlinks the block the last hand-over made (at program end).
void RemoveViewerMapping();
// The viewer's path: the settings' value, else "Pellucor" in the program's folder.
std::filesystem::path ViewerProgramPath(const IniFilePath& settings, const std::filesystem::path& programFolder);
// Starts the viewer with no arguments and does not wait; false (and the user
// told so) when it could not be started.
bool StartViewerProcess(const std::filesystem::path& viewer);
