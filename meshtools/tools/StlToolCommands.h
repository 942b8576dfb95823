#pragma once
// The STL tools run by number, as "TessaroTools n" starts them: a tool that
// works on a file asks for it first, reads it, and opens its dialog only
// when the file could be used. The unit question of the file operations is
// the unit dialog while a tool runs.

#include <optional>

// Tool numbers of the dialogs built here.
namespace stl_tool {
inline constexpr int kSettings = 1;
inline constexpr int kBoolean = 2;
inline constexpr int kMold = 3;
inline constexpr int kMoveRotateScale = 4;
inline constexpr int kOffsetMirror = 5;
inline constexpr int kMoveRotateScaleMulti = 6;
inline constexpr int kSplit = 7;
inline constexpr int kSplitAuto = 8;
inline constexpr int kDoctor = 9;
inline constexpr int kNewSolid = 10;
inline constexpr int kSolidFromP3d = 11;
inline constexpr int kRotationSolid = 12;
}  // namespace stl_tool

// The dialog's result (0 when the file choice was cancelled or the file
// could not be used); nullopt for a tool number without a dialog here.
std::optional<int> RunStlTool(int toolNumber);
