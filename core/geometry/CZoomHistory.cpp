/*
 * Keeps visited views with the newest at the front. Push skips a view that matches the newest, and
 * Previous discards views matching the current one until it meets a different one.
 */
#include "core/geometry/CZoomHistory.h"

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
    // Keeps the division below away from zero; two views this small match wherever they lie.
    if (largest < geometry_tol::kLength)
        return true;
    return diff / largest < geometry_tol::kSameViewRatio;
}

bool CZoomHistory::Push(const CRect2D& rect)
{
    auto view = std::make_unique<CViewRect>(rect);
    if (!m_views.empty() && m_views.front()->IsSameView(*view))
        return false;
    // Room is made at the back, where the oldest view is.
    if (m_views.size() >= kMaxEntries)
        m_views.pop_back();
    m_views.push_front(std::move(view));
    return true;
}

bool CZoomHistory::Previous(const CViewRect& current, CViewRect& previous)
{
    while (!m_views.empty()) {
        // Written before the comparison, so previous must not be the same object as current, or
        // each entry would match and be dropped. It is also overwritten when the result is false,
        // unless the history was empty at the call.
        previous.m_rect = m_views.front()->m_rect;
        // The view found stays at the front; it is dropped by a later call made with it as the
        // current view.
        if (!m_views.front()->IsSameView(current))
            return true;
        m_views.pop_front();
    }
    return false;
}
