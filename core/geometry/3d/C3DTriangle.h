#pragma once
// The facet of every mesh, and the triangle array with its cached box and the
// operations that clean a mesh.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DGeometryObject.h"
#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/PtrArray.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CMemFile;
class CTransform3D;
// The edge map of a triangle mesh, kept with the 3D scene code.
class C3DEdgeMap;

// A ray of the point-in-solid test: where it starts, its direction (unit
// length) and where a hit point is written (may be null).
struct C3DRay {
    C3DPoint origin;
    C3DPoint direction;
    C3DPoint* hit = nullptr;
};

// How a ray meets a triangle (C3DTriangle::MeetRay): not at all, through its
// inside, or within the barycentric margin of an edge or a corner, where the
// neighbour across that edge may be met too.
enum class C3DRayMeeting { Miss, Through, Grazing };

// One facet: three corners and an integer mark, nothing else. A mesh of a
// million triangles is a block of these, so the record stays small: normal,
// centroid, box, size and area are computed from the corners when asked (each
// is a handful of operations), and per-corner display normals live with the
// display object that smooths them.
class C3DTriangle : public C3DGeometryObject {
public:
    C3DTriangle() = default;
    C3DTriangle(const C3DTriangle&) = default;
    C3DTriangle& operator=(const C3DTriangle&) = default;
    C3DTriangle(const C3DPoint& p0, const C3DPoint& p1, const C3DPoint& p2) : vertices{p0, p1, p2} {}

    // Clears the mark. Nothing else is derived and kept, so code that writes
    // vertices directly may call it or not: every measure follows the corners.
    void ResetCaches() { mark = 0; }

    // Unit normal of (P1 - P0) x (P2 - P0); the zero vector for a triangle without area.
    C3DPoint& GetNormal(C3DPoint& out) const;
    C3DPoint GetNormal() const
    {
        C3DPoint n;
        return GetNormal(n);
    }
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
    C3DBox GetExtents() const
    {
        C3DBox box;
        return GetExtents(box);
    }
    C3DPoint& GetCentroid(C3DPoint& out) const;
    C3DPoint GetCentroid() const
    {
        C3DPoint c;
        return GetCentroid(c);
    }
    // Length of the box diagonal.
    double GetSize() const;
    // Half the length of (P1 - P0) x (P2 - P0).
    double GetArea() const;

    // On one of the edges P0-P1, P1-P2, P2-P0 (IsPointOnSegment3D).
    bool IsPointOnEdge(const C3DPoint& point) const;
    // The first of the edges P0-P1, P1-P2, P2-P0 holding both points; its
    // number 0, 1 or 2, none when no edge holds both.
    std::optional<int32_t> FindEdgeThrough(const C3DPoint& p, const C3DPoint& q) const;
    // Barycentric test with a slack of 1e-9; the distance from the plane is not looked at.
    bool ContainsPoint(const C3DPoint& point) const;
    // Within 1e-7 of P0, or of the plane.
    bool IsPointInPlane(const C3DPoint& point) const;
    // Other lies inside this one: boxes (this one grown by 0.001), then every
    // corner by ContainsPoint; strict also refuses a corner on an edge of this one.
    bool Covers(const C3DTriangle& other, bool strict) const;
    // The same corners (within 1e-7, Manhattan) in any order.
    bool IsSameAs(const C3DTriangle& other) const;
    // Where the ray meets the plane (written through ray.hit when it meets it
    // ahead, also when the point is outside) and whether the triangle holds it.
    bool IntersectRay(const C3DRay& ray) const;
    // The ray from origin along direction (at any distance from 0 on) against
    // the triangle, with a barycentric margin of 1e-9 and no plane computed
    // first: the hit test of the point-in-solid rays, which need to know a
    // grazing hit from a clean one.
    C3DRayMeeting MeetRay(const C3DPoint& origin, const C3DPoint& direction) const;

    // Every corner coordinate to the nearest multiple of step.
    void RoundCoordinates(double step);
    // Moves the vertices.
    void Transform(const CTransform3D& transform);

    // The nine corner coordinates as doubles; false without a file. Read does
    // not touch the mark.
    bool Write(CMemFile* file) const;
    bool Read(CMemFile* file);

    C3DPoint vertices[3];  // in winding order
    int32_t mark = 0;      // free for the mesh operations; 0 when made and after ResetCaches
};

// Removes, while more than two points are left, the later point of the first
// pair closer than 1e-7 (Manhattan), scanning again after each removal.
void ThinDuplicatePoints3D(C3DPointArray& points);

// The common segment of two triangles in general position: each one's edges
// cut with the other's plane must give two points apiece, and the two segments
// must overlap along the axis on which they extend most. start and end are
// written whenever both cuts give two points; true when they overlap or touch.
bool TriangleTriangleIntersection3D(const C3DTriangle& a, const C3DTriangle& b, C3DPoint& start, C3DPoint& end);

// Storage of large mesh arrays: blocks of some megabytes start on a huge-page
// boundary and are offered to the system as huge pages, since first touching a
// mesh of a million triangles page by page costs a hundred thousand page
// faults. Smaller blocks come from operator new.
void* AllocateMeshBlock(std::size_t bytes);
void FreeMeshBlock(void* block, std::size_t bytes) noexcept;

template <class T>
struct CMeshBlockAllocator {
    using value_type = T;
    CMeshBlockAllocator() = default;
    template <class U>
    CMeshBlockAllocator(const CMeshBlockAllocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateMeshBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeMeshBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CMeshBlockAllocator<U>&) const
    {
        return true;
    }
};

// One triangle of a C3DTriangleArray, handed out the way an owning pointer
// would be: t->vertices, *t, t.get(). It owns nothing.
template <class T>
class C3DTriangleRef {
public:
    C3DTriangleRef() = default;
    explicit C3DTriangleRef(T* triangle) : m_triangle(triangle) {}
    T* get() const { return m_triangle; }
    T* operator->() const { return m_triangle; }
    T& operator*() const { return *m_triangle; }
    explicit operator bool() const { return m_triangle != nullptr; }

private:
    T* m_triangle = nullptr;
};

// Random-access iterator over the array's triangles yielding C3DTriangleRef.
template <class T>
class C3DTriangleIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = C3DTriangleRef<T>;
    using difference_type = std::ptrdiff_t;
    using reference = C3DTriangleRef<T>;
    using pointer = void;

    C3DTriangleIterator() = default;
    explicit C3DTriangleIterator(T* at) : m_at(at) {}
    T* get() const { return m_at; }

    reference operator*() const { return reference(m_at); }
    reference operator[](difference_type n) const { return reference(m_at + n); }
    C3DTriangleIterator& operator++() { return ++m_at, *this; }
    C3DTriangleIterator operator++(int) { return C3DTriangleIterator(m_at++); }
    C3DTriangleIterator& operator--() { return --m_at, *this; }
    C3DTriangleIterator operator--(int) { return C3DTriangleIterator(m_at--); }
    C3DTriangleIterator& operator+=(difference_type n) { return m_at += n, *this; }
    C3DTriangleIterator& operator-=(difference_type n) { return m_at -= n, *this; }
    friend C3DTriangleIterator operator+(C3DTriangleIterator i, difference_type n) { return i += n; }
    friend C3DTriangleIterator operator+(difference_type n, C3DTriangleIterator i) { return i += n; }
    friend C3DTriangleIterator operator-(C3DTriangleIterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(C3DTriangleIterator a, C3DTriangleIterator b) { return a.m_at - b.m_at; }
    friend auto operator<=>(C3DTriangleIterator, C3DTriangleIterator) = default;

private:
    T* m_at = nullptr;
};

// The triangles of a mesh, held one after the other in one block (a mesh of a
// million triangles is one allocation, and walking it walks memory in order),
// with a cached bounding box. Element access reads like the owning pointer
// array it once was; a pointer to a triangle stays valid until the array
// grows or shrinks.
class C3DTriangleArray {
public:
    using iterator = C3DTriangleIterator<C3DTriangle>;
    using const_iterator = C3DTriangleIterator<const C3DTriangle>;

    C3DTriangleArray() = default;
    C3DTriangleArray(const C3DTriangleArray&) = delete;
    C3DTriangleArray& operator=(const C3DTriangleArray&) = delete;
    C3DTriangleArray(C3DTriangleArray&&) = default;
    C3DTriangleArray& operator=(C3DTriangleArray&&) = default;

    int32_t GetSize() const { return static_cast<int32_t>(size()); }
    std::size_t size() const { return m_triangles.size(); }
    bool empty() const { return m_triangles.empty(); }
    std::size_t capacity() const { return m_triangles.capacity(); }
    void reserve(std::size_t n) { m_triangles.reserve(n); }
    // Shrinking drops the last triangles; growing appends default ones.
    void resize(std::size_t n) { m_triangles.resize(n); }
    void clear() { m_triangles.clear(); }
    // Empties the array and frees its block.
    void ReleaseAll() { Storage().swap(m_triangles); }

    C3DTriangleRef<C3DTriangle> operator[](std::size_t i) { return C3DTriangleRef<C3DTriangle>(&m_triangles[i]); }
    C3DTriangleRef<const C3DTriangle> operator[](std::size_t i) const
    {
        return C3DTriangleRef<const C3DTriangle>(&m_triangles[i]);
    }
    C3DTriangleRef<C3DTriangle> front() { return (*this)[0]; }
    C3DTriangleRef<C3DTriangle> back() { return (*this)[size() - 1]; }
    iterator begin() { return iterator(m_triangles.data()); }
    iterator end() { return iterator(m_triangles.data() + m_triangles.size()); }
    const_iterator begin() const { return const_iterator(m_triangles.data()); }
    const_iterator end() const { return const_iterator(m_triangles.data() + m_triangles.size()); }
    // The triangles as one block, for the loops that walk a whole mesh.
    std::span<C3DTriangle> Triangles() { return m_triangles; }
    std::span<const C3DTriangle> Triangles() const { return m_triangles; }

    // Appends a copy of the triangle; a null pointer appends nothing.
    void push_back(const std::unique_ptr<C3DTriangle>& triangle)
    {
        if (triangle)
            m_triangles.push_back(*triangle);
    }
    void pop_back() { m_triangles.pop_back(); }
    iterator erase(iterator at) { return erase(at, at + 1); }
    iterator erase(iterator first, iterator last);

    C3DTriangle* AddNewTriangle();
    C3DTriangle* AddTriangle(const C3DPoint& p0, const C3DPoint& p1, const C3DPoint& p2);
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
    // Every corner coordinate rounded to the given number of decimals (a step
    // of 10 to the minus decimals).
    void RoundCoordinates(int32_t decimals);

    // The version text of the array record that this program writes and the newest it reads.
    static constexpr const char* kVersion = "v1.00";
    // "v1.00", the 32-bit count, then every triangle's nine doubles; false without a file.
    bool Write(CMemFile* file) const;
    // The record Write writes, replacing the triangles. A newer version
    // (message 64033), a count that is negative or larger than the bytes
    // left, or a short triangle refuse the record: false, and the array keeps
    // the triangles it had.
    bool Read(CMemFile* file);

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

private:
    using Storage = std::vector<C3DTriangle, CMeshBlockAllocator<C3DTriangle>>;
    Storage m_triangles;
};

// Emptying a triangle array as every owning array is emptied.
inline void PtrArrayDeleteAll(C3DTriangleArray& array)
{
    array.ReleaseAll();
}

// The section of the triangle with the plane through c with normal n: true with
// the two ends when it is a segment; false (outputs untouched) for no crossing, a
// touching vertex, or a triangle lying in the plane.
bool IntersectTrianglePlane3D(const C3DTriangle& triangle, C3DPoint c, C3DPoint n, C3DPoint& first, C3DPoint& second);
