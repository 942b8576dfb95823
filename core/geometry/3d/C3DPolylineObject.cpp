#include "core/geometry/3d/C3DPolylineObject.h"

std::vector<std::array<C3DPoint, 3>> C3DPolylineObject::Triangles() const
{
    std::vector<std::array<C3DPoint, 3>> out;
    const int32_t n = points.GetSize();
    const auto at = [&](int32_t i) { return *points[static_cast<std::size_t>(i)]; };
    switch (primitive) {
    case Polyline3DPrimitive::TriangleList:
        for (int32_t i = 0; i + 2 < n; i += 3)
            out.push_back({at(i), at(i + 1), at(i + 2)});
        break;
    case Polyline3DPrimitive::TriangleStrip:
    case Polyline3DPrimitive::TriangleStripPerVertexNormals:
        // Odd triangles of a strip run the other way round.
        for (int32_t i = 2; i < n; ++i)
            if (i % 2 == 0)
                out.push_back({at(i - 2), at(i - 1), at(i)});
            else
                out.push_back({at(i - 1), at(i - 2), at(i)});
        break;
    case Polyline3DPrimitive::TriangleFan:
        for (int32_t i = 2; i < n; ++i)
            out.push_back({at(0), at(i - 1), at(i)});
        break;
    default: break;
    }
    return out;
}

C3DPolylineObject* C3DPolylineObjectArray::AddNew()
{
    m_objects.push_back(std::make_unique<C3DPolylineObject>());
    return m_objects.back().get();
}

void C3DPolylineObjectArray::SetAllDrawMirrored(int32_t flag)
{
    for (auto& o : m_objects)
        o->drawMirrored = flag;
}
