#pragma once
// Where to put the parting plane of a mold: a height that crosses the solid
// on all four sides of its bounding box. For each side face of the box the
// range of heights of the solid's vertices lying on that face is taken; the
// answer is the middle of the first range that lies within all four.

#include <array>
#include <optional>

class CStlSolid;

// A range with no vertex in it.
inline constexpr double kEmptyRangeMin = 1e30;
inline constexpr double kEmptyRangeMax = -1e30;

// The middle of the first of the four ranges whose middle lies in every other
// range (within 1e-7); none when no range qualifies.
std::optional<double> PickCommonMidValue(const std::array<double, 4>& minima, const std::array<double, 4>& maxima);

// A z height from the faces x = min, x = max, y = min, y = max of the box.
std::optional<double> FindCutHeightZ(CStlSolid& solid);
// A y height from the faces x = min, x = max, z = min, z = max.
std::optional<double> FindCutHeightY(CStlSolid& solid);
// An x height from the faces y = min, y = max, z = min, z = max.
std::optional<double> FindCutHeightX(CStlSolid& solid);
