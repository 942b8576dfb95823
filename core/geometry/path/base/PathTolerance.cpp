/*
 * Sets, sizes and restores the tolerance record selected by the calling thread's pointer. The
 * setters keep base and point tied by a factor: a new base preserves the factor, and a new factor
 * leaves the base alone. The scope class writes saved values back into the active record, while
 * the thread class redirects the pointer to a record of its own and later puts the old pointer
 * back.
 */
#include "core/geometry/path/base/PathTolerance.h"

#include <algorithm>
#include <cmath>

// Values while nothing has set them; start-up replaces them.
PathTolerances g_path_tol{1e-12, 1e-11, 1e-14};
thread_local constinit PathTolerances* g_path_tol_active = &g_path_tol;

namespace {

bool positive_finite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

}  // namespace

void path_tol_set(double base)
{
    // A zero, negative or non-finite base would poison every comparison (and the
    // rescaling below divides by the old base): ignore it.
    if (!positive_finite(base))
        return;
    PathTolerances& tol = *g_path_tol_active;
    // Must run before base is overwritten, since the ratio needs the old value: base 1e-12 with
    // point 1e-11, set to 1e-8, gives point 1e-7.
    tol.point = base / tol.base * tol.point;
    tol.base = base;
    tol.fine = base * 0.01;
}

void path_tol_set_point_factor(double factor)
{
    if (!positive_finite(factor))
        return;
    PathTolerances& tol = *g_path_tol_active;
    tol.point = tol.base * factor;
}

double path_tol_get()
{
    return g_path_tol_active->base;
}

double path_tol_get_point_factor()
{
    return g_path_tol_active->point / g_path_tol_active->base;
}

void path_tol_startup()
{
    path_tol_set_point_factor(1000.0);
    path_tol_set(1e-8);
}

bool path_tol_fit_extents(double left, double top, double right, double bottom, double precision,
                          bool only_if_factor_grows)
{
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !positive_finite(precision))
        return false;
    double factor = 1000.0;
    if (std::fabs(right - left) > precision || std::fabs(bottom - top) > precision)
        factor = std::max({std::fabs(left), std::fabs(top), std::fabs(right), std::fabs(bottom)});
    if (!positive_finite(factor))
        return false;
    if (only_if_factor_grows && !(path_tol_get_point_factor() < factor))
        return false;
    path_tol_set_point_factor(factor);
    // Below the cap, point becomes 0.01 x precision: a largest coordinate of 2000 with precision
    // 1e-4 gives base 5e-10 and point 1e-6.
    path_tol_set(std::min(0.01 * precision / factor, 1e-7));
    return true;
}

PathToleranceScope::PathToleranceScope()
    : saved_factor_(path_tol_get_point_factor()), saved_base_(path_tol_get()), saved_(*g_path_tol_active)
{
}

PathToleranceScope::PathToleranceScope(double point_factor, double base) : PathToleranceScope()
{
    path_tol_set_point_factor(point_factor);
    path_tol_set(base);
}

// Restores through the pointer active now, so the scope must end while the record it saved from is
// active again.
PathToleranceScope::~PathToleranceScope()
{
    path_tol_set_point_factor(saved_factor_);
    path_tol_set(saved_base_);
    // The two calls give the values back up to rounding; make it exact.
    *g_path_tol_active = saved_;
}

PathThreadTolerances::PathThreadTolerances(double point_factor, double base)
    : own_(*g_path_tol_active), previous_(g_path_tol_active)
{
    // The copy of the old record is complete by now, so both setters rescale from valid values and
    // change only own_.
    g_path_tol_active = &own_;
    path_tol_set_point_factor(point_factor);
    path_tol_set(base);
}

PathThreadTolerances::PathThreadTolerances(const PathTolerances& values) : own_(values), previous_(g_path_tol_active)
{
    g_path_tol_active = &own_;
}

PathThreadTolerances::~PathThreadTolerances()
{
    // Nested objects must end in reverse order, or the pointer could be left on a record that no
    // longer exists.
    g_path_tol_active = previous_;
}
