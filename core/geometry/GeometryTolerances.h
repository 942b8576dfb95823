// Named tolerances of the plain geometry classes (points, segments,
// triangles, transforms, views). The path library keeps its own in path/base/PathTolerance.h.
#pragma once

namespace geometry_tol {

// Lengths, coordinates and matrix entries closer than this are equal.
inline constexpr double kLength = 1e-7;
// Slack of a point-on-segment test and of a segment parameter at its ends.
inline constexpr double kOnSegment = 1e-9;
// The largest segment parameter still taken as lying on it (1 plus the slack).
inline constexpr double kParamEnd = 1.000000001;
// A 3D vector shorter than this in every coordinate counts as null (and one
// shorter than this in length is not normalised).
inline constexpr double kNullVector = 1e-10;
// Two views whose corners moved by less than this share of the larger view's
// size in all are one view for the zoom history.
inline constexpr double kSameViewRatio = 0.05;

}  // namespace geometry_tol
