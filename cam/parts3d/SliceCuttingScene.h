#pragma once
// The 3D preview of a sliced part's cutting: the solid with the slice
// planes' section lines and the Z axis, and one group per piece to cut (a
// tapered part of a slice, or a slice's untapered outline) between the
// slice's two levels, green and cyan slice by slice. A piece's group shows
// while its item is checked.

#include "cam/parts3d/SliceExports.h"

#include <cstdint>
#include <functional>
#include <string>

class CDati3DView;
class CPartStlSlice;

namespace slice_scene {
inline constexpr const char* kStlGroup = "Stl";
inline constexpr const char* kStlObject = "Stl";
inline constexpr const char* kLinesObject = "Linee";
inline constexpr const char* kAxisGroup = "Asse";
inline constexpr uint32_t kOddSliceColour = 0x00FF00;   // green
inline constexpr uint32_t kEvenSliceColour = 0xFFFF00;  // cyan
inline constexpr uint32_t kLinesColour = 0x00FFFF;      // yellow
// The axis reaches this share of the solid's height beyond it.
inline constexpr double kAxisBeyond = 0.2;
}  // namespace slice_scene

// "iSlice#<s>-iParteSlice#<p>" and "Part#<s>", numbers from 0.
std::string TaperedSliceGroupName(SliceItemKey key);
std::string UntaperedSliceGroupName(int slice);

struct SliceSceneOptions {
    bool showStl = true;
    bool smoothing = true;
};

// Both answer false (the scene then holds only the empty "Stl" group) when
// the solid has no triangles. A tapered part shows its two outlines and the
// surface between them; an untapered outline is a solid piece, filled at both
// levels of its slice (its holes open) and walled between them.
bool RebuildTaperedSliceScene(CDati3DView& scene, CPartStlSlice& part, const SliceSceneOptions& options,
                              const std::function<bool(SliceItemKey)>& checked);
bool RebuildUntaperedSliceScene(CDati3DView& scene, CPartStlSlice& part, const SliceSceneOptions& options,
                                const std::function<bool(int slice)>& checked);
