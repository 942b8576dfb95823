#pragma once
// The two previews of the TwistRot part dialog, built from the part: the 2D
// drawing (profile, its working copy, zones, safe points, twist and axis
// curves, the watermark section with its cut points, warnings) and the 3D
// scene (the part mesh with its cut lines, the translucent watermark plane).

#include "cam/parts3d/TwistRotPartEditor.h"

#include <array>
#include <cstdint>

class CDati3DView;
class CQVKCurves;

namespace twistrot_scene {
inline constexpr const char* kStlGroup = "Stl";
inline constexpr const char* kWatermarkGroup = "WM";
inline constexpr uint32_t kWatermarkColour = 0xFFFF00;
inline constexpr int32_t kWatermarkAlpha = 100;
inline constexpr int32_t kWatermarkShownAlpha = 50;
// A margin of the watermark plane around the part.
inline constexpr double kWatermarkMargin = 10.0;
}  // namespace twistrot_scene

// Colours (palette indices) and pens of the 2D preview.
namespace twistrot_preview {
inline constexpr int kZoneLineColour = 255;
inline constexpr int kMinAxisFill = 2;
inline constexpr int kCutOutFill = 11;
inline constexpr int kZoneTransparency = 80;
inline constexpr double kZoneThreshold = 0.1;
inline constexpr int kDotted = 2;
inline constexpr int kWorkingColour = 1;
inline constexpr int kSafeLineColour = 3;
inline constexpr int kConcavityColour = 5;
inline constexpr int kTwistColour = 200;
inline constexpr std::array<int, 2> kAxisColours{30, 232};
inline constexpr int kSectionFill = 4;
inline constexpr int kSectionTransparency = 75;
inline constexpr int kWatermarkLineColour = 4;
inline constexpr int kTextColour = 5;
inline constexpr int kCutPointColour = 1;
}  // namespace twistrot_preview

struct TwistRotPreviewOptions {
    TwistRotDisplay display;
    int level = -1;  // the watermark level (WatermarkLevel), -1 none
    bool editSafePoints = false;
    bool generated = true;
};

// What the dialog keeps of a build: the ids of the two draggable safe points
// (-1 when not shown) and the watermark height.
struct TwistRotPreviewResult {
    std::array<int32_t, 2> safePointIds{-1, -1};
    double watermarkHeight = 0.0;
};

// Empties out and fills it with the 2D preview of the part.
TwistRotPreviewResult BuildTwistRotPreview(CTwistRotPart& part, const TwistRotPreviewOptions& options, CQVKCurves& out);

// Groups "Stl" (one mesh object per solid, its lines the part's cut lines)
// and "WM" (the watermark plane over the part's box); the scene's warning
// text. False when the part has no mesh (the groups then stay as they were).
bool BuildTwistRotScene(CTwistRotPart& part, const TwistRotDisplay& display, CDati3DView& scene);
// The watermark plane moved to height z and shown or hidden; false without a plane.
bool PlaceWatermarkPlane(CDati3DView& scene, double z, bool visible);
