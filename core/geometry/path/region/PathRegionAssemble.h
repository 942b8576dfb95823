// Selection of the pieces between classified hits, their assembly into new
// chains, and the nesting of closed chains into regions.
//
// Once the hits of a set of chains are classified (PathChainHits), each chain
// is cut into pieces between consecutive hits, a keep rule chooses pieces by
// the flags of their two hits, and the kept pieces are joined end to end into
// new chains. The offset runs this on the pieces of one chain's offset; the
// region offset runs it on the offsets of all chains of a region and nests
// the closed results into regions.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathRegion.h"

// The part of a chain between two consecutive hits. A hit on a run (a
// polyline edge of straight segments) names its segment by the span of its
// parameter and the place along that segment by t, from 0 to 1: the
// parameter it has on the line record the segment stands for.
struct ChainPiece {
    PathEdge* first_edge;  // the first hit's edge
    PathParam first_param;
    PathEdge* last_edge;  // the second hit's edge
    PathParam last_param;
    PathPoint start;  // first edge at first_param
    PathPoint end;    // last edge at last_param
    // Where the crossing at the end goes on: the partner of the second hit
    // (null when it has none).
    const PathEdge* across_edge = nullptr;
    double across_t = 0.0;
    int32_t across_span = 0;
};

// Keep rules.
constexpr int32_t PATH_PIECE_RULE_REGION = 0;  // the piece lies inside (class 0)
constexpr int32_t PATH_PIECE_RULE_OFFSET = 1;  // the piece lies at the right distance (class 1)

// Whether the rule keeps the piece from h1 to h2 (never a piece whose two
// hits lie on one edge within the base tolerance).
bool path_piece_keep(int32_t rule, const EdgeHit* h1, const EdgeHit* h2);

// Drops the chain's discarded hits, then appends a piece for every two
// consecutive hits that the rule keeps (none from the last hit round to the
// first).
void path_chain_collect_pieces(PathChain* chain, int32_t rule, std::vector<ChainPiece>* pieces);

// Appends the edge copies that make up the piece to the list.
void path_piece_extract(const ChainPiece& piece, PathList* edges);

// Consumes the pieces and appends the chains built from them to `out`. A
// chain takes the origin and the caller flags of the chain its first piece
// was cut from.
void path_pieces_assemble(std::vector<ChainPiece>* pieces, PathList* out);

// The offset finish: pieces of every chain by the offset rule, assembled into
// `out`; consecutive open results that continue one another are merged.
// With take_edges the edges lying wholly inside kept pieces move into the
// results instead of being copied: for callers that free the input chains
// next (the results are the same).
// With `areas`, the signed area of every closed chain appended is recorded
// there.
// The chains may hold runs (polyline edges of straight segments, hits on
// them as ChainPiece tells): each is read as the line records of its
// segments. A result keeps each stretch of a run's whole segments as a run
// holding a copy of their vertices (or the run itself, taken whole); a
// segment a hit cuts, and the first and last edge of every piece, are
// records. Exploded, the results are those the chains exploded would give,
// with the same areas.
void path_offset_assemble(PathList* chains, PathList* out, bool take_edges = false, PathChainAreas* areas = nullptr);

// The region finish: hits between the chains classified, pieces by the
// region rule, pieces lying in holes dropped, assembly into `out`; the hit
// lists of the input chains are cleared. take_edges as for
// path_offset_assemble, and so are `areas`. `known` (optional) holds signed
// areas of input chains their making told, read in place of walking them.
void path_region_finish(PathList* chains, PathList* out, bool take_edges = false, PathChainAreas* areas = nullptr,
                        const PathChainAreas* known = nullptr);

// Nests closed chains (consumed) into regions appended to `regions`: outer
// boundaries in the order of path_chain_sort_before, each with the chains
// inside it; regions whose total area is within the point tolerance, and
// holes without an outer boundary, are freed. A chain found in `areas` is
// taken to have the area given there.
void path_chains_to_regions(PathList* chains, PathList* regions, const PathChainAreas* areas = nullptr);

// Probe point of a piece (for the hole test).
bool path_piece_probe_point(const ChainPiece& piece, PathPoint* point);
