/*
 * Holds region records by ownership and measures their point lists: the nearest vertex over all
 * records, and the cutting length of one list.
 */
#include "cam/hotwire/CutRegionRecord.h"

#include <cmath>

namespace {
// The search starts from this distance.
constexpr double kFarDistance = 1e30;
}  // namespace

CCutRegionRecord* CCutRegionArray::AddNew()
{
    // Each record has its own allocation, so the returned pointer survives growth of the array,
    // until that record is deleted.
    m_records.push_back(std::make_unique<CCutRegionRecord>());
    return m_records.back().get();
}

void CCutRegionArray::DeleteAt(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    // Later records move down by one, so record indices found earlier no longer fit.
    m_records.erase(m_records.begin() + index);
}

std::optional<RegionVertex> FindNearestRegionVertex(const CCutRegionArray& regions, double x, double y)
{
    std::optional<RegionVertex> best;
    double bestDistance = kFarDistance;
    for (int r = 0; r < regions.GetSize(); ++r) {
        const CPointList& points = regions.GetAt(r)->points;
        for (int k = 0; k < points.GetSize(); ++k) {
            const CPoint2D& p = *points.GetAt(k);
            const double d = std::hypot(p.x - x, p.y - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = RegionVertex{r, k, d, p};
            }
        }
    }
    return best;
}

double GetCutLength(const CPointList& list)
{
    double length = 0.0;
    for (int k = 0; k + 1 < list.GetSize(); ++k) {
        const CPoint2D& a = *list.GetAt(k);
        const CPoint2D& b = *list.GetAt(k + 1);
        // The flag belongs to the point arrived at: (0,0), then (3,4) with flag 0, then (3,10)
        // with flag 1 gives 5.
        if (b.flag == 0)
            length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}
