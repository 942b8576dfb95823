/*
 * Stores a 3D scene in a versioned binary stream, with its picture files embedded, and reads it
 * back. Saving builds the whole stream in memory and only then writes the file. Loading parses the
 * file's bytes into a separate set of contents, which the scene takes over once the last group has
 * been read. Writer and reader mirror each other field by field, so a change to the order or width
 * of a field on one side needs the same change on the other. Version texts in front of the records
 * and lists let the reader accept older layouts and refuse newer ones.
 */
#include "mesh/SceneFile.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/3d/C3DTriangle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/Folders.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kV1 = "v1.00";
// The scene, its groups, their lists and the surface, polyline, picture set and mesh records are
// written as v2.00. Point and triangle lists, transforms, single pictures and the list of groups
// stay at v1.00. The reader compares against these same constants, so both sides must move
// together when a layout changes.
constexpr std::string_view kV2 = "v2.00";
constexpr std::size_t kPointBytes = 3 * sizeof(double);
// The sizes a count is checked against before a list is read: a point is 24 bytes and a triangle
// 72, so a stream claiming 10 triangles must still hold 720 bytes.
constexpr std::size_t kTriangleBytes = 3 * kPointBytes;
// A picture rectangle is two triangles.
constexpr int32_t kPictureCorners = 6;
// Storage kinds of an object record.
constexpr int32_t kGeometry = 0;
// Both kinds are stored in the stream, so renumbering them would make existing files unreadable.
constexpr int32_t kVertexData = 1;
// |n + m| below this: the faces of an old polyline record meet at a drawn edge.
constexpr double kOldRecordSharpEdgeSum = 1.8;

// Fills a printf format that takes one or two strings. With a single %s the second argument is
// ignored, as printf does with surplus arguments.
std::string Formatted(const char* format, const std::string& a, const std::string& b = {})
{
    // The first pass only measures. The second writes the text, and its terminator lands on the
    // one the string already has. A negative result from the measuring pass leaves an empty
    // string.
    const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
    return out;
}

// --- writing ------------------------------------------------------------------------------------

class SceneWriter {
public:
    // Holds the stream by reference, so the stream must outlive the writer. With vertexData set,
    // surfaces, polylines and meshes are stored as ready vertex blocks instead of points and
    // triangles.
    SceneWriter(CMemFile& out, bool vertexData) : m_out(out), m_vertexData(vertexData) {}

    void Text(std::string_view t) { WriteStringToMemFile(m_out, std::string(t)); }
    void Int(int32_t v) { m_out.WriteInt32(v); }
    void Float(float v) { m_out.Write(&v, sizeof v); }
    void Point(const C3DPoint& p)
    {
        m_out.WriteDouble(p.x);
        m_out.WriteDouble(p.y);
        m_out.WriteDouble(p.z);
    }
    void Points(const C3DPointArray& points)
    {
        Text(kV1);
        Int(points.GetSize());
        for (const auto& p : points)
            Point(*p);
    }
    void Triangles(C3DTriangleArray& triangles)
    {
        if (triangles.empty()) {
            // An empty list as the vertex-data form writes it: reads back as no triangles.
            Int(0);
            // Where a triangle list is expected, the first zero is the length of an empty version
            // text and this one is the count.
            Int(0);
            return;
        }
        Text(kV1);
        Int(triangles.GetSize());
        for (const C3DTriangle& t : triangles.Triangles())
            for (const C3DPoint& v : t.vertices)
                Point(v);
    }
    void Transform(const CTransform3D& t)
    {
        Text(kV1);
        for (const auto& row : t.m)
            for (double v : row)
                m_out.WriteDouble(v);
    }
    template <class T, class A>
    void Block(const std::vector<T, A>& data)
    {
        // The byte length goes in front of the raw memory of the elements, so the memory layout of
        // T is part of the file format. Changing a vertex struct changes the files.
        Int(static_cast<int32_t>(data.size() * sizeof(T)));
        m_out.Write(data.data(), data.size() * sizeof(T));
    }
    // A vertex block after its count of elements of `per` vertices each.
    template <class T, class A>
    void CountedBlock(const std::vector<T, A>& data, std::size_t per = 1)
    {
        // The count is in elements, not vertices: 6 line vertices with per = 2 are announced as 3
        // edges, followed by the byte length of all 6.
        Int(static_cast<int32_t>(data.size() / per));
        Block(data);
    }
    // What every record of a group, and the group itself, opens with.
    void Head(std::string_view name, int32_t visible)
    {
        Text(kV2);
        Text(name);
        Int(visible);
    }
    // The opening of a list: its version and its length.
    void ListHead(int32_t count)
    {
        Text(kV2);
        Int(count);
    }
    // The storage kind of an object record.
    void Kind(bool asData) { Int(asData ? kVertexData : kGeometry); }

    // Writes one surface and may build its vertex blocks on the way, which is why the object is
    // not const. False means the surface has triangles but no vertices came out of them.
    bool Surface(C3DSurfaceObject& s)
    {
        Head(s.name, s.visible);
        Int(static_cast<int32_t>(s.color));
        Int(s.doubleSided);
        Int(s.pass);
        // A surface read from vertex data has vertices but no triangles, so it can only be stored
        // as vertex data again, whatever form the caller asked for.
        const bool asData = m_vertexData || (s.triangles.empty() && !s.faceVertices.empty());
        Kind(asData);
        if (!asData) {
            Triangles(s.triangles);
            return true;
        }
        if (s.faceVertices.empty())
            s.BuildBlocks(255);
        CountedBlock(s.faceVertices);
        return !s.faceVertices.empty() || s.triangles.empty();
    }

    // The mirror flag and the transform stand between the faces and the edges in both storage
    // forms, and the reader depends on that order. A failed vertex build is reported only at the
    // end, after the whole record has been written.
    bool Polyline(C3DPolylineObject& o)
    {
        Head(o.name, o.visible);
        Int(static_cast<int32_t>(o.color));
        Int(o.primitive);
        Int(o.flipNormals);
        Int(o.twoSided);
        Int(o.cullCounterClockwise);
        Int(o.renderPass);
        Int(o.flatShaded);
        Point(o.flatNormal);
        const bool asData = m_vertexData || (o.points.empty() && !o.triangleVertexData.empty());
        Kind(asData);
        bool ok = true;
        if (asData) {
            // Faces and edges are built separately, each only when missing, so vertices that were
            // loaded or built earlier are written as they are.
            if (o.triangleVertexData.empty())
                ok = o.FillTriangleVertices(255);
            if (o.lineVertexData.empty())
                o.FillLineVertices();
            CountedBlock(o.triangleVertexData);
        } else {
            Points(o.points);
        }
        Int(o.drawMirrored);
        Transform(o.transform);
        if (asData) {
            CountedBlock(o.lineVertexData, 2);
        } else {
            Points(o.lineStarts);
            Points(o.lineEnds);
        }
        return ok;
    }

    // Writes the two triangles of the picture, its name and then the bytes of its image file. A
    // missing or unreadable file does not fail the save; the picture is then stored without an
    // image.
    void Picture(const C3DPicture& p)
    {
        Text(kV1);
        Int(p.reserved);
        Int(p.vertexCount);
        for (const C3DTriangle& t : p.halves)
            for (const C3DPoint& v : t.vertices)
                Point(v);
        Text(p.fileName);
        std::ifstream in;
        if (!p.fileName.empty() && !p.imagePath.empty())
            in.open(fs::path(p.imagePath), std::ios::binary);
        std::error_code ec;
        const auto size = in.is_open() ? fs::file_size(fs::path(p.imagePath), ec) : 0;
        // The length is stored as a signed 32-bit number, so a file above that limit is left out
        // as well. The zero keeps the record complete, and the reader takes it as a picture
        // without image data.
        if (!in.is_open() || ec || size > static_cast<uintmax_t>(INT32_MAX)) {
            Int(0);
            return;
        }
        Int(static_cast<int32_t>(size));
        std::vector<char> piece(kScenePictureChunk);
        // Exactly the announced number of bytes must follow, since the next record starts right
        // behind them. The file is copied piece by piece, so memory use does not grow with the
        // image.
        uintmax_t left = size;
        while (left > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<uintmax_t>(left, piece.size()));
            in.read(piece.data(), static_cast<std::streamsize>(n));
            // A file that shrank while read keeps the stream in step with zeros.
            if (static_cast<std::size_t>(in.gcount()) < n)
                std::memset(piece.data() + in.gcount(), 0, n - static_cast<std::size_t>(in.gcount()));
            m_out.Write(piece.data(), n);
            left -= n;
        }
    }

    void PictureSet(const C3DPictureSet& set)
    {
        Head(set.name, set.visible);
        Int(set.setting);
        Int(set.GetSize());
        for (const auto& p : set.pictures)
            Picture(*p);
    }

    // Follows the same scheme as a surface, with the flags, the transform and the edges after the
    // faces. The result is checked only in the vertex form: there, triangles that gave no vertices
    // count as a failure.
    bool Mesh(C3DMeshObject& m)
    {
        m.ValidateSource();
        C3DTriangleArray& triangles = m.Triangles();
        Head(m.name, m.visible);
        Int(static_cast<int32_t>(m.color));
        Int(m.doubleSided);
        Int(m.cullCounterClockwise);
        Int(m.pass);
        const bool asData = m_vertexData || (triangles.empty() && !m.faceVertices.empty());
        Kind(asData);
        if (asData) {
            if (m.faceVertices.empty())
                m.BuildBlocks(255);
            CountedBlock(m.faceVertices);
        } else {
            Triangles(triangles);
        }
        Int(m.mirror);
        Int(m.sharpEdges);
        Int(m.smoothNormals);
        Transform(m.transform);
        if (asData) {
            CountedBlock(m.edgeVertices, 2);
        } else {
            Points(m.lineStarts);
            Points(m.lineEnds);
        }
        return !asData || !m.faceVertices.empty() || triangles.empty();
    }

    // Writes the four lists in the fixed order surfaces, polylines, picture sets, meshes. The
    // first object that fails ends the group, which leaves the stream cut off in the middle, so a
    // false result means the stream must not be used.
    bool Group(C3DObjectGroup& g)
    {
        Head(g.name, g.visible);
        ListHead(static_cast<int32_t>(g.surfaces.size()));
        for (auto& s : g.surfaces)
            if (!Surface(*s))
                return false;
        ListHead(g.polylines.GetSize());
        for (int32_t i = 0; i < g.polylines.GetSize(); ++i)
            if (!Polyline(*g.polylines.GetAt(i)))
                return false;
        ListHead(static_cast<int32_t>(g.pictureSets.size()));
        for (auto& set : g.pictureSets)
            PictureSet(*set);
        ListHead(static_cast<int32_t>(g.meshes.size()));
        for (auto& m : g.meshes)
            if (!Mesh(*m))
                return false;
        return true;
    }

private:
    CMemFile& m_out;
    bool m_vertexData;
};

// Removes objects with nothing to store. This changes the group itself, not only what is written.
// A surface goes only when both triangles and vertices are missing, because one loaded from vertex
// data has no triangles.
void RemoveEmptyObjects(C3DObjectGroup& g)
{
    std::erase_if(g.surfaces, [](const auto& s) { return s->triangles.empty() && s->faceVertices.empty(); });
    g.polylines.RemoveEmpty();
    for (auto& set : g.pictureSets)
        set->RemoveEmpty();
    std::erase_if(g.meshes, [](const auto& m) { return m->IsEmpty(); });
}

// --- reading ------------------------------------------------------------------------------------

// What the stream held, before the scene takes it.
struct SceneContents {
    C3DSceneExtents extents;
    std::array<float, 3> center{};
    int32_t alpha = 255;
    int32_t maxPass = 0;
    C3DObjectGroupArray groups;
};

// Parses the stream in the order the writer produced it. Each reading method returns false on
// failure and its callers stop at once, so the position in the stream means nothing after a
// failure. Place must outlive the reader, which keeps only a reference to it.
class SceneReader {
public:
    SceneReader(CMemFile& in, const SceneReadPlace& place) : m_in(in), m_place(place) {}

    // The reason of the last failure; empty after a newer version.
    const std::string& Reason() const { return m_reason; }
    bool Newer() const { return m_newer; }

    bool Fail(const char* reason)
    {
        // The first reason is kept, since it lies closest to the damage. After a newer version no
        // reason is recorded, so the caller can tell the two cases apart.
        if (m_reason.empty() && !m_newer)
            m_reason = reason;
        return false;
    }
    // Reads a version text and accepts it unless it is newer than the given one. The text is
    // handed back so that a caller can choose between an old and the current layout.
    bool Version(std::string_view newest, std::string& version)
    {
        if (!ReadStringFromMemFile(m_in, version))
            return Fail("a version text runs past the end");
        if (VersionIsNewer(version, newest)) {
            m_newer = true;
            return false;
        }
        return true;
    }
    bool Version(std::string_view newest)
    {
        std::string v;
        return Version(newest, v);
    }
    bool Int(int32_t& v) { return m_in.ReadInt32(v) || Fail("the data ends early"); }
    bool Flag(int32_t& v) { return Int(v); }
    bool Color(uint32_t& v) { return m_in.ReadUInt32(v) || Fail("the data ends early"); }
    bool Float(float& v) { return m_in.ReadExact(&v, sizeof v) || Fail("the data ends early"); }
    bool Text(std::string& t) { return ReadStringFromMemFile(m_in, t) || Fail("a name runs past the end"); }
    // Reads a count and checks it against the bytes left, at elementBytes for each element, before
    // a caller loops or allocates by it. A damaged count thus fails here instead of asking for a
    // huge amount of memory.
    bool Count(int32_t& n, std::size_t elementBytes)
    {
        if (!Int(n))
            return false;
        if (n < 0)
            return Fail("a count is negative");
        if (!m_in.CheckCount(n, elementBytes))
            return Fail("a count is larger than the data left");
        return true;
    }
    bool Point(C3DPoint& p)
    {
        return (m_in.ReadDouble(p.x) && m_in.ReadDouble(p.y) && m_in.ReadDouble(p.z)) || Fail("the data ends early");
    }
    bool Points(C3DPointArray& out)
    {
        int32_t n = 0;
        if (!Version(kV1) || !Count(n, kPointBytes))
            return false;
        // The points are gathered in a local list and moved over at the end, so a list that breaks
        // off halfway leaves the target as it was.
        C3DPointArray read;
        for (int32_t i = 0; i < n; ++i) {
            C3DPoint p;
            if (!Point(p))
                return false;
            read.AddPointCopy(p);
        }
        out = std::move(read);
        return true;
    }
    bool Triangles(C3DTriangleArray& out)
    {
        int32_t n = 0;
        if (!Version(kV1) || !Count(n, kTriangleBytes))
            return false;
        C3DTriangleArray read;
        for (int32_t i = 0; i < n; ++i) {
            C3DPoint a, b, c;
            if (!Point(a) || !Point(b) || !Point(c))
                return false;
            read.AddTriangle(a, b, c);
        }
        out = std::move(read);
        out.extents.Reset();
        return true;
    }
    bool Transform(CTransform3D& t)
    {
        if (!Version(kV1))
            return false;
        for (auto& row : t.m)
            for (double& v : row)
                if (!m_in.ReadDouble(v))
                    return Fail("the data ends early");
        return true;
    }
    // A block of whole vertices of T; its element count must be what the
    // record said, so that a draw never reads past it.
    template <class T, class A>
    bool Block(std::vector<T, A>& out, int32_t expected)
    {
        int32_t bytes = 0;
        if (!Count(bytes, 1))
            return false;
        // The length must be a multiple of the vertex size, and the quotient must equal the
        // expected number. Both are checked before anything is allocated.
        if (bytes % static_cast<int32_t>(sizeof(T)) != 0)
            return Fail("a vertex block does not hold whole vertices");
        if (expected != bytes / static_cast<int32_t>(sizeof(T)))
            return Fail("a vertex block does not match its vertex count");
        std::vector<T, A> read(static_cast<std::size_t>(bytes) / sizeof(T));
        if (!m_in.ReadExact(read.data(), static_cast<std::size_t>(bytes)))
            return Fail("the data ends early");
        out = std::move(read);
        return true;
    }
    // A vertex block after its count of elements of `per` vertices each.
    template <class T, class A>
    bool CountedBlock(std::vector<T, A>& out, int32_t& count, int32_t per = 1)
    {
        // The count read is in elements while the block is checked in vertices: 3 edges with per =
        // 2 must be followed by a block of 6 vertices.
        return Count(count, static_cast<std::size_t>(per) * sizeof(T)) && Block(out, per * count);
    }
    // The opening of a record: its version, then its name and visibility.
    // Records older than v2.00 of the kinds that had no name then
    // (`namedBefore` false) go on without them; `version` tells which it was.
    bool Head(std::string& version, std::string& name, int32_t& visible, bool namedBefore)
    {
        if (!Version(kV2, version))
            return false;
        // Name and visibility then keep the values the object was created with.
        if (version != kV2 && !namedBefore)
            return true;
        return Text(name) && Flag(visible);
    }
    bool Head(std::string& name, int32_t& visible)
    {
        std::string version;
        return Head(version, name, visible, true);
    }
    // The storage kind of an object record.
    bool Kind(int32_t& kind)
    {
        if (!Int(kind))
            return false;
        if (kind != kGeometry && kind != kVertexData)
            return Fail("an object's storage kind is unknown");
        return true;
    }

    // Records before v2.00 have neither a name nor a storage kind. For them the kind stays at
    // geometry and the triangle list follows directly after the pass.
    bool Surface(C3DSurfaceObject& s)
    {
        std::string version;
        if (!Head(version, s.name, s.visible, false))
            return false;
        const bool current = version == kV2;
        if (!Color(s.color) || !Flag(s.doubleSided) || !Int(s.pass))
            return false;
        int32_t kind = kGeometry;
        if (current && !Kind(kind))
            return false;
        if (kind == kGeometry)
            return Triangles(s.triangles);
        int32_t count = 0;
        if (!CountedBlock(s.faceVertices, count))
            return false;
        // Three vertices make a face, so the count must divide evenly: 12 vertices give 4
        // triangles, while 13 are refused.
        if (count % 3 != 0)
            return Fail("a vertex block does not hold whole triangles");
        s.triangleCount = count / 3;
        return true;
    }

    // Reads the fields shared by old and current records first, then branches. An old record
    // continues with its points alone; a current one has a storage kind, the faces, the mirror
    // flag, the transform and the edges.
    bool Polyline(C3DPolylineObject& o)
    {
        std::string version;
        if (!Head(version, o.name, o.visible, false))
            return false;
        const bool current = version == kV2;
        if (!Color(o.color) || !Int(o.primitive) || !Flag(o.flipNormals) || !Flag(o.twoSided) ||
            !Flag(o.cullCounterClockwise) || !Int(o.renderPass) || !Flag(o.flatShaded) || !Point(o.flatNormal))
            return false;
        if (o.primitive < 0 || o.primitive > 3)
            return Fail("a polyline object's primitive is unknown");
        if (!current)
            return OldPolyline(o);
        int32_t kind = 0;
        if (!Kind(kind))
            return false;
        if (kind == kVertexData) {
            int32_t count = 0;
            if (!CountedBlock(o.triangleVertexData, count))
                return false;
            o.triangleVertexCount = count;
        } else if (!Points(o.points)) {
            return false;
        }
        if (!Flag(o.drawMirrored) || !Transform(o.transform))
            return false;
        if (kind == kVertexData) {
            int32_t edges = 0;
            if (!CountedBlock(o.lineVertexData, edges, 2))
                return false;
            o.lineCount = edges;
            return true;
        }
        if (!Points(o.lineStarts) || !Points(o.lineEnds))
            return false;
        // Starts and ends are paired by index, so lists of different length would leave an edge
        // with only one end.
        if (o.lineStarts.GetSize() != o.lineEnds.GetSize())
            return Fail("an object's edge lists differ in length");
        return true;
    }

    // Completes a record from before v2.00. It stores no mirror flag, transform or edges, so the
    // first two get neutral values and the edges are worked out from the faces.
    bool OldPolyline(C3DPolylineObject& o)
    {
        if (!Points(o.points))
            return false;
        // The flag is turned over on reading: 0 becomes 1 and any other value becomes 0. It has to
        // happen once per record, as a second turn would undo it.
        o.flipNormals = !o.flipNormals;
        o.drawMirrored = 0;
        o.transform.SetIdentity();
        // The triangles serve only to find neighbouring faces and are dropped afterwards. Their
        // indices come from the number of points just read, so they stay within the list.
        C3DTriangleArray scratch;
        for (const auto& t : OldRecordTriangles(o.points.GetSize(), o.primitive))
            scratch.AddTriangle(*o.points[static_cast<std::size_t>(t[0])], *o.points[static_cast<std::size_t>(t[1])],
                                *o.points[static_cast<std::size_t>(t[2])]);
        o.lineStarts.RemoveAllPoints();
        o.lineEnds.RemoveAllPoints();
        if (scratch.empty())
            return true;
        C3DEdgeMap map;
        map.Build(scratch, 0);
        for (const C3DEdgeEntry& e : map.Entries()) {
            // Only an edge shared by exactly two triangles has two normals to compare. Border
            // edges and edges with further triangles are not drawn.
            if (e.first == nullptr || e.second == nullptr || e.further != 0)
                continue;
            C3DPoint f, g;
            e.first->GetNormal(f);
            e.second->GetNormal(g);
            // For unit normals the length of the sum is 2 cos(angle / 2): 2 for coplanar faces and
            // about 1.41 for faces at a right angle. The limit of 1.8 is reached at about 52
            // degrees, and edges bent more than that are drawn.
            if (Length3D(f + g) >= kOldRecordSharpEdgeSum)
                continue;
            o.lineStarts.AddPointCopy(e.first->vertices[e.firstEdge]);
            // The modulo closes the triangle: edge 2 runs from vertex 2 back to vertex 0.
            o.lineEnds.AddPointCopy(e.first->vertices[(e.firstEdge + 1) % 3]);
        }
        return true;
    }

    // Reads one picture and puts its image into the raster folder under an unused name. If the
    // image cannot be stored, reading still succeeds and the picture has no file; only damaged
    // data is a failure.
    bool Picture(C3DPicture& p)
    {
        if (!Version(kV1) || !Int(p.reserved) || !Int(p.vertexCount))
            return false;
        // Both triangles are in the stream even when the corner count is 0, so they are read in
        // either case.
        if (p.vertexCount != 0 && p.vertexCount != kPictureCorners)
            return Fail("a picture's corner count is not 6");
        for (C3DTriangle& t : p.halves) {
            for (C3DPoint& v : t.vertices)
                if (!Point(v))
                    return false;
            t.ResetCaches();
        }
        int32_t bytes = 0;
        if (!Text(p.fileName) || !Count(bytes, 1))
            return false;
        // Bytes that come without a name are skipped, so that the next record is read from its
        // proper start.
        if (bytes == 0 || p.fileName.empty()) {
            m_in.Seek(bytes, CMemFile::current);
            return true;
        }
        // Only the base name of what the stream names: a picture never lands
        // outside the raster folder.
        const fs::path base = fs::path(p.fileName).filename();
        // Stays empty when there is no usable base name, as for a name ending in a slash, or when
        // the raster folder is missing. Nothing is written then.
        fs::path target;
        if (!base.empty() && base != "." && base != "..")
            target = MakeUniqueFileName(m_place.rasterFolder, base.string());
        std::ofstream out;
        if (!target.empty())
            out.open(target, std::ios::binary | std::ios::trunc);
        // Points straight into the stream without moving its position. Count has already made sure
        // that this many bytes are left.
        const uint8_t* data = m_in.Data() + m_in.GetPosition();
        if (out.is_open()) {
            for (int32_t done = 0; done < bytes;) {
                const int32_t n = std::min<int32_t>(bytes - done, static_cast<int32_t>(kScenePictureChunk));
                out.write(reinterpret_cast<const char*>(data + done), n);
                done += n;
            }
            out.close();
            p.imagePath = target.string();
            p.temporaryFile = 1;
            // Tested after the close, so that an error while flushing the last bytes is noticed
            // too.
            if (!out) {
                // Nothing half-written stays behind; the picture is then without a file.
                std::error_code ec;
                fs::remove(target, ec);
                p.imagePath.clear();
                p.temporaryFile = 0;
            }
        }
        // Moves past the image whether or not it was written to disk.
        m_in.Seek(bytes, CMemFile::current);
        return true;
    }

    bool PictureSet(C3DPictureSet& set)
    {
        int32_t n = 0;
        // A picture takes at least three 32-bit numbers: the length of its version text, the
        // reserved value and the corner count. That bounds how many pictures the rest of the
        // stream can hold.
        if (!Head(set.name, set.visible) || !Int(set.setting) || !Count(n, sizeof(int32_t) * 3))
            return false;
        for (int32_t i = 0; i < n; ++i)
            if (!Picture(*set.AddNew()))
                return false;
        return true;
    }

    // Reads the faces into the mesh's own triangles or its face vertices, depending on the storage
    // kind, and the edges in the matching form after the transform. Unlike surfaces and polylines,
    // a mesh has no older layout without a name.
    bool Mesh(C3DMeshObject& m)
    {
        if (!Head(m.name, m.visible) || !Color(m.color) || !Flag(m.doubleSided) || !Flag(m.cullCounterClockwise) ||
            !Int(m.pass))
            return false;
        int32_t kind = 0;
        if (!Kind(kind))
            return false;
        if (kind == kVertexData) {
            int32_t count = 0;
            if (!CountedBlock(m.faceVertices, count))
                return false;
            if (count % 3 != 0)
                return Fail("a vertex block does not hold whole triangles");
            m.vertexCount = count;
        } else if (!Triangles(m.ownTriangles)) {
            return false;
        }
        if (!Flag(m.mirror) || !Flag(m.sharpEdges) || !Flag(m.smoothNormals) || !Transform(m.transform))
            return false;
        if (kind == kVertexData) {
            int32_t edges = 0;
            if (!CountedBlock(m.edgeVertices, edges, 2))
                return false;
            m.segmentCount = edges;
        } else {
            if (!Points(m.lineStarts) || !Points(m.lineEnds))
                return false;
            if (m.lineStarts.GetSize() != m.lineEnds.GetSize())
                return Fail("an object's edge lists differ in length");
        }
        return true;
    }

    // Reads a list header and then its records. The add function creates each object inside its
    // owner and readOne fills it there, so after a failure the owner holds a partly read object
    // and must be discarded as a whole.
    template <class Add, class ReadOne>
    bool List(int32_t minimumBytes, Add add, ReadOne readOne)
    {
        int32_t n = 0;
        if (!Version(kV2) || !Count(n, static_cast<std::size_t>(minimumBytes)))
            return false;
        for (int32_t i = 0; i < n; ++i)
            if (!readOne(add()))
                return false;
        return true;
    }

    bool Group(C3DObjectGroup& g)
    {
        std::string version;
        if (!Head(version, g.name, g.visible, true))
            return false;
        // Each record opens with at least its version text's length.
        constexpr int32_t kRecord = sizeof(int32_t);
        if (!List(
                kRecord, [&]() -> C3DSurfaceObject& { return *g.AddSurface(); },
                [&](C3DSurfaceObject& s) { return Surface(s); }) ||
            !List(
                kRecord, [&]() -> C3DPolylineObject& { return *g.polylines.AddNew(); },
                [&](C3DPolylineObject& o) { return Polyline(o); }))
            return false;
        // Groups older than v2.00 end after the polylines. Looking for picture sets and meshes
        // there would take the start of the next group for a list header.
        if (VersionIsNewer(kV2, version))
            return true;
        return List(
                   kRecord, [&]() -> C3DPictureSet& { return *g.AddPictureSet(); },
                   [&](C3DPictureSet& s) { return PictureSet(s); }) &&
               List(
                   kRecord, [&]() -> C3DMeshObject& { return *g.AddMesh(); },
                   [&](C3DMeshObject& m) { return Mesh(m); });
    }

    bool Scene(SceneContents& s)
    {
        if (!Version(kV2))
            return false;
        // The order of these nine floats is the one WriteScene uses: minimum and maximum for each
        // axis, then the centre.
        for (float* v : {&s.extents.minX, &s.extents.maxX, &s.extents.minY, &s.extents.maxY, &s.extents.minZ,
                         &s.extents.maxZ, &s.center[0], &s.center[1], &s.center[2]})
            if (!Float(*v))
                return false;
        int32_t groups = 0;
        if (!Int(s.alpha) || !Int(s.maxPass) || !Version(kV1) || !Count(groups, sizeof(int32_t)))
            return false;
        for (int32_t i = 0; i < groups; ++i)
            if (!Group(*s.groups.AddNew()))
                return false;
        return true;
    }

private:
    CMemFile& m_in;
    const SceneReadPlace& m_place;
    std::string m_reason;
    bool m_newer = false;
};

}  // namespace

// --- public ---------------------------------------------------------------------------------------

std::vector<std::array<int32_t, 3>> OldRecordTriangles(int32_t count, int32_t primitive)
{
    // Gives the point indices of each triangle for the three ways an old record strings its points
    // together. Fewer than three points, or any other primitive, give an empty list.
    std::vector<std::array<int32_t, 3>> out;
    switch (primitive) {
    case 0:
        // Separate triangles. Points left over at the end are ignored: 5 points give only {0, 1,
        // 2}.
        for (int32_t i = 0; i + 2 < count; i += 3)
            out.push_back({i, i + 1, i + 2});
        break;
    case 1:
        // A strip, in which each further point forms a triangle with the two before it. Odd steps
        // swap those two so that all triangles keep one winding: 4 points give {0, 1, 2} and {2,
        // 1, 3}.
        for (int32_t i = 2; i < count; ++i)
            out.push_back(i % 2 == 0 ? std::array<int32_t, 3>{i - 2, i - 1, i}
                                     : std::array<int32_t, 3>{i - 1, i - 2, i});
        break;
    case 2:
        // A fan around point 0: 4 points give {0, 1, 2} and {0, 2, 3}.
        for (int32_t i = 2; i < count; ++i)
            out.push_back({0, i - 1, i});
        break;
    default: break;
    }
    return out;
}

// Changes the scene as well as the stream: it records the chosen form, removes empty objects and
// may build missing vertices. After false the stream holds only part of a scene.
bool WriteScene(CDati3DView& scene, CMemFile& out, bool vertexData)
{
    scene.vertexData = vertexData ? 1 : 0;
    SceneWriter w(out, vertexData);
    w.Text(kV2);
    const C3DSceneExtents& e = scene.extents;
    for (float v : {e.minX, e.maxX, e.minY, e.maxY, e.minZ, e.maxZ, scene.center[0], scene.center[1], scene.center[2]})
        w.Float(v);
    w.Int(scene.alpha);
    w.Int(scene.maxPass);
    // Must come before the groups are written, because each list starts with its length. A group
    // that ends up empty stays and is written with empty lists.
    for (int32_t i = 0; i < scene.groups.GetSize(); ++i)
        RemoveEmptyObjects(*scene.groups.GetAt(i));
    w.Text(kV1);
    w.Int(scene.groups.GetSize());
    for (int32_t i = 0; i < scene.groups.GetSize(); ++i)
        if (!w.Group(*scene.groups.GetAt(i)))
            return false;
    return true;
}

fs::path SceneRasterFolder()
{
    return GetDataFolder() / "Raster";
}

// Reads a scene from the stream and reports a failure to the user, with separate messages for a
// newer version and for damaged data. On failure only loadResult of the scene changes.
bool ReadScene(CDati3DView& scene, CMemFile& in, const SceneReadPlace& place)
{
    SceneContents read;
    SceneReader reader(in, place);
    const bool ok = reader.Scene(read);
    scene.loadResult = ok ? 1 : 0;
    if (!ok) {
        if (reader.Newer())
            GetReporter().ShowMessage(IDS_INVALID_FORMAT_VERSION, Formatted(kSceneNewerVersionText, place.sourceName),
                                      MessageType::Error);
        else
            GetReporter().ShowMessage(IDS_SCENE_FILE_DAMAGED,
                                      Formatted(kSceneFileDamagedText, place.sourceName, reader.Reason()),
                                      MessageType::Error);
        return false;
    }
    scene.extents = read.extents;
    scene.center = read.center;
    scene.alpha = read.alpha;
    scene.maxPass = read.maxPass;
    scene.groups = std::move(read.groups);
    return true;
}

// The stream is complete before the file is touched, so an object that cannot be stored leaves an
// existing file as it was. Each failure is shown to the user here, so callers need no message of
// their own.
bool SaveSceneFile(CDati3DView& scene, const fs::path& path, bool vertexData)
{
    CMioMemFile out;
    if (!WriteScene(scene, out, vertexData)) {
        GetReporter().ShowMessage(IDS_FILE_SAVE_FAILED,
                                  Formatted("The file '%s' could not be written: %s", path.string(),
                                            "an object of the scene could not be stored"),
                                  MessageType::Error);
        return false;
    }
    std::string error;
    if (!WriteFileAtomic(path, out.Data(), static_cast<std::size_t>(out.GetLength()), &error)) {
        GetReporter().ShowMessage(IDS_FILE_SAVE_FAILED,
                                  Formatted("The file '%s' could not be written: %s", path.string(), error),
                                  MessageType::Error);
        return false;
    }
    return true;
}

// An empty rasterFolder selects the default one. A file that cannot be read sets loadResult to 0
// here, since ReadScene is not reached in that case.
bool LoadSceneFile(CDati3DView& scene, const fs::path& path, const fs::path& rasterFolder)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        scene.loadResult = 0;
        GetReporter().ShowMessage(IDS_FILE_OPEN_FAILED,
                                  Formatted("The file '%s' could not be opened: %s", path.string(), error),
                                  MessageType::Error);
        return false;
    }
    CMemFile in;
    // The stream is given the buffer's address and size, so bytes must stay alive and unchanged
    // until ReadScene returns.
    in.AttachView(bytes.data(), bytes.size());
    return ReadScene(scene, in, {rasterFolder.empty() ? SceneRasterFolder() : rasterFolder, path.string()});
}

// Returns a path in the folder that does not exist yet, or an empty path when the folder is not
// there. The file is not created, so two calls without a write in between can return the same
// name.
fs::path MakeUniqueFileName(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return {};
    const fs::path first = folder / name;
    if (!fs::exists(first, ec))
        return first;
    const fs::path p(name);
    const std::string base = p.stem().string();
    const std::string extension = p.extension().string();
    // The number goes between stem and extension: when pic.png is taken, pic1.png is tried, then
    // pic2.png, and so on until one is free.
    for (int n = 1;; ++n) {
        fs::path candidate = folder / (base + std::to_string(n) + extension);
        if (!fs::exists(candidate, ec))
            return candidate;
    }
}
