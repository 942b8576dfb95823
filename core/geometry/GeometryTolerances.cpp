/*
 * Holds the shared length tolerance and the per-thread pointer through which it is read.
 */
#include "core/geometry/GeometryTolerances.h"

#include <cmath>

double LengthTolerance = 0.0;
// Each thread starts out on the shared value.
thread_local constinit const double* g_length_tol_active = &LengthTolerance;

void SetLengthToleranceFrom(double precision)
{
    // NaN and infinity give the floor too.
    LengthTolerance =
        std::isfinite(precision) && precision > geometry_tol::kMinLength ? precision : geometry_tol::kMinLength;
}
