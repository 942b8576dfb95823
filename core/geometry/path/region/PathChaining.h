// Chaining of loose paths into chains and regions.
//
// Paths are joined end to end into PathChain records; closed chains are
// grouped into PathRegion records (one counter-clockwise outer boundary, then
// the clockwise holes directly inside it). The entity layer turns selections
// of curves into contours this way, and the Boolean and offset code turns
// its loose result pieces back into regions.
//
// Paths move from the caller's list into edges (the caller keeps whatever is
// left in the list, dissolved chains included). Returned regions, chains and
// edges belong to the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"

// End codes of a candidate join (path end meeting a chain end); -1 lets the
// distances decide. Same values as the edge join codes of the chain repair.
constexpr int32_t PATH_END_CODE_ANY = -1;

// Every closed region that can be built from the paths (consumed: each path
// used moves into an edge). Open chains are freed. The regions are appended
// to `out` (created when null); null when no list could be made. Polyline
// paths are exploded into their segments, or kept as runs (`runs`).
PathList* path_list_chain(PathList* paths, PathObj* first, double chain_tolerance, PathList* out,
                          PathRuns runs = PathRuns::Explode);

// One region: the chain reaching furthest right is the outer boundary, the
// chains whose sample point lies inside it its holes; the paths of the other
// chains go back to `paths`. Null when no chain could be built.
PathRegion* path_region_from_paths(PathList* paths, PathObj* first, double chain_tolerance,
                                   PathRuns runs = PathRuns::Explode);

// Chains built from the paths, closed ones first. With dissolve_open the
// open chains go back into `paths`, else they follow the closed ones.
PathList* path_chain_build_all(PathRegion* owner, PathList* paths, PathObj* first, bool dissolve_open,
                               double chain_tolerance);

// Splits a closed chain where it passes a point twice (two joints within
// `tolerance`, a polyline edge's inner vertices included): the edges between
// the two go into a new closed chain, appended to `loops`, and each part is
// split again. A chain whose polyline edges hold such a point has them
// exploded first (path_chain_explode_runs).
void path_chain_split_at_repeated_points(PathChain* chain, double tolerance, std::vector<PathChain*>* loops);

// One chain grown from `first` (or the head of the list), joints made exact;
// null when no edge was attached.
PathChain* path_chain_build_one(PathRegion* owner, PathList* paths, PathObj* first, double chain_tolerance);

// Grows the chain from the paths of the list until it closes, the list is
// empty or no free end lies within the tolerance.
void path_chain_grow(PathChain* chain, PathList* paths, PathObj* first, double chain_tolerance);

// Nearest free end of the list to the chain ends S and E: codes in the order
// 10 (|E - start|), 11 (|E - end|), 0 (|S - start|), 1 (|S - end|); a later
// candidate wins only when strictly nearer. Null for an empty list.
PathNode* path_list_nearest_end(const PathList* paths, const PathPoint& s, const PathPoint& e, PathPoint* p0,
                                PathPoint* p1, double* distance, int32_t* end_code);

// Attaches the path to the chain by the end code (PATH_END_CODE_ANY: the
// first of 10, 11, 0, 1 within the tolerance); S and E follow. The new edge,
// or null when nothing fits (the path stays with the caller).
PathEdge* path_chain_attach_path(PathChain* chain, PathObj* path, int32_t end_code, double chain_tolerance,
                                 PathPoint* s, PathPoint* e);

// A chain of copies of the polyline's segments (null when the path is no
// polyline or nothing could be chained); the polyline is not consumed. With
// `runs` kept the chain of a long polyline holds them as runs, which explode
// into that chain.
PathChain* path_chain_from_polyline(PathRegion* owner, const PathObj* polyline, PathRuns runs = PathRuns::Explode);

// Moves the chain's paths, in edge order, to the end of the list and frees
// the chain with its edges.
void path_chain_dissolve(PathChain* chain, PathList* paths);

// --- ordering of closed chains --------------------------------------------------------

// One closed chain while chains are nested into regions.
struct ChainSortRecord {
    PathChain* chain;
    double right;        // rightmost x of the chain
    EdgeMark rightmost;  // where that x is reached
    double area;         // signed area
    uint8_t ccw;         // 1 when the chain is counter-clockwise
    uint8_t top_level;   // not inside another remaining chain
};

// Records of the closed chains of the list, in list order; open chains are
// freed. The list keeps its nodes: the caller deletes or clears it. A chain
// found in `areas` is taken to have the area given there. With
// PathRightmost::WhereSorted, the record of the one closed chain of a list,
// its area known, is left without its rightmost point (right -infinity, no
// mark): there is nothing to sort or nest it against.
enum class PathRightmost { Always, WhereSorted };
std::vector<ChainSortRecord> path_chain_closed_records(PathList* chains, const PathChainAreas* areas = nullptr,
                                                       PathRightmost rightmost = PathRightmost::Always);
// A record for the chain (rightmost point, area, orientation).
ChainSortRecord path_chain_sort_record(PathChain* chain);
// The order of outer boundaries: rightmost x first (beyond the point
// tolerance), then, for equal areas, counter-clockwise first, else the
// greater signed area.
bool path_chain_sort_before(const ChainSortRecord& a, const ChainSortRecord& b);
// Stable sort in the order of path_chain_sort_before: records it cannot
// tell apart (it puts each first, or neither) keep their order.
void path_chain_sort_records(std::vector<ChainSortRecord>* records);
