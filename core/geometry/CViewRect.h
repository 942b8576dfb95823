#pragma once
// The record of one view's world rectangle, with the test that tells two
// views apart (the zoom history and the named views compare views by it).

#include "core/geometry/CRect2D.h"

class CViewRect {
public:
    CViewRect() = default;
    explicit CViewRect(const CRect2D& rect) : m_rect(rect) {}
    virtual ~CViewRect() = default;

    // Same view unless the summed side differences reach 5 % of the largest side
    // of the two views.
    bool IsSameView(const CViewRect& other) const;

    CRect2D m_rect;
};
