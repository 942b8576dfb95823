/*
 * Turns a triangle list into a table with three slots per triangle, one per edge. Either Build
 * feeds the edge map and records the item count, then FillAcross copies the paired edges into the
 * table and empties the map, so later look-ups read the table alone.
 */
#include "mesh/CMeshNeighbours.h"

#include <algorithm>

void CMeshNeighbours::Build(std::size_t count, const std::function<C3DTriangle*(std::size_t)>& triangle,
                            const std::function<bool(std::size_t)>& take)
{
    // The keys' decimals follow the box of the entered triangles; an empty
    // array carrying that box sets them.
    C3DTriangleArray keysOnly;
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!take(i))
            continue;
        const C3DBox b = triangle(i)->GetExtents();
        if (first)
            keysOnly.extents = b;
        else
            keysOnly.extents.Union(keysOnly.extents, b);
        first = false;
    }
    m_map.Build(keysOnly, 0);
    for (std::size_t i = 0; i < count; ++i)
        if (take(i))
            m_map.AddTriangle(triangle(i), static_cast<int32_t>(i));
    m_count = count;
    FillAcross();
}

void CMeshNeighbours::Build(C3DTriangleArray& triangles)
{
    m_map.Build(triangles, 0);
    m_count = triangles.size();
    FillAcross();
}

void CMeshNeighbours::Clear()
{
    m_map.Clear();
    m_count = 0;
    m_across.clear();
}

void CMeshNeighbours::FillAcross()
{
    m_across.assign(m_count * 3, -1);
    for (const C3DEdgeEntry& e : m_map.Entries()) {
        // Slots stay at -1 where one triangle, or more than two, runs along the edge.
        if (!e.first || !e.second || e.further > 0)
            continue;
        // The slot is index * 3 + edge: edge 2 of item 4 is slot 14.
        m_across[static_cast<std::size_t>(e.firstIndex) * 3 + static_cast<std::size_t>(e.firstEdge)] = e.secondIndex;
        m_across[static_cast<std::size_t>(e.secondIndex) * 3 + static_cast<std::size_t>(e.secondEdge)] = e.firstIndex;
    }
    // The keys are not needed any more.
    m_map.Clear();
}
