/*
 * Runs the block and spline intersection routines over whole bodies and appends the hits to the
 * caller's list. A polyline is first flattened into its vertex blocks with their segment offsets,
 * then each block or pair of blocks is intersected, and hits found twice where blocks meet are
 * merged. Only records added by the current call are touched; what the list held before stays as
 * it was. The counts returned for polylines are taken after that merging. Spline calls just build
 * a parameter range and pass it on.
 */
#include "core/geometry/path/intersect/PathPolySplineIntersect.h"

#include <cmath>
#include <vector>

#include "core/geometry/path/intersect/PathHit.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/intersect/PathSplineIntersect.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// The cast is unchecked, so each node passed in must carry a PathHit.
PathHit* hit_at(const PathNode* n)
{
    return static_cast<PathHit*>(path_node_data(n));
}

struct BlockRef {
    const PathVertexBlock* block;
    int32_t offset;
};

// Holds pointers into the body, so the result must not outlive its blocks.
std::vector<BlockRef> intersect_blocks_of(const PathPolyBody* body)
{
    std::vector<BlockRef> out;
    path_walk::blocks(body, [&](const PathVertexBlock* b, int32_t offset) {
        out.push_back({b, offset});
        return true;
    });
    return out;
}

// Hits of a walk over several blocks meet again at the vertex two blocks
// share; the block routines only see their own records.
void drop_block_repeats(PathList* list, PathNode* first)
{
    const double pt = path_tol_point();
    for (PathNode* n = first; n;) {
        // Read before the node can be removed below.
        PathNode* next = n->next;
        PathHit* h = hit_at(n);
        // Compares only with earlier survivors, so the first hit of a group stays and `first`
        // itself is never removed; callers go on to count from it.
        for (PathNode* m = first; m != n; m = m->next) {
            PathHit* g = hit_at(m);
            // With blocks of 3 segments at offsets 0 and 3, the shared vertex is 2 + 1 = 3 from
            // the first and 3 + 0 = 3 from the second. Both parameters must agree, since a curve
            // may pass the same point twice.
            if (std::fabs(g->p1.t - h->p1.t) <= pt && std::fabs(g->p2.t - h->p2.t) <= pt) {
                // An overlap order outlives a plain crossing: 1 followed by -1 leaves -1, while -1
                // followed by 1 stays -1.
                if (h->order < 0)
                    g->order = h->order;
                path_hit_remove(list, n);
                break;
            }
        }
        n = next;
    }
}

// Counts the records from `first` to the tail.
int32_t records_from(PathNode* first)
{
    int32_t n = 0;
    for (PathNode* m = first; m; m = m->next)
        ++n;
    return n;
}

// The hits of each vertex block of the body (fn(block, &offset) appends
// them, the offset being the block's first segment number), repeats at the
// blocks' seams dropped; answers the records added.
template <typename Fn>
int32_t intersect_each_block(const PathPolyBody* body, PathList* list, Fn&& fn)
{
    // A null tail means an empty list, in which case the new records start at the head.
    PathNode* before = list->tail;
    const std::vector<BlockRef> blocks = intersect_blocks_of(body);
    for (const BlockRef& r : blocks) {
        // A copy, because the block routine advances the offset it is given.
        int32_t o = r.offset;
        fn(r, &o);
    }
    PathNode* first = before ? before->next : list->head;
    if (blocks.size() > 1)
        drop_block_repeats(list, first);
    return records_from(first);
}

}  // namespace

int32_t path_poly_intersect_poly(const PathPolyBody* a, const PathPolyBody* b, PathList* list)
{
    if (!a || !b || !list)
        return 0;
    // Decided by address: two distinct bodies with equal geometry are intersected as separate
    // ones.
    const bool self = a == b;
    const std::vector<BlockRef> ba = intersect_blocks_of(a);
    const std::vector<BlockRef> bb = intersect_blocks_of(b);
    PathNode* before = list->tail;
    for (std::size_t i = 0; i < ba.size(); ++i) {
        // For a self-intersection each unordered pair is taken once: 3 blocks give 6 pairs, not 9,
        // and no mirrored hits.
        for (std::size_t j = self ? i : 0; j < bb.size(); ++j) {
            // Fresh copies for each pair; reusing an advanced offset would shift the parameters of
            // the next pair by a block's segment count.
            int32_t oa = ba[i].offset, ob = bb[j].offset;
            // Taken per pair, so the filter below sees only this pair's hits.
            PathNode* mark = list->tail;
            path_poly_intersect_blocks(ba[i].block, &oa, bb[j].block, &ob, list);
            if (self && i != j) {
                // Neighbouring blocks share a vertex: no self-intersection.
                PathNode* n = mark ? mark->next : list->head;
                while (n) {
                    PathNode* next = n->next;
                    const PathHit* h = hit_at(n);
                    // Equal parameters mean the same place on the one polyline, such as 3 and 3 at
                    // a joint; a real crossing, say 1.5 and 4.5, is kept.
                    if (std::fabs(h->p1.t - h->p2.t) <= path_tol_point())
                        path_hit_remove(list, n);
                    n = next;
                }
            }
        }
    }
    PathNode* first = before ? before->next : list->head;
    if (ba.size() > 1 || bb.size() > 1)
        drop_block_repeats(list, first);
    return records_from(first);
}

int32_t path_poly_self_intersect(const PathPolyBody* body, PathList* list)
{
    // Passing the same pointer twice is what selects the self-intersection path.
    return path_poly_intersect_poly(body, body, list);
}

int32_t path_poly_intersect_line_all(const PathPolyBody* body, const PathLineBody& line, PathList* list,
                                     PathPairScan scan)
{
    if (!body || !list)
        return 0;
    return intersect_each_block(
        body, list, [&](const BlockRef& r, int32_t* o) { path_poly_intersect_line(r.block, o, line, list, scan); });
}

int32_t path_poly_intersect_arc_all(const PathPolyBody* body, const PathArcBody& arc, bool complement, PathList* list)
{
    if (!body || !list)
        return 0;
    return intersect_each_block(
        body, list, [&](const BlockRef& r, int32_t* o) { path_poly_intersect_arc(r.block, o, arc, complement, list); });
}

int32_t path_spline_self_intersect(const PathSplineBody* body, const PathParam& start, const PathParam& end,
                                   PathList* list)
{
    if (!body || !list)
        return 0;
    return path_spline_self_cross(path_spline_range_of(*body, start, end), list);
}

int32_t path_spline_intersect_line(const PathSplineBody* body, const PathParam& start, const PathParam& end,
                                   const PathLineBody& line, PathList* list)
{
    if (!body || !list)
        return 0;
    return path_spline_cross_line(path_spline_range_of(*body, start, end), line, 0, list);
}

int32_t path_spline_intersect_arc(const PathSplineBody* body, const PathParam& start, const PathParam& end,
                                  const PathArcBody& arc, PathList* list)
{
    if (!body || !list)
        return 0;
    return path_spline_cross_arc(path_spline_range_of(*body, start, end), arc, list);
}

int32_t path_spline_intersect_spline(const PathSplineBody* a, const PathParam& a_start, const PathParam& a_end,
                                     const PathSplineBody* b, const PathParam& b_start, const PathParam& b_end,
                                     PathList* list)
{
    if (!a || !b || !list)
        return 0;
    return path_spline_cross_spline(path_spline_range_of(*a, a_start, a_end), path_spline_range_of(*b, b_start, b_end),
                                    list);
}
