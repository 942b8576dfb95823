#pragma once
// How the unions of a collection are judged: the box of the united inputs
// against the box of the result.

#include "core/geometry/CRect2D.h"

#include <cmath>

// A union whose box differs more than this in width or height from its
// inputs' box lost or gained material.
inline constexpr double kUnionBoxTolerance = 0.1;

inline void GrowBox(CRect2D& box, const CRect2D& more)
{
    if (more.IsEmpty())
        return;
    if (box.IsEmpty())
        box = more;
    else
        box.Union(box, more);
}

inline bool SameBoxSize(const CRect2D& a, const CRect2D& b)
{
    return std::fabs(a.Width() - b.Width()) <= kUnionBoxTolerance &&
           std::fabs(a.Height() - b.Height()) <= kUnionBoxTolerance;
}
