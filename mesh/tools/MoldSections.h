#pragma once
// What the first step of making a mold finds about the part: the outer
// outlines where the parting plane cuts it, in the plane's own 2D
// coordinates measured from the part's box corner, the distance that puts the
// plane through the middle of the part, and the thin plate that shows the
// plane beside the part.
//
// Plane coordinates: XY (normal Z) gives (X, Y); XZ (normal Y) gives (X, Z);
// YZ (normal X) gives (Y, Z).

#include "mesh/tools/MoldBuilder.h"

class CQVKCurves;
class CStlSolid;

// The plate is this thick and overhangs the part this much on each side.
inline constexpr double kMoldPlateThickness = 0.2;
inline constexpr double kMoldPlateOverhang = 10.0;

// Appends to sections (empty on entry) the outer outlines of the solid cut at
// distance along the plane's normal, largest first; outlines inside another
// are dropped. False when the plane does not cut the solid into an outline.
bool ComputeMoldSections(CStlSolid& solid, MoldPlane plane, double distance, CQVKCurves& sections);

// The middle of the solid's box along the plane's normal.
double MoldPlaneCentre(CStlSolid& solid, MoldPlane plane);

// Makes plate the thin box of the plane at distance around the solid.
void MakeMoldPlate(CStlSolid& solid, MoldPlane plane, double distance, CStlSolid& plate);
