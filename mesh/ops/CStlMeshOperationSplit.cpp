// The cut of one solid by an axis-aligned plane, keeping one side, with the
// cut border capped and optionally lengthened by a wall across the plane.

#include "mesh/C3DEdgeMap.h"
#include "mesh/CPolygonTessellator.h"
#include "mesh/CStlSolid.h"
#include "mesh/ops/CStlMeshOperation.h"

#include "core/geometry/3d/Segment3D.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace mesh_ops_tol;

// Side 0 keeps what lies at or below c, any other side what lies above it. The three entry points
// differ only in the type they pass on, from which Axis() picks the coordinate to compare.
bool CStlMeshOperation::SplitAtZ(CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close,
                                 double extension)
{
    return RunSplit(MeshOperationType::SplitZ, solid, c, results, side, close, extension);
}

bool CStlMeshOperation::SplitAtY(CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close,
                                 double extension)
{
    return RunSplit(MeshOperationType::SplitY, solid, c, results, side, close, extension);
}

bool CStlMeshOperation::SplitAtX(CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close,
                                 double extension)
{
    return RunSplit(MeshOperationType::SplitX, solid, c, results, side, close, extension);
}

int CStlMeshOperation::Axis() const
{
    return m_type == MeshOperationType::SplitZ ? 2 : (m_type == MeshOperationType::SplitY ? 1 : 0);
}

double CStlMeshOperation::AxisValue(const C3DPoint& p) const
{
    const int axis = Axis();
    return axis == 2 ? p.z : (axis == 1 ? p.y : p.x);
}

// The plane itself belongs to side 0: a piece whose centroid is exactly at m_c is kept by that
// side only, so cutting the same solid once for each side gives no piece twice.
bool CStlMeshOperation::OnKeptSide(double k) const
{
    return m_side == 0 ? k <= m_c : k > m_c;
}

bool CStlMeshOperation::RunSplit(MeshOperationType type, CStlSolid& solid, double c, CStlSolidArray& results,
                                 int32_t side, bool close, double extension)
{
    const std::size_t entry = results.size();
    m_a = &solid;
    m_b = nullptr;
    m_c = c;
    m_results = &results;
    m_side = side;
    m_close = close;
    m_single = true;
    m_type = type;
    m_extend = extension > kSamePoint;
    m_extension = C3DPoint();
    // With side 0 and an extension of 5 the offset is +5 along the axis; with side 1 it is -5.
    if (m_extend) {
        // The wall grows from the plane away from the kept part.
        const double d = side != 0 ? -extension : extension;
        (Axis() == 2 ? m_extension.z : (Axis() == 1 ? m_extension.y : m_extension.x)) = d;
    }
    if (solid.triangles.empty())
        return false;
    // The first step that fails ends the chain. KeepSide reads the pieces that PrepareSplit leaves
    // in workingA, and BuildResult runs only once kept is filled.
    return RunSteps(results, entry, [this] { return PrepareSplit() && KeepSide() && BuildResult(); });
}

bool CStlMeshOperation::PrepareSplit()
{
    workingA.clear();
    workingB.clear();
    kept.ReleaseAll();
    if (m_a->triangles.empty())
        return false;
    // The rounding changes the caller's solid itself, not a copy, so what it has cached from the
    // old coordinates is dropped.
    if (roundInputs) {
        m_a->triangles.RoundCoordinates(inputDecimals);
        m_a->InvalidateCache();
    }
    workingA.reserve(m_a->triangles.size());
    for (const C3DTriangle& t : m_a->triangles.Triangles())
        workingA.push_back(std::make_unique<CStlCutTriangle>(t.vertices[0], t.vertices[1], t.vertices[2]));
    return CutByPlane() && Retriangulate(workingA);
}

bool CStlMeshOperation::CutByPlane()
{
    m_crossings = 0;
    const int axis = Axis();
    C3DPoint origin, normal;
    (axis == 2 ? origin.z : (axis == 1 ? origin.y : origin.x)) = m_c;
    (axis == 2 ? normal.z : (axis == 1 ? normal.y : normal.x)) = 1.0;
    for (const auto& tp : workingA) {
        CStlCutTriangle& t = *tp;
        const double a0 = AxisValue(t.vertices[0]), a1 = AxisValue(t.vertices[1]), a2 = AxisValue(t.vertices[2]);
        if (std::min({a0, a1, a2}) > m_c || std::max({a0, a1, a2}) < m_c)
            continue;
        C3DPointArray points;
        for (int e = 0; e < 3; ++e)
            IntersectEdgePlane3D(t.vertices[e], t.vertices[(e + 1) % 3], origin, normal, points);
        ThinDuplicatePoints3D(points);
        // A vertex on the plane belongs to two edges and may be met twice, so the points are
        // counted only after thinning. Heights 0, 0 and 5 cut at 2 give two points, one on each
        // rising edge; any count but two adds no segment.
        if (points.size() == 2) {
            t.AddCutSegment(*points[0], *points[1], true);
            ++m_crossings;
        }
    }
    return true;
}

bool CStlMeshOperation::KeepSide()
{
    // The centroid can stand for the whole piece because the triangles have been split along the
    // plane: heights 2, 2 and 5 at a cut of 2 average 3, which is above. An uncut triangle
    // crossing the plane would land whole on one side.
    for (const auto& t : workingA) {
        if (t->HasCoincidentVertices())
            continue;
        if (OnKeptSide(AxisValue(t->GetCentroid())))
            kept.AddTriangle(t->vertices[0], t->vertices[1], t->vertices[2]);
    }
    kept.extents.Reset();
    workingA.clear();
    if (m_close || m_extend)
        return CloseCut();
    return true;
}

namespace {

// A border edge in the direction its kept triangle runs it. It holds points of its own, so it
// outlives the edge map and the growth of kept.
struct OpenEdge {
    C3DPoint start;
    C3DPoint end;
};

bool Same(const C3DPoint& a, const C3DPoint& b)
{
    return a.ManhattanDistance(b) < kSamePoint;
}

// Chains the open edges into closed loops; loops that do not close are dropped.
void ChainLoops(std::vector<OpenEdge>& edges, C3DPolylineList& loops)
{
    for (std::size_t k = 0; k < edges.size(); ++k) {
        C3DPolyline* loop = loops.AddNewPolyline();
        // Taken backwards: the loop runs against the kept triangles' edges.
        loop->AddPointCopy(edges[k].end);
        loop->AddPointCopy(edges[k].start);
        edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(k));
        bool closed = false;
        bool grown = true;
        while (grown && !closed) {
            grown = false;
            // One edge is taken per scan, then the scan starts afresh because an end of the loop
            // has moved. Edges A-B, B-C and C-A begin as B, A, then become C, B, A and at last A,
            // C, B, A: three sides give four points, the first repeated at the end.
            for (std::size_t j = 0; j < edges.size(); ++j) {
                const C3DPoint first = *loop->front();
                const C3DPoint last = *loop->back();
                const OpenEdge& e = edges[j];
                if (Same(e.start, first))
                    loop->InsertPointCopy(0, e.end);
                else if (Same(e.start, last))
                    loop->AddPointCopy(e.end);
                else if (Same(e.end, first))
                    loop->InsertPointCopy(0, e.start);
                else if (Same(e.end, last))
                    loop->AddPointCopy(e.start);
                else
                    continue;
                edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(j));
                grown = true;
                closed = Same(*loop->front(), *loop->back());
                break;
            }
        }
        if (!closed)
            loops.RemoveLast();
        else
            loop->InvalidateCache();
    }
}

}  // namespace

bool CStlMeshOperation::CloseCut()
{
    C3DEdgeMap map;
    map.Build(kept, 0);
    std::vector<OpenEdge> edges;
    for (const C3DEdgeEntry& e : map.Entries()) {
        // Just one triangle on an edge means the surface is open there.
        if (!e.first || e.second || e.further > 0)
            continue;
        const C3DPoint& s = e.first->vertices[e.firstEdge];
        const C3DPoint& f = e.first->vertices[(e.firstEdge + 1) % 3];
        // Both ends must lie on the plane, so holes the solid has elsewhere are not capped.
        if (std::fabs(AxisValue(s) - m_c) <= kSamePoint && std::fabs(AxisValue(f) - m_c) <= kSamePoint)
            edges.push_back({C3DPoint::CopyCoordinates(s), C3DPoint::CopyCoordinates(f)});
    }
    map.Clear();
    if (edges.empty())
        return true;
    C3DPolylineList loops;
    ChainLoops(edges, loops);
    C3DTriangleArray added;
    if (m_extend) {
        const C3DPoint& d = m_extension;
        for (const auto& loop : loops) {
            // The loop repeats its first point, so this visits every side. Each side gives two
            // triangles sharing the diagonal from q to p + d; the first runs p to q, against the
            // kept triangle's edge, which keeps the winding consistent.
            for (std::size_t j = 0; j + 1 < loop->size(); ++j) {
                const C3DPoint& p = *(*loop)[j];
                const C3DPoint& q = *(*loop)[j + 1];
                added.AddTriangle(p, q, p + d);
                added.AddTriangle(q + d, p + d, q);
            }
            // The cap belongs at the far end of the wall, so the loop is moved there, but only
            // after the wall has been built from its old place.
            if (m_close) {
                for (const auto& p : *loop) {
                    p->x += d.x;
                    p->y += d.y;
                    p->z += d.z;
                }
                loop->InvalidateCache();
            }
        }
    }
    if (m_close) {
        // The cap faces away from the kept part.
        C3DPoint outward;
        (Axis() == 2 ? outward.z : (Axis() == 1 ? outward.y : outward.x)) = m_side == 0 ? 1.0 : -1.0;
        CPolygonTessellator tessellator;
        const auto addCap = [&added, &outward](const C3DTriangleArray& triangles) {
            for (const C3DTriangle& t : triangles.Triangles()) {
                // Swapping two vertices turns the triangle round, so the cap's facing does not
                // depend on which way the loop or the tessellator ran.
                if (Dot3D(t.GetNormal(), outward) < 0.0)
                    added.AddTriangle(t.vertices[0], t.vertices[2], t.vertices[1]);
                else
                    added.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
            }
        };
        const auto capOne = [&](C3DPolyline& loop, bool force) {
            // Four points are a triangle with its first point repeated, which needs no
            // tessellation.
            if (loop.size() == 4) {
                C3DTriangleArray one;
                one.AddTriangle(*loop[0], *loop[1], *loop[2]);
                addCap(one);
                return;
            }
            // The tessellator is shared by the loops; results left from the one before would be
            // added again.
            tessellator.FreeResults();
            tessellator.Tessellate(loop, nullptr, force);
            addCap(tessellator.triangles);
        };
        if (loops.size() == 1) {
            capOne(*loops[0], true);
        } else if (loops.size() > 1) {
            C3DPolylineList lone;
            loops.ExtractLoneContours(lone);
            for (const auto& loop : lone)
                capOne(*loop, false);
            if (!loops.empty()) {
                TessellateContours(tessellator, loops, nullptr);
                addCap(tessellator.triangles);
            }
        }
    }
    // Two separate openings leave this false. When no edge is open on the plane, the early return
    // above leaves the flag as it was.
    m_single = loops.size() == 1;
    for (const C3DTriangle& t : added.Triangles())
        kept.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
    kept.extents.Reset();
    return true;
}
