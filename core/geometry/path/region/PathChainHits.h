// Hits between chains and their classification.
//
// The offset engine (self-intersections of an offset) and the region finish
// cut chains where they cross. Every crossing of two chains becomes a pair of
// EdgeHit records, one on each chain and partners of each other, typed from
// the local geometry and kept in order along each chain (PathChain::hits).
// Clean-up passes remove false and duplicate hits. The classification then
// says, for each hit, which class the parts of its chain just before and
// just after it belong to (PATH_HIT_BEFORE_* / PATH_HIT_AFTER_*): for the
// offset, at a wrong (0) or the right (1) distance from the input chain; for
// the region code, inside (0) or outside (1) the other chain.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathOffsetWinding.h"
#include "core/geometry/path/region/PathRegion.h"

// Hit pair types (path_hit_pair_new), named by the situation on the first
// chain A.
constexpr int32_t PATH_HIT_TYPE_CROSS = 1;          // crossing of unknown sense
constexpr int32_t PATH_HIT_TYPE_LEAVES = 2;         // A crosses B from B's left to its right
constexpr int32_t PATH_HIT_TYPE_ENTERS = 4;         // the opposite crossing
constexpr int32_t PATH_HIT_TYPE_ENTERS_8 = 8;       // as 4
constexpr int32_t PATH_HIT_TYPE_LEAVES_16 = 16;     // as 2
constexpr int32_t PATH_HIT_TYPE_SAME_START = 32;    // shared stretch, same direction, begins
constexpr int32_t PATH_HIT_TYPE_SAME_END = 64;      // ... ends
constexpr int32_t PATH_HIT_TYPE_OPP_A_START = 128;  // opposite stretch, A at its start
constexpr int32_t PATH_HIT_TYPE_OPP_A_END = 256;    // opposite stretch, A at its end

// Junction bits of a chain pair.
constexpr int32_t PATH_JUNCTION_FOLLOWS = 1;  // the second chain continues the first
constexpr int32_t PATH_JUNCTION_CLOSING = 2;  // the last chain closes back onto the first

// --- finding hits ----------------------------------------------------------------------

// Hits between every pair of chains of the list: each chain with every later
// chain, and with itself when include_self is set. input_closed says the
// chains are the pieces of a closed chain (the last one meets the first).
void path_chains_find_hits(PathList* chains, bool include_self, bool input_closed);
// Hits between two chains (a == b: the chain with itself); the number of hit
// pairs made. Nothing when the boxes do not overlap by 100 x the point
// tolerance. `scratch` is an optional list for intersection records.
int32_t path_chain_pair_hits(PathChain* a, PathChain* b, int32_t junction, PathList* scratch);
// Hits between edge p of A and edge q of B; the number of hit pairs made.
int32_t path_edge_pair_hits(PathEdge* p, PathEdge* q, int32_t junction, PathList* scratch);

// The hit on A (and its partner on B when eb is given), inserted in order
// into their chains' hit lists; the point is evaluated on each edge when
// null. Answers the hit on A, null when memory runs out.
EdgeHit* path_hit_pair_new(PathEdge* ea, const PathParam& pa, PathEdge* eb, const PathParam& pb, int32_t type,
                           const PathPoint* point);
// 1 when hit1 lies before hit2 along their chain, -1 after, 0 same place.
int32_t path_hit_compare(const EdgeHit* hit1, const EdgeHit* hit2);
// Inserts before the first hit the new one precedes, else at the end; the
// list is created when needed. False when memory runs out.
bool path_chain_insert_hit(PathChain* chain, EdgeHit* hit);

// --- clean-up --------------------------------------------------------------------------

// Flags the hit (and its partner when asked) for removal.
void path_hit_discard(EdgeHit* hit, bool with_partner);
// Frees the flagged hits of the chain. With partners, the partners of
// flagged hits are removed from their own chains too; without, a surviving
// partner only loses its link.
void path_chain_drop_discarded(PathChain* chain, bool with_partners);
// Which of two hits at a joint of a chain's edges the clean-up keeps: the
// later one along the chain, or the mark of a shared stretch over a plain
// crossing (the edge after the stretch touching the other chain where it
// leaves it), else the later one.
enum class JointMarks { Later, StretchFirst };
// Offset clean-up of hits at joints and of coincident hits, repeated until
// nothing changes; true when nothing changed.
bool path_chain_clean_joint_hits(PathChain* chain, JointMarks marks = JointMarks::Later);
// Region clean-up of coincident hits, repeated until nothing changes.
bool path_chain_clean_coincident_hits(PathChain* chain);
// Region clean-up of a shared stretch ending where the next one begins.
bool path_chain_clean_overlap_hits(PathChain* chain);
// End markers of a chain for the region code.
void path_chain_add_end_hits(PathChain* chain);

// --- classification --------------------------------------------------------------------

// The offset stage: hits among the pieces of an offset (consumed as they
// are: the pieces keep their hits), cleaned, classified by the distance
// from the input chain, end markers added.
void path_offset_resolve_hits(const PathChain* input, double distance, const OffsetSpec* options, PathList* pieces);
// The offset stage decided by probes alone, for an offset whose crossings
// the stage above could not resolve (pieces lying along each other over
// several edges, three or more meeting at one place): every part of every
// piece between two crossings is kept when a point inside it lies at the
// distance and no other piece runs along it there (of pieces running
// together the same way, the first keeps the part; running opposite ways,
// neither). The hits are left classed for the offset rule of the assembly.
void path_offset_resolve_hits_by_probes(const PathChain* input, double distance, const OffsetSpec* options,
                                        PathList* pieces);
// The offset stage of a closed input decided by the winding number of the
// raw offset (PathOffsetWinding): every part of every piece between two
// crossings is kept when the winding just to its right says it bounds the
// offset. False when the input has no orientation (nothing done) or the
// pieces cannot make that curve (the pieces may hold their crossings and
// end marks, unclassed: they serve no other stage); the hits are left
// classed for the offset rule of the assembly otherwise. With `uncounted`
// given, a part the count would keep goes when its point lies where that
// says the count does not hold (the bands of pieces left out of the curve).
// A piece of one line within the base tolerance of a point goes from the
// list first: it has no direction to join it back to the input by.
bool path_offset_resolve_hits_by_winding(const PathChain* input, double distance, PathList* pieces,
                                         const std::function<bool(const PathPoint&)>* uncounted = nullptr);
// The two halves of the stage above. First the crossings of the pieces (the
// ends of each piece among them), and for each part between two of them the
// query of the winding count (the edge that carries its probe, its place in
// its piece, the probe and the tangent there) with the two hits about it.
// Pieces may hold runs of straight lines (polyline edges of line segments,
// neither a piece's first edge nor its last): they are read segment by
// segment where they lie, each as the line record exploding the run makes,
// and answer what those records would. A hit on segment i (0-based) at f on
// its record is kept on the run at PathParam{f, i}; a part on a segment is
// asked for with the run as its edge and the segment's position in the piece
// exploded.
struct PathOffsetWindingParts {
    std::vector<PathOffsetWinding::Query> queries;
    std::vector<std::pair<EdgeHit*, EdgeHit*>> bounds;  // the hits before and after each part
};
PathOffsetWindingParts path_offset_winding_parts(PathList* pieces);
// Then the classes of the parts from the winding count of the pieces, for
// an input of orientation `turn` (path_chain_orientation, 0 or 1); false
// when the pieces cannot make the count's curve.
bool path_offset_class_parts_by_winding(int32_t turn, double distance, PathList* pieces,
                                        const PathOffsetWindingParts& parts,
                                        const std::function<bool(const PathPoint&)>* uncounted = nullptr);
// The region stage over closed or open result chains.
void path_region_resolve_hits(PathList* chains);

// A point of the part of the chain just before / after the hit (the node in
// its chain's hit list); false when there is none.
bool path_hit_probe_before(const PathNode* hit_node, PathPoint* point);
bool path_hit_probe_after(const PathNode* hit_node, PathPoint* point);

// Offset classes (0 wrong distance, 1 right, 3 undecided) of the part
// before / after the hit; 0 and 1 set the class bits.
int32_t path_hit_side_before(PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options);
int32_t path_hit_side_after(PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options);

void path_hit_classify_offset(PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options);
// Region classes against the partner's chain, or against the list of
// chains when one is given. A part whose probe lies on that chain is probed
// at further points of its own (the middles of the edges it runs over up to
// the next hit) before the parts beyond the neighbouring hits are asked.
void path_hit_classify_region(PathNode* hit_node, const PathList* chains);

// Start and end markers of an open offset piece.
void path_offset_end_markers(const PathChain* input, double distance, const OffsetSpec* options, PathChain* piece);
