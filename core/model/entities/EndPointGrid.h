#pragma once
// A hash grid of piece end points, so that the join and assembly steps find
// the pieces ending near a point without walking the whole collection.

#include "core/model/entities/CCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Item>
class CEndPointGrid {
public:
    struct Entry {
        Item item;
        int end;  // 0 start, 1 end
        double x;
        double y;
    };

    // Cells no smaller than the search distance, so that a search reads
    // the 3 x 3 cells around the point.
    explicit CEndPointGrid(double reach) : m_cell(std::max(reach, 1e-9) * 2.0) {}

    void Add(Item item, int end, double x, double y) { m_cells[Key(x, y)].push_back({item, end, x, y}); }
    // Room for this many cells, so that filing a known number of points
    // does not rebuild the table on the way.
    void Reserve(std::size_t cells) { m_cells.reserve(cells); }
    void Remove(Item item, double x, double y)
    {
        auto it = m_cells.find(Key(x, y));
        if (it == m_cells.end())
            return;
        auto& v = it->second;
        for (std::size_t i = 0; i < v.size();)
            if (v[i].item == item)
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
    }
    // Every entry strictly closer than dist to (x, y); dist no more than the reach.
    template <class Fn>
    void ForEachNear(double x, double y, double dist, Fn&& fn) const
    {
        const int64_t cx = Cell(x);
        const int64_t cy = Cell(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                auto it = m_cells.find(Pack(i, j));
                if (it == m_cells.end())
                    continue;
                for (const Entry& e : it->second)
                    if (std::hypot(e.x - x, e.y - y) < dist)
                        fn(e);
            }
    }

private:
    int64_t Cell(double v) const
    {
        const double c = std::floor(v / m_cell);
        // Far-off or broken coordinates share the outermost cells.
        return static_cast<int64_t>(std::clamp(c, -4.0e12, 4.0e12));
    }
    static uint64_t Pack(int64_t i, int64_t j)
    {
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(j);
    }
    uint64_t Key(double x, double y) const { return Pack(Cell(x), Cell(y)); }

    double m_cell;
    std::unordered_map<uint64_t, std::vector<Entry>> m_cells;
};

// A grid of boxes: every item is filed in the cells its box covers (items
// covering too many cells are kept on one list that every search reads).
template <class Item>
class CBoxGrid {
public:
    explicit CBoxGrid(double cell) : m_cell(std::max(cell, 1e-9)) {}

    void Add(Item item, double left, double bottom, double right, double top)
    {
        const int64_t x0 = Cell(left), x1 = Cell(right), y0 = Cell(bottom), y1 = Cell(top);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
            m_large.push_back(item);
            return;
        }
        for (int64_t i = x0; i <= x1; ++i)
            for (int64_t j = y0; j <= y1; ++j)
                m_cells[Pack(i, j)].push_back(item);
    }
    // Every item filed in a cell the box covers, each once, in no set order.
    std::vector<Item> Near(double left, double bottom, double right, double top) const
    {
        std::vector<Item> out(m_large);
        const int64_t x0 = Cell(left), x1 = Cell(right), y0 = Cell(bottom), y1 = Cell(top);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
            for (const auto& [key, items] : m_cells)
                out.insert(out.end(), items.begin(), items.end());
        } else {
            for (int64_t i = x0; i <= x1; ++i)
                for (int64_t j = y0; j <= y1; ++j) {
                    auto it = m_cells.find(Pack(i, j));
                    if (it != m_cells.end())
                        out.insert(out.end(), it->second.begin(), it->second.end());
                }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    static constexpr int64_t kMaxCells = 4096;
    int64_t Cell(double v) const { return static_cast<int64_t>(std::clamp(std::floor(v / m_cell), -4.0e12, 4.0e12)); }
    static uint64_t Pack(int64_t i, int64_t j)
    {
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(j);
    }

    double m_cell;
    std::unordered_map<uint64_t, std::vector<Item>> m_cells;
    std::vector<Item> m_large;
};

// The current end points of the pieces of a collection during a join walk,
// and each piece's place in the walk. Pieces joined away leave holes, so a
// piece keeps its place for the whole walk.
class CPieceEnds {
public:
    explicit CPieceEnds(double reach) : m_grid(reach) {}

    void Place(CCurve* c, int at) { m_place[c] = at; }
    int PlaceOf(CCurve* c) const
    {
        auto it = m_place.find(c);
        return it == m_place.end() ? -1 : it->second;
    }
    // Files the piece's ends as they are now.
    void Enter(CCurve* c)
    {
        CPoint2D s, e;
        if (!c->GetPath() || !c->GetEndPoint(0, s) || !c->GetEndPoint(1, e))
            return;
        m_grid.Add(c, 0, s.x, s.y);
        m_grid.Add(c, 1, e.x, e.y);
        m_stored[c] = {s, e};
    }
    // Takes the ends filed for the piece out again (before they change).
    void Leave(CCurve* c)
    {
        auto it = m_stored.find(c);
        if (it == m_stored.end())
            return;
        m_grid.Remove(c, it->second.first.x, it->second.first.y);
        m_grid.Remove(c, it->second.second.x, it->second.second.y);
        m_stored.erase(it);
    }
    // Every piece of the walk, at its index.
    void PlaceAll(const std::vector<CCurve*>& slots)
    {
        m_place.reserve(slots.size());
        m_stored.reserve(slots.size());
        m_grid.Reserve(2 * slots.size());
        for (std::size_t k = 0; k < slots.size(); ++k) {
            Place(slots[k], static_cast<int>(k));
            Enter(slots[k]);
        }
    }
    // The piece leaves the walk: its slot is emptied, and it is deleted when
    // the slots own it.
    void Drop(CCurve* c, std::vector<CCurve*>& slots, bool owned)
    {
        Leave(c);
        const int at = PlaceOf(c);
        m_place.erase(c);
        if (at >= 0)
            slots[static_cast<std::size_t>(at)] = nullptr;
        if (owned)
            delete c;
    }
    template <class Fn>
    void ForEachNear(double x, double y, double dist, Fn&& fn) const
    {
        m_grid.ForEachNear(x, y, dist, std::forward<Fn>(fn));
    }
    using Entry = CEndPointGrid<CCurve*>::Entry;

private:
    CEndPointGrid<CCurve*> m_grid;
    std::unordered_map<CCurve*, std::pair<CPoint2D, CPoint2D>> m_stored;
    std::unordered_map<CCurve*, int> m_place;
};
