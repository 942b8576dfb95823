#pragma once
// The entity model's names of the tolerances kept in core/geometry/GeometryTolerances.h,
// which also holds the settable length tolerance and ModelLengthTolerance().

#include "core/geometry/GeometryTolerances.h"

#include <algorithm>

// Lengths and sweeps below this are refused by constructions and clean-up.
inline constexpr double kModelGeomTolerance = geometry_tol::kLength;
// The program-wide length tolerance is never below this.
inline constexpr double kMinLengthTolerance = geometry_tol::kMinLength;
