// Entities into the planar edge graph as straight edges.

#include "core/model/entities/CCurve.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/parts/EdgeGraph.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/parts/KindPartsOps.h"
#include "platform/base/Cancellation.h"

#include <vector>

// Feeds p's straight segments to the graph as a chain of edges, the first vertex coming from the
// stored path 1 when there is one and from p otherwise. A null p, or a path without a first point,
// adds nothing and still counts as success; false means cancelled.
bool CCurve::AddPathEdges(CEdgeGraph& graph, const PathObj* p)
{
    PathObj* main = GetPath(1);
    PathPoint first{};
    if (!p || !(main ? path_first_point(main, &first) : path_first_point(p, &first)))
        return true;
    const std::vector<PathVertex> v = PolylineVertexList(p);
    CEdgeGraphVertex* start = graph.AddVertex(first.x, first.y, 0.0);
    CEdgeGraphVertex* current = start;
    // The bound i + 1 < size also covers an empty list or a single vertex: no edge is added,
    // though the start vertex is already in the graph.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        if (EscapeToken().IsCancelled())
            return false;
        if (v[i].bulge != 0.0)
            continue;
        // The match with the start must be exact and is tried only on the last vertex. A closed
        // square lists five vertices, so at i = 3 the edge returns to start instead of making a
        // fifth vertex.
        const PathVertex& e = v[i + 1];
        // The closing vertex of a closed chain is its first one.
        CEdgeGraphVertex* next =
            (i + 2 == v.size() && e.x == start->x && e.y == start->y) ? start : graph.AddVertex(e.x, e.y, 0.0);
        if (current && next)
            graph.AddEdge(current->id, next->id);
        // Neighbouring edges share this vertex id.
        current = next;
    }
    return true;
}

// Curved kinds give the edges of the polyline they are drawn with.
bool AddDrawnPathEdges(CCurve& c, CEdgeGraph& graph, bool& approximated)
{
    PathObj* drawn = c.GetPath(0);
    approximated = true;
    // A polyline goes in as it is; a null path also falls through, and AddPathEdges accepts it.
    if (drawn && drawn->kind != PATH_POLYLINE) {
        PathObjPtr poly(PathToPolylinePath(drawn, ModelLengthTolerance()));
        return c.AddPathEdges(graph, poly.get());
    }
    return c.AddPathEdges(graph, drawn);
}

// Arcs (and polylines with arcs) give the edges of their polyline approximation.
bool AddApproximatedEdges(CCurve& c, CEdgeGraph& graph, bool& approximated)
{
    PathObj* main = c.GetPath(1);
    if (!main)
        return true;
    PathObjPtr poly(PathToPolylinePath(main, ModelLengthTolerance()));
    approximated = true;
    return c.AddPathEdges(graph, poly.get());
}

// Clearing the flag first matters because the default operations object never writes to it.
bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated)
{
    approximated = false;
    return GetKindPartsOps(c.kind).AddToEdgeGraph(c, graph, approximated);
}

bool CQVKCurves::AddToEdgeGraph(CEdgeGraph& graph, bool& approximated)
{
    approximated = false;
    for (CCurve* c : m_curves) {
        if (c->IsErased())
            continue;
        if (EscapeToken().IsCancelled())
            return false;
        // Each entity reports into its own flag, since the call resets it; passing approximated
        // directly would lose an earlier true.
        bool one = false;
        const bool done = ::AddToEdgeGraph(*c, graph, one);
        approximated = approximated || one;
        if (!done)
            return false;
    }
    return true;
}
