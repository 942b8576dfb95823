/*
 * Compares two views by the summed movement of their four sides relative to their size, so the
 * answer does not depend on the zoom level.
 */
#include "core/geometry/CViewRect.h"

#include "core/geometry/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

bool CViewRect::IsSameView(const CViewRect& other) const
{
    const CRect2D& a = m_rect;
    const CRect2D& b = other.m_rect;
    const double diff = std::fabs(a.left - b.left) + std::fabs(a.top - b.top) + std::fabs(a.right - b.right) +
                        std::fabs(a.bottom - b.bottom);
    if (diff < geometry_tol::kLength)
        return true;
    const double largest = std::max({a.Width(), a.Height(), b.Width(), b.Height()});
    if (largest < geometry_tol::kLength)
        return true;
    // Panning a view 100 wide by 2 moves two sides and gives 0.04, the same view; panning by 3
    // gives 0.06, a different one.
    return diff / largest < geometry_tol::kSameViewRatio;
}
