#pragma once
// The zoom history of a CAD view: "Zoom: Previous" walks back through it.

#include "core/geometry/CViewRect.h"

#include <deque>
#include <memory>

class CZoomHistory {
public:
    // Entries beyond this many are dropped from the old end.
    static constexpr std::size_t kMaxEntries = 101;

    CZoomHistory() = default;
    CZoomHistory(const CZoomHistory&) = delete;
    CZoomHistory& operator=(const CZoomHistory&) = delete;
    virtual ~CZoomHistory() = default;

    // Records the view as the newest; false when it is the same as the newest.
    bool Push(const CRect2D& rect);
    // The newest recorded view that differs from current: copied into previous and
    // left at the head. Views the same as current are dropped on the way. False
    // when none is left.
    bool Previous(const CViewRect& current, CViewRect& previous);
    bool IsEmpty() const { return m_views.empty(); }
    std::size_t GetCount() const { return m_views.size(); }
    // Newest first; null past the end.
    const CViewRect* GetAt(std::size_t index) const { return index < m_views.size() ? m_views[index].get() : nullptr; }
    void RemoveAll() { m_views.clear(); }

private:
    std::deque<std::unique_ptr<CViewRect>> m_views;  // newest at the front
};
