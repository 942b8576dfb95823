#pragma once
// For every position of a triangle mesh, the triangle corners that use it, so
// that the smoothing of mesh normals can visit each corner's companions.
// Positions are keyed as the edge map keys them (CMeshPointKeys). The corner
// lists of all positions lie in one block, each list in corner order.

#include "mesh/CMeshPointKeys.h"

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <span>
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
    // The corner codes at the position; empty when no corner is there.
    std::span<const uint32_t> Find(const C3DPoint& point) const;
    // The corner codes at the position of corner k of triangle i (the same as
    // Find of that corner, without a lookup).
    std::span<const uint32_t> CornersAt(std::size_t triangle, uint32_t corner) const
    {
        return List(m_cornerIds[triangle * 3 + corner]);
    }
    std::string PointKey(const C3DPoint& p) const { return m_points.Format(p.x, p.y, p.z); }
    void Clear();
    int32_t GetSize() const { return static_cast<int32_t>(m_starts.empty() ? 0 : m_starts.size() - 1); }

private:
    std::span<const uint32_t> List(uint32_t id) const
    {
        return std::span<const uint32_t>(m_codes).subspan(m_starts[id], m_starts[id + 1] - m_starts[id]);
    }

    CMeshPointKeys m_points;
    std::vector<uint32_t> m_cornerIds;  // key number of corner 3 i + k
    std::vector<uint32_t> m_starts;     // list of key number n: m_codes[m_starts[n] .. m_starts[n + 1])
    std::vector<uint32_t> m_codes;
};
