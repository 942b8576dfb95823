#pragma once
// For every position of a triangle mesh, the triangle corners that use it, so
// that the smoothing of mesh normals can visit each corner's companions.
// Positions are keyed as the edge map keys them (CMeshPointKeys).

#include "mesh/CMeshPointKeys.h"

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <vector>

class C3DTriangleArray;

class C3DVertexMap {
public:
    // A corner is coded triangle index x kCornerCode + corner number.
    static constexpr uint32_t kCornerCode = 15;
    static uint32_t CornerCode(uint32_t triangle, uint32_t corner) { return triangle * kCornerCode + corner; }
    static uint32_t TriangleOf(uint32_t code) { return code / kCornerCode; }
    static uint32_t CornerOf(uint32_t code) { return code % kCornerCode; }

    void Build(C3DTriangleArray& triangles);
    // The corner codes at the position, or null when no corner is there.
    const std::vector<uint32_t>* Find(const C3DPoint& point) const;
    std::string PointKey(const C3DPoint& p) const { return m_points.Format(p.x, p.y, p.z); }
    void Clear();
    int32_t GetSize() const { return static_cast<int32_t>(m_lists.size()); }

private:
    CMeshPointKeys m_points;
    std::vector<std::vector<uint32_t>> m_lists;  // by key number
};
