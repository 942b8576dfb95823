/*
 * Computes a page grid over an area. Neighbouring pages share an overlap, so each further page
 * advances by the page size less the overlap, and the counts and centred offsets both build on
 * that step.
 */
#include "core/geometry/CPageTiling.h"

#include <climits>
#include <cmath>

namespace {

int PageCount(double areaSize, double pageSize, double overlap)
{
    const double step = pageSize - overlap;
    if (!(step > 0.0))
        return 1;
    // n pages cover n * step + overlap. Adding 0.99 before truncation rounds up, except that an
    // excess under 0.01 step adds no page: area 500, page 210, overlap 10 gives 490 / 200 + 0.99 =
    // 3.44, so 3 pages.
    const double pages = (areaSize - overlap) / step + 0.99;
    // Written negated so that NaN also ends up as one page.
    if (!(pages >= 1.0))
        return 1;
    // A huge area on tiny pages must not overflow the count.
    if (pages >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(pages);
}

}  // namespace

CPageTiling::CPageTiling(const CPoint2D& centre, double areaWidth, double areaHeight, double pageWidth,
                         double pageHeight, int32_t feedSwitch, double overlapX, double overlapY, bool fanfold,
                         bool centred, double marginX, double marginY)
    : m_area(centre.x - areaWidth / 2, centre.y + areaHeight / 2, centre.x + areaWidth / 2, centre.y - areaHeight / 2),
      m_areaWidth(areaWidth), m_areaHeight(areaHeight), m_pageWidth(pageWidth), m_pageHeight(pageHeight),
      m_feedSwitch(feedSwitch), m_overlapX(overlapX), m_overlapY(overlapY), m_fanfold(fanfold), m_centred(centred),
      m_marginX(marginX), m_marginY(marginY)
{
    if (m_fanfold) {
        if (m_feedSwitch != 0)
            m_overlapX = 0.0;
        else
            m_overlapY = 0.0;
    }
}

int CPageTiling::PagesAcross() const
{
    return PageCount(m_areaWidth, m_pageWidth, m_overlapX);
}

int CPageTiling::PagesDown() const
{
    return PageCount(m_areaHeight, m_pageHeight, m_overlapY);
}

double CPageTiling::OffsetX() const
{
    if (!m_centred)
        return m_marginX;
    // Half the difference between area and grid: for the 3 pages of 210 above, (500 - 610) * 0.5 =
    // -55.
    return (m_areaWidth - (PagesAcross() * StepX() + m_overlapX)) * 0.5;
}

double CPageTiling::OffsetY() const
{
    if (!m_centred)
        return m_marginY;
    return (m_areaHeight - (PagesDown() * StepY() + m_overlapY)) * 0.5;
}
