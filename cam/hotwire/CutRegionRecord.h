#pragma once
// Region records of the cutting engine: a contour still to be placed on a
// cutting path, the points it was divided into, and its 1-based region number.

#include "core/geometry/CPointList.h"
#include "core/model/entities/CCurve.h"

#include <memory>
#include <optional>
#include <vector>

class CCutRegionRecord {
public:
    CCutRegionRecord() = default;
    virtual ~CCutRegionRecord() = default;
    CCutRegionRecord(const CCutRegionRecord&) = delete;
    CCutRegionRecord& operator=(const CCutRegionRecord&) = delete;

    CCurve contour;
    CPointList points;
    int32_t region = 0;
};

// An owning array of region records.
class CCutRegionArray {
public:
    int GetSize() const { return static_cast<int>(m_records.size()); }
    bool IsEmpty() const { return m_records.empty(); }
    CCutRegionRecord* GetAt(int index) const { return m_records[static_cast<std::size_t>(index)].get(); }
    CCutRegionRecord* AddNew();
    // Nothing for an index outside the array.
    void DeleteAt(int index);
    void DeleteAll() { m_records.clear(); }

private:
    std::vector<std::unique_ptr<CCutRegionRecord>> m_records;
};

struct RegionVertex {
    int record = -1;
    int point = -1;
    double distance = 0.0;
    CPoint2D at;
};
// Over the point lists of all records, the point nearest to (x, y); the first
// found wins a tie. None for an array without points.
std::optional<RegionVertex> FindNearestRegionVertex(const CCutRegionArray& regions, double x, double y);

// Length of a point list's cutting moves: the distance from each point to the
// next one when that one is reached while cutting (flag 0).
double GetCutLength(const CPointList& list);
