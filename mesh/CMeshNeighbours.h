#pragma once
// The neighbour across each edge of a list of triangles given by pointers (a
// working list, or a part of it), found through the mesh core's edge map with
// its ordered end-point keys: an edge joins two triangles only when exactly
// two triangles run along it. The triangles are not copied: they must stay
// where they are while the map is used.

#include "mesh/C3DEdgeMap.h"

#include "core/geometry/3d/C3DTriangle.h"

#include <cstdint>
#include <functional>
#include <vector>

class CMeshNeighbours {
public:
    // Enters list item i when take(i) is true; keys follow the items' common box.
    void Build(std::size_t count, const std::function<C3DTriangle*(std::size_t)>& triangle,
               const std::function<bool(std::size_t)>& take);
    // Over a whole triangle array.
    void Build(C3DTriangleArray& triangles);
    void Clear();
    // The list index of the triangle across edge e (0: V0-V1, 1: V1-V2, 2: V2-V0) of item i, or -1.
    int32_t Across(std::size_t i, int e) const
    {
        return i < m_count ? m_across[i * 3 + static_cast<std::size_t>(e)] : -1;
    }

private:
    // Reads every edge of two triangles off the map once, so that lookups need no keys.
    void FillAcross();

    C3DEdgeMap m_map;
    std::size_t m_count = 0;
    std::vector<int32_t> m_across;
};
