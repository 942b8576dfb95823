// Offset of regions and chains: the driver of the offset engine.
//
// A positive distance moves a chain to its right, the outside of a
// counter-clockwise closed chain; a negative distance is applied by
// reversing the chain, offsetting by the magnitude and reversing the results
// back, so results keep the source chain's direction. An OffsetSpec may give
// edges (or chains) their own distances and chooses the corner style. A
// closed source chain never gives an open result.
//
// The source chains are cleaned up in place (their joints made exact) and
// temporarily reversed; every other record made here is returned or freed.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathRegion.h"

// How an offset went, worst last.
enum class PathOffsetStatus {
    Done,         // every chain offset and assembled
    Unassembled,  // the pieces of a closed chain's offset did not close: a part is missing
    Failed,       // a chain could not be offset at all (nothing appended for it)
};

// The offset regions of a region, appended to `out` (created when null).
// `status`, when given, receives the worst outcome of its chains: a list
// without the region's offset is then a failure, not an empty offset.
PathList* path_region_offset(PathRegion* region, double distance, const OffsetSpec* options, PathList* out,
                             PathOffsetStatus* status = nullptr);
// The offset chains of a chain appended to `out` (created when null); null
// when the offset failed (nothing appended then). A closed chain gives closed
// results only; when its offset pieces do not close (open results longer than
// the distance, or nothing but open results), `status` says Unassembled.
// `areas`, when given, receives the signed areas of those results whose
// making told them.
PathList* path_chain_offset(PathChain* chain, double distance, const OffsetSpec* options, PathList* out,
                            PathOffsetStatus* status = nullptr, PathChainAreas* areas = nullptr);

// What the winding count of a closed chain's offset does with the pieces
// found swallowed (wholly nearer than the distance to the input, by the
// thousand where a finely sampled outline bends tighter than the distance):
// drops them before it cuts the rest, counting again over every piece when
// the result does not close (the default); drops them, the result standing
// as it comes; or counts over every piece at once.
enum class PathSwallowedPieces { DroppedOrCounted, Dropped, Counted };

// While alive, offsets on this thread treat the swallowed pieces as it says
// (for checking that dropping them changes no result).
class PathOffsetSwallowedScope {
public:
    explicit PathOffsetSwallowedScope(PathSwallowedPieces how);
    ~PathOffsetSwallowedScope();
    PathOffsetSwallowedScope(const PathOffsetSwallowedScope&) = delete;
    PathOffsetSwallowedScope& operator=(const PathOffsetSwallowedScope&) = delete;
    // The winding counts on this thread that dropped pieces since the scope
    // began.
    int32_t counts_dropping() const;

private:
    PathSwallowedPieces previous_;
    int32_t counted_at_start_;
};

// While alive, the winding count's attempts on this thread ask the raw
// offset for its pieces in the form given (for checking that runs and
// records give one result).
class PathOffsetPieceFormScope {
public:
    explicit PathOffsetPieceFormScope(PathPieceForm form);
    ~PathOffsetPieceFormScope();
    PathOffsetPieceFormScope(const PathOffsetPieceFormScope&) = delete;
    PathOffsetPieceFormScope& operator=(const PathOffsetPieceFormScope&) = delete;

private:
    PathPieceForm previous_;
};

// The override keyed by the edge or chain (null when none) and the effective
// distance of that key.
EdgeDistance* path_offset_distance_of(const OffsetSpec* options, const void* key, double distance, double* out);
// The largest distance of an offset (see path_offset_max_in_list).
double path_offset_max_distance(double distance, const OffsetSpec* options);
// Appends an override to the list.
EdgeDistance* path_offset_spec_add(const PathEdge* key, const PathPoint* point, double distance, PathList* list);

// Joins the end of piece A to the start of piece B when their distances a
// and b differ. At a convex corner of a quarter turn or more, A is extended
// straight, a corner (arc, or straight edges for the sharp and bevelled
// styles) bridges to B, and B is extended back. At a concave corner, a
// convex one of less than a quarter turn, or a step in the distance along a
// smooth run, each piece ends where the band of the other's distance about
// its edge begins: at the crossing of their end edges, or, where these do
// not cross, the piece of the smaller distance is cut where it meets the
// circle of the larger distance about the corner and an arc of that circle
// (or its corner points) bridges to the other piece.
void path_offset_join_pieces(PathChain* a, PathChain* b, double da, double db, const OffsetSpec* options);
