// Cutting of the working triangles: the crossings of every near pair of
// triangles of the two solids, and the pieces that replace a cut triangle.

#include "mesh/CPolygonTessellator.h"
#include "mesh/CTriangleBoxTree.h"
#include "mesh/ops/CStlMeshOperation.h"

#include "core/geometry/3d/Segment3D.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace mesh_ops_tol;

namespace {

// Unit vectors this close to parallel (|dot| within it of 1) do not cross.
constexpr double kParallel = 1e-7;

// Works on a copy, so the caller's vector keeps its length.
C3DPoint UnitVector(const C3DPoint& v)
{
    C3DPoint u(v.x, v.y, v.z);
    Normalize3D(u);
    return u;
}

// Records the segment or its end points on the two triangles, following
// which of them holds it on an edge.
void RecordCrossing(CStlCutTriangle& p, CStlCutTriangle& q, C3DPoint r, C3DPoint s)
{
    // An edge counts only if it holds both ends. Where the crossing runs along an edge, that
    // triangle needs no inner cut: the two points are enough for BuildBorder to split the edge
    // there.
    const std::optional<int32_t> ep = p.FindEdgeThrough(r, s);
    const std::optional<int32_t> eq = q.FindEdgeThrough(r, s);
    if (ep && eq) {
        p.AddCutPoint(r);
        p.AddCutPoint(s);
        q.AddCutPoint(r);
        q.AddCutPoint(s);
    } else if (ep) {
        // Along p's edge: q gets it once, running the way p runs that edge.
        if (Dot3D(s - r, p.vertices[(*ep + 1) % 3] - p.vertices[*ep]) < 0.0)
            std::swap(r, s);
        p.AddCutPoint(r);
        p.AddCutPoint(s);
        // One direction is enough: in a closed, consistently turned solid the neighbour across p's
        // edge runs that edge the other way and supplies the reverse segment.
        q.AddCutSegment(r, s, false);
    } else if (eq) {
        if (Dot3D(s - r, q.vertices[(*eq + 1) % 3] - q.vertices[*eq]) < 0.0)
            std::swap(r, s);
        p.AddCutSegment(r, s, false);
        q.AddCutPoint(r);
        q.AddCutPoint(s);
    } else {
        // The crossing passes through the inside of both triangles. Each needs it in both
        // directions, because the faces left and right of the cut each use it as a border edge.
        p.AddCutSegment(r, s, true);
        q.AddCutSegment(r, s, true);
    }
}

}  // namespace

bool CStlMeshOperation::IntersectAllPairs()
{
    m_crossings = 0;
    m_coplanar = 0;
    // Box i belongs to workingB[i]; the indices returned by the tree rely on this match, so
    // workingB must not change during the loop.
    std::vector<C3DBox> boxes(workingB.size());
    for (std::size_t i = 0; i < workingB.size(); ++i)
        workingB[i]->GetExtents(boxes[i]);
    CTriangleBoxTree tree;
    tree.Build(std::move(boxes));
    std::vector<uint32_t> near;
    for (const auto& pp : workingA) {
        CStlCutTriangle& p = *pp;
        // The triangles of B whose boxes overlap p's, in the order of the plain loop.
        tree.FindOverlapping(p.GetExtents(), near);
        for (uint32_t qi : near) {
            CStlCutTriangle& q = *workingB[qi];
            // True means that the planes coincide, even if the triangles lie apart, and the
            // general intersection is then skipped. The pair counts only when a coplanar flag is
            // set. The crossing counter rises as well, so that BuildResult assembles pieces
            // instead of copying whole solids.
            if (IntersectCoplanarPair(p, q)) {
                if (p.coplanar || q.coplanar) {
                    ++m_coplanar;
                    ++m_crossings;
                }
                continue;
            }
            // Two triangles that only touch in one point do not cross: the
            // touch is recorded below, as for a pair that does not meet.
            C3DPoint r, s;
            if (TriangleTriangleIntersection3D(p, q, r, s) && r.ManhattanDistance(s) >= kSamePoint) {
                RecordCrossing(p, q, r, s);
                ++m_crossings;
                continue;
            }
            // A vertex in the other triangle's plane may lie on the surface where the side
            // changes. Marking the triangle touched stops it from spreading its class freely and
            // from being an early seed in CollectKept.
            for (const C3DPoint& v : q.vertices)
                if (p.IsPointInPlane(v)) {
                    q.touched = true;
                    break;
                }
            for (const C3DPoint& v : p.vertices)
                if (q.IsPointInPlane(v)) {
                    p.touched = true;
                    break;
                }
        }
    }
    return true;
}

bool CStlMeshOperation::IntersectCoplanarPair(CStlCutTriangle& p, CStlCutTriangle& q)
{
    const C3DPoint np = p.GetNormal();
    const C3DPoint nq = q.GetNormal();
    // For unit normals a dot product of 1 or -1 means parallel planes, so facing does not matter
    // here. The next test compares the offset along the normal, which separates parallel planes
    // from one common plane.
    if (std::fabs(std::fabs(Dot3D(np, nq)) - 1.0) > kSamePoint)
        return false;
    if (std::fabs(Dot3D(np, p.vertices[0] - q.vertices[0])) > kSamePoint)
        return false;
    // Equal triangles need no cuts. The flag and the normals are enough for ClassifyCoplanar to
    // match them.
    if (p.IsSameAs(q)) {
        p.coplanar = q.coplanar = true;
        p.referenceNormal = np;
        q.referenceNormal = nq;
    } else if (p.Covers(q, true)) {
        p.coplanar = q.coplanar = true;
        // Only the larger triangle is cut, along the three edges of the smaller one. The edges
        // keep their running direction.
        for (int e = 0; e < 3; ++e)
            p.AddCutSegment(q.vertices[e], q.vertices[(e + 1) % 3], false);
    } else if (q.Covers(p, true)) {
        p.coplanar = q.coplanar = true;
        for (int e = 0; e < 3; ++e)
            q.AddCutSegment(p.vertices[e], p.vertices[(e + 1) % 3], false);
    } else {
        // The counts from before the clipping show whether this pair added anything. A single cut
        // point counts too, as it is stored as a segment of zero length.
        const std::size_t countP = p.cutSegments.size();
        const std::size_t countQ = q.cutSegments.size();
        for (int e = 0; e < 3; ++e)
            ClipSegmentToTriangle(p, q.vertices[e], q.vertices[(e + 1) % 3]);
        for (int e = 0; e < 3; ++e)
            ClipSegmentToTriangle(q, p.vertices[e], p.vertices[(e + 1) % 3]);
        if (p.cutSegments.size() > countP)
            p.coplanar = true;
        if (q.cutSegments.size() > countQ)
            q.coplanar = true;
    }
    return true;
}

void CStlMeshOperation::ClipSegmentToTriangle(CStlCutTriangle& t, const C3DPoint& a, const C3DPoint& b)
{
    // A segment along an edge would only repeat the border, so its ends are recorded as points
    // that split that edge.
    if (t.FindEdgeThrough(a, b)) {
        t.AddCutPoint(a);
        t.AddCutPoint(b);
        return;
    }
    if (t.ContainsPoint(a) && t.ContainsPoint(b)) {
        t.AddCutSegment(a, b, false);
        return;
    }
    C3DPointArray points;
    for (int e = 0; e < 3; ++e)
        IntersectEdgeWithSegment(a, b, t.vertices[e], t.vertices[(e + 1) % 3], points);
    ThinDuplicatePoints3D(points);
    // One crossing means that the segment ends inside the triangle or only touches it. At a vertex
    // there is nothing to cut. Otherwise the part from the inner end to the crossing is stored,
    // still running from a towards b.
    if (points.size() == 1) {
        const C3DPoint& x = *points[0];
        for (const C3DPoint& v : t.vertices)
            if (x.ManhattanDistance(v) < kSamePoint)
                return;
        if (t.ContainsPoint(a))
            t.AddCutSegment(a, x, false);
        else
            t.AddCutSegment(x, b, false);
    } else if (points.size() == 2) {
        // The crossing nearer to a comes first, so the piece keeps the direction of the segment.
        // For the triangle (0,0), (4,0), (0,4) and the segment (-1,1) to (5,1), the crossings
        // (3,1) and (0,1) lie 4 and 1 from a, so (0,1) to (3,1) is stored.
        const C3DPoint* first = points[0].get();
        const C3DPoint* second = points[1].get();
        if (second->Distance(a) < first->Distance(a))
            std::swap(first, second);
        t.AddCutSegment(*first, *second, false);
    }
}

void CStlMeshOperation::IntersectEdgeWithSegment(const C3DPoint& a, const C3DPoint& b, const C3DPoint& e0,
                                                 const C3DPoint& e1, C3DPointArray& points)
{
    const C3DPoint d1 = UnitVector(b - a);
    const C3DPoint d2 = UnitVector(e1 - e0);
    // The limit of 1e-7 on the dot product corresponds to an angle of about 0.00045 radians, since
    // 1 - cos is roughly half the squared angle.
    if (std::fabs(std::fabs(Dot3D(d1, d2)) - 1.0) < kParallel)
        return;
    C3DPoint first, second;
    // 1: one crossing short of e1; a crossing at e1 is left to the edge that starts there.
    if (IntersectSegments3D(a, b, e0, e1, first, second) == 1)
        points.AddPoint(first.x, first.y, first.z);
}

bool TessellateContours(CPolygonTessellator& tessellator, C3DPolylineList& contours, const C3DTriangle* reference)
{
    tessellator.FreeResults();
    if (reference && contours.size() == 1 && CPolygonTessellator::IsFanFromReference(*contours[0], *reference))
        return tessellator.Tessellate(*contours[0], reference, false);
    if (reference)
        contours.RemoveFacingAway(reference->GetNormal());
    // Having no contour left after the removal is a success with no triangles, and it must be
    // caught before contours[0] is read.
    if (contours.empty())
        return true;
    C3DPolylineList rest;
    for (std::size_t i = 1; i < contours.size(); ++i)
        rest.AddCopy(*contours[i]);
    tessellator.TessellateGlu(*contours[0], &rest);
    return true;
}

namespace {

// Appends one piece turned to face along the normal of the triangle it was cut from.
void AddPiece(CutTriangleList& pieces, const CStlCutTriangle& from, const C3DPoint& n, const C3DPoint& a,
              const C3DPoint& b, const C3DPoint& c, int32_t group)
{
    auto piece = std::make_unique<CStlCutTriangle>(C3DPoint::CopyCoordinates(a), C3DPoint::CopyCoordinates(b),
                                                   C3DPoint::CopyCoordinates(c));
    // A piece with two equal corners has no area and no usable normal, so it is dropped before its
    // direction is checked.
    if (piece->HasCoincidentVertices())
        return;
    if (Dot3D(piece->GetNormal(), n) < 0.0)
        std::swap(piece->vertices[1], piece->vertices[2]);
    // The piece takes the parent's normal instead of its own, which would be less exact for a
    // sliver. With touched set, its class can spread only inside its group.
    piece->coplanar = from.coplanar;
    piece->touched = true;
    piece->referenceNormal = n;
    piece->pieceGroup = group;
    pieces.push_back(std::move(piece));
}

void AddTessellated(CutTriangleList& pieces, const CStlCutTriangle& from, const C3DPoint& n,
                    const CPolygonTessellator& tessellator, int32_t group)
{
    for (const C3DTriangle& t : tessellator.triangles.Triangles())
        AddPiece(pieces, from, n, t.vertices[0], t.vertices[1], t.vertices[2], group);
}

// The pieces of one cut triangle.
void CutIntoPieces(CStlCutTriangle& t, CutTriangleList& pieces, int32_t& face)
{
    const C3DPoint n = t.GetNormal();
    // The border must be built before the zero segments go: they hold the single cut points, and
    // their start points split the edges.
    t.BuildBorder();
    // Counted before the zero segments are dropped, so a triangle that also has single cut points
    // does not take the short path for one straight cut.
    const std::size_t k = t.cutSegments.size();
    t.DropZeroSegments();
    t.BuildLoopEdges();
    C3DPolylineList loops;
    t.ExtractLoops(loops, true);
    // The first call stops at a loop that would start with a cut edge; this one collects the rest,
    // so m counts loops that begin on a cut.
    const int32_t m = t.ExtractLoops(loops, false);
    const auto at = [](const C3DPolyline& loop, std::size_t i) -> const C3DPoint& { return *loop[i]; };
    if (loops.size() == 2 && k == 2 && m == 0) {
        // One straight cut across the triangle.
        for (const auto& loop : loops) {
            // A loop repeats its first point at the end, so size 4 is a triangle and size 5 a
            // quadrilateral. The latter is split along the diagonal 0-2, and its halves share a
            // face number so that they share a class. A cut that separates one corner yields three
            // pieces.
            if (loop->size() == 4) {
                AddPiece(pieces, t, n, at(*loop, 0), at(*loop, 1), at(*loop, 2), -1);
            } else if (loop->size() == 5) {
                AddPiece(pieces, t, n, at(*loop, 0), at(*loop, 1), at(*loop, 2), face);
                AddPiece(pieces, t, n, at(*loop, 2), at(*loop, 3), at(*loop, 0), face);
                ++face;
            }
        }
        return;
    }
    C3DPolylineList lone;
    const bool several = loops.size() > 1;
    if (several)
        loops.ExtractLoneContours(lone);
    C3DPolylineList& faces = several ? lone : loops;
    CPolygonTessellator tessellator;
    for (const auto& loop : faces) {
        if (loop->size() == 4) {
            AddPiece(pieces, t, n, at(*loop, 0), at(*loop, 1), at(*loop, 2), -1);
        } else {
            tessellator.FreeResults();
            tessellator.Tessellate(*loop, &t, false);
            AddTessellated(pieces, t, n, tessellator, face);
        }
        // Face numbers only have to differ, so a gap after a single triangle does no harm.
        ++face;
    }
    if (several && !loops.empty()) {
        // Nested loops (a hole in the face): together, the inner edges kept.
        TessellateContours(tessellator, loops, &t);
        // Group -1 keeps these pieces from passing a class to each other, so a piece that no uncut
        // neighbour reaches is decided by its own centroid.
        AddTessellated(pieces, t, n, tessellator, -1);
        ++face;
    }
}

}  // namespace

bool CStlMeshOperation::Retriangulate(CutTriangleList& list)
{
    // Starts at 1 because the flood accepts only groups above 0, and runs on through the list so
    // that pieces of different triangles never share a number.
    int32_t face = 1;
    CutTriangleList uncut;
    CutTriangleList pieces;
    uncut.reserve(list.size());
    // A cut triangle leaves the list and its pieces join the end, in the order they are made.
    for (auto& t : list) {
        t->DropPointsOnSegments();
        if (t->coplanar)
            t->referenceNormal = t->GetNormal();
        // Single cut points are stored as segments, so a triangle with points on its border alone
        // is also rebuilt, and those points become vertices that match its neighbours.
        if (t->cutSegments.empty()) {
            uncut.push_back(std::move(t));
            continue;
        }
        CutIntoPieces(*t, pieces, face);
    }
    for (auto& p : pieces)
        uncut.push_back(std::move(p));
    // The assignment destroys the cut triangles still owned by the old list. Uncut triangles keep
    // their objects but may change index, so neighbour maps must be built after this.
    list = std::move(uncut);
    return true;
}
