#pragma once
// Whole-solid edits the STL tools and the solid builders use: doubling a
// solid with its mirror image across a coordinate plane, the axis-aligned box
// solid, the simple offset that moves every vertex along its averaged normal,
// and the split of a solid into its edge-connected shells, one file each.

#include "core/geometry/3d/C3DPoint.h"

#include <filesystem>
#include <memory>
#include <vector>

class CStlFile;
class CStlSolid;

// Appends a mirrored copy of every triangle (x, y or z negated); with keep
// orientation the copies' second and third vertices change places so that
// they face outward again.
void AddMirroredCopyX(CStlSolid& solid, bool keepOrientation);
void AddMirroredCopyY(CStlSolid& solid, bool keepOrientation);
void AddMirroredCopyZ(CStlSolid& solid, bool keepOrientation);

// The 12 triangles of the box from (0, 0, 0) to (dx, dy, dz), facing outward.
void MakeBox(CStlSolid& solid, double dx, double dy, double dz);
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

// Moves the solid's triangles into new files, one per edge-connected shell
// (only edges of exactly two triangles connect), appended to files. With a
// path, one new file takes it as it is; several are named "title#k.ext" in
// its folder, and so is each file's solid.
bool SplitIntoShells(CStlSolid& solid, std::vector<std::unique_ptr<CStlFile>>& files,
                     const std::filesystem::path& path);
