/*
 * Tests the magnitude of x against the path library's current point tolerance, so the sign does
 * not matter and NaN is never negligible.
 */
#include "core/geometry/IsNegligible.h"

#include "core/geometry/path/base/PathTolerance.h"

#include <cmath>

bool IsNegligible(double x)
{
    const double a = std::fabs(x);
    return a < path_tol_get() * path_tol_get_point_factor() || a <= path_tol_point();
}
