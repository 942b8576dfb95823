/*
 * Turns a display object's points, colour and line segments into triangle triples, vertex blocks
 * and materials ready for drawing. The counts are fixed first, from the points and line starts
 * unless already set, and the two Fill methods then build single-precision blocks of that size.
 * Vertex colours can be rewritten afterwards without touching positions or normals. Each build,
 * recolouring or reset takes a fresh blockVersion, which is how the holder of a device copy learns
 * to load it again. Materials stand apart: they follow the colour only when UpdateMaterials is
 * called.
 */
#include "core/geometry/3d/C3DPolylineObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

uint32_t NewBlockVersion()
{
    // Atomic, so that two threads making objects at the same time get different numbers.
    static std::atomic<uint32_t> last{0};
    uint32_t v = ++last;
    // 0 is where a count starts, the highest value marks a copy never loaded.
    while (v == 0 || v == UINT32_MAX)
        v = ++last;
    return v;
}

// Points left over at the end of a list make no triangle: 5 points give one triangle as a list but
// three as a strip or a fan. An unknown primitive gives an empty result.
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
    // Points 0 to 3 give (0, 1, 2) and then (2, 1, 3), so that neighbouring triangles face the
    // same side.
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
    // The array holds pointers, so the returned object keeps its address while the array grows,
    // until it is removed.
    m_objects.push_back(std::make_unique<C3DPolylineObject>());
    return m_objects.back().get();
}

void C3DPolylineObjectArray::RemoveEmpty()
{
    // Line segments are not looked at: an object that holds nothing but lines goes too. Pointers
    // handed out earlier to a deleted object dangle.
    std::erase_if(m_objects, [](const auto& o) { return o->points.empty() && o->triangleVertexData.empty(); });
}

void C3DPolylineObjectArray::SetAllDrawMirrored(int32_t flag)
{
    for (auto& o : m_objects)
        o->drawMirrored = flag;
}

namespace {

struct FloatVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

FloatVector ToFloat(const C3DPoint& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

FloatVector Minus(FloatVector a, FloatVector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// unit(u x v) in single precision, as the device's own face normals; a null
// product stays null.
FloatVector UnitCross(FloatVector u, FloatVector v)
{
    FloatVector c{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    if (length > 0.0f)
        c = {c.x / length, c.y / length, c.z / length};
    return c;
}

// unit((b - a) x (c - a)).
FloatVector FaceNormal(FloatVector a, FloatVector b, FloatVector c)
{
    return UnitCross(Minus(b, a), Minus(c, a));
}

FloatVector Negated(FloatVector v)
{
    return {-v.x, -v.y, -v.z};
}

void SetNormal(C3DSurfaceVertex& v, FloatVector n)
{
    v.nx = n.x, v.ny = n.y, v.nz = n.z;
}

uint8_t Byte(uint32_t colorRef, int shift)
{
    return static_cast<uint8_t>((colorRef >> shift) & 0xff);
}

std::array<float, 4> Rgba(double r, double g, double b, double a)
{
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

}  // namespace

uint32_t VertexColor3D(uint32_t colorRef, double brightness, int32_t alpha)
{
    // Red moves from the low byte to the third one. Colour 0x0000ff at brightness 0.7 and alpha
    // 255: 255 * 0.7 is cut to 178 (0xb2), which gives 0xffb20000.
    const auto scaled = [&](int shift) { return static_cast<uint32_t>(Byte(colorRef, shift) * brightness) & 0xff; };
    return (static_cast<uint32_t>(alpha) & 0xff) << 24 | scaled(0) << 16 | scaled(8) << 8 | scaled(16);
}

C3DPoint FaceNormal3D(const C3DPoint& d, const C3DPoint& p, const C3DPoint& e)
{
    // The points are rounded to float before they are subtracted, as FillTriangleVertices does, so
    // the same corners in the same order give the same normal in both places.
    const FloatVector n = FaceNormal(ToFloat(d), ToFloat(p), ToFloat(e));
    return C3DPoint(n.x, n.y, n.z);
}

void C3DPolylineObject::ResetDeviceData()
{
    triangleVertexData.clear();
    triangleVertexData.shrink_to_fit();
    lineVertexData.clear();
    lineVertexData.shrink_to_fit();
    // With the counts at 0 the next sizing reads the point lists again; a count left standing
    // would size the new block for the old points.
    triangleVertexCount = 0;
    lineCount = 0;
    emissiveScale = kEmissiveScale;
    brightness = kBrightness;
    coloredLines = 0;
    blockVersion = NewBlockVersion();
}

int32_t C3DPolylineObject::TriangleBufferBytes()
{
    // Once taken, the count stays even if points are added later; only setting it to 0, as
    // ResetDeviceData does, makes it follow them again. Six points give 6 * 28 = 168 bytes.
    if (triangleVertexCount == 0)
        triangleVertexCount = points.GetSize();
    return triangleVertexCount * static_cast<int32_t>(sizeof(C3DSurfaceVertex));
}

int32_t C3DPolylineObject::LineBufferBytes()
{
    if (lineCount == 0)
        lineCount = lineStarts.GetSize();
    return lineCount * static_cast<int32_t>(2 * sizeof(C3DLineVertex));
}

bool C3DPolylineObject::FillTriangleVertices(int32_t opacity)
{
    blockVersion = NewBlockVersion();
    if (TriangleBufferBytes() <= 0) {
        triangleVertexData.clear();
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(triangleVertexCount);
    // Starting from zeroed vertices matters when the count was set higher than the number of
    // points: the surplus vertices then have defined contents.
    triangleVertexData.assign(count, C3DSurfaceVertex{});
    const uint32_t diffuse = VertexColor3D(color, brightness, opacity);
    const std::size_t filled = std::min(count, points.size());
    std::vector<FloatVector> p(filled);
    for (std::size_t i = 0; i < filled; ++i)
        p[i] = ToFloat(*points[i]);
    for (std::size_t i = 0; i < filled; ++i) {
        C3DSurfaceVertex& v = triangleVertexData[i];
        v.x = p[i].x, v.y = p[i].y, v.z = p[i].z;
        v.diffuse = diffuse;
        if (flatShaded)
            continue;
        // A list triangle is complete at its third point, and its normal then goes back to all
        // three corners. Without flipNormals the first two corners are swapped: (0,0,0), (1,0,0),
        // (0,1,0) gives (0,0,-1), with flipNormals (0,0,1).
        if (primitive == Polyline3DPrimitive::TriangleList && i % 3 == 2) {
            const FloatVector n =
                flipNormals ? FaceNormal(p[i - 2], p[i - 1], p[i]) : FaceNormal(p[i - 1], p[i - 2], p[i]);
            for (std::size_t k = i - 2; k <= i; ++k)
                SetNormal(triangleVertexData[k], n);
        } else if (primitive == Polyline3DPrimitive::TriangleStripPerVertexNormals && i >= 2) {
            const FloatVector n =
                flipNormals ? FaceNormal(p[i - 1], p[i - 2], p[i]) : FaceNormal(p[i - 2], p[i - 1], p[i]);
            // Odd triangles of a strip run the other way round, so their normal is negated to stay
            // on the side of the even ones. The first triangle also serves vertices 0 and 1, which
            // complete no triangle themselves.
            SetNormal(v, i % 2 ? Negated(n) : n);
            if (i == 2) {
                SetNormal(triangleVertexData[0], n);
                SetNormal(triangleVertexData[1], n);
            }
        }
    }
    const auto setAll = [this](FloatVector n) {
        for (C3DSurfaceVertex& v : triangleVertexData)
            SetNormal(v, n);
    };
    if (flatShaded) {
        const FloatVector n = ToFloat(flatNormal);
        setAll(flipNormals ? n : Negated(n));
    } else if (primitive == Polyline3DPrimitive::TriangleFan || primitive == Polyline3DPrimitive::TriangleStrip) {
        // The first triple that is not degenerate gives the one normal.
        FloatVector n;
        for (std::size_t j = 2; j < filled; ++j) {
            const bool reversed = primitive == Polyline3DPrimitive::TriangleStrip && j % 2 == 1;
            n = reversed ? FaceNormal(p[j - 1], p[j - 2], p[j]) : FaceNormal(p[j - 2], p[j - 1], p[j]);
            // The absolute components of a unit vector add up to at least 1 and those of a null
            // one to 0, so 0.5 tells them apart despite rounding. If every triple is degenerate,
            // the null normal is used.
            if (std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z) > 0.5f)
                break;
        }
        setAll(flipNormals ? Negated(n) : n);
    }
    return true;
}

bool C3DPolylineObject::FillLineVertices()
{
    blockVersion = NewBlockVersion();
    if (lineCount == 0)
        lineCount = lineStarts.GetSize();
    if (lineCount == 0)
        return true;
    LineBufferBytes();
    lineVertexData.assign(static_cast<std::size_t>(lineCount) * 2, C3DLineVertex{});
    // Limited by the shortest of the three sizes, so that a start without an end is not read past
    // its list. Segments beyond that stay as two zero vertices.
    const std::size_t n = std::min({static_cast<std::size_t>(lineCount), lineStarts.size(), lineEnds.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const FloatVector a = ToFloat(*lineStarts[i]);
        const FloatVector b = ToFloat(*lineEnds[i]);
        lineVertexData[2 * i] = {a.x, a.y, a.z};
        lineVertexData[2 * i + 1] = {b.x, b.y, b.z};
    }
    return true;
}

void C3DPolylineObject::UpdateMaterials()
{
    const double r = Byte(color, 0), g = Byte(color, 8), b = Byte(color, 16);
    const double s = emissiveScale;
    // Each material is cleared first, so members not set below are 0. The object's colour enters
    // the surface through emissive: a byte of 255 times 0.7 / 255 gives 0.7.
    material = {};
    material.diffuse = material.ambient = Rgba(0, 1, 1, 1);
    material.specular = Rgba(0.7, 0.7, 0.7, 1);
    material.emissive = Rgba(r * s, g * s, b * s, 1);
    material.power = 25.0f;
    highlightMaterial = {};
    highlightMaterial.diffuse = highlightMaterial.ambient = Rgba(0, 1, 1, 1);
    highlightMaterial.specular = highlightMaterial.emissive = Rgba(1, 0, 0, 1);
    highlightMaterial.power = 25.0f;
    lineMaterial = {};
    if (coloredLines) {
        lineMaterial.diffuse = lineMaterial.ambient = lineMaterial.emissive = Rgba(r / 255, g / 255, b / 255, 1);
        lineMaterial.specular = Rgba(r * s, g * s, b * s, 1);
    } else {
        lineMaterial.specular = lineMaterial.emissive = Rgba(0, 0, 0, 1);
    }
}

uint32_t C3DPolylineObject::CurrentVertexColor(int32_t opacity) const
{
    constexpr uint32_t kPureRed = 0x0000ff;
    // An alpha of 0 counts as set; only a negative one gives way to the view's opacity. The
    // highlight red is dimmed by brightness like other colours.
    return VertexColor3D(highlighted ? kPureRed : color, brightness, alpha >= 0 ? alpha : opacity);
}

void C3DPolylineObject::UpdateVertexColors(int32_t opacity)
{
    if (triangleVertexData.empty())
        return;
    const uint32_t colour = CurrentVertexColor(opacity);
    for (C3DSurfaceVertex& v : triangleVertexData)
        v.diffuse = colour;
    blockVersion = NewBlockVersion();
}

std::array<float, 16> TransformMatrix3D(const CTransform3D& transform)
{
    std::array<float, 16> m{};
    // Rows and columns change places for the row-vector form: m[0][3], m[1][3] and m[2][3] land at
    // 12, 13 and 14, the last row, where they act as the offset.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[static_cast<std::size_t>(j * 4 + i)] = static_cast<float>(transform.m[i][j]);
    m[15] = 1.0f;
    return m;
}

std::array<float, 16> C3DPolylineObject::TransformMatrix() const
{
    return TransformMatrix3D(transform);
}

void C3DPolylineObjectArray::UpdateAllMaterials()
{
    for (auto& o : m_objects)
        o->UpdateMaterials();
}

std::vector<C3DPolylineObject*> C3DPolylineObjectArray::ObjectsOfPass(int32_t pass, bool reverse) const
{
    // The pointers are borrowed from the array and hold only until their objects are removed.
    std::vector<C3DPolylineObject*> out;
    for (const auto& o : m_objects)
        if (o->renderPass == pass)
            out.push_back(o.get());
    if (reverse)
        std::reverse(out.begin(), out.end());
    return out;
}
