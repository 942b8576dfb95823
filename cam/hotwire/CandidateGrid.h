#pragma once
// A uniform grid over points for nearest-point queries that give exactly what
// a scan of the points in list order gives: the nearest point, and among
// equally near points the one that comes first in the list.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <vector>

class CandidateGrid {
public:
    struct Entry {
        double x = 0.0;
        double y = 0.0;
        int32_t order = 0;  // place in the scanned list
        int32_t owner = 0;  // the caller's word (a bubble index)
    };

    // Builds the grid over the entries; about `perCell` entries per cell.
    void Build(std::vector<Entry> entries, int perCell = 4);
    bool IsEmpty() const { return m_entries.empty(); }

    // The entry nearest to (x, y) whose distance is strictly below bound,
    // ties going to the lowest order; false when there is none.
    bool FindNearest(double x, double y, double bound, Entry& found, double& distance) const;
    // Whether some entry lies strictly within distance of (x, y).
    bool HasPointNear(double x, double y, double distance) const;

private:
    int CellX(double x) const;
    int CellY(double y) const;

    std::vector<Entry> m_entries;      // sorted by cell
    std::vector<int32_t> m_cellStart;  // first entry of each cell, plus one end
    double m_left = 0.0, m_bottom = 0.0, m_cell = 1.0;
    int m_nx = 0, m_ny = 0;
};
