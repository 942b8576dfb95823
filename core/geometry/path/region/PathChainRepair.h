// Repair of chains: exact joints, merging of edges that continue one another,
// removal of tiny edges, closing of chains whose ends almost meet, chaining of
// loose edges by proximity, and bridging of the small gaps an offset leaves
// at almost-tangent corners.
//
// Join distance, closing distance and gap tolerance are the caller's. All
// operations work in place; a missing edge, chain or list makes them do
// nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/region/PathRegion.h"

// End codes for attaching an edge to a chain being built.
constexpr int32_t PATH_JOIN_START_AT_END = 10;   // edge start meets chain end: append as it is
constexpr int32_t PATH_JOIN_END_AT_END = 11;     // edge end meets chain end: reverse, append
constexpr int32_t PATH_JOIN_START_AT_START = 0;  // edge start meets chain start: reverse, prepend
constexpr int32_t PATH_JOIN_END_AT_START = 1;    // edge end meets chain start: prepend as it is

// What the chaining makes of a polyline path.
enum class PathRuns {
    Explode,  // one line or arc path per segment
    // The polyline stays one path over its whole segments (a run); a first
    // or last segment that the path's range cuts is taken off as the path
    // path_poly_explode makes of it.
    Keep,
};

// What the joint walk does with a run whose segments are not all longer
// than the join distance.
enum class PathShortRuns {
    // Taken edge by edge: short segments that continue one another merge,
    // and tiny ones go where the gap they leave stays within the distance.
    Explode,
    // Kept whole where each segment is longer than the point tolerance: a
    // run's vertices are shared, so none of them is a gap to close, and a
    // finely sampled outline keeps its vertices. No joint where a run meets
    // the next edge exactly merges, and no edge meeting a run exactly at
    // both its ends goes as tiny.
    Keep,
};

// Largest joint gap of the chain after making its joints exact; 0 without
// work for a chain already measured (PATH_CHAIN_JOINTS_DONE, set afterwards).
double path_chain_measure_joints(PathChain* chain, double join_distance);
// The same where the caller knows what the chain holds: PathRuns::Explode
// for a chain of no polyline edge (its paths were exploded), which the walk
// then takes edge by edge without looking for runs; Keep as above.
double path_chain_measure_joints(PathChain* chain, double join_distance, PathRuns held,
                                 PathShortRuns short_runs = PathShortRuns::Explode);
// The same on an edge list (merge pass first); the closing joint is joined
// too when its gap is within the join distance.
double path_edge_list_measure_joints(PathList* edges, double join_distance);
// Distance from edge1's end to edge2's start, then the joint is made exact.
double path_edge_joint_gap(PathEdge* edge1, PathEdge* edge2);

// Merges continuing edges and removes tiny ones (lists of two edges or more;
// the last edge is never removed as tiny).
void path_edge_list_merge(PathList* edges, double join_distance);
bool path_edge_pair_mergeable(const PathEdge* edge1, const PathEdge* edge2, double join_distance);
// Two lines become one line, two arcs one arc through the middle of the
// longer; the result replaces edge1's path (direction 1). False when the
// kinds do not match or the new path cannot be made.
bool path_edge_pair_merge(PathEdge* edge1, const PathEdge* edge2);
// A short line, or an arc too small to keep; an arc that is nearly its chord
// becomes its chord (bulge 0) and is kept.
bool path_edge_is_tiny(PathEdge* edge, double join_distance);

// Closes a chain whose ends lie within the closing distance by trimming its
// last and first edges to their intersection. True when the chain is closed
// afterwards.
bool path_chain_close(PathChain* chain, double closing_distance);

// Moves edges from `edges` into `out` as one chain, attaching each time the
// edge whose end is nearest to either chain end. True when no edge is left in
// `edges`.
bool path_edges_chain_by_proximity(PathList* edges, double join_distance, PathList* out);

// Bridges small gaps (below 1.1 x gap tolerance) between consecutive edges
// inside each chain, between consecutive chains and from the last chain
// round to the first. The boxes of the chains whose edges were rebuilt are
// brought up to date (the others are taken to be so already).
void path_chains_gap_repair(PathList* chains, double gap_tolerance);
// path_chain_take_edges of every chain of the list over its own edge list,
// then path_chains_gap_repair over the list, with the same records as a
// result, in one walk over the edges: each chain's closed flag is read off
// its ends before any repair reaches them and its box once the repairs are
// done.
void path_chains_take_edges_gap_repair(PathList* chains, double gap_tolerance);
// Repair of one pair (edge1 followed by edge2); true when an edge was rebuilt.
// It is path_edge_gap_bridge of path_edge_pair_gap_plan.
bool path_edge_pair_gap_repair(PathEdge* edge1, PathEdge* edge2, double gap_tolerance);
// How the repair of a pair bridges its gap: the edges it rebuilds, each
// between two points in its own direction (edge1 from its start to the
// joint, edge2 from the joint to its end), with the points as read before
// either changes.
struct PathGapBridge {
    enum class Rebuild {
        First,   // edge1 only, on to edge2's start (it is over ten times edge2's length)
        Second,  // edge2 only, from edge1's end (over ten times edge1's length)
        Both,    // both, to and from the joint: their crossing, or the gap's middle
    };
    Rebuild rebuild;
    PathPoint start;  // edge1's start
    PathPoint joint;
    PathPoint end;  // edge2's end
};
// The bridge the repair of the pair makes, read off the edges without
// changing them; none where it leaves them as they are. The edges may be
// records a walk holds on the stack.
std::optional<PathGapBridge> path_edge_pair_gap_plan(const PathEdge* edge1, const PathEdge* edge2,
                                                     double gap_tolerance);
// The bridge made: a line is written over in its own record (made as
// path_line_new would make it, running forward), an arc's path replaced by
// the one through its middle point. True when an edge was rebuilt.
bool path_edge_gap_bridge(PathEdge* edge1, PathEdge* edge2, const PathGapBridge& bridge);

// The box of a chain as its edges settle in list order: the union of the
// path boxes of the edges after the head, each added once nothing changes it
// any more, merged into the head's box at the end. With no NaN that is the
// box of merging them all in list order (a union keeps the later of equal
// values, and either way that is the last edge reaching the extreme). An edge
// without a path or a box with NaN leaves it unusable.
class PathTailBox {
public:
    void add(const PathEdge* edge)
    {
        if (!usable_)
            return;
        if (!edge || !edge->path || has_nan(edge->path->box)) {
            usable_ = false;
            return;
        }
        merge(edge->path->box);
    }
    // The box of an edge's path, the path itself not at hand.
    void add_box(const PathBox& box)
    {
        if (!usable_)
            return;
        if (has_nan(box)) {
            usable_ = false;
            return;
        }
        merge(box);
    }
    // The chain box of a list whose edges after the head were all added;
    // false where it is unusable.
    bool chain_box(const PathList* edges, PathBox* out) const
    {
        const auto* head = static_cast<const PathEdge*>(edges->head->data);
        if (!usable_ || !head || !head->path || has_nan(head->path->box))
            return false;
        *out = head->path->box;
        if (any_)
            path_box_merge(out, box_);
        return true;
    }
    // The chain's box: chain_box of its edges, or made afresh where that is
    // unusable. The chain holds an edge.
    void settle(PathChain* chain) const
    {
        if (!chain_box(chain->edges, &chain->box))
            path_chain_update_box(chain);
    }

private:
    void merge(const PathBox& box)
    {
        if (any_)
            path_box_merge(&box_, box);
        else
            box_ = box;
        any_ = true;
    }
    static bool has_nan(const PathBox& b)
    {
        return std::isnan(b.xmin) || std::isnan(b.ymin) || std::isnan(b.xmax) || std::isnan(b.ymax);
    }
    bool usable_ = true;
    bool any_ = false;
    PathBox box_{0.0, 0.0, 0.0, 0.0};
};

// Cuts full circles into halves and splits polylines as `runs` says, in
// place. True when anything changed; *kept_runs (optional) tells whether a
// run stays among the paths.
bool path_list_split_for_chaining(PathList* paths, PathRuns runs = PathRuns::Explode, bool* kept_runs = nullptr);
// The pieces PathRuns::Keep makes of a polyline path, in its order: the
// first segment where the range cuts it, the whole segments between (one as
// its line or arc path; more as the path itself, its range narrowed to
// them), the last segment where the range cuts it; each made piece carries
// the path's word, and each reads as the path's explode does. A new list, or
// null for another kind or when memory runs out (the path then as it was).
// Where the path is among the pieces, the list holds it; else the path
// stays the caller's, to be freed.
PathList* path_poly_runs_for_chaining(PathObj* path);
