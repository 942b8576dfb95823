#pragma once
// The display objects of the 3D scene besides the polyline object: surfaces
// (triangles the object owns), picture sets (textured rectangles) and meshes
// (the triangles of solids, copied or shared), and the named groups that hold
// all four kinds.
//
// Each object keeps what its fillers set, its materials and the vertex blocks
// built from them in system memory; the preview window's renderer keeps the
// device buffers and uploads a block again whenever its version changes
// (versions are never repeated, see NewBlockVersion), so that opacity and
// highlight changes rewrite colours without rebuilding geometry.

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/3d/CTransform3D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One mesh vertex: position, normal, diffuse and specular colours (ARGB).
struct C3DMeshVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    uint32_t specular;
};
static_assert(sizeof(C3DMeshVertex) == 32, "the mesh vertex layout is 32 bytes");

// One picture vertex: position, diffuse colour, texture coordinates.
struct C3DPictureVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(C3DPictureVertex) == 24, "the picture vertex layout is 24 bytes");

namespace VertexFormat3D {
inline constexpr uint32_t Mesh = 0xD2;      // position, normal, diffuse, specular
inline constexpr uint32_t Picture = 0x142;  // position, diffuse, one texture pair
}  // namespace VertexFormat3D

// The ambient light every lit object of the scene is drawn under (ARGB).
inline constexpr uint32_t kSceneAmbient = 0xFF0A0A0A;

// How a face is culled when drawn.
enum class C3DCull { None, CounterClockwise, Clockwise };

class C3DSurfaceObject {
public:
    C3DSurfaceObject() = default;
    C3DSurfaceObject(const C3DSurfaceObject&) = delete;
    C3DSurfaceObject& operator=(const C3DSurfaceObject&) = delete;

    void InitMaterials();
    // Each corner's normal: the sum of the face normals around its position
    // (corners within the vertex table's tolerance share one), not normalised.
    void SmoothNormals();
    // Builds the face block and the line block; the normals are the corners'
    // own, normalised: Ombrix smooths them afresh first, TessaroTools draws
    // what the last SmoothNormals left (zero when it never ran). An object
    // without triangles builds nothing and draws nothing.
    void BuildBlocks(int32_t alpha);
    void ReleaseBlocks();
    // Rewrites the diffuse colour of every vertex: pure red while selected.
    void UpdateColors(int32_t alpha);
    void SetAlpha(int32_t alpha) { UpdateColors(alpha); }
    bool HasBlocks() const { return !faceVertices.empty() || !lineVertices.empty(); }
    // Ombrix culls a double-sided surface while it is translucent;
    // TessaroTools culls by the switch alone.
    C3DCull CullMode(int32_t alpha) const;
    // Ombrix lights its surfaces with a specular highlight, TessaroTools not.
    static bool SpecularLit();
    // The emissive factor a new or released object starts from.
    static double DefaultEmissiveFactor();

    std::string name = "Unnamed";
    int32_t visible = 1;
    uint32_t color = 0;
    int32_t pass = 0;
    int32_t doubleSided = 1;
    int32_t mirror = 0;
    CTransform3D transform;
    C3DPointArray lineStarts;
    C3DPointArray lineEnds;
    C3DTriangleArray triangles;
    // Three a triangle, in corner order, once SmoothNormals has run.
    std::vector<C3DPoint> cornerNormals;
    int32_t selected = 0;
    float depthBiasSlope = 1.0f;

    C3DMaterial material;
    C3DMaterial selectedMaterial;
    C3DMaterial lineMaterial;
    double emissiveFactor = DefaultEmissiveFactor();
    double brightness = kBrightness;
    int32_t triangleCount = 0;
    int32_t lineCount = 0;
    std::vector<C3DSurfaceVertex> faceVertices;
    std::vector<C3DLineVertex> lineVertices;
    // New whenever a block changes (NewBlockVersion).
    uint32_t version = NewBlockVersion();

    static constexpr double kEmissiveFactor = 0.5 / 255.0;
    static constexpr double kTessaroEmissiveFactor = 0.3 / 255.0;
    static constexpr double kBrightness = 0.7;
};

class C3DPicture {
public:
    C3DPicture() = default;
    // A picture file that was taken out of a scene file belongs to the picture
    // and goes with it.
    ~C3DPicture();
    C3DPicture(const C3DPicture&) = delete;
    C3DPicture& operator=(const C3DPicture&) = delete;

    void InitMaterial();
    // The six vertices of the two triangles with their texture corners; empty
    // unless the picture is complete.
    void BuildBlock(int32_t alpha);
    void ReleaseBlock();
    uint32_t VertexColor(int32_t alpha) const;

    C3DTriangle halves[2];
    std::string imagePath;
    // The picture's file name as scene files carry it, and whether imagePath
    // is a file this picture made and deletes.
    std::string fileName;
    int32_t temporaryFile = 0;
    // Kept for scene files only.
    int32_t reserved = 1;
    int32_t vertexCount = 0;  // 6 when complete
    double brightness = 0.8;
    C3DMaterial material;
    std::vector<C3DPictureVertex> vertices;
    uint32_t version = NewBlockVersion();
};

class C3DPictureSet {
public:
    C3DPicture* AddNew();
    int32_t GetSize() const { return static_cast<int32_t>(pictures.size()); }
    void SetZ(double z);

    // Drops the pictures that hold no rectangle.
    void RemoveEmpty();

    std::string name = "Unnamed";
    int32_t visible = 1;
    int32_t pass = 0;
    // Kept for scene files only.
    int32_t setting = 0;
    std::vector<std::unique_ptr<C3DPicture>> pictures;
};

class C3DMeshObject {
public:
    C3DMeshObject() = default;
    C3DMeshObject(const C3DMeshObject&) = delete;
    C3DMeshObject& operator=(const C3DMeshObject&) = delete;

    // Copies the source's triangles into the own array, or (share) uses the
    // source itself and records its count; with buildEdges the sharp edges follow.
    void SetMesh(C3DTriangleArray& source, bool share, bool buildEdges);
    // False, and the own array in use again, when a shared source changed its count.
    bool ValidateSource();
    C3DTriangleArray& Triangles() { return *m_triangles; }
    bool IsShared() const { return m_triangles != &ownTriangles; }

    void InitMaterials();
    // The edges where the two faces' normals differ by more than about 82.8
    // degrees, into lineStarts and lineEnds; nothing while sharpEdges is clear.
    void BuildSharpEdges();
    // Face block (normals smoothed as the switches say) and edge block.
    void BuildBlocks(int32_t alpha);
    void ReleaseBlocks();
    // Materials again, then every vertex's diffuse colour.
    void UpdateColors(int32_t alpha);
    // Only the alpha of the diffuse and specular colours.
    void SetAlpha(int32_t alpha);
    uint32_t DiffuseColor(int32_t alpha) const { return VertexColor3D(color, brightness, alpha); }
    uint32_t SpecularColor(int32_t alpha) const;
    bool HasBlocks() const { return !faceVertices.empty() || !edgeVertices.empty(); }
    // No triangles in use and no vertex data.
    bool IsEmpty();
    // Ombrix culls by the two switches alone; TessaroTools draws double-sided
    // only while the object is opaque.
    C3DCull CullMode(int32_t alpha) const;
    // Where a vertex at p is drawn: placed by the transform and, for a
    // mirrored object, also reflected y to -y after that.
    std::vector<C3DPoint> DrawnPositions(const C3DPoint& p) const;

    std::string name = "Unnamed";
    int32_t visible = 1;
    uint32_t color = 0;
    int32_t pass = 0;
    int32_t doubleSided = 1;
    int32_t mirror = 0;
    CTransform3D transform;
    C3DPointArray lineStarts;
    C3DPointArray lineEnds;
    C3DTriangleArray ownTriangles;
    uint32_t edgeColor = 0;
    int32_t cullCounterClockwise = 1;
    int32_t sharpEdges = 1;
    int32_t smoothNormals = 1;
    int32_t smoothRevolution = 0;
    int32_t edgesOnTop = 0;

    C3DMaterial faceMaterial;
    C3DMaterial edgeMaterial;
    double emissiveFactor = kEmissiveFactor;
    double brightness = kBrightness;
    double specularLevel = kSpecularLevel;
    int32_t vertexCount = 0;
    int32_t segmentCount = 0;
    // A mesh of a million triangles has a hundred megabytes of them.
    std::vector<C3DMeshVertex, CMeshBlockAllocator<C3DMeshVertex>> faceVertices;
    std::vector<C3DLineVertex> edgeVertices;
    uint32_t version = NewBlockVersion();

    static constexpr double kEmissiveFactor = 0.3 / 255.0;
    static constexpr double kBrightness = 0.5;
    static constexpr double kSpecularLevel = 0.2;
    // |n + m| below this: the faces meet at a sharp edge (about 82.8 degrees).
    static constexpr double kSharpEdgeSum = 1.5;
    // TessaroTools draws edges from about 51.7 degrees, between faces that each
    // lie flat against a neighbour (a finely tessellated curve draws none).
    static constexpr double kFlatNeighbourSharpEdgeSum = 1.8;
    // |n + m| above this: the faces are smoothed together (about 25.7 degrees).
    static constexpr double kSmoothSum = 1.95;
    static constexpr double kRevolutionSum = 1.2;
    // A normal component at least this large is axis-aligned: not smoothed.
    static constexpr double kAxisAligned = 0.9999999;

private:
    C3DTriangleArray* m_triangles = &ownTriangles;
    int32_t m_recordedCount = 0;
    // Set when BuildSharpEdges found the lines of the triangles in use, so
    // that an empty list means there are none and BuildBlocks does not look
    // again; a new mesh, a fallback to the own array and a release clear it.
    bool m_sharpEdgesFound = false;
};

// What one draw of a pass shows: one object with the alpha it is drawn with.
struct C3DDrawItem {
    enum class Kind { Surface, Polyline, Mesh, Pictures };
    Kind kind;
    void* object;
    int32_t alpha;
};

class C3DObjectGroup {
public:
    C3DObjectGroup() = default;
    C3DObjectGroup(const C3DObjectGroup&) = delete;
    C3DObjectGroup& operator=(const C3DObjectGroup&) = delete;

    C3DSurfaceObject* AddSurface();
    C3DPictureSet* AddPictureSet();
    C3DMeshObject* AddMesh();
    bool IsEmpty() const;

    void InitMaterials();
    void BuildBlocks(int32_t alpha);
    void ReleaseBlocks();
    // The objects of the pass in drawing order: surfaces, polylines, meshes,
    // then pictures; reversed, meshes first and each array from its last
    // object. Nothing when the group is hidden.
    void CollectPass(int32_t pass, int32_t alpha, bool alphaOnPictures, bool reverse,
                     std::vector<C3DDrawItem>& out) const;
    void SetAlpha(int32_t alpha, bool alphaOnPictures);
    void SetMirror(int32_t on);

    std::string name;
    int32_t visible = 1;
    std::vector<std::unique_ptr<C3DSurfaceObject>> surfaces;
    C3DPolylineObjectArray polylines;
    std::vector<std::unique_ptr<C3DPictureSet>> pictureSets;
    std::vector<std::unique_ptr<C3DMeshObject>> meshes;
};

class C3DObjectGroupArray {
public:
    // The first group of that name (compared exactly); with create a new one
    // when there is none, else null.
    C3DObjectGroup* FindOrAdd(const std::string& name, bool create);
    bool RemoveByName(const std::string& name);
    C3DObjectGroup* AddNew();
    int32_t GetSize() const { return static_cast<int32_t>(m_groups.size()); }
    C3DObjectGroup* GetAt(int32_t i) const { return m_groups[static_cast<std::size_t>(i)].get(); }
    void RemoveAll() { m_groups.clear(); }

private:
    std::vector<std::unique_ptr<C3DObjectGroup>> m_groups;
};
