#pragma once
// A display object of the 3D preview: a surface read from its point list as
// a triangle list, strip or fan, and an optional set of line segments. The
// part models and the entities' 3D faces fill it; the 3D scene draws it.
// This holds what the fillers set; the scene keeps its own device buffers.

#include "core/geometry/3d/C3DPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How the surface reads its points.
namespace Polyline3DPrimitive {
inline constexpr int32_t TriangleList = 0;
inline constexpr int32_t TriangleStrip = 1;
inline constexpr int32_t TriangleFan = 2;
inline constexpr int32_t TriangleStripPerVertexNormals = 3;
}  // namespace Polyline3DPrimitive

class C3DPolylineObject {
public:
    C3DPolylineObject() = default;
    virtual ~C3DPolylineObject() = default;
    C3DPolylineObject(const C3DPolylineObject&) = delete;
    C3DPolylineObject& operator=(const C3DPolylineObject&) = delete;

    // The surface's triangles as point triples, whatever the primitive.
    std::vector<std::array<C3DPoint, 3>> Triangles() const;

    std::string name = "Unnamed";
    int32_t visible = 1;
    uint32_t color = 0;  // red in the low byte, then green, then blue
    C3DPointArray points;
    int32_t primitive = Polyline3DPrimitive::TriangleList;
    int32_t flipNormals = 0;
    int32_t twoSided = 1;
    int32_t cullCounterClockwise = 1;
    int32_t drawMirrored = 0;
    int32_t renderPass = 0;
    int32_t tag = -1;
    int32_t flatShaded = 0;
    C3DPoint flatNormal;
    C3DPointArray lineStarts;
    C3DPointArray lineEnds;
    int32_t coloredLines = 0;
    int32_t highlighted = 0;
    int32_t alpha = -1;
};

// The owning array of an object group of the 3D scene.
class C3DPolylineObjectArray {
public:
    // Creates an object, appends it and returns it.
    C3DPolylineObject* AddNew();
    int32_t GetSize() const { return static_cast<int32_t>(m_objects.size()); }
    C3DPolylineObject* GetAt(int32_t i) const { return m_objects[static_cast<std::size_t>(i)].get(); }
    void RemoveAll() { m_objects.clear(); }
    void SetAllDrawMirrored(int32_t flag);

private:
    std::vector<std::unique_ptr<C3DPolylineObject>> m_objects;
};
