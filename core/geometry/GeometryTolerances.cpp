#include "core/geometry/GeometryTolerances.h"

#include <cmath>

double LengthTolerance = 0.0;

void SetLengthToleranceFrom(double precision)
{
    LengthTolerance =
        std::isfinite(precision) && precision > geometry_tol::kMinLength ? precision : geometry_tol::kMinLength;
}
