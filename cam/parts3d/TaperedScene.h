#pragma once
// Tapered parts and their cutting paths in a 3D scene: the groups and names
// the previews look objects up by, the colours (0x00BBGGRR), and the builders.

#include <cstdint>

class C3DObjectGroup;
class CDati3DView;
class CTaperedPart;

namespace tapered_scene {
inline constexpr const char* kPartGroup = "Tapered part";
inline constexpr const char* kMarkerGroup = "Synchro Points";
inline constexpr const char* kPathGroup = "Cutting Path";
inline constexpr const char* kLeftSide = "Left Side";
inline constexpr const char* kRightSide = "Right Side";
inline constexpr const char* kBorders = "Borders";
inline constexpr const char* kPath = "Path";
inline constexpr uint32_t kPathColour = 255;
}  // namespace tapered_scene

struct TaperedSceneColours {
    uint32_t left = 65280;      // green
    uint32_t right = 0xFFFF00;  // cyan
    uint32_t borders = 0xFF0000;
};

// The part's faces as outlines (left at leftDepth, right at rightDepth) and
// its side surface between them, into group. False when the faces cannot be
// matched (island or synchro counts differ); what was added stays.
bool BuildTaperedPartObjects(CTaperedPart& part, C3DObjectGroup& group, double leftDepth, double rightDepth,
                             const TaperedSceneColours& colours);
// The part into the scene's group "Tapered part", its right face at depth
// (a negative depth: the part's own width).
bool AddTaperedPartToScene(CDati3DView& scene, CTaperedPart& part, double depth);
