// Offset of a closed chain of straight edges at one distance with round
// corners, made in one pass on flat arrays.
//
// The raw offset is one closed curve: each input segment moved to its right
// by the distance, a join arc about every convex corner, the two moved lines
// of a tangent corner meeting at the middle of their ends, and at a concave
// corner the moved lines trimmed where they cross (or, where they do not or
// something else enters the loop cut off, a link back through the input
// vertex). The curve is cut into chains running one way in x and in y,
// which do not cross themselves; chains whose boxes meet are merged along
// the box they share to find every crossing. The winding number to the
// right of each part between two crossings is then carried along the curve
// from one part counted by a ray, changing by one at every crossing as the
// strand crossed runs. The parts that bound the offset (winding 0 to their
// right about a counter-clockwise chain, -1 about a clockwise one) are
// joined at the crossings into the closed results.
//
// The arrangement takes only a curve in general position: where a crossing
// falls within the rounding of the coordinates of an end of a line or an
// arc, two strands run along or touch each other, a corner turns round a
// spike or another kind of edge is met, it makes nothing and the caller
// offsets the chain piece by piece. So it does, unread, for an outline of
// more segments than its counts hold, one with many concave corners that
// cannot be trimmed (bends tighter than the distance), and one whose search
// grows far beyond the size of the curve.
//
// The curve is kept as the start of each element (each ends where the next
// begins) with its box; a curve that crosses itself nowhere is its own
// result, all of it or none. In the results, a long stretch of whole moved
// lines of one input edge meeting end to end at tangent corners is one run
// of their vertices, as the piece-by-piece offset makes them.
#pragma once

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"

// What the arrangement made of a chain.
enum class PathArrangement {
    Made,      // the offset, appended
    Empty,     // nothing: the offset runs into a clockwise chain by more than any circle inside it
    Declined,  // nothing appended: not in general position (see above), or memory ran out
};

// The offset of the chain by `distance` (> 0) to its right, appended to
// `out` as closed chains (origin set, each area recorded in `areas`), with
// `tolerance` the point tolerance; `chain_area`, when given, receives the
// chain's signed area as its straight segments enclose it (unless declined).
PathArrangement path_offset_by_arrangement(const PathChain* chain, double distance, double tolerance, PathList* out,
                                           PathChainAreas* areas, double* chain_area = nullptr);

// While alive, path_offset_by_arrangement on this thread takes no chain
// (for checking that both offsets give one result).
class PathOffsetArrangementOffScope {
public:
    PathOffsetArrangementOffScope();
    ~PathOffsetArrangementOffScope();
    PathOffsetArrangementOffScope(const PathOffsetArrangementOffScope&) = delete;
    PathOffsetArrangementOffScope& operator=(const PathOffsetArrangementOffScope&) = delete;

private:
    bool previous_;
};
