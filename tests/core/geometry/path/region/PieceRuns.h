// Pieces of a raw offset holding runs, for the tests of the stages that read
// them: the stretches of straight offset lines packed into polyline edges
// where exploding them gives back the very records, and comparisons of piece
// lists and their hits to the bit, a run's segment read as the record it
// explodes into.
//
// A packed run is a polyline of straight segments over its whole vertex
// array, direction 1, of two segments at least; its lines are over [0, 1],
// the box of their two points, coordinates finite and not -0, and share
// direction, flags, word and source. It never takes a piece's first or last
// edge, nor spans a concave corner: the inner lines' corners, unknown once
// exploded, are convex, tangent or unknown. Lines of direction -1 (the
// offset of a chain read backward) stay records.
//
// A hit on a run keeps its segment's exact parameter: a hit at f on the
// record of segment i (0-based, in the polyline's order) reads
// PathParam{f, i} on the run, t the fraction along segment i and span its
// index. The polyline's own parameter i + f would round f away (its low
// bits go once i is above 1), and the cut points and probes made from it
// would no longer be the records' to the bit: code reading a hit on a run
// reads its parameter this way, ordering hits on one run by span, then t.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace piece_runs {

// A list of pieces (or chains) that frees them with itself.
struct PiecesFree {
    void operator()(PathList* list) const { path_list_free(list, path_chain_free_data); }
};
using PiecesPtr = std::unique_ptr<PathList, PiecesFree>;

// Packs each piece's stretches of lines into runs in place, at most
// `longest` segments a run when it is above 0, at least `shortest`;
// answers the runs made.
int32_t pack_piece_runs(PathList* pieces, int32_t longest = 0, int32_t shortest = 2);

// Every run of every piece exploded in place; the hits on a run move to the
// records of their segments.
void explode_pieces(PathList* pieces);

// A copy of the pieces, their edges' paths cloned and their sources kept,
// without hits. The caller frees it (path_list_free with
// path_chain_free_data).
PathList* copy_pieces(const PathList* pieces);

// Expectations that the two piece lists are alike to the bit: per piece
// closed and box, per edge direction, flags, convexity, source, the path's
// kind, word, range, box and body. Where `got` holds runs, each is read as
// the records it explodes into; an inner segment's corner, unknown there,
// matches a convex, tangent or unknown one.
// With `sources` Apart, the two lists come from two inputs alike: a source
// is matched by being the edge's own or not.
enum class Sources { Shared, Apart };
void expect_same_pieces(const PathList* got, const PathList* want, const std::string& name,
                        Sources sources = Sources::Shared);

// Expectations that the hits of the two piece lists are alike: the count per
// piece, each hit's point, flags and mark to the bit, its edge and
// parameter, and its partner by piece and place. A hit on a run of `got`
// matches the one on the record of its segment in `want`.
void expect_same_hits(const PathList* got, const PathList* want, const std::string& name);

// The raw offset pieces of the closed chain at the distance (above 0: to
// the right of the chain's direction), as the winding count receives them,
// all records (runs with form Runs). Null when the offset fails. Freed as copy_pieces's.
PathList* raw_pieces(PathChain* input, double distance, PathPieceForm form = PathPieceForm::Records);

// A closed chain of one run of straight segments through the points (the
// first not repeated at the end), as a drawing's outline comes in.
region_test::ChainPtr run_ring(const std::vector<PathPoint>& points);

// The closed polygon through the corners with each side cut into `pieces`
// collinear pieces (the corners once each).
std::vector<PathPoint> subdivided(const std::vector<PathPoint>& corners, int32_t pieces);

// Outlines users draw whose raw offsets hold runs, and hits inside them:
// lobed rings finely sampled, grown, shrunk and grown past their valleys'
// radius, toothed outlines, a comb, and a cross of straight sides cut into
// many pieces. Each is offset to the right of its points' order, `reversed`
// first where it says so (its lines then run backward: records).
struct Case {
    std::string name;
    std::vector<PathPoint> points;
    double distance;
    bool reversed;
};
std::vector<Case> outlines();
// The input chain of a case: one run through its points, reversed where
// the case says so.
region_test::ChainPtr input_of(const Case& c);

// The hits of the pieces as the winding count leaves them: the concave
// joints trimmed, the crossings found and each part's side set.
bool resolve_hits(const PathChain* input, double distance, PathList* pieces);

}  // namespace piece_runs
