/*
 * Makes, copies, joins, reverses, measures and frees regions. A region owns a list of chains, a
 * chain owns a list of edges, and an edge owns one path with a direction, where -1 means the path
 * is run backwards. Edges point back to their chain and chains to their region, and these links
 * are set when a list is taken over. A chain caches its box and closed flag; some calls leave the
 * flag to the caller, who then runs path_chain_update_closed. A polyline edge, called a run, can
 * be split into edges or have its area summed segment by segment.
 */
#include "core/geometry/path/region/PathRegion.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Edges come from this one pool, while the other records here come from path_mem_alloc, so an edge
// must go back through path_edge_free and not path_mem_free.
PathPool g_edge_pool{0, 0, nullptr};

// Element destructor of the edge pool: the edge owns its path.
void destroy_edge_block(void* block)
{
    auto* edge = static_cast<PathEdge*>(block);
    path_free(edge->path);
    edge->path = nullptr;
}

// The braces value-initialise the record, so fields a caller does not set start at their defaults.
// The records are released with path_mem_free, which runs no destructor.
template <typename T>
T* alloc_record()
{
    void* block = path_mem_alloc(sizeof(T));
    if (!block)
        return nullptr;
    return new (block) T{};
}

// Takes void* so that it can serve as the item function of path_list_free, like the two below.
void free_distance(void* data)
{
    path_mem_free(data);
}

void free_hit(void* data)
{
    path_mem_free(data);
}

void free_chain(void* data)
{
    path_chain_free(static_cast<PathChain*>(data));
}

PathPoint negated(const PathPoint& v)
{
    return PathPoint{-v.x, -v.y};
}

// Point and derivative of the edge's path at a parameter; the derivative is
// turned to the edge's direction.
bool eval_edge(const PathEdge* edge, const PathParam& param, PathPoint* point, PathPoint* tangent)
{
    if (!path_edge_usable(edge))
        return false;
    // Evaluated into locals first, so a failed evaluation leaves both outputs of the caller
    // untouched.
    PathPoint p{};
    PathPoint d{};
    if (tangent) {
        // One call yields point and derivative together; without a tangent to fill, only the point
        // is evaluated.
        if (!path_eval_tangent(edge->path, param, &p, &d))
            return false;
        *tangent = edge->direction == -1 ? negated(d) : d;
    } else if (!path_point_at_param(edge->path, param, &p)) {
        return false;
    }
    if (point)
        *point = p;
    return true;
}

bool has_edges(const PathChain* chain)
{
    return chain && chain->edges && chain->edges->count > 0;
}

// Box of the chain's first edge path, then grown by the others.
void chain_box_from_edges(PathChain* chain)
{
    // The box starts as a copy of a real one, since merging into a zero box would pull the origin
    // in. When no edge has a path the chain's box is left as it was.
    bool first = true;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (!e || !e->path)
            continue;
        if (first) {
            chain->box = e->path->box;
            first = false;
        } else {
            path_box_merge(&chain->box, e->path->box);
        }
    }
}

bool within_point_tol(const PathPoint& a, const PathPoint& b)
{
    const double pt = path_tol_point();
    // Each axis is tested on its own and a difference equal to the tolerance still passes, so two
    // points may lie up to about 1.41 times the tolerance apart along a diagonal.
    return !(std::fabs(a.x - b.x) > pt) && !(std::fabs(a.y - b.y) > pt);
}

}  // namespace

double path_gap_factor()
{
    return PATH_GAP_FACTOR;
}

// ---------------------------------------------------------------------------
// Construction and ownership
// ---------------------------------------------------------------------------

PathPool* path_edge_pool()
{
    return &g_edge_pool;
}

// On success the edge owns the path and frees it with itself; on null the path is still the
// caller's. The chain is only recorded as a back pointer, the edge is not put in its list.
PathEdge* path_edge_new(PathChain* chain, PathObj* path, int32_t direction)
{
    auto* edge = static_cast<PathEdge*>(path_pool_alloc(&g_edge_pool, sizeof(PathEdge)));
    if (!edge)
        return nullptr;
    edge->chain = chain;
    edge->path = path;
    edge->source = nullptr;
    edge->direction = direction;
    edge->flags = 0;
    edge->convexity = PATH_CORNER_UNKNOWN;
    return edge;
}

// The path is cloned, so the copy can be changed and freed on its own. The copy names the same
// chain as the original but is in no list until the caller adds it.
PathEdge* path_edge_copy(const PathEdge* edge)
{
    if (!edge || !edge->path)
        return nullptr;
    PathObj* path = path_clone(edge->path);
    if (!path)
        return nullptr;
    PathEdge* copy = path_edge_new(edge->chain, path, edge->direction);
    if (!copy) {
        // No edge took the clone over, so it has to be freed here.
        path_free(path);
        return nullptr;
    }
    // Keeps the root of a series of copies: if B is copied from A and C from B, both B and C have
    // A as source, so B can be freed without leaving C pointing at it.
    copy->source = edge->source ? edge->source : const_cast<PathEdge*>(edge);
    copy->flags = edge->flags;
    copy->convexity = edge->convexity;
    return copy;
}

// Start and end are given in the edge's direction, and either may be null to keep that end. Null
// is returned when the piece left is too short.
PathEdge* path_edge_copy_range(const PathEdge* edge, const PathParam* start, const PathParam* end)
{
    PathEdge* copy = path_edge_copy(edge);
    if (!copy)
        return nullptr;
    path_edge_set_range(copy, start, end);
    // Measured on the path, whose start lies below its end whichever way the edge runs. The
    // negated test also turns away a length that is not a number.
    if (!(copy->path->end.t - copy->path->start.t > path_tol_base())) {
        path_edge_free(copy);
        return nullptr;
    }
    return copy;
}

// Frees the path with the edge through destroy_edge_block. The edge is not taken out of any list,
// so the caller must drop the node that held it.
void path_edge_free(PathEdge* edge)
{
    path_pool_release(&g_edge_pool, edge, destroy_edge_block);
}

// The chain takes the list and its edges over; on null they are still the caller's. The region is
// only a back pointer, the chain is not added to its list.
PathChain* path_chain_new(PathRegion* region, PathList* edges)
{
    auto* chain = alloc_record<PathChain>();
    if (!chain)
        return nullptr;
    chain->region = region;
    chain->edges = edges;
    chain->hits = nullptr;
    chain->origin = nullptr;
    // Stays a zero box for a chain without edges, because the box is written only when an edge
    // with a path is found.
    chain->box = PathBox{0.0, 0.0, 0.0, 0.0};
    chain->closed = 0;
    chain->flags = 0;
    path_chain_take_edges(chain, edges);
    return chain;
}

// Points the edges at this chain and works out box and closed afresh. A list the chain held before
// is replaced without being freed, so the caller must have dealt with it.
void path_chain_take_edges(PathChain* chain, PathList* edges)
{
    chain->edges = edges;
    for (PathNode* n = path_list_first(edges); n; n = n->next) {
        if (auto* e = static_cast<PathEdge*>(n->data))
            e->chain = chain;
    }
    chain_box_from_edges(chain);
    // False means either open or ends that could not be evaluated. In the second case the flag was
    // not written, so it is cleared here to keep an old value from lasting.
    if (!path_chain_update_closed(chain))
        chain->closed = 0;
}

// Must run after the edge is in the list, as the count tells whether it is the only one.
void path_chain_edge_linked(PathChain* chain, PathEdge* edge)
{
    if (edge->path) {
        // As the only edge it sets the box outright: whatever the box held before, the zero box or
        // that of edges since removed, must not be merged in.
        if (chain->edges->count == 1)
            chain->box = edge->path->box;
        else
            path_box_merge(&chain->box, edge->path->box);
    }
    edge->chain = chain;
}

namespace {

// The chain's edge list, made when it has none yet; false when it cannot be.
bool has_edge_list(PathChain* chain)
{
    if (!chain->edges)
        chain->edges = path_list_new();
    return chain->edges != nullptr;
}

// The edge inserted and the box grown; closed is left to the caller.
bool push_edge(PathChain* chain, PathEdge* edge, bool at_front)
{
    if (!has_edge_list(chain) || !path_list_push(chain->edges, edge, at_front))
        return false;
    path_chain_edge_linked(chain, edge);
    return true;
}

// On success the path belongs to the new edge; on null it is still the caller's. Working out
// closed evaluates both chain ends, so it is left out when the caller adds many paths and does it
// once at the end.
PathEdge* push_path(PathChain* chain, PathObj* path, int32_t direction, int32_t convexity, bool at_back,
                    bool update_closed)
{
    if (!chain || !path)
        return nullptr;
    PathEdge* edge = path_edge_new(chain, path, direction);
    if (!edge)
        return nullptr;
    edge->convexity = convexity;
    // The flag turns over here: this function asks for the back, the list push for the front.
    if (!push_edge(chain, edge, !at_back)) {
        edge->path = nullptr;  // the path stays with the caller
        path_edge_free(edge);
        return nullptr;
    }
    if (update_closed)
        path_chain_update_closed(chain);
    return edge;
}

}  // namespace

// On false the edge was not linked and stays with the caller.
bool path_chain_add_edge(PathChain* chain, PathEdge* edge, bool at_front)
{
    if (!chain || !edge)
        return false;
    if (!push_edge(chain, edge, at_front))
        return false;
    path_chain_update_closed(chain);
    return true;
}

// Unlike path_chain_add_edge this leaves the closed flag stale, so the caller must run
// path_chain_update_closed after the last push.
bool path_chain_push_edge(PathChain* chain, PathEdge* edge, bool at_front)
{
    return chain && edge && push_edge(chain, edge, at_front);
}

PathEdge* path_chain_add_path(PathChain* chain, PathObj* path, int32_t direction, int32_t convexity, bool at_back)
{
    return push_path(chain, path, direction, convexity, at_back, true);
}

PathEdge* path_chain_push_path(PathChain* chain, PathObj* path, int32_t direction, bool at_back)
{
    return push_path(chain, path, direction, PATH_CORNER_UNKNOWN, at_back, false);
}

// Turns a list node holding a bare path into one holding an edge, reusing the node. The edge is
// made before the move, so when it cannot be made the path is still in its old list. Closed is not
// updated.
PathEdge* path_chain_take_node(PathChain* chain, PathList* from, PathNode* node, int32_t direction, bool at_back)
{
    if (!chain || !from || !node || !node->data || !has_edge_list(chain))
        return nullptr;
    PathEdge* edge = path_edge_new(chain, static_cast<PathObj*>(node->data), direction);
    if (!edge)
        return nullptr;
    // The node moves first because path_chain_edge_linked reads the count of the list it arrives
    // in.
    path_list_move_node_to(from, node, chain->edges, !at_back);
    node->data = edge;
    path_chain_edge_linked(chain, edge);
    return edge;
}

// Frees the edges with their paths, the hits and the record. A region that still lists the chain
// is not told, so the caller must remove it there.
void path_chain_free(PathChain* chain)
{
    if (!chain)
        return;
    if (chain->edges)
        path_list_free(chain->edges, path_edge_free);
    chain->edges = nullptr;
    path_chain_clear_hits(chain);
    path_mem_free(chain);
}

// Takes the chain list over and points each chain at the new region; on null the list is still the
// caller's.
PathRegion* path_region_new(PathList* chains)
{
    auto* region = alloc_record<PathRegion>();
    if (!region)
        return nullptr;
    region->chains = chains;
    region->origin = nullptr;
    region->tag = 0;
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        if (auto* c = static_cast<PathChain*>(n->data))
            c->region = region;
    }
    return region;
}

// On failure only the list made here is deleted, with no item function, so the chain itself stays
// with the caller.
PathRegion* path_region_of_chain(PathChain* chain)
{
    PathList* list = path_list_new();
    if (!list)
        return nullptr;
    if (!path_list_append(list, chain)) {
        path_list_delete(list);
        return nullptr;
    }
    PathRegion* region = path_region_new(list);
    if (!region) {
        path_list_delete(list);
        return nullptr;
    }
    return region;
}

// Copies every chain whole, or returns null with nothing left allocated; a null entry in the
// source list also ends the copy that way.
PathRegion* path_region_copy(const PathRegion* region)
{
    if (!region)
        return nullptr;
    PathList* chains = path_list_new();
    if (!chains)
        return nullptr;
    for (PathNode* n = path_list_first(region->chains); n; n = n->next) {
        PathChain* copy = path_chain_copy(static_cast<const PathChain*>(n->data), nullptr, nullptr);
        if (!copy || !path_list_append(chains, copy)) {
            // The copy is either null, which path_chain_free accepts, or did not get into the
            // list, so freeing the list would miss it.
            path_chain_free(copy);
            path_list_free(chains, free_chain);
            return nullptr;
        }
    }
    PathRegion* out = path_region_new(chains);
    if (!out) {
        path_list_free(chains, free_chain);
        return nullptr;
    }
    out->tag = region->tag;
    // Holds the chain list of the region first copied, not the region itself, and a copy of a copy
    // passes the same list on.
    out->origin = region->origin ? region->origin : region->chains;
    return out;
}

void path_region_free(PathRegion* region)
{
    if (!region)
        return;
    path_list_free(region->chains, free_chain);
    region->chains = nullptr;
    path_mem_free(region);
}

OffsetSpec* path_offset_spec_new()
{
    auto* options = alloc_record<OffsetSpec>();
    if (!options)
        return nullptr;
    options->distances = nullptr;
    options->corner_mode = 0;
    return options;
}

// With null options a new spec is made, so the caller must keep the returned pointer. Null comes
// back only when that allocation fails.
OffsetSpec* path_offset_spec_set_mode(OffsetSpec* options, int32_t mode)
{
    if (!options)
        options = path_offset_spec_new();
    if (options)
        options->corner_mode = mode;
    return options;
}

void path_offset_spec_free(OffsetSpec* options)
{
    if (!options)
        return;
    path_list_free(options->distances, free_distance);
    path_mem_free(options);
}

// An entry is addressed by a key or by a point. The key is stored as a bare pointer and is not
// owned.
EdgeDistance* path_edge_distance_new(const void* key, const PathPoint* point, double distance)
{
    auto* entry = alloc_record<EdgeDistance>();
    if (!entry)
        return nullptr;
    entry->key = key;
    entry->point = PathPoint{0.0, 0.0};
    // The key wins: given both, the point stays (0, 0), and the point is kept only when there is
    // no key.
    if (!key && point)
        entry->point = *point;
    entry->distance = distance;
    return entry;
}

EdgeDistance* path_edge_distance_add(PathList* list, const void* key, const PathPoint* point, double distance)
{
    if (!list)
        return nullptr;
    EdgeDistance* entry = path_edge_distance_new(key, point, distance);
    if (!entry)
        return nullptr;
    // The entry did not reach the list, so nobody else would free it.
    if (!path_list_append(list, entry)) {
        path_mem_free(entry);
        return nullptr;
    }
    return entry;
}

// The hit refers to the edge without owning it, and it belongs to no chain until the caller puts
// it in a hit list.
EdgeHit* path_edge_hit_new(PathEdge* edge, const PathParam& param, const PathPoint& point, int32_t flags)
{
    auto* hit = alloc_record<EdgeHit>();
    if (!hit)
        return nullptr;
    hit->point = point;
    hit->partner = nullptr;
    hit->edge = edge;
    hit->param = param;
    hit->flags = flags;
    hit->mark = -1;
    hit->order_memo.order = 0;  // none read: the rest is read only under an order
    return hit;
}

void path_edge_hit_free(EdgeHit* hit)
{
    path_mem_free(hit);
}

// ---------------------------------------------------------------------------
// Edge queries
// ---------------------------------------------------------------------------

bool path_edge_start_param(const PathEdge* edge, PathParam* param)
{
    if (!edge || !edge->path)
        return false;
    // A reversed edge starts where its path ends: with a path over 0 to 1 and direction -1 the
    // start is 1 and the end 0. A null param makes the call a mere test for a path.
    if (param)
        *param = edge->direction == -1 ? edge->path->end : edge->path->start;
    return true;
}

bool path_edge_end_param(const PathEdge* edge, PathParam* param)
{
    if (!edge || !edge->path)
        return false;
    if (param)
        *param = edge->direction == -1 ? edge->path->start : edge->path->end;
    return true;
}

void path_edge_free_data(void* data)
{
    path_edge_free(static_cast<PathEdge*>(data));
}

void path_chain_free_data(void* data)
{
    path_chain_free(static_cast<PathChain*>(data));
}

// Falls back to parameter 0 in span 0 when the edge has no path. The caller cannot tell this from
// a real start at 0, so path_edge_start_param is the one to use where that matters.
PathParam path_edge_start_param_of(const PathEdge* edge)
{
    PathParam p{0.0, 0};
    path_edge_start_param(edge, &p);
    return p;
}

PathParam path_edge_end_param_of(const PathEdge* edge)
{
    PathParam p{0.0, 0};
    path_edge_end_param(edge, &p);
    return p;
}

bool path_edge_start_point(const PathEdge* edge, PathPoint* point)
{
    return path_edge_start_eval(edge, point, nullptr);
}

bool path_edge_end_point(const PathEdge* edge, PathPoint* point)
{
    return path_edge_end_eval(edge, point, nullptr);
}

// The tangent follows the edge's direction, so at the start it points into the edge, also for a
// reversed one.
bool path_edge_start_tangent(const PathEdge* edge, PathPoint* tangent)
{
    PathParam p{};
    return path_edge_start_param(edge, &p) && path_edge_tangent_at(edge, p, tangent);
}

bool path_edge_end_tangent(const PathEdge* edge, PathPoint* tangent)
{
    PathParam p{};
    return path_edge_end_param(edge, &p) && path_edge_tangent_at(edge, p, tangent);
}

// Point and tangent come from one evaluation, and either may be null.
bool path_edge_start_eval(const PathEdge* edge, PathPoint* point, PathPoint* tangent)
{
    PathParam p{};
    return path_edge_start_param(edge, &p) && eval_edge(edge, p, point, tangent);
}

bool path_edge_end_eval(const PathEdge* edge, PathPoint* point, PathPoint* tangent)
{
    PathParam p{};
    return path_edge_end_param(edge, &p) && eval_edge(edge, p, point, tangent);
}

bool path_edge_point_at(const PathEdge* edge, const PathParam& param, PathPoint* point)
{
    return eval_edge(edge, param, point, nullptr);
}

bool path_edge_tangent_at(const PathEdge* edge, const PathParam& param, PathPoint* tangent)
{
    // A local is passed on even when the caller gives no tangent. With null, eval_edge would
    // evaluate the point alone, and true would no longer mean that there is a tangent.
    PathPoint t{};
    if (!eval_edge(edge, param, nullptr, &t))
        return false;
    if (tangent)
        *tangent = t;
    return true;
}

bool path_edge_eval_at(const PathEdge* edge, const PathParam& param, PathPoint* point, PathPoint* tangent)
{
    return eval_edge(edge, param, point, tangent);
}

bool path_edge_mid_point(const PathEdge* edge, PathPoint* point)
{
    return path_edge_mid_probe(edge, point, nullptr);
}

// The parameter in the probe is the path's own and is not turned for a reversed edge. Nothing is
// written unless the middle point can be evaluated.
bool path_edge_mid_probe(const PathEdge* edge, PathPoint* point, EdgeMark* probe)
{
    if (!path_edge_usable(edge))
        return false;
    PathParam mid{};
    if (!path_mid_param(edge->path, &mid))
        return false;
    PathPoint p{};
    if (!path_point_at_param(edge->path, mid, &p))
        return false;
    if (point)
        *point = p;
    if (probe) {
        probe->edge = const_cast<PathEdge*>(edge);
        probe->param = mid;
    }
    return true;
}

// Start and end follow the edge's direction and a null one keeps that end. For direction -1 they
// swap: start 0.8 and end 0.2 set the path's range to 0.2 to 0.8.
bool path_edge_set_range(PathEdge* edge, const PathParam* start, const PathParam* end)
{
    if (!path_edge_usable(edge))
        return false;
    const PathParam* path_start = edge->direction == -1 ? end : start;
    const PathParam* path_end = edge->direction == -1 ? start : end;
    if (!path_start && !path_end)
        return true;
    // One at a time, so that a single new end is never refused against the
    // old other end.
    if (path_start && path_end)
        return path_set_range(edge->path, path_start, path_end) != nullptr;
    if (path_start)
        return path_set_start(edge->path, *path_start) != nullptr;
    return path_set_end(edge->path, *path_end) != nullptr;
}

bool path_edge_is_closed(const PathEdge* edge)
{
    return path_edge_usable(edge) && path_is_closed(edge->path);
}

// The edge takes the new path over and the old one is freed after its tag is carried across. The
// chain's box and closed flag are not touched, so a caller that moved the geometry has to update
// them.
bool path_edge_replace_path(PathEdge* edge, PathObj* path)
{
    if (!edge || !path)
        return false;
    // Without this return the path would be freed and then kept by the edge.
    if (edge->path == path)
        return true;
    if (edge->path) {
        path_copy_tag(edge->path, path);
        path_free(edge->path);
    }
    edge->path = path;
    return true;
}

int32_t path_poly_range_segments(const PathObj* path)
{
    if (!path || path->kind != PATH_POLYLINE || !path->body || path->start.span < 0)
        return 0;
    // Bounded by the segments that exist, whatever the end span says.
    const int64_t last = std::min<int64_t>(path->end.span, poly_body_vertex_count(path_poly_body_of(path)) - 2);
    // Five vertices have segments 0 to 3, so a start span of 1 with an end span of 9 gives last =
    // 3 and 3 - 1 + 1 = 3 segments. Segments that the range covers only in part count too.
    return last < path->start.span ? 0 : static_cast<int32_t>(last - path->start.span + 1);
}

// A path of another kind counts as one segment; 0 means no path or a polyline whose range holds no
// segment.
int32_t path_edge_segment_count(const PathEdge* edge)
{
    if (!edge || !edge->path)
        return 0;
    return edge->path->kind != PATH_POLYLINE ? 1 : path_poly_range_segments(edge->path);
}

namespace {

// The run at the node exploded where as_record(i) says of its segment i (in
// the path's order), the stretches between kept as runs.
template <typename AsRecord>
PathNode* explode_run_where(PathList* edges, PathNode* node, AsRecord as_record)
{
    // Null means bad arguments or a failed split. The node itself comes back when there is nothing
    // to split, so callers can take any non-null result as success.
    if (!edges || !node || !node->data)
        return nullptr;
    auto* run = static_cast<PathEdge*>(node->data);
    if (!path_edge_usable(run) || run->path->kind != PATH_POLYLINE)
        return node;
    const PathObj* path = run->path;
    const int64_t last = static_cast<int64_t>(poly_body_vertex_count(path_poly_body_of(path))) - 2;
    const int64_t end = std::min<int64_t>(path->end.span, last);
    const int32_t count = end >= path->start.span ? static_cast<int32_t>(end - path->start.span + 1) : 0;
    if (count == 0)
        return node;
    PathChain* chain = run->chain;
    const bool joined = chain && (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    PathNode* first = nullptr;
    // On failure, the nodes between this one and the run are exactly the ones inserted here, which
    // is how the clean-up finds them.
    PathNode* made_before = node->prev;
    bool ok = true;
    // Owns the piece from the call on: it ends up in an edge in the list or is freed. Inserting
    // before the run's node each time leaves the pieces in the order they were made.
    auto put = [&](PathObj* piece, bool last_piece) {
        if (!piece)
            return false;
        path_copy_tag(run->path, piece);
        PathEdge* edge = path_edge_new(chain, piece, run->direction);
        PathNode* at = edge ? path_list_insert_before(edges, node, edge) : nullptr;
        if (!at) {
            // An edge already owns the piece and frees it too; freeing both would release the path
            // twice.
            if (edge)
                path_edge_free(edge);
            else
                path_free(piece);
            return false;
        }
        edge->flags = run->flags;
        edge->source = run->source;
        // The convexity describes the corner at the edge's far end, so only the last piece
        // inherits it. The corners between pieces are new and not yet known.
        edge->convexity = last_piece ? run->convexity : PATH_CORNER_UNKNOWN;
        if (!first)
            first = at;
        return true;
    };
    // The stretch of segments [a, b] of the path's order kept as a run: the
    // vertices of its own segments, its range moved by the segments before.
    auto stretch = [&](int32_t a, int32_t b) {
        // With a start span of 2, a = 1 and b = 2 short of the last segment, from is 3 and the
        // stretch runs from 3.0 to 5.0 with end span 4. Less the 3 segments before, that is 0.0 to
        // 2.0 with end span 1. The outer ends keep the path's own parameters, so a start at 2.4
        // becomes 0.4.
        const int32_t from = path->start.span + a;
        const PathParam pa = a == 0 ? path->start : PathParam{static_cast<double>(from), from};
        const PathParam pb =
            b == count - 1 ? path->end : PathParam{static_cast<double>(path->start.span + b + 1), path->start.span + b};
        const PathParam qa{pa.t - from, 0};
        const PathParam qb{pb.t - from, pb.span - from};
        return path_poly_span_copy(path, from, pb.span, &qa, &qb);
    };
    // The pieces in the edge's order: k counts them along the edge.
    for (int32_t k = 0; k < count && ok;) {
        // For a backward edge of four segments k = 0 gives segment 3, so the pieces follow the
        // edge while as_record still gets the path's index.
        const int32_t i = run->direction == -1 ? count - 1 - k : k;
        if (as_record(i)) {
            PathObj* piece = path_poly_segment_path(path, i);
            if (piece && joined && piece->kind == PATH_LINE)
                path_update_box(piece);
            ok = put(piece, k + 1 == count);
            ++k;
            continue;
        }
        int32_t m = k;
        // Grows the stretch while the next segment along the edge is to be kept; count - 2 - m is
        // the path's index of step m + 1 on a backward edge.
        while (m + 1 < count && !as_record(run->direction == -1 ? count - 2 - m : m + 1))
            ++m;
        // Steps along the edge become an ascending range of the path: backward with count 6, k = 1
        // and m = 3 give segments 2 to 4.
        const int32_t a = run->direction == -1 ? count - 1 - m : k;
        const int32_t b = run->direction == -1 ? count - 1 - k : m;
        ok = put(stretch(a, b), m + 1 == count);
        k = m + 1;
    }
    if (!ok) {
        // Take the new edges back out; the polyline edge stays.
        PathNode* n = made_before ? made_before->next : edges->head;
        while (n && n != node) {
            PathNode* next = n->next;
            path_edge_free(static_cast<PathEdge*>(n->data));
            path_list_remove_node(edges, n);
            n = next;
        }
        return nullptr;
    }
    // The run goes only now, since the pieces were cut from its path and took its flags, source
    // and tag.
    path_list_remove_node(edges, node);
    path_edge_free(run);
    return first;
}

}  // namespace

// Returns the node of the first piece along the edge. The run's node is gone by then, so callers
// must not go on using it.
PathNode* path_edge_list_explode_run_at(PathList* edges, PathNode* node)
{
    return explode_run_where(edges, node, [](int32_t) { return true; });
}

// The flags are indexed in the path's order, also for a reversed edge.
PathNode* path_edge_list_explode_run_segments(PathList* edges, PathNode* node, const std::vector<char>& as_record)
{
    // A flag a segment, or nothing is done.
    if (node && static_cast<int32_t>(as_record.size()) != path_edge_segment_count(static_cast<PathEdge*>(node->data)))
        return node;
    return explode_run_where(edges, node,
                             [&as_record](int32_t i) { return as_record[static_cast<std::size_t>(i)] != 0; });
}

bool PathSegmentEdge::load(const PathEdge* run, int32_t i, bool joined)
{
    PathSegReader reader(run ? run->path : nullptr);
    return load(&reader, run, i, joined);
}

// Makes the object stand for one segment as if it were an edge of its own, without allocating.
// False is returned when the reader is on another polyline than the run or the segment cannot be
// read.
bool PathSegmentEdge::load(PathSegReader* reader, const PathEdge* run, int32_t i, bool joined)
{
    if (!run || !reader || reader->polyline() != run->path || !reader->assign_to(i, &record_, &line_, &arc_))
        return false;
    if (record_.kind == PATH_LINE && joined)
        path_line_box(line_, record_.start.t, record_.end.t, &record_.box);
    // The copy brings the run's direction, flags and chain. Its path is then a member of this
    // object, so the view must never be handed to path_edge_free and must not outlive the object.
    edge_ = *run;
    edge_.path = &record_;
    run_ = run->path;
    first_ = run->path->start.span;
    index_ = i;
    return true;
}

// A shortcut for stepping along a run after a load that gave a line: only the line's points,
// range, box and index change. On false the view still shows the previous segment, and the caller
// can fall back on load.
bool PathSegmentEdge::load_inner_line(PathSegReader* reader, int32_t i)
{
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    // The view must already be a line of the same run, as edge_ and the body pointer are not set
    // again. A bulge beyond the base tolerance means an arc, which this shortcut does not make.
    if (record_.kind != PATH_LINE || record_.body != &line_ || !reader || reader->polyline() != run_ ||
        !reader->inner(i) || !reader->data(i, &p0, &p1, &bulge) || std::fabs(bulge) > path_tol_base())
        return false;
    // What path_seg_record_set makes of an inner line (path_line_set).
    line_ = PathLineBody{p0, p1};
    record_.start = PathParam{0.0, 1};
    record_.end = PathParam{1.0, 2};
    record_.box = PathBox{p0.x, p0.y, p0.x, p0.y};
    path_box_add_point(&record_.box, p1);
    index_ = i;
    return true;
}

// Turns a parameter on the segment into one on the run: with first_ 2, index_ 3 and t 0.25 the
// result is 5.25 in span 5.
PathParam PathSegmentEdge::run_param(const PathParam& param) const
{
    const int32_t j = first_ + index_;
    return PathParam{static_cast<double>(j) + param.t, j};
}

// On false the runs before the failing one are already split, while that one and those after it
// are unchanged.
bool path_chain_explode_runs(PathChain* chain)
{
    if (!chain || !chain->edges)
        return true;
    for (PathNode* n = chain->edges->head; n;) {
        PathNode* next = n->next;  // stays: the new edges go in before n
        if (!path_edge_list_explode_run_at(chain->edges, n))
            return false;
        n = next;
    }
    return true;
}

PathNode* path_chain_edge_node(const PathChain* chain, const PathEdge* edge)
{
    if (!chain || !edge)
        return nullptr;
    return path_list_find(chain->edges, edge);
}

namespace {

// The edge after (forward) or before the given one in its chain; past an end
// of a closed chain the walk wraps round to the other end.
PathEdge* edge_neighbour(const PathEdge* edge, bool forward)
{
    if (!edge || !edge->chain)
        return nullptr;
    PathChain* chain = edge->chain;
    PathNode* node = path_chain_edge_node(chain, edge);
    if (!node)
        return nullptr;
    if (PathNode* next = forward ? node->next : node->prev)
        return static_cast<PathEdge*>(next->data);
    // Calls such as path_chain_push_edge can leave the flag stale, so it is worked out afresh
    // before wrapping. This is reached only at an end of the list, which spares inner edges the
    // evaluation.
    path_chain_update_closed(chain);
    if (!chain->closed)
        return nullptr;
    // In a closed chain of one edge this is the edge itself, so a walk must stop on meeting its
    // first edge, not on null.
    return forward ? path_chain_first_edge(chain) : path_chain_last_edge(chain);
}

// The first edge from the head (forward) or the tail with none of the mask's
// flags set.
PathEdge* chain_edge_without(const PathChain* chain, int32_t mask, bool forward)
{
    if (!has_edges(chain))
        return nullptr;
    for (PathNode* n = forward ? chain->edges->head : chain->edges->tail; n; n = forward ? n->next : n->prev) {
        auto* e = static_cast<PathEdge*>(n->data);
        // A mask of 0 takes the first edge that is there, whatever its flags.
        if (e && (e->flags & mask) == 0)
            return e;
    }
    return nullptr;
}

}  // namespace

PathEdge* path_edge_next(const PathEdge* edge)
{
    return edge_neighbour(edge, true);
}

PathEdge* path_edge_prev(const PathEdge* edge)
{
    return edge_neighbour(edge, false);
}

// ---------------------------------------------------------------------------
// Chain queries and edits
// ---------------------------------------------------------------------------

PathEdge* path_chain_first_edge(const PathChain* chain)
{
    if (!has_edges(chain))
        return nullptr;
    return static_cast<PathEdge*>(chain->edges->head->data);
}

PathEdge* path_chain_last_edge(const PathChain* chain)
{
    if (!has_edges(chain))
        return nullptr;
    return static_cast<PathEdge*>(chain->edges->tail->data);
}

PathEdge* path_chain_first_edge_without(const PathChain* chain, int32_t mask)
{
    return chain_edge_without(chain, mask, true);
}

PathEdge* path_chain_last_edge_without(const PathChain* chain, int32_t mask)
{
    return chain_edge_without(chain, mask, false);
}

bool path_chain_start_point(const PathChain* chain, PathPoint* point)
{
    return path_edge_start_point(path_chain_first_edge(chain), point);
}

bool path_chain_end_point(const PathChain* chain, PathPoint* point)
{
    return path_edge_end_point(path_chain_last_edge(chain), point);
}

bool path_chain_start_eval(const PathChain* chain, PathPoint* point, PathPoint* tangent)
{
    return path_edge_start_eval(path_chain_first_edge(chain), point, tangent);
}

bool path_chain_end_eval(const PathChain* chain, PathPoint* point, PathPoint* tangent)
{
    return path_edge_end_eval(path_chain_last_edge(chain), point, tangent);
}

// False means open or not evaluated; when an end cannot be evaluated the old flag stays. Callers
// that must tell the two apart read chain->closed or reset it, as path_chain_take_edges does.
bool path_chain_update_closed(PathChain* chain)
{
    PathPoint s{};
    PathPoint e{};
    // A null or empty chain also fails here, before the chain is dereferenced.
    if (!path_chain_start_point(chain, &s) || !path_chain_end_point(chain, &e))
        return false;
    chain->closed = within_point_tol(s, e) ? 1 : 0;
    return chain->closed != 0;
}

void path_chain_update_box(PathChain* chain)
{
    if (!has_edges(chain))
        return;
    chain_box_from_edges(chain);
}

// Gives a point on the chain, preferably the middle of an edge and so away from the corners,
// taking the first edge whose middle can be evaluated.
bool path_chain_probe_point(const PathChain* chain, PathPoint* point, EdgeMark* probe)
{
    if (!has_edges(chain))
        return false;
    for (PathNode* n = chain->edges->head; n; n = n->next) {
        if (path_edge_mid_probe(static_cast<const PathEdge*>(n->data), point, probe))
            return true;
    }
    // No middle could be had, so the chain's start serves instead. The probe is filled even if the
    // start point then turns out not to be available.
    PathEdge* first = path_chain_first_edge(chain);
    if (probe) {
        probe->edge = first;
        probe->param = PathParam{0.0, 0};
        path_edge_start_param(first, &probe->param);
    }
    return path_chain_start_point(chain, point);
}

// Signed share of the edge in an area: the terms of a closed chain about one common reference add
// up to its area. Running the path backwards turns the sign.
double path_edge_area_term(const PathEdge* edge, const PathPoint& reference)
{
    if (!path_edge_usable(edge))
        return 0.0;
    if (edge->path->kind == PATH_POLYLINE) {
        double sum = 0.0;
        path_edge_add_area_terms(edge, reference, &sum);
        return sum;
    }
    const double term = path_area_term(edge->path, &reference);
    return edge->direction == -1 ? -term : term;
}

namespace {

// Walks the segments of a run in the edge's order: `straight` takes an
// inner segment whose bulge is within the base tolerance from its vertices,
// `inner_arc` (false: stop) an inner segment of a run in one block bulged
// beyond it from its vertices and bulge, `other` (false: stop) every other
// segment by its index. The inner ones of a run in one block are read
// straight off the vertex array, as the reader reads them.
template <typename Straight, typename InnerArc, typename Other>
void walk_run_segments(const PathEdge* edge, PathSegReader* reader, Straight&& straight, InnerArc&& inner_arc,
                       Other&& other)
{
    const int32_t n = path_edge_segment_count(edge);
    const double tolerance = path_tol_base();
    // The slower way for segments outside the stretch below: the reader decides whether the
    // segment is an inner straight one, and the rest go to `other`.
    auto one = [&](int32_t i) {
        PathPoint p0{}, p1{};
        if (path_run_inner_straight(reader, i, tolerance, &p0, &p1)) {
            straight(i, p0, p1);
            return true;
        }
        return other(i);
    };
    const PathRunInnerStretch s = path_run_inner_stretch(edge->path, n);
    // The two vertices are passed in the path's order even on a backward walk, so a callback has
    // to turn the sign itself.
    auto fast = [&](int32_t i) {
        const PathVertex* v = s.base + i;
        if (std::fabs(v[0].bulge) > tolerance)
            return inner_arc(i, PathPoint{v[0].x, v[0].y}, PathPoint{v[1].x, v[1].y}, v[0].bulge);
        straight(i, PathPoint{v[0].x, v[0].y}, PathPoint{v[1].x, v[1].y});
        return true;
    };
    // The segments lo to hi are read off the array and those on either side through the reader.
    // With n = 6, lo = 1 and hi = 4 a backward walk takes 5, then 4 to 1, then 0. An empty stretch
    // such as lo = 0 and hi = -1 leaves every segment to `one`.
    if (edge->direction < 0) {
        int32_t i = n - 1;
        for (; i >= 0 && i > s.hi; --i)
            if (!one(i))
                return;
        for (; i >= s.lo; --i)
            if (!fast(i))
                return;
        for (; i >= 0; --i)
            if (!one(i))
                return;
    } else {
        int32_t i = 0;
        for (; i < n && i < s.lo; ++i)
            if (!one(i))
                return;
        for (; i <= s.hi; ++i)
            if (!fast(i))
                return;
        for (; i < n; ++i)
            if (!one(i))
                return;
    }
}

// The body an arc segment's view (path_seg_record_set) gets, over [0, 1].
PathArcBody arc_body(const PathPoint& p0, const PathPoint& p1, double bulge)
{
    PathArcBody body{};
    path_arc_body_set_bulge(&body, p0, p1, bulge);
    return body;
}

// Segment i of the reader's run given to `right` as the rightmost point's
// own walk reads it: the data first, then whether it is an inner one.
void gather_read_segment(PathSegReader* reader, int32_t i, PathRunsRight* right)
{
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    const bool read = reader->data(i, &p0, &p1, &bulge);
    right->segment(i, read, read && reader->inner(i), p0, p1, bulge);
}

// The body of segment i where it is an inner arc of the reader's run.
std::optional<PathArcBody> inner_arc_body(PathSegReader* reader, int32_t i)
{
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    // Straight segments, those at the ends of the range and unreadable ones give no body, and the
    // caller then reads them through the reader's view.
    if (!reader->inner(i) || !reader->data(i, &p0, &p1, &bulge) || !(std::fabs(bulge) > path_tol_base()))
        return std::nullopt;
    return arc_body(p0, p1, bulge);
}

// path_edge_add_run_area_terms, each segment given to `right` where Gather
// (without it the walk does nothing more per segment).
template <bool Gather>
void add_run_area_terms(const PathEdge* edge, const PathPoint& reference, double* sum, PathRunsRight* right)
{
    // A line over its whole segment has the term path_area_term gives its
    // view, (1 - 0) * side / 2, read straight from the vertices.
    PathSegReader reader(edge->path);
    const bool backward = edge->direction == -1;
    // Adds up in a local that starts from the caller's sum and is written back after the walk. A
    // segment that cannot be read ends the walk, and the terms up to it are kept.
    double total = *sum;
    walk_run_segments(
        edge, &reader,
        [&](int32_t i, const PathPoint& p0, const PathPoint& p1) {
            // Half the side value is the signed triangle of reference and segment: reference (0,
            // 0) with (2, 0) and (2, 3) gives a triangle of size 3.
            const double term = path_side(reference, p0, p1) / 2.0;
            if constexpr (Gather)
                right->straight_inner(i, p0, p1);
            total += backward ? -term : term;
        },
        [&](int32_t i, const PathPoint& p0, const PathPoint& p1, double bulge) {
            // As below for an inner arc, read off the vertices.
            if constexpr (Gather)
                right->segment(i, true, true, p0, p1, bulge);
            const double term = path_arc_body_area_term(arc_body(p0, p1, bulge), 0.0, 1.0, reference);
            total += backward ? -term : term;
            return true;
        },
        [&](int32_t i) {
            if constexpr (Gather)
                gather_read_segment(&reader, i, right);
            // An inner arc's term from its body, as its view over [0, 1]
            // would give it, without the view's box.
            if (const std::optional<PathArcBody> arc = inner_arc_body(&reader, i)) {
                const double term = path_arc_body_area_term(*arc, 0.0, 1.0, reference);
                total += backward ? -term : term;
                return true;
            }
            // Covers what is neither an inner line nor an inner arc, such as a segment the range
            // cuts short, where the term must follow the view's own range.
            if (!reader.assign(i)) {
                if constexpr (Gather)
                    right->unknown();
                return false;
            }
            const double term = path_area_term(reader.path(), &reference);
            total += backward ? -term : term;
            return true;
        });
    *sum = total;
}

}  // namespace

// The edge, its path and the sum are used unchecked, so the caller must pass a usable run. A null
// `right` picks the walk compiled without gathering.
void path_edge_add_run_area_terms(const PathEdge* edge, const PathPoint& reference, double* sum, PathRunsRight* right)
{
    if (right)
        add_run_area_terms<true>(edge, reference, sum, right);
    else
        add_run_area_terms<false>(edge, reference, sum, nullptr);
}

namespace {

// Straight inner segments are not given to `right` in this form, which is why it is told arcs_only
// before the walk starts.
template <bool Gather>
void add_run_area_terms(const PathEdge* edge, const PathPoint& first, double* first_sum, const PathPoint& second,
                        double* second_sum, PathRunsRight* right)
{
    // The walk above, each segment's term taken about both references.
    if constexpr (Gather)
        right->arcs_only();
    PathSegReader reader(edge->path);
    const bool backward = edge->direction == -1;
    double a = *first_sum;
    double b = *second_sum;
    // Also serves the inner arcs that the walk hands over with their vertices; it reads them again
    // by index, so that gathering and both terms are written once.
    auto other = [&](int32_t i) {
        if constexpr (Gather)
            gather_read_segment(&reader, i, right);
        if (const std::optional<PathArcBody> arc = inner_arc_body(&reader, i)) {
            const double term_a = path_arc_body_area_term(*arc, 0.0, 1.0, first);
            const double term_b = path_arc_body_area_term(*arc, 0.0, 1.0, second);
            a += backward ? -term_a : term_a;
            b += backward ? -term_b : term_b;
            return true;
        }
        if (!reader.assign(i)) {
            if constexpr (Gather)
                right->unknown();
            return false;
        }
        const double term_a = path_area_term(reader.path(), &first);
        const double term_b = path_area_term(reader.path(), &second);
        a += backward ? -term_a : term_a;
        b += backward ? -term_b : term_b;
        return true;
    };
    walk_run_segments(
        edge, &reader,
        [&](int32_t, const PathPoint& p0, const PathPoint& p1) {
            const double term_a = path_side(first, p0, p1) / 2.0;
            const double term_b = path_side(second, p0, p1) / 2.0;
            a += backward ? -term_a : term_a;
            b += backward ? -term_b : term_b;
        },
        [&](int32_t i, const PathPoint&, const PathPoint&, double) { return other(i); }, other);
    *first_sum = a;
    *second_sum = b;
}

}  // namespace

void path_edge_add_run_area_terms(const PathEdge* edge, const PathPoint& first, double* first_sum,
                                  const PathPoint& second, double* second_sum, PathRunsRight* right)
{
    if (right)
        add_run_area_terms<true>(edge, first, first_sum, second, second_sum, right);
    else
        add_run_area_terms<false>(edge, first, first_sum, second, second_sum, nullptr);
}

// Around a closed chain the reference cancels out. For an open one the result is the area closed
// by lines from the box centre to the two ends, so it depends on the box.
double path_chain_signed_area(const PathChain* chain)
{
    if (!chain || !chain->edges || chain->edges->count == 0)
        return 0.0;
    // About the box centre: the terms stay small, so their sum keeps its
    // digits for chains far from the origin.
    PathPoint centre{};
    path_box_centre(chain->box, &centre);
    double sum = 0.0;
    // For the unit square each side gives 1/4 about the centre, 1 in all; about a corner the sides
    // would give 0, 1/2, 1/2 and 0, the same sum.
    for (PathNode* n = chain->edges->head; n; n = n->next)
        path_edge_add_area_terms(static_cast<const PathEdge*>(n->data), centre, &sum);
    return sum;
}

// The areas are signed, so a chain running the other way is subtracted: 4 for an outer square and
// -1 for a square inside it make 3.
double path_chains_total_area(const PathList* chains)
{
    double sum = 0.0;
    for (PathNode* n = path_list_first(chains); n; n = n->next)
        sum += path_chain_signed_area(static_cast<const PathChain*>(n->data));
    return sum;
}

// Relies on the closed flag as it stands, so it must be up to date. An open or empty chain gives
// 2, as does an area too small to have a sign.
int32_t path_chain_orientation(const PathChain* chain)
{
    if (!chain || !chain->closed || !has_edges(chain))
        return 2;
    return path_area_orientation(path_chain_signed_area(chain));
}

// The result is 0 for a positive area, 1 for a negative one and 2 for one within the tolerance of
// zero.
int32_t path_area_orientation(double area)
{
    const double pt = path_tol_point();
    if (area > pt)
        return 0;
    if (area < -pt)
        return 1;
    return 2;
}

void path_chain_orient(PathChain* chain, bool positive)
{
    if (!chain || !chain->closed)
        return;
    // Only orientation 0 counts as positive. A closed chain of orientation 2 is therefore reversed
    // when positive is asked for and left alone otherwise.
    if ((path_chain_orientation(chain) == 0) != positive)
        path_chain_reverse(chain);
}

void path_edge_list_reverse(PathList* edges)
{
    if (!edges || edges->count == 0)
        return;
    path_list_reverse(edges);
    // Walked the other way a left turn becomes a right turn, so convex and concave change places;
    // other values have no side and stay.
    auto swap_sense = [](int32_t c) {
        if (c == PATH_CORNER_CONVEX)
            return PATH_CORNER_CONCAVE;
        if (c == PATH_CORNER_CONCAVE)
            return PATH_CORNER_CONVEX;
        return c;
    };
    const auto* head = static_cast<const PathEdge*>(edges->head->data);
    // Saved before the loop because the head's value is the first to be overwritten, yet the last
    // edge needs it.
    const int32_t closing = head ? head->convexity : PATH_CORNER_UNKNOWN;
    for (PathNode* n = edges->head; n; n = n->next) {
        auto* e = static_cast<PathEdge*>(n->data);
        if (!e)
            continue;
        e->direction = -e->direction;
        const auto* next = n->next ? static_cast<const PathEdge*>(n->next->data) : nullptr;
        // The corner at an edge's new end was stored on the edge that used to come before it,
        // which now follows. With A, B, C reversed to C, B, A, C takes B's value, B takes A's and
        // A takes C's, the closing corner. The next value is read before the loop overwrites it.
        const int32_t c = n->next ? (next ? next->convexity : PATH_CORNER_UNKNOWN) : closing;
        e->convexity = swap_sense(c);
    }
}

void path_chain_reverse(PathChain* chain)
{
    if (!chain)
        return;
    path_edge_list_reverse(chain->edges);
    // Turned along with the edges, so the hits still follow the chain's order.
    if (chain->hits)
        path_list_reverse(chain->hits);
}

void path_chain_clear_hits(PathChain* chain)
{
    if (!chain || !chain->hits)
        return;
    path_list_free(chain->hits, free_hit);
    chain->hits = nullptr;
}

// Appends the edges of `second` to `first`. The record of `second` is not freed and remains the
// caller's to dispose of.
bool path_chain_join(PathChain* first, PathChain* second)
{
    if (!first || !second)
        return false;
    // Read before the lists change, since the box is chosen by whether `first` had edges of its
    // own.
    const bool first_had_edges = has_edges(first);
    const bool second_had_edges = has_edges(second);
    if (first_had_edges && second_had_edges) {
        PathEdge* a = path_chain_last_edge(first);
        PathEdge* b = path_chain_first_edge(second);
        // The paths meeting at the seam are joined while the last and first edges can still be
        // found from their own chains.
        if (path_edge_usable(a) && path_edge_usable(b))
            path_edge_pair_join(a->path, a->direction, b->path, b->direction);
    }
    if (!first->edges) {
        first->edges = path_list_new();
        if (!first->edges)
            return false;
    }
    if (second_had_edges) {
        for (PathNode* n = second->edges->head; n; n = n->next) {
            if (auto* e = static_cast<PathEdge*>(n->data))
                e->chain = first;
        }
        // Without edges the box of `first` covers nothing real, so it is replaced rather than
        // merged.
        if (first_had_edges)
            path_box_merge(&first->box, second->box);
        else
            first->box = second->box;
        path_list_concat(first->edges, second->edges);
    }
    path_chain_update_closed(first);
    return true;
}

// Copies the edges from `first` to `last` inclusive, where null stands for the chain's own first
// or last edge. A `first` that is not in the chain gives a chain without edges, not null.
PathChain* path_chain_copy(const PathChain* chain, const PathEdge* first, const PathEdge* last)
{
    if (!chain)
        return nullptr;
    PathList* edges = path_list_new();
    if (!edges)
        return nullptr;
    if (has_edges(chain)) {
        PathNode* start = first ? path_list_find(chain->edges, first) : chain->edges->head;
        const PathEdge* stop = last ? last : path_chain_last_edge(chain);
        if (start) {
            // Walk forward, wrapping round once for a closed chain when the
            // last edge lies before the first; never more than every edge.
            PathNode* n = start;
            // In a closed chain A, B, C, D with first C and last A the walk takes C and D, wraps
            // to the head and ends with A. The count bounds it when `last` is never met.
            for (int32_t i = 0; i < chain->edges->count && n; ++i) {
                const auto* e = static_cast<const PathEdge*>(n->data);
                PathEdge* copy = path_edge_copy(e);
                if (!copy || !path_list_append(edges, copy)) {
                    path_edge_free(copy);
                    path_list_free(edges, path_edge_free);
                    return nullptr;
                }
                if (e == stop)
                    break;
                n = n->next;
                // Only a closed chain wraps; in an open one the copy ends at the tail.
                if (!n && chain->closed)
                    n = chain->edges->head;
            }
        }
    }
    // The copied edges still name the old chain, and path_chain_new points them at the new one. It
    // also works out box and closed from the edges copied, as a part of a closed chain may be
    // open. The caller has to set the region.
    PathChain* copy = path_chain_new(nullptr, edges);
    if (!copy) {
        path_list_free(edges, path_edge_free);
        return nullptr;
    }
    copy->flags = chain->flags;
    // Like an edge's source, this leads to the first chain copied and not to a copy in between.
    copy->origin = chain->origin ? chain->origin : const_cast<PathChain*>(chain);
    return copy;
}
