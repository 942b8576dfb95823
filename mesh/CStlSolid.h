#pragma once
// A named triangle solid with its cached extents and edge statistics, the
// owning array of solids, and their STL bodies: the text form, and the binary
// body (a 32-bit count and 50-byte facet records) that follows the 80-byte
// header of a binary STL file and stands alone as "Solid.sstl" in part archives.
//
// Binary bodies are checked before anything is kept: a count whose records do
// not fit in the bytes left refuses the body, so a truncated or misread file
// never leaves half a solid behind.

#include "mesh/CTriangleBoxTree.h"
#include "mesh/StlStreams.h"

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/PtrArray.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class CTransform3D;

// The information shown when one file per solid is written (count, then the path asked for).
inline constexpr int IDS_STL_NUMBERED_FILES = 64673;
inline constexpr const char* kStlNumberedFilesText =
    "This operation produced %i solids, the output files will be enumerated automatically adding the number to the "
    "just specified file name:\n%s ";

// The question asked when a binary file holds more than one part.
inline constexpr int IDS_STL_MULTIPLE_PARTS = 64801;
inline constexpr const char* kStlMultiplePartsText =
    "This is not a regular STL file and includes multimple parts. Will you read all of them?";

namespace stl_format {
inline constexpr std::size_t kHeaderBytes = 80;
inline constexpr std::size_t kCountBytes = 4;
inline constexpr std::size_t kRecordBytes = 50;
// At least this many bytes after a part mean a further part follows.
inline constexpr std::size_t kFurtherPartBytes = 6;
}  // namespace stl_format

// The edge counts of a solid's mesh.
struct CStlEdgeStatistics {
    int32_t edges = 0;     // distinct edges
    int32_t open = 0;      // edges of one triangle
    int32_t flipped = 0;   // edges whose two triangles run it the same way
    int32_t overused = 0;  // edges of more than two triangles
};

class CStlFileArray;

class CStlSolid {
public:
    // Slack of the point-in-solid box test.
    static constexpr double kInsideBoxSlack = 0.001;

    CStlSolid() { Reset(); }
    virtual ~CStlSolid() = default;
    CStlSolid(const CStlSolid&) = delete;
    CStlSolid& operator=(const CStlSolid&) = delete;

    // Marks the array's extents out of date, and the volume and the area.
    void InvalidateCache();
    // InvalidateCache, and the edge statistics and the point count are computed again when next asked.
    void Reset();

    // One text solid from a "solid " line to its "endsolid" line; false (and
    // what was read of it is the caller's to drop) when the text ends or a
    // keyword or number is missing before that. Inside a facet the three
    // "vertex" lines follow "outer loop" with nothing between; a coordinate
    // that is not a finite number refuses the solid. On a failure after the
    // "solid" line, failure (when given) names the line and what is wrong.
    bool ReadText(CStlTextStream& in, std::string* failure = nullptr);
    // A binary body. A first part asks once whether further parts are read
    // (never with firstPartOnly); those are appended, each with or without an
    // 80-byte header, whichever its count fits. False, with nothing added,
    // when a count does not fit in the bytes left or a coordinate is not a
    // finite number; failure (when given) then says which.
    bool ReadBinary(CStlByteStream& in, bool furtherPart, bool firstPartOnly = false, std::string* failure = nullptr);
    // Appends the body: the count and the records.
    void WriteBinary(std::string& out) const;
    // Appends the 50-byte records only.
    void WriteRecords(std::string& out) const;

    // "Solid.sstl": the body alone. Failures are reported with the file message.
    bool ReadSolidFile(const std::filesystem::path& path);
    bool WriteSolidFile(const std::filesystem::path& path) const;

    // Negates every z; with swap also exchanges the second and third corner,
    // which keeps a mirrored mesh facing outward.
    void MirrorZ(bool swap);
    void Transform(const CTransform3D& transform);
    C3DBox GetExtents();
    // Computed on the first request after Reset.
    CStlEdgeStatistics GetStatistics();
    void GetStatistics(int32_t& edges, int32_t& open, int32_t& flipped, int32_t& overused);
    // The hole closing of the check-and-repair tool on this solid's mesh
    // (CloseHoles, MeshRepair.h); a solid whose edge statistics already show
    // no defect is left as it is. Ends with Reset when the mesh changed.
    bool CloseHoles();
    // Sum of V0 . (V1 x V2) / 6: positive for a closed mesh wound
    // counter-clockwise seen from outside; its magnitude with absolute.
    // Computed on the first request after InvalidateCache.
    double GetVolume(bool absolute);
    // Sum of the triangles' areas, kept as the volume is.
    double GetArea();
    // Distinct corners (positions equal to the key precision of the mesh),
    // computed on the first request after Reset.
    int32_t GetPointCount();
    // Inside by the majority of three rays cast slightly off the axes, each
    // voting by the parity of the triangles it meets (C3DTriangle::MeetRay);
    // false at once outside the box grown by kInsideBoxSlack. Two rays that
    // agree settle the vote. A ray that grazes an edge or a corner (where two
    // triangles count one crossing) is cast again slightly turned, so that a
    // point on a symmetry line, such as a cube's centre, is still judged
    // right; when every turn grazes, its first count stands. A larger mesh
    // finds the triangles along each ray through the box tree, kept until
    // InvalidateCache, unless useTree is false; the answer is the plain loop's.
    bool IsPointInside(const C3DPoint& point, bool useTree = true);
    // The box tree over the triangles, built on first request after InvalidateCache.
    const CTriangleBoxTree& GetBoxTree();
    // Meshes of at most this many triangles are searched by the plain loop.
    static constexpr std::size_t kBoxTreeFrom = 64;

    // Appends a mirrored copy of every triangle (x, y or z negated); with keep
    // orientation the copies' second and third vertices change places so that
    // they face outward again.
    void AddMirroredCopyX(bool keepOrientation);
    void AddMirroredCopyY(bool keepOrientation);
    void AddMirroredCopyZ(bool keepOrientation);
    // The 12 triangles of the box from (0, 0, 0) to (dx, dy, dz), facing outward.
    void MakeBox(double dx, double dy, double dz);
    // Moves the triangles into new files, one per edge-connected shell (only
    // edges of exactly two triangles connect), appended to files. With a path,
    // one new file takes it as it is; several are named "title#k.ext" in its
    // folder, and so is each file's solid.
    bool SplitIntoShells(CStlFileArray& files, const std::filesystem::path& path);

    std::string name;
    C3DTriangleArray triangles;

private:
    bool m_statisticsValid = false;
    CStlEdgeStatistics m_statistics;
    std::optional<double> m_volume;
    std::optional<double> m_area;
    std::optional<int32_t> m_pointCount;
    CTriangleBoxTree m_tree;
    bool m_treeValid = false;
};

class CStlSolidArray : public OwningPtrArray<CStlSolid> {
public:
    int32_t GetSize() const { return static_cast<int32_t>(size()); }
    CStlSolid* AddNewSolid();
    // A new solid with the name and copies of the triangles.
    CStlSolid* AddSolidCopy(const CStlSolid& solid);
    void CopyFrom(const CStlSolidArray& other);
    // Every complete text solid; one cut off before its end is dropped whole
    // (failure, when given, then says where).
    bool ReadTextSolids(CStlTextStream& in, std::string* failure = nullptr);
    // One solid named title read from a binary body; false (and no solid
    // left) when the body is refused.
    bool ReadBinarySolid(CStlByteStream& in, const std::string& title, bool firstPartOnly = false,
                         std::string* failure = nullptr);
    // The union of the solids' boxes; the all-zero box for no solid.
    C3DBox GetExtents();
    // One body for all solids: the total count, then every solid's records.
    void WriteBinaryBodies(std::string& out) const;
};
