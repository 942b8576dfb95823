// Edges, chains and regions: the records of the region offset and Boolean
// engine, and the small queries on them that every stage of that engine uses.
//
// A PathEdge is one oriented piece of a chain: a path (owned) read forward
// (direction 1, path start to path end) or backward (direction -1). A
// PathChain is an ordered list of edges, open or closed; a PathRegion is a
// list of chains, the outer boundary (counter-clockwise) first, then its holes
// (clockwise). EdgeHit records mark where a chain is cut; OffsetSpec and
// EdgeDistance carry the options of an offset.
//
// Every start, end and tangent below is the edge's own, following its
// direction. Queries answer false (or null) when a record, a list or a path
// is missing or when the path cannot be evaluated; constructors answer null
// when memory runs out. Records are plain and owned through the free
// functions here (path_edge_free, path_chain_free, path_region_free).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathTolerance.h"
// The area terms of single paths, summed over edges and chains here.
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathSegView.h"

struct PathChain;
struct PathRegion;

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

// Gap factor: joints after an offset are measured with gap factor x point
// tolerance, assembled pieces close within it. Nothing changes it.
constexpr double PATH_GAP_FACTOR = 100.0;
double path_gap_factor();

// Edge flags. The two side marks travel from input edges to derived edges; the
// cap mark names the round ends the offset adds to an open chain.
constexpr int32_t PATH_EDGE_SIDE_1 = 0x1;
constexpr int32_t PATH_EDGE_SIDE_2 = 0x2;
constexpr int32_t PATH_EDGE_CAP = 0x400;

// Corner between an edge and the next edge of its chain (PathEdge::convexity).
constexpr int32_t PATH_CORNER_UNKNOWN = 0;
constexpr int32_t PATH_CORNER_CONVEX = 1;
constexpr int32_t PATH_CORNER_TANGENT = 2;
constexpr int32_t PATH_CORNER_CONCAVE = 3;

// Chain flag set once the joints of the chain have been measured and made
// exact; the other bits belong to the caller.
constexpr uint32_t PATH_CHAIN_JOINTS_DONE = 0x2000;

// EdgeHit flags. "Before" / "after" name the part of the hit's chain just
// before and just after the hit; class 0 / class 1 are the two classes the
// hit classification gives to those parts (inside / outside the other chain
// for the region code, wrong / right distance for the offset code).
constexpr int32_t PATH_HIT_CROSS = 0x1;  // crossing, sides not known yet
constexpr int32_t PATH_HIT_BEFORE_0 = 0x2;
constexpr int32_t PATH_HIT_BEFORE_1 = 0x4;
constexpr int32_t PATH_HIT_AFTER_0 = 0x8;
constexpr int32_t PATH_HIT_AFTER_1 = 0x10;
constexpr int32_t PATH_HIT_SAME_START = 0x20;      // shared stretch, same direction, begins
constexpr int32_t PATH_HIT_SAME_END = 0x40;        // ... ends
constexpr int32_t PATH_HIT_OPPOSITE_START = 0x80;  // shared stretch, opposite directions, begins
constexpr int32_t PATH_HIT_OPPOSITE_END = 0x100;   // ... ends
constexpr int32_t PATH_HIT_DISCARD = 0x200;

// Point classification answers (containment and side tests).
constexpr int32_t PATH_INSIDE = 0;   // in the material; left of an open chain
constexpr int32_t PATH_OUTSIDE = 1;  // out of the material; right of an open chain
constexpr int32_t PATH_ON_BOUNDARY = 2;
constexpr int32_t PATH_UNDECIDED = 3;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct PathEdge {
    PathChain* chain;   // owning chain, null while in no chain
    PathObj* path;      // owned; a PATH_CORNER path makes a corner edge
    PathEdge* source;   // head of the line of copies this edge descends from; null for no copy
    int32_t direction;  // 1 path start -> end, -1 path end -> start
    int32_t flags;      // PATH_EDGE_* bits
    int32_t convexity;  // corner to the next edge: PATH_CORNER_*
};

struct EdgeHit {
    PathPoint point;
    EdgeHit* partner;  // the hit at the same place on the other chain, or null
    PathEdge* edge;    // edge that carries the hit
    PathParam param;   // on edge->path
    int32_t flags;     // PATH_HIT_* bits
    int32_t mark;      // -1 when created
    // Scratch of the hit searches: where the hit lies in the edge order a
    // search read it under, for the edge and span it had then (order 0:
    // none read yet).
    struct {
        const PathEdge* edge;
        int32_t span;
        int32_t segment;   // of a run read by segment; -1 the whole edge
        int32_t position;  // of the edge, or of the segment, in its chain
        uint32_t order;
    } order_memo;
};

struct PathChain {
    PathRegion* region;  // owning region, or null
    PathList* edges;     // PathEdge (owned); may be null
    PathList* hits;      // EdgeHit (owned); may be null
    PathChain* origin;   // input chain this one derives from; null for an input chain
    PathBox box;         // union of the edge path boxes
    uint8_t closed;      // 1 when first start == last end within the point tolerance
    uint32_t flags;      // caller bits, plus PATH_CHAIN_JOINTS_DONE
};

struct PathRegion {
    PathList* chains;  // PathChain (owned); the outer boundary first
    PathList* origin;  // chain list of the region this one was copied from
    uint32_t tag;      // the caller's word, copied with the region
};

// An override distance; the key is the edge (or, inside the offset engine,
// the piece chain) it applies to.
struct EdgeDistance {
    const void* key;  // PathEdge or PathChain, or null
    PathPoint point;  // kept only for an entry without key
    double distance;
};

struct OffsetSpec {
    PathList* distances;  // EdgeDistance (owned), may be null
    int32_t corner_mode;  // 0 round, 1 sharp, other values bevelled
};

// A place on a chain: an edge and a parameter on its path (nearest-point
// results, probe points, rightmost points).
struct EdgeMark {
    PathEdge* edge;
    PathParam param;
};

// ---------------------------------------------------------------------------
// Construction and ownership
// ---------------------------------------------------------------------------

// The pool edges come from (keeps no blocks; its destructor frees the path).
PathPool* path_edge_pool();

// New edge over `path` (taken over); source null, flags 0, convexity 0.
PathEdge* path_edge_new(PathChain* chain, PathObj* path, int32_t direction);
// Copy with a cloned path; source = the copied edge's source or the copied
// edge; same chain pointer, direction, flags and convexity. Null when the
// clone fails.
PathEdge* path_edge_copy(const PathEdge* edge);
// Copy, then path_edge_set_range; null (the copy freed) when the copy's
// parameter span is not above the base tolerance.
PathEdge* path_edge_copy_range(const PathEdge* edge, const PathParam* start, const PathParam* end);
// Frees the path and the record; null is ignored. The edge is not unlinked
// from any list.
void path_edge_free(PathEdge* edge);

// New chain over an edge list (taken over; may be null or empty): every edge's
// chain is set, box from the edges, closed from the end points.
PathChain* path_chain_new(PathRegion* region, PathList* edges);
// The list (taken over) as the chain's edges: their chain set, the chain's
// box from them (left as it was when no edge has a path) and closed from its
// end points (0 where they cannot be read).
void path_chain_take_edges(PathChain* chain, PathList* edges);
// Grows the box (sets it for the first edge), sets the edge's chain, inserts
// the edge at the front or the back and recomputes closed. False when the
// list cannot be grown (the edge then stays with the caller).
bool path_chain_add_edge(PathChain* chain, PathEdge* edge, bool at_front);
// As path_chain_add_edge with the closed flag left as it was: for a caller
// adding many edges in a row, which sets it once at the end.
bool path_chain_push_edge(PathChain* chain, PathEdge* edge, bool at_front);
// What path_chain_push_edge does once the edge is in the chain's list: the
// box grown by it (set for the list's first edge) and the edge's chain set,
// for callers that move list nodes in themselves.
void path_chain_edge_linked(PathChain* chain, PathEdge* edge);
// New edge over the path (taken over) with direction and convexity, added at
// the back or the front. Null when memory runs out (the path stays with the
// caller).
PathEdge* path_chain_add_path(PathChain* chain, PathObj* path, int32_t direction, int32_t convexity, bool at_back);
// As path_chain_add_path (convexity unknown) with the closed flag left as it
// was: for a caller that knows where the chain's ends lie and sets it.
PathEdge* path_chain_push_path(PathChain* chain, PathObj* path, int32_t direction, bool at_back);
// The same for the path of a node of `from`: the node itself moves into the
// chain's edge list and holds the new edge (nothing is allocated for it).
// Null, with the node left where it was, when memory runs out.
PathEdge* path_chain_take_node(PathChain* chain, PathList* from, PathNode* node, int32_t direction, bool at_back);
// Every edge, then the hits, then the chain; null is ignored.
void path_chain_free(PathChain* chain);

// New region over a chain list (taken over; may be null): every chain's region
// is set; origin null, tag 0.
PathRegion* path_region_new(PathList* chains);
// New region over a new list holding the one chain.
PathRegion* path_region_of_chain(PathChain* chain);
// Copies every chain (path_chain_copy); tag copied; origin = the source's
// origin, or the source's own chain list. Null when any chain copy fails.
PathRegion* path_region_copy(const PathRegion* region);
// Every chain, then the region; null is ignored.
void path_region_free(PathRegion* region);

OffsetSpec* path_offset_spec_new();
// Sets corner_mode, creating the options when options is null; null on no memory.
OffsetSpec* path_offset_spec_set_mode(OffsetSpec* options, int32_t mode);
void path_offset_spec_free(OffsetSpec* options);
// The point is copied only when key is null (it may be null).
EdgeDistance* path_edge_distance_new(const void* key, const PathPoint* point, double distance);
// Appends a new entry; nothing (null) when the list is null.
EdgeDistance* path_edge_distance_add(PathList* list, const void* key, const PathPoint* point, double distance);

// Hit records (mark -1, no partner). Placing them in a chain's ordered hit
// list is the hit search's business.
EdgeHit* path_edge_hit_new(PathEdge* edge, const PathParam& param, const PathPoint& point, int32_t flags);
void path_edge_hit_free(EdgeHit* hit);

// ---------------------------------------------------------------------------
// Edge queries
// ---------------------------------------------------------------------------

bool path_edge_start_point(const PathEdge* edge, PathPoint* point);
bool path_edge_end_point(const PathEdge* edge, PathPoint* point);
// Derivatives (not normalised) along the edge's direction.
bool path_edge_start_tangent(const PathEdge* edge, PathPoint* tangent);
bool path_edge_end_tangent(const PathEdge* edge, PathPoint* tangent);
// Point and (optional) derivative together.
bool path_edge_start_eval(const PathEdge* edge, PathPoint* point, PathPoint* tangent);
bool path_edge_end_eval(const PathEdge* edge, PathPoint* point, PathPoint* tangent);
bool path_edge_point_at(const PathEdge* edge, const PathParam& param, PathPoint* point);
bool path_edge_tangent_at(const PathEdge* edge, const PathParam& param, PathPoint* tangent);
// Point and tangent are each optional.
bool path_edge_eval_at(const PathEdge* edge, const PathParam& param, PathPoint* point, PathPoint* tangent);
// Start and end parameters in the edge's direction (the path's end and start
// for a reversed edge).
bool path_edge_start_param(const PathEdge* edge, PathParam* param);
bool path_edge_end_param(const PathEdge* edge, PathParam* param);
// The same as values; {0, 0} for an edge without a path.
// An edge with a path that has a body.
inline bool path_edge_usable(const PathEdge* edge)
{
    return edge && edge->path && edge->path->body;
}
// Whether the edge is a usable polyline edge: a run of segments.
inline bool path_edge_is_run(const PathEdge* edge)
{
    return path_edge_usable(edge) && edge->path->kind == PATH_POLYLINE;
}
// Element destructors for lists of edges and of chains.
void path_edge_free_data(void* data);
void path_chain_free_data(void* data);
PathParam path_edge_start_param_of(const PathEdge* edge);
PathParam path_edge_end_param_of(const PathEdge* edge);
// Point at the middle parameter of the path (mean t, span set for the kind).
bool path_edge_mid_point(const PathEdge* edge, PathPoint* point);
// As path_edge_mid_point; the probe (optional) receives the edge and the
// middle parameter.
bool path_edge_mid_probe(const PathEdge* edge, PathPoint* point, EdgeMark* probe);
// Sets the path's range from the edge's point of view (for a reversed edge the
// given start becomes the path's end); either may be null. The box follows.
bool path_edge_set_range(PathEdge* edge, const PathParam* start, const PathParam* end);
bool path_edge_is_closed(const PathEdge* edge);
// Installs a new path (taken over), copying the old path's tag into it; the
// old path is freed. False (nothing changed) for a null edge or path.
bool path_edge_replace_path(PathEdge* edge, PathObj* path);
// Neighbours in the chain, wrapping round for a closed chain (the closed flag
// is recomputed first); null past the ends of an open chain.
PathEdge* path_edge_next(const PathEdge* edge);
PathEdge* path_edge_prev(const PathEdge* edge);
// The node of the edge in its chain's edge list, or null.
PathNode* path_chain_edge_node(const PathChain* chain, const PathEdge* edge);

// Segment by segment reading of edges, for callers that want one line or arc
// per piece whatever the edge holds. An edge whose path is not a polyline is
// one segment, its own path. A polyline edge is the segments of its range,
// each shown as path_poly_segment_path would make it (a PathSegView, nothing
// allocated), in the edge's direction: first to last for direction 1, last
// to first for -1.
//
// Number of segments: 0 without an edge or path, 1 for a path of another
// kind, the segments in the polyline's range otherwise (as many as
// path_poly_explode makes).
int32_t path_edge_segment_count(const PathEdge* edge);
// The segments of a polyline path in its range, as many as path_poly_explode
// makes (0 for another kind).
int32_t path_poly_range_segments(const PathObj* path);
// Replaces the polyline edge of the node by one line or arc edge per segment
// in the edge's order, in place: each new path made by path_poly_explode,
// carrying the polyline's tag; each edge with the polyline edge's chain,
// direction, flags and source; the last one its convexity (the inner corners
// unknown). Once the chain's joints are made, the new lines get the boxes of
// their ranges, as the joints leave them. Answers the node of the first new
// edge (the node itself for another kind or a polyline without segments),
// or null with nothing changed when memory runs out.
PathNode* path_edge_list_explode_run_at(PathList* edges, PathNode* node);
// The same for the segments of the polyline edge that `as_record` marks (one
// flag per segment, in the path's order): each a line or arc edge as above,
// each stretch of segments between them a polyline edge of its own over a
// copy of their vertices (its range the edge's where it takes in the first
// or last segment), in the edge's order. Answers the node of the first new
// edge, or null with nothing changed when memory runs out.
PathNode* path_edge_list_explode_run_segments(PathList* edges, PathNode* node, const std::vector<char>& as_record);
// Every polyline edge of the chain exploded in place (above). False when
// memory ran out (the edges not yet done stay polylines).
bool path_chain_explode_runs(PathChain* chain);
// Calls fn(const PathObj& segment, int32_t direction) for each segment, the
// direction being the edge's. The segment lives for the call only (the view
// is reused for the next one): fn copies what it keeps.
template <typename Fn>
void path_edge_for_each_segment(const PathEdge* edge, Fn&& fn)
{
    if (!edge || !edge->path)
        return;
    if (edge->path->kind != PATH_POLYLINE) {
        fn(static_cast<const PathObj&>(*edge->path), edge->direction);
        return;
    }
    const int32_t n = path_edge_segment_count(edge);
    PathSegReader reader(edge->path);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = edge->direction < 0 ? n - 1 - k : k;
        if (!reader.assign(i))
            return;
        fn(*reader.path(), edge->direction);
    }
}

// One segment of a polyline edge as the line or arc edge it stands for: a
// writable copy of the segment view (PathSegView) in a record of its own,
// with an edge record that carries the polyline edge's fields. Once the
// chain's joints are made, a line's box is the box of its range, as the
// joints leave the box of an exploded line (`joined`). Lives on the stack;
// never freed, never kept.
class PathSegmentEdge {
public:
    PathSegmentEdge() = default;
    PathSegmentEdge(const PathSegmentEdge&) = delete;
    PathSegmentEdge& operator=(const PathSegmentEdge&) = delete;

    // Segment i of the polyline edge in the path's order, counted from the
    // range start; false (nothing shown) for another kind or no such segment.
    bool load(const PathEdge* run, int32_t i, bool joined);
    // The same, read through a reader over the run's polyline (consecutive
    // segments are then found without a search).
    bool load(PathSegReader* reader, const PathEdge* run, int32_t i, bool joined);
    // Segment i of the run this record last showed, as load(reader, run, i,
    // false) would show it, for a segment inside the run's range (neither
    // its first nor its last) whose bulge is within the base tolerance: a
    // line over [0, 1] whose record differs from the last one only in its
    // ends, box and place. False, nothing changed, for any other segment.
    bool load_inner_line(PathSegReader* reader, int32_t i);
    PathEdge* edge() { return &edge_; }
    const PathEdge* edge() const { return &edge_; }
    PathObj* path() { return &record_; }
    PathLineBody* line() { return &line_; }
    // The segment's parameter read as one on the polyline (i + f, span i).
    PathParam run_param(const PathParam& param) const;

private:
    PathObj record_{};
    union {
        PathLineBody line_;
        PathArcBody arc_;
    };
    PathEdge edge_{};
    const PathObj* run_ = nullptr;  // the polyline last shown from
    int32_t first_ = 0;             // the polyline's segment of index 0
    int32_t index_ = 0;
};

// Whether segment i of the reader's polyline is an inner straight one: a line
// over its whole segment, whose box is the box of its two vertices (read into
// p0 and p1).
inline bool path_run_inner_straight(PathSegReader* reader, int32_t i, double base, PathPoint* p0, PathPoint* p1)
{
    double bulge = 0.0;
    return reader->inner(i) && reader->data(i, p0, p1, &bulge) && !(std::fabs(bulge) > base);
}

// The inner segments of a run of n segments whose vertices lie in one block,
// as they lie in its vertex array: segment i (lo <= i <= hi) begins at
// base[i], and PathSegReader::inner and data answer for it from there. Empty
// (lo past hi) for a run in several blocks, whose reader finds each block.
struct PathRunInnerStretch {
    const PathVertex* base = nullptr;
    int32_t lo = 1;
    int32_t hi = 0;
};

inline PathRunInnerStretch path_run_inner_stretch(const PathObj* path, int32_t n)
{
    PathRunInnerStretch s;
    if (!path || !path->body || path->kind != PATH_POLYLINE)
        return s;
    const PathPolyBody* body = path_poly_body_of(path);
    if (!path_poly_one_block(body) || !body->vertices)
        return s;
    // Inner as the reader has it (past the first, before the end span), in
    // the block and not past the end span, where its locate finds them.
    const int64_t start = path->start.span;
    const int64_t lo = std::max<int64_t>(1, -start);
    const int64_t hi = std::min<int64_t>({static_cast<int64_t>(n) - 1, static_cast<int64_t>(path->end.span) - 1 - start,
                                          static_cast<int64_t>(body->count) - 2 - start});
    if (lo > hi)
        return s;
    s.base = body->vertices + start;
    s.lo = static_cast<int32_t>(lo);
    s.hi = static_cast<int32_t>(hi);
    return s;
}

// The pass-over rule that reads no vertices and passes over nothing.
struct PathRunPassNone {
    bool operator()(const PathPoint&, const PathPoint&) const { return false; }
};

// Calls fn(PathSegmentEdge&) on each segment of a polyline edge in the
// edge's order (the segment record is reused; fn answers false to stop, and
// so does this then), passing over unread an inner straight segment where
// pass_over(p0, p1), given its two vertices, says so. Where pass_over also
// takes a box, an inner arc segment of the run's vertex array is passed over
// where pass_over(box) says so of a box holding it (path_poly_segment_box_bound).
// A segment that cannot be read ends the walk.
template <typename PassOver, typename Fn>
bool path_run_for_each_segment(const PathEdge* run, bool joined, PassOver&& pass_over, Fn&& fn)
{
    const int32_t n = path_edge_segment_count(run);
    [[maybe_unused]] const double base = path_tol_base();
    PathSegmentEdge segment;
    PathSegReader reader(run ? run->path : nullptr);
    [[maybe_unused]] const PathRunInnerStretch stretch = std::is_same_v<std::decay_t<PassOver>, PathRunPassNone>
                                                             ? PathRunInnerStretch{}
                                                             : path_run_inner_stretch(run ? run->path : nullptr, n);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = run->direction < 0 ? n - 1 - k : k;
        if constexpr (!std::is_same_v<std::decay_t<PassOver>, PathRunPassNone>) {
            if (i >= stretch.lo && i <= stretch.hi) {
                // Read off the vertex array, as the reader would read it.
                const PathVertex* v = stretch.base + i;
                if (!(std::fabs(v[0].bulge) > base)) {
                    if (pass_over(PathPoint{v[0].x, v[0].y}, PathPoint{v[1].x, v[1].y}))
                        continue;
                } else if constexpr (std::is_invocable_r_v<bool, PassOver&, const PathBox&>) {
                    if (const std::optional<PathBox> box = path_poly_segment_box_bound(v[0], v[1]);
                        box && pass_over(*box))
                        continue;
                }
            } else {
                PathPoint p0{}, p1{};
                if (path_run_inner_straight(&reader, i, base, &p0, &p1) && pass_over(p0, p1))
                    continue;
            }
        }
        // An inner line after a line is shown by its ends alone: its box is
        // that of its two vertices joined or not.
        if (!segment.load_inner_line(&reader, i) && !segment.load(&reader, run, i, joined))
            return true;
        if (!fn(segment))
            return false;
    }
    return true;
}

// Every segment, none passed over.
template <typename Fn>
void path_run_for_each_segment(const PathEdge* run, bool joined, Fn&& fn)
{
    path_run_for_each_segment(run, joined, PathRunPassNone{}, fn);
}

// ---------------------------------------------------------------------------
// Chain queries and edits
// ---------------------------------------------------------------------------

PathEdge* path_chain_first_edge(const PathChain* chain);
PathEdge* path_chain_last_edge(const PathChain* chain);
// First (searching forward) / last (searching backward) edge whose flags have
// none of the mask bits.
PathEdge* path_chain_first_edge_without(const PathChain* chain, int32_t mask);
PathEdge* path_chain_last_edge_without(const PathChain* chain, int32_t mask);
bool path_chain_start_point(const PathChain* chain, PathPoint* point);
bool path_chain_end_point(const PathChain* chain, PathPoint* point);
bool path_chain_start_eval(const PathChain* chain, PathPoint* point, PathPoint* tangent);
bool path_chain_end_eval(const PathChain* chain, PathPoint* point, PathPoint* tangent);
// Recomputes and answers closed; false with the flag unchanged for a chain
// without edges or whose ends cannot be evaluated.
bool path_chain_update_closed(PathChain* chain);
// Box = union of the edge path boxes (nothing for an empty chain).
void path_chain_update_box(PathChain* chain);
// A point on the chain for inside tests: the middle of the first edge that
// evaluates, else the chain's start (probe: first edge, its start parameter).
bool path_chain_probe_point(const PathChain* chain, PathPoint* point, EdgeMark* probe);
// Signed area term of the edge's path about the reference point, negated for a
// reversed edge. A polyline edge answers the sum of its segments' terms
// (path_edge_add_area_terms from 0).
double path_edge_area_term(const PathEdge* edge, const PathPoint& reference);
// Adds the edge's area terms into a running sum: one term for a line or arc
// edge, one per segment in the edge's direction for a polyline edge, each
// the term of the segment as its own line or arc. A chain sum then has the
// same bits whether its polylines are whole edges or exploded into segments.
// The largest vertex x of the inner straight segments of a chain's runs,
// where the chain holds no arc (no arc edge, no segment bulged beyond the
// base tolerance, none that cannot be read): the bound the rightmost point's
// walk passes segments over by (path_chain_rightmost_point). Gathered edge by
// edge in the chain's order, the segments of an edge in any order, by
// whatever walk reads them: the answer is the one a walk in the chain's
// order keeping the first of the largest x gives (none where the first x it
// meets is not a number, or the largest is not finite).
class PathRunsRight {
public:
    // A usable edge that is an arc.
    void arc() { none_ = true; }
    // Segment i (in path order) of a run edge: `read` whether its points and
    // bulge could be read, `inner` whether it is an inner segment of the run.
    void segment(int32_t i, bool read, bool inner, const PathPoint& p0, const PathPoint& p1, double bulge)
    {
        if (!read || std::fabs(bulge) > path_tol_base())
            none_ = true;
        else if (inner)
            straight_inner(i, p0, p1);
    }
    // The same for an inner segment read whose bulge is within the base
    // tolerance.
    void straight_inner(int32_t i, const PathPoint& p0, const PathPoint& p1)
    {
        const double x = std::max(p0.x, p1.x);
        // A run's inner segments begin with its segment 1: the first the
        // chain's order meets is segment 1 of the first run that has any.
        if (i == 1 && !any_) {
            any_ = true;
            first_nan_ = std::isnan(x);
        }
        if (x > largest_)
            largest_ = x;
    }
    // Whether the chain has no answer, whatever its other segments hold.
    bool ruled_out() const { return none_; }
    // A walk that left segments of a run unread: the answer is not known.
    void unknown() { known_ = false; }
    bool known() const { return known_; }
    // A walk that gives only the segments that are not inner straight ones:
    // it tells whether the chain holds an arc, and gives no bound.
    void arcs_only() { arcs_only_ = true; }
    // Whether every segment was read and none is an arc.
    bool arc_free() const { return known_ && !none_; }
    std::optional<double> right() const
    {
        if (arcs_only_ || none_ || !any_ || first_nan_ || !std::isfinite(largest_))
            return std::nullopt;
        return largest_;
    }

private:
    bool known_ = true;
    bool arcs_only_ = false;
    bool none_ = false;
    bool any_ = false;        // an inner segment met
    bool first_nan_ = false;  // the first inner segment's x is not a number
    // The largest x that is a number (the bits of equal zeros may differ from
    // those the walk in order keeps: the bound read off it does not).
    double largest_ = -std::numeric_limits<double>::infinity();
};

// The polyline part of it: every segment's term of a usable polyline edge;
// with `right`, each segment is given to it as well.
void path_edge_add_run_area_terms(const PathEdge* edge, const PathPoint& reference, double* sum,
                                  PathRunsRight* right = nullptr);
inline void path_edge_add_area_terms(const PathEdge* edge, const PathPoint& reference, double* sum,
                                     PathRunsRight* right = nullptr)
{
    if (!path_edge_usable(edge))
        return;
    if (edge->path->kind == PATH_POLYLINE) {
        path_edge_add_run_area_terms(edge, reference, sum, right);
        return;
    }
    if (right && edge->path->kind == PATH_ARC)
        right->arc();
    const double term = path_area_term(edge->path, &reference);
    *sum += edge->direction == -1 ? -term : term;
}
// The same terms about two references at once, each segment read once: each
// sum gets the bits path_edge_add_area_terms about its reference gives it
// (with `right`, each segment but the inner straight ones given to it as
// well, PathRunsRight::arcs_only).
void path_edge_add_run_area_terms(const PathEdge* edge, const PathPoint& first, double* first_sum,
                                  const PathPoint& second, double* second_sum, PathRunsRight* right = nullptr);
inline void path_edge_add_area_terms(const PathEdge* edge, const PathPoint& first, double* first_sum,
                                     const PathPoint& second, double* second_sum, PathRunsRight* right = nullptr)
{
    if (!path_edge_usable(edge))
        return;
    if (edge->path->kind == PATH_POLYLINE) {
        path_edge_add_run_area_terms(edge, first, first_sum, second, second_sum, right);
        return;
    }
    if (right && edge->path->kind == PATH_ARC)
        right->arc();
    const double first_term = path_area_term(edge->path, &first);
    const double second_term = path_area_term(edge->path, &second);
    *first_sum += edge->direction == -1 ? -first_term : first_term;
    *second_sum += edge->direction == -1 ? -second_term : second_term;
}
// Sum of the edge terms about the centre of the chain's box: positive for a
// counter-clockwise chain.
double path_chain_signed_area(const PathChain* chain);
// Signed areas (path_chain_signed_area) already measured, by chain, handed
// on where a chain's area is read again before the chain changes.
using PathChainAreas = std::unordered_map<const PathChain*, double>;
// Sum of path_chain_signed_area over a list of chains.
double path_chains_total_area(const PathList* chains);
// 0 closed and counter-clockwise (signed area above the point tolerance),
// 1 closed and clockwise, 2 otherwise (open, or area within the tolerance).
int32_t path_chain_orientation(const PathChain* chain);
// The orientation a closed chain with edges and this signed area has.
int32_t path_area_orientation(double area);
// Reverses a closed chain whose (orientation == 0) differs from `positive`.
void path_chain_orient(PathChain* chain, bool positive);
// Reverses the edge list (below) and the order of the hit list. A polyline
// edge flips once (its direction), which reverses the order its segments
// are read in as well.
void path_chain_reverse(PathChain* chain);
// Reverses an edge list in place: node order reversed, every direction
// negated, each edge taking the convexity of its new successor (the new last
// edge the old closing corner), convex and concave swapped.
void path_edge_list_reverse(PathList* edges);
// Frees the hit records and the hit list; the pointer is cleared.
void path_chain_clear_hits(PathChain* chain);
// Moves the edges of `second` behind those of `first` after making the
// junction exact; `second` keeps its record (with an empty edge list) for the
// caller to free. False for a missing chain or when memory runs out.
bool path_chain_join(PathChain* first, PathChain* second);
// New chain of copies of the edges from `first` (the chain's first edge when
// null) up to and including `last` (the chain's last edge when null); flags
// copied, origin = the chain's origin or the chain. Null when a copy fails.
PathChain* path_chain_copy(const PathChain* chain, const PathEdge* first, const PathEdge* last);
