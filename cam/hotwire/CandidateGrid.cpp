/*
 * Sorts points into a uniform grid so that a query reads the cells around it instead of the whole
 * list. Build must run first: it lays the entries out cell by cell and fixes the origin, cell size
 * and cell counts that CellX and CellY use, both while sorting and while answering. The two
 * queries then walk ranges of m_cellStart, FindNearest in widening square rings and HasPointNear
 * over one fixed block.
 */
#include "cam/hotwire/CandidateGrid.h"

#include "core/geometry/PointDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

void CandidateGrid::Build(std::vector<Entry> entries, int perCell)
{
    m_entries = std::move(entries);
    m_cellStart.clear();
    if (m_entries.empty())
        return;
    double l = m_entries[0].x, r = l, b = m_entries[0].y, t = b;
    for (const Entry& e : m_entries) {
        l = std::min(l, e.x);
        r = std::max(r, e.x);
        b = std::min(b, e.y);
        t = std::max(t, e.y);
    }
    // The floor of 1e-9 keeps the cell size above zero when the points share an x or a y, since
    // CellX and CellY divide by it.
    const double w = std::max(r - l, 1e-9), h = std::max(t - b, 1e-9);
    const double cells = std::max(1.0, static_cast<double>(m_entries.size()) / std::max(perCell, 1));
    // The second term caps a long thin box at 4097 cells along an axis. For 100 points on a 10 by
    // 10 box with perCell 4, cells is 25, m_cell is 2 and m_nx is 10 / 2 + 1 = 6.
    m_cell = std::max(std::sqrt(w * h / cells), std::max(w, h) / 4096.0);
    m_left = l;
    m_bottom = b;
    m_nx = static_cast<int>(w / m_cell) + 1;
    m_ny = static_cast<int>(h / m_cell) + 1;
    std::vector<int32_t> count(static_cast<std::size_t>(m_nx) * m_ny + 1, 0);
    // A counting sort: cell c is counted at c + 1, so after the running sum count[c] is where cell
    // c begins.
    for (const Entry& e : m_entries)
        ++count[static_cast<std::size_t>(CellY(e.y)) * m_nx + CellX(e.x) + 1];
    for (std::size_t i = 1; i < count.size(); ++i)
        count[i] += count[i - 1];
    // Copied before the next loop, which uses count as write cursors and so moves the starts.
    m_cellStart = count;
    std::vector<Entry> sorted(m_entries.size());
    for (const Entry& e : m_entries)
        sorted[static_cast<std::size_t>(count[static_cast<std::size_t>(CellY(e.y)) * m_nx + CellX(e.x)]++)] = e;
    m_entries = std::move(sorted);
}

int CandidateGrid::CellX(double x) const
{
    // Clamping puts a query point outside the grid into an edge cell.
    return std::clamp(static_cast<int>(std::floor((x - m_left) / m_cell)), 0, m_nx - 1);
}

int CandidateGrid::CellY(double y) const
{
    return std::clamp(static_cast<int>(std::floor((y - m_bottom) / m_cell)), 0, m_ny - 1);
}

bool CandidateGrid::FindNearest(double x, double y, double bound, Entry& found, double& distance) const
{
    if (m_entries.empty())
        return false;
    double best = bound;
    int32_t bestOrder = std::numeric_limits<int32_t>::max();
    bool any = false;
    const int cx = CellX(x), cy = CellY(y);
    // The distance from (x, y) to the outside of the cell block of radius r.
    const double inX = std::min(x - (m_left + cx * m_cell), m_left + (cx + 1) * m_cell - x);
    const double inY = std::min(y - (m_bottom + cy * m_cell), m_bottom + (cy + 1) * m_cell - y);
    // Zero for a point outside the grid, whose clamped cell does not contain it.
    const double inside = std::max(0.0, std::min(inX, inY));
    const int maxRing = std::max(m_nx, m_ny);
    for (int ring = 0; ring <= maxRing; ++ring) {
        // Every point outside the block of radius ring - 1 is at least this far.
        if (ring > 0) {
            const double reach = inside + (ring - 1) * m_cell;
            // Strict, so a ring that could hold an equally near entry of lower order is still
            // read. With cells of 2, inside 0.5 and best 2.4, ring 2 has reach 2.5 and ends the
            // search.
            if (reach > best)
                break;
        }
        for (int j = cy - ring; j <= cy + ring; ++j) {
            if (j < 0 || j >= m_ny)
                continue;
            const bool edgeRow = j == cy - ring || j == cy + ring;
            // Inner rows jump from the left side of the ring to the right one, as the cells
            // between were read in earlier rings.
            for (int i = cx - ring; i <= cx + ring; i += edgeRow ? 1 : 2 * ring) {
                if (i >= 0 && i < m_nx) {
                    const std::size_t cell = static_cast<std::size_t>(j) * m_nx + i;
                    for (int32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                        const Entry& e = m_entries[static_cast<std::size_t>(k)];
                        const double d = PointDistance(e.x, e.y, x, y);
                        // Ties count only once something is found; otherwise an entry exactly at
                        // bound would be accepted.
                        if (d < best || (any && d == best && e.order < bestOrder)) {
                            best = d;
                            bestOrder = e.order;
                            found = e;
                            any = true;
                        }
                    }
                }
                if (ring == 0)
                    break;
            }
        }
    }
    if (any)
        distance = best;
    return any;
}

bool CandidateGrid::HasPointNear(double x, double y, double distance) const
{
    if (m_entries.empty())
        return false;
    // The cells touched by the square of half side distance around the point hold every entry that
    // could qualify.
    const int i0 = CellX(x - distance), i1 = CellX(x + distance);
    const int j0 = CellY(y - distance), j1 = CellY(y + distance);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t cell = static_cast<std::size_t>(j) * m_nx + i;
            for (int32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const Entry& e = m_entries[static_cast<std::size_t>(k)];
                if (PointDistance(e.x, e.y, x, y) < distance)
                    return true;
            }
        }
    return false;
}
