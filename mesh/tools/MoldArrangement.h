#pragma once
// How the mold wizard shows its solids in the 3D scene: the part with the
// plate of the parting plane, and the two molds laid out side by side so that
// each shows the face the user works on (the cavity of a negative mold, the
// part half of a positive one). The meshes share the triangles of the files
// they show: the files must outlive the scene's objects or be shown again.

#include "mesh/tools/MoldBuilder.h"

#include <cstdint>

class CDati3DView;
class C3DObjectGroup;
class CStlFile;
class CStlSolid;

namespace mold_scene {

inline constexpr uint32_t kColourA = 0xFFFF00;
inline constexpr uint32_t kColourB = 0x00FF00;
inline constexpr uint32_t kPlateColour = 0xFFFFFF;
// The gap between the two molds along Y.
inline constexpr double kGap = 10.0;

// New objects get their colours for alpha (255 opaque).
inline constexpr int32_t kOpaque = 255;

// The part's group with the part's first solid, when the file holds exactly
// one; extents computed. Null otherwise.
C3DObjectGroup* ShowPart(CDati3DView& scene, CStlFile& part, int32_t alpha = kOpaque);
// Replaces everything after the part in the part's group by the plate (its
// own copy of the triangles); false without that group.
bool ShowPlate(CDati3DView& scene, const CStlSolid& plate, int32_t alpha = kOpaque);

// The group "Molds preview" holding mold A and mold B laid out for the type;
// its old objects go first. The scene's extents span mold A and, on the -Y
// side, mold B.
C3DObjectGroup* ShowMolds(CDati3DView& scene, CStlFile& moldA, CStlFile& moldB, MoldType type, int32_t alpha = kOpaque);
// Empties the group "Molds preview" when it exists; true when it held objects.
bool ClearMolds(CDati3DView& scene);

}  // namespace mold_scene
