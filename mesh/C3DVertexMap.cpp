#include "mesh/C3DVertexMap.h"

#include "core/geometry/3d/C3DTriangle.h"

void C3DVertexMap::Build(C3DTriangleArray& triangles)
{
    Clear();
    C3DBox box;
    m_points.Reset(triangles.GetExtents(box));
    m_lists.reserve(triangles.size() * 2);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (!triangles[i])
            continue;
        for (uint32_t k = 0; k < 3; ++k) {
            const C3DPoint& v = triangles[i]->vertices[k];
            const uint32_t id = m_points.Intern(v.x, v.y, v.z);
            if (id == m_lists.size())
                m_lists.emplace_back();
            m_lists[id].push_back(CornerCode(static_cast<uint32_t>(i), k));
        }
    }
}

const std::vector<uint32_t>* C3DVertexMap::Find(const C3DPoint& point) const
{
    const std::optional<uint32_t> id = m_points.Find(point.x, point.y, point.z);
    return id ? &m_lists[*id] : nullptr;
}

void C3DVertexMap::Clear()
{
    m_points.Clear();
    m_lists.clear();
}
