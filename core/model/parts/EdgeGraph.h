#pragma once
// Planar edge graph: straight segments poured in as vertices and edges, merged
// into nodes, split where they touch or cross, pruned of dangling chains, and
// then walked by the sharpest left turn to find the loops that bound the face
// around an inner point (the boundary of a region picked by the user).
//
// The graph sets the path library's base tolerance to 1e-6 while it exists and
// gives the previous tolerances back when it is freed. Long passes poll a
// cancel flag that the caller raises (the user pressed Escape); a cancelled
// build or extraction reports so, and the caller drops the graph.

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathTolerance.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct CEdgeGraphEdge;
struct CEdgeGraphInputEdge;

struct CEdgeGraphVertex {
    int32_t id = 0;
    int32_t inputEdgeId = -1;
    CEdgeGraphInputEdge* inputEdge = nullptr;
    int32_t nodeId = -1;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct CEdgeGraphInputEdge {
    int32_t id = 0;
    int32_t graphEdgeId = -1;
    int32_t firstVertexId = -1;
    int32_t secondVertexId = -1;
    CEdgeGraphVertex* firstVertex = nullptr;
    CEdgeGraphVertex* secondVertex = nullptr;
};

struct CEdgeGraphNode {
    int32_t id = 0;
    int32_t removed = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::vector<CEdgeGraphVertex*> vertices;
    // A loop edge whose two ends are this node stands here twice.
    std::vector<CEdgeGraphEdge*> edges;

    int LiveDegree() const;
};

struct CEdgeGraphSplit {
    CEdgeGraphNode* node = nullptr;
    double x = 0.0;
    double y = 0.0;
    double param = 0.0;
};

struct CEdgeGraphEdge {
    int32_t id = 0;
    int32_t removed = 0;
    int32_t used = 0;
    std::vector<CEdgeGraphInputEdge*> inputEdges;
    int32_t firstNodeId = -1;
    int32_t secondNodeId = -1;
    CEdgeGraphNode* firstNode = nullptr;
    CEdgeGraphNode* secondNode = nullptr;
    // Line from the first node's point (t = 0) to the second's (t = 1).
    PathObjPtr path;
    std::vector<CEdgeGraphSplit> splits;

    bool IsLive() const { return removed == 0 && used == 0; }
};

// One step of a loop: an edge walked from its first node to its second
// (forward) or back.
struct CEdgeGraphHalfEdge {
    CEdgeGraphEdge* edge = nullptr;
    int32_t forward = 1;

    CEdgeGraphNode* FromNode() const { return forward ? edge->firstNode : edge->secondNode; }
    CEdgeGraphNode* ToNode() const { return forward ? edge->secondNode : edge->firstNode; }
};

using CEdgeGraphLoop = std::vector<CEdgeGraphHalfEdge>;
// The loops around one inner point, in the order found: the nearest boundary
// first. The half-edges point into the graph, which must outlive them.
struct CEdgeGraphLoops {
    std::vector<CEdgeGraphLoop> loops;
};

enum class EdgeGraphStatus { Built, Cancelled };

class CEdgeGraph {
public:
    CEdgeGraph();
    ~CEdgeGraph();
    CEdgeGraph(const CEdgeGraph&) = delete;
    CEdgeGraph& operator=(const CEdgeGraph&) = delete;

    // Polled by the long passes; null: never cancelled.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

    CEdgeGraphVertex* AddVertex(double x, double y, double z);
    // Ids that name no vertex of this graph leave that end null.
    CEdgeGraphInputEdge* AddEdge(int32_t firstVertexId, int32_t secondVertexId);

    // Merge distance tol. Cancelled: the graph is incomplete and must be dropped.
    EdgeGraphStatus Build(double tol);
    // The loops around (x, y); nullopt when cancelled (the marks are cleared,
    // so the graph can still be asked again).
    std::optional<CEdgeGraphLoops> ExtractLoops(double x, double y);

    const std::vector<std::unique_ptr<CEdgeGraphVertex>>& Vertices() const { return m_vertices; }
    const std::vector<std::unique_ptr<CEdgeGraphInputEdge>>& InputEdges() const { return m_inputEdges; }
    const std::vector<std::unique_ptr<CEdgeGraphNode>>& Nodes() const { return m_nodes; }
    const std::vector<std::unique_ptr<CEdgeGraphEdge>>& Edges() const { return m_edges; }

    // The build steps, in the order Build runs them.
    void MergeVertices(double tol);
    bool GroupEdges();
    void SplitAtNodes(double tol);
    void SplitAtCrossings(double tol);
    void PruneDangling();

private:
    bool Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
    CEdgeGraphEdge* NewEdge(CEdgeGraphNode* a, CEdgeGraphNode* b);
    CEdgeGraphNode* NewNode(double x, double y, double z);
    void SplitEdge(CEdgeGraphEdge& e);
    void RemoveDeletedEdges();
    void ClearUsedMarks();
    CEdgeGraphEdge* FindStartEdge(double px, double py, int32_t& forward) const;
    CEdgeGraphLoop TraceLoop(CEdgeGraphEdge* start, int32_t forward);
    void MarkSeparatedEdges(double px, double py, const CEdgeGraphLoop& loop);

    std::vector<std::unique_ptr<CEdgeGraphVertex>> m_vertices;
    std::vector<std::unique_ptr<CEdgeGraphInputEdge>> m_inputEdges;
    std::vector<std::unique_ptr<CEdgeGraphNode>> m_nodes;
    std::vector<std::unique_ptr<CEdgeGraphEdge>> m_edges;
    const std::atomic<bool>* m_cancel = nullptr;
    // The tolerances in force before the graph was made.
    PathToleranceScope m_savedTolerances;
};

// A new empty graph (the base tolerance becomes 1e-6), or null when memory runs out.
std::unique_ptr<CEdgeGraph> CreateEdgeGraph();
// Frees the graph and gives back the tolerances that were in force when it
// was made. Null is accepted.
void FreeEdgeGraph(std::unique_ptr<CEdgeGraph>& graph);
