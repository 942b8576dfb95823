// A line clipped to an axis-aligned box, one slab at a time: for the lines
// of a hatch drawn across a rectangle and the rays that test which side of
// a boundary a point lies on.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

// One slab of a line clipped to a box: the parameters t of from + t * delta
// that lie in [lo, hi] narrow [*t0, *t1]; false once none are left. A delta
// below `parallel` in size keeps the range whole where `from` lies in the
// slab and empties it where not.
inline bool path_clip_slab(double from, double delta, double lo, double hi, double parallel, double* t0, double* t1)
{
    if (std::fabs(delta) < parallel)
        return from >= lo && from <= hi;
    double a = (lo - from) / delta;
    double b = (hi - from) / delta;
    if (a > b)
        std::swap(a, b);
    *t0 = std::max(*t0, a);
    *t1 = std::min(*t1, b);
    return *t0 <= *t1;
}
