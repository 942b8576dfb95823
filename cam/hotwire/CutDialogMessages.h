#pragma once
// The messages of the 2D cut dialogs and of the foam cutting entries of the
// drawing window, by string id.

namespace cut_dialog_msg {
inline constexpr int kBlockSize = 64594;
inline constexpr const char* kBlockSizeText = "Minimal foam block size = %s x %s";
inline constexpr int kCloseEdited = 64598;
inline constexpr const char* kCloseEditedText =
    "You have edited the cutting and not exported it, closing this dialog your work will be lost...\n"
    "Do you want to exit the dialog?";
inline constexpr int kNoPartsCreated = 64615;
inline constexpr const char* kNoPartsCreatedText = "No valid Parts created";
inline constexpr int kWrongProfile = 64667;
inline constexpr const char* kWrongProfileText =
    "You must select a Polyline, Spline, Region, Arc, Circle, Ellipse, Elliptic Arc, Smart Shape";
inline constexpr int kGCodeFilter = 64510;
inline constexpr const char* kGCodeFilterText = "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||";
}  // namespace cut_dialog_msg
