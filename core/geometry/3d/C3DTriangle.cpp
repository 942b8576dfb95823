#include "core/geometry/3d/C3DTriangle.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/3d/Segment3D.h"
#include "core/geometry/GeometryTolerances.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block is left to operator new.
constexpr std::size_t kLargeBlock = 2 * kHugePage;

std::size_t RoundedToHugePages(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateMeshBlock(std::size_t bytes)
{
    if (bytes < kLargeBlock)
        return ::operator new(bytes);
    const std::size_t size = RoundedToHugePages(bytes);
    void* block = std::aligned_alloc(kHugePage, size);
    if (!block)
        throw std::bad_alloc();
    // Only advice: without huge pages the block works the same.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void FreeMeshBlock(void* block, std::size_t bytes) noexcept
{
    if (bytes < kLargeBlock)
        ::operator delete(block);
    else
        std::free(block);
}

void C3DTriangle::ResetCaches()
{
    centroidValid = 0;
    normalValid = 0;
    extents.Reset();
}

C3DPoint& C3DTriangle::GetNormal(C3DPoint& out) const
{
    if (!normalValid) {
        C3DPoint n;
        CrossProduct3D(n, vertices[1] - vertices[0], vertices[2] - vertices[0]);
        Normalize3D(n);
        normal = n;
        normalValid = 1;
    }
    out = normal;
    return out;
}

bool C3DTriangle::HasZeroNormal() const
{
    C3DPoint n;
    return GetNormal(n).IsZeroVector();
}

bool C3DTriangle::HasCoincidentVertices() const
{
    return vertices[0].ManhattanDistance(vertices[1]) < geometry_tol::kLength ||
           vertices[0].ManhattanDistance(vertices[2]) < geometry_tol::kLength ||
           vertices[1].ManhattanDistance(vertices[2]) < geometry_tol::kLength;
}

bool C3DTriangle::FindNeedleVertex(int32_t& index) const
{
    if (!HasZeroNormal() || HasCoincidentVertices())
        return false;
    const double a = vertices[0].ManhattanDistance(vertices[1]);
    const double b = vertices[1].ManhattanDistance(vertices[2]);
    const double c = vertices[2].ManhattanDistance(vertices[0]);
    // The corner opposite the longest side lies between the other two.
    if (a > b && a > c)
        index = 2;
    else if (b > a && b > c)
        index = 0;
    else
        index = 1;
    return true;
}

double C3DTriangle::MinX() const
{
    return std::min({vertices[0].x, vertices[1].x, vertices[2].x});
}

double C3DTriangle::MaxX() const
{
    return std::max({vertices[0].x, vertices[1].x, vertices[2].x});
}

double C3DTriangle::MinY() const
{
    return std::min({vertices[0].y, vertices[1].y, vertices[2].y});
}

double C3DTriangle::MaxY() const
{
    return std::max({vertices[0].y, vertices[1].y, vertices[2].y});
}

double C3DTriangle::MinZ() const
{
    return std::min({vertices[0].z, vertices[1].z, vertices[2].z});
}

double C3DTriangle::MaxZ() const
{
    return std::max({vertices[0].z, vertices[1].z, vertices[2].z});
}

C3DBox& C3DTriangle::GetExtents(C3DBox& out) const
{
    if (extents.IsUnset()) {
        extents.minX = MinX();
        extents.maxX = MaxX();
        extents.minY = MinY();
        extents.maxY = MaxY();
        extents.minZ = MinZ();
        extents.maxZ = MaxZ();
    }
    out = extents;
    return out;
}

C3DPoint& C3DTriangle::GetCentroid(C3DPoint& out) const
{
    if (!centroidValid) {
        constexpr double kThird = 0.3333333333333333;
        centroid = C3DPoint((vertices[0].x + vertices[1].x + vertices[2].x) * kThird,
                            (vertices[0].y + vertices[1].y + vertices[2].y) * kThird,
                            (vertices[0].z + vertices[1].z + vertices[2].z) * kThird);
        centroidValid = 1;
    }
    out = centroid;
    return out;
}

bool C3DTriangle::IsPointOnEdge(const C3DPoint& point) const
{
    return IsPointOnSegment3D(point, vertices[0], vertices[1]) || IsPointOnSegment3D(point, vertices[1], vertices[2]) ||
           IsPointOnSegment3D(point, vertices[2], vertices[0]);
}

void C3DTriangle::Transform(const CTransform3D& transform)
{
    ResetCaches();
    for (C3DPoint& vertex : vertices)
        vertex.Transform(transform);
}

C3DTriangleArray::iterator C3DTriangleArray::erase(iterator first, iterator last)
{
    const auto at = m_triangles.erase(m_triangles.begin() + (first - begin()), m_triangles.begin() + (last - begin()));
    return begin() + (at - m_triangles.begin());
}

C3DTriangle* C3DTriangleArray::AddNewTriangle()
{
    return &m_triangles.emplace_back();
}

C3DTriangle* C3DTriangleArray::AddTriangle(const C3DPoint& p0, const C3DPoint& p1, const C3DPoint& p2)
{
    return &m_triangles.emplace_back(p0, p1, p2);
}

void C3DTriangleArray::CopyFrom(const C3DTriangleArray& other)
{
    if (&other == this)
        return;
    ReleaseAll();
    AppendCopies(other);
}

void C3DTriangleArray::AppendCopies(const C3DTriangleArray& other)
{
    // Indexed, so that appending an array to itself copies its original triangles
    // once; room is made first, so that the block never moves under the source.
    const std::size_t n = other.size();
    if (capacity() < size() + n)
        reserve(std::max(size() + n, 2 * capacity()));
    for (std::size_t i = 0; i < n; ++i) {
        const C3DTriangle& source = other.m_triangles[i];
        m_triangles.emplace_back(source.vertices[0], source.vertices[1], source.vertices[2]);
    }
}

void C3DTriangleArray::RemoveDegenerate()
{
    std::erase_if(m_triangles, [](const C3DTriangle& t) { return t.IsDegenerate(); });
}

void C3DTriangleArray::Transform(const CTransform3D& transform)
{
    extents.Reset();
    for (C3DTriangle& triangle : m_triangles)
        triangle.Transform(transform);
}

void C3DTriangleArray::ResetCaches()
{
    extents.Reset();
    for (C3DTriangle& triangle : m_triangles)
        triangle.ResetCaches();
}

C3DBox& C3DTriangleArray::GetExtents(C3DBox& out)
{
    if (extents.IsUnset())
        ComputeExtents();
    out = extents;
    return out;
}

void C3DTriangleArray::ComputeExtents()
{
    bool first = true;
    for (const C3DTriangle& t : m_triangles) {
        if (first) {
            extents.minX = t.MinX(), extents.maxX = t.MaxX();
            extents.minY = t.MinY(), extents.maxY = t.MaxY();
            extents.minZ = t.MinZ(), extents.maxZ = t.MaxZ();
            first = false;
            continue;
        }
        extents.minX = std::min(extents.minX, t.MinX());
        extents.maxX = std::max(extents.maxX, t.MaxX());
        extents.minY = std::min(extents.minY, t.MinY());
        extents.maxY = std::max(extents.maxY, t.MaxY());
        extents.minZ = std::min(extents.minZ, t.MinZ());
        extents.maxZ = std::max(extents.maxZ, t.MaxZ());
    }
}

int32_t C3DTriangleArray::CountNeedles() const
{
    int32_t count = 0;
    for (const C3DTriangle& triangle : m_triangles) {
        int32_t index = 0;
        if (triangle.FindNeedleVertex(index))
            ++count;
    }
    return count;
}

bool IntersectTrianglePlane3D(const C3DTriangle& triangle, C3DPoint c, C3DPoint n, C3DPoint& first, C3DPoint& second)
{
    const C3DPoint* v = triangle.vertices;
    C3DPointArray crossings;
    IntersectEdgePlane3D(v[0], v[1], c, n, crossings);
    IntersectEdgePlane3D(v[1], v[2], c, n, crossings);
    IntersectEdgePlane3D(v[2], v[0], c, n, crossings);
    // A crossing at a vertex is found by both of its edges.
    RemoveDuplicatePoints3D(crossings);
    if (crossings.size() != 2)
        return false;
    first = *crossings[0];
    second = *crossings[1];
    return true;
}
