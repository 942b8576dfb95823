#pragma once
// What the sliced STL part dialog shows: one line per cut plane in its list,
// the selected slice's section with the two axes in the 2D preview, and the
// solid with its section contours, its Z axis and the slice planes in the 3D
// scene (group "Stl" for the solid, "PianoSlice" for the selected plane,
// "PianiSlice" for all planes).

#include <string>

class CDati3DView;
class CPartStlSlice;
class CQVKCurves;
class CSliceStl;
class CUnitOfMeasure;

inline constexpr const char* kSlicedSolidGroup = "Stl";
inline constexpr const char* kSlicedPlaneGroup = "PianoSlice";
inline constexpr const char* kSlicedAllPlanesGroup = "PianiSlice";
// The selected plane: cyan, alpha 100; every plane: yellow, alpha 20 (red in the low byte).
inline constexpr unsigned kSlicedPlaneColour = 16776960;
inline constexpr int kSlicedPlaneAlpha = 100;
inline constexpr unsigned kSlicedAllPlanesColour = 65535;
inline constexpr int kSlicedAllPlanesAlpha = 20;
// The planes reach this far beyond the solid's box on every side.
inline constexpr double kSlicedPlaneMargin = 10.0;
// The Z axis reaches this share of the height beyond the solid.
inline constexpr double kSlicedAxisBeyond = 0.2;
// The axis lines of the 2D preview reach this share of (height + width) beyond the solid.
inline constexpr double kSlicedAxisMargin = 0.1;

// "dz: <thickness> - z: <level>" in the display unit.
std::string SliceListLine(const CSliceStl& slice, const CUnitOfMeasure& unit);

// The solid (with its section contours at each plane), its Z axis, the
// selected plane at z = 0, and with showAll every plane.
void BuildSlicedPartScene(CPartStlSlice& part, CDati3DView& scene, bool showAll, bool smoothing);
// The selected plane moved to the level of slice s (no move for an index
// outside the list).
void PlaceSelectedPlane(const CPartStlSlice& part, CDati3DView& scene, int s);
// The 2D preview of slice s into out (emptied first): the X and Y axis lines
// and copies of the section regions; empty for an index outside the list.
void BuildSlice2D(CPartStlSlice& part, int s, CQVKCurves& out);
