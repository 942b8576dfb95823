#pragma once
// The plain definition the mesh numberings stand for: each corner's text key
// (CMeshPointKeys::Format), the texts numbered in the order they are first met.

#include "mesh/CMeshPointKeys.h"

#include "core/geometry/3d/C3DTriangle.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mesh_test {

// Texts numbered in the order they are first met.
class TextNumbers {
public:
    // With the decimals the maps take for the triangles' box.
    explicit TextNumbers(C3DTriangleArray& triangles)
    {
        C3DBox box;
        m_format.Reset(triangles.GetExtents(box));
    }
    explicit TextNumbers(int32_t digits) { m_format.Reset(digits); }
    uint32_t Number(double x, double y, double z)
    {
        const std::string text = m_format.Format(x, y, z);
        const auto [at, added] = m_ids.try_emplace(text, static_cast<uint32_t>(m_texts.size()));
        if (added)
            m_texts.push_back(text);
        return at->second;
    }
    uint32_t Number(const C3DPoint& p) { return Number(p.x, p.y, p.z); }
    const std::string& Text(uint32_t id) const { return m_texts[id]; }
    std::size_t Count() const { return m_texts.size(); }

private:
    CMeshPointKeys m_format;  // for its decimals only
    std::unordered_map<std::string, uint32_t> m_ids;
    std::vector<std::string> m_texts;
};

// The number of every corner (corner k of triangle i at 3 i + k).
inline std::vector<uint32_t> CornerNumbers(const C3DTriangleArray& triangles, TextNumbers& numbers)
{
    std::vector<uint32_t> ids;
    for (const C3DTriangle& t : triangles.Triangles())
        for (const C3DPoint& v : t.vertices)
            ids.push_back(numbers.Number(v));
    return ids;
}

}  // namespace mesh_test
