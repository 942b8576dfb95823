#pragma once
// The solid a hot wire cuts between the two faces of a tapered part: the
// left face's contours at z = 0, the right face's at z = the part's width,
// and side walls along the straight wire between paired points. Each
// contour comes as a pair of rows with one point per wire position (closed
// rings, outline first, then the islands in the same order on both faces).
// Optionally the rows are thinned first, as far as the chord tolerance allows.

#include "core/geometry/3d/C3DPoint.h"

#include <vector>

class CStlSolid;

struct StlContourPair {
    std::vector<C3DPoint> left;   // z = 0
    std::vector<C3DPoint> right;  // z = the width
};

// The thinning keeps a quadrilateral of two wire positions nearly planar:
// its bend times its size times this factor stays within the tolerance.
inline constexpr double kTaperedPlanarityFactor = 0.125;

// Removes from both rows the points between two kept ones while every
// point removed lies (in XY) within tolerance of the chord on its own row,
// projecting onto it, and the band between the two chords stays nearly
// planar. The first and last points stay, and the rows keep equal counts.
// Nothing is done when the counts differ.
void ThinPairedRows(std::vector<C3DPoint>& left, std::vector<C3DPoint>& right, double tolerance);

// The faces and walls appended to the solid; false (solid as it was) when
// there is no contour, a pair's rows differ in count or a face cannot be
// tessellated.
bool BuildTaperedSolid(CStlSolid& solid, std::vector<StlContourPair> contours, bool reduce, double tolerance);
