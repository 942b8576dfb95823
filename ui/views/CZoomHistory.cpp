/*
 * Keeps a bounded list of views, newest first: Push adds at the front, and Previous discards
 * entries from the front while they match the current view.
 */
#include "ui/views/CZoomHistory.h"

bool CZoomHistory::Push(const CRect2D& rect)
{
    auto view = std::make_unique<CViewRect>(rect);
    if (!m_views.empty() && m_views.front()->IsSameView(*view))
        return false;
    if (m_views.size() >= kMaxEntries)
        m_views.pop_back();
    m_views.push_front(std::move(view));
    return true;
}

bool CZoomHistory::Previous(const CViewRect& current, CViewRect& previous)
{
    while (!m_views.empty()) {
        // Written before the test, so after a false return previous may hold the last view
        // dropped.
        previous.m_rect = m_views.front()->m_rect;
        if (!m_views.front()->IsSameView(current))
            return true;
        m_views.pop_front();
    }
    return false;
}
