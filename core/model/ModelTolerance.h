#pragma once
// Named tolerances of the entity model.

#include "core/geometry/LengthTolerance.h"

#include <algorithm>

// Lengths and sweeps below this are refused by constructions and clean-up.
inline constexpr double kModelGeomTolerance = 1e-7;
// The program-wide length tolerance is never below this.
inline constexpr double kMinLengthTolerance = 1e-6;

// The length tolerance as the model reads it: the program-wide value, or its
// floor while no drawing has set it yet.
inline double ModelLengthTolerance()
{
    return std::max(LengthTolerance, kMinLengthTolerance);
}
