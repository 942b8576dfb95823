/*
 * Decides how triangles, rays, points and planar loops lie to one another. The functions keep no
 * state between calls; their tolerances come from mesh_ops_tol and a few constants here. A
 * triangle pair goes through plane distances, then section points, then an overlap along the
 * common line. The point-in-solid test rests on the ray test and the parity of its hits, and the
 * loop sorting rests on one even-odd point test. Loops must repeat their first point at the end,
 * since their sides are read as neighbouring pairs.
 */
#include "mesh/ops/MeshOpsGeometry.h"

#include "mesh/CStlSolid.h"
#include "mesh/ops/CMeshBoxTree.h"

#include "core/geometry/3d/Segment3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

using namespace mesh_ops_tol;

namespace {

// A triangle vertex closer than this to the other triangle's plane lies in it
// for the pair intersection.
constexpr double kPlaneSnap = 1e-9;
// Below this determinant a ray runs along the triangle's plane.
constexpr double kRayParallel = 1e-15;
// Skew ray directions: rarely along an edge or a face of an axis-aligned model.
constexpr double kRayMain = 0.9969277961190803;
// One main and two side components make a unit vector: about 0.99387 + 2 * 0.00307 = 1.
constexpr double kRaySide = 0.055384877562171135;
const std::array<C3DPoint, 3> kRays = {C3DPoint(kRayMain, kRaySide, kRaySide), C3DPoint(kRaySide, kRayMain, kRaySide),
                                       C3DPoint(kRaySide, kRaySide, kRayMain)};

C3DPoint Cross(const C3DPoint& a, const C3DPoint& b)
{
    C3DPoint c;
    CrossProduct3D(c, a, b);
    return C3DPoint(c.x, c.y, c.z);
}

C3DPoint Scaled(const C3DPoint& a, double s)
{
    return C3DPoint(a.x * s, a.y * s, a.z * s);
}

// The points where the plane (signed vertex distances d) meets the triangle.
std::vector<C3DPoint> PlaneSection(const C3DTriangle& t, const double d[3])
{
    std::vector<C3DPoint> out;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (d[i] == 0.0)
            out.push_back(C3DPoint::CopyCoordinates(t.vertices[i]));
        // Strictly opposite signs are required, so a vertex on the plane, already added above, is
        // not added again by its edges. Distances 3 and -1 give s = 3 / 4, three quarters of the
        // way from a to b.
        if (d[i] * d[j] < 0.0) {
            const double s = d[i] / (d[i] - d[j]);
            const C3DPoint& a = t.vertices[i];
            const C3DPoint& b = t.vertices[j];
            out.emplace_back(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z));
        }
    }
    return out;
}

// Signed distances of t's vertices from the plane of other (snapped to 0 near
// it); false when all lie on one side or all in the plane.
bool SideDistances(const C3DTriangle& t, const C3DPoint& n, const C3DPoint& origin, double d[3])
{
    int pos = 0, neg = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = Dot3D(n, t.vertices[i] - origin);
        // Snapped to exactly 0.0 because PlaneSection compares with 0.0; a tiny leftover would be
        // taken as a crossing beside the vertex.
        if (std::fabs(d[i]) < kPlaneSnap)
            d[i] = 0.0;
        pos += d[i] > 0.0;
        neg += d[i] < 0.0;
    }
    if (pos == 3 || neg == 3)
        return false;
    return pos + neg > 0;
}

// Dominant axis of a normal: 0 x, 1 y, 2 z.
int DominantAxis(const C3DPoint& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    return ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
}

// Dropping the normal's largest component keeps a planar loop from collapsing into a line, as it
// would when seen edge-on.
void Project(const C3DPoint& p, int axis, double& u, double& v)
{
    if (axis == 0) {
        u = p.y;
        v = p.z;
    } else if (axis == 1) {
        u = p.z;
        v = p.x;
    } else {
        u = p.x;
        v = p.y;
    }
}

// Loop a holds loop b: every point of b and every midpoint of its sides inside or on a.
bool LoopHolds(const C3DPolyline& a, const C3DPolyline& b, const C3DPoint& normal)
{
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        const C3DPoint& p = *b[i];
        const C3DPoint& q = *b[i + 1];
        if (!LoopContainsPoint(a, p, normal))
            return false;
        // Both ends of a side can lie inside a concave loop while the side leaves it, as between
        // the two arms of a U; the midpoint catches such a case.
        if (!LoopContainsPoint(a, C3DPoint((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2), normal))
            return false;
    }
    return true;
}

}  // namespace

C3DBox TriangleBox(const C3DTriangle& t)
{
    const C3DPoint* v = t.vertices;
    C3DBox b;
    b.minX = std::min({v[0].x, v[1].x, v[2].x});
    b.maxX = std::max({v[0].x, v[1].x, v[2].x});
    b.minY = std::min({v[0].y, v[1].y, v[2].y});
    b.maxY = std::max({v[0].y, v[1].y, v[2].y});
    b.minZ = std::min({v[0].z, v[1].z, v[2].z});
    b.maxZ = std::max({v[0].z, v[1].z, v[2].z});
    return b;
}

bool TriangleContainsPoint(const C3DTriangle& t, const C3DPoint& p)
{
    const C3DPoint v0 = t.vertices[2] - t.vertices[0];
    const C3DPoint v1 = t.vertices[1] - t.vertices[0];
    const C3DPoint v2 = p - t.vertices[0];
    const double d00 = Dot3D(v0, v0), d01 = Dot3D(v0, v1), d02 = Dot3D(v0, v2), d11 = Dot3D(v1, v1),
                 d12 = Dot3D(v1, v2);
    // Zero for a triangle without area, which therefore contains no point. For corners (0,0),
    // (1,0), (0,1) and p = (0.25, 0.5), den is 1, u is 0.5 and v is 0.25; their sum 0.75 is below
    // 1, so p is inside.
    const double den = d00 * d11 - d01 * d01;
    if (den == 0.0)
        return false;
    const double u = (d11 * d02 - d01 * d12) / den;
    const double v = (d00 * d12 - d01 * d02) / den;
    return u >= -kOnEdge && v >= -kOnEdge && u + v <= 1.0 + kOnEdge;
}

bool TrianglesAreSame(const C3DTriangle& a, const C3DTriangle& b)
{
    // A cheap test that rules out most pairs before the vertices are matched. The order of the
    // vertices is not compared, so two triangles wound in opposite ways still count as the same.
    if (a.GetCentroid().ManhattanDistance(b.GetCentroid()) >= kSamePoint)
        return false;
    for (const C3DPoint& p : a.vertices) {
        bool found = false;
        for (const C3DPoint& q : b.vertices)
            found = found || p.ManhattanDistance(q) < kSamePoint;
        if (!found)
            return false;
    }
    return true;
}

bool TriangleCovers(const C3DTriangle& outer, const C3DTriangle& inner)
{
    for (const C3DPoint& p : inner.vertices)
        if (!TriangleContainsPoint(outer, p) || FindEdgeThrough(outer, p, p) >= 0)
            return false;
    return true;
}

// The lowest matching edge wins: when a and b are both at vertex 1, edges 0 and 1 fit and 0 is
// returned. Passing one point twice, as TriangleCovers does, asks whether it lies on the border at
// all.
int32_t FindEdgeThrough(const C3DTriangle& t, const C3DPoint& a, const C3DPoint& b)
{
    for (int32_t e = 0; e < 3; ++e) {
        const C3DPoint& s = t.vertices[e];
        const C3DPoint& f = t.vertices[(e + 1) % 3];
        if (IsPointOnSegment3DTol(a, s, f, kOnEdge) && IsPointOnSegment3DTol(b, s, f, kOnEdge))
            return e;
    }
    return -1;
}

std::optional<std::pair<C3DPoint, C3DPoint>> TriangleTriangleSegment(const C3DTriangle& p, const C3DTriangle& q)
{
    const C3DPoint np = p.GetNormal();
    const C3DPoint nq = q.GetNormal();
    double dp[3], dq[3];
    // Each triangle must reach the plane of the other, or they cannot meet. This also turns away
    // coplanar pairs, whose distances are all zero.
    if (!SideDistances(p, nq, q.vertices[0], dp) || !SideDistances(q, np, p.vertices[0], dq))
        return std::nullopt;
    const C3DPoint line = Cross(np, nq);
    // Nearly parallel planes have no usable common line.
    if (Length3D(line) < kSamePoint)
        return std::nullopt;
    const std::vector<C3DPoint> sp = PlaneSection(p, dp);
    const std::vector<C3DPoint> sq = PlaneSection(q, dq);
    if (sp.empty() || sq.empty())
        return std::nullopt;
    // The two sections lie on the line of the two planes: overlap their ranges along it.
    const auto range = [&line](const std::vector<C3DPoint>& s, const C3DPoint*& lo, const C3DPoint*& hi) {
        lo = hi = &s[0];
        for (const C3DPoint& x : s) {
            if (Dot3D(line, x) < Dot3D(line, *lo))
                lo = &x;
            if (Dot3D(line, x) > Dot3D(line, *hi))
                hi = &x;
        }
    };
    const C3DPoint *loP, *hiP, *loQ, *hiQ;
    range(sp, loP, hiP);
    range(sq, loQ, hiQ);
    // The overlap runs from the later start to the earlier end: 0..4 and 3..9 give 3..4, while
    // 0..2 and 3..9 give 3 and 2, a negative length, so no segment. line is not normalized, so
    // these products serve only for ordering and the length is measured between the points.
    const C3DPoint* lo = Dot3D(line, *loP) >= Dot3D(line, *loQ) ? loP : loQ;
    const C3DPoint* hi = Dot3D(line, *hiP) <= Dot3D(line, *hiQ) ? hiP : hiQ;
    if (Dot3D(line, *hi) - Dot3D(line, *lo) < 0.0 || lo->ManhattanDistance(*hi) < kSamePoint)
        return std::nullopt;
    // The points are returned as copies, since lo and hi point into the local sections.
    return std::make_pair(*lo, *hi);
}

namespace {

enum class RayHit { Miss, Hit, Grazing };

// A hit within the barycentric margin of an edge or a vertex grazes: the
// neighbour across that edge may count the same crossing again.
RayHit RayMeetsTriangle(const C3DTriangle& t, const C3DPoint& origin, const C3DPoint& direction)
{
    // Solves for the point where the ray meets the triangle's plane, as corner 0 plus u times e1
    // plus v times e2, leaving at the first value out of range.
    const C3DPoint e1 = t.vertices[1] - t.vertices[0];
    const C3DPoint e2 = t.vertices[2] - t.vertices[0];
    const C3DPoint pv = Cross(direction, e2);
    const double det = Dot3D(e1, pv);
    if (std::fabs(det) < kRayParallel)
        return RayHit::Miss;
    const double inv = 1.0 / det;
    const C3DPoint tv = origin - t.vertices[0];
    const double u = Dot3D(tv, pv) * inv;
    if (u < -kOnEdge || u > 1.0 + kOnEdge)
        return RayHit::Miss;
    const C3DPoint qv = Cross(tv, e1);
    const double v = Dot3D(direction, qv) * inv;
    if (v < -kOnEdge || u + v > 1.0 + kOnEdge)
        return RayHit::Miss;
    // This is the distance along the ray, and a negative one lies behind the origin. An origin on
    // the triangle itself gives 0 and counts as a hit.
    if (Dot3D(e2, qv) * inv < 0.0)
        return RayHit::Miss;
    if (u < kOnEdge || v < kOnEdge || u + v > 1.0 - kOnEdge)
        return RayHit::Grazing;
    return RayHit::Hit;
}

// Turns of a ray that grazed an edge: tried in order until one meets only faces.
constexpr int kRayRetries = 4;
const C3DPoint kRayTurn(0.0137, -0.0291, 0.0213);

}  // namespace

bool RayHitsTriangle(const C3DTriangle& t, const C3DPoint& origin, const C3DPoint& direction)
{
    return RayMeetsTriangle(t, origin, direction) != RayHit::Miss;
}

bool IsPointInsideSolid(const CStlSolid& solid, const C3DBox& solidBox, const CMeshBoxTree* tree, const C3DPoint& p)
{
    if (!solidBox.ContainsPoint(p))
        return false;
    const auto triangles = solid.triangles.Triangles();
    int inside = 0;
    int cast = 0;
    std::vector<int32_t> candidates;
    // Each direction gives one vote. If the first two disagree, the third decides.
    for (const C3DPoint& main : kRays) {
        // Two rays that agree decide the vote of three.
        if (cast == 2 && (inside == 0 || inside == 2))
            break;
        ++cast;
        // A ray through an edge counts both its triangles; such a ray is cast
        // again a little turned, and only when every turn grazes its first count stands.
        int firstHits = -1;
        int hits = 0;
        for (int attempt = 0; attempt <= kRayRetries; ++attempt) {
            C3DPoint d = main;
            if (attempt > 0) {
                // Each turn starts from the main direction, not from the turn before, so attempt 2
                // adds twice kRayTurn.
                d = C3DPoint(main.x + attempt * kRayTurn.x, main.y + attempt * kRayTurn.y,
                             main.z + attempt * kRayTurn.z);
                Normalize3D(d);
            }
            hits = 0;
            bool grazing = false;
            const auto count = [&](const C3DTriangle& t) {
                const RayHit h = RayMeetsTriangle(t, p, d);
                hits += h != RayHit::Miss;
                grazing = grazing || h == RayHit::Grazing;
            };
            if (tree) {
                // The candidates are used as positions in triangles, so the tree must have been
                // built over this solid's triangles in their present order.
                tree->QueryRay(p, d, kOnEdge, candidates);
                for (int32_t i : candidates)
                    count(triangles[static_cast<std::size_t>(i)]);
            } else {
                for (const C3DTriangle& t : triangles)
                    count(t);
            }
            if (firstHits < 0)
                firstHits = hits;
            if (!grazing)
                break;
            // Every attempt grazed, so none is better than another and the unturned ray's count is
            // used.
            if (attempt == kRayRetries)
                hits = firstHits;
        }
        // An odd number of crossings means the ray started inside.
        inside += hits % 2;
    }
    return inside >= 2;
}

// Tries every triangle for each ray, so for many points against one solid the overload taking a
// tree is the one to use.
bool IsPointInsideSolid(CStlSolid& solid, const C3DPoint& p)
{
    return IsPointInsideSolid(solid, solid.GetExtents(), nullptr, p);
}

void ThinDuplicatePoints(C3DPointArray& points)
{
    bool removed = true;
    // Stops at two points even if they coincide, so a caller that needs a real segment must still
    // check its length.
    while (points.size() > 2 && removed) {
        removed = false;
        // A removal shifts the later positions, so both loops end and the search starts again from
        // the first point.
        for (std::size_t i = 0; i < points.size() && !removed; ++i)
            for (std::size_t j = i + 1; j < points.size() && !removed; ++j)
                if (points[i]->ManhattanDistance(*points[j]) < kSamePoint) {
                    points.RemovePointAt(static_cast<int32_t>(j));
                    removed = true;
                }
    }
}

bool LoopContainsPoint(const C3DPolyline& loop, const C3DPoint& p, const C3DPoint& normal)
{
    const int axis = DominantAxis(normal);
    double px, py;
    Project(p, axis, px, py);
    bool inside = false;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        const C3DPoint& a = *loop[i];
        const C3DPoint& b = *loop[i + 1];
        // Checked first because the crossing count below can fall either way for a point on the
        // border.
        if (IsPointOnSegment3DTol(p, a, b, kOnEdge))
            return true;
        double ax, ay, bx, by;
        Project(a, axis, ax, ay);
        Project(b, axis, bx, by);
        // A corner level with p is counted by only one of two sides passing through it: at height
        // 2, the side from 0 to 2 does not count and the side from 2 to 4 does. Level sides never
        // pass the first test, so by - ay is not zero when it divides.
        if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay))
            inside = !inside;
    }
    return inside;
}

void ExtractLoneLoops(C3DPolylineList& loops, C3DPolylineList& lone, const C3DPoint& normal)
{
    const std::size_t n = loops.size();
    std::vector<double> area(n);
    for (std::size_t i = 0; i < n; ++i)
        area[i] = loops[i]->GetAbsArea();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&area](std::size_t a, std::size_t b) { return area[a] > area[b]; });
    // The margin keeps rounding from making one of two equal loops the larger, so two copies of a
    // loop do not hold each other.
    const auto larger = [&area](std::size_t a, std::size_t b) {
        return area[a] > area[b] + 1e-9 * std::max(area[a], 1.0);
    };
    std::vector<bool> isLone(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        bool alone = true;
        for (std::size_t j = 0; j < n && alone; ++j) {
            if (j == i)
                continue;
            if (larger(j, i) && LoopHolds(*loops[j], *loops[i], normal))
                alone = false;
            else if (larger(i, j) && LoopHolds(*loops[i], *loops[j], normal))
                alone = false;
        }
        isLone[i] = alone;
    }
    // The loops are moved out first so that both lists can be filled in area order while isLone
    // still refers to the old positions. With areas 100, a hole of 10 in it and a separate 5, lone
    // gets the 5 and loops ends as 100, 10.
    std::vector<std::unique_ptr<C3DPolyline>> taken(n);
    for (std::size_t i = 0; i < n; ++i)
        taken[i] = std::move(loops[i]);
    loops.clear();
    for (std::size_t i : order)
        if (isLone[i])
            lone.push_back(std::move(taken[i]));
    for (std::size_t i : order)
        if (!isLone[i])
            loops.push_back(std::move(taken[i]));
}

void RemoveLoopsFacingAway(C3DPolylineList& loops, const C3DPoint& normal)
{
    // Runs backwards so that a removal does not shift the loops still to be visited.
    for (int32_t i = loops.GetSize() - 1; i >= 0; --i) {
        const std::optional<C3DPoint> n = loops[static_cast<std::size_t>(i)]->GetNormal();
        // A loop with no normal is removed too, while one at a right angle to the given normal
        // stays.
        if (!n || Dot3D(*n, normal) < 0.0)
            loops.RemoveAt(i);
    }
}
