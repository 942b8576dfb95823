#include "mesh/MeshRepair.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/CPolygonTessellator.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <utility>

namespace {

bool Same(const C3DPoint& a, const C3DPoint& b)
{
    return a.ManhattanDistance(b) < C3DEdgeMap::kSameCorner;
}

// Turns every triangle whose three neighbours all exist and at least two of
// them run their shared edge the same way as it does. True when any turned.
bool TurnTrianglesAgainstTheirNeighbours(C3DTriangleArray& triangles, const C3DEdgeMap& map)
{
    bool turned = false;
    for (C3DTriangle& t : triangles.Triangles()) {
        int32_t neighbours = 0;
        int32_t sameWay = 0;
        for (int32_t k = 0; k < 3; ++k) {
            int32_t edge = -1;
            const C3DTriangle* n = map.OtherTriangle(t.vertices[k], t.vertices[(k + 1) % 3], &t, edge);
            if (!n || edge < 0)
                continue;
            ++neighbours;
            if (Same(t.vertices[k], n->vertices[edge]))
                ++sameWay;
        }
        if (neighbours == 3 && sameWay > 1) {
            std::swap(t.vertices[1], t.vertices[2]);
            t.ResetCaches();
            turned = true;
        }
    }
    return turned;
}

// Joins open edges onto the loop until it closes. Each step takes the first
// remaining edge that attaches to either end of the loop and removes it;
// false (the loop left open) when no edge attaches.
bool TraceLoop(C3DPolyline& loop, C3DPointArray& starts, C3DPointArray& ends)
{
    while (!Same(*loop.back(), *loop.front())) {
        bool attached = false;
        for (int32_t j = 0; j < starts.GetSize() && !attached; ++j) {
            const C3DPoint r = *starts[static_cast<std::size_t>(j)];
            const C3DPoint s = *ends[static_cast<std::size_t>(j)];
            const C3DPoint first = *loop.front();
            const C3DPoint last = *loop.back();
            if (Same(r, first)) {
                loop.InsertPointCopy(0, s);
                attached = true;
            } else if (!Same(r, last)) {
                if (Same(s, first)) {
                    loop.InsertPointCopy(0, r);
                    attached = true;
                } else if (Same(s, last)) {
                    loop.AddPointCopy(r);
                    attached = true;
                }
            } else {
                loop.AddPointCopy(s);
                attached = true;
            }
            if (attached) {
                starts.RemovePointAt(j);
                ends.RemovePointAt(j);
            }
        }
        if (!attached)
            return false;
    }
    return true;
}

// The triangles that fill a closed loop (its first point repeated last).
void FillLoop(C3DPolyline& loop, C3DTriangleArray& added)
{
    if (loop.GetSize() < 4)
        return;
    if (loop.GetSize() == 4) {
        added.AddTriangle(*loop[0], *loop[1], *loop[2]);
        return;
    }
    loop.InvalidateCache();
    CPolygonTessellator tessellator;
    if (tessellator.TessellateGlu(loop, nullptr))
        added.AppendCopies(tessellator.triangles);
}

}  // namespace

CMeshEdgeCheck CheckMeshEdges(const C3DEdgeMap& map)
{
    const C3DEdgeDefects d = map.CountEdgeDefects();
    return {d.open, d.flipped, d.crowded};
}

bool CloseHolesPass(C3DTriangleArray& triangles, C3DEdgeMap& map)
{
    const CMeshEdgeCheck before = CheckMeshEdges(map);
    if (before.Passed())
        return true;
    if (before.flipped != 0) {
        // The map keys edges by their end positions, which turning keeps, but
        // its edge numbers change: it is built again before it is read.
        if (TurnTrianglesAgainstTheirNeighbours(triangles, map) || before.open != 0)
            map.Build(triangles, 0);
    }
    C3DPointArray starts, ends;
    map.CollectOpenEdges(starts, ends);
    // New triangles are appended after the loops: the map points into the array.
    C3DTriangleArray added;
    C3DPolyline loop;
    for (int32_t a = 0; a < starts.GetSize(); ++a) {
        loop.RemoveAllPoints();
        loop.AddPointCopy(*ends[static_cast<std::size_t>(a)]);
        loop.AddPointCopy(*starts[static_cast<std::size_t>(a)]);
        starts.RemovePointAt(a);
        ends.RemovePointAt(a);
        if (TraceLoop(loop, starts, ends))
            FillLoop(loop, added);
    }
    if (!added.empty()) {
        triangles.AppendCopies(added);
        triangles.extents.Reset();
    }
    map.Build(triangles, 0);
    return CheckMeshEdges(map).Passed();
}

bool CloseHoles(C3DTriangleArray& triangles)
{
    // A closed mesh is told without building the map.
    if (C3DEdgeMap::CountEdges(triangles).defects.None())
        return true;
    C3DEdgeMap map;
    map.Build(triangles, 0);
    CMeshEdgeCheck reference = CheckMeshEdges(map);
    if (reference.Passed())
        return true;
    for (;;) {
        // The pass leaves the map built over the changed array.
        CloseHolesPass(triangles, map);
        const CMeshEdgeCheck now = CheckMeshEdges(map);
        if (now.Passed())
            return true;
        if (now.open >= reference.open && now.flipped >= reference.flipped)
            return false;
        reference = now;
    }
}
