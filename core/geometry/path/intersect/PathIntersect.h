// Intersection of paths: the one entry point through which queries, trimming,
// snaps, the edge graph and the region engines find where two paths meet.
//
// Three layers. The kind-pair routines intersect the underlying curves
// (infinite lines, whole circles, whole polyline blocks, spline bodies over a
// range). The dispatcher (path_intersect_general) picks the routine for the
// pair of kinds, orients the results, drops the duplicate at the closing point
// of closed paths and snaps parameters onto natural break points. The clean-up
// of path_intersect keeps only the hits on both paths' parameter ranges,
// snapping hits just outside a range onto shared end points.
//
// Results are PathHit records appended to a caller's PathList. Each record is
// a block of the library allocator owned by the list's holder, released with
// path_hit_free (the plain release, path_mem_free); path_list_free(list,
// path_hit_free) frees a whole result list.
//
// Arc parameters are circle parameters in [0, 2] (stored arc [0, 1], its
// complement (1, 2]); 0 and 2 name the same point of a full circle (the seam).
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/intersect/PathHit.h"

// Result codes of the pair routines (besides counts >= 0).
constexpr int32_t PATH_HITS_COINCIDENT = -1;  // same line or same circle
constexpr int32_t PATH_HITS_BAD_KINDS = -4;   // the raw routines take lines and arcs only
constexpr int32_t PATH_HITS_SAME_PATH = -25;  // raw routines given one path twice

// --- entry points ------------------------------------------------------------------------

// Where a and b meet (a == b: path_self_intersect). Number of hits appended,
// 0 when the boxes do not overlap with the point tolerance as margin, or a
// negative code of a pair routine (nothing appended then). Two lines on one
// line, or two arcs on one circle, report their shared stretch as up to two
// hits (orders -2 / -1) instead of the clean-up.
int32_t path_intersect(const PathObj* a, const PathObj* b, PathList* list);
// The dispatcher alone: the underlying curves of lines and arcs (infinite
// line, whole circle), whole polylines, splines over their ranges; no range
// clean-up. Same result convention.
int32_t path_intersect_general(const PathObj* a, const PathObj* b, PathList* list);
// The dispatcher for a pair of lines and arcs without a list: the hits it
// would append to an empty list, in order, into two caller records; their
// number or a negative code. PATH_HITS_BAD_KINDS when either path is of
// another kind (the caller takes the list form then).
int32_t path_intersect_general_rows(const PathObj* a, const PathObj* b, PathHit* rows);
// The rows of path_intersect_general_rows for two paths with bodies, each a
// line or an arc, without its checks of their bodies and kinds: none for one
// path given twice, else the pair routine of their kinds
// (path_line_arc_intersect for a line and an arc), the seam of a whole circle
// moved to 2, the rows merged as the list would merge them.
int32_t path_intersect_line_arc_rows(const PathObj* a, const PathObj* b, PathHit* rows);
// path_intersect for a pair of lines and arcs without a list: the hits it
// would append to an empty list, in order, into two caller records; their
// number or a negative code. PATH_HITS_BAD_KINDS for a pair of other kinds
// (the caller takes the list form then).
int32_t path_intersect_rows(const PathObj* a, const PathObj* b, PathHit* rows);
// Self-intersections of a polyline or a PATH_SPLINE path (the closing point of
// a closed path reported once); 0 for every other kind.
int32_t path_self_intersect(const PathObj* path, PathList* list);

// Line and arc pairs only: the intersections of the underlying lines and
// circles (at most two rows) into caller arrays of two, t on a and t on b;
// near_tangent may be null. PATH_HITS_SAME_PATH when a and b are one path,
// PATH_HITS_BAD_KINDS for other kinds, PATH_HITS_COINCIDENT for one carrier.
int32_t path_intersect_raw(const PathObj* a, const PathObj* b, double* ta, double* tb, PathPoint* points,
                           int32_t* orders, uint8_t* near_tangent);
// The raw rows whose t on a lies in [a.start - w, a.end + w] and t on b in
// [b.start - w, b.end + w] (w the base tolerance), moved to the front of the
// arrays (every column moves with its row); their number. 0 when the boxes do
// not overlap (point tolerance); negative codes of the raw routine as they are.
int32_t path_intersect_clipped(const PathObj* a, const PathObj* b, double* ta, double* tb, PathPoint* points,
                               int32_t* orders, uint8_t* near_tangent);

// path_intersect of one path against many into one list that grows long (an
// edge cut by many others): every new record is merged or appended exactly
// as path_hit_add would, but the search for the record to merge into reads
// only the records whose parameter on the first path lies within the widest
// merge window of it (through an index ordered by that parameter) instead of
// the whole list. The list comes out as repeated path_intersect calls would
// leave it. The list must start empty and be changed by no one else while the
// collector works on it.
class PathHitCollector {
public:
    explicit PathHitCollector(PathList* list) : list_(list) {}
    // path_intersect(a, b, list).
    int32_t intersect(const PathObj* a, const PathObj* b);
    // Frees every record and empties the list.
    void clear();

    PathHitCollector(const PathHitCollector&) = delete;
    PathHitCollector& operator=(const PathHitCollector&) = delete;

private:
    struct Entry {
        PathNode* node;
        uint64_t seq;  // place in the list, later records higher
    };
    bool add(const PathParam& p1, const PathParam& p2, const PathPoint& point, int32_t order, int32_t near_tangent);
    void insert(PathNode* node);
    void erase(PathNode* node);
    void rebuild();

    PathList* list_;
    std::multimap<double, Entry> by_t_;
    std::unordered_map<PathNode*, std::multimap<double, Entry>::iterator> where_;
    uint64_t next_seq_ = 0;
    double widest_ = 0.0;     // widest merge window of any record so far
    int32_t not_finite_ = 0;  // records whose parameters are not finite
    bool stale_ = false;      // the list changed past the index: rebuild before reading it
};

// --- result list helpers ---------------------------------------------------------------

// Appends a hit unless it is one already in the list: walking from the tail,
// a hit whose p1.t and p2.t both lie within the window of the larger order is
// the same hit. A match keeps its record unless the new residual is smaller or
// a contact record (order < 0) replaces a point (order >= 1); the near-tangent
// flag of a matched record stays. True when a new record was appended.
bool path_hit_add(PathList* list, const PathParam& p1, const PathParam& p2, const PathPoint& point, double residual,
                  int32_t order, int32_t near_tangent);
// Exchanges p1 and p2 of the last n hits.
void path_hits_swap(PathList* list, int32_t n);
// Among the last n hits, removes those of order >= 1 whose parameter on the
// given side (1 or 2) has the span of `param` and a t within the base
// tolerance of it; answers how many were removed.
int32_t path_hits_drop_at(const PathParam& param, int32_t side, PathList* list, int32_t n);
// Snaps p1 of the last n hits on a and p2 on b (path_param_snap, each hit's
// merge window). Either path may be null (that side is left alone).
void path_hits_snap(const PathObj* a, const PathObj* b, PathList* list, int32_t n);
// Moves *t onto the nearest break point of the path's kind when within the
// window: a line's 0 and 1, an arc's 0, 0.5, 1 and 1.5, a polyline's
// vertices, a spline's knots around `span`.
void path_param_snap(const PathObj* path, double window, double* t, int32_t span);
