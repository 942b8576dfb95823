// Winding numbers of the raw offset of a closed chain, for deciding which
// parts of its pieces bound the offset.
//
// The raw offset is the pieces of a closed chain's offset in order, each
// piece's end joined to the next piece's start through the input corner it
// was split at (back along the end's normal by the distance, then out along
// the next start's normal). Offset to the right of a counter-clockwise
// chain (outwards), the offset is where that curve winds at least once: a
// part bounds it when the winding number just to its right is 0 (1 to its
// left). Offset to the right of a clockwise chain (into it), the curve turns
// the other way: a part bounds the offset when the winding just to its right
// is -1 (0 to its left). Unlike a distance probe, the winding number tells
// apart pieces that lie within the point tolerance of one another, as the
// pieces in a gently curved valley of a finely sampled outline do over short
// lengths.
//
// Only pieces of lines, arcs and corner marks are read; anything else makes
// the curve unusable (build answers false).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/region/PathRegion.h"

class PathOffsetWinding {
public:
    // The closed raw offset of the pieces (in order; the last one joins the
    // first) offset by `distance` to the right of their input. False when a
    // piece holds another kind of path or has no usable ends.
    bool build(const PathList* pieces, double distance);

    // Outcome of a count just to the right of a part.
    enum class Side {
        Counted,   // `winding` holds the winding number there
        Opposite,  // another piece runs back along the part: it bounds nothing
    };
    // The winding number just to the right of the point, which lies on the
    // edge `own` (of piece `chain`, at `position` in it) with the unit tangent
    // `tangent`. Another piece running along the part within the point
    // tolerance the same way counts as lying to its right when it comes first
    // in piece order, so that exactly one of the two bounds the offset.
    Side right_winding(const PathEdge* own, int32_t chain, int32_t position, const PathPoint& point,
                       const PathPoint& tangent, int32_t* winding);

private:
    struct Segment {
        PathPoint a;           // start
        PathPoint b;           // end
        PathPoint centre;      // arcs
        double radius;         // 0 for a line
        double sweep;          // arcs: swept angle, positive counter-clockwise
        const PathEdge* edge;  // null on the joins through the input corners
        int64_t order;         // piece index and position in it
    };
    bool add_edge(const PathEdge* edge, int64_t order);
    void add_line(const PathPoint& a, const PathPoint& b);
    const PathBoxIndex& index(int32_t direction);

    std::vector<Segment> segments_;
    std::array<PathBoxIndex, 4> indices_;
    std::array<bool, 4> built_{};
    std::vector<int32_t> candidates_;
};
