// Entities into the planar edge graph as straight edges.

#include "core/model/CCurve.h"
#include "core/model/CQVKCurves.h"
#include "core/model/ContourPieces.h"
#include "core/model/EdgeGraph.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"
#include "platform/base/Cancellation.h"

#include <vector>

bool CCurve::AddPathEdges(CEdgeGraph& graph, const PathObj* p)
{
    PathObj* main = GetPath(1);
    // The first vertex comes from the curve's main path when it has one, even if p is a flattened
    // copy; the vertices after it come from p.
    PathPoint first{};
    if (!p || !(main ? path_first_point(main, &first) : path_first_point(p, &first)))
        return true;
    const std::vector<PathVertex> v = PolylineVertexList(p);
    CEdgeGraphVertex* start = graph.AddVertex(first.x, first.y, 0.0);
    CEdgeGraphVertex* current = start;
    // The vertices (0,0), (4,0), (4,3), (0,0) give three edges, and the last returns to the start
    // vertex instead of adding another. That match is exact, without a tolerance.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        // False means cancelled. Edges added up to then stay in the graph.
        if (EscapeToken().IsCancelled())
            return false;
        if (v[i].bulge != 0.0)
            continue;
        const PathVertex& e = v[i + 1];
        // The closing vertex of a closed chain is its first one.
        CEdgeGraphVertex* next =
            (i + 2 == v.size() && e.x == start->x && e.y == start->y) ? start : graph.AddVertex(e.x, e.y, 0.0);
        if (current && next)
            graph.AddEdge(current->id, next->id);
        current = next;
    }
    return true;
}

bool CCurve::AddToEdgeGraph(CEdgeGraph& graph, bool& approximated)
{
    using namespace CurveKind;
    approximated = false;
    // Kinds not listed, and curves without the needed path or ends, add nothing and still return
    // true, so that a collection carries on with its next curve.
    switch (kind) {
    case Line: {
        CPoint2D s, e;
        if (!GetEndPoint(0, s) || !GetEndPoint(1, e))
            return true;
        CEdgeGraphVertex* a = graph.AddVertex(s.x, s.y, 0.0);
        CEdgeGraphVertex* b = graph.AddVertex(e.x, e.y, 0.0);
        if (a && b)
            graph.AddEdge(a->id, b->id);
        return true;
    }
    case Polyline:
        // A polyline with an arc in it goes on to the flattening below.
        if (HasOnlyStraightSegments(*this))
            return AddPathEdges(graph, GetPath(1));
        [[fallthrough]];
    case Arc:
    case Circle: {
        PathObj* main = GetPath(1);
        if (!main)
            return true;
        PathObjPtr poly(PathToPolylinePath(main, ModelLengthTolerance()));
        approximated = true;
        return AddPathEdges(graph, poly.get());
    }
    case Spline:
    case Ellipse:
    case EllipticalArc:
    case SmartShape: {
        PathObj* drawn = GetPath(0);
        approximated = true;
        // A path that is a polyline already goes in as it is; approximated is set either way. A
        // null path is accepted by AddPathEdges, which then adds nothing.
        if (drawn && drawn->kind != PATH_POLYLINE) {
            PathObjPtr poly(PathToPolylinePath(drawn, ModelLengthTolerance()));
            return AddPathEdges(graph, poly.get());
        }
        return AddPathEdges(graph, drawn);
    }
    default: return true;
    }
}

bool CQVKCurves::AddToEdgeGraph(CEdgeGraph& graph, bool& approximated)
{
    approximated = false;
    for (CCurve* c : m_curves) {
        if (c->IsErased())
            continue;
        if (EscapeToken().IsCancelled())
            return false;
        // Each call resets the flag it is given, so every curve gets its own, which is then merged
        // into the total. The merge comes before the cancel test, so a cancelled run still reports
        // it.
        bool one = false;
        const bool done = c->AddToEdgeGraph(graph, one);
        approximated = approximated || one;
        if (!done)
            return false;
    }
    return true;
}
