#pragma once
// A display object of the 3D preview: a surface read from its point list as
// a triangle list, strip or fan, and an optional set of line segments. The
// part models and the entities' 3D faces fill it; the 3D scene draws it.
// This holds what the fillers set, the materials and the system-memory vertex
// blocks built from it; the scene keeps its own device buffers and uploads
// the blocks into them.

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/CTransform3D.h"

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

// One surface vertex as the device reads it: position, normal, diffuse colour
// (alpha in the high byte, then red, green, blue).
struct C3DSurfaceVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
};
static_assert(sizeof(C3DSurfaceVertex) == 28, "the surface vertex layout is 28 bytes");

// One line vertex: position only; a segment is two consecutive vertices.
struct C3DLineVertex {
    float x, y, z;
};
static_assert(sizeof(C3DLineVertex) == 12, "the line vertex layout is 12 bytes");

// Vertex layouts of the two blocks, as flexible-format bit sets.
namespace VertexFormat3D {
inline constexpr uint32_t Surface = 0x52;  // position, normal, diffuse
inline constexpr uint32_t Line = 0x02;     // position
}  // namespace VertexFormat3D

// A lit material: colours as red, green, blue, alpha.
struct C3DMaterial {
    std::array<float, 4> diffuse{};
    std::array<float, 4> ambient{};
    std::array<float, 4> specular{};
    std::array<float, 4> emissive{};
    float power = 0.0f;
};

// A version no vertex block of this run has had: a block takes a new one
// when its object is made and whenever it changes. A device copy is kept
// under the block's address, which a later object may come to occupy; with
// versions never repeated, such a copy never passes for the new block.
uint32_t NewBlockVersion();

// The vertex colour of a COLORREF (red in the low byte): each byte times
// brightness, truncated, under the given alpha.
uint32_t VertexColor3D(uint32_t colorRef, double brightness, int32_t alpha);
// unit((p - d) x (e - d)) computed in single precision, as the device's own
// face normals; a null product stays null.
C3DPoint FaceNormal3D(const C3DPoint& d, const C3DPoint& p, const C3DPoint& e);
// A placement as a row-vector 4 x 4 matrix, row-major.
std::array<float, 16> TransformMatrix3D(const CTransform3D& transform);

class C3DPolylineObject {
public:
    C3DPolylineObject() = default;
    virtual ~C3DPolylineObject() = default;
    C3DPolylineObject(const C3DPolylineObject&) = delete;
    C3DPolylineObject& operator=(const C3DPolylineObject&) = delete;

    // The surface's triangles as point triples, whatever the primitive.
    std::vector<std::array<C3DPoint, 3>> Triangles() const;

    // Forgets both vertex blocks and counts; emissiveScale, brightness and
    // coloredLines go back to their start values.
    void ResetDeviceData();
    // Bytes of the surface block; the vertex count is taken from the points
    // the first time (while it is 0).
    int32_t TriangleBufferBytes();
    // Bytes of the line block; the segment count likewise from lineStarts.
    int32_t LineBufferBytes();
    static constexpr uint32_t SurfaceVertexFormat() { return VertexFormat3D::Surface; }
    // Builds the surface block with the colour under alpha and the normals the
    // primitive calls for; false when there is nothing to build.
    bool FillTriangleVertices(int32_t alpha);
    // Builds the line block; true when there are no lines.
    bool FillLineVertices();
    // The three materials from color.
    void UpdateMaterials();
    // The colour a vertex takes now: the object's own alpha when set, else
    // the given one; pure red while highlighted.
    uint32_t CurrentVertexColor(int32_t alpha) const;
    // Writes CurrentVertexColor(alpha) into every vertex of the surface block
    // (after a colour, highlight or opacity change, or when the view asks for
    // it again); nothing without a block.
    void UpdateVertexColors(int32_t alpha);
    // The object's transform as a row-vector 4 x 4 matrix, row-major.
    std::array<float, 16> TransformMatrix() const;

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
    CTransform3D transform;

    C3DMaterial material;
    C3DMaterial highlightMaterial;
    C3DMaterial lineMaterial;
    int32_t triangleVertexCount = 0;  // 0: the size of points
    int32_t lineCount = 0;            // 0: the size of lineStarts
    double emissiveScale = kEmissiveScale;
    double brightness = kBrightness;
    std::vector<C3DSurfaceVertex> triangleVertexData;
    std::vector<C3DLineVertex> lineVertexData;
    // New whenever a block is built, changed or forgotten, so that a device
    // copy knows when to load it again.
    uint32_t blockVersion = NewBlockVersion();

    // From a colour byte to emissive intensity, and the share of a colour byte
    // a vertex colour keeps.
    static constexpr double kEmissiveScale = 0.7 / 255.0;
    static constexpr double kBrightness = 0.7;
};

// The owning array of an object group of the 3D scene.
class C3DPolylineObjectArray {
public:
    // Creates an object, appends it and returns it.
    C3DPolylineObject* AddNew();
    int32_t GetSize() const { return static_cast<int32_t>(m_objects.size()); }
    C3DPolylineObject* GetAt(int32_t i) const { return m_objects[static_cast<std::size_t>(i)].get(); }
    void RemoveAll() { m_objects.clear(); }
    // Deletes the objects without points and without vertex data.
    void RemoveEmpty();
    void SetAllDrawMirrored(int32_t flag);
    void UpdateAllMaterials();
    // The objects a pass draws, in index order or from the last down.
    std::vector<C3DPolylineObject*> ObjectsOfPass(int32_t pass, bool reverse) const;

private:
    std::vector<std::unique_ptr<C3DPolylineObject>> m_objects;
};
