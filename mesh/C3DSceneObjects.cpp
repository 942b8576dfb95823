/*
 * Turns the objects of a 3D scene (surfaces, pictures, meshes and the groups holding them) into
 * vertex blocks and materials for drawing. A group passes the work on to its objects:
 * InitMaterials sets the materials, BuildBlocks fills the blocks for a given alpha, CollectPass
 * lists what to draw in one pass, and SetAlpha recolours blocks that exist already. Surfaces and
 * meshes refill a block only when its size no longer fits the triangle or segment count, so a
 * change that keeps the count needs ReleaseBlocks first. Building, recolouring or releasing a
 * block gives it a new version number. Several looks, such as culling, smoothing and sharp edges,
 * depend on IsTessaroTools.
 */
#include "mesh/C3DSceneObjects.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/C3DVertexMap.h"

#include "core/geometry/3d/C3DVertexTable.h"
#include "core/model/base/ProgramVariant.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

std::array<float, 4> Rgba(double r, double g, double b, double a)
{
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

// Gives one channel as 0 to 255. Red is the low byte: callers take shifts 0, 8 and 16 for red,
// green and blue.
double Byte(uint32_t colorRef, int shift)
{
    return static_cast<double>((colorRef >> shift) & 0xff);
}

C3DLineVertex LineVertex(const C3DPoint& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

void FillLineBlock(const C3DPointArray& starts, const C3DPointArray& ends, int32_t count,
                   std::vector<C3DLineVertex>& out)
{
    // Each segment gives two vertices, its start and then its end. Callers compare the block's
    // size with count * 2 to see whether it is current. Both arrays must hold at least count
    // points.
    out.clear();
    out.reserve(static_cast<std::size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(LineVertex(*starts[static_cast<std::size_t>(i)]));
        out.push_back(LineVertex(*ends[static_cast<std::size_t>(i)]));
    }
}

// For two unit normals the length of the sum stands for the angle between them without an arc
// cosine: 2 when they agree, about 1.414 at a right angle, 0 when they are opposite.
double SumLength(const C3DPoint& a, const C3DPoint& b)
{
    return Length3D(a + b);
}

// SumLength(a, b) > limit, the square root taken only where the squares
// are too close to tell.
bool SumLongerThan(const C3DPoint& a, const C3DPoint& b, double limit)
{
    const C3DPoint v = a + b;
    const double squared = v.x * v.x + v.y * v.y + v.z * v.z;
    // The limit must not be negative, as squaring loses its sign. The 1e-9 margin is far wider
    // than the rounding of doubles, so outside it the squares give the same answer as the root.
    const double limitSquared = limit * limit;
    if (squared > limitSquared * (1 + 1e-9))
        return true;
    if (squared < limitSquared * (1 - 1e-9))
        return false;
    return std::sqrt(squared) > limit;
}

// A vector of length zero comes back unchanged instead of being divided by zero, so a degenerate
// face keeps a zero normal.
C3DPoint Normalized(C3DPoint v)
{
    if (Length3D(v) > 0.0)
        Normalize3D(v);
    return v;
}

// Expects a unit normal: one component close to 1 or -1 then leaves almost nothing for the other
// two. BuildBlocks keeps the flat normal of such faces.
bool AxisAligned(const C3DPoint& n)
{
    return std::fabs(n.x) >= C3DMeshObject::kAxisAligned || std::fabs(n.y) >= C3DMeshObject::kAxisAligned ||
           std::fabs(n.z) >= C3DMeshObject::kAxisAligned;
}

uint32_t WithAlpha(uint32_t argb, int32_t alpha)
{
    // Only the low eight bits of alpha count. 0xff102030 with alpha 128 becomes 0x80102030; an
    // alpha of 256 would become 0.
    return (argb & 0x00ffffffu) | (static_cast<uint32_t>(alpha) & 0xffu) << 24;
}

// Laid out as Byte reads it, with red in the low byte.
constexpr uint32_t kPureRed = 0x0000ff;

}  // namespace

// --- surfaces ------------------------------------------------------------------------------------

void C3DSurfaceObject::InitMaterials()
{
    const double s = emissiveFactor;
    material = {};
    material.diffuse = material.ambient = Rgba(0, 1, 1, 1);
    material.specular = Rgba(0.7, 0.7, 0.7, 1);
    // The channels stay 0 to 255 here, so emissiveFactor carries the whole scaling; edgeMaterial
    // of a mesh divides by 255 instead.
    material.emissive = Rgba(Byte(color, 0) * s, Byte(color, 8) * s, Byte(color, 16) * s, 1);
    material.power = 25.0f;
    selectedMaterial = {};
    selectedMaterial.diffuse = selectedMaterial.ambient = Rgba(0, 1, 1, 1);
    selectedMaterial.specular = selectedMaterial.emissive = Rgba(1, 0, 0, 1);
    selectedMaterial.power = 25.0f;
    lineMaterial = {};
    lineMaterial.specular = lineMaterial.emissive = Rgba(0, 0, 0, 1);
}

double C3DSurfaceObject::DefaultEmissiveFactor()
{
    return IsTessaroTools() ? kTessaroEmissiveFactor : kEmissiveFactor;
}

bool C3DSurfaceObject::SpecularLit()
{
    return !IsTessaroTools();
}

C3DCull C3DSurfaceObject::CullMode(int32_t alpha) const
{
    // TessaroTools shows both sides of a double-sided surface at any alpha. Otherwise both sides
    // show only while it is opaque: at alpha 128 the back faces are culled again.
    // C3DMeshObject::CullMode has these two rules the other way round.
    const bool none = IsTessaroTools() ? doubleSided != 0 : doubleSided && alpha == 255;
    return none ? C3DCull::None : C3DCull::CounterClockwise;
}

void C3DSurfaceObject::SmoothNormals()
{
    // Corners closer than the table's tolerance share one normal: the sum of
    // the face normals around them, seen from each corner.
    C3DVertexTable table;
    for (const auto& t : triangles)
        for (const C3DPoint& v : t->vertices) {
            C3DVertexRecord record;
            record.position = v;
            table.AddUnique(record);
        }
    // Sized after the last AddUnique: the sums are indexed by table entry, and no entry is added
    // from here on.
    std::vector<C3DPoint> sums(static_cast<std::size_t>(table.GetSize()));
    const auto indexOf = [&](const C3DPoint& p) {
        bool found = false;
        // The found flag can be ignored, as each position looked up was put into the table by the
        // first loop.
        return static_cast<std::size_t>(table.Find(p, found));
    };
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const C3DPoint& p = t->vertices[k];
            const C3DPoint& d = t->vertices[(k + 1) % 3];
            const C3DPoint& e = t->vertices[(k + 2) % 3];
            // The order next, own, previous corner turns the same way for all three corners (1 0
            // 2, then 2 1 0, then 0 2 1), so one triangle's three contributions do not cancel each
            // other.
            sums[indexOf(p)] = sums[indexOf(p)] + FaceNormal3D(d, p, e);
        }
    // One sum per corner in triangle order, not yet of unit length. BuildBlocks relies on that
    // order and on there being exactly three per triangle, and normalizes them itself.
    cornerNormals.clear();
    cornerNormals.reserve(triangles.size() * 3);
    for (const auto& t : triangles)
        for (const C3DPoint& v : t->vertices)
            cornerNormals.push_back(sums[indexOf(v)]);
}

void C3DSurfaceObject::BuildBlocks(int32_t alpha)
{
    triangleCount = triangles.GetSize();
    // A surface without triangles leaves here with its vertex blocks, line count and version
    // untouched.
    if (triangleCount == 0)
        return;
    const std::size_t expected = static_cast<std::size_t>(triangleCount) * 3;
    // Only the size tells whether the block is current: 12 triangles expect 36 vertices. A new
    // colour or alpha alone does not refill it; that is what UpdateColors is for.
    if (faceVertices.size() != expected) {
        if (!IsTessaroTools())
            SmoothNormals();
        // TessaroTools computes no normals here. It uses cornerNormals if they were supplied in
        // full; otherwise every vertex gets a default point as its normal.
        const bool normals = cornerNormals.size() == expected;
        faceVertices.clear();
        faceVertices.reserve(expected);
        const uint32_t diffuse = VertexColor3D(color, brightness, alpha);
        std::size_t c = 0;
        for (const auto& t : triangles)
            for (int k = 0; k < 3; ++k, ++c) {
                const C3DPoint n = normals ? Normalized(cornerNormals[c]) : C3DPoint();
                const C3DPoint& p = t->vertices[k];
                faceVertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                                        static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z),
                                        diffuse});
            }
    }
    lineCount = lineStarts.GetSize();
    if (lineCount > 0 && lineVertices.size() != static_cast<std::size_t>(lineCount) * 2)
        FillLineBlock(lineStarts, lineEnds, lineCount, lineVertices);
    version = NewBlockVersion();
}

void C3DSurfaceObject::ReleaseBlocks()
{
    // Read from a scene file as vertex data only: the block is all there is.
    if (triangles.empty())
        return;
    // An empty block fails the size test in BuildBlocks, which is what makes the next build fill
    // it again.
    faceVertices.clear();
    lineVertices.clear();
    triangleCount = lineCount = 0;
    // The lighting goes back to its defaults too, so other values have to be set again before the
    // next build. The material keeps its old glow until InitMaterials runs.
    emissiveFactor = DefaultEmissiveFactor();
    brightness = kBrightness;
    version = NewBlockVersion();
}

void C3DSurfaceObject::UpdateColors(int32_t alpha)
{
    // Selection reaches the vertices only here, since BuildBlocks writes the plain colour whether
    // the surface is selected or not.
    const uint32_t diffuse = VertexColor3D(selected ? kPureRed : color, brightness, alpha);
    for (C3DSurfaceVertex& v : faceVertices)
        v.diffuse = diffuse;
    version = NewBlockVersion();
}

// --- pictures -----------------------------------------------------------------------------------

C3DPicture::~C3DPicture()
{
    // The picture owns its image file only when temporaryFile is set. The error_code form of
    // remove keeps a file that is already gone or locked from throwing out of the destructor.
    if (temporaryFile && !imagePath.empty()) {
        std::error_code ec;
        std::filesystem::remove(imagePath, ec);
    }
}

void C3DPicture::InitMaterial()
{
    material = {};
    material.diffuse = material.ambient = Rgba(1, 1, 1, 1);
    material.specular = Rgba(0.7, 0.7, 0.7, 1);
    material.emissive = Rgba(1, 1, 1, 1);
    material.power = 25.0f;
}

uint32_t C3DPicture::VertexColor(int32_t alpha) const
{
    // Brightness is expected within 0 to 1 and is cut, not rounded: 0.5 gives 127. A value of 1.01
    // would give 257, which the mask turns into 1.
    const uint32_t g = static_cast<uint32_t>(brightness * 255.0) & 0xff;
    return (static_cast<uint32_t>(alpha) & 0xff) << 24 | g << 16 | g << 8 | g;
}

void C3DPicture::BuildBlock(int32_t alpha)
{
    vertices.clear();
    // Renewed before the early return, so that a block left empty counts as a change as well.
    version = NewBlockVersion();
    // Two halves of three corners each are needed, and an image to put on them; any other picture
    // keeps an empty block.
    if (vertexCount != 6 || imagePath.empty())
        return;
    // Texture corners of the two halves, in the halves' corner order.
    static constexpr float kCorners[2][3][2] = {{{0, 1}, {1, 1}, {1, 0}}, {{0, 1}, {1, 0}, {0, 0}}};
    const uint32_t diffuse = VertexColor(alpha);
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 3; ++k) {
            const C3DPoint& p = halves[h].vertices[k];
            vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), diffuse,
                                kCorners[h][k][0], kCorners[h][k][1]});
        }
}

void C3DPicture::ReleaseBlock()
{
    vertices.clear();
    version = NewBlockVersion();
}

C3DPicture* C3DPictureSet::AddNew()
{
    pictures.push_back(std::make_unique<C3DPicture>());
    // The set owns the picture. Each one is allocated on its own, so the pointer stays valid when
    // the vector grows, until the picture is removed.
    return pictures.back().get();
}

void C3DPictureSet::RemoveEmpty()
{
    // Erasing a picture runs its destructor, which also deletes its temporary image file. Pointers
    // to the remaining pictures stay valid.
    std::erase_if(pictures, [](const auto& p) { return p->vertexCount == 0; });
}

void C3DPictureSet::SetZ(double z)
{
    for (auto& p : pictures) {
        for (C3DTriangle& t : p->halves) {
            for (C3DPoint& v : t.vertices)
                v.z = z;
            // Has to follow the change of the corners, or values cached for the old height would
            // remain.
            t.ResetCaches();
        }
        // The picture has no vertices from here until BuildBlock runs again.
        p->ReleaseBlock();
    }
}

// --- meshes -------------------------------------------------------------------------------------

void C3DMeshObject::SetMesh(C3DTriangleArray& source, bool share, bool buildEdges)
{
    // The vertex blocks are not touched here. A new mesh with as many triangles as the last one
    // therefore reaches faceVertices only after ReleaseBlocks.
    m_sharpEdgesFound = false;
    if (share) {
        // Only the address is kept, so the source must live as long as it is shared. The count
        // recorded with it lets ValidateSource notice later changes.
        m_triangles = &source;
        m_recordedCount = source.GetSize();
    } else {
        ownTriangles.CopyFrom(source);
        ownTriangles.extents.Reset();
        m_triangles = &ownTriangles;
    }
    if (buildEdges)
        BuildSharpEdges();
}

bool C3DMeshObject::ValidateSource()
{
    // Only the count is compared: a source recorded with 200 triangles that now has 199 is
    // dropped, while corners moved in place go unnoticed.
    if (!IsShared() || m_triangles->GetSize() == m_recordedCount)
        return true;
    // Falls back to the object's own array, which may be empty. False tells the caller that the
    // mesh has changed under it.
    m_triangles = &ownTriangles;
    m_sharpEdgesFound = false;
    return false;
}

void C3DMeshObject::InitMaterials()
{
    const double s = emissiveFactor;
    faceMaterial = {};
    faceMaterial.diffuse = faceMaterial.ambient = Rgba(0, 1, 1, 1);
    faceMaterial.specular = Rgba(0.7, 0.7, 0.7, 1);
    faceMaterial.emissive = Rgba(Byte(color, 0) * s, Byte(color, 8) * s, Byte(color, 16) * s, 1);
    faceMaterial.power = 25.0f;
    edgeMaterial = {};
    if (IsTessaroTools()) {
        // Black lines, whatever the edge colour.
        edgeMaterial.specular = edgeMaterial.emissive = Rgba(0, 0, 0, 1);
        return;
    }
    edgeMaterial.diffuse = edgeMaterial.ambient = Rgba(0, 1, 1, 1);
    // Edges glow in their full colour: 255 becomes 1.0 and emissiveFactor plays no part.
    edgeMaterial.specular = edgeMaterial.emissive =
        Rgba(Byte(edgeColor, 0) / 255.0, Byte(edgeColor, 8) / 255.0, Byte(edgeColor, 16) / 255.0, 1);
}

bool C3DMeshObject::IsEmpty()
{
    // The check may drop a shared source, which is why this method is not const. Vertex data
    // without triangles still counts as content.
    ValidateSource();
    return Triangles().empty() && faceVertices.empty();
}

C3DCull C3DMeshObject::CullMode(int32_t alpha) const
{
    // Here it is TessaroTools that needs full opacity to show both sides; otherwise doubleSided is
    // enough at any alpha.
    const bool none = IsTessaroTools() ? doubleSided && alpha == 255 : doubleSided != 0;
    if (none)
        return C3DCull::None;
    return cullCounterClockwise ? C3DCull::CounterClockwise : C3DCull::Clockwise;
}

std::vector<C3DPoint> C3DMeshObject::DrawnPositions(const C3DPoint& p) const
{
    C3DPoint placed = p;
    transform.TransformPoint(placed);
    std::vector<C3DPoint> out{placed};
    // Mirrored after the transform, so the mirror plane y = 0 stays fixed in the scene and does
    // not move with the object: a point placed at (3, 4, 5) also gives (3, -4, 5).
    if (mirror)
        out.emplace_back(placed.x, -placed.y, placed.z);
    return out;
}

namespace {

// The unit normal of every triangle, by index, kept as its three coordinates
// alone: a mesh of a million triangles reads them often.
class FaceNormals {
public:
    explicit FaceNormals(const C3DTriangleArray& triangles)
    {
        // The order is that of the triangle array, so a triangle's index there, or in an edge
        // entry of a map built from the same array, also finds its normal.
        m_xyz.reserve(triangles.size());
        for (const C3DTriangle& t : triangles.Triangles()) {
            const C3DPoint n = t.GetNormal();
            m_xyz.push_back({n.x, n.y, n.z});
        }
    }
    std::size_t size() const { return m_xyz.size(); }
    C3DPoint operator[](std::size_t i) const
    {
        const std::array<double, 3>& n = m_xyz[i];
        return C3DPoint(n[0], n[1], n[2]);
    }

private:
    std::vector<std::array<double, 3>, CMeshBlockAllocator<std::array<double, 3>>> m_xyz;
};

// For each triangle, whether a neighbour across one of its edges (an edge of
// exactly two triangles) has the same unit normal; one pass over the edges.
std::vector<char> FlatNeighbours(const C3DEdgeMap& map, const FaceNormals& normals)
{
    std::vector<char> flat(normals.size(), 0);
    for (const C3DEdgeEntry& e : map.Entries()) {
        if (e.first == nullptr || e.second == nullptr || e.further != 0 || e.firstIndex < 0 || e.secondIndex < 0)
            continue;
        const C3DPoint m = normals[static_cast<std::size_t>(e.firstIndex)];
        const C3DPoint n = normals[static_cast<std::size_t>(e.secondIndex)];
        // Both triangles are marked, as with the two halves of a box side across their diagonal.
        // Two zero normals would compare equal as well, but BuildSharpEdges skips the edges of
        // such triangles by their length.
        if (std::fabs(m.x - n.x) + std::fabs(m.y - n.y) + std::fabs(m.z - n.z) < 1e-7)
            flat[static_cast<std::size_t>(e.firstIndex)] = flat[static_cast<std::size_t>(e.secondIndex)] = 1;
    }
    return flat;
}

}  // namespace

uint32_t C3DMeshObject::SpecularColor(int32_t alpha) const
{
    const uint32_t s = static_cast<uint32_t>(specularLevel * 255.0) & 0xff;
    return (static_cast<uint32_t>(alpha) & 0xff) << 24 | s << 16 | s << 8 | s;
}

void C3DMeshObject::BuildSharpEdges()
{
    if (!sharpEdges) {
        // With sharpEdges off nothing is searched: the segments are those already in the two
        // arrays, counted by the shorter one.
        segmentCount = std::min(lineStarts.GetSize(), lineEnds.GetSize());
        return;
    }
    ValidateSource();
    lineStarts.RemoveAllPoints();
    lineEnds.RemoveAllPoints();
    // Set even when no edge is found, so that BuildBlocks does not search a mesh without sharp
    // edges again on every call.
    m_sharpEdgesFound = true;
    C3DTriangleArray& tris = Triangles();
    if (tris.empty())
        return;
    // Edges keyed by their two ends: two edges that only share a midpoint
    // stay apart.
    C3DEdgeMap map;
    map.Build(tris, 0);
    const bool tessaro = IsTessaroTools();
    const FaceNormals normals(tris);
    std::vector<char> flat;
    if (tessaro)
        flat = FlatNeighbours(map, normals);
    for (const C3DEdgeEntry& e : map.Entries()) {
        // Open edges and edges of more than two triangles have no single pair of faces to compare
        // and give no line.
        if (e.first == nullptr || e.second == nullptr || e.further != 0)
            continue;
        const C3DPoint f = normals[static_cast<std::size_t>(e.firstIndex)];
        const C3DPoint g = normals[static_cast<std::size_t>(e.secondIndex)];
        // Proper normals have length 1 and those of degenerate triangles 0; 0.5 separates the two
        // whatever the rounding.
        if (Length3D(f) < 0.5 || Length3D(g) < 0.5)
            continue;
        if (tessaro) {
            // At least one of the two faces must be part of a larger flat area, so an edge between
            // two facets that each have no coplanar neighbour draws no line.
            if (!flat[static_cast<std::size_t>(e.firstIndex)] && !flat[static_cast<std::size_t>(e.secondIndex)])
                continue;
            // The smaller the sum, the sharper the edge: the edge of a cube gives about 1.414, a
            // joint between nearly level faces almost 2.
            if (SumLength(f, g) >= kFlatNeighbourSharpEdgeSum)
                continue;
        } else if (SumLength(f, g) >= kSharpEdgeSum) {
            continue;
        }
        // The line runs as the first triangle runs the edge; edge 2 goes from corner 2 back to
        // corner 0.
        lineStarts.AddPointCopy(e.first->vertices[e.firstEdge]);
        lineEnds.AddPointCopy(e.first->vertices[(e.firstEdge + 1) % 3]);
    }
}

void C3DMeshObject::BuildBlocks(int32_t alpha)
{
    ValidateSource();
    C3DTriangleArray& tris = Triangles();
    if (tris.empty() && !faceVertices.empty()) {
        // Vertex data read from a scene file stands for the triangles.
        vertexCount = static_cast<int32_t>(faceVertices.size());
        segmentCount = static_cast<int32_t>(edgeVertices.size() / 2);
        version = NewBlockVersion();
        return;
    }
    vertexCount = 3 * tris.GetSize();
    if (faceVertices.size() != static_cast<std::size_t>(vertexCount)) {
        faceVertices.clear();
        faceVertices.reserve(static_cast<std::size_t>(vertexCount));
        C3DVertexMap corners;
        // The map of shared corners is needed only for smoothing, so a flat-shaded mesh is spared
        // its cost.
        if (smoothNormals || smoothRevolution)
            corners.Build(tris);
        const FaceNormals normals(tris);
        // Whether each face normal is long enough to smooth with.
        std::vector<char> usable;
        if (smoothNormals) {
            usable.reserve(normals.size());
            for (std::size_t u = 0; u < normals.size(); ++u)
                usable.push_back(Length3D(normals[u]) > 0.5);
        }
        const uint32_t diffuse = DiffuseColor(alpha);
        const uint32_t specular = SpecularColor(alpha);
        for (std::size_t t = 0; t < tris.size(); ++t) {
            const C3DPoint n = normals[t];
            for (int k = 0; k < 3; ++k) {
                const C3DPoint& p = tris[t]->vertices[k];
                C3DPoint normal = n;
                // Faces square to an axis keep their own normal, so level tops and straight walls
                // stay evenly shaded beside a smoothed curve.
                const bool smooth = (smoothNormals || smoothRevolution) && !AxisAligned(n);
                const std::span<const uint32_t> users =
                    smooth ? corners.CornersAt(t, static_cast<uint32_t>(k)) : std::span<const uint32_t>();
                // When both kinds of smoothing are switched on, this one wins.
                if (smooth && smoothNormals) {
                    for (uint32_t code : users) {
                        const uint32_t u = C3DVertexMap::TriangleOf(code);
                        const C3DPoint m = normals[u];
                        // Neighbours are compared with the face's own normal n and not with the
                        // growing sum, so the order of the users does not decide who is taken in.
                        // Normals 60 degrees apart have a sum of about 1.73, at 30 degrees about
                        // 1.93. The triangle itself is among the users and must not count twice.
                        if (u != t && usable[u] && SumLongerThan(n, m, kSmoothSum))
                            normal = normal + m;
                    }
                    normal = Normalized(normal);
                } else if (smooth) {
                    C3DBox bt;
                    tris[t]->GetExtents(bt);
                    // Centre and diagonal are taken in plan, with z left out, so faces lying above
                    // one another count as being in the same place.
                    const C3DPoint ct((bt.minX + bt.maxX) / 2, (bt.minY + bt.maxY) / 2, 0);
                    const double diagonal = std::hypot(bt.maxX - bt.minX, bt.maxY - bt.minY);
                    for (uint32_t code : users) {
                        const uint32_t u = C3DVertexMap::TriangleOf(code);
                        const C3DPoint m = normals[u];
                        // Faces looking straight up or down take no part in the smoothing of a
                        // wall.
                        if (u == t || std::fabs(m.z) > kAxisAligned)
                            continue;
                        C3DBox bu;
                        tris[u]->GetExtents(bu);
                        const C3DPoint cu((bu.minX + bu.maxX) / 2, (bu.minY + bu.maxY) / 2, 0);
                        // The plan centres must be closer (Manhattan) than a quarter of this
                        // triangle's own plan diagonal: with a diagonal of 10, less than 2.5
                        // apart. This joins faces up and down the shape rather than around it. A
                        // diagonal of 0 joins none.
                        if (4 * (std::fabs(ct.x - cu.x) + std::fabs(ct.y - cu.y)) < diagonal &&
                            SumLength(n, m) > kRevolutionSum)
                            normal = normal + m;
                    }
                    normal = Normalized(normal);
                }
                faceVertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                                        static_cast<float>(normal.x), static_cast<float>(normal.y),
                                        static_cast<float>(normal.z), diffuse, specular});
            }
        }
        // Also runs InitMaterials, so the materials follow the current colour and factors whenever
        // the vertices are refilled.
        UpdateColors(alpha);
    }
    segmentCount = 0;
    if (sharpEdges) {
        // Lines already present are kept. An empty list is searched for once, until SetMesh or
        // ReleaseBlocks clears the flag.
        if (lineStarts.empty() && !m_sharpEdgesFound)
            BuildSharpEdges();
        segmentCount = lineStarts.GetSize();
        if (edgeVertices.size() != static_cast<std::size_t>(segmentCount) * 2)
            FillLineBlock(lineStarts, lineEnds, segmentCount, edgeVertices);
    } else {
        edgeVertices.clear();
    }
    version = NewBlockVersion();
}

void C3DMeshObject::ReleaseBlocks()
{
    ValidateSource();
    // Without triangles the vertex data could not be built again, so it is kept.
    if (Triangles().empty())
        return;
    faceVertices.clear();
    edgeVertices.clear();
    vertexCount = segmentCount = 0;
    emissiveFactor = kEmissiveFactor;
    brightness = kBrightness;
    specularLevel = kSpecularLevel;
    // The lines already found stay in lineStarts and lineEnds and are used again by the next
    // build; clearing the flag repeats only a search that found nothing.
    m_sharpEdgesFound = false;
    version = NewBlockVersion();
}

void C3DMeshObject::UpdateColors(int32_t alpha)
{
    InitMaterials();
    const uint32_t diffuse = DiffuseColor(alpha);
    // Only the diffuse colour is written; the specular value in the vertices stays as it was
    // built.
    for (C3DMeshVertex& v : faceVertices)
        v.diffuse = diffuse;
    version = NewBlockVersion();
}

void C3DMeshObject::SetAlpha(int32_t alpha)
{
    for (C3DMeshVertex& v : faceVertices) {
        // Swaps the alpha byte alone, so the colours in the block survive and the materials are
        // not set up again.
        v.diffuse = WithAlpha(v.diffuse, alpha);
        v.specular = WithAlpha(v.specular, alpha);
    }
    version = NewBlockVersion();
}

// --- groups -------------------------------------------------------------------------------------

C3DSurfaceObject* C3DObjectGroup::AddSurface()
{
    surfaces.push_back(std::make_unique<C3DSurfaceObject>());
    return surfaces.back().get();
}

C3DPictureSet* C3DObjectGroup::AddPictureSet()
{
    pictureSets.push_back(std::make_unique<C3DPictureSet>());
    return pictureSets.back().get();
}

C3DMeshObject* C3DObjectGroup::AddMesh()
{
    meshes.push_back(std::make_unique<C3DMeshObject>());
    return meshes.back().get();
}

bool C3DObjectGroup::IsEmpty() const
{
    return surfaces.empty() && polylines.GetSize() == 0 && pictureSets.empty() && meshes.empty();
}

void C3DObjectGroup::InitMaterials()
{
    for (auto& s : surfaces)
        s->InitMaterials();
    // TessaroTools' surface polylines glow less, as its surfaces do.
    if (IsTessaroTools())
        for (int32_t i = 0; i < polylines.GetSize(); ++i)
            polylines.GetAt(i)->emissiveScale = C3DSurfaceObject::kTessaroEmissiveFactor;
    // Comes after the loop above, so that the materials are made with the scale just set.
    polylines.UpdateAllMaterials();
    for (auto& set : pictureSets)
        for (auto& p : set->pictures)
            p->InitMaterial();
    for (auto& m : meshes)
        m->InitMaterials();
}

void C3DObjectGroup::BuildBlocks(int32_t alpha)
{
    for (auto& s : surfaces)
        s->BuildBlocks(alpha);
    for (int32_t i = 0; i < polylines.GetSize(); ++i) {
        C3DPolylineObject* o = polylines.GetAt(i);
        // Polylines without points are passed over both here and in ReleaseBlocks, so whatever
        // they hold is left alone.
        if (o->points.empty())
            continue;
        o->FillTriangleVertices(alpha);
        o->FillLineVertices();
    }
    for (auto& set : pictureSets)
        for (auto& p : set->pictures)
            p->BuildBlock(alpha);
    for (auto& m : meshes)
        m->BuildBlocks(alpha);
}

void C3DObjectGroup::ReleaseBlocks()
{
    for (auto& s : surfaces)
        s->ReleaseBlocks();
    for (int32_t i = 0; i < polylines.GetSize(); ++i)
        if (!polylines.GetAt(i)->points.empty())
            polylines.GetAt(i)->ResetDeviceData();
    for (auto& set : pictureSets)
        for (auto& p : set->pictures)
            p->ReleaseBlock();
    for (auto& m : meshes)
        m->ReleaseBlocks();
}

void C3DObjectGroup::CollectPass(int32_t pass, int32_t alpha, bool alphaOnPictures, bool reverse,
                                 std::vector<C3DDrawItem>& out) const
{
    if (!visible)
        return;
    // The alpha goes either to the pictures or to everything else, and the other side is drawn
    // opaque: alpha 128 with alphaOnPictures gives pictures 128 and objects 255.
    const int32_t objectAlpha = alphaOnPictures ? 255 : alpha;
    const int32_t pictureAlpha = alphaOnPictures ? alpha : 255;
    const auto surfacesOf = [&](bool backwards) {
        for (std::size_t k = 0; k < surfaces.size(); ++k) {
            // The counter runs upwards in both directions because an unsigned index cannot pass
            // below 0: with three surfaces, k = 0, 1, 2 reads 2, 1, 0.
            const auto& s = surfaces[backwards ? surfaces.size() - 1 - k : k];
            if (s->pass == pass)
                out.push_back({C3DDrawItem::Kind::Surface, s.get(), objectAlpha});
        }
    };
    const auto polylinesOf = [&](bool backwards) {
        for (C3DPolylineObject* o : polylines.ObjectsOfPass(pass, backwards))
            out.push_back({C3DDrawItem::Kind::Polyline, o, objectAlpha});
    };
    const auto meshesOf = [&](bool backwards) {
        for (std::size_t k = 0; k < meshes.size(); ++k) {
            const auto& m = meshes[backwards ? meshes.size() - 1 - k : k];
            if (m->pass == pass)
                out.push_back({C3DDrawItem::Kind::Mesh, m.get(), objectAlpha});
        }
    };
    // Reverse turns round both the order of the kinds and the order within each kind. Pictures
    // come last either way. Items are appended to out and hold plain pointers, so the list is
    // valid only while the group keeps these objects.
    if (reverse) {
        meshesOf(true);
        polylinesOf(true);
        surfacesOf(true);
    } else {
        surfacesOf(false);
        polylinesOf(false);
        meshesOf(false);
    }
    for (std::size_t k = 0; k < pictureSets.size(); ++k) {
        const auto& set = pictureSets[reverse ? pictureSets.size() - 1 - k : k];
        if (set->pass == pass)
            out.push_back({C3DDrawItem::Kind::Pictures, set.get(), pictureAlpha});
    }
}

void C3DObjectGroup::SetAlpha(int32_t alpha, bool alphaOnPictures)
{
    const int32_t objectAlpha = alphaOnPictures ? 255 : alpha;
    // Surfaces work out their whole colour again, which keeps a selected one red, while meshes
    // change only the alpha byte.
    for (auto& s : surfaces)
        s->UpdateColors(objectAlpha);
    for (int32_t i = 0; i < polylines.GetSize(); ++i)
        polylines.GetAt(i)->UpdateVertexColors(objectAlpha);
    for (auto& m : meshes)
        m->SetAlpha(objectAlpha);
    const int32_t pictureAlpha = alphaOnPictures ? alpha : 255;
    for (auto& set : pictureSets)
        for (auto& p : set->pictures) {
            const uint32_t colour = p->VertexColor(pictureAlpha);
            for (C3DPictureVertex& v : p->vertices)
                v.diffuse = colour;
            p->version = NewBlockVersion();
        }
}

void C3DObjectGroup::SetMirror(int32_t on)
{
    // Reaches surfaces and polylines only; the mirror flag of a mesh is its own and is not changed
    // here.
    for (auto& s : surfaces)
        s->mirror = on;
    polylines.SetAllDrawMirrored(on);
}

// --- the groups of a scene -----------------------------------------------------------------------

C3DObjectGroup* C3DObjectGroupArray::FindOrAdd(const std::string& name, bool create)
{
    // The first group of that name wins. Null comes back only when there is none and create is
    // false.
    for (auto& g : m_groups)
        if (g->name == name)
            return g.get();
    if (!create)
        return nullptr;
    C3DObjectGroup* g = AddNew();
    g->name = name;
    return g;
}

bool C3DObjectGroupArray::RemoveByName(const std::string& name)
{
    const auto before = m_groups.size();
    // Removes every group of that name, as AddNew does not keep names unique. The groups' objects
    // are destroyed with them, so pointers to those become invalid.
    std::erase_if(m_groups, [&](const auto& g) { return g->name == name; });
    return m_groups.size() != before;
}

C3DObjectGroup* C3DObjectGroupArray::AddNew()
{
    m_groups.push_back(std::make_unique<C3DObjectGroup>());
    return m_groups.back().get();
}
