#pragma once
// The facet of every mesh, and the owning triangle array with its cached box and
// the operations that clean a mesh.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DGeometryObject.h"
#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/PtrArray.h"

#include <cstdint>

class CTransform3D;
// The edge map of a triangle mesh, kept with the 3D scene code.
class C3DEdgeMap;

class C3DTriangle : public C3DGeometryObject {
public:
    C3DTriangle() = default;
    C3DTriangle(const C3DTriangle&) = default;
    C3DTriangle& operator=(const C3DTriangle&) = default;
    C3DTriangle(const C3DPoint& p0, const C3DPoint& p1, const C3DPoint& p2) : vertices{p0, p1, p2} {}

    // Marks normal, centroid and box out of date. Code that writes vertices
    // directly calls it afterwards.
    void ResetCaches();

    // Unit normal of (P1 - P0) x (P2 - P0); the zero vector for a triangle without area.
    C3DPoint& GetNormal(C3DPoint& out) const;
    bool HasZeroNormal() const;
    bool HasCoincidentVertices() const;
    bool IsDegenerate() const { return HasCoincidentVertices() || HasZeroNormal(); }
    // A needle: three distinct corners on one line. index is set to the corner
    // between the other two (the one opposite the longest side).
    bool FindNeedleVertex(int32_t& index) const;

    double MinX() const;
    double MaxX() const;
    double MinY() const;
    double MaxY() const;
    double MinZ() const;
    double MaxZ() const;
    C3DBox& GetExtents(C3DBox& out) const;
    C3DPoint& GetCentroid(C3DPoint& out) const;

    // On one of the edges P0-P1, P1-P2, P2-P0 (IsPointOnSegment3D).
    bool IsPointOnEdge(const C3DPoint& point) const;

    // Moves the vertices; the corner normals are left as they are.
    void Transform(const CTransform3D& transform);

    C3DPoint vertices[3];       // in winding order
    C3DPoint vertexNormals[3];  // written by the mesh smoothing
    // Caches, filled on first request.
    mutable C3DBox extents;  // all zero: not computed
    mutable C3DPoint centroid;
    mutable int32_t centroidValid = 0;
    mutable C3DPoint normal;
    mutable int32_t normalValid = 0;
};

// Owning list of triangles with a cached bounding box.
class C3DTriangleArray : public OwningPtrArray<C3DTriangle> {
public:
    C3DTriangleArray() = default;
    C3DTriangleArray(const C3DTriangleArray&) = delete;
    C3DTriangleArray& operator=(const C3DTriangleArray&) = delete;
    C3DTriangleArray(C3DTriangleArray&&) = default;
    C3DTriangleArray& operator=(C3DTriangleArray&&) = default;

    int32_t GetSize() const { return static_cast<int32_t>(size()); }

    C3DTriangle* AddNewTriangle();
    // Replaces the triangles by copies of the other's; the cached box is not touched.
    void CopyFrom(const C3DTriangleArray& other);
    // Appends one triangle per triangle of other, carrying its vertices only.
    void AppendCopies(const C3DTriangleArray& other);
    // Deletes every degenerate triangle, keeping the order of the others.
    void RemoveDegenerate();
    void Transform(const CTransform3D& transform);
    void ResetCaches();
    C3DBox& GetExtents(C3DBox& out);
    void ComputeExtents();
    int32_t CountNeedles() const;

    // Makes needle triangles disappear by edge flips, through a temporary edge map
    // (Build (array, 0), then RepairNeedles (array, count)). True when none is left.
    template <class EdgeMap = C3DEdgeMap>
    bool RepairNeedles()
    {
        const int32_t needles = CountNeedles();
        if (needles == 0)
            return true;
        EdgeMap map;
        map.Build(*this, 0);
        return map.RepairNeedles(*this, needles) != 0;
    }

    // The edge map's three defect counts: edges of one triangle only, edges whose
    // two triangles run the same way, edges of more than two triangles. True when
    // all are zero.
    template <class EdgeMap>
    bool CountEdgeDefects(EdgeMap& edgeMap, int32_t& count1, int32_t& count2, int32_t& count3) const
    {
        return edgeMap.CountDefects(count1, count2, count3) != 0;
    }

    C3DBox extents;  // all zero: not computed
};

// The section of the triangle with the plane through c with normal n: true with
// the two ends when it is a segment; false (outputs untouched) for no crossing, a
// touching vertex, or a triangle lying in the plane.
bool IntersectTrianglePlane3D(const C3DTriangle& triangle, C3DPoint c, C3DPoint n, C3DPoint& first, C3DPoint& second);
