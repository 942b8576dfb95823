#pragma once
// Splitting a printing area larger than the paper into a grid of overlapping
// foils: how many pages across and down, where the grid starts and how far apart
// the pages lie.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <cstdint>

class CPageTiling {
public:
    // With fanfold set the overlap along the paper feed is dropped: overlap X when
    // feedSwitch is nonzero, else overlap Y.
    CPageTiling(const CPoint2D& centre, double areaWidth, double areaHeight, double pageWidth, double pageHeight,
                int32_t feedSwitch, double overlapX, double overlapY, bool fanfold, bool centred, double marginX,
                double marginY);
    virtual ~CPageTiling() = default;

    // At least 1. A page no larger than its overlap does not advance the grid:
    // one page.
    int PagesAcross() const;
    int PagesDown() const;
    // Start of the grid: centred on the area (negative when the pages cover more
    // than the area), or the margin.
    double OffsetX() const;
    double OffsetY() const;
    double StepX() const { return m_pageWidth - m_overlapX; }
    double StepY() const { return m_pageHeight - m_overlapY; }
    void GetArea(CRect2D& area) const { area = m_area; }

    double GetPageWidth() const { return m_pageWidth; }
    double GetPageHeight() const { return m_pageHeight; }
    double GetOverlapX() const { return m_overlapX; }
    double GetOverlapY() const { return m_overlapY; }

private:
    CRect2D m_area;
    // The sizes as given: the rectangle's sides may round them by an ulp.
    double m_areaWidth = 0.0;
    double m_areaHeight = 0.0;
    double m_pageWidth = 0.0;
    double m_pageHeight = 0.0;
    int32_t m_feedSwitch = 0;
    double m_overlapX = 0.0;
    double m_overlapY = 0.0;
    bool m_fanfold = false;
    bool m_centred = false;
    double m_marginX = 0.0;
    double m_marginY = 0.0;
};
