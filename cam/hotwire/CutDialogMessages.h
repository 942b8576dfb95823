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
// The along-vector and tangential cuts.
inline constexpr int kKerfNotApplied = 64668;
inline constexpr const char* kKerfNotAppliedText = "Impossible to apply Kerf to this vector, ignoring the kerf...";
inline constexpr int kPathName = 64608;
inline constexpr const char* kPathNameText = "Path";
inline constexpr int kNullArc = 64690;
inline constexpr const char* kNullArcText = "You specified a NULL Elliptic arc!";
inline constexpr int kTangentialSize = 64691;
inline constexpr const char* kTangentialSizeText = "Minimal Foam size: dx = %s - dy = %s";
inline constexpr const char* kArmsBothText = "Left and Right";                 // 64692
inline constexpr const char* kArmLeftText = "Left";                            // 64693
inline constexpr const char* kArmRightText = "Right";                          // 64694
inline constexpr const char* kArmsOkText = "Ok";                               // 64695
inline constexpr const char* kArmProblemsText = "Problems on %s arm side(s)";  // 64696
// The laminated cut of a block whose sheets no machine's travel holds.
inline constexpr const char* kSheetsBeyondMachinesText =
    "The sheets of this foam block need more travel than any machine has: nothing is cut.";
}  // namespace cut_dialog_msg
