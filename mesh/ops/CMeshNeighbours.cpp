#include "mesh/ops/CMeshNeighbours.h"

#include "mesh/ops/MeshOpsGeometry.h"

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
        const C3DBox b = TriangleBox(*triangle(i));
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
}

void CMeshNeighbours::Build(C3DTriangleArray& triangles)
{
    m_map.Build(triangles, 0);
}

int32_t CMeshNeighbours::Across(std::size_t i, const C3DTriangle& t, int e) const
{
    const int32_t entry = m_map.FindEdge(t.vertices[e], t.vertices[(e + 1) % 3]);
    if (entry < 0)
        return -1;
    const C3DEdgeEntry& ee = m_map.GetEntry(entry);
    if (ee.further > 0 || !ee.second)
        return -1;
    return ee.firstIndex == static_cast<int32_t>(i) ? ee.secondIndex : ee.firstIndex;
}
