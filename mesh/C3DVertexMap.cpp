/*
 * Groups the corners of a triangle mesh by position: Build numbers the distinct positions and
 * sorts the corner codes into one block, and Find turns a position into its slice of that block.
 */
#include "mesh/C3DVertexMap.h"

#include "core/geometry/3d/C3DTriangle.h"

void C3DVertexMap::Build(C3DTriangleArray& triangles)
{
    Clear();
    C3DBox box;
    m_points.Reset(triangles.GetExtents(box));
    m_cornerIds = m_points.InternCorners(triangles.Triangles());
    // A counting sort of the corners by key number keeps each list in corner order.
    m_starts.assign(m_points.Count() + 1, 0);
    // Counting one slot up lets the running sum turn m_starts into list starts: counts of 2 and 3
    // become 0, 2, 5.
    for (uint32_t id : m_cornerIds)
        ++m_starts[id + 1];
    for (std::size_t n = 1; n < m_starts.size(); ++n)
        m_starts[n] += m_starts[n - 1];
    m_codes.resize(m_cornerIds.size());
    // Placement advances these cursors, so m_starts stays intact for List.
    std::vector<uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t c = 0; c < m_cornerIds.size(); ++c)
        m_codes[next[m_cornerIds[c]]++] = CornerCode(static_cast<uint32_t>(c / 3), static_cast<uint32_t>(c % 3));
}

std::span<const uint32_t> C3DVertexMap::Find(const C3DPoint& point) const
{
    const std::optional<uint32_t> id = m_points.Find(point.x, point.y, point.z);
    return id ? List(*id) : std::span<const uint32_t>();
}

void C3DVertexMap::Clear()
{
    m_points.Clear();
    m_cornerIds.clear();
    m_starts.clear();
    m_codes.clear();
}
