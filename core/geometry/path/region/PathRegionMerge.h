// The boundary fragments of two regions in a Boolean operation, and the
// preparation of the two regions for it.
//
// Before the fragments of two regions are classified against each other the
// boundaries must agree where they almost touch: ends stopping just short of
// (or just beyond) the other boundary are laid onto it, joints lying within
// the base tolerance of the other boundary are moved onto it, and every edge
// is cut where the other region crosses it. Only line and arc edges are ever
// moved.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/region/PathRegion.h"

// Marker word of a live fragment record.
constexpr int32_t PATH_BOOL_FRAGMENT_MARKER = 117;

// One boundary piece of an input region.
struct BoolFragment {
    PathEdge* source;    // the input edge the piece came from
    PathObj* path;       // owned until handed to the chaining (null afterwards), unless borrowed
    const PathObj* key;  // the path it was made with, named after the path is handed on
    int32_t marker;      // PATH_BOOL_FRAGMENT_MARKER
    // Place in the splitting order of its region (from 1; 0 when unknown),
    // and whether it continues the fragment before it there with no cut
    // between: such fragments lie on one side of the other region together.
    int32_t seq;
    bool continues;
    // The piece starts where the fragment before it in the splitting order
    // ends, at a cut where the other region's boundary crosses the edge
    // cleanly (one straight edge of it, at an angle, away from every end
    // and every other edge): the two lie on opposite sides of the other
    // region.
    bool flips;
    // The first fragment of a closed chain whose last fragment runs on into
    // it with no cut between (the splitting order starts the chain anew
    // there): the two lie on one side of the other region, as fragments
    // that continue each other do.
    bool wrapped;
    // Held in the fragment blocks of its sets (made by the preparation):
    // its memory goes with the last of the two sets, not with the record.
    bool in_block;
    // The path is the source edge's own (a whole edge no cut touched, whose
    // box is the one a copy would be given): read only, never freed with
    // the record, and copied where it is handed on.
    bool borrowed;
    // A borrowed path of a region the caller gives away: handed on, it
    // moves out of its source edge instead of being copied.
    bool given;
    // The whole edges the fragment stands for: 1 for a single piece. A
    // stretch (more than one) stands for `count` whole edges that follow
    // one another in their chain, from the edge in the chain's list node
    // `first` (the source), each lending its path (the fragment's path is
    // the first one's); they take the places seq, seq + 1, ... in the
    // splitting order, each continuing the one before, and no cut flips a
    // side among them. Each is read as the single piece it would be.
    int32_t count;
    PathNode* first;  // of a stretch; null for a single piece
    // For a piece of a polyline run copied out of its source (its vertex k
    // the source's vertex copy_first + k): copy_first; else -1.
    int32_t copy_first;
};

// One edge of a fragment as the single piece it would be.
struct BoolFragmentEdge {
    PathEdge* source;
    const PathObj* path;
    int32_t seq;
    bool continues;
    bool flips;
};

// Calls fn(const BoolFragmentEdge&) for the edges of the fragment in order:
// the fragment itself for a single piece, each edge of a stretch.
template <typename Fn>
void path_bool_fragment_for_each_edge(const BoolFragment* f, Fn&& fn)
{
    if (!f)
        return;
    if (f->count <= 1 || !f->first) {
        fn(BoolFragmentEdge{f->source, f->path, f->seq, f->continues, f->flips});
        return;
    }
    const PathNode* n = f->first;
    for (int32_t i = 0; i < f->count && n; ++i, n = n->next) {
        auto* e = static_cast<PathEdge*>(n->data);
        fn(BoolFragmentEdge{e, e->path, f->seq + i, i > 0 || f->continues, i == 0 && f->flips});
    }
}

// While alive, the preparation of Booleans on this thread makes a fragment
// of every edge piece, stretches none (for checking that both ways give one
// result).
class PathBoolSingleFragmentsScope {
public:
    PathBoolSingleFragmentsScope();
    ~PathBoolSingleFragmentsScope();
    PathBoolSingleFragmentsScope(const PathBoolSingleFragmentsScope&) = delete;
    PathBoolSingleFragmentsScope& operator=(const PathBoolSingleFragmentsScope&) = delete;

private:
    bool previous_;
};

// The blocks that hold the fragments the preparation cuts, shared by the two
// sets of one operation.
struct BoolFragmentBlocks;

// The fragments of one input region during one operation.
struct BoolFragmentSets {
    PathRegion* region;
    PathList* all;       // not yet classified
    PathList* inside;    // inside the other region
    PathList* outside;   // outside it
    PathList* same;      // on its boundary, running the same way
    PathList* opposite;  // on its boundary, running the opposite way
    // Blocks of the fragments cut by the preparation (null before): freed
    // with the last set that shares them, so that those fragments live as
    // long as the sets do.
    BoolFragmentBlocks* blocks;
};

// Fragment over a path (taken over); null when memory runs out (the path
// then stays with the caller).
BoolFragment* path_bool_fragment_new(PathEdge* source, PathObj* path);
// Frees the path when still attached, then the record (unless it is held
// in the blocks of its sets).
void path_bool_fragment_free(BoolFragment* fragment);

BoolFragmentSets* path_bool_sets_new(PathRegion* region);
// Frees every fragment of the five lists, the lists and the record, and the
// fragment blocks when no other set shares them.
void path_bool_sets_free(BoolFragmentSets* sets);

// Splits the stretch in `node` of `list` (one of the sets' lists) after its
// first `keep` edges (0 < keep < count): the rest becomes a fragment of its
// own in a new node right after `node`, which is answered (null when it
// cannot be made; the stretch then stays whole).
PathNode* path_bool_stretch_split(BoolFragmentSets* sets, PathList* list, PathNode* node, int32_t keep);

// Removes from every chain of the region the edges shorter than 100 x the
// base tolerance, joining their neighbours.
void path_chains_drop_short_edges(PathRegion* region);

// Kinds of contact between the end of an edge E and an edge F of the other
// region.
constexpr int32_t PATH_CONTACT_POINT = 1;    // one contact point
constexpr int32_t PATH_CONTACT_STRETCH = 2;  // a stretch E shares with F

// Where an end of an edge E touches an edge F of another region.
struct EdgeContact {
    int32_t kind;      // PATH_CONTACT_*
    double position;   // parameter of the contact on E's path
    PathEdge* other;   // F
    PathParam param;   // on F, of the first point
    PathParam param2;  // on F, of the second point (stretch)
    PathPoint first;
    PathPoint second;  // equal to first for a point contact
    int32_t next;      // index of a stretch linked after this one, or -1
};

// Fills the unclassified fragment lists of both sets: short edges dropped,
// near ends and joints snapped onto the other boundary, every edge cut by
// the other region.
void path_regions_prepare_boolean(BoolFragmentSets* a, BoolFragmentSets* b);

// Snaps the ends of the edges of the list (PathEdge) that lie within
// `distance` of the chain onto it.
void path_chain_close_gaps_to(PathList* edges, const PathChain* chain, double distance);

// Moves the joints of A's chains that lie within `tolerance` of a vertex of
// B (then of an edge of B) onto it.
void path_region_snap_vertices(BoolFragmentSets* a, const BoolFragmentSets* b, double tolerance);

// Cuts the edge at its intersections with the region; each piece longer than
// 10 x the base tolerance becomes a fragment (source: the edge) appended to
// the list. Answers the number of fragments made.
int32_t path_edge_split_by_region(PathEdge* edge, const PathRegion* region, PathList* fragments);
