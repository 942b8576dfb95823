/*
 * Measures, tests, cuts and stores 3D triangles, singly and as the array that makes up a mesh.
 * Point and ray tests go through the cross product of two sides or through barycentric
 * coordinates, with the shared geometry tolerances deciding the borderline cases. The array holds
 * its triangles by value, so growing it can move them. Its box is computed on demand and kept
 * until it is reset. Large memory blocks are asked for in huge pages, and the allocating and
 * freeing functions must agree on the size.
 */
#include "core/geometry/3d/C3DTriangle.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/3d/Segment3D.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block is left to operator new.
constexpr std::size_t kLargeBlock = 2 * kHugePage;

std::size_t RoundedToHugePages(std::size_t bytes)
{
    // Rounds up to whole pages of 2 MiB: 5 MiB becomes 6 MiB. aligned_alloc is given a size that
    // is a multiple of its alignment.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

// A block of 4 MiB or more comes from aligned_alloc, a smaller one from operator new.
// FreeMeshBlock has no other mark to go by than the size, so it must be given the same byte count.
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
    // The same threshold as in AllocateMeshBlock: handing a block to the other allocator's release
    // function is undefined behaviour.
    if (bytes < kLargeBlock)
        ::operator delete(block);
    else
        std::free(block);
}

// The normal follows the right-hand rule over corners 0, 1, 2, so swapping two corners turns it
// round.
C3DPoint& C3DTriangle::GetNormal(C3DPoint& out) const
{
    C3DPoint n;
    CrossProduct3D(n, vertices[1] - vertices[0], vertices[2] - vertices[0]);
    Normalize3D(n);
    out = n;
    return out;
}

bool C3DTriangle::HasZeroNormal() const
{
    // Collinear and coincident corners both end up here; FindNeedleVertex tells the two apart.
    C3DPoint n;
    return GetNormal(n).IsZeroVector();
}

bool C3DTriangle::HasCoincidentVertices() const
{
    return vertices[0].ManhattanDistance(vertices[1]) < geometry_tol::kLength ||
           vertices[0].ManhattanDistance(vertices[2]) < geometry_tol::kLength ||
           vertices[1].ManhattanDistance(vertices[2]) < geometry_tol::kLength;
}

// A needle has three distinct corners on one line. For (0,0,0), (10,0,0), (4,0,0) the distances
// are a = 10, b = 6 and c = 4, so the index is 2, the corner in between. On one line Manhattan
// distances keep the order of the true lengths. The index is left alone when the result is false.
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
    out.minX = MinX();
    out.maxX = MaxX();
    out.minY = MinY();
    out.maxY = MaxY();
    out.minZ = MinZ();
    out.maxZ = MaxZ();
    return out;
}

C3DPoint& C3DTriangle::GetCentroid(C3DPoint& out) const
{
    constexpr double kThird = 0.3333333333333333;
    out = C3DPoint((vertices[0].x + vertices[1].x + vertices[2].x) * kThird,
                   (vertices[0].y + vertices[1].y + vertices[2].y) * kThird,
                   (vertices[0].z + vertices[1].z + vertices[2].z) * kThird);
    return out;
}

double C3DTriangle::GetSize() const
{
    // The diagonal of the box, which can exceed the longest side: (0,0,0), (4,1,0), (1,4,0) gives
    // about 5.66 while its longest side is about 4.24.
    const C3DBox box = GetExtents();
    return std::sqrt(box.SizeX() * box.SizeX() + box.SizeY() * box.SizeY() + box.SizeZ() * box.SizeZ());
}

double C3DTriangle::GetArea() const
{
    C3DPoint n;
    CrossProduct3D(n, vertices[1] - vertices[0], vertices[2] - vertices[0]);
    // The cross product is as long as the parallelogram of the two sides is large: right-angled
    // sides 3 and 4 give 12, halved to 6.
    return 0.5 * Length3D(n);
}

bool C3DTriangle::IsPointOnEdge(const C3DPoint& point) const
{
    return IsPointOnSegment3D(point, vertices[0], vertices[1]) || IsPointOnSegment3D(point, vertices[1], vertices[2]) ||
           IsPointOnSegment3D(point, vertices[2], vertices[0]);
}

std::optional<int32_t> C3DTriangle::FindEdgeThrough(const C3DPoint& p, const C3DPoint& q) const
{
    // Edge k runs from corner k to corner k + 1, with edge 2 closing back to corner 0. If more
    // than one edge holds both points, the lowest index is returned.
    for (int32_t k = 0; k < 3; ++k) {
        const C3DPoint& a = vertices[k];
        const C3DPoint& b = vertices[(k + 1) % 3];
        if (IsPointOnSegment3D(p, a, b) && IsPointOnSegment3D(q, a, b))
            return k;
    }
    return std::nullopt;
}

namespace {

// The barycentric coordinates' test shared by ContainsPoint and IntersectRay.
bool InsideByBarycentric(const C3DPoint (&v)[3], const C3DPoint& p)
{
    // Solves p - v[0] = s * e1 + t * e2 from dot products alone. For (0,0,0), (4,0,0), (0,4,0) and
    // p = (1,2,0): uu = vv = 16, uv = 0, wu = 4, wv = 8 and d = -256, so s = 0.25, t = 0.5 and the
    // point is inside.
    const C3DPoint e1 = v[1] - v[0];
    const C3DPoint e2 = v[2] - v[0];
    const C3DPoint w = p - v[0];
    const double uu = Dot3D(e1, e1), uv = Dot3D(e1, e2), vv = Dot3D(e2, e2);
    const double wu = Dot3D(w, e1), wv = Dot3D(w, e2);
    const double d = uv * uv - uu * vv;
    // d is minus the squared length of e1 x e2, so it is 0 for a triangle without area, and
    // dividing by it would give no usable s and t.
    if (d == 0.0)
        return false;
    const double s = (uv * wv - vv * wu) / d;
    const double t = (uv * wu - uu * wv) / d;
    // The limits on s, t and s + t stand for the three edges.
    return s >= -geometry_tol::kOnSegment && s <= geometry_tol::kParamEnd && t >= -geometry_tol::kOnSegment &&
           s + t <= geometry_tol::kParamEnd;
}

}  // namespace

bool C3DTriangle::ContainsPoint(const C3DPoint& point) const
{
    // Any offset along the normal drops out of the dot products, so this judges the point's
    // projection on the plane. A caller whose point may lie off the plane also needs
    // IsPointInPlane.
    return InsideByBarycentric(vertices, point);
}

bool C3DTriangle::IsPointInPlane(const C3DPoint& point) const
{
    if (point.ManhattanDistance(vertices[0]) < geometry_tol::kLength)
        return true;
    // The normal has unit length, so the dot product is the distance from the plane and can be
    // compared with a length tolerance.
    return std::fabs(Dot3D(GetNormal(), point - vertices[0])) < geometry_tol::kLength;
}

bool C3DTriangle::Covers(const C3DTriangle& other, bool strict) const
{
    const C3DBox mine = GetExtents();
    const C3DBox theirs = other.GetExtents();
    // A cheap rejection that also limits how far the other triangle may lie off the plane, which
    // ContainsPoint does not notice.
    if (!mine.ContainsSegment(C3DPoint(theirs.minX, theirs.minY, theirs.minZ),
                              C3DPoint(theirs.maxX, theirs.maxY, theirs.maxZ)))
        return false;
    // Testing the corners is enough because a triangle is convex. Under strict a corner on an edge
    // already fails.
    for (const C3DPoint& v : other.vertices)
        if (!ContainsPoint(v) || (strict && IsPointOnEdge(v)))
            return false;
    return true;
}

bool C3DTriangle::IsSameAs(const C3DTriangle& other) const
{
    C3DPoint a, b;
    if (GetCentroid(a).ManhattanDistance(other.GetCentroid(b)) > geometry_tol::kLength)
        return false;
    // Corners are matched in whatever order they come, so the same triangle with another starting
    // corner or the opposite winding still counts as the same.
    for (const C3DPoint& v : vertices)
        if (!v.IsEqual(other.vertices[0]) && !v.IsEqual(other.vertices[1]) && !v.IsEqual(other.vertices[2]))
            return false;
    return true;
}

bool C3DTriangle::IntersectRay(const C3DRay& ray) const
{
    // Far from the box's sphere and passing it by: no plane is computed.
    const C3DPoint centre = GetExtents().GetCenter();
    // The full diagonal is used as the radius although the triangle lies within half of it from
    // the centre. That slack is needed because the ray is checked at just one point, at distance d
    // from its origin, which assumes a direction of unit length.
    const double radius = GetSize();
    const double d = centre.Distance(ray.origin);
    if (d > radius) {
        const C3DPoint ahead(ray.origin.x + d * ray.direction.x, ray.origin.y + d * ray.direction.y,
                             ray.origin.z + d * ray.direction.z);
        if (ahead.Distance(centre) > radius)
            return false;
    }
    C3DPoint n;
    CrossProduct3D(n, vertices[1] - vertices[0], vertices[2] - vertices[0]);
    if (std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z) < geometry_tol::kLength)
        return false;
    const double denominator = Dot3D(n, ray.direction);
    if (std::fabs(denominator) < geometry_tol::kLength)
        return false;
    // The length of n cancels out, so it need not be normalised. Plane z = 0, origin at height 10,
    // direction (0,0,-1) and n = (0,0,16): -160 / -16 gives t = 10. A negative t lies behind the
    // origin.
    const double t = -Dot3D(n, ray.origin - vertices[0]) / denominator;
    if (t < 0.0)
        return false;
    const C3DPoint hit(ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y,
                       ray.origin.z + t * ray.direction.z);
    // Written as soon as the plane is met, before the inside test, so a false result can still
    // have changed the caller's point.
    if (ray.hit)
        *ray.hit = hit;
    return InsideByBarycentric(vertices, hit);
}

C3DRayMeeting C3DTriangle::MeetRay(const C3DPoint& origin, const C3DPoint& direction) const
{
    // Below this determinant the ray runs along the triangle's plane.
    constexpr double kParallel = 1e-15;
    constexpr double kMargin = geometry_tol::kOnSegment;
    // The Möller-Trumbore test, which needs no plane equation. For (0,0,0), (4,0,0), (0,4,0),
    // origin (1,1,5) and direction (0,0,-1): det = 16, u = 4 / 16 = 0.25, v = 4 / 16 = 0.25, and
    // the distance is 80 / 16 = 5.
    const C3DPoint e1 = vertices[1] - vertices[0];
    const C3DPoint e2 = vertices[2] - vertices[0];
    C3DPoint pv;
    CrossProduct3D(pv, direction, e2);
    const double det = Dot3D(e1, pv);
    if (std::fabs(det) < kParallel)
        return C3DRayMeeting::Miss;
    const double inv = 1.0 / det;
    const C3DPoint tv = origin - vertices[0];
    const double u = Dot3D(tv, pv) * inv;
    if (u < -kMargin || u > 1.0 + kMargin)
        return C3DRayMeeting::Miss;
    C3DPoint qv;
    CrossProduct3D(qv, tv, e1);
    const double v = Dot3D(direction, qv) * inv;
    if (v < -kMargin || u + v > 1.0 + kMargin)
        return C3DRayMeeting::Miss;
    // This is the distance along the ray; a start on the plane itself gives 0 and still counts as
    // a meeting.
    if (Dot3D(e2, qv) * inv < 0.0)
        return C3DRayMeeting::Miss;
    // The band reaches kMargin to both sides of each edge. A ray through an edge shared by two
    // triangles could be counted twice or missed by both, so it gets an answer of its own.
    if (u < kMargin || v < kMargin || u + v > 1.0 - kMargin)
        return C3DRayMeeting::Grazing;
    return C3DRayMeeting::Through;
}

void C3DTriangle::RoundCoordinates(double step)
{
    for (C3DPoint& v : vertices)
        v.SnapToStep(step);
}

void C3DTriangle::Transform(const CTransform3D& transform)
{
    // What was derived from the old corners no longer holds once they move.
    ResetCaches();
    for (C3DPoint& vertex : vertices)
        vertex.Transform(transform);
}

bool C3DTriangle::Write(CMemFile* file) const
{
    if (!file)
        return false;
    for (const C3DPoint& v : vertices)
        v.Write(file, false);
    return true;
}

bool C3DTriangle::Read(CMemFile* file)
{
    if (!file)
        return false;
    // A failure at the second or third corner leaves the earlier ones already overwritten, so the
    // triangle is not to be used after false.
    for (C3DPoint& v : vertices)
        if (!v.Read(file, false))
            return false;
    return true;
}

void ThinDuplicatePoints3D(C3DPointArray& points)
{
    bool removed = true;
    // The search starts over after each removal because the later indices have shifted. It stops
    // at two points even if they coincide: three equal points become two, which callers can still
    // take as a segment of no length.
    while (removed && points.GetSize() > 2) {
        removed = false;
        for (int32_t i = 0; i < points.GetSize() && !removed; ++i)
            for (int32_t j = i + 1; j < points.GetSize(); ++j)
                if (points[i]->ManhattanDistance(*points[j]) < geometry_tol::kLength) {
                    points.RemovePointAt(j);
                    removed = true;
                    break;
                }
    }
}

bool TriangleTriangleIntersection3D(const C3DTriangle& a, const C3DTriangle& b, C3DPoint& start, C3DPoint& end)
{
    // Each triangle is cut by the other's plane. Both cuts lie on the line where the planes meet,
    // so the triangles intersect where the two segments overlap on it.
    if (!a.GetExtents().Overlaps(b.GetExtents()))
        return false;
    const C3DPoint na = a.GetNormal();
    const C3DPoint nb = b.GetNormal();
    // The crossings of one triangle's edges with the other's plane, thinned as
    // ThinDuplicatePoints3D thins a list: of three points, the later point of
    // the first pair closer than kLength goes. Held by value: this runs for
    // every near pair of two meshes.
    struct Crossings {
        C3DPoint points[3];
        int count = 0;
    };
    const auto cross = [](const C3DTriangle& t, const C3DPoint& planePoint, const C3DPoint& normal) {
        Crossings c;
        for (int k = 0; k < 3; ++k)
            if (const std::optional<C3DPoint> p =
                    EdgePlaneCrossing3D(t.vertices[k], t.vertices[(k + 1) % 3], planePoint, normal))
                c.points[c.count++] = *p;
        // A plane through a corner can be reported by both edges that meet there, which makes
        // three crossings with the opposite edge. Just two crossings are kept even when equal: a
        // triangle touching the plane with one corner has a cut of no length.
        if (c.count == 3) {
            const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (const auto& pair : pairs)
                if (c.points[pair[0]].ManhattanDistance(c.points[pair[1]]) < geometry_tol::kLength) {
                    for (int j = pair[1]; j + 1 < c.count; ++j)
                        c.points[j] = c.points[j + 1];
                    --c.count;
                    break;
                }
        }
        return c;
    };
    const Crossings onA = cross(a, b.vertices[0], nb);
    const Crossings onB = cross(b, a.vertices[0], na);
    if (onA.count != 2 || onB.count != 2)
        return false;
    C3DPoint q = onA.points[0], r = onA.points[1], s = onB.points[0], u = onB.points[1];
    const double ex = std::fabs(q.x - r.x) + std::fabs(s.x - u.x);
    const double ey = std::fabs(q.y - r.y) + std::fabs(s.y - u.y);
    const double ez = std::fabs(q.z - r.z) + std::fabs(s.z - u.z);
    const double m = std::max({ex, ey, ez});
    // The segments are compared on the axis along which they extend most, since on an axis the
    // line hardly moves along the order would be decided by rounding. Near ties go to x, then y.
    const int axis = ex > m - geometry_tol::kLength ? 0 : ey > m - geometry_tol::kLength ? 1 : 2;
    const auto along = [axis](const C3DPoint& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    if (along(q) > along(r))
        std::swap(q, r);
    if (along(s) > along(u))
        std::swap(s, u);
    // The overlap runs from the later start to the earlier end. On x, 0 to 5 and 3 to 8 give 3 to
    // 5; 0 to 5 and 7 to 9 give 7 to 5, a length of -2, so there is none. Both outputs are written
    // even then.
    start = along(q) > along(s) ? q : s;
    end = along(r) >= along(u) ? u : r;
    return along(end) - along(start) > -geometry_tol::kLength;
}

C3DTriangleArray::iterator C3DTriangleArray::erase(iterator first, iterator last)
{
    // Iterators are turned into offsets for the storage and back. Those at or after the first
    // erased triangle are invalid afterwards; go on from the returned one.
    const auto at = m_triangles.erase(m_triangles.begin() + (first - begin()), m_triangles.begin() + (last - begin()));
    return begin() + (at - m_triangles.begin());
}

C3DTriangle* C3DTriangleArray::AddNewTriangle()
{
    // The pointer holds only until the array grows or is cleared, since the triangles lie in one
    // block; the same goes for AddTriangle.
    return &m_triangles.emplace_back();
}

C3DTriangle* C3DTriangleArray::AddTriangle(const C3DPoint& p0, const C3DPoint& p1, const C3DPoint& p2)
{
    return &m_triangles.emplace_back(p0, p1, p2);
}

void C3DTriangleArray::CopyFrom(const C3DTriangleArray& other)
{
    // Releasing first would destroy the source when an array is copied onto itself.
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
    // At least doubling the room keeps many small appends from moving the whole block each time.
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
    // The box is only marked as unset; the next GetExtents computes it from the moved triangles.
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
    // An empty array leaves the box unset, so it is simply tried again at the next call.
    if (extents.IsUnset())
        ComputeExtents();
    out = extents;
    return out;
}

void C3DTriangleArray::ComputeExtents()
{
    bool first = true;
    for (const C3DTriangle& t : m_triangles) {
        // The first triangle sets the box outright; widening a box of zeros instead would draw the
        // origin into it.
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

void C3DTriangleArray::RoundCoordinates(int32_t decimals)
{
    // Three decimals give a step of 0.001, and a negative count rounds to tens or hundreds.
    const double step = std::pow(10.0, -decimals);
    for (C3DTriangle& triangle : m_triangles)
        triangle.RoundCoordinates(step);
}

bool C3DTriangleArray::Write(CMemFile* file) const
{
    if (!file)
        return false;
    // Read expects this same order: version, count, then the corners of each triangle.
    WriteStringToMemFile(*file, kVersion);
    file->WriteInt32(GetSize());
    for (const C3DTriangle& triangle : m_triangles)
        triangle.Write(file);
    return true;
}

bool C3DTriangleArray::Read(CMemFile* file)
{
    if (!file)
        return false;
    std::string version;
    if (!ReadRecordVersion(*file, kVersion, version))
        return false;
    constexpr std::size_t kTriangleBytes = 9 * sizeof(double);
    int32_t count = 0;
    // The count comes from the file, so it is checked at 72 bytes a triangle before storage of
    // that size is made.
    if (!file->ReadInt32(count) || !file->CheckCount(count, kTriangleBytes))
        return false;
    // Read whole before the array changes: a short record leaves it as it was.
    Storage read(static_cast<std::size_t>(count));
    for (C3DTriangle& triangle : read)
        if (!triangle.Read(file))
            return false;
    // The old triangles go into the local storage and are freed with it; the box belonged to them
    // and is reset.
    m_triangles.swap(read);
    extents.Reset();
    return true;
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
    // A plane that touches one corner leaves a single point and one that misses leaves none; both
    // fail, with first and second unchanged.
    if (crossings.size() != 2)
        return false;
    first = *crossings[0];
    second = *crossings[1];
    return true;
}
