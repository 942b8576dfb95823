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
// Only pieces of lines, arcs, corner marks and runs (polyline edges of
// straight segments, standing for the line records they explode into) are
// read; anything else makes the curve unusable (build answers false). A
// run's segments are read in place, and everything is answered as on the
// pieces with their runs exploded: a part on a run names the run edge and
// the position its segment takes in the piece exploded.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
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
    // edge `own` (of piece `chain`, at `position` in it, a run's segment at
    // the position it takes in the piece exploded) with the unit tangent
    // `tangent`. Another piece running along the part within the point
    // tolerance the same way counts as lying to its right when it comes first
    // in piece order, so that exactly one of the two bounds the offset.
    Side right_winding(const PathEdge* own, int32_t chain, int32_t position, const PathPoint& point,
                       const PathPoint& tangent, int32_t* winding);

    // The same count for many parts at once, answered in the order asked,
    // each answer exactly the one right_winding gives. The lines of the
    // curve are counted for all parts of one ray direction in one sweep
    // across the rays; only the lines that pass near a part, and the arcs
    // and longest lines the ray meets, are looked at one by one.
    struct Query {
        const PathEdge* own;
        int32_t chain;
        int32_t position;
        PathPoint point;
        PathPoint tangent;
    };
    struct Answer {
        Side side;
        int32_t winding;
    };
    std::vector<Answer> right_windings(const std::vector<Query>& queries);

private:
    // A segment is a line or an arc of the raw offset; what only arcs need
    // is kept apart, so that the many lines of a fine outline stay small.
    // A run edge gives one segment per segment of its polyline, each with
    // the position the segment takes once the piece is exploded: a segment
    // is told by its edge and position together.
    struct Segment {
        PathPoint a;           // start
        PathPoint b;           // end
        const PathEdge* edge;  // null on the joins through the input corners
        int32_t position;      // of the edge (a run's segment) in its piece exploded
        int32_t arc;           // into arcs_, -1 for a line
    };
    struct Arc {
        PathPoint centre;
        double radius;
        PathPoint mid;         // the middle point, which tells the sweep's sense and size
        mutable double sweep;  // swept angle, positive counter-clockwise (sweep_of)
        bool ccw;              // turning counter-clockwise at the start
        mutable bool swept;    // the sweep is known
    };
    // The swept angle of an arc, found when first asked.
    static double sweep_of(const Segment& s, const Arc& arc);
    // Piece index and position in it of segment i, an edge's: the segments
    // of the pieces' edges come first, piece after piece.
    int64_t order_of(std::size_t i) const;
    // A ray from a part, in the frame turned so that it runs along +u.
    struct Ray {
        int32_t k;            // direction: 0 +x, 1 +y, 2 -x, 3 -y
        PathPoint p;          // the part's point, turned
        PathPoint tu;         // the part's tangent, turned
        double near;          // crossings this near the point are at it
        const PathEdge* own;  // the part's edge
        int64_t own_order;    // piece index, then position (in the low half)
        // Whether segment s is the part's own: its edge and position.
        bool owns(const Segment& s) const { return s.edge == own && s.position == static_cast<int32_t>(own_order); }
    };
    static Ray ray_of(const Query& q);
    // The count along one ray against every segment it meets.
    Answer cast(const Ray& r);
    // Half width of the band about the point within which crossings are
    // looked at one by one.
    static double reach_of(const Ray& r);
    // Adds the crossings of segment i with the ray to *w; false when the
    // segment runs back along the part (the part bounds nothing).
    bool count_segment(std::size_t i, const Ray& r, int32_t* w) const;
    // The same for a line.
    bool count_line(std::size_t i, const Ray& r, int32_t* w) const;
    // A crossing of the ray at u, the segment running along (du, dv) there.
    bool count_crossing(std::size_t i, const Ray& r, double u, double dv, double du, int32_t* w) const;
    // A crossing within rounding of the part's point (`gap` past it).
    bool count_at_part(std::size_t i, const Ray& r, double gap, double dv, double du, int32_t* w) const;
    // Adds the segments of the edge at `position` in its piece: answers the
    // position of the next edge, -1 when the edge cannot be read, kMoreRoom
    // (nothing added) when a run's segments do not fit in the room reserved.
    int32_t add_edge(const PathEdge* edge, int32_t position);
    static constexpr int32_t kMoreRoom = -2;
    // A run's segments, one per segment of the pieces exploded, each at its
    // own position from `position` on, read in place from the polyline.
    int32_t add_run(const PathEdge* run, int32_t position);
    // The line over [start, end] of the body, read in the direction.
    void add_line_of(const PathEdge* edge, int32_t position, const PathLineBody& body, const PathParam& start,
                     const PathParam& end, int32_t direction);
    // Room for the segments of the pieces: every edge one (`runs` false) or
    // a run as many as its segments.
    static std::size_t most_segments(const PathList* pieces, bool runs);
    void add_line(const PathPoint& a, const PathPoint& b);
    static PathBox box_of(const Segment& s);
    const PathBoxIndex& index(int32_t direction);
    const PathBoxIndex& cast_index(int32_t direction);
    // The counts of one ray direction over the parts `which`.
    void sweep(int32_t k, const std::vector<Ray>& rays, const std::vector<int32_t>& which, std::vector<Answer>* out);
    struct ColumnEntry;
    // Orders the stretches put in a column since it was last ordered and
    // merges them in, once they are more than a few.
    void settle_column(std::vector<ColumnEntry>* list, std::size_t* in_order);

    std::vector<Segment> segments_;
    std::vector<Arc> arcs_;
    std::vector<int32_t> piece_start_;  // first segment of each piece
    std::vector<int32_t> cast_;         // segments counted by casting: arcs and the longest lines
    std::vector<char> cast_line_;       // per segment: swept whole, in stretches, or cast
    std::array<PathBoxIndex, 4> indices_;
    std::array<bool, 4> built_{};
    std::array<PathBoxIndex, 4> cast_indices_;
    std::array<bool, 4> cast_built_{};
    double stretch_ = 0.0;  // longest line swept whole
    std::vector<int32_t> candidates_;
    // The box of each block of consecutive segments, for the sweep's pass
    // over blocks no ray crosses; made when first needed.
    std::vector<PathBox> blocks_;
    void make_blocks();

    // The sweep's tables, kept from one ray direction to the next.
    struct Stretch {
        double hi;      // v range: crossed below hi (the low end is its entry)
        double u0, u1;  // u range
        int32_t segment;
        int32_t column;  // of u0
    };
    // A stretch in a column, with the end of its u range: a column is in
    // that order up to the stretches put in since it was last ordered.
    struct ColumnEntry {
        double u1;
        int32_t stretch;
    };
    struct Span {
        int32_t in, out;  // rays crossing it: in <= ray < out in order of v
        int32_t rank;     // counted for the rays before this place in band order
        int32_t sense;
    };
    struct Event {
        int32_t stretch;  // entering stretch (-1 on an exit)
        int32_t rank;
        int32_t change;       // to the sums of the rays before rank
        int32_t first, last;  // columns the entering stretch is put in
    };
    struct SweepTables {
        std::vector<std::pair<double, int32_t>> by;
        std::vector<double> edges;
        std::vector<double> vs;
        std::vector<int32_t> edge_rank;
        std::vector<Stretch> stretches;
        std::vector<Span> spans;
        std::vector<int32_t> start;
        std::vector<int32_t> fill;
        std::vector<Event> events;
        std::vector<int32_t> tree;
        std::vector<std::vector<ColumnEntry>> columns;
        std::vector<std::size_t> sorted;  // per column: entries in order from its start
        std::vector<ColumnEntry> merged;
    };
    SweepTables sweep_;
};
