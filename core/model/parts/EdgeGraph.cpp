/*
 * Turns loose vertices and edges into a graph of straight edges that meet only at nodes, then
 * walks that graph to find the loops seen from a point. Build fuses near vertices into nodes,
 * folds duplicate edges together, cuts edges where nodes or other edges touch them and drops free
 * ends, in that order, since each stage relies on the one before. ExtractLoops runs afterwards: it
 * picks the edge facing the point, traces a loop from it, sets aside what the loop hides and
 * repeats. The graph owns its objects through unique_ptr vectors, and the rest are raw pointers
 * into them. The used mark on edges is shared scratch state, so a stage that sets it clears it
 * when done.
 */
#include "core/model/parts/EdgeGraph.h"

#include "core/geometry/path/curve/PathBuild.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <unordered_map>

namespace {
// The base tolerance of the path library while a graph exists.
constexpr double kGraphBaseTolerance = 1e-6;
// A uniform grid aims at about this many cells per indexed item.
constexpr double kCellsPerItem = 1.0;

// The counters are shared by all graphs in the process, so ids in one graph may start anywhere and
// may have gaps. They are not indexes into the vectors.
std::atomic<int32_t> g_vertexIds{0};
std::atomic<int32_t> g_inputEdgeIds{0};
std::atomic<int32_t> g_nodeIds{0};
std::atomic<int32_t> g_edgeIds{0};

struct Vec {
    double x;
    double y;
};

// Ignores z and reads both end nodes, so it must not be called on a pruned edge, whose node
// pointers are null.
Vec Dir(const CEdgeGraphEdge& e)
{
    return {e.secondNode->x - e.firstNode->x, e.secondNode->y - e.firstNode->y};
}

// A zero-length vector stays zero instead of dividing by zero. TurnAngle then gives 0 for it, and
// TraceLoop never picks that angle.
Vec Normalised(Vec v)
{
    const double l = std::hypot(v.x, v.y);
    return l > 0.0 ? Vec{v.x / l, v.y / l} : Vec{0.0, 0.0};
}

// Crossing of segments p0-p1 and q0-q1 as parameters along each; false for
// parallel segments (overlaps are found through the nodes lying on edges).
bool SegmentCrossing(Vec p0, Vec p1, Vec q0, Vec q1, double& t, double& u)
{
    const Vec d{p1.x - p0.x, p1.y - p0.y};
    const Vec e{q1.x - q0.x, q1.y - q0.y};
    const double den = d.x * e.y - d.y * e.x;
    const double scale = std::hypot(d.x, d.y) * std::hypot(e.x, e.y);
    // den / scale is the sine of the angle between the segments, so the test does not depend on
    // their lengths. Written with a negation, it also rejects NaN.
    if (!(std::fabs(den) > path_tol_fine() * scale) || scale == 0.0)
        return false;
    // Solves p0 + t*d = q0 + u*e by crossing both sides with e and then d. For (0,0)-(4,0) and
    // (1,-1)-(1,3), den is 16 and w is (1,-1), so t = 4/16 and u = 4/16, which is the point (1,0).
    // Neither value is limited to 0..1 here; callers do that.
    const Vec w{q0.x - p0.x, q0.y - p0.y};
    t = (w.x * e.y - w.y * e.x) / den;
    u = (w.x * d.y - w.y * d.x) / den;
    return true;
}

// Accepts a hit slightly past either end. The loop code uses this, while the splitting passes want
// the opposite, a hit strictly inside.
bool WithinRange(double t, double bt)
{
    return t >= -bt && t <= 1.0 + bt;
}

// Buckets of item indexes over a uniform grid of square cells.
class CellGrid {
public:
    CellGrid(double xmin, double ymin, double xmax, double ymax, double cell, std::size_t items)
        : m_x0(xmin), m_y0(ymin), m_cell(cell)
    {
        // A flat or single-point extent still gets one cell of width, so the grid has at least one
        // row and column.
        const double w = std::max(xmax - xmin, cell);
        const double h = std::max(ymax - ymin, cell);
        // Never more cells than a few per item: a huge sparse drawing must not exhaust memory.
        const double limit = std::max(1.0, static_cast<double>(items) * 4.0 + 16.0);
        // With 10 items the limit is 56: a 100 by 100 extent at cell 10 would need 11 * 11 = 121,
        // so the cell doubles to 20 and 6 * 6 = 36 passes.
        while ((w / m_cell + 1.0) * (h / m_cell + 1.0) > limit)
            m_cell *= 2.0;
        // The extra column and row hold points lying exactly on the far border, where w / m_cell
        // is a whole number.
        m_nx = static_cast<int>(w / m_cell) + 1;
        m_ny = static_cast<int>(h / m_cell) + 1;
        m_cells.resize(static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny));
    }

    // The item goes into each cell its box touches, so a later query over several cells can return
    // it more than once.
    void Insert(int item, double xmin, double ymin, double xmax, double ymax)
    {
        ForCells(xmin, ymin, xmax, ymax, [&](std::vector<int>& c) { c.push_back(item); });
    }

    template <class F>
    void ForCells(double xmin, double ymin, double xmax, double ymax, F&& f)
    {
        // Boxes reaching outside the grid are clamped to the border cells. Insertion and query
        // clamp alike, so an outlying item is still found.
        const int i0 = Clamp((xmin - m_x0) / m_cell, m_nx);
        const int i1 = Clamp((xmax - m_x0) / m_cell, m_nx);
        const int j0 = Clamp((ymin - m_y0) / m_cell, m_ny);
        const int j1 = Clamp((ymax - m_y0) / m_cell, m_ny);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                f(m_cells[static_cast<std::size_t>(j) * static_cast<std::size_t>(m_nx) + static_cast<std::size_t>(i)]);
    }

private:
    static int Clamp(double v, int n)
    {
        // The negated test sends NaN to cell 0 along with negatives. The upper bound is compared
        // as a double before the cast, because casting an out-of-range value to int is undefined.
        if (!(v > 0.0))
            return 0;
        return v >= n - 1 ? n - 1 : static_cast<int>(v);
    }
    double m_x0;
    double m_y0;
    // May be larger than the size passed in, since the constructor doubles it to stay under the
    // cell limit.
    double m_cell;
    int m_nx = 1;
    int m_ny = 1;
    // Stored row by row: cell (i, j) is at j * m_nx + i.
    std::vector<std::vector<int>> m_cells;
};

// Node look-up by position for the crossing nodes, which arrive one by one.
class PointHash {
public:
    // The cell must be positive and no smaller than the search distance, because ForNear looks
    // just one cell to each side.
    explicit PointHash(double cell) : m_cell(cell) {}
    void Insert(int item, double x, double y) { m_map[Key(Cell(x), Cell(y))].push_back(item); }
    template <class F>
    void ForNear(double x, double y, F&& f) const
    {
        const int64_t cx = Cell(x);
        const int64_t cy = Cell(y);
        // Near points can fall on two sides of a cell border: with cell 1, x = 1.9 is in cell 1
        // and 2.1 in cell 2. Scanning the 3 by 3 block finds both. Hits can be farther away than
        // the wanted distance, so callers measure it themselves.
        for (int64_t j = cy - 1; j <= cy + 1; ++j)
            for (int64_t i = cx - 1; i <= cx + 1; ++i)
                if (auto it = m_map.find(Key(i, j)); it != m_map.end())
                    for (int item : it->second)
                        f(item);
    }

private:
    // floor, not a plain cast: a cast would put -0.5 and 0.5 both in cell 0 and make that cell
    // twice as wide.
    int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / m_cell)); }
    static uint64_t Key(int64_t i, int64_t j)
    {
        // Two cell numbers are folded into 64 bits, so distant cells can share a key and a bucket.
        // That adds candidates but loses none.
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(j);
    }
    double m_cell;
    std::unordered_map<uint64_t, std::vector<int>> m_map;
};

// The side of a cell that puts about one edge in each.
double CellSizeFor(const std::vector<std::unique_ptr<CEdgeGraphEdge>>& edges, double tol)
{
    double total = 0.0;
    std::size_t n = 0;
    for (const auto& e : edges)
        if (!e->removed) {
            const Vec d = Dir(*e);
            // The sum of the box sides is used as the edge length, which avoids a square root and
            // is close enough for sizing cells.
            total += std::fabs(d.x) + std::fabs(d.y);
            ++n;
        }
    const double mean = n ? total / static_cast<double>(n) / kCellsPerItem : tol;
    // The lower bounds keep the cell above zero for the divisions in CellGrid, and wide enough
    // that growing a query by tol adds few cells.
    return std::max({mean, tol * 2.0, 1e-9});
}
}  // namespace

// An edge from a node to itself is listed twice there and counts as 2, so PruneDangling does not
// take it for a free end.
int CEdgeGraphNode::LiveDegree() const
{
    int n = 0;
    for (const CEdgeGraphEdge* e : edges)
        if (e->IsLive())
            ++n;
    return n;
}

CEdgeGraph::CEdgeGraph()
{
    path_tol_set(kGraphBaseTolerance);
}

CEdgeGraph::~CEdgeGraph() = default;

// Returns null when the memory for the graph cannot be had, so the caller must test the result.
std::unique_ptr<CEdgeGraph> CreateEdgeGraph()
{
    return std::unique_ptr<CEdgeGraph>(new (std::nothrow) CEdgeGraph());
}

// Leaves the caller's pointer null. Vertices, nodes and edges obtained from the graph die with it.
void FreeEdgeGraph(std::unique_ptr<CEdgeGraph>& graph)
{
    graph.reset();
}

// The graph keeps ownership. The returned pointer survives later additions, because the vector
// moves the unique_ptr and not the vertex.
CEdgeGraphVertex* CEdgeGraph::AddVertex(double x, double y, double z)
{
    auto v = std::make_unique<CEdgeGraphVertex>();
    v->id = g_vertexIds.fetch_add(1);
    v->x = x;
    v->y = y;
    v->z = z;
    m_vertices.push_back(std::move(v));
    return m_vertices.back().get();
}

// Both vertices must have been added before. An unknown id leaves that end null; the edge is still
// stored, but GroupEdges makes no graph edge from it.
CEdgeGraphInputEdge* CEdgeGraph::AddEdge(int32_t firstVertexId, int32_t secondVertexId)
{
    auto e = std::make_unique<CEdgeGraphInputEdge>();
    e->id = g_inputEdgeIds.fetch_add(1);
    e->firstVertexId = firstVertexId;
    e->secondVertexId = secondVertexId;
    // Ids grow with every vertex made, so the vertex set is sorted by id.
    const auto find = [&](int32_t id) -> CEdgeGraphVertex* {
        auto it = std::lower_bound(m_vertices.begin(), m_vertices.end(), id,
                                   [](const auto& v, int32_t key) { return v->id < key; });
        // lower_bound gives the first id not below the wanted one, which may be a different id,
        // hence the equality check.
        return it != m_vertices.end() && (*it)->id == id ? it->get() : nullptr;
    };
    e->firstVertex = find(firstVertexId);
    e->secondVertex = find(secondVertexId);
    for (CEdgeGraphVertex* v : {e->firstVertex, e->secondVertex})
        if (v) {
            // A vertex remembers just the last edge added to it; an earlier link is overwritten.
            v->inputEdge = e.get();
            v->inputEdgeId = e->id;
        }
    m_inputEdges.push_back(std::move(e));
    return m_inputEdges.back().get();
}

// Nodes are only appended, so the node indexes kept in PointHash and CellGrid stay right while new
// ones are made.
CEdgeGraphNode* CEdgeGraph::NewNode(double x, double y, double z)
{
    auto n = std::make_unique<CEdgeGraphNode>();
    n->id = g_nodeIds.fetch_add(1);
    n->x = x;
    n->y = y;
    n->z = z;
    m_nodes.push_back(std::move(n));
    return m_nodes.back().get();
}

// Does not enter the edge in its nodes' edge lists; GroupEdges and SplitEdge do that themselves. A
// missing end gives id -1 and no path.
CEdgeGraphEdge* CEdgeGraph::NewEdge(CEdgeGraphNode* a, CEdgeGraphNode* b)
{
    auto e = std::make_unique<CEdgeGraphEdge>();
    e->id = g_edgeIds.fetch_add(1);
    e->firstNode = a;
    e->secondNode = b;
    e->firstNodeId = a ? a->id : -1;
    e->secondNodeId = b ? b->id : -1;
    if (a && b)
        e->path.reset(path_line_new({a->x, a->y}, {b->x, b->y}));
    m_edges.push_back(std::move(e));
    return m_edges.back().get();
}

EdgeGraphStatus CEdgeGraph::Build(double tol)
{
    // Nodes come first because edges are keyed by them. Cutting at nodes precedes cutting at
    // crossings, so a T-junction is already an end by then. Pruning is last, since a cut leaves
    // overshooting stubs as edges of their own. A cancelled build leaves the graph half done.
    MergeVertices(tol);
    if (!GroupEdges() || Cancelled())
        return EdgeGraphStatus::Cancelled;
    SplitAtNodes(tol);
    if (Cancelled())
        return EdgeGraphStatus::Cancelled;
    SplitAtCrossings(tol);
    if (Cancelled())
        return EdgeGraphStatus::Cancelled;
    PruneDangling();
    return EdgeGraphStatus::Built;
}

void CEdgeGraph::MergeVertices(double tol)
{
    // Sorted by x, then y: a node takes the first free vertex and every free
    // vertex closer than tol to it in x, y and z.
    std::vector<CEdgeGraphVertex*> order;
    order.reserve(m_vertices.size());
    for (const auto& v : m_vertices)
        order.push_back(v.get());
    std::stable_sort(order.begin(), order.end(), [](const CEdgeGraphVertex* a, const CEdgeGraphVertex* b) {
        return a->x < b->x || (a->x == b->x && a->y < b->y);
    });
    PointHash near(std::max(tol, 1e-12));
    for (std::size_t i = 0; i < order.size(); ++i)
        near.Insert(static_cast<int>(i), order[i]->x, order[i]->y);
    for (std::size_t i = 0; i < order.size(); ++i) {
        CEdgeGraphVertex* seed = order[i];
        if (seed->nodeId != -1)
            continue;
        std::vector<int> run;
        // Distance is measured from the seed and does not chain: with tol 1 and x at 0, 0.6 and
        // 1.2, the first two form a node at 0.3 and the third starts its own. tol must be above
        // zero, because the seed joins its own run only through 0 < tol.
        near.ForNear(seed->x, seed->y, [&](int k) {
            const CEdgeGraphVertex* v = order[static_cast<std::size_t>(k)];
            if (v->nodeId == -1 && std::fabs(v->x - seed->x) < tol && std::fabs(v->y - seed->y) < tol &&
                std::fabs(v->z - seed->z) < tol)
                run.push_back(k);
        });
        // Hits arrive cell by cell; sorting restores the x, y order for the sum and for the node's
        // vertex list.
        std::sort(run.begin(), run.end());
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (int k : run) {
            const CEdgeGraphVertex* v = order[static_cast<std::size_t>(k)];
            sx += v->x;
            sy += v->y;
            sz += v->z;
        }
        const double n = static_cast<double>(run.size());
        CEdgeGraphNode* node = NewNode(sx / n, sy / n, sz / n);
        for (int k : run) {
            CEdgeGraphVertex* v = order[static_cast<std::size_t>(k)];
            v->nodeId = node->id;
            node->vertices.push_back(v);
        }
    }
}

bool CEdgeGraph::GroupEdges()
{
    // Input edges that join the same two nodes, in either direction, become
    // one graph edge; a node's edges are made in the order of its first use.
    const auto nodeOf = [](const CEdgeGraphVertex* v) { return v ? v->nodeId : -1; };
    const auto keyOf = [&](const CEdgeGraphInputEdge& e) {
        const int32_t a = nodeOf(e.firstVertex);
        const int32_t b = nodeOf(e.secondVertex);
        // The smaller id goes in the upper half, so 7 to 3 and 3 to 7 give the same key. The cast
        // to 32 unsigned bits stops a negative id from spreading into the upper half.
        return (static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b))) << 32) |
               static_cast<uint32_t>(std::max(a, b));
    };
    std::unordered_map<int32_t, std::vector<CEdgeGraphInputEdge*>> byNode;
    std::unordered_map<uint64_t, std::vector<CEdgeGraphInputEdge*>> byPair;
    for (const auto& e : m_inputEdges) {
        const int32_t a = nodeOf(e->firstVertex);
        const int32_t b = nodeOf(e->secondVertex);
        if (a != -1)
            byNode[a].push_back(e.get());
        // An edge whose ends merged into one node is listed once under it, not twice.
        if (b != -1 && b != a)
            byNode[b].push_back(e.get());
        if (a != -1 && b != -1)
            byPair[keyOf(*e)].push_back(e.get());
    }
    std::unordered_map<int32_t, CEdgeGraphNode*> nodeById;
    for (const auto& n : m_nodes)
        nodeById[n->id] = n.get();
    for (const auto& node : m_nodes) {
        if (Cancelled())
            return false;
        auto it = byNode.find(node->id);
        if (it == byNode.end())
            continue;
        for (CEdgeGraphInputEdge* first : it->second) {
            // An edge is listed under both its nodes, and a duplicate may already have claimed it;
            // the id test skips it then.
            if (first->graphEdgeId != -1 || nodeOf(first->firstVertex) == -1 || nodeOf(first->secondVertex) == -1)
                continue;
            CEdgeGraphEdge* edge = NewEdge(nodeById[nodeOf(first->firstVertex)], nodeById[nodeOf(first->secondVertex)]);
            // The group includes first itself, which sets the direction of the graph edge; edges
            // running the other way join it unchanged.
            for (CEdgeGraphInputEdge* same : byPair[keyOf(*first)])
                if (same->graphEdgeId == -1) {
                    same->graphEdgeId = edge->id;
                    edge->inputEdges.push_back(same);
                }
        }
    }
    // Done after all edges exist, so each node lists its edges in the order they were made.
    for (const auto& e : m_edges) {
        e->firstNode->edges.push_back(e.get());
        e->secondNode->edges.push_back(e.get());
    }
    return true;
}

void CEdgeGraph::SplitEdge(CEdgeGraphEdge& e)
{
    if (e.splits.empty())
        return;
    // Parameters run from the first node to the second, so sorting puts the cuts in walking order.
    // Cuts at 0.7 (N) and 0.2 (M) on A-B give A-M, M-N and N-B.
    std::stable_sort(e.splits.begin(), e.splits.end(),
                     [](const CEdgeGraphSplit& a, const CEdgeGraphSplit& b) { return a.param < b.param; });
    CEdgeGraphNode* from = e.firstNode;
    const auto piece = [&](CEdgeGraphNode* to) {
        CEdgeGraphEdge* made = NewEdge(from, to);
        made->used = 1;
        from->edges.push_back(made);
        to->edges.push_back(made);
        from = to;
    };
    for (const CEdgeGraphSplit& s : e.splits)
        piece(s.node);
    piece(e.secondNode);
    // Only marked here: the callers still index m_edges, and node lists still point at this edge.
    // RemoveDeletedEdges frees it after the pass.
    e.removed = 1;
}

void CEdgeGraph::RemoveDeletedEdges()
{
    // The node lists must be cleaned first. Erasing from m_edges destroys the edges, and the test
    // above would then read freed memory.
    for (const auto& n : m_nodes)
        std::erase_if(n->edges, [](const CEdgeGraphEdge* e) { return e->removed != 0; });
    std::erase_if(m_edges, [](const auto& e) { return e->removed != 0; });
}

void CEdgeGraph::ClearUsedMarks()
{
    for (const auto& e : m_edges)
        e->used = 0;
}

void CEdgeGraph::SplitAtNodes(double tol)
{
    const double bt = path_tol_base();
    if (m_nodes.empty() || m_edges.empty())
        return;
    double xmin = m_nodes[0]->x, xmax = xmin, ymin = m_nodes[0]->y, ymax = ymin;
    for (const auto& n : m_nodes) {
        xmin = std::min(xmin, n->x);
        xmax = std::max(xmax, n->x);
        ymin = std::min(ymin, n->y);
        ymax = std::max(ymax, n->y);
    }
    CellGrid grid(xmin, ymin, xmax, ymax, CellSizeFor(m_edges, tol), m_nodes.size());
    // A node has no extent and lands in exactly one cell, so the candidates below hold no
    // duplicates.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        grid.Insert(static_cast<int>(i), m_nodes[i]->x, m_nodes[i]->y, m_nodes[i]->x, m_nodes[i]->y);
    // Fixed before the loop, because SplitEdge appends pieces to m_edges. The pieces need no
    // second visit: the whole edge was already tested against the nodes.
    const std::size_t count = m_edges.size();
    std::vector<int> candidates;
    for (std::size_t k = 0; k < count; ++k) {
        // Refers to the edge object and not the vector slot, so it stays valid when SplitEdge
        // makes m_edges grow.
        CEdgeGraphEdge& e = *m_edges[k];
        if (e.used)
            continue;
        const Vec a{e.firstNode->x, e.firstNode->y};
        const Vec d = Dir(e);
        const double len2 = d.x * d.x + d.y * d.y;
        candidates.clear();
        // Grown by tol, since a node that cuts the edge may lie up to that far beside it.
        grid.ForCells(std::min(a.x, a.x + d.x) - tol, std::min(a.y, a.y + d.y) - tol, std::max(a.x, a.x + d.x) + tol,
                      std::max(a.y, a.y + d.y) + tol,
                      [&](std::vector<int>& cell) { candidates.insert(candidates.end(), cell.begin(), cell.end()); });
        std::sort(candidates.begin(), candidates.end());
        for (int c : candidates) {
            CEdgeGraphNode* n = m_nodes[static_cast<std::size_t>(c)].get();
            if (len2 <= 0.0)
                break;
            // Projects the node on the edge. For (0,0)-(10,0) and a node at (4, 0.001), t = 40/100
            // = 0.4 and the foot is (4,0), 0.001 away. With tol 0.01 the edge is cut there, and
            // both pieces run to the node itself, bending slightly.
            const double t = ((n->x - a.x) * d.x + (n->y - a.y) * d.y) / len2;
            // Leaves out the edge's own end nodes, which project to 0 and 1.
            if (!(t > bt && t < 1.0 - bt))
                continue;
            const double fx = a.x + t * d.x;
            const double fy = a.y + t * d.y;
            if (std::hypot(n->x - fx, n->y - fy) < tol)
                e.splits.push_back({n, n->x, n->y, t});
        }
        SplitEdge(e);
        e.used = 1;
    }
    ClearUsedMarks();
    RemoveDeletedEdges();
}

void CEdgeGraph::SplitAtCrossings(double tol)
{
    const double bt = path_tol_base();
    ClearUsedMarks();
    const std::size_t count = m_edges.size();
    if (count < 2)
        return;
    double xmin = m_edges[0]->firstNode->x, xmax = xmin, ymin = m_edges[0]->firstNode->y, ymax = ymin;
    for (const auto& e : m_edges)
        for (const CEdgeGraphNode* n : {e->firstNode, e->secondNode}) {
            xmin = std::min(xmin, n->x);
            xmax = std::max(xmax, n->x);
            ymin = std::min(ymin, n->y);
            ymax = std::max(ymax, n->y);
        }
    CellGrid grid(xmin, ymin, xmax, ymax, CellSizeFor(m_edges, tol), count);
    const auto boxOf = [](const CEdgeGraphEdge& e, double grow, auto&& f) {
        f(std::min(e.firstNode->x, e.secondNode->x) - grow, std::min(e.firstNode->y, e.secondNode->y) - grow,
          std::max(e.firstNode->x, e.secondNode->x) + grow, std::max(e.firstNode->y, e.secondNode->y) + grow);
    };
    for (std::size_t k = 0; k < count; ++k)
        boxOf(*m_edges[k], 0.0,
              [&](double x0, double y0, double x1, double y1) { grid.Insert(static_cast<int>(k), x0, y0, x1, y1); });
    // Holds the last k that met each edge; count matches no k. This drops repeats from several
    // cells without resetting the array for each edge.
    std::vector<std::size_t> seen(count, count);
    std::vector<int> candidates;
    for (std::size_t k = 0; k < count; ++k) {
        if (k % 1024 == 0 && Cancelled())
            return;
        CEdgeGraphEdge& e = *m_edges[k];
        if (e.used)
            continue;
        candidates.clear();
        boxOf(e, path_tol_point(), [&](double x0, double y0, double x1, double y1) {
            grid.ForCells(x0, y0, x1, y1, [&](std::vector<int>& cell) {
                // Taking only later edges tests each pair once, and a hit is then recorded on both
                // edges.
                for (int c : cell)
                    if (static_cast<std::size_t>(c) > k && seen[static_cast<std::size_t>(c)] != k) {
                        seen[static_cast<std::size_t>(c)] = k;
                        candidates.push_back(c);
                    }
            });
        });
        std::sort(candidates.begin(), candidates.end());
        const Vec p0{e.firstNode->x, e.firstNode->y};
        const Vec p1{e.secondNode->x, e.secondNode->y};
        for (int c : candidates) {
            CEdgeGraphEdge& f = *m_edges[static_cast<std::size_t>(c)];
            double t = 0.0, u = 0.0;
            if (!SegmentCrossing(p0, p1, {f.firstNode->x, f.firstNode->y}, {f.secondNode->x, f.secondNode->y}, t, u))
                continue;
            // Both pieces must be real: a crossing at an end of either is a node already.
            if (!(t > bt && t < 1.0 - bt) || !(u > bt && u < 1.0 - bt))
                continue;
            const double x = p0.x + t * (p1.x - p0.x);
            const double y = p0.y + t * (p1.y - p0.y);
            // The node is filled in later. Both edges get the same x and y, so they end up sharing
            // one node. Nothing is cut yet, because the remaining pairs still need the whole
            // edges.
            e.splits.push_back({nullptr, x, y, t});
            f.splits.push_back({nullptr, x, y, u});
        }
    }
    // Crossing points become nodes, shared with an existing node within tol.
    PointHash near(std::max(tol, 1e-12));
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        near.Insert(static_cast<int>(i), m_nodes[i]->x, m_nodes[i]->y);
    for (std::size_t k = 0; k < count; ++k)
        for (CEdgeGraphSplit& s : m_edges[k]->splits) {
            int best = -1;
            near.ForNear(s.x, s.y, [&](int i) {
                const CEdgeGraphNode* n = m_nodes[static_cast<std::size_t>(i)].get();
                // z is not compared. On several matches the lowest index wins, so nodes from the
                // merged vertices go before those made for crossings.
                if (std::fabs(n->x - s.x) < tol && std::fabs(n->y - s.y) < tol && (best < 0 || i < best))
                    best = i;
            });
            if (best >= 0) {
                s.node = m_nodes[static_cast<std::size_t>(best)].get();
            } else {
                s.node = NewNode(s.x, s.y, 0.0);
                // Entered at once, so the other edge of the same crossing finds this node instead
                // of making a second one.
                near.Insert(static_cast<int>(m_nodes.size() - 1), s.x, s.y);
            }
        }
    for (std::size_t k = 0; k < count; ++k) {
        SplitEdge(*m_edges[k]);
        m_edges[k]->used = 1;
    }
    ClearUsedMarks();
    RemoveDeletedEdges();
}

void CEdgeGraph::PruneDangling()
{
    // Follows each free end inwards until a node with other than one live edge. With A-B-C hanging
    // on a ring at C, A-B goes, then B-C, and C stops the walk with its two ring edges. An edge
    // joining two rings stays, as neither end is free.
    for (const auto& start : m_nodes) {
        if (start->removed || start->LiveDegree() != 1)
            continue;
        CEdgeGraphNode* p = start.get();
        for (;;) {
            CEdgeGraphEdge* e = nullptr;
            for (CEdgeGraphEdge* c : p->edges)
                if (c->IsLive()) {
                    e = c;
                    break;
                }
            if (!e)
                break;
            CEdgeGraphNode* q = e->firstNode == p ? e->secondNode : e->firstNode;
            std::erase(e->firstNode->edges, e);
            std::erase(e->secondNode->edges, e);
            // Pruned edges stay in m_edges with null ends, so later code must test IsLive before
            // reading their nodes.
            e->firstNode = e->secondNode = nullptr;
            e->firstNodeId = e->secondNodeId = 0;
            e->removed = 1;
            p->removed = 1;
            if (!q || q->LiveDegree() != 1)
                break;
            p = q;
        }
    }
}

// --- loops --------------------------------------------------------------------------------------

namespace {
// Aiming at the middle makes a ray end within one edge, not at a node that several edges share.
Vec Mid(const CEdgeGraphEdge& e)
{
    return {(e.firstNode->x + e.secondNode->x) / 2.0, (e.firstNode->y + e.secondNode->y) / 2.0};
}

// Counter-clockwise angle from b to the leaving direction, in [0, 2 pi).
double TurnAngle(Vec b, Vec leave, double bt)
{
    const double cross = b.x * leave.y - b.y * leave.x;
    const double dot = b.x * leave.x + b.y * leave.y;
    const double pt = path_tol_point();
    // Both inputs are unit vectors, so cross and dot are the sine and cosine. Near-axis cases
    // return exact quarter turns, free of rounding noise.
    const bool dotZero = std::fabs(dot) <= pt;
    const bool crossZero = std::fabs(cross) <= pt;
    if (dotZero && crossZero)
        return 0.0;
    if (dotZero)
        return cross > 0.0 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    if (crossZero)
        return dot > 0.0 ? 0.0 : std::numbers::pi;
    double a = std::atan2(cross, dot);
    // atan2 gives negative angles for clockwise turns; a full turn brings them into range. The
    // small allowance leaves a value just below zero as it is.
    if (a < -bt)
        a += 2.0 * std::numbers::pi;
    return a;
}
}  // namespace

CEdgeGraphEdge* CEdgeGraph::FindStartEdge(double px, double py, int32_t& forward) const
{
    const double bt = path_tol_base();
    // The first live edge only supplies a target: the probe runs from the point to its middle, and
    // whichever edge it crosses nearest the point replaces it. Null means no live edge remains.
    CEdgeGraphEdge* best = nullptr;
    for (const auto& e : m_edges)
        if (e->IsLive()) {
            best = e.get();
            break;
        }
    if (!best)
        return nullptr;
    const Vec p{px, py};
    const Vec m = Mid(*best);
    double bestT = 1.0;
    const double margin = path_tol_point();
    for (const auto& e : m_edges) {
        if (!e->IsLive() || e.get() == best)
            continue;
        // Edges clear of the probe's box cannot cross it.
        const Vec d = Dir(*e);
        // Matches the slack WithinRange allows past the edge's ends, so the quick box test does
        // not discard an edge the exact test would accept.
        const double grow = margin + bt * (std::fabs(d.x) + std::fabs(d.y));
        if (std::max(e->firstNode->x, e->secondNode->x) + grow < std::min(p.x, m.x) ||
            std::min(e->firstNode->x, e->secondNode->x) - grow > std::max(p.x, m.x) ||
            std::max(e->firstNode->y, e->secondNode->y) + grow < std::min(p.y, m.y) ||
            std::min(e->firstNode->y, e->secondNode->y) - grow > std::max(p.y, m.y))
            continue;
        double t = 0.0, u = 0.0;
        if (SegmentCrossing(p, m, {e->firstNode->x, e->firstNode->y}, {e->secondNode->x, e->secondNode->y}, t, u) &&
            WithinRange(t, bt) && WithinRange(u, bt) && t < bestT) {
            bestT = t;
            best = e.get();
        }
    }
    const Vec d = Normalised({m.x - p.x, m.y - p.y});
    const Vec u = Normalised(Dir(*best));
    // Picks the direction that keeps the point on the left. From (0,0) to an edge at (1,0)
    // pointing up, the cross product is 1, so the edge is walked forward.
    forward = d.x * u.y - d.y * u.x > 0.0 ? 1 : 0;
    return best;
}

CEdgeGraphLoop CEdgeGraph::TraceLoop(CEdgeGraphEdge* start, int32_t forward)
{
    const double bt = path_tol_base();
    CEdgeGraphLoop loop;
    start->used = 1;
    loop.push_back({start, forward});
    const CEdgeGraphNode* startNode = loop.front().FromNode();
    for (;;) {
        const CEdgeGraphHalfEdge& cur = loop.back();
        const CEdgeGraphNode* at = cur.ToNode();
        Vec walk = Normalised(Dir(*cur.edge));
        if (!cur.forward)
            walk = {-walk.x, -walk.y};
        // Points back the way we came, and the largest counter-clockwise angle from it is the
        // sharpest left turn. Arriving eastwards, south measures 90 degrees, east 180 and north
        // 270, so north wins. Turning left at each node keeps the loop tight around the area on
        // its left.
        const Vec b{-walk.x, -walk.y};
        CEdgeGraphHalfEdge next{};
        double bestAngle = 0.0;
        for (CEdgeGraphEdge* e : at->edges) {
            if (e == cur.edge || !e->IsLive())
                continue;
            const int32_t fwd = e->firstNode == at ? 1 : 0;
            Vec leave = Normalised(Dir(*e));
            if (!fwd)
                leave = {-leave.x, -leave.y};
            const double a = TurnAngle(b, leave, bt);
            // Strictly greater than 0, so an edge folding straight back is not taken; on a tie the
            // earlier edge in the list stays.
            if (a > bestAngle) {
                bestAngle = a;
                next = {e, fwd};
            }
        }
        // With nowhere to go the walk stops, and the chain is returned without reaching its start
        // node.
        if (!next.edge)
            break;
        next.edge->used = 1;
        loop.push_back(next);
        if (next.ToNode() == startNode)
            break;
    }
    return loop;
}

// Casts a ray from the point to the middle of each live edge and counts how often it crosses the
// loop. With the point inside, an edge outside gives 1 and is marked used, while an edge of an
// inner island gives 0 and stays for the next loop.
void CEdgeGraph::MarkSeparatedEdges(double px, double py, const CEdgeGraphLoop& loop)
{
    const double bt = path_tol_base();
    const double margin = path_tol_point();
    const Vec p{px, py};
    struct Piece {
        Vec a, b;
        double xmin, ymin, xmax, ymax;
        bool forward;
    };
    std::vector<Piece> pieces;
    pieces.reserve(loop.size());
    double xmin = px, xmax = px, ymin = py, ymax = py;
    for (const CEdgeGraphHalfEdge& h : loop) {
        const Vec a{h.edge->firstNode->x, h.edge->firstNode->y};
        const Vec b{h.edge->secondNode->x, h.edge->secondNode->y};
        // The crossing test allows the base tolerance along the piece beyond its ends.
        const double grow = margin + bt * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y));
        pieces.push_back({a, b, std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
                          std::max(a.y, b.y) + grow, h.forward != 0});
        xmin = std::min({xmin, a.x, b.x});
        xmax = std::max({xmax, a.x, b.x});
        ymin = std::min({ymin, a.y, b.y});
        ymax = std::max({ymax, a.y, b.y});
    }
    for (const auto& e : m_edges) {
        if (!e->IsLive())
            continue;
        const Vec m = Mid(*e);
        const double rx0 = std::min(px, m.x), rx1 = std::max(px, m.x);
        const double ry0 = std::min(py, m.y), ry1 = std::max(py, m.y);
        // A ray that stays clear of the loop's box crosses it nowhere.
        if (rx1 < xmin || rx0 > xmax || ry1 < ymin || ry0 > ymax)
            continue;
        int crossings = 0;
        for (const Piece& piece : pieces) {
            if (piece.xmax < rx0 || piece.xmin > rx1 || piece.ymax < ry0 || piece.ymin > ry1)
                continue;
            double t = 0.0, u = 0.0;
            if (!SegmentCrossing(p, m, piece.a, piece.b, t, u) || !WithinRange(t, bt) || !WithinRange(u, bt))
                continue;
            ++crossings;
            // A crossing through a node is counted on the half-edge that leaves it.
            if (piece.forward ? u > 1.0 - bt : u < bt)
                --crossings;
        }
        if (crossings % 2 != 0)
            e->used = 1;
    }
}

// Returns nullopt only when cancelled; a graph without live edges gives an empty result. The loops
// point at edges the graph owns, so they must not outlive it.
std::optional<CEdgeGraphLoops> CEdgeGraph::ExtractLoops(double x, double y)
{
    CEdgeGraphLoops result;
    for (;;) {
        int32_t forward = 1;
        CEdgeGraphEdge* start = FindStartEdge(x, y, forward);
        if (!start)
            break;
        CEdgeGraphLoop loop = TraceLoop(start, forward);
        if (Cancelled()) {
            ClearUsedMarks();
            return std::nullopt;
        }
        MarkSeparatedEdges(x, y, loop);
        result.loops.push_back(std::move(loop));
    }
    // Tracing and hiding both left used marks. Clearing them lets the same graph be asked again
    // about another point.
    ClearUsedMarks();
    return result;
}
