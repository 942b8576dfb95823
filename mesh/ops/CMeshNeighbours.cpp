#include "mesh/ops/CMeshNeighbours.h"

void CMeshNeighbours::Build(std::size_t count, const std::function<const C3DTriangle&(std::size_t)>& triangle,
                            const std::function<bool(std::size_t)>& take)
{
    Clear();
    m_copyOfItem.assign(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        if (!take(i))
            continue;
        const C3DTriangle& t = triangle(i);
        m_copyOfItem[i] = static_cast<int32_t>(m_copies.size());
        m_itemOfCopy.push_back(static_cast<int32_t>(i));
        m_copies.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
    }
    m_copies.extents.Reset();
    m_map.Build(m_copies, 0);
}

void CMeshNeighbours::Build(const C3DTriangleArray& triangles)
{
    const auto all = triangles.Triangles();
    Build(
        all.size(), [&all](std::size_t i) -> const C3DTriangle& { return all[i]; }, [](std::size_t) { return true; });
}

void CMeshNeighbours::Clear()
{
    m_map.Clear();
    m_copies.ReleaseAll();
    m_itemOfCopy.clear();
    m_copyOfItem.clear();
}

int32_t CMeshNeighbours::Across(std::size_t i, int e) const
{
    if (i >= m_copyOfItem.size() || m_copyOfItem[i] < 0)
        return -1;
    const auto copies = m_copies.Triangles();
    const C3DTriangle* t = &copies[static_cast<std::size_t>(m_copyOfItem[i])];
    int32_t edge = -1;
    const C3DTriangle* other = m_map.OtherTriangle(t->vertices[e], t->vertices[(e + 1) % 3], t, edge);
    if (!other || other == t)
        return -1;
    return m_itemOfCopy[static_cast<std::size_t>(other - copies.data())];
}
