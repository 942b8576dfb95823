#pragma once
// Whole-solid edits beside the solid's own (mirroring, box, shell split in
// CStlSolid): the axis-aligned box between two corners and the simple offset
// that moves every vertex along its averaged normal.

#include "core/geometry/3d/C3DPoint.h"

class CStlSolid;

// The box between the two corners, in any order; sizes of 0 are not refused.
bool MakeBoxSolid(CStlSolid& solid, double x1, double x2, double y1, double y2, double z1, double z2);

// Moves every vertex by distance along the normalised sum of the unit normals
// of the triangles that share its position (positive grows an outward-wound
// solid). The triangles' cached data are left for the caller to reset.
class CStlVertexOffsetter {
public:
    bool Apply(CStlSolid& solid, double distance);

private:
    CStlSolid* m_solid = nullptr;
};
