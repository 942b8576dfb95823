// Offset of chains: per-edge distances, copies of the edges (with round caps
// for an open chain), splitting of the copies into pieces at corners, the
// offset of every edge with the three corner styles, and the check that a
// point lies at the offset distance from a chain.
//
// The offset point of an edge at a parameter for a distance D is P + D n,
// with n the unit right-hand normal (T.y, -T.x) of the unit tangent T along
// the edge's direction: a positive distance lies to the right of the chain,
// the outside of a counter-clockwise closed chain. The chain offset driver
// reverses a chain whose distance is negative, so every stage here works
// with non-negative distances on the right-hand side. Self-intersections of
// the offset are resolved afterwards (PathChainHits, PathRegionAssemble).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathRegion.h"

// --- distances -------------------------------------------------------------------------

// The entry of the list whose key is `key`, or null. The distance written is
// the entry's magnitude with the default's sign when the default is farther
// from 0 than the point tolerance, the entry's distance as stored when it is
// not, and the default when no entry is found.
EdgeDistance* path_offset_distance_in_list(const PathList* list, const void* key, double def, double* distance);
// The largest distance of an offset: the default or an entry of the list,
// whichever is largest in magnitude (the first of equal sizes); with the
// default's sign when the default is farther from 0 than the point
// tolerance, as stored otherwise.
double path_offset_max_in_list(double def, const PathList* list);

// --- stages ----------------------------------------------------------------------------

// Copies of the chain's edges (chain pointer cleared). Each edge with an
// override gets an entry keyed by its copy in `copy_overrides`; an open chain
// gets round caps. Null when memory runs out.
PathList* path_offset_copy_edges(PathChain* chain, double distance, const PathList* overrides,
                                 PathList* copy_overrides);
// A start cap before the first copy and an end cap after the last (corner
// edges flagged PATH_EDGE_CAP); each cap takes the override of the copy next
// to it. False when memory runs out.
bool path_offset_add_caps(double distance, const PathList* overrides, PathList* copy_overrides, PathList* copies);
// Splits the copies (consumed) into piece chains at concave corners and where
// the distance changes; convex corners of equal distance get a corner edge.
PathList* path_offset_split_at_corners(PathChain* chain, PathList* copies, double distance,
                                       const PathList* copy_overrides, PathList* piece_overrides);
// Offsets every piece (consumed) and answers the list of offset chains. A
// piece whose edges no longer meet end to end gives a chain per run; a run
// made a chain of its own gets the piece's entry in `piece_overrides`.
PathList* path_offset_chains(PathList* pieces, double distance, const OffsetSpec* options, PathList* piece_overrides);
// The offset chains of the three stages above, one after the other:
// path_offset_chains of path_offset_split_at_corners of
// path_offset_copy_edges, the same records in the same order. A closed chain
// at one distance (no overrides) is offset in one walk over its edges, the
// copies made, split and offset one at a time; a run's copies are read off
// its segments as they come. One of straight edges with round corners is
// walked on values, each offset edge made once as the three stages and the
// gap repair of path_chains_take_edges_gap_repair leave it. Null where a
// stage would fail.
//
// With form Runs, the chains walked on values hold their stretches of
// straight lines as runs: each stretch of lines over [0, 1]
// (the box of their two points, forward, no coordinate -0 or not finite)
// that meet end to end at corners that are not concave, with one source,
// flags and word, is one polyline edge of direction 1 over its whole vertex
// array, whose box is the union of theirs. A chain's first and last edges
// stay records, and so do arcs. Exploding the runs gives the records form
// Records makes, to the bit, but for the corners inside a run, which read
// unknown (they were convex, tangent or unknown). A stretch shorter than
// kPathPieceShortestRun lines stays records: between the join arcs of an
// outline of a few thousand vertices, the stages read a few lines faster as
// records than as a run.
enum class PathPieceForm { Records, Runs };
constexpr int32_t kPathPieceShortestRun = 256;
PathList* path_offset_raw_chains(PathChain* chain, double distance, const OffsetSpec* options,
                                 const PathList* overrides, PathList* copy_overrides, PathList* stretch_overrides,
                                 PathPieceForm form = PathPieceForm::Records);
// Whether a polyline edge is a run of straight segments: it has segments, and
// each one's bulge lies within the base tolerance (it reads as a line).
bool path_edge_straight_run(const PathEdge* run);
// Whether every edge of the chain is a line or a run of straight segments.
bool path_chain_of_straight_edges(const PathChain* chain);
// While alive, path_offset_raw_chains on this thread offsets every closed
// chain at one distance edge record by edge record, as it offsets those of
// curved edges or other corner styles, instead of walking a chain of straight
// edges with round corners on values (for checking that both walks give one
// result).
class PathOffsetRecordWalkScope {
public:
    PathOffsetRecordWalkScope();
    ~PathOffsetRecordWalkScope();
    PathOffsetRecordWalkScope(const PathOffsetRecordWalkScope&) = delete;
    PathOffsetRecordWalkScope& operator=(const PathOffsetRecordWalkScope&) = delete;

private:
    bool previous_;
};
// Appends the offset edges of one edge; true when it gave exactly one path
// (a corner polygon counts as one).
bool path_offset_edge(const PathEdge* edge, double distance, const OffsetSpec* options, PathList* out);
// The single-path offset of a path into the list, a corner's arc replaced
// by its polygon when the corner style asks for it; answers the number of
// paths made (1 for a polygon).
int32_t path_offset_edge_path(const PathObj* path, double distance, const OffsetSpec* options, PathList* out);
// The corner polygon of an arc path: 3 points (sharp) or 4 (bevel) asked by
// `count`; 4 are given when a sharp corner is asked of an arc of half a turn
// or more; 0 for other kinds.
int32_t path_arc_corner_points(const PathObj* path, int32_t count, PathPoint* points);
// Whether the point lies inside the band of some edge of the chain, nearer
// to it than its own distance and, beside the edge, on its offset side (past
// a joint that the join rounds by the smaller distance, inside that corner).
bool path_offset_inside_bands(const PathChain* chain, double distance, const OffsetSpec* options,
                              const PathPoint& point);
// Whether the point lies on the outline of the union of the bands of the
// chain's edges, each at its own distance on both sides of the edge with
// round ends (past a joint that the join rounds by the smaller distance,
// that corner): inside none of them and on the outline of one.
bool path_offset_on_union_of_bands(const PathChain* chain, double distance, const OffsetSpec* options,
                                   const PathPoint& point);
// Whether the point lies at the offset distance from the chain.
bool path_offset_distance_ok(const PathChain* chain, double distance, const OffsetSpec* options,
                             const PathPoint& point);
// Whether the point lies inside one of the sharp or bevelled corners the
// offset puts at the chain's joints (false for round corners): a part the
// corners cut away, though it may lie farther than the distance from the
// chain.
bool path_offset_inside_corner(const PathChain* chain, double distance, const OffsetSpec* options,
                               const PathPoint& point);

// --- engine internals ------------------------------------------------------------------

// Joins consecutive offset pieces (in order, the last one not joined to the
// first) at the crossing of their end edges where they meet at a concave
// corner of a closed input, each trimmed to that crossing: the part of each
// beyond it lies nearer than the distance to the other's input edge, so the
// winding count of the raw offset would throw it away. Only line ends at a
// proper crossing, found as the hit search finds it, with nothing else of
// the raw offset in the corner's loop; every other corner is left as it is.
// The kept parts' points do not move. For the pieces of a closed chain of
// lines at one distance, before their crossings are resolved by winding.
void path_offset_trim_concave_joins(PathList* pieces, double distance);

// While alive, path_offset_trim_concave_joins on this thread leaves every
// corner as it is, so that the winding count sees each such crossing (for
// checking that both ways give one result).
class PathOffsetUntrimmedScope {
public:
    PathOffsetUntrimmedScope();
    ~PathOffsetUntrimmedScope();
    PathOffsetUntrimmedScope(const PathOffsetUntrimmedScope&) = delete;
    PathOffsetUntrimmedScope& operator=(const PathOffsetUntrimmedScope&) = delete;

private:
    bool previous_;
};

// The distance check as the offset stages use it: the chain is already
// turned so that the offset lies on its right, and an override is read by
// its magnitude.
bool path_offset_distance_ok_right(const PathChain* chain, double distance, const OffsetSpec* options,
                                   const PathPoint& point);
// The corner by which the join of two offset ends of different distances
// rounds them where the offset lies to the right: A ends at q running along
// the unit t1, B starts at s running along the unit t2, at distances da and
// db. The circle of the smaller distance touching both offset lines meets
// A's line la on from q (at p3) and B's lb back from s (at p4). None where
// the ends run parallel within the base tolerance, or where either point
// lies behind its end (a concave corner, or a convex one of less than a
// quarter turn): the piece of the larger distance rounds its end there.
struct PathSmallerCorner {
    double la;
    double lb;
    PathPoint p3;
    PathPoint p4;
};
std::optional<PathSmallerCorner> path_offset_smaller_corner(const PathPoint& q, const PathPoint& t1, const PathPoint& s,
                                                            const PathPoint& t2, double da, double db);
// The corner of two straight edges of different distances (a, then b) that
// the join rounds by the smaller distance (see
// path_offset_on_smaller_corner_right): the joint v, the ends q and s of the
// offset lines over it, where the circle of radius m about `centre` touches
// them (p3 on A's line, p4 on B's). None at every other joint. Distances as
// the chain's own: positive to the right, negative to the left.
struct PathSmallerCornerPiece {
    PathPoint v;
    PathPoint q;
    PathPoint p3;
    PathPoint p4;
    PathPoint s;
    PathPoint centre;
    double m;
};
std::optional<PathSmallerCornerPiece> path_offset_smaller_corner_piece(const PathEdge* a, const PathEdge* b, double da,
                                                                       double db);
// The largest distance of the round ends that the bands of the chain's edges
// have about the point, a joint of the chain: of every pair of edges meeting
// there but those whose corner the join rounds by the smaller distance (see
// path_offset_on_smaller_corner_right); 0 where no joint lies there. The
// chain turned as for path_offset_distance_ok_right.
double path_offset_round_end_at_right(const PathChain* chain, double distance, const OffsetSpec* options,
                                      const PathPoint& joint);
// Whether the point lies on the corner that the join of two pieces rounds by
// the smaller distance, inside the band of the larger one (straight edges of
// different distances at a convex corner of a quarter turn or more), the
// chain turned as for path_offset_distance_ok_right.
bool path_offset_on_smaller_corner_right(const PathChain* chain, double distance, const OffsetSpec* options,
                                         const PathPoint& point);

// While alive, distance checks against the chain find its nearest point
// through an index over its edges (same answers as the plain search). The
// chain's edges must not change meanwhile, but the chain may be reversed and
// turned back: while it is reversed the searches pass the index by (a scope
// opened then builds its own), and once turned back they use it again. A
// scope opened on a chain an outer scope already covers shares its index.
class PathOffsetNearestScope {
public:
    explicit PathOffsetNearestScope(const PathChain* chain);
    ~PathOffsetNearestScope();
    PathOffsetNearestScope(const PathOffsetNearestScope&) = delete;
    PathOffsetNearestScope& operator=(const PathOffsetNearestScope&) = delete;

    struct Index;

private:
    std::unique_ptr<Index> index_;
    Index* previous_;
};

// Nearest point of the chain as path_chain_nearest_point answers it, through
// the active scope's index when one covers the chain.
bool path_offset_nearest_point(const PathChain* chain, const PathPoint& point, bool check_ends, EdgeMark* mark,
                               PathPoint* foot);
// Whether some point of the chain (its ends counted) lies nearer than the
// limit to the point: through the active scope's index when one covers the
// chain, stopping at the first edge that does; nothing when the index search
// would look at more than `most_edges` edges to tell.
std::optional<bool> path_offset_nearer_than(const PathChain* chain, const PathPoint& point, double limit,
                                            int32_t most_edges = std::numeric_limits<int32_t>::max());
